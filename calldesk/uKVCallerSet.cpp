/*
 * Edits the caller settings on nine tabs and lets the user try out two telephone services while
 * the dialog is open. The page builders register boxes in Flags, Texts and Models by settings key;
 * loadBoxes fills them from m_model and modelFromBoxes reads them back. Settings are stored only
 * by the save button, but accounts are stored in done, on cancel as well. Service events change
 * LGCen, and RefreshPhoneLines redraws the line rows from it. Pages must exist before the
 * interlocks are connected, and the services before the first logout.
 */
#include "uKVCallerSet.h"

#include <QApplication>
#include <algorithm>
#include <tuple>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/telephony/Telephony.h"
#include "TelephonyRules.h"
#include "settings/xPorts.h"
#include "settings/xSettings.h"
#include "text/xClock.h"
#include "text/xYesNo.h"
#include "uKVCallerPortSet.h"
#include "widgets/xEdit.h"
#include "widgets/xMessageSeam.h"

namespace {

QString two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }
// Takes an index from zero: 0 gives COM1, 4 gives COM5.
QString portName(int i) { return QStringLiteral("COM%1").arg(i + 1); }

QVBoxLayout* column(QWidget* page) {
  auto* v = new QVBoxLayout(page);
  v->setSpacing(8);
  return v;
}

QPushButton* button(const char* caption, QWidget* parent) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  // Without this, QDialog could press one of these buttons when Enter is typed in an edit box.
  b->setAutoDefault(false);
  return b;
}

// The models of the device page, in their order on the page.
struct ModelDef {
  // The text stored as CIDIS. It is independent of the position on the page: the first entry
  // stores 7, the fourth stores 4.
  const char* value;
  const char* caption;
};
constexpr ModelDef kModels[] = {
    {"7", "1. USB전용 [ 콜스타 ]를 사용합니다. ( 4회선 버퍼기능 단말기 )"},
    {"8", "2. USB전용 [ 콜스타 ]를 사용합니다. ( 1회선,2회선 버퍼없는 단말기 )"},
    {"5", "3. [ 콜키퍼/Call Keeper ]를 사용합니다. ( 1회선 단말기 )"},
    {"4", "4. [ 부르미  고객관리 CID ]를 사용합니다. ( 2회선, 4회선 단말기 )"},
    {"9", "5. 디지털 키폰 [ LDK-50/100 ]을 사용합니다. ( 단말기 필요없음 )"},
};

}  // namespace

// Builds the pages, connects the interlocks, creates the services and only then loads the values.
// The interlocks are thus already active during loadBoxes, and the service callbacks are in place
// before the first logout call.
TFormKVCallerSet::TFormKVCallerSet(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormKVCallerSet"));
  setWindowTitle(QStringLiteral(" 환경설정"));
  auto* layout = new QVBoxLayout(this);
  PageControl = new QTabWidget(this);
  PageControl->setUsesScrollButtons(false);  // all nine tabs in sight
  PageControl->addTab(pageA(), QStringLiteral(" 1.기본설정A "));
  PageControl->addTab(pageB(), QStringLiteral(" 2.기본설정B "));
  PageControl->addTab(pageModel(), QStringLiteral(" 3.단말기 모델 "));
  PageControl->addTab(pagePorts(), QStringLiteral(" 4.통신포트 "));
  PageControl->addTab(pageTelecom(), QStringLiteral(" 5. QN OPEN API "));
  PageControl->addTab(pageLines(), QStringLiteral(" 6.인터넷전화(070) "));
  PageControl->addTab(pageLimits(), QStringLiteral(" 7.수신제한 "));
  PageControl->addTab(pageAway(), QStringLiteral(" 8.외출중 알림 "));
  PageControl->addTab(pageLayout(), QStringLiteral(" 9.화면표시 "));
  layout->addWidget(PageControl);
  auto* bar = new QHBoxLayout;
  bar->addStretch(1);
  ButtonOK = button("   저장[F12]", this);
  ButtonCancel = button("  취소[Esc]", this);
  ButtonOK->setMinimumWidth(120);
  ButtonCancel->setMinimumWidth(120);
  bar->addWidget(ButtonOK);
  bar->addWidget(ButtonCancel);
  layout->addLayout(bar);
  connect(ButtonOK, &QPushButton::clicked, this, [this] {
    if (SaveSettings()) accept();
  });
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

  // The interlocks.
  connect(Flags.value("TopOn"), &QCheckBox::toggled, this, [this](bool on) {
    if (on) Flags.value("SCRON")->setChecked(false);
  });
  connect(Flags.value("SCRON"), &QCheckBox::toggled, this, [this](bool on) {
    if (on) Flags.value("TopOn")->setChecked(false);
  });
  // This one works in a single direction: checking OKCALL clears BIGON, while checking BIGON
  // leaves OKCALL as it is.
  connect(Flags.value("OKCALL"), &QCheckBox::toggled, this, [this](bool on) {
    if (on) Flags.value("BIGON")->setChecked(false);
  });

  // The panels' own service instances.
  const TPhoneAccounts accounts = TPhoneAccounts::load();
  // Kept as a member because qnLogin and the sign-up button need it long after the local accounts
  // object is gone.
  m_authKey = accounts.authKey;
  m_qn = xMakeTelecomControl(accounts.qnLink);
  m_qn->OnEventConnect = [this](int result) { LabelConnectTarn->setText(xQnConnectLabel(result)); };
  m_qn->OnEventLogin = [this](int result) { qnLoginEvent(result); };
  m_lines = xMakePhoneLines(accounts.lgLink);
  // Bounded by the nine rows of the page and by the number of lines the factory returned,
  // whichever is smaller.
  for (int i = 0; i < 9 && i < int(m_lines.size()); ++i) {
    PhoneLineControl* c = m_lines[size_t(i)].get();
    // The index is captured by value because it selects both the LGCen entry and the row. The
    // inner lambda may hold the text by reference, since lineEvent runs it before the callback
    // returns.
    c->OnSendLoginResultEvent = [this, i](const QString& t) {
      lineEvent(i, [&t](TLGCen& l) { xApplyLoginResult(l, t); });
    };
    c->OnSendRingEvent = [this, i](const QString& t) { lineEvent(i, [&t](TLGCen& l) { xApplyRing(l, t); }); };
    c->OnSendChannelListEvent = [this, i](const QString& t) {
      lineEvent(i, [&t](TLGCen& l) { xApplyChannelList(l, t); });
    };
    c->OnSendChannelOutEvent = [this, i](const QString&) { lineEvent(i, [](TLGCen& l) { xApplyChannelOut(l); }); };
  }

  loadBoxes();
  // Both panels start logged out.
  qnLogout();
  // Only lines whose LGCen entry has Use set get a Logout, and Use is taken from the boxes in
  // linesLogin alone. The call is needed here for the button states and the first drawing of the
  // rows.
  linesLogout();
  m_qnLoggedIn = false;
  m_lgLoggedIn = false;
  PageControl->setCurrentIndex(0);
  xReadPosition(this, QStringLiteral("KVCallerSet2"), 120, 40);
  // Installed on the application so that the window keys work whichever child has the focus, even
  // one that would consume the key itself.
  qApp->installEventFilter(this);
}

