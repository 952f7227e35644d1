// The customer writer: numbers, keys, the fields it writes, the side rows
// and files, and two PCs saving at once.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSet>

#include "CustomersTestSupport.h"
#include "tables/xMemoFiles.h"
#include "tables/xUniqueKeys.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "testsupport/TestPaths.h"

using ctest::addCustomer;
using ctest::no;

namespace {

// Fixture for the customer writer on fresh tables. The tests put rows straight into the tables or
// save through the writer, then read the tables back to see what a save or deletion left there.
class WriterTest : public ::testing::Test {
 protected:
  // Stands before the writer on purpose: members are built in the order they are declared and
  // destroyed in reverse, and the writer is built from these tables.
  ctest::Tables t;
  CustomerWriter writer{t.dqm, t.dqs, t.kvms, t.events};
  // Collects what would be shown to the user. Tests check that it stays empty, since the writer
  // hands its text back through message() and leaves the asking to its caller.
  ftest::RecordingMessages messages;

  // Builds the smallest entry the tests save: a number in the padded form of no() and a name. The
  // number is right-aligned in ten places, so 9 becomes nine blanks and a 9.
  CustomerEntry entry(int n, const QString& name) {
    CustomerEntry e;
    e.set("KVM05", no(n));
    e.set("KVM01", name);
    return e;
  }
  // Goes to customer n (tag KVM05).
  void go(int n) {
    // The order stays on KVM05 afterwards. DeleteKeepsHistoryReceivablesAndMemo counts on that
    // when it looks for the neighbour of the deleted customer.
    t.dqm.setOrderByName("KVM05");
    ASSERT_TRUE(t.dqm.seek(no(n)));
  }
  // Deleted rows stay in the table but are not counted here.
  int liveCustomers() { return int(xbase::visibleCount(t.dqm.table())); }
};

// A deleted row still uses up its number: with 5 live and 8 deleted the proposal is 9, not 6. An
// empty table starts at 1.
TEST_F(WriterTest, NumberProposalFollowsTheHighestNumberDeletedOnesIncluded) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, bool>> rows;  // number, deleted
    const char* proposal;
  } cases[] = {
      {"empty table", {}, "         1"},
      {"highest 999", {{5, false}, {999, false}, {12, false}}, "      1000"},
      {"highest deleted", {{5, false}, {8, true}}, "         9"},
      {"only deleted rows", {{3, true}}, "         4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = t.dqm.filePath();
    // Every case needs a table without the rows of the case before. With 999 left over, "highest
    // deleted" would propose 1000 instead of 9. The index goes together with the table, as it
    // describes the removed rows.
    t.dqm.close();
    QFile::remove(t.dqm.indexPath());
    QFile::remove(path);
    ASSERT_TRUE(xCreateTable(t.dqm, path, "DQM"));
    OpenDQMTable(xServerPath(), t.dqm, false);
    for (auto [n, deleted] : c.rows) addCustomer(t.dqm, n, {}, deleted);
    // An order other than the number's: the proposal must find the highest number without relying
    // on the current order, and must leave that order set for the screen.
    t.dqm.setOrderByName("KVM01");  // the screen's order stays
    EXPECT_EQ(writer.NewGuestNumber(), QString::fromLatin1(c.proposal));
    EXPECT_EQ(t.dqm.orderName(), "KVM01");
  }
}

// The names come first without a separator, then four telephone places, each closed by a comma
// even when empty, then the places. So 11-22 and 33-44 with two empty telephones between them give
// "1122,,,3344,". Hyphens go from telephones but stay in place names, as in "사-아".
TEST_F(WriterTest, SearchTextJoinsNamesTelephonesAndPlacesWithoutBlanks) {
  CustomerEntry e;
  e.set("KVM01", "가나");
  e.set("DQM11", "다라");
  e.set("KVM34", "11-22");
  e.set("KVM12", "33-44");
  e.set("DQM07", "마 바");
  e.set("DQM10", "사-아");
  EXPECT_EQ(xGuestSearchText(e), QStringLiteral("가나다라1122,,,3344,마바사-아"));
  // Cut to the field's 180 bytes without splitting a character.
  e.set("DQM07", QString(100, QChar(0xAC00)));
  // The names take 8 bytes and the telephone part 12, so 160 remain for the 200 bytes of DQM07: 80
  // whole characters fit.
  EXPECT_LE(xStrLength(xGuestSearchText(e)), 180);
  // Hangul takes two bytes in CP949, so the length must be odd or even just as the single-byte
  // telephone part is. A character cut in half would break that.
  EXPECT_EQ(xStrLength(xGuestSearchText(e)) % 2, xStrLength(QStringLiteral("1122,,,3344,")) % 2);
}

