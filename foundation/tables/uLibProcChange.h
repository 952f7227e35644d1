#pragma once
// Renumbering of the unique number of a master record (customer or company
// number): one record through TFormChangeNo, or a run from the current
// record on through TFormChangeNoAuto. Each change is logged in KVEVENT.DBF
// and handed to the owner's change event, which carries it into the
// dependent tables and files (xCustomerRenumbering / xCorpRenumbering below
// do that for the customer and the corporate masters).
//
//   xCustomerRenumbering carry(xServerPath());
//   TLibProcChange p;
//   p.Table = &customers;          // positioned, in the order wanted
//   p.EventTable = &events;        // open KVEVENT.DBF
//   p.KeyField = "KVM05";
//   p.OnChange = [&](const QString& o, const QString& n) { carry(o, n); };
//   p.ChangeAll(this);
//
// Numbers are stored right-aligned: both dialogs trim what is typed and pad
// it on the left with blanks to 10 characters. Whether a number is taken is
// asked of every record that is not deleted, whatever restriction the
// dataset is under. The table is left on the record where the work ended;
// the owner refreshes its grid afterwards.
#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "tables/uLibKV.h"

class QCheckBox;
class QLabel;
class xJournalAction;
class QPushButton;
class TFormProgressTerm;
class TxEdit;

// Right-aligned number text: trimmed and padded on the left to 10.
QString xPadNumber(const QString& number);

// The renumbering of a record that another PC deleted or renumbered since
// it was read, and of a new number another PC took after the dialog found
// it free: nothing is written.
QString xRenumberChangedMessage();
QString xRenumberTakenMessage();

// Whether a record that is not deleted carries `number` (as stored, 10
// characters) in `keyField` of the dataset's table: through the tag named
// after the field on a second, unrestricted handle of the table when it has
// one, otherwise by reading every record.
bool xNumberTaken(xDataSet& ds, const QString& keyField, const QString& number);

// " 고유번호(관리번호,고객번호,접수번호)변경": the new number of the current record.
class TFormChangeNo : public QDialog {
  Q_OBJECT
 public:
  TFormChangeNo(xDataSet* table, const QString& keyField, const QString& oldNo, const QString& secondField = QString(),
                const QString& oldSecond = QString(), QWidget* parent = nullptr);

  // Results (valid after Accepted).
  QString NewNo;      // padded to 10
  QString NewSecond;  // trimmed
  bool MoveNext = false;
  uint32_t CurrentRecNo = 0;  // record current when the dialog opened
  uint32_t NextRecNo = 0;     // the one after it (the last record at the end)

  TxEdit* EditOld = nullptr;
  TxEdit* EditNew = nullptr;
  TxEdit* EditOldSecond = nullptr;
  TxEdit* EditNewSecond = nullptr;
  QCheckBox* CheckMoveNext = nullptr;  // "고유번호 변경후에 변경이전의 다음위치로 이동"
  QLabel* LabelResult = nullptr;
  QPushButton* ButtonOK = nullptr;      // "확인[F12]"
  QPushButton* ButtonCancel = nullptr;  // "취소[Esc]"

  void confirm();  // "확인[F12]"
  void done(int r) override;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  xDataSet* m_table;
  QString m_keyField;
  QString m_secondField;
  bool m_shown = false;
};

// " 고유번호 자동변경(관리번호,고객번호,접수번호)변경": the first new number of a run.
class TFormChangeNoAuto : public QDialog {
  Q_OBJECT
 public:
  explicit TFormChangeNoAuto(const QString& oldNo, QWidget* parent = nullptr);

  QString NewNo;  // padded to 10 (valid after Accepted)

  TxEdit* EditOld = nullptr;
  TxEdit* EditNew = nullptr;
  QLabel* LabelResult = nullptr;
  QPushButton* ButtonOK = nullptr;
  QPushButton* ButtonCancel = nullptr;

  void confirm();
  void done(int r) override;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
};

class TLibProcChange {
 public:
  // How a run ended.
  // Changed: another PC deleted or renumbered the record the run stood on.
  enum class RunEnd { Cancelled, UserStop, Clash, Changed, EndOfTable, BackAtStart, Error };

