#pragma once
// " 금전관리 범위설정": the period, filters and choices of "기간별
// 세부내역서". The settings live per PC in KVSTRING.INI [KVScope93] and are
// written back whenever the dialog closes, by either button.
#include <QDialog>

class QCheckBox;
class QPushButton;
class QRadioButton;
class TxEdit;

class TFormKVScope93 : public QDialog {
  Q_OBJECT
 public:
  explicit TFormKVScope93(QWidget* parent = nullptr);

  // Set by the caller before the show.
  QString DateFrom;
  QString DateTo;
  // After the close.
  bool OK = false;
  QString Vat;      // "1", "2", "3"
  QString NoKVB02;  // "Y"/"N"
  QString NoKVB03;
  QString NoKVB13;
  QString Scope02;  // empty: no filter
  QString Scope03;

  TxEdit* EditFrom = nullptr;
  TxEdit* EditTo = nullptr;
  QCheckBox* CheckNoKVB02 = nullptr;
  QCheckBox* CheckNoKVB03 = nullptr;
  QCheckBox* CheckNoKVB13 = nullptr;
  QRadioButton* RadioVat[3] = {};
  TxEdit* EditScope02 = nullptr;
  TxEdit* EditScope03 = nullptr;
  QPushButton* ButtonTable = nullptr;   // "테이블"
  QPushButton* ButtonBlank = nullptr;   // "공 백"
  QPushButton* ButtonOK = nullptr;      // "설정[F12]"
  QPushButton* ButtonCancel = nullptr;  // "취소[Esc]"

  void done(int r) override;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
};
