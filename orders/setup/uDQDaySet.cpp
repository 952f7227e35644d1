/*
 * Builds the dialog for the order-taking settings and moves its values between the controls and
 * the settings file. Each tab builder makes its controls through the add helpers, which register
 * them under their setting key in maps for checks, edits, combos and radio groups. The constructor
 * builds all the tabs first, then loads the file and hands the result to setState(), which fills
 * the controls by walking those maps. Saving goes the other way: SaveSettings() writes what
 * state() gathers from the same maps. A new setting thus needs a registered control here and a
 * matching key in TDQDaySetData.
 */
#include "setup/uDQDaySet.h"

#include "delivery/uDQDayPrint.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "print/uPrtPageSetUp.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"
#include "setup/uDQSet.h"

namespace {

// The captions are UTF-8 bytes in the source, so they are decoded as such; a Latin-1 conversion,
// which is enough for the setting keys, would garble the Korean.
QString dqDaySetU(const char* s) { return QString::fromUtf8(s); }

// 65 entries whose position equals the number they begin with: 0 is the standard form and i = 7
// gives the entry starting "07". EditLayout() passes the combo's index on as the layout number, so
// inserting or sorting entries would open the wrong layout.
QStringList receiptLayouts() {
  QStringList items{dqDaySetU("00. 표준양식       ")};
  for (int i = 1; i <= 64; ++i) {
    const QString n = QString::number(i).rightJustified(2, QLatin1Char('0'));
    items << n + dqDaySetU(". 매장양식") + n;
  }
  return items;
}

// LPT1 followed by COM1 to COM30. The combos showing this list are editable, so another port name
// can still be typed.
QStringList portNames() {
  QStringList ports{QStringLiteral("LPT1")};
  for (int i = 1; i <= 30; ++i) ports << QStringLiteral("COM%1").arg(i);
  return ports;
}

// Hands the new page back through `w` and returns its layout, so a builder can pass an unset
// pointer. The page has no parent yet; the tab widget takes it over in addTab().
QVBoxLayout* page(QWidget*& w) {
  w = new QWidget;
  auto* v = new QVBoxLayout(w);
  v->setContentsMargins(12, 12, 12, 12);
  v->setSpacing(6);
  return v;
}

// The row belongs to `parent` as soon as it is added, so the caller may go on filling it without
// having to free it.
QHBoxLayout* row(QVBoxLayout* parent) {
  auto* h = new QHBoxLayout;
  h->setSpacing(4);
  parent->addLayout(h);
  return h;
}

}  // namespace

// Returned by reference to one shared static: assigning to the result replaces the starter for
// every dialog in the process from then on. The default starts the editor detached, so the dialog
// does not wait for it and the editor outlives it.
TFormDQDaySet::TStarter& TFormDQDaySet::LayoutEditorStarter() {
  static TStarter starter = [](const QString& program, const QStringList& args) {
    return QProcess::startDetached(program, args);
  };
  return starter;
}

