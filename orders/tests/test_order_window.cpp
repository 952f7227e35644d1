// The order entry window driven by keys and clicks under the offscreen
// platform: typing lines, the product picker, the letter cells, cancel, the
// duplicate check and its list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QKeyEvent>
#include <QTest>
#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include <functional>

#include "EntryTestSupport.h"
#include "OrderSaver.h"
#include "testsupport/RowElsewhere.h"
#include "testsupport/TestHome.h"
#include "entry/uDQDayItem.h"
#include "entry/uDQDayMenu.h"
#include "board/uDQGuestDupe.h"
#include "grids/xGridSupport.h"
#include "board/xOrderBoardLink.h"
#include "widgets/xEdit.h"
#include "testsupport/TestPaths.h"
#include "platform/xbase/Checkpoint.h"
#include "platform/xbase/Flush.h"
#include "tables/xActionJournal.h"

using namespace btest;
using namespace etest;

namespace {

// An order window of the test day, shown and active.
QPointer<TFormDQDayMenu> openWindow(TOrderWindowArgs args) {
  ensureRoot();
  if (!args.OrderDate.isValid()) args.OrderDate = dayAt();
  auto* w = new TFormDQDayMenu;
  w->setArgs(args);
  w->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
  w->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(w));
  return w;
}

void closeWindow(QPointer<TFormDQDayMenu>& w) {
  if (w) w->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void keys(QWidget* w, const QString& text) { otest::typeKeys(w, text); }

// Types into an edit as the user does: focus, everything selected, text.
void type(TxEdit* e, const QString& text) {
  e->setFocus();
  e->selectAll();
  keys(e, text);
}

void enter(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }

// What an amount field shows, without its alignment blanks.
QString shown(const TxEdit* e) { return e->text().trimmed(); }

// Leaves the field the focus is in.
void leave(TFormDQDayMenu& w) { w.edit("DQD1E")->setFocus(); }

class OrderWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    addGuests({{"1", "홍길동", "02-123-4567"}});
    addProducts({{"A1", "짜장면", 6000, "적용"}, {"B2", "탕수육", 15000, ""}});
  }
  ftest::RecordingMessages messages;
};

}  // namespace

TEST_F(OrderWindow, CodeEnterFillsTheLineAndTheAmountsFollow) {
  auto w = openWindow(knownCustomerArgs("1"));
  EXPECT_EQ(w->GroupCustomer->title(), " 고객정보(기존고객) ");
  EXPECT_EQ(QApplication::focusWidget(), w->codeCell(1));
  keys(w->codeCell(1), "a1");
  enter(w->codeCell(1));
  EXPECT_EQ(w->nameCell(1)->text(), "짜장면");
  EXPECT_EQ(shown(w->priceCell(1)), "6,000");
  EXPECT_EQ(w->draft().Lines.Kinds[1], "적용");
  // Name cells are no tab stops: the focus goes on to the price, which
  // shows it is there although its amount is selected whole.
  EXPECT_EQ(QApplication::focusWidget(), w->priceCell(1));
  EXPECT_TRUE(w->priceCell(1)->hasSelectedText());
  EXPECT_EQ(w->priceCell(1)->color(), QColor(Qt::yellow));

  type(w->quantityCell(1), "2");
  type(w->edit("DQD09"), "10");
  type(w->edit("DQD1A"), "1000");
  leave(*w);
  // 12,000 at 10 % is 10,800; the discount of 1,000 is taken from it.
  EXPECT_EQ(shown(w->edit("DQD08")), "10,800");
  EXPECT_EQ(shown(w->edit("DQD10")), "9,800");
  EXPECT_EQ(shown(w->amountCell(1)), "9,800");

  // A plain product gets no rate.
  keys(w->codeCell(2), "B2");
  enter(w->codeCell(2));
  EXPECT_EQ(shown(w->amountCell(2)), "15,000");
  EXPECT_EQ(shown(w->edit("DQD08")), "25,800");
  EXPECT_EQ(shown(w->edit("DQD10")), "24,800");
  EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join("|").toStdString();
  closeWindow(w);
}

