// Cash-receipt records: numbering, search text, states, and the writer of
// the entry dialog (duplicates, sent receipts, two PCs at once).
#include <gtest/gtest.h>

#include <QProcess>
#include <QSet>

#include "CashTestSupport.h"
#include "platform/xbase/Filter.h"
#include "cash/ECashEntry.h"
#include "cash/ECashRecord.h"
#include "testsupport/TestPaths.h"

namespace {

using cashtest::addReceipt;
using cashtest::CashTable;
using cashtest::recnoOf;

// Rows are given as number and deleted flag. A deleted row still counts, so a number is not handed
// out twice: with 1000-00043 deleted, 1000-00044 follows. Text without a final digit gets a 1
// appended. After 1000-99999 the next number would need eleven characters, and the answer is an
// empty string rather than a cut number.
TEST(CashRecord, NextNumberFollowsTheHighestNumberDeletedOnesIncluded) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, bool>> rows;  // number, deleted
    const char* next;
  } cases[] = {
      {"empty table", {}, "1000-00001"},
      {"last number", {{"1000-00040", false}, {"1000-00041", false}}, "1000-00042"},
      {"deleted last row", {{"1000-00042", false}, {"1000-00043", true}}, "1000-00044"},
      {"no digit at the end", {{"ABC", false}}, "ABC1"},
      {"order by number, not by row", {{"1000-00009", false}, {"1000-00002", false}}, "1000-00010"},
      {"outgrows the field", {{"1000-99999", false}}, ""},
  };
  for (const Case& c : cases) {
    // The table and its .NSX file both go before CashTable opens them again; a row left by the
    // case before, even a deleted one, could raise the highest number.
    QFile::remove(cashtest::cashPath());
    QFile::remove(xServerPath() + "/KVECASH.NSX");
    CashTable t;
    for (const auto& r : c.rows) addReceipt(t.ds, {{"KVEC18", r.first}}, r.second);
    EXPECT_EQ(ecash::NextReceiptNumber(t.ds), QString::fromUtf8(c.next)) << c.what;
  }
}

// The parts are number, identity, approval number and name. Blanks and hyphens vanish inside a
// part, but the commas stay even around an empty one, so the parts keep their places in the text.
TEST(CashRecord, SearchTextJoinsWithoutBlanksAndHyphensAndCutsBetweenCharacters) {
  EXPECT_EQ(ecash::SearchText("1000-00001", "010-1234-5678", "", "홍 길-동"), "100000001,01012345678,,홍길동");
  EXPECT_EQ(ecash::SearchText("1000-00001", "010-1234-5678", "123456789", "주식회사"),
            "100000001,01012345678,123456789,주식회사");
  // 9 + 1 + 20 + 1 + 9 + 1 = 41 bytes, then 29 bytes of two-byte characters:
  // the 15th character would end at byte 71, so 14 of them stay (69 bytes).
  const QString name = QString(30, QChar(0xAC00));
  const QString s = ecash::SearchText("1000-00001", "12345678901234567890", "123456789", name);
  EXPECT_EQ(xStrLength(s), 69);
  EXPECT_TRUE(s.endsWith(QString(14, QChar(0xAC00))));
}

// A failed receipt is judged by its result as well as its state. After kAutoCancel a network
// cancel is due, and until that is through the receipt is neither sent nor open to changes;
// kNetCancelled makes it a plain send target again. A refusal such as a wrong card number leaves
// it ready to send.
TEST(CashRecord, StatesDecideSendCancelAndLock) {
  using namespace ecash;
  struct Case {
    QString state, result;
    bool send, netCancel, cancel, locked;
  } cases[] = {
      {"", "", true, false, false, false},
      {kFailed, kSendError, true, false, false, false},
      {kFailed, "카드번호오류", true, false, false, false},
      {kFailed, kAutoCancel, false, true, false, true},
      {kFailed, kNetCancelled, true, false, false, false},
      {kApproved, "정상승인", false, false, true, true},
      {kCancelDue, "", false, false, true, true},
      {kCancelled, "", false, false, false, true},
  };
  for (const Case& c : cases) {
    const std::string what = (c.state + "/" + c.result).toStdString();
    EXPECT_EQ(IsSendTarget(c.state, c.result), c.send) << what;
    EXPECT_EQ(IsNetworkCancelDue(c.state, c.result), c.netCancel) << what;
    EXPECT_EQ(CanBeCancelled(c.state), c.cancel) << what;
    EXPECT_EQ(IsSentLocked(c.state, c.result), c.locked) << what;
  }
}

