// The Tab-order check: fields in reading order, read-only fields without a
// stop, every editable field reached; on small windows built like the
// screens' dialogs. And where a menu item's tip stands: beside the menu.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <functional>

#include "widgets/xMenuTips.h"
#include "widgets/xTabOrder.h"

namespace {

// Makes a line edit whose object name is what the fault texts call it. Creating it also appends it
// to the window's focus chain, so the order of these calls is the Tab order unless setTabOrder
// changes it.
QLineEdit* tabField(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  return e;
}

// A caption-and-field form of the given fields, one a row, added to the
// layout in the order given (the focus chain follows creation).
void tabFormRows(QDialog& d, const QList<QWidget*>& rows) {
  auto* g = new QGridLayout(&d);
  for (int r = 0; r < rows.size(); ++r) {
    g->addWidget(new QLabel(QStringLiteral("항목"), &d), r, 0);
    g->addWidget(rows[r], r, 1);
  }
}

struct TabCase {
  const char* what;
  // Fills an empty dialog, including its layout; the order of creation inside it is part of the
  // case.
  std::function<void(QDialog&)> build;
  QStringList faults;
};

}  // namespace

TEST(TabOrder, FaultsOfSmallWindows) {
  const std::vector<TabCase> cases = {
      {"fields created in screen order",
       [](QDialog& d) {
         // A braced list is evaluated from left to right, so a, b and c are created in that order.
         tabFormRows(d, {tabField(&d, "a"), tabField(&d, "b"), tabField(&d, "c")});
       },
       {}},
      {"a choice created after the fields but shown between them",
       [](QDialog& d) {
         QLineEdit* a = tabField(&d, "a");
         QLineEdit* c = tabField(&d, "c");
         // Created last, so the chain is a, c, b while the rows show a, b, c. One fault is
         // expected for the one misplaced field.
         auto* b = new QComboBox(&d);
         b->setObjectName(QStringLiteral("b"));
         b->setEditable(true);  // its own line edit is no field of its own
         tabFormRows(d, {a, b, c});
       },
       {"after a Tab goes to c; on the screen b comes next"}},
      {"a read-only total that takes a stop, and one that does not",
       [](QDialog& d) {
         QLineEdit* a = tabField(&d, "a");
         QLineEdit* total = tabField(&d, "total");
         total->setReadOnly(true);
         QLineEdit* shown = tabField(&d, "shown");
         shown->setReadOnly(true);
         shown->setFocusPolicy(Qt::NoFocus);
         tabFormRows(d, {a, total, shown, tabField(&d, "b")});
       },
       {"total cannot be changed and takes a Tab stop"}},
      {"an editable field no Tab reaches",
       [](QDialog& d) {
         QLineEdit* b = tabField(&d, "b");
         // Click focus alone lets the mouse in but takes the field out of the Tab round.
         b->setFocusPolicy(Qt::ClickFocus);
         tabFormRows(d, {tabField(&d, "a"), b});
       },
       {"b can be changed and no Tab reaches it"}},
      {"two group boxes side by side: the left one whole, then the right one",
       [](QDialog& d) {
         auto* h = new QHBoxLayout(&d);
         for (const char* box : {"L", "R"}) {
           auto* g = new QGroupBox(QString::fromLatin1(box), &d);
           auto* v = new QVBoxLayout(g);
           // Row by row across the window the order would be L1, R1, L2; no fault is expected
           // because a group box is read to its end before the next one.
           for (const char* n : {"1", "2", "3"}) v->addWidget(tabField(g, (std::string(box) + n).c_str()));
           h->addWidget(g);
         }
       },
       {}},
      {"two fields a row, made column by column",
       [](QDialog& d) {
         // The chain is a, c, b, e, but the first row shows a and b, so Tab from a skips b.
         auto* g = new QGridLayout(&d);
         QLineEdit* a = tabField(&d, "a");
         QLineEdit* c = tabField(&d, "c");
         QLineEdit* b = tabField(&d, "b");
         QLineEdit* e = tabField(&d, "e");
         g->addWidget(a, 0, 0);
         g->addWidget(b, 0, 1);
         g->addWidget(c, 1, 0);
         g->addWidget(e, 1, 1);
       },
       {"after a Tab goes to c; on the screen b comes next"}},
      {"the order set by setTabOrder, Tab going round from the last field",
       [](QDialog& d) {
         QLineEdit* c = tabField(&d, "c");
         QLineEdit* a = tabField(&d, "a");
         QLineEdit* b = tabField(&d, "b");
         tabFormRows(d, {a, b, c});
         QWidget::setTabOrder(a, b);
         // Creation gave c, a, b; this moves c behind b, so the chain runs a, b, c and then round
         // to a.
         QWidget::setTabOrder(b, c);
       },
       {}},
      {"a disabled field and a hidden one are not counted",
       [](QDialog& d) {
         QLineEdit* off = tabField(&d, "off");
         off->setEnabled(false);
         QLineEdit* hidden = tabField(&d, "hidden");
         QLineEdit* a = tabField(&d, "a");
         QLineEdit* b = tabField(&d, "b");
         tabFormRows(d, {a, off, b, hidden});
         // The test never calls show() on the dialog, so this explicit hide() is what sets the
         // field apart from the others.
         hidden->hide();
         auto* ok = new QPushButton(QStringLiteral("확인"), &d);  // buttons may stand anywhere in the chain
         static_cast<QGridLayout*>(d.layout())->addWidget(ok, 0, 2);
       },
       {}},
      {"two fields a row on the page of a tab widget, made column by column",
       [](QDialog& d) {
         auto* v = new QVBoxLayout(&d);
         auto* tabs = new QTabWidget(&d);
         v->addWidget(tabs);
         // A list above the fields, as on the ledger's entry page.
         auto* page = new QWidget(&d);
         auto* pv = new QVBoxLayout(page);
         auto* list = new QWidget(page);
         list->setMinimumHeight(220);
         pv->addWidget(list);
         auto* box = new QGroupBox(QStringLiteral("입력"), page);
         pv->addWidget(box);
         auto* g = new QGridLayout(box);
         // The outer loop runs over the columns, so the chain is a0, a1, a2, b0, b1, b2, while the
         // first row on the screen is a0, b0.
         for (int col = 0; col < 2; ++col)
           for (int row = 0; row < 3; ++row)
             g->addWidget(tabField(box, QStringLiteral("%1%2").arg(QChar(u'a' + col)).arg(row).toLatin1()), row, col);
         tabs->addTab(page, QStringLiteral("쪽"));
         tabs->addTab(new QWidget, QStringLiteral("다른 쪽"));
         d.resize(500, 400);
       },
       {"after a0 Tab goes to a1; on the screen b0 comes next"}},
  };
  for (const TabCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new dialog for each case; it owns the widgets built into it and deletes them at the end of
    // the pass.
    QDialog d;
    c.build(d);
    // Must come before the check: until a layout has run, the widgets have no real positions to
    // compare with the chain.
    xLayOutUnshown(&d);
    EXPECT_EQ(xTabOrderFaults(&d), c.faults);
  }
}