// The sums the save computes from the lines (합계금액, 할인후, 적립포인트)
// take no typing and no Tab stop: what the clerk sees is what is stored.
TEST_F(OrderWindow, TheSumsTheSaveComputesTakeNoTypingAndNoTabStop) {
  auto w = openWindow(knownCustomerArgs("1"));
  keys(w->codeCell(1), "B2");
  enter(w->codeCell(1));
  for (const char* f : {"DQD08", "DQD10", "DQD1M"}) {
    SCOPED_TRACE(f);
    TxEdit* e = w->edit(f);
    EXPECT_TRUE(e->isReadOnly());
    EXPECT_EQ(e->focusPolicy(), Qt::NoFocus);
    e->setFocus();
    e->selectAll();
    keys(e, "99999");
  }
  leave(*w);
  EXPECT_EQ(shown(w->edit("DQD08")), "15,000");
  EXPECT_EQ(shown(w->edit("DQD10")), "15,000");
  QTest::keyClick(w->codeCell(2), Qt::Key_F12);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(w.isNull());
  xDataSet day;
  OpenDayTable(xServerPath(), day, false, dayName());
  day.table().goTo(1);
  EXPECT_EQ(day.table().number("DQD08"), 15000);
  EXPECT_EQ(day.table().number("DQD10"), 15000);
}

// The clerk's window is opened for each call and closed by its save (F12),
// while other windows of the program keep the tables the save writes open
// (the board keeps the customers, the history and the day's orders): the
// call waits for one flush, its journal's. The logs the save wrote are the
// checkpoint's, off the clerk's way; the window's close waits for none.
TEST_F(OrderWindow, ASaveThatClosesTheWindowWaitsForItsJournalsFlushAlone) {
  ensureRoot();
  xDataSet guests, history, day, repeats;
  OpenDQMTable(xServerPath(), guests, true);
  OpenDQHTable(xServerPath(), history, true);
  OpenDayTable(xServerPath(), day, true, dayName());
  OpenDQATable(xServerPath(), repeats, true);
  // Held off: every flush of the calls below is the window's own.
  xbase::setCheckpointDelay(std::chrono::hours(1));
  const std::thread::id gui = std::this_thread::get_id();
  std::vector<std::string> flushed;
  std::mutex seen;
  for (int call = 1; call <= 2; ++call) {
    SCOPED_TRACE(call);
    auto w = openWindow(knownCustomerArgs("1"));
    keys(w->codeCell(1), "a1");
    enter(w->codeCell(1));
    // The first call of the program makes its first spare journal files.
    if (call == 2)
      xbase::setFlushObserver([&](const std::string& f) {
        std::lock_guard<std::mutex> one(seen);
        if (std::this_thread::get_id() == gui) flushed.push_back(f);
      });
    QTest::keyClick(w->codeCell(2), Qt::Key_F12);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    xbase::setFlushObserver(nullptr);
    EXPECT_TRUE(w.isNull());
  }
  xbase::setCheckpointDelay(std::chrono::seconds(1));
  std::string names;
  for (const std::string& f : flushed) names += f + " ";
  ASSERT_EQ(flushed.size(), 1u) << names;
  EXPECT_NE(flushed.front().find("/ACTION/"), std::string::npos) << names;
  xCheckpointActions();
  EXPECT_TRUE(xActionJournals(xServerPath()).isEmpty());
  EXPECT_TRUE(QDir(xActionFolder(xServerPath())).entryList({"*.DONE"}, QDir::Files).isEmpty());
  day.table().goTop();
  EXPECT_EQ(day.table().recCount(), 2u);
  EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join("|").toStdString();
}

TEST_F(OrderWindow, UnknownOrBlankCodeOpensThePicker) {
  auto w = openWindow(knownCustomerArgs("1"));
  QString filter;
  ftest::ModalPoller<TFormDQDayItem> poller([&](TFormDQDayItem& p) {
    filter = p.FilterText;
    p.ButtonCancel->click();
  });
  keys(w->codeCell(3), "ZZ");
  enter(w->codeCell(3));
  EXPECT_EQ(poller.seen, 1);
  EXPECT_EQ(filter, "ZZ");
  EXPECT_EQ(w->nameCell(3)->text(), "");
  closeWindow(w);
}