TEST_F(WriterTest, NewCustomerGetsItsFieldsKeyAndChangeLogRow) {
  // The creation key is made from the clock, down to the millisecond. Fixing it at 14:05:09.123 on
  // 2025-03-08 makes the key predictable: 250308-140509123.
  xFixedClock clock(QDateTime(QDate(2025, 3, 8), QTime(14, 5, 9, 123)));
  CustomerEntry e = entry(1, "홍길동");
  e.set("KVM34", "02  -1234-5678");
  e.set("DQM03", "12,300");
  e.set("DQM15", "2025.03.01");
  e.dm = false;
  e.priceClass = 2;
  ASSERT_EQ(writer.Save(xEntryMode::New, e), CustomerWriter::Result::Saved);
  // Read without a seek: after a save the table stands on the customer just written.
  EXPECT_EQ(t.dqm.fieldText("KVM05"), no(1));
  EXPECT_EQ(t.dqm.fieldText("KVM00"), "250308-140509123");
  EXPECT_EQ(t.dqm.fieldText("KVM01"), "홍길동");
  EXPECT_EQ(t.dqm.table().number("DQM03"), 12300);
  EXPECT_EQ(t.dqm.fieldText("DQM15"), "2025.03.01");
  EXPECT_EQ(t.dqm.fieldText("KVM39"), "0");
  EXPECT_EQ(t.dqm.fieldText("KVM49"), "1");
  EXPECT_EQ(t.dqm.fieldText("DQM16"), "2");
  EXPECT_EQ(t.dqm.fieldText("KVM65"), "홍길동0212345678,,,,");
  EXPECT_EQ(ctest::countRows(t.events, "KVEVENT04", "입력"), 1);
}

// The customer's own birthday, the wedding day and a family member's birthday each become one row
// in the anniversary table, keyed by customer, occasion and a closing digit (0 for the customer, 2
// for the member in DQM71-74).
TEST_F(WriterTest, LunarBirthdayAndFamilyDatesWriteAnniversaryRows) {
  CustomerEntry e = entry(7, "김철수");
  e.set("DQM05", "1980.05.03");
  e.set("DQM06", "음");
  e.set("DQM04", "2005.10.09");
  e.set("DQM71", "아들");
  e.set("DQM72", "2010.01.02");
  e.set("DQM73", "양");
  e.set("DQM74", "둘째");
  e.set("DQM62", "    .  .  ");  // a cleared date writes no row
  ASSERT_EQ(writer.Save(xEntryMode::New, e), CustomerWriter::Result::Saved);
  t.kvms.setOrderByName("KVMS01");
  // Spelled out here rather than built with xGuestDayKey, so the stored layout itself is checked:
  // M, the ten-place number, the occasion filled up with 12 blanks, and the digit.
  const QString key = "M" + no(7) + "생일기념" + QString(12, ' ') + "0";
  ASSERT_TRUE(t.kvms.seek(key));
  EXPECT_EQ(t.kvms.fieldText("KVMS02"), "1980.05.03");
  EXPECT_EQ(t.kvms.fieldText("KVMS02M"), "05.03");
  EXPECT_EQ(t.kvms.fieldText("KVMS03"), "음");
  EXPECT_EQ(t.kvms.fieldText("KVMS05"), "Y");
  EXPECT_EQ(t.kvms.fieldText("KVMS06"), "김철수");
  EXPECT_EQ(t.kvms.fieldText("KVMS08"), "본인");
  // No calendar was entered for the wedding day, so the row is expected to say solar (양).
  ASSERT_TRUE(t.kvms.seek(xGuestDayKey(no(7), "결혼기념", "0")));
  EXPECT_EQ(t.kvms.fieldText("KVMS03"), "양");
  ASSERT_TRUE(t.kvms.seek(xGuestDayKey(no(7), "생일기념", "2")));
  EXPECT_EQ(t.kvms.fieldText("KVMS08"), "아들 둘째");
  EXPECT_EQ(ctest::countRows(t.kvms, "KVMS01", "M" + no(7)), 3);
  // A second save changes the rows in place.
  go(7);
  CustomerEntry again = xReadCustomer(t.dqm);
  // The date is not part of the key, so the new date must land in the row found under the same
  // key. The count stays at 3 and the month and day move from 05.03 to 05.04.
  again.set("DQM05", "1980.05.04");
  ASSERT_EQ(writer.Save(xEntryMode::Change, again), CustomerWriter::Result::Saved);
  EXPECT_EQ(ctest::countRows(t.kvms, "KVMS01", "M" + no(7)), 3);
  t.kvms.setOrderByName("KVMS01");
  ASSERT_TRUE(t.kvms.seek(key));
  EXPECT_EQ(t.kvms.fieldText("KVMS02M"), "05.04");
}

