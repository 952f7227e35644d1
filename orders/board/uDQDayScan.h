#pragma once
// The customer search of a new order " 고객검색" (TFormDQDayScan). The board
// shows it modally and reads Result ("FOUND", "NEW", "CANCEL", or empty
// when it was closed otherwise), TypedText (with "NEW") and CustomerNo
// (with "FOUND"). The searching is CustomerSearch's.
#include <QDialog>
#include <memory>

#include "tables/uLibKV.h"
#include "board/uCustomerSearch.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class xSearchGrid;

class TFormDQDayScan : public QDialog {
  Q_OBJECT
 public:
  explicit TFormDQDayScan(QWidget* parent = nullptr);
  ~TFormDQDayScan() override;

  QString Result;
  QString TypedText;
  QString CustomerNo;

  // Enter in the search edit.
  void Search();
  void ChooseCurrent();  // "주문입력[Enter]"
  void NewCustomer();    // "신규고객[F2]"

  QLineEdit* EditSearch = nullptr;
  QLabel* LabelResult1 = nullptr;
  QLabel* LabelResult2 = nullptr;
  xSearchGrid* DBGrid1 = nullptr;
  QPushButton* ButtonOK = nullptr;      // "주문입력[Enter]"
  QPushButton* ButtonNew = nullptr;     // "신규고객[F2]"
  QPushButton* ButtonCancel = nullptr;  // "작업취소[Esc]"
  QRadioButton* RadioSort[3] = {};
  QCheckBox* CheckAuto = nullptr;
  QMenu* PopupMenu1 = nullptr;
  CustomerSearch* search() { return m_search.get(); }

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void done(int r) override;

 private:
  void applySort(TGuestSort sort);
  void showOutcome(const TSearchOutcome& o);

  xDataSet m_guests;
  std::unique_ptr<CustomerSearch> m_search;
  bool m_closed = false;
};