// The order matters: tabs first, because they create the controls, then the connections, then the
// loaded values.
TFormDQDaySet::TFormDQDaySet(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormDQDaySet"));
  setWindowTitle(dqDaySetU(" 접수환경설정"));
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(true);
  setFont(xFormFont());
  xApplyFormColor(this);

  auto* v = new QVBoxLayout(this);
  Tabs = new QTabWidget(this);
  // Every tab title readable at once: the dialog is as wide as its tabs.
  Tabs->setUsesScrollButtons(false);
  Tabs->setElideMode(Qt::ElideNone);
  Tabs->addTab(buildBasicTab(), dqDaySetU(" 1.기본설정"));
  Tabs->addTab(buildDiscountTab(), dqDaySetU(" 2.할인관련"));
  Tabs->addTab(buildPointsTab(), dqDaySetU(" 3.포인트관련"));
  // Besides its page this creates ButtonTest1, ButtonTest2, ButtonEdit1 and ButtonEdit2, which are
  // connected further down, so it has to run before those connects.
  Tabs->addTab(buildLayoutTab(), dqDaySetU(" 4.양식설정"));
  Tabs->addTab(buildCompanyTab(), dqDaySetU(" 5.사업자정보"));
  Tabs->addTab(buildStatementTab(), dqDaySetU(" 6.거래명세표 관련"));
  Tabs->addTab(buildMenuTab(), dqDaySetU(" 7.메뉴관련 "));
  v->addWidget(Tabs);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  ButtonSave = new QPushButton(dqDaySetU("자료저장[F12]"), this);
  ButtonCancel = new QPushButton(dqDaySetU("저장취소[Esc]"), this);
  for (QPushButton* b : {ButtonSave, ButtonCancel}) {
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter in a field would then
    // click one of them. With this off, Enter is left to keyPressEvent().
    b->setAutoDefault(false);
    b->setDefault(false);
    b->setMinimumWidth(110);
    buttons->addWidget(b);
  }
  v->addLayout(buttons);
  // Closes after a successful write; when the write fails the dialog stays open with everything
  // typed still in it.
  connect(ButtonSave, &QPushButton::clicked, this, [this] {
    if (SaveSettings()) accept();
  });
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(ButtonTest1, &QPushButton::clicked, this, [this] { TestPrint(1); });
  connect(ButtonTest2, &QPushButton::clicked, this, [this] { TestPrint(2); });
  connect(ButtonEdit1, &QPushButton::clicked, this, [this] { EditLayout(1); });
  connect(ButtonEdit2, &QPushButton::clicked, this, [this] { EditLayout(2); });

  // Has to follow all the tab builders: setState() reaches just the controls registered by then,
  // and one added later would keep its blank default and be saved that way.
  setState(TDQDaySetData::Load(xIniFile(DQTypeIniPath())));
  Tabs->setCurrentIndex(0);
  // Uses the same name under which done() stores the position.
  xReadPosition(this, QStringLiteral("DQDaySet"), 250, 300);
}

TFormDQDaySet::~TFormDQDaySet() = default;

// The key is both the object name and the name of the flag in the saved state. It must be unique:
// a second box with the same key would replace the first in the map, and the first would stay on
// screen without being loaded or saved.
QCheckBox* TFormDQDaySet::addCheck(const char* key, const QString& caption) {
  auto* c = new QCheckBox(caption);
  c->setObjectName(QLatin1String(key));
  m_checks.insert(QLatin1String(key), c);
  return c;
}

// A `maxBytes` of zero or less sets no limit here.
TxEdit* TFormDQDaySet::addEdit(const char* key, int maxBytes) {
  auto* e = new TxEdit;
  e->setObjectName(QLatin1String(key));
  if (maxBytes > 0) e->setMaxLength(maxBytes);
  m_edits.insert(QLatin1String(key), e);
  return e;
}

// `editable` also decides how the choice is kept: an editable combo is saved as its text, a fixed
// one as the position of its item. For a fixed combo the order of `items` is therefore part of the
// setting's meaning.
QComboBox* TFormDQDaySet::addCombo(const char* key, const QStringList& items, bool editable) {
  auto* c = new QComboBox;
  c->setObjectName(QLatin1String(key));
  c->addItems(items);
  c->setEditable(editable);
  c->setMaxVisibleItems(20);
  m_combos.insert(QLatin1String(key), c);
  return c;
}

// Must be called before the first addRadioButton() of the same key, which looks the group up. The
// group is not a widget and no layout adopts it, so the dialog is its parent.
QButtonGroup* TFormDQDaySet::addRadio(const char* key) {
  auto* g = new QButtonGroup(this);
  g->setObjectName(QLatin1String(key));
  g->setExclusive(true);
  m_radios.insert(QLatin1String(key), g);
  return g;
}