// KVM80 tells which address form the customer is stored in. When the tick differs from it, the
// stored KVM31-33 move to KVM81-83 before the new address takes their place. When it agrees,
// KVM81-83 stay as they were. Stored N and ticked gives Y, with "100-200" kept in KVM81.
TEST_F(WriterTest, AddressKeepsTheOtherFormWhenTheFormIsSwitched) {
  struct Case {
    const char* stored;  // KVM80 before
    bool ticked;
    const char* kvm80;
    bool keepsOld;  // KVM81-83 take the stored address
  } cases[] = {{"N", true, "Y", true}, {"N", false, "N", false}, {"Y", true, "Y", false}, {"Y", false, "N", true}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stored) + (c.ticked ? " ticked" : " unticked"));
    // A number of its own for each case, so that go() cannot land on a row of an earlier one.
    ++n;
    addCustomer(t.dqm, n,
                {{"KVM80", c.stored},
                 {"KVM31", "100-200"},
                 {"KVM32", "서울 중구 명동"},
                 {"KVM33", "1-2"},
                 {"KVM81", "old"},
                 {"KVM82", "old"},
                 {"KVM83", "old"}});
    go(n);
    CustomerEntry e = xReadCustomer(t.dqm);
    e.roadName = c.ticked;
    e.set("KVM31", "04538");
    e.set("KVM32", "서울 중구 명동길 14");
    e.set("KVM33", "(명동)");
    ASSERT_EQ(writer.Save(xEntryMode::Change, e), CustomerWriter::Result::Saved);
    EXPECT_EQ(t.dqm.fieldText("KVM80"), c.kvm80);
    EXPECT_EQ(t.dqm.fieldText("KVM32"), "서울 중구 명동길 14");
    EXPECT_EQ(t.dqm.fieldText("KVM33"), "(명동)");
    EXPECT_EQ(t.dqm.fieldText("KVM81"), c.keepsOld ? "100-200" : "old");
    EXPECT_EQ(t.dqm.fieldText("KVM82"), c.keepsOld ? "서울 중구 명동" : "old");
    EXPECT_EQ(t.dqm.fieldText("KVM83"), c.keepsOld ? "1-2" : "old");
  }
}

