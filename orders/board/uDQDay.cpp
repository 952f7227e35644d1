/*
 * Runs the order board window: it shows one day's orders and turns buttons, keys, menu items and a
 * timer into calls on its BoardModel. The constructor builds and wires the controls but opens no
 * data; showEvent opens the tables, reads settings and rights, then starts the timer, and
 * closeEvent undoes this in reverse. Grid and panel share one cursor, that of the day's table, so
 * code that moves it calls syncCurrent for the grid and ShowCurrentOrder for the panel. Work that
 * opens a dialog or walks the table mostly runs under a BoardModel::Hold, because timer ticks
 * would otherwise move that cursor in the middle of it.
 */
#include "board/uDQDay.h"

#include "entry/uKVImage.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "calendar/uKVCalendar.h"
#include "excel/uDBF2Excel.h"
#include "orderlib/uLibDQPrt.h"
#include "session/xRights.h"
#include "settings/xSettings.h"
#include "shell/xHandOff.h"
#include "text/xClock.h"
#include "text/xText.h"
#include "board/uDQDayFound.h"
#include "board/uDQDayScan.h"
#include "board/uDQGuestSeek.h"
#include "setup/uDQSet.h"
#include "setup/uDQDaySet.h"
#include "widgets/uFontChange.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xMessage.h"
#include "widgets/xRowsApart.h"

namespace {

// Paints the board's cells: the first column yellow, an undelivered
// order's time grey and red when DQS_WaitOn is on, narrow text columns
// centred.
class BoardDelegate : public QStyledItemDelegate {
 public:
  BoardDelegate(BoardModel& board, QObject* parent) : QStyledItemDelegate(parent), m_board(board) {}

 protected:
  void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(o, index);
    const auto& cols = m_board.grid().columns();
    // The column is checked against the model's own list before it is used as a position in it,
    // since cols.at() must not be called with an index outside the list.
    if (index.column() < 0 || index.column() >= cols.size()) return;
    const QString field = cols.at(index.column()).field;
    const bool selected = o->state & QStyle::State_Selected;
    // A selected row keeps its highlight, so the yellow is left out there. The column number is
    // the logical one: dragging headers changes the places on screen but not this index, so the
    // yellow stays with SEQ wherever the clerk moves it.
    if (index.column() == 0 && !selected) o->backgroundBrush = QColor(Qt::yellow);
    if (field == QLatin1String("DQD04") && m_board.settings().WaitOn) {
      const int d05 = columnOf(QStringLiteral("DQD05"));
      const QString delivered = d05 >= 0 ? index.siblingAtColumn(d05).data().toString() : QString();
      // A blank DQD05 means the order still waits for delivery. The grey gives way to the
      // selection, while the red is set for both text roles, so a waiting order stays red when its
      // row is selected.
      if (xIsBlank(delivered)) {
        if (!selected) o->backgroundBrush = QColor(235, 235, 235);
        o->palette.setColor(QPalette::Text, Qt::red);
        o->palette.setColor(QPalette::HighlightedText, Qt::red);
      }
    }
    // Calculated columns keep their own alignment, which is why SEQ is not centred by this rule
    // even if its field is narrow.
    if (!cols.at(index.column()).calc && narrow(field)) o->displayAlignment = Qt::AlignCenter;
  }

 private:
  int columnOf(const QString& field) const {
    const auto& cols = m_board.grid().columns();
    for (int i = 0; i < cols.size(); ++i)
      if (cols.at(i).field == field) return i;
    // The caller must test for -1 before using the result as a column.
    return -1;
  }
  bool narrow(const QString& field) const {
    // The field widths come from the day's table, so with no day open no column counts as narrow.
    if (!m_board.dayOpen()) return false;
    const auto& t = m_board.day().table();
    const int i = t.fieldIndex(field.toStdString());
    // A field missing from the table is not narrow. The limit is exclusive: a width of 4 is
    // centred, a width of 5 is not.
    return i >= 0 && t.fields().at(static_cast<size_t>(i)).width < 5;
  }
  BoardModel& m_board;
};

QLineEdit* readOnlyEdit(const QString& name) {
  auto* e = new QLineEdit;
  e->setObjectName(name);
  e->setReadOnly(true);
  // Without focus, a click on a panel field leaves the keyboard where it was, normally in the
  // grid.
  e->setFocusPolicy(Qt::NoFocus);
  return e;
}

}  // namespace