QWidget* TFormDQDaySet::buildBasicTab() {
  QWidget* w;
  QVBoxLayout* v = page(w);
  v->addWidget(addCheck("DQS_WaitOn", dqDaySetU("1. 배달처리:F6-가 안된 주문내역은 빨간색으로 표시합니다.")));
  v->addWidget(addCheck("DQS_BAEDAL", dqDaySetU("2. 배달자명과 미수금을 관리합니다.")));
  v->addWidget(addCheck("DQS_SEQNO", dqDaySetU("3. 중간번호 삭제시 일련번호(SEQ)를 다시 부여합니다.")));
  v->addWidget(addCheck(
      "DQS_ASSOFF", dqDaySetU("4. 접수입력[sBar] 작업에서 검색항목을 배달장소나 전화번호에 자동부여 하지않습니다.")));
  v->addWidget(
      addCheck("DQS_DupeOn", dqDaySetU("5. 신규고객등록시에 고객성명,전화번호,휴대폰번호로 중복검사를 합니다.")));
  v->addWidget(addCheck("DQS_DupeOn2", dqDaySetU("6. 신규고객등록시에 배달장소1 중복검사를 합니다.")));
  v->addWidget(addCheck("DQS_BDTIME", dqDaySetU("7. 주문변경시 주문시간도 변경합니다.")));
  v->addWidget(addCheck("DQS_HISON", dqDaySetU("A. 속도개선을 위하여 최근거래내역만을 보여줍니다.")));
  v->addWidget(addCheck("DQS_GETMEM", dqDaySetU("B. 회원정보를 입력합니다. ( 회원구분,가입일자,카드번호 )")));
  v->addWidget(addCheck("DQS_DAYOK", dqDaySetU("C. 기념일자를 입력합니다. ( 결혼기념일,생년월일 )")));
  v->addWidget(addCheck("DQS_BIGOK", dqDaySetU("D. 비고처리기능을 사용합니다.")));
  QHBoxLayout* h = row(v);
  h->addSpacing(24);
  h->addWidget(new QLabel(dqDaySetU("( 비고처리시 할당할 문자를")));
  // Kept under its own key and not tied to the check box above: the text is saved whether or not
  // that box is ticked.
  TxEdit* big = addEdit("DQS_BIGTEXT", 4);
  big->setImeMode(TxEdit::ImeMode::Hangul);
  big->setFixedWidth(60);
  h->addWidget(big);
  h->addWidget(new QLabel(dqDaySetU("로 합니다 )")));
  h->addStretch();
  v->addWidget(addCheck("DQS_GoMemo", dqDaySetU("E. 고객정보를 입력하다가 ALT+M을 누르면 메모장으로 이동합니다.")));
  v->addStretch();
  return w;
}

// Add the buttons of a group in the order of their ids, from 0 without gaps. state() reads the
// checked id, but setState() compares the wanted number with the position in m_radioButtons, and
// the two agree just as long as id and position are the same.
QRadioButton* TFormDQDaySet::addRadioButton(const char* key, int id, const QString& text) {
  const QString k = QLatin1String(key);
  auto* r = new QRadioButton(text);
  r->setObjectName(k + QLatin1Char('_') + TDQDaySetData::RadioValue(k, id));
  // Without an earlier addRadio() for this key the lookup gives a null group and this call goes
  // through it.
  m_radios.value(k)->addButton(r, id);
  m_radioButtons[k] << r;
  return r;
}

// Puts a radio button and the number that belongs to it on one line. The edit has its own key, so
// its number is kept even while another button of the group is chosen. The button comes in already
// registered; the explicit group keeps it exclusive with buttons placed in other layouts.
void TFormDQDaySet::addRadioWithEdit(QVBoxLayout* box, QRadioButton* r, const char* key, int maxBytes, int width,
                                     const QString& tail) {
  auto* h = new QHBoxLayout;
  h->addWidget(r);
  TxEdit* e = addEdit(key, maxBytes);
  e->setImeMode(TxEdit::ImeMode::Alpha);
  e->setAlignment(Qt::AlignRight);
  e->setFixedWidth(width);
  h->addWidget(e);
  h->addWidget(new QLabel(tail));
  h->addStretch();
  box->addLayout(h);
}

