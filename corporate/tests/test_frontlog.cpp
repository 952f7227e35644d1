// The consultation log's table work: status filters, same customer and
// same telephone, the multi-condition selection, the quick search, the
// refresh by record count (with appends by another process), the bulk
// delete and the Excel import.
#include <sys/wait.h>
#include <unistd.h>

#include "CorporateTestSupport.h"
#include "platform/xbase/Filter.h"
#include "front/FrontEntry.h"
#include "front/FrontLog.h"
#include "settings/xIniFile.h"
#include "text/xCodePage.h"
#include "front/uKVFrontImport.h"

namespace {

// Fixture for the log's selections. `ds` is shared by the helpers and by the FrontLog under test,
// so a filter or order set by one is in force for the other.
class FrontLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString path = xServerPath() + "/KVFRONT.DBF";
    if (!QFileInfo::exists(path)) {
      xDataSet ds;
      xCreateTable(ds, path, "KVFRONT");
    }
    OpenKVFRONT(xServerPath(), ds, false);
    // The expected lists are written in the sequence of this order, which runs by date, time and
    // consultant.
    ds.setOrder(1);
  }
  // A consultation saved as the screen saves it (search text included).
  void add(const QString& date, const QString& time, const QString& who, ftest::FieldTexts more = {},
           const QString& memo = QString(), bool done = false) {
    FrontEntry e;
    e.set("KVFRONT01", date);
    e.set("KVFRONT02", time);
    e.set("KVFRONT03", who);
    // Applied after date, time and consultant, so an extra field may also replace one of those.
    for (const auto& f : more) e.set(f.first, f.second);
    e.memo = memo;
    e.completed = done;
    QString refusal;
    // An ASSERT inside a helper leaves only the helper; the calling test goes on with the row
    // missing.
    ASSERT_TRUE(xSaveFrontEntry(ds, e, true, refusal));
  }
  QStringList visible(const QString& field = "KVFRONT03") { return ftest::columnOf(ds, field); }
  // Applies a filter just long enough to read one column. Afterwards the table has no query at
  // all, so a selection made earlier by the log is gone too. An empty filter lists every row.
  QStringList rowsOf(const FrontFilter& f, const QString& field = "KVFRONT03") {
    if (f)
      xbase::setQuery(ds.table(), f);
    else
      xbase::clearQuery(ds.table());
    const QStringList out = visible(field);
    xbase::clearQuery(ds.table());
    return out;
  }
  xDataSet ds;
  ftest::RecordingMessages messages;
};

TEST_F(FrontLogTest, CompletedOnlyKeepsCompletedRowsAndTheSearchStaysInThem) {
  add("2024.01.01", "10:00", "김", {{"KVFRONT04", "가나상사"}}, {}, true);
  add("2024.01.02", "10:00", "이", {{"KVFRONT04", "가나상사"}}, {}, false);
  add("2024.01.03", "10:00", "박", {{"KVFRONT04", "다라"}}, {}, true);
  FrontLog log(ds);
  log.Begin();
  log.ApplyStatus(FrontLog::Status::Done);
  // ApplyStatus leaves the table on the last row of the selection, here the third record, and not
  // on the first.
  EXPECT_EQ(ds.fieldText("KVFRONT03"), "박") << "on the last row";
  EXPECT_EQ(visible(), (QStringList{"김", "박"}));
  EXPECT_EQ(log.storedCount(), 2);
  log.ApplyStatus(FrontLog::Status::Open);
  EXPECT_EQ(visible(), QStringList{"이"});
  log.ApplyStatus(FrontLog::Status::Done);
  // The quick search gets the stored filter: "가나" only among completed rows.
  EXPECT_EQ(rowsOf(xFrontSeekFilter(ds.table(), 1, "가나", log.storedFilter())), QStringList{"김"});
  log.ApplyStatus(FrontLog::Status::All);
  // Showing all rows means that no filter is stored, which is reported as 0 and not as the number
  // of rows.
  EXPECT_EQ(log.storedCount(), 0);
  EXPECT_EQ(visible().size(), 3);
}

