#pragma once
// TFormKVScope46 (" 범위설정"): the range of the cash-receipt issue lists:
// a day, a month or a period of issue dates, one scope (identity, item or
// customer number) and the approval option.
#include "cash/ECashListOps.h"
#include "widgets/xOrderDialog.h"

class QRadioButton;
class QPushButton;
class TxEdit;

class TFormKVScope46 : public TxOrderDialog {
  Q_OBJECT
 public:
  // The presets of the scope edits: the current row's identity, item and
  // customer number.
  TFormKVScope46(const QString& identity, const QString& item, const QString& customerNo, QWidget* parent = nullptr);

  // The range chosen; DateMode 0 unless the dialog closed with "설정[F12]".
  TECashScope46 scope() const;

  QRadioButton* RadioButton[3] = {};   // 일별, 월별, 기간별
  QRadioButton* RadioButtonF[4] = {};  // none, identity, item, customer number
  QRadioButton* RadioButtonS[3] = {};  // A, N, Y
  TxEdit* EditDay = nullptr;
  TxEdit* EditMonth = nullptr;
  TxEdit* EditFrom = nullptr;
  TxEdit* EditTo = nullptr;
  TxEdit* EditIdentity = nullptr;
  TxEdit* EditItem = nullptr;
  TxEdit* EditCustomer = nullptr;
  QPushButton* BitBtnOk = nullptr;      // "설정[F12]"
  QPushButton* BitBtnCancel = nullptr;  // "취소[Esc]"

 protected:
  void firstShow() override;

 private:
  void showDateEdits();

  QString m_identity, m_item, m_customerNo;
};
