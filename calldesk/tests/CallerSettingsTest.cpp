/*
 * Checks how caller settings are read, how call keys are made and how a line gets its name.
 * CallerSettings::load merges the [SET] section with defaults that depend on the reader, so the
 * same missing key can give different texts to the window, the call log and the tray.
 * CallerKeyMaker joins the current clock time to digits drawn from its seed, which is why the
 * clock is fixed here. xCallLineName takes its names from loaded settings unless it is given a
 * label.
 */
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include "CallerKeys.h"
#include "CallerSettings.h"
#include "testsupport/TestHome.h"
#include "text/xClock.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"

namespace {

TEST(CallerSettings, DefaultsPerReaderWhenTheFileIsMissing) {
  // One expected text per reader; an empty one means that text() comes back empty for that reader.
  struct Case {
    const char* key;
    const char* window;
    const char* callLog;
    const char* tray;
  } cases[] = {
      {"SCRON", "Y", "Y", ""},
      {"TOPON", "N", "Y", ""},
      {"SPMON", "Y", "N", ""},
      {"CIDNO", "N", "N", "Y"},
      {"DDDNO", "Y", "", "Y"},
      {"CurGo", "N", "", "Y"},
      {"CIDIS", "7", "3", ""},
      {"CIDP1", "N", "Y", ""},
      {"CIDP2", "N", "N", ""},
      {"MYCALL", "010-", "010-", ""},
      {"FLDNB", "신규B", "신규B", ""},
      {"CIDN23", "회선2x3", "회선2x3", ""},
      {"CIDx12", "회선12", "회선12", ""},
  };
  const CallerSettings w = CallerSettings::load(CallerReader::Window);
  const CallerSettings l = CallerSettings::load(CallerReader::CallLog);
  const CallerSettings s = CallerSettings::load(CallerReader::Tray);
  for (const Case& c : cases) {
    EXPECT_EQ(w.text(c.key), QString::fromUtf8(c.window)) << c.key;
    EXPECT_EQ(l.text(c.key), QString::fromUtf8(c.callLog)) << c.key;
    EXPECT_EQ(s.text(c.key), QString::fromUtf8(c.tray)) << c.key;
  }
  // Reading made the LOG folder.
  EXPECT_TRUE(QFileInfo(xLogFolder()).isDir());
}

TEST(CallerSettings, KeysWithoutCaseAndFlagsOnlyForY) {
  const QString ini = xCallerIniPath();
  // The values go against the reader's defaults, so each result must come from the file: CurGo is
  // Y by default for the tray, and for the call log SPMON is N and SCRON is Y.
  xIniWrite(ini, "SET", "CurGO", "N");
  xIniWrite(ini, "set", "spmon", "Y");
  xIniWrite(ini, "SET", "NOBAL", "y");
  xIniWrite(ini, "SET", "SCRON", "Yes");
  xIniWrite(ini, "SET", "cidn23", "카운터");
  xIniWrite(ini, "SET", "DDDNo", "");
  const CallerSettings tray = CallerSettings::load(CallerReader::Tray);
  EXPECT_FALSE(tray.flag("CurGo"));
  EXPECT_FALSE(tray.flag("DDDNO"));  // present and empty: not the default
  const CallerSettings l = CallerSettings::load(CallerReader::CallLog);
  EXPECT_TRUE(l.flag("SPMON"));
  EXPECT_FALSE(l.flag("NOBAL"));
  EXPECT_FALSE(l.flag("SCRON"));
  EXPECT_EQ(l.text("CIDN23"), "카운터");
}

TEST(CallerKeys, FormatFromTheClockAndDistinctDigits) {
  xFixedClock clock(QDateTime(QDate(2026, 3, 5), QTime(9, 8, 7, 65)));
  CallerKeyMaker keys(42);
  const QRegularExpression form("^c\\d{6}-\\d{9}-\\d{5}$");
  QSet<QString> seen;
  for (int i = 0; i < 200; ++i) {
    const QString k = keys.makeKey();
    ASSERT_TRUE(form.match(k).hasMatch()) << k.toStdString();
    // 5 March 2026, 09:08:07.065 gives 260305 and 090807065, milliseconds last.
    EXPECT_TRUE(k.startsWith("c260305-090807065-"));
    EXPECT_LE(k.right(5).toInt(), 99998);
    seen.insert(k);
  }
  // With the clock standing still, only the last five digits can differ, so a few repeats among
  // 200 keys are allowed.
  EXPECT_GT(seen.size(), 195);
  // The same seed gives the same digits; another seed others.
  CallerKeyMaker a(7), b(7), c(8);
  EXPECT_EQ(a.makeKey(), b.makeKey());
  EXPECT_NE(CallerKeyMaker(7).makeKey(), c.makeKey());
}

TEST(CallerKeys, LineNames) {
  CallerSettings s = CallerSettings::load(CallerReader::CallLog);
  s.set("CIDN23", "카운터");
  struct Case {
    int port, line;
    const char* label;
    const char* expected;
  } cases[] = {
      {2, 3, "", "카운터"},  {1, 1, "", "회선1x1"},   {0, 12, "", "회선12"},   {1, 6, "", "회선06"},
      {1, 20, "", "회선20"}, {1, 25, "", "회선1x25"}, {0, 21, "", "회선0x21"}, {0, 0, "LG01", "LG01"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(xCallLineName(s, c.port, c.line, QString::fromUtf8(c.label)), QString::fromUtf8(c.expected))
        << c.port << "/" << c.line;
}

}  // namespace
