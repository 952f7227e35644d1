/*
 * Builds the window the SMS gateways share and supplies the steps of a send: sign in, check size
 * and time, confirm, then send to one number or to each entry of m_list. What differs between
 * gateways is reached through Login, CheckBalance, CheckAndSend and onClose. SendClicked runs
 * sendSignedIn, which signs in and then calls CheckAndSend; AutoSend takes the same path with
 * m_auto set, which silences Inform. The info box and service buttons are added after construction
 * and must exist before the sign-in steps use their labels. Closing hides the window, so its
 * contents outlast a close.
 */
#include "SmsGatewayWindow.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTextCursor>
#include <QVBoxLayout>
#include <utility>

#include "SmsGatewayRules.h"
#include "SmsMemo.h"
#include "SmsRecipients.h"
#include "SmsSavedMessages.h"
#include "SmsSettings.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "text/xClock.h"
#include "text/xText.h"
#include "text/xYesNo.h"
#include "uKVSMSExcel.h"
#include "uKVSmsMessage.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"
#include "widgets/xProgress.h"
#include "widgets/xRowsApart.h"

SmsGatewayWindow::SmsGatewayWindow(const QStringList& symbols, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
  setFont(xFormFont(12));
  auto* top = new QHBoxLayout(this);

  // Left: message, counter, symbols.
  auto* left = new QVBoxLayout;
  auto* headRow = new QHBoxLayout;
  headRow->addWidget(new QLabel(QStringLiteral("제목")));
  xEditHead = new TxEdit;
  xEditHead->setObjectName(QStringLiteral("xEditHead"));
  xEditHead->setMaxLength(36);
  headRow->addWidget(xEditHead);
  left->addLayout(headRow);
  MemoMessage = new TxSmsMemo;
  MemoMessage->setObjectName(QStringLiteral("MemoMessage"));
  MemoMessage->setMinimumSize(180, 200);
  // The filter sees Escape before the memo does, so eventFilter can close the window from inside
  // the text.
  MemoMessage->installEventFilter(this);
  left->addWidget(MemoMessage);
  LabelMessage = new QLabel(QStringLiteral("0"));
  LabelMessage->setObjectName(QStringLiteral("LabelMessage"));
  left->addWidget(LabelMessage);
  auto* symbolGrid = new QGridLayout;
  for (int i = 0; i < 24; ++i) {
    auto* box = new TxEdit;
    // The 24 boxes form three rows of eight: i = 9 is named xEditS10 and sits in row 1, column 1.
    // Boxes beyond the given symbols stay empty.
    box->setObjectName(QStringLiteral("xEditS%1").arg(i + 1, 2, 10, QLatin1Char('0')));
    box->setReadOnly(true);
    box->setText(i < symbols.size() ? symbols[i] : QString());
    box->setFixedWidth(24);
    box->setAlignment(Qt::AlignCenter);
    box->installEventFilter(this);
    Symbols[size_t(i)] = box;
    symbolGrid->addWidget(box, i / 8, i % 8);
  }
  left->addLayout(symbolGrid);
  auto* kindRow = new QHBoxLayout;
  RadioButtonSMS = new QRadioButton(QStringLiteral("SMS전송"));
  RadioButtonMMS = new QRadioButton(QStringLiteral("MMS전송"));
  RadioButtonSMS->setChecked(true);
  // Radio buttons under one parent exclude each other by default. Separate groups keep the SMS/MMS
  // choice independent of the immediate/reserved choice below.
  auto* kinds = new QButtonGroup(this);
  kinds->addButton(RadioButtonSMS);
  kinds->addButton(RadioButtonMMS);
  StaticTextPic = new QLabel(QStringLiteral("사진첨부"));
  StaticTextPic->setObjectName(QStringLiteral("StaticTextPic"));
  StaticTextPic->setCursor(Qt::PointingHandCursor);
  // A QLabel has no clicked signal, so the mouse press is caught in eventFilter.
  StaticTextPic->installEventFilter(this);
  kindRow->addWidget(RadioButtonSMS);
  kindRow->addWidget(RadioButtonMMS);
  kindRow->addWidget(StaticTextPic);
  left->addLayout(kindRow);
  top->addLayout(left);

  // Right: sender, recipient, list or photo, reservation, options, buttons.
  auto* right = new QVBoxLayout;
  auto* form = new QGridLayout;
  xEditFrom = new TxEdit;
  xEditFrom->setObjectName(QStringLiteral("xEditFrom"));
  xEditTo = new TxEdit;
  xEditTo->setObjectName(QStringLiteral("xEditTo"));
  form->addWidget(new QLabel(QStringLiteral("보내는사람")), 0, 0);
  form->addWidget(xEditFrom, 0, 1);
  form->addWidget(new QLabel(QStringLiteral("받는사람")), 1, 0);
  form->addWidget(xEditTo, 1, 1);
  right->addLayout(form);
  PageControl1 = new QStackedWidget;
  ListBoxNames = new QListWidget;
  ListBoxNames->setObjectName(QStringLiteral("ListBoxNames"));
  ListBoxNames->setFont(QFont(QStringLiteral("NanumGothicCoding"), 10));
  xRowsApart(ListBoxNames);
  ListBoxNames->setContextMenuPolicy(Qt::ActionsContextMenu);
  auto* exclude = new QAction(QStringLiteral("발송대상에서 제외/제외취소"), ListBoxNames);
  exclude->setShortcut(Qt::Key_F4);
  // The shortcut works while the list itself has the focus; elsewhere in the window F4 arrives
  // through keyPressEvent.
  exclude->setShortcutContext(Qt::WidgetShortcut);
  connect(exclude, &QAction::triggered, this, [this] { ToggleExclusion(ListBoxNames->currentRow()); });
  ListBoxNames->addAction(exclude);
  Image1 = new QLabel;
  Image1->setAlignment(Qt::AlignCenter);
  PageControl1->addWidget(ListBoxNames);
  PageControl1->addWidget(Image1);
  right->addWidget(PageControl1);
  auto* when = new QHBoxLayout;
  RadioButtonS0 = new QRadioButton(QStringLiteral("즉시전송"));
  RadioButtonS1 = new QRadioButton(QStringLiteral("예약전송"));
  RadioButtonS0->setChecked(true);
  auto* times = new QButtonGroup(this);
  times->addButton(RadioButtonS0);
  times->addButton(RadioButtonS1);
  xEditDate = new TxEdit;
  xEditDate->setObjectName(QStringLiteral("xEditDate"));
  xEditDate->setTextFormat(QStringLiteral("9999.99.99"));
  xEditTime = new TxEdit;
  xEditTime->setObjectName(QStringLiteral("xEditTime"));
  xEditTime->setTextFormat(QStringLiteral("99:99"));
  when->addWidget(RadioButtonS0);
  when->addWidget(RadioButtonS1);
  when->addWidget(xEditDate);
  when->addWidget(xEditTime);
  right->addLayout(when);
  // This layout and m_buttons start empty and hold the places that addInfoBox and addButton fill
  // later.
  m_extra = new QVBoxLayout;
  right->addLayout(m_extra);
  CheckBoxSave = new QCheckBox(QStringLiteral("문자메시지 내용을 계속 사용하도록 남겨둡니다"));
  CheckBoxDown = new QCheckBox(QStringLiteral("메시지전송 성공 후에 창을 자동으로 닫습니다"));
  right->addWidget(CheckBoxSave);
  right->addWidget(CheckBoxDown);
  m_buttons = new QHBoxLayout;
  right->addLayout(m_buttons);
  auto* commands = new QHBoxLayout;
  SpeedButtonLoad = new QPushButton(QStringLiteral("문장가져오기"));
  SpeedButtonSave = new QPushButton(QStringLiteral("문장저장하기"));
  SpeedButtonExcel = new QPushButton(QStringLiteral("엑셀불러오기"));
  SpeedButtonPack = new QPushButton(QStringLiteral("PACK"));
  SpeedButtonPack->hide();
  SpeedButtonSendOK = new QPushButton(QStringLiteral("전송"));
  SpeedButtonSaveNo = new QPushButton(QStringLiteral("취소"));
  SpeedButtonClose = new QPushButton(QStringLiteral("닫기[Esc]"));
  for (QPushButton* b : {SpeedButtonLoad, SpeedButtonSave, SpeedButtonExcel, SpeedButtonPack, SpeedButtonSendOK,
                         SpeedButtonSaveNo, SpeedButtonClose}) {
    b->setAutoDefault(false);
    commands->addWidget(b);
  }
  right->addLayout(commands);
  top->addLayout(right);

  // Text set by the program passes through here as well, so the counter and the SMS/MMS choice
  // follow a loaded message too.
  connect(MemoMessage, &QPlainTextEdit::textChanged, this, [this] { updateCounter(); });
  connect(SpeedButtonLoad, &QPushButton::clicked, this, [this] { loadSaved(); });
  connect(SpeedButtonSave, &QPushButton::clicked, this, [this] { saveMessage(); });
  connect(SpeedButtonExcel, &QPushButton::clicked, this, [this] { loadExcel(); });
  connect(SpeedButtonPack, &QPushButton::clicked, this,
          [this] { MemoMessage->setText(xLinesWrapped(MemoMessage->text(), 16)); });
  connect(SpeedButtonSendOK, &QPushButton::clicked, this, [this] { SendClicked(); });
  // Clears the message and the recipient field but leaves the recipient list, the heading and the
  // photo as they are.
  connect(SpeedButtonSaveNo, &QPushButton::clicked, this, [this] {
    MemoMessage->clear();
    xEditTo->clear();
  });
  connect(SpeedButtonClose, &QPushButton::clicked, this, &QWidget::close);
}