// Save reports through its result and message() and leaves the asking to the dialog, so a test
// answers a question by calling Save again. RecordingMessages catches message boxes, which lets a
// test show that none came up.
class CashEntryTest : public ::testing::Test {
 protected:
  CashTable t;
  ftest::RecordingMessages messages;
  // Stands after t because its initialiser uses t.ds, and members are built in the order they are
  // declared.
  ECashEntry entry{t.ds};

  static ECashInput input(const QString& number) {
    ECashInput in;
    in.number = number;
    in.month = "2025.03";
    in.kind = "개인";
    in.identity = "010-1234-5678";
    in.name = "홍 길-동";
    in.supply = 10000;
    in.vat = 1000;
    in.total = 11000;
    return in;
  }
  int live() { return int(xbase::visibleCount(t.ds.table())); }
};

TEST_F(CashEntryTest, NewReceiptWritesItsFieldsAndNoState) {
  ECashInput in = input(entry.ProposeNumber());
  in.customerNo = "15";
  in.item = "O'Neil 세트";
  ASSERT_EQ(entry.Save(ECashMode::New, in), ECashEntry::Result::Saved);
  ASSERT_EQ(live(), 1);
  t.ds.table().goTop();
  auto f = [&](const char* name) { return t.ds.fieldText(name); };
  EXPECT_EQ(f("KVEC18"), "1000-00001");
  EXPECT_EQ(f("KVEC02"), "2025.03");
  EXPECT_EQ(f("KVEC03"), "개인");
  EXPECT_EQ(f("KVEC04"), "010-1234-5678");
  // The customer number is stored right-aligned in ten characters: eight blanks, then 15.
  EXPECT_EQ(f("KVEC14"), "        15");
  EXPECT_EQ(f("KVEC15"), "홍 길-동");
  EXPECT_EQ(f("KVEC16"), "P");
  EXPECT_EQ(f("KVEC17"), "O'Neil 세트");
  // There is no approval number yet, hence the two commas in a row. The name loses its blank and
  // hyphen here, while KVEC15 keeps them.
  EXPECT_EQ(f("KVEC65"), "100000001,01012345678,,홍길동");
  // These are fields that sending fills in: date, approval number, state, result and time. A value
  // in KVEC10 or KVEC13 would change what the sender does with the new receipt.
  for (const char* empty : {"KVEC01", "KVEC05", "KVEC10", "KVEC13", "KVEC24"}) EXPECT_EQ(f(empty), "") << empty;
  EXPECT_EQ(t.ds.table().number("KVEC06"), 10000);
  EXPECT_EQ(t.ds.table().number("KVEC07"), 1000);
  EXPECT_EQ(t.ds.table().number("KVEC08"), 0);
  EXPECT_EQ(t.ds.table().number("KVEC09"), 11000);
}

TEST_F(CashEntryTest, AmountsAtTheFieldsFullWidthNegativeToo) {
  ECashInput in = input("1000-00001");
  // Both amounts take nine characters, the minus sign included, and 999999999 - 99999999 =
  // 900000000 fills the total as well.
  in.supply = 999999999;
  in.vat = -99999999;
  in.total = in.supply + in.vat;
  ASSERT_EQ(entry.Save(ECashMode::New, in), ECashEntry::Result::Saved);
  t.ds.table().goTop();
  EXPECT_EQ(t.ds.table().number("KVEC06"), 999999999);
  EXPECT_EQ(t.ds.table().number("KVEC07"), -99999999);
  EXPECT_EQ(t.ds.table().number("KVEC09"), 900000000);
}