// The captions count from 1 but the ids from 0: the choice shown as "4." is id 3, and 3 is what
// state() reports under DQS_DCMODE.
QWidget* TFormDQDaySet::buildDiscountTab() {
  QWidget* w;
  QVBoxLayout* v = page(w);
  auto* box = new QGroupBox(dqDaySetU("가격할인을 다음과 같은 방식으로 합니다."));
  auto* bv = new QVBoxLayout(box);
  addRadio("DQS_DCMODE");
  bv->addWidget(
      addRadioButton("DQS_DCMODE", 0, dqDaySetU("1. 가격할인을 하지 않고 제품정보의 제품단가를 그대로 반영합니다.")));
  bv->addWidget(addRadioButton("DQS_DCMODE", 1, dqDaySetU("2. 제품정보의 이벤트가 적용을 합니다.")));
  bv->addWidget(addRadioButton("DQS_DCMODE", 2,
                               dqDaySetU("3. 고객정보의 회원등급에 따른 제품정보의 회원가1,2,3 을 적용합니다.")));
  // Two characters at most, so 99 is the largest whole percentage that can be typed.
  addRadioWithEdit(bv, addRadioButton("DQS_DCMODE", 3, dqDaySetU("4. 모든 제품을 제품단가에서 ")), "DQS_ALLPER", 2, 36,
                   dqDaySetU("%를 할인합니다."));
  addRadioWithEdit(bv, addRadioButton("DQS_DCMODE", 4, dqDaySetU("5. 제품구분이 '적용'인 제품에 한하여 제품단가에서")),
                   "DQS_DISPER", 2, 36, dqDaySetU("%를 할인합니다. "));
  v->addWidget(box);
  v->addStretch();
  return w;
}

// Here too the ids run one behind the captions. The edit keys follow the captions: DQS_PT2 belongs
// to id 1 and DQS_PT3 to id 2.
QWidget* TFormDQDaySet::buildPointsTab() {
  QWidget* w;
  QVBoxLayout* v = page(w);
  auto* box = new QGroupBox(dqDaySetU("포인트(적립포인트,공제포인트,잔여포인트) 관련하여 다음과 같이 설정합니다."));
  auto* bv = new QVBoxLayout(box);
  addRadio("DQS_PTMODE");
  bv->addWidget(addRadioButton("DQS_PTMODE", 0, dqDaySetU("1. 포인트 항목을 사용하지 않습니다")));
  addRadioWithEdit(bv, addRadioButton("DQS_PTMODE", 1, dqDaySetU("2. 판매금액의")), "DQS_PT2", 7, 70,
                   dqDaySetU("원당 1 포인트를 부여합니다"));
  addRadioWithEdit(bv, addRadioButton("DQS_PTMODE", 2, dqDaySetU("3. 판매금액의")), "DQS_PT3", 6, 70,
                   dqDaySetU("%를 포인트로 부여합니다"));
  v->addWidget(box);
  v->addStretch();
  return w;
}

