// The corporate writer: numbers, the fields and search texts it writes, the
// road-name rule, the caller-ID row, bad input, delete, and two PCs saving
// at once.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSet>

#include "CorporateTestSupport.h"
#include "settings/xIniFile.h"
#include "tables/xMemoFiles.h"
#include "text/xCodePage.h"
#include "testsupport/TestPaths.h"

using corptest::addCompany;
using corptest::no;

namespace {

// Each test gets its own fixture object, and with it its own tables and writer. The writer is
// built on the same kvc and events data sets the test reads, so a test sees a save by reading the
// current row of t.kvc straight after it.
class CorpWriterTest : public ::testing::Test {
 protected:
  corptest::Tables t;
  // Must stay declared below t: members are constructed in order of declaration, and the writer is
  // given data sets that live inside t.
  CorpWriter writer{t.kvc, t.events};
  // Tests that expect these texts to stay empty check that the writer only hands its wording back
  // through message() and leaves showing it to the caller.
  ftest::RecordingMessages messages;

  // Sets just the number and the name; a test adds the fields it is about. The number goes through
  // no(), which gives the same padded form as KVM05 holds.
  CorpEntry entry(int n, const QString& name) {
    CorpEntry e;
    e.set("KVM05", no(n));
    e.set("KVM01", name);
    return e;
  }
  // Puts t.kvc on the company's row, which a change save or a deletion then works on, and leaves
  // the order on KVM05. It returns void because ASSERT_TRUE can only be used in such a function.
  void go(int n) {
    t.kvc.setOrderByName("KVM05");
    ASSERT_TRUE(t.kvc.seek(no(n)));
  }
  // Deleted rows are not counted, so tests compare this before and after a save or a deletion.
  int live() { return int(xbase::visibleCount(t.kvc.table())); }
};

TEST_F(CorpWriterTest, NumberProposalFollowsTheHighestNumberDeletedOnesIncluded) {
  struct Case {
    const char* what;
    // In the third case 8 is deleted and 5 is live, yet the proposal is 9: a deleted company's
    // number is not given out again.
    std::vector<std::pair<int, bool>> rows;  // number, deleted
    const char* proposal;
    const char* last;
  } cases[] = {
      {"empty table", {}, "         1", "         0"},
      {"highest 999", {{5, false}, {999, false}, {12, false}}, "      1000", "       999"},
      {"highest deleted", {{5, false}, {8, true}}, "         9", "         8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = t.kvc.filePath();
    // Every case starts from a newly created table. The data set is closed before its files go,
    // and the index file goes too, so that no keys of the previous case are left beside the new
    // table.
    t.kvc.close();
    QFile::remove(t.kvc.indexPath());
    QFile::remove(path);
    ASSERT_TRUE(xCreateTable(t.kvc, path, "KVC"));
    OpenKVC(xServerPath(), t.kvc, false);
    for (auto [n, deleted] : c.rows) addCompany(t.kvc, n, {}, deleted);
    // Set to an order other than the number's, so that the last check of the loop shows both calls
    // leave the order as they found it.
    t.kvc.setOrderByName("KVM01");  // the screen's order stays
    EXPECT_EQ(writer.NextCorpNumber(), QString::fromLatin1(c.proposal));
    EXPECT_EQ(writer.LastCorpNumber(), QString::fromLatin1(c.last));
    EXPECT_EQ(t.kvc.orderName(), "KVM01");
  }
}

TEST_F(CorpWriterTest, NewCompanyWritesItsFieldsSearchTextsAndChangeLogFirst) {
  CorpEntry e = entry(1, "가나 상사");
  e.set("KVM07", "2024.03.01");
  e.set("KVC08", "홍길동");
  e.set("KVM13", "010-1234-5678");
  e.set("KVM12", "01");
  e.set("KVM27", "02-123-4567");
  e.set("KVC41", "부품 납품");
  e.set("KVC42", "A");
  e.set("KVC43", "B");
  e.set("KVC44", "C D");
  e.set("KVM22", "서울 중구");
  e.set("KVM23", "세종대로 1");
  e.set("KVM32", "부산 진구");
  e.set("KVC19", "과장");
  e.sms = false;
  ASSERT_EQ(writer.SaveCorp(xEntryMode::New, e), CorpWriter::Result::Saved);
  EXPECT_EQ(t.kvc.fieldText("KVM05"), no(1));
  EXPECT_EQ(t.kvc.fieldText("KVM01"), "가나 상사");
  // The date keeps its dots, while the name loses its blank and the phone numbers their hyphens.
  // Date, name, KVC08 and KVM13 run together as the first part; the commas stay for parts that are
  // empty, which makes seven commas for eight parts.
  EXPECT_EQ(t.kvc.fieldText("KVM65"), "2024.03.01가나상사홍길동01012345678,01,021234567,,,,,");
  EXPECT_EQ(t.kvc.fieldText("KVM65").count(','), 7);
  EXPECT_EQ(t.kvc.fieldText("KVM64"), "부품납품ABCD");  // 41 + 42 + 43 + 44
  // KVM22, KVM23 and KVM32 joined in that order with every blank taken out.
  EXPECT_EQ(t.kvc.fieldText("KVM66"), "서울중구세종대로1부산진구");
  EXPECT_EQ(t.kvc.fieldText("KVM49"), "0");
  EXPECT_EQ(t.kvc.fieldText("KVC19"), "과장");
  // The change-log row came first and names the number.
  ASSERT_EQ(corptest::countRows(t.events, "KVEVENT04", "입력"), 1);
  EXPECT_EQ(corptest::countRows(t.events, "KVEVENT03", "KVC"), 1);
  // A change writes "수정" and leaves the number alone.
  go(1);
  // Starts from the stored row, so that the change save gets the other fields as they are and only
  // the name differs.
  CorpEntry changed = xReadCorp(t.kvc);
  changed.set("KVM01", "가나 상사2");
  ASSERT_EQ(writer.SaveCorp(xEntryMode::Change, changed), CorpWriter::Result::Saved);
  EXPECT_EQ(t.kvc.fieldText("KVM01"), "가나 상사2");
  EXPECT_EQ(t.kvc.fieldText("KVM05"), no(1));
  EXPECT_EQ(corptest::countRows(t.events, "KVEVENT04", "수정"), 1);
}

// The business box counts 1 and the head office box 2, so both give 3. The postcode is KVM21 only
// when the business box alone is ticked; the other three cases take KVM31, even with no box
// ticked.
TEST_F(CorpWriterTest, DmBoxesGiveTheCodeAndThePostcode) {
  struct Case {
    bool biz, head;
    const char* code;
    const char* postcode;
  } cases[] = {{true, true, "3", "200-200"},
               {true, false, "1", "100-100"},
               {false, true, "2", "200-200"},
               {false, false, "0", "200-200"}};
  int n = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // A fresh number for each case, because a second new company with the same number would be
    // answered with a question instead of being saved.
    CorpEntry e = entry(n++, "디엠");
    e.set("KVM21", "100-100");
    e.set("KVM31", "200-200");
    e.dmBiz = c.biz;
    e.dmHead = c.head;
    ASSERT_EQ(writer.SaveCorp(xEntryMode::New, e), CorpWriter::Result::Saved);
    EXPECT_EQ(t.kvc.fieldText("KVM39"), c.code);
    EXPECT_EQ(t.kvc.fieldText("KVM17"), c.postcode);
    // The choice is remembered for the next new company.
    EXPECT_EQ(xReadFound("KVC"), QString::fromLatin1(c.code).toInt());
  }
}

// KVM80 tells which form of address KVM21 to KVM23 hold. When the tick changes it, the stored
// address moves to KVM81 to KVM83 before the new one takes its place: N with a tick gives Y, and
// 111-111 moves to KVM81. When the flag stays, the other form keeps its 999-999. KVM90 to KVM92
// follow the same rule for the head office.
TEST_F(CorpWriterTest, RoadNameRuleKeepsTheFormThatIsLeft) {
  struct Case {
    const char* stored;  // KVM80 before
    bool ticked;
    const char* flag;
    bool altTakesStored;
  } cases[] = {{"N", true, "Y", true}, {"N", false, "N", false}, {"Y", true, "Y", false}, {"Y", false, "N", true}};
  int n = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stored) + (c.ticked ? " ticked" : " unticked"));
    addCompany(t.kvc, n,
               {{"KVM80", c.stored},
                {"KVM21", "111-111"},
                {"KVM22", "옛주소"},
                {"KVM23", "옛상세"},
                {"KVM81", "999-999"},
                {"KVM82", "다른주소"},
                {"KVM83", "다른상세"},
                {"KVM90", c.stored},
                {"KVM31", "333-333"},
                {"KVM32", "본사옛"},
                {"KVM33", "본사상세"}});
    go(n);
    CorpEntry e = xReadCorp(t.kvc);
    e.roadBiz = c.ticked;
    e.roadHead = c.ticked;
    // Only the business address is edited. The head office address stays as stored, so what
    // arrives in KVM91 and KVM92 depends on the flag alone.
    e.set("KVM21", "222-222");
    e.set("KVM22", "새주소");
    e.set("KVM23", "새상세");
    ASSERT_EQ(writer.SaveCorp(xEntryMode::Change, e), CorpWriter::Result::Saved);
    EXPECT_EQ(t.kvc.fieldText("KVM80"), c.flag);
    EXPECT_EQ(t.kvc.fieldText("KVM90"), c.flag);
    EXPECT_EQ(t.kvc.fieldText("KVM21"), "222-222");
    EXPECT_EQ(t.kvc.fieldText("KVM22"), "새주소");
    EXPECT_EQ(t.kvc.fieldText("KVM23"), "새상세");
    EXPECT_EQ(t.kvc.fieldText("KVM81"), c.altTakesStored ? "111-111" : "999-999");
    EXPECT_EQ(t.kvc.fieldText("KVM82"), c.altTakesStored ? "옛주소" : "다른주소");
    EXPECT_EQ(t.kvc.fieldText("KVM83"), c.altTakesStored ? "옛상세" : "다른상세");
    // The row is added without KVM91 and KVM92, so they stay empty when the flag does not change.
    EXPECT_EQ(t.kvc.fieldText("KVM91"), c.altTakesStored ? "333-333" : "");
    EXPECT_EQ(t.kvc.fieldText("KVM92"), c.altTakesStored ? "본사옛" : "");
    ++n;
  }
}

