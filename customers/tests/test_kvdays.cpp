// Anniversaries of one owner and their planner lines, business
// registration rows and the call history, without windows.
#include <QDateTime>
#include <QFileInfo>
#include <QMap>

#include "tables/xScope.h"
#include "CustomersTestSupport.h"
#include "KVDaysLogic.h"
#include "testsupport/TestHome.h"
#include "text/xCodePage.h"
#include "text/xClock.h"
#include "master/uKVSaup.h"
#include "widgets/xEdit.h"
#include "master/uKVTel.h"

using ctest::addCustomer;
using ctest::no;

namespace {

QString root() { return xServerPath(); }

// The year is padded to four digits, so year 0 asks for TIME/KV0000.DBF, the table a blank or
// impossible date must not bring into being.
bool yearTableExists(int year) {
  return QFileInfo::exists(xResolvePath(QStringLiteral("TIME/KV%1.DBF").arg(year, 4, 10, QLatin1Char('0')), root()));
}

// DATE -> MEMO1 of the live rows of a year table (empty when it is missing).
QMap<QString, QString> planner(int year) {
  QMap<QString, QString> out;
  if (!yearTableExists(year)) return out;
  xDataSet ds;
  OpenTimeTable(root(), ds, false, year);
  xbase::Table& t = ds.table();
  // The memo holds CP949 bytes, decoded here so that it compares with Unicode text. The map keeps
  // one entry per date: should a day have two rows, the later one read replaces the earlier.
  for (t.goTop(); !t.eof(); t.skip(1))
    out.insert(ds.fieldText("DATE"), xFromCP949(QByteArray::fromStdString(t.memo("MEMO1"))));
  return out;
}

QString plannerField(int year, const QString& date, const QString& field) {
  xDataSet ds;
  OpenTimeTable(root(), ds, false, year);
  xbase::Table& t = ds.table();
  for (t.goTop(); !t.eof(); t.skip(1))
    if (ds.fieldText("DATE") == date) return ds.fieldText(field);
  return QStringLiteral("<none>");
}

// Customer 7 is the owner in each test of this fixture. The writer works on the same open kvms
// table the tests read, so a test sees a save or deletion at once and can choose the row to change
// by moving that table's cursor.
class KVDaysLogic : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fixes "this year" at 2024. The expected planner years, the converted dates and the age 35
    // all rest on it.
    xSetClock([] { return QDateTime(QDate(2024, 5, 10), QTime(9, 0)); });
    addCustomer(tables.dqm, 7,
                {{"KVM01", "가나"},
                 {"KVM03", "여"},
                 {"KVM34", "02-123-4567"},
                 {"KVM12", "010-1111-2222"},
                 {"KVM31", "12345"},
                 {"KVM32", "서울 중구"},
                 {"KVM33", "1층"},
                 {"KVM39", "1"},
                 {"KVM49", "0"}});
    tables.dqm.setOrderByName("KVM05");
    tables.kvms.setOrderByName("KVMS01");
    // Both bounds are the owner's own key in the order set just above, so goTop and the visible
    // count in the tests meet this owner's rows and no others.
    xSetScope(tables.kvms, "M" + no(7), "M" + no(7));
    writer = std::make_unique<TKVDaysWriter>(tables.kvms, root());
    writer->OwnerKey = "M" + no(7);
    writer->OwnerName = QStringLiteral("가나");
    writer->FillOwnerRecord = [this](const QString& n) { return FillDMRecord(tables.dqm, n); };
  }
  // An empty function takes the fixed clock away, so 2024 does not carry over into tests that run
  // later in the same process.
  void TearDown() override { xSetClock({}); }

  ctest::Tables tables;
  // Declared after the tables, so it is destroyed before them: it was built on tables.kvms, and
  // its callback reaches tables.dqm through the fixture.
  std::unique_ptr<TKVDaysWriter> writer;
  ftest::RecordingMessages messages;
};

}  // namespace

