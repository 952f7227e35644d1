/*
 * Runs the consultation log window: a grid over KVFRONT.DBF, an input group and memo for one
 * entry, and the buttons, menu and keys that act on them. The form is either browsing, when the
 * edits mirror the current row and a timer looks for new records, or editing, when the grid and
 * timer are stopped so that the row being changed stays current. EnterFrontBrowseMode() and
 * EnterFrontEditMode() switch between the two, and the group box title decides whether a save
 * appends or changes. Filters go through FrontLog, after which refreshGrid() redraws. The table is
 * opened on show and closed on close.
 */
#include "front/uKVFront.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/xbase/Filter.h"
#include "corporate/LineReport.h"
#include "customers/GuestHandOffs.h"
#include "calendar/uKVCalendar.h"
#include "excel/uDBF2Excel.h"
#include "lists/xTable.h"
#include "orderlib/uLibDQPrt.h"
#include "session/xRights.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "shell/xSMS.h"
#include "text/xClock.h"
#include "text/xText.h"
#include "front/uKVFrontDialogs.h"
#include "front/uKVFrontImport.h"
#include "front/uKVPrt3F.h"
#include "front/uKVPrt3L.h"
#include "grids/uListGrid.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"
#include "widgets/xSaveAsking.h"
#include "widgets/xFieldWidgets.h"

namespace {

// Settings section of this window: sort tag, status choice, consultant and position are stored
// under it, and the grid gets it as its key.
const QString kKvFrontKey = QStringLiteral("KVFrontx2");
const QString kKvFrontNew = QStringLiteral("신규입력");
const QString kKvFrontChange = QStringLiteral("자료수정");
const QString kKvFrontBrowse = QStringLiteral("자료조회");

// Two digits with a leading zero: 5 gives "KVFRONT05".
QString kvFrontFieldName(int n) { return QStringLiteral("KVFRONT%1").arg(n, 2, 10, QLatin1Char('0')); }
QString frontIni() { return xLogFile(QStringLiteral("KVFRONT.INI")); }

// Field widths of KVFRONT01..16.
int widthOf(int n) {
  // Slot 0 is a filler so that the field number is the index; `n` must lie within 0..16, as
  // nothing checks it.
  static const int w[17] = {0, 10, 5, 10, 30, 14, 40, 10, 5, 10, 10, 40, 14, 40, 40, 40, 40};
  return w[n];
}

// The empty date mask sorts below "0000.00.00".
bool emptyDate(const QString& s) { return s.trimmed().remove(QLatin1Char('.')).trimmed().isEmpty(); }

}  // namespace

TFormKVFront::TFormKVFront(QWidget* owner) : QWidget(owner, Qt::Window | Qt::Tool | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("FormKVFront"));
  setWindowTitle(QStringLiteral(" 상담관리"));
  setFont(xFormFont(12));
  // FrontLog keeps a reference to m_front, so the data set has to live as long as the log object.
  m_log = std::make_unique<FrontLog>(m_front);
  buildUi();
  TimerFront = new QTimer(this);
  TimerFront->setInterval(3000);
  connect(TimerFront, &QTimer::timeout, this, [this] { TimerFrontTimer(); });
  // No table is open yet, so this leaves the buttons that need one disabled; showEvent() calls it
  // again after opening.
  EnterFrontBrowseMode();
  TimerFront->stop();
}

TFormKVFront::~TFormKVFront() { xCloseQuietly({&m_front}); }

void TFormKVFront::SetFrontCallerData(const QString& customerNo, const QString& name, const QString& tel) {
  // The data only waits here; NewFrontEntry() passes it on, and it serves a single new entry.
  m_caller.Tel = tel;
  m_caller.Info = name;
  m_caller.GuestNo = customerNo;
}