TEST_F(CorpWriterTest, SearchTextIsCutAt170BytesWithoutSplittingACharacter) {
  CorpEntry e = entry(1, "가");                // 2 bytes after the date
  e.set("KVM07", "2024.03.01");                // 10 bytes
  e.set("KVC08", QString(80, QChar(0xAC00)));  // 160 bytes: 172 in all
  const QString s = xCorpSearch65(e);
  EXPECT_EQ(xStrLength(s), 170);
  e.set("KVM01", "A");  // now 171: the last character does not fit
  // 10 + 1 + 160 bytes make 171. A cut at byte 170 would leave half of the last two-byte
  // character, so that character goes whole and 169 bytes remain.
  EXPECT_EQ(xStrLength(xCorpSearch65(e)), 169);
  EXPECT_TRUE(xCorpSearch65(e).endsWith(QChar(0xAC00)));
  ASSERT_EQ(writer.SaveCorp(xEntryMode::New, e), CorpWriter::Result::Saved);
  EXPECT_EQ(t.kvc.fieldText("KVM65"), xCorpSearch65(e));
}

TEST_F(CorpWriterTest, CallerKeyMarksItsLiveCallerIdRowOnly) {
  xDataSet cid;
  OpenKVCIDT(xServerPath(), cid, false);
  ftest::appendRow(cid, {{"CIDSNUM", "K1"}, {"CIDTELE", "0212345678"}, {"CIDMODE", "P"}});
  // The second row is added as deleted. Saving with its key must still succeed and leave this row
  // alone.
  ftest::appendRow(cid, {{"CIDSNUM", "K2"}, {"CIDMODE", "P"}}, true);
  CorpEntry e = entry(3, "콜상사");
  e.set("KVM22", "서울 중구 ");
  e.set("KVM23", " 세종대로 1");
  ASSERT_EQ(writer.SaveCorp(xEntryMode::New, e, "K1"), CorpWriter::Result::Saved);
  CorpEntry other = entry(4, "지운콜");
  ASSERT_EQ(writer.SaveCorp(xEntryMode::New, other, "K2"), CorpWriter::Result::Saved);
  cid.close();
  OpenKVCIDT(xServerPath(), cid, false);
  // Deleted rows have to show here, or the skip below would not reach K2. Order 0 then walks the
  // rows as they were added, K1 first.
  cid.table().setShowDeleted(true);
  cid.setOrder(0);
  cid.table().goTop();
  EXPECT_EQ(cid.fieldText("CIDSERI"), no(3));
  EXPECT_EQ(cid.fieldText("CIDNAME"), "콜상사");
  EXPECT_EQ(cid.fieldText("CIDMODE"), "C");
  // KVM22 ends with a blank and KVM23 begins with one; the joined address has a single blank
  // between them.
  EXPECT_EQ(cid.fieldText("CIDADDR"), "서울 중구 세종대로 1");
  cid.table().skip(1);
  EXPECT_EQ(cid.fieldText("CIDSNUM"), "K2");
  EXPECT_EQ(cid.fieldText("CIDSERI"), "");
  EXPECT_EQ(cid.fieldText("CIDMODE"), "P");
}