TEST_F(WriterTest, NameChangeOfLettersRewritesTheReceivablesOnly) {
  addCustomer(t.dqm, 3, {{"KVM01", "이영희"}});
  // Two receivables for customer 3 and one for customer 4 under the same name, to show that rows
  // are chosen by number and not by name.
  for (int n : {3, 3, 4})
    ftest::appendRow(t.dqs, {{"DQS01", no(n)}, {"DQS02", "2025.03.0" + QString::number(n)}, {"DQS08", "이영희"}});
  go(3);
  CustomerEntry e = xReadCustomer(t.dqm);
  // Trailing blanks are no change of name, so all three receivables must still carry the old one.
  e.set("KVM01", "이영희   ");
  ASSERT_EQ(writer.Save(xEntryMode::Change, e), CustomerWriter::Result::Saved);
  EXPECT_EQ(ctest::countRows(t.dqs, "DQS08", "이영희"), 3);
  // The change-mode record stays on the customer.
  go(3);
  e = xReadCustomer(t.dqm);
  e.set("KVM01", "이영수");
  ASSERT_EQ(writer.Save(xEntryMode::Change, e), CustomerWriter::Result::Saved);
  // The two rows of number 3 follow the new name, while customer 4's row keeps the old.
  EXPECT_EQ(ctest::countRows(t.dqs, "DQS08", "이영수"), 2);
  EXPECT_EQ(ctest::countRows(t.dqs, "DQS08", "이영희"), 1);
}

TEST_F(WriterTest, ChangeWritesCountersOnlyWhenTheUserChangedThem) {
  addCustomer(t.dqm, 5,
              {{"DQM02", "3"}, {"DQM03", "30000"}, {"DQM15", "2025.03.01"}, {"DQM18", "500"}, {"DQM20", "10"}});
  go(5);
  // The entry remembers the figures as the screen showed them. The save compares against these to
  // tell what the user changed.
  CustomerEntry shown = xReadCustomer(t.dqm);
  EXPECT_EQ(shown.value("DQM03"), "30,000");
  // Order taking books an order meanwhile.
  {
    // A second data set on the same table stands in for the other PC.
    xDataSet other;
    OpenDQMTable(xServerPath(), other, false);
    other.setOrderByName("KVM05");
    ASSERT_TRUE(other.seek(no(5)));
    xLockedWrite(other.table(), [&] {
      other.table().replace("DQM02", 4);
      other.table().replace("DQM03", 45000);
      other.table().replace("DQM15", "2025.03.08");
    });
  }
  CustomerEntry e = shown;
  e.set("KVM01", "새이름");
  e.set("DQM18", "0");  // the user clears the receivable
  ASSERT_EQ(writer.Save(xEntryMode::Change, e), CustomerWriter::Result::Saved);
  EXPECT_EQ(t.dqm.fieldText("KVM01"), "새이름");
  // The entry still holds 3 orders and 30,000. Writing those back would wipe out the order booked
  // meanwhile, so untouched counters keep the stored 4 and 45000.
  EXPECT_EQ(t.dqm.table().number("DQM02"), 4);
  EXPECT_EQ(t.dqm.table().number("DQM03"), 45000);
  EXPECT_EQ(t.dqm.fieldText("DQM15"), "2025.03.08");
  EXPECT_EQ(t.dqm.table().number("DQM18"), 0);
  EXPECT_EQ(t.dqm.table().number("DQM20"), 10);
}

// The clerk clears the receivable of 500 and sets the amount to 10,000
// while another PC books a delivery (20,000 unpaid) and an order (5,000):
// the clerk's corrections stand for what the screen showed, and what the
// other PC added stays on top of them.
TEST_F(WriterTest, ANumberTheUserChangedMovesByTheDifferenceToWhatTheScreenShowed) {
  addCustomer(t.dqm, 5, {{"DQM03", "30000"}, {"DQM18", "500"}});
  go(5);
  CustomerEntry e = xReadCustomer(t.dqm);
  {
    xDataSet other;
    OpenDQMTable(xServerPath(), other, false);
    other.setOrderByName("KVM05");
    ASSERT_TRUE(other.seek(no(5)));
    xLockedWrite(other.table(), [&] {
      other.table().replace("DQM18", 20500);
      other.table().replace("DQM03", 35000);
    });
  }
  e.set("DQM18", "0");
  e.set("DQM03", "10,000");
  ASSERT_EQ(writer.Save(xEntryMode::Change, e), CustomerWriter::Result::Saved);
  // The receivable went from 500 to 0 on screen, a difference of -500: 20500 - 500 = 20000. The
  // amount went from 30000 to 10000, a difference of -20000: 35000 - 20000 = 15000.
  EXPECT_EQ(t.dqm.table().number("DQM18"), 20000);
  EXPECT_EQ(t.dqm.table().number("DQM03"), 15000);
}