  xDataSet* Table = nullptr;       // renumbered; current record and order as the user wants
  xDataSet* EventTable = nullptr;  // open KVEVENT.DBF
  // Called after each record changed: (old number, new number), both 10 characters.
  std::function<void(const QString& oldNo, const QString& newNo)> OnChange;
  // Used by the single change instead of OnChange when set:
  // (old number, old second value, second field, new second value, new number).
  std::function<void(const QString& oldNo, const QString& oldSecond, const QString& secondField,
                     const QString& newSecond, const QString& newNo)>
      OnChangeEx;
  QString KeyField;     // "KVM05"
  QString SecondField;  // optional second field of the single change
  // When set, each record's change is one action over several tables
  // (xJournalAction "renumber"): the new number, its change-log row and the
  // writes CarryInto adds to the action (the rows and files that carry the
  // number, xCustomerRenumbering::plan) are made together, and a program
  // killed half-way leaves the change whole for the next action of any PC
  // to finish. OnChange / OnChangeEx are still called after it.
  std::function<void(const QString& oldNo, const QString& newNo, xJournalAction& action)> CarryInto;

  // Asks through TFormChangeNo and changes the current record; true when a
  // number was changed.
  bool ChangeOne(QWidget* parent = nullptr);
  // Asks through TFormChangeNoAuto and renumbers from the current record on.
  RunEnd ChangeAll(QWidget* parent = nullptr);

  // The work of the two without their dialogs.
  // Writes the number (and the second value) into record recNo, logs the
  // change, makes record moveTo current when given, then calls the change
  // event. The record is read again under its lock first: one that another
  // PC deleted or renumbered away from oldNo, or a new number another PC
  // took meanwhile, gets a message and nothing is written (false).
  bool ChangeOneTo(uint32_t recNo, const QString& oldNo, const QString& newNo, const QString& oldSecond = QString(),
                   const QString& newSecond = QString(), uint32_t moveTo = 0);
  RunEnd ChangeAllFrom(const QString& firstNewNo, QWidget* parent = nullptr);

  // The progress window of the run under way (nullptr otherwise).
  TFormProgressTerm* progress() const { return m_progress; }

 private:
  TFormProgressTerm* m_progress = nullptr;
};

// The change event of the customer master: carries a customer number change
// into DQH02, DQS01, KVMS01 ("M" + number), the customer's EJDOC01 row (owner
// kind "M"), KVDOC01 ("M" + number), DQA01, CIDSERI of the customer's calls
// in KVCIDT.DBF and KVCID.DBF (rows of kind "C" are companies' and stay),
// DQD01 of every day table in DATA, and renames IMAGE/M<n>.OLE and
// MEMO/DQM-<n>.TXT. The dependent tables are opened on construction (those
// that are missing are passed over) and closed on destruction.
//
// plan() adds every one of those writes to an action, in this order: DQH,
// DQS, KVMS, EJDOC, KVDOC, DQA, KVCIDT, KVCID, each day table that holds
// the number, then the files (one left at the new name first put aside
// as "<name>.replaced-<stamp>"). operator() makes them as an action of their
// own; TLibProcChange::CarryInto makes them in one action with the master's
// new number and its change-log row.
class xCustomerRenumbering {
 public:
  explicit xCustomerRenumbering(const QString& dataRoot);
  ~xCustomerRenumbering();
  void plan(const QString& oldNo, const QString& newNo, xJournalAction& action);
  void operator()(const QString& oldNo, const QString& newNo);

 private:
  struct Tables;
  QString m_root;
  std::unique_ptr<Tables> m_t;
};

// The change event of the corporate master: KVLST01, KVCOM01, KVREL01
// (number + "C"), KVCMEM06, KVMODEL07 (the number), KVDOC01 ("C" + number),
// the company's EJDOC01 row (owner kind "C") and CIDSERI of its calls
// (CIDMODE "C") in KVCIDT.DBF and KVCID.DBF; renames IMAGE/MC<n>.OLE and
// MEMO/KVC-<n>.TXT (a file already at the new name is kept beside it).
// Earlier change-log rows keep the old number. plan() and operator() as
// for the customers, in the order KVLST, KVCOM, KVCMEM, KVMODEL, KVREL,
// KVDOC, EJDOC, KVCIDT, KVCID, then the files.
class xCorpRenumbering {
 public:
  explicit xCorpRenumbering(const QString& dataRoot);
  ~xCorpRenumbering();
  void plan(const QString& oldNo, const QString& newNo, xJournalAction& action);
  void operator()(const QString& oldNo, const QString& newNo);

 private:
  struct Tables;
  QString m_root;
  std::unique_ptr<Tables> m_t;
};