TEST_F(OrderWindow, ProductDeletedMeanwhileTurnsTheCodeIntoNone) {
  auto w = openWindow(knownCustomerArgs("1"));
  ftest::ModalPoller<TFormDQDayItem> poller([&](TFormDQDayItem& p) {
    deleteProduct("A1");  // another PC, while the picker shows it
    p.ButtonOK->click();
  });
  enter(w->codeCell(1));  // blank code: the picker
  EXPECT_EQ(poller.seen, 1);
  EXPECT_EQ(w->codeCell(1)->text(), "NONE");
  EXPECT_EQ(w->nameCell(1)->text(), "");
  closeWindow(w);
}

TEST_F(OrderWindow, TypedLinesWithInpokGetTheRate) {
  otest::writeLogIni("[SET]\nDQS_INPOK=Y\n");
  auto w = openWindow(knownCustomerArgs("1"));
  ftest::ModalPoller<TFormDQDayItem> poller([&](TFormDQDayItem& p) { p.ButtonCancel->click(); });
  keys(w->codeCell(1), "X9");
  enter(w->codeCell(1));
  EXPECT_EQ(poller.seen, 0);
  EXPECT_EQ(QApplication::focusWidget(), w->nameCell(1));
  keys(w->nameCell(1), "특별요리");
  type(w->priceCell(1), "5000");
  type(w->edit("DQD09"), "10");
  leave(*w);
  EXPECT_EQ(w->draft().Lines.Names[1], "특별요리");
  EXPECT_EQ(w->draft().Lines.Kinds[1], "");
  EXPECT_EQ(shown(w->amountCell(1)), "4,500");
  EXPECT_EQ(shown(w->edit("DQD08")), "4,500");
  closeWindow(w);
}

TEST_F(OrderWindow, LetterCellClearsItsRow) {
  auto w = openWindow(knownCustomerArgs("1"));
  keys(w->codeCell(14), "A1");
  enter(w->codeCell(14));
  ASSERT_EQ(w->nameCell(14)->text(), "짜장면");
  ASSERT_EQ(w->letterCell(14)->text(), "E");
  QTest::mouseClick(w->letterCell(14), Qt::LeftButton);
  EXPECT_EQ(w->codeCell(14)->text(), "");
  EXPECT_EQ(w->nameCell(14)->text(), "");
  EXPECT_EQ(shown(w->priceCell(14)), "0");
  EXPECT_EQ(shown(w->quantityCell(14)), "0");
  EXPECT_EQ(shown(w->edit("DQD08")), "0");
  EXPECT_EQ(QApplication::focusWidget(), w->codeCell(14));
  closeWindow(w);
}

TEST_F(OrderWindow, CancelAsksAndClosesOnYes) {
  auto w = openWindow(knownCustomerArgs("1"));
  messages.answers = {false};
  QTest::keyClick(w->codeCell(1), Qt::Key_F4);
  ASSERT_EQ(messages.questions, QStringList{"확실히 저장을 취소하시겠습니까 ?\r\r\"예\"를 선택하면 저장이 취소됩니다"});
  EXPECT_TRUE(w->isVisible());
  QTest::keyClick(w->codeCell(1), Qt::Key_F4);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(w.isNull());
}

TEST_F(OrderWindow, NewCustomerLookAndPrefill) {
  auto w = openWindow(newCustomerArgs("0212345678"));
  EXPECT_EQ(w->GroupCustomer->title(), " 고객정보(신규고객) ");
  EXPECT_EQ(w->palette().color(QPalette::Window), TFormDQDayMenu::NewCustomerGrey());
  EXPECT_EQ(w->edit("KVM05")->text(), "         2");
  EXPECT_FALSE(w->edit("KVM05")->isReadOnly());
  EXPECT_EQ(w->edit("KVM34")->text(), "02  -1234-5678");
  EXPECT_FALSE(w->ButtonMemo->isEnabled());
  EXPECT_EQ(QApplication::focusWidget(), w->edit("KVM01"));
  EXPECT_EQ(w->label("KVM01")->styleSheet(), "color: red");
  closeWindow(w);
}