// The order inside matters. The buttons are created before the wiring, because the wiring finds
// them in m_buttons by name and a name not yet added gives a null button. The grid, panel and
// popup exist before any signal that can lead to ShowCurrentOrder is connected.
TFormDQDay::TFormDQDay(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("FormDQDay"));
  // The order windows tell the board about their saves through the
  // registry, whoever made the board.
  xSetScreenInstance(objectName(), this);
  setWindowTitle(QStringLiteral(" 주문접수"));
  setFont(xFormFont(12));
  auto* v = new QVBoxLayout(this);

  auto* panel = new QGridLayout;
  buildPanel(panel);
  v->addLayout(panel);

  // Record navigator and the position text.
  auto* nav = new QHBoxLayout;
  const struct {
    const char* name;
    const char* caption;
  } navs[] = {{"NavFirst", "|<"}, {"NavPrior", "<"}, {"NavNext", ">"}, {"NavLast", ">|"}, {"NavRefresh", "↻"}};
  for (const auto& n : navs) nav->addWidget(addButton(QLatin1String(n.name), QString::fromUtf8(n.caption)));
  LabelPosition = new QLabel(QStringLiteral("0 / 0"));
  LabelPosition->setObjectName(QStringLiteral("LabelPosition"));
  nav->addWidget(LabelPosition);
  nav->addStretch();
  const struct {
    const char* name;
    const char* caption;
  } days[] = {{"SpeedButtonPrev", "이전"},
              {"SpeedButtonNext", "다음"},
              {"SpeedButtonToday", "오늘"},
              {"SpeedButtonCalendar", "달력"}};
  for (const auto& d : days) nav->addWidget(addButton(QLatin1String(d.name), QString::fromUtf8(d.caption)));
  SpeedButtonDagi = addButton(QStringLiteral("SpeedButtonDagi"), QStringLiteral("전체"));
  nav->addWidget(SpeedButtonDagi);
  SpeedButtonClock = addButton(QStringLiteral("SpeedButtonClock"), QString());
  SpeedButtonClock->setMinimumWidth(300);
  nav->addWidget(SpeedButtonClock);
  v->addLayout(nav);

  // The buttons of an order's life.
  auto* row1 = new QHBoxLayout;
  auto* row2 = new QHBoxLayout;
  const struct {
    const char* name;
    const char* caption;
    int row;
  } buttons[] = {
      {"SpeedButtonNew", "주문입력[sBar]", 1},  {"SpeedButtonRep", "주문변경[F3]", 1},
      {"SpeedButtonDel", "주문취소[F4]", 1},    {"SpeedButtonBig", "비고처리[F5]", 1},
      {"SpeedButtonDal", "배달처리[F6]", 1},    {"SpeedButtonCal", "배달자콜[F7]", 1},
      {"SpeedButtonBil", "영수증출력[F9]", 1},  {"SpeedButtonTak", "택배운송장[F10]", 1},
      {"SpeedButtonInf", "고객정보[F11]", 1},   {"SpeedButtonSms", "고객문자[F12]", 1},
      {"SpeedButtonHis", "개별거래내역", 2},    {"SpeedButtonMisu", "개별미수내역", 2},
      {"SpeedButtonStm", "거래명세표/현재", 2}, {"SpeedButtonAuto", "고객주문예정", 2},
      {"SpeedButtonImg", "고객약도", 2},        {"SpeedButtonFind", "주문고객찾기", 2},
      {"SpeedButtonLst", "배달내역서", 2},      {"SpeedButtonPrt", "금일주문서", 2},
      {"SpeedButtonSet", "환경설정", 2},        {"SpeedButtonEnd", "작업완료", 2},
  };
  // The number at the end of each entry picks the button row, and the order in the table is the
  // order on screen. The name is the key used later for wiring, rights and shortcut keys, so it
  // must be changed in all of those places together.
  for (const auto& b : buttons)
    (b.row == 1 ? row1 : row2)->addWidget(addButton(QLatin1String(b.name), QString::fromUtf8(b.caption)));
  v->addLayout(row1);
  v->addLayout(row2);

  DBGrid1 = new QTableView;
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGrid1->horizontalHeader()->setSectionsMovable(true);
  xRowsApart(DBGrid1, 20);
  DBGrid1->setModel(&m_board.grid());
  // Columns still at their design width grow to fit the day's rows when
  // new rows arrive (the order text and the places are read whole).
  auto fit = [this] {
    const int rows = m_board.grid().rowCount();
    // The periodic refresh resets the grid even when nothing was added. Leaving early on an
    // unchanged row count avoids refitting the columns each time. m_fittedRows starts at -1, so a
    // first day with 0 rows is still fitted once.
    if (rows == m_fittedRows) return;
    m_fittedRows = rows;
    xApplyGridFont(DBGrid1, DBGrid1->font());
  };
  connect(&m_board.grid(), &QAbstractItemModel::modelReset, DBGrid1, fit);
  connect(&m_board.grid(), &QAbstractItemModel::rowsInserted, DBGrid1, fit);
  DBGrid1->setItemDelegate(new BoardDelegate(m_board, DBGrid1));
  DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
  m_board.grid().followView(DBGrid1);
  v->addWidget(DBGrid1, 1);
  // Selecting a row and moving the table in code both end here, so the panel follows the grid's
  // current row whichever way it changed.
  connect(&m_board.grid(), &xTableModel::currentRowChanged, this, [this] { ShowCurrentOrder(); });
  // Going through press() makes the double click obey the button's state: a user without the right
  // to change orders gets nothing from it.
  connect(DBGrid1, &QTableView::doubleClicked, this, [this] { press(QStringLiteral("SpeedButtonRep")); });

  buildPopup();
  connect(DBGrid1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(p)); });

  TimerDQD = new QTimer(this);
  TimerDQD->setObjectName(QStringLiteral("TimerDQD"));
  // The timer is set up but not started here, as no day is open yet; showEvent starts it.
  TimerDQD->setInterval(3000);
  connect(TimerDQD, &QTimer::timeout, this, &TFormDQDay::TimerTick);

  // What each button does.
  auto on = [this](const char* name, auto fn) {
    connect(m_buttons.value(QLatin1String(name)), &QPushButton::clicked, this, fn);
  };
  // Wraps an action so that the panel is redrawn after it, whether the action succeeded or was
  // refused. It suits actions that finish before they return. Order windows stay open after their
  // button's handler ends, so they report through OrderSaved instead.
  auto refreshed = [this](auto fn) {
    return [this, fn] {
      fn();
      ShowCurrentOrder();
    };
  };
  // The navigator: -2 first, -1 prior, 1 next, 2 last.
  auto move = [this](int step) {
    if (m_board.dayOpen()) {
      auto& t = m_board.day().table();
      if (step == -2) t.goTop();
      if (step == 2) t.goBottom();
      if (step == -1 || step == 1) t.skip(step);
      // Stepping past an end is pulled back to the nearest row: prior on the first row sets bof
      // and goTop returns to it, next on the last row sets eof and goBottom returns to it. In an
      // empty view the table simply stays at eof.
      if (t.bof()) t.goTop();
      if (t.eof()) t.goBottom();
    }
    m_board.grid().syncCurrent();
    ShowCurrentOrder();
  };
  on("NavFirst", [move] { move(-2); });
  on("NavPrior", [move] { move(-1); });
  on("NavNext", [move] { move(1); });
  on("NavLast", [move] { move(2); });
  on("NavRefresh", refreshed([this] { m_board.grid().refresh(); }));
  on("SpeedButtonPrev", [this] {
    m_board.previousDay();
    afterDayChange();
  });
  on("SpeedButtonNext", [this] {
    m_board.nextDay();
    afterDayChange();
  });
  on("SpeedButtonToday", [this] {
    m_board.today();
    afterDayChange();
  });
  on("SpeedButtonCalendar", [this] { onCalendar(); });
  on("SpeedButtonDagi", [this] {
    m_board.toggleView();
    // The caption names the view now shown, not the one a click would bring: "대기" in red for
    // waiting orders, "전체" for all of them.
    SpeedButtonDagi->setText(m_board.waiting() ? QStringLiteral("대기") : QStringLiteral("전체"));
    SpeedButtonDagi->setStyleSheet(m_board.waiting() ? QStringLiteral("color: red;") : QString());
    ShowCurrentOrder();
  });
  on("SpeedButtonClock", [this] { TogglePause(); });
  on("SpeedButtonNew", [this] { onNew(); });
  on("SpeedButtonRep", [this] { m_board.changeOrder(this); });
  on("SpeedButtonDel", refreshed([this] { m_board.cancelOrder(); }));
  on("SpeedButtonBig", refreshed([this] { m_board.toggleRemark(); }));
  on("SpeedButtonDal", refreshed([this] { m_board.deliver(this); }));
  on("SpeedButtonCal", [this] { m_board.courierSms(this); });
  on("SpeedButtonBil", [this] { m_board.printReceipt(this); });
  on("SpeedButtonTak", refreshed([this] { m_board.f10(this); }));
  on("SpeedButtonInf", [this] {
    // The customer screen is reached only while it is closed.
    QWidget* guest = xScreenInstance(QStringLiteral("FormDQGuest"));
    // The screen is used through the IxGotoGuest interface. The dynamic cast gives null both when
    // no such screen is registered and when the registered widget lacks the interface, so one test
    // covers both cases.
    auto* go = dynamic_cast<IxGotoGuest*>(guest);
    if (!go) return;
    if (guest->isVisible()) {
      xMessage(
          QStringLiteral("고객자료관리 창에서 하던 작업을 마무리 하시고 창을 닫으셔야 합니다.\r\r"
                         "고객자료관리 창이 닫힌 상태에서만 이 기능을 지원합니다."));
      return;
    }
    guest->show();
    // The number comes from the panel, so it is empty when the current order has no matching
    // customer.
    go->GotoGuest(this, m_board.panel().CustomerNo);
  });
  on("SpeedButtonSms", [this] { m_board.customerSms(this); });
  on("SpeedButtonStm", [this] {
    BoardModel::Hold hold(m_board);
    if (!m_board.dayOpen()) return;
    PrintStatement(false, QStringLiteral("거 래 명 세 표"), xDateToStr(m_board.date()), m_board.day());
    activateWindow();
  });
  on("SpeedButtonFind", [this] { onFound(); });
  on("SpeedButtonLst", [this] {
    BoardModel::Hold hold(m_board);
    if (!m_board.dayOpen()) return;
    const TDQSet& s = m_board.settings();
    PrintDeliveryList(m_board.guests(), m_board.day(), s.PR1ON, m_board.date(), s.PR2ON,
                      [this](bool on) { DBGrid1->setEnabled(on); });
    // Puts the board's own filter back on the shared day table, so the view is right whatever the
    // printing did to it.
    m_board.applyViewFilter();
    ShowCurrentOrder();
  });
  on("SpeedButtonPrt", [this] {
    BoardModel::Hold hold(m_board);
    if (!m_board.dayOpen()) return;
    const TDQSet& s = m_board.settings();
    PrintOrderList(m_board.guests(), m_board.day(), s.PR1ON, m_board.date(), s.PR2ON);
    ShowCurrentOrder();
  });
  on("SpeedButtonSet", [this] { onSettings(); });
  // The sketch map of the current order's customer.
  on("SpeedButtonImg", [this] {
    BoardModel::Hold hold(m_board);
    // With no day open or no records, the picture window is called with an empty panel and order
    // number, and is told so by the flag, instead of reading fields from a table without a row.
    const bool empty = !m_board.dayOpen() || m_board.day().table().recCount() == 0;
    const TBoardPanel p = empty ? TBoardPanel{} : m_board.panel();
    const QString no = empty ? QString() : m_board.day().fieldText(QStringLiteral("DQD01"));
    xShowOrderPicture(this, empty, no, p.Name, p.Address1, p.Address2);
    ShowCurrentOrder();
  });
  on("SpeedButtonEnd", [this] { close(); });
  // Buttons of screens other subsystems bring: run when registered.
  for (const char* name : {"SpeedButtonHis", "SpeedButtonMisu", "SpeedButtonAuto"}) {
    // The action name is built from the button name, for example "TFormDQDay.SpeedButtonHis".
    // ApplyRights builds the same string to decide whether the button is enabled, so both must
    // stay equal. It is captured by value because the loop variable is gone when the click comes.
    const QString action = QStringLiteral("TFormDQDay.") + QLatin1String(name);
    on(name, [this, action] {
      BoardModel::Hold hold(m_board);
      xRunAction(action, this);
      ShowCurrentOrder();
    });
  }
  updateClock();
}

