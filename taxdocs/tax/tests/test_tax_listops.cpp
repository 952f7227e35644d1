// The list's row operations: ranges, issue-list conditions, delete,
// withdrawal and re-padding.
#include <gtest/gtest.h>

#include "platform/xbase/Filter.h"
#include "TaxTestSupport.h"
#include "testsupport/TestHome.h"
#include "tax/uKVTaxDocument.h"
#include "tax/uKVTaxListOps.h"

namespace {

// Ten documents: dates 2024.02.29, 03.01, 03.15, 03.31, 04.01, one of them
// "제외", e-tax results with a date on some and a failure text on others.
void addRangeFixture(xDataSet& head) {
  struct Row {
    const char* number;
    const char* date;
    const char* issue;
    const char* result;
    const char* company;
  };
  // The records are appended to empty tables in this order, so a document's number is also its
  // record number, which is what the expected lists hold. Record 10 has a March date behind the
  // April ones, so a range is not a run of neighbouring records. Records 4 and 9 have no result
  // and 3, 7 and 10 a failure text; both kinds count as not sent.
  const Row rows[] = {
      {"1", "2024.02.29", "청구", "2024.03.05 등록", "가"},
      {"2", "2024.03.01", "청구", "2024.03.05 등록", "가"},
      {"3", "2024.03.01", "영수", "바로빌 접속오류", "나"},
      {"4", "2024.03.15", "청구", "", "O'Neil 상사"},
      {"5", "2024.03.15", "제외", "2024.03.05 등록", "가"},
      {"6", "2024.03.31", "청구", "2024.03.05 등록", "나"},
      {"7", "2024.03.31", "청구", "바로빌 접속오류", "가"},
      {"8", "2024.04.01", "청구", "2024.03.05 등록", "나"},
      {"9", "2024.04.01", "영수", "", "가"},
      {"10", "2024.03.20", "청구", "바로빌 접속오류", "O'Neil 상사"},
  };
  for (const Row& r : rows)
    taxtest::addDocument(head, r.number, r.date, "1", "123-45-67891", QString::fromUtf8(r.company), false,
                         {{"KVTAX21", QString::fromUtf8(r.issue)}, {"KVTAX27", QString::fromUtf8(r.result)}});
}

// Returns the record numbers a condition lets through. Order 0 walks the table in record order,
// whatever index was active, and the query is cleared at the end so that the next condition starts
// from the whole table. The current record and the order are not restored.
QList<uint32_t> selected(xDataSet& head, const xbase::Condition& c) {
  xbase::setQuery(head.table(), c);
  head.setOrder(0);
  QList<uint32_t> out;
  for (head.table().goTop(); !head.table().eof(); head.table().skip(1)) out << head.table().recNo();
  xbase::clearQuery(head.table());
  return out;
}

}  // namespace

