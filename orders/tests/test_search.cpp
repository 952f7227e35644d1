// The customer search of a new order, the quick search and the find among
// the day's orders.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "platform/xbase/Expression.h"
#include <QTest>

#include "BoardTestSupport.h"
#include "testsupport/TestHome.h"
#include "orderlib/uLibDQPrt.h"
#include "shell/xHandOff.h"
#include "board/uCustomerSearch.h"
#include "board/uDQDay.h"
#include "board/uDQDayBoard.h"
#include "board/uDQDayFound.h"
#include "board/uDQDayScan.h"
#include "board/uDQGuestSeek.h"
#include "grids/uSearchGrid.h"

using namespace btest;

namespace {

// The values overlap on purpose: "홍길" occurs in two names, "행복아파트" in two addresses, number 12 is
// the beginning of 120, and one address holds quotes and a bracket. The closing amounts all
// differ, so a sort by amount has a single right answer.
void sampleGuests() {
  addGuests({{"12", "홍길동", "02-123-4567", "010-1111-2222", "행복아파트 101동", "CARD01", 0, 50000},
             {"13", "홍길순", "02-555-0000", "", "중앙빌딩", "CARD02", 0, 70000},
             {"120", "김철수", "031-777-8888", "", "a\"b'c]d", "", 0, 10000},
             {"14", "이영희", "02-999-1111", "", "행복아파트 202동", "ABC", 0, 30000}});
}

// The guest table and a search working on it. Members are built in the order they are declared, so
// guests must stay above search, which is constructed from it. A search moves this same data set,
// which is why the tests read the found row from guests.
struct Opened {
  xDataSet guests;
  CustomerSearch search{guests};
  Opened() {
    OpenDQMTable(xServerPath(), guests, false);
    guests.setOrderByName("KVM05");
  }
  // Lists the names in the current order and under the current filter. The walk ends at end of
  // file, so a found row must be read before this is called.
  QStringList names() {
    QStringList out;
    for (guests.table().goTop(); !guests.table().eof(); guests.table().skip()) out << guests.fieldText("KVM01");
    return out;
  }
};

}  // namespace

// A leading "/" looks up the customer number and "?" the card; other input is matched as text.
// "/12" must not stop at 120, blanks inside a name are dropped, and "0212345" finds 02-123-4567
// because the hyphens do not count. Quotes and ".or." are plain text here: if they reached the
// filter expression as syntax, the last such case would match every row instead of none.
TEST(CustomerScan, SeeksAndTexts) {
  ensureRoot();
  xFixedClock clock(dayAt());
  sampleGuests();
  Opened o;
  struct Case {
    QString typed;
    TSearchOutcome::Kind kind;
    QString name;  // the row it stands on (One)
    int count;
  } cases[] = {
      {"/12", TSearchOutcome::One, "홍길동", 1},      {"/ 12 ", TSearchOutcome::One, "홍길동", 1},
      {"/120", TSearchOutcome::One, "김철수", 1},     {"?CARD02", TSearchOutcome::One, "홍길순", 1},
      {"홍 길 동", TSearchOutcome::One, "홍길동", 1}, {"0212345", TSearchOutcome::One, "홍길동", 1},
      {"홍길", TSearchOutcome::Many, "", 2},          {"행복아파트", TSearchOutcome::Many, "", 2},
      {"a\"b'c]d", TSearchOutcome::One, "김철수", 1}, {"\"", TSearchOutcome::One, "김철수", 1},
      {".or.", TSearchOutcome::None, "", 0},          {"\" $ KVM65 .or. \"", TSearchOutcome::None, "", 0},
      {"/abc", TSearchOutcome::None, "", 0},          {"   ", TSearchOutcome::Blank, "", 0},
  };
  // One search object serves all the cases, so a result must not depend on the search before it.
  // After "행복아파트" has narrowed the view to two rows, the next case still finds 김철수, who is not
  // among them.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    const TSearchOutcome r = o.search.scan(c.typed);
    EXPECT_EQ(r.kind, c.kind);
    if (c.kind == TSearchOutcome::One) {
      EXPECT_EQ(o.guests.fieldText("KVM01"), c.name);
    }
    if (c.kind == TSearchOutcome::Many) {
      EXPECT_EQ(r.count, c.count);
      EXPECT_EQ(r.line2, QString("해당자료가 %1개 존재합니다.").arg(c.count));
      EXPECT_EQ(r.line1, "화면하단에서 선택후 더블클릭을 하세요");
    }
    if (c.kind == TSearchOutcome::None) {
      EXPECT_EQ(r.line1, "검색조건을 다시 입력하세요");
      EXPECT_EQ(r.line2, "해당자료가 없습니다.");
    }
  }
  EXPECT_EQ(o.search.scan("/12").line1, "홍길동 ( Tel: 02-123-4567 )");
  EXPECT_EQ(o.search.scan("/12").line2, "행복아파트 101동");
  EXPECT_EQ(o.search.scan("  ").line2, "검색항목이 공백입니다.");
}