void TFormKVFront::takeHandOffs(const xMainHandOffs& handOffs) {
  m_handOffs = handOffs;
  // The customer search is offered only when the main window supplied a way to open the order
  // window; the star and the hand cursor tell the user so.
  const bool search = bool(m_handOffs.openOrderWindow);
  LabelGuest->setText(search ? QStringLiteral("*고객정보") : QStringLiteral(" 고객정보"));
  LabelGuest->setCursor(search ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

QList<xGridColumn> TFormKVFront::columns() const {
  static const char* const cols[][2] = {
      {"KVFRONT01", "상담일자"},  {"KVFRONT02", "시간"},       {"KVFRONT03", "상 담 자"},  {"KVFRONT04", "고객정보"},
      {"KVFRONT05", "전화번호"},  {"KVFRONT12", "휴대폰번호"}, {"KVFRONT06", "상담제목"},  {"KVFRONT77", "구분"},
      {"KVFRONT07", "처리일자"},  {"KVFRONT08", "시간"},       {"KVFRONT09", "처 리 자"},  {"KVFRONT10", "고객번호"},
      {"KVFRONT11", "기타사항1"}, {"KVFRONT13", "기타사항2"},  {"KVFRONT14", "기타사항3"}, {"KVFRONT15", "기타사항4"},
      {"KVFRONT16", "기타사항5"}};
  QList<xGridColumn> out;
  for (const auto& c : cols) {
    xGridColumn g;
    g.field = QString::fromLatin1(c[0]);
    // The titles are UTF-8 literals, unlike the plain field names above them.
    g.title = QString::fromUtf8(c[1]);
    out << g;
  }
  return out;
}

void TFormKVFront::buildUi() {
  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(6, 6, 6, 6);
  top->setSpacing(4);

  auto* head = new QHBoxLayout;
  SpeedButtonClock =
      xDialogButton(this, QString(), QStringLiteral("시계를 멈추거나 다시 움직입니다"), "SpeedButtonClock");
  SpeedButtonClock->setFlat(true);
  head->addWidget(SpeedButtonClock);
  head->addStretch(1);
  SpeedButton77ALL = xDialogButton(this, QStringLiteral("전체자료"), QString(), "SpeedButton77ALL");
  SpeedButton77NOT = xDialogButton(this, QStringLiteral("상담진행 자료만"), QString(), "SpeedButton77NOT");
  SpeedButton77YES = xDialogButton(this, QStringLiteral("상담완료 자료만"), QString(), "SpeedButton77YES");
  SpeedButton10Sam = xDialogButton(this, QStringLiteral("동일한 고객번호"), QString(), "SpeedButton10Sam");
  SpeedButton05Sam = xDialogButton(this, QStringLiteral("동일한 전화번호"), QString(), "SpeedButton05Sam");
  for (QPushButton* b : {SpeedButton77ALL, SpeedButton77NOT, SpeedButton77YES, SpeedButton10Sam, SpeedButton05Sam}) {
    b->setCheckable(true);
    head->addWidget(b);
  }
  LabelPosition = new QLabel(this);
  LabelPosition->setObjectName(QStringLiteral("LabelPosition"));
  head->addSpacing(8);
  head->addWidget(LabelPosition);
  const char* nav[5][2] = {{"|◀", "처음"}, {"◀", "이전"}, {"▶", "다음"}, {"▶|", "마지막"}, {"↻", "새로읽기"}};
  for (int i = 0; i < 5; ++i) {
    NavButtons[i] = xDialogButton(this, QString::fromUtf8(nav[i][0]), QString::fromUtf8(nav[i][1]), "Nav");
    NavButtons[i]->setFixedWidth(34);
    head->addWidget(NavButtons[i]);
    // The button's index is the argument of move(): 0 to 3 navigate and 4 reads the table again,
    // so the order of `nav` must be kept.
    connect(NavButtons[i], &QPushButton::clicked, this, [this, i] { move(i); });
  }
  top->addLayout(head);

  Grid = new TListGrid(kKvFrontKey, this);
  Grid->installEventFilter(this);
  Grid->setMenuItems({
      {QStringLiteral("&1. 고객정보로 이동 - 고객번호가 있는 고객에 한하여 상세정보로 이동합니다"),
       [this] { GotoCustomer(); }},
      {QStringLiteral("&3. 개별문자 - 문자메세지(SMS)를 현재 위치의 한명에게만 전송합니다."), [this] { SendOneSMS(); }},
      {QStringLiteral("&4. 단체문자 - 문자메세지(SMS)를 화면상의 전체를 대상으로 전송합니다."),
       [this] { SendAllSMS(); }},
      {QStringLiteral("&5. 일괄삭제 - 상담일자를 지정하여 일괄삭제를 합니다"), [this] { BulkDelete(); }},
      {QStringLiteral("&6. SRP350 - 현재위치의 상담내역을 영수증프린터(SRP-350)로 출력합니다"),
       [this] { PrintReceipt(); }},
      {QStringLiteral("&7. 엑셀저장하기 - 외부 엑셀파일로 저장합니다"), [this] { ExportExcel(); }},
      {QStringLiteral("&8. 엑셀가져오기 - 외부 엑셀파일을 불러옵니다"), [this] { ImportExcel(); }},
  });
  const QList<QAction*> items = Grid->PopupMenu->actions();
  // These positions refer to the menu list above: 3 is bulk delete, 4 receipt, 5 Excel export, 6
  // Excel import. EnterFrontBrowseMode() gives rights to m_editLocked in the same order, so a new
  // menu item means adjusting both places.
  if (items.size() >= 7) {
    items[0]->setShortcut(QKeySequence(Qt::Key_F7));
    m_editLocked = {items[3], items[4], items[5], items[6]};
  }
  top->addWidget(Grid, 1);
  connect(Grid, &TListGrid::recordChanged, this, [this] {
    // While editing, a record change must not overwrite what the user has typed.
    if (m_browse) ShowFrontRecord();
  });
  // Going through the button applies the same rights and state as a click on it.
  connect(Grid, &QAbstractItemView::doubleClicked, this, [this] { xPressIfEnabled(SpeedButtonRep); });

  GroupBoxInput = new QGroupBox(kKvFrontBrowse, this);
  GroupBoxInput->setObjectName(QStringLiteral("GroupBoxInput"));
  auto* g = new QGridLayout(GroupBoxInput);
  g->setVerticalSpacing(3);
  auto label = [this](const QString& text, int field) {
    // A leading "*" marks a field with a pick list or calendar. The star and the blanks are
    // stripped for m_titles, so "*처 리 자" is kept as "처리자" under KVFRONT09.
    const bool pick = text.startsWith(QLatin1Char('*'));
    m_titles.emplace_back(kvFrontFieldName(field), QString(text).remove(QLatin1Char('*')).remove(QLatin1Char(' ')));
    QLabel* l =
        xFieldLabel(this, QStringLiteral("LabelKVFront%1").arg(field, 2, 10, QLatin1Char('0')), text, pick, this);
    // eventFilter() reads this property to learn which field a clicked label belongs to.
    if (pick) l->setProperty("pickField", field);
    return l;
  };
  auto makeEdit = [this](int n) {
    // Fields 1 and 7 take a date, 2 and 8 a time; the rest are free text.
    const QString format = n == 1 || n == 7   ? QStringLiteral("9999.99.99")
                           : n == 2 || n == 8 ? QStringLiteral("99:99")
                                              : QString();
    TxEdit* e =
        xFieldEdit(this, QStringLiteral("xEditKVFront%1").arg(n, 2, 10, QLatin1Char('0')), widthOf(n), format, this);
    // The customer number is not typed; it arrives with a loaded entry, the caller's data or
    // GuestSearch().
    if (n == 10) e->setReadOnly(true);
    m_edits.insert(n, e);
    return e;
  };
  LabelGuest = label(QStringLiteral(" 고객정보"), 4);
  LabelGuest->removeEventFilter(this);
  LabelGuest->installEventFilter(this);
  // The text starts with a blank instead of "*", so label() set no pick field. It is set here
  // regardless, because the search may become available later through takeHandOffs(); until then
  // GuestSearch() returns at once.
  LabelGuest->setProperty("pickField", 4);
  LabelGuest->setCursor(Qt::ArrowCursor);
  int r = 0;
  g->addWidget(label(QStringLiteral("*상담일시"), 1), r, 0);
  {
    auto* h = new QHBoxLayout;
    h->addWidget(makeEdit(1));
    h->addWidget(makeEdit(2));
    g->addLayout(h, r, 1);
  }
  g->addWidget(label(QStringLiteral("상 담 자"), 3), r, 2);
  g->addWidget(makeEdit(3), r++, 3);
  g->addWidget(LabelGuest, r, 0);
  g->addWidget(makeEdit(4), r, 1);
  g->addWidget(label(QStringLiteral("고객번호"), 10), r, 2);
  g->addWidget(makeEdit(10), r++, 3);
  g->addWidget(label(QStringLiteral("전화번호"), 5), r, 0);
  g->addWidget(makeEdit(5), r, 1);
  g->addWidget(label(QStringLiteral("휴대폰번호"), 12), r, 2);
  g->addWidget(makeEdit(12), r++, 3);
  g->addWidget(label(QStringLiteral("*상담제목"), 6), r, 0);
  g->addWidget(makeEdit(6), r++, 1, 1, 3);
  g->addWidget(label(QStringLiteral("*처리일시"), 7), r, 0);
  {
    auto* h = new QHBoxLayout;
    h->addWidget(makeEdit(7));
    h->addWidget(makeEdit(8));
    g->addLayout(h, r, 1);
  }
  g->addWidget(label(QStringLiteral("*처 리 자"), 9), r, 2);
  g->addWidget(makeEdit(9), r++, 3);
  // Field 12 is the mobile number, so the five remarks skip it: "기타사항2" is KVFRONT13.
  const int others[5] = {11, 13, 14, 15, 16};
  for (int i = 0; i < 5; ++i) {
    g->addWidget(label(QStringLiteral("*기타사항%1").arg(i + 1), others[i]), r, 0);
    g->addWidget(makeEdit(others[i]), r++, 1, 1, 3);
  }
  CheckBox77 = new QCheckBox(QStringLiteral("상담완료된 자료입니다"), this);
  CheckBox77->setObjectName(QStringLiteral("CheckBox77"));
  g->addWidget(CheckBox77, r++, 1);
  Memo88 = new QPlainTextEdit(this);
  Memo88->setObjectName(QStringLiteral("Memo88"));
  auto* memoBox = new QVBoxLayout;
  memoBox->addWidget(new QLabel(QStringLiteral("참고사항"), this));
  memoBox->addWidget(Memo88, 1);
  auto* body = new QHBoxLayout;
  body->addWidget(GroupBoxInput, 3);
  body->addLayout(memoBox, 2);
  top->addLayout(body);

  auto* buttons = new QHBoxLayout;
  SpeedButtonAdd = xDialogButton(this, QStringLiteral("신규[F2]"), QString(), "SpeedButtonAdd");
  SpeedButtonRep = xDialogButton(this, QStringLiteral("수정[F3]"), QString(), "SpeedButtonRep");
  SpeedButtonDel = xDialogButton(this, QStringLiteral("삭제[F4]"), QString(), "SpeedButtonDel");
  SpeedButtonFnd = xDialogButton(this, QStringLiteral("검색[F5]"), QString(), "SpeedButtonFnd");
  SpeedButtonSrt = xDialogButton(this, QStringLiteral("정렬[F6]"), QString(), "SpeedButtonSrt");
  SpeedButtonPrt = xDialogButton(this, QStringLiteral("보고서[F9]"), QString(), "SpeedButtonPrt");
  SpeedButtonSco = xDialogButton(this, QStringLiteral("다중선택[F11]"), QString(), "SpeedButtonSco");
  SpeedButtonSet = xDialogButton(this, QStringLiteral("환경설정"), QString(), "SpeedButtonSet");
  BitBtnSaveOK = xDialogButton(this, QStringLiteral("저장[F12]"), QString(), "BitBtnSaveOK");
  BitBtnSaveCancel = xDialogButton(this, QStringLiteral("취소/닫기[Esc]"), QString(), "BitBtnSaveCancel");
  for (QPushButton* b : {SpeedButtonAdd, SpeedButtonRep, SpeedButtonDel, SpeedButtonFnd, SpeedButtonSrt, SpeedButtonPrt,
                         SpeedButtonSco, SpeedButtonSet, BitBtnSaveOK, BitBtnSaveCancel})
    buttons->addWidget(b);
  top->addLayout(buttons);

  connect(SpeedButtonAdd, &QPushButton::clicked, this, [this] {
    // SaveFrontEntry() compares this title with kKvFrontNew to choose between appending and
    // changing, so it must be set before a save can happen.
    GroupBoxInput->setTitle(kKvFrontNew);
    NewFrontEntry();
    EnterFrontEditMode();
  });
  connect(SpeedButtonRep, &QPushButton::clicked, this, [this] {
    if (!m_front.active() || m_front.table().eof()) return;
    // Remembers the row as it is now; the save compares against it to notice that another PC
    // changed or deleted the entry meanwhile.
    LoadFrontEntry();
    GroupBoxInput->setTitle(kKvFrontChange);
    EnterFrontEditMode();
  });
  connect(SpeedButtonDel, &QPushButton::clicked, this, [this] { DeleteCurrent(); });
  connect(SpeedButtonFnd, &QPushButton::clicked, this, [this] { QuickSearch(); });
  connect(SpeedButtonSrt, &QPushButton::clicked, this, [this] { Sort(); });
  connect(SpeedButtonPrt, &QPushButton::clicked, this, [this] { PrintReport(); });
  connect(SpeedButtonSco, &QPushButton::clicked, this, [this] { MultiSelect(); });
  connect(SpeedButtonSet, &QPushButton::clicked, this, [this] { Settings(); });
  connect(BitBtnSaveOK, &QPushButton::clicked, this, [this] {
    // A refused save stays in edit mode with the typed text intact.
    if (!SaveFrontEntry()) return;
    EnterFrontBrowseMode();
    ShowFrontRecord();
  });
  connect(BitBtnSaveCancel, &QPushButton::clicked, this, [this] {
    // The button has two meanings: while editing it drops the changes and shows the stored row
    // again, while browsing it closes the window.
    if (m_browse) {
      close();
      return;
    }
    GroupBoxInput->setTitle(kKvFrontBrowse);
    ShowFrontRecord();
    EnterFrontBrowseMode();
  });
  connect(SpeedButton77ALL, &QPushButton::clicked, this, [this] { StatusAll(); });
  connect(SpeedButton77NOT, &QPushButton::clicked, this, [this] { StatusOpen(); });
  connect(SpeedButton77YES, &QPushButton::clicked, this, [this] { StatusDone(); });
  connect(SpeedButton10Sam, &QPushButton::clicked, this, [this] { SameCustomer(); });
  connect(SpeedButton05Sam, &QPushButton::clicked, this, [this] { SameTelephone(); });
  connect(SpeedButtonClock, &QPushButton::clicked, this, [this] { ClockClick(); });
  resize(1022, 720);
}

// ---- show and close ------------------------------------------------------------------

void TFormKVFront::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Spontaneous show events come from the window system, for instance on restoring a minimised
  // window; the table is already open then and must not be opened anew.
  if (e->spontaneous()) return;
  xApplyFormColor(this);
  try {
    xCloseQuietly({&m_front});
    OpenKVFRONT(xServerPath(), m_front, false);
    int tag = xStrToInt(xReadString(kKvFrontKey, QStringLiteral("SORT"), QStringLiteral("1")));
    // A remembered tag may not exist in the file: with 4 tags a stored 7 falls back to 1.
    if (tag < 1 || tag > m_front.tagNames().size()) tag = 1;
    m_front.setOrder(tag);
    // Needs the open table, since it takes the record count that the timer later compares with.
    m_log->Begin();
    m_front.table().goBottom();
  } catch (const std::exception& error) {
    // After a failed open the table is closed again, so the active() tests below leave the window
    // visible but without data.
    xCloseQuietly({&m_front});
    xEngineErrorMessage(error);
  }
  Grid->setDataSet(m_front.active() ? &m_front : nullptr, columns());
  const QString status = xReadString(kKvFrontKey, QStringLiteral("FRONT77"), QStringLiteral("ALL"));
  if (m_front.active()) {
    // Anything stored other than "ALL" and "YES" selects the open entries.
    if (status == QStringLiteral("ALL"))
      StatusAll();
    else if (status == QStringLiteral("YES"))
      StatusDone();
    else
      StatusOpen();
  }
  GroupBoxInput->setTitle(kKvFrontBrowse);
  // Repeated now that the table may be open, so that the buttons follow the user's rights.
  EnterFrontBrowseMode();
  Grid->loadLayout();
  xReadPosition(this, kKvFrontKey, 90, 180);
  ColourFrontColumns();
  m_consultant = xReadString(kKvFrontKey, QStringLiteral("Name"), QString()).trimmed();
  const bool search = bool(m_handOffs.openOrderWindow);
  LabelGuest->setText(search ? QStringLiteral("*고객정보") : QStringLiteral(" 고객정보"));
  LabelGuest->setCursor(search ? Qt::PointingHandCursor : Qt::ArrowCursor);
  const QDateTime now = xNow();
  // Qt numbers Monday 1 to Sunday 7; modulo 7 puts Sunday at index 0, the first character of this
  // string.
  static const QString days = QStringLiteral("일월화수목금토");
  // The date part is built once per show; the timer appends only the time to it.
  m_clockPrefix = QStringLiteral("【 ") + xDateToStr(now.date()) + QLatin1Char('/') +
                  days.at(now.date().dayOfWeek() % 7) + QStringLiteral(" 】 ");
  ReadFrontSettings();
  ShowFrontRecord();
  SpeedButtonClock->setText(m_clockPrefix + now.toString(QStringLiteral("HH:mm:ss")));
  TimerFront->start();
}

void TFormKVFront::closeEvent(QCloseEvent* e) {
  // If the table never opened, the remembered sort, layout and status are left as they were.
  if (m_front.active()) {
    TimerFront->stop();
    xWriteString(kKvFrontKey, QStringLiteral("SORT"), QString::number(m_front.order()));
    Grid->saveLayout();
    // The grid has to let go of the data set before it is closed on the next line.
    Grid->setDataSet(nullptr, columns());
    xCloseQuietly({&m_front});
    xWriteString(kKvFrontKey, QStringLiteral("Name"), m_consultant);
    xWritePosition(this, kKvFrontKey, y(), x());
    xWriteString(kKvFrontKey, QStringLiteral("FRONT77"),
                 SpeedButton77ALL->isChecked()   ? QStringLiteral("ALL")
                 : SpeedButton77YES->isChecked() ? QStringLiteral("YES")
                                                 : QStringLiteral("NOT"));
  }
  xEnsureLogFolder();
  // Stored unchecked even when the table was not open; xFrontWindowWidth() brings it into
  // 1022..1154 on reading, so 1300 comes back as 1154.
  xIniWrite(frontIni(), QStringLiteral("KVFRONT"), QStringLiteral("WIDTH"), QString::number(width()));
  QWidget::closeEvent(e);
}

void TFormKVFront::ReadFrontSettings() {
  // Kept for PrintReport(), which hands it to the report; Settings() calls this method again so
  // that a changed layout takes effect at once.
  m_rform = xIniRead(frontIni(), QStringLiteral("KVFRONT"), QStringLiteral("RFORM"), QStringLiteral("1"));
  resize(xFrontWindowWidth(
             xIniRead(frontIni(), QStringLiteral("KVFRONT"), QStringLiteral("WIDTH"), QStringLiteral("1022"))),
         height());
}

// ---- states --------------------------------------------------------------------------

QString TFormKVFront::stateCaption() const { return GroupBoxInput->title(); }

void TFormKVFront::setEditsColour(bool white) {
  const QString style = white ? QStringLiteral("background: white") : QStringLiteral("background: #EBEBEB");
  for (TxEdit* e : m_edits) e->setStyleSheet(style);
}

void TFormKVFront::EnterFrontEditMode() {
  m_browse = false;
  // A tick could go to the last row, and the save writes to the current row, so the timer must not
  // run during an edit.
  TimerFront->stop();
  Memo88->setReadOnly(false);
  Memo88->setStyleSheet(QStringLiteral("background: blue; color: white"));
  // With the grid and the navigation buttons disabled the user cannot leave the row that is being
  // edited.
  Grid->setEnabled(false);
  for (QPushButton* b : NavButtons) b->setEnabled(false);
  for (QPushButton* b : {SpeedButtonAdd, SpeedButtonRep, SpeedButtonDel, SpeedButtonFnd, SpeedButtonSrt, SpeedButtonPrt,
                         SpeedButtonSco, SpeedButtonSet})
    b->setEnabled(false);
  for (QAction* a : m_editLocked) a->setEnabled(false);
  setEditsColour(true);
  GroupBoxInput->setEnabled(true);
  Memo88->setEnabled(true);
  BitBtnSaveOK->setEnabled(true);
  m_edits.value(1)->setFocus();
  m_edits.value(1)->selectAll();
}

void TFormKVFront::EnterFrontBrowseMode() {
  m_browse = true;
  // The constructor also comes through here with no table open, and then there is nothing to
  // watch.
  if (m_front.active()) TimerFront->start();
  GroupBoxInput->setTitle(kKvFrontBrowse);
  Memo88->setReadOnly(true);
  Memo88->setStyleSheet(QStringLiteral("color: blue"));
  Grid->setEnabled(true);
  Grid->viewport()->update();
  const bool open = m_front.active();
  for (QPushButton* b : NavButtons) b->setEnabled(open);
  // Each button needs an open table and the matching right of the user; the menu actions below
  // follow the same rule.
  SpeedButtonAdd->setEnabled(open && xCanAdd());
  SpeedButtonRep->setEnabled(open && xCanRep());
  SpeedButtonDel->setEnabled(open && xCanDel());
  for (QPushButton* b : {SpeedButtonFnd, SpeedButtonSrt, SpeedButtonSco}) b->setEnabled(open);
  SpeedButtonSet->setEnabled(true);
  SpeedButtonPrt->setEnabled(open && xCanPrt());
  // The list stays empty if the menu had fewer than seven items, so the indexes are used only when
  // all four actions were found.
  if (m_editLocked.size() == 4) {
    m_editLocked[0]->setEnabled(open && xCanDel());
    m_editLocked[1]->setEnabled(open && xCanPrt());
    m_editLocked[2]->setEnabled(open && xCanPrt());
    m_editLocked[3]->setEnabled(open && xCanRep());
  }
  setEditsColour(false);
  GroupBoxInput->setEnabled(false);
  BitBtnSaveOK->setEnabled(false);
  Grid->setFocus();
}

FrontEntry TFormKVFront::readEdits() const {
  FrontEntry e;
  // The map's keys are field numbers, so an edit added through makeEdit() is read and shown
  // without further code here.
  for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it) e.set(kvFrontFieldName(it.key()), it.value()->text());
  e.completed = CheckBox77->isChecked();
  e.memo = Memo88->toPlainText();
  return e;
}

