// The customer import from an .XLS sheet of the standard layout (fixture
// made by LibreOffice, see fixtures/make_fixtures.py).
#include <QSet>

#include "CustomersTestSupport.h"
#include "testsupport/TestHome.h"
#include "excel/xXlsReader.h"
#include "text/xClock.h"
#include "master/uDQMimport.h"
#include "excel/uExcel2DBF.h"
#include "excel/xXlsWriter.h"

#include <QMap>
#include <algorithm>
#include "testsupport/TestPaths.h"

using ctest::addCustomer;
using ctest::no;

namespace {

TxXlsRows sheet() {
  TxXlsReader reader;
  TxXlsRows rows;
  EXPECT_TRUE(reader.Read(QString(CUSTOMERS_FIXTURES) + "/customers.xls", rows)) << reader.Error().toStdString();
  return rows;
}

// Runs the data rows of the sheet through the importer; the answers.
QStringList importAll(TDQMimport& imp, const QString& mode) {
  QStringList answers;
  const TxXlsRows rows = sheet();
  imp.BeginSheet(rows.mid(1));
  for (int i = 1; i < rows.size(); ++i) answers << imp.ImportRow(mode, rows[i]);
  return answers;
}

class ImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    addCustomer(t.dqm, 3, {{"KVM01", "기존"}});
    t.dqm.setOrderByName("KVM05");
    imp.Table = &t.dqm;
  }
  QString field(int n, const char* f) {
    if (!t.dqm.seek(no(n))) return QStringLiteral("<none>");
    return t.dqm.fieldText(QString::fromLatin1(f));
  }

  ctest::Tables t;
  TDQMimport imp;
  ftest::RecordingMessages messages;
};

}  // namespace

TEST_F(ImportTest, SheetRowsBecomeCustomers) {
  EXPECT_EQ(importAll(imp, "skip"), (QStringList{"N", "N", "N", "R", "R"}));
  // Telephone and mobile change places; dates; amounts.
  EXPECT_EQ(field(7, "KVM12"), "010-1234-5678");
  EXPECT_EQ(field(7, "KVM34"), "02  -123-4567");
  EXPECT_EQ(field(7, "DQM17"), "2024-01-05") << "the joining date as written";
  EXPECT_EQ(field(7, "DQM01"), "2024.01.05");
  EXPECT_EQ(field(7, "DQM03").trimmed(), "1234000");
  EXPECT_EQ(field(7, "DQM18").trimmed(), "3000");
  EXPECT_EQ(field(7, "DQM02").trimmed(), "12");
  EXPECT_EQ(field(7, "KVM01"), "김 하나");
  EXPECT_EQ(field(7, "KVM65"), "김하나단골021234567,0311112222,,,01012345678,서울중구세종대로12층");
  // Rows without a number get the next numbers, each its own creation key,
  // past 8, which the sheet's emoji row claims (refused now, it may come
  // back mended).
  EXPECT_EQ(field(8, "KVM01"), "<none>");
  EXPECT_EQ(field(9, "KVM01"), "이둘");
  EXPECT_EQ(field(10, "KVM01"), "박셋");
  QSet<QString> keys;
  for (int n : {7, 9, 10}) {
    const QString key = field(n, "KVM00");
    EXPECT_FALSE(key.trimmed().isEmpty()) << n;
    keys.insert(key);
  }
  EXPECT_EQ(keys.size(), 3);
  // The "../x" row and the emoji row are named in one message.
  ASSERT_EQ(imp.Refused.size(), 2);
  EXPECT_TRUE(imp.RefusedMessage().contains("../x"));
  EXPECT_TRUE(imp.RefusedMessage().contains("😀"));
  EXPECT_EQ(ctest::countRows(t.dqm, "KVM01", "나쁜번호"), 0);
}

TEST_F(ImportTest, SkipTwiceCountsTheSecondAsDuplicate) {
  const TxXlsRows rows = sheet();
  ASSERT_GE(rows.size(), 2);
  // Each call as a sheet of its own.
  imp.BeginSheet({rows[1]});
  EXPECT_EQ(imp.ImportRow("skip", rows[1]), "N");
  imp.BeginSheet({rows[1]});
  EXPECT_EQ(imp.ImportRow("skip", rows[1]), "D");
  QStringList changed = rows[1];
  changed[1] = "김하나바뀜";
  imp.BeginSheet({changed});
  EXPECT_EQ(imp.ImportRow("over", changed), "U");
  EXPECT_EQ(field(7, "KVM01"), "김하나바뀜");
  EXPECT_EQ(ctest::countRows(t.dqm, "KVM05", no(7)), 1);
  // Both cells blank: "E".
  EXPECT_EQ(imp.ImportRow("skip", QStringList{"", "", "x"}), "E");
}