TFormDQDay::~TFormDQDay() {
  // Covers a window destroyed without passing through closeEvent.
  if (m_filterInstalled) qApp->removeEventFilter(this);
}

// Creates a button and files it in m_buttons under its object name. It has no parent here; the
// layout it is added to gives it one. Without focus a click leaves the keyboard in the grid.
QPushButton* TFormDQDay::addButton(const QString& name, const QString& caption) {
  auto* b = new QPushButton(caption);
  b->setObjectName(name);
  b->setFocusPolicy(Qt::NoFocus);
  m_buttons.insert(name, b);
  return b;
}

void TFormDQDay::buildPanel(QGridLayout* g) {
  auto label = [](const QString& text) { return new QLabel(text); };
  // Creates a field, files it in m_fields and returns it for styling. The last argument is the
  // column span: "EditAddr1" at column 3 with span 3 covers columns 3 to 5, and "EditLine1" at
  // column 1 with span 5 covers columns 1 to 5.
  auto add = [&](const char* name, int row, int col, int span = 1) {
    QLineEdit* e = readOnlyEdit(QLatin1String(name));
    m_fields.insert(QLatin1String(name), e);
    g->addWidget(e, row, col, 1, span);
    return e;
  };
  g->addWidget(label(QStringLiteral("고객성명")), 0, 0);
  add("EditName", 0, 1)->setStyleSheet(QStringLiteral("color: blue;"));
  g->addWidget(label(QStringLiteral("고객번호")), 0, 2);
  add("EditNo", 0, 3);
  g->addWidget(label(QStringLiteral("배달장소")), 1, 0);
  add("EditPlace1", 1, 1);
  add("EditTel", 1, 2);
  add("EditAddr1", 1, 3, 3);
  add("EditPlace2", 2, 1);
  add("EditMobile", 2, 2);
  add("EditAddr2", 2, 3, 3);
  g->addWidget(label(QStringLiteral("주문내역")), 3, 0);
  add("EditLine1", 3, 1, 5);
  add("EditLine2", 4, 1, 5);
  LabelInfo = label(QStringLiteral("고객정보"));
  LabelInfo->setObjectName(QStringLiteral("LabelInfo"));
  g->addWidget(LabelInfo, 5, 0);
  add("EditInfo", 5, 1);
  g->addWidget(label(QStringLiteral("횟수")), 5, 2);
  add("EditCount", 5, 3);
  g->addWidget(label(QStringLiteral("포인트")), 5, 4);
  add("EditPoints", 5, 5);
  g->addWidget(label(QStringLiteral("특기사항")), 6, 0);
  add("EditNotes", 6, 1)->setStyleSheet(QStringLiteral("color: blue;"));
  g->addWidget(label(QStringLiteral("누적금액")), 6, 2);
  add("EditTotal", 6, 3);
  g->addWidget(label(QStringLiteral("접수자")), 7, 0);
  add("EditReceiver", 7, 1);
  g->addWidget(label(QStringLiteral("미 수 금")), 7, 2);
  add("EditMisu", 7, 3);
}

