/*
 * Runs the customer master screen, which shows one record at a time and edits it in place.
 * ShowGuest reads the current record into m_shown, m_loaded and the widgets; SetEditMode opens
 * those widgets for typing; SaveEntry collects them with readEntry and hands them to the
 * CustomerWriter. SetBrowseMode and ShowGuest then follow in that order, because the showing
 * relies on button states the mode has set. m_mode decides what keys and buttons do, and m_filling
 * marks texts set by the program so that they are not taken for typing. Lookups for duplicates,
 * cards, addresses and dates hang on Enter in a field.
 */
#include "master/uDQGuest.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDate>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

#include "master/CustomerChecks.h"
#include "customers/GuestHandOffs.h"
#include "tables/xNavigator.h"
#include "platform/xbase/Filter.h"
#include "address/uZipSeek.h"
#include "calendar/uKVCalendar.h"
#include "lists/xTable.h"
#include "orderlib/uLibDQPrt.h"
#include "session/xRights.h"
#include "sync/uSyncGuest.h"
#include "settings/xSettings.h"
#include "shell/xGuestJump.h"
#include "shell/xSMS.h"
#include "shell/xSideDialogs.h"
#include "tables/uLibDQ.h"
#include "tables/xMemoFiles.h"
#include "text/xClock.h"
#include "text/xText.h"
#include "text/xYesNo.h"
#include "master/uDQGuestSort.h"
#include "master/uGuestDialogs.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"
#include "widgets/xSaveAsking.h"
#include "widgets/xRowsApart.h"

namespace {

const char* const kDateMask = "9999.99.99";
const QString kNumber = QStringLiteral("KVM05");

QString deleteQuestion() {
  return QStringLiteral(
      "확실히 삭제하겠습니까 ?\r\r삭제를 할 경우 고객자료만 삭제되고 판매내역등은\r삭제되지않습니다.");
}

// The lunar/solar marks and the family relations (pickers on Enter while blank).
bool isMark(const QString& f) { return f == "DQM06" || f == "DQM63" || f == "DQM73" || f == "DQM83"; }
bool isRelation(const QString& f) { return f == "DQM61" || f == "DQM71" || f == "DQM81"; }


}  // namespace

TFormDQGuest::TFormDQGuest(QWidget* owner)
    : TxTableRecordScreen(owner, "FormDQGuest", " 고객자료관리", QStringLiteral("Edit"), 40, m_dqm,
                          {&m_dqh, &m_dqm, &m_dqs, &m_kvms, &m_events}, QStringLiteral("DQGuest"),
                          QStringLiteral("DQGuest"), 150, 10) {
  // The widgets must exist before the rest: SetBrowseMode at the end reaches the group boxes, the
  // memo, the number edit and the buttons through their pointers.
  buildUi();
  // The telephones formatted when they are left.
  m_telephoneFields = {"KVM34", "KVM12", "KVM27", "KVM28", "KVM35"};
  m_writer = std::make_unique<CustomerWriter>(m_dqm, m_dqs, m_kvms, m_events);
  // The writer keeps a pointer to m_loaded, so whatever ShowGuest loads there later is what the
  // next change is compared with.
  m_writer->setLoaded(&m_loaded);
  // What the entry shows besides its fields: the memo kept in its own file.
  m_loaded.addFile(QStringLiteral("메모"), [this] {
    // The path is worked out when it is asked for, so it follows the customer shown at that time.
    // With no customer on screen there is no memo file to watch.
    const QString number = m_shown.value(kNumber);
    return xIsBlank(number) ? QString() : xCustomerMemoPath(number);
  });
  SetBrowseMode();
}

// The tables are closed here, while the data set members still exist.
TFormDQGuest::~TFormDQGuest() { closeTables(); }

// ---- layout ---------------------------------------------------------------------