TEST_F(KVDaysLogic, YearlySolarEventWritesBothPlannerLinesAndThisYearsDates) {
  // The last value of the entry makes the event yearly; the second argument is true for a new row
  // and false for rewriting the current one. A yearly event from 1990 gets a line on its own day
  // and another on this year's day.
  ASSERT_TRUE(writer->Save({"1990.07.15", "양", "생일기념", "본인", true}, true));
  EXPECT_EQ(planner(1990), (QMap<QString, QString>{{"1990.07.15", "(생일기념/본인)가나"}}));
  EXPECT_EQ(planner(2024), (QMap<QString, QString>{{"2024.07.15", "(생일기념/본인)가나"}}));
  EXPECT_EQ(plannerField(2024, "2024.07.15", "LUNAR"), "2024.06.10");
  EXPECT_EQ(plannerField(2024, "2024.07.15", "STR1"), "(생일기념/본인)가나");

  xDataSet& k = tables.kvms;
  k.table().goTop();
  ASSERT_FALSE(k.table().eof());
  // Read raw so that the leading blank is compared too. The age counts the first year as one: 2024
  // - 1990 + 1 = 35.
  EXPECT_EQ(QString::fromStdString(k.table().rawField(k.table().fieldIndex("KVDM04"))), " 35");
  EXPECT_EQ(k.fieldText("KVDM05"), "2024.07.15");
  EXPECT_EQ(k.fieldText("KVDM06"), "2024.06.10");
  EXPECT_EQ(k.fieldText("KVMS00"), no(7));
  // Month and day of the typed date without its year.
  EXPECT_EQ(k.fieldText("KVMS02M"), "07.15");
  EXPECT_EQ(k.fieldText("KVMS05"), "Y");
  EXPECT_EQ(k.fieldText("KVDM13"), "M");
  // The contact copies come from the owner's record.
  EXPECT_EQ(k.fieldText("KVDM02"), "여");
  // KVM34 goes to KVDM09 and KVM12 to KVDM11; the two numbers differ in the fixture, so an
  // exchange of them would show.
  EXPECT_EQ(k.fieldText("KVDM09"), "02-123-4567");
  EXPECT_EQ(k.fieldText("KVDM11"), "010-1111-2222");
  EXPECT_EQ(k.fieldText("KVDM32"), "서울 중구");
  EXPECT_EQ(k.fieldText("KVDM39"), "1");
  EXPECT_EQ(k.fieldText("KVDM49"), "0");
}

TEST_F(KVDaysLogic, OneTimeEventOfThisYearWritesOneLine) {
  ASSERT_TRUE(writer->Save({"2024.08.01", "양", "개업", "", false}, true));
  // With no person given, the slash is left out of the brackets as well. The event's own day is
  // already in this year, so there is one line and not two.
  EXPECT_EQ(planner(2024), (QMap<QString, QString>{{"2024.08.01", "(개업)가나"}}));
  // A one-time event of another year writes only its own line.
  ASSERT_TRUE(writer->Save({"2019.03.02", "양", "입학", "", false}, true));
  EXPECT_EQ(planner(2019), (QMap<QString, QString>{{"2019.03.02", "(입학)가나"}}));
  // Still the one line of 2024.08.01: the 2019 event added nothing to this year.
  EXPECT_EQ(planner(2024).size(), 1);
}

TEST_F(KVDaysLogic, ChangingAYearlyEventFromAnotherYearMovesBothLines) {
  ASSERT_TRUE(writer->Save({"1990.07.15", "양", "생일기념", "본인", true}, true));
  tables.kvms.table().goTop();
  // Rewrites the row the cursor stands on, hence the goTop before it. The date is the same and
  // only the content changes, so both old lines must go before the new ones stand alone on their
  // days; comparing whole maps would show a leftover.
  ASSERT_TRUE(writer->Save({"1990.07.15", "양", "회갑", "본인", true}, false));
  EXPECT_EQ(planner(1990), (QMap<QString, QString>{{"1990.07.15", "(회갑/본인)가나"}}));
  EXPECT_EQ(planner(2024), (QMap<QString, QString>{{"2024.07.15", "(회갑/본인)가나"}}));
  EXPECT_EQ(xVisibleCountInOrder(tables.kvms), 1u);

  // Delete takes both lines away and the rows of both days go.
  tables.kvms.table().goTop();
  // Works on the current row too, so the cursor is placed first. Each day held a single line, and
  // taking it away removes the day's planner row as well.
  writer->Delete();
  EXPECT_TRUE(planner(1990).isEmpty());
  EXPECT_TRUE(planner(2024).isEmpty());
  EXPECT_EQ(xVisibleCountInOrder(tables.kvms), 0u);
}

