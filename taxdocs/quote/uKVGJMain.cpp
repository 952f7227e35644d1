/*
 * Lists the quotes in an upper grid and the lines of the current quote in a lower one, and runs
 * the dialogs that work on them. The constructor only builds widgets and connections; showEvent
 * opens both tables and closeEvent closes them, so one window can be shown many times. The grids,
 * the dialogs and the printer share the same two datasets, and the record the quote table stands
 * on is the current quote. Whatever may move that record therefore ends in QuoteChanged, which
 * updates the label and limits the lines to the new quote.
 */
#include "quote/uKVGJMain.h"

#include "tables/xActionJournal.h"
#include "tables/xShownRow.h"

#include <QCloseEvent>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "platform/xbase/Filter.h"

#include "grids/uSearchGrid.h"
#include "grids/xGridSupport.h"
#include "grids/xListScreen.h"
#include "quote/uKVGJItem.h"
#include "receivers/xTaxReceivers.h"
#include "session/xRights.h"
#include "settings/xSettings.h"
#include "shell/xHandOff.h"
#include "tables/xNavigator.h"
#include "tables/xScope.h"
#include "tables/xTableModel.h"
#include "text/xText.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"
#include "widgets/xKeyButtons.h"
#include "widgets/xRowsApart.h"

namespace {

// One key serves the kept sort order, the grid layout and the window position, on opening and on
// closing; a different key would lose what was kept.
const QString kKvgjMainKey = QStringLiteral("KVGJMain2");

}  // namespace

void xScopeQuoteLines(xDataSet& lines, const QString& number) {
  if (!lines.active()) return;
  // The scope below consists of quote numbers, so the KVGJS01 order has to be active before it is
  // set. The name is compared first, without regard to case, to avoid selecting the order again on
  // each row change.
  if (lines.orderName().compare(QStringLiteral("KVGJS01"), Qt::CaseInsensitive) != 0)
    lines.setOrderByName(QStringLiteral("KVGJS01"));
  // A quote number is never blank; with no quote no line shows.
  const QString key = number.isEmpty() ? QStringLiteral("\x01") : number;
  // The same key as lower and upper bound leaves just the lines of this one quote.
  xSetScope(lines, key, key);
  lines.table().goTop();
}

// Two columns carry the caption "부가세", KVGJ10 and KVGJ12, so a column has to be told apart by its
// field name, not by its caption.
QList<xGridColumn> xQuoteColumns() {
  return {
      xGuestColumn("KVGJ01", QStringLiteral("견적서번호")),     xGuestColumn("KVGJ02", QStringLiteral("견적일자")),
      xGuestColumn("KVGJ04", QStringLiteral("판매처")),         xGuestColumn("KVGJ05", QStringLiteral("담당자")),
      xGuestColumn("KVGJ07", QStringLiteral("판매금액"), true), xGuestColumn("KVGJ10", QStringLiteral("부가세"), true),
      xGuestColumn("KVGJ11", QStringLiteral("합계금액"), true), xGuestColumn("KVGJ03", QStringLiteral("고객")),
      xGuestColumn("KVGJ06", QStringLiteral("단가구분")),       xGuestColumn("KVGJ12", QStringLiteral("부가세"))};
}

QList<xGridColumn> xQuoteLineColumns() {
  return {xGuestColumn("KVGJS02", QStringLiteral("제 품 명")),
          xGuestColumn("KVGJS03", QStringLiteral("제품규격")),
          xGuestColumn("KVGJS04", QStringLiteral("판매단가"), true),
          xGuestColumn("KVGJS05", QStringLiteral("판매수량"), true),
          xGuestColumn("KVGJS06", QStringLiteral("판매금액"), true),
          xGuestColumn("KVGJS01", QStringLiteral("견적번호"))};
}