void TFormDQGuest::buildUi() {
  // Number, sort caption, position, navigator; the groups below.
  QHBoxLayout* body = nullptr;
  QVBoxLayout* top = makeFrame(kNumber, body);

  // 기본사항: the group whose caption is the mode.
  GroupBoxBasic = new QGroupBox(this);
  GroupBoxBasic->setObjectName(QStringLiteral("GroupBoxBasic"));
  auto* g = new QGridLayout(GroupBoxBasic);
  g->setVerticalSpacing(3);
  // r moves on in the last call of a grid row, so a widget added after that call lands in the next
  // row.
  int r = 0;
  g->addWidget(makeLabel("KVM01", QStringLiteral("고객성명")), r, 0);
  g->addWidget(makeEdit("KVM01", 12), r, 1);
  g->addWidget(makeLabel("DQM01", QStringLiteral("*등록일자"), true), r, 2);
  g->addWidget(makeEdit("DQM01", 10, kDateMask), r++, 3, 1, 2);
  g->addWidget(makeLabel("DQM11", QStringLiteral("고객정보")), r, 0);
  g->addWidget(makeEdit("DQM11", 38), r++, 1, 1, 4);
  g->addWidget(makeLabel("DQM07", QStringLiteral("배달장소")), r, 0);
  g->addWidget(makeEdit("DQM07", 38), r++, 1, 1, 4);
  g->addWidget(makeEdit("DQM10", 38), r++, 1, 1, 4);
  g->addWidget(makeLabel("KVM34", QStringLiteral("전화번호")), r, 0);
  g->addWidget(makeEdit("KVM34", 14), r, 1);
  g->addWidget(makeLabel("KVM12", QStringLiteral("휴 대 폰")), r, 2);
  g->addWidget(makeEdit("KVM12", 14, QStringLiteral("###-##########")), r++, 3, 1, 2);
  g->addWidget(makeLabel("KVM27", QStringLiteral("기타전화")), r, 0);
  g->addWidget(makeEdit("KVM27", 14), r, 1);
  g->addWidget(makeEdit("KVM28", 14), r, 3);
  g->addWidget(makeEdit("KVM35", 14), r++, 4);
  g->addWidget(makeLabel("KVM32", QStringLiteral("주    소")), r, 0);
  g->addWidget(makeEdit("KVM31", 7, QStringLiteral("999-999")), r, 1);
  g->addWidget(makeEdit("KVM32", 40), r++, 2, 1, 3);
  g->addWidget(makeEdit("KVM33", 50), r, 1, 1, 3);
  CheckBoxKVM80 = new QCheckBox(QStringLiteral("도로명"), this);
  CheckBoxKVM80->setObjectName(QStringLiteral("CheckBoxKVM80"));
  g->addWidget(CheckBoxKVM80, r++, 4);
  g->addWidget(makeLabel("DQM15", QStringLiteral("최근방문일")), r, 0);
  g->addWidget(makeEdit("DQM15", 10, kDateMask), r, 1);
  g->addWidget(makeLabel("DQM03", QStringLiteral("누적금액")), r, 2);
  // The edit mask comes from the function that also formats the stored number, which keeps the
  // shown text fitting the edit.
  g->addWidget(makeEdit("DQM03", 10, xGuestNumberMask("DQM03")), r++, 3);
  g->addWidget(makeLabel("DQM02", QStringLiteral("이용횟수")), r, 0);
  g->addWidget(makeEdit("DQM02", 6, xGuestNumberMask("DQM02")), r, 1);
  g->addWidget(makeLabel("DQM18", QStringLiteral("미수금")), r, 2);
  g->addWidget(makeEdit("DQM18", 10, xGuestNumberMask("DQM18")), r++, 3);
  g->addWidget(makeLabel("DQM20", QStringLiteral("잔여포인트")), r, 0);
  g->addWidget(makeEdit("DQM20", 10, xGuestNumberMask("DQM20")), r, 1);
  CheckBoxKVM39 = new QCheckBox(QStringLiteral("D.M 발송"), this);
  CheckBoxKVM49 = new QCheckBox(QStringLiteral("문자발송"), this);
  CheckBoxKVM39->setObjectName(QStringLiteral("CheckBoxKVM39"));
  CheckBoxKVM49->setObjectName(QStringLiteral("CheckBoxKVM49"));
  g->addWidget(CheckBoxKVM39, r, 3);
  g->addWidget(CheckBoxKVM49, r++, 4);
  // Enter in the address does not move on by itself: addressEnter decides whether to search or to
  // go to the next field.
  m_edits.value("KVM32")->setKeyEnter(false);
  m_edits.value("KVM31")->setFocusPolicy(Qt::ClickFocus);  // skipped by Tab
  body->addWidget(GroupBoxBasic, 3);

  auto* right = new QVBoxLayout;
  body->addLayout(right, 2);

  GroupBoxDays = new QGroupBox(QStringLiteral("기념일내역"), this);
  auto* d = new QGridLayout(GroupBoxDays);
  d->addWidget(makeLabel("DQM05", QStringLiteral("생일기념")), 0, 0);
  d->addWidget(makeEdit("DQM05", 10, kDateMask), 0, 1);
  d->addWidget(makeLabel("DQM06", QStringLiteral("*양음"), true), 0, 2);
  d->addWidget(makeEdit("DQM06", 2), 0, 3);
  d->addWidget(makeLabel("DQM04", QStringLiteral("결혼기념")), 1, 0);
  d->addWidget(makeEdit("DQM04", 10, kDateMask), 1, 1);
  d->addWidget(makeLabel("DQM08", QStringLiteral("기타사항")), 2, 0);
  d->addWidget(makeEdit("DQM08", 20), 2, 1, 1, 3);
  d->addWidget(makeEdit("DQM09", 20), 3, 1, 1, 3);
  right->addWidget(GroupBoxDays);

  GroupBoxFamily = new QGroupBox(QStringLiteral("가족사항"), this);
  auto* f = new QGridLayout(GroupBoxFamily);
  f->addWidget(new QLabel(QStringLiteral("*가족관계"), this), 0, 0);
  f->addWidget(new QLabel(QStringLiteral("생년월일"), this), 0, 1);
  f->addWidget(new QLabel(QStringLiteral("*양/음"), this), 0, 2);
  f->addWidget(new QLabel(QStringLiteral("참고사항"), this), 0, 3);
  // The row number gives the field prefix: m = 1 makes "DQM7" and so the edits DQM71 to DQM74 in
  // grid row 2, below the captions.
  for (int m = 0; m < 3; ++m) {
    const QString p = QStringLiteral("DQM%1").arg(6 + m);
    f->addWidget(makeEdit(p + "1", 4), m + 1, 0);
    f->addWidget(makeEdit(p + "2", 10, kDateMask), m + 1, 1);
    f->addWidget(makeEdit(p + "3", 2), m + 1, 2);
    f->addWidget(makeEdit(p + "4", 14), m + 1, 3);
  }
  right->addWidget(GroupBoxFamily);

  GroupBoxMember = new QGroupBox(QStringLiteral("회원구분"), this);
  auto* mb = new QGridLayout(GroupBoxMember);
  mb->addWidget(makeLabel("DQM17", QStringLiteral("가입일자")), 0, 0);
  mb->addWidget(makeEdit("DQM17", 10, kDateMask), 0, 1);
  mb->addWidget(makeLabel("DQM12", QStringLiteral("카드번호")), 0, 2);
  mb->addWidget(makeEdit("DQM12", 12), 0, 3);
  m_edits.value("DQM12")->setCharCase(TxEdit::CharCase::Upper);
  m_edits.value("DQM12")->setImeMode(TxEdit::ImeMode::Alpha);
  const char* prices[4] = {"0. 제품단가 적용", "1. 회원가/1 적용", "2. 회원가/2 적용", "3. 회원가/3 적용"};
  for (int i = 0; i < 4; ++i) {
    RadioPrice[i] = new QRadioButton(QString::fromUtf8(prices[i]), this);
    RadioPrice[i]->setObjectName(QStringLiteral("RadioPrice%1").arg(i));
    // Two buttons to a row, each two columns wide: i = 3 goes to row 1 + 3 / 2 = 2, column (3 % 2)
    // * 2 = 2.
    mb->addWidget(RadioPrice[i], 1 + i / 2, (i % 2) * 2, 1, 2);
  }
  RadioPrice[0]->setChecked(true);
  right->addWidget(GroupBoxMember);

  MemoGuest = new QPlainTextEdit(this);
  MemoGuest->setObjectName(QStringLiteral("MemoGuest"));
  MemoGuest->installEventFilter(this);
  // textChanged also fires when the program loads or clears the memo. Without the m_filling test,
  // showing a customer would mark the memo as edited and the save would report it so to the app
  // server.
  connect(MemoGuest, &QPlainTextEdit::textChanged, this, [this] {
    if (!m_filling) m_memoChanged = true;
  });
  MemoGuest->setMinimumHeight(110);
  right->addWidget(MemoGuest, 1);
  ListRecent = new QListWidget(this);
  ListRecent->setObjectName(QStringLiteral("ListRecent"));
  // Eight lines, each a line of the font apart.
  xRowsApart(ListRecent);
  // Eight lines hold the seven sales and the note that may follow them. With a line spacing of 14
  // the height is 8 * (14 + 2) + 6 = 134.
  ListRecent->setFixedHeight(8 * (ListRecent->fontMetrics().lineSpacing() + 2) + 6);
  ListRecent->setUniformItemSizes(true);
  ListRecent->installEventFilter(this);
  right->addWidget(ListRecent);

  // Buttons. `dialog`: a customer dialog of the kind, the record shown again
  // after it when `reshow`.
  auto dialog = [this](int kind, bool reshow) {
    // kind and reshow are captured by copy because the click comes after the call that made this
    // handler has returned.
    return [this, kind, reshow] {
      xOpenGuestDialog(this, m_dqm, m_events, kind);
      if (reshow) ShowGuest();
    };
  };
  addButtonRow(
      top,
      {{&BitBtnNew, "신규[F2]", "새로운 고객의 등록과 거래내역을 입력합니다.", "BitBtnNew", [this] { newClick(); }},
       {&BitBtnRep, "수정[F3]", "현재 화면의 고객 신상을 변경합니다.", "BitBtnRep", [this] { repClick(); }},
       {&BitBtnDel, "삭제[F4]", "현재 화면의 고객 신상을 삭제합니다.", "BitBtnDel", [this] { delClick(); }},
       {&BitBtnSeek, "검색[F5]", "고객성명, 고객정보, 전화번호,고객주소등으로 특정고객을 검색합니다.", "BitBtnSeek",
        [this] { seekClick(); }},
       {&BitBtnSort, "정렬[F6]", "화면에 나타나는 자료의 정렬순서를 변경합니다.", "BitBtnSort",
        [this] { sortClick(); }},
       {&BitBtnAll, "전체[F7]", "입력된 고객자료 전체를 보여줍니다.", "BitBtnAll", dialog(0, true)},
       {&BitBtnPrtOn, "출력[F8]", "고객신상카드를 인쇄합니다.", "BitBtnPrtOn", [this] { printClick(); }},
       {&BitBtnSaveOk, "저장[F12]", "현재화면의 내용을 저장합니다.", "BitBtnSaveOk", [this] { SaveEntry(); }},
       {&BitBtnSaveCancel, "취소[Esc]", "저장하지 않고 복귀합니다.", "BitBtnSaveCancel", [this] { cancelClick(); }},
       {&BitBtnExit, "작업완료[Esc]", "", "BitBtnExit", [this] { close(); }}});
  addButtonRow(
      top, {{&SpeedButtonFam, "배달장소[F9]", "고객이 자주가는 도착지를 등록합니다. ", "SpeedButtonFam",
             [this] { PickDeliveryPlaces(); }},
            {&SpeedButtonMEM, "메모장", "현재 업체의 메모장을 크게봅니다.", "SpeedButtonMEM", [this] { memoClick(); }},
            {&SpeedButtonIMG, "그림참조", "현재 개인의 약도등의 그림을 관리합니다.", "SpeedButtonIMG",
             [this] { pictureClick(); }},
            {&SpeedButtonAUT, "주문예정", "단골메뉴의 주문예정일을 관리합니다.", "SpeedButtonAUT", {}},
            {&SpeedButtonHIS, "거래내역", "과거에서 현재까지의 거래내역을 관리합니다.", "SpeedButtonHIS", {}},
            {&SpeedButtonMIS, "미수내역", "미수내역을 관리합니다.", "SpeedButtonMIS", {}},
            {&SpeedButtonSMS, "문자메시지", "문자메세지(SMS)를 휴대폰으로 전송합니다.", "SpeedButtonSMS",
             [this] { smsClick(); }},
            {&SpeedButtonDAY, "기념관리", "생일,결혼,출산예정일외의 기념일자를 관리합니다.", "SpeedButtonDAY",
             dialog(1, true)},
            {&SpeedButtonSAUP, "사업자정보", "세금계산서,거래명세서 인쇄시 사용할 사업자등록증 정보를 관리합니다.",
             "SpeedButtonSAUP", dialog(2, false)},
            {&SpeedButtonTEL, "수신내역", "발신자정보표시에 기록된 수신내역중에 고객번호가 동일한 자료만을 보여줍니다.",
             "SpeedButtonTEL", dialog(3, false)},
            {&SpeedButtonSET, "환경설정", "사용자 업무환경에 맞게끔 조정합니다.", "SpeedButtonSET",
             [this] { settingsClick(); }}});
  // The clicked signal is used because setChecked does not send it. Filling the fields or taking
  // an address from a search can therefore set the box without starting a conversion.
  connect(CheckBoxKVM80, &QCheckBox::clicked, this, [this] { roadNameClicked(); });

  finishUi(1010, 690);
}

