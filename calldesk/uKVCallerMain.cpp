/*
 * Runs the call-log window: callers arrive from serial ports, a telephone control and phone lines,
 * go into the log and show in the grid, the notice panes and the caller windows.
 * StartCallerSources makes the recorder and connects the sources; rowAppended, rowUpdated and
 * notice bring the results back to the screen. A three-second timer asks the follower for further
 * log rows. User actions work on the current grid row and leave through the On... callbacks.
 * m_busy keeps row changes made by the code from counting as the user's, and TimerPause stops the
 * timer while an action runs.
 */
#include "uKVCallerMain.h"
#include "widgets/xActivation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <optional>

#include "CallLogViews.h"
#include "CallerText.h"
#include "excel/uDBF2Excel.h"
#include "session/xRights.h"
#include "uKVCallerAll.h"
#include "uKVCallerBig.h"
#include "uKVCallerSet.h"
#include "uKVCallerYN.h"
#include "uKVCallerComp.h"
#include "uKVCallerSum.h"
#include "settings/xSettings.h"
#include "shell/xHandOff.h"
#include "shell/xSMS.h"
#include "tables/uLibKV.h"
#include "text/xClock.h"
#include "text/xText.h"
#include "grids/xKeepRowInView.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xMessage.h"
#include "widgets/xHelpButton.h"
#include "widgets/xRowsApart.h"

namespace {

// A grid column as wide as its widest text, 4 pixels spare, 400 at most.
int fittedWidth(int contentWidth) { return std::min(contentWidth + 4, 400); }

// `action` is the key of m_buttons and the word the click handler in buildButtons compares; the
// other two texts are UTF-8 for the user.
struct ButtonDef {
  const char* action;
  const char* caption;
  const char* hint;
};

// Both button bars are built from this table, one with ten buttons to a row and one with five. A
// new entry also needs its branch in the click handler of buildButtons, otherwise its button does
// nothing.
const ButtonDef kButtons[] = {
    {"NewA", " 신규A[F2]", "신규고객(A)으로 새로 입력합니다."},
    {"NewB", " 신규B[F3]", "신규고객(B)으로 새로 입력합니다."},
    {"Front", " 상담[F4]", "수신내역을 상담관리에 등록합니다"},
    {"Info", " 정보[F5]", "발신자의 상세고객정보로 이동합니다"},
    {"Copy", " 복사[F6]", "현재 자료위치의 수신내역을 복사하여 고객정보로 이동합니다"},
    {"Sms", " 문자[F10]", "문자메시지(SMS)를 현재 위치의 한명에게만 전송합니다."},
    {"Label", " 라벨[F11]", "현재 자료위치의 수신내역을 프린터로 인쇄합니다"},
    {"Set", " 설정", "사용자 업무환경에 맞게끔 조정합니다."},
    {"Test", " 점검", "단말기가 정상적으로 동작하는지 테스트합니다."},
    {"Close", " 닫기", ""},
};

// The items are addressed by position, so "&3." is items.at(2) and "&a." is items.at(9). A new or
// moved line shifts the numbers used in the constructor, applyLayout, enableSms and
// ApplyLogRights.
const char* const kMenuItems[] = {
    "&1. 전화걸기 - 현재위치의 고객에게 전화를 겁니다 ( LG U+ 고객만 )",
    "&2. 알림중지 - 부재 시 알림이 서비스가 작동 중입니다",
    "&3. 전체보기 - 최근수신내역 이외에 전체수신내역을 확인합니다",
    "&4. 고객정보 재확인 - 등록 안된 곳에서 걸려온 전화번호의 고객정보를 다시 한번 확인합니다",
    "&5. 통화량집계 - 년간 수신내역을 집계내어 보여줍니다.",
    "&6. 자료삭제 - 현재 위치의 자료를 삭제합니다",
    "&7. 일괄삭제 - 기간을 지정하여 일괄삭제합니다",
    "&8. 크게보기 - 환경설정에서 최대한으로 크게보기를 테스트합니다",
    "&9. 자동닫기 - 다른 작업 중에 전화가 걸려오면 작업 중이던 창을 강제로 닫기 테스트합니다",
    "&a. 엑셀로 저장하기 - 화면에 보이는 자료를 엑셀파일로 저장합니다",
    "&b. 자료점검 - 구버전의 자료호환성문제를 점검합니다",
    "&c. 부재중확인 - QN OPEN API의 부재중전화를 확인합니다 ",
    "&d. 도 움 말 - 사용법을 간단하게 안내합니다",
};

QPlainTextEdit* noticePane(QWidget* parent) {
  auto* p = new QPlainTextEdit(parent);
  p->setReadOnly(true);
  QFont f = p->font();
  f.setPixelSize(16);
  p->setFont(f);
  QPalette pal = p->palette();
  pal.setColor(QPalette::Text, QColor(0, 0, 128));
  p->setPalette(pal);
  return p;
}

void setPaneColour(QPlainTextEdit* pane, const QColor& c) {
  QPalette pal = pane->palette();
  pal.setColor(QPalette::Text, c);
  pane->setPalette(pal);
}

// The call grid. A call appends a row at the end, and the table view then
// lays its items out anew and paints again every row it shows, though the
// rows above keep their places: here an append lays out only the scroll
// bars and paints the new rows' place (a scroll to the new row moves the
// pixels of the others); any other change of the model is laid out and
// painted whole as the table view does.
class CallGridView : public QTableView {
 public:
  explicit CallGridView(QWidget* parent) : QTableView(parent) {}

  // The signals just note what changed; doItemsLayout reads the notes when the view next lays
  // itself out.
  void setModel(QAbstractItemModel* model) override {
    QTableView::setModel(model);
    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent, int first, int last) {
      const bool atEnd = !parent.isValid() && last == this->model()->rowCount() - 1;
      // Appends that follow on from each other are joined: rows 10 to 10 and then 11 to 12 give 10
      // to 12. Rows that are not at the end, or a gap between two appends, call for the whole
      // layout.
      if (!atEnd || (m_appended && m_appended->second + 1 != first))
        m_wholeLayout = true;
      else
        m_appended = {m_appended ? m_appended->first : first, last};
    });
    const auto whole = [this] { m_wholeLayout = true; };
    connect(model, &QAbstractItemModel::modelReset, this, whole);
    connect(model, &QAbstractItemModel::layoutChanged, this, whole);
    connect(model, &QAbstractItemModel::rowsRemoved, this, whole);
    connect(model, &QAbstractItemModel::rowsMoved, this, whole);
    connect(model, &QAbstractItemModel::columnsInserted, this, whole);
    connect(model, &QAbstractItemModel::columnsRemoved, this, whole);
    connect(model, &QAbstractItemModel::columnsMoved, this, whole);
  }

  void doItemsLayout() override {
    // The notes are taken and cleared before a layout runs, so a change noted afterwards belongs
    // to the next one. Without a noted append the whole layout runs too.
    const std::optional<std::pair<int, int>> appended = m_wholeLayout ? std::nullopt : m_appended;
    m_appended = {};
    m_wholeLayout = false;
    if (!appended) {
      QTableView::doItemsLayout();
      return;
    }
    // At the end of the log the rows stand against the bottom edge; the
    // longer log moves them by what a scroll moves them: the pixels move
    // too, as a scroll moves them.
    const int offset = verticalHeader()->offset();
    updateGeometries();
    // An offset that grows from 400 to 420 gives dy = -20: the painted pixels move up by 20 and
    // need no new painting.
    if (const int dy = offset - verticalHeader()->offset()) viewport()->scroll(0, dy);
    // The strip to repaint reaches from the top of the first new row to the bottom of the last.
    const int top = rowViewportPosition(appended->first);
    const int bottom = rowViewportPosition(appended->second) + rowHeight(appended->second);
    viewport()->update(QRect(0, top, viewport()->width(), bottom - top));
  }

 private:
  std::optional<std::pair<int, int>> m_appended;
  bool m_wholeLayout = false;
};

