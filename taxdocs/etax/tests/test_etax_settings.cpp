// LOG/KVETAX.INI [ETAX]: defaults, the trims, saving in place, the owner-only
// file, and the addresses taken from it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <sys/stat.h>

#include "foundation/tests/FoundationTestSupport.h"
#include "etax/ETaxSettings.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "text/xCodePage.h"

namespace {

// Checks how the e-tax settings travel between the [ETAX] section of an INI file and an
// ETaxSettings value. The tests write raw bytes under xServerPath(), call Load, and compare fields
// or the addresses derived from them. The save tests then read the bytes back, since layout,
// encoding and file mode matter as much as the values. The address test skips the file and sets
// the fields directly.
QString etaxSettingsQ(const char* s) { return QString::fromUtf8(s); }


}  // namespace

TEST(ETaxSettings, WithoutTheSectionEveryKeyTakesItsDefault) {
  // The NO under [OTHER] must not leak in: a lookup that ignored sections would return it instead
  // of the default.
  ftest::writeFile(xServerPath() + "/LOG/KVETAX.INI", "[OTHER]\r\nNO=999-99-99999\r\n");
  const ETaxSettings s = ETaxSettings::Load();
  EXPECT_EQ(ETaxSettings::Path(), xServerPath() + "/LOG/KVETAX.INI");
  const std::vector<std::pair<QString, QString>> expected = {
      {s.MODE, "NO"},
      {s.NO, "0000000000"},
      {s.COMP, etaxSettingsQ("회사명")},
      {s.NAME, etaxSettingsQ("대표자명")},
      {s.POST, "000-000"},
      {s.ADDR1, etaxSettingsQ("행정주소")},
      {s.ADDR2, etaxSettingsQ("상세주소")},
      {s.UP, etaxSettingsQ("업태")},
      {s.JONG, etaxSettingsQ("종목")},
      {s.CONTACT, etaxSettingsQ("담당자명")},
      {s.JUMIN, "000000-0000000"},
      {s.TEL1, etaxSettingsQ("대표전화1")},
      {s.TEL2, etaxSettingsQ("대표전화2")},
      {s.MOBILE, etaxSettingsQ("휴대폰")},
      {s.EMAIL, etaxSettingsQ("이메일주소")},
      {s.ID, "ABCD"},
      {s.PW, "8069"},
      {s.FILE, "N"},
      {s.ETC1, "N"},
      {s.ETC2, "N"},
      {s.HOST, ""},
      {s.NS, ""},
      {s.FTPHOST, ""},
      {s.CERTKEY, "3B0E8A1C-62D4-4E97-A0C5-D81F3392B6EA"},
  };
  // The index printed on failure is the position in the list above, counted from 0.
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(expected[i].first, expected[i].second) << i;
  EXPECT_FALSE(s.member());
  // The default HOST is empty, and that must give no address at all rather than a bare "/TI.asmx".
  EXPECT_TRUE(s.endpoint().isEmpty());
}

// File name, section and one key are in lower case here, so Load has to match them without regard
// to case. NO loses blanks and hyphens, " 123-45-67890 " becoming "1234567890", while JUMIN keeps
// its hyphen.
TEST(ETaxSettings, StoredValuesAreReadWithHyphensOffTheNumber) {
  ftest::writeFile(
      xServerPath() + "/LOG/kvetax.ini",
      xToCP949(etaxSettingsQ("[etax]\r\nmode=OK\r\nNO= 123-45-67890 \r\nCOMP=(주)똠양\r\nJUMIN=800101-1234567\r\n"
                             "FILE=Y\r\nETC1=y\r\nHOST=http://127.0.0.1:8080/\r\nCERTKEY=KEY-2\r\n")));
  const ETaxSettings s = ETaxSettings::Load();
  EXPECT_TRUE(s.member());
  EXPECT_EQ(s.NO, "1234567890");
  EXPECT_EQ(s.COMP, etaxSettingsQ("(주)똠양"));
  EXPECT_EQ(s.JUMIN, "800101-1234567");
  EXPECT_TRUE(s.attachStatement());
  EXPECT_FALSE(s.remarkEtc1());  // only "Y" is on
  EXPECT_EQ(s.CERTKEY, "KEY-2");
  // The slash that ends HOST is not doubled in the endpoint, and the namespace drops the port:
  // ":8080" is in the first address and not in the second.
  EXPECT_EQ(s.endpoint(), "http://127.0.0.1:8080/TI.asmx");
  EXPECT_EQ(s.namespaceUri(), "http://127.0.0.1/");
}

