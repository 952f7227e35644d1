// KVSONG.INI [SGS]: the readers' defaults, flags, the writer's key order;
// the layout table, phone parts and the spread postcode.
#include <gtest/gtest.h>

#include <QFile>

#include "WaybillLayouts.h"
#include "WaybillSettings.h"
#include "WaybillTestSupport.h"
#include "text/xCodePage.h"

namespace {

using R = WaybillSettings::Reader;

// One key can fall back differently per reader: SGS_SONGFORM gives "0" to Entry and Selection but
// "01" to Printer and SettingsWindow. The expectations hold only while KVSONG.INI supplies none of
// these keys.
TEST(WaybillSettings, DefaultsPerReader) {
  const WaybillSettings entry = WaybillSettings::Read(R::Entry);
  EXPECT_EQ(entry.value("SGS_SONGFORM"), "0");
  EXPECT_EQ(entry.value("SGS_SONGNAME"), "_");
  EXPECT_EQ(entry.value("SGS_SONGWONS"), "3500");
  EXPECT_EQ(entry.value("SGS_SONGMODE"), "미정");
  EXPECT_EQ(entry.value("SGS_SONGBIG1"), "_");
  const WaybillSettings printer = WaybillSettings::Read(R::Printer);
  EXPECT_EQ(printer.value("SGS_SONGFORM"), "01");
  EXPECT_EQ(printer.value("SGS_SONGMARK"), "○");
  EXPECT_EQ(printer.value("SGS_FRPOST"), "000-000");
  EXPECT_EQ(printer.value("SGS_FRCOMP"), "_");
  EXPECT_EQ(printer.value("SGS_SongJCode"), "1057");
  const WaybillSettings window = WaybillSettings::Read(R::SettingsWindow);
  EXPECT_EQ(window.value("SGS_FRCOMP"), "(상호)");
  EXPECT_EQ(window.value("SGS_FRADDR1"), "(주소)");
  EXPECT_EQ(window.value("SGS_FRTEL1"), "010-");
  EXPECT_EQ(window.value("SGS_SONGFORM"), "01");
  EXPECT_EQ(WaybillSettings::Read(R::Selection).value("SGS_SONGFORM"), "0");
}

TEST(WaybillSettings, FlagOnlyForCapitalYAndWriteKeepsTheKeyOrder) {
  xEnsureLogFolder();
  QFile f(WaybillSettings::IniPath());
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // Section and key names are written in lower case on purpose: the lookups below use capitals and
  // must still find them. 똠 is in CP949 but not in the narrower KS X 1001 set, so the name
  // survives only a full CP949 decode.
  f.write("[sgs]\r\nsgs_songcorp=y\r\nSGS_SONGCOST=Y\r\nSGS_FRCOMP=" + xToCP949("똠양꿍 상회") + "\r\n");
  f.close();
  WaybillSettings s = WaybillSettings::Read(R::Printer);
  EXPECT_FALSE(s.flag("SGS_SONGCORP"));
  EXPECT_TRUE(s.flag("SGS_SONGCOST"));
  EXPECT_EQ(s.value("SGS_FRCOMP"), "똠양꿍 상회");
  // Without the file the next reader starts from its own defaults, which is why (상호) and not the
  // name above is expected at the end.
  QFile::remove(WaybillSettings::IniPath());
  WaybillSettings w = WaybillSettings::Read(R::SettingsWindow);
  // A lower-case y does not count as set, so each one is turned into an explicit off before
  // writing.
  for (const QString& k : WaybillSettings::KeyOrder())
    if (w.value(k) == "y") w.setFlag(k, false);
  w.set("SGS_SONGNAME", "");
  w.set("SGS_SONGFORM", "");
  w.set("SGS_SONGMODE", "신용");
  ASSERT_TRUE(w.Write());
  const QByteArray bytes = ftest::readFile(WaybillSettings::IniPath());
  const QStringList lines = xFromCP949(bytes).split("\r\n", Qt::SkipEmptyParts);
  // 31 is the section line plus 30 keys. A key with an empty value still leaves "KEY=" on its
  // line, so SkipEmptyParts does not drop it. The assertion also guards the indexing below.
  ASSERT_EQ(lines.size(), 31);
  EXPECT_EQ(lines[0], "[SGS]");
  for (int i = 0; i < 30; ++i) EXPECT_TRUE(lines[i + 1].startsWith(WaybillSettings::KeyOrder()[i] + "=")) << i;
  EXPECT_TRUE(lines.contains("SGS_SONGFORM="));
  EXPECT_TRUE(lines.contains("SGS_SONGMODE=신용"));
  // Checked on the raw bytes, because the decoded and split lines no longer show the encoding or
  // the CRLF.
  EXPECT_TRUE(bytes.contains(xToCP949("SGS_FRCOMP=(상호)\r\n")));
}

// None and Unknown differ: "15" and "17" have a code but kind None, while a number outside the
// table gives an empty code and Unknown. Numbers are matched as text, so "3" does not find "03".
TEST(WaybillLayouts, TableKindsAndExactCodes) {
  struct Case {
    const char* number;
    const char* code;
    TWaybillKind kind;
  } cases[] = {{"03", "RWPRT#D5", TWaybillKind::Template}, {"06", "RWPRT#D9", TWaybillKind::Coded},
               {"13", "RWPRT#Di", TWaybillKind::Template}, {"14", "RWPRT#Dj", TWaybillKind::Template},
               {"15", "RWPRT#Dk", TWaybillKind::None},     {"17", "RWPRT#DM", TWaybillKind::None},
               {"25", "RWPRT#DU", TWaybillKind::Coded},    {"29", "RWPRT#DY", TWaybillKind::Coded},
               {"01", "", TWaybillKind::Unknown},          {"04", "", TWaybillKind::Unknown},
               {"3", "", TWaybillKind::Unknown},           {"", "", TWaybillKind::Unknown}};
  for (const Case& c : cases) {
    const TWaybillLayout l = xWaybillLayout(c.number);
    EXPECT_EQ(l.code, c.code) << c.number;
    EXPECT_EQ(l.kind, c.kind) << c.number;
  }
  // Codes differ by letter case alone: #Di is layout 13, #DI is no layout, so a lookup that
  // ignores case would be wrong.
  EXPECT_EQ(xWaybillLayoutOfCode("RWPRT#DI").kind, TWaybillKind::Unknown);
  EXPECT_EQ(xWaybillLayoutOfCode("RWPRT#Di").number, "13");
}

TEST(WaybillLayouts, PhonePartsAndSpreadPostcode) {
  // The result is 12 columns, right-aligned in parts of 3, 4 and 5: "031-123-4567" gives "031", "
  // 123" and " 4567". A number without an area code fills only the last part, and an empty one
  // gives 12 blanks.
  const std::pair<const char*, const char*> phones[] = {
      {"02-1234-5678", " 021234 5678"}, {"010-1234-5678", "0101234 5678"}, {"01012345678", "0101234 5678"},
      {"031-123-4567", "031 123 4567"}, {"114", "         114"},           {"", "            "}};
  for (const auto& [in, out] : phones) EXPECT_EQ(FormatPhoneParts(in), out) << in;
  EXPECT_EQ(FormatPhoneParts("114"), QString(7, ' ') + "  114");
  // Digits stand at columns 0, 4, 8, 17, 21 and 25; the dash is dropped. Missing digits leave
  // blanks, so "12" is still 26 wide.
  EXPECT_EQ(SpreadPostcode("123-456"), "1   2   3        4   5   6");
  EXPECT_EQ(SpreadPostcode("123-456").size(), 26);
  EXPECT_EQ(SpreadPostcode("12"), "1   2            " + QString(9, ' '));
}

}  // namespace