TEST(CustomerScan, CardIsTakenAsTyped) {
  ensureRoot();
  xFixedClock clock(dayAt());
  addGuests({{"1", "가", "", "", "", "ABC"}, {"2", "나", "", "", "", "ABCD"}});
  Opened o;
  // Both cards begin with "ABC", yet the answer is One: a card lookup settles on a row and does
  // not count matches.
  EXPECT_EQ(o.search.scan("?ABC").kind, TSearchOutcome::One);
  // The trailing blank is sought too: "ABCD" does not begin with "ABC ".
  EXPECT_EQ(o.search.scan("?ABC ").kind, TSearchOutcome::One);
  EXPECT_EQ(o.guests.fieldText("KVM01"), "가");
  EXPECT_EQ(o.search.scan("?ABCD").kind, TSearchOutcome::One);
  EXPECT_EQ(o.guests.fieldText("KVM01"), "나");
  EXPECT_EQ(o.search.scan("?ABCD ").kind, TSearchOutcome::One);
  // A blank inside a card stays part of it, unlike the blanks inside a name.
  EXPECT_EQ(o.search.scan("?AB C").kind, TSearchOutcome::None);
}

// "0" matches all four guests, so the list shows pure sort order. Changing the sort reorders the
// matches without a new scan: amounts run from 70000 down to 10000, and in the order by place the
// address beginning with a Latin letter comes before the Korean ones.
TEST(CustomerScan, MatchesFollowTheSort) {
  ensureRoot();
  xFixedClock clock(dayAt());
  sampleGuests();
  Opened o;
  o.search.setSort(TGuestSort::Name);
  EXPECT_EQ(o.search.scan("0").kind, TSearchOutcome::Many);
  EXPECT_EQ(o.names(), QStringList({"김철수", "이영희", "홍길동", "홍길순"}));
  o.search.setSort(TGuestSort::Amount);
  EXPECT_EQ(o.names(), QStringList({"홍길순", "홍길동", "이영희", "김철수"}));
  o.search.setSort(TGuestSort::Place);
  EXPECT_EQ(o.names(), QStringList({"김철수", "홍길순", "홍길동", "이영희"}));
  // A seek shows every customer again.
  EXPECT_EQ(o.search.scan("/14").kind, TSearchOutcome::One);
  EXPECT_EQ(o.names().size(), 4);
}

TEST(CustomerScan, DeletedCustomerIsNeverFound) {
  ensureRoot();
  xFixedClock clock(dayAt());
  sampleGuests();
  {
    // Deleting an xBase record only marks it; the row stays in the file, so both the number lookup
    // and the text search have to pass over it. Record 1 is guest 12, the first one added. The
    // lock is held until the commit is done.
    xDataSet dqm;
    OpenDQMTable(xServerPath(), dqm, true);
    dqm.table().goTo(1);
    dqm.table().lockRecord(1);
    dqm.table().deleteRecord();
    dqm.table().commit();
    dqm.table().unlockRecord(1);
  }
  Opened o;
  EXPECT_EQ(o.search.scan("/12").kind, TSearchOutcome::None);
  EXPECT_EQ(o.search.scan("홍길동").kind, TSearchOutcome::None);
}

