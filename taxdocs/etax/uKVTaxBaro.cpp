/*
 * Drives the e-tax dialog: it lists the invoices due for the e-tax service, sends them, reads back
 * their states, and handles membership, balance, certificate and options. showEvent loads the
 * saved settings into m_loaded, opens m_head and m_lines and filters the grid; done() checks
 * states, saves options and layout and closes the tables, so one object can be shown again. Table
 * work goes through short-lived ETaxSender objects over m_head, while m_model shows that same
 * table and must be detached before it closes. m_busy marks a send or state check begun on the
 * first page and blocks closing meanwhile.
 */
#include "etax/uKVTaxBaro.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "etax/ETaxSender.h"
#include "etax/TaxBaro.h"
#include "grids/uSearchGrid.h"
#include "grids/xGridSupport.h"
#include "session/xRights.h"
#include "shell/xHandOff.h"
#include "settings/xSettings.h"
#include "tables/xNavigator.h"
#include "tables/xTableModel.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"
#include "widgets/xRowsApart.h"
#include "text/xYesNo.h"

namespace {

// One key serves the grid layout, the grid font items and the window position. With a different
// value, what was saved under the old one is no longer found.
const QString kLayout = QStringLiteral("KVTaxBaro4");
const QColor kGrey(235, 235, 235);

// The order here is the grid's column order, and NotIssuedClick reads the issue state (KVTAX29) by
// its position, index 2. Moving that entry means changing the index there too.
QList<xGridColumn> kvTaxBaroColumns() {
  const std::pair<const char*, const char*> fields[] = {
      {"KVTAX01", "영수증번호"}, {"KVTAX02", "발행일자"},     {"KVTAX29", "발행상태"},   {"KVTAX27", "전송결과"},
      {"KVTAX21", "발행"},       {"KVTAX03", "업체번호"},     {"KVTAX04", "사업자번호"}, {"KVTAX05", "업체상호"},
      {"KVTAX15", "합계"},       {"KVTAX06", "대표자명"},     {"KVTAX13", "공급가"},     {"KVTAX14", "부가세"},
      {"KVTAX16", "이전미수"},   {"KVTAX17", "입금금액"},     {"KVTAX18", "결제잔액"},   {"KVTAX09", "업태"},
      {"KVTAX10", "종목"},       {"KVTAX08", "주소2"},        {"KVTAX07", "주소1"},      {"KVTAX19", "기타사항1"},
      {"KVTAX20", "기타사항2"},  {"KVTAX23", "결제"},         {"KVTAX24", "담당자명"},   {"KVTAX25", "휴대폰"},
      {"KVTAX26", "이메일"},     {"KVTAX28", "연동문서번호"},
  };
  QList<xGridColumn> cols;
  for (const auto& [f, title] : fields) {
    const QString name = QString::fromLatin1(f);
    // The flag is set for the six amount columns, KVTAX13 to KVTAX18. Comparing names as text
    // works because the numbers have two digits: KVTAX15 falls inside the range, KVTAX09 and
    // KVTAX19 outside.
    cols << xGuestColumn(f, QString::fromUtf8(title),
                         name >= QLatin1String("KVTAX13") && name <= QLatin1String("KVTAX18"));
  }
  return cols;
}

// Without autoDefault, Enter in a box does not press one of these buttons, and without focus a
// click leaves the keyboard in the grid. Pages whose buttons have no shortcut give them Tab focus
// afterwards.
QPushButton* kvTaxBaroButton(const QString& caption, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setAutoDefault(false);
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

QLabel* wrapped(const char* text, QWidget* parent) {
  auto* l = new QLabel(QString::fromUtf8(text), parent);
  l->setWordWrap(true);
  return l;
}

// A read-only box is grey and skipped by Tab; an open one white and reachable.
void openBox(TxEdit* e, bool open) {
  e->setReadOnly(!open);
  e->setColor(open ? QColor(Qt::white) : kGrey);
  e->setFocusPolicy(open ? Qt::StrongFocus : Qt::ClickFocus);
}

}  // namespace

// The order of the build calls fixes the tab indexes that other code relies on: showEvent picks 0
// or 1, and 5 is the empty tab that closes the window. A page inserted in between shifts them.
TFormKVTaxBaro::TFormKVTaxBaro(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormKVTaxBaro"));
  setWindowTitle(QStringLiteral(" 전자세금계산서"));
  setFont(xFormFont(12));
  auto* top = new QVBoxLayout(this);
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  top->addWidget(PageControl1);
  buildSendPage();
  buildMemberPage();
  buildBalancePage();
  buildCertificatePage();
  buildOptionsPage();
  PageControl1->addTab(new QWidget(PageControl1), QStringLiteral(" 6.종료  "));
  connect(PageControl1, &QTabWidget::currentChanged, this, [this](int page) {
    // The last tab acts as a close button. The m_shown test keeps a tab change outside an opening
    // from closing anything.
    if (page == 5 && m_shown) reject();
  });
  // The tax-document list, which opens it, stays on top of other windows.
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  resize(980, 540);
}

TFormKVTaxBaro::~TFormKVTaxBaro() {
  // The model is a child widget object and is destroyed after the members, so it must let go of
  // m_head's table before that table closes.
  m_model->setTable(nullptr);
  xCloseQuietly({&m_head, &m_lines});
}

void TFormKVTaxBaro::buildSendPage() {
  auto* page = new QWidget(PageControl1);
  auto* v = new QVBoxLayout(page);
  auto* head = new QHBoxLayout;
  LabelQuery = new QLabel(page);
  LabelQuery->setObjectName(QStringLiteral("LabelQuery"));
  LabelCount = new QLabel(page);
  LabelCount->setObjectName(QStringLiteral("LabelCount"));
  head->addWidget(LabelQuery);
  head->addWidget(LabelCount);
  head->addStretch();
  v->addLayout(head);

  DBGrid1 = new QTableView(page);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  xRowsApart(DBGrid1, 20);
  // Must exist before xAddNavigatorButtons below, which takes the pointer by value at the time of
  // the call.
  m_model = new xTableModel(this);
  DBGrid1->setModel(m_model);
  m_model->followView(DBGrid1);
  m_colors = new TColumnColorDelegate(DBGrid1);
  DBGrid1->setItemDelegate(m_colors);
  PopupMenu1 = new QMenu(DBGrid1);
  // Has to stay the first entry of the menu, since applyRights switches it through
  // actions().at(0). The font items are therefore added after it.
  QAction* notIssued =
      PopupMenu1->addAction(QStringLiteral("&1. 발행안함 - 현재위치의 자료를 '발행안함'으로  변경합니다"));
  notIssued->setObjectName(QStringLiteral("PopUpNotIssued"));
  connect(notIssued, &QAction::triggered, this, [this] { NotIssuedClick(); });
  xAddGridFontItems(PopupMenu1, DBGrid1, kLayout, 2);
  v->addWidget(DBGrid1, 1);

  auto* row = new QHBoxLayout;
  xAddNavigatorButtons(
      this, row, m_head, m_model, [] { return true; }, [] {});
  row->addStretch();
  SpeedButtonSend = kvTaxBaroButton(QStringLiteral("바로빌로 전송[F5]"), page);
  SpeedButtonSend->setToolTip(QStringLiteral("연동예정, 수정예정, 삭제예정인 대상들을 바로빌로 전송합니다"));
  SpeedButtonLink = kvTaxBaroButton(QStringLiteral("연동문서함[F6]"), page);
  SpeedButtonLink->setToolTip(QStringLiteral("연동완료된 대상들을 바로빌사이트에서 일괄발행합니다"));
  SpeedButtonSales = kvTaxBaroButton(QStringLiteral("매출보관함[F7]"), page);
  SpeedButtonSales->setToolTip(QStringLiteral("바로빌사이트에서 매출보관함을 확인합니다"));
  SpeedButtonState = kvTaxBaroButton(QStringLiteral("상태확인[F8]"), page);
  SpeedButtonState->setToolTip(QStringLiteral("연동보관함에 임시저장된 대상들의 발행확인을 합니다"));
  SpeedButtonClose = kvTaxBaroButton(QStringLiteral("닫기[Esc]"), page);
  for (QPushButton* b : {SpeedButtonSend, SpeedButtonLink, SpeedButtonSales, SpeedButtonState, SpeedButtonClose})
    row->addWidget(b);
  v->addLayout(row);
  connect(SpeedButtonSend, &QPushButton::clicked, this, [this] { SendClick(); });
  connect(SpeedButtonLink, &QPushButton::clicked, this, [this] { OpenPage(TBaroPage::InteropBox); });
  connect(SpeedButtonSales, &QPushButton::clicked, this, [this] { OpenPage(TBaroPage::SalesBox); });
  connect(SpeedButtonState, &QPushButton::clicked, this, [this] { StateCheckClick(); });
  connect(SpeedButtonClose, &QPushButton::clicked, this, &QDialog::reject);
  PageControl1->addTab(page, QStringLiteral(" 1.전자세금계산서 발행"));
}

void TFormKVTaxBaro::buildMemberPage() {
  auto* page = new QWidget(PageControl1);
  auto* v = new QVBoxLayout(page);
  auto* grid = new QGridLayout;
  // Creates one edit, stores it in the member passed by reference and places label and edit side
  // by side. Each logical column c takes two grid columns: c = 0 uses 0 and 1, c = 1 uses 2 and 3.
  // A null mask means free text.
  auto box = [&](TxEdit*& edit, const char* name, const char* label, int bytes, const char* mask, int r, int c) {
    edit = new TxEdit(page);
    edit->setObjectName(QString::fromLatin1(name));
    if (mask) edit->setTextFormat(QString::fromLatin1(mask));
    if (bytes > 0) edit->setMaxLength(bytes);
    grid->addWidget(new QLabel(QString::fromUtf8(label), page), r, c * 2);
    grid->addWidget(edit, r, c * 2 + 1);
  };
  // For a masked box the limit equals the length of the mask with its dashes: 999-99-99999 is 12
  // characters. A smaller number would not have room for the full mask.
  box(xEditETaxNo, "xEditETaxNo", "사업자등록번호", 12, "999-99-99999", 0, 0);
  box(xEditETaxComp, "xEditETaxComp", "업체명", 24, nullptr, 1, 0);
  box(xEditETaxName, "xEditETaxName", "대표자명", 10, nullptr, 2, 0);
  box(xEditETaxPost, "xEditETaxPost", "우편번호", 7, "999-999", 3, 0);
  box(xEditETaxAddr1, "xEditETaxAddr1", "사업장주소1", 32, nullptr, 4, 0);
  box(xEditETaxAddr2, "xEditETaxAddr2", "사업장주소2", 32, nullptr, 5, 0);
  box(xEditETaxUp, "xEditETaxUp", "업태", 40, nullptr, 6, 0);
  box(xEditETaxJong, "xEditETaxJong", "종목", 40, nullptr, 7, 0);
  box(xEditETaxTel1, "xEditETaxTel1", "전화번호1", 14, nullptr, 0, 1);
  box(xEditETaxTel2, "xEditETaxTel2", "전화번호2", 14, nullptr, 1, 1);
  box(xEditETaxContact, "xEditETaxContact", "담당자명", 30, nullptr, 2, 1);
  box(xEditETaxJumin, "xEditETaxJumin", "담당자주민번호", 14, "999999-9999999", 3, 1);
  box(xEditETaxMobile, "xEditETaxMobile", "담당자휴대폰", 20, nullptr, 4, 1);
  box(xEditETaxEMail, "xEditETaxEMail", "담당자이메일", 40, nullptr, 5, 1);
  box(xEditETaxID, "xEditETaxID", "아이디", 20, nullptr, 6, 1);
  box(xEditETaxPW, "xEditETaxPW", "패스워드", 20, nullptr, 7, 1);
  xEditETaxPW->setPasswordChar(QLatin1Char('*'));
  v->addLayout(grid);

  auto* row = new QHBoxLayout;
  SpeedButtonMember = kvTaxBaroButton(QStringLiteral("가입여부확인"), page);
  SpeedButtonSignUp = kvTaxBaroButton(QStringLiteral("신규회원가입"), page);
  SpeedButtonChange = kvTaxBaroButton(QStringLiteral("회원정보수정"), page);
  CheckBoxPW = new QCheckBox(QStringLiteral("패스워드 변경"), page);
  CheckBoxPW->setObjectName(QStringLiteral("CheckBoxPW"));
  for (QPushButton* b : {SpeedButtonMember, SpeedButtonSignUp, SpeedButtonChange}) {
    // These have no shortcut, so Tab must reach them; a mouse click still does not move the focus.
    b->setFocusPolicy(Qt::TabFocus);
    row->addWidget(b);
  }
  row->addWidget(CheckBoxPW);
  row->addStretch();
  auto* close = kvTaxBaroButton(QStringLiteral("닫기[Esc]"), page);
  row->addWidget(close);
  v->addLayout(row);
  for (const char* line :
       {"1. 처음 사용하시는 경우 사업자등록번호를 입력하고 [ 가입여부확인 ]을 눌러 가입여부를 확인하십시오.",
        "2. 가입하지 않으셨으면 가입자정보를 모두 기입한 후 [ 신규회원가입 ]을 누르십시오. 아이디와 패스워드는 "
        "바로빌 사이트의 로그인과 첨부파일 전송에 함께 쓰입니다.",
        "3. 이미 가입하셨으면 가입자정보를 고친 후 [ 회원정보수정 ]을 누르십시오. 패스워드를 바꾸려면 '패스워드 "
        "변경'을 선택하고 새 패스워드를 입력하십시오.",
        "4. 전자세금계산서를 발행하려면 '4.인증서 및 인감등록'에서 공인인증서를 등록해야 합니다."})
    v->addWidget(wrapped(line, page));
  v->addStretch();
  connect(SpeedButtonMember, &QPushButton::clicked, this, [this] { MemberCheckClick(); });
  connect(SpeedButtonSignUp, &QPushButton::clicked, this, [this] { SignUpClick(); });
  connect(SpeedButtonChange, &QPushButton::clicked, this, [this] { MemberChangeClick(); });
  // The tick opens only the password box. A member's ID box stays read-only, as loadBoxes left it.
  connect(CheckBoxPW, &QCheckBox::toggled, this, [this](bool on) { setPasswordBoxOpen(on); });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  PageControl1->addTab(page, QStringLiteral(" 2.전자세금계산서 로그인 및 회원가입 "));
}

void TFormKVTaxBaro::buildBalancePage() {
  auto* page = new QWidget(PageControl1);
  auto* v = new QVBoxLayout(page);
  SpeedButtonBalance = kvTaxBaroButton(QStringLiteral("여기를 클릭하면 현재 잔액을 보여줍니다"), page);
  v->addWidget(SpeedButtonBalance, 0, Qt::AlignLeft);
  auto* grid = new QGridLayout;
  // A null caption leaves column 0 empty, so the row reads as a continuation of the caption above:
  // rows 1 and 2 share the unit cost, rows 3 to 5 the possible count.
  auto label = [&](QLabel*& l, const char* name, int r, const char* caption) {
    l = new QLabel(page);
    l->setObjectName(QString::fromLatin1(name));
    if (caption) grid->addWidget(new QLabel(QString::fromUtf8(caption), page), r, 0);
    grid->addWidget(l, r, 1);
  };
  label(LabelBalance, "LabelBalance", 0, "현재잔액");
  label(LabelCost1, "LabelCost1", 1, "발행단가");
  label(LabelCost2, "LabelCost2", 2, nullptr);
  label(LabelCount1, "LabelCount1", 3, "가능건수");
  label(LabelCount2, "LabelCount2", 4, nullptr);
  label(LabelCount3, "LabelCount3", 5, nullptr);
  grid->setColumnStretch(1, 1);
  v->addLayout(grid);
  SpeedButtonCharge = kvTaxBaroButton(QStringLiteral("여기를 클릭하면 잔액을 충전할 수 있습니다"), page);
  SpeedButtonHome = kvTaxBaroButton(QStringLiteral("여기를 클릭하면 회원전용 홈페이지에 연결합니다 "), page);
  v->addWidget(SpeedButtonCharge, 0, Qt::AlignLeft);
  v->addWidget(SpeedButtonHome, 0, Qt::AlignLeft);
  v->addWidget(wrapped("전자세금계산서와 문자메시지는 충전된 잔액에서 발행단가만큼 차감됩니다.", page));
  v->addStretch();
  // The page's buttons have no keys of their own: Tab reaches them, Space presses them.
  for (QPushButton* b : {SpeedButtonBalance, SpeedButtonCharge, SpeedButtonHome}) b->setFocusPolicy(Qt::TabFocus);
  connect(SpeedButtonBalance, &QPushButton::clicked, this, [this] { BalanceClick(); });
  connect(SpeedButtonCharge, &QPushButton::clicked, this, [this] { OpenPage(TBaroPage::CashCharge); });
  connect(SpeedButtonHome, &QPushButton::clicked, this, [this] { OpenPage(TBaroPage::Login); });
  PageControl1->addTab(page, QStringLiteral(" 3.조회 및 충전서비스 "));
}

void TFormKVTaxBaro::buildCertificatePage() {
  auto* page = new QWidget(PageControl1);
  auto* v = new QVBoxLayout(page);
  auto* row = new QHBoxLayout;
  SpeedButtonExpire = kvTaxBaroButton(QStringLiteral("여기를 클릭하면 만료일을 보여줍니다"), page);
  LabelExpire = new QLabel(page);
  LabelExpire->setObjectName(QStringLiteral("LabelExpire"));
  row->addWidget(SpeedButtonExpire);
  row->addWidget(LabelExpire, 1);
  v->addLayout(row);
  SpeedButtonCert = kvTaxBaroButton(QStringLiteral("여기를 클릭하면 공인인증서를 등록합니다"), page);
  SpeedButtonSeal = kvTaxBaroButton(QStringLiteral("여기를 클릭하면 인감을 등록합니다"), page);
  v->addWidget(SpeedButtonCert, 0, Qt::AlignLeft);
  v->addWidget(SpeedButtonSeal, 0, Qt::AlignLeft);
  v->addWidget(
      wrapped("전자세금계산서는 바로빌에 등록된 공인인증서로 서명되어 발행됩니다. 인증서의 만료일이 "
              "지나면 새 인증서를 등록하십시오.",
              page));
  v->addStretch();
  for (QPushButton* b : {SpeedButtonExpire, SpeedButtonCert, SpeedButtonSeal}) b->setFocusPolicy(Qt::TabFocus);
  connect(SpeedButtonExpire, &QPushButton::clicked, this, [this] { CertificateClick(); });
  connect(SpeedButtonCert, &QPushButton::clicked, this, [this] { OpenPage(TBaroPage::CertificateRegist); });
  connect(SpeedButtonSeal, &QPushButton::clicked, this, [this] { OpenPage(TBaroPage::SealRegist); });
  PageControl1->addTab(page, QStringLiteral(" 4.인증서 및 인감등록 "));
}

void TFormKVTaxBaro::buildOptionsPage() {
  auto* page = new QWidget(PageControl1);
  auto* v = new QVBoxLayout(page);
  // The boxes have no handlers. loadBoxes fills them from the saved settings and done() reads them
  // back, while the statement template is chosen in showEvent; that is why a tick made now has no
  // effect on sends from this opening.
  CheckBoxEtc1 = new QCheckBox(QStringLiteral("1. 기타사항1을 전자세금계산서의 비고란에 인쇄합니다"), page);
  CheckBoxEtc2 = new QCheckBox(QStringLiteral("2. 기타사항2를 전자세금계산서의 비고란에 인쇄합니다"), page);
  CheckBoxFile = new QCheckBox(QStringLiteral("3.거래명세서를 첨부하여 전자세금계산서를 전송합니다"), page);
  CheckBoxEtc1->setObjectName(QStringLiteral("CheckBoxEtc1"));
  CheckBoxEtc2->setObjectName(QStringLiteral("CheckBoxEtc2"));
  CheckBoxFile->setObjectName(QStringLiteral("CheckBoxFile"));
  for (QCheckBox* c : {CheckBoxEtc1, CheckBoxEtc2, CheckBoxFile}) v->addWidget(c);
  v->addWidget(wrapped("선택사항은 이 창을 닫을 때 저장되며, 다음에 창을 열었을 때부터 적용됩니다.", page));
  v->addStretch();
  PageControl1->addTab(page, QStringLiteral(" 5.선택사항  "));
}

// ---- the hand-off ------------------------------------------------------------------

void TFormKVTaxBaro::setBaroInputs(const TTaxBaroInputs& inputs) {
  m_inputs = inputs;
  // Each hand-over falls back to normal mode. A caller that wants info mode has to set the
  // property to "1" after this call and before the window is shown.
  setProperty("InfoMode", QString());
  // Handed over again while open: the new selection shows at once.
  if (m_shown && !m_busy) {
    try {
      applyTargets();
    } catch (const std::exception& error) {
      xEngineErrorMessage(error);
    }
    applyRights();
  }
}

// A property that was never set yields an empty string and so counts as normal mode; only the text
// "1" switches info mode on.
bool TFormKVTaxBaro::infoMode() const { return property("InfoMode").toString() == QLatin1String("1"); }

// ---- opening -----------------------------------------------------------------------

void TFormKVTaxBaro::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A spontaneous event comes from the window system, for example on restoring a minimised window,
  // and must not reload the boxes over what was typed. m_shown is cleared in done(), so the next
  // real opening runs this again.
  if (e->spontaneous() || m_shown) return;
  m_shown = true;
  xApplyFormColor(this);
  m_root = xServerPath();
  loadBoxes();
  // Loaded only when statements are attached to invoices. A missing form is reported but does not
  // stop the window from opening; m_template is then handed to the sender as this call left it.
  m_template.clear();
  if (m_loaded.attachStatement() && !LoadBaroStatementTemplate(m_template))
    xMessage(QStringLiteral("거래명세서 양식이 누락되었습니다:  ") +
             xResolvePath(QStringLiteral("sys/KVPRT#T5.TXT"), m_root));
  QDir().mkpath(xProgramFolder() + QStringLiteral("DOC"));
  try {
    // done() closes the tables, so a window shown again opens them here. When opening fails the
    // error is shown and the window still appears; the grid handlers test m_head.active() before
    // they touch the table.
    if (!m_head.active()) {
      OpenKVTAX(m_root, m_head, true);
      OpenKVTAXB(m_root, m_lines, true);
      m_lines.setOrderByName(QStringLiteral("KVTAXB01"));
    }
    applyTargets();
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  const bool info = infoMode();
  // Also leads away from the closing tab, which is still current when the window was closed
  // through it last time.
  PageControl1->setCurrentIndex(info ? 1 : 0);
  applyRights();
  // Comes after applyTargets, so that the columns the saved layout applies to are already in the
  // grid.
  xLoadGridLayout(kLayout, DBGrid1);
  xReadPosition(this, kLayout, 190, 280);
  if (info)
    xEditETaxNo->setFocus();
  else
    DBGrid1->setFocus();
}

// Sets the buttons from three sources: info mode, the user's rights and whether m_loaded describes
// a member. It therefore has to run after loadBoxes, and again after any step that changes one of
// these. SendClick also relies on it to switch the send button back on.
void TFormKVTaxBaro::applyRights() {
  const bool info = infoMode();
  const bool rep = xCanRep(), sup = xCanSup();
  SpeedButtonSend->setEnabled(!info && rep);
  SpeedButtonState->setEnabled(!info);
  PopupMenu1->actions().at(0)->setEnabled(rep);
  SpeedButtonChange->setEnabled(sup);
  CheckBoxPW->setEnabled(sup && m_loaded.member());
  // Sign-up and password change exclude each other: a non-member can sign up, a member can change
  // the password, and both need the same right.
  SpeedButtonSignUp->setEnabled(sup && !m_loaded.member());
}

// Rereads the settings file and overwrites the boxes, so anything typed but not saved is lost.
// Besides the opening, it runs only after the sign-up or member change has gone through.
void TFormKVTaxBaro::loadBoxes() {
  m_loaded = ETaxSettings::Load(m_root);
  const ETaxSettings& s = m_loaded;
  xEditETaxNo->setText(s.NO);
  xEditETaxComp->setText(s.COMP);
  xEditETaxName->setText(s.NAME);
  xEditETaxPost->setText(s.POST);
  xEditETaxAddr1->setText(s.ADDR1);
  xEditETaxAddr2->setText(s.ADDR2);
  xEditETaxUp->setText(s.UP);
  xEditETaxJong->setText(s.JONG);
  xEditETaxTel1->setText(s.TEL1);
  xEditETaxTel2->setText(s.TEL2);
  xEditETaxContact->setText(s.CONTACT);
  xEditETaxJumin->setText(s.JUMIN);
  xEditETaxMobile->setText(s.MOBILE);
  xEditETaxEMail->setText(s.EMAIL);
  xEditETaxID->setText(s.ID);
  xEditETaxPW->setText(s.PW);
  CheckBoxEtc1->setChecked(s.remarkEtc1());
  CheckBoxEtc2->setChecked(s.remarkEtc2());
  CheckBoxFile->setChecked(s.attachStatement());
  const bool member = s.member();
  SpeedButtonHome->setEnabled(member);
  SpeedButtonSignUp->setEnabled(!member && xCanSup());
  // Unticking can fire setPasswordBoxOpen(false), so the account boxes are set last. The other way
  // round, a non-member could be left with a locked password box.
  CheckBoxPW->setChecked(false);
  CheckBoxPW->setEnabled(member && xCanSup());
  setAccountBoxesOpen(!member);
}

// Builds a settings object from what is typed, without saving it or touching m_loaded; sign-up and
// member change pass it on to the service.
ETaxSettings TFormKVTaxBaro::boxes() const {
  // A masked box gives its unfilled places as blanks: they count for nothing.
  auto filled = [](const TxEdit* e) { return QString(e->text()).remove(QLatin1Char(' ')); };
  ETaxSettings b = m_loaded;  // where the service is, the options
  // Only blanks go, the mask's dashes stay: a number typed as far as 12345 gives "123-45-", not an
  // empty string. Free-text boxes keep their blanks, since names and addresses may contain them.
  b.NO = filled(xEditETaxNo);
  b.COMP = xEditETaxComp->text();
  b.NAME = xEditETaxName->text();
  b.POST = filled(xEditETaxPost);
  b.ADDR1 = xEditETaxAddr1->text();
  b.ADDR2 = xEditETaxAddr2->text();
  b.UP = xEditETaxUp->text();
  b.JONG = xEditETaxJong->text();
  b.TEL1 = xEditETaxTel1->text();
  b.TEL2 = xEditETaxTel2->text();
  b.CONTACT = xEditETaxContact->text();
  b.JUMIN = filled(xEditETaxJumin);
  b.MOBILE = xEditETaxMobile->text();
  b.EMAIL = xEditETaxEMail->text();
  b.ID = xEditETaxID->text();
  b.PW = xEditETaxPW->text();
  return b;
}

void TFormKVTaxBaro::setAccountBoxesOpen(bool open) {
  openBox(xEditETaxID, open);
  openBox(xEditETaxPW, open);
}

void TFormKVTaxBaro::setPasswordBoxOpen(bool open) { openBox(xEditETaxPW, open); }

// With the table closed the model gets a null table but still the columns, so the headings stay
// visible over an empty grid.
void TFormKVTaxBaro::refreshGrid() {
  m_model->setTable(m_head.active() ? &m_head.table() : nullptr, kvTaxBaroColumns());
  m_model->syncCurrent();
  paintIndexColumn();
}

// Narrows m_head to the rows due for sending under the current inputs and shows their number. It
// can throw on table errors, so each caller wraps it in its own try block.
void TFormKVTaxBaro::applyTargets() {
  if (!m_head.active()) return;
  ETaxSender sender(m_head, m_root);
  sender.setInputs(m_inputs);
  const int n = sender.FilterBaroTargets();
  refreshGrid();
  LabelQuery->setText(QStringLiteral("전송대상은 다음과 같습니다"));
  LabelCount->setText(QString::number(n));
}

// Marks the column the table is currently sorted by. The order name is compared in upper case with
// the field names: an order called kvtax02 turns column 1, the issue date, yellow and the rest
// white. With no open table, or an order not named after a listed field, the columns are all
// white.
void TFormKVTaxBaro::paintIndexColumn() {
  m_colors->clearColors();
  const QList<xGridColumn> cols = kvTaxBaroColumns();
  const QString tag = m_head.active() ? m_head.orderName().toUpper() : QString();
  for (int i = 0; i < cols.size(); ++i)
    m_colors->setColumnColor(i, cols[i].field == tag ? QColor(Qt::yellow) : QColor(Qt::white));
  DBGrid1->viewport()->update();
}

// ---- sending and checking ----------------------------------------------------------

void TFormKVTaxBaro::SendClick() {
  // F5 calls this directly, without going through the button, so the button's enabled state is
  // tested here to apply the right to send. m_busy stops a second run from starting inside the
  // first.
  if (m_busy || infoMode() || !SpeedButtonSend->isEnabled() || !m_head.active()) return;
  m_busy = true;
  SpeedButtonSend->setEnabled(false);
  ETaxSender sender(m_head, m_root);
  sender.setInputs(m_inputs);
  sender.setStatementTemplate(m_template);
  {
    xWaitCursor wait;
    try {
      // Filters again just before sending, because the rows may have changed since the grid was
      // filled. The model is then pointed at the narrowed table.
      sender.FilterBaroTargets();
      m_model->setTable(&m_head.table(), kvTaxBaroColumns());
      sender.SendBaroInvoices(m_lines);
    } catch (const std::exception& error) {
      // A lock held too long elsewhere ends the run; what was done stays written.
      xEngineErrorMessage(error);
    }
  }
  // Reached after a failure as well, so the texts and the grid show how far the run came. The wait
  // cursor has already ended with its block, before a message can appear.
  LabelQuery->setText(sender.ResultText());
  m_model->refresh();
  m_model->syncCurrent();
  if (!sender.StopText().isEmpty()) xMessage(sender.StopText());
  // Rows that another PC handled first are not errors; they are counted and reported once, so
  // passedOver = 3 gives a single message about 3 documents.
  if (sender.passedOver > 0)
    xMessage(QStringLiteral("다른 PC에서 먼저 처리한 자료 ") + QString::number(sender.passedOver) +
             QStringLiteral("건은 전송하지 않았습니다."));
  // Cleared only after the messages, so the window cannot be closed while one of them is still
  // open.
  m_busy = false;
  applyRights();
}

void TFormKVTaxBaro::StateCheckClick() {
  // Unlike sending, this needs no special right here; applyRights only switches its button off in
  // info mode.
  if (m_busy || !m_head.active()) return;
  m_busy = true;
  ETaxSender sender(m_head, m_root);
  {
    xWaitCursor wait;
    try {
      sender.CheckBaroStates();
    } catch (const std::exception& error) {
      xEngineErrorMessage(error);
    }
  }
  // The check works on m_head itself, so the grid is bound again and the count is taken from the
  // rows it now shows.
  refreshGrid();
  LabelCount->setText(QString::number(m_model->rowCount()));
  // Called while m_busy is still set: if the list hands over a new selection from inside this
  // call, setBaroInputs just stores it. The callback may be unset.
  if (m_inputs.RefreshList) m_inputs.RefreshList();
  m_busy = false;
  if (!sender.StopText().isEmpty()) xMessage(sender.StopText());
}

void TFormKVTaxBaro::NotIssuedClick() {
  // The right is tested again although the menu entry is disabled without it, so the rule holds
  // for other callers too.
  if (m_busy || !xCanRep() || !m_head.active()) return;
  const int row = DBGrid1->currentIndex().row();
  // An empty grid or one without a current cell gives row -1, and there is nothing to mark.
  if (row < 0) return;
  // The state is read from the grid before the table moves to the row, so it is what the user saw.
  // MarkNotIssued receives it for comparison and returns false when another PC has changed the
  // record meanwhile; the message then asks the user to look again.
  const QString shown = m_model->data(m_model->index(row, 2)).toString();  // 발행상태
  if (!m_model->setCurrentRow(row)) return;
  try {
    ETaxSender sender(m_head, m_root);
    if (!sender.MarkNotIssued(shown))
      xMessage(QStringLiteral("다른 PC에서 이 자료의 발행상태를 바꾸었습니다. 목록을 다시 확인하십시오."));
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  // A separate try block, so the list is filtered anew even when marking failed or was refused.
  try {
    applyTargets();
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
}

// ---- membership --------------------------------------------------------------------

void TFormKVTaxBaro::MemberCheckClick() {
  TETaxMemberCheck c;
  {
    xWaitCursor wait;
    // Checks the number as typed, saved or not, while the rest of the settings comes from
    // m_loaded.
    c = CheckETaxMember(m_loaded, xEditETaxNo->text());
  }
  xMessage(c.message);
  // The service's answer outweighs the saved settings: sign-up opens even when m_loaded counts as
  // a member. The next applyRights goes back to m_loaded.
  if (c.notMember) {
    SpeedButtonSignUp->setEnabled(xCanSup());
    setAccountBoxesOpen(true);
  }
}

void TFormKVTaxBaro::SignUpClick() {
  if (!xCanSup() || !SpeedButtonSignUp->isEnabled()) return;
  TETaxMemberResult r;
  {
    xWaitCursor wait;
    r = RegistETaxCorp(boxes(), m_root);
  }
  xMessage(r.message);
  // Reloads only if the new membership reached the settings; otherwise the typed data stays in the
  // boxes for another try. After the reload m_loaded.member() decides anew, which normally closes
  // sign-up and the account boxes.
  if (r.saved) {
    loadBoxes();
    applyRights();
  }
}

void TFormKVTaxBaro::MemberChangeClick() {
  if (!xCanSup()) return;
  TETaxMemberResult r;
  {
    xWaitCursor wait;
    // boxes() carries the password in any case; the tick tells the call whether it is meant as a
    // change.
    r = UpdateETaxMember(boxes(), CheckBoxPW->isChecked(), m_root);
  }
  xMessage(r.message);
  // On failure the boxes and the tick stay as they are, so the user can correct the entry and
  // press again.
  if (r.ok) {
    setAccountBoxesOpen(false);
    loadBoxes();
    applyRights();
  }
}

// ---- balance, certificate, pages ---------------------------------------------------

void TFormKVTaxBaro::BalanceClick() {
  TBaroBalanceTexts t;
  {
    xWaitCursor wait;
    t = ShowBaroBalance(m_loaded);
  }
  const std::pair<const std::optional<QString>*, QLabel*> lines[] = {
      {&t.balance, LabelBalance}, {&t.invoiceCost, LabelCost1}, {&t.smsCost, LabelCost2},
      {&t.count1, LabelCount1},   {&t.count2, LabelCount2},     {&t.count3, LabelCount3}};
  // Each text is optional, and an empty one leaves its label alone. If only the balance arrived,
  // LabelBalance changes and the other five keep what they showed before; the reason for stopping
  // follows as a message.
  for (const auto& [text, label] : lines)
    if (*text) label->setText(**text);
  if (!t.stop.isEmpty()) xMessage(t.stop);
}

void TFormKVTaxBaro::CertificateClick() {
  bool failed = false;
  QString text;
  {
    xWaitCursor wait;
    text = BaroCertificateText(m_loaded, &failed);
  }
  // The label takes the text in both cases, so a failure replaces an expiry date shown earlier and
  // is also reported in a message.
  LabelExpire->setText(text);
  if (failed) xMessage(text);
}

void TFormKVTaxBaro::OpenPage(TBaroPage page) {
  TBaroPageAddress a;
  {
    xWaitCursor wait;
    // The address is requested at each click and from the saved settings, so changes typed on the
    // member page but not yet saved play no part in it.
    a = BaroPageAddress(m_loaded, page);
  }
  // An invalid address means there is no page to open, and a.message carries the reason.
  if (!a.url.isValid()) {
    xMessage(a.message);
    return;
  }
  if (!xOpenUrl(a.url))
    xMessage(QStringLiteral("웹브라우저를 열 수 없습니다. 인터넷 연결과 기본 웹브라우저 설정을 확인하세요."));
}

// ---- keys and closing --------------------------------------------------------------

void TFormKVTaxBaro::keyPressEvent(QKeyEvent* e) {
  // F5 is consumed in info mode too, where it does nothing. Both function keys act whichever tab
  // is open.
  if (e->key() == Qt::Key_F5) {
    if (!infoMode()) SendClick();
    return;
  }
  if (e->key() == Qt::Key_F6) {
    OpenPage(TBaroPage::InteropBox);
    return;
  }
  if (e->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(e);
}

void TFormKVTaxBaro::closeEvent(QCloseEvent* e) {
  // Keeps the title bar from closing the window during a run. Otherwise QDialog::closeEvent calls
  // reject(), so this way of closing also ends in done().
  if (m_busy) {
    e->ignore();
    return;
  }
  QDialog::closeEvent(e);
}

void TFormKVTaxBaro::reject() {
  // Esc, the close buttons and the last tab come through here; QDialog::reject then calls done(),
  // where the saving takes place.
  if (m_busy) return;
  QDialog::reject();
}

void TFormKVTaxBaro::closeTables() {
  if (m_head.active()) {
    // The layout is saved while the columns are still in the grid, and the model is detached
    // before the table it points to closes. If the table was never opened, the earlier saved
    // layout is left untouched.
    xSaveGridLayout(kLayout, DBGrid1);
    m_model->setTable(nullptr);
    m_head.close();
  }
  m_lines.close();
}

void TFormKVTaxBaro::done(int r) {
  // m_closing catches a second close arriving while the state check or one of its messages is
  // still on screen, which would otherwise save and close twice.
  if (m_busy || m_closing) return;
  m_closing = true;
  // 1. the linked documents' states, when the shop is a member; whatever
  // happens there, the saves below run.
  if (m_loaded.member() && m_head.active()) {
    ETaxSender sender(m_head, m_root);
    try {
      xWaitCursor wait;
      sender.CheckBaroStates();
    } catch (const std::exception& error) {
      xEngineErrorMessage(error);
    }
    if (!sender.StopText().isEmpty()) xMessage(sender.StopText());
  }
  // 2. the options
  ETaxSettings options = ETaxSettings::Load(m_root);
  options.FILE = xYN(CheckBoxFile->isChecked());
  options.ETC1 = xYN(CheckBoxEtc1->isChecked());
  options.ETC2 = xYN(CheckBoxEtc2->isChecked());
  if (!options.SaveOptions(m_root))
    xMessage(QStringLiteral("전자세금계산서 설정을 저장할 수 없습니다: ") + ETaxSettings::Path(m_root));
  // 3. grid layout, tables, position
  try {
    closeTables();
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  xWritePosition(this, kLayout, y(), x());
  // Both flags are reset before the base class hides the window, so that the next show loads
  // settings and tables from the start.
  m_shown = false;
  m_closing = false;
  QDialog::done(r);
  // 4. the list shows what was written
  if (m_inputs.RefreshList) m_inputs.RefreshList();
}

#include "moc_uKVTaxBaro.cpp"