TEST_F(FrontLogTest, SameCustomerListsEveryConsultationOrFallsBackOnTheSameRecord) {
  const QString seven = corptest::no(7);
  add("2024.01.01", "09:00", "김", {{"KVFRONT10", seven}});
  add("2024.01.02", "09:00", "이", {{"KVFRONT10", corptest::no(77)}});
  add("2024.01.03", "09:00", "박", {{"KVFRONT10", seven}});
  add("2024.01.04", "09:00", "최", {{"KVFRONT10", corptest::no(8)}});
  add("2024.01.05", "09:00", "정", {{"KVFRONT10", seven}});
  FrontLog log(ds);
  log.Begin();
  QString message;
  ASSERT_TRUE(log.SameCustomer(seven, message));
  // Three of the five rows carry number 7. The row of customer 77 stays out, so the number is
  // compared whole and not by its ending.
  EXPECT_EQ(visible(), (QStringList{"김", "박", "정"}));
  EXPECT_EQ(log.storedCount(), 0) << "not the stored filter";
  // Customer 8 has one consultation: the message, all rows, the same record.
  log.ApplyStatus(FrontLog::Status::All);
  // Record 4 is the only consultation of customer 8. The position is set here so that the check
  // below can show it survives the fallback.
  ds.table().goTo(4);
  EXPECT_FALSE(log.SameCustomer(corptest::no(8), message));
  EXPECT_EQ(message, "동일한 고객번호의 이전 상담자료를 찾을 수 가 없습니다.");
  EXPECT_EQ(ds.table().recNo(), 4u);
  EXPECT_EQ(xbase::visibleCount(ds.table()), 5u);
  // Ten blanks are an empty number: the search is refused with its own message and does not gather
  // the rows without a customer.
  EXPECT_FALSE(log.SameCustomer("          ", message));
  EXPECT_TRUE(message.startsWith("현재 위치의 고객번호가 공백이므로"));
}

// All four rows share the mobile "01". If it counted as a number, each search would return the
// whole table.
TEST_F(FrontLogTest, SameTelephoneIgnoresTheDefaultMobile) {
  add("2024.01.01", "09:00", "A", {{"KVFRONT05", "02-123-4567"}, {"KVFRONT12", "01"}});
  add("2024.01.02", "09:00", "B", {{"KVFRONT05", ""}, {"KVFRONT12", "01"}});
  add("2024.01.03", "09:00", "C", {{"KVFRONT05", "02-123-4567"}, {"KVFRONT12", "01"}});
  add("2024.01.04", "09:00", "D", {{"KVFRONT05", "031-999-0000"}, {"KVFRONT12", "01"}});
  FrontLog log(ds);
  log.Begin();
  QString message;
  ASSERT_TRUE(log.SameTelephone("02-123-4567", "01", message));
  EXPECT_EQ(visible(), (QStringList{"A", "C"}));
  ds.table().goTo(4);
  // D's telephone occurs once, and its own row is no earlier consultation, so the answer is no and
  // the position stays.
  EXPECT_FALSE(log.SameTelephone("031-999-0000", "01", message));
  EXPECT_EQ(message, "동일한 전화번호의 이전 상담자료를 찾을 수 가 없습니다.");
  EXPECT_EQ(ds.table().recNo(), 4u);
  // No telephone and just the default mobile leave nothing to search by, which gives a different
  // message from a search without a result.
  EXPECT_FALSE(log.SameTelephone("", "01", message));
  EXPECT_TRUE(message.startsWith("현재 위치의 전화번호가 비정상적이므로"));
}