void TFormDQDay::buildPopup() {
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  const char* items[] = {
      "&1. 주문취소내역 - 주문취소[F4]  작업으로 삭제된 주문내역을 조회합니다",
      "&2. 판매총액보기 - 금일 판매총액을 보여줍니다",
      "&3. 엑셀로 저장하기 - 화면에 보이는 자료를 엑셀파일로 저장합니다",
      "&4. 거래내역복구 - 금일날짜의 삭제 및 변경된 거래내역을 전체거래내역에 복구합니다",
      "&5. 일련번호 새로부여 -  주문취소[F4] 작업으로 중간에 빠진 일련번호(SEQ)를 다시 부여합니다",
      "&6. 접수번호 확인작업 - 업그레이드 작업으로 거래내역과 일치하지 않으면 처리하세요",
      "&7. 폰트지정 - 화면에 보이는  목록의 글씨체와 크기를 변경합니다",
      "&8. 셀순서 초기화 - 이 버튼을 누르고 프로그램을 다시 실행하면 설정한 셀순서가 무시됩니다",
  };
  for (int i = 0; i < 8; ++i) {
    QAction* a = PopupMenu1->addAction(QString::fromUtf8(items[i]));
    // The position in m_popup is the item's number less one; the wiring below and ApplyRights
    // address the items by that position, so a new entry in the middle shifts them all.
    m_popup << a;
    if (i == 0 || i == 2 || i == 5) PopupMenu1->addSeparator();
  }
  // Items 1, 4, 5 and 6 come with the cancelled-order list and the repair
  // tools; they run what those register.
  const int later[] = {0, 3, 4, 5};
  for (int i : later) {
    // Index 3 gives "TFormDQDay.Popup4", matching the number the user sees in the menu.
    // ApplyRights tests for the same name.
    const QString action = QStringLiteral("TFormDQDay.Popup") + QString::number(i + 1);
    connect(m_popup[i], &QAction::triggered, this, [this, action] {
      BoardModel::Hold hold(m_board);
      xRunAction(action, this);
      // The registered action works on the board's data, so the view filter is set again before
      // the panel is redrawn.
      m_board.applyViewFilter();
      ShowCurrentOrder();
    });
  }
  connect(m_popup[1], &QAction::triggered, this, [this] { onDayTotal(); });
  connect(m_popup[2], &QAction::triggered, this, [this] { onExcel(); });
  connect(m_popup[6], &QAction::triggered, this, [this] { onFont(); });
  connect(m_popup[7], &QAction::triggered, this, [] { xResetGridLayout(QStringLiteral("DQDay3")); });
}