TEST(MenuTips, StandBesideTheMenuNeverOverIt) {
  const QRect screen(0, 0, 1366, 768);
  const QSize tip(300, 40);
  struct Case {
    const char* what;
    QRect menu;
    QRect item;
    // The tip keeps 3 pixels from the menu's edge: the first menu ends at x 499, which gives 502.
    // In the second case 1299 + 3 + 300 would pass 1366, so the tip goes left, to 900 - 3 - 300 =
    // 597. Its top is the item's top, unless it would leave the screen: 740 + 40 is over 768, so
    // it moves up to 728.
    QPoint place;
  } cases[] = {
      {"room on the right", QRect(100, 30, 400, 500), QRect(104, 300, 392, 24), QPoint(502, 300)},
      {"the screen ends on the right", QRect(900, 30, 400, 500), QRect(904, 300, 392, 24), QPoint(597, 300)},
      {"an item near the bottom", QRect(100, 300, 400, 460), QRect(104, 740, 392, 24), QPoint(502, 728)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QPoint p = xMenuTipPlace(c.menu, c.item, tip, screen);
    EXPECT_EQ(p, c.place);
    // Checks the rule itself, apart from the expected numbers: the tip's rectangle shares no pixel
    // with the menu.
    EXPECT_FALSE(QRect(p, tip).intersects(c.menu));
  }
}