TEST_F(CorpWriterTest, TakenNumberAnswersWithTheQuestionAndTheLockReleased) {
  addCompany(t.kvc, 5);
  addCompany(t.kvc, 6);
  CorpEntry e = entry(5, "중복");
  const int before = live();
  ASSERT_EQ(writer.SaveCorp(xEntryMode::New, e), CorpWriter::Result::AskNewNumber);
  EXPECT_EQ(writer.message(), xCorpNumberTakenQuestion());
  EXPECT_EQ(live(), before);
  // The entry keeps the number the user typed until the question is answered.
  EXPECT_EQ(e.value("KVM05"), no(5));
  EXPECT_EQ(xbase::visibleCount(t.events.table()), 0u);
  {
    // While the question is up another PC can take the append lock and
    // register the next number.
    xDataSet other;
    OpenKVC(xServerPath(), other, false);
    // A short wait, so that an append lock still held by the writer shows up quickly.
    other.table().setLockTimeoutMs(200);
    other.table().lockAppend();
    other.table().unlockAppend();
  }
  // Raises the highest number from 6 to 7 while the question is open, so the yes must give 8. A
  // number worked out when the question was asked would be 7 and taken by now.
  addCompany(t.kvc, 7);

  // The yes: the number after the highest at that moment.
  ASSERT_EQ(writer.SaveCorp(xEntryMode::New, e, QString(), true), CorpWriter::Result::Saved);
  EXPECT_TRUE(writer.message().isEmpty());
  // The new number is written back into the caller's entry as well as into the row.
  EXPECT_EQ(e.value("KVM05"), no(8));
  EXPECT_EQ(t.kvc.fieldText("KVM05"), no(8));
  // Two more than before: company 7 added by the test and company 8 saved by the writer.
  EXPECT_EQ(live(), before + 2);
  EXPECT_EQ(corptest::countRows(t.events, "KVEVENT04", "입력"), 1);

  // A yes for a number that is free by then keeps it.
  CorpEntry kept = entry(9, "비었음");
  ASSERT_EQ(writer.SaveCorp(xEntryMode::New, kept, QString(), true), CorpWriter::Result::Saved);
  EXPECT_EQ(kept.value("KVM05"), no(9));
  EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join("|").toStdString();
}