// The timer pauses while an action works on the current row.
struct TimerPause {
  QTimer* timer;
  bool wasActive;
  // Pauses may nest: an inner one finds the timer already stopped, remembers that and leaves the
  // restart to the outer one.
  explicit TimerPause(QTimer* t) : timer(t), wasActive(t->isActive()) { timer->stop(); }
  ~TimerPause() {
    if (wasActive && timer) timer->start();
  }
};

}  // namespace

// Builds the window first and then reads the settings, since LoadCallerSettings works on the bars,
// panes and menu made above it. The sources are not opened here; that waits for
// StartCallerSources.
TFormKVCallerMain::TFormKVCallerMain(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("FormKVCallerMain"));
  setWindowTitle(QStringLiteral(" CID 수신내역"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);

  // Panes and the memo page.
  PanelMemo = new QFrame(this);
  auto* top = new QHBoxLayout(PanelMemo);
  top->setContentsMargins(0, 0, 0, 0);
  PageControl = new QStackedWidget(PanelMemo);
  MemoCID_L = noticePane(PageControl);
  PageControl->addWidget(MemoCID_L);
  auto* memoPage = new QWidget(PageControl);
  auto* memoLayout = new QGridLayout(memoPage);
  memoLayout->setContentsMargins(0, 0, 0, 0);
  LabelMemoName = new QLabel(QStringLiteral("고객명"), memoPage);
  MemoCall = new QPlainTextEdit(memoPage);
  MemoCall->setTabChangesFocus(false);
  ButtonMemoSave = new QPushButton(QStringLiteral("저장"), memoPage);
  ButtonMemoCancel = new QPushButton(QStringLiteral("취소"), memoPage);
  memoLayout->addWidget(LabelMemoName, 0, 0);
  memoLayout->addWidget(ButtonMemoSave, 0, 1);
  memoLayout->addWidget(ButtonMemoCancel, 0, 2);
  memoLayout->addWidget(MemoCall, 1, 0, 1, 3);
  PageControl->addWidget(memoPage);
  MemoCID_R = noticePane(PanelMemo);
  top->addWidget(PageControl, 1);
  top->addWidget(MemoCID_R, 1);
  layout->addWidget(PanelMemo);

  // Buttons.
  PanelButtonsOne = new QFrame(this);
  PanelButtonsTwo = new QFrame(this);
  buildButtons(PanelButtonsOne, 10);
  buildButtons(PanelButtonsTwo, 5);
  layout->addWidget(PanelButtonsOne);
  layout->addWidget(PanelButtonsTwo);

  // Grid.
  PanelGrid = new QFrame(this);
  auto* gridLayout = new QVBoxLayout(PanelGrid);
  gridLayout->setContentsMargins(0, 0, 0, 0);
  AdvStringGrid1 = new CallGridView(PanelGrid);
  Grid = new CallGridModel(AdvStringGrid1);
  AdvStringGrid1->setModel(Grid);
  xKeepCurrentRowInView(AdvStringGrid1);  // opens on the newest call
  AdvStringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  AdvStringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  AdvStringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  xRowsApart(AdvStringGrid1, 19);
  // Rows take the height set for the font; none is ever sized by its texts.
  AdvStringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  AdvStringGrid1->verticalHeader()->hide();
  AdvStringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
  gridLayout->addWidget(AdvStringGrid1);
  layout->addWidget(PanelGrid, 1);
  // After setModel, which gives the view a new selection model; a connection made earlier would
  // belong to the old one.
  connect(AdvStringGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& cur) { rowChanged(cur.row()); });
  connect(AdvStringGrid1, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { doubleClicked(i.row()); });

  // Grid menu: items 2 and d work here; the others belong to screens not built yet.
  PopupMenuGrid = new QMenu(this);
  for (const char* item : kMenuItems) {
    QAction* a = PopupMenuGrid->addAction(QString::fromUtf8(item));
    // Items start disabled; ApplyLogRights and enableSms switch on what the accounts and rights
    // allow, and the two test items are switched on below.
    a->setEnabled(false);
  }
  QList<QAction*> items = PopupMenuGrid->actions();
  connect(items.at(0), &QAction::triggered, this, [this] { OutgoingCall(); });
  connect(items.at(1), &QAction::triggered, this, [this] { AwaySmsTest(); });
  connect(items.at(11), &QAction::triggered, this, [this] { CheckMissed(); });
  connect(items.at(2), &QAction::triggered, this, [this] { ShowFullLog(); });
  connect(items.at(3), &QAction::triggered, this, [this] { RematchCalls(); });
  connect(items.at(4), &QAction::triggered, this, [this] { ShowYearStatistics(); });
  connect(items.at(5), &QAction::triggered, this, [this] { DeleteCall(); });
  connect(items.at(6), &QAction::triggered, this, [this] { DeleteCallRange(); });
  connect(items.at(7), &QAction::triggered, this, [this] { ShowBigForRow(); });
  connect(items.at(8), &QAction::triggered, this, [this] { ShowAutoCloseForRow(); });
  items.at(7)->setEnabled(true);
  items.at(8)->setEnabled(true);
  connect(items.at(9), &QAction::triggered, this, [this] { ExportGrid(); });
  connect(items.at(10), &QAction::triggered, this, [this] { RepairKeys(); });
  xHelpAction(items.at(12), [] { xOpenWebPage(QStringLiteral("u_cow108"), QStringLiteral("u")); });
  connect(AdvStringGrid1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenuGrid->popup(AdvStringGrid1->viewport()->mapToGlobal(p)); });

  connect(ButtonMemoSave, &QPushButton::clicked, this, [this] { saveMemo(); });
  connect(ButtonMemoCancel, &QPushButton::clicked, this, [this] { cancelMemo(); });
  MemoCall->installEventFilter(this);

  TimerNetwork = new QTimer(this);
  TimerNetwork->setInterval(3000);
  connect(TimerNetwork, &QTimer::timeout, this, [this] { TimerNetworkTimer(); });

  // Creation.
  xReadPosition(this, QStringLiteral("KVCaller7"), 170, 130);
  MemoCID_L->clear();
  MemoCID_R->clear();
  PageControl->setCurrentIndex(0);
  m_noticeColour = QColor(0, 0, 128);
  // Serial calls are dropped while there is no recorder, which is made in StartCallerSources.
  m_serial = std::make_unique<SerialCallerSource>(*this, [this](const CallerEvent& e) {
    if (m_recorder) m_recorder->RecordIncomingCall(e.port, e.line, QString(), e.dateTime, e.number, e.buff, QString());
  });
  LoadCallerSettings();
  InitCallGrid();
  // Made without a parent, so the destructor has to delete them.
  Big = new TFormKVCallerBig(nullptr);
  YN = new TFormKVCallerYN(nullptr);
  Big->CopyMemo = [this](const QString& text) { MemoCall->setPlainText(text); };
}

TFormKVCallerMain::~TFormKVCallerMain() {
  qApp->removeEventFilter(this);
  delete Big.data();
  delete YN.data();
  // The serial source was given this window as its sink, so it goes while the window's members
  // still exist.
  m_serial.reset();
}