// Drives xUpdateScheduleLine directly, without the writer. The cases share one data root and run
// in order, but each has a day of its own, so rows left by one do not disturb the next.
TEST_F(KVDaysLogic, PlannerLineCases) {
  struct Step {
    bool add;
    const char* date;
    const char* mark;
    const char* content;
    const char* name;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    int year;
    const char* day;   // the planner day the case looks at
    const char* memo;  // MEMO1 of that day afterwards; nullptr: no row
    const char* str1;
  };
  // Removal compares whole lines: "(생일기념)가나" is the beginning of "(생일기념)가나다", yet only the shorter
  // one goes. STR1 is made again from the lines that remain, so it always has to agree with MEMO1.
  const Case cases[] = {
      {"removing the last line deletes the day's row",
       {{true, "2024.03.03", "양", "A", "가나"}, {false, "2024.03.03", "양", "A", "가나"}},
       2024,
       "2024.03.03",
       nullptr,
       nullptr},
      {"removing one of two lines rewrites STR1",
       {{true, "2024.03.04", "양", "A", "가나"},
        {true, "2024.03.04", "양", "B", "가나"},
        {false, "2024.03.04", "양", "A", "가나"}},
       2024,
       "2024.03.04",
       "(B)가나",
       "(B)가나"},
      {"a removal never takes part of a longer line",
       {{true, "2024.03.05", "양", "생일기념", "가나다"},
        {true, "2024.03.05", "양", "생일기념", "가나"},
        {false, "2024.03.05", "양", "생일기념", "가나"}},
       2024,
       "2024.03.05",
       "(생일기념)가나다",
       "(생일기념)가나다"},
      {"the same line twice: one removal takes both, letter case ignored",
       {{true, "2024.03.06", "양", "A", "가나"},
        {true, "2024.03.06", "양", "A", "가나"},
        {true, "2024.03.06", "양", "C", "가나"},
        {false, "2024.03.06", "양", "a", "가나"}},
       2024,
       "2024.03.06",
       "(C)가나",
       "(C)가나"},
      {"lines are joined with CR LF and STR1 with commas",
       {{true, "2024.03.07", "양", "A", "가나"}, {true, "2024.03.07", "양", "B", "가나"}},
       2024,
       "2024.03.07",
       "(A)가나\r\n(B)가나",
       "(A)가나,(B)가나"},
      {"a lunar 12.20 lands on its solar date in the next year's table",
       {{true, "2024.12.20", "음", "제사", "가나"}},
       2025,
       "2025.01.19",
       "(제사)가나",
       "(제사)가나"},
  };
  for (const Case& c : cases) {
    for (const Step& s : c.steps)
      xUpdateScheduleLine(root(), s.add, s.date, QString::fromUtf8(s.mark), QString::fromUtf8(s.name), QString(),
                          QString::fromUtf8(s.content));
    const QMap<QString, QString> got = planner(c.year);
    const QString day = QString::fromLatin1(c.day);
    // A missing day would read from the map as an empty text, so absence is asked for with
    // contains, and the field checks are skipped.
    if (!c.memo) {
      EXPECT_FALSE(got.contains(day)) << c.what;
      continue;
    }
    EXPECT_EQ(got.value(day), QString::fromUtf8(c.memo)) << c.what;
    EXPECT_EQ(plannerField(c.year, day, "STR1"), QString::fromUtf8(c.str1)) << c.what;
  }
  EXPECT_FALSE(planner(2024).contains("2024.12.20")) << "no row under the lunar date itself";
}

TEST_F(KVDaysLogic, OneTimeLunarDateOfDecemberGoesToNextYearsTableOnly) {
  ASSERT_TRUE(writer->Save({"2024.12.20", "음", "제사", "", false}, true));
  EXPECT_EQ(planner(2025), (QMap<QString, QString>{{"2025.01.19", "(제사)가나"}}));
  // An empty map means either no table for 2024 or a table without rows; both are right here,
  // since lunar 2024.12.20 is solar 2025.01.19.
  EXPECT_TRUE(planner(2024).isEmpty());
}

