// The settings window's model: [SET] normalised with its interlocks and
// written on OK only; the accounts written scrambled at every close; the
// line-names window.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "CallDeskFixture.h"
#include "CallerSettings.h"
#include "CallerSettingsModel.h"
#include "TelephonyRules.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "uKVCallerPortSet.h"
#include "widgets/xEdit.h"

namespace {

// Writes past the model straight into the ini file, so a case can start from values the model
// would not keep itself, such as LINIS "10" or two flags that exclude each other.
void setRaw(const char* key, const char* value) {
  xIniWrite(xCallerIniPath(), QStringLiteral("SET"), QString::fromLatin1(key), QString::fromUtf8(value));
}
// Returns the permission bits alone, with the file type masked off. A failed stat gives -1, so a
// missing file can never pass for 0600.
int fileMode(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
  return int(st.st_mode & 0777);
}

QString stored(const char* key) {
  return xIniRead(xCallerIniPath(), QStringLiteral("SET"), QString::fromLatin1(key), QStringLiteral("<none>"));
}

TEST(CallerSettingsModel, LoadNormaliseInterlocksAndSave) {
  // One key is checked per case: file is what stands in [SET] before the load, shown is the
  // model's text after it, saved is the file's text after save().
  struct Case {
    std::vector<std::pair<const char*, const char*>> file;
    const char* key;
    const char* shown;
    const char* saved;
  };
  // A value is either kept or replaced: LINIS "10" becomes "06" while "11" stays, and SCRIS "3"
  // becomes "1". When both flags of a pair are Y in the file, TopOn wins over SCRON and OKCALL
  // wins over BIGON. The empty cases show the defaults, which are saved too.
  const Case cases[] = {
      {{{"CIDIS", "3"}}, "CIDIS", "", ""},
      {{{"CIDIS", "9"}}, "CIDIS", "9", "9"},
      {{{"LINIS", "10"}}, "LINIS", "06", "06"},
      {{{"LINIS", "11"}}, "LINIS", "11", "11"},
      {{{"SCRIS", "3"}}, "SCRIS", "1", "1"},
      {{{"SCRIS", "2"}}, "SCRIS", "2", "2"},
      {{{"SCRON", "Y"}, {"TopOn", "Y"}}, "SCRON", "N", "N"},
      {{{"SCRON", "Y"}, {"TopOn", "Y"}}, "TopOn", "Y", "Y"},
      {{{"BIGON", "Y"}, {"OKCALL", "Y"}}, "BIGON", "N", "N"},
      {{}, "CIDP1", "N", "N"},
      {{}, "CIDIS", "7", "7"},
      {{{"CurGo", "Y"}}, "CurGO", "Y", "Y"},
  };
  for (const Case& c : cases) {
    // save() also writes keys the case never set, such as CIDIS=7 from an empty file, so a file
    // left over would feed the next case.
    QFile::remove(xCallerIniPath());
    for (const auto& [k, v] : c.file) setRaw(k, v);
    CallerSettingsModel m = CallerSettingsModel::load();
    EXPECT_EQ(m.text(QString::fromLatin1(c.key)), QString::fromLatin1(c.shown)) << c.key;
    ASSERT_TRUE(m.save());
    EXPECT_EQ(stored(c.key), QString::fromLatin1(c.saved)) << c.key;
  }
  // Written as CurGO, read back by the tray program as CurGo.
  QFile::remove(xCallerIniPath());
  {
    CallerSettingsModel fresh = CallerSettingsModel::load();
    fresh.setFlag(QStringLiteral("CurGO"), true);
    ASSERT_TRUE(fresh.save());
  }
  // The raw bytes are searched because ini keys are matched without case: a lookup of CurGO would
  // succeed for CurGo as well and could not prove the spelling.
  QFile f(xCallerIniPath());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  EXPECT_TRUE(bytes.contains("CurGO=Y"));
  EXPECT_TRUE(bytes.contains("TopOn="));
  EXPECT_TRUE(CallerSettings::load(CallerReader::Tray).flag(QStringLiteral("CurGo")));
  // Ticking keeps the interlocks.
  CallerSettingsModel m = CallerSettingsModel::load();
  // Here the flag ticked last wins: SCRON clears TopOn, although TopOn wins when a file holds
  // both. Ticking OKCALL after BIGON clears BIGON, the same result as on load.
  m.setFlag(QStringLiteral("SCRON"), true);
  EXPECT_FALSE(m.flag(QStringLiteral("TopOn")));
  m.setFlag(QStringLiteral("BIGON"), true);
  m.setFlag(QStringLiteral("OKCALL"), true);
  EXPECT_FALSE(m.flag(QStringLiteral("BIGON")));
}

TEST(CallerSettingsModel, AccountsAreWrittenScrambledAndPrivate) {
  cdtest::prepareRoot();
  // Puts one key in [SET] so that the file exists and can be opened. Its bytes are compared again
  // at the end, since saving accounts must leave this file alone.
  setRaw("SCRON", "Y");
  QFile set(xCallerIniPath());
  ASSERT_TRUE(set.open(QIODevice::ReadOnly));
  const QByteArray before = set.readAll();
  set.close();
  // No [QN] section: "_" comes back for both texts, and is kept as "_".
  CallerSettingsModel m;
  m.loadAccounts();
  EXPECT_EQ(m.qnUser, QStringLiteral("_"));
  ASSERT_TRUE(m.saveAccounts());
  const QString user = xLogFile(QStringLiteral("KVUSER.INI"));
  // Unscrambled here by hand, because the entry on disk is not the text the model holds.
  EXPECT_EQ(xUnscrambleAccount(xIniRead(user, "QN", "UserID", "?")), QStringLiteral("_"));
  EXPECT_EQ(xUnscrambleAccount(xIniRead(user, "QN", "UserPW", "?")), QStringLiteral("_"));
  EXPECT_EQ(fileMode(user), 0600);
  // Typed accounts (a cancel writes them too) never appear in clear.
  m.qnUse = true;
  m.qnUser = QStringLiteral("shopuser7");
  m.qnPassword = QStringLiteral("Secret#Pw9");
  m.lines[2].use = true;
  m.lines[2].id = QStringLiteral("070-1234-5678");
  m.lines[2].password = QStringLiteral("LinePass42");
  ASSERT_TRUE(m.saveAccounts());
  // Checked again after the second save, as writing over an existing file must not loosen its
  // mode.
  EXPECT_EQ(fileMode(user), 0600);
  // Searches every file below the program folder, not just KVUSER.INI, so a password that leaked
  // into a log or a copy would be found too.
  QDirIterator it(xProgramFolder(), QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile f(it.next());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray all = f.readAll();
    EXPECT_FALSE(all.contains("Secret#Pw9")) << f.fileName().toStdString();
    EXPECT_FALSE(all.contains("LinePass42")) << f.fileName().toStdString();
  }
  // A new model, so these values can only have come from the file.
  CallerSettingsModel back;
  back.loadAccounts();
  EXPECT_TRUE(back.qnUse);
  EXPECT_EQ(back.qnPassword, QStringLiteral("Secret#Pw9"));
  EXPECT_EQ(back.lines[2].id, QStringLiteral("070-1234-5678"));
  EXPECT_TRUE(back.lines[2].use);
  // The call-log window reads the same accounts.
  const TPhoneAccounts a = TPhoneAccounts::load();
  EXPECT_EQ(a.qnUser, QStringLiteral("shopuser7"));
  EXPECT_EQ(a.linePassword[2], QStringLiteral("LinePass42"));
  // [SET] stayed as it was.
  ASSERT_TRUE(set.open(QIODevice::ReadOnly));
  EXPECT_EQ(set.readAll(), before);
}

// Every reader of the accounts sees a missing key as "_" (the settings
// boxes, the log-in, the usage report, a ring row's line name), a blank
// one as blank and a stored one as typed.
TEST(CallerSettingsModel, MissingAccountKeysReadAsUnderscore) {
  cdtest::prepareRoot();
  struct Case {
    const char* stored;  // nullptr: no key
    QString shown;
  };
  // A missing key and a blank one must stay apart: nullptr shows "_", "" shows nothing. A stored
  // "_" looks the same as a missing key.
  const Case cases[] = {{nullptr, QStringLiteral("_")},
                        {"", QString()},
                        {"shop_1", QStringLiteral("shop_1")},
                        {"_", QStringLiteral("_")}};
  // The test writes KVUSER.INI itself through QFile, which does not create folders.
  xEnsureLogFolder();
  const QString user = xLogFile(QStringLiteral("KVUSER.INI"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "(none)");
    // Built by hand because the case without keys needs a file that has both sections but no
    // account entries.
    QByteArray file = "[QN]\r\nUserOK=Y\r\n";
    // For nullptr this scrambles an empty text, which is then not used: both appends below depend
    // on c.stored.
    const QByteArray scrambled = xScrambleAccount(QString::fromUtf8(c.stored ? c.stored : "")).toLatin1();
    if (c.stored) file += "UserID=" + scrambled + "\r\nUserPW=" + scrambled + "\r\n";
    file += "[LGCEN]\r\nUserOK=Y\r\n";
    // Keys count from 01 and the arrays from 0, so ID01 is read back as lines[0] and ID09 as
    // lines[8].
    if (c.stored) file += "ID01=" + scrambled + "\r\nPW01=" + scrambled + "\r\nID09=" + scrambled + "\r\n";
    QFile f(user);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(file);
    f.close();
    CallerSettingsModel m;
    m.loadAccounts();
    EXPECT_EQ(m.qnUser, c.shown);
    EXPECT_EQ(m.qnPassword, c.shown);
    EXPECT_EQ(m.lines[0].id, c.shown);
    EXPECT_EQ(m.lines[8].id, c.shown);
    const TPhoneAccounts a = TPhoneAccounts::load();
    EXPECT_EQ(a.qnUser, c.shown);
    EXPECT_EQ(a.lineId[0], c.shown);
    EXPECT_EQ(a.linePassword[0], c.shown);
    EXPECT_EQ(a.lineId[8], c.shown);
    // The account closes the report body, so a blank one leaves "&QNOAID=" with nothing after it.
    EXPECT_TRUE(xUsageReportBody(false, "1", true, QDate(2026, 12, 14), a.qnUser)
                    .endsWith("&QNOAID=" + xReportEncode(c.shown).toLatin1()));
  }
  // Untouched accounts saved and read again stay "_".
  QFile::remove(user);
  CallerSettingsModel m;
  m.loadAccounts();
  ASSERT_TRUE(m.saveAccounts());
  EXPECT_EQ(TPhoneAccounts::load().qnUser, QStringLiteral("_"));
  EXPECT_EQ(TPhoneAccounts::load().lineId[4], QStringLiteral("_"));
}

TEST(CallerLineNames, SaveWritesCancelDoesNot) {
  cdtest::prepareRoot();
  // Edits[i] belongs to key CIDx(i + 6): box 0 is CIDx06, box 1 is CIDx07 and box 14 is CIDx20.
  // Only CIDx07 is stored here, so the other boxes checked show their default names.
  setRaw("CIDx07", "주방");
  {
    TFormKVCallerPortSet f;
    EXPECT_EQ(f.Edits[0]->text(), QStringLiteral("회선06"));
    EXPECT_EQ(f.Edits[1]->text(), QStringLiteral("주방"));
    EXPECT_EQ(f.Edits[14]->text(), QStringLiteral("회선20"));
    f.Edits[0]->setText(QStringLiteral("카운터"));
    f.show();
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_EQ(f.result(), QDialog::Rejected);
  }
  // Neither the typed name nor the default shown in the box may reach the file on Escape.
  EXPECT_EQ(stored("CIDx06"), QStringLiteral("<none>"));
  {
    TFormKVCallerPortSet f;
    f.Edits[0]->setText(QStringLiteral("카운터"));
    f.show();
    QTest::keyClick(&f, Qt::Key_F12);
    EXPECT_EQ(f.result(), QDialog::Accepted);
  }
  EXPECT_EQ(stored("CIDx06"), QStringLiteral("카운터"));
  EXPECT_EQ(stored("CIDx07"), QStringLiteral("주방"));
  // Saving writes boxes nobody touched as well, so a default name becomes a stored one.
  EXPECT_EQ(stored("CIDx20"), QStringLiteral("회선20"));
  EXPECT_EQ(CallerSettings::load(CallerReader::CallLog).text(QStringLiteral("CIDx06")), QStringLiteral("카운터"));
}

}  // namespace