// ---- opening and closing ----------------------------------------------------------

void TFormDQGuest::openTables() {
  // Closing first lets the screen open again on a data root that may have changed since the last
  // time.
  closeTables();
  m_dataRoot = xServerPath();
  OpenKVEVENT(m_dataRoot, m_events, true);
  openOwnTable("OpenDQMTable", m_dataRoot, true);
  OpenDQSTable(m_dataRoot, m_dqs, true);
  m_dqs.setOrderByName(QStringLiteral("DQS01"));
  OpenKVMS(m_dataRoot, m_kvms, true);
  m_kvms.setOrderByName(QStringLiteral("KVMS01"));
  OpenDQHTable(m_dataRoot, m_dqh, true);
  // The three linked tables each get the order their lookups walk; for the sales history that is
  // the tag xGuestRecentSales reads by customer.
  m_dqh.setOrderByName(QStringLiteral("DQH02"));
}

void TFormDQGuest::shown() {
  SetBrowseMode();
  ShowGuest();
  LoadSettings();
  BitBtnExit->setFocus();
  m_openedByJump = false;
}

// Runs when the screen is shown and again after the settings dialog is accepted, so new settings
// take effect without reopening the screen.
void TFormDQGuest::LoadSettings() {
  m_settings = xLoadGuestSettings();
  const QString red = QStringLiteral("color: red"), black = QStringLiteral("color: black");
  // Red captions tell the clerk which fields are tested for duplicates. DupeOn covers the name and
  // telephones, DupeOn2 the delivery place, the same split CheckDuplicate makes.
  for (const char* f : {"KVM01", "KVM12", "KVM27", "KVM34"})
    if (QLabel* l = m_labels.value(QString::fromLatin1(f))) l->setStyleSheet(m_settings.DupeOn ? red : black);
  if (QLabel* l = m_labels.value("DQM07")) l->setStyleSheet(m_settings.DupeOn2 ? red : black);
  if (QLabel* l = m_labels.value("DQM11")) l->setText(m_settings.infoLabel());
  // The writer keeps its own copy of the mode. It has to be handed over here, or saves would go on
  // with the previous one.
  m_writer->syncMode = m_settings.SyncMode;
}