// ---- the parts the windows add ---------------------------------------------------

SmsInfoBox SmsGatewayWindow::addInfoBox(const QString& title, const QString& priceCaption, const QString& priceText) {
  SmsInfoBox b;
  b.box = new QGroupBox(title);
  auto* row = new QHBoxLayout(b.box);
  b.cost = new QLabel(QStringLiteral("0"));
  b.countCaption = new QLabel(QStringLiteral("가능건수"));
  b.count = new QLabel(QStringLiteral("0"));
  b.priceCaption = new QLabel(priceCaption);
  b.price = new QLabel(priceText);
  row->addWidget(new QLabel(QStringLiteral("잔액")));
  for (QLabel* l : {b.cost, b.countCaption, b.count, b.priceCaption, b.price}) row->addWidget(l);
  m_extra->addWidget(b.box);
  // The members point at the box added last. After a second call, the earlier box is reached
  // through the SmsInfoBox returned for it.
  GroupBoxBase = b.box;
  LabelCost = b.cost;
  LabelCount = b.count;
  LabelDanga = b.price;
  return b;
}

QPushButton* SmsGatewayWindow::addButton(const QString& caption) {
  auto* b = new QPushButton(caption);
  b->setAutoDefault(false);
  m_buttons->addWidget(b);
  return b;
}