QWidget* TFormDQDaySet::buildLayoutTab() {
  QWidget* w;
  QVBoxLayout* v = page(w);
  const QStringList layouts = receiptLayouts();
  // `test` and `edit` are references to the member pointers, so the buttons made here are the ones
  // the constructor connects. Both printers get the same list of layouts.
  auto layoutRow = [&](const char* key, const QString& caption, QPushButton*& test, QPushButton*& edit) {
    v->addWidget(new QLabel(caption));
    QHBoxLayout* h = row(v);
    h->addSpacing(16);
    // Not editable, so the saved value is the index, which is also the layout's number.
    QComboBox* c = addCombo(key, layouts, false);
    c->setMinimumWidth(300);
    h->addWidget(c);
    test = new QPushButton(dqDaySetU("시험인쇄"));
    test->setToolTip(dqDaySetU("프린터 설정이 제대로 되었는지 시험인쇄를 합니다"));
    edit = new QPushButton(dqDaySetU("양식변경"));
    edit->setToolTip(dqDaySetU("양식을 사용자 임의로 변경합니다"));
    for (QPushButton* b : {test, edit}) {
      b->setAutoDefault(false);
      h->addWidget(b);
    }
    h->addStretch();
  };
  layoutRow("DQS_B1FORM", dqDaySetU("1. 매장용 프린터에 사용할 양식을 선택하세요. ( 프린터가 1개인 경우 )"),
            ButtonTest1, ButtonEdit1);
  ButtonTest1->setObjectName(QStringLiteral("ButtonTest1"));
  ButtonEdit1->setObjectName(QStringLiteral("ButtonEdit1"));
  layoutRow("DQS_B2FORM", dqDaySetU("2. 주방용 프린터에 사용할 양식을 선택하세요. ( 2번째 프린터가 있는 경우만 )"),
            ButtonTest2, ButtonEdit2);
  ButtonTest2->setObjectName(QStringLiteral("ButtonTest2"));
  ButtonEdit2->setObjectName(QStringLiteral("ButtonEdit2"));

  v->addWidget(new QLabel(dqDaySetU("3. 배달내역서에 사용할 양식을 선택하세요.")));
  QHBoxLayout* h = row(v);
  h->addSpacing(16);
  // The position is what is kept: index 0 is DQPRT#C1 and index 3 is DQPRT#C4, one less than the
  // number in the name.
  h->addWidget(addCombo(
      "DQS_CFORM",
      {dqDaySetU("1. A4용지 규격으로 간단하게 - DQPRT#C1"), dqDaySetU("2. A4용지 규격으로 상세하게 - DQPRT#C2"),
       dqDaySetU("3. A4용지 규격으로 상세하게 - DQPRT#C3"), dqDaySetU("4. 영수증프린터로 인쇄(LPT1) - DQPRT#C4")},
      false));
  h->addStretch();
  v->addWidget(new QLabel(dqDaySetU("4. 금일주문서(집계)에 사용할 양식을 선택하세요.")));
  h = row(v);
  h->addSpacing(16);
  // In this list the index equals the number in the name: 0 is DQPRT#D0 and 4 is DQPRT#D4.
  h->addWidget(addCombo(
      "DQS_DFORM",
      {dqDaySetU("1. 영수증 프린터로 인쇄(DRV)  - DQPRT#D0 "), dqDaySetU("2. A4용지 규격으로 간단하게  - DQPRT#D1 "),
       dqDaySetU("3. A4용지 규격으로 상세하게  - DQPRT#D2 "), dqDaySetU("4. A4용지 규격으로 상세하게  - DQPRT#D3 "),
       dqDaySetU("5. 영수증프린터로 인쇄(LPT1) - DQPRT#D4")},
      false));
  h->addStretch();
  v->addWidget(addCheck("DQS_PRTON", dqDaySetU("5. 주문입력 저장과 동시에 자동으로 영수증을 출력합니다.")));
  v->addWidget(addCheck("DQS_BILON", dqDaySetU("6. 택배운송장 기능에 2번째 영수증 출력기능을 부여합니다.")));

  // These combos are editable and therefore saved as text, the first entry included. Rewording an
  // entry changes what is stored, while reordering the list does not.
  const QStringList models{dqDaySetU("사용안함"), QStringLiteral("SRP350"), QStringLiteral("STP131"),
                           QStringLiteral("HS-P01")};
  const QStringList speeds{QStringLiteral("1200"),  QStringLiteral("2400"),  QStringLiteral("4800"),
                           QStringLiteral("9600"),  QStringLiteral("14400"), QStringLiteral("19200"),
                           QStringLiteral("38400"), QStringLiteral("115200")};
  auto* printers = new QHBoxLayout;
  // Builds the same box for each printer; the four keys passed in are all that keeps the two
  // printers' settings apart.
  auto printerBox = [&](const char* on, const QString& caption, const char* name, const char* port, const char* baud) {
    auto* box = new QGroupBox;
    auto* g = new QGridLayout(box);
    QCheckBox* c = addCheck(on, caption);
    c->setToolTip(dqDaySetU("프린터 드라이버를 설치하여 사용하는 경우에는 체크하지 마세요"));
    g->addWidget(c, 0, 0, 1, 2);
    g->addWidget(new QLabel(dqDaySetU("모 델 명")), 1, 0);
    g->addWidget(addCombo(name, models, true), 1, 1);
    g->addWidget(new QLabel(dqDaySetU("포트번호")), 2, 0);
    g->addWidget(addCombo(port, portNames(), true), 2, 1);
    g->addWidget(new QLabel(dqDaySetU("통신속도")), 3, 0);
    g->addWidget(addCombo(baud, speeds, true), 3, 1);
    printers->addWidget(box);
  };
  printerBox("DQS_PR1ON", dqDaySetU("매장용 프린터를 직접 설정합니다"), "DQS_P1Name", "DQS_P1Port", "DQS_P1Baud");
  printerBox("DQS_PR2ON", dqDaySetU("주방용 프린터를 직접 설정합니다"), "DQS_P2Name", "DQS_P2Port", "DQS_P2Baud");
  v->addLayout(printers);
  v->addWidget(new QLabel(dqDaySetU("포트번호는 장치관리자에서 확인이 가능합니다. 통신속도는 '9600'을 권장합니다.")));
  v->addStretch();
  return w;
}

