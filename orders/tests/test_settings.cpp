// DQTYPE.INI: the key table and the loader of the order screens.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "foundation/tests/FoundationTestSupport.h"
#include "OrdersTestSupport.h"
#include "settings/xSettings.h"
#include "text/xCodePage.h"
#include "setup/uDQSet.h"


// The lookup must return the address of the very entry being visited, with section and key given
// in changed case. Two entries equal but for case would fail, since one lookup cannot return both
// addresses. The counts below need changing whenever a key is added or removed.
TEST(DQTypeKeys, TableHoldsEveryKeyOnce) {
  int set = 0, sgs = 0, form = 0;
  for (const TDQIniKey& k : DQTypeKeys()) {
    const QString s = QLatin1String(k.section);
    set += s == "SET";
    sgs += s == "SGS";
    form += s == "FORM";
    EXPECT_EQ(DQTypeKey(s.toLower(), QString::fromLatin1(k.key).toUpper()), &k) << k.key;
  }
  EXPECT_EQ(set, 36);
  EXPECT_EQ(sgs, 15);
  EXPECT_EQ(form, 3);
}

// Missing keys do not share one default: SEQNO, GETMEM and DupeOn2 come up on, PRTON and CHKM11
// off.
TEST(DQTypeLoader, NewPcGetsTheLoadDefaults) {
  const TDQSet s = LoadDQSet();
  EXPECT_TRUE(QDir(xLogFolder()).exists());
  EXPECT_FALSE(QFile::exists(xLogFolder() + "DQTYPE.INI"));  // reading writes nothing
  EXPECT_TRUE(s.SEQNO);
  EXPECT_EQ(s.P1Port, "COM4");
  EXPECT_EQ(s.P2Port, "COM5");
  EXPECT_EQ(s.BIGTEXT, QStringLiteral("회수"));
  EXPECT_FALSE(s.PRTON);
  EXPECT_TRUE(s.GETMEM);
  EXPECT_TRUE(s.DupeOn2);
  EXPECT_EQ(s.DCMODE, "1");
  EXPECT_EQ(s.ALLPER, "10");
  EXPECT_EQ(s.PT2, "0");
  EXPECT_EQ(s.B1FORM, "0");
  EXPECT_EQ(s.P1Name, "SRP350");
  EXPECT_EQ(s.P1Baud, "9600");
  EXPECT_FALSE(s.CHKM11);
  EXPECT_EQ(s.FLDM11, QStringLiteral("기타사항"));
  EXPECT_EQ(s.MEMODE, "1");
  EXPECT_EQ(ReadDQCForm(), "2");
  EXPECT_EQ(ReadDQDForm(), "2");
  EXPECT_EQ(ReadDQGForm(), "0");
}

// DQS_SEQNO is on when its key is missing, yet an empty value turns it off: the default serves
// only for an absent key, not for an empty one. Outer blanks are dropped, so " Y " counts as on.
TEST(DQTypeLoader, FlagsAreOnOnlyForCapitalY) {
  struct Case {
    const char* value;
    bool on;
  };
  const Case cases[] = {{"Y", true}, {"y", false}, {"Yes", false}, {"", false}, {"N", false}, {" Y ", true}};
  for (const Case& c : cases) {
    otest::writeLogIni(
        QStringLiteral("[SET]\nDQS_PRTON=%1\nDQS_SEQNO=%1\n[FORM]\nCHKM11=%1\n").arg(QLatin1String(c.value)));
    const TDQSet s = LoadDQSet();
    EXPECT_EQ(s.PRTON, c.on) << c.value;
    EXPECT_EQ(s.SEQNO, c.on) << c.value;
    EXPECT_EQ(s.CHKM11, c.on) << c.value;
  }
}

// Sections and keys are written in mixed case and an unrelated section follows; neither may
// disturb the load. Blanks around a value go, its letter case stays.
TEST(DQTypeLoader, TextsAsStoredKeysWithoutCase) {
  otest::writeLogIni(
      QStringLiteral("[Form]\nfldm11=메모란\nGFORM= 1 \n[set]\ndqs_waiton=Y\nDQS_P1Port=/dev/pts/7\nDQS_P1Name=stp131\n"
                     "DQS_PT3=2.5\nDQS_DCMODE=7\nDQS_BIGTEXT=반품처리\nDQS_CFORM=3\n[DQWoosu]\nX=1\n"));
  const TDQSet s = LoadDQSet();
  EXPECT_TRUE(s.WaitOn);
  EXPECT_EQ(s.P1Port, "/dev/pts/7");
  EXPECT_EQ(s.P1Name, "stp131");  // never upper-cased
  EXPECT_EQ(s.PT3, "2.5");
  EXPECT_EQ(s.DCMODE, "7");  // choices stay texts
  EXPECT_EQ(s.FLDM11, QStringLiteral("메모란"));
  // Each Korean character takes two bytes in CP949, so four bytes keep two of the four characters.
  EXPECT_EQ(s.BIGTEXT, QStringLiteral("반품"));  // at most 4 bytes
  EXPECT_EQ(ReadDQGForm(), "1");
  EXPECT_EQ(ReadDQCForm(), "3");
}

// The limit counts CP949 bytes but cuts between characters. "A회수" is 1+2+2 bytes; cutting at four
// would halve the last character, so three bytes remain. An empty value stays empty and does not
// become the default.
TEST(DQTypeLoader, BigTextNeverSplitsACharacter) {
  struct Case {
    const char* stored;
    const char* expected;
  };
  const Case cases[] = {{"A회수", "A회"}, {"ABCDE", "ABCD"}, {"회", "회"}, {"", ""}};
  for (const Case& c : cases) {
    otest::writeLogIni(QStringLiteral("[SET]\nDQS_BIGTEXT=%1\n").arg(QString::fromUtf8(c.stored)));
    EXPECT_EQ(LoadDQSet().BIGTEXT, QString::fromUtf8(c.expected)) << c.stored;
  }
}

// The name is written in lower case here, which matters on file systems that tell case apart.
TEST(DQTypeLoader, FileNameFoundWithoutRegardToCase) {
  otest::writeLogIni(QStringLiteral("[SET]\nDQS_P2Port=COM9\n"), QStringLiteral("dqtype.ini"));
  EXPECT_EQ(LoadDQSet().P2Port, "COM9");
}