TFormKVGJMain::TFormKVGJMain(QWidget* owner) : QWidget(owner, Qt::Window | Qt::Tool | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("FormKVGJMain"));
  setWindowTitle(QStringLiteral(" 견적서 문서관리"));
  setFont(xFormFont(12));
  auto* top = new QVBoxLayout(this);

  auto* nav = new QHBoxLayout;
  const xListGrid g1 = xMakeListGrid(this, kKvgjMainKey);
  DBGrid1 = g1.grid;
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  m_model1 = g1.model;
  m_colors = g1.colors;
  // The navigator moves the quote table itself, so it is given QuoteChanged to bring the label and
  // the lines along.
  xAddNavigatorButtons(
      this, nav, m_quotes, m_model1, [] { return true; }, [this] { QuoteChanged(); });
  auto* refresh = new QPushButton(QStringLiteral("↻"), this);
  // Buttons here take no focus, so a click leaves it on the grid and the function keys go on
  // working.
  refresh->setFocusPolicy(Qt::NoFocus);
  refresh->setFixedWidth(30);
  connect(refresh, &QPushButton::clicked, this, [this] {
    if (!m_quotes.active()) return;
    m_model1->refresh();
    QuoteChanged();
  });
  nav->addWidget(refresh);
  LabelPos = new QLabel(this);
  LabelPos->setObjectName(QStringLiteral("LabelPos"));
  LabelPos->setMinimumWidth(120);
  nav->addWidget(LabelPos);
  nav->addWidget(new QLabel(QStringLiteral("마우스 우측버튼을 클릭하면 숨어있는 기능이 보입니다"), this));
  nav->addStretch();
  top->addLayout(nav);
  top->addWidget(DBGrid1, 3);

  DBGrid2 = new QTableView(this);
  DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
  DBGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGrid2->setSelectionMode(QAbstractItemView::SingleSelection);
  DBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
  xRowsApart(DBGrid2, 20);
  m_model2 = new xTableModel(this);
  m_model2->followView(DBGrid2);
  top->addWidget(DBGrid2, 2);

  auto* buttons = new QHBoxLayout;
  // Each entry holds the address of a member pointer, which the loop fills with the new button.
  // The order of the entries is the order on screen, and the key named in a caption must match the
  // one in keyPressEvent.
  struct B {
    QPushButton** button;
    const char* caption;
    const char* hint;
  } defs[] = {
      {&SpeedButtonAdd, "신규입력[F2]", "새로운 견적서를 입력합니다."},
      {&SpeedButtonRep, "자료수정[F3]", "현재 위치의 견적서내역을 변경합니다."},
      {&SpeedButtonDel, "자료삭제[F4]", "현재 위치의 문서정보를 삭제합니다."},
      {&SpeedButtonFind, "자료찾기[F5]", "원하는 자료를 찾습니다."},
      {&SpeedButtonSort, "정렬순서[F6]", "화면에 보이는 자료의 정렬순서를 변경합니다."},
      {&SpeedButtonCopy, "복사신규[F7]", "현재위치의 견적서내용을 복사하여 새로운 견적서를 입력합니다"},
      {&SpeedButtonPrt, "견적서출력[F9]", "현재 위치의 문서에 대해 견적서를 출력합니다."},
      {&SpeedButtonSet, "환경설정", ""},
      {&SpeedButtonExit, "완료[Esc]", ""},
  };
  for (const B& b : defs) {
    *b.button = new QPushButton(QString::fromUtf8(b.caption), this);
    (*b.button)->setToolTip(QString::fromUtf8(b.hint));
    (*b.button)->setFocusPolicy(Qt::NoFocus);
    (*b.button)->setAutoDefault(false);
    (*b.button)->setMinimumHeight(36);
    buttons->addWidget(*b.button);
  }
  top->addLayout(buttons);

  connect(SpeedButtonAdd, &QPushButton::clicked, this, [this] { OpenItem(QuoteMode::New); });
  connect(SpeedButtonRep, &QPushButton::clicked, this, [this] { OpenItem(QuoteMode::Change); });
  connect(SpeedButtonCopy, &QPushButton::clicked, this, [this] { OpenItem(QuoteMode::Copy); });
  connect(SpeedButtonDel, &QPushButton::clicked, this, [this] { DeleteClick(); });
  connect(SpeedButtonSort, &QPushButton::clicked, this, [this] {
    // The coloured column follows the active order, so the colours are set again once a new order
    // is in force.
    xRunListSort<TFormKVGJSort>(this, m_quotes, m_model1, [this] {
      ColorColumns();
      QuoteChanged();
      TakeFocusBack();
    });
  });
  connect(SpeedButtonFind, &QPushButton::clicked, this, [this] {
    if (!m_quotes.active()) return;
    // The search runs on the list's own datasets, so a hit moves the current quote. Moved then
    // brings the grid and the lines to it while the dialog is still open.
    TFormKVGJFound found(m_quotes, m_lines, this);
    found.Moved = [this] {
      m_model1->syncCurrent();
      QuoteChanged();
    };
    found.exec();
    TakeFocusBack();
  });
  connect(SpeedButtonPrt, &QPushButton::clicked, this, [this] {
    // The quote printer ("TKVPrtE0") takes the range preset flag false.
    const TQuotePrintReceiver printer = xQuotePrinter();
    if (!printer || !m_quotes.active()) return;
    xShownRow row;
    xTakeShownRow(DBGrid1, row, false);  // the printer starts from the highlighted quote
    printer({this, &m_quotes, &m_lines, false, QStringLiteral("견적서출력")});
    // The printer was handed the line table too, so the lines are limited again to the quote the
    // quote table now stands on. At end of file the number is empty and no line shows.
    xScopeQuoteLines(m_lines, m_quotes.table().eof() ? QString() : m_quotes.fieldText(QStringLiteral("KVGJ01")));
    TakeFocusBack();
  });
  connect(SpeedButtonSet, &QPushButton::clicked, this, [this] {
    if (QWidget* w = xCreateScreen(QStringLiteral("TFormKVGJSet"), this)) {
      if (auto* d = qobject_cast<QDialog*>(w)) d->exec();
      // The screen is deleted here after use although this window is its parent; otherwise one
      // more would pile up with each click until the list itself is destroyed.
      delete w;
      TakeFocusBack();
    }
  });
  connect(SpeedButtonExit, &QPushButton::clicked, this, &QWidget::close);
  connect(m_model1, &xTableModel::currentRowChanged, this, [this] { QuoteChanged(); });
  // A double click goes through the button instead of calling OpenItem, so it does nothing when
  // changing is disabled.
  connect(DBGrid1, &QTableView::doubleClicked, this, [this] {
    if (SpeedButtonRep->isEnabled()) SpeedButtonRep->click();
  });
  connect(DBGrid2, &QTableView::doubleClicked, this, [this] {
    if (SpeedButtonRep->isEnabled()) SpeedButtonRep->click();
  });
  resize(1000, 640);
}