TEST_F(OrderWindow, NewCustomerNumberThatCannotNameAFileIsRefused) {
  auto w = openWindow(newCustomerArgs());
  type(w->edit("KVM05"), "../x");
  leave(*w);
  ASSERT_EQ(messages.messages.size(), 1);
  EXPECT_EQ(w->edit("KVM05")->text(), "         2");
  type(w->edit("KVM05"), "77");
  leave(*w);
  EXPECT_EQ(w->edit("KVM05")->text(), "        77");
  closeWindow(w);
}

// ---- duplicate check ---------------------------------------------------------------------------

TEST_F(OrderWindow, DuplicateChoiceMovesTheOrderToThatCustomer) {
  addSales("1", {{"2024.03.05", "A1", "짜장면", 2, 12000}});
  otest::writeLogIni("[SET]\n");
  xWriteString("DQGuestDupex2", "CIDOK", "N");
  auto w = openWindow(newCustomerArgs("01098765432"));
  EXPECT_EQ(w->edit("KVM12")->text().trimmed(), "010-9876-5432");
  keys(w->codeCell(1), "B2");
  enter(w->codeCell(1));
  ASSERT_EQ(w->nameCell(1)->text(), "탕수육");
  int rows = 0;
  ftest::ModalPoller<TFormDQGuestDupe> poller([&](TFormDQGuestDupe& d) {
    rows = d.rowCount();
    EXPECT_EQ(d.colors()->columnColor(0), QColor(Qt::yellow));
    d.CheckBoxCID->setChecked(true);
    QTest::keyClick(d.Grid, Qt::Key_F12);
  });
  type(w->edit("KVM01"), "홍길");
  enter(w->edit("KVM01"));
  ASSERT_EQ(poller.seen, 1);
  EXPECT_EQ(rows, 1);
  EXPECT_FALSE(w->draft().NewCustomer);
  EXPECT_TRUE(w->draft().NewOrder);
  EXPECT_EQ(w->edit("KVM05")->text(), xPadLeft("1", 10));
  EXPECT_EQ(w->edit("KVM01")->text(), "홍길동");
  EXPECT_EQ(w->GroupCustomer->title(), " 고객정보(기존고객) ");
  // The caller's number in the customer's empty mobile field, white on red.
  EXPECT_EQ(xDigitsOnly(w->edit("KVM12")->text()), "01098765432");
  EXPECT_EQ(w->draft().PrefilledField, "KVM12");
  EXPECT_EQ(w->edit("KVM12")->color(), QColor(Qt::red));
  EXPECT_EQ(w->edit("KVM12")->palette().color(QPalette::Text), QColor(Qt::white));
  EXPECT_EQ(w->nameCell(1)->text(), "");
  ASSERT_EQ(w->ListHistory->count(), 1);
  EXPECT_TRUE(w->ListHistory->item(0)->text().contains("짜장면"));
  EXPECT_EQ(xReadString("DQGuestDupex2", "CIDOK", "N"), "Y");
  closeWindow(w);
}

// The history's lines stand a line of their font apart: the Hangul of
// two lines never touches.
TEST_F(OrderWindow, HistoryLinesStandALineApart) {
  addSales("1", {{"2024.03.05", "A1", "짜장면", 2, 12000}, {"2024.03.06", "B2", "탕수육", 1, 15000}});
  auto w = openWindow(knownCustomerArgs("1"));
  ASSERT_GE(w->ListHistory->count(), 2);
  const int line = QFontMetrics(w->ListHistory->font()).lineSpacing();
  const QRect first = w->ListHistory->visualItemRect(w->ListHistory->item(0));
  const QRect second = w->ListHistory->visualItemRect(w->ListHistory->item(1));
  EXPECT_GE(first.height(), line + 2);
  EXPECT_GE(second.top() - first.top(), line + 2);
  closeWindow(w);
}