// Reads the settings into `set` and, with `controls`, brings the captions and rights in line.
// ApplyRights looks at m_board.settings() and not at `set`, so a caller asking for `controls` has
// to pass the board's own settings, as both callers here do.
void TFormDQDay::LoadSettings(bool controls, TDQSet& set) {
  set = LoadDQSet();
  if (!controls) return;
  m_buttons.value(QStringLiteral("SpeedButtonTak"))
      ->setText(set.BILON ? QStringLiteral("영수증출력[F10]") : QStringLiteral("택배운송장[F10]"));
  LabelInfo->setText(set.CHKM11 ? set.FLDM11 : QStringLiteral("고객정보"));
  ApplyRights();
}

// Sets each button and menu item from the user's rights, the settings and what other subsystems
// have registered. Since press() skips disabled buttons, this also decides which keys and double
// clicks work. The state is a snapshot: an action registered later shows up at the next showing of
// the window or the next visit to the settings.
void TFormDQDay::ApplyRights() {
  auto en = [this](const char* name, bool on) { m_buttons.value(QLatin1String(name))->setEnabled(on); };
  en("SpeedButtonNew", xCanAdd());
  en("SpeedButtonRep", xCanRep());
  en("SpeedButtonDel", xCanDel());
  en("SpeedButtonDal", xCanRep());
  en("SpeedButtonImg", xCanRep());
  // The two lists need the print right and also settings under which they can be printed at all,
  // which is why this must run after the settings are loaded.
  const TDQSet& s = m_board.settings();
  en("SpeedButtonLst", xCanPrt() && xDeliveryListPrintable(s.PR1ON, s.PR2ON));
  en("SpeedButtonPrt", xCanPrt() && xOrderListPrintable(s.PR1ON, s.PR2ON));
  en("SpeedButtonStm", xStatementPrintable());
  en("SpeedButtonSet", xCanSup());
  en("SpeedButtonBig", m_board.canRemark());
  en("SpeedButtonCal", m_board.canCourierSms());
  en("SpeedButtonSms", m_board.canCustomerSms());
  en("SpeedButtonTak", m_board.canF10());
  en("SpeedButtonBil", m_board.canReceipt());
  en("SpeedButtonInf", xScreenInstance(QStringLiteral("FormDQGuest")) != nullptr);
  for (const char* name : {"SpeedButtonHis", "SpeedButtonMisu", "SpeedButtonAuto"})
    en(name, xActionRegistered(QStringLiteral("TFormDQDay.") + QLatin1String(name)));
  for (int i : {0, 3, 4, 5})
    m_popup[i]->setEnabled(xActionRegistered(QStringLiteral("TFormDQDay.Popup") + QString::number(i + 1)) &&
                           (i == 0 || xCanSup()));  // the repair tools need the administrator right
  // Saving to Excel takes data out of the program and is tied to the print right.
  m_popup[2]->setEnabled(xCanPrt());
}