void SmsGatewayWindow::addServiceButtons() {
  // Each pair names the member that receives the button, so the loop both creates the buttons and
  // fills the pointers.
  const std::pair<QPushButton**, const char*> buttons[] = {{&SpeedButtonLogin, "로 그 인"},
                                                           {&SpeedButtonCashRefer, "잔액조회"},
                                                           {&SpeedButtonPayMent, "잔액충전"},
                                                           {&SpeedButtonResult, "전송결과조회"},
                                                           {&SpeedButtonManage, "예약취소 및 관리메뉴"},
                                                           {&SpeedButtonHelp, "도 움 말"}};
  for (const auto& [button, caption] : buttons) *button = addButton(QString::fromUtf8(caption));
  connect(SpeedButtonLogin, &QPushButton::clicked, this, [this] { Login(true); });
  connect(SpeedButtonCashRefer, &QPushButton::clicked, this, [this] {
    CheckBalance();
    Inform(BalanceText());
  });
}

// Reads the labels rather than asking the service, so CheckBalance has to run first for current
// figures.
QString SmsGatewayWindow::BalanceText() const {
  return QStringLiteral("사용 가능한 금액 : ") + LabelCost->text() + QStringLiteral("\r\r건당 금액 : ") +
         LabelDanga->text() + QStringLiteral("\r\r사용 가능한 횟수 : ") + LabelCount->text();
}