TEST_F(CorpWriterTest, BadInputIsRefusedBeforeAnythingIsWritten) {
  // The number becomes part of the memo file's name, so path characters and a null character are
  // refused. The null is added as a QChar because a string literal would end at it.
  for (const QString& bad : {QString("1/2"), QString(".."), QString("a\\b"), QString("3") + QChar(0) + "4"}) {
    SCOPED_TRACE(bad.toStdString());
    CorpEntry e = entry(1, "나쁜번호");
    e.set("KVM05", bad);
    EXPECT_EQ(writer.SaveCorp(xEntryMode::New, e), CorpWriter::Result::Refused);
    EXPECT_EQ(writer.message(), xCorpNumberRefusedMessage());
  }
  CorpEntry memo = entry(2, "메모");
  // The emoji has no CP949 code, so the memo could not be stored as typed. The message names the
  // character.
  memo.memo = QStringLiteral("좋은 하루 😀");
  EXPECT_EQ(writer.SaveCorp(xEntryMode::New, memo), CorpWriter::Result::Refused);
  EXPECT_TRUE(writer.message().startsWith(QStringLiteral("메모에 저장할 수 없는 문자가 있습니다 : 😀")))
      << writer.message().toStdString();
  EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join("|").toStdString();
  EXPECT_EQ(live(), 0);
  EXPECT_EQ(xbase::visibleCount(t.events.table()), 0u);
  // The refusal comes before the memo file is written, not only before the row.
  EXPECT_FALSE(QFileInfo::exists(xCorpMemoPath(no(2))));
}