QWidget* TFormDQDaySet::buildCompanyTab() {
  QWidget* w;
  QVBoxLayout* v = page(w);
  auto* g = new QGridLayout;
  struct Field {
    const char* key;
    const char* caption;
    int bytes;
    TxEdit::ImeMode ime;
  };
  // The order is that of the rows on screen; saving goes by key. An empty caption marks a second
  // line of the field above it, as with the address and the telephone number.
  const Field fields[] = {
      {"SGS_FRNO", "등록번호", 14, TxEdit::ImeMode::Alpha},    {"SGS_FRCOMP", "상    호", 24, TxEdit::ImeMode::Hangul},
      {"SGS_FRNAME", "대표자명", 10, TxEdit::ImeMode::Hangul}, {"SGS_FRADDR1", "사 업 장", 32, TxEdit::ImeMode::Hangul},
      {"SGS_FRADDR2", "", 32, TxEdit::ImeMode::Hangul},        {"SGS_FRUP", "업    태", 32, TxEdit::ImeMode::Hangul},
      {"SGS_FRJONG", "종    목", 32, TxEdit::ImeMode::Hangul}, {"SGS_FRTEL1", "전화번호", 14, TxEdit::ImeMode::Alpha},
      {"SGS_FRTEL2", "", 14, TxEdit::ImeMode::Alpha},
  };
  int r = 0;
  for (const Field& f : fields) {
    g->addWidget(new QLabel(dqDaySetU(f.caption)), r, 0);
    TxEdit* e = addEdit(f.key, f.bytes);
    e->setImeMode(f.ime);
    // Width grows with the allowed length: 14 gives 14 * 8 + 12 = 124 pixels, 32 gives 268.
    e->setMinimumWidth(f.bytes * 8 + 12);
    g->addWidget(e, r, 1, Qt::AlignLeft);
    ++r;
  }
  // The empty third column takes up the spare width, so the fields stay next to their captions.
  g->setColumnStretch(2, 1);
  v->addLayout(g);
  v->addStretch();
  return w;
}