void SmsGatewayWindow::SendClicked() {
  sendSignedIn([this] { CheckAndSend(); });
}

// Login and Help are left out, so a user whose sign-in failed can still try again. The null test
// allows a window that has not added the service buttons.
void SmsGatewayWindow::enableServiceButtons(bool on) {
  for (QPushButton* b :
       {SpeedButtonCashRefer, SpeedButtonResult, SpeedButtonManage, SpeedButtonPayMent, SpeedButtonSendOK})
    if (b) b->setEnabled(on);
}

// Brings the window back to its starting state; addInfoBox must have set the cost and count labels
// before.
void SmsGatewayWindow::resetServiceView() {
  xApplyFormColor(this);
  m_dataRoot = xServerPath();
  PresetReservation();
  LabelCost->setText(QStringLiteral("0"));
  LabelCount->setText(QStringLiteral("0"));
  // PhotoAttached reads this caption, so restoring it also makes the photo count as not attached.
  StaticTextPic->setText(QStringLiteral("사진첨부"));
}

void SmsGatewayWindow::signInOnShow() {
  // The buttons stay off until signedIn turns them on after a successful login.
  enableServiceButtons(false);
  // Must precede Login, so that an automatic request shows no sign-in messages.
  m_auto = m_autoPending;
  if (Login(false)) CheckBalance();
  xEnsureLogFolder();
}

// The two options are filled in before the account is tested, so they are set even when false is
// returned. By default no confirmation is asked and duplicates are skipped.
bool SmsGatewayWindow::readAccount(const QString& idKey, const QString& passKey, QString& id, QString& password,
                                   bool& confirm, bool& skipDupes) {
  id = xTrim(xSmsSetting(idKey, QStringLiteral("_")));
  password = xTrim(xSmsSetting(passKey, QStringLiteral("_")));
  confirm = xYes(xSmsSetting(QStringLiteral("ANSW"), QStringLiteral("N")));
  skipDupes = xYes(xSmsSetting(QStringLiteral("DUPE"), QStringLiteral("Y")));
  if (!id.isEmpty() && !password.isEmpty()) return true;
  Inform(xSmsEmptyAccountText());
  return false;
}

bool SmsGatewayWindow::signedIn(const QString& id, int code, bool showSuccess) {
  GroupBoxBase->setTitle(QStringLiteral(" 전송정보 / ") + id);
  // Switching off first means that a failed repeat login also takes away the buttons an earlier
  // one had enabled. Code 1 alone counts as success.
  enableServiceButtons(false);
  if (code != 1) return false;
  enableServiceButtons(true);
  if (showSuccess) Inform(QStringLiteral("\r로그인에 성공하였습니다.\r\r"));
  return true;
}

// Keeps the send button off for the whole attempt, so a second click cannot start another send
// while this one handles events. It is switched on again even after a failed login, which had
// disabled it through signedIn, so the user can retry.
void SmsGatewayWindow::sendSignedIn(const std::function<void()>& checkAndSend) {
  xWaitCursor wait;
  SpeedButtonSendOK->setEnabled(false);
  if (Login(false)) checkAndSend();
  SpeedButtonSendOK->setEnabled(true);
}

// Returns false when the send must not go on. `reserved` is written just when the user agrees to
// turn an immediate send into a reserved one, so the caller has to initialise it.
bool SmsGatewayWindow::askKindAndTime(bool& reserved) {
  const bool sms = RadioButtonSMS->isChecked();
  // Exactly 90 bytes pass as SMS; 91 are refused.
  if (sms && MessageBytes() > 90) {
    Inform(QStringLiteral("SMS 문자전송 글자수(90)를 초과하였습니다"));
    return false;
  }
  const QString when = xEditDate->text() + QLatin1Char(' ') + xEditTime->text();
  // Comparing text works because both sides are zero-padded with the year first: "2024.03.09
  // 08:05" sorts before "2024.03.10 07:00". The same minute is not later, so it still goes out at
  // once.
  if (!RadioButtonS1->isChecked() && when > xNow().toString(QStringLiteral("yyyy.MM.dd HH:mm"))) {
    if (!Ask(QStringLiteral("바로 전송하지않고 ") + when + QStringLiteral(" 예약전송하시겠습니까 ?"))) return false;
    RadioButtonS1->setChecked(true);
    reserved = true;
  }
  // Agreeing here lets the SMS go on without its photo; refusing stops the send.
  return !(sms && PhotoAttached() &&
           !Ask(QStringLiteral("사진을 보내려면 MMS를 체크해야합니다.  사진은 빼고 SMS로 보내겠습니까 ?")));
}