// Removed before the members and the base class are torn down, so that no key event enters the
// filter of a half-destroyed dialog.
TFormKVCallerSet::~TFormKVCallerSet() { qApp->removeEventFilter(this); }

// ---- pages ---------------------------------------------------------------------------

QCheckBox* TFormKVCallerSet::flag(QWidget* page, const char* key, const char* caption) {
  auto* c = new QCheckBox(QString::fromUtf8(caption), page);
  // Registering the box is all that loading and saving need: loadBoxes and modelFromBoxes walk
  // Flags. The key must be unique, as a second insert would replace the first box and leave it
  // unsaved.
  Flags.insert(QString::fromLatin1(key), c);
  if (page->layout()) page->layout()->addWidget(c);
  return c;
}

// Registers the edit box for loading and saving like flag does, but leaves its placing to the
// caller, because these boxes sit in grids and rows rather than in the page's column.
TxEdit* TFormKVCallerSet::text(QWidget* page, const char* key, int bytes) {
  auto* e = new TxEdit(page);
  e->setMaxLength(bytes);
  Texts.insert(QString::fromLatin1(key), e);
  return e;
}

// TopOn, SCRON and BIGON are looked up again by the constructor's interlocks. A key changed here
// must be changed there too, since Flags.value returns null for an unknown key.
QWidget* TFormKVCallerSet::pageA() {
  auto* p = new QWidget;
  QVBoxLayout* v = column(p);
  flag(p, "CIDNO", "1. 발신자정보표시(CID)를 사용하지 않습니다.");
  flag(p, "CIDSH",
       "2. 네트워크상의 다른 컴퓨터에 연결된 단말기로 전화가 걸려 오는 경우에도 화면에 '전화가 왔습니다 (수신번호)' "
       "표시를 합니다. ");
  flag(p, "SCRON",
       "3. 화면복구 - 수신내역 창이 닫혀있는 경우에 전화가 걸려오면 화면을 원상태로 만들어 수신번호가 바로 보이게 "
       "합니다.");
  flag(p, "AUTGO",
       "4. 자동닫기 - 다른 작업 중에 전화가 걸려오면 작업 중이던 창을 강제로 닫고 고객정보로 이동 할 것인지 확인하도록 "
       "합니다.  ");
  flag(p, "BIGON", "5. 크게보기 - 수신번호를 멀리서도 보이게 최대한으로 크게 보여줍니다.");
  flag(p, "DDDNo",
       "6. 전화번호 검색시에 지역번호(DDD)를 무시하고 검색합니다. 고객등록시에 지역번호를 넣지 않은 경우에만 "
       "선택하세요.");
  flag(p, "CurGO", "7. 동일한 전화번호의 고객자료가 여러개인 경우 최근 등록일자 고객정보로 표시합니다.");
  flag(p, "TopOn", "8. 발신자표시 메인화면에 발신자정보를 표시합니다 ( 3. 화면복구와 동시에 선택할 수 없습니다 )");
  v->addStretch(1);
  return p;
}

