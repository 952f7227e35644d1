#pragma once
// TFormKVScope41 (" 문서번호"): what a print of an old-style document asks
// first: the document number (upper case, at most 10), the issue date
// (today preset) and the receipt kind ("영수" or "청구").
#include "widgets/xOrderDialog.h"

class QComboBox;
class QPushButton;
class TxEdit;

class TFormKVScope41 : public TxOrderDialog {
  Q_OBJECT
 public:
  explicit TFormKVScope41(const QString& number, QWidget* parent = nullptr);

  TxEdit* xEditDocName = nullptr;
  TxEdit* xEditDocDate = nullptr;
  QComboBox* ComboBoxDocType = nullptr;
  QPushButton* ButtonOK = nullptr;      // "진행[F12]"
  QPushButton* ButtonCancel = nullptr;  // "취소[Esc]"

  // Set by "진행[F12]".
  bool Confirmed = false;
  QString DocName, DocDate, DocType;

 protected:
  void firstShow() override;
};