// Texts with quotes, operators and a dollar sign must be compared as plain characters. If they
// were read as part of an expression, the ".or. .T." rows would select everything.
TEST_F(FrontLogTest, MultiConditionSelectsByTheTickedConditionsAndMatchesTextLiterally) {
  add("2024.01.01", "09:00", "김철수", {{"KVFRONT04", "가\" .or. .T. .or. \"나"}}, "배송 지연 문의");
  add("2024.02.01", "09:00", "박김", {{"KVFRONT04", "다라$"}}, "환불 요청");
  add("2024.03.01", "09:00", "김영희", {{"KVFRONT06", "견적"}}, "배송 주소 변경");
  // `condition` is the index of the one ticked condition, or -1 for none. `to` matters only for
  // the date range, condition 0.
  struct Case {
    const char* what;
    int condition;
    const char* from;
    const char* to;
    QStringList rows;
  } cases[] = {
      {"nothing ticked", -1, "", "", {"김철수", "박김", "김영희"}},
      {"consultant begins with", 1, "김", "", {"김철수", "김영희"}},
      {"a word of the memo", 6, "배송", "", {"김철수", "김영희"}},
      {"consultation dates", 0, "2024.01.15", "2024.03.01", {"박김", "김영희"}},
      {"quote and .or. literally", 2, "\" .or. .T. .or. \"", "", {"김철수"}},
      {"dollar literally", 2, "$", "", {"박김"}},
      {"an injection attempt selects nothing", 2, "가\" .or. .T. .or. \"x", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TFrontScope s;
    if (c.condition >= 0) {
      s.on[c.condition] = true;
      s.from[c.condition] = QString::fromUtf8(c.from);
      s.to[c.condition] = QString::fromUtf8(c.to);
    }
    const FrontFilter f = s.Filter(ds.table());
    // With nothing ticked there must be no filter at all, and rowsOf then lists every row.
    EXPECT_EQ(c.condition < 0, !f);
    // "김" selects 김철수 and 김영희 but not 박김, since the consultant must begin with it. The date range
    // includes its end, so the row of 2024.03.01 is in.
    EXPECT_EQ(rowsOf(f), c.rows);
  }
  // Two conditions together; the count of the selection.
  TFrontScope s;
  // Conditions are joined with "and": two consultants begin with 김, but only the memo of 김영희
  // contains 주소, so the count is 1.
  s.on[1] = s.on[6] = true;
  s.from[1] = "김";
  s.from[6] = "주소";
  FrontLog log(ds);
  log.Begin();
  EXPECT_EQ(log.ApplyScope(s.Filter(ds.table())), 1);
  EXPECT_EQ(log.PositionText(0), "1");
}

TEST_F(FrontLogTest, ScopeSettingsRoundTripInTheFrontIni) {
  TFrontScope s;
  s.on[0] = true;
  s.from[0] = "2024.01.01";
  s.to[0] = "2024.12.31";
  s.on[1] = true;
  s.from[1] = "  김  ";
  s.Save();
  const TFrontScope back = TFrontScope::Load();
  EXPECT_TRUE(back.on[0]);
  EXPECT_EQ(back.to[0], "2024.12.31");
  // The blanks typed around the name are lost on the way through the file.
  EXPECT_EQ(back.from[1], "김");
  EXPECT_FALSE(back.on[6]);
  EXPECT_EQ(back.from[6], "");
  // The default given here is empty, so "Y" can only come from what Save() wrote.
  EXPECT_EQ(xIniRead(TFrontScope::iniPath(), "KVFRONT", "CF03", ""), "Y") << "section names ignore case";
}

// The number picks the scope: 1 the search text, 2 the date, 3 the consultant, 4 the memo. In
// scope 1 "010 - 1234" shrinks to 0101234, which finds the number whether it was stored with
// dashes or without.
TEST_F(FrontLogTest, QuickSearchScopes) {
  add("2024.05.01", "09:00", "김", {{"KVFRONT12", "010-1234-5678"}});
  add("2024.05.02", "09:00", "이", {{"KVFRONT12", "01012345678"}});
  add("2024.06.01", "09:00", "박", {{"KVFRONT05", "02-555-1234"}}, "견적서 발송");
  add("2024.06.02", "09:00", "김나", {}, "견적 요청");
  struct Case {
    int scope;
    const char* typed;
    QStringList rows;
  } cases[] = {{1, "010 - 1234", {"김", "이"}},
               {2, "2024.06", {"박", "김나"}},
               {3, "김", {"김", "김나"}},
               {4, "견 적서", {"박"}},
               {1, "   ", {}},
               {1, "😀", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const FrontFilter f = xFrontSeekFilter(ds.table(), c.scope, QString::fromUtf8(c.typed), {});
    // Blank input gives no filter. It must not reach rowsOf, which would take that as a request
    // for all rows.
    if (QString::fromUtf8(c.typed).trimmed().isEmpty()) {
      EXPECT_FALSE(f);
      continue;
    }
    // For the emoji the empty list also proves that a filter exists: without one, rowsOf would
    // return all four rows.
    EXPECT_EQ(rowsOf(f), c.rows);
  }
}

// Another PC: a child process appends (or deletes) through its own handle.
void inOtherProcess(const QString& path, bool append) {
  // A real second process is needed, because locks and cached counts within one process would not
  // behave like those of another PC.
  const pid_t pid = fork();
  if (pid == 0) {
    try {
      xDataSet other;  // the other PC's own handle, with its index
      OpenKVFRONT(QFileInfo(path).path(), other, false);
      xbase::Table& t = other.table();
      if (append) {
        t.appendBlank();
        t.replace("KVFRONT01", "2030.01.01");
        t.replace("KVFRONT03", "OTHER");
      } else {
        t.goTo(1);
        // The record is locked before it is deleted, as any other PC would have to do.
        t.lockRecord(1);
        t.deleteRecord();
      }
      // Committed before the lock is released, so whoever gets the lock next finds the finished
      // record.
      t.commit();
      t.unlockRecord(t.recNo());
      other.close();
    } catch (...) {
      // An exception must not leave the child's branch, or the child would go on running the
      // parent's tests. The code 1 makes the parent's check fail instead.
      _exit(1);
    }
    // _exit skips the destructors and the flushing of buffers copied from the parent, which would
    // otherwise print its output twice.
    _exit(0);
  }
  int status = 0;
  // Waits for the child to end, so its change is complete when the test looks at the table.
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(FrontLogTest, TickGoesToTheLastRowOnlyWhenTheRecordCountChanged) {
  add("2024.01.01", "09:00", "A");
  add("2024.01.02", "09:00", "B");
  FrontLog log(ds);
  log.Begin();
  ds.table().goTop();
  // The count is still 2, so nothing moves and the user's place on the first row is kept.
  EXPECT_FALSE(log.Tick());
  EXPECT_EQ(ds.fieldText("KVFRONT03"), "A");
  inOtherProcess(ds.filePath(), true);
  EXPECT_TRUE(log.Tick());
  EXPECT_EQ(log.knownCount(), 3u);
  // The new row is dated 2030.01.01 and so sorts last, where Tick() has moved.
  EXPECT_EQ(ds.fieldText("KVFRONT03"), "OTHER");
  ds.table().goTop();
  inOtherProcess(ds.filePath(), false);  // a deletion keeps the count
  EXPECT_FALSE(log.Tick());
  // The current record is the very one the other process deleted, and even so the position is left
  // alone.
  EXPECT_EQ(ds.table().recNo(), 1u) << "the log did not move to the end";
}

TEST_F(FrontLogTest, BulkDeleteRemovesTheVisibleRowsOfTheRangeOnly) {
  add("2023.12.31", "09:00", "A");
  add("2024.01.01", "09:00", "B");
  add("2024.06.01", "09:00", "C", {}, {}, true);
  add("2024.12.31", "09:00", "D");
  add("2025.01.01", "09:00", "E");
  FrontLog log(ds);
  log.Begin();
  // Hides C, which is completed. It lies within the range deleted below and has to survive because
  // the user cannot see it.
  log.ApplyStatus(FrontLog::Status::Open);
  // A different order from the fixture's, so that the check after the delete can tell a restored
  // order from the default one.
  ds.setOrder(2);
  // Empty date masks delete nothing; they are not taken as an open range. A range whose start lies
  // after its end gives 0 as well.
  EXPECT_EQ(xFrontBulkDelete(ds, "    .  .  ", "    .  .  "), 0);
  EXPECT_EQ(xFrontBulkDelete(ds, "2024.12.31", "2024.01.01"), 0);
  // Both ends are included, so B and D go. A and E lie one day outside.
  EXPECT_EQ(xFrontBulkDelete(ds, "2024.01.01", "2024.12.31"), 2);
  EXPECT_EQ(ds.order(), 2) << "the tag comes back";
  log.ApplyStatus(FrontLog::Status::All);
  ds.setOrder(1);
  EXPECT_EQ(visible(), (QStringList{"A", "C", "E"}));
  // Deleting only marks the records, so the physical count stays at 5 while three rows remain
  // visible.
  EXPECT_EQ(ds.table().recCount(), 5u);
}

TEST_F(FrontLogTest, ImportKeysAreExactAndCellsConverted) {
  add("2013.05.01", "10:30", "김철수", {{"KVFRONT04", "원래"}});
  TKVFrontImport imp;
  imp.Table = &ds;
  // Builds one sheet row of 18 cells. The importer goes by position, so the five empty cells must
  // stay to keep the later date, time, handler, status and memo in their columns.
  auto row = [](const char* date, const char* time, const char* who, const char* info, const char* memo = "") {
    QStringList c;
    c << QString::fromUtf8(date) << QString::fromUtf8(time) << QString::fromUtf8(who) << "7" << QString::fromUtf8(info)
      << "0212345678"
      << "01012345678"
      << "제목";
    for (int i = 0; i < 5; ++i) c << "";
    c << "2013.05.02"
      << "\"11:00"
      << "처리"
      << "완료" << QString::fromUtf8(memo);
    return c;
  };
  // "D" reports a duplicate: date, time and consultant equal the existing row, and "skip" leaves
  // that row as it is.
  EXPECT_EQ(imp.ImportFrontRow("skip", row("2013.05.01", "10:30", "김철수", "다시")), "D");
  // "김" is only the beginning of 김철수, so this is a new key and "over" adds a row instead of
  // rewriting one. The quote in front of the time is dropped before it is stored.
  EXPECT_EQ(imp.ImportFrontRow("over", row("2013.05.01", "\"10:30", "김", "새것", "첫줄\n둘째줄")), "N");
  // The key is compared as the sheet writes it. "2013-05-01" does not equal the stored
  // "2013.05.01", so the row counts as new although its date is stored with dots.
  EXPECT_EQ(imp.ImportFrontRow("skip", row("2013-05-01", "10:30", "김철수", "날짜형식")), "N");
  EXPECT_EQ(imp.ImportFrontRow("skip", row("", "", "누구", "빈행")), "E");
  EXPECT_EQ(imp.ImportFrontRow("skip", row("2013.06.01", "09:00", "이", "이모지😀")), "E");
  // Two rows returned "E", but only the one with the unstorable character is listed; the row
  // without date and time is not.
  ASSERT_EQ(imp.Refused.size(), 1);
  EXPECT_TRUE(imp.Refused[0].contains("😀"));
  ds.setOrder(1);
  // "김" sorts before "김철수"; the sheet's "2013-05-01" was stored normalised.
  EXPECT_EQ(visible("KVFRONT04"), (QStringList{"새것", "원래", "날짜형식"}));
  ds.table().goTop();
  EXPECT_EQ(ds.fieldText("KVFRONT03"), "김");
  EXPECT_EQ(ds.fieldText("KVFRONT02"), "10:30");
  EXPECT_EQ(ds.fieldText("KVFRONT08"), "11:00");
  // The sheet's bare "7" is stored in the padded form that the same-customer search compares.
  EXPECT_EQ(ds.fieldText("KVFRONT10"), corptest::no(7));
  EXPECT_EQ(ds.fieldText("KVFRONT05"), xFormatTelNo("0212345678"));
  EXPECT_EQ(xFrontMemo(ds), "첫줄\r\n둘째줄");
  EXPECT_EQ(ds.fieldText("KVFRONT65"), "") << "imported rows keep an empty search text";
  // "over" rewrites the exact key in place.
  EXPECT_EQ(imp.ImportFrontRow("over", row("2013.05.01", "10:30", "김철수", "덮어씀")), "N");
  // Still three rows: the text of the existing record was replaced and nothing was appended.
  EXPECT_EQ(visible("KVFRONT04"), (QStringList{"새것", "덮어씀", "날짜형식"}));
}

}  // namespace
