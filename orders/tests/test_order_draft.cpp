// The order of an order entry window without the window: loading a new or
// known customer, the caller's call, the sales history, anniversaries and
// the duplicate check.
#include <gtest/gtest.h>

#include "EntryTestSupport.h"
#include "testsupport/TestHome.h"
#include "text/xClock.h"

using namespace btest;
using namespace etest;

// The next number counts up from the highest one stored, not from the one added last: 9, 11, 10
// gives 12. A letter prefix survives the carry, so A99 becomes A100, and an empty table starts at
// 1. The result is right-aligned to ten characters.
TEST(OrderDraftLoad, NewCustomerNumberFollowsTheLastOne) {
  struct Case {
    std::vector<QString> numbers;
    QString expected;
  } cases[] = {
      {{"9", "11", "10"}, "        12"},
      {{"A98", "A99"}, "      A100"},
      {{}, "         1"},
  };
  for (const Case& c : cases) {
    ftest::RecordingMessages r;
    // The table and its index go before the data root is laid out again, because the guests of one
    // case would change the highest number seen by the next. The third case depends on finding no
    // guest at all.
    QFile::remove(xServerPath() + "/DQM.DBF");
    QFile::remove(xServerPath() + "/DQM.NSX");
    xLayOutDataRoot(xServerPath());
    std::vector<Guest> guests;
    for (const QString& n : c.numbers) guests.push_back({n, "손님" + n});
    if (!guests.empty()) addGuests(guests);
    auto d = loadDraft(newCustomerArgs());
    EXPECT_EQ(d->CustomerNo, c.expected);
    EXPECT_EQ(d->field("KVM05"), c.expected);
    EXPECT_EQ(d->FocusTarget, "KVM01");
  }
}

// A text starting with a digit is taken as a phone number and split with dashes: 010 numbers go to
// KVM12, while the 02 number goes to KVM34 with its area code padded to four characters. Other
// text lands in DQM07. With ASSOFF set, the prefill is dropped whatever it starts with.
TEST(OrderDraftLoad, PrefillTextGoesByItsFirstCharacter) {
  struct Case {
    QString prefill;
    bool assOff;
    QString field, text;
  } cases[] = {
      {"01012345678", false, "KVM12", "010-1234-5678"},
      {"0212345678", false, "KVM34", "02  -1234-5678"},
      {"홍길동", false, "DQM07", "홍길동"},
      {"01012345678", true, "", ""},
      {"홍길동", true, "", ""},
  };
  for (const Case& c : cases) {
    TDQSet set = LoadDQSet();
    set.ASSOFF = c.assOff;
    auto d = loadDraft(newCustomerArgs(c.prefill), set);
    for (const char* f : {"KVM12", "KVM34", "DQM07"}) {
      const QString name = QString::fromLatin1(f);
      // Fields the prefill did not reach must keep their new customer defaults, "01" in KVM12 and
      // a single space in the other two. The ASSOFF cases name no field, so all three are compared
      // with the defaults.
      const QString expected = name == c.field ? c.text : (name == "KVM12" ? QString("01") : QString(" "));
      EXPECT_EQ(d->field(name), expected) << c.prefill.toStdString() << " " << f;
    }
    EXPECT_EQ(d->field("DQM01"), xToday().toString("yyyy.MM.dd"));
  }
}

TEST(OrderDraftLoad, CallerTelMarksTheFirstEqualPhoneField) {
  addGuests({{"7", "김철수", "031-555-0000", "010-9999-0000"}});
  // Other phone 1 holds the caller's number.
  ASSERT_TRUE(editRow("OpenDQMTable", "KVM05", xPadLeft("7", 10), [](xDataSet& g) {
    // Both fields hold the caller's digits, one with dashes and one without. KVM27 must win, which
    // shows that dashes are ignored and that the search stops at the first match.
    g.setFieldText("KVM27", "02-1234-5678");
    g.setFieldText("KVM35", "0212345678");
  }));
  TOrderWindowArgs a = knownCustomerArgs("7");
  a.CallerTel = "0212345678";
  auto d = loadDraft(a);
  EXPECT_EQ(d->MatchedField, "KVM27");
  EXPECT_EQ(d->field("KVM01"), "김철수");
  // This number shares pieces with the stored phones but equals none of them, so no field may be
  // marked.
  a.CallerTel = "0319999999";
  EXPECT_EQ(loadDraft(a)->MatchedField, "");
}

