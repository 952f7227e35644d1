/*
 * Shows one company record of m_kvc and lets it be added, changed, deleted and passed on to the
 * side screens. m_mode decides what is possible: in Browse the fields are locked and the buttons
 * act on the current row, while in New and Change the typed fields go through readEntry and
 * SaveEntry to CorpWriter. ShowCorpRecord turns the current row into the display, and handlers
 * that move or change the row end by calling it. It also drops the pending caller key, so
 * hand-offs from a call must set that key last.
 */
#include "company/uCorpMain.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

#include "company/CorpEdits.h"
#include "platform/xbase/Filter.h"
#include "address/uZipSeek.h"
#include "calendar/uKVCalendar.h"
#include "lists/xTable.h"
#include "session/xRights.h"
#include "settings/xSettings.h"
#include "shell/xMailSend.h"
#include "shell/xSMS.h"
#include "shell/xSideDialogs.h"
#include "tables/xMemoFiles.h"
#include "tables/xNavigator.h"
#include "text/xClock.h"
#include "text/xText.h"
#include "text/xYesNo.h"
#include "company/uCorpAll.h"
#include "company/uCorpDupe.h"
#include "company/uCorpSeek.h"
#include "side/CorpSideScreens.h"
#include "side/uKVDoc.h"
#include "company/uKVPrt21.h"
#include "side/uKVRelMain.h"
#include "company/uCorpSort.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMemoJump.h"
#include "widgets/xMessage.h"
#include "widgets/xSaveAsking.h"
#include "customers/GuestHandOffs.h"
#include "customers/master/uKVSaup.h"
#include "customers/master/uKVTel.h"

namespace {

// The company number is the record's key. Its edit can be typed in only while a new company is
// entered.
const QString kCorpMainNumber = QStringLiteral("KVM05");
const char* const kDateMask = "9999.99.99";
const char* const kMobileMask = "###-##########";
const QColor kCallColour(216, 228, 248);

// The fields of the two address blocks: postcode, address 1, address 2,
// telephone, second telephone, fax; road-name flag; alternate fields.
struct AddressBlock {
  const char* code;
  const char* address;
  const char* extra;
  const char* tels[3];
  const char* flag;
  // The other form of the address, as postcode, address and detail. roadNameClicked shows it when
  // the road-name box is cleared on a row stored with the flag set.
  const char* alt[3];
};
// The telephones are listed by use, not by field number: in the first block KVM28 is the fax and
// comes after KVM29, in the second KVM35 comes after KVM36. buildUi puts the fax label on the
// third one, so the order matters.
constexpr AddressBlock kBlocks[2] = {
    {"KVM21", "KVM22", "KVM23", {"KVM27", "KVM29", "KVM28"}, "KVM80", {"KVM81", "KVM82", "KVM83"}},
    {"KVM31", "KVM32", "KVM33", {"KVM34", "KVM36", "KVM35"}, "KVM90", {"KVM91", "KVM92", "KVM93"}},
};

QString f(const char* name) { return QString::fromLatin1(name); }

QString deleteQuestion() {
  return QStringLiteral(
      "확실히 삭제하겠습니까 ?\r\r삭제를 할 경우 업체자료만 삭제되고 사원정보,거래내역등의\r관련된 정보는 삭제되지 "
      "않는점에 유의하십시오.\r");
}

bool isMobile(const QString& field) { return field == "KVM12" || field == "KVM13"; }
bool isTelephone(const QString& field) {
  return field == "KVM27" || field == "KVM28" || field == "KVM29" || field == "KVM34" || field == "KVM35" ||
         field == "KVM36";
}
// Gives the index into kBlocks, or -1 for a field that is no postcode; fieldEnter tests for b >=
// 0.
int blockOfCode(const QString& field) { return field == "KVM21" ? 0 : field == "KVM31" ? 1 : -1; }
int blockOfAddress(const QString& field) { return field == "KVM22" ? 0 : field == "KVM32" ? 1 : -1; }


}  // namespace

TFormCorpMain::TFormCorpMain(QWidget* owner)
    : TxTableRecordScreen(owner, "FormCorpMain", " 업체 자료관리", QStringLiteral("xEdit"), 30, m_kvc,
                          {&m_kvc, &m_events, &m_kvdoc}, QStringLiteral("CorpMain"), QStringLiteral("KVCorpMain"), 100,
                          12) {
  // The widgets must exist before EnterCorpBrowseMode below, which sets their titles, colours and
  // enabled states. The tables are not opened here; openTables does that.
  buildUi();
  // What the entry shows besides its fields: the memo kept in its own file.
  m_loaded.addFile(QStringLiteral("메모"), [this] {
    // The path is worked out when it is asked for, so it follows whichever company m_shown holds
    // at that moment. A blank number gives no path.
    const QString number = m_shown.value(kCorpMainNumber);
    return xIsBlank(number) ? QString() : xCorpMemoPath(number);
  });
  // The mobiles and telephones are formatted when they are left.
  m_telephoneFields = {"KVM12", "KVM13", "KVM27", "KVM28", "KVM29", "KVM34", "KVM35", "KVM36"};
  // The writer gets the screen's own tables, not copies, so the record it saves or deletes is the
  // one shown. Through m_loaded it also knows the row as it was when displayed.
  m_writer = std::make_unique<CorpWriter>(m_kvc, m_events);
  m_writer->setLoaded(&m_loaded);
  m_settings = xLoadCorpSettings();
  EnterCorpBrowseMode();
}

TFormCorpMain::~TFormCorpMain() { closeTables(); }

// ---- layout ---------------------------------------------------------------------

