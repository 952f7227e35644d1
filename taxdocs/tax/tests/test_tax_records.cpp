// The record rules of the tax documents and the settings loader.
#include <gtest/gtest.h>

#include "TaxTestSupport.h"
#include "testsupport/TestHome.h"
#include "text/xCodePage.h"
#include "settings/xIniFile.h"
#include "tables/xUniqueKeys.h"
#include "tax/uKVTaxRecords.h"

namespace {

// Checks how tax records form their line keys, supply amounts, search text and document numbers,
// and what the settings loader returns for an absent or hand-written ini file. The record tests
// call the functions directly or fill a table through the TaxTables fixture. The settings tests go
// the other way round: the helper here puts the [SGS] header in front of a body, stores it in
// CP949, and LoadTaxSettings reads it back for the flag and rate readers. The file has to be
// written before the load.
void taxRecordsWriteSettings(const QByteArray& body) {
  ftest::writeFile(xTaxTypeIniPath(), xToCP949(QString::fromUtf8("[SGS]\r\n" + body)));
}

}  // namespace

// A line number becomes one character: 1 to 9 stay digits, 10 becomes A and 20 becomes K. Outside
// that range the key is empty and the line is 0.
TEST(TaxRecords, LineKeysRunFromOneToK) {
  QString all;
  for (int n = 1; n <= kTaxLines; ++n) {
    all += xTaxLineKey(n);
    EXPECT_EQ(xTaxLineOfKey(xTaxLineKey(n)), n);
  }
  // Nine digits and eleven letters make twenty lines, so a changed kTaxLines fails here as well as
  // a changed order.
  EXPECT_EQ(all, "123456789ABCDEFGHIJK");
  EXPECT_EQ(xTaxLineKey(20), "K");
  EXPECT_EQ(xTaxLineKey(0), "");
  EXPECT_EQ(xTaxLineKey(21), "");
  // Reading a key accepts lower case, although writing one gives upper case.
  EXPECT_EQ(xTaxLineOfKey("k"), 20);
  EXPECT_EQ(xTaxLineOfKey("L"), 0);
  EXPECT_EQ(xTaxLineOfKey("0"), 0);
  EXPECT_EQ(xTaxLineOfKey(""), 0);
}

// With "Y" the third amount is contained in the second and is taken off: 11000 - 1000 = 10000.
// With "N" the second amount is returned whole.
TEST(TaxRecords, SupplyPartOfALine) {
  EXPECT_EQ(xTaxLineSupply("Y", 11000, 1000), 10000);
  EXPECT_EQ(xTaxLineSupply("N", 11000, 1100), 11000);
  EXPECT_EQ(xTaxLineSupply("Y", -11000, -1000), -10000);
  // Amounts beyond 32 bits must survive the subtraction.
  EXPECT_EQ(xTaxLineSupply("Y", 42800000000LL, 3890909091LL), 38909090909LL);
}

// Dashes and blanks are dropped from the parts, while both commas stay even when a part is empty.
TEST(TaxRecords, SearchText) {
  EXPECT_EQ(xTaxSearchText("1000-00001", "123-45-67891", "좋은 회사(주)"), "100000001,1234567891,좋은회사(주)");
  EXPECT_EQ(xTaxSearchText("15", "", ""), "15,,");
  // Cut to 48 bytes between characters: 21 bytes lead, then two-byte
  // syllables: 13 fit with one byte to spare, which a Latin letter takes.
  const QString name = QString(20, QChar(0xAC00));
  EXPECT_EQ(xTaxSearchText("1000-00001", "123-45-67891", name), "100000001,1234567891," + QString(13, QChar(0xAC00)));
  EXPECT_EQ(xTaxSearchText("1000-00001", "123-45-67891", "A" + name),
            "100000001,1234567891,A" + QString(13, QChar(0xAC00)));
}

TEST(TaxRecords, NumbersDifferingByTrailingBlanksAreOne) {
  EXPECT_EQ(xTaxNumberKey("15"), xTaxNumberKey("15        "));
  EXPECT_EQ(xTaxNumberKey("15").size(), 10);
  taxtest::TaxTables t;
  taxtest::addDocument(t.head, "15", "2024.03.01", "1", "", "");
  EXPECT_TRUE(xLiveKeyExists(t.head, "KVTAX01", xTaxNumberKey("15   ")));
  // The padded keys differ at the third character, a blank against 0, so 15 does not match 150.
  EXPECT_FALSE(xLiveKeyExists(t.head, "KVTAX01", xTaxNumberKey("150")));
}

