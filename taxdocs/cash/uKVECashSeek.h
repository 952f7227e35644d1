#pragma once
// TFormKVECashSeek (" 빠른검색"): finds cash receipts by a free text (number,
// identity, approval number, name), by "/" + customer number or by issue
// date, and hands back the buyer of the chosen one. The caller may narrow
// the rows with a condition of its own, which is put back on the table on
// choosing and on cancelling.
#include <QDialog>
#include <optional>

#include "platform/xbase/Expression.h"
#include "tables/uLibKV.h"

class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class TxEdit;
class xSearchGrid;

// The chosen receipt.
struct TECashPick {
  uint32_t RecNo = 0;
  QString CustomerNo;  // KVEC14 as stored
  QString Name;        // KVEC15 trimmed
  QString Kind;        // KVEC03
  QString Identity;    // KVEC04 trimmed
  QString Kind16;      // KVEC16
};

// The two choices of the search.
enum class ECashSeekChoice { Text = 0, IssueDate = 1 };

// The containment condition of a typed text (blanks already removed): the
// first choice seeks it without "-" in KVEC65, the second in KVEC01. False
// when CP949 cannot hold the text.
bool ECashSeekCondition(ECashSeekChoice choice, const QString& text, std::optional<xbase::Condition>& out);

// The record number of the first row the data set shows, in its current
// order, whose KVEC14 is exactly the number right-aligned in 10; 0 when none.
// The data set's row stays where it was.
uint32_t ECashFindCustomer(xDataSet& ds, const QString& number);

class TFormKVECashSeek : public QDialog {
  Q_OBJECT
 public:
  explicit TFormKVECashSeek(QWidget* parent = nullptr);
  ~TFormKVECashSeek() override;

  // The caller's filter and its switch (off: no filter).
  void setCallerCondition(bool on, const std::optional<xbase::Condition>& condition);

  // Enter in the search text or "▷".
  void RunSeek();
  // "선택[F12]": the result from the current row, the caller's filter back, OK.
  void ChooseRow();

  TECashPick Pick;
  xDataSet& table() { return m_kvecash; }
  ECashSeekChoice choice() const;

  TxEdit* xEditData = nullptr;
  QPushButton* BitBtnSeek = nullptr;  // "▷"
  QRadioButton* RadioButtonR0 = nullptr;
  QRadioButton* RadioButtonR1 = nullptr;
  QLabel* LabelResult = nullptr;
  xSearchGrid* DBGrid1 = nullptr;
  QPushButton* BitBtnChoose = nullptr;  // "선택[F12]"
  QPushButton* BitBtnCancel = nullptr;  // "취소[Esc]"
  QMenu* PopupMenu1 = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 public slots:
  void done(int r) override;

 private:
  void applyFilter(const std::optional<xbase::Condition>& condition);
  void refreshGrid();
  void paintIndexColumn();
  void selectText();

  xDataSet m_kvecash;
  bool m_callerOn = false;
  std::optional<xbase::Condition> m_caller;
  bool m_shown = false;
};