QWidget* TFormKVCallerSet::pageB() {
  auto* p = new QWidget;
  QVBoxLayout* v = column(p);
  // Tighter than the 8 set by column, as this page stacks eleven boxes.
  v->setSpacing(4);
  flag(p, "PRTON",
       " 1. 접수입력 마감과 동시에 자동으로 프린터로 라벨을 출력합니다. 이 기능은 별도로 의뢰하셔야만 동작합니다.");
  flag(p, "ADDNO",
       " 2. 행정주소 대신에 배달장소나 위치설명등으로 저장합니다. 이 기능은 해당 항목이 있는 경우에만 동작합니다.");
  flag(p, "CLPON", " 3. 수신된 전화번호를 클립보드(ClipBoard)에 저장합니다. - Ctrl+V로 붙여넣기");
  flag(
      p, "MOSON",
      " 4. 전화가 걸려온 날짜시간을 전화국에서 보내주는 날짜시간이 아닌 컴퓨터에서 제공하는 날짜시간으로 저장합니다. ");
  flag(p, "COPON", " 5. 등록안된 전화번호의 고객이동시에 2번째 【 신규B 】로 이동합니다 ( 또는 업체관리 )");
  flag(p, "MEMON", " 6. 수신정보표시 왼쪽창을 고객정보의 메모장관리 용도로 사용합니다.");
  flag(p, "MEMGO", " 7. 6)번 선택시 메모장의 편집에서 입력위치를 메모장의 첫줄로 합니다.");
  flag(p, "COLON", " 8. 우측의 파란색 창을 다른 색상과 번갈아 보이게 합니다.");
  flag(p, "ENTON", " 9. 고객정보이동,신규고객이동 단축키로 [Enter]를 추가사용합니다.");
  flag(p, "TIMON", "10. 복사작업에서 수신일시를 현재로 지정합니다. ( 비선택시 원본과 동일한 일시 )");
  flag(p, "DAYON",
       "11. 수신일자를 오더 접수일자로 지정합니다 ( 비선택시 금일날짜로, 일별접수가 있는 프로그램만 해당 )");
  v->addStretch(1);
  return p;
}

QWidget* TFormKVCallerSet::pageModel() {
  auto* p = new QWidget;
  QVBoxLayout* v = column(p);
  auto* group = new QGroupBox(QStringLiteral(" 3.단말기 모델 "), p);
  auto* g = new QVBoxLayout(group);
  auto* buttons = new QButtonGroup(group);
  for (const ModelDef& m : kModels) {
    auto* r = new QRadioButton(QString::fromUtf8(m.caption), group);
    buttons->addButton(r);
    g->addWidget(r);
    // Keyed by the stored value, so loadBoxes finds the button directly from CIDIS and
    // modelFromBoxes gets the value from the checked button.
    Models.insert(QString::fromLatin1(m.value), r);
  }
  v->addWidget(group);
  v->addStretch(1);
  return p;
}

// Lays out one row per port: the switch, its device and five line names. The switches and names go
// through Flags and Texts, whereas the devices are kept in PortDevices and saved separately by
// SaveSettings.
QWidget* TFormKVCallerSet::pagePorts() {
  auto* p = new QWidget;
  QVBoxLayout* v = column(p);
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("장치"), p), 0, 1);
  for (int line = 1; line <= 5; ++line)
    grid->addWidget(new QLabel(QStringLiteral("회선(%1)").arg(line), p), 0, line + 1);
  for (int port = 1; port <= 5; ++port) {
    // The switch of port 3 has the key CIDP3.
    const QByteArray key = "CIDP" + QByteArray::number(port);
    auto* c = new QCheckBox(QStringLiteral("COM%1").arg(port), p);
    // Registered by hand instead of through flag, which would also add the box to the column
    // layout and take it out of its grid cell.
    Flags.insert(QString::fromLatin1(key), c);
    grid->addWidget(c, port, 0);
    // Linux has no COMn: the port map names the device of each.
    auto* device = new TxEdit(p);
    device->setToolTip(
        QStringLiteral("COM%1에 연결된 장치 (기본값 %2)").arg(port).arg(xDefaultPortDevice(portName(port - 1))));
    device->setMinimumWidth(140);
    // The array counts from zero, the ports from one, hence the -1 here and the portName(i) calls
    // when loading and saving.
    PortDevices[port - 1] = device;
    grid->addWidget(device, port, 1);
    for (int line = 1; line <= 5; ++line) {
      const QByteArray name = "CIDN" + QByteArray::number(port) + QByteArray::number(line);
      TxEdit* e = text(p, name.constData(), 14);
      e->setMaximumWidth(110);
      grid->addWidget(e, port, line + 1);
    }
  }
  v->addLayout(grid);
  ButtonLineNames = button("회선정보추가(20회선)", p);
  auto* row = new QHBoxLayout;
  row->addWidget(ButtonLineNames);
  row->addStretch(1);
  v->addLayout(row);
  v->addStretch(1);
  connect(ButtonLineNames, &QPushButton::clicked, this, [this] {
    // A modal dialog on the stack. It stores its labels with its own save button, so that does not
    // wait for the save button of this dialog.
    TFormKVCallerPortSet names(this);
    names.exec();
  });
  return p;
}