TEST(OrderDraftLoad, CallerKeyOpensOnlyALiveOrderForChange) {
  addGuests({{"3", "박영희"}, {"4", "이순신"}});
  addOrders({{"3", "박영희", "", 12000, {{"짜장면", 2}}}, {"4", "이순신", "", 8000, {{"짬뽕", 1}}}});
  // The call key is stored on the order itself in DQD1R. The second order gets a key too, but also
  // the "D" in DQDK3 that marks it as cancelled.
  ASSERT_TRUE(editRow(
      "OpenDayTable", "DQD1Q", "250308-0001", [](xDataSet& o) { o.setFieldText("DQD1R", "CALL-LIVE"); }, dayName()));
  ASSERT_TRUE(editRow(
      "OpenDayTable", "DQD1Q", "250308-0002",
      [](xDataSet& o) {
        o.setFieldText("DQD1R", "CALL-GONE");
        o.setFieldText("DQDK3", "D");
      },
      dayName()));
  // The arguments name customer 4 while the live call belongs to customer 3's order. The order
  // found through the key must override the customer passed in; with the cancelled one, customer 4
  // stays.
  TOrderWindowArgs a = knownCustomerArgs("4");
  a.CallerKey = "CALL-LIVE";
  auto live = loadDraft(a);
  EXPECT_FALSE(live->NewOrder);
  EXPECT_FALSE(live->NewCustomer);
  EXPECT_EQ(live->OrderNo, "250308-0001");
  EXPECT_EQ(live->CustomerNo, xPadLeft("3", 10));
  EXPECT_EQ(live->field("KVM01"), "박영희");
  EXPECT_EQ(xTrim(live->Lines.Names[1]), "짜장면");
  EXPECT_EQ(live->Lines.Quantities[1], 2);

  // The call's order was cancelled: the window stays a new order.
  a.CallerKey = "CALL-GONE";
  auto cancelled = loadDraft(a);
  EXPECT_TRUE(cancelled->NewOrder);
  EXPECT_EQ(cancelled->CustomerNo, xPadLeft("4", 10));
  EXPECT_EQ(xTrim(cancelled->Lines.Names[1]), "");
  EXPECT_EQ(cancelled->Lines.Quantities[1], 1);
}

TEST(OrderDraftLoad, OrderThatIsGoneContinuesAsNewOrder) {
  addGuests({{"3", "박영희"}});
  // The recorder has to exist before the load, so that a message shown during it would be caught.
  // The notice is expected in LoadNotice instead, left for the caller to show.
  ftest::RecordingMessages r;
  TOrderWindowArgs a = knownCustomerArgs("3");
  a.NewOrder = false;
  a.OrderNo = "250308-0009";
  auto d = loadDraft(a);
  EXPECT_EQ(d->LoadNotice, "기존 접수했던 자료가 없어서 신규주문으로 넘어갑니다");
  EXPECT_TRUE(r.texts.isEmpty()) << "the draft shows nothing";
  EXPECT_TRUE(d->NewOrder);
  EXPECT_EQ(d->field("DQD08"), "0");
  EXPECT_EQ(d->Lines.Quantities[14], 1);
}

TEST(OrderDraftLoad, KnownCustomerMissingShowsNoCustomerData) {
  addGuests({{"3", "박영희"}});
  // The name stays empty, yet the requested number is kept, padded to ten characters.
  auto d = loadDraft(knownCustomerArgs("99"));
  EXPECT_EQ(d->field("KVM01"), "");
  EXPECT_EQ(d->field("KVM05"), xPadLeft("99", 10));
}

