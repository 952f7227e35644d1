#pragma once
// TFormKVCallerSet: " 환경설정", CallDesk's settings on nine pages: the
// [SET] keys of KVCALLER.INI (written on OK only), the port map of COM1 to
// COM5, the telephone-service accounts of KVUSER.INI (written at every
// close) and the test panels of the telecom service and the internet-phone
// lines, on instances of their own.
#include <QDialog>
#include <QMap>
#include <functional>
#include <memory>
#include <vector>

#include "CallerSetPanels.h"
#include "CallerSettingsModel.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TxEdit;
class TelecomControl;
class PhoneLineControl;

class TFormKVCallerSet : public QDialog {
  Q_OBJECT
 public:
  explicit TFormKVCallerSet(QWidget* parent = nullptr);
  ~TFormKVCallerSet() override;

  QTabWidget* PageControl = nullptr;
  QPushButton* ButtonOK = nullptr;      // "   저장[F12]"
  QPushButton* ButtonCancel = nullptr;  // "  취소[Esc]"
  // The [SET] flags by key, the texts by key, the device models by value.
  QMap<QString, QCheckBox*> Flags;
  QMap<QString, TxEdit*> Texts;
  QMap<QString, QRadioButton*> Models;
  QRadioButton* ScrStandard = nullptr;
  QRadioButton* ScrNarrow = nullptr;
  QRadioButton* Rows10 = nullptr;
  QRadioButton* Rows6 = nullptr;
  TxEdit* PortDevices[5] = {};             // the device of COM1..COM5
  QPushButton* ButtonLineNames = nullptr;  // "회선정보추가(20회선)"

  // Page 5: the telecom service.
  QCheckBox* CheckBoxTarnOK = nullptr;
  TxEdit* xEditQNID = nullptr;
  TxEdit* xEditQNPW = nullptr;
  QLabel* LabelConnectTarn = nullptr;
  QPushButton* ButtonQnLogin = nullptr;    // 로그인
  QPushButton* ButtonQnLogout = nullptr;   // 로그아웃
  QPushButton* ButtonQnAccount = nullptr;  // 환경설정
  QPushButton* ButtonQnSignUp = nullptr;   // 신규회원가입
  QPushButton* ButtonQnForce = nullptr;    // 강제아웃

  // Page 6: the internet-phone lines, index 0 for line 01.
  struct LineRow {
    QCheckBox* use = nullptr;
    TxEdit* number = nullptr;
    TxEdit* password = nullptr;
    TxEdit* extension = nullptr;
    TxEdit* other = nullptr;
    QPushButton* reject = nullptr;
    QPushButton* hold = nullptr;
    TxEdit* target = nullptr;
    QComboBox* kind = nullptr;
    TxEdit* start = nullptr;
    QPushButton* record = nullptr;
  };
  LineRow Lines[9];
  QCheckBox* CheckBoxLGCenOK = nullptr;
  QComboBox* ComboLine = nullptr;       // the line this PC uses
  TxEdit* EditCallTo = nullptr;         // 받을사람
  QPushButton* ButtonDial = nullptr;    // 걸기
  QComboBox* ComboPickUp = nullptr;     // 임의로, 회선01..09
  QPushButton* ButtonPickUp = nullptr;  // 당겨받기
  QPushButton* ButtonLgLogin = nullptr;
  QPushButton* ButtonLgLogout = nullptr;
  QPushButton* ButtonForward = nullptr;  // 진행

  // The line state, the panels' marks.
  TLGCen LGCen[9];
  bool qnLoggedIn() const { return m_qnLoggedIn; }
  bool linesLoggedIn() const { return m_lgLoggedIn; }
  TelecomControl* telecom() const { return m_qn.get(); }

  void RefreshPhoneLines();
  // Shows (F3) or hides (F4) the ten passwords.
  void ShowPasswords(bool clear);
  // The model as the boxes hold it now.
  CallerSettingsModel modelFromBoxes() const;
  // "   저장[F12]": writes [SET] and the port map; false when a file could
  // not be written (the message has been shown).
  bool SaveSettings();
  void done(int r) override;

 protected:
  // The window's keys come before those of its controls (a list box would
  // take F4 for its drop-down).
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* pageA();
  QWidget* pageB();
  QWidget* pageModel();
  QWidget* pagePorts();
  QWidget* pageTelecom();
  QWidget* pageLines();
  QWidget* pageLimits();
  QWidget* pageAway();
  QWidget* pageLayout();
  QCheckBox* flag(QWidget* page, const char* key, const char* caption);
  TxEdit* text(QWidget* page, const char* key, int bytes);
  void loadBoxes();
  void saveAccounts();
  void qnLogin();
  void qnLogout();
  void qnLoginEvent(int result);
  void linesLogin();
  void linesLogout();
  void lineEvent(int index, const std::function<void(TLGCen&)>& apply);
  void dial();
  void pickUp();
  void rejectCall(int index);
  void hold(int index);
  void record(int index);
  void forward();

  CallerSettingsModel m_model;
  QString m_portDevicesLoaded[5];
  std::unique_ptr<TelecomControl> m_qn;
  std::vector<std::unique_ptr<PhoneLineControl>> m_lines;
  QString m_authKey;
  bool m_qnLoggedIn = false;
  bool m_lgLoggedIn = false;
  bool m_closed = false;
  bool windowKey(int key);
};
