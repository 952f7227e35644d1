#pragma once
// " 내 컴퓨터 IP 알림이 서비스": once a minute, while the feature is on, the
// PC's public address is read from the what-is-my-IP page and texted to
// the owner's mobile through the configured gateway (sent by itself) when
// it changed or nothing was sent yet that day. The window changes the
// settings and sends a test. It acts at creation: the timer is armed when
// KVIP.INI [SET] OKIP is "Y".
#include <QWidget>

#include "MyIPNotifier.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;
class TxEdit;

class TFormKVMyIP : public QWidget {
  Q_OBJECT
 public:
  explicit TFormKVMyIP(QWidget* parent = nullptr);

  QLabel* LabelIP = nullptr;
  TxEdit* xEditPhone = nullptr;
  TxEdit* xEditMessage = nullptr;
  QCheckBox* CheckBoxOK = nullptr;
  QLabel* LabelStat = nullptr;             // "동작중" / "멈춤"
  QPushButton* SpeedButtonTest = nullptr;  // "보내기 테스트"
  QPushButton* BitBtnOk = nullptr;         // "저장[F12]"
  QPushButton* BitBtnCancel = nullptr;     // "취소[Esc]"
  QTimer* TimerOK = nullptr;               // 60 s

  const MyIPSettings& Settings() const { return m_notifier.Set; }

  void LoadIPSet();
  void SaveIPSet();
  QString GetPublicIP() const;
  void SendIPMessage(const QString& address);
  // The check of every minute.
  void TimerOKTimer();
  // "보내기 테스트": the gateway window filled from the boxes, not sent.
  void SendTest();

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void setTimer();
  void showState();
  MyIPNotifier m_notifier;
};