// The datasets are members and are destroyed before the child widgets, which QWidget deletes last.
// The models must let go of the tables here, or they would outlive them with dangling pointers.
TFormKVGJMain::~TFormKVGJMain() { closeTables(); }

// Detaches the models before the tables close. It can run more than once, as on closing the window
// and again in the destructor, so it has to work on tables that are already closed.
void TFormKVGJMain::closeTables() {
  m_model1->setTable(nullptr);
  m_model2->setTable(nullptr);
  xCloseQuietly({&m_lines, &m_quotes});
}

void TFormKVGJMain::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // The window system also sends show events, for example when a minimised window is restored. The
  // tables are still open then and must not be opened again.
  if (e->spontaneous()) return;
  xApplyFormColor(this);
  xColorGridHeader(DBGrid1);
  xColorGridHeader(DBGrid2);
  xOpenAtKeptOrder(
      m_quotes, kKvgjMainKey,
      [this] {
        const QString root = xServerPath();
        OpenKVGJS(root, m_lines, true);
        m_lines.setOrderByName(QStringLiteral("KVGJS01"));
        OpenKVGJ(root, m_quotes, true);
        // A save or deletion a dead program left half-done is finished
        // before the list shows the quotes.
        xFinishActions(root, xActionTablesOf(root, {&m_quotes.table(), &m_lines.table()}));
      },
      [this] { closeTables(); });
  // If opening failed the model gets no table but still its columns, so the grid keeps its
  // headers.
  m_model1->setTable(m_quotes.active() ? &m_quotes.table() : nullptr, xQuoteColumns());
  m_model2->setTable(m_lines.active() ? &m_lines.table() : nullptr, xQuoteLineColumns());
  // The layout needs the model's columns, and ColorColumns needs the layout, because it colours
  // one column by its place on screen. Hence this order.
  xLoadGridLayout(kKvgjMainKey, DBGrid1);
  ColorColumns();
  setButtons();
  m_model1->syncCurrent();
  QuoteChanged();
  xReadPosition(this, kKvgjMainKey, 60, 20);
  DBGrid1->setFocus();
}

