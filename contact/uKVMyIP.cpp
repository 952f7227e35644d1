/*
 * Checks the PC's public address from a timer and texts it to the stored mobile number when the
 * notifier finds a message due. m_notifier is the state both halves share: showEvent copies it
 * into the boxes and SaveIPSet copies the boxes back, while the timer works from it alone and does
 * not look at the boxes. setTimer follows each load and save, so the timer runs just while the
 * feature is on. The constructor loads the settings, so the checks start without the window being
 * shown.
 */
#include "uKVMyIP.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "settings/xSettings.h"
#include "shell/xSMS.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "text/xYesNo.h"

namespace {
const char* const kExplanation[] = {
    "이 컴퓨터의 IP주소를 알면 외부에서도 인터넷만 되면 이 컴퓨터로 접속이 가능합니다. ",
    "이 기능을 활용하면 어디서나 사무실의 컴퓨터에 접속하여 고객정보를 확인할 수 있으며",
    "워드작업, 인터넷뱅킹 등의 업무가 가능하며 노트북에 와이브로를 연결하면",
    "달리는 기차에서도 이 컴퓨터에 접속이 가능합니다.",
};
}  // namespace

TFormKVMyIP::TFormKVMyIP(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("FormKVMyIP"));
  setWindowTitle(QStringLiteral(" 내 컴퓨터 IP 알림이 서비스"));
  setFont(xFormFont(12));
  auto* top = new QVBoxLayout(this);
  for (const char* line : kExplanation) top->addWidget(new QLabel(QString::fromUtf8(line)));
  auto* grid = new QGridLayout;
  LabelIP = new QLabel;
  LabelIP->setObjectName(QStringLiteral("LabelIP"));
  // The address comes from outside the program; plain text makes the label show it literally
  // instead of guessing whether it holds markup.
  LabelIP->setTextFormat(Qt::PlainText);
  grid->addWidget(new QLabel(QStringLiteral("이 컴퓨터의 IP주소는")), 0, 0);
  grid->addWidget(LabelIP, 0, 1);
  xEditPhone = new TxEdit;
  xEditPhone->setObjectName(QStringLiteral("xEditPhone"));
  xEditPhone->setMaxLength(14);
  grid->addWidget(new QLabel(QStringLiteral("휴대폰번호")), 1, 0);
  auto* phoneRow = new QHBoxLayout;
  phoneRow->addWidget(xEditPhone);
  phoneRow->addWidget(new QLabel(QStringLiteral("로 문자로 알려줍니다.")));
  grid->addLayout(phoneRow, 1, 1);
  xEditMessage = new TxEdit;
  xEditMessage->setObjectName(QStringLiteral("xEditMessage"));
  grid->addWidget(new QLabel(QStringLiteral("메시지 추가내용")), 2, 0);
  grid->addWidget(xEditMessage, 2, 1);
  grid->addWidget(new QLabel(QStringLiteral("이 컴퓨터의 IP주소가 변경되면   ")), 3, 0);
  LabelStat = new QLabel(QStringLiteral("멈춤"));
  LabelStat->setObjectName(QStringLiteral("LabelStat"));
  grid->addWidget(LabelStat, 3, 1);
  top->addLayout(grid);
  CheckBoxOK = new QCheckBox(QStringLiteral("이 기능을 사용하려면 선택하세요 / 선택하지 않은 경우 동작하지 않습니다."));
  CheckBoxOK->setObjectName(QStringLiteral("CheckBoxOK"));
  top->addWidget(CheckBoxOK);
  auto* buttons = new QHBoxLayout;
  SpeedButtonTest = new QPushButton(QStringLiteral("보내기 테스트"));
  SpeedButtonTest->setToolTip(QStringLiteral("지정된 휴대폰번호로 IP정보를 문자보냅니다"));
  BitBtnOk = new QPushButton(QStringLiteral("저장[F12]"));
  BitBtnCancel = new QPushButton(QStringLiteral("취소[Esc]"));
  for (QPushButton* b : {SpeedButtonTest, BitBtnOk, BitBtnCancel}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  top->addLayout(buttons);
  TimerOK = new QTimer(this);
  TimerOK->setInterval(60000);

  connect(TimerOK, &QTimer::timeout, this, [this] { TimerOKTimer(); });
  // clicked, unlike toggled, is not emitted by setChecked, so filling the box in showEvent writes
  // nothing. A click by the user takes effect at once and stores the other boxes' present values
  // with it.
  connect(CheckBoxOK, &QCheckBox::clicked, this, [this] {
    SaveIPSet();
    showState();
  });
  connect(SpeedButtonTest, &QPushButton::clicked, this, [this] { SendTest(); });
  connect(BitBtnOk, &QPushButton::clicked, this, [this] {
    SaveIPSet();
    close();
  });
  // Closes without saving; text typed but not saved is overwritten from the settings at the next
  // show.
  connect(BitBtnCancel, &QPushButton::clicked, this, &QWidget::close);
  // Created at program start: the notifier runs from here on when it is on.
  LoadIPSet();
}