void TFormKVFront::showEntry(const FrontEntry& e) {
  // A field the entry does not hold gives an empty text, so showing a default FrontEntry clears
  // the form.
  for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it) it.value()->setText(e.value(kvFrontFieldName(it.key())));
  CheckBox77->setChecked(e.completed);
  Memo88->setPlainText(e.memo);
}

void TFormKVFront::NewFrontEntry() { showEntry(xNewFrontEntry(m_consultant, m_caller)); }

bool TFormKVFront::SaveFrontEntry() {
  if (!m_front.active()) return false;
  // Taken before the store call, whose reload callback may overwrite the edits.
  const FrontEntry entry = readEdits();
  // An entry another PC deleted or changed: the loaded record's answer;
  // the typed entry stays unless the clerk loads it again.
  if (!xStoreLoadedEntry(
          m_loaded, m_front, stateCaption() == kKvFrontNew,
          [&](bool append, QString& refusal) { return xSaveFrontEntry(m_front, entry, append, refusal, &m_loaded); },
          [this] {
            // Runs when the clerk chooses to load the entry again: first a fresh snapshot for the
            // next comparison, then the row on screen.
            LoadFrontEntry();
            ShowFrontRecord();
          },
          [this] { GroupBoxInput->setTitle(kKvFrontNew); }))
    return false;
  // Proposed as consultant in the next new entry and stored when the window closes.
  m_consultant = m_edits.value(3)->text().trimmed();
  // The record just appended is our own; without this the next tick would take it for another PC's
  // and jump to the last row.
  m_log->setKnownCount(m_front.table().recCount());
  // The form is still in edit mode here, so refreshGrid() leaves the edits alone; the save
  // button's handler shows the row after switching to browse mode.
  refreshGrid();
  return true;
}