TEST(OrderDraftLoad, KnownCustomerMemoAndRoadName) {
  addGuests({{"5", "최민수"}});
  // The memo file is named with the unpadded customer number and holds CP949 text. Loading turns
  // CRLF into a plain newline and drops the one at the end.
  ftest::writeFile(xServerPath() + "/MEMO/DQM-5.TXT", xToCP949("첫째 줄\r\n둘째 줄\r\n"));
  auto d = loadDraft(knownCustomerArgs("5"));
  EXPECT_EQ(d->Memo, "첫째 줄\n둘째 줄");
  EXPECT_FALSE(d->RoadName);
  EXPECT_EQ(d->FocusTarget, "CODE1");
}

// ---- history ---------------------------------------------------------------------------------

namespace {
std::vector<Sale> sales(int n, const QString& name = "짜장면") {
  std::vector<Sale> out;
  // Each month takes 28 rows: i = 27 gives 2024.01.28 and i = 28 gives 2024.02.01. Two-digit
  // padding keeps the text order equal to the row order, so the last row is the newest.
  for (int i = 0; i < n; ++i)
    out.push_back({QString("2024.%1.%2").arg(1 + i / 28, 2, 10, QChar('0')).arg(1 + i % 28, 2, 10, QChar('0')), "A1",
                   name, 2, 12000});
  return out;
}
}  // namespace

TEST(OrderDraftHistory, ShortListWithTheSettingAndPointRowsSkipped) {
  addGuests({{"1", "가"}, {"2", "나"}});
  addSales("1", sales(9));
  addSales("1", {{"2024.12.31", "", "포인트", 0, 0}});
  addSales("2", sales(3));  // another customer's rows never show
  TDQSet set = LoadDQSet();
  set.HISON = true;
  auto d = loadDraft(knownCustomerArgs("1"), set);
  // Nine entries here are eight sales plus the closing notice.
  ASSERT_EQ(d->History.size(), 9);
  EXPECT_EQ(d->History.last(), "  이하생략 - 빠른 화면표시를 위해 최근 자료만 보여집니다");
  // Newest first; the points row (the newest) is skipped.
  EXPECT_TRUE(d->History.first().startsWith("  1 2024.01.09")) << d->History.first().toStdString();
  // Without the setting the size is nine again, but now all nine are sales and no notice follows.
  // The points row is left out either way.
  set.HISON = false;
  EXPECT_EQ(loadDraft(knownCustomerArgs("1"), set)->History.size(), 9);
  EXPECT_EQ(loadDraft(knownCustomerArgs("2"), set)->History.size(), 3);
}

TEST(OrderDraftHistory, OneLineByteForByte) {
  addGuests({{"1", "가"}});
  addSales("1", {{"2024.03.05", "A1", "짜장면", 2, 12000}});
  auto d = loadDraft(knownCustomerArgs("1"));
  ASSERT_EQ(d->History.size(), 1);
  // Widths are counted in CP949 bytes: the three Hangul syllables take six, so ten spaces fill the
  // name column to 16. The quantity is right-aligned to 7 and the amount to 10.
  const QString expected = QString("  1") + " " + "2024.03.05" + "  " + "A1  " + " / " + "짜장면" + QString(10, ' ') +
                           "  " + "      2" + "  " + "    12,000";
  EXPECT_EQ(xToCP949(d->History[0]), xToCP949(expected));
}

TEST(OrderDraftHistory, StopsAt999Lines) {
  addGuests({{"1", "가"}});
  addSales("1", sales(1000));
  auto d = loadDraft(knownCustomerArgs("1"));
  // 999 sales and the notice make 1000 entries, so index 998 holds the last numbered sale.
  ASSERT_EQ(d->History.size(), 1000);
  EXPECT_EQ(d->History.last(), "  이하생략 - 최대 999개의 이력만을 보여줍니다");
  EXPECT_TRUE(d->History[998].startsWith("999 ")) << d->History[998].toStdString();
}

// ---- anniversaries ----------------------------------------------------------------------------