void TFormCorpMain::buildUi() {
  QHBoxLayout* body = nullptr;
  // makeFrame fills body by reference. The input groups are hung into body, while the button rows
  // further down go into top.
  QVBoxLayout* top = makeFrame(kCorpMainNumber, body);

  // The main input group: its caption is the mode.
  GroupBoxBase = new QGroupBox(this);
  GroupBoxBase->setObjectName(QStringLiteral("GroupBoxBase"));
  auto* g = new QGridLayout(GroupBoxBase);
  g->setVerticalSpacing(3);
  // r is the grid row, and the last cell of a row carries the r++. KVM07 and KVM04 both land in
  // row 0, for example, and KVM04's r++ moves on to row 1. A field added in between must keep that
  // pattern.
  int r = 0;
  // The labels with "*" and a true argument belong to KVM07, KVM04 and KVC19, the three fields for
  // which labelClicked opens a calendar or a list.
  g->addWidget(makeLabel("KVM07", QStringLiteral("*구분일자"), true), r, 0);
  g->addWidget(makeEdit("KVM07", 10, kDateMask), r, 1);
  g->addWidget(makeLabel("KVM04", QStringLiteral("*고객분류"), true), r, 2);
  g->addWidget(makeEdit("KVM04", 10), r++, 3);
  g->addWidget(makeLabel("KVM01", QStringLiteral("업 체 명")), r, 0);
  g->addWidget(makeEdit("KVM01", 30), r++, 1, 1, 3);
  g->addWidget(makeLabel("KVC08", QStringLiteral("대표자명")), r, 0);
  g->addWidget(makeEdit("KVC08", 18), r, 1);
  g->addWidget(makeLabel("KVM13", QStringLiteral("휴대폰")), r, 2);
  g->addWidget(makeEdit("KVM13", 14, f(kMobileMask)), r++, 3);
  g->addWidget(makeLabel("KVC18", QStringLiteral("담당자명")), r, 0);
  g->addWidget(makeEdit("KVC18", 18), r, 1);
  g->addWidget(makeLabel("KVM12", QStringLiteral("휴대폰")), r, 2);
  g->addWidget(makeEdit("KVM12", 14, f(kMobileMask)), r++, 3);
  g->addWidget(makeLabel("KVC19", QStringLiteral("*직    책"), true), r, 0);
  g->addWidget(makeEdit("KVC19", 10), r, 1);
  g->addWidget(makeLabel("KVC06", QStringLiteral("구분코드")), r, 2);
  g->addWidget(makeEdit("KVC06", 2), r++, 3);
  g->addWidget(makeLabel("KVM18", QStringLiteral("e-메일")), r, 0);
  g->addWidget(makeEdit("KVM18", 34), r++, 1, 1, 3);
  g->addWidget(makeLabel("KVM40", QStringLiteral("홈페이지")), r, 0);
  g->addWidget(makeEdit("KVM40", 34), r++, 1, 1, 3);
  g->addWidget(makeLabel("KVC09", QStringLiteral("개업일자")), r, 0);
  g->addWidget(makeEdit("KVC09", 10, kDateMask), r, 1);
  g->addWidget(makeLabel("KVC12", QStringLiteral("년매출액")), r, 2);
  g->addWidget(makeEdit("KVC12", 18), r++, 3);
  g->addWidget(makeLabel("KVC13", QStringLiteral("종업원수")), r, 0);
  g->addWidget(makeEdit("KVC13", 18), r++, 1);
  // Field names are plain Latin-1, but the Korean captions are narrow UTF-8 text and must go
  // through fromUtf8.
  const char* remarks[3][2] = {{"KVC20", "비고 - 1"}, {"KVC14", "비고 - 2"}, {"KVC15", "비고 - 3"}};
  for (auto& rm : remarks) {
    g->addWidget(makeLabel(f(rm[0]), QString::fromUtf8(rm[1])), r, 0);
    g->addWidget(makeEdit(f(rm[0]), 40), r++, 1, 1, 3);
  }
  const char* others[4][2] = {
      {"KVC41", "기타 - 1"}, {"KVC43", "기타 - 2"}, {"KVC42", "기타 - 3"}, {"KVC44", "기타 - 4"}};
  for (int i = 0; i < 4; ++i) {
    // Two fields share a row: i / 2 picks the row and i % 2 the half. For i = 3 the label goes to
    // row r + 1, column 2, and its edit to column 3. The r += 2 after the loop skips both rows.
    g->addWidget(makeLabel(f(others[i][0]), QString::fromUtf8(others[i][1])), r + i / 2, (i % 2) * 2);
    g->addWidget(makeEdit(f(others[i][0]), 30), r + i / 2, (i % 2) * 2 + 1);
  }
  r += 2;
  CheckBoxKVM49 = new QCheckBox(QStringLiteral("문자발송"), this);
  CheckBoxKVM49->setObjectName(QStringLiteral("CheckBoxKVM49"));
  g->addWidget(CheckBoxKVM49, r++, 3);
  body->addWidget(GroupBoxBase, 3);

  auto* right = new QVBoxLayout;
  body->addLayout(right, 3);
  QCheckBox* roads[2] = {};
  QCheckBox* dms[2] = {};
  for (int b = 0; b < 2; ++b) {
    const AddressBlock& k = kBlocks[b];
    auto* box = new QGroupBox(b == 0 ? QStringLiteral("사업부주소") : QStringLiteral("본사주소"), this);
    box->setObjectName(b == 0 ? QStringLiteral("GroupBoxBiz") : QStringLiteral("GroupBoxHead"));
    auto* a = new QGridLayout(box);
    a->setVerticalSpacing(3);
    a->addWidget(makeLabel(f(k.code), QStringLiteral("주    소")), 0, 0);
    a->addWidget(makeEdit(f(k.code), 7, QStringLiteral("###-###")), 0, 1);
    a->addWidget(makeEdit(f(k.address), 40), 0, 2, 1, 3);
    a->addWidget(makeEdit(f(k.extra), 50), 1, 1, 1, 4);
    a->addWidget(makeLabel(f(k.tels[0]), QStringLiteral("전화번호")), 2, 0);
    a->addWidget(makeEdit(f(k.tels[0]), 14), 2, 1);
    a->addWidget(makeEdit(f(k.tels[1]), 14), 2, 2);
    a->addWidget(makeLabel(f(k.tels[2]), QStringLiteral("팩스번호")), 2, 3);
    a->addWidget(makeEdit(f(k.tels[2]), 14), 2, 4);
    roads[b] = new QCheckBox(QStringLiteral("도로명"), this);
    // The name comes from the block's flag field, giving CheckBoxKVM80 and CheckBoxKVM90.
    roads[b]->setObjectName(QStringLiteral("CheckBox") + f(k.flag));
    dms[b] = new QCheckBox(QStringLiteral("D.M 발송"), this);
    dms[b]->setObjectName(b == 0 ? QStringLiteral("CheckBoxDMBiz") : QStringLiteral("CheckBoxDMHead"));
    a->addWidget(roads[b], 3, 1);
    a->addWidget(dms[b], 3, 2);
    // Enter in the address is answered by addressEnter, which moves the focus itself.
    m_edits.value(f(k.address))->setKeyEnter(false);
    m_edits.value(f(k.code))->setFocusPolicy(Qt::ClickFocus);  // not on the Enter path
    right->addWidget(box);
    if (b == 0)
      GroupBoxBiz = box;
    else
      GroupBoxHead = box;
    // clicked is sent for the user's action but not for setChecked. Filling the fields or taking
    // over a postcode result therefore sets the box without starting roadNameClicked.
    connect(roads[b], &QCheckBox::clicked, this, [this, b] { roadNameClicked(b); });
  }
  CheckBoxKVM80 = roads[0];
  CheckBoxKVM90 = roads[1];
  CheckBoxDMBiz = dms[0];
  CheckBoxDMHead = dms[1];
  for (QCheckBox* c : {CheckBoxKVM80, CheckBoxKVM90, CheckBoxDMBiz, CheckBoxDMHead, CheckBoxKVM49})
    c->setFocusPolicy(Qt::ClickFocus);
  MemoCorp = new QPlainTextEdit(this);
  MemoCorp->setObjectName(QStringLiteral("MemoCorp"));
  MemoCorp->setMinimumHeight(90);
  right->addWidget(MemoCorp, 1);

  addButtonRow(
      top,
      {{&SpeedButtonNew, "신규등록[F2]", "새로운 업체를 등록합니다.", "SpeedButtonNew", [this] { newClick(); }},
       {&SpeedButtonRep, "자료수정[F3]", "현재 화면의 업체자료를 변경합니다.", "SpeedButtonRep",
        [this] { repClick(); }},
       {&SpeedButtonDel, "삭제[F4]", "현재 화면의 업체자료를 삭제합니다.", "SpeedButtonDel", [this] { delClick(); }},
       {&SpeedButtonSeek, "자료검색[F5]", "업체명,대표자,담당자,전화번호등으로 검색합니다.", "SpeedButtonSeek",
        [this] { seekClick(); }},
       {&SpeedButtonSort, "정렬[F6]", "화면에 나타나는 자료의 정렬순서를 변경합니다.", "SpeedButtonSort",
        [this] { sortClick(); }},
       {&SpeedButtonAll, "전체[F7]", "입력된 업체자료 전체를 보여줍니다.", "SpeedButtonAll", [this] { allClick(); }},
       {&SpeedButtonPrt, "출력[F9]", "업체카드를 인쇄합니다.", "SpeedButtonPrt", [this] { printClick(); }},
       {&BitBtnSaveOk, "저장[F12]", "현재화면의 내용을 저장합니다.", "BitBtnSaveOk", [this] { SaveEntry(); }},
       {&BitBtnCancel, "취소[Esc]", "저장하지 않고 복귀합니다.", "BitBtnCancel", [this] { cancelClick(); }},
       {&BitBtnExit, "완료[Esc]", "", "BitBtnExit", [this] { close(); }}});
  // A side screen of the company, opened while its button is enabled.
  auto side = [this](QPushButton** button, void (*open)(TFormCorpMain&)) {
    // The handler keeps the address of the button member, not its value, because the button does
    // not exist yet when side() is called for the row below. The member is read at the click. The
    // record is shown again afterwards, as the side screen may have changed things.
    return [this, button, open] {
      if ((*button)->isEnabled()) open(*this);
      ShowCorpRecord();
    };
  };
  addButtonRow(
      top,
      {{&ButtonLst, "거래내역", "업체의 거래내역을 관리합니다.", "ButtonLst", side(&ButtonLst, xOpenCorpLedger)},
       {&ButtonMember, "사원정보", "업체의 사원정보를 관리합니다.", "ButtonMember",
        side(&ButtonMember, xOpenCorpMembers)},
       {&ButtonCom, "기타내역", "업체의 기타내역을 관리합니다.", "ButtonCom", side(&ButtonCom, xOpenCorpDetails)},
       {&ButtonModel, "일련번호", "납품한 제품의 일련번호를 관리합니다.", "ButtonModel",
        side(&ButtonModel, xOpenCorpSerials)},
       {&ButtonRel, "관계인자료", "업체의 관계인을 관리합니다.", "ButtonRel", [this] { relClick(); }},
       {&ButtonDoc, "문서파일", "업체의 문서파일을 관리합니다.", "ButtonDoc", [this] { docClick(); }},
       {&ButtonTel, "수신내역", "발신자정보표시에 기록된 수신내역을 보여줍니다.", "ButtonTel", [this] { telClick(); }},
       {&ButtonSaup, "사업자정보", "사업자등록증 정보를 관리합니다.", "ButtonSaup", [this] { saupClick(); }},
       {&ButtonMemo, "메 모 장", "현재 업체의 메모장을 크게봅니다.", "ButtonMemo", [this] { memoClick(); }},
       {&ButtonImage, "그림참조", "현재 업체의 약도등의 그림을 관리합니다.", "ButtonImage", [this] { pictureClick(); }},
       {&ButtonSMS, "개별문자", "담당자 휴대폰으로 문자메시지를 보냅니다.", "ButtonSMS", [this] { smsClick(); }},
       {&ButtonMail, "e-메일전송", "업체에 e-메일을 보냅니다.", "ButtonMail", [this] { mailClick(); }},
       {&ButtonSet, "환경설정", "사용자 업무환경에 맞게끔 조정합니다.", "ButtonSet", [this] { settingsClick(); }},
       {&ButtonAS, "A/S현황", "연결된 A/S 관리 프로그램이 없습니다.", "ButtonAS", {}}});

  finishUi(1100, 640);
}