void TFormKVFront::LoadFrontEntry() {
  // m_titles covers only fields with a label of their own. The two times, the completed mark and
  // the memo are added so that they have names too.
  xLoadedRecord::Titles titles = m_titles;
  titles.emplace_back(QStringLiteral("KVFRONT02"), QStringLiteral("상담일시"));
  titles.emplace_back(QStringLiteral("KVFRONT08"), QStringLiteral("처리일시"));
  titles.emplace_back(QStringLiteral("KVFRONT77"), QStringLiteral("상담완료"));
  titles.emplace_back(QStringLiteral("KVFRONT88"), QStringLiteral("참고사항"));
  // The entry is identified to the user by its date and time.
  m_loaded.load(m_front,
                QStringLiteral("상담내역 ") + xTrim(m_front.fieldText(QStringLiteral("KVFRONT01"))) + QLatin1Char(' ') +
                    xTrim(m_front.fieldText(QStringLiteral("KVFRONT02"))),
                titles);
}

void TFormKVFront::ShowFrontRecord() {
  ShowFrontPosition();
  // Stays empty when there is no current row, and showEntry() then clears the form.
  FrontEntry e;
  if (m_front.active() && !m_front.table().eof()) {
    // Only these free texts lose their padding. Dates, times, both telephone numbers and the
    // customer number are shown exactly as stored.
    static const QList<int> trimmed = {3, 4, 6, 9, 11, 13, 14, 15, 16};
    for (int n = 1; n <= 16; ++n) {
      const QString v = m_front.fieldText(kvFrontFieldName(n));
      e.set(kvFrontFieldName(n), trimmed.contains(n) ? v.trimmed() : v);
    }
    e.completed = m_front.fieldText(QStringLiteral("KVFRONT77")) == QStringLiteral("완료");
    e.memo = xFrontMemo(m_front);
  }
  showEntry(e);
}