TEST_F(WriterTest, TakenNumberAnswersWithTheQuestionAndTheLockReleased) {
  addCustomer(t.dqm, 5);
  addCustomer(t.dqm, 6);
  CustomerEntry e = entry(5, "중복");
  const int before = liveCustomers();
  // Without the third argument a taken number is not replaced: nothing is written, the entry keeps
  // its number, and message() holds the question for the caller to put.
  ASSERT_EQ(writer.Save(xEntryMode::New, e), CustomerWriter::Result::AskNewNumber);
  EXPECT_EQ(writer.message(), xGuestNumberTakenQuestion());
  EXPECT_EQ(liveCustomers(), before);
  EXPECT_EQ(e.value("KVM05"), no(5));
  {
    // While the question is up another PC can take the append lock and
    // register the next number.
    xDataSet other;
    OpenDQMTable(xServerPath(), other, false);
    // A short wait, so that an append lock left held shows up quickly.
    other.table().setLockTimeoutMs(200);
    other.table().lockAppend();
    other.table().unlockAppend();
  }
  // Raises the highest number between the question and the yes. A number fixed when the question
  // was put would have been 7, which is now taken; the save must arrive at 8.
  addCustomer(t.dqm, 7);

  // The yes: the number after the highest at that moment.
  ASSERT_EQ(writer.Save(xEntryMode::New, e, true), CustomerWriter::Result::Saved);
  EXPECT_TRUE(writer.message().isEmpty());
  // The new number is also written back into the caller's entry.
  EXPECT_EQ(e.value("KVM05"), no(8));
  EXPECT_EQ(t.dqm.fieldText("KVM05"), no(8));
  // Customer 7, added beside the writer, and customer 8, saved by it.
  EXPECT_EQ(liveCustomers(), before + 2);

  // A yes for a number that is free by then keeps it.
  CustomerEntry kept = entry(9, "비었음");
  ASSERT_EQ(writer.Save(xEntryMode::New, kept, true), CustomerWriter::Result::Saved);
  EXPECT_EQ(kept.value("KVM05"), no(9));
  EXPECT_TRUE(messages.messages.isEmpty() && messages.questions.isEmpty());
}

TEST_F(WriterTest, TakenCreationKeyIsDrawnAgain) {
  addCustomer(t.dqm, 1);
  go(1);
  // Gives customer 1 the very key that the clock's first reading will produce for customer 2.
  xLockedWrite(t.dqm.table(), [&] { t.dqm.setFieldText("KVM00", "250308-140509123"); });
  QDateTime at(QDate(2025, 3, 8), QTime(14, 5, 9, 123));
  // Moves on by a millisecond at each reading. A clock standing still would give the same taken
  // key on every new draw; here ...123 is refused and ...124 is free.
  xSetClock([&at] {
    const QDateTime now = at;
    at = at.addMSecs(1);
    return now;
  });
  CustomerEntry e = entry(2, "새고객");
  ASSERT_EQ(writer.Save(xEntryMode::New, e), CustomerWriter::Result::Saved);
  xSetClock({});
  EXPECT_EQ(writer.lastKey(), "250308-140509124");
  EXPECT_EQ(t.dqm.fieldText("KVM00"), "250308-140509124");
}

