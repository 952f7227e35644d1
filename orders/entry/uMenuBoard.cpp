/*
 * Shows the products as a grid of cells on which the user counts up an order with the mouse.
 * MenuBoard holds the codes and quantities without any widgets; TMenuBoardView draws them and
 * turns cell signals into AddOne and TakeOne. The first show loads the products, merges the
 * quantities already in Lines and paints the cells, so Lines must be filled before it. Confirming
 * writes the counts back into Lines, while cancelling leaves Lines as it was. Cell numbers run
 * from 1 in the interface and from 0 in the vectors.
 */
#include "entry/uMenuBoard.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/xbase/Filter.h"
#include "settings/xSettings.h"
#include "tables/uLibDQ.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xMessage.h"

// ---- model ------------------------------------------------------------------------------

MenuBoard::MenuBoard(int cells) : m_cells(static_cast<size_t>(cells > 0 ? cells : 0)) {}

// Fills the cells from the front and counts them in m_used, so the loaded cells are 1 to m_used
// without gaps. Products beyond the last cell are left out. The table belongs to the caller, who
// gets its order and filter back afterwards, but the record position is not saved.
void MenuBoard::LoadProducts(xDataSet& dqg) {
  for (MenuCell& c : m_cells) c = MenuCell{};
  m_used = 0;
  xbase::Table& t = dqg.table();
  const int order = dqg.order();
  const auto restriction = t.filter();
  struct Restore {
    xDataSet& ds;
    int order;
    std::function<bool(const xbase::RecordView&)> filter;
    // Runs on a normal return and when the load throws. The catch is needed because an exception
    // leaving a destructor during unwinding would end the program.
    ~Restore() {
      try {
        ds.setOrder(order);
        ds.table().setFilter(filter);
      } catch (...) {
      }
    }
  } restore{dqg, order, restriction};
  dqg.setOrderByName(QStringLiteral("DQG09"));
  xbase::setQuery(t, xbase::Condition::compare("DQG10", xbase::Condition::Op::Ne, "X"));
  const int codeField = t.fieldIndex("DQG01");
  // The order and the filter are set before goTop, so the walk starts at the first product that
  // passes and the cells follow the DQG09 order.
  for (t.goTop(); !t.eof() && m_used < cellCount(); t.skip(1)) {
    MenuCell& c = m_cells[static_cast<size_t>(m_used)];
    c.code = xCP949PadRight(xFromCP949(QByteArray::fromStdString(t.rawField(codeField))), 4);
    c.name = dqg.fieldText(QStringLiteral("DQG02"));
    c.quantity = 0;
    ++m_used;
  }
}

void MenuBoard::LoadProducts(const QString& dataRoot) {
  xDataSet dqg;
  OpenDQGTable(dataRoot, dqg, false);
  LoadProducts(dqg);
  dqg.close();
}

// Adds the quantities of existing order lines to the matching cells. Two lines with the same code
// add up: 2 and 3 give 5. A code without a cell is passed over.
void MenuBoard::Merge(const TLibMenuRecord& lines) {
  for (int k = 1; k <= kMenuLines; ++k) {
    const QString code = xTrimRight(lines.Codes[k]);
    if (code.trimmed().isEmpty()) continue;
    for (int i = 0; i < m_used; ++i) {
      // Cell codes are padded to 4, so both sides lose their trailing blanks before the
      // comparison; otherwise a line code "12" would miss the cell "12  ".
      if (xTrimRight(m_cells[static_cast<size_t>(i)].code) == code) {
        m_cells[static_cast<size_t>(i)].quantity += lines.Quantities[k];
        break;
      }
    }
  }
}

bool MenuBoard::AddOne(int i) {
  if (i < 1 || i > m_used) return false;
  ++m_cells[static_cast<size_t>(i - 1)].quantity;
  return true;
}

