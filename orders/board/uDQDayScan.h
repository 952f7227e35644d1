#pragma once
// The customer search of a new order " 고객검색" (TFormDQDayScan). The board
// shows it modally and reads Result ("FOUND", "NEW", "CANCEL", or empty
// when it was closed otherwise), TypedText (with "NEW") and CustomerNo
// (with "FOUND"). The searching is CustomerSearch's.
#include "board/xSearchDialogFrame.h"

class QCheckBox;
class QLabel;
class QRadioButton;

// Its cancel button reads "작업취소[Esc]".
class TFormDQDayScan : public TxSearchDialog {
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

  QLabel* LabelResult1 = nullptr;
  QLabel* LabelResult2 = nullptr;
  QPushButton* ButtonOK = nullptr;   // "주문입력[Enter]"
  QPushButton* ButtonNew = nullptr;  // "신규고객[F2]"
  QRadioButton* RadioSort[3] = {};
  QCheckBox* CheckAuto = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void done(int r) override;

 private:
  void applySort(TGuestSort sort);
  void showOutcome(const TSearchOutcome& o);
};