void TFormKVFront::ShowFrontPosition() {
  if (!m_front.active()) {
    LabelPosition->setText(QStringLiteral("0 / 0"));
    return;
  }
  LabelPosition->setText(m_log->PositionText(Grid->tableModel()->currentRow()));
}

void TFormKVFront::ColourFrontColumns() { Grid->CurrentSort(); }

void TFormKVFront::refreshGrid() {
  Grid->refresh();
  ColourFrontColumns();
  // In edit mode the grid may be redrawn, but the edits hold unsaved input.
  if (m_browse) ShowFrontRecord();
}

// ---- delete --------------------------------------------------------------------------

void TFormKVFront::DeleteCurrent() {
  // A disabled button means no right, no table or an edit in progress, so the button's state
  // serves as the test here and in the other button methods.
  if (!SpeedButtonDel->isEnabled()) return;
  xDeleteCurrentRow(m_front, QStringLiteral("확실히 삭제하겠습니까 ?"));
  refreshGrid();
}

// ---- filters -------------------------------------------------------------------------

void TFormKVFront::pressStatus(QPushButton* b) {
  // The buttons are checkable and toggle themselves when clicked; setting all five leaves just one
  // pressed, even if the user clicked the one already down. setChecked() does not emit clicked, so
  // no filter runs a second time.
  for (QPushButton* x : {SpeedButton77ALL, SpeedButton77NOT, SpeedButton77YES, SpeedButton10Sam, SpeedButton05Sam})
    x->setChecked(x == b);
}