QWidget* TFormDQDaySet::buildStatementTab() {
  QWidget* w;
  QVBoxLayout* v = page(w);
  v->addWidget(new QLabel(dqDaySetU("1. 거래명세표에 사용할 양식을 선택하세요.")));
  QHBoxLayout* h = row(v);
  h->addSpacing(16);
  // Here position and form number differ: index 0 is DQPRT#G0, index 1 is DQPRT#G4 and index 2 is
  // DQPRT#G1. Sorting the list by name would swap the meaning of 1 and 2.
  h->addWidget(addCombo("SGS_GFORM",
                        {dqDaySetU("가람톨벤제공 2007년 이전양식(폼지) - DQPRT#G0"),
                         dqDaySetU("가람톨벤제공 2007년 변경양식(폼지) - DQPRT#G4"),
                         dqDaySetU("표준양식 빈용지( A4 )위에 인쇄             - DQPRT#G1")},
                        false));
  h->addStretch();
  v->addWidget(new QLabel(dqDaySetU("2. 부가세 인쇄방식을 선택하세요.")));
  h = row(v);
  h->addSpacing(16);
  h->addWidget(
      addCombo("SGS_PERMODE",
               {dqDaySetU("부가세를 인쇄하지 않습니다."), dqDaySetU("판매금액에 부가세가 이미 포함되어있습니다."),
                dqDaySetU("판매금액의 10%를 부가세로 별도계산합니다.")},
               false));
  h->addStretch();
  v->addWidget(addCheck("SGS_GLINEOK", dqDaySetU("3. 거래명세표 공급자보관용 하단에 다음과 같이 인쇄합니다")));
  h = row(v);
  h->addSpacing(24);
  TxEdit* line = addEdit("SGS_GLINE", 80);
  line->setImeMode(TxEdit::ImeMode::Hangul);
  h->addWidget(line);
  v->addWidget(addCheck("SGS_GDATE", dqDaySetU("4. 거래명세표 인쇄시에 거래일자를 추가로 인쇄합니다")));
  auto* box = new QGroupBox(dqDaySetU("5. 이전미수와 결제잔액"));
  auto* bv = new QVBoxLayout(box);
  // In this group the captions start at 0 and match the ids, unlike the radio groups on the other
  // tabs.
  addRadio("SGS_GMISMODE");
  bv->addWidget(addRadioButton("SGS_GMISMODE", 0, dqDaySetU("0. 이전미수와 결제잔액을 인쇄하지 않습니다")));
  bv->addWidget(
      addRadioButton("SGS_GMISMODE", 1, dqDaySetU("1. 공급가 밑의 여백에 이전미수와 결제잔액을 추가로 인쇄합니다")));
  bv->addWidget(addRadioButton("SGS_GMISMODE", 2, dqDaySetU("2. 공급가 밑의 여백에 이전미수(결제잔액)를 인쇄합니다")));
  v->addWidget(box);
  v->addStretch();
  return w;
}

QWidget* TFormDQDaySet::buildMenuTab() {
  QWidget* w;
  QVBoxLayout* v = page(w);
  v->addWidget(addCheck("DQS_INPOK", dqDaySetU("1. 제품정보에 등록되지 않은 제품명을 입력이 가능하도록 합니다.")));
  // Keys are matched by case: the mixed case must be the same in the loaded state, or setState()
  // finds no value and clears the box.
  v->addWidget(addCheck("DQS_MenuOK", dqDaySetU("2. 기존고객인 경우 메뉴판이 바로 열리게합니다.")));
  auto* box = new QGroupBox(dqDaySetU("3. 메뉴판"));
  auto* bv = new QVBoxLayout(box);
  addRadio("DQS_MEMODE");
  bv->addWidget(addRadioButton("DQS_MEMODE", 0,
                               dqDaySetU("1. 107개의 메뉴를 보여주며 약명, 제품명, 수량을 선택할 수 있습니다.")));
  bv->addWidget(addRadioButton(
      "DQS_MEMODE", 1, dqDaySetU("2. 172개의 메뉴를 보여주며 제품명, 수량을 선택할 수 있으며 약명은 제외됩니다.")));
  v->addWidget(box);
  v->addStretch();
  return w;
}