// At most one question is asked. A short MMS without a photo gets the cost question even when
// `confirm` is off, and that answer then stands for the general confirmation.
bool SmsGatewayWindow::askCostOrConfirm(bool confirm) {
  if (!RadioButtonSMS->isChecked() && !PhotoAttached() && MessageBytes() <= 90)
    return Ask(QStringLiteral("90바이트 미만은 SMS로 전송하시면 금액이 저렴합니다. 확실히 MMS로 전송하겠습니까 ?"));
  return !confirm || Ask(QStringLiteral("확실히 전송하겠습니까 ?"));
}

void SmsGatewayWindow::sendToRecipients(const QString& message, const std::function<void(const QString& to)>& sendOne,
                                        const std::function<void()>& sendGroup) {
  if (xIsBlank(message)) {
    Inform(QStringLiteral("오류 : 보낼 메시지가 공백이면 안됩니다"));
    return;
  }
  // The recipient field decides between group and single: BuildGroupList puts a group text there
  // instead of a number. It has to be tested before the length check, which is meant for a phone
  // number.
  if (xSmsIsGroupText(xEditTo->text())) {
    sendGroup();
    return;
  }
  const QString to = xTrim(xEditTo->text());
  // The length counts characters after trimming, hyphens included.
  if (to.size() < 10) {
    Inform(QStringLiteral("오류 : 받을사람 전화번호가 올바르지 않습니다"));
    return;
  }
  sendOne(to);
}

// With 100 entries, 3 excluded and 5 duplicates this gives 92 when duplicates are skipped and 97
// when they are not.
int SmsGatewayWindow::groupCount(bool skipDupes) const {
  return m_list.Count() - m_list.ExcludedCount - (skipDupes ? m_list.DupCount : 0);
}

// Sends one personalised copy after another. `sent` counts attempts, failures included: ten tries
// with two refusals give sent 10 and errors 2. A cancel stops before the next entry, and the tally
// covers what was tried until then.
SmsGatewayWindow::GroupTally SmsGatewayWindow::sendToEach(
    bool skipDupes, const QString& message,
    const std::function<bool(const aSMSItem& item, const QString& copy)>& send) {
  GroupTally tally;
  TFormProgressTerm bar(this);
  bar.SetTitle(QStringLiteral("단체발송 처리중입니다."));
  bar.SetMax(m_list.Count());
  for (int i = 1; i <= m_list.Count(); ++i) {
    bar.SetPosition(i);
    if (bar.Cancelled) break;
    // Items count from 1, and this refers into m_list, so `send` must not change the list.
    const aSMSItem& item = m_list.Item(i);
    // An 'x' is passed over in any case, a '*' when duplicates are to be skipped.
    if (item.Mark == QLatin1Char('x') || (item.Mark == QLatin1Char('*') && skipDupes)) continue;
    const QString copy = xSmsPersonalise(message, item.Name, item.Date);
    ++tally.sent;
    if (!send(item, copy)) ++tally.errors;
  }
  return tally;
}

bool SmsGatewayWindow::balanceCovers(int number, qint64 possible, bool lms, bool mms, const QString& possibleText) {
  // A balance for exactly the needed number is enough. `possibleText` is just displayed and plays
  // no part in the comparison.
  if (possible >= number) return true;
  // When both flags are set, `lms` wins.
  const QString label = lms   ? QStringLiteral("LSM 가능건수 : ")
                        : mms ? QStringLiteral("MMS 가능건수 : ")
                              : QStringLiteral("SMS 가능건수 : ");
  Inform(QStringLiteral("단체발송 %1건을 보내기에 잔액이 부족합니다\r\r").arg(number) + label + possibleText +
         QStringLiteral("\r\r잔액충전후 다시 보내거나 보낼 인원을 줄이셔야 합니다"));
  return false;
}