// The result tells whether the cell holds a product, not whether the count changed: taking from 0
// leaves 0 and still returns true.
bool MenuBoard::TakeOne(int i) {
  if (i < 1 || i > m_used) return false;
  int& q = m_cells[static_cast<size_t>(i - 1)].quantity;
  if (q > 0) --q;
  // SetQuantity stores its value unchecked, so a cell can be negative; the next take brings it to
  // 0.
  if (q < 0) q = 0;
  return true;
}

void MenuBoard::SetQuantity(int i, int quantity) {
  if (i < 1 || i > m_used) return;
  m_cells[static_cast<size_t>(i - 1)].quantity = quantity;
}

TLibMenuRecord MenuBoard::Result(const TLibMenuRecord& copy) const {
  TLibMenuRecord r = copy;
  int line = 0;
  for (int i = 0; i < m_used && line < kMenuLines; ++i) {
    const MenuCell& c = m_cells[static_cast<size_t>(i)];
    if (c.quantity <= 0) continue;
    ++line;
    r.Codes[line] = xTrimRight(c.code);
    r.Quantities[line] = c.quantity;
  }
  // Lines after the last one filled still hold values from the copy, so they are emptied here.
  for (int k = line + 1; k <= kMenuLines; ++k) {
    r.Codes[k].clear();
    r.Names[k].clear();
    r.Kinds[k].clear();
    r.Prices[k] = 0;
    r.Quantities[k] = 0;
    r.Amounts[k] = 0;
  }
  return r;
}

// ---- cells ------------------------------------------------------------------------------

TMenuCellLabel::TMenuCellLabel(Kind kind, int tag, QWidget* parent) : QLabel(parent), m_kind(kind), m_tag(tag) {
  // The number is padded to three digits: a code cell with tag 7 is named "Code007".
  const QString n = QStringLiteral("%1").arg(tag, 3, 10, QLatin1Char('0'));
  setObjectName((kind == Kind::Code   ? QStringLiteral("Code")
                 : kind == Kind::Name ? QStringLiteral("Name")
                                      : QStringLiteral("Qty")) +
                n);
  setProperty("tag", tag);
  setAutoFillBackground(true);
  setFrameShape(QFrame::Panel);
  setFrameShadow(QFrame::Sunken);
  setAlignment(kind == Kind::Name ? (Qt::AlignLeft | Qt::AlignVCenter) : Qt::AlignCenter);
  setMouseTracking(true);
}

void TMenuCellLabel::setBackground(const QColor& c) {
  m_bg = c;
  QPalette p = palette();
  p.setColor(QPalette::Window, c);
  p.setColor(QPalette::WindowText, c == TMenuBoardView::Red() ? QColor(Qt::white) : QColor(Qt::black));
  setPalette(p);
}

// A click counts when the button goes down. The second press of a double
// click comes as a press too (followed by the double-click event), so a
// double click adds (or takes) two.
void TMenuCellLabel::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) {
    // pressed must come before clicked. On a quantity cell holding 1, pressed paints red, then
    // clicked takes one and paintQuantity turns it grey; the other way round the cell would stay
    // red at 0.
    emit pressed(this);
    emit clicked(this);
  }
  QLabel::mousePressEvent(e);
}

// QWidget's own handler would call mousePressEvent and count the second press once more.
void TMenuCellLabel::mouseDoubleClickEvent(QMouseEvent* e) { e->accept(); }

void TMenuCellLabel::mouseMoveEvent(QMouseEvent* e) {
  // Taken here, so that moving over a cell is not moving over its panel.
  e->accept();
}

void TMenuCellLabel::enterEvent(QEnterEvent* e) {
  emit entered(this);
  QLabel::enterEvent(e);
}

// The panel gets moves in the gaps and margins around its cells; that is where the view clears the
// highlights.
void TMenuPanel::mouseMoveEvent(QMouseEvent* e) {
  emit pointerMoved();
  QFrame::mouseMoveEvent(e);
}

// ---- window -----------------------------------------------------------------------------

QColor TMenuBoardView::Red() { return QColor(255, 0, 0); }
QColor TMenuBoardView::Grey() { return QColor(235, 235, 235); }
QColor TMenuBoardView::White() { return QColor(255, 255, 255); }