QWidget* TFormKVCallerSet::pageTelecom() {
  auto* p = new QWidget;
  QVBoxLayout* v = column(p);
  CheckBoxTarnOK = new QCheckBox(QStringLiteral("단말기 없이 번호뜨는 QN OPEN API 서비스를 사용합니다. "), p);
  v->addWidget(CheckBoxTarnOK);
  auto* grid = new QGridLayout;
  xEditQNID = new TxEdit(p);
  xEditQNPW = new TxEdit(p);
  xEditQNPW->setEchoMode(QLineEdit::Password);
  grid->addWidget(new QLabel(QStringLiteral("아이디"), p), 0, 0);
  grid->addWidget(xEditQNID, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("비밀번호"), p), 1, 0);
  grid->addWidget(xEditQNPW, 1, 1);
  grid->setColumnStretch(2, 1);
  v->addLayout(grid);
  auto* row = new QHBoxLayout;
  ButtonQnLogin = button("로그인", p);
  ButtonQnLogout = button("로그아웃", p);
  ButtonQnAccount = button("환경설정", p);
  ButtonQnSignUp = button("신규회원가입", p);
  ButtonQnForce = button("강제아웃", p);
  for (QPushButton* b : {ButtonQnLogin, ButtonQnLogout, ButtonQnAccount, ButtonQnSignUp, ButtonQnForce})
    row->addWidget(b);
  row->addStretch(1);
  v->addLayout(row);
  LabelConnectTarn = new QLabel(p);
  LabelConnectTarn->setStyleSheet(QStringLiteral("color: #000080"));
  v->addWidget(LabelConnectTarn);
  v->addStretch(1);
  // These handlers use m_qn and m_authKey, which the constructor sets only after the pages are
  // built. That works because they run on a click, not while the page is created.
  connect(ButtonQnLogin, &QPushButton::clicked, this, [this] { qnLogin(); });
  connect(ButtonQnLogout, &QPushButton::clicked, this, [this] { qnLogout(); });
  connect(ButtonQnAccount, &QPushButton::clicked, this, [this] { m_qn->AccountWindow(); });
  connect(ButtonQnSignUp, &QPushButton::clicked, this, [this] { m_qn->SignUp(m_authKey); });
  // 강제아웃 only becomes available; it has no action of its own.
  return p;
}

// Builds nine rows of widgets, one per line, and below them the dial and pick-up boxes. Row i,
// LGCen[i] and m_lines[i] belong to the same line, and the handlers rely on that shared index.
QWidget* TFormKVCallerSet::pageLines() {
  auto* p = new QWidget;
  QVBoxLayout* v = column(p);
  v->setSpacing(4);
  auto* top = new QHBoxLayout;
  CheckBoxLGCenOK = new QCheckBox(QStringLiteral("단말기 없이 번호뜨는 LG U+ 고급형 인터넷전화를 사용합니다. "), p);
  top->addWidget(CheckBoxLGCenOK);
  top->addStretch(1);
  ButtonLgLogin = button("로그인", p);
  ButtonLgLogout = button("로그아웃", p);
  ButtonForward = button("진행", p);
  top->addWidget(ButtonLgLogin);
  top->addWidget(ButtonLgLogout);
  v->addLayout(top);
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(3);
  grid->setVerticalSpacing(2);
  // One entry per grid column; nullptr leaves the head empty. Column 8 is left empty because
  // ButtonForward takes that cell.
  const char* heads[] = {"사용여부", "전화번호", "패스워드", "내선",         "수발신정보", nullptr,
                         nullptr,    "착신전환", nullptr,    "착신시작일시", "녹취"};
  for (int c = 0; c < 11; ++c)
    if (heads[c]) grid->addWidget(new QLabel(QString::fromUtf8(heads[c]), p), 0, c);
  grid->addWidget(ButtonForward, 0, 8);
  for (int i = 0; i < 9; ++i) {
    LineRow& r = Lines[i];
    r.use = new QCheckBox(QStringLiteral("회선") + two(i + 1), p);
    r.use->setObjectName(QStringLiteral("CheckBoxLGCenU") + two(i + 1));
    r.number = new TxEdit(p);
    r.number->setMaxLength(14);
    r.password = new TxEdit(p);
    r.password->setMaxLength(14);
    r.password->setEchoMode(QLineEdit::Password);
    r.extension = new TxEdit(p);
    // Read-only because RefreshPhoneLines fills it from LGCen; the other number beside it is
    // filled the same way.
    r.extension->setReadOnly(true);
    r.other = new TxEdit(p);
    r.other->setReadOnly(true);
    r.reject = button("거부", p);
    r.hold = button("보류", p);
    r.target = new TxEdit(p);
    r.target->setMaxLength(14);
    r.kind = new QComboBox(p);
    r.kind->addItems(xForwardKinds());
    r.start = new TxEdit(p);
    r.start->setMaxLength(10);
    r.record = button("시작", p);
    r.number->setFixedWidth(105);
    r.password->setFixedWidth(80);
    r.extension->setFixedWidth(45);
    r.other->setFixedWidth(105);
    r.target->setFixedWidth(105);
    r.start->setFixedWidth(85);
    for (QPushButton* b : {r.reject, r.hold, r.record}) b->setFixedWidth(42);
    // The order must match the heads above, since the position in this array is the grid column.
    QWidget* cells[] = {r.use,  r.number, r.password, r.extension, r.other, r.reject,
                        r.hold, r.target, r.kind,     r.start,     r.record};
    for (int c = 0; c < 11; ++c) grid->addWidget(cells[c], i + 1, c);
    connect(r.reject, &QPushButton::clicked, this, [this, i] { rejectCall(i); });
    // Hold and record act on lines 01, 04 and 07.
    if (i % 3 == 0) {
      connect(r.hold, &QPushButton::clicked, this, [this, i] { hold(i); });
      connect(r.record, &QPushButton::clicked, this, [this, i] { record(i); });
    }
  }
  v->addLayout(grid);
  auto* bottom = new QGridLayout;
  ComboLine = new QComboBox(p);
  ComboPickUp = new QComboBox(p);
  ComboPickUp->addItem(QStringLiteral("임의로"));
  for (int i = 1; i <= 9; ++i) {
    ComboLine->addItem(QStringLiteral("회선") + two(i));
    ComboPickUp->addItem(QStringLiteral("회선") + two(i));
  }
  EditCallTo = new TxEdit(p);
  EditCallTo->setMaxLength(14);
  ButtonDial = button("걸기", p);
  ButtonPickUp = button("당겨받기", p);
  bottom->addWidget(new QLabel(QStringLiteral("본인위치에서 사용하는 회선번호를 지정하세요"), p), 0, 0);
  bottom->addWidget(ComboLine, 0, 1);
  bottom->addWidget(new QLabel(QStringLiteral("받을사람"), p), 1, 0, Qt::AlignRight);
  bottom->addWidget(EditCallTo, 1, 1);
  bottom->addWidget(ButtonDial, 1, 2);
  bottom->addWidget(ComboPickUp, 2, 1);
  bottom->addWidget(ButtonPickUp, 2, 2);
  bottom->setColumnStretch(3, 1);
  v->addLayout(bottom);
  v->addStretch(1);
  connect(ButtonLgLogin, &QPushButton::clicked, this, [this] { linesLogin(); });
  connect(ButtonLgLogout, &QPushButton::clicked, this, [this] { linesLogout(); });
  connect(ButtonForward, &QPushButton::clicked, this, [this] { forward(); });
  connect(ButtonDial, &QPushButton::clicked, this, [this] { dial(); });
  connect(ButtonPickUp, &QPushButton::clicked, this, [this] { pickUp(); });
  return p;
}