// Closes after a positive code when the user ticked that option; otherwise the window stays and
// the balance is fetched again.
void SmsGatewayWindow::sentOne(const QString& answerText, int code, const std::function<void()>& checkBalance) {
  Inform(answerText);
  if (CheckBoxDown->isChecked() && code > 0)
    close();
  else
    checkBalance();
}

void SmsGatewayWindow::readKeepOptions(const QString& section) {
  CheckBoxSave->setChecked(xYes(xReadString(section, QStringLiteral("UserSave"), QStringLiteral("N"))));
  CheckBoxDown->setChecked(xYes(xReadString(section, QStringLiteral("UserDown"), QStringLiteral("N"))));
}

void SmsGatewayWindow::writeKeepOptions(const QString& section) const {
  xWriteString(section, QStringLiteral("UserSave"), xYN(CheckBoxSave->isChecked()));
  xWriteString(section, QStringLiteral("UserDown"), xYN(CheckBoxDown->isChecked()));
}

namespace {
QString keptIni() { return xLogFile(QStringLiteral("KVSMSMSG.INI")); }
const QString kKeptSection = QStringLiteral("SMS");
}  // namespace

// Needs readKeepOptions to have set the check box first. A message already in the box, such as one
// the dispatcher put there, is not overwritten.
void SmsGatewayWindow::restoreKeptLines() {
  if (!CheckBoxSave->isChecked() || !xIsBlank(MemoMessage->text())) return;
  const xIniFile ini(keptIni());
  MemoMessage->setText(xSmsReadKeptLines(ini, kKeptSection).join(QLatin1Char('\n')));
  xEditHead->setText(ini.value(kKeptSection, QStringLiteral("SENDHEAD"), QStringLiteral("_")));
}

// Does not look at CheckBoxSave, so the caller decides whether to keep the text.
void SmsGatewayWindow::keepLines() const {
  xEnsureLogFolder();
  xIniFile ini(keptIni());
  xSmsWriteKeptLines(ini, kKeptSection, xSmsMessageLines(MemoMessage->text()));
  QString head = xEditHead->text();
  // An ini value takes one line, so line breaks in the heading become blanks.
  head.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
  ini.setValue(kKeptSection, QStringLiteral("SENDHEAD"), head);
  ini.save();
}

// ---- the dispatcher's contract ---------------------------------------------------

QString SmsGatewayWindow::message() const { return MemoMessage->text(); }
// The text arrives in its stored form and is converted for display; MessageText makes the opposite
// conversion.
void SmsGatewayWindow::setMessage(const QString& text) { MemoMessage->setText(xSmsShownText(text)); }
QString SmsGatewayWindow::sender() const { return xEditFrom->text(); }
void SmsGatewayWindow::setSender(const QString& number) { xEditFrom->setText(number); }
QString SmsGatewayWindow::recipient() const { return xEditTo->text(); }
void SmsGatewayWindow::setRecipient(const QString& text) { xEditTo->setText(text); }

QStringList SmsGatewayWindow::recipientLines() const {
  QStringList out;
  for (int i = 0; i < ListBoxNames->count(); ++i) out << ListBoxNames->item(i)->text();
  return out;
}

void SmsGatewayWindow::clearRecipientLines() { ListBoxNames->clear(); }
void SmsGatewayWindow::addRecipientLine(const QString& line) { ListBoxNames->addItem(line); }

void SmsGatewayWindow::setRecipientLines(const QStringList& lines) {
  ListBoxNames->clear();
  ListBoxNames->addItems(lines);
}

void SmsGatewayWindow::setAutoPending(bool on) { m_autoPending = on; }

// With m_auto set, Inform stays silent but Ask still shows its questions. The flag has to be set
// here because m_auto may have been left off when the window was already visible.
void SmsGatewayWindow::AutoSend() {
  m_auto = true;
  SendClicked();
  // The automatic send is over: the user's next send shows its messages.
  m_auto = false;
  m_autoPending = false;
}