void TFormKVGJMain::closeEvent(QCloseEvent* e) {
  xCloseListScreen(this, m_quotes, DBGrid1, kKvgjMainKey, [this] { closeTables(); });
  QWidget::closeEvent(e);
}

// Runs only when the window is shown, so a change of rights or a newly registered printer takes
// effect at the next show. The settings button does not depend on the tables being open.
void TFormKVGJMain::setButtons() {
  const bool open = m_quotes.active();
  SpeedButtonAdd->setEnabled(open && xCanAdd());
  SpeedButtonRep->setEnabled(open && xCanRep());
  SpeedButtonCopy->setEnabled(open && xCanRep());
  SpeedButtonDel->setEnabled(open && xCanDel());
  SpeedButtonPrt->setEnabled(open && xCanPrt() && bool(xQuotePrinter()));
  SpeedButtonSet->setEnabled(xScreenRegistered(QStringLiteral("TFormKVGJSet")));
}

void TFormKVGJMain::ColorColumns() {
  if (!m_quotes.active()) return;
  const QString tag = m_quotes.orderName();
  xColorOrderColumn(m_colors, m_model1->columns(), tag);
  // The eighth column as the grid shows it.
  const int eighth = DBGrid1->horizontalHeader()->logicalIndex(7);
  // The header translates the place on screen into the model's column. In the original order this
  // is column 7, KVGJ03; with the first column dragged to the end, it is column 8, KVGJ06. With
  // fewer than eight columns the result is -1 and nothing is coloured.
  if (eighth >= 0) m_colors->setColumnColor(eighth, xPaleBlue());
  DBGrid1->viewport()->update();
}

void TFormKVGJMain::QuoteChanged() {
  if (!m_quotes.active()) {
    LabelPos->clear();
    return;
  }
  const int row = m_model1->currentRow();
  LabelPos->setText(
      QStringLiteral("%1 / %2").arg(m_model1->positionOfRow(row)).arg(xbase::visibleCount(m_quotes.table())));
  if (m_lines.active()) {
    // With no current quote, as in an empty list, the number is empty and the lower grid stays
    // empty.
    xScopeQuoteLines(m_lines, m_quotes.table().eof() ? QString() : m_quotes.fieldText(QStringLiteral("KVGJ01")));
    // The model is given the table again after the new scope is set, so that it shows the lines
    // now in range.
    m_model2->setTable(&m_lines.table(), xQuoteLineColumns());
  }
}