// ---- showing ---------------------------------------------------------------------

void TFormDQGuest::ShowPosition() {
  if (tablesOpen()) LabelPosition->setText(positionText());
}

void TFormDQGuest::indexMade() {
  if (tablesOpen()) {
    ShowPosition();
    return;
  }
  // The making failed and closed the tables: no customer stands on screen.
  m_shown = CustomerEntry();
  fillFields(m_shown);
  // fillFields has already set the flag back to false, so clearing the memo needs it raised again.
  m_filling = true;
  MemoGuest->clear();
  m_filling = false;
  ListRecent->clear();
  updateButtons();
}

// Walks the edits rather than the entry, so a field the entry lacks is emptied and no text of the
// previous customer stays behind. The flag is down again on return; callers that fill the memo
// afterwards raise it themselves.
void TFormDQGuest::fillFields(const CustomerEntry& e) {
  m_filling = true;
  for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it) it.value()->setText(e.value(it.key()));
  CheckBoxKVM80->setChecked(e.roadName);
  CheckBoxKVM39->setChecked(e.dm);
  CheckBoxKVM49->setChecked(e.sms);
  // The bound keeps a class outside 0 to 3 from indexing past the four buttons.
  RadioPrice[qBound(0, e.priceClass, 3)]->setChecked(true);
  m_filling = false;
}

// Rebuilds the whole screen from the table's current record, dropping whatever was typed. Callers
// move the table first and then call this.
void TFormDQGuest::ShowGuest() {
  if (!tablesOpen()) return;
  xbase::Table& t = m_dqm.table();
  // A customer another PC deleted is shown no longer: the next one is.
  xStayOnShownRecord(t);
  ShowPosition();
  // An empty table or a place past the end gives an empty entry, which blanks the fields instead
  // of leaving the last customer visible.
  m_shown = t.eof() ? CustomerEntry() : xReadCustomer(m_dqm);
  // This snapshot is what a later change save is checked against, so it must be taken at the same
  // time as the texts shown.
  m_loaded.load(m_dqm, QStringLiteral("고객 ") + xTrim(m_shown.value(kNumber)), loadedTitles(),
                xLoadedRecord::Compare::Titled);
  fillFields(m_shown);
  m_filling = true;
  const QString number = m_shown.value(kNumber);
  const QString memoPath = t.eof() ? QString() : xCustomerMemoPath(number);
  if (memoPath.isEmpty())
    MemoGuest->clear();
  else
    xLoadMemo(MemoGuest, memoPath);
  m_filling = false;
  LabelSortCaption->setText(QStringLiteral("정렬순서"));
  LabelSortName->setText(xGuestSortName(shownOrder()));
  const QString picture = t.eof() ? QString() : xCustomerPicturePath(number);
  SpeedButtonIMG->setText(!picture.isEmpty() && QFileInfo::exists(picture) ? QStringLiteral("그림있음")
                                                                           : QStringLiteral("그림참조"));
  // The button's state is the one the last updateButtons left, which is why the mode is set before
  // this method is called. pictureClick does not call ShowGuest, so the automatic click does not
  // come back here.
  if (m_settings.AddPic && SpeedButtonIMG->isEnabled()) SpeedButtonIMG->click();
  ShowRecentSales();
  // Reset after the memo is loaded: from here on the flag stands for typing by the clerk.
  m_memoChanged = false;
  updateButtons();
}

// Uses the number in m_shown, so m_shown has to be read before this is called. Without a customer
// or an open sales history the list just stays empty.
void TFormDQGuest::ShowRecentSales() {
  ListRecent->clear();
  if (!m_dqh.active() || m_dqm.table().eof()) return;
  ListRecent->addItems(xGuestRecentSales(m_dqh, m_shown.value(kNumber)));
  if (ListRecent->count() > 0) ListRecent->setCurrentRow(0);
}

// ---- modes -----------------------------------------------------------------------

void TFormDQGuest::updateButtons() {
  // The one place that decides what can be pressed. Call it after a change of mode, of the record
  // or of the open tables; the click handlers and keys rely on the states set here.
  const bool browse = m_mode == xEntryMode::Browse;
  const bool open = tablesOpen();
  // The order of the test matters: the table is asked for its position only when it is open.
  const bool onRecord = open && !m_dqm.table().eof();
  BitBtnNew->setEnabled(browse && open && xCanAdd());
  BitBtnRep->setEnabled(browse && onRecord && xCanRep());
  BitBtnDel->setEnabled(browse && onRecord && xCanDel());
  BitBtnSeek->setEnabled(browse && open && xScreenRegistered(QStringLiteral("TFormDQGuestSeek")));
  BitBtnSort->setEnabled(browse && open);
  // The all-customers list and the side screens of other subsystems join
  // when their dialogs are registered; until then their buttons stay off.
  BitBtnAll->setEnabled(browse && open);
  BitBtnPrtOn->setEnabled(browse && onRecord && xCanPrt() && xGuestCardPrintable());
  BitBtnSaveOk->setEnabled(!browse);
  BitBtnSaveCancel->setEnabled(!browse);
  BitBtnExit->setEnabled(browse);
  SpeedButtonFam->setEnabled(!browse && xScreenRegistered(QStringLiteral("TFormDQFamousMenu")));
  SpeedButtonMEM->setEnabled(browse && onRecord && xCanRep() && xScreenRegistered(QStringLiteral("TFormKVMemo")));
  // A picture window that already exists is enough; otherwise the screen must be registered so
  // that one can be made.
  SpeedButtonIMG->setEnabled(
      browse && onRecord && xCanRep() &&
      (xScreenInstance(QStringLiteral("FormKVImage")) || xScreenRegistered(QStringLiteral("TFormKVImage"))));
  for (QPushButton* b : {SpeedButtonAUT, SpeedButtonHIS, SpeedButtonMIS}) b->setEnabled(false);
  SpeedButtonDAY->setEnabled(browse && onRecord && xCanRep());
  SpeedButtonSAUP->setEnabled(browse && onRecord);
  SpeedButtonTEL->setEnabled(browse && onRecord);
  // SMS goes to the sender the SMS subsystem registers.
  SpeedButtonSMS->setEnabled(browse && onRecord && xSMSSenderRegistered());
  SpeedButtonSET->setEnabled(browse && xCanSup());
  for (QPushButton* b : {NavFirst, NavPrior, NavNext, NavLast, NavRefresh}) b->setEnabled(browse && open);
}