void SmsGatewayWindow::setGatewayWidth(int pixels) { resize(pixels, height()); }

void SmsGatewayWindow::showGateway() {
  // A window that is already visible gets no new show event, so it is just brought to the front.
  if (isVisible()) {
    raise();
    activateWindow();
    return;
  }
  show();
  raise();
  activateWindow();
}

// ---- message and counter ---------------------------------------------------------

QString SmsGatewayWindow::MessageText() const { return xSmsStoredText(MemoMessage->text()); }

// Measures the stored form of the text, not the raw memo content, so the counter and the 90-byte
// checks agree.
int SmsGatewayWindow::MessageBytes() const { return xStrLength(xTextDotTrim(MessageText())); }

void SmsGatewayWindow::setCounterRule(int threshold, const QColor& below, const QColor& above) {
  m_threshold = threshold;
  m_below = below;
  m_above = above;
  // Applies the new limit and colours to the text already in the box.
  updateCounter();
}

void SmsGatewayWindow::updateCounter() {
  const int n = MessageBytes();
  LabelMessage->setText(QString::number(n));
  QPalette p = LabelMessage->palette();
  p.setColor(QPalette::WindowText, n < m_threshold ? m_below : m_above);
  LabelMessage->setPalette(p);
  // Each text change sets the choice again, overriding one made by hand. With a threshold of 91,
  // 90 bytes select SMS and 91 select MMS. An attached photo does not hold the choice at MMS,
  // which is why askKindAndTime asks about it.
  if (n < m_threshold)
    RadioButtonSMS->setChecked(true);
  else
    RadioButtonMMS->setChecked(true);
}

void SmsGatewayWindow::AppendSymbol(int index) {
  if (index < 0 || index >= 24) return;
  // The message is trimmed before the symbol is added, so blanks at its end are lost. The cursor
  // then goes to the end for further typing.
  MemoMessage->setText(xTrim(MemoMessage->text()) + Symbols[size_t(index)]->text());
  MemoMessage->setFocus();
  MemoMessage->moveCursor(QTextCursor::End);
}

// ---- photo ---------------------------------------------------------------------------