TEST_F(CorpWriterTest, MemoFileIsWrittenAndAnEmptyMemoKeepsTheOldOne) {
  CorpEntry e = entry(9, "메모상사");
  e.memo = "첫줄\n둘째줄";
  ASSERT_EQ(writer.SaveCorp(xEntryMode::New, e), CorpWriter::Result::Saved);
  const QString path = xCorpMemoPath(no(9));
  // The padding of the number does not go into the file name.
  EXPECT_TRUE(path.endsWith("MEMO/KVC-9.TXT"));
  // Line feeds become CR LF, and the last line gets one too although the memo did not end with a
  // line break.
  EXPECT_EQ(ftest::readFile(path), xToCP949("첫줄\r\n둘째줄\r\n"));
  go(9);
  CorpEntry again = xReadCorp(t.kvc);
  ASSERT_EQ(writer.SaveCorp(xEntryMode::Change, again), CorpWriter::Result::Saved);
  EXPECT_EQ(ftest::readFile(path), xToCP949("첫줄\r\n둘째줄\r\n"));
}

TEST_F(CorpWriterTest, DeleteLogsMovesBackAndKeepsFiles) {
  // Gives the deletion of company 2 a row to move back to.
  addCompany(t.kvc, 1);
  CorpEntry e = entry(2, "지울상사");
  e.memo = "메모";
  ASSERT_EQ(writer.SaveCorp(xEntryMode::New, e), CorpWriter::Result::Saved);
  go(2);
  EXPECT_TRUE(writer.DeleteCorp());
  EXPECT_TRUE(writer.message().isEmpty());
  EXPECT_EQ(live(), 1);
  EXPECT_EQ(t.kvc.fieldText("KVM05"), no(1));
  EXPECT_TRUE(QFileInfo::exists(xCorpMemoPath(no(2))));
  EXPECT_EQ(corptest::countRows(t.events, "KVEVENT04", "삭제"), 1);
  // Company 2 is deleted but still counts as the highest number, so the next one is 3.
  EXPECT_EQ(writer.NextCorpNumber(), no(3));
}