// ---- opening and closing ----------------------------------------------------------

void TFormCorpMain::openTables() {
  // Opening again starts from closed tables, so the function can be called repeatedly.
  closeTables();
  m_dataRoot = xServerPath();
  try {
    OpenKVDOC(m_dataRoot, m_kvdoc, false);
    // hasDocuments seeks by this order, so it must be set as soon as the table is open.
    m_kvdoc.setOrderByName(QStringLiteral("KVDOC01"));
  } catch (const std::exception&) {
    // Without the documents table the button simply reads "문서파일".
  }
  // Unlike the documents table, these two are required: an exception from either is not caught
  // here and goes on to the caller.
  OpenKVEVENT(m_dataRoot, m_events, true);
  OpenKVC(m_dataRoot, m_kvc, true);
}

void TFormCorpMain::shown() {
  // The settings come first because showing a record already depends on them: NoZip decides the
  // postcode format and AddPic whether the picture opens.
  ApplyCorpSettings();
  EnterCorpBrowseMode();
  ShowCorpRecord();
  m_openedByCall = false;
}

void TFormCorpMain::ApplyCorpSettings() {
  m_settings = xLoadCorpSettings();
  // The keys of Hangul are the part of the field name after "KVC". A key without an edit on this
  // screen is passed over.
  for (const auto& it : m_settings.Hangul.asKeyValueRange())
    if (TxEdit* e = m_edits.value(QStringLiteral("KVC") + it.first))
      e->setImeMode(it.second ? TxEdit::ImeMode::Hangul : TxEdit::ImeMode::Alpha);
  for (int i = 0; i < kCorpLabelRows; ++i) {
    const QString field = QString::fromLatin1(xCorpLabelRows()[i].field);
    if (QLabel* l = m_labels.value(field)) l->setText(m_settings.label(field));
  }
  for (const char* code : {"KVM21", "KVM31"}) {
    TxEdit* e = m_edits.value(f(code));
    // The text is kept aside and written back once the new format is in place, so switching NoZip
    // does not lose a postcode on screen.
    const QString keep = e->text();
    if (m_settings.NoZip) {
      e->setTextFormat(QString());
      // Seven characters is also the length of "###-###", so both settings allow the same width.
      e->setMaxLength(7);
    } else {
      e->setTextFormat(QStringLiteral("###-###"));
    }
    e->setText(keep);
  }
  const QString red = QStringLiteral("color: red"), black = QStringLiteral("color: black");
  const std::pair<const char*, const char*> labels[] = {{"DUP01", "KVM01"}, {"DUP13", "KVM13"}, {"DUP12", "KVM12"},
                                                        {"DUP27", "KVM27"}, {"DUP28", "KVM28"}, {"DUP34", "KVM34"},
                                                        {"DUP35", "KVM35"}};
  // A red label tells the clerk that the duplicate check is on for that field. fieldEnter asks the
  // same m_settings.dupe switches before it runs the check.
  for (auto [key, field] : labels)
    if (QLabel* l = m_labels.value(f(field))) l->setStyleSheet(m_settings.dupe(f(key)) ? red : black);
}

// ---- showing ---------------------------------------------------------------------