QWidget* TFormKVCallerSet::pageLimits() {
  auto* p = new QWidget;
  QVBoxLayout* v = column(p);
  flag(p, "NOBAL", "1. 발신표시제한인 경우 수신내역에 저장하지 않습니다");
  flag(p, "NOLEN", "2. 전화번호가 2자리 미만이면 수신내역에 저장하지 않습니다");
  flag(p, "SpmOn", "3. 전화번호가 7자리 미만이면 스팸전화로 처리합니다");
  v->addStretch(1);
  return p;
}

QWidget* TFormKVCallerSet::pageAway() {
  auto* p = new QWidget;
  QVBoxLayout* v = column(p);
  flag(p, "OKCALL", " 1. 지금부터 외출하므로 전화가 걸려오면 ");
  auto* row = new QHBoxLayout;
  row->addSpacing(24);
  row->addWidget(new QLabel(QStringLiteral("휴대폰번호"), p));
  // Registered in Texts, so the number is loaded and saved with the other settings although it
  // sits in a row of its own, next to its labels.
  TxEdit* mobile = text(p, "MYCALL", 14);
  mobile->setFixedWidth(130);
  row->addWidget(mobile);
  row->addWidget(new QLabel(QStringLiteral("로 발신자의 고객정보를 문자로 알려줍니다."), p));
  row->addStretch(1);
  v->addLayout(row);
  v->addStretch(1);
  return p;
}

QWidget* TFormKVCallerSet::pageLayout() {
  auto* p = new QWidget;
  QVBoxLayout* v = column(p);
  auto* names = new QGridLayout;
  int r = 0;
  // Each entry pairs a switch with the caption text belonging to it: CHKNA goes with FLDNA and
  // CHKNB with FLDNB. A further pair needs only another tuple here.
  for (const auto& [check, box, caption] :
       {std::tuple{"CHKNA", "FLDNA", " 신규A【 F2 】"}, std::tuple{"CHKNB", "FLDNB", " 신규B【 F3 】"}}) {
    auto* c = new QCheckBox(QString::fromUtf8(caption), p);
    Flags.insert(QString::fromLatin1(check), c);
    TxEdit* e = text(p, box, 8);
    e->setFixedWidth(90);
    names->addWidget(c, r, 0);
    names->addWidget(e, r, 1);
    ++r;
  }
  names->setColumnStretch(2, 1);
  v->addLayout(names);
  // Radio buttons exclude each other among siblings of one parent. The two group boxes therefore
  // keep the screen choice and the row count choice independent.
  auto* scr = new QGroupBox(p);
  auto* sv = new QVBoxLayout(scr);
  ScrStandard = new QRadioButton(QStringLiteral("표준화면을 사용합니다. "), scr);
  ScrNarrow = new QRadioButton(QStringLiteral("가로방향(좌우)으로 좁은 화면을 사용합니다. "), scr);
  sv->addWidget(ScrStandard);
  sv->addWidget(ScrNarrow);
  v->addWidget(scr);
  flag(p, "MEMOFF", "4. 메모장을 표시하지 않습니다 ( 발신자 상세정보가 안보이게 됩니다 )");
  auto* rows = new QGroupBox(QStringLiteral("4. 수신내역 표시갯수를 선택하세요"), p);
  auto* rv = new QHBoxLayout(rows);
  Rows10 = new QRadioButton(QStringLiteral("10개"), rows);
  Rows6 = new QRadioButton(QStringLiteral(" 6개"), rows);
  rv->addWidget(Rows10);
  rv->addWidget(Rows6);
  rv->addStretch(1);
  v->addWidget(rows);
  v->addStretch(1);
  return p;
}

// ---- opening, saving, closing -------------------------------------------------------

