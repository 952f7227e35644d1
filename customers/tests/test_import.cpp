// The customer import from an .XLS sheet of the standard layout (fixture
// made by LibreOffice, see fixtures/make_fixtures.sh).
#include <QSet>

#include "CustomersTestSupport.h"
#include "testsupport/TestHome.h"
#include "excel/xXlsReader.h"
#include "text/xClock.h"
#include "master/uDQMimport.h"

using ctest::addCustomer;
using ctest::no;

namespace {

TxXlsRows sheet() {
  TxXlsReader reader;
  TxXlsRows rows;
  EXPECT_TRUE(reader.Read(QStringLiteral(CUSTOMERS_FIXTURES) + "/customers.xls", rows)) << reader.Error().toStdString();
  return rows;
}

// Runs the data rows of the sheet through the importer; the answers.
QStringList importAll(TDQMimport& imp, const QString& mode) {
  QStringList answers;
  const TxXlsRows rows = sheet();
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
  EXPECT_EQ(importAll(imp, "skip"), (QStringList{"N", "N", "N", "E", "E"}));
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
  // Rows without a number get the next numbers, each its own creation key.
  EXPECT_EQ(field(8, "KVM01"), "이둘");
  EXPECT_EQ(field(9, "KVM01"), "박셋");
  QSet<QString> keys;
  for (int n : {7, 8, 9}) {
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
  EXPECT_EQ(imp.ImportRow("skip", rows[1]), "N");
  EXPECT_EQ(imp.ImportRow("skip", rows[1]), "D");
  QStringList changed = rows[1];
  changed[1] = "김하나바뀜";
  EXPECT_EQ(imp.ImportRow("over", changed), "N");
  EXPECT_EQ(field(7, "KVM01"), "김하나바뀜");
  EXPECT_EQ(ctest::countRows(t.dqm, "KVM05", no(7)), 1);
  // Both cells blank: "E".
  EXPECT_EQ(imp.ImportRow("skip", QStringList{"", "", "x"}), "E");
}
