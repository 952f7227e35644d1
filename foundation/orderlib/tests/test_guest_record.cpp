// The rules of one customer that the customer screen and the order window
// share: search text and its look-up, creation key, address form,
// anniversary rows, receivable names and the delete.
#include <gtest/gtest.h>

#include <QHash>

#include "orderlib/tests/OrderLibFixture.h"
#include "orderlib/xGuestRecord.h"
#include "tables/uKVEvent.h"
#include "tables/xUniqueKeys.h"
#include "text/xClock.h"
#include "text/xText.h"

namespace {

using oltest::root;

// The lambda keeps its own copy of the map, so the accessor outlives the temporary passed in. A
// field absent from the map reads as an empty text.
xGuestFields fieldsOf(const QHash<QString, QString>& texts) {
  return [texts](const QString& f) { return texts.value(f); };
}

// Each test starts from an empty customer master that SetUp creates and opens. The tests add their
// own rows, so record numbers follow the order of the addGuest calls and can be written as
// constants.
class GuestRecord : public ::testing::Test {
 protected:
  // Holds the time at 15:00 on 5 March 2024 while a test runs, so results that depend on the
  // moment can be compared with constants.
  xFixedClock clock{QDateTime(QDate(2024, 3, 5), QTime(15, 0))};

  // The file has to be created first: createTable leaves it without an index, and opening it
  // builds the one that the orders and seeks below need.
  void SetUp() override {
    oltest::createTable("DQM", "DQM.DBF");
    OpenDQMTable(root(), dqm, false);
  }
  void addGuest(const QString& number, const ftest::FieldTexts& more = {}, bool deleted = false) {
    oltest::appendGuest(dqm, number, more, deleted);
  }

  xDataSet dqm;
};

}  // namespace

