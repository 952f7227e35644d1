/*
 * Builds the buttons and list grids of the planner screens and switches the look and window state
 * of widgets that already exist. A grid made here follows its model through followView, and
 * xAddFontItem later restyles that same grid. xOnTopPause works by scope: its constructor takes a
 * window off the top and its destructor puts it back.
 */
#include "screenkit/xPlannerUi.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

#include "settings/xSettings.h"
#include "tables/xTableModel.h"
#include "widgets/uFontChange.h"
#include "widgets/xRowsApart.h"

QPushButton* xPlannerButton(const QString& text, QWidget* parent, const char* name) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

QTableView* xPlannerGrid(QWidget* parent, xTableModel* model) {
  auto* g = new QTableView(parent);
  g->setObjectName(QStringLiteral("DBGrid1"));
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  xRowsApart(g, 20);
  g->setContextMenuPolicy(Qt::CustomContextMenu);
  // The highlighted row is the book's record: the label, the detail and the
  // keys act on the row the clerk clicked or moved to.
  model->followView(g);
  return g;
}

void xAddFontItem(QMenu& menu, QWidget* owner, QTableView* grid, const QString& text) {
  // The action keeps bare pointers, so owner and grid must both still exist when the item is
  // chosen.
  menu.addAction(text, owner, [owner, grid] {
    TFormFontChange f(owner);
    f.FontName = grid->font().family();
    f.FontSize = QString::number(grid->font().pointSize());
    if (f.exec() != QDialog::Accepted) return;
    const QFont font(f.FontName, f.FontSize.toInt());
    grid->setFont(font);
    grid->horizontalHeader()->setFont(font);
  });
}

QColor xPlannerFormColour() {
  const unsigned c = xFormColor();
  // The lowest byte is red, the next green, the third blue: 0x00FF8000 gives red 0, green 128,
  // blue 255.
  return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

xOnTopPause::xOnTopPause(QWidget* w) : m_w(w) {
  m_on = m_w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
  if (!m_on) return;
  m_w->setWindowFlag(Qt::WindowStaysOnTopHint, false);
  // Qt hides a widget when its window flags change, so show() has to follow, here and in the
  // destructor.
  m_w->show();
}

xOnTopPause::~xOnTopPause() {
  if (!m_on) return;
  m_w->setWindowFlag(Qt::WindowStaysOnTopHint, true);
  m_w->show();
}

void xPaintMemo(QPlainTextEdit* memo, bool entry) {
  memo->setReadOnly(!entry);
  QPalette p = memo->palette();
  p.setColor(QPalette::Base, entry ? QColor(Qt::blue) : xPlannerFormColour());
  p.setColor(QPalette::Text, entry ? QColor(Qt::white) : QColor(Qt::blue));
  memo->setPalette(p);
}