// Fills one bar from kButtons. With five to a row the eighth entry, index 7, lands in row 1,
// column 2. The constructor calls this once per bar, so an action has two buttons in m_buttons,
// the first from PanelButtonsOne.
void TFormKVCallerMain::buildButtons(QFrame* bar, int perRow) {
  auto* grid = new QGridLayout(bar);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(1);
  int i = 0;
  for (const ButtonDef& d : kButtons) {
    auto* b = new QPushButton(QString::fromUtf8(d.caption), bar);
    b->setToolTip(QString::fromUtf8(d.hint));
    b->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(b, i / perRow, i % perRow);
    const QString action = QString::fromLatin1(d.action);
    m_buttons[action] << b;
    connect(b, &QPushButton::clicked, this, [this, action] {
      if (action == QLatin1String("NewA"))
        NewCallerA();
      else if (action == QLatin1String("NewB"))
        NewCallerB();
      else if (action == QLatin1String("Front"))
        Consultation();
      else if (action == QLatin1String("Info"))
        Information();
      else if (action == QLatin1String("Copy"))
        CopyCall();
      else if (action == QLatin1String("Sms"))
        SendSms();
      else if (action == QLatin1String("Label"))
        PrintLabel();
      else if (action == QLatin1String("Set"))
        OpenSettings();
      else if (action == QLatin1String("Test"))
        TestDevice();
      else if (action == QLatin1String("Close"))
        close();
    });
    ++i;
  }
}

QList<QPushButton*> TFormKVCallerMain::buttons(const QString& action) const { return m_buttons.value(action); }

// ---- settings and layout -----------------------------------------------------------

void TFormKVCallerMain::LoadCallerSettings() {
  m_settings = CallerSettings::load(CallerReader::CallLog);
  if (m_recorder) m_recorder->setSettings(m_settings);
  applyLayout();
}

// Sets bars, panes and captions from m_settings. A bar or memo panel with a height of 1 or less
// counts as switched off and is hidden. It also closes the memo's edit state, as it runs at
// creation and after a change of settings.
void TFormKVCallerMain::applyLayout() {
  const CallerWindowLayout l = xCallerWindowLayout(m_settings);
  PanelButtonsOne->setFixedHeight(l.oneRowBar);
  PanelButtonsTwo->setFixedHeight(l.twoRowBar);
  PanelButtonsOne->setVisible(l.oneRowBar > 1);
  PanelButtonsTwo->setVisible(l.twoRowBar > 1);
  PanelMemo->setFixedHeight(l.memoPanel);
  PanelMemo->setVisible(l.memoPanel > 1);
  PanelGrid->setMinimumHeight(l.gridPanel);
  resize(l.width, l.height);
  PageControl->setCurrentIndex(m_settings.flag(QStringLiteral("MEMON")) ? 1 : 0);
  const QString newA =
      xNewCallerCaption(m_settings.flag(QStringLiteral("CHKNA")), m_settings.text(QStringLiteral("FLDNA")),
                        QStringLiteral(" 신규A[F2]"), QStringLiteral("[F2]"));
  const QString newB =
      xNewCallerCaption(m_settings.flag(QStringLiteral("CHKNB")), m_settings.text(QStringLiteral("FLDNB")),
                        QStringLiteral(" 신규B[F3]"), QStringLiteral("[F3]"));
  for (QPushButton* b : m_buttons.value(QStringLiteral("NewA"))) b->setText(newA);
  for (QPushButton* b : m_buttons.value(QStringLiteral("NewB"))) b->setText(newB);
  QAction* item2 = PopupMenuGrid->actions().at(1);
  item2->setText(m_settings.flag(QStringLiteral("OKCALL"))
                     ? QStringLiteral("&2. 알림중지 - 부재시 알림이 서비스가 실행 상태입니다")
                     : QStringLiteral("&2. 알림중지 - 부재시 알림이 서비스가 중지 상태입니다"));
  enableSms();
  ApplyLogRights();
  ButtonMemoSave->setEnabled(false);
  ButtonMemoCancel->setEnabled(false);
  m_memoPending = false;
}

// ---- sources --------------------------------------------------------------------------

void TFormKVCallerMain::StartCallerSources(bool replay) {
  QCoreApplication::processEvents();
  // Made once, and only when the log table is set. A later start, such as the one from
  // OpenSettings, keeps the recorder; it got the new settings in LoadCallerSettings.
  if (LogTable && !m_recorder) {
    m_recorder = std::make_unique<CallRecorder>(
        *LogTable, m_settings,
        [this](const QString& n, const QString& mode, TCallerData& d) {
          // The callback is read when a lookup is needed, so the opener may set it after the
          // sources have started.
          if (OnLookupCaller) OnLookupCaller(n, mode, d);
        },
        this, m_keys);
  }
  // The recorder stands before the ports open, so a call that comes in at once has somewhere to
  // go.
  m_serial->OpenPorts(m_settings);
  startTelephony();
  if (replay) {
    InitCallGrid();
    LoadCallGrid();
    if (Grid->rowCount() > 0) {
      // The last row of the log is shown again as a notice, with the displayed number in place of
      // the received one.
      CallRow r = Grid->at(Grid->rowCount() - 1).row;
      r.number = r.shown;
      ShowCallNotice(QStringLiteral("D"), r);
    }
  }
}

void TFormKVCallerMain::OpenSettings() {
  TFormKVCallerSet set(this);
  if (set.exec() != QDialog::Accepted) return;
  // The new settings take effect at once: every port closes and the
  // sources start again without replaying the log.
  m_serial->CloseAllPorts();
  LoadCallerSettings();
  StartCallerSources(false);
}

void TFormKVCallerMain::StopCallerSources() {
  QCoreApplication::processEvents();
  m_serial->ClosePorts();
  if (m_accounts.qnUsed && m_qnLoggedIn && m_qn) {
    m_qn->Logout();
    m_qnLoggedIn = false;
  }
  if (m_accounts.lgUsed && m_lgLoggedIn) LogoutPhoneLines();
}

// ---- telephone services ----------------------------------------------------------------

