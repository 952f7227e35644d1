#pragma once
// TFormKVScope01 (" 범위설정"): the range of a ledger print: one day, one
// month, a period or everything, a transaction content (exact, or blank for
// all) and a remark fragment.
#include <QDialog>

#include "transactions/uKVPrtR0.h"

class QLabel;
class QPushButton;
class QRadioButton;
class TxEdit;

class TFormKVScope01 : public QDialog {
  Q_OBJECT
 public:
  explicit TFormKVScope01(QWidget* parent = nullptr);

  // Kind 0 unless "설정[F12]" closed the dialog.
  TLedgerScope Result() const { return m_result; }

  QRadioButton* RadioDay = nullptr;     // "일  별"
  QRadioButton* RadioMonth = nullptr;   // "월  별"
  QRadioButton* RadioPeriod = nullptr;  // "기간별"
  QRadioButton* RadioAll = nullptr;     // "전  체"
  TxEdit* EditDay = nullptr;
  TxEdit* EditMonth = nullptr;
  TxEdit* EditFrom = nullptr;
  TxEdit* EditTo = nullptr;
  TxEdit* EditContent = nullptr;
  TxEdit* EditRemark = nullptr;
  QPushButton* ButtonTable = nullptr;  // "테이블"
  QPushButton* ButtonBlank = nullptr;  // "공 백"
  QPushButton* BitBtnOK = nullptr;     // "설정[F12]"
  QPushButton* BitBtnCancel = nullptr; // "취소[Esc]"

  void Confirm();

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 public slots:
  void done(int r) override;

 private:
  void kindChanged();
  void pickContent();

  TLedgerScope m_result;
};