void TFormKVCallerSet::loadBoxes() {
  // Kept as the base for saving: modelFromBoxes and saveAccounts both start from a copy of it and
  // replace only what their boxes hold.
  m_model = CallerSettingsModel::load();
  for (auto it = Flags.cbegin(); it != Flags.cend(); ++it) it.value()->setChecked(m_model.flag(it.key()));
  for (auto it = Texts.cbegin(); it != Texts.cend(); ++it) it.value()->setText(m_model.text(it.key()));
  // A stored CIDIS that matches no model leaves the buttons as they are. The two choices below
  // fall back instead: anything but 2 selects the standard screen, and anything but 11 selects six
  // rows.
  if (QRadioButton* m = Models.value(m_model.text(QStringLiteral("CIDIS")))) m->setChecked(true);
  (m_model.text(QStringLiteral("SCRIS")) == QLatin1String("2") ? ScrNarrow : ScrStandard)->setChecked(true);
  (m_model.text(QStringLiteral("LINIS")) == QLatin1String("11") ? Rows10 : Rows6)->setChecked(true);
  for (int i = 0; i < 5; ++i) {
    // The loaded text is remembered so that SaveSettings can tell which devices were changed.
    m_portDevicesLoaded[i] = xPortDevice(portName(i));
    PortDevices[i]->setText(m_portDevicesLoaded[i]);
  }
  m_model.loadAccounts();
  xEditQNID->setText(m_model.qnUser);
  xEditQNPW->setText(m_model.qnPassword);
  CheckBoxTarnOK->setChecked(m_model.qnUse);
  LabelConnectTarn->clear();
  CheckBoxLGCenOK->setChecked(m_model.lgUse);
  // A stored index outside the list is pulled to the nearest end: 12 becomes 8, -1 becomes 0.
  ComboLine->setCurrentIndex(std::clamp(m_model.lgLine, 0, 8));
  for (int i = 0; i < 9; ++i) {
    const CallerSettingsModel::Line& l = m_model.lines[i];
    LineRow& r = Lines[i];
    r.use->setChecked(l.use);
    r.number->setText(l.id);
    r.password->setText(l.password);
    r.target->setText(l.target);
    r.start->setText(l.start);
    r.kind->setCurrentIndex(std::clamp(l.kind, 0, int(xForwardKinds().size()) - 1));
  }
}

CallerSettingsModel TFormKVCallerSet::modelFromBoxes() const {
  // Starting from the loaded model keeps values that have no box in this dialog. The account boxes
  // are not read here; saveAccounts does that.
  CallerSettingsModel m = m_model;
  for (auto it = Flags.cbegin(); it != Flags.cend(); ++it) m.setText(it.key(), xYN(it.value()->isChecked()));
  for (auto it = Texts.cbegin(); it != Texts.cend(); ++it) m.setText(it.key(), it.value()->text());
  // Stays empty if no model is selected, and CIDIS is then stored empty.
  QString cidis;
  for (auto it = Models.cbegin(); it != Models.cend(); ++it)
    if (it.value()->isChecked()) cidis = it.key();
  m.setText(QStringLiteral("CIDIS"), cidis);
  m.setText(QStringLiteral("SCRIS"), ScrNarrow->isChecked() ? QStringLiteral("2") : QStringLiteral("1"));
  // The stored texts differ from the captions: ten rows are written as 11 and six as 06. loadBoxes
  // compares with the same 11.
  m.setText(QStringLiteral("LINIS"), Rows10->isChecked() ? QStringLiteral("11") : QStringLiteral("06"));
  return m;
}

// Stores the settings first, then the changed devices, and goes on after a failure so that as much
// as possible is written. Returning false keeps the dialog open, since the button handler calls
// accept only on true.
bool TFormKVCallerSet::SaveSettings() {
  bool ok = modelFromBoxes().save();
  for (int i = 0; i < 5; ++i) {
    const QString device = PortDevices[i]->text().trimmed();
    // Untouched ports are skipped. An emptied box and one holding the default both pass an empty
    // string below: a COM1 box set back to its default device gets no name of its own.
    if (device == m_portDevicesLoaded[i]) continue;
    // The default device needs no entry.
    ok = xSetPortDevice(portName(i), device == xDefaultPortDevice(portName(i)) ? QString() : device) && ok;
  }
  if (!ok) xShowMessage(QStringLiteral("환경설정 파일에 저장할 수 없습니다.\r폴더의 쓰기 권한을 확인하세요."));
  return ok;
}

// Reads the account boxes of both service pages and stores them apart from the other settings. It
// is called from done, so a failure is reported but does not stop the dialog from closing.
void TFormKVCallerSet::saveAccounts() {
  CallerSettingsModel m = m_model;
  m.qnUse = CheckBoxTarnOK->isChecked();
  m.qnUser = xEditQNID->text();
  m.qnPassword = xEditQNPW->text();
  m.lgUse = CheckBoxLGCenOK->isChecked();
  m.lgLine = ComboLine->currentIndex();
  for (int i = 0; i < 9; ++i) {
    CallerSettingsModel::Line& l = m.lines[i];
    const LineRow& r = Lines[i];
    l.use = r.use->isChecked();
    l.id = r.number->text();
    l.password = r.password->text();
    l.target = r.target->text();
    l.start = r.start->text();
    l.kind = r.kind->currentIndex();
  }
  if (!m.saveAccounts())
    xShowMessage(QStringLiteral("계정 정보를 저장할 수 없습니다.\r폴더의 쓰기 권한을 확인하세요."));
}

// Every accept or reject passes here. The account data is saved on both ways out, and the services
// are logged out before the dialog closes.
void TFormKVCallerSet::done(int r) {
  // Makes the closing work run once, even if done is called again.
  if (!m_closed) {
    m_closed = true;
    saveAccounts();
    if (m_qnLoggedIn) m_qn->Logout();
    m_qnLoggedIn = false;
    linesLogout();
    xWritePosition(this, QStringLiteral("KVCallerSet2"), y(), x());
  }
  QDialog::done(r);
}