bool TFormKVGJMain::OpenItem(QuoteMode mode) {
  if (!m_quotes.active()) return false;
  xShownRow row;
  // Change and copy start from the highlighted quote, so it has to be taken first; a new quote
  // needs none. If it cannot be taken, the list is read again and no dialog opens.
  if (mode != QuoteMode::New && !xTakeShownRow(DBGrid1, row, true)) {
    m_model1->refresh();
    QuoteChanged();
    return false;
  }
  bool saved = false;
  try {
    TFormKVGJItem item(mode, m_quotes, m_lines, this);
    saved = item.exec() == QDialog::Accepted;
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  // Runs after a cancel or an error as well, since the dialog worked on the list's own tables and
  // may have left them on another record.
  m_model1->refresh();
  m_model1->syncCurrent();
  QuoteChanged();
  TakeFocusBack();
  return saved;
}

void TFormKVGJMain::TakeFocusBack() {
  // A dialog that closes hands the focus to the main window; the list is
  // a window of its own and takes it back, so its keys go on working.
  activateWindow();
  raise();
  DBGrid1->setFocus();
}

void TFormKVGJMain::DeleteClick() {
  if (!m_quotes.active()) return;
  const bool asked = xDeleteShownRow(
      DBGrid1,
      [] { return QStringLiteral("확실히 삭제하겠습니까 ?\r\r삭제를 할 경우 문서정보와 견적내역 모두 삭제됩니다."); },
      [this] {
        // The store works on the current record and removes the quote together with its lines.
        QuoteStore(m_quotes, m_lines).DeleteQuote();
        xbase::Table& t = m_quotes.table();
        t.skip(1);
        // Deleting the last quote of the list runs into the end of file, so the table goes back to
        // the last one left and the list keeps a current row.
        if (t.eof()) t.goBottom();
      });
  if (asked) {
    m_model1->refresh();
    m_model1->syncCurrent();
    QuoteChanged();
  }
  TakeFocusBack();
}

void TFormKVGJMain::keyPressEvent(QKeyEvent* e) {
  // Keys the focused grid does not use travel up to this window. Escape closes it through
  // closeEvent, which also closes the tables.
  if (e->key() == Qt::Key_Escape) {
    close();
    return;
  }
  if (xPressKeyButton(e, {{Qt::Key_F2, SpeedButtonAdd},
                          {Qt::Key_F3, SpeedButtonRep},
                          {Qt::Key_F4, SpeedButtonDel},
                          {Qt::Key_F5, SpeedButtonFind},
                          {Qt::Key_F6, SpeedButtonSort},
                          {Qt::Key_F7, SpeedButtonCopy},
                          {Qt::Key_F9, SpeedButtonPrt}}))
    return;
  QWidget::keyPressEvent(e);
}

// ---- sort ---------------------------------------------------------------------------

TFormKVGJSort::TFormKVGJSort(xDataSet& quotes, QWidget* parent)
    : TxTagSortDialog(quotes,
                      {QStringLiteral("1.문서번호순"), QStringLiteral("2.견적일순"), QStringLiteral("3.판매처순")},
                      QStringLiteral("KVGJSort"), 300, 450, parent) {
  setObjectName(QStringLiteral("FormKVGJSort"));
}

// ---- search -------------------------------------------------------------------------

TFormKVGJFound::TFormKVGJFound(xDataSet& quotes, xDataSet& lines, QWidget* parent)
    : TxRecordFindDialog(
          QStringLiteral("KVGJFound"), 250, 320,
          {QStringLiteral("찾을 자료를 입력하고 [Enter]를 누르면 검색을 시작합니다 "),
           QStringLiteral("문서번호,견적일,판매처,담당자중 한가지로 검색할 수 있습니다 ")},
          [this](const QString& text, bool matchCase, bool anywhere, bool fromStart) {
            // The base class is constructed before m_store, so these functions may be stored by
            // its constructor but not called until this one has finished.
            return m_store.FindQuote(text, matchCase, anywhere, fromStart);
          },
          [this] { return m_store.FoundText(); }, parent),
      m_store(quotes, lines) {
  setObjectName(QStringLiteral("FormKVGJFound"));
}

#include "moc_uKVGJMain.cpp"