TEST_F(OrderWindow, NoDuplicateKeepsTheNewCustomerAndStoresTheBox) {
  xWriteString("DQGuestDupex2", "CIDOK", "N");
  auto w = openWindow(newCustomerArgs());
  ftest::ModalPoller<TFormDQGuestDupe> poller([&](TFormDQGuestDupe& d) {
    d.CheckBoxCID->setChecked(true);
    QTest::keyClick(d.Grid, Qt::Key_Escape);
  });
  type(w->edit("KVM34"), "02-123-45");
  enter(w->edit("KVM34"));
  ASSERT_EQ(poller.seen, 1);
  EXPECT_TRUE(w->draft().NewCustomer);
  EXPECT_EQ(w->edit("KVM05")->text(), "         2");
  EXPECT_EQ(xReadString("DQGuestDupex2", "CIDOK", "N"), "Y");
  // Six digits, Tab, or nothing that matches: no list.
  type(w->edit("KVM34"), "02-123-4");
  enter(w->edit("KVM34"));
  type(w->edit("KVM01"), "홍길동");
  QTest::keyClick(w->edit("KVM01"), Qt::Key_Tab);
  type(w->edit("KVM01"), "없는이름");
  enter(w->edit("KVM01"));
  EXPECT_EQ(poller.seen, 1);
  closeWindow(w);
}

TEST_F(OrderWindow, ScreenshotOfAFilledOrder) {
  addSales("1", {{"2024.03.05", "A1", "짜장면", 2, 12000}, {"2024.05.01", "B2", "탕수육", 1, 15000}});
  auto w = openWindow(knownCustomerArgs("1"));
  keys(w->codeCell(1), "A1");
  enter(w->codeCell(1));
  type(w->quantityCell(1), "2");
  keys(w->codeCell(2), "B2");
  enter(w->codeCell(2));
  type(w->edit("DQD1E"), "문앞에 두고 벨");
  leave(*w);
  const QString path = QString::fromStdString(odtest::artefactDir()) + "/order-window.png";
  EXPECT_TRUE(w->grab().save(path));
  closeWindow(w);
}

// ---- saving from the window ----------------------------------------------------------------------

namespace {

// The board as the order window sees it.
class BoardStub : public QWidget, public IxOrderBoard {
 public:
  BoardStub() {
    setObjectName("FormDQDay");
    xSetScreenInstance(objectName(), this);
  }
  void OrderSaved(bool newOrder, uint32_t count) override { calls << QString("%1/%2").arg(newOrder).arg(count); }
  QStringList calls;
};

uint32_t dayRows() {
  xDataSet day;
  OpenDayTable(xServerPath(), day, false, dayName());
  return day.table().recCount();
}

}  // namespace

TEST_F(OrderWindow, F12SavesClosesAndTellsTheBoard) {
  BoardStub board;
  board.show();
  auto w = openWindow(newCustomerArgs("행복아파트 101동"));
  type(w->edit("KVM01"), "이몽룡");
  keys(w->codeCell(1), "A1");
  enter(w->codeCell(1));
  QTest::keyClick(w->codeCell(2), Qt::Key_F12);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(w.isNull());
  EXPECT_EQ(board.calls, QStringList{"1/1"});
  xDataSet dqm;
  OpenDQMTable(xServerPath(), dqm, false);
  dqm.setOrderByName("KVM05");
  ASSERT_TRUE(dqm.seek("         2"));
  EXPECT_EQ(dqm.fieldText("KVM01"), "이몽룡");
  EXPECT_EQ(dqm.fieldText("DQM07"), "행복아파트 101동");
  EXPECT_EQ(dayRows(), 1u);
  EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join("|").toStdString();
}

TEST_F(OrderWindow, RefusedOrFailedSaveKeepsTheWindow) {
  auto w = openWindow(knownCustomerArgs("1"));
  keys(w->codeCell(1), "A1");
  enter(w->codeCell(1));
  // Another PC deletes the customer.
  ASSERT_TRUE(editRow("OpenDQMTable", "KVM05", xPadLeft("1", 10), deleteRow));
  QTest::keyClick(w->codeCell(2), Qt::Key_F12);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_FALSE(w.isNull());
  EXPECT_EQ(messages.messages, QStringList{OrderSaver::CustomerGoneMessage()});
  EXPECT_EQ(w->nameCell(1)->text(), "짜장면");
  EXPECT_EQ(dayRows(), 0u);
  closeWindow(w);
}