void TFormDQDay::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // A spontaneous show comes from the window system, for instance when the window is restored from
  // the taskbar. Reopening there would throw the clerk back to today's last order, so only a show
  // made by the program goes on.
  if (e->spontaneous()) return;
  xApplyFormColor(this);
  TimerDQD->stop();
  m_board.open();
  // open() always starts in the view of all orders, so the button left from the last session is
  // reset to match.
  SpeedButtonDagi->setText(QStringLiteral("전체"));
  SpeedButtonDagi->setStyleSheet(QString());
  LoadSettings(true, m_board.settings());
  // The saved layout is applied after open(), which gives the grid its columns.
  xLoadGridLayout(QStringLiteral("DQDay3"), DBGrid1);
  xReadPosition(this, QStringLiteral("DQDay"), 100, 2);
  ShowCurrentOrder();
  updateClock();
  if (!m_filterInstalled) {
    qApp->installEventFilter(this);
    m_filterInstalled = true;
  }
  // Started last, so the first tick finds the tables, settings and layout in place.
  TimerDQD->start();
}

void TFormDQDay::closeEvent(QCloseEvent* e) {
  TimerDQD->stop();
  // Saved before the board closes, since closing takes the table away from the grid and its
  // columns must still be there to be stored.
  if (m_board.isOpen()) xSaveGridLayout(QStringLiteral("DQDay3"), DBGrid1);
  m_board.close();
  xWritePosition(this, QStringLiteral("DQDay"), y(), x());
  if (m_filterInstalled) {
    qApp->removeEventFilter(this);
    m_filterInstalled = false;
  }
  e->accept();
}

// The common way in for keys and double clicks. Clicking the button, and not calling its action,
// keeps the rights in one place; an unknown name or a disabled button does nothing.
void TFormDQDay::press(const QString& name) {
  QPushButton* b = m_buttons.value(name);
  if (b && b->isEnabled()) b->click();
}