void TFormCorpMain::ShowCorpPosition() {
  if (!tablesOpen()) return;
  xbase::Table& t = m_kvc.table();
  LabelPosition->setText(QStringLiteral("%1 / %2").arg(xOrderPosition(t)).arg(xbase::visibleCount(t)));
}

void TFormCorpMain::fillFields(const CorpEntry& e) {
  // A stored postcode that does not have the mask's shape (a five-digit
  // code, text from an import) is shown and kept as stored, never bent
  // into "###-###".
  for (const char* code : {"KVM21", "KVM31"}) {
    const QString v = xTrim(e.value(f(code)));
    // "123-456" and an empty value fit and get the mask. "12345" does not, so the format becomes
    // empty and the length is limited to 7 instead.
    const bool fits = v.isEmpty() || QRegularExpression(QStringLiteral("^[0-9]{3}-[0-9]{3}$")).match(v).hasMatch();
    TxEdit* edit = m_edits.value(f(code));
    const QString format = m_settings.NoZip || !fits ? QString() : QStringLiteral("###-###");
    // The format is touched only when it differs, and before the texts are written below, so that
    // each postcode arrives in an edit already able to hold it.
    if (edit->textFormat() != format) {
      edit->setTextFormat(format);
      if (format.isEmpty()) edit->setMaxLength(7);
    }
  }
  // Every edit is written, so nothing of the company shown before can stay behind. The memo is not
  // part of this and is filled or cleared by the callers.
  for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it) it.value()->setText(e.value(it.key()));
  CheckBoxKVM49->setChecked(e.sms);
  CheckBoxKVM80->setChecked(e.roadBiz);
  CheckBoxKVM90->setChecked(e.roadHead);
  CheckBoxDMBiz->setChecked(e.dmBiz);
  CheckBoxDMHead->setChecked(e.dmHead);
}

bool TFormCorpMain::hasDocuments(const QString& number) {
  if (!m_kvdoc.active()) return false;
  // The documents table is keyed by kind and number; "C" stands in front, and the caller must pass
  // the number already padded to ten.
  const QString key = "C" + number;
  m_kvdoc.table().refresh();
  // A seek alone is not trusted: KVDOC01 of the row reached must equal the whole key, or a
  // neighbouring owner's documents would be reported for this company.
  if (!m_kvdoc.seek(key) || m_kvdoc.table().eof() || m_kvdoc.fieldText(QStringLiteral("KVDOC01")) != xTrimRight(key))
    return false;
  // A matching row is not enough either. With 0 in KVDOC02 the company counts as having no
  // documents.
  return m_kvdoc.table().number("KVDOC02") > 0;
}

void TFormCorpMain::ShowCorpRecord() {
  // A caller key belongs to one call and must not reach the next company saved, so every new
  // display drops it. Code that wants to keep one sets it after this function has run.
  m_callerKey.clear();
  m_callerKeyNewOnly = false;
  if (!tablesOpen()) {
    updateButtons();
    return;
  }
  SetCorpViewColours();
  xbase::Table& t = m_kvc.table();
  // A company another PC deleted is shown no longer: the next one is.
  xStayOnShownRecord(t);
  // At end of file an empty entry is used, which clears the fields and, further down, the memo and
  // the picture and document captions.
  m_shown = t.eof() ? CorpEntry() : xReadCorp(m_kvc);
  xLoadedRecord::Titles titles = fieldCaptions();
  titles.emplace_back(kCorpMainNumber, QStringLiteral("업체번호"));
  // The check boxes are the entry's too.
  titles.emplace_back(QStringLiteral("KVM49"), QStringLiteral("문자발송"));
  titles.emplace_back(QStringLiteral("KVM39"), QStringLiteral("D.M 발송"));
  titles.emplace_back(QStringLiteral("KVM80"), QStringLiteral("사업부주소 도로명"));
  titles.emplace_back(QStringLiteral("KVM90"), QStringLiteral("본사주소 도로명"));
  // m_loaded remembers the row as it is now shown. SaveEntry later hands it to xSaveLoadedRecord,
  // which deals with a company changed or deleted elsewhere in the meantime, and uses its record
  // number to load the company again.
  m_loaded.load(m_kvc, QStringLiteral("업체 ") + xTrim(m_shown.value(kCorpMainNumber)), titles,
                xLoadedRecord::Compare::Titled);
  fillFields(m_shown);
  ShowCorpPosition();
  const QString number = m_shown.value(kCorpMainNumber);
  const QString memoPath = t.eof() ? QString() : xCorpMemoPath(number);
  if (memoPath.isEmpty())
    MemoCorp->clear();
  else
    xLoadMemo(MemoCorp, memoPath);
  LabelSortCaption->setText(QStringLiteral("정렬순서"));
  LabelSortName->setText(xCorpSortName(m_kvc.order()));
  const QString picture = t.eof() ? QString() : xCorpPicturePath(number);
  ButtonImage->setText(!picture.isEmpty() && QFileInfo::exists(picture) ? QStringLiteral("그림있음")
                                                                        : QStringLiteral("그림참조"));
  // The eof test comes first so that no look-up is made without a company. The number is padded to
  // ten just as docClick does when it builds the owner key.
  ButtonDoc->setText(!t.eof() && hasDocuments(xPadLeft(xTrim(number), 10)) ? QStringLiteral("문서있음")
                                                                           : QStringLiteral("문서파일"));
  updateButtons();
  // This must follow updateButtons, since the button's state is what tells whether a picture may
  // be opened for this record and mode. pictureClick does not call ShowCorpRecord; if it did, this
  // automatic click would start an endless round.
  if (m_settings.AddPic && ButtonImage->isEnabled()) ButtonImage->click();
}

// ---- modes -----------------------------------------------------------------------

void TFormCorpMain::updateButtons() {
  // Enabled states are worked out here in one place from mode, open tables, current row and user
  // rights. The handlers and the function keys rely on them, because click() does nothing on a
  // disabled button. A new condition for an action therefore belongs here.
  const bool browse = m_mode == xEntryMode::Browse;
  const bool open = tablesOpen();
  const bool onRecord = open && !m_kvc.table().eof();
  // Adding needs no current row, so the first company can be entered into an empty table.
  SpeedButtonNew->setEnabled(browse && open && xCanAdd());
  SpeedButtonRep->setEnabled(browse && onRecord && xCanRep());
  // Unlike changing, deleting stays possible without a current row; delClick then answers with a
  // message.
  SpeedButtonDel->setEnabled(browse && open && xCanDel());
  SpeedButtonSeek->setEnabled(browse && open);
  SpeedButtonSort->setEnabled(browse && open);
  SpeedButtonAll->setEnabled(browse && open);
  SpeedButtonPrt->setEnabled(browse && onRecord && xCanPrt());
  // Save and Cancel are the exact opposite of Exit, so of the two buttons marked with Esc just one
  // is live at a time.
  BitBtnSaveOk->setEnabled(!browse);
  BitBtnCancel->setEnabled(!browse);
  BitBtnExit->setEnabled(browse);
  ButtonTel->setEnabled(browse && onRecord);
  ButtonSaup->setEnabled(browse && onRecord);
  ButtonLst->setEnabled(browse && onRecord);
  ButtonCom->setEnabled(browse && onRecord);
  ButtonModel->setEnabled(browse && onRecord);
  ButtonMember->setEnabled(browse && onRecord);
  ButtonRel->setEnabled(browse && onRecord && xCanRep());
  ButtonDoc->setEnabled(browse && onRecord && xCanRep());
  ButtonMemo->setEnabled(browse && onRecord && xCanRep() && xScreenRegistered(QStringLiteral("TFormKVMemo")));
  // Either an already existing picture window or a registered one is enough, matching the two ways
  // pictureClick can show it.
  ButtonImage->setEnabled(
      browse && onRecord && xCanRep() &&
      (xScreenInstance(QStringLiteral("FormKVImage")) || xScreenRegistered(QStringLiteral("TFormKVImage"))));
  ButtonSMS->setEnabled(browse && onRecord && xSMSSenderRegistered());
  ButtonMail->setEnabled(browse && onRecord && xMailSenderRegistered());
  ButtonSet->setEnabled(browse && xCanSup());
  ButtonAS->setEnabled(false);  // no A/S provider exists in this system
  for (QPushButton* b : {NavFirst, NavPrior, NavNext, NavLast, NavRefresh}) b->setEnabled(browse && open);
}