void TFormDQGuest::SetBrowseMode() {
  // The mode is set first because updateButtons below works from it.
  m_mode = xEntryMode::Browse;
  GroupBoxBasic->setTitle(modeCaption());
  for (QGroupBox* g : {GroupBoxBasic, GroupBoxDays, GroupBoxFamily, GroupBoxMember}) g->setEnabled(false);
  MemoGuest->setReadOnly(true);
  const QColor form = xQColor(xFormColor());
  MemoGuest->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; color: blue; }").arg(form.name()));
  TxEdit* number = m_edits.value(kNumber);
  number->setReadOnly(true);
  number->setColor(xQColor(kFixedGrey));
  // Leaves out the number edit, which is locked separately just above because its state depends on
  // the mode.
  MarkReadOnly();
  updateButtons();
  // The constructor calls this before the window is visible; the focus is moved only when there is
  // a window on screen to move it in.
  if (isVisible()) BitBtnExit->setFocus();
}

// Opens the fields without changing their texts. A change therefore starts from the customer
// shown, and a typed entry survives a switch from Change to New.
void TFormDQGuest::SetEditMode(xEntryMode mode) {
  m_mode = mode;
  GroupBoxBasic->setTitle(modeCaption());
  for (QGroupBox* g : {GroupBoxBasic, GroupBoxDays, GroupBoxFamily, GroupBoxMember}) g->setEnabled(true);
  MemoGuest->setReadOnly(false);
  MemoGuest->setStyleSheet(QStringLiteral("QPlainTextEdit { background: blue; color: white; }"));
  TxEdit* number = m_edits.value(kNumber);
  // The number can be typed for a new customer only. In a change it stays locked, as the save goes
  // by the record's own number.
  number->setReadOnly(mode != xEntryMode::New);
  number->setColor(mode == xEntryMode::New ? QColor(Qt::white) : xQColor(kFixedGrey));
  MarkEditable();
  updateButtons();
}

void TFormDQGuest::MarkReadOnly() {
  for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it) {
    if (it.key() == kNumber) continue;
    it.value()->setReadOnly(true);
    it.value()->setColor(xQColor(kFixedGrey));
  }
  CheckBoxKVM39->setEnabled(false);
  CheckBoxKVM49->setEnabled(false);
}

void TFormDQGuest::MarkEditable() {
  for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it) {
    if (it.key() == kNumber) continue;
    it.value()->setReadOnly(false);
    it.value()->setColor(Qt::white);
  }
  CheckBoxKVM39->setEnabled(true);
  CheckBoxKVM49->setEnabled(true);
}

// Prepares the blank entry for a new customer. It also empties the number, so the proposal has to
// be set after this call.
void TFormDQGuest::ClearFields() {
  CustomerEntry e;
  // "01" is the start of a mobile number; fieldEntered selects what follows it, so the clerk types
  // on from there.
  e.set("KVM12", QStringLiteral("01"));
  e.set("DQM06", QStringLiteral("양"));
  // The mailing box and the price class carry over from the customer shown before, while the SMS
  // box starts ticked.
  e.dm = CheckBoxKVM39->isChecked();
  e.sms = true;
  for (int i = 0; i < 4; ++i)
    if (RadioPrice[i]->isChecked()) e.priceClass = i;
  fillFields(e);
  m_filling = true;
  MemoGuest->clear();
  m_filling = false;
  ListRecent->clear();
  m_memoChanged = false;
}

xLoadedRecord::Titles TFormDQGuest::loadedTitles() const {
  // Everything the save writes, by the caption the clerk reads it under.
  // What another PC may change meanwhile without a word: the counters an
  // order or a payment moves, which the save leaves to them unless the
  // clerk typed over them.
  const QStringList counters = {"DQM02", "DQM03", "DQM15", "DQM18", "DQM20"};
  // The creation key is compared along with the number, so a different customer who has been given
  // the same number is not taken for the one loaded.
  xLoadedRecord::Titles titles = {{kNumber, QStringLiteral("고객번호")},
                                  {QStringLiteral("KVM00"), QStringLiteral("고객키")}};
  for (const auto& t : fieldCaptions())
    if (!counters.contains(t.first)) titles.push_back(t);
  // The fields that stand beside a captioned one, under its caption.
  const std::pair<const char*, const char*> beside[] = {{"DQM10", "DQM07"}, {"KVM28", "KVM27"}, {"KVM35", "KVM27"},
                                                        {"KVM31", "KVM32"}, {"KVM33", "KVM32"}, {"DQM09", "DQM08"}};
  // These fields have no caption of their own, so the title of their partner is looked up: a
  // change in KVM28 is reported under the caption of KVM27.
  for (const auto& [field, captioned] : beside)
    for (const auto& t : fieldCaptions())
      if (t.first == QLatin1String(captioned)) titles.emplace_back(QString::fromLatin1(field), t.second);
  // The family rows, under their group's caption.
  for (int m = 6; m <= 8; ++m)
    for (int k = 1; k <= 4; ++k) titles.emplace_back(QStringLiteral("DQM%1%2").arg(m).arg(k), GroupBoxFamily->title());
  // The check boxes and the price choice are the entry's too.
  titles.emplace_back(QStringLiteral("KVM80"), QStringLiteral("주소 ") + CheckBoxKVM80->text());
  titles.emplace_back(QStringLiteral("KVM39"), CheckBoxKVM39->text());
  titles.emplace_back(QStringLiteral("KVM49"), CheckBoxKVM49->text());
  titles.emplace_back(QStringLiteral("DQM16"), GroupBoxMember->title());
  return titles;
}