void TFormKVFront::StatusAll() {
  if (!m_front.active()) return;
  // The log moves to the last row of the selection, so the refresh that follows shows that entry.
  m_log->ApplyStatus(FrontLog::Status::All);
  pressStatus(SpeedButton77ALL);
  refreshGrid();
}

void TFormKVFront::StatusOpen() {
  if (!m_front.active()) return;
  m_log->ApplyStatus(FrontLog::Status::Open);
  pressStatus(SpeedButton77NOT);
  refreshGrid();
}

void TFormKVFront::StatusDone() {
  if (!m_front.active()) return;
  m_log->ApplyStatus(FrontLog::Status::Done);
  pressStatus(SpeedButton77YES);
  refreshGrid();
}

void TFormKVFront::SameCustomer() {
  if (!m_front.active()) return;
  QString message;
  // FrontLog may install a filter, find too little and return to all rows; painting is held back
  // so that the steps do not flicker.
  Grid->setUpdatesEnabled(false);
  const bool found = m_log->SameCustomer(m_edits.value(10)->text(), message);
  Grid->setUpdatesEnabled(true);
  // When nothing was found the log has already returned to all rows, and the buttons must say the
  // same.
  pressStatus(found ? SpeedButton10Sam : SpeedButton77ALL);
  refreshGrid();
  // Shown last, so that the restored rows are already visible behind the message.
  if (!found) xMessage(message);
}

void TFormKVFront::SameTelephone() {
  if (!m_front.active()) return;
  QString message;
  Grid->setUpdatesEnabled(false);
  const bool found = m_log->SameTelephone(m_edits.value(5)->text(), m_edits.value(12)->text(), message);
  Grid->setUpdatesEnabled(true);
  pressStatus(found ? SpeedButton10Sam : SpeedButton77ALL);
  refreshGrid();
  if (!found) xMessage(message);
}

void TFormKVFront::QuickSearch() {
  if (!SpeedButtonFnd->isEnabled()) return;
  // The same-customer selection is not part of storedFilter(), so the log goes back to all rows
  // before the search dialog receives count and filter.
  if (SpeedButton10Sam->isChecked()) StatusAll();
  TFormKVFrontSeek seek(m_log->storedCount(), m_log->storedFilter(), this);
  // Record number 0 means that nothing was chosen, and the current row stays.
  if (seek.exec() == QDialog::Accepted && seek.ChosenRecNo > 0) m_front.table().goTo(seek.ChosenRecNo);
  refreshGrid();
}