bool TFormDQDay::eventFilter(QObject* watched, QEvent* e) {
  // The board previews the keys of its own window.
  if (e->type() != QEvent::KeyPress) return false;
  // The filter sits on the whole application and sees keys meant for other windows too. Qt hands a
  // key press to the window object before the widget; the cast drops the former, so one press acts
  // once. Order windows are windows of their own, so Space there still types a space.
  auto* w = qobject_cast<QWidget*>(watched);
  if (!w || w->window() != this || QApplication::activeModalWidget()) return false;
  auto* k = static_cast<QKeyEvent*>(e);
  if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
  static const QHash<int, const char*> keys = {
      {Qt::Key_Space, "SpeedButtonNew"}, {Qt::Key_F3, "SpeedButtonRep"},     {Qt::Key_F4, "SpeedButtonDel"},
      {Qt::Key_F5, "SpeedButtonBig"},    {Qt::Key_F6, "SpeedButtonDal"},     {Qt::Key_F7, "SpeedButtonCal"},
      {Qt::Key_F9, "SpeedButtonBil"},    {Qt::Key_F10, "SpeedButtonTak"},    {Qt::Key_F11, "SpeedButtonInf"},
      {Qt::Key_F12, "SpeedButtonSms"},   {Qt::Key_Return, "SpeedButtonRep"}, {Qt::Key_Enter, "SpeedButtonRep"},
  };
  const auto it = keys.constFind(k->key());
  if (it == keys.constEnd()) return false;
  // The repeat of a held key is swallowed without acting. Holding Space would otherwise ask for
  // new orders again and again.
  if (k->isAutoRepeat()) return true;
  press(QLatin1String(it.value()));
  return true;
}

void TFormDQDay::ShowCurrentOrder() {
  // Redraws the panel from the current row. Calling panel() also moves the customer table to that
  // order's customer.
  const TBoardPanel p = m_board.panel();
  // The names must be those given in buildPanel: an unknown one gives a null field, which setText
  // would then dereference.
  auto set = [this](const char* name, const QString& text) { m_fields.value(QLatin1String(name))->setText(text); };
  set("EditName", p.Name);
  set("EditNo", p.CustomerNo);
  set("EditPlace1", p.Place1);
  set("EditTel", p.Tel);
  set("EditAddr1", p.Address1);
  set("EditPlace2", p.Place2);
  set("EditMobile", p.Mobile);
  set("EditAddr2", p.Address2);
  set("EditLine1", p.Line1);
  set("EditLine2", p.Line2);
  set("EditInfo", p.Info);
  set("EditNotes", p.Notes);
  set("EditReceiver", p.Receiver);
  // Without a customer record the counters are left blank, so that a missing customer is not
  // mistaken for one whose count and balance are zero.
  const bool any = p.CustomerFound;
  set("EditCount", any ? xFormatIntMask(p.Count, QStringLiteral("9999")).trimmed() : QString());
  set("EditPoints", any ? xFormatIntMask(p.Points, QStringLiteral("99,999,999")).trimmed() : QString());
  set("EditTotal", any ? xFormatIntMask(p.Total, QStringLiteral("99,999,999")).trimmed() : QString());
  set("EditMisu", any ? xFormatIntMask(p.Receivable, QStringLiteral("99,999,999")).trimmed() : QString());
  LabelPosition->setText(m_board.positionText());
  if (m_board.dayOpen()) {
    const int row = m_board.grid().currentRow();
    if (row >= 0) {
      const QModelIndex at = m_board.grid().index(row, 0);
      // The index is set only when the row differs. Setting it can raise currentRowChanged, which
      // calls this method again, and the test ends that circle.
      if (DBGrid1->currentIndex().row() != row) DBGrid1->setCurrentIndex(at);
      DBGrid1->scrollTo(at);
    }
  }
}

void TFormDQDay::updateClock() {
  // While paused the text is left alone, so the button keeps showing the time at which the pause
  // began.
  if (m_board.paused()) return;
  SpeedButtonClock->setText(m_board.clockText());
}

void TFormDQDay::TimerTick() {
  // tick() returns false when paused, held or without a day, and then the clock stands still too,
  // which shows that the list is not being followed.
  if (m_board.tick()) {
    ShowCurrentOrder();
    updateClock();
  }
}

void TFormDQDay::TogglePause() {
  m_board.setPaused(!m_board.paused());
  SpeedButtonClock->setStyleSheet(m_board.paused() ? QStringLiteral("color: red;") : QString());
  // After a pause begins this call does nothing; after a resume it brings the time up to date
  // without waiting for the next tick.
  updateClock();
}

void TFormDQDay::afterDayChange() {
  updateClock();
  ShowCurrentOrder();
}

void TFormDQDay::onCalendar() {
  BoardModel::Hold hold(m_board);
  QString date = xDateToStr(m_board.date());
  // A cancelled calendar or an unreadable date falls back to the day already shown. That day is
  // then opened again, which reloads it and moves to its last order.
  const QDate chosen = xCalendarSelect(date) ? xStrToDate(date) : m_board.date();
  m_board.openDay(chosen.isValid() ? chosen : m_board.date());
  afterDayChange();
}

void TFormDQDay::onNew() {
  QString result, typed, customerNo;
  {
    // The inner block ends both the hold and the scan dialog before the order window is created,
    // so the answers are copied out first. A hold kept longer would stop the board from following
    // other PCs.
    BoardModel::Hold hold(m_board);
    TFormDQDayScan scan(this);
    scan.exec();
    result = scan.Result;
    typed = scan.TypedText;
    customerNo = scan.CustomerNo;
  }
  // Lets the events still pending from the closed dialog be handled before the new window is
  // built.
  QApplication::processEvents();
  m_board.newOrder(this, result, typed, customerNo);
}