TEST(ETaxSettings, AddressesOfTheService) {
  struct Case {
    const char* host;
    const char* ns;
    const char* ftp;
    const char* endpoint;
    const char* namespaceUri;
    const char* ftpAddress;
  };
  // Row two derives the namespace from HOST and adds port 9030 to the FTP host. Row three shows
  // that a given NS and a given FTP port win. Row four strips the scheme and the final slash
  // before the port is added.
  for (const Case& c : std::vector<Case>{
           {"", "", "", "", "", ""},
           {"https://ws.example.com", "", "ftp.example.com", "https://ws.example.com/TI.asmx",
            "https://ws.example.com/", "ftp://ftp.example.com:9030"},
           {"http://ws.example.com:8000", "http://ns.example.com/", "ftp.example.com:21",
            "http://ws.example.com:8000/TI.asmx", "http://ns.example.com/", "ftp://ftp.example.com:21"},
           {"", "", "ftp://10.0.0.1/", "", "", "ftp://10.0.0.1:9030"},
       }) {
    SCOPED_TRACE(c.host);
    ETaxSettings s;
    s.HOST = c.host;
    s.NS = c.ns;
    s.FTPHOST = c.ftp;
    EXPECT_EQ(s.endpoint(), c.endpoint);
    EXPECT_EQ(s.namespaceUri(), c.namespaceUri);
    EXPECT_EQ(s.ftpAddress(), c.ftpAddress);
  }
}

// A save rewrites its keys in place and in order, keeps every other byte,
// and leaves the file readable by its owner alone.
TEST(ETaxSettings, SaveKeepsOtherBytesAndIsOwnerOnly) {
  const QString path = xServerPath() + "/LOG/KVETAX.INI";
  // ID stands after a key the program does not know and before another section, so rewriting in
  // place, appending and leaving strangers alone can be told apart. The mode starts at 0644, so
  // 0600 can only come from the save.
  ftest::writeFile(path,
                   "; shop notes\r\n[ETAX]\r\nHOST=http://10.0.0.9\r\nEXTRA=keep me\r\nID=old\r\n[NEXT]\r\nA=1\r\n");
  ::chmod(path.toLocal8Bit().constData(), 0644);

  ETaxSettings s = ETaxSettings::Load();
  s.ID = QStringLiteral("shop1");
  s.PW = QStringLiteral("s3cret");
  s.COMP = etaxSettingsQ("(주)한빛상사");
  ASSERT_TRUE(s.Save(false));

  struct stat st {};
  ASSERT_EQ(::stat(path.toLocal8Bit().constData(), &st), 0);
  // The mask drops the file type bits that st_mode also carries.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  const QByteArray bytes = ftest::readFile(path);
  EXPECT_TRUE(bytes.startsWith("; shop notes\r\n[ETAX]\r\nHOST=http://10.0.0.9\r\nEXTRA=keep me\r\nID=shop1\r\n"));
  EXPECT_TRUE(bytes.contains("\r\n[NEXT]\r\nA=1\r\n"));
  const xIniFile ini(path);
  // Save(false) stores the account without writing MODE; Save(true) below is what turns member()
  // on.
  EXPECT_FALSE(ini.contains("ETAX", "MODE"));  // not a member yet
  EXPECT_EQ(ini.value("ETAX", "COMP", ""), etaxSettingsQ("(주)한빛상사"));
  // The keys it added follow in the window's order.
  const QStringList keys = ini.keys("ETAX");
  const QStringList added = {"NO",   "COMP", "NAME",    "POST",  "ADDR1",  "ADDR2", "UP", "JONG",
                             "TEL1", "TEL2", "CONTACT", "JUMIN", "MOBILE", "EMAIL", "PW"};
  // The first three keys, HOST, EXTRA and ID, were in the file already, so the added ones start at
  // index 3.
  EXPECT_EQ(keys.mid(3), added);
  EXPECT_EQ(ETaxSettings::Load().PW, "s3cret");

  ASSERT_TRUE(s.Save(true));
  EXPECT_TRUE(ETaxSettings::Load().member());

  s.FILE = "Y";
  s.ETC2 = "Y";
  ASSERT_TRUE(s.SaveOptions());
  const ETaxSettings again = ETaxSettings::Load();
  EXPECT_TRUE(again.attachStatement());
  EXPECT_TRUE(again.remarkEtc2());
  // EXTRA has now come through Save(false), Save(true) and SaveOptions.
  EXPECT_EQ(xIniFile(path).value("ETAX", "EXTRA", ""), "keep me");
}

// Text CP949 cannot hold is refused, and the file stays as it was.
TEST(ETaxSettings, TextCp949CannotHoldIsNotSaved) {
  const QString path = xServerPath() + "/LOG/KVETAX.INI";
  ftest::writeFile(path, "[ETAX]\r\nID=old\r\n");
  ETaxSettings s = ETaxSettings::Load();
  s.ID = QStringLiteral("new");
  // The emoji has no CP949 code. ID alone could be stored, so the byte comparison below also
  // proves that no part of a refused save is written.
  s.COMP = QStringLiteral("Shop 😀");
  EXPECT_FALSE(s.Save(true));
  EXPECT_EQ(ftest::readFile(path), QByteArray("[ETAX]\r\nID=old\r\n"));
}