void TFormKVCallerMain::startTelephony() {
  m_accounts = TPhoneAccounts::load();
  // The control is made again only when its link has changed. A new one is not logged in, whatever
  // the flag said, and needs its callbacks set anew.
  if (!m_qn || m_qnLinkUsed != m_accounts.qnLink) {
    m_qn = xMakeTelecomControl(m_accounts.qnLink);
    m_qnLinkUsed = m_accounts.qnLink;
    m_qnLoggedIn = false;
    m_qn->OnEventCID = [this](const QString& caller, const QString& callee, const QString& result, const QString& clSeq,
                              const QString&) {
      if (m_recorder)
        m_recorder->RecordIncomingCall(0, 0, callee, xNow().toString(QStringLiteral("yyyy.MM.dd HH:mm")), caller,
                                       xTelecomCallBuff(result), xTelecomKey(clSeq));
    };
    m_qn->OnEventSMS = [this](const QString& caller, const QString& callee, const QString& message,
                              const QString& slSeq) {
      if (m_recorder)
        m_recorder->RecordIncomingSms(callee, xNow().toString(QStringLiteral("yyyy.MM.dd HH:mm")), caller, message,
                                      xTelecomKey(slSeq));
    };
    m_qn->OnLinkLost = [this](const QString& why) {
      m_qnLoggedIn = false;
      setWindowTitle(QStringLiteral(" CID 수신내역 : ☏ QN OPEN API: ") + why);
    };
  }
  // The lines follow the same rule: a changed link replaces them and clears their log-in flags.
  if (m_lines.empty() || m_lgLinkUsed != m_accounts.lgLink) {
    m_lines = xMakePhoneLines(m_accounts.lgLink);
    m_lgLinkUsed = m_accounts.lgLink;
    m_lgLoggedIn = false;
    for (bool& b : m_lineLoggedIn) b = false;
    for (int i = 0; i < int(m_lines.size()); ++i) {
      m_lines[size_t(i)]->OnSendRingEvent = [this, i](const QString& t) { ringEvent(i + 1, t); };
      m_lines[size_t(i)]->OnLinkLost = [this, i](const QString& why) {
        // A line that is not logged in reports nothing; as the flag is cleared below, a repeated
        // loss writes one message.
        if (!m_lineLoggedIn[i]) return;
        m_lineLoggedIn[i] = false;
        add(QStringLiteral(" LG U+ %1 (회선%2)").arg(why).arg(i + 1, 2, 10, QLatin1Char('0')));
      };
    }
  }
  if (m_accounts.qnUsed) {
    if (m_qnLoggedIn) {
      // Let the control finish what it has pending before the next log-in.
      for (int i = 0; i < 1000; ++i) QCoreApplication::processEvents();
      m_qn->Logout();
    }
    const int code = m_qn->Login(1, m_accounts.authKey, m_accounts.qnUser, m_accounts.qnPassword);
    setWindowTitle(xQnLoginCaption(code));
    // Code 200 is the one answer taken as logged in; the window title shows the outcome either
    // way.
    m_qnLoggedIn = code == 200;
    if (m_qnLoggedIn) PostControlList();
  }
  if (m_accounts.lgUsed) {
    if (m_lgLoggedIn) LogoutPhoneLines();
    LoginPhoneLines();
  }
  const QString host = xUsageReportHost();
  if (!host.isEmpty())
    xPostReportInBackground(
        host + QStringLiteral("/call/csprogram/csMemCall.asp"),
        xUsageReportBody(m_settings.flag(QStringLiteral("CIDNO")), m_settings.text(QStringLiteral("CIDIS")),
                         m_accounts.qnUsed, xNow().date(), m_accounts.qnUser));
  // Comes last because the missed-call item depends on m_qnLoggedIn, which the log-in above has
  // just settled.
  ApplyLogRights();
}

void TFormKVCallerMain::PostControlList() {
  if (!m_qn) return;
  const QStringList entries = m_qn->EntryList();
  const QString host = xUsageReportHost();
  if (!host.isEmpty())
    xPostReportInBackground(host + QStringLiteral("/call/csprogram/csMemCallTarn.asp"), xControlListBody(entries));
}

// Logs in the lines that are in use, nine at most. A failing line is passed over and the rest are
// still tried; m_lgLoggedIn is true as soon as one of them is in.
void TFormKVCallerMain::LoginPhoneLines() {
  m_lgLoggedIn = false;
  for (int i = 0; i < 9 && i < int(m_lines.size()); ++i) {
    m_lineLoggedIn[i] = false;
    if (!m_accounts.lineUsed[i]) continue;
    QString id = m_accounts.lineId[i];
    // An id typed as 070-12 34 is sent as 0701234; the password loses its blanks but keeps its
    // hyphens.
    id.remove(QLatin1Char(' '));
    id.remove(QLatin1Char('-'));
    QString pw = m_accounts.linePassword[i];
    pw.remove(QLatin1Char(' '));
    if (!m_lines[size_t(i)]->Login(id, pw, QString())) continue;
    m_lineLoggedIn[i] = true;
    m_lgLoggedIn = true;
    add(QStringLiteral("LG U+ 로그인 성공함 전화번호(") + m_accounts.lineId[i] + QStringLiteral(")"));
  }
}

void TFormKVCallerMain::LogoutPhoneLines() {
  for (int i = 0; i < 9 && i < int(m_lines.size()); ++i) {
    if (!m_lineLoggedIn[i]) continue;
    m_lines[size_t(i)]->Logout();
    m_lineLoggedIn[i] = false;
  }
  m_lgLoggedIn = false;
}

// `nn` counts the lines from 1, the account arrays from 0. Ring events that are not incoming calls
// are ignored, as are calls before there is a recorder.
void TFormKVCallerMain::ringEvent(int nn, const QString& text) {
  const TRingEvent e = xParseRingEvent(text);
  if (!e.incoming() || !m_recorder) return;
  m_recorder->RecordIncomingCall(0, 0, m_accounts.lineId[nn - 1], xNow().toString(QStringLiteral("yyyy.MM.dd HH:mm")),
                                 e.number, QString(), QString());
}

// Fetches the missed calls or messages the control holds and writes a log row for those whose key
// is not in the log yet. Entries are walked from the last to the first, so the rows are written in
// the reverse of the list's order.
void TFormKVCallerMain::importMissed(bool sms) {
  if (!m_qn || !LogTable) return;
  const int count = sms ? m_qn->MissedSmsCount(1) : m_qn->MissedCallCount(1);
  const QList<TQnEntry> list = sms ? m_qn->MissedSms(1, 0, count) : m_qn->MissedCalls(1, 0, count);
  xbase::Table& t = LogTable->table();
  for (qsizetype i = list.size() - 1; i >= 0; --i) {
    const TQnEntry& e = list.at(i);
    const QString when = xMissedEntryDateTime(e.dateText, xNow());
    const QString key = xTelecomKey(e.sequence);
    // An entry already logged, for example by the live event, is not written again but is still
    // acknowledged below.
    if (!xCallKeyInLog(*LogTable, key)) {
      ++m_missedCount;
      TCallerData data;
      if (OnLookupCaller)
        OnLookupCaller(e.caller.trimmed(), sms ? QStringLiteral("N") : m_settings.text(QStringLiteral("ADDNO")), data);
      const QString memo =
          sms ? QStringLiteral(" 고 객 명: ") + data.Name + QStringLiteral("\r\n\r\n") + xCrLfLines(e.message)
              : data.Info;
      xLockedWrite(t, xWriteTo::NewRecord, [&] {
        // `when` is read as "yyyy.MM.dd HH:mm": the first 10 characters are the date, the 5 from
        // position 11 the time.
        LogTable->setFieldText(QStringLiteral("CIDDATE"), when.left(10), kCallLogWrite);
        LogTable->setFieldText(QStringLiteral("CIDTIME"), when.mid(11, 5), kCallLogWrite);
        // CIDTELE gets the formatted number, CIDDATA the number as it came.
        LogTable->setFieldText(QStringLiteral("CIDTELE"), xFormatTelNo(e.caller.trimmed()), kCallLogWrite);
        LogTable->setFieldText(QStringLiteral("CIDSERI"), data.CustNo, kCallLogWrite);
        LogTable->setFieldText(QStringLiteral("CIDNAME"), data.Name, kCallLogWrite);
        LogTable->setFieldText(QStringLiteral("CIDADDR"),
                               data.Addr1.trimmed() + QLatin1Char(' ') + data.Addr2.trimmed(), kCallLogWrite);
        LogTable->setFieldText(QStringLiteral("CIDMODE"), data.Kind, kCallLogWrite);
        LogTable->setFieldText(QStringLiteral("CIDLINE"), e.callee, kCallLogWrite);
        LogTable->setFieldText(QStringLiteral("CIDDATA"), e.caller, kCallLogWrite);
        LogTable->setFieldText(QStringLiteral("CIDMEMO"), memo, kCallLogWrite);
        LogTable->setFieldText(QStringLiteral("CIDBUFF"), QStringLiteral("B"), kCallLogWrite);
        LogTable->setFieldText(QStringLiteral("CIDSTAT"), sms ? QStringLiteral("S") : QStringLiteral("T"),
                               kCallLogWrite);
        LogTable->setFieldText(QStringLiteral("CIDSNUM"), key, kCallLogWrite);
      });
    }
    // Every entry is acknowledged, so it is never lost: its row is written first.
    if (sms)
      m_qn->AckSms(e.sequence);
    else
      m_qn->AckCall(e.sequence);
  }
}