void TFormDQDay::onFound() {
  BoardModel::Hold hold(m_board);
  if (!m_board.dayOpen()) return;
  // The search works on the board's own day table, so each move it makes is a move of the board's
  // cursor; `moved` lets the grid and panel follow while the dialog is still open.
  TFormDQDayFound found(m_board.day(), this);
  connect(&found, &TFormDQDayFound::moved, this, [this] {
    m_board.grid().syncCurrent();
    ShowCurrentOrder();
  });
  found.exec();
  m_board.grid().syncCurrent();
  ShowCurrentOrder();
}

void TFormDQDay::onSettings() {
  {
    BoardModel::Hold hold(m_board);
    TFormDQDaySet set(this);
    if (set.exec() == QDialog::Accepted) LoadSettings(true, m_board.settings());
  }
  // Runs after a cancelled dialog as well. The repaint is needed because the cell colours depend
  // on WaitOn, and a changed setting does not by itself tell the grid to redraw.
  ApplyRights();
  DBGrid1->viewport()->update();
}

void TFormDQDay::onDayTotal() {
  // The total is taken first because it walks the whole table and puts the cursor back; the panel
  // is redrawn before the message box holds things up.
  const QString text = m_board.dayTotalText();
  ShowCurrentOrder();
  xMessage(text);
}

void TFormDQDay::onExcel() {
  BoardModel::Hold hold(m_board);
  if (!m_board.dayOpen()) return;
  auto& t = m_board.day().table();
  // The export is given the board's own table and may leave it on another row, so the record
  // number is kept and restored afterwards.
  const uint32_t recno = t.recNo();
  TFormDBF2Excel f(this);
  f.SourceKind = QStringLiteral("DBF");
  f.SourceTable = &t;
  f.ExportName = QStringLiteral("DQDay");
  const char* list[][2] = {{"DQD00", "일련번호"},    {"DQD01", "고객코드"},    {"DQD1G", "고객성명"},
                           {"DQD1I", "고객주소(1)"}, {"DQD1J", "고객주소(2)"}, {"DQD1K", "전화번호"},
                           {"DQD1L", "휴 대 폰"},    {"DQD02", "배달장소(1)"}, {"DQD06", "배달장소(2)"},
                           {"DQD03", "주문내역"},    {"DQD04", "주문시간"},    {"DQD1D", "접 수 자"},
                           {"DQD07", "배 달 자"},    {"DQD05", "배달시간"},    {"DQD10", "합계금액"},
                           {"DQD1E", "특기사항"},    {"DQD1T", "예약"},        {"DQD1C", "그릇회수"}};
  // Each pair is a field name and its heading; the order of the list is the order handed to the
  // export.
  for (const auto& l : list) f.FieldList.push_back({QLatin1String(l[0]), QString::fromUtf8(l[1])});
  f.exec();
  t.goTo(recno);
  m_board.grid().syncCurrent();
  ShowCurrentOrder();
}

void TFormDQDay::onFont() { xChangeGridFont(DBGrid1); }

void RegisterBoardScreens() {
  xRegisterScreen(QStringLiteral("TFormDQDay"), [](QWidget* owner) { return new TFormDQDay(owner); });
  xRegisterScreen(QStringLiteral("TFormDQDayScan"), [](QWidget* owner) { return new TFormDQDayScan(owner); });
  xRegisterScreen(QStringLiteral("TFormDQGuestSeek"), [](QWidget* owner) { return new TFormDQGuestSeek(owner); });
  // The customer search is registered twice: by screen name above, and here as a factory whose
  // result is stated as QDialog*, so the caller can run it as a dialog without knowing the class.
  xRegisterDQGuestSeek([](QWidget* owner) -> QDialog* { return new TFormDQGuestSeek(owner); });
}

// Called by an order window after its save. A new order is fetched and made current; after a
// change the cursor stays where it is and the next tick refreshes the grid row.
void TFormDQDay::OrderSaved(bool newOrder, uint32_t dayRecordCount) {
  if (!m_board.dayOpen()) return;
  BoardModel::Hold hold(m_board);
  if (newOrder) {
    m_board.grid().refresh();
    m_board.day().table().goBottom();
    m_board.grid().syncCurrent();
  }
  // Keeps tick() from taking this PC's own order for news: if the count went from 12 to 13 and 13
  // is remembered, the next tick refreshes quietly and does not jump to the last row.
  m_board.setRememberedCount(dayRecordCount);
  ShowCurrentOrder();
}

#include "moc_uDQDay.cpp"