TEST(CustomerScanWindow, AutoClosesOnOneEnterAndF2ReturnsNew) {
  ensureRoot();
  xFixedClock clock(dayAt());
  sampleGuests();
  // The setting is in place before the first window is created. With AUTO=Y a single match closes
  // the window on one Enter, while two matches keep it open.
  ftest::writeFile(xProgramFolder() + "LOG/KVSTRING.INI", "[DQDayScanX2]\r\nAUTO=Y\r\n");
  {
    TFormDQDayScan scan;
    scan.show();
    scan.EditSearch->setText("홍길동");
    QTest::keyClick(scan.EditSearch, Qt::Key_Return);
    EXPECT_FALSE(scan.isVisible());
    EXPECT_EQ(scan.Result, "FOUND");
    // The number comes back right-aligned in ten characters, eight blanks and "12", not as it was
    // typed.
    EXPECT_EQ(scan.CustomerNo, "        12");
  }
  {
    TFormDQDayScan scan;
    scan.show();
    scan.EditSearch->setText("홍길");
    QTest::keyClick(scan.EditSearch, Qt::Key_Return);
    EXPECT_TRUE(scan.isVisible());  // two: the user chooses
    EXPECT_EQ(scan.LabelResult2->text(), "해당자료가 2개 존재합니다.");
    // F2 hands back the typed text without its outer blanks, ready for a new customer.
    scan.EditSearch->setText("  010-5555-6666 ");
    QTest::keyClick(scan.EditSearch, Qt::Key_F2);
    EXPECT_FALSE(scan.isVisible());
    EXPECT_EQ(scan.Result, "NEW");
    EXPECT_EQ(scan.TypedText, "010-5555-6666");
  }
  {
    TFormDQDayScan scan;
    scan.show();
    QTest::keyClick(scan.EditSearch, Qt::Key_Escape);
    EXPECT_EQ(scan.Result, "CANCEL");
  }
  // The fallback "N" differs from the expected "Y", so this passes only if the key is still in the
  // file.
  EXPECT_EQ(xReadString("DQDayScanX2", "AUTO", "N"), "Y");
  EXPECT_EQ(xReadString("DQDayScanX2", "SORTMODE", "1"), "1");
}