// A refusal must come before the first write: no customer, no change-log row and no memo file. The
// number goes into the memo file's path, where dots and slashes would have a meaning of their own.
TEST_F(WriterTest, BadInputIsRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* what;
    QString number;
    QString memo;
    // The opening words of the expected message, compared with startsWith.
    const char* message;
  } cases[] = {
      {"dots", "../9", QString(), "고객번호에는"},
      {"slash", "1/2", QString(), "고객번호에는"},
      {"backslash", "3\\4", QString(), "고객번호에는"},
      {"NUL inside", QString("5") + QChar(0) + "6", QString(), "고객번호에는"},
      {"memo without code page", "9", QStringLiteral("웃음 😀"), "메모에 저장할 수 없는 문자"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.messages.clear();
    CustomerEntry e;
    e.set("KVM05", c.number);
    e.set("KVM01", "거절");
    e.memo = c.memo;
    EXPECT_EQ(writer.Save(xEntryMode::New, e), CustomerWriter::Result::Refused);
    EXPECT_TRUE(writer.message().startsWith(QString::fromUtf8(c.message))) << writer.message().toStdString();
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join("|").toStdString();
    EXPECT_EQ(liveCustomers(), 0);
    EXPECT_EQ(xbase::visibleCount(t.events.table()), 0u);
  }
  // The memo folder may be missing or empty; both mean that no memo was written.
  EXPECT_FALSE(QDir(xServerPath() + "/MEMO").exists() && !QDir(xServerPath() + "/MEMO").isEmpty());
}

TEST_F(WriterTest, MemoIsSavedAndAnEmptyMemoLeavesTheFile) {
  CustomerEntry e = entry(4, "메모손님");
  e.memo = "첫줄\n둘째줄";
  ASSERT_EQ(writer.Save(xEntryMode::New, e), CustomerWriter::Result::Saved);
  const QString path = xCustomerMemoPath(no(4));
  // Line feeds become CR LF, the last line gets an ending too, and the text is stored in CP949.
  EXPECT_EQ(ftest::readFile(path), xToCP949("첫줄\r\n둘째줄\r\n"));
  go(4);
  CustomerEntry again = xReadCustomer(t.dqm);
  // The test gives this entry no memo, and the save must not empty or remove the file written
  // before.
  ASSERT_EQ(writer.Save(xEntryMode::Change, again), CustomerWriter::Result::Saved);
  EXPECT_EQ(ftest::readFile(path), xToCP949("첫줄\r\n둘째줄\r\n"));
}

TEST_F(WriterTest, DeleteKeepsHistoryReceivablesAndMemo) {
  CustomerEntry e = entry(8, "삭제손님");
  e.set("DQM05", "1990.01.01");
  e.memo = "메모";
  ASSERT_EQ(writer.Save(xEntryMode::New, e), CustomerWriter::Result::Saved);
  ctest::addSales(t.dqh, 8, 2);
  ftest::appendRow(t.dqs, {{"DQS01", no(8)}, {"DQS08", "삭제손님"}});
  // A second customer, so that the table has a row to stand on after the deletion.
  addCustomer(t.dqm, 2);
  go(8);
  // Deletes the customer the table stands on, hence the go(8) just before.
  writer.Delete();
  EXPECT_EQ(liveCustomers(), 1);
  EXPECT_EQ(t.dqm.fieldText("KVM05"), no(2));  // one back in the order
  EXPECT_EQ(ctest::countRows(t.dqh, "DQH02", no(8)), 2);
  EXPECT_EQ(ctest::countRows(t.dqs, "DQS01", no(8)), 1);
  // The birthday entered above had made an anniversary row. Unlike history, receivables and memo,
  // it goes with the customer.
  EXPECT_EQ(ctest::countRows(t.kvms, "KVMS01", "M" + no(8)), 0);
  EXPECT_TRUE(QFileInfo::exists(xCustomerMemoPath(no(8))));
  EXPECT_EQ(ctest::countRows(t.events, "KVEVENT04", "삭제"), 1);
  // The deleted number is never proposed again.
  EXPECT_EQ(writer.NewGuestNumber(), no(9));
}