TEST_F(KVDaysLogic, DatesWithoutASolarDateWriteNoPlannerLineButAreSaved) {
  // An impossible lunar date, and a blank one, are saved as typed; neither
  // writes a line, and no year table 0000 appears.
  ASSERT_TRUE(writer->Save({"2024.13.40", "음", "오류", "", true}, true));
  ASSERT_TRUE(writer->Save({"", "음", "빈날짜", "", true}, true));
  // The solar date of such an event is stored as 0000.00.00, and its year would name the table of
  // year 0.
  EXPECT_FALSE(yearTableExists(0));
  EXPECT_TRUE(planner(2024).isEmpty());
  EXPECT_TRUE(planner(2025).isEmpty());
  QStringList dates;
  for (tables.kvms.table().goTop(); !tables.kvms.table().eof(); tables.kvms.table().skip(1))
    dates << tables.kvms.fieldText("KVMS02") + "|" + tables.kvms.fieldText("KVDM05");
  // Sorted so that the check does not depend on row order. The blank date comes last because "|"
  // sorts after digits.
  dates.sort();
  EXPECT_EQ(dates, (QStringList{"2024.13.40|0000.00.00", "|0000.00.00"}));
}

TEST_F(KVDaysLogic, TextTheCodePageCannotHoldIsRefusedAndNothingWritten) {
  EXPECT_FALSE(writer->Save({"2024.07.01", "양", "생일😀", "", true}, true));
  EXPECT_EQ(writer->message(), TxEdit::refusedTextMessage(QStringLiteral("😀")));
  EXPECT_TRUE(messages.texts.isEmpty()) << "the writer shows nothing";
  // The refusal leaves no half-done save: neither the anniversary row nor a planner line is there.
  EXPECT_EQ(xVisibleCountInOrder(tables.kvms), 0u);
  EXPECT_TRUE(planner(2024).isEmpty());
}

TEST_F(KVDaysLogic, ThisYearsDatesOfLunarEventsAndAges) {
  struct Case {
    const char* date;
    const char* mark;
    int year;
    const char* solar;
    const char* lunar;
  };
  const Case cases[] = {
      {"1990.07.15", "양", 2024, "2024.07.15", "2024.06.10"},
      // This year's lunar 12.20 falls in 2025, so last year's is used.
      {"1970.12.20", "음", 2024, "2024.01.30", "2023.12.20"},
      {"1970.03.01", "음", 2024, "2024.04.09", "2024.03.01"},
  };
  for (const Case& c : cases) {
    // The event's own year plays no part in the result, only its month and day. A solar event
    // keeps them and has its lunar date looked up; a lunar one is converted, and the lunar year is
    // chosen so that the solar day falls in the year asked for.
    const TKVDaysDates d = xAnniversaryDates(c.date, QString::fromUtf8(c.mark), c.year);
    EXPECT_EQ(d.solar, c.solar) << c.date;
    EXPECT_EQ(d.lunar, c.lunar) << c.date;
  }
  EXPECT_EQ(xAnniversaryAge("1990.07.15", 2024), " 35");
  // 2015 - 1980 + 1 = 36, again with a blank in front.
  EXPECT_EQ(xAnniversaryAge("1980.01.01", 2015), " 36");
}

TEST(KVSaupLogic, SearchTextDropsBlanksAndHyphens) {
  // The four parts are joined by three commas, so an empty last part leaves a comma at the end.
  EXPECT_EQ(xBizSearchText("111-22-33333", "대 표", "상-호", ""), "1112233333,대표,상호,");
  // Cut at 54 bytes, never inside a character.
  const QString longName = QString(30, QChar(0xAC00));
  // "1,," takes 3 bytes and each syllable 2. Of the 30 syllables 25 fit, 3 + 50 = 53; one more
  // would make 55, past the limit of 54.
  EXPECT_EQ(xCP949Length(xBizSearchText("1", "", longName, "")), 53);
}