// Kind 0 searches by text, 1 by number and 2 by card. Only with continued set does kind 0 go on to
// the number and then the card: "13" finds nothing at first, then guest 13 by number, and "abc"
// misses both text and number before it matches card ABC. A blank input is reported as Blank even
// when continued.
TEST(QuickSearch, FallsBackToNumberThenCard) {
  ensureRoot();
  xFixedClock clock(dayAt());
  sampleGuests();
  Opened o;
  struct Case {
    int kind;
    QString typed;
    bool continued;
    TSearchOutcome::Kind outcome;
    QString name;
  } cases[] = {
      {0, "홍길동", false, TSearchOutcome::One, "홍길동"}, {0, "홍길", false, TSearchOutcome::Many, ""},
      {0, "13", false, TSearchOutcome::None, ""},          {0, "13", true, TSearchOutcome::One, "홍길순"},
      {0, "abc", true, TSearchOutcome::One, "이영희"},  // card, upper-cased
      {0, "zz", true, TSearchOutcome::None, ""},           {1, "14", false, TSearchOutcome::One, "이영희"},
      {1, "99", false, TSearchOutcome::None, ""},          {2, "card01", false, TSearchOutcome::One, "홍길동"},
      {2, "nope", false, TSearchOutcome::None, ""},        {0, "  ", true, TSearchOutcome::Blank, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    const TSearchOutcome r = o.search.quick(c.kind, c.typed, c.continued);
    EXPECT_EQ(r.kind, c.outcome);
    if (c.outcome == TSearchOutcome::One) {
      EXPECT_EQ(o.guests.fieldText("KVM01"), c.name);
    }
  }
  // The message follows the kind that was asked for, so a missed number, card and text each have
  // their own wording.
  EXPECT_EQ(o.search.quick(1, "99", false).line1, "관리번호가 없습니다. 찾을 자료를 다시 입력하세요");
  EXPECT_EQ(o.search.quick(2, "x", false).line1, "카드번호가 없습니다. 찾을 자료를 다시 입력하세요");
  EXPECT_EQ(o.search.quick(0, "zz", false).line1, "해당자료가 없습니다. 찾을 자료를 다시 입력하세요");
  EXPECT_EQ(o.search.quick(0, " ", false).line1, "찾을 자료가 공백입니다. 찾을 자료를 다시 입력하세요");
}

TEST(QuickSearch, CallerConditionNarrows) {
  ensureRoot();
  xFixedClock clock(dayAt());
  sampleGuests();
  Opened o;
  // The condition is built from CP949 bytes, the form in which the table stores its text, and then
  // turned back into a QString for the search.
  const QString cond =
      xFromCP949(QByteArray::fromStdString(xbase::Condition::contains("DQM07", xToCP949("행복").toStdString()).text()));
  o.search.setCallerFilter(1, cond);
  EXPECT_EQ(o.search.quick(0, "홍", false).kind, TSearchOutcome::One);  // 홍길순 is outside
  EXPECT_EQ(o.guests.fieldText("KVM01"), "홍길동");
  // The fallback to the number obeys the caller's condition too: guest 13 exists, but the address
  // 중앙빌딩 lies outside it.
  EXPECT_EQ(o.search.quick(0, "13", true).kind, TSearchOutcome::None);
}

TEST(QuickSearchWindow, SeekGuestQuickReturnsTheRow) {
  ensureRoot();
  xFixedClock clock(dayAt());
  sampleGuests();
  // The registry is shared by the whole process, so it is cleared before registering and again at
  // the end to keep these screens out of other tests.
  xClearOrderLibRegistry();
  RegisterBoardScreens();
  // SeekGuestQuick blocks in its modal dialog, so the typing must be queued beforehand; the timer
  // fires once the dialog's event loop runs.
  QTimer::singleShot(0, [] {
    auto* d = qobject_cast<TFormDQGuestSeek*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    d->RadioKind[1]->setChecked(true);
    d->EditSearch->setText("13");
    QTest::keyClick(d->EditSearch, Qt::Key_Return);
  });
  TGuestSeekResult out;
  EXPECT_TRUE(SeekGuestQuick(0, QString(), out));
  EXPECT_EQ(out.Name, "홍길순");
  EXPECT_EQ(out.CustomerNo, "        13");
  EXPECT_EQ(out.Tel, "02-555-0000");
  // Guest 13 was the second row added, hence record 2.
  EXPECT_EQ(out.RecNo, 2);
  EXPECT_EQ(xReadFound("DQGuestSeekX2"), 1);
  xClearOrderLibRegistry();
  xClearScreenRegistry();
}

TEST(FindInDay, WalksTheViewAndEnds) {
  ensureRoot();
  xFixedClock clock(dayAt());
  addOrders({{"1", "홍길동", "행복아파트"}, {"2", "김철수", "중앙빌딩"}, {"3", "홍길순", "행복빌라"}});
  // The peer stamps order 3 as delivered before the board opens, so the full view still holds it
  // and the waiting view does not.
  peer({"stamp", "3", "12:00"});
  BoardModel b;
  b.open();
  QString m;
  // True starts at the top of the view and false goes on after the current row. "행복" therefore
  // gives order 1, then order 3, then the end; order 2 is passed over.
  EXPECT_TRUE(xFindInDay(b.day(), "행복", true, m));
  EXPECT_EQ(m, "찾기성공: 1 - 홍길동 / 행복아파트");
  EXPECT_TRUE(xFindInDay(b.day(), "행복", false, m));
  EXPECT_EQ(m, "찾기성공: 3 - 홍길순 / 행복빌라");
  EXPECT_FALSE(xFindInDay(b.day(), "행복", false, m));
  EXPECT_EQ(m, "해당 자료를 찾을수가 없습니다.");
  EXPECT_FALSE(xFindInDay(b.day(), "\" .or. \"", true, m));
  // The waiting view sees undelivered orders only.
  b.toggleView();
  EXPECT_TRUE(xFindInDay(b.day(), "행복", true, m));
  EXPECT_EQ(m, "찾기성공: 1 - 홍길동 / 행복아파트");
  EXPECT_FALSE(xFindInDay(b.day(), "행복", false, m));
  EXPECT_EQ(m, "해당 자료를 찾을수가 없습니다.");
}

TEST(FindInDayWindow, EnterAndF12) {
  ensureRoot();
  xFixedClock clock(dayAt());
  addOrders({{"1", "홍길동", "행복아파트"}, {"2", "김철수", "중앙빌딩"}});
  BoardModel b;
  b.open();
  TFormDQDayFound f(b.day());
  f.show();
  QTest::keyClick(f.EditFind, Qt::Key_Return);
  EXPECT_EQ(f.LabelResult->text(), "검색항목이 공백입니다. 다시 입력하세요.");
  f.EditFind->setText("중앙");
  QTest::keyClick(f.EditFind, Qt::Key_Return);
  EXPECT_EQ(f.LabelResult->text(), "찾기성공: 2 - 김철수 / 중앙빌딩");
  // The window moves the board's own day table, so the board stands on the found order as well.
  EXPECT_EQ(b.day().table().recNo(), 2u);
  // F12 searches on from order 2 with the same text, and no later order matches.
  QTest::keyClick(&f, Qt::Key_F12);
  EXPECT_EQ(f.LabelResult->text(), "해당 자료를 찾을수가 없습니다.");
  QTest::keyClick(&f, Qt::Key_F8);
  EXPECT_TRUE(f.startFlag());
}