// One set of fields goes through three sources, so the differences between the expected texts come
// from the source alone. Blanks go from the name and address, hyphens from the telephone numbers,
// while the hyphen in the address "2-3층" stays.
TEST(GuestSearchText, EachSaveBuildsItsOwnForm) {
  const QHash<QString, QString> all{{"KVM01", "홍 길동"}, {"DQM11", "단골"},    {"KVM34", "02-123-4567"},
                                    {"KVM27", "031-1"},   {"KVM28", "032-2"},   {"KVM35", "033-3"},
                                    {"KVM12", "010-9-8"}, {"DQM07", "정문 앞"}, {"DQM10", "2-3층"}};
  // The first telephone, KVM34, gets a comma only in the sheet import. KVM27, KVM28, KVM35 and
  // KVM12 are each followed by one even when empty, which is why the last case reads "김", four
  // commas, then "ab".
  struct Case {
    const char* what;
    QHash<QString, QString> texts;
    xGuestSearchSource source;
    const char* want;
  } cases[] = {
      {"the customer screen puts the information after the name", all, xGuestSearchSource::CustomerScreen,
       "홍길동단골0212345670311,0322,0333,01098,정문앞2-3층"},
      {"the order window leaves it out", all, xGuestSearchSource::OrderWindow,
       "홍길동0212345670311,0322,0333,01098,정문앞2-3층"},
      {"a sheet's import puts a comma after the telephone", all, xGuestSearchSource::SheetImport,
       "홍길동단골021234567,0311,0322,0333,01098,정문앞2-3층"},
      {"missing fields leave their separators",
       {{"KVM01", "김"}, {"DQM07", "a b"}},
       xGuestSearchSource::OrderWindow,
       "김,,,,ab"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(xGuestSearchText(fieldsOf(c.texts), c.source), QString::fromUtf8(c.want)) << c.what;
}

TEST(GuestSearchText, IsCutBetweenCharactersToTheFieldsWidth) {
  // "1" first: a cut at byte 180 would split the 90th two-byte character.
  const QString text =
      xGuestSearchText(fieldsOf({{"KVM01", "1" + QString(100, QChar(0xAC00))}}), xGuestSearchSource::OrderWindow);
  // One byte for "1" plus 89 syllables of two bytes is 179. A 90th syllable would end at byte 181,
  // past the width of 180, so it is dropped whole and one byte stays unused.
  EXPECT_EQ(xStrLength(text), 179);
  EXPECT_EQ(text, "1" + QString(89, QChar(0xAC00)));
}

// The expected lists hold record numbers, not customer numbers: customer "3" is row 1, "1" is row
// 2, "2" is row 3 and "4" is row 4.
TEST_F(GuestRecord, SearchTextMatchesAreTheLiveCustomersHoldingTheBytesInTheCurrentOrder) {
  addGuest("3", {{"KVM01", "나"}, {"KVM65", "김철수021234567,"}});
  addGuest("1", {{"KVM01", "가"}, {"KVM65", "박영희0212345,"}});
  addGuest("2", {{"KVM65", "김철수0299,"}}, /*deleted=*/true);
  addGuest("4", {{"KVM01", "다"}, {"KVM65", "이순신,정문"}});
  dqm.setOrderByName("KVM01");
  dqm.table().goTop();
  dqm.table().skip(1);
  // Remembered because the search has to walk the table; the last two checks require it to leave
  // both the order and the current record as it found them.
  const uint32_t standing = dqm.table().recNo();
  struct Case {
    const char* text;
    QList<uint32_t> want;
  } cases[] = {
      {"021234", {2, 1}},  // in the name order: 가 (row 2) before 나 (row 1)
      {"김철수", {1}},     // the deleted row that holds it is left out
      {"정문", {4}},
      {"", {}},                  // an empty text finds nobody
      {"철수 02", {}},           // blanks are compared as they are
      {"\xF0\x9F\x98\x80", {}},  // a text the code page cannot hold
  };
  for (const Case& c : cases) EXPECT_EQ(xSearchTextMatches(dqm, QString::fromUtf8(c.text)), c.want) << c.text;
  EXPECT_EQ(dqm.orderName(), "KVM01");
  EXPECT_EQ(dqm.table().recNo(), standing);
}

TEST_F(GuestRecord, SearchTextQueryRestrictsTheTableAndRefusesWhatTheCodePageCannotHold) {
  addGuest("1", {{"KVM65", "김철수021234567,"}});
  addGuest("2", {{"KVM65", "박영희0212345,"}});
  // Record order keeps the expected column independent of an index while the query changes
  // underneath.
  dqm.setOrder(0);
  xSetSearchTextQuery(dqm.table(), QStringLiteral("영희"));
  EXPECT_EQ(ftest::columnOf(dqm, "KVM05"), QStringList{"         2"});
  // A text that cannot be encoded must set a query that matches nothing. Leaving the table
  // unrestricted or keeping the previous query would show customers who do not hold the text.
  xSetSearchTextQuery(dqm.table(), QString::fromUtf8("\xF0\x9F\x98\x80"));
  EXPECT_TRUE(ftest::columnOf(dqm, "KVM05").isEmpty());
  // Nor is an empty text in any search text.
  xSetSearchTextQuery(dqm.table(), QString());
  EXPECT_TRUE(ftest::columnOf(dqm, "KVM05").isEmpty());
}

// The clock advances one millisecond per reading. The first key drawn, ending in 000, belongs to
// live customer 1, so a second is drawn; it ends in 001, which only the deleted row holds, and is
// accepted.
TEST_F(GuestRecord, ACreationKeyALiveCustomerHoldsIsDrawnAgainAtTheNextMoment) {
  addGuest("1", {{"KVM00", "240305-150000000"}});
  addGuest("2", {{"KVM00", "240305-150000001"}}, /*deleted=*/true);
  // The key is the date as yymmdd, a hyphen, then hours, minutes, seconds and three digits of
  // milliseconds.
  EXPECT_EQ(xGuestCreationKey(QDateTime(QDate(2024, 3, 5), QTime(15, 0, 0, 0))), "240305-150000000");
  QDateTime at(QDate(2024, 3, 5), QTime(15, 0));
  // The lambda refers to the local `at`, so it must be taken out again before the test returns. It
  // hands back the moment before advancing it, which makes the first reading exactly 15:00:00.000.
  xSetClock([&at] {
    const QDateTime now = at;
    at = at.addMSecs(1);
    return now;
  });
  const QString key = xDrawGuestCreationKey(dqm);
  xSetClock({});
  // A deleted row's key is free again.
  EXPECT_EQ(key, "240305-150000001");
}

// Leaving a form copies KVM31 to KVM33 into KVM81 to KVM83. If the requested form is already the
// stored one, nothing is copied and the "old" texts survive; an empty KVM80 counts as "N".
TEST_F(GuestRecord, TheAddressBeingLeftIsKeptWhenTheFormSwitches) {
  struct Case {
    const char* stored;  // KVM80
    bool roadName;
    bool kept;
    const char* wantForm;
  } cases[] = {
      {"N", true, true, "Y"},   {"Y", false, true, "N"}, {"Y", true, false, "Y"},
      {"N", false, false, "N"}, {"", false, false, "N"},  // a new record is in the parcel-number form
  };
  for (const Case& c : cases) {
    addGuest("1", {{"KVM80", c.stored},
                   {"KVM31", "04524"},
                   {"KVM32", "서울 중구"},
                   {"KVM33", "1동"},
                   {"KVM81", "old"},
                   {"KVM82", "old"},
                   {"KVM83", "old"}});
    xbase::Table& t = dqm.table();
    // Each pass adds another row under the same customer number, so the row is reached by position
    // and not by a search for the number.
    t.goBottom();
    t.lockRecord(t.recNo());
    // The record lock is taken beforehand, and the switch only changes fields; xCommitLocked wraps
    // the change so that the fields are written together.
    xCommitLocked(t, [&] { xSwitchGuestAddressForm(dqm, c.roadName); });
    const QStringList left = {dqm.fieldText("KVM81"), dqm.fieldText("KVM82"), dqm.fieldText("KVM83")};
    EXPECT_EQ(left, c.kept ? QStringList({"04524", "서울 중구", "1동"}) : QStringList({"old", "old", "old"}))
        << c.stored << c.roadName;
    EXPECT_EQ(dqm.fieldText("KVM80"), c.wantForm);
  }
}

// A date field holding only the blank mask or zeros yields no day, so DQM04 and DQM82 drop out.
// The note "아들 둘째" is DQM71 and DQM74 joined by a blank, and a day without a mark gets "양".
TEST(GuestDays, TheFieldsHoldTheDaysWithTheirMarksAndNotes) {
  const QList<TGuestDay> days = xGuestDays(fieldsOf({{"DQM05", "1970.05.03"},
                                                     {"DQM06", "음"},
                                                     {"DQM04", "    .  .  "},
                                                     {"DQM72", "2001.12.24"},
                                                     {"DQM73", "양"},
                                                     {"DQM71", "아들"},
                                                     {"DQM74", "둘째"},
                                                     {"DQM82", "0000.00.00"}}));
  const QList<TGuestDay> want = {{"1970.05.03", "생일기념", "0", "음", "본인"},
                                 {"2001.12.24", "생일기념", "2", "양", "아들 둘째"}};
  EXPECT_EQ(days, want);
  EXPECT_EQ(xGuestDays(fieldsOf({{"DQM04", "1995.10.01"}})),
            (QList<TGuestDay>{{"1995.10.01", "결혼기념", "0", "양", "본인"}}));
}

// Both saves use the same number, kind and "0" for the birthday, so the second replaces 05.03 by
// 05.04 instead of leaving two rows. The wedding day has a kind of its own and becomes a second
// row.
TEST_F(GuestRecord, DaysAreWrittenOncePerKeyAndRewrittenOnTheNextSave) {
  oltest::createTable("KVMS", "KVMS.DBF");
  xDataSet kvms;
  OpenKVMS(root(), kvms, false);
  const QString number = "         7";
  xWriteGuestDays(kvms, number, "홍길동", {{"1970.05.03", "생일기념", "0", "음", "본인"}});
  xWriteGuestDays(kvms, number, "홍길순",
                  {{"1970.05.04", "생일기념", "0", "양", "본인"}, {"1995.10.01", "결혼기념", "0", "양", "본인"}});
  kvms.setOrder(0);
  EXPECT_EQ(ftest::columnOf(kvms, "KVMS02"), (QStringList{"1970.05.04", "1995.10.01"}));
  ASSERT_NO_THROW(kvms.setOrderByName("KVMS01"));
  // The seek proves that the rewritten row is also found through the index. KVMS01 carries "M"
  // before the padded number, and KVMS02M holds the month and day of the new date.
  ASSERT_TRUE(kvms.seek(xGuestDayKey(number, "생일기념", "0")));
  EXPECT_EQ(kvms.fieldText("KVMS01"), "M" + number);
  EXPECT_EQ(kvms.fieldText("KVMS02M"), "05.04");
  EXPECT_EQ(kvms.fieldText("KVMS03"), "양");
  EXPECT_EQ(kvms.fieldText("KVMS06"), "홍길순");
  EXPECT_EQ(kvms.fieldText("KVMS07"), "0");
}

// Numbers 17 and 70 contain the digit 7 but must keep their names. The caller passes "7" unpadded,
// so it has to be compared as a whole number of ten characters, and both rows of customer 7
// change.
TEST_F(GuestRecord, OnlyTheCustomersReceivablesTakeTheName) {
  oltest::createTable("DQS", "DQS.DBF");
  xDataSet dqs;
  OpenDQSTable(root(), dqs, false);
  ftest::appendRow(dqs, {{"DQS01", "         7"}, {"DQS08", "옛이름"}});
  ftest::appendRow(dqs, {{"DQS01", "        17"}, {"DQS08", "남"}});
  ftest::appendRow(dqs, {{"DQS01", "         7"}, {"DQS08", "옛이름"}});
  ftest::appendRow(dqs, {{"DQS01", "        70"}, {"DQS08", "남"}});
  xRenameGuestReceivables(dqs, "7", "새이름");
  dqs.setOrder(0);
  EXPECT_EQ(ftest::columnOf(dqs, "DQS08"), (QStringList{"새이름", "남", "새이름", "남"}));
}

TEST_F(GuestRecord, DeleteRemovesTheCustomerWithItsLogRowUnlessAnotherPCRenumberedIt) {
  oltest::createTable("KVMS", "KVMS.DBF");
  oltest::createTable("EJDOC", "EJDOC.DBF");
  oltest::createTable("KVDOC", "KVDOC.DBF");
  oltest::createTable("KVEVENT", "KVEVENT.DBF");
  addGuest("7", {{"KVM00", "240305-150000000"}});
  addGuest("8", {{"KVM00", "240305-150000001"}});
  xDataSet events;
  OpenKVEVENT(root(), events, false);
  dqm.setOrder(0);

  // Customer 8 as the screen read it, then renumbered on another PC.
  dqm.table().goTo(2);
  {
    xDataSet other;
    OpenDQMTable(root(), other, false);
    other.table().goTo(2);
    other.table().lockRecord(2);
    xCommitLocked(other.table(), [&] { other.setFieldText("KVM05", "        80"); });
  }
  EXPECT_FALSE(xDeleteGuest(dqm, events, "N"));
  // Going to the record again looks at the row after the refusal: it must still be live.
  dqm.table().goTo(2);
  EXPECT_FALSE(dqm.table().deleted());

  dqm.table().goTo(1);
  EXPECT_TRUE(xDeleteGuest(dqm, events, "N"));
  // The table stays on the row just deleted, so the caller decides where to move next.
  EXPECT_EQ(dqm.table().recNo(), 1u);
  EXPECT_TRUE(dqm.table().deleted());
  events.setOrder(0);
  // One log row after two attempts: the successful delete wrote it and the refused one left no
  // trace.
  EXPECT_EQ(events.table().recCount(), 1u);
}