TMenuBoardView::TMenuBoardView(int cells, int panels, bool showCodes, const QString& positionKey, const QString& okText,
                               const QString& cancelText, QWidget* parent)
    : QDialog(parent), m_board(cells), m_showCodes(showCodes), m_positionKey(positionKey) {
  setWindowTitle(QStringLiteral(" 메뉴판"));
  setFont(xFormFont(12));
  ButtonOK = new QPushButton(okText, this);
  ButtonCancel = new QPushButton(cancelText, this);
  ButtonOK->setAutoDefault(false);
  ButtonCancel->setAutoDefault(false);
  // build reads the cell count from m_board and places both buttons in the layout, so they have to
  // exist by now.
  build(panels);
  connect(ButtonOK, &QPushButton::clicked, this, [this] { confirm(); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { reject(); });
}

void TMenuBoardView::build(int panelCount) {
  const int cells = m_board.cellCount();
  // Rounds up so that the panels hold all cells: 100 cells on 3 panels give 34 rows, filled as 34,
  // 34 and 32. panelCount must be above 0.
  const int perPanel = (cells + panelCount - 1) / panelCount;
  auto* row = new QHBoxLayout;
  row->setSpacing(4);
  m_codes.assign(static_cast<size_t>(cells), nullptr);
  m_names.assign(static_cast<size_t>(cells), nullptr);
  m_quantities.assign(static_cast<size_t>(cells), nullptr);
  for (int p = 0; p < panelCount; ++p) {
    auto* panel = new TMenuPanel(this);
    panel->setObjectName(QStringLiteral("Panel%1").arg(p + 1));
    panel->setFrameShape(QFrame::StyledPanel);
    // Without tracking Qt reports moves only while a button is held, and the highlights would not
    // clear on a plain hover.
    panel->setMouseTracking(true);
    connect(panel, &TMenuPanel::pointerMoved, this, [this] { greyAll(); });
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(3, 3, 3, 3);
    grid->setHorizontalSpacing(1);
    grid->setVerticalSpacing(1);
    for (int r = 0; r < perPanel; ++r) {
      // Numbers run down one panel and go on in the next: with 34 rows, the top cell of the second
      // panel is 35.
      const int i = p * perPanel + r + 1;
      if (i > cells) break;
      int col = 0;
      auto hook = [this](TMenuCellLabel* c) {
        connect(c, &TMenuCellLabel::pressed, this, [this](TMenuCellLabel* x) { onPressed(x); });
        connect(c, &TMenuCellLabel::clicked, this, [this](TMenuCellLabel* x) { onClicked(x); });
        connect(c, &TMenuCellLabel::entered, this, [this](TMenuCellLabel* x) { onEntered(x); });
        c->setFixedHeight(20);
      };
      if (m_showCodes) {
        auto* c = new TMenuCellLabel(TMenuCellLabel::Kind::Code, i, panel);
        c->setFixedWidth(42);
        hook(c);
        grid->addWidget(c, r, col++);
        m_codes[static_cast<size_t>(i - 1)] = c;
      }
      auto* n = new TMenuCellLabel(TMenuCellLabel::Kind::Name, i, panel);
      n->setFixedWidth(128);
      hook(n);
      grid->addWidget(n, r, col++);
      m_names[static_cast<size_t>(i - 1)] = n;
      auto* q = new TMenuCellLabel(TMenuCellLabel::Kind::Quantity, i, panel);
      q->setFixedWidth(32);
      hook(q);
      grid->addWidget(q, r, col++);
      m_quantities[static_cast<size_t>(i - 1)] = q;
    }
    // The row after the last cell takes the spare height, which keeps the cells together at the
    // top.
    grid->setRowStretch(perPanel, 1);
    m_panels << panel;
    row->addWidget(panel);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ButtonOK);
  buttons->addWidget(ButtonCancel);
  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(6, 6, 6, 6);
  top->addLayout(row);
  top->addLayout(buttons);
}

// Gives nullptr for a number out of range and for a board built without codes, so callers test the
// result.
TMenuCellLabel* TMenuBoardView::codeCell(int i) const {
  return i >= 1 && i <= m_board.cellCount() ? m_codes[static_cast<size_t>(i - 1)] : nullptr;
}
TMenuCellLabel* TMenuBoardView::nameCell(int i) const {
  return i >= 1 && i <= m_board.cellCount() ? m_names[static_cast<size_t>(i - 1)] : nullptr;
}
TMenuCellLabel* TMenuBoardView::quantityCell(int i) const {
  return i >= 1 && i <= m_board.cellCount() ? m_quantities[static_cast<size_t>(i - 1)] : nullptr;
}

void TMenuBoardView::showEvent(QShowEvent* e) {
  xApplyFormColor(this);
  setAutoFillBackground(true);
  if (!m_loaded) {
    // Set before the load, so a failed load is not tried again on the next show. The flag also
    // keeps a second show from merging Lines twice and doubling the counts.
    m_loaded = true;
    try {
      m_board.LoadProducts(xServerPath());
    } catch (const std::exception& err) {
      xEngineErrorMessage(err);
    }
    m_board.Merge(Lines);
    fillCells();
    xReadPosition(this, m_positionKey, 190, 60);
  }
  QDialog::showEvent(e);
}

void TMenuBoardView::fillCells() {
  for (int i = 1; i <= m_board.cellCount(); ++i) {
    const MenuCell& c = m_board.cell(i);
    if (auto* code = codeCell(i)) {
      code->setText(c.used() ? xTrimRight(c.code) : QString());
      code->setBackground(Grey());
    }
    nameCell(i)->setText(c.used() ? c.name : QString());
    nameCell(i)->setBackground(Grey());
    paintQuantity(i);
  }
}

void TMenuBoardView::paintQuantity(int i) {
  const MenuCell& c = m_board.cell(i);
  TMenuCellLabel* q = quantityCell(i);
  q->setText(c.used() ? QString::number(c.quantity) : QString());
  q->setBackground(c.quantity > 0 ? Red() : Grey());
}

void TMenuBoardView::onPressed(TMenuCellLabel* c) {
  if (m_board.cell(c->tag()).used()) c->setBackground(Red());
}

void TMenuBoardView::onClicked(TMenuCellLabel* c) {
  const int i = c->tag();
  // A press on the quantity takes one, and a press on the code or name adds one. For a cell
  // without a product both calls return false and nothing is repainted.
  if (c->kind() == TMenuCellLabel::Kind::Quantity) {
    if (m_board.TakeOne(i)) paintQuantity(i);
  } else {
    if (m_board.AddOne(i)) paintQuantity(i);
  }
}

void TMenuBoardView::onEntered(TMenuCellLabel* c) {
  // Quantity cells are left out, because their red marks a count above 0 and hovering must not
  // hide it.
  if (c->kind() != TMenuCellLabel::Kind::Quantity && m_board.cell(c->tag()).used()) c->setBackground(White());
}

// Clears the white and red highlights of code and name cells; quantity cells keep the colour of
// their count. Comparing first avoids setting palettes again on each mouse move.
void TMenuBoardView::greyAll() {
  for (int i = 1; i <= m_board.cellCount(); ++i) {
    if (auto* code = codeCell(i); code && code->background() != Grey()) code->setBackground(Grey());
    if (nameCell(i)->background() != Grey()) nameCell(i)->setBackground(Grey());
  }
}

void TMenuBoardView::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F12) {
    ButtonOK->click();
    return;
  }
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return;
  QDialog::keyPressEvent(e);
}

void TMenuBoardView::confirm() {
  // Lines is both the input and the output, so it is replaced before accept lets the caller go on.
  Lines = m_board.Result(Lines);
  accept();
}

// Runs for confirm and cancel alike, so the position is stored either way.
void TMenuBoardView::done(int r) {
  xWritePosition(this, m_positionKey, y(), x());
  QDialog::done(r);
}

#include "moc_uMenuBoard.cpp"