// Another PC holds the day table's append lock: the save stops before it
// writes anything (every lock comes before the first write), the window
// keeps what was typed, and the second F12 saves it whole.
TEST_F(OrderWindow, SaveStoppedByALockWritesNothingAndCompletesOnTheSecondF12) {
  xbase::Table::setDefaultLockTimeoutMs(300);
  auto w = openWindow(newCustomerArgs());
  type(w->edit("KVM01"), "성춘향");
  keys(w->codeCell(1), "A1");
  enter(w->codeCell(1));
  QProcess holder;
  holder.start(ORDERS_PEER, {xServerPath(), "2025.03.08", "hold", "dayappend"});
  ASSERT_TRUE(holder.waitForReadyRead(10000));
  QTest::keyClick(w->codeCell(2), Qt::Key_F12);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_FALSE(w.isNull());
  ASSERT_EQ(messages.messages.size(), 1);  // the engine's lock message
  // Nothing was written: still a new customer.
  EXPECT_EQ(w->GroupCustomer->title(), " 고객정보(신규고객) ");
  EXPECT_EQ(dayRows(), 0u);
  {
    xDataSet dqm;
    OpenDQMTable(xServerPath(), dqm, false);
    EXPECT_EQ(dqm.table().recCount(), 1u);
  }
  EXPECT_EQ(w->edit("KVM01")->text(), "성춘향");
  EXPECT_EQ(w->nameCell(1)->text(), "짜장면");
  holder.write("go\n");
  holder.waitForFinished(10000);
  QTest::keyClick(w->codeCell(2), Qt::Key_F12);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(w.isNull());
  xbase::Table::setDefaultLockTimeoutMs(60000);
  EXPECT_EQ(dayRows(), 1u);
  xDataSet dqm;
  OpenDQMTable(xServerPath(), dqm, false);
  EXPECT_EQ(dqm.table().recCount(), 2u);
  dqm.setOrderByName("KVM05");
  ASSERT_TRUE(dqm.seek("         2"));
  EXPECT_EQ(dqm.table().number("DQM02"), 1);
  EXPECT_EQ(dqm.table().number("DQM03"), 6000);
}

namespace {

// The record number of customer `no` in DQM.DBF.
uint32_t guestRecNo(const QString& no) {
  xDataSet dqm;
  OpenDQMTable(xServerPath(), dqm, false);
  dqm.setOrderByName("KVM05");
  EXPECT_TRUE(dqm.seek(xPadLeft(no, 10)));
  return dqm.table().recNo();
}

// A text of customer `no` as stored.
QString guestText(const QString& no, const QString& field) {
  xDataSet dqm;
  OpenDQMTable(xServerPath(), dqm, false);
  dqm.setOrderByName("KVM05");
  if (!dqm.seek(xPadLeft(no, 10))) return "(none)";
  return dqm.fieldText(field).trimmed();
}

// The answers a table case gives to the first F12 and, unless it saved,
// what the second F12 does: a record loaded again saves unasked, one kept
// asks again.
struct ElsewhereCase {
  const char* name;
  std::deque<bool> answers;
  const char* shown;  // the first text's start; "" when nothing is shown
  bool saved;         // by the first F12
};

}  // namespace