void SmsGatewayWindow::AttachPhoto(const QString& path) {
  // An empty path removes the photo and brings the recipient list back into view.
  if (path.isEmpty()) {
    m_photo.clear();
    PageControl1->setCurrentWidget(ListBoxNames);
    StaticTextPic->setText(QStringLiteral("사진첨부"));
    RadioButtonSMS->setChecked(true);
    return;
  }
  m_photo = path;
  QPixmap picture(path);
  // A file that gives no picture leaves the image page blank, without trying to scale a null
  // pixmap.
  Image1->setPixmap(picture.isNull()
                        ? QPixmap()
                        : picture.scaled(PageControl1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
  PageControl1->setCurrentWidget(Image1);
  StaticTextPic->setText(QStringLiteral("사진첨부(1)"));
  RadioButtonMMS->setChecked(true);
}

// The caption is the state: AttachPhoto and resetServiceView change it, so altering its wording
// would break this test.
bool SmsGatewayWindow::PhotoAttached() const { return StaticTextPic->text().contains(QLatin1String("(1)")); }

void SmsGatewayWindow::choosePhoto() {
  const QString path = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                    QStringLiteral("이미지파일 (*.JPG *.jpg *.jpeg *.JPEG)"));
  // Cancelling the file dialog gives an empty path, which removes a photo attached before.
  AttachPhoto(path);
}

// ---- recipients ------------------------------------------------------------------------

void SmsGatewayWindow::ToggleExclusion(int row) {
  const int n = row + 1;
  // The row is checked against both the list and the box, because addRecipientLine adds a line
  // without adding an item to m_list.
  if (row < 0 || n > m_list.Count() || row >= ListBoxNames->count()) return;
  aSMSItem& item = m_list.Item(n);
  if (item.Mark != QLatin1Char('x')) {
    item.Mark = QLatin1Char('x');
    // The count moves together with the mark, as groupCount relies on it instead of scanning the
    // items.
    ++m_list.ExcludedCount;
  } else {
    item.Mark = QLatin1Char(' ');
    --m_list.ExcludedCount;
  }
  QListWidgetItem* line = ListBoxNames->item(row);
  QString text = line->text();
  // The mark is the first character of the displayed line, so it is replaced in place.
  if (!text.isEmpty()) text[0] = item.Mark;
  line->setText(text);
}

// ---- reservation -------------------------------------------------------------------------

void SmsGatewayWindow::PresetReservation() {
  // Starting from the present time means that a later time in these fields shows the user changed
  // them, which askKindAndTime takes as a wish to reserve.
  const QDateTime now = xNow();
  xEditDate->setText(now.toString(QStringLiteral("yyyy.MM.dd")));
  xEditTime->setText(now.toString(QStringLiteral("HH:mm")));
}

QString SmsGatewayWindow::ReservationDigits() const {
  // "2024.03.09" and "08:05" give "20240309080500", the seconds being fixed at 00.
  return xDigitsOnly(xEditDate->text()) + xDigitsOnly(xEditTime->text()) + QStringLiteral("00");
}

// ---- messages ------------------------------------------------------------------------------

void SmsGatewayWindow::Inform(const QString& text) {
  if (!m_auto) xMessage(text);
}

// Unlike Inform, this ignores m_auto, so a question also appears during an automatic send.
bool SmsGatewayWindow::Ask(const QString& text) { return xMessageYN(text); }

// ---- saved messages and spreadsheets -------------------------------------------------------

void SmsGatewayWindow::loadSaved() {
  TFormKVSMSMessage list(this);
  // While m_dataRoot is still empty, the list keeps the data root it has by default.
  if (!m_dataRoot.isEmpty()) list.DataRoot = m_dataRoot;
  if (list.exec() == QDialog::Accepted) savedMessageChosen(list.ChosenText);
}

void SmsGatewayWindow::savedMessageChosen(const QString& text) { MemoMessage->setText(text); }

void SmsGatewayWindow::saveMessage() {
  // An empty refusal after a failed save means there is nothing to tell the user. The text is
  // shown with xMessage directly, so m_auto does not silence it.
  QString refusal;
  if (!xSmsSaveMessage(MessageText(), m_dataRoot.isEmpty() ? xServerPath() : m_dataRoot, refusal) && !refusal.isEmpty())
    xMessage(refusal);
}

void SmsGatewayWindow::loadExcel() { xSmsLoadExcelInto(*this, this); }

// ---- keys and closing ----------------------------------------------------------------------

bool SmsGatewayWindow::eventFilter(QObject* watched, QEvent* event) {
  // Returning true consumes the press, so the label and the symbol boxes act as buttons and the
  // boxes do not handle the click themselves.
  if (event->type() == QEvent::MouseButtonPress) {
    if (watched == StaticTextPic) {
      choosePhoto();
      return true;
    }
    for (int i = 0; i < 24; ++i)
      if (watched == Symbols[size_t(i)]) {
        AppendSymbol(i);
        return true;
      }
  }
  // The focused memo receives keys before the window does, so Escape is taken here and not left to
  // keyPressEvent.
  if (watched == MemoMessage && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    close();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void SmsGatewayWindow::showEvent(QShowEvent* e) {
  // Each show starts on the recipient list with its first row current, which gives F4 a line to
  // act on.
  PageControl1->setCurrentWidget(ListBoxNames);
  if (ListBoxNames->count() > 0) ListBoxNames->setCurrentRow(0);
  QWidget::showEvent(e);
}

void SmsGatewayWindow::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    close();
    return;
  }
  if (e->key() == Qt::Key_F4) {
    ToggleExclusion(ListBoxNames->currentRow());
    return;
  }
  QWidget::keyPressEvent(e);
}

// The close button, Escape and sentOne all arrive here through close(). onClose runs while the
// window is still visible.
void SmsGatewayWindow::closeEvent(QCloseEvent* e) {
  onClose();
  // The window lives for the whole run: closing hides it.
  e->ignore();
  hide();
}

#include "moc_SmsGatewayWindow.cpp"