// Whole sheets through the import screen: rows without a number next to
// rows that claim numbers, in every mode; the table and the closing message.
TEST(ImportSheets, BlankNumbersNeverTakeANumberTheSheetClaims) {
  struct Row {
    const char* number;
    const char* name;
  };
  struct Case {
    const char* mode;
    int existing;  // customers 1..n before
    std::vector<Row> sheet;
    std::vector<Row> want;  // the sheet's customers afterwards
    int rows, blank, skipped, refused, replaced;
  };
  const Case cases[] = {
      {"over", 5, {{"", "무번호손님"}, {"6", "육번손님"}}, {{"6", "육번손님"}, {"7", "무번호손님"}}, 2, 0, 0, 0, 0},
      {"skip", 9, {{"", "무번호손님"}, {"10", "열번손님"}}, {{"10", "열번손님"}, {"11", "무번호손님"}}, 2, 0, 0, 0, 0},
      {"init",
       5,
       {{"", "가"}, {"2", "이"}, {"", "나"}, {"1", "일"}},
       {{"1", "일"}, {"2", "이"}, {"3", "가"}, {"4", "나"}},
       4,
       0,
       0,
       0,
       0},
      // A number twice in one sheet: the first row stays, the second is refused.
      {"over", 2, {{"2", "바뀜"}, {"9", "구"}, {"9", "또구"}}, {{"2", "바뀜"}, {"9", "구"}}, 3, 0, 0, 1, 1},
      {"skip", 2, {{"2", "바뀜"}, {"", "새"}}, {{"3", "새"}}, 2, 0, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode + std::string(" ") + c.sheet.front().name);
    QFile::remove(xServerPath() + "/DQM.DBF");
    QFile::remove(xServerPath() + "/DQM.NSX");
    ctest::Tables t;
    for (int n = 1; n <= c.existing; ++n) addCustomer(t.dqm, n, {{"KVM01", QStringLiteral("기존%1").arg(n)}});
    TxXlsRows rows{{"번호", "이름"}};
    for (const Row& r : c.sheet) rows.push_back({QString::fromUtf8(r.number), QString::fromUtf8(r.name)});
    const QString path = QString::fromStdString(odtest::home()) + "/SHEET.XLS";
    ASSERT_TRUE(TxXlsWriter().Write(path, rows));
    ftest::RecordingMessages messages;
    {
      TDQMimport imp;
      imp.Table = &t.dqm;
      ftest::ExcelImportDriver drive(path, c.mode);
      imp.Execute();
    }
    // Every customer once, under one number and one creation key.
    QMap<QString, QString> byNumber;
    QSet<QString> keys;
    int live = 0;
    t.dqm.setOrder(0);
    for (t.dqm.table().goTop(); !t.dqm.table().eof(); t.dqm.table().skip(1)) {
      if (t.dqm.table().deleted()) continue;
      ++live;
      const QString n = t.dqm.fieldText("KVM05").trimmed();
      EXPECT_FALSE(byNumber.contains(n)) << n.toStdString();
      byNumber[n] = t.dqm.fieldText("KVM01");
      keys << t.dqm.fieldText("KVM00");
    }
    EXPECT_EQ(keys.size(), live) << "no two customers share a creation key";
    for (const Row& w : c.want) EXPECT_EQ(byNumber.value(w.number), QString::fromUtf8(w.name)) << w.number;
    const int kept = std::string(c.mode) == "init" ? 0 : c.existing;
    for (int n = 1; n <= kept; ++n) {
      const bool overwritten =
          std::any_of(c.want.begin(), c.want.end(), [&](const Row& w) { return QString::number(n) == w.number; });
      if (!overwritten) {
        EXPECT_EQ(byNumber.value(QString::number(n)), QStringLiteral("기존%1").arg(n));
      }
    }
    const int added = int(c.want.size()) - c.replaced;
    EXPECT_EQ(live, kept + added);
    ASSERT_FALSE(messages.messages.isEmpty());
    // The summary, then the message naming the refused rows when any.
    const QString summary = messages.messages.value(messages.messages.size() - 1 - (c.refused > 0));
    EXPECT_EQ(summary, xExcelImportSummary(c.rows, c.blank, c.skipped, c.refused, c.replaced));
    EXPECT_TRUE(summary.contains(QStringLiteral("정상적으로 %1개").arg(int(c.want.size())))) << summary.toStdString();
  }
}