void TFormCorpMain::EnterCorpBrowseMode() {
  m_mode = xEntryMode::Browse;
  GroupBoxBase->setTitle(modeCaption());
  for (QGroupBox* g : {GroupBoxBase, GroupBoxBiz, GroupBoxHead}) g->setEnabled(false);
  MemoCorp->setReadOnly(true);
  MemoCorp->setStyleSheet(
      QStringLiteral("QPlainTextEdit { background: %1; color: blue; }").arg(xQColor(xFormColor()).name()));
  TxEdit* number = m_edits.value(kCorpMainNumber);
  number->setReadOnly(true);
  SetCorpViewColours();
  updateButtons();
  // The constructor also comes through here, before the window is on screen, when there is no
  // point in moving the focus.
  if (isVisible()) BitBtnExit->setFocus();
}

void TFormCorpMain::EnterCorpEditMode(xEntryMode mode) {
  // The mode is set first because modeCaption, SetCorpEditColours and updateButtons all go by it.
  // The field contents are left alone: newClick clears them afterwards, repClick keeps the company
  // shown, and SaveEntry uses this to turn a typed change into a new company without losing the
  // text.
  m_mode = mode;
  GroupBoxBase->setTitle(modeCaption());
  for (QGroupBox* g : {GroupBoxBase, GroupBoxBiz, GroupBoxHead}) g->setEnabled(true);
  MemoCorp->setReadOnly(false);
  MemoCorp->setStyleSheet(QStringLiteral("QPlainTextEdit { background: blue; color: white; }"));
  m_edits.value(kCorpMainNumber)->setReadOnly(mode != xEntryMode::New);
  SetCorpEditColours();
  updateButtons();
}

void TFormCorpMain::SetCorpViewColours() {
  for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it) {
    it.value()->setReadOnly(true);
    it.value()->setColor(xQColor(kFixedGrey));
  }
  // The two road-name boxes are missing here on purpose of layout: they sit inside the address
  // groups, which browse mode disables as a whole.
  for (QCheckBox* c : {CheckBoxDMBiz, CheckBoxDMHead, CheckBoxKVM49}) c->setEnabled(false);
}

void TFormCorpMain::SetCorpEditColours() {
  for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it) {
    const bool number = it.key() == kCorpMainNumber;
    // When an existing company is changed, its number keeps the grey, read-only look set by
    // SetCorpViewColours.
    if (number && m_mode != xEntryMode::New) continue;
    it.value()->setReadOnly(false);
    it.value()->setColor(Qt::white);
  }
  for (QCheckBox* c : {CheckBoxDMBiz, CheckBoxDMHead, CheckBoxKVM49}) c->setEnabled(true);
}

void TFormCorpMain::ClearCorpFields() {
  CorpEntry e;
  // Both mobiles start with "01"; fieldEntered then selects from position 2, so typing continues
  // behind it.
  e.set("KVM12", QStringLiteral("01"));
  e.set("KVM13", QStringLiteral("01"));
  e.sms = true;
  const int dm = xReadFound(QStringLiteral("KVC"));
  // The stored choice is 1 for the business address, 2 for the head office and 3 for both. Any
  // other value leaves both mailing boxes clear.
  e.dmBiz = dm == 1 || dm == 3;
  e.dmHead = dm == 2 || dm == 3;
  fillFields(e);
  MemoCorp->clear();
}

CorpEntry TFormCorpMain::readEntry() const {
  CorpEntry e;
  // Values are read through xCorpEditValue, not as raw text, so what is saved can differ from what
  // the edit displays, as with masked fields. Together with the boxes and the memo this is the
  // counterpart of fillFields.
  for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it) e.set(it.key(), xCorpEditValue(it.value()));
  e.sms = CheckBoxKVM49->isChecked();
  e.roadBiz = CheckBoxKVM80->isChecked();
  e.roadHead = CheckBoxKVM90->isChecked();
  e.dmBiz = CheckBoxDMBiz->isChecked();
  e.dmHead = CheckBoxDMHead->isChecked();
  e.memo = MemoCorp->toPlainText();
  return e;
}

// ---- buttons ---------------------------------------------------------------------

