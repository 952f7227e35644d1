/*
 * Converts tax-document values between their stored and working forms and reads the subsystem's
 * settings. Line numbers and one-character line keys are translated through one shared string, and
 * document numbers go through one 10-byte padding rule that the search text also uses. Settings
 * are loaded by walking a table of keys and defaults into a TSGSet, which the small readers at the
 * end interpret as flags or a number.
 */
#include "tax/uKVTaxRecords.h"

#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "tables/xUniqueKeys.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "text/xYesNo.h"

namespace {

const char kLineKeys[] = "123456789ABCDEFGHIJK";

}  // namespace

const QStringList& xTaxEntryStates() {
  static const QStringList states = {QString::fromUtf8(TaxEState::ToRegister), QString::fromUtf8(TaxEState::Registered),
                                     QString::fromUtf8(TaxEState::ToUpdate), QString::fromUtf8(TaxEState::NotIssued)};
  return states;
}

QString xTaxLineKey(int line) {
  if (line < 1 || line > kTaxLines) return QString();
  return QString(QLatin1Char(kLineKeys[line - 1]));
}

int xTaxLineOfKey(const QString& key) {
  if (key.size() != 1) return 0;
  // A character outside Latin-1 becomes 0 here and matches nothing, because the loop stops before
  // the string's terminating zero.
  const char c = key.at(0).toUpper().toLatin1();
  for (int i = 0; i < kTaxLines; ++i)
    if (kLineKeys[i] == c) return i + 1;
  return 0;
}

qint64 xTaxLineSupply(const QString& inclusive, qint64 amount, qint64 vat) {
  // With "Y", an amount of 11000 and VAT of 1000 give 10000; otherwise 11000 is returned
  // unchanged.
  return xYes(inclusive) ? amount - vat : amount;
}

QString xTaxNumberKey(const QString& number) { return xCP949PadRight(xTrimRight(number), kTaxNumberWidth); }

QString xTaxSearchText(const QString& number, const QString& bizNo, const QString& company) {
  // Number "1000-00001", business number "123-45-67890" and company "A B" give
  // "100000001,1234567890,AB". The cut comes after the removals, so blanks and hyphens use up none
  // of the 48 bytes. Text to be searched for must be stripped the same way to match.
  QString s = xTaxNumberKey(number) + QLatin1Char(',') + bizNo + QLatin1Char(',') + company;
  s.remove(QLatin1Char(' '));
  s.remove(QLatin1Char('-'));
  return xCP949Left(s, 48);
}

QString kTaxNumberTooLong() {
  return QStringLiteral("자동으로 부여할 문서번호가 10자리를 넘습니다.\r문서번호를 직접 입력하세요");
}

QString NextDocumentNumber(xDataSet& kvtax) {
  QString last = xHighestKeyText(kvtax, QStringLiteral("KVTAX01"), QStringLiteral("KVTAX01"));
  if (xTrim(last).isEmpty()) last = QStringLiteral("1000-00000");
  // The stored width comes back before the next code is drawn: a bare
  // "ABC" would lose its first letter ("BC1").
  const QString next = xTrim(xNextCode(xCP949PadRight(last, kTaxNumberWidth)));
  // The length is measured in CP949 bytes, where a Hangul syllable takes two. An empty result
  // tells the caller to ask for a typed number instead of storing a cut one.
  if (xCP949Length(next) > kTaxNumberWidth) return QString();
  return next;
}

// ---- settings ---------------------------------------------------------------------

QString xTaxTypeIniPath() { return xLogFile(QStringLiteral("KVTYPE.INI")); }

const std::vector<TTaxSettingKey>& xTaxSettingKeys() {
  static const std::vector<TTaxSettingKey> keys = {
      {"SGS_FRNO", "000-00-00000"},
      {"SGS_FRNOJONG", "000-00-00000"},
      {"SGS_FRCOMP", "좋은회사(주)"},
      {"SGS_FRNAME", kSampleRepresentative},
      {"SGS_FRADDR1", kSampleAddress},
      {"SGS_FRADDR2", "_"},
      {"SGS_FRUP", "서비스"},
      {"SGS_FRJONG", "소프트웨어개발"},
      {"SGS_FRCONTACT", "Y"},
      {"SGS_FRMOBILE", "Y"},
      {"SGS_FREMAIL", "Y"},
      {"SGS_HANName", "Y"},
      {"SGS_HANSpec", "Y"},
      {"SGS_SFORM", "1"},
      {"SGS_GFORM", "1"},
      {"SGS_NODANS", "N"},
      {"SGS_ZEROHIDE", "N"},
      {"SGS_ZEROBUGA", "N"},
      {"SGS_ORGDAN", "N"},
      {"SGS_NEWDAN", "N"},
      {"SGS_GDATE", "N"},
      {"SGS_DANOK", "Y"},
      {"SGS_SEQOK", "N"},
      {"SGS_SLINEOK", "Y"},
      {"SGS_SLINE", "_"},
      {"SGS_GLINEOK", "N"},
      {"SGS_GLINE", "_"},
      {"SGS_BUGAOK", "Y"},
      {"SGS_BUGAPER", "10"},
      {"SGS_ChangeNo", "N"},
      {"SGS_DETOK", "Y"},
      {"SGS_FRTEL1", "010-"},
      {"SGS_GMISMODE", "0"},
      {"SGS_GSPCOK", "N"},
      {"SGS_SSPCOK", "N"},
      {"SGS_GTrmOK", "N"},
  };
  return keys;
}

TSGSet LoadTaxSettings() {
  xEnsureLogFolder();
  const xIniFile ini(xTaxTypeIniPath());
  TSGSet set;
  for (const TTaxSettingKey& k : xTaxSettingKeys()) {
    const QString key = QString::fromLatin1(k.key);
    // Defaults are only returned, not written to the file. They are decoded as UTF-8 because some
    // are Korean, while the keys are plain ASCII.
    set.setValue(key, ini.value(QStringLiteral("SGS"), key, QString::fromUtf8(k.def)));
  }
  return set;
}

// Blank or unknown text counts as on here but as off in xTaxFlagOn, so the two tests are not
// interchangeable.
bool xTaxVatOn(const TSGSet& s) { return !xNo(s.value(QStringLiteral("SGS_BUGAOK"))); }

bool xTaxFlagOn(const TSGSet& s, const QString& key) { return xYes(s.value(key)); }

// The default "10" applies only when the key is missing; a stored value that is not a number gives
// 0.
int xTaxVatRate(const TSGSet& s) { return xStrToInt(s.value(QStringLiteral("SGS_BUGAPER"))); }