void TFormKVFront::MultiSelect() {
  if (!SpeedButtonSco->isEnabled()) return;
  TFormKVFrontScope scope(this);
  if (scope.exec() != QDialog::Accepted) return;
  // Clears the area the dialog covered before the scan keeps the window busy.
  repaint();
  int count = 0;
  {
    // The block ends before the result message, so the wait cursor is gone by then.
    xWaitCursor wait;
    pressStatus(SpeedButton77ALL);
    Grid->setUpdatesEnabled(false);
    try {
      count = m_log->ApplyScope(scope.Scope.Filter(m_front.table()));
    } catch (const std::exception& error) {
      // Updates have to be switched on again on this path too, or the grid would stay frozen.
      Grid->setUpdatesEnabled(true);
      xEngineErrorMessage(error);
      // The failure may have left a half-applied selection; this brings filter, buttons and grid
      // back into agreement.
      StatusAll();
      return;
    }
    Grid->setUpdatesEnabled(true);
    refreshGrid();
  }
  xMessage(
      QStringLiteral("전체 %1개중에\r\r%2개의 자료가 선택되었습니다.\r").arg(m_front.table().recCount()).arg(count));
  Grid->setFocus();
}

void TFormKVFront::BulkDelete() {
  // Reached from the menu and not from a button, so table, mode and right are tested here.
  if (!m_front.active() || !m_browse || !xCanDel()) return;
  TFormKVFrontComp comp(&m_front, this);
  comp.exec();
  refreshGrid();
}

void TFormKVFront::Sort() {
  if (!SpeedButtonSrt->isEnabled()) return;
  TFormKVFrontSort sort(&m_front, this);
  sort.exec();
  refreshGrid();
}

void TFormKVFront::Settings() {
  TFormKVFrontSet set(this);
  if (set.exec() == QDialog::Accepted) ReadFrontSettings();
}

// ---- Excel, prints, SMS, customer ----------------------------------------------------

void TFormKVFront::ExportExcel() {
  if (!m_front.active() || !m_browse || !xCanPrt()) return;
  TFormDBF2Excel f(this);
  f.SourceKind = QStringLiteral("DBF");
  f.ExportName = QStringLiteral("KVFront");
  // The dialog works on this window's own table rather than a copy, hence the refresh after
  // exec().
  f.SourceTable = &m_front.table();
  static const char* const pairs[][2] = {
      {"KVFRONT01", "상담일자"},  {"KVFRONT02", "상담시간"},  {"KVFRONT03", "상 담 자"},  {"KVFRONT10", "고객번호"},
      {"KVFRONT04", "고객정보"},  {"KVFRONT05", "전화번호"},  {"KVFRONT12", "휴 대 폰"},  {"KVFRONT06", "상담제목"},
      {"KVFRONT11", "기타사항1"}, {"KVFRONT13", "기타사항2"}, {"KVFRONT14", "기타사항3"}, {"KVFRONT15", "기타사항4"},
      {"KVFRONT16", "기타사항5"}, {"KVFRONT07", "처리일자"},  {"KVFRONT08", "처리시간"},  {"KVFRONT09", "처 리 자"},
      {"KVFRONT77", "구분"},      {"KVFRONT88", "상담내용"}};
  for (const auto& p : pairs) f.FieldList.push_back({QString::fromLatin1(p[0]), QString::fromUtf8(p[1])});
  f.exec();
  refreshGrid();
}

void TFormKVFront::ImportExcel() {
  // Importing changes the log, so it asks for the right to change, while the export asks for the
  // right to print.
  if (!m_front.active() || !m_browse || !xCanRep()) return;
  TKVFrontImport imp;
  imp.Table = &m_front;
  Grid->setUpdatesEnabled(false);
  try {
    imp.ImportFrontExcel(this);
  } catch (const std::exception& error) {
    // The error is reported and swallowed, so the lines below run in either case and the grid is
    // never left frozen.
    xEngineErrorMessage(error);
  }
  Grid->setUpdatesEnabled(true);
  refreshGrid();
}

void TFormKVFront::PrintReport() {
  if (!SpeedButtonPrt->isEnabled()) return;
  TKVPrt3F p;
  p.Table = &m_front;
  // The layout number last read by ReadFrontSettings().
  p.RForm = m_rform;
  p.Execute(QStringLiteral("상담관리대장"), this);
  refreshGrid();
}

void TFormKVFront::PrintReceipt() {
  if (!m_front.active() || !m_browse || !xCanPrt()) return;
  TKVPrt3L p;
  p.Table = &m_front;
  p.Execute(QStringLiteral("라벨출력"), this);
  refreshGrid();
}

void TFormKVFront::GotoCustomer() {
  if (!m_handOffs.openOrderWindow || !m_front.active() || m_front.table().eof()) return;
  const QString no = m_front.fieldText(QStringLiteral("KVFRONT10"));
  // Trimming serves only this test; the number is passed on with its padding.
  if (no.trimmed().isEmpty()) return;
  m_handOffs.openOrderWindow(this, QString(), no, QString(), QString(), QString());
}

void TFormKVFront::SendOneSMS() {
  if (!m_front.active() || m_front.table().eof()) return;
  TxSMS sms;
  sms.Mode = QStringLiteral("P");
  sms.Table = &m_front;
  // In mode "P" name and phone are the values of the current row, whereas SendAllSMS() uses mode
  // "A" and passes field names for the rows of the table.
  sms.Name = m_front.fieldText(QStringLiteral("KVFRONT04"));
  sms.Phone = m_front.fieldText(QStringLiteral("KVFRONT12"));
  sms.Send(this);
}

void TFormKVFront::SendAllSMS() {
  if (!m_front.active()) return;
  TxSMS sms;
  sms.Mode = QStringLiteral("A");
  sms.Table = &m_front;
  sms.Name = QStringLiteral("KVFRONT04");
  sms.Phone = QStringLiteral("KVFRONT12");
  sms.Send(this);
  refreshGrid();
}