// A known customer's order is being typed while another PC's customer screen
// changes the customer's telephone (or a field the window does not show)
// before F12: asked about, naming the customer and the field; kept, nothing
// is written (DQM.DBF byte for byte as the other PC left it, no order) and
// the typing stays; loaded again, the block shows the other PC's number while
// the typed lines stay, and the next F12 saves unasked; written over, the
// screen's number is stored.
TEST_F(OrderWindow, ACustomerChangedElsewhereIsNeverWrittenUnasked) {
  const struct {
    ElsewhereCase c;
    QStringList elsewhere;
    const char* tel;  // stored afterwards
  } cases[] = {
      {{"kept", {false, false}, "다른 컴퓨터에서 바뀐 고객 김민수입니다 (전화번호).", false},
       {"KVM34", "02-999-9999"},
       "02-999-9999"},
      {{"loaded again", {false, true}, "다른 컴퓨터에서 바뀐 고객 김민수입니다 (전화번호).", false},
       {"KVM34", "02-999-9999"},
       "02-999-9999"},
      {{"written over", {true}, "다른 컴퓨터에서 바뀐 고객 김민수입니다 (전화번호).", true},
       {"KVM34", "02-999-9999"},
       "02-123-4567"},
      {{"a field the window does not show", {}, "", true}, {"DQM15", "2025.01.01"}, "02-123-4567"},
  };
  int n = 10;
  for (const auto& k : cases) {
    const ElsewhereCase& c = k.c;
    SCOPED_TRACE(c.name);
    const QString no = QString::number(++n);
    addGuests({{no, "김민수", "02-123-4567"}});
    const uint32_t orders = dayRows();
    auto w = openWindow(knownCustomerArgs(no));
    ASSERT_EQ(w->edit("KVM34")->text().trimmed(), "02-123-4567");
    keys(w->codeCell(1), "A1");
    enter(w->codeCell(1));
    odtest::rowElsewhere(ORDERS_PEER, xServerPath(), "DQM.DBF", guestRecNo(no), k.elsewhere);
    const QByteArray before = ftest::readFile(xServerPath() + "/DQM.DBF");
    messages.restart(c.answers);
    QTest::keyClick(w->codeCell(2), Qt::Key_F12);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(messages.firstShown(QString::fromUtf8(c.shown)));
    EXPECT_EQ(w.isNull(), c.saved);
    if (!c.saved) {
      ASSERT_FALSE(w.isNull());
      EXPECT_EQ(ftest::readFile(xServerPath() + "/DQM.DBF"), before);
      EXPECT_EQ(dayRows(), orders);
      EXPECT_EQ(w->nameCell(1)->text(), "짜장면");
      const bool reloaded = c.answers.back();
      EXPECT_EQ(w->edit("KVM34")->text().trimmed(), reloaded ? "02-999-9999" : "02-123-4567");
      messages.restart(c.answers);
      QTest::keyClick(w->codeCell(2), Qt::Key_F12);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      EXPECT_TRUE(messages.firstShown(reloaded ? "" : "다른 컴퓨터에서 바뀐 고객 김민수입니다"));
      EXPECT_EQ(w.isNull(), reloaded);
      closeWindow(w);
    }
    EXPECT_EQ(guestText(no, "KVM34"), k.tel);
    const bool orderSaved = c.saved || c.answers.back();
    EXPECT_EQ(dayRows(), orders + (orderSaved ? 1u : 0u));
    if (orderSaved) {
      EXPECT_EQ(guestText(no, "DQM03"), "6000");
    }
  }
}