TEST(KVSaupLogic, CustomerAndCompanyOfOneNumberKeepTheirOwnRows) {
  ctest::Tables tables;
  xDataSet ejdoc;
  OpenEJDOC(root(), ejdoc, false);
  TKVSaupTexts m{{"EJDOC03", "가게"}, {"EJDOC12", "111-22-33333"}};
  TKVSaupTexts c{{"EJDOC03", "회사"}, {"EJDOC12", "222-33-44444"}};
  ASSERT_TRUE(xSaveBizRecord(ejdoc, no(7), "M", m));
  ASSERT_TRUE(xSaveBizRecord(ejdoc, no(7), "C", c));
  m["EJDOC03"] = "가게2";
  // The second save under the same number and kind rewrites the row, which is why two rows are
  // counted below and not three.
  ASSERT_TRUE(xSaveBizRecord(ejdoc, no(7), "M", m));
  TKVSaupTexts readM, readC;
  ASSERT_TRUE(xReadBizRecord(ejdoc, no(7), "M", readM));
  ASSERT_TRUE(xReadBizRecord(ejdoc, no(7), "C", readC));
  EXPECT_EQ(readM.value("EJDOC03"), "가게2");
  EXPECT_EQ(readC.value("EJDOC03"), "회사");
  EXPECT_EQ(ctest::countRows(ejdoc, "EJDOC01", no(7)), 2);
  TKVSaupTexts none;
  EXPECT_FALSE(xReadBizRecord(ejdoc, no(8), "M", none));
}

TEST(KVTelLogic, OlderLogFirstAtMost3000AndOnlyTheOwnersKind) {
  ctest::Tables tables;
  const QString r = root();
  ctest::ensureTables({"KVCID", "KVCIDT"});
  xDataSet cid, cidt;
  OpenKVCID(r, cid, false);
  OpenKVCIDT(r, cidt, false);
  // Days run from 1 to 28, so each date is valid in any month. After 336 rows the dates start
  // again at 2023.01.01, so rows are not appended in date order and the loader has to sort them.
  // The name follows the kind, which lets a row of the wrong kind be told by its name.
  auto add = [](xDataSet& ds, int i, const QString& mode, const QString& number) {
    ftest::appendRow(ds, {{"CIDDATE", QStringLiteral("2023.%1.%2")
                                          .arg(1 + i / 28 % 12, 2, 10, QLatin1Char('0'))
                                          .arg(1 + i % 28, 2, 10, QLatin1Char('0'))},
                          {"CIDTIME", QStringLiteral("%1:00").arg(i % 24, 2, 10, QLatin1Char('0'))},
                          {"CIDTELE", QStringLiteral("010-0000-%1").arg(i, 4, 10, QLatin1Char('0'))},
                          {"CIDSERI", number},
                          {"CIDMODE", mode},
                          {"CIDNAME", mode == "P" ? "가나" : "회사"},
                          {"CIDBUFF", i % 2 ? "B" : ""}});
  };
  // 2000 older calls and 1500 current ones make 3500, over the limit of 3000: the whole older log
  // fits and 1000 of the current one.
  for (int i = 0; i < 2000; ++i) add(cid, i, "P", no(7));
  for (int i = 0; i < 1500; ++i) add(cidt, i, "P", no(7));
  // Odd rows go to one log and even rows to the other, 150 each, so the 300 expected below need
  // both logs.
  for (int i = 0; i < 300; ++i) add(i % 2 ? cid : cidt, i, "C", no(7));
  add(cidt, 1, "P", no(17));
  cid.close();
  cidt.close();

  const QList<TKVTelCall> calls = xLoadCustomerCalls(r, no(7), "P");
  ASSERT_EQ(calls.size(), 3000);
  for (const TKVTelCall& c : calls) ASSERT_EQ(c.name, "가나");
  // The older log first (in date order), then the current one.
  EXPECT_EQ(calls.first().when, "2023.01.01 00:00");
  EXPECT_TRUE(calls[1999].when >= calls[1998].when);
  // Index 2000 is the first call of the current log. Its date starts over at the beginning of the
  // year, so the logs follow one another and are not merged by date.
  EXPECT_EQ(calls[2000].when, "2023.01.01 00:00");
  EXPECT_EQ(xLoadCustomerCalls(r, no(7), "C").size(), 300);
  EXPECT_EQ(xLoadCustomerCalls(r, "7", "C").size(), 300) << "a trimmed number is the same customer";
  EXPECT_EQ(xLoadCustomerCalls(r, no(8), "P").size(), 0);
}