TEST(TaxListRanges, RangeTable) {
  taxtest::TaxTables t;
  addRangeFixture(t.head);
  struct Case {
    const char* name;
    TTaxScope45 scope;
    QList<uint32_t> want;
  };
  // The date fields are all filled in for each mode, so the result shows which of them the mode
  // reads: 1 takes Day, 2 Month, 3 From and To, and 4 none.
  auto scope = [](int mode, int option) {
    TTaxScope45 s;
    s.DateMode = mode;
    s.Day = "2024.03.01";
    s.Month = "2024.03";
    s.From = "2024.03.01";
    s.To = "2024.03.31";
    s.ETaxOption = option;
    return s;
  };
  // ETaxOption 1 takes all states, 2 the rows without a dated result and 3 the rows with one.
  // March holds 2, 3, 4, 6, 7 and 10; records 2 and 6 have a dated result, so option 2 leaves 3,
  // 4, 7 and 10.
  const Case cases[] = {
      {"day, all", scope(1, 1), {2, 3}},
      {"day, not sent", scope(1, 2), {3}},
      {"day, sent", scope(1, 3), {2}},
      {"month, all", scope(2, 1), {2, 3, 4, 6, 7, 10}},
      {"month, not sent", scope(2, 2), {3, 4, 7, 10}},
      {"month, sent", scope(2, 3), {2, 6}},
      {"period, both ends in", scope(3, 1), {2, 3, 4, 6, 7, 10}},
      {"period, not sent", scope(3, 2), {3, 4, 7, 10}},
      {"period, sent", scope(3, 3), {2, 6}},
      {"none, all", scope(4, 1), {1, 2, 3, 4, 6, 7, 8, 9, 10}},
      {"none, not sent", scope(4, 2), {3, 4, 7, 9, 10}},
      {"none, sent", scope(4, 3), {1, 2, 6, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<xbase::Condition> cond;
    // Mode 4 with option 1 narrows nothing by date or state, yet it must still yield a condition,
    // because record 5 has to be kept out. The dereference below relies on that.
    ASSERT_TRUE(xTaxRangeCondition(c.scope, cond));
    const QList<uint32_t> got = selected(t.head, *cond);
    EXPECT_EQ(got, c.want);
    EXPECT_FALSE(got.contains(5u));  // the "제외" row never shows
  }
}

TEST(TaxListRanges, IssueLists) {
  taxtest::TaxTables t;
  addRangeFixture(t.head);
  TTaxScope43 s;
  s.DateMode = 3;
  s.From = "2024.03.01";
  s.To = "2024.03.31";
  TTaxIssueList period, company;
  ASSERT_TRUE(xTaxPeriodList(s, period));
  ASSERT_TRUE(xTaxCompanyList(s, company));
  EXPECT_EQ(period.Title, "기간별 발행내역서 ( 기간: 2024.03.01 ~ 2024.03.31 )");
  EXPECT_EQ(company.Title, "업체별 세금계산서 발행내역 ( 기간: 2024.03.01 ~ 2024.03.31 )");
  // Unlike the list ranges above, the issue lists include the "제외" record 5 unless IssueOption
  // narrows them: 2 picks just such records, 3 leaves them out.
  EXPECT_EQ(selected(t.head, period.Condition), QList<uint32_t>({2, 3, 4, 5, 6, 7, 10}));
  EXPECT_EQ(selected(t.head, company.Condition), QList<uint32_t>({2, 3, 4, 5, 10}));  // without the 31st

  s.IssueOption = 2;
  ASSERT_TRUE(xTaxPeriodList(s, period));
  EXPECT_EQ(selected(t.head, period.Condition), QList<uint32_t>({5}));
  s.IssueOption = 3;
  ASSERT_TRUE(xTaxPeriodList(s, period));
  EXPECT_EQ(selected(t.head, period.Condition), QList<uint32_t>({2, 3, 4, 6, 7, 10}));

  s.IssueOption = 1;
  s.CompanyMode = 2;
  // CompanyMode 2 selects by this name. The apostrophe is part of it and must not end the text
  // inside the condition.
  s.Company = "O'Neil 상사";
  ASSERT_TRUE(xTaxCompanyList(s, company));
  EXPECT_EQ(selected(t.head, company.Condition), QList<uint32_t>({4, 10}));
  // The name is compared as text. Were it pasted between quotes into an xBase expression, the .T.
  // would let every record through; the empty result shows that it stayed a name no document has.
  s.Company = "가\" .or. .T. .or. \"";
  ASSERT_TRUE(xTaxCompanyList(s, company));
  EXPECT_TRUE(selected(t.head, company.Condition).isEmpty());

  s.DateMode = 2;
  s.Month = "2024.03";
  s.CompanyMode = 1;
  ASSERT_TRUE(xTaxPeriodList(s, period));
  EXPECT_EQ(period.Title, "기간별 발행내역서 ( 월별: 2024.03 )");
  EXPECT_EQ(selected(t.head, period.Condition), QList<uint32_t>({2, 3, 4, 5, 6, 7, 10}));
  // DateMode 0 is what the range dialog answers after Esc, so a cancelled dialog yields no list.
  s.DateMode = 0;
  EXPECT_FALSE(xTaxPeriodList(s, period));
}

TEST(TaxListRows, DeleteTakesEveryLine) {
  taxtest::TaxTables t;
  TaxDocumentWriter w(t.head, t.lines);
  // Two full documents are stored, so the loop at the end can show that deleting the first leaves
  // each line of the second in place.
  for (const char* number : {"1000-00001", "1000-00002"}) {
    TaxDocument d;
    d.ResetNew(number);
    for (int i = 1; i <= kTaxLines; ++i) {
      d.row(i).Name = QStringLiteral("품목%1").arg(i);
      d.LeavePrice(i, "100");
    }
    ASSERT_EQ(w.Save(d, TaxDocumentWriter::Mode::New), TaxDocumentWriter::Outcome::Saved);
  }
  t.head.setOrderByName("KVTAX01");
  ASSERT_TRUE(t.head.seek("1000-00001"));
  // DeleteTaxDocument is given no number; it takes the head table's current record, so the seek
  // has to succeed first.
  ASSERT_TRUE(DeleteTaxDocument(t.head, t.lines));
  // Either outcome is accepted: the seek no longer finds the number, or it lands on a record
  // flagged as deleted, which an xBase table keeps until it is packed.
  EXPECT_FALSE(t.head.seek("1000-00001") && !t.head.table().deleted());
  for (int k = 1; k <= kTaxLines; ++k) {
    EXPECT_FALSE(xSeekTaxLine(t.lines, "1000-00001", xTaxLineKey(k))) << k;
    EXPECT_TRUE(xSeekTaxLine(t.lines, "1000-00002", xTaxLineKey(k))) << k;
  }
}

TEST(TaxListRows, Withdrawal) {
  taxtest::TaxTables t;
  ftest::RecordingMessages messages;
  taxtest::addDocument(t.head, "1", "2024.03.01", "1", "", "", false, {{"KVTAX29", "발행완료"}, {"KVTAX28", "KEY-1"}});
  taxtest::addDocument(t.head, "2", "2024.03.01", "1", "", "", false, {{"KVTAX29", "연동완료"}, {"KVTAX28", "KEY-2"}});
  taxtest::addDocument(t.head, "3", "2024.03.01", "1", "", "", false, {{"KVTAX29", "연동완료"}, {"KVTAX28", "KEY-3"}});
  QStringList calls;
  // Answers for the e-tax service: it notes each key it is asked about, accepts KEY-2 and refuses
  // any other with an error text.
  auto receiver = [&](const QString& root, const QString& key, QString& text) {
    calls << key;
    EXPECT_EQ(root, xServerPath());
    text = key == "KEY-2" ? "2024.03.06 연동취소" : "바로빌 접속오류";
    return key == "KEY-2";
  };
  t.head.setOrder(0);
  t.head.table().goTo(1);
  EXPECT_FALSE(WithdrawTaxDocument(t.head, xServerPath(), receiver));
  EXPECT_EQ(messages.messages.last(), "연동완료인 자료에 한해서 승인취소가 가능합니다");
  // The state is checked before the receiver is called. Document 1 is not "연동완료", so no key went
  // out.
  EXPECT_TRUE(calls.isEmpty());
  t.head.table().goTo(2);
  EXPECT_TRUE(WithdrawTaxDocument(t.head, xServerPath(), receiver));
  EXPECT_EQ(t.head.fieldText("KVTAX29"), "연동취소");
  EXPECT_EQ(t.head.fieldText("KVTAX27"), "2024.03.06 연동취소");
  t.head.table().goTo(3);
  // True here means that the receiver was asked and its text kept, not that it agreed. A refusal
  // leaves KVTAX29 as it was and puts the error into KVTAX27.
  EXPECT_TRUE(WithdrawTaxDocument(t.head, xServerPath(), receiver));
  EXPECT_EQ(t.head.fieldText("KVTAX29"), "연동완료");
  EXPECT_EQ(t.head.fieldText("KVTAX27"), "바로빌 접속오류");
  const QByteArray before = ftest::readFile(xServerPath() + "/KVTAX.DBF");
  // Works from a key alone and passes the receiver's answer on as its return value, unlike
  // WithdrawTaxDocument. KEY-2 belongs to document 2, yet the head file must stay the same byte
  // for byte.
  EXPECT_FALSE(WithdrawTaxKey(xServerPath(), "KEY-9", receiver));
  EXPECT_EQ(messages.messages.last(), "연동취소 실패 : 바로빌 접속오류");
  EXPECT_TRUE(WithdrawTaxKey(xServerPath(), "KEY-2", receiver));
  EXPECT_EQ(messages.messages.last(), "정상적으로 연동취소 되었습니다");
  EXPECT_EQ(ftest::readFile(xServerPath() + "/KVTAX.DBF"), before);
}

namespace {

// A document with three lines written through the writer.
void saveDoc(taxtest::TaxTables& t, const QString& number) {
  // Each line's name carries the number the document was saved under, such as 15-1, so after
  // re-padding a test can still tell whose line it was. A failing ASSERT at the end leaves just
  // this helper, not the calling test.
  TaxDocument d;
  d.ResetNew(number);
  d.Header.BizNo = "123-45-67891";
  d.Header.Company = "좋은상사";
  for (int i = 1; i <= 3; ++i) {
    d.row(i).Name = number + QStringLiteral("-%1").arg(i);
    d.LeavePrice(i, "100");
  }
  TaxDocumentWriter w(t.head, t.lines);
  ASSERT_EQ(w.Save(d, TaxDocumentWriter::Mode::New), TaxDocumentWriter::Outcome::Saved);
}

QStringList linesOf(taxtest::TaxTables& t, const QString& number) {
  QStringList out;
  for (int k = 1; k <= kTaxLines; ++k)
    if (xSeekTaxLine(t.lines, number, xTaxLineKey(k))) out << t.lines.fieldText("KVTAXB04");
  return out;
}

}  // namespace

TEST(TaxNumberRepad, PadsNumbersAndMovesTheirLines) {
  taxtest::TaxTables t;
  ftest::RecordingMessages messages;
  saveDoc(t, "15");
  saveDoc(t, "1000-00001");
  saveDoc(t, "A-7");
  // Raw bytes of KVTAX65 before the run, for the one document whose number is already longer than
  // the new width. They must come out unchanged.
  const QByteArray kept = [&] {
    t.head.setOrderByName("KVTAX01");
    t.head.seek("1000-00001");
    return QByteArray::fromStdString(t.head.table().rawField(t.head.table().fieldIndex("KVTAX65")));
  }();
  TaxNumberRepad repad(t.head, t.lines);
  // Width 5 fills up with zeros on the left, whether or not the number is all digits: 15 becomes
  // 00015 and A-7 becomes 00A-7. 1000-00001 is ten characters long and is not cut.
  EXPECT_EQ(repad.Run("5"), TaxNumberRepad::Outcome::Done);
  EXPECT_EQ(messages.messages.last(), "작업을 완료하였습니다.");
  EXPECT_EQ(linesOf(t, "00015"), QStringList({"15-1", "15-2", "15-3"}));
  EXPECT_TRUE(linesOf(t, "15").isEmpty());
  EXPECT_EQ(linesOf(t, "00A-7"), QStringList({"A-7-1", "A-7-2", "A-7-3"}));
  EXPECT_EQ(linesOf(t, "1000-00001"), QStringList({"1000-00001-1", "1000-00001-2", "1000-00001-3"}));
  t.head.setOrderByName("KVTAX01");
  ASSERT_TRUE(t.head.seek("00015"));
  // KVTAX65 starts with the document number, so renumbering a document has to rewrite this field
  // too.
  EXPECT_TRUE(t.head.fieldText("KVTAX65").startsWith("00015,"));
  ASSERT_TRUE(t.head.seek("1000-00001"));
  EXPECT_EQ(QByteArray::fromStdString(t.head.table().rawField(t.head.table().fieldIndex("KVTAX65"))), kept);
}

TEST(TaxNumberRepad, Refusals) {
  taxtest::TaxTables t;
  ftest::RecordingMessages messages;
  saveDoc(t, "10");
  saveDoc(t, "010");
  saveDoc(t, "15");
  saveDoc(t, "00015");
  const QByteArray head = ftest::readFile(xServerPath() + "/KVTAX.DBF");
  const QByteArray lines = ftest::readFile(xServerPath() + "/KVTAXB.DBF");
  TaxNumberRepad repad(t.head, t.lines);
  EXPECT_EQ(repad.Run("11"), TaxNumberRepad::Outcome::TooWide);
  EXPECT_EQ(messages.messages.last(),
            "10자리보다 크게 할 수 없습니다.\r저장 가능한 자릿수가 10 이하로 다시 지정하십시오.");
  // Text that is not a number ends as too narrow, the same outcome as a width that offers too few
  // numbers.
  EXPECT_EQ(repad.Run("abc"), TaxNumberRepad::Outcome::TooNarrow);
  EXPECT_EQ(messages.messages.last(), "자릿수가 전체 자료갯수보다 적으므로 처리가불가능합니다");
  // 00015 is already five wide and keeps its number, so the padded 15 runs into it; 10 and 010
  // meet at 00010. The clashes are gathered into one message.
  EXPECT_EQ(repad.Run("5"), TaxNumberRepad::Outcome::Clash);
  EXPECT_EQ(messages.messages.last(),
            "자릿수를 정리하면 같은 문서번호가 생기므로 처리가 불가능합니다\r10, 010 → 00010\r15, 00015 → 00015");
  // Covers all three refusals at once: the checks must be finished before the first write.
  EXPECT_EQ(ftest::readFile(xServerPath() + "/KVTAX.DBF"), head);
  EXPECT_EQ(ftest::readFile(xServerPath() + "/KVTAXB.DBF"), lines);
}

// The width must give every row a number of its own: 10^width - 1 numbers
// for the table's record count.
TEST(TaxNumberRepad, WidthMustCountEveryRow) {
  taxtest::TaxTables t;
  ftest::RecordingMessages messages;
  for (int i = 1; i <= 9; ++i) taxtest::addDocument(t.head, QString::number(i), "2024.03.01", "1", "", "가");
  TaxNumberRepad repad(t.head, t.lines);
  // Width 1 offers 10^1 - 1 = 9 numbers, just enough for nine records. The tenth record added
  // below makes the same width too narrow.
  EXPECT_EQ(repad.Run("1"), TaxNumberRepad::Outcome::Done);
  taxtest::addDocument(t.head, "10", "2024.03.01", "1", "", "가");
  const QByteArray head = ftest::readFile(xServerPath() + "/KVTAX.DBF");
  EXPECT_EQ(repad.Run("1"), TaxNumberRepad::Outcome::TooNarrow);
  EXPECT_EQ(messages.messages.last(), "자릿수가 전체 자료갯수보다 적으므로 처리가불가능합니다");
  EXPECT_EQ(ftest::readFile(xServerPath() + "/KVTAX.DBF"), head);
}

// Another PC adding a document holds the append lock: the run waits, then
// ends with the engine's error before anything is written.
TEST(TaxNumberRepad, AnAppendLockHeldElsewhereChangesNothing) {
  taxtest::TaxTables t;
  saveDoc(t, "15");
  const QByteArray head = ftest::readFile(xServerPath() + "/KVTAX.DBF");
  const QByteArray lines = ftest::readFile(xServerPath() + "/KVTAXB.DBF");
  t.head.table().setLockTimeoutMs(200);
  ftest::TableHolder holder(xServerPath() + "/KVTAX.DBF", true);
  TaxNumberRepad repad(t.head, t.lines);
  // The error leaves Run as an exception and is not turned into an Outcome, so a caller has to be
  // ready to catch it.
  EXPECT_THROW(repad.Run("5"), std::exception);
  EXPECT_EQ(ftest::readFile(xServerPath() + "/KVTAX.DBF"), head);
  EXPECT_EQ(ftest::readFile(xServerPath() + "/KVTAXB.DBF"), lines);
}

TEST(TaxNumberRepad, CancelAfterTheThirdRowLeavesThreeChanged) {
  taxtest::TaxTables t;
  ftest::RecordingMessages messages;
  for (int i = 1; i <= 6; ++i) saveDoc(t, QString::number(i));
  TaxNumberRepad repad(t.head, t.lines);
  int calls = 0;
  // Returning false stops the run. Calls 1 to 3 return true and the 4th false, and three rows end
  // up changed, so progress is asked before a row is written.
  repad.progress = [&](uint32_t, uint32_t count) {
    EXPECT_EQ(count, 6u);
    return ++calls <= 3;
  };
  EXPECT_EQ(repad.Run("4"), TaxNumberRepad::Outcome::Cancelled);
  QStringList numbers;
  t.head.setOrder(0);
  for (t.head.table().goTop(); !t.head.table().eof(); t.head.table().skip(1)) numbers << t.head.fieldText("KVTAX01");
  // Rows finished before the cancel are kept, and a head record moves together with its lines:
  // 0003 has its three, and 4 still has its own.
  EXPECT_EQ(numbers, QStringList({"0001", "0002", "0003", "4", "5", "6"}));
  EXPECT_EQ(linesOf(t, "0003"), QStringList({"3-1", "3-2", "3-3"}));
  EXPECT_EQ(linesOf(t, "4"), QStringList({"4-1", "4-2", "4-3"}));
}