// The highest number in text order is counted up. "9" sorts after "1000-00007", so the next is
// "10"; text without digits gets a 1 appended; 1000-99999 would grow to eleven characters and
// gives an empty result.
TEST(TaxRecords, NextDocumentNumber) {
  struct Case {
    const char* name;
    std::vector<std::pair<QString, bool>> rows;  // number, deleted
    QString want;
  };
  const Case cases[] = {
      {"empty table", {}, "1000-00001"},
      {"after the highest", {{"1000-00001", false}, {"1000-00099", false}}, "1000-00100"},
      {"text order", {{"9", false}, {"1000-00007", false}}, "10"},
      {"a deleted last row still counts", {{"1000-00001", false}, {"1000-00005", true}}, "1000-00006"},
      {"stored ABC", {{"ABC", false}}, "ABC1"},
      {"too long", {{"1000-99999", false}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Table and index are both removed, so a case sees just its own rows.
    QFile::remove(xServerPath() + "/KVTAX.DBF");
    QFile::remove(xServerPath() + "/KVTAX.NSX");
    taxtest::TaxTables t;
    for (const auto& [number, deleted] : c.rows)
      taxtest::addDocument(t.head, number, "2024.03.01", "1", "", "", deleted);
    t.head.setOrderByName("KVTAX05");
    EXPECT_EQ(NextDocumentNumber(t.head), c.want);
    EXPECT_EQ(t.head.orderName(), "KVTAX05");  // the caller's order stays
  }
  EXPECT_TRUE(kTaxNumberTooLong().contains("10자리를 넘습니다"));
}

TEST(TaxSettings, DefaultsWithoutTheFile) {
  ASSERT_FALSE(QFileInfo::exists(xTaxTypeIniPath()));
  // Removed first, so that the load has to create the folder again.
  QDir(xLogFolder()).removeRecursively();
  const TSGSet s = LoadTaxSettings();
  EXPECT_TRUE(QFileInfo(xLogFolder()).isDir());  // made when missing
  // Every key takes its default, each under its own name.
  QStringList keys;
  for (const TTaxSettingKey& k : xTaxSettingKeys()) {
    EXPECT_EQ(s.value(k.key), QString::fromUtf8(k.def)) << k.key;
    // Upper case makes two keys that differ only in case count as duplicates, as they would in the
    // ini file.
    keys << QString::fromLatin1(k.key).toUpper();
  }
  keys.removeDuplicates();
  EXPECT_EQ(keys.size(), static_cast<int>(xTaxSettingKeys().size()));
  // The defaults a fresh install prints with: the sample supplier, no
  // telephone, every contact line shown.
  EXPECT_EQ(s.value("SGS_FRNO"), "000-00-00000");
  EXPECT_EQ(s.value("SGS_FRNAME"), "(대표자명)");
  EXPECT_EQ(s.value("SGS_FRADDR1"), "(사업장 주소)");
  EXPECT_EQ(s.value("SGS_FRTEL1"), "010-");
  for (const char* shown : {"SGS_FRCONTACT", "SGS_FRMOBILE", "SGS_FREMAIL"}) EXPECT_TRUE(xTaxFlagOn(s, shown)) << shown;
  // Positions this subsystem leaves blank, and the second telephone.
  for (int m : {16, 32, 35, 36, 37, 38, 39, 40, 41, 42, 47, 48, 49}) EXPECT_EQ(s[m], "") << m;
  int filled = 0;
  for (int m = 1; m <= TSGSet::kMembers; ++m) filled += s[m].isEmpty() ? 0 : 1;
  // The exact count notices a default that goes missing or turns up in a member meant to be blank.
  EXPECT_EQ(filled, 36);
  EXPECT_TRUE(xTaxVatOn(s));
  EXPECT_EQ(xTaxVatRate(s), 10);
  EXPECT_TRUE(xTaxFlagOn(s, "SGS_DETOK"));
  EXPECT_TRUE(xTaxFlagOn(s, "SGS_SLINEOK"));
}

// The VAT reader treats "y" and a blank as on and "N" as off, while the other flag needs a capital
// "Y". A missing key takes its default, but an unreadable rate becomes 0 and not the default 10.
TEST(TaxSettings, StoredValuesAndTheTwoFlagReaders) {
  struct Case {
    const char* name;
    QByteArray body;
    bool vatOn;
    bool detailsOn;
    int rate;
  };
  const Case cases[] = {
      {"lower-case y", "SGS_DETOK=y\r\nSGS_BUGAOK=y\r\n", true, false, 10},
      {"blank keeps VAT on", "SGS_BUGAOK=\r\nSGS_DETOK=Y\r\n", true, true, 10},
      {"N switches VAT off", "SGS_BUGAOK=N\r\n", false, true, 10},
      {"rate not a number", "SGS_BUGAPER=abc\r\n", true, true, 0},
      {"rate leniently read", "sgs_bugaper=7%\r\n", true, true, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    taxRecordsWriteSettings(c.body);
    const TSGSet s = LoadTaxSettings();
    EXPECT_EQ(xTaxVatOn(s), c.vatOn);
    EXPECT_EQ(xTaxFlagOn(s, "SGS_DETOK"), c.detailsOn);
    EXPECT_EQ(xTaxVatRate(s), c.rate);
  }
}

TEST(TaxSettings, KeysInAnotherCaseAndValuesAsStored) {
  taxRecordsWriteSettings("sgs_gtrmok=Y\r\nSGS_SFORM=x\r\nSGS_FRTEL2=02-123\r\nSgs_FrComp=우리 가게 \r\n");
  const TSGSet s = LoadTaxSettings();
  EXPECT_TRUE(xTaxFlagOn(s, "SGS_GTrmOK"));
  EXPECT_EQ(s.value("SGS_SFORM"), "x");
  EXPECT_EQ(xStrToInt(s.value("SGS_SFORM")), 0);
  EXPECT_EQ(s.value("SGS_FRCOMP"), "우리 가게");  // profile values are trimmed
  // The second telephone is in the file but has no member of its own, so its text must not turn up
  // under another one.
  for (int m = 1; m <= TSGSet::kMembers; ++m) EXPECT_NE(s[m], "02-123") << m;
}