// Gathers the controls of all tabs, not just the visible one. Edits and editable combos share
// `texts`, fixed combos and radio groups share `indexes`, so a key must not be used twice across
// such a pair. A group with no button checked reports -1.
TDQDaySetState TFormDQDaySet::state() const {
  TDQDaySetState s;
  for (auto it = m_checks.begin(); it != m_checks.end(); ++it) s.flags[it.key()] = it.value()->isChecked();
  for (auto it = m_edits.begin(); it != m_edits.end(); ++it) s.texts[it.key()] = it.value()->text();
  for (auto it = m_combos.begin(); it != m_combos.end(); ++it) {
    if (it.value()->isEditable())
      s.texts[it.key()] = it.value()->currentText();
    else
      s.indexes[it.key()] = it.value()->currentIndex();
  }
  for (auto it = m_radios.begin(); it != m_radios.end(); ++it) s.indexes[it.key()] = it.value()->checkedId();
  return s;
}

// A key absent from `s` resets its control instead of leaving it alone: a check is cleared, a text
// emptied, and a fixed combo or radio group left without a choice through the default of -1.
void TFormDQDaySet::setState(const TDQDaySetState& s) {
  for (auto it = m_checks.begin(); it != m_checks.end(); ++it) it.value()->setChecked(s.flags.value(it.key()));
  for (auto it = m_edits.begin(); it != m_edits.end(); ++it) it.value()->setText(s.texts.value(it.key()));
  for (auto it = m_combos.begin(); it != m_combos.end(); ++it) {
    if (it.value()->isEditable())
      it.value()->setEditText(s.texts.value(it.key()));
    else
      it.value()->setCurrentIndex(s.indexes.value(it.key(), -1));
  }
  for (auto it = m_radios.begin(); it != m_radios.end(); ++it) {
    const int want = s.indexes.value(it.key(), -1);
    const QList<QRadioButton*>& buttons = m_radioButtons[it.key()];
    // An exclusive group cannot be emptied through its buttons.
    it.value()->setExclusive(false);
    // With `want` 2 just the third button ends up checked; with -1 no position matches and all are
    // cleared. Exclusiveness is switched back on afterwards, so that a click again releases the
    // button chosen before.
    for (int i = 0; i < buttons.size(); ++i) buttons[i]->setChecked(i == want);
    it.value()->setExclusive(true);
  }
}

// Writes the settings of every tab and leaves closing to the caller. On failure it shows the
// reason that Save() put in `error` and returns false, which also keeps TestPrint() from printing.
bool TFormDQDaySet::SaveSettings() {
  QString error;
  if (TDQDaySetData::Save(DQTypeIniPath(), state(), &error)) return true;
  xMessage(error);
  return false;
}

// The save is not undone by a later cancel: after a test print, closing with Esc leaves the tested
// settings in the file.
void TFormDQDaySet::TestPrint(int printer) {
  // The test prints what is typed here: the settings are saved first.
  if (!SaveSettings()) return;
  TFormDQDayPrint p(this);
  p.TestPrint(printer);
}

// Works on the layout now selected in the combo, saved or not. Any `printer` other than 2 means
// the first one.
void TFormDQDaySet::EditLayout(int printer) {
  QComboBox* list = combo(printer == 2 ? QStringLiteral("DQS_B2FORM") : QStringLiteral("DQS_B1FORM"));
  const QString path = TDQDaySetData::LayoutFilePath(xServerPath(), list->currentIndex());
  // An empty path means there is no file to edit for this choice, so no editor is started.
  if (path.isEmpty()) return;
  LayoutEditorStarter()(xTextEditorProgram(), {path});
}

void TFormDQDaySet::keyPressEvent(QKeyEvent* e) {
  // Goes through the button's click, so the key takes the same path as the mouse: save, then close
  // if that worked. Keys not taken here reach QDialog, where Esc rejects.
  if (xConfirmDialogKey(e, [this] { ButtonSave->click(); })) return;
  QDialog::keyPressEvent(e);
}

// accept(), reject() and the window's close button all end here, so the position is remembered
// whether or not the settings were saved. Note the order of the arguments: y first, then x.
void TFormDQDaySet::done(int r) {
  xWritePosition(this, QStringLiteral("DQDaySet"), y(), x());
  QDialog::done(r);
}

#include "moc_uDQDaySet.cpp"