TEST(OrderDraftDays, WeddingAndBirthdayHighlights) {
  // Against the order date 2025.03.08, a wedding matches on month and day, whatever its year. A
  // birthday marked "음" is lunar: 02.09 matches because that day is lunar 02.09 in 2025. One
  // marked "양" is compared as a solar date. The other calendar's date is worked out for the birth
  // year, so lunar 1990.02.09 gives 1990.03.05.
  struct Case {
    QString wedding, birthday, kind;
    bool weddingOn, birthdayOn;
    QString other;
  } cases[] = {
      {"2010.03.08", "    .  .  ", "  ", true, false, ""},
      {"2010.03.09", "1990.02.09", "음", false, true, "1990.03.05"},
      {" ", "1990.02.09", "양", false, false, "1990.01.14"},
      {" ", "1990.03.08", "양", false, true, "1990.02.12"},
  };
  for (const Case& c : cases) {
    OrderDraft d;
    d.OrderDate = QDateTime(QDate(2025, 3, 8), QTime(10, 0));
    d.Fields["DQM04"] = c.wedding;
    d.Fields["DQM05"] = c.birthday;
    d.Fields["DQM06"] = c.kind;
    d.CheckWedding();
    d.ShowBirthdayLunar();
    EXPECT_EQ(d.WeddingHighlight, c.weddingOn) << c.wedding.toStdString();
    EXPECT_EQ(d.BirthdayHighlight, c.birthdayOn) << c.birthday.toStdString() << c.kind.toStdString();
    EXPECT_EQ(d.OtherCalendarDate, c.other) << c.birthday.toStdString();
  }
}

// ---- duplicate check ---------------------------------------------------------------------------

TEST(OrderDraftDupe, WhichTextsAreChecked) {
  // The result is the text to search for, and empty means no check. Names lose spaces and dashes
  // and may be one character long; phones are reduced to digits and need at least seven; addresses
  // lose spaces but keep dashes. DupeOn false stops the KVM35 case and DupeOn2 false the DQM10
  // case.
  struct Case {
    QString field, typed;
    bool newCustomer = true;
    bool dupeOn = true, dupeOn2 = true;
    QString expected;
  } cases[] = {
      {"KVM01", "홍", true, true, true, "홍"},
      {"KVM01", "홍 길-동", true, true, true, "홍길동"},
      {"KVM01", "  ", true, true, true, ""},
      {"KVM34", "02-123-4", true, true, true, ""},          // 6 characters
      {"KVM34", "02-123-45", true, true, true, "0212345"},  // 7
      {"KVM12", "010-1234-5678", true, true, true, "01012345678"},
      {"KVM35", "1234567", true, false, true, ""},
      {"DQM07", "행복 아파트 101-1", true, true, true, "행복아파트101-1"},
      {"DQM10", "행복", true, true, false, ""},
      {"KVM01", "홍길동", false, true, true, ""},  // a known customer never checks
  };
  for (const Case& c : cases) {
    OrderDraft d;
    d.NewCustomer = c.newCustomer;
    d.Set.DupeOn = c.dupeOn;
    d.Set.DupeOn2 = c.dupeOn2;
    EXPECT_EQ(d.DuplicateText(c.field, c.typed), c.expected) << c.field.toStdString() << " " << c.typed.toStdString();
  }
}

TEST(OrderDraftDupe, MatchesAreLiteralContainment) {
  addGuests({{"1", "홍길동", "02-123-4567"}, {"2", "김\"철수"}, {"3", "홍길순"}});
  auto d = loadDraft(newCustomerArgs());
  EXPECT_EQ(d->DuplicateMatches("홍길").size(), 2);
  // The stored phone has dashes, so it must be compared without them: 0212345 lies inside
  // 021234567.
  EXPECT_EQ(d->DuplicateMatches("0212345").size(), 1);
  EXPECT_EQ(d->DuplicateMatches("김\"").size(), 1);
  // Quotes and operators in the typed text count as plain characters, so text that reads like a
  // filter condition matches no guest. The emoji below has no CP949 form and must also find
  // nothing.
  EXPECT_EQ(d->DuplicateMatches("\" .or. .T. .or. \"").size(), 0);
  EXPECT_EQ(d->DuplicateMatches("😀").size(), 0);
  // The table is back on its record without a restriction.
  EXPECT_FALSE(d->Guests.table().hasFilter());
}