// An order being changed (its 특기사항 typed) is changed by another PC's
// order window before F12 (the first line's quantity): asked about, naming
// the order and its lines; kept, the day table is byte for byte as the other
// PC left it and the typing stays; loaded again, the window shows the other
// PC's quantity and the next F12 saves unasked; written over, the screen's
// order is stored. Another PC's delivery mark asks nothing.
TEST_F(OrderWindow, AnOrderChangedElsewhereIsNeverWrittenUnasked) {
  const struct {
    ElsewhereCase c;
    QStringList elsewhere;  // the peer's verb and arguments after the record number
    const char* quantity;   // of the first line stored afterwards
    const char* note;       // 특기사항 stored afterwards
  } cases[] = {
      {{"kept", {false, false}, "다른 컴퓨터에서 바뀐 주문 250308-000", false}, {"change", "3"}, "3", ""},
      {{"loaded again", {false, true}, "다른 컴퓨터에서 바뀐 주문 250308-000", false}, {"change", "3"}, "3", ""},
      {{"written over", {true}, "다른 컴퓨터에서 바뀐 주문 250308-000", true}, {"change", "3"}, "2", "문앞에"},
      {{"delivered elsewhere", {}, "", true}, {"stamp", "12:30"}, "2", "문앞에"},
  };
  int n = 20;
  for (const auto& k : cases) {
    const ElsewhereCase& c = k.c;
    SCOPED_TRACE(c.name);
    const QString no = QString::number(++n);
    addGuests({{no, "박영희", "02-555-0000"}});
    addOrders({{no, "박영희", "", 12000, {{"짜장면", 2}}}});
    const uint32_t recNo = dayRows();
    const QString orderNo = "250308-" + xIntPadLeft(int(recNo), 4, '0');
    TOrderWindowArgs a = knownCustomerArgs(no);
    a.NewOrder = false;
    a.OrderNo = orderNo;
    auto w = openWindow(a);
    ASSERT_FALSE(w->draft().NewOrder);
    ASSERT_EQ(w->quantityCell(1)->text().trimmed(), "2");
    type(w->edit("DQD1E"), "문앞에");
    leave(*w);
    {
      QProcess other;
      other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
      other.start(ORDERS_PEER, QStringList{xServerPath(), "2025.03.08", k.elsewhere.at(0), QString::number(recNo)} +
                                   k.elsewhere.mid(1));
      ASSERT_TRUE(other.waitForFinished(60000));
      ASSERT_EQ(other.exitCode(), 0);
    }
    const QString dayPath = xServerPath() + "/DATA/" + dayName() + ".DBF";
    const QByteArray before = ftest::readFile(dayPath);
    messages.restart(c.answers);
    QTest::keyClick(w->codeCell(2), Qt::Key_F12);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(messages.firstShown(QString::fromUtf8(c.shown)));
    if (!c.saved) {
      EXPECT_TRUE(messages.texts.value(0).contains("주문내역")) << messages.texts.value(0).toStdString();
    }
    EXPECT_EQ(w.isNull(), c.saved);
    if (!c.saved) {
      ASSERT_FALSE(w.isNull());
      EXPECT_EQ(ftest::readFile(dayPath), before);
      const bool reloaded = c.answers.back();
      EXPECT_EQ(w->quantityCell(1)->text().trimmed(), reloaded ? "3" : "2");
      EXPECT_EQ(w->edit("DQD1E")->text().trimmed(), reloaded ? "" : "문앞에");
      messages.restart(c.answers);
      QTest::keyClick(w->codeCell(2), Qt::Key_F12);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      EXPECT_TRUE(messages.firstShown(reloaded ? "" : "다른 컴퓨터에서 바뀐 주문"));
      EXPECT_EQ(w.isNull(), reloaded);
      closeWindow(w);
    }
    xDataSet day;
    OpenDayTable(xServerPath(), day, false, dayName());
    day.table().goTo(recNo);
    EXPECT_EQ(day.fieldText("DQD13").trimmed(), k.quantity);
    EXPECT_EQ(day.fieldText("DQD1E").trimmed(), k.note);
  }
}

TEST(OrderWindowRegistry, RegisteredAsTheOrderWindowAndTheDuplicateList) {
  xClearScreenRegistry();
  xRegisterOrderWindow({});
  RegisterOrderEntryScreens();
  EXPECT_TRUE(xOrderWindowRegistered());
  EXPECT_TRUE(xScreenRegistered("TFormDQGuestDupe"));
  TOrderWindowArgs a = knownCustomerArgs("1");
  a.WindowName = "DayForm2503080001";
  std::unique_ptr<QWidget> w(xCreateOrderWindow(nullptr, a));
  ASSERT_NE(dynamic_cast<TFormDQDayMenu*>(w.get()), nullptr);
  EXPECT_EQ(w->objectName(), "DayForm2503080001");
  xRegisterOrderWindow({});
  xClearScreenRegistry();
}

TEST_F(OrderWindow, ClosingHandsTheFocusToAnotherOrderWindowElseTheBoard) {
  BoardStub board;
  board.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&board));
  auto first = openWindow(knownCustomerArgs("1"));
  first->setObjectName("DayFormNew");
  auto second = openWindow(newCustomerArgs());
  second->setObjectName("DayFormNew");
  closeWindow(second);
  EXPECT_TRUE(QTest::qWaitForWindowActive(first));
  closeWindow(first);
  EXPECT_TRUE(QTest::qWaitForWindowActive(&board));
}
