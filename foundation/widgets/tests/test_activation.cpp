// Which window has the keys (the activation guard), windows kept whole on
// the screen, help buttons without a site address, and a log grid that
// opens on its current row.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QWindow>

#include "foundation/tests/FoundationTestSupport.h"
#include "testsupport/QtWait.h"
#include "grids/xKeepRowInView.h"
#include "settings/xIniFile.h"
#include "settings/xScreenFit.h"
#include "settings/xSettings.h"
#include "settings/xWindowPlace.h"
#include "widgets/xActivation.h"
#include "widgets/xDesktopKeys.h"
#include "widgets/xDialogOwner.h"
#include "widgets/xHelpButton.h"

namespace {

QWidget* topWindow(const char* title, Qt::WindowFlags flags = Qt::Window) {
  auto* w = new QWidget(nullptr, flags);
  w->setWindowTitle(QString::fromLatin1(title));
  w->resize(200, 100);
  w->setAttribute(Qt::WA_DeleteOnClose);
  return w;
}

}  // namespace

class ActivationGuardTest : public ::testing::Test {
 protected:
  void SetUp() override { m_guard = xInstallActivationGuard(qApp); }
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    QApplication::processEvents();
    delete m_guard;  // the other tests run without it, as the test programs do
  }
  QObject* m_guard = nullptr;
};

TEST_F(ActivationGuardTest, AWindowShownBesideAStayOnTopBoardTakesTheKeys) {
  QWidget* board = topWindow("board", Qt::Window | Qt::WindowStaysOnTopHint);
  board->show();
  OD_WAIT_EQ(QApplication::activeWindow(), board);
  QWidget* order = topWindow("order", Qt::Window | Qt::Tool | Qt::WindowStaysOnTopHint);
  order->setParent(board, order->windowFlags());
  order->show();
  OD_WAIT_EQ(QApplication::activeWindow(), order);
  EXPECT_EQ(xOpenerOf(order), board);
}

TEST_F(ActivationGuardTest, WhenADialogEndsTheKeysGoBackToTheWindowThatOpenedIt) {
  QWidget* board = topWindow("board", Qt::Window | Qt::WindowStaysOnTopHint);
  board->show();
  OD_WAIT_EQ(QApplication::activeWindow(), board);
  QWidget* order = topWindow("order");
  order->show();
  OD_WAIT_EQ(QApplication::activeWindow(), order);

  // The product picker, run modally from the order window; Esc ends it.
  bool ran = false;
  QTimer::singleShot(0, [&] {
    QWidget* picker = QApplication::activeModalWidget();
    ASSERT_NE(picker, nullptr);
    OD_WAIT_EQ(QApplication::activeWindow(), picker);
    // The window system hands the keys to the board as the picker goes.
    board->activateWindow();
    QTest::keyClick(picker, Qt::Key_Escape);
    ran = true;
  });
  QDialog picker(order);
  picker.exec();
  ASSERT_TRUE(ran);
  OD_WAIT_EQ(QApplication::activeWindow(), order);
}

TEST_F(ActivationGuardTest, AWindowOpenedAsTheDialogEndsKeepsTheKeys) {
  QWidget* board = topWindow("board", Qt::Window | Qt::WindowStaysOnTopHint);
  board->show();
  OD_WAIT_EQ(QApplication::activeWindow(), board);
  // The customer search ends and the order window opens at once.
  QWidget* order = nullptr;
  QTimer::singleShot(0, [&] { QApplication::activeModalWidget()->close(); });
  {
    QDialog search(board);
    search.exec();
    order = topWindow("order");
    order->show();
  }
  OD_WAIT_EQ(QApplication::activeWindow(), order);
  QTest::qWait(50);  // the board's hand-back, were it still pending, would have come
  EXPECT_EQ(QApplication::activeWindow(), order);
}