void TFormCorpMain::newClick() {
  if (!SpeedButtonNew->isEnabled()) return;
  EnterCorpEditMode(xEntryMode::New);
  ClearCorpFields();
  SetCorpEditColours();
  TxEdit* number = m_edits.value(kCorpMainNumber);
  try {
    // While a company is being entered, the two sort labels show the last number in use.
    // ShowCorpRecord puts the sort order back after saving or cancelling.
    LabelSortCaption->setText(QStringLiteral("LastNo"));
    LabelSortName->setText(m_writer->LastCorpNumber());
    // The number is a proposal the clerk can overwrite. If it cannot be fetched, the error is
    // shown and the entry goes on without it.
    number->setText(m_writer->NextCorpNumber());
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  m_edits.value("KVM07")->setText(xDateToStr(xToday()));
  number->setFocus();
}

void TFormCorpMain::repClick() {
  if (!SpeedButtonRep->isEnabled()) return;
  EnterCorpEditMode(xEntryMode::Change);
  m_edits.value("KVM07")->setFocus();
}

bool TFormCorpMain::SaveEntry() {
  // True means that nothing is left unsaved, so Browse counts as success. An entry open while the
  // tables are closed returns false and stays on screen. The call hand-offs depend on this answer
  // before they leave the entry.
  if (m_mode == xEntryMode::Browse || !tablesOpen()) return m_mode == xEntryMode::Browse;
  CorpEntry entry = readEntry();
  // A key whose company was not found serves only a new company.
  const QString key = (m_callerKeyNewOnly && m_mode != xEntryMode::New) ? QString() : m_callerKey;
  // Starting from Refused means that an attempt which never reaches SaveCorp is not taken for a
  // save.
  CorpWriter::Result result = CorpWriter::Result::Refused;
  // A company another PC deleted or changed: the loaded record's answer;
  // the typed entry stays unless the clerk loads the company again.
  if (!xSaveLoadedRecord(
          m_loaded,
          [&](bool newNumberAgreed) {
            // The first pass may end in AskNewNumber; the flag in the answer asks for the clerk's
            // consent, which comes back as newNumberAgreed. Elsewhere returns an empty answer,
            // leaving that case to the loaded record's own handling.
            result = m_writer->SaveCorp(m_mode, entry, key, newNumberAgreed);
            if (result == CorpWriter::Result::Elsewhere) return xSaveAnswer{};
            return xSaveAnswer{m_writer->message(), result == CorpWriter::Result::AskNewNumber};
          },
          [this] {
            // Loading the company again overwrites the fields with the stored values, so the typed
            // entry is gone after this.
            m_kvc.table().goTo(m_loaded.recNo());
            ShowCorpRecord();
          },
          [this] { EnterCorpEditMode(xEntryMode::New); }))
    return false;
  if (result != CorpWriter::Result::Saved) {
    // The number is written back from entry, the object SaveCorp was given, so the field shows the
    // number the refused attempt ended with.
    if (m_mode == xEntryMode::New) m_edits.value(kCorpMainNumber)->setText(entry.value(kCorpMainNumber));
    return false;
  }
  // Browse mode comes before the display, because ShowCorpRecord sets the buttons by the mode and
  // may open the picture, which is disabled during an entry.
  EnterCorpBrowseMode();
  ShowCorpRecord();
  return true;
}

void TFormCorpMain::cancelClick() {
  if (!cancelAgreed()) return;
  EnterCorpBrowseMode();
  // The row is read afresh so that the fields go back to what is stored now, not to what was
  // loaded when the entry began.
  if (tablesOpen() && !m_kvc.table().eof()) m_kvc.table().refresh();
  ShowCorpRecord();
}

void TFormCorpMain::delClick() {
  if (!SpeedButtonDel->isEnabled()) return;
  if (m_kvc.table().eof()) {
    xMessage(QStringLiteral("삭제할 자료가 없습니다.\r\r확인 후 다시 작업바랍니다."));
    return;
  }
  if (!xMessageYN(deleteQuestion())) return;
  try {
    xWaitCursor wait;
    // A deletion that fails without a message is passed over silently; the record shown afterwards
    // tells the result.
    if (!m_writer->DeleteCorp() && !m_writer->message().isEmpty()) xMessage(m_writer->message());
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  ShowCorpRecord();
}

void TFormCorpMain::sortClick() {
  if (!SpeedButtonSort->isEnabled()) return;
  xRunSortDialog<TFormCorpSort>(this, &m_kvc);
  ShowCorpRecord();
}

void TFormCorpMain::seekClick() {
  if (!SpeedButtonSeek->isEnabled()) return;
  TFormCorpSeek seek(this);
  // After a cancelled search, or one with no record picked, the table stays put and the same
  // company is shown again.
  if (seek.exec() == QDialog::Accepted && seek.Pick.RecNo > 0) m_kvc.table().goTo(seek.Pick.RecNo);
  ShowCorpRecord();
}

void TFormCorpMain::allClick() {
  if (!SpeedButtonAll->isEnabled()) return;
  TFormCorpAll all(this);
  all.AllTable = &m_kvc;
  // The dialog moves m_kvc itself, so its result is not needed: the record to show is simply the
  // one now current.
  all.exec();
  ShowCorpRecord();
}

void TFormCorpMain::printClick() {
  if (!SpeedButtonPrt->isEnabled()) return;
  TKVPrt21 card;
  card.CardTable = &m_kvc;
  // The list of all companies starts the same printing with 1 here.
  card.RangeOpen = 0;
  card.PrintCorpCard(QStringLiteral("업체카드 인쇄"));
  ShowCorpRecord();
  activateWindow();
}

void TFormCorpMain::relClick() {
  if (!ButtonRel->isEnabled()) return;
  TFormKVRelMain rel(this);
  // For related persons the kind comes last: the number padded to ten, then "C". docClick puts "C"
  // in front, so the two keys cannot be exchanged.
  rel.RelOwnerKey = xPadLeft(xTrim(m_shown.value(kCorpMainNumber)), 10) + "C";
  rel.exec();
  ShowCorpRecord();
}

void TFormCorpMain::docClick() {
  if (!ButtonDoc->isEnabled()) return;
  TFormKVDoc doc(this);
  doc.DocOwnerKey = "C" + xPadLeft(xTrim(m_shown.value(kCorpMainNumber)), 10);
  doc.DocOwnerName = m_edits.value("KVM01")->text();
  doc.exec();
  ShowCorpRecord();
}

// The calls the caller-ID program logged for this company (kind "C").
void TFormCorpMain::telClick() {
  if (!ButtonTel->isEnabled()) return;
  TFormKVTel tel(this);
  tel.CustomerKind = QStringLiteral("C");
  tel.CustomerNo = xPadLeft(xTrim(m_shown.value(kCorpMainNumber)), 10);
  tel.exec();
  ShowCorpRecord();
}

// The company's business registration (EJDOC.DBF kind "C"); a new row starts
// from the company's name, representative, business address and contact.
void TFormCorpMain::saupClick() {
  if (!ButtonSaup->isEnabled()) return;
  TFormKVSaup saup(this);
  saup.OwnerNo = xPadLeft(xTrim(m_shown.value(kCorpMainNumber)), 10);
  saup.OwnerKind = QStringLiteral("C");
  // The texts come from the edits, which hold the shown company because the button works in browse
  // mode alone.
  const auto text = [this](const char* field) { return xTrim(m_edits.value(QString::fromLatin1(field))->text()); };
  saup.StartTradeName = text("KVM01");
  saup.StartRepresentative = text("KVC08");
  saup.StartAddress = text("KVM22");
  saup.StartAddress2 = text("KVM23");
  saup.StartContact = text("KVC18");
  saup.StartMobile = text("KVM12");
  saup.StartEmail = text("KVM18");
  saup.exec();
  ShowCorpRecord();
}

void TFormCorpMain::settingsClick() {
  if (!ButtonSet->isEnabled()) return;
  TFormCorpMainSet set(this);
  // The new settings must be applied before the record is shown again, since filling the postcodes
  // depends on NoZip.
  if (set.exec() == QDialog::Accepted) ApplyCorpSettings();
  ShowCorpRecord();
}

void TFormCorpMain::memoClick() {
  if (!ButtonMemo->isEnabled()) return;
  const QString path = xCorpMemoPath(m_shown.value(kCorpMainNumber));
  // Without a company number there is no memo file to open.
  if (path.isEmpty()) return;
  xEditMemoFile(this, path, MemoCorp->width(), MemoCorp->font().pointSize(), m_settings.GoMemo);
  // Showing the record again also loads the memo file again, so the small memo on this screen
  // picks up what was written in the large one.
  ShowCorpRecord();
}

void TFormCorpMain::pictureClick() {
  if (!ButtonImage->isEnabled()) return;
  const QString key = "C" + xTrim(m_shown.value(kCorpMainNumber));
  const QString name = m_edits.value("KVM01")->text();
  // The business address is taken if its mailing box is ticked, otherwise the head office, even
  // when neither is ticked.
  const int b = CheckBoxDMBiz->isChecked() ? 0 : 1;
  const QString address = m_edits.value(f(kBlocks[b].address))->text();
  const QString detail = m_edits.value(f(kBlocks[b].extra))->text();
  // A shared picture window is tried first; the modal one opens just when that reports failure.
  if (!xShowSharedPicture(key, name, address, detail)) xShowPictureModal(this, key, name, address, detail);
}

void TFormCorpMain::smsClick() {
  if (!ButtonSMS->isEnabled()) return;
  // The message goes to the contact person, KVC18 with KVM12, and not to the representative's
  // mobile in KVM13.
  xSendOneSms(this, &m_kvc, m_edits.value("KVC18")->text(), m_edits.value("KVM12")->text());
}

void TFormCorpMain::mailClick() {
  if (!ButtonMail->isEnabled()) return;
  TxMailSend mail;
  mail.Mode = QStringLiteral("P");
  mail.Name = xTrim(m_edits.value("KVM01")->text());
  mail.Address = xTrim(m_edits.value("KVM18")->text());
  mail.Send(this);
}

// ---- hand-offs -------------------------------------------------------------------

void TFormCorpMain::ShowCorpForCall(QObject* sender, const QString& tel, const QString& customerNo,
                                    const QString& callerKey) {
  m_openedByCall = true;
  m_handedFrom = qobject_cast<QWidget*>(sender);
  // An entry whose save is refused or abandoned stays on screen.
  if (m_mode != xEntryMode::Browse && !SaveEntry()) return;
  if (!tablesOpen()) return;
  // Keys are stored padded to ten, so the number handed over is trimmed and padded before the
  // look-up. A blank number counts as not found without a search.
  const bool found = !xTrim(customerNo).isEmpty() && goToKey(kCorpMainNumber, xPadLeft(xTrim(customerNo), 10));
  ShowCorpRecord();
  // These two must follow ShowCorpRecord, which clears them. If the company was not found, the
  // screen still shows another one, and m_callerKeyNewOnly keeps SaveEntry from attaching the key
  // to it.
  m_callerKey = callerKey;
  m_callerKeyNewOnly = !found;
  if (xIsBlank(tel)) return;
  const QString digits = xDigitsOnly(tel);
  for (const QString& field : xCorpCallOrder()) {
    TxEdit* e = m_edits.value(field);
    // Digits alone are compared, so "010-12345678" matches "01012345678". The first match in the
    // configured order is coloured and the search stops there.
    if (xDigitsOnly(e->text()) == digits) {
      e->setColor(kCallColour);
      break;
    }
  }
}

void TFormCorpMain::NewCorpCustomerForCaller(const QString& tel, const QString& callerKey) {
  if (m_mode != xEntryMode::Browse && !SaveEntry()) return;
  // Going through click() respects the add right: with the button disabled nothing happens, the
  // mode does not become New, and the next line gives up.
  SpeedButtonNew->click();
  if (m_mode != xEntryMode::New) return;
  const QString formatted = xFormatTelNo(tel);
  // A number beginning with "01" goes to the contact's mobile, replacing the "01" set by
  // ClearCorpFields; others go to the business telephone.
  m_edits.value(xTrim(tel).startsWith(QLatin1String("01")) ? QStringLiteral("KVM12") : QStringLiteral("KVM27"))
      ->setText(formatted);
  // The key is set last, since saving an earlier entry above runs ShowCorpRecord and would clear
  // it.
  m_callerKey = callerKey;
  m_callerKeyNewOnly = false;
}

// ---- keys and fields -------------------------------------------------------------

bool TFormCorpMain::handleKey(QObject* watched, QKeyEvent* e) {
  const int key = e->key();
  if (m_mode != xEntryMode::Browse) {
    // During an entry the save, cancel and memo keys are tried first, then Enter in a field.
    // Returning true means the key is used up and goes no further.
    if (entryKey(
            e, [this] { GoMemo(); }, BitBtnSaveOk, BitBtnCancel))
      return true;
    const QString field = fieldOf(watched);
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !field.isEmpty()) return fieldEnter(field);
    return key >= Qt::Key_F1 && key <= Qt::Key_F12;  // no other function key works while editing
  }
  if (browseKey(e, {{Qt::Key_F2, SpeedButtonNew},
                    {Qt::Key_F3, SpeedButtonRep},
                    {Qt::Key_F4, SpeedButtonDel},
                    {Qt::Key_F5, SpeedButtonSeek},
                    {Qt::Key_F6, SpeedButtonSort},
                    {Qt::Key_F7, SpeedButtonAll},
                    {Qt::Key_F9, SpeedButtonPrt},
                    {Qt::Key_Escape, BitBtnExit}}))
    return true;
  switch (key) {
    case Qt::Key_PageUp:
      if (SpeedButtonNew->isEnabled()) move(1);
      // The page keys are used up even when no move is made, so they do not reach the focused
      // widget.
      return true;
    case Qt::Key_PageDown:
      if (SpeedButtonNew->isEnabled()) move(2);
      return true;
    default:
      return false;
  }
}

// Enter in a field while an entry is typed; true when the key was used up.
bool TFormCorpMain::fieldEnter(const QString& field) {
  TxEdit* edit = m_edits.value(field);
  const QString dupe = xCorpDupeSwitch(field);
  // The check runs for new companies alone, and for fields whose switch is on. An empty field is
  // never looked up.
  if (m_mode == xEntryMode::New && !dupe.isEmpty() && !xIsBlank(edit->text()) && m_settings.dupe(dupe)) {
    CheckCorpDuplicate(field);
    // CheckCorpDuplicate can cancel the entry and go to the company found. The edit then belongs
    // to browse mode, so nothing below may run on it.
    if (m_mode != xEntryMode::New) return true;  // the user went to the company found
  }
  if (const int b = blockOfAddress(field); b >= 0) {
    addressEnter(b);
    return true;
  }
  if (const int b = blockOfCode(field); b >= 0) {
    // The postcode is looked up only while the address is blank. With an address present Enter
    // just moves on, so it cannot overwrite one already typed.
    if (xIsBlank(m_edits.value(f(kBlocks[b].address))->text())) {
      postCodeEnter(b);
      return true;
    }
    return false;
  }
  // The date has a mask whose dots stand in the edit even when nothing is typed, so blankness is
  // tested on the value and not on the raw text.
  if (field == "KVM07" && xIsBlank(xCorpEditValue(edit))) {
    labelClicked(field);
    return false;
  }
  if ((field == "KVM04" || field == "KVC19") && xIsBlank(edit->text())) {
    labelClicked(field);
    // False lets Enter carry on to the next field after the list has closed, whether or not
    // something was chosen.
    return false;
  }
  return false;
}

void TFormCorpMain::labelClicked(const QString& field) {
  if (m_mode == xEntryMode::Browse) return;
  if (field == "KVM07") {
    QString date;
    // If the calendar is closed without a choice, the field keeps its text.
    if (xCalendarSelect(date)) m_edits.value(field)->setText(date);
  } else if (field == "KVM04" || field == "KVC19") {
    TxTable list;
    // KVC19 takes its choices from the list kept under KVM26, and its value is cut to ten bytes,
    // the width its edit was made with.
    if (list.SelectValue(field == "KVM04" ? QStringLiteral("KVM04") : QStringLiteral("KVM26"), this))
      m_edits.value(field)->setText(field == "KVC19" ? xCopyBytes(list.Value, 1, 10) : list.Value);
  }
}

void TFormCorpMain::fieldEntered(const QString& field) {
  TxEdit* edit = m_edits.value(field);
  if (!edit) return;
  // The selection waits until the focus change is finished, which could otherwise replace it.
  // Passing edit as context drops the timer if the edit is gone. Position 2 lies right after the
  // "01".
  if (isMobile(field)) QTimer::singleShot(0, edit, [edit] { edit->setSelection(2, 12); });
  // Selecting from position 5 leaves the area code and its dash in place, the same five characters
  // takeZipResult exchanges. A text starting with a blank has no area code to protect.
  if (isTelephone(field) && !edit->text().startsWith(QLatin1Char(' ')))
    QTimer::singleShot(0, edit, [edit] { edit->setSelection(5, 10); });
  if ((field == "KVM23" || field == "KVM33") && xTrim(edit->text()).startsWith(QLatin1Char('(')))
    QTimer::singleShot(0, edit, [edit] { edit->setSelection(0, 1); });
}

void TFormCorpMain::CheckCorpDuplicate(const QString& field) {
  const QString value = xCorpDupeValue(m_edits.value(field)->text());
  // Text that leaves nothing after cleaning is not checked, as an empty value would be contained
  // in every row.
  if (value.isEmpty() || !tablesOpen()) return;
  // A containment test on the bytes of KVM65: order, row and filter stay.
  if (xCorpContainingRows(m_kvc, QStringLiteral("KVM65"), value, 1).isEmpty()) return;
  TFormCorpDupe dupe(this);
  dupe.DupeValue = value;
  if (dupe.exec() != QDialog::Accepted || dupe.DupeRecNo == 0) return;
  // The table moves first, then the entry is cancelled, and cancelClick shows the record now
  // current. If the clerk declines the cancel, the mode stays New, which fieldEnter checks
  // afterwards.
  m_kvc.table().goTo(dupe.DupeRecNo);
  BitBtnCancel->click();
}

void TFormCorpMain::takeZipResult(int block, int kind, const QString& code, const QString& address,
                                  const QString& extra, const QString& areaCode) {
  const AddressBlock& k = kBlocks[block];
  (block == 0 ? CheckBoxKVM80 : CheckBoxKVM90)->setChecked(kind == 1);
  m_edits.value(f(k.code))->setText(code);
  m_edits.value(f(k.address))->setText(address);
  m_edits.value(f(k.extra))->setText(extra);
  for (const char* tel : k.tels) {
    TxEdit* e = m_edits.value(f(tel));
    // mid(5) drops the old area code with its dash and keeps the rest: "0000-555-1234" with area
    // code "1111" becomes "1111-555-1234". This is done for both telephones and the fax.
    e->setText(areaCode + "-" + e->text().mid(5));
  }
}

void TFormCorpMain::addressEnter(int block) {
  const AddressBlock& k = kBlocks[block];
  TxEdit* address = m_edits.value(f(k.address));
  TxEdit* detail = m_edits.value(f(k.extra));
  QCheckBox* road = block == 0 ? CheckBoxKVM80 : CheckBoxKVM90;
  // A postcode that trims to "-" is the mask without digits. A search therefore starts when either
  // the address or the postcode is still missing.
  if (xIsBlank(address->text()) || xTrim(m_edits.value(f(k.code))->text()) == QLatin1String("-")) {
    TxZipCode zip;
    zip.Parent = this;
    if (zip.Seek(address->text(), detail->text(), road->isChecked()))
      takeZipResult(block, zip.Kind, zip.PostCode, zip.Address, zip.Extra, zip.AreaCode);
  }
  // The focus goes to the detail field even if the search was cancelled, so Enter never leaves the
  // clerk stuck here.
  detail->setFocus();
  detail->setSelection(0, 1);
}

void TFormCorpMain::postCodeEnter(int block) {
  const AddressBlock& k = kBlocks[block];
  TxEdit* address = m_edits.value(f(k.address));
  QCheckBox* road = block == 0 ? CheckBoxKVM80 : CheckBoxKVM90;
  TxZipCode zip;
  zip.Parent = this;
  if (zip.SeekCode(m_edits.value(f(k.code))->text(), m_edits.value(f(k.extra))->text(), road->isChecked()))
    takeZipResult(block, zip.Kind, zip.PostCode, zip.Address, zip.Extra, zip.AreaCode);
  address->setFocus();
  // With the cursor at the end, the clerk can add to the address found. If none was found, Enter
  // in the blank address starts the search by address.
  address->setCursorPosition(address->text().size());
}

void TFormCorpMain::roadNameClicked(int block) {
  if (m_mode == xEntryMode::Browse) return;
  const AddressBlock& k = kBlocks[block];
  QCheckBox* road = block == 0 ? CheckBoxKVM80 : CheckBoxKVM90;
  TxEdit* code = m_edits.value(f(k.code));
  TxEdit* address = m_edits.value(f(k.address));
  TxEdit* detail = m_edits.value(f(k.extra));
  // The click arrives after the box has changed, so this is the new state.
  const bool ticked = road->isChecked();
  xbase::Table& t = m_kvc.table();
  // The current row is the entry's own company in Change mode only. During New it belongs to some
  // other company, whose address must not be copied in.
  const bool onRow = m_mode == xEntryMode::Change && tablesOpen() && !t.eof();
  const bool storedRoad = onRow && xYes(m_kvc.fieldText(f(k.flag)));
  auto showStored = [&](const char* c, const char* a, const char* d) {
    // The three fields are written straight from the row, replacing whatever has been typed in
    // them during this entry.
    code->setText(m_kvc.fieldText(f(c)));
    address->setText(xTrim(m_kvc.fieldText(f(a))));
    detail->setText(xTrim(m_kvc.fieldText(f(d))));
  };
  // A row stored with the flag keeps its road-name address in the main fields and the other form
  // in the alternate ones, so ticking and clearing the box switches between the two without a
  // look-up.
  if (storedRoad) {
    if (ticked)
      showStored(k.code, k.address, k.extra);
    else
      showStored(k.alt[0], k.alt[1], k.alt[2]);
  } else if (ticked && !xIsBlank(address->text())) {
    QString roadAddress, rest, post;
    // Without a stored road-name address, the typed one is converted. If that fails, the fields
    // keep their text.
    if (xRoadAddress(xProgramFolder(), xTrim(address->text()) + " " + xTrim(detail->text()), roadAddress, rest, post)) {
      address->setText(roadAddress);
      code->setText(post);
      detail->setText(rest);
    }
  } else if (onRow) {
    // Clearing the box on a row stored without the flag brings back the stored address. For a new
    // company nothing is stored, so the fields stay as they are.
    showStored(k.code, k.address, k.extra);
  }
  if (QWidget* next = road->nextInFocusChain()) next->setFocus();
}

void TFormCorpMain::GoMemo() { xMemoJump(MemoCorp, m_settings.GoMemo); }

#include "moc_uCorpMain.cpp"