// Two PCs (processes) save 200 new customers each at the same time.
TEST_F(WriterTest, TwoProcessesSavingAtOnceGetDistinctNumbersAndKeys) {
  QProcess a, b;
  for (QProcess* p : {&a, &b}) p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  a.start(CUSTOMERS_PEER, {"new", "200", "A"});
  b.start(CUSTOMERS_PEER, {"new", "200", "B"});
  // Waiting for one after the other is fine, as both are already running.
  ASSERT_TRUE(a.waitForFinished(120000));
  ASSERT_TRUE(b.waitForFinished(120000));
  EXPECT_EQ(a.exitCode(), 0);
  EXPECT_EQ(b.exitCode(), 0);
  xDataSet dqm;
  OpenDQMTable(xServerPath(), dqm, false);
  QSet<QString> numbers, keys;
  int live = 0;
  for (dqm.table().goTop(); !dqm.table().eof(); dqm.table().skip(1)) {
    ++live;
    numbers.insert(dqm.fieldText("KVM05"));
    keys.insert(dqm.fieldText("KVM00"));
  }
  // The count of rows shows that no save was lost; the two sets show that nothing was given twice.
  // One number drawn by both processes would leave 400 rows but 399 numbers.
  EXPECT_EQ(live, 400);
  EXPECT_EQ(numbers.size(), 400);
  EXPECT_EQ(keys.size(), 400);
}

// Order taking on another PC adds to the amount while this PC changes the name.
TEST_F(WriterTest, ChangeSaveKeepsWhatAnotherProcessBookedMeanwhile) {
  addCustomer(t.dqm, 7, {{"KVM01", "옛이름"}, {"DQM03", "10000"}});
  go(7);
  CustomerEntry e = xReadCustomer(t.dqm);  // "수정" on screen
  e.set("KVM01", "새이름");
  // execute() returns once the other process has ended, so its 5000 is in the table before the
  // save, while the entry still shows 10000.
  ASSERT_EQ(QProcess::execute(CUSTOMERS_PEER, {"add", "7", "5000"}), 0);
  ASSERT_EQ(writer.Save(xEntryMode::Change, e), CustomerWriter::Result::Saved);
  // Opened afresh to read what the table holds now, apart from the data set the writer worked
  // with.
  xDataSet check;
  OpenDQMTable(xServerPath(), check, false);
  check.setOrderByName("KVM05");
  ASSERT_TRUE(check.seek(no(7)));
  EXPECT_EQ(check.table().number("DQM03"), 15000);
  EXPECT_EQ(check.fieldText("KVM01"), "새이름");
}

// Another PC deleted the customer the screen shows: neither a change save
// nor a second deletion writes anything; each says what happened.
TEST_F(WriterTest, ACustomerDeletedByAnotherProcessIsNeitherSavedNorDeletedAgain) {
  for (const bool save : {true, false}) {
    SCOPED_TRACE(save ? "change save" : "delete");
    // Different numbers, because the first pass leaves its deleted row 7 in the table.
    const int n = save ? 7 : 8;
    addCustomer(t.dqm, n, {{"KVM01", "옛이름"}});
    go(n);
    CustomerEntry e = xReadCustomer(t.dqm);  // on screen
    e.set("KVM01", "새이름");
    ASSERT_EQ(QProcess::execute(CUSTOMERS_PEER, {"delete", QString::number(n)}), 0);
    messages.messages.clear();
    // Counted after the other process has finished, so that only a row added by this writer would
    // change the figure.
    const int events = ctest::countRows(t.events, "KVEVENT04", "삭제");
    if (save)
      EXPECT_EQ(writer.Save(xEntryMode::Change, e), CustomerWriter::Result::Refused);
    else
      EXPECT_FALSE(writer.Delete());
    EXPECT_EQ(writer.message(), xGuestChangedElsewhereMessage());
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join("|").toStdString();
    EXPECT_EQ(ctest::countRows(t.events, "KVEVENT04", "삭제"), events);
    xDataSet check;
    OpenDQMTable(xServerPath(), check, false);
    check.setOrderByName("KVM05");
    // Without this the seek would pass over the deleted row, and the test has to look inside it:
    // the old name shows that the refused save did not write to it.
    check.table().setShowDeleted(true);
    ASSERT_TRUE(check.seek(no(n)));
    EXPECT_TRUE(check.table().deleted());
    EXPECT_EQ(check.fieldText("KVM01"), "옛이름");
  }
}

}  // namespace