// A bar beside the work that takes no keys when it appears (CallDesk's) has
// them only when the worker goes to it: a window of the bar that closes
// once the windows it was opened from are gone (the company screen opened
// from a call's confirmation) leaves the keys to the window system instead
// of handing them to the bar.
TEST_F(ActivationGuardTest, AWindowOfABarThatTakesNoKeysDoesNotHandThemToTheBar) {
  QWidget* bar = topWindow("bar", Qt::Window | Qt::WindowStaysOnTopHint);
  bar->setAttribute(Qt::WA_ShowWithoutActivating);
  bar->show();
  QWidget* work = topWindow("work");
  work->show();
  OD_WAIT_EQ(QApplication::activeWindow(), work);
  QWidget* confirmation = topWindow("confirmation");
  confirmation->show();
  OD_WAIT_EQ(QApplication::activeWindow(), confirmation);
  QWidget* company = topWindow("company");
  company->setParent(bar, company->windowFlags());
  company->show();
  OD_WAIT_EQ(QApplication::activeWindow(), company);
  confirmation->hide();
  delete work;
  company->close();
  QTest::qWait(50);  // the hand-back, were there one, would have come
  EXPECT_NE(QApplication::activeWindow(), bar);
}

// The keys around a call, answered by keys alone: the call's window has
// them until it is closed; one of the call's windows closing hands them to
// the one still up shown last; once the window the call handed over to
// closes (or the last of the call's windows), the call is over, its large
// display closes with it, and the keys go back to the window that had them
// before the call.
TEST_F(ActivationGuardTest, AfterACallTheKeysGoBackToTheWindowThatHadThemBefore) {
  enum class Answer { Yes, NoThenF3, NoThenF3OnAnOpenScreen, NoThenEsc, EscOnTheLargeDisplay };
  const struct {
    const char* name;
    Answer answer;
    bool confirmation;
  } cases[] = {
      {"Y: the caller's window, closed", Answer::Yes, true},
      {"N, F3 on the large display: the company, closed", Answer::NoThenF3, true},
      {"N, F3 bringing the caller's screen forward, closed", Answer::NoThenF3OnAnOpenScreen, true},
      {"N, then Esc on the large display", Answer::NoThenEsc, true},
      {"no confirmation, Esc on the large display", Answer::EscOnTheLargeDisplay, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget* board = topWindow("board", Qt::Window | Qt::WindowStaysOnTopHint);
    board->show();
    // The screen of an earlier call's caller, still open behind the work.
    QPointer<QWidget> caller;
    if (c.answer == Answer::NoThenF3OnAnOpenScreen) {
      caller = topWindow("caller's screen");
      caller->show();
    }
    QWidget* order = topWindow("order being typed", Qt::Window | Qt::Tool | Qt::WindowStaysOnTopHint);
    order->setParent(board, order->windowFlags());
    order->show();
    OD_WAIT_EQ(QApplication::activeWindow(), order);
    // Long-lived, hidden between calls.
    QWidget big(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    QWidget confirm(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);

    xCallStarts();
    big.setAttribute(Qt::WA_ShowWithoutActivating, c.confirmation);
    big.show();
    xCallWindow(&big);
    if (c.confirmation) {
      confirm.show();
      xCallWindow(&confirm);
    }
    QWidget* const first = c.confirmation ? &confirm : &big;
    OD_WAIT_EQ(QApplication::activeWindow(), first);
    EXPECT_TRUE(xCallIsUp());

    auto handOff = [&] {
      xCallHandOff scope;
      if (caller) {
        xActivate(caller);  // brought forward, as the same caller's screen is
      } else {
        caller = topWindow("caller's screen");
        caller->show();
      }
    };
    switch (c.answer) {
      case Answer::Yes:
        big.close();  // Y closes the work windows, then opens the caller
        handOff();
        confirm.close();
        OD_WAIT_EQ(QApplication::activeWindow(), caller.data());
        QTest::qWait(50);  // a hand-back to an opener, were there one, would have come
        EXPECT_EQ(QApplication::activeWindow(), caller.data());
        caller->close();
        break;
      case Answer::NoThenF3:
      case Answer::NoThenF3OnAnOpenScreen:
        confirm.close();
        OD_WAIT_EQ(QApplication::activeWindow(), &big);  // it shows 고객정보[F3]
        handOff();
        OD_WAIT_EQ(QApplication::activeWindow(), caller.data());
        caller->close();
        break;
      case Answer::NoThenEsc:
        confirm.close();
        OD_WAIT_EQ(QApplication::activeWindow(), &big);
        big.close();
        break;
      case Answer::EscOnTheLargeDisplay:
        big.close();
        break;
    }
    OD_WAIT_EQ(QApplication::activeWindow(), order);
    EXPECT_FALSE(big.isVisible());
    EXPECT_FALSE(xCallIsUp());
    QTest::qWait(50);
    EXPECT_EQ(QApplication::activeWindow(), order);
    delete board;
  }
}

// The desktop as the test plays it: the window with the keys, and the
// program's requests for them.
struct StandInDesktop : xDesktopStandIn {
  StandInDesktop() { xSetDesktopStandIn(this); }
  ~StandInDesktop() override { xSetDesktopStandIn(nullptr); }
  quintptr activeWindow() override { return active; }
  void requestKeys(QWidget* w) override { asked << w; }
  bool activate(quintptr) override { return true; }
  quintptr active = 0;
  QList<QWidget*> asked;
};

// A window shown for typing asks the window manager for the keys once it is
// on the screen, and only when the keys are not with it already nor gone on
// to where the worker went meanwhile: a program busy starting gets round to
// its window after the worker went back to the work, and a late request
// would take the keys back from it.
TEST_F(ActivationGuardTest, AWindowAsksForTheKeysOnceOnTheScreenUnlessTheWorkerWentOnMeanwhile) {
  constexpr quintptr kMain = 0x100, kOrder = 0x200;  // another program's windows
  enum class Then { Stays, GoesToTheOrder, OnTheirWay, GivenToTheWindow, FromOwnToTheOrder };
  const struct {
    const char* name;
    Then then;
    bool asks;
  } cases[] = {
      {"the keys stay with the other program's main window", Then::Stays, true},
      {"the worker went on to the order being typed", Then::GoesToTheOrder, false},
      {"the keys are on their way there (no window has them)", Then::OnTheirWay, false},
      {"the window manager gave the new window the keys as it mapped it", Then::GivenToTheWindow, false},
      {"asked while a window of this program had them, which then closed", Then::FromOwnToTheOrder, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StandInDesktop desktop;
    QWidget* search = nullptr;
    if (c.then == Then::FromOwnToTheOrder) {
      search = topWindow("customer search");
      search->show();
      QTest::qWait(20);
      desktop.active = search->internalWinId();
    } else {
      desktop.active = kMain;
    }
    desktop.asked.clear();
    QWidget* log = topWindow("call log");
    log->show();  // asks as it is shown, before the window system maps it
    switch (c.then) {
      case Then::Stays:
        break;
      case Then::GoesToTheOrder:
        desktop.active = kOrder;
        break;
      case Then::OnTheirWay:
        desktop.active = 0;
        break;
      case Then::GivenToTheWindow:
        desktop.active = log->internalWinId();
        break;
      case Then::FromOwnToTheOrder:
        search->close();
        desktop.active = kOrder;
        break;
    }
    QTest::qWait(50);  // the window is on the screen, and the guard asked again
    EXPECT_EQ(desktop.asked.contains(log), c.asks);
    delete log;
  }
}

// A window of the call that is only moved to another parent (the large
// display under a modal dialog and back) does not end the call, nor does
// the next call that comes while its windows are up; the call ends once
// its windows have closed.
TEST_F(ActivationGuardTest, ACallEndsOnlyWhenItsWindowsHaveClosed) {
  QWidget* list = topWindow("list");
  list->show();
  OD_WAIT_EQ(QApplication::activeWindow(), list);
  QWidget big(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
  QWidget confirm(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
  xCallStarts();
  big.setAttribute(Qt::WA_ShowWithoutActivating);
  big.show();
  xCallWindow(&big);
  confirm.show();
  xCallWindow(&confirm);
  OD_WAIT_EQ(QApplication::activeWindow(), &confirm);
  big.hide();
  big.show();
  QTest::qWait(20);
  EXPECT_TRUE(xCallIsUp());
  EXPECT_TRUE(big.isVisible());
  xCallStarts();  // the next call, in the same windows
  xCallWindow(&big);
  xCallWindow(&confirm);
  confirm.close();
  QTest::qWait(20);
  EXPECT_TRUE(xCallIsUp());
  EXPECT_TRUE(big.isVisible());
  big.close();
  OD_WAIT_TRUE(!xCallIsUp());
}

// A window opened from the menu while the board (which stays on top) is up
// stands above the board while it has the keys, and under it once the board
// has them again; the main window stays under the board.
TEST_F(ActivationGuardTest, AWindowFromTheMenuStandsAboveTheBoardWhileItHasTheKeys) {
  QWidget* main = topWindow("main");
  main->show();
  QWidget* board = topWindow("board", Qt::Window | Qt::WindowStaysOnTopHint);
  board->setParent(main, board->windowFlags());
  board->show();
  OD_WAIT_EQ(QApplication::activeWindow(), board);
  QWidget* list = topWindow("list");
  list->setParent(main, list->windowFlags());
  list->show();
  OD_WAIT_EQ(QApplication::activeWindow(), list);
  EXPECT_TRUE(list->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(list->property(kxAboveForNow).toBool());
  board->activateWindow();
  OD_WAIT_TRUE(!list->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  // Given the keys again by the window system (a click): above again.
  list->activateWindow();
  OD_WAIT_TRUE(list->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  main->activateWindow();
  OD_WAIT_EQ(QApplication::activeWindow(), main);
  QTest::qWait(20);
  EXPECT_FALSE(main->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  list->activateWindow();
  OD_WAIT_TRUE(list->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  list->hide();
  OD_WAIT_TRUE(!list->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

// A modal dialog opened while the board (a window on top) is up belongs to
// the board, whichever window it was given; one whose owners reach a window
// on top already keeps them; without a window on top nothing changes.
TEST_F(ActivationGuardTest, AModalDialogOpenedWhileTheBoardIsUpIsOwnedByTheBoard) {
  QWidget* main = topWindow("main");
  main->show();
  OD_WAIT_EQ(QApplication::activeWindow(), main);
  EXPECT_EQ(xDialogOwner(), main);
  EXPECT_EQ(xStayOnTopWindow(), nullptr);
  {
    // No window on top: the dialog keeps the owner it was given.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    QDialog plain(main);
    plain.exec();
    EXPECT_EQ(plain.windowHandle()->transientParent(), main->windowHandle());
  }
  QWidget* board = topWindow("board", Qt::Window | Qt::WindowStaysOnTopHint);
  board->show();
  OD_WAIT_EQ(QApplication::activeWindow(), board);
  QTest::qWait(50);  // the board's own second ask for the keys has come
  main->activateWindow();
  OD_WAIT_EQ(QApplication::activeWindow(), main);
  EXPECT_EQ(xStayOnTopWindow(), board);
  EXPECT_EQ(xDialogOwner(), board);

  struct Case {
    const char* what;
    QWidget* parent;
    QWidget* owner;  // its window-system owner while it is up
  };
  QWidget* order = topWindow("order", Qt::Window | Qt::Tool);
  order->setParent(board, order->windowFlags());
  order->show();
  const Case cases[] = {{"given the main window", main, board},
                        {"without a parent", nullptr, board},
                        {"given a window of the board", order, order}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QWindow* owner = nullptr;
    bool keys = false;
    QTimer::singleShot(0, [&] {
      QWidget* d = QApplication::activeModalWidget();
      ASSERT_NE(d, nullptr);
      owner = d->windowHandle()->transientParent();
      OD_WAIT_EQ(QApplication::activeWindow(), d);
      keys = true;
      d->close();
    });
    QDialog dialog(c.parent);
    dialog.exec();
    EXPECT_EQ(owner, c.owner->windowHandle());
    EXPECT_TRUE(keys);
    EXPECT_TRUE(xStandsAboveStayOnTop(&dialog));
  }
  EXPECT_TRUE(xStandsAboveStayOnTop(order));
  EXPECT_FALSE(xStandsAboveStayOnTop(main));
  // Once the board is gone, dialogs belong to the window in front again.
  board->hide();
  order->hide();
  main->activateWindow();
  OD_WAIT_EQ(QApplication::activeWindow(), main);
  EXPECT_EQ(xDialogOwner(), main);
}

TEST(KeepOnScreen, WindowsComeBackWholeOntoTheFreeArea) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  enum class Edge { BottomRight, TopLeft, Fill, Stays };
  struct Case {
    const char* what;
    QPoint at;
    QSize size;
    bool fixed;
    Edge edge;
  } cases[] = {
      {"past the right and bottom edges", area.bottomRight() - QPoint(50, 50), {300, 200}, false, Edge::BottomRight},
      {"above and left of the screen", QPoint(-40, -500), {300, 200}, true, Edge::TopLeft},
      {"larger than the screen, resizable", QPoint(10, 10), area.size() + QSize(200, 100), false, Edge::Fill},
      {"already whole", area.topLeft() + QPoint(20, 30), {300, 200}, false, Edge::Stays},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QWidget w;
    w.resize(c.size);
    if (c.fixed) w.setFixedSize(c.size);
    w.move(c.at);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    xKeepOnScreen(&w);
    const QRect f = w.frameGeometry();
    EXPECT_TRUE(area.contains(f)) << f.x() << "," << f.y() << " " << f.width() << "x" << f.height();
    switch (c.edge) {
      case Edge::BottomRight:
        EXPECT_EQ(f.bottomRight(), area.bottomRight());
        EXPECT_EQ(w.size(), c.size);
        break;
      case Edge::TopLeft:
        EXPECT_EQ(f.topLeft(), area.topLeft());
        break;
      case Edge::Fill:
        EXPECT_EQ(f, area);
        break;
      case Edge::Stays:
        EXPECT_EQ(w.pos(), c.at);
        EXPECT_EQ(w.size(), c.size);
        break;
    }
  }
}

TEST(KeepOnScreen, AFrameCountsOnlyWhenItHoldsTheClient) {
  const QRect client(1, 20, 1364, 541);
  const struct {
    const char* what;
    QRect frame;
    QMargins margins;
  } cases[] = {
      {"a title bar and borders", QRect(0, 0, 1366, 566), QMargins(1, 20, 1, 5)},
      {"not framed yet", client, QMargins()},
      {"the frame window at its first size", QRect(0, 0, 1, 1), QMargins()},
      {"a frame placed apart from the client", QRect(40, 0, 1366, 566), QMargins()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(xFrameAround(c.frame, client), c.margins);
  }
}

// While a window manager frames a window it reports passing places (the
// corner the window was made at, a place asked for before the last one).
// A window the program has placed is fitted from its place, never from one
// of those; one the worker moved afterwards stays where it was put.
TEST(KeepOnScreen, APlacedWindowGoesBackToItsPlaceNotToAPassingOne) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  const QSize size(535, 470);
  const QPoint pastCorner = area.bottomRight() - QPoint(50, 50);
  enum class Ends { AtItsPlace, FrameAtTheBottomRight, FrameAtTheLeftEdge };
  const struct {
    const char* what;
    QPoint placed;
    QPoint reported;
    bool movedByTheWorker;
    Ends ends;
  } cases[] = {
      {"reported at the screen's corner", {120, 100}, {0, 0}, false, Ends::AtItsPlace},
      {"reported above and left of the screen", {120, 100}, {-300, -200}, false, Ends::AtItsPlace},
      {"placed past the bottom-right edge", pastCorner, {0, 0}, false, Ends::FrameAtTheBottomRight},
      {"moved by the worker, partly off the screen", {120, 100}, {-40, 30}, true, Ends::FrameAtTheLeftEdge},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QWidget w;
    w.setFixedSize(size);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    xPlaceClient(&w, c.placed);
    w.setGeometry(QRect(c.reported, size));
    if (c.movedByTheWorker) xForgetIntendedPlace(&w);
    xKeepOnScreen(&w);
    const QRect frame = w.frameGeometry();
    EXPECT_TRUE(area.contains(frame));
    switch (c.ends) {
      case Ends::AtItsPlace:
        EXPECT_EQ(w.geometry().topLeft(), c.placed);
        break;
      case Ends::FrameAtTheBottomRight:
        EXPECT_EQ(frame.bottomRight(), area.bottomRight());
        break;
      case Ends::FrameAtTheLeftEdge:
        EXPECT_EQ(frame.left(), area.left());
        EXPECT_EQ(w.geometry().top(), c.reported.y());
        break;
    }
  }
}

TEST(KeepOnScreen, AFixedWindowLargerThanTheScreenKeepsItsSizeAtTheTopLeft) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  QWidget w;
  w.setFixedSize(area.width() + 40, 300);
  w.move(100, 100);
  xKeepOnScreen(&w);
  EXPECT_EQ(w.size(), QSize(area.width() + 40, 300));
  EXPECT_EQ(w.pos().x(), area.left());
}

TEST(HelpButton, OffWithTheSettingsTipUntilASiteIsSetThenOpensThePage) {
  for (const bool withSite : {false, true}) {
    SCOPED_TRACE(withSite ? "site set" : "no site");
    xEnsureLogFolder();
    xIniWrite(xLogFile("KVUSER.INI"), "SUPPORT", "SiteAddress", withSite ? "help.example.com" : "");
    QPushButton button;
    QAction item(nullptr);
    int opened = 0;
    xHelpButton(&button, [&] { ++opened; });
    xHelpAction(&item, [&] { ++opened; });
    EXPECT_EQ(button.isEnabled(), withSite);
    EXPECT_EQ(item.isEnabled(), withSite);
    if (withSite) {
      button.click();
      item.trigger();
      EXPECT_EQ(opened, 2);
    } else {
      EXPECT_EQ(button.toolTip(), xSupportSettingTip("SiteAddress"));
      EXPECT_EQ(item.toolTip(), xSupportSettingTip("SiteAddress"));
    }
  }
}

TEST(KeepCurrentRowInView, ALogSelectedBeforeItIsShownOpensOnItsLastRow) {
  QStandardItemModel model(9000, 3);
  for (int r = 0; r < model.rowCount(); r += 1000) model.setData(model.index(r, 0), r);
  QTableView grid;
  grid.setModel(&model);
  grid.resize(400, 250);
  xKeepCurrentRowInView(&grid);
  const QModelIndex last = model.index(model.rowCount() - 1, 1);
  grid.setCurrentIndex(last);  // selected while the window is not shown yet
  grid.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
  OD_WAIT_TRUE(grid.viewport()->rect().contains(grid.visualRect(last)));
  // Shown again after the worker scrolled to the top: the current row again.
  grid.hide();
  grid.scrollToTop();
  grid.show();
  OD_WAIT_TRUE(grid.viewport()->rect().contains(grid.visualRect(last)));
}

// A window brought over other programs' stay-on-top windows stands in their
// layer while it has the keys and leaves it once another window takes them;
// a window that stays on top by itself keeps it.
TEST(Activation, AboveOthersOnTopWhileItHasTheKeys) {
  QWidget work(nullptr, Qt::Window);
  work.setWindowTitle(QStringLiteral("work"));
  QWidget other(nullptr, Qt::Window);
  other.setWindowTitle(QStringLiteral("other"));
  other.show();
  xShowAboveOthersOnTop(&work);
  EXPECT_TRUE(work.isVisible());
  EXPECT_TRUE(work.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(work.property(kxAboveForNow).toBool());
  OD_WAIT_TRUE(work.isActiveWindow());
  other.activateWindow();
  OD_WAIT_TRUE(!work.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(work.isVisible());  // still there, under the stay-on-top ones
  EXPECT_FALSE(work.property(kxAboveForNow).toBool());
  // Brought up again: on top again.
  xShowAboveOthersOnTop(&work);
  EXPECT_TRUE(work.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  work.hide();
  OD_WAIT_TRUE(!work.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

  QWidget bar(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
  xShowAboveOthersOnTop(&bar);
  OD_WAIT_TRUE(bar.isActiveWindow());
  other.activateWindow();
  OD_WAIT_TRUE(other.isActiveWindow());
  EXPECT_TRUE(bar.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}
