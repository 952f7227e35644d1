// The planner lines shared by the year planner and the customers'
// anniversaries: one equal line at the end, STR1 always from MEMO1, one
// row per date, also with another process writing the same dates.
#include <QDate>
#include <QProcess>

#include "foundation/tests/FoundationTestSupport.h"
#include "testsupport/TestHome.h"
#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "tables/xScheduleLines.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "testsupport/TestPaths.h"

namespace {

struct DayRow {
  QString memo;
  QString str1;
};

// DATE -> rows of that date in a year table.
QMap<QString, QList<DayRow>> planner(int year) {
  // Each date holds a list rather than one row, so a doubled date shows up as a size of 2. The
  // table is opened anew on each call, so the tests read what was stored.
  QMap<QString, QList<DayRow>> out;
  xDataSet ds;
  OpenTimeTable(xServerPath(), ds, false, year);
  xbase::Table& t = ds.table();
  for (t.goTop(); !t.eof(); t.skip(1))
    out[ds.fieldText("DATE")] << DayRow{xFromCP949(QByteArray::fromStdString(t.memo("MEMO1"))), ds.fieldText("STR1")};
  return out;
}

bool add(const char* date, const char* content, const char* name = "가나") {
  return xUpdateScheduleLine(xServerPath(), true, date, "양", QString::fromUtf8(name), QString(),
                             QString::fromUtf8(content));
}

TEST(ScheduleLines, AnAddLeavesOneEqualLineAtTheEndAndKeepsOtherLines) {
  add("2025.04.01", "회의");
  add("2025.04.01", "점심");
  // This repeats the first line, which must move behind the other one instead of standing twice.
  add("2025.04.01", "회의");
  const auto got = planner(2025);
  ASSERT_EQ(got.value("2025.04.01").size(), 1);
  EXPECT_EQ(got.value("2025.04.01")[0].memo, "(점심)가나\r\n(회의)가나");
  EXPECT_EQ(got.value("2025.04.01")[0].str1, "(점심)가나,(회의)가나");
}

TEST(ScheduleLines, Str1IsCutBetweenCharacters) {
  // The 23 Hangul characters take 46 bytes in CP949; brackets and the name bring the memo line to
  // 52, so STR1 has to be cut.
  add("2025.04.02", "가나다라마바사아자차카타파하가나다라마바사아자");
  const auto got = planner(2025);
  const QString str1 = got.value("2025.04.02")[0].str1;
  // The limit can fall inside a character: the bracket and 22 characters make 45 bytes, and one
  // more would make 47. The length is therefore checked as at most 46, not as equal.
  EXPECT_LE(xCP949Length(str1), 46);
  EXPECT_EQ(str1, xCP949Left(got.value("2025.04.02")[0].memo, 46));
}

TEST(ScheduleLines, TwoProcessesOnTheSameDatesLeaveOneRowPerDateHoldingBothLines) {
  {
    xDataSet made;  // the year table exists before both start
    OpenTimeTable(xServerPath(), made, false, 2025);
  }
  QProcess peer;
  // The peer gets the same first date and count as the loop below, so both processes compete to
  // create the same rows, 2025.05.01 to 2025.06.09.
  peer.start(PLANNER_PEER, {"schedule", "2025.05.01", "40", "Guest", "birthday"});
  ASSERT_TRUE(peer.waitForStarted());
  const QDate start(2025, 5, 1);
  for (int i = 0; i < 40; ++i)
    ASSERT_TRUE(xUpdateScheduleLine(xServerPath(), true, start.addDays(i).toString("yyyy.MM.dd"), "양", QString(),
                                    QString(), QStringLiteral("정기점검")));
  // The peer must have ended before the table is read, or its last lines could be absent; the wait
  // is at most two minutes.
  ASSERT_TRUE(peer.waitForFinished(120000));
  ASSERT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();
  const auto got = planner(2025);
  for (int i = 0; i < 40; ++i) {
    const QString d = start.addDays(i).toString("yyyy.MM.dd");
    ASSERT_EQ(got.value(d).size(), 1) << d.toStdString();
    const DayRow r = got.value(d).value(0);
    QStringList lines = r.memo.split("\r\n");
    // Which process wrote last differs from date to date, so the lines are sorted before they are
    // compared.
    lines.sort();
    EXPECT_EQ(lines, (QStringList{"(birthday)Guest", "(정기점검)"})) << d.toStdString();
    // STR1 is checked against the memo in its stored order, not the sorted lines, so a summary
    // left over from before the other process's write would fail here.
    EXPECT_EQ(r.str1, xCP949Left(xMemoText(r.memo, 0), 46)) << d.toStdString();
  }
}

}  // namespace
