#pragma once
// A customer's scheduled repeat orders (" name - 주문예정", TFormDQGuestAuto):
// five slots of DQA.DBF with product, cycle, the last order dates, the due
// date and the days left, and the customer's sales history below them. The
// slot rules are the plain class GuestAutoSlots; TFormDQGuestAutoSet holds
// the one option DQGAUTO.INI [SET] DQS_INPOK (typed product names).
#include <QDialog>
#include <QString>

#include "orderlib/uLibDQPrt.h"
#include "tables/uLibKV.h"
#include "tables/xLoadedRecord.h"
#include "widgets/xOrderDialog.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTableView;
class TxEdit;
class xTableModel;

class GuestAutoSlots {
 public:
  TLibAutoData Data;  // slots 1..5

  // Days left: 0 unless the latest order is set (after "0000.00.00") and
  // the cycle above 0; then the due date (an invalid date counts as today)
  // at midnight minus now, to the nearest whole day, halves to even.
  static int DaysLeft(const QString& lastDate, int cycle, const QString& dueDate);
  static bool DateSet(const QString& date) { return date > QStringLiteral("0000.00.00"); }

  // The edit rules of the fields (each when its focus leaves).
  void SetCycle(int slot, const QString& text);
  void SetLastDate(int slot, const QString& text);
  void SetDueDate(int slot, const QString& text);
  void SetEarlier(int slot, int which, const QString& text);
  // Looks a code up in DQG.DBF (tag DQG01): a live product puts its code
  // and name into the slot; otherwise the message and the slot unchanged.
  bool SetCode(int slot, const QString& code, xDataSet& products);

  // Writes the five slots into the customer's DQA.DBF row (`customerNo` as
  // stored, right-aligned in 10); a customer
  // without one gets one, appended under the table's append lock after a
  // second look. With `loaded` holding the row the window read, the slots
  // go only into that row, while it is live and its slots are as read
  // (false otherwise, the check's answer in `loaded`); its number stays as
  // it stands (a renumbering elsewhere carried the row along).
  static bool SaveSlots(xDataSet& dqa, const QString& customerNo, const TLibAutoData& data,
                        xLoadedRecord* loaded = nullptr);
  // Reads the customer's slots from DQA.DBF and notes the row as `loaded`
  // (forgotten when the customer has none yet); `what` names it in the
  // check's messages.
  static TLibAutoData LoadSlots(xDataSet& dqa, const QString& customerNo, xLoadedRecord& loaded, const QString& what);

 private:
  void refresh(int slot);
};

// DQGAUTO.INI [SET] DQS_INPOK of the LOG folder: "Y" lets names be typed.
bool xGuestAutoTypedNames();

class TFormDQGuestAutoSet : public TxOrderDialog {
  Q_OBJECT
 public:
  explicit TFormDQGuestAutoSet(QWidget* parent = nullptr);
  QCheckBox* CheckTyped = nullptr;
};

class TFormDQGuestAuto : public TxOrderDialog {
  Q_OBJECT
 public:
  TFormDQGuestAuto(const QString& customerNo, const QString& name, QWidget* parent = nullptr);
  ~TFormDQGuestAuto() override;

  GuestAutoSlots& autoSlots() { return m_slots; }
  TxEdit* EditCode[6] = {};
  TxEdit* EditName[6] = {};
  TxEdit* EditCycle[6] = {};
  TxEdit* EditEarlier1[6] = {};
  TxEdit* EditEarlier2[6] = {};
  TxEdit* EditLast[6] = {};
  TxEdit* EditDue[6] = {};
  QLabel* LabelDays[6] = {};
  QPushButton* ButtonPick[6] = {};
  QPushButton* ButtonSave = nullptr;    // "저장[F12]"
  QPushButton* ButtonCancel = nullptr;  // "취소[Esc]"
  QPushButton* ButtonSet = nullptr;     // "환경설정[F9]"
  QPushButton* ButtonSort = nullptr;    // "정렬순서[F6]"
  QTableView* Grid = nullptr;
  xTableModel* Model = nullptr;

  void Save();
  void PickProduct(int slot);

 protected:
  void firstShow() override;
  void lastClose() override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void showSlot(int slot);
  void applyOption();
  void loadSlots();
  QString m_no, m_name;
  GuestAutoSlots m_slots;
  xDataSet m_history, m_products, m_dqa;
  // The customer's row as the window read it (none: the save makes one).
  xLoadedRecord m_loaded;
};