// Another PC deleted or renumbered the company the master screen shows:
// neither a change save nor a deletion writes anything; each says so.
TEST_F(CorpWriterTest, ACompanyAnotherPcDeletedOrRenumberedIsNeitherSavedNorDeleted) {
  struct Case {
    const char* name;
    int company;
    // Arguments for the helper program that plays the other PC: the action, the company's number
    // and, for a renumbering, the new number.
    QStringList peer;
    bool save;  // else delete
  } cases[] = {
      {"save after a deletion", 3, {"delete", "3"}, true},
      {"delete after a deletion", 4, {"delete", "4"}, false},
      {"save after a renumbering", 5, {"renumber", "5", "50"}, true},
      {"delete after a renumbering", 6, {"renumber", "6", "60"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The name differs for each company, so the count at the end of the loop finds this case's row
    // and no other.
    const QString old = QStringLiteral("옛상사%1").arg(c.company);
    addCompany(t.kvc, c.company, {{"KVM01", old}});
    go(c.company);
    CorpEntry e = entry(c.company, "새상사");  // on screen
    // Runs to its end in a process of its own while t.kvc still stands on the company's row, as
    // the master screen would.
    ASSERT_EQ(QProcess::execute(CORPORATE_PEER, c.peer), 0);
    // The count is taken after the peer has finished and the table is refreshed, so rows the peer
    // may have logged are not put down to the writer.
    t.events.table().refresh();
    const int events = int(t.events.table().recCount());
    if (c.save)
      EXPECT_EQ(writer.SaveCorp(xEntryMode::Change, e), CorpWriter::Result::Refused);
    else
      EXPECT_FALSE(writer.DeleteCorp());
    EXPECT_TRUE(writer.message().startsWith("다른 컴퓨터에서 삭제되었거나 관리번호가 바뀐 거래처입니다."));
    EXPECT_TRUE(messages.texts.isEmpty()) << "the writer shows nothing";
    t.events.table().refresh();
    EXPECT_EQ(int(t.events.table().recCount()), events) << "nothing logged";
    EXPECT_EQ(corptest::countRows(t.kvc, "KVM01", "새상사"), 0);
    const bool renumbered = c.peer.first() == "renumber";
    // A renumbered company still exists under its old name, a deleted one is no longer counted.
    EXPECT_EQ(corptest::countRows(t.kvc, "KVM01", old), renumbered ? 1 : 0) << "the other PC's state stays";
  }
}

// Two PCs (processes) save 200 new companies each at the same time.
TEST_F(CorpWriterTest, TwoProcessesSavingAtOnceGetDistinctNumbers) {
  // Both processes are started before either is waited for, so that their saves overlap and
  // compete for the same next number.
  QProcess a, b;
  for (QProcess* p : {&a, &b}) p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  a.start(CORPORATE_PEER, {"new", "200", "A"});
  b.start(CORPORATE_PEER, {"new", "200", "B"});
  ASSERT_TRUE(a.waitForFinished(120000));
  ASSERT_TRUE(b.waitForFinished(120000));
  EXPECT_EQ(a.exitCode(), 0);
  EXPECT_EQ(b.exitCode(), 0);
  xDataSet kvc;
  OpenKVC(xServerPath(), kvc, false);
  QSet<QString> numbers;
  int rows = 0;
  for (kvc.table().goTop(); !kvc.table().eof(); kvc.table().skip(1)) {
    ++rows;
    numbers.insert(kvc.fieldText("KVM05"));
  }
  // The two counts catch different failures. A lost row would lower both; two companies sharing
  // one number would leave 400 rows but only 399 numbers.
  EXPECT_EQ(rows, 400);
  EXPECT_EQ(numbers.size(), 400);
}

}  // namespace