void TFormKVMyIP::setTimer() {
  if (m_notifier.On()) {
    // start() on a running timer would begin the minute again, so a running one is left alone.
    if (!TimerOK->isActive()) TimerOK->start();
  } else {
    TimerOK->stop();
  }
}

// Follows the check box, not the timer, so it has to be called after the box is set or its value
// is saved.
void TFormKVMyIP::showState() {
  LabelStat->setText(CheckBoxOK->isChecked() ? QStringLiteral("동작중") : QStringLiteral("멈춤"));
}

void TFormKVMyIP::LoadIPSet() {
  m_notifier.Load();
  setTimer();
}

// Expects showEvent to have filled the boxes and the address label; before that it would store
// empty texts. DATE and IP are the same two fields TimerOKTimer sets after a message, and here
// they take today and the address on show.
void TFormKVMyIP::SaveIPSet() {
  MyIPSettings& s = m_notifier.Set;
  s.OKIP = xYN(CheckBoxOK->isChecked());
  s.PHONE = xEditPhone->text();
  s.DATE = MyIPNotifier::Today();
  s.IP = LabelIP->text();
  s.MSG = xEditMessage->text();
  m_notifier.Save();
  setTimer();
}

QString TFormKVMyIP::GetPublicIP() const { return m_notifier.GetPublicIP(); }

// Works from the stored settings, as the window may be hidden. The owner's number is both receiver
// and sender, and AutoSend makes the request go out without a click, which SendTest leaves out.
void TFormKVMyIP::SendIPMessage(const QString& address) {
  TxSMS request;
  request.Mode = QStringLiteral("P");
  request.Name = QStringLiteral("원격");
  request.Phone = m_notifier.Set.PHONE;
  request.Message = m_notifier.MessageFor(address);
  request.Sender = m_notifier.Set.PHONE;
  request.AutoSend = true;
  request.Send(this);
}

void TFormKVMyIP::TimerOKTimer() {
  const QString address = GetPublicIP();
  if (!m_notifier.Due(address)) return;
  // Stopped during the send so that no second check can fire before IP and DATE are updated; one
  // that did would find the same message still due.
  TimerOK->stop();
  SendIPMessage(address);
  // Stored even when the message failed: the next try is the next change
  // or the next day.
  m_notifier.Set.IP = address;
  m_notifier.Set.DATE = MyIPNotifier::Today();
  m_notifier.SaveSent();
  // Starts a fresh full minute, provided the feature is still on.
  setTimer();
}

// Takes number and text straight from the boxes, so values can be tried before they are saved; the
// stored settings and the timer are not touched.
void TFormKVMyIP::SendTest() {
  TxSMS request;
  request.Mode = QStringLiteral("P");
  request.Name = QStringLiteral("원격");
  request.Phone = xEditPhone->text();
  request.Sender = xEditPhone->text();
  request.Message = LabelIP->text() + QStringLiteral("\r\n") + xEditMessage->text();
  request.Send(this);
}

// The settings are read again first, since the boxes below are filled from them. showState comes
// after setChecked because it reads the check box.
void TFormKVMyIP::showEvent(QShowEvent* e) {
  xApplyFormColor(this);
  LoadIPSet();
  LabelIP->setText(GetPublicIP());
  xEditPhone->setText(m_notifier.Set.PHONE);
  xEditMessage->setText(m_notifier.Set.MSG);
  CheckBoxOK->setChecked(m_notifier.On());
  showState();
  xReadPosition(this, QStringLiteral("KVMyIP"), 100, 100);
  QWidget::showEvent(e);
}

void TFormKVMyIP::closeEvent(QCloseEvent* e) {
  xWritePosition(this, QStringLiteral("KVMyIP"), y(), x());
  // The window lives for the whole run (its timer with it): closing hides it.
  e->ignore();
  hide();
}

// The keys press the buttons themselves, so F12 and Esc stay in step with whatever the buttons are
// connected to.
void TFormKVMyIP::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F12) {
    BitBtnOk->click();
    return;
  }
  if (e->key() == Qt::Key_Escape) {
    BitBtnCancel->click();
    return;
  }
  QWidget::keyPressEvent(e);
}

#include "moc_uKVMyIP.cpp"