void TFormKVCallerMain::ImportMissedCalls() { importMissed(false); }
void TFormKVCallerMain::ImportMissedSms() { importMissed(true); }

void TFormKVCallerMain::CheckMissed() {
  if (!m_qnLoggedIn) return;
  TimerPause pause(TimerNetwork);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // importMissed counts the rows it writes here; the grid is loaded again only if there were some.
  m_missedCount = 0;
  ImportMissedCalls();
  ImportMissedSms();
  if (m_missedCount > 0) LoadCallGrid();
  QApplication::restoreOverrideCursor();
}

void TFormKVCallerMain::OutgoingCall() {
  runAction([this] {
    const int line = xOutgoingLine(m_accounts.line);
    if (line == 0 || !phoneLine(line)) return;
    phoneLine(line)->MakeCall(xDialNumber(Grid->at(currentRow()).row.shown), QString(), QString());
  });
}

// ---- grid -----------------------------------------------------------------------------

void TFormKVCallerMain::InitCallGrid() { Grid->setRows({}); }

// Reads the log through m_follower, the same object that tick later asks for new rows, then fits
// the columns and goes to the last call. Without an active table the grid stays as it is.
void TFormKVCallerMain::LoadCallGrid() {
  if (!LogTable || !LogTable->active()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Grid->setRows(m_follower.load(*LogTable));
  AdvStringGrid1->resizeColumnsToContents();
  for (int c = 0; c < CallGridModel::ColumnCount; ++c)
    AdvStringGrid1->setColumnWidth(c, fittedWidth(AdvStringGrid1->columnWidth(c)));
  if (Grid->rowCount() > 0) {
    // The old value is put back rather than false, since a caller may already have set m_busy.
    const bool was = m_busy;
    m_busy = true;  // loading is no row change of the user
    AdvStringGrid1->setCurrentIndex(Grid->index(Grid->rowCount() - 1, 1));
    m_busy = was;
    AdvStringGrid1->setFocus();
  }
  QApplication::restoreOverrideCursor();
}

void TFormKVCallerMain::appendGridRow(const CallGridRow& row) {
  Grid->append(row);
  // A call costs the same whatever the grid holds: only the new row's texts
  // are measured, and a column grows when one of them needs more room. The
  // rows already shown are never measured or laid out again.
  const int r = Grid->rowCount() - 1;
  for (int c = 0; c < CallGridModel::ColumnCount; ++c) {
    const int w = fittedWidth(AdvStringGrid1->sizeHintForIndex(Grid->index(r, c)).width());
    // Columns only grow here; LoadCallGrid fits them anew to the texts.
    if (w > AdvStringGrid1->columnWidth(c)) AdvStringGrid1->setColumnWidth(c, w);
  }
  const bool was = m_busy;
  m_busy = true;
  AdvStringGrid1->setCurrentIndex(Grid->index(Grid->rowCount() - 1, 1));
  m_busy = was;
}

// Brings the grid up to date with the log: the current row is read again, then the rows the
// follower reports are appended. It returns while m_busy is set, because the work in progress may
// rely on the table's record pointer and the current row.
void TFormKVCallerMain::TimerNetworkTimer() {
  if (!LogTable || !LogTable->active() || m_busy) return;
  m_busy = true;
  const int cur = currentRow();
  if (cur >= 0) {
    xbase::Table& t = LogTable->table();
    t.refresh();
    t.goTo(Grid->at(cur).recno);
    // A record number past the end of the table is left alone; the follower's answer below decides
    // whether the grid is loaded again.
    if (!t.eof()) Grid->refresh(cur, xReadCallRow(*LogTable));
  }
  const CallLogFollower::Tick tick = m_follower.tick(*LogTable);
  m_busy = false;
  // A full reload shows no notices; those belong to rows that came in one by one.
  if (tick.reload) {
    LoadCallGrid();
    return;
  }
  for (const CallGridRow& g : tick.added) {
    // m_busy covers the append alone, so the notice below runs with the window in its normal
    // state.
    m_busy = true;
    appendGridRow(g);
    m_busy = false;
    if (m_settings.flag(QStringLiteral("CIDSH"))) {
      CallRow r = g.row;
      r.number = r.shown;
      ShowCallNotice(QStringLiteral("C"), r);
    }
  }
}

// ---- CallSink -------------------------------------------------------------------------

void TFormKVCallerMain::rowAppended(uint32_t recno, const CallRow& row) {
  // The recorder's own row goes into the grid here; the follower is told its number because it
  // looks for new log rows itself in tick.
  m_follower.noteOwn(recno);
  CallGridRow g;
  g.row = row;
  g.recno = recno;
  appendGridRow(g);
}

void TFormKVCallerMain::rowUpdated(uint32_t recno, const QString& buff) {
  // A record that is not in the grid needs no change here.
  const int r = Grid->findRecno(recno);
  if (r >= 0) Grid->setBuff(r, buff);
}

// Carries out one call notice. The order matters: the old text moves to the other pane before the
// new one overwrites it, xCallStarts comes before a window is shown so that the present place of
// the keys is still known, and the confirmation comes up after the large display.
void TFormKVCallerMain::notice(const CallNotice& n) {
  if (n.copyToClipboard) QGuiApplication::clipboard()->setText(n.clipboardText);
  QPlainTextEdit* current = n.currentPane == NoticePane::Right ? MemoCID_R : MemoCID_L;
  QPlainTextEdit* other = n.otherPane == NoticePane::Right ? MemoCID_R : MemoCID_L;
  if (n.moveCurrentToOther) {
    other->setPlainText(current->toPlainText());
    // m_leftLines mirrors the left pane line by line. Without this, add() would join its new line
    // to outdated lines and overwrite the text just moved here.
    if (other == MemoCID_L) m_leftLines = other->toPlainText().split(QLatin1Char('\n'));
  }
  if (n.blackFont) setPaneColour(current, Qt::black);
  current->setPlainText(QString(n.text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
  if (current == MemoCID_L) m_leftLines = current->toPlainText().split(QLatin1Char('\n'));
  // One window of a call takes the keys: the confirmation when it comes up,
  // else the large display, else the call log. The others come up without
  // asking for them, so the keys do not pass from one to the next while
  // the worker may already be typing elsewhere.
  const bool confirm = n.autoClose && YN && xCountWorkWindows() > 0;
  const bool big = n.bigDisplay && Big;
  // The keys go back where they are now once the call's windows have
  // closed, whichever of them shows the call.
  if (confirm || big || n.restoreWindow) xCallStarts();
  if (n.restoreWindow) {
    if (confirm || big) {
      xShowWithoutKeys(this);
    } else {
      xShowAboveOthersOnTop(this);
      xCallWindow(this);
    }
  }
  if (n.alternateColour) {
    // Calls alternate: the first turns the dark blue start colour to blue, the next to red, the
    // one after to blue again.
    m_noticeColour = m_noticeColour == QColor(Qt::blue) ? QColor(Qt::red) : QColor(Qt::blue);
    setPaneColour(current, m_noticeColour);
  }
  if (big) {
    showBig(n.row, !confirm);
    // Replaces the value showBig took from the settings by the notice's own.
    Big->MemoAtTop = n.memoAtTop;
    Big->ShowCaller(n.bigNumber, n.row.info);
  }
  // The confirmation last: it stands above the large display and takes
  // the keys (Y or N).
  if (confirm) {
    fillAutoClose(n.text, n.row);
    YN->showConfirmation();
    xCallWindow(YN);
  }
  if (n.awaySms) {
    TxSMS sms;
    sms.Mode = QStringLiteral("P");
    sms.Name = n.smsName;
    sms.Phone = n.smsTo;
    sms.Message = n.smsText;
    sms.Sender = n.smsFrom;
    sms.AutoSend = true;
    if (!sms.Send(this))
      add(QStringLiteral(" 부재중 알림 문자를 보내지 못했습니다: 문자 발송 기능이 설치되지 않았습니다."));
  }
  if (n.topButton) {
    m_last = {n.row.shown, n.row.custNo, n.row.kind, n.row.line, n.row.key};
    if (CallerButton) CallerButton->setText(QString(n.topCaption).replace(QLatin1String("\r\n"), QLatin1String("\n")));
  }
}

// The window passes mode "C" for a call that has just come in and "D" for one shown again, as at
// start-up or on a row change.
void TFormKVCallerMain::ShowCallNotice(const QString& mode, const CallRow& row) {
  notice(xBuildCallNotice(mode, row, m_settings));
}

void TFormKVCallerMain::clear() {
  m_leftLines.clear();
  MemoCID_L->clear();
}

void TFormKVCallerMain::add(const QString& line) {
  // Kept as lines, so a first empty line shows too.
  m_leftLines << line;
  MemoCID_L->setPlainText(m_leftLines.join(QLatin1Char('\n')));
  MemoCID_L->moveCursor(QTextCursor::End);
}

// ---- rows and actions -----------------------------------------------------------------

int TFormKVCallerMain::currentRow() const {
  const QModelIndex i = AdvStringGrid1->currentIndex();
  // -1 stands for no current row, also when the view still names a row beyond the grid's count.
  return i.isValid() && i.row() < Grid->rowCount() ? i.row() : -1;
}

bool TFormKVCallerMain::hasCurrentRow() const { return currentRow() >= 0; }

// Shows the newly selected call and, with MEMON set, loads its customer's memo. A memo being
// edited is left in place, so the pane can belong to an earlier row until the edit is saved or
// cancelled.
void TFormKVCallerMain::rowChanged(int row) {
  if (m_busy || row < 0 || row >= Grid->rowCount()) return;
  CallRow r = Grid->at(row).row;
  // Cleared in the copy; the grid's row keeps its text.
  r.buff.clear();
  ShowCallNotice(QStringLiteral("D"), r);
  if (m_settings.flag(QStringLiteral("MEMON")) && !r.custNo.trimmed().isEmpty() && OnLoadMemo && !m_memoPending) {
    m_memoCustNo = xPadLeft(r.custNo.trimmed(), 10);
    m_memoKind = r.kind;
    LabelMemoName->setText(r.name);
    PageControl->setCurrentIndex(1);
    OnLoadMemo(MemoCall, m_memoCustNo, m_memoKind);
    QString text = MemoCall->toPlainText();
    // With MEMGO the caret goes to a blank first line, added when the first line holds text;
    // otherwise a blank line is appended at the end. These changes do not count as an edit, which
    // starts with a key in eventFilter.
    if (m_settings.flag(QStringLiteral("MEMGO"))) {
      if (!text.section(QLatin1Char('\n'), 0, 0).trimmed().isEmpty()) MemoCall->setPlainText(QLatin1Char('\n') + text);
      MemoCall->moveCursor(QTextCursor::Start);
    } else {
      MemoCall->appendPlainText(QString());
    }
    if (isVisible()) MemoCall->setFocus();
  }
}

// A known customer opens the information screen; an unknown caller opens a new entry, B with COPON
// and A without.
void TFormKVCallerMain::doubleClicked(int row) {
  if (m_busy || row < 0 || row >= Grid->rowCount()) return;
  if (!Grid->at(row).row.custNo.trimmed().isEmpty())
    Information();
  else if (m_settings.flag(QStringLiteral("COPON")))
    NewCallerB();
  else
    NewCallerA();
}

// Runs `action` with the timer stopped, and not at all without a current row, so an action can
// start from currentRow() without checking it.
void TFormKVCallerMain::runAction(const std::function<void()>& action) {
  if (!hasCurrentRow()) return;
  TimerPause pause(TimerNetwork);
  action();
}

// For a caller who already has a customer number the new entry opens empty; otherwise it gets the
// call's number, line and key.
void TFormKVCallerMain::NewCallerA() {
  if (!OnNewCaller) return;
  runAction([this] {
    const CallRow& r = Grid->at(currentRow()).row;
    if (!r.custNo.trimmed().isEmpty())
      OnNewCaller(QString(), QString(), QString());
    else
      OnNewCaller(r.shown, r.line, r.key);
  });
}

void TFormKVCallerMain::NewCallerB() {
  if (!OnNewCorpCaller) return;
  runAction([this] {
    const CallRow& r = Grid->at(currentRow()).row;
    if (!r.custNo.trimmed().isEmpty())
      OnNewCorpCaller(QString(), QString(), QString());
    else
      OnNewCorpCaller(r.shown, r.line, r.key);
  });
}

void TFormKVCallerMain::Consultation() {
  if (!OnFrontCaller) return;
  runAction([this] {
    const CallRow& r = Grid->at(currentRow()).row;
    OnFrontCaller(xPadLeft(r.custNo.trimmed(), 10), r.name, r.shown);
  });
}

void TFormKVCallerMain::Information() {
  if (!OnOpenOrder) return;
  runAction([this] {
    const CallRow& r = Grid->at(currentRow()).row;
    if (r.custNo.trimmed().isEmpty()) return;
    // The call's date goes along when DAYON is set; otherwise an empty date is passed.
    const QString date = m_settings.flag(QStringLiteral("DAYON")) ? r.dateTime.left(10) : QString();
    OnOpenOrder(date, r.shown, xPadLeft(r.custNo.trimmed(), 10), r.kind, r.line, r.key);
  });
}

// Appends a copy of the current call to the log, finds it in the reloaded grid and opens the
// customer with it. A blank customer number ends it silently, a customer that does not exist with
// a message.
void TFormKVCallerMain::CopyCall() {
  if (!LogTable) return;
  runAction([this] {
    const int cur = currentRow();
    // A copy, since LoadCallGrid below replaces the rows.
    const CallRow src = Grid->at(cur).row;
    const QString custNo = xPadLeft(src.custNo.trimmed(), 10);
    if (custNo.trimmed().isEmpty()) return;
    if (!OnCustomerExists || !OnCustomerExists(custNo, src.kind)) {
      xMessage(QStringLiteral("고객번호( ") + custNo.trimmed() + QStringLiteral(" )가 존재하지 않아 복사가 안됩니다"));
      return;
    }
    // With TIMON the new row carries the present date and time, otherwise those of the original.
    const bool now = m_settings.flag(QStringLiteral("TIMON"));
    const QString date = now ? xNow().toString(QStringLiteral("yyyy.MM.dd")) : src.dateTime.left(10);
    const QString time = now ? xNowHHMM() : src.dateTime.mid(11, 5);
    const QString key = xAppendCallRow(*LogTable, &m_keys, QString(), [&](const QString& rowKey) {
      auto put = [this](const char* f, const QString& v) { LogTable->setFieldText(QLatin1String(f), v); };
      put("CIDDATE", date);
      put("CIDTIME", time);
      put("CIDTELE", src.shown);
      put("CIDSERI", src.custNo);
      put("CIDNAME", src.name);
      put("CIDADDR", src.addr);
      put("CIDLINE", src.line);
      put("CIDDATA", src.number);
      put("CIDSNUM", rowKey);
      put("CIDMODE", src.kind);
      put("CIDBUFF", src.buff);
      put("CIDSTAT", src.stat);
    });
    LoadCallGrid();
    // The place of the new row is not known after the reload, so it is looked up by its key; -1
    // means the grid does not hold it.
    int row = -1;
    for (int i = Grid->rowCount() - 1; i >= 0; --i)
      if (Grid->at(i).row.key == key) row = i;
    if (row < 0) return;
    AdvStringGrid1->setCurrentIndex(Grid->index(row, 1));
    const CallRow& r = Grid->at(row).row;
    if (OnOpenOrder)
      OnOpenOrder(m_settings.flag(QStringLiteral("DAYON")) ? date : QString(), r.shown, custNo, r.kind, r.line, key);
  });
}

void TFormKVCallerMain::SendSms() {
  // The SMS subsystem registers its sender; until then the button is off.
  if (!xSMSSenderRegistered()) return;
  runAction([this] {
    const CallRow& r = Grid->at(currentRow()).row;
    TxSMS sms;
    sms.Mode = QStringLiteral("P");
    sms.Table = LogTable;
    sms.Name = r.name;
    sms.Phone = SplitMobileNumber(r.shown).Mobile;
    sms.Send(this);
  });
}

// Sends the away message as a test to the user's own number, which serves as both recipient and
// sender.
void TFormKVCallerMain::AwaySmsTest() {
  if (!xSMSSenderRegistered()) return;
  TimerPause pause(TimerNetwork);
  const QString mine = m_settings.text(QStringLiteral("MYCALL"));
  TxSMS sms;
  sms.Mode = QStringLiteral("P");
  sms.Name = QStringLiteral("외출중");
  sms.Phone = mine;
  sms.Sender = mine;
  sms.Message = QStringLiteral("알림이 테스트입니다");
  sms.AutoSend = true;
  sms.Send(this);
}

// Switches the menu items by account state and rights. The methods that delete, export and repair
// check the same rights again themselves.
void TFormKVCallerMain::ApplyLogRights() {
  const QList<QAction*> items = PopupMenuGrid->actions();
  items.at(0)->setEnabled(m_accounts.lgUsed);
  items.at(11)->setEnabled(m_qnLoggedIn);
  items.at(2)->setEnabled(true);
  items.at(3)->setEnabled(true);
  items.at(4)->setEnabled(true);
  items.at(5)->setEnabled(xCanDel());
  items.at(6)->setEnabled(xCanDel());
  items.at(9)->setEnabled(xCanPrt());
  items.at(10)->setEnabled(xCanSup());
}

void TFormKVCallerMain::ShowFullLog() {
  TimerPause pause(TimerNetwork);
  TFormKVCallerAll all(this);
  // The full-log window gets the same callbacks, so opening and looking up a customer work there
  // as they do here.
  all.AddNo = m_settings.text(QStringLiteral("ADDNO"));
  all.OnOpenOrder = OnOpenOrder;
  all.OnLookupCaller = OnLookupCaller;
  all.exec();
}

// Looks up again the callers without a customer number, from the current row down to the last, and
// reads back the rows that changed.
void TFormKVCallerMain::RematchCalls() {
  if (!LogTable || !hasCurrentRow()) return;
  TimerPause pause(TimerNetwork);
  if (!xMessageYN(xRematchQuestion())) return;
  int count = 0;
  {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The current row moves along with the work; m_busy keeps rowChanged from showing a notice and
    // loading a memo for each row.
    m_busy = true;
    for (int row = currentRow(); row < Grid->rowCount(); ++row) {
      AdvStringGrid1->setCurrentIndex(Grid->index(row, 1));
      // At rows 64, 128 and so on the window gets to repaint during a long run.
      if (row % 64 == 0) QCoreApplication::processEvents();
      if (!Grid->at(row).row.custNo.trimmed().isEmpty()) continue;
      const uint32_t recno = Grid->at(row).recno;
      if (xRematchCallRecord(*LogTable, recno, OnLookupCaller, m_settings.text(QStringLiteral("ADDNO")))) {
        LogTable->table().goTo(recno);
        Grid->refresh(row, xReadCallRow(*LogTable));
        ++count;
      }
    }
    m_busy = false;
    QApplication::restoreOverrideCursor();
  }
  xMessage(xRematchDoneMessage(count));
}

void TFormKVCallerMain::ShowYearStatistics() {
  TimerPause pause(TimerNetwork);
  TFormKVCallerSum sum(this);
  sum.exec();
}

void TFormKVCallerMain::DeleteCall() {
  if (!LogTable || !xCanDel()) return;
  runAction([this] {
    const uint32_t recno = Grid->at(currentRow()).recno;
    xbase::Table& t = LogTable->table();
    t.goTo(recno);
    // The record may have been deleted since the grid was loaded; then nothing is asked. The grid
    // is loaded again in either case.
    if (!t.eof() && !t.deleted() && xMessageYN(xDeleteCallQuestion(*LogTable))) xDeleteCallRecord(*LogTable, recno);
    LoadCallGrid();
  });
}

void TFormKVCallerMain::DeleteCallRange() {
  if (!xCanDel()) return;
  TimerPause pause(TimerNetwork);
  {
    TFormKVCallerComp comp(this);
    comp.TableChoice = QStringLiteral("T");
    comp.exec();
  }
  LoadCallGrid();
}

// The name carries the day alone, so a second export on the same day gets the same file name.
QString TFormKVCallerMain::ExportFileName() {
  const QString doc = xProgramFolder() + QStringLiteral("DOC");
  QDir().mkpath(doc);
  return doc + QStringLiteral("/TOLVEN-발신자") + xNow().toString(QStringLiteral("-yy-MM-dd")) + QStringLiteral(".XLS");
}

void TFormKVCallerMain::ExportGrid() {
  if (!xCanPrt()) return;
  TimerPause pause(TimerNetwork);
  TFormDBF2Excel f(this);
  f.SourceKind = QStringLiteral("ADV");
  f.SourceGrid = Grid;
  f.OutputFile = ExportFileName();
  f.ExportName = QStringLiteral("KVCID");
  f.exec();
}

void TFormKVCallerMain::RepairKeys() {
  if (!LogTable || !xCanSup()) return;
  TimerPause pause(TimerNetwork);
  if (!xMessageYN(QStringLiteral(
          "업그레이드 작업후에 CID일련번호가 중복된 경우 이 작업을 하시면 해결됩니다\r\r확실히 진행하시겠습니까 ? ")))
    return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const int changed = xRepairDuplicateCallKeys(*LogTable, m_keys);
  LoadCallGrid();
  QApplication::restoreOverrideCursor();
  xMessage(QStringLiteral("작업을 완료하였습니다 ") + QString::number(changed));
}

// Shows the large display and gives it the call and the callbacks. The new call is not drawn yet:
// ShowCaller must follow, as it reads the fields set here.
void TFormKVCallerMain::showBig(const CallRow& r, bool takeKeys) {
  xShowAboveModal(Big, takeKeys);
  xCallWindow(Big);
  Big->CallerNumber = r.shown;
  Big->CallerAddress = r.addr;
  Big->CustomerNo = r.custNo;
  Big->CustomerKind = r.kind;
  Big->LineLabel = r.line;
  Big->CallerKey = r.key;
  Big->OpenCustomer = OnOpenOrder;
  // With COPON and its callback set, a new customer is opened as B; the lambda turns that result
  // into the int the display expects. Otherwise the A callback is used.
  Big->NewCustomer =
      m_settings.flag(QStringLiteral("COPON")) && OnNewCorpCaller
          ? std::function<int(const QString&, const QString&, const QString&)>(
                [this](const QString& a, const QString& b, const QString& c) { return int(OnNewCorpCaller(a, b, c)); })
          : OnNewCaller;
  Big->LoadMemo = OnLoadMemo;
  Big->SaveMemo = OnSaveMemo;
  Big->MemoAtTop = m_settings.flag(QStringLiteral("MEMGO"));
}

void TFormKVCallerMain::fillAutoClose(const QString& text, const CallRow& r) {
  YN->setNoticeText(text);
  YN->CustomerNo = r.custNo;
  YN->CustomerKind = r.kind;
  YN->LineLabel = r.line;
  YN->CallerKey = r.key;
  YN->OpenCustomer = OnOpenOrder;
}

void TFormKVCallerMain::ShowBigForRow() {
  if (!hasCurrentRow()) return;
  const CallRow r = Grid->at(currentRow()).row;
  // Before the display is shown, so that the keys can go back to where they are now.
  xCallStarts();
  showBig(r);
  Big->ShowCaller(xFormatTelNo(r.shown), r.info);
}

void TFormKVCallerMain::ShowAutoCloseForRow() {
  if (!hasCurrentRow()) return;
  const CallRow r = Grid->at(currentRow()).row;
  // notice() leaves the confirmation out when no work window is open; this test shows it all the
  // same.
  if (xCountWorkWindows() == 0) xMessage(QStringLiteral("작업중인 창이 없지만 테스트로 자동닫기가 실행됩니다"));
  fillAutoClose(r.info, r);
  xCallStarts();
  YN->showConfirmation();
  xCallWindow(YN);
}

void TFormKVCallerMain::enableSms() {
  // The SMS subsystem may register its sender after this window was made.
  const bool sender = xSMSSenderRegistered();
  for (QPushButton* b : m_buttons.value(QStringLiteral("Sms"))) b->setEnabled(sender);
  // The away test also needs OKCALL; the button for a single message does not.
  PopupMenuGrid->actions().at(1)->setEnabled(sender && m_settings.flag(QStringLiteral("OKCALL")));
}

void TFormKVCallerMain::PrintLabel() {
  // OnPrintLabel has no provider: the button has no effect.
}

void TFormKVCallerMain::TestDevice() {
  // The page switches to the left notice pane below, so an open edit is offered for saving first.
  // Answering no leaves it pending.
  if (m_memoPending && xMessageYN(QStringLiteral("편집중이던 메모창을 저장하겠습니까 ? "))) saveMemo();
  PageControl->setCurrentIndex(0);
  add(QString());
  m_serial->TestDevice();
}

// ---- memo -----------------------------------------------------------------------------

void TFormKVCallerMain::saveMemo() {
  // Saved under the key kept when the memo was loaded, which may belong to another row than the
  // current one.
  if (OnSaveMemo && !m_memoCustNo.trimmed().isEmpty()) OnSaveMemo(MemoCall, m_memoCustNo, m_memoKind);
  cancelMemo();
}

// Ends the edit state and leaves the text in place, which is why saveMemo can finish through it.
void TFormKVCallerMain::cancelMemo() {
  MemoCall->setStyleSheet(QString());
  ButtonMemoSave->setEnabled(false);
  ButtonMemoCancel->setEnabled(false);
  m_memoPending = false;
}

// ---- events ---------------------------------------------------------------------------

void TFormKVCallerMain::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  xApplyFormColor(this);
  setAutoFillBackground(true);
  // A hand-off whose screen is not there is off.
  const bool orders = xOrderWindowRegistered();
  const bool corp = bool(xScreenInstance(QStringLiteral("FormCorpMain")));
  auto enable = [this](const char* action, bool on) {
    for (QPushButton* b : m_buttons.value(QString::fromLatin1(action))) b->setEnabled(on);
  };
  // Besides its callback, a button may need the screen it leads to: new A and the copy need the
  // order window, information takes either that or FormCorpMain.
  enable("NewA", orders && OnNewCaller);
  enable("NewB", bool(OnNewCorpCaller));
  enable("Front", bool(OnFrontCaller));
  enable("Info", (orders || corp) && OnOpenOrder);
  enable("Copy", orders && OnOpenOrder && OnCustomerExists);
  enableSms();
  ApplyLogRights();
  // On the application the filter sees a key whichever child has the focus. Closing leaves it
  // installed; the destructor removes it.
  qApp->removeEventFilter(this);
  qApp->installEventFilter(this);
  // closeEvent does not stop the timer, so a second show may find it running.
  if (!TimerNetwork->isActive()) TimerNetwork->start();
}

void TFormKVCallerMain::closeEvent(QCloseEvent* e) {
  xWritePosition(this, QStringLiteral("KVCaller7"), y(), x());
  QWidget::closeEvent(e);
}

bool TFormKVCallerMain::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && watched == MemoCall && !m_memoPending && !m_memoCustNo.isEmpty()) {
    // The first key typed in the memo starts an edit.
    MemoCall->setStyleSheet(QStringLiteral("background: white"));
    ButtonMemoSave->setEnabled(true);
    ButtonMemoCancel->setEnabled(true);
    m_memoPending = true;
  }
  if (event->type() != QEvent::KeyPress) return false;
  auto* w = qobject_cast<QWidget*>(watched);
  if (!w || w->window() != this) return false;
  auto* k = static_cast<QKeyEvent*>(event);
  // An action has a button on each bar. The visible one is clicked; with both bars hidden the
  // first is clicked if enabled, so the keys work without the bars.
  auto press = [this](const char* action) {
    for (QPushButton* b : m_buttons.value(QString::fromLatin1(action)))
      if (b->isEnabled() && b->isVisible()) {
        b->click();
        return;
      }
    const QList<QPushButton*> all = m_buttons.value(QString::fromLatin1(action));
    if (!all.isEmpty() && all.first()->isEnabled()) all.first()->click();
  };
  // Moves the window 2 pixels up or down. It stands before the check that lets other Ctrl and Alt
  // keys through.
  if (k->modifiers() == Qt::ControlModifier && (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down)) {
    move(x(), y() + (k->key() == Qt::Key_Up ? -2 : 2));
    return true;
  }
  if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
  switch (k->key()) {
    case Qt::Key_F2:
      press("NewA");
      return true;
    case Qt::Key_F3:
      press("NewB");
      return true;
    case Qt::Key_F4:
      press("Front");
      return true;
    case Qt::Key_F5:
      press("Info");
      return true;
    case Qt::Key_F6:
      press("Copy");
      return true;
    case Qt::Key_F10:
      press("Sms");
      return true;
    case Qt::Key_F11:
      press("Label");
      return true;
    case Qt::Key_Escape:
      // As " 닫기": a call the window showed is over, the keys go back.
      press("Close");
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter opens the information screen only with ENTON set and the caret outside the memo,
      // where Enter is a new line.
      if (m_settings.flag(QStringLiteral("ENTON")) && !MemoCall->hasFocus()) {
        press("Info");
        return true;
      }
      return false;
    default:
      return false;
  }
}

#include "moc_uKVCallerMain.cpp"