void TFormKVFront::GuestSearch() {
  if (!m_handOffs.openOrderWindow || m_browse) return;
  TGuestSeekResult chosen;
  // A cancelled search leaves all the edits as they were.
  if (!SeekGuestQuick(0, QString(), chosen, this)) return;
  m_edits.value(4)->setText(chosen.Name.trimmed());
  // The one place where picking a customer fills the read-only number; it is set untrimmed, unlike
  // the texts around it.
  m_edits.value(10)->setText(chosen.CustomerNo);
  m_edits.value(5)->setText(chosen.Tel.trimmed());
  m_edits.value(12)->setText(chosen.Mobile.trimmed());
  m_edits.value(5)->setFocus();
}

void TFormKVFront::pickFor(int field) {
  // Labels can still be clicked while browsing, and a pick must not change the edits then.
  if (m_browse) return;
  if (field == 4) {
    GuestSearch();
    return;
  }
  if (field == 1 || field == 7) {
    QString date = m_edits.value(field)->text();
    // `date` goes in as the current text and comes back as the chosen one; the edit is left alone
    // when nothing was selected.
    if (xCalendarSelect(date)) m_edits.value(field)->setText(date);
    return;
  }
  TxTable t;
  if (!t.SelectValue(kvFrontFieldName(field), this)) return;
  m_edits.value(field)->setText(t.Value);
  // Picking a handler stamps the handling date and time with now, replacing what was there. A
  // handler typed by hand sets them only when the date is empty, see eventFilter().
  if (field == 9) {
    const QDateTime now = xNow();
    m_edits.value(7)->setText(xDateToStr(now.date()));
    m_edits.value(8)->setText(now.toString(QStringLiteral("HH:mm")));
  }
}

// ---- timer ---------------------------------------------------------------------------

void TFormKVFront::TimerFrontTimer() {
  // 99 means the user stopped the clock; this also suspends the look for new records.
  if (m_timerTag == 99) return;
  SpeedButtonClock->setText(m_clockPrefix + xNow().toString(QStringLiteral("HH:mm:ss")));
  try {
    if (m_log->Tick()) refreshGrid();
  } catch (const std::exception&) {
    // a table another PC holds busy: the next tick tries again
  }
}

void TFormKVFront::ClockClick() {
  // The timer itself keeps running, so a second click resumes with the next tick.
  m_timerTag = m_timerTag == 99 ? 0 : 99;
  SpeedButtonClock->setStyleSheet(m_timerTag == 99 ? QStringLiteral("color: red") : QStringLiteral("color: black"));
}

void TFormKVFront::move(int how) {
  if (!m_front.active()) return;
  try {
    // 4 is the reread button; the smaller numbers go to xNavigate().
    if (how == 4)
      m_front.table().refresh();
    else
      xNavigate(m_front, how);
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  refreshGrid();
}

// ---- keys ----------------------------------------------------------------------------

bool TFormKVFront::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::MouseButtonRelease && watched->property("pickField").isValid()) {
    pickFor(watched->property("pickField").toInt());
    // The click is used up here, even when pickFor() declined it while browsing.
    return true;
  }
  auto* edit = qobject_cast<TxEdit*>(watched);
  if (edit && !m_browse) {
    // Gives 0 for an edit that is not in the map, which matches none of the field tests below.
    const int n = m_edits.key(edit, 0);
    if (e->type() == QEvent::FocusOut) {
      // Leaving the handler field with a name in it fills date and time, but a date already
      // entered is kept.
      if (n == 9 && !edit->text().trimmed().isEmpty() && emptyDate(m_edits.value(7)->text())) {
        const QDateTime now = xNow();
        m_edits.value(7)->setText(xDateToStr(now.date()));
        m_edits.value(8)->setText(now.toString(QStringLiteral("HH:mm")));
      }
      // Both telephone numbers are brought into their usual format as soon as the user leaves the
      // field.
      if (n == 5 || n == 12) edit->setText(xFormatTelNo(edit->text()));
    } else if (e->type() == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(e);
      const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
      const bool pickable = n == 1 || n == 7 || n == 4 || n == 6 || n == 9 || n == 11 || (n >= 13 && n <= 16);
      // An unfilled date edit still contains the mask's dots, so it needs emptyDate() rather than
      // a plain blank test.
      const bool blank = (n == 1 || n == 7) ? emptyDate(edit->text()) : edit->text().trimmed().isEmpty();
      // Enter opens the pick list only in an empty field; in a filled one it passes on as an
      // ordinary key. For field 4 this also needs the customer search, without which pickFor()
      // would do nothing and the key would be lost.
      if (enter && pickable && blank && (n != 4 || m_handOffs.openOrderWindow)) {
        pickFor(n);
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, e);
}

void TFormKVFront::keyPressEvent(QKeyEvent* e) {
  if (!xPressKeyButton(e, {{Qt::Key_F2, SpeedButtonAdd},
                           {Qt::Key_F3, SpeedButtonRep},
                           {Qt::Key_F4, SpeedButtonDel},
                           {Qt::Key_F5, SpeedButtonFnd},
                           {Qt::Key_F6, SpeedButtonSrt},
                           {Qt::Key_F9, SpeedButtonPrt},
                           {Qt::Key_F11, SpeedButtonSco},
                           {Qt::Key_F12, BitBtnSaveOK},
                           {Qt::Key_Escape, BitBtnSaveCancel}})) {
    // F7 has no button, so it is handled after the table of keys; in edit mode it goes to the base
    // class like any other unused key.
    if (e->key() == Qt::Key_F7 && m_browse) {
      GotoCustomer();
      return;
    }
    QWidget::keyPressEvent(e);
  }
}

#include "moc_uKVFront.cpp"