// Switches the telecom password and the nine line passwords together; true makes them readable. F3
// and F4 call it through windowKey.
void TFormKVCallerSet::ShowPasswords(bool clear) {
  const QLineEdit::EchoMode mode = clear ? QLineEdit::Normal : QLineEdit::Password;
  xEditQNPW->setEchoMode(mode);
  for (LineRow& r : Lines) r.password->setEchoMode(mode);
}

// Returns true for a key it has handled, which makes eventFilter swallow the event. F12 and Escape
// go through the buttons, so keys and mouse take the same path.
bool TFormKVCallerSet::windowKey(int key) {
  switch (key) {
    case Qt::Key_F12:
      ButtonOK->click();
      return true;
    case Qt::Key_Escape:
      ButtonCancel->click();
      return true;
    case Qt::Key_F3:
      ShowPasswords(true);
      return true;
    case Qt::Key_F4:
      ShowPasswords(false);
      return true;
    default:
      return false;
  }
}

bool TFormKVCallerSet::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    // The application filter also sees objects that are not widgets, for which the cast gives
    // null.
    auto* w = qobject_cast<QWidget*>(watched);
    // Keys for other windows pass through. While the line name dialog is open, its F12 reaches its
    // own handler, and Escape in an open combo list closes just the list.
    if (w && w->window() == this && windowKey(static_cast<QKeyEvent*>(event)->key())) return true;
  }
  return QDialog::eventFilter(watched, event);
}

// ---- the telecom panel ------------------------------------------------------------------