// Save works in two steps here. The first call finds the duplicate, writes nothing and returns
// AskNewNumber; the second, with the last argument true for a yes, picks the number itself and
// hands it back through in.number. 1 and 2 are taken, so 3 is used.
TEST_F(CashEntryTest, DuplicateNumberInNewAsksAndTakesTheNextFreeOne) {
  addReceipt(t.ds, {{"KVEC18", "1000-00001"}});
  addReceipt(t.ds, {{"KVEC18", "1000-00002"}});
  ECashInput in = input("1000-00001");
  EXPECT_EQ(entry.Save(ECashMode::New, in), ECashEntry::Result::AskNewNumber);
  EXPECT_EQ(entry.message(), ECashEntry::DuplicateQuestion());
  EXPECT_EQ(in.number, "1000-00001");
  EXPECT_EQ(live(), 2);
  {
    // The append lock is free while the dialog asks.
    xDataSet other;
    OpenKVECASH(xServerPath(), other, false);
    // A second data set stands in for another PC. The short timeout keeps the test from waiting
    // long should the first Save still hold the lock.
    other.table().setLockTimeoutMs(200);
    other.table().lockAppend();
    other.table().unlockAppend();
  }
  EXPECT_EQ(entry.Save(ECashMode::New, in, 0, true), ECashEntry::Result::Saved);
  EXPECT_TRUE(messages.questions.isEmpty() && messages.messages.isEmpty());
  EXPECT_EQ(in.number, "1000-00003");
  EXPECT_EQ(live(), 3);
  EXPECT_NE(recnoOf(t.ds, "1000-00003"), 0u);
}

TEST_F(CashEntryTest, BlankNumberIsRefused) {
  ECashInput in = input("   ");
  EXPECT_EQ(entry.Save(ECashMode::New, in), ECashEntry::Result::NumberRefused);
  EXPECT_EQ(entry.message(), "문서번호가\r공백이면 안됩니다.!");
  EXPECT_TRUE(messages.messages.isEmpty());
  EXPECT_EQ(live(), 0);
}

TEST_F(CashEntryTest, ProposalThatOutgrowsTheFieldIsNotUsed) {
  addReceipt(t.ds, {{"KVEC18", "1000-99999"}});
  EXPECT_EQ(entry.ProposeNumber(), "");
  EXPECT_EQ(entry.message(), ecash::NumberTooLongMessage());
  // Saved again after a yes to the duplicate question, no number fits:
  // nothing is written and no question comes again.
  ECashInput in = input("1000-99999");
  // Without the yes, Save still reports just the duplicate; that no number is left shows once a
  // new one has to be picked.
  EXPECT_EQ(entry.Save(ECashMode::New, in), ECashEntry::Result::AskNewNumber);
  EXPECT_EQ(entry.Save(ECashMode::New, in, 0, true), ECashEntry::Result::NumberRefused);
  EXPECT_EQ(in.number, "");
  EXPECT_TRUE(messages.questions.isEmpty());
  EXPECT_EQ(entry.message(), ecash::NumberTooLongMessage());
  EXPECT_TRUE(messages.messages.isEmpty());
  EXPECT_EQ(live(), 1);
}

TEST_F(CashEntryTest, ChangeRefusesAnotherRowsNumberAndKeepsItsOwn) {
  addReceipt(t.ds, {{"KVEC18", "1000-00001"}});
  addReceipt(t.ds, {{"KVEC18", "1000-00002"}, {"KVEC17", "old"}});
  const uint32_t second = recnoOf(t.ds, "1000-00002");
  ECashInput in = input("1000-00001");
  // The record number tells Save which row is being edited, so a number counts as a duplicate only
  // if another row holds it. Change refuses it outright, without offering the next number as New
  // does.
  EXPECT_EQ(entry.Save(ECashMode::Change, in, second), ECashEntry::Result::NumberRefused);
  EXPECT_EQ(entry.message(), "문서번호는\r중복되어서는 안됩니다.!");
  EXPECT_TRUE(messages.messages.isEmpty());
  t.ds.table().goTo(second);
  EXPECT_EQ(t.ds.fieldText("KVEC17"), "old");
  in = input("1000-00002");
  in.item = "new";
  EXPECT_EQ(entry.Save(ECashMode::Change, in, second), ECashEntry::Result::Saved);
  t.ds.table().goTo(second);
  EXPECT_EQ(t.ds.fieldText("KVEC17"), "new");
  EXPECT_EQ(live(), 2);
}

