// The secret store: sealed values round-trip, never hold the clear text,
// older clear values are read as they stand, and a value this PC cannot
// open reads as blank.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "settings/xIniFile.h"
#include "settings/xSecret.h"
#include "settings/xSettings.h"

TEST(Secret, SealedValuesRoundTripAndTheKeyIsTheOwnersAlone) {
  const QString ini = xLogFile("KVBACK.INI");
  for (const QString& clear : {QStringLiteral("Secret-Pass_2024"), QStringLiteral("한글암호 ok"), QString()}) {
    ASSERT_TRUE(xWriteSecret(ini, "BACKUP", "PASSWORD", clear));
    const QString stored = xIniRead(ini, "BACKUP", "PASSWORD", "");
    EXPECT_TRUE(stored.startsWith("ENC1:"));
    if (!clear.isEmpty()) {
      EXPECT_FALSE(stored.contains(clear));
    }
    EXPECT_EQ(xReadSecret(ini, "BACKUP", "PASSWORD"), clear);
  }
  // Two seals of one text differ (a fresh nonce each).
  EXPECT_NE(xSealSecret("same"), xSealSecret("same"));
  const QFile::Permissions p = QFileInfo(xSecretKeyPath()).permissions();
  EXPECT_TRUE(p & QFile::ReadOwner);
  EXPECT_FALSE(p & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther));
  EXPECT_EQ(QFileInfo(xSecretKeyPath()).size(), 32);
}

TEST(Secret, AClearValueIsReadAsItStandsAndAForeignOneAsBlank) {
  ASSERT_TRUE(xEnsureLogFolder());
  const QString ini = xLogFile("KVUSER.INI");
  xIniWrite(ini, "BACKUP", "FtpPass", "typed-by-hand");
  EXPECT_EQ(xReadSecret(ini, "BACKUP", "FtpPass"), QStringLiteral("typed-by-hand"));
  const QString sealed = xSealSecret("mine");
  ASSERT_FALSE(sealed.isEmpty());
  // Another PC's key (or a damaged value) cannot open it.
  QFile::remove(xSecretKeyPath());
  xSealSecret("other key");  // makes a new key
  EXPECT_EQ(xOpenSecret(sealed), QString());
  EXPECT_EQ(xOpenSecret("ENC1:!!!"), QString());
  QString cut = xSealSecret("cut");
  cut.chop(4);
  EXPECT_EQ(xOpenSecret(cut), QString());
}