void TFormKVCallerSet::qnLogin() {
  // An empty name or password is answered with a text in the label, and the service is not called.
  if (xEditQNID->text().isEmpty() || xEditQNPW->text().isEmpty()) {
    LabelConnectTarn->setText(xQnMissingLoginText());
    return;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The returned code only updates the label and perhaps ButtonQnForce. Whether the login counts
  // as done is decided in qnLoginEvent, which the service calls through OnEventLogin.
  const int code = m_qn->Login(1, m_authKey, xEditQNID->text().trimmed(), xEditQNPW->text().trimmed());
  QApplication::restoreOverrideCursor();
  LabelConnectTarn->setText(xQnTestLoginLabel(code));
  if (code == 301) ButtonQnForce->setEnabled(true);
}

// Calls the service and puts the buttons into the logged-out state: only the login button of these
// four stays usable. The constructor uses it for the starting state as well.
void TFormKVCallerSet::qnLogout() {
  m_qn->Logout();
  ButtonQnLogin->setEnabled(true);
  ButtonQnForce->setEnabled(false);
  ButtonQnAccount->setEnabled(false);
  ButtonQnLogout->setEnabled(false);
}

void TFormKVCallerSet::qnLoginEvent(int result) {
  // Assume logged out first, so that any result other than 200 clears the flag that done checks
  // before its own Logout.
  m_qnLoggedIn = false;
  if (result == 200) {
    m_qnLoggedIn = true;
    ButtonQnLogin->setEnabled(false);
    ButtonQnAccount->setEnabled(true);
    ButtonQnLogout->setEnabled(true);
  }
  const QString label = xQnLoginEventLabel(result);
  // A result without a text leaves the previous message in place.
  if (!label.isEmpty()) LabelConnectTarn->setText(label);
  if (result == 400) ButtonQnForce->setEnabled(true);
}

// ---- the internet-phone lines -------------------------------------------------------------

void TFormKVCallerSet::linesLogin() {
  int sent = 0;
  // The nine entries are filled before the first Login is sent. If an event arrived during that
  // call, RefreshPhoneLines would otherwise redraw the rows from entries not yet filled.
  for (int i = 0; i < 9; ++i) {
    TLGCen& l = LGCen[i];
    const LineRow& r = Lines[i];
    l.Use = r.use->isChecked();
    l.Id = r.number->text();
    l.Extension = r.extension->text();
    l.Password = r.password->text();
  }
  for (int i = 0; i < 9; ++i) {
    if (!LGCen[i].Use) continue;
    QString password = LGCen[i].Password;
    // Spaces are removed anywhere in the password, not just at the ends: "12 34" is sent as
    // "1234".
    password.remove(QLatin1Char(' '));
    m_lines[size_t(i)]->Login(xDialNumber(LGCen[i].Id), password, QString());
    ++sent;
  }
  // With no line ticked nothing was sent, so the buttons keep their logged-out state.
  if (sent == 0) return;
  // Means that requests were sent, not that they succeeded. The result of a single line is in
  // LGCen[i].LoggedIn, which the line events update.
  m_lgLoggedIn = true;
  ButtonLgLogin->setEnabled(false);
  ButtonLgLogout->setEnabled(true);
}

void TFormKVCallerSet::linesLogout() {
  for (int i = 0; i < 9; ++i) {
    TLGCen& l = LGCen[i];
    // Goes by the Use value taken at login, not by the box as it is now. A line that was unticked
    // after the login is still logged out.
    if (!l.Use) continue;
    m_lines[size_t(i)]->Logout();
    // Cleared before RefreshPhoneLines below, which uses these flags to decide which buttons may
    // be pressed.
    l.LoggedIn = l.Ringing = l.Connected = false;
  }
  m_lgLoggedIn = false;
  ButtonLgLogin->setEnabled(true);
  ButtonLgLogout->setEnabled(false);
  RefreshPhoneLines();
}

void TFormKVCallerSet::lineEvent(int index, const std::function<void(TLGCen&)>& apply) {
  // The common path of the four line events: change the state first, then redraw, so the rows show
  // the new values.
  apply(LGCen[index]);
  RefreshPhoneLines();
}

// Redraws the nine rows from LGCen and counts the logged-in lines. It is the one place where the
// row buttons are enabled, so a state change becomes visible only after a call to it.
void TFormKVCallerSet::RefreshPhoneLines() {
  int loggedIn = 0;
  for (int i = 0; i < 9; ++i) {
    const TLGCen& l = LGCen[i];
    LineRow& r = Lines[i];
    r.extension->setText(l.Extension);
    r.use->setToolTip(l.Message);
    // Row 3 reads 회선03 when not in use, 성공03 when logged in and 실패03 otherwise. The last also
    // appears after a logout and while a login is unanswered, because Use stays set.
    r.use->setText((l.Use ? (l.LoggedIn ? QStringLiteral("성공") : QStringLiteral("실패")) : QStringLiteral("회선")) +
                   two(i + 1));
    // Disabled first, so that a line which has hung up or logged out loses its buttons without a
    // separate branch.
    r.reject->setEnabled(false);
    r.hold->setEnabled(false);
    r.record->setEnabled(false);
    if (!l.LoggedIn) continue;
    ++loggedIn;
    if (l.Connected) {
      r.other->setText(l.OtherNumber);
      // The caption names the next action, and hold and record read it back to decide what a click
      // does. A changed text here must be changed there as well.
      r.hold->setText(l.OnHold ? QStringLiteral("해제") : QStringLiteral("보류"));
      r.record->setText(l.Recording ? QStringLiteral("종료") : QStringLiteral("시작"));
      r.hold->setEnabled(true);
      r.record->setEnabled(true);
    }
    // Tested after Connected, so for a line that is both, the number shown is written by this
    // branch.
    if (l.Ringing) {
      r.other->setText(l.OtherNumber);
      // DialFlag 0 marks a call that can be rejected. For other values the button is enabled too,
      // but its caption makes rejectCall ignore the click.
      r.reject->setText(l.DialFlag != QLatin1String("0") ? QStringLiteral("발신") : QStringLiteral("거부"));
      r.reject->setEnabled(true);
    }
  }
  // Forwarding, dialling and picking up need at least one logged-in line.
  ButtonForward->setEnabled(loggedIn > 0);
  ButtonDial->setEnabled(loggedIn > 0);
  ButtonPickUp->setEnabled(loggedIn > 0);
}

void TFormKVCallerSet::dial() {
  const int line = ComboLine->currentIndex();
  // An empty selection gives -1, and the factory may have returned fewer lines than the combo box
  // offers; neither may reach the index below.
  if (line < 0 || line >= int(m_lines.size())) return;
  m_lines[size_t(line)]->MakeCall(xDialNumber(EditCallTo->text()), QString(), QString());
}

void TFormKVCallerSet::pickUp() {
  const int line = ComboLine->currentIndex();
  if (line < 0 || line >= int(m_lines.size())) return;
  const int from = ComboPickUp->currentIndex();  // 0 임의로, 1..9 a line
  m_lines[size_t(line)]->PickUp(from <= 0 ? QString() : LGCen[from - 1].Extension);
}

void TFormKVCallerSet::rejectCall(int index) {
  // The caption set by RefreshPhoneLines serves as the state here: with 발신 on the button a click
  // does nothing.
  if (Lines[index].reject->text() == QStringLiteral("거부")) m_lines[size_t(index)]->Reject();
}

void TFormKVCallerSet::hold(int index) {
  TLGCen& l = LGCen[index];
  // The caption selects between hold and release. OnHold is set before the service call, so a
  // redraw triggered by an event during the call already sees the new state; the caption follows
  // with that redraw.
  if (Lines[index].hold->text() == QStringLiteral("보류")) {
    l.OnHold = true;
    m_lines[size_t(index)]->Hold();
  } else {
    l.OnHold = false;
    m_lines[size_t(index)]->Release();
  }
}

void TFormKVCallerSet::record(int index) {
  TLGCen& l = LGCen[index];
  // Works like hold, with 시작 and 종료 as captions and Recording as the flag behind them.
  if (Lines[index].record->text() == QStringLiteral("시작")) {
    l.Recording = true;
    m_lines[size_t(index)]->RecordStart();
  } else {
    l.Recording = false;
    m_lines[size_t(index)]->RecordStop();
  }
}

void TFormKVCallerSet::forward() {
  for (int i = 0; i < 9; ++i) {
    // Lines that are not logged in are passed over, whatever their row contains.
    if (!LGCen[i].LoggedIn) continue;
    LineRow& r = Lines[i];
    QString start = r.start->text();
    if (start.isEmpty()) {
      // An empty start is replaced by the current time. It is also written into the box, so
      // saveAccounts stores it when the dialog closes.
      start = xForwardStartNow(xNow());
      r.start->setText(start);
    }
    // No arguments means that kind, target and start do not make a request; the line is then
    // skipped and the loop continues with the next one.
    if (const std::optional<QStringList> args = xForwardArguments(r.kind->currentText(), r.target->text(), start))
      m_lines[size_t(i)]->Forward(*args);
  }
  xShowMessage(QStringLiteral("착신전환 처리되었습니다"));
}

#include "moc_uKVCallerSet.cpp"