// Collects the widgets into an entry without touching them or the table, so a save that is turned
// down leaves the typed texts as they are.
CustomerEntry TFormDQGuest::readEntry() const {
  CustomerEntry e;
  for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it) {
    // In a masked edit the separators alone count as empty: "   -   " becomes "", while
    // "2025.05.03" stays. Other characters, such as Hangul, survive the second test and are kept.
    // An unmasked edit keeps a lone "-" as typed.
    QString text = it.value()->text();
    // A mask left empty ("    .  .  ", "   -   ") holds nothing.
    if (it.value()->isMasked() && !text.contains(QRegularExpression(QStringLiteral("[0-9A-Za-z]"))) &&
        xTrim(text).remove(QRegularExpression(QStringLiteral("[ .\\-]"))).isEmpty())
      text.clear();
    e.set(it.key(), text);
  }
  e.roadName = CheckBoxKVM80->isChecked();
  e.dm = CheckBoxKVM39->isChecked();
  e.sms = CheckBoxKVM49->isChecked();
  for (int i = 0; i < 4; ++i)
    if (RadioPrice[i]->isChecked()) e.priceClass = i;
  e.memo = MemoGuest->toPlainText();
  e.memoChanged = m_memoChanged;
  // The counters come from the time of loading, not from the edits. The writer needs the
  // difference between the two to see what the clerk changed.
  e.loaded = m_shown.loaded;
  return e;
}

// ---- buttons ---------------------------------------------------------------------

void TFormDQGuest::newClick() {
  // Testing the button applies the conditions of updateButtons to calls made from code as well.
  if (!BitBtnNew->isEnabled()) return;
  SetEditMode(xEntryMode::New);
  ClearFields();
  MarkEditable();
  LabelSortCaption->setText(QStringLiteral("LastNo"));
  LabelSortName->setText(m_writer->LastGuestNumber());
  TxEdit* number = m_edits.value(kNumber);
  // This is a proposal made without a lock. Another PC may take the number while the clerk types,
  // so the save tests it again.
  number->setText(m_writer->NewGuestNumber());
  m_edits.value("DQM01")->setText(xDateToStr(xToday()));
  number->setFocus();
}

void TFormDQGuest::repClick() {
  if (!BitBtnRep->isEnabled()) return;
  SetEditMode(xEntryMode::Change);
  m_edits.value("KVM01")->setFocus();
}

// Returns true when no typed entry is left open, which is what GotoGuest needs to know before it
// moves to another record.
bool TFormDQGuest::SaveEntry() {
  // In browse mode there is nothing to save and the answer is true. With an entry open but the
  // tables closed it is false, and the entry stays.
  if (m_mode == xEntryMode::Browse || !tablesOpen()) return m_mode == xEntryMode::Browse;
  CustomerEntry entry = readEntry();
  CustomerWriter::Result result = CustomerWriter::Result::Refused;
  // A customer another PC deleted or changed: the loaded record's answer;
  // the typed entry stays unless the clerk loads the customer again.
  if (!xSaveLoadedRecord(
          m_loaded,
          [&](bool newNumberAgreed) {
            // May run twice for one save: first with newNumberAgreed false and, after a yes to the
            // question, with true. The entry and the result live outside the lambda so that the
            // last run counts.
            result = m_writer->Save(m_mode, entry, newNumberAgreed);
            // The empty answer leaves the talking to m_loaded, which has its own message for a
            // customer changed elsewhere.
            if (result == CustomerWriter::Result::Elsewhere) return xSaveAnswer{};
            return xSaveAnswer{m_writer->message(), result == CustomerWriter::Result::AskNewNumber};
          },
          [this] {
            // Goes back to the record by its number in the table before showing it, so the clerk
            // gets the same customer with its present contents.
            m_dqm.table().goTo(m_loaded.recNo());
            ShowGuest();
          },
          [this] { SetEditMode(xEntryMode::New); }))
    return false;
  if (result != CustomerWriter::Result::Saved) {
    // The writer may have padded or replaced the number before it stopped. The edit takes it over,
    // so the clerk sees the number that was tested.
    if (m_mode == xEntryMode::New) m_edits.value(kNumber)->setText(entry.value(kNumber));
    return false;
  }
  // Browse mode comes before the showing, which then finds the browse button states and reads back
  // what was really stored.
  SetBrowseMode();
  ShowGuest();
  return true;
}

void TFormDQGuest::cancelClick() {
  // Without agreement the entry stays open with its texts. Otherwise ShowGuest below overwrites
  // them from the record.
  if (!cancelAgreed()) return;
  SetBrowseMode();
  ShowGuest();
}

