#pragma once
// The scheduled-order list " 주문예정명단 " (TFormDQAuto) and its scope
// dialog " 주문예정-범위설정" (TFormDQScope01, run by TxDQScope01).
//
// A selection run marks every customer whose re-order slots fall due in
// the chosen day, month, period or up to a date (optionally one postal
// region and one product) with KVM98 "S" and the least days left DQM19; the
// list then shows the marked customers with a panel of the current
// customer and the five slots. Reminder cards, DM labels, the Excel list,
// an SMS to the current customer and the re-order dialog hang on it.
#include <QDialog>
#include <functional>

#include "orderlib/uLibDQPrt.h"
#include "analysis/xDQAutoSelect.h"
#include "analysis/xDQListScreen.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QTableWidget;
class TxEdit;

class TFormDQScope01 : public TFormDQF12Dialog {
  Q_OBJECT
 public:
  explicit TFormDQScope01(QWidget* parent = nullptr);

  QRadioButton* RadioMode[4] = {};  // day, month, period, until
  TxEdit* EditDay = nullptr;
  TxEdit* EditMonth = nullptr;
  TxEdit* EditFrom = nullptr;
  TxEdit* EditTo = nullptr;
  TxEdit* EditUntil = nullptr;
  QRadioButton* RadioRegion[4] = {};  // all, 3 characters, 1 character, n characters
  QLineEdit* EditRegion[4] = {};      // [0] unused
  QCheckBox* CheckGoods = nullptr;
  QLineEdit* EditGoodsCode = nullptr;
  QLineEdit* EditGoodsName = nullptr;
  QPushButton* BitBtnGoods = nullptr;  // "?"
  QPushButton* BitBtnOk = nullptr;
  QPushButton* BitBtnCancel = nullptr;

  // "설정[F12]": writes the choices and closes with OK.
  void Save();
  // The mode buttons' fields: only the selected mode's fields are visible.
  void ShowModeFields();

 protected:
  void showEvent(QShowEvent* e) override;
  void pressF12() override { Save(); }
  bool eventFilter(QObject* watched, QEvent* e) override;
  void done(int r) override;

 private:
  TDQAutoScope m_read;
};

class TxDQScope01 {
 public:
  bool Execute(QWidget* owner = nullptr);
};

class TFormDQAuto : public TFormDQListBase {
  Q_OBJECT
 public:
  explicit TFormDQAuto(QWidget* parent = nullptr);

  TDQAutoScope Scope;
  // The print mark of this opening and the number of marked rows.
  QString Mark;
  int MarkedCount = 0;
  TLibAutoData Slots;

  void ReadScope();
  // The run with its progress window; false when it was cancelled.
  bool SelectDue();
  void ShowSelection();
  void ClearSelection();
  void RangeDialog();
  void LoadSlots();
  void ShowDetail();
  void ToggleMark();
  void PrintCards();
  void PrintLabels();
  void ExportExcel();
  void SendSMS1();
  void ReorderDialog();

  QGroupBox* GroupGuest = nullptr;
  QGroupBox* GroupSlots = nullptr;
  QLineEdit* Panel[9] = {};
  QTableWidget* GridSlots = nullptr;
  QPushButton* BitBtnSet = nullptr;
  xDataSet& slotTable() { return m_dqa; }

 protected:
  QList<xGridColumn> gridColumns() const override;
  void afterShow() override;
  void beforeClose() override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  // The marked filter of the prints: true when some record passes it (and
  // it is in force), false when the list's own filter and record were put back.
  bool applyMarkedFilter(uint32_t rec);
  void restoreFilter(uint32_t rec);
  // Runs `work` (given the current record) with the grid detached from the table.
  void detachedFromGrid(const std::function<void(uint32_t rec)>& work);
  xDataSet m_dqa;
};