// A receipt that is approved, cancelled, due for cancelling or awaiting a network cancel keeps its
// identity, kind and amounts. Month and item change in every case, and Save returns Saved either
// way, so the result does not tell the caller that part of the input was left out.
TEST_F(CashEntryTest, SentReceiptKeepsWhatWasApproved) {
  struct Case {
    const char* state;
    const char* result;
    bool kept;
  } cases[] = {{"승인완료", "정상승인", true}, {"승인취소", "", true},          {"취소예정", "", true},
               {"승인실패", "자동취소", true}, {"승인실패", "송신에러", false}, {"", "", false}};
  int n = 0;
  for (const Case& c : cases) {
    const QString number = QStringLiteral("2000-%1").arg(++n, 5, 10, QLatin1Char('0'));
    addReceipt(t.ds, {{"KVEC18", number},
                      {"KVEC10", c.state},
                      {"KVEC13", c.result},
                      {"KVEC05", "123456789"},
                      {"KVEC04", "010-1234-5678"},
                      {"KVEC03", "개인"},
                      {"KVEC06", "10000"},
                      {"KVEC07", "1000"},
                      {"KVEC09", "11000"},
                      {"KVEC15", "홍길동"}});
    const uint32_t recno = recnoOf(t.ds, number);
    std::string before;
    ASSERT_TRUE(t.ds.table().readRecord(recno, before));
    ECashInput in;
    in.number = number;
    in.month = "2025.04";
    in.kind = "사업";
    in.identity = "123-45-67891";
    in.name = "홍길동";
    in.item = "바뀐 품목";
    in.supply = 1;
    in.vat = 2;
    in.total = 3;
    ASSERT_EQ(entry.Save(ECashMode::Change, in, recno), ECashEntry::Result::Saved) << c.state;
    t.ds.table().goTo(recno);
    EXPECT_EQ(t.ds.fieldText("KVEC17"), "바뀐 품목");
    EXPECT_EQ(t.ds.fieldText("KVEC02"), "2025.04");
    std::string after;
    ASSERT_TRUE(t.ds.table().readRecord(recno, after));
    xbase::Table& tb = t.ds.table();
    for (const char* f : {"KVEC04", "KVEC03", "KVEC06", "KVEC07", "KVEC09"}) {
      const int i = tb.fieldIndex(f);
      const auto& fd = tb.fields()[size_t(i)];
      // In an xBase record the first byte is the deletion mark, hence the 1 before the offset.
      // Comparing raw bytes also catches a change in padding.
      const bool same = before.substr(size_t(1 + fd.offset), size_t(fd.width)) ==
                        after.substr(size_t(1 + fd.offset), size_t(fd.width));
      EXPECT_EQ(same, c.kept) << c.state << "/" << c.result << " " << f;
    }
    // The search text has to follow the identity actually stored: the old phone number on a locked
    // receipt, the new 1234567891 otherwise. The mid() calls drop the hyphen, 2000-00001 becoming
    // 200000001.
    EXPECT_EQ(t.ds.fieldText("KVEC65"), c.kept ? number.mid(0, 4) + number.mid(5) + ",01012345678,123456789,홍길동"
                                               : number.mid(0, 4) + number.mid(5) + ",1234567891,123456789,홍길동");
  }
}

TEST(CashPeers, TwoProcessesSavingAtOnceGetDistinctNumbers) {
  { CashTable make; }
  // The table is made and closed beforehand, so that the two processes start on an existing file
  // and do not race to create it.
  QProcess a, b;
  for (QProcess* p : {&a, &b}) p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  a.start(TAXDOCS_PEER, {"cash-new", "100"});
  b.start(TAXDOCS_PEER, {"cash-new", "100"});
  ASSERT_TRUE(a.waitForFinished(120000));
  ASSERT_TRUE(b.waitForFinished(120000));
  EXPECT_EQ(a.exitCode(), 0);
  EXPECT_EQ(b.exitCode(), 0);
  CashTable t;
  QSet<QString> numbers;
  int rows = 0;
  for (t.ds.table().goTop(); !t.ds.table().eof(); t.ds.table().skip(1)) {
    ++rows;
    numbers.insert(t.ds.fieldText("KVEC18"));
  }
  // Two peers with 100 receipts each: 200 rows with 200 distinct numbers mean that no save was
  // lost and no number given twice. The first and last number show that they counted on from each
  // other.
  EXPECT_EQ(rows, 200);
  EXPECT_EQ(numbers.size(), 200);
  EXPECT_TRUE(numbers.contains("1000-00001"));
  EXPECT_TRUE(numbers.contains("1000-00200"));
}

}  // namespace
