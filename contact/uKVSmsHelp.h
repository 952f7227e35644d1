#pragma once
// " 문자메시지 회원가입 ": the PC's SMS settings (SmsSettings) and the
// sign-up pages of the services. "확인[Esc]" and Esc save and close; the
// usage report goes out in the background.
#include <QDialog>
#include <array>

#include "SmsSettings.h"

class QCheckBox;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TxEdit;

class TFormKVSmsHelp : public QDialog {
  Q_OBJECT
 public:
  explicit TFormKVSmsHelp(QWidget* parent = nullptr);

  QTabWidget* PageControl = nullptr;
  std::array<QRadioButton*, 5> Radio{};  // screen order
  std::array<TxEdit*, 5> IdEdit{};       // xEditSMS_SID, _4ID, _MID, _NID, _5ID
  std::array<TxEdit*, 5> PassEdit{};     // xEditSMS_SPW, _4PW, _MPW, _NPW, _5PW
  std::array<QPushButton*, 5> SignUp{};  // "회원가입"
  QCheckBox* CheckBoxOKTele = nullptr;
  TxEdit* xEditUserTele = nullptr;
  QCheckBox* CheckBoxAnsw = nullptr;
  QCheckBox* CheckBoxDupe = nullptr;
  QPushButton* ButtonHelp = nullptr;  // "도움말[F1]"
  QPushButton* ButtonOK = nullptr;    // "확인[Esc]"

  // The address a sign-up button opens; empty when its service host is not set.
  static QString SignUpAddress(int row);

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void load();
  void saveAndClose();
  void openSignUp(int row);
  bool m_saved = false;
};