void TFormDQGuest::delClick() {
  if (!BitBtnDel->isEnabled()) return;
  if (!xMessageYN(deleteQuestion())) return;
  // A lock that cannot be had is raised as an exception. It is reported here, and the screen is
  // shown again afterwards as after a normal delete.
  try {
    xWaitCursor wait;
    // A false answer with an empty message means there was no record, and nothing is shown for it.
    if (!m_writer->Delete() && !m_writer->message().isEmpty()) xMessage(m_writer->message());
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  ShowGuest();
}

void TFormDQGuest::seekClick() {
  if (!BitBtnSeek->isEnabled()) return;
  TGuestSeekResult chosen;
  // A record number of 0 means no choice, and the table stays where it is. The record is shown
  // again either way.
  if (SeekGuestQuick(0, QString(), chosen, this) && chosen.RecNo > 0) m_dqm.table().goTo(uint32_t(chosen.RecNo));
  ShowGuest();
}

void TFormDQGuest::sortClick() {
  if (!BitBtnSort->isEnabled()) return;
  xRunSortDialog<TFormDQGuestSort>(this, &m_dqm);
  ShowGuest();
}

void TFormDQGuest::printClick() {
  if (!BitBtnPrtOn->isEnabled()) return;
  PrintGuestCard(false, false, m_dqm);
  ShowGuest();
  activateWindow();
}

void TFormDQGuest::settingsClick() {
  if (!SpeedButtonSET->isEnabled()) return;
  TFormDQGuestSet set(this);
  // A cancelled dialog leaves the loaded settings in force.
  if (set.exec() == QDialog::Accepted) LoadSettings();
}

void TFormDQGuest::PickDeliveryPlaces() {
  if (!SpeedButtonFam->isEnabled()) return;
  TDeliveryPlace place;
  // A cancelled choice returns before either place edit is touched. An accepted one replaces both,
  // even when the second place is empty.
  if (!xPickDeliveryPlace(this, QString(), place)) return;
  m_edits.value("DQM07")->setText(place.Place1);
  m_edits.value("DQM10")->setText(place.Place2);
}

void TFormDQGuest::memoClick() {
  if (!SpeedButtonMEM->isEnabled()) return;
  const QString number = m_shown.value(kNumber);
  const QString path = xCustomerMemoPath(number);
  if (path.isEmpty()) return;
  // The memo is edited in its file, apart from the entry and its save. The app server is told only
  // when the editor reports true and the mode is not "N".
  if (xEditMemoFile(this, path, MemoGuest->width(), MemoGuest->font().pointSize(), m_settings.GoMemo) &&
      m_settings.SyncMode != QLatin1String("N"))
    SyncGuestToApp(m_settings.SyncMode, QStringLiteral("R"), number, true);
  // Needed to bring the edited file into the memo box and to load m_loaded again, which watches
  // that file for the next change.
  ShowGuest();
}

void TFormDQGuest::pictureClick() {
  if (!SpeedButtonIMG->isEnabled()) return;
  const QString key = xTrim(m_shown.value(kNumber));
  const QString name = m_edits.value("KVM01")->text();
  const QString address = m_edits.value("KVM32")->text(), detail = m_edits.value("KVM33")->text();
  // The shared picture window gets the first try; the modal one opens when that call returns
  // false.
  if (!xShowSharedPicture(key, name, address, detail)) xShowPictureModal(this, key, name, address, detail);
}

void TFormDQGuest::smsClick() {
  if (!SpeedButtonSMS->isEnabled()) return;
  xSendOneSms(this, &m_dqm, m_edits.value("KVM01")->text(), m_edits.value("KVM12")->text());
}

// ---- the jump --------------------------------------------------------------------

void TFormDQGuest::GotoGuest(QObject* caller, const QString& customerNo) {
  finishMaking();
  m_openedByJump = true;
  m_handedFrom = qobject_cast<QWidget*>(caller);
  // An entry whose save is abandoned or refused stays on screen: the jump
  // ends here.
  if (m_mode != xEntryMode::Browse && !SaveEntry()) return;
  goToKey(kNumber, customerNo);
  ShowGuest();
}

// ---- keys and fields -------------------------------------------------------------

bool TFormDQGuest::handleKey(QObject* watched, QKeyEvent* e) {
  const int key = e->key();
  const Qt::KeyboardModifiers mods = e->modifiers();
  // While an entry is open, this branch returns in each case, so browse keys such as F2 or
  // PageDown cannot move the table under the typed texts.
  if (m_mode != xEntryMode::Browse) {
    if (entryKey(
            e, [this] { memoJump(); }, BitBtnSaveOk, BitBtnSaveCancel))
      return true;
    if (key == Qt::Key_F9) return xPressIfEnabled(SpeedButtonFam);
    const QString field = fieldOf(watched);
    // Qt reports the numeric pad's minus as the ordinary key with an extra modifier, so both
    // modifiers are tested; Alt with the main keyboard's minus adds no arrow.
    if (key == Qt::Key_Minus && (mods & Qt::AltModifier) && (mods & Qt::KeypadModifier) &&
        (field == "DQM07" || field == "DQM10")) {
      appendArrow(field);
      return true;
    }
    // fieldEnter's answer is passed on: true keeps the key from moving the focus a second time.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !field.isEmpty()) return fieldEnter(field);
    return false;
  }
  if (browseKey(e, {{Qt::Key_F2, BitBtnNew},
                    {Qt::Key_F3, BitBtnRep},
                    {Qt::Key_F4, BitBtnDel},
                    {Qt::Key_F5, BitBtnSeek},
                    {Qt::Key_F6, BitBtnSort},
                    {Qt::Key_F7, BitBtnAll},
                    {Qt::Key_F8, BitBtnPrtOn}}))
    return true;
  switch (key) {
    case Qt::Key_PageUp:
      move(1);
      return true;
    case Qt::Key_PageDown:
      move(2);
      return true;
    case Qt::Key_Escape:
      close();
      return true;
    default:
      return false;
  }
}

// Enter in a field while an entry is typed; true when the key was used up
// (the field does not move on by itself).
bool TFormDQGuest::fieldEnter(const QString& field) {
  TxEdit* edit = m_edits.value(field);
  // Duplicates and cards are tested for new customers only; in a change the customer's own record
  // would be among the matches.
  if (m_mode == xEntryMode::New && xGuestDupeKind(field) != xDupeKind::None) CheckDuplicate(field);
  if (m_mode == xEntryMode::New && field == "DQM12" && !xIsBlank(edit->text())) CheckCard();
  if (field == "KVM32") {
    addressEnter();
    return true;
  }
  // With an address already present, Enter in the post code just moves on. The search by code runs
  // for an empty address.
  if (field == "KVM31" && xIsBlank(m_edits.value("KVM32")->text())) {
    postCodeEnter();
    return true;
  }
  // The picker opens on a blank field only, so a value already typed is kept. False is returned so
  // that the focus still moves on after the choice.
  if ((isMark(field) || isRelation(field)) && xIsBlank(edit->text())) {
    labelClicked(field);
    return false;
  }
  if (field == "DQM01" && edit->text() == QLatin1String(xEmptyDate)) {
    labelClicked(field);
    return false;
  }
  return false;
}

// Serves both a click on the caption and Enter in a blank field. A picker closed without a choice
// leaves the edit as it was.
void TFormDQGuest::labelClicked(const QString& field) {
  if (m_mode == xEntryMode::Browse) return;
  if (field == "DQM01") {
    QString date;
    if (xCalendarSelect(date)) m_edits.value(field)->setText(date);
  }
  if (isRelation(field)) {
    TxTable list;
    if (list.SelectValue(QStringLiteral("IP032"), this)) m_edits.value(field)->setText(list.Value);
  }
  if (isMark(field)) {
    QString kind;
    if (xPickCalendarKind(this, kind)) m_edits.value(field)->setText(kind);
  }
}

void TFormDQGuest::fieldEntered(const QString& field) {
  TxEdit* edit = m_edits.value(field);
  if (!edit) return;
  // The selection waits for the next turn of the event loop, so that the focus handling still
  // under way does not undo it. Starting at 2 with length 12 it covers the rest of the
  // 14-character mask and spares the leading "01".
  if (field == "KVM12") QTimer::singleShot(0, edit, [edit] { edit->setSelection(2, 12); });
  // For a detail that begins with a bracket, such as "(101)", the "(" is selected, so typing the
  // house detail replaces it. The position is looked up again when the timer fires, as the text
  // may have changed.
  if (field == "KVM33" && xTrim(edit->text()).startsWith(QLatin1Char('(')))
    QTimer::singleShot(0, edit, [edit] {
      const int at = edit->text().indexOf(QLatin1Char('('));
      edit->setSelection(at, 1);
    });
}

void TFormDQGuest::CheckDuplicate(const QString& field) {
  const xDupeKind kind = xGuestDupeKind(field);
  // Place fields follow DupeOn2, names and telephones DupeOn. Either can be off while the other is
  // on.
  if ((kind == xDupeKind::Place && !m_settings.DupeOn2) || (kind != xDupeKind::Place && !m_settings.DupeOn)) return;
  const QString text = xGuestDupeText(kind, m_edits.value(field)->text());
  // Texts too short or blank come back empty and end the check here, before the table is searched.
  // With no match the clerk is not interrupted.
  if (text.isEmpty() || xGuestDupeMatches(m_dqm, text).isEmpty()) return;
  int chosen = 0;
  if (!xShowGuestDupe(this, text, chosen)) return;
  // The move comes before the cancel: cancelling shows the table's current record, which is then
  // the existing customer the clerk chose instead of the new entry.
  m_dqm.table().goTo(uint32_t(chosen));
  BitBtnSaveCancel->click();
}

void TFormDQGuest::CheckCard() {
  const QString warning = xGuestCardWarning(m_dqm, m_edits.value("DQM12")->text());
  // This only informs. The typed card number stays and the entry goes on.
  if (!warning.isEmpty()) xMessage(warning);
}

void TFormDQGuest::addressEnter() {
  TxEdit* address = m_edits.value("KVM32");
  TxEdit* detail = m_edits.value("KVM33");
  // An address with a post code is taken as complete. The empty post code mask trims to "-", so an
  // address typed without a code still goes to the search.
  if (!xIsBlank(address->text()) && xTrim(m_edits.value("KVM31")->text()) != QLatin1String("-")) {
    focusNextChild();
    return;
  }
  TxZipCode zip;
  zip.Parent = this;
  if (zip.Seek(address->text(), detail->text(), CheckBoxKVM80->isChecked())) {
    // The search may return the other address form than the one asked for, so the box is set from
    // the result along with the three texts.
    CheckBoxKVM80->setChecked(zip.Kind == 1);
    m_edits.value("KVM31")->setText(zip.PostCode);
    address->setText(zip.Address);
    detail->setText(zip.Extra);
  }
  // The detail is next whether or not an address was chosen, because addressEnter has used up the
  // Enter key.
  detail->setFocus();
  detail->setSelection(0, 1);
}

void TFormDQGuest::postCodeEnter() {
  TxEdit* address = m_edits.value("KVM32");
  TxZipCode zip;
  zip.Parent = this;
  // Searches by post code where addressEnter searches by address text; a chosen result fills the
  // same three edits and the box.
  if (zip.SeekCode(m_edits.value("KVM31")->text(), m_edits.value("KVM33")->text(), CheckBoxKVM80->isChecked())) {
    CheckBoxKVM80->setChecked(zip.Kind == 1);
    m_edits.value("KVM31")->setText(zip.PostCode);
    address->setText(zip.Address);
    m_edits.value("KVM33")->setText(zip.Extra);
  }
  address->setFocus();
  address->setSelection(address->text().size(), 1);
}

void TFormDQGuest::roadNameClicked() {
  if (m_mode == xEntryMode::Browse) return;
  TxEdit* code = m_edits.value("KVM31");
  TxEdit* address = m_edits.value("KVM32");
  TxEdit* detail = m_edits.value("KVM33");
  const bool ticked = CheckBoxKVM80->isChecked();
  xbase::Table& t = m_dqm.table();
  // Asks which form the record holds, not which one the screen shows. In New mode the table still
  // stands on some other customer, so its record is not consulted.
  const bool storedRoad = m_mode == xEntryMode::Change && !t.eof() && xYes(m_dqm.fieldText("KVM80"));
  // Takes the texts from the record, so an address typed since loading is replaced by the stored
  // one.
  auto showStored = [&](const char* c, const char* a, const char* d) {
    code->setText(m_dqm.fieldText(QString::fromLatin1(c)));
    address->setText(xTrim(m_dqm.fieldText(QString::fromLatin1(a))));
    detail->setText(xTrim(m_dqm.fieldText(QString::fromLatin1(d))));
  };
  // For a record stored in the road form, KVM31 to KVM33 hold that form and KVM81 to KVM83 the
  // other, so ticking and unticking swaps between two stored addresses without a conversion.
  if (storedRoad) {
    if (ticked)
      showStored("KVM31", "KVM32", "KVM33");
    else
      showStored("KVM81", "KVM82", "KVM83");
  } else if (ticked && !xIsBlank(address->text())) {
    QString road, rest, post;
    // Address and detail go in as one text and come back split into road address, post code and
    // rest. If no conversion is found, the edits keep what was typed.
    if (xRoadAddress(xProgramFolder(), xTrim(address->text()) + " " + xTrim(detail->text()), road, rest, post)) {
      address->setText(road);
      code->setText(post);
      detail->setText(rest);
    }
  } else if (m_mode == xEntryMode::Change && !t.eof()) {
    // Reached in a change when the box is unticked, or ticked over an empty address: the record's
    // own address comes back. A new customer has none, and the texts stay.
    showStored("KVM31", "KVM32", "KVM33");
  }
  CheckBoxKVM80->nextInFocusChain()->setFocus();
}

void TFormDQGuest::memoJump() {
  QTextCursor c = MemoGuest->textCursor();
  const QString text = MemoGuest->toPlainText();
  const QStringList lines = text.split(QLatin1Char('\n'));
  // GoMemo puts new notes at the top of the memo, otherwise they go to the end. Either way a blank
  // line already there is used, and one is added only when that line has text.
  if (m_settings.GoMemo) {
    c.movePosition(QTextCursor::Start);
    if (!xTrim(lines.first()).isEmpty()) {
      c.insertText(QStringLiteral("\n"));
      // Inserting the line break leaves the cursor behind it, on the old first line, so it has to
      // go back up to the new empty one.
      c.movePosition(QTextCursor::Start);
    }
  } else {
    c.movePosition(QTextCursor::End);
    if (!xTrim(lines.last()).isEmpty()) c.insertText(QStringLiteral("\n"));
    c.movePosition(QTextCursor::StartOfBlock);
  }
  MemoGuest->setTextCursor(c);
  MemoGuest->setFocus();
}

void TFormDQGuest::appendArrow(const QString& field) {
  TxEdit* edit = m_edits.value(field);
  // Blanks at the end are cut first, so "A  " becomes "A→". The cursor then goes behind the arrow
  // for the next place to be typed.
  edit->setText(xTrimRight(edit->text()) + QStringLiteral("→"));
  edit->setCursorPosition(edit->text().size());
}

#include "moc_uDQGuest.cpp"
