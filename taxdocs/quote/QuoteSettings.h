#pragma once
// The quote settings of this PC: LOG/KVGJ.INI [KVGJ] of the program folder.
// The layout a quote prints in (SGS_GFORM "0" to "4") and the supplier block
// every quote carries. Every key is text. The settings dialog and the
// printer fall back to different defaults for a missing key: the dialog
// shows the words that tell the user what belongs in a box ("업체명"); a
// print leaves the box blank, and reads a box saved with that word still in
// it as blank too, so no sample ever stands in the shop's place.
#include <QString>
#include <QStringList>
#include <array>

inline constexpr int kQuoteSettingCount = 11;

enum class QuoteDefaults { Dialog, Printer };

struct TQuoteSettings {
  // In key order: SGS_GFORM, SGS_FRNO, SGS_FRCOMP, SGS_FRNAME, SGS_FRADDR1,
  // SGS_FRADDR2, SGS_FRUP, SGS_FRJONG, SGS_FRTEL, SGS_FRFAX, SGS_FRDAM.
  std::array<QString, kQuoteSettingCount> Values;

  // The value of a key (matched without regard to letter case); "" for an
  // unknown key.
  QString value(const QString& key) const;
  void setValue(const QString& key, const QString& value);
  QString GForm() const { return Values[0]; }
};

// The eleven keys in the order above.
const QStringList& xQuoteSettingKeys();
// The default of a key for the dialog or for printing.
QString xQuoteSettingDefault(const QString& key, QuoteDefaults which);

// The full path of KVGJ.INI (the LOG folder is made when missing).
QString xQuoteSettingsPath();
// Every key as stored, a missing key giving the chosen default; for the
// printer a supplier key holding the dialog's word reads as blank.
TQuoteSettings xReadQuoteSettings(QuoteDefaults which);
// Writes all eleven keys; false (nothing written) when the file cannot be
// written or a text cannot be held in the code page.
bool xWriteQuoteSettings(const TQuoteSettings& settings);

// The entries of the layout list, index = SGS_GFORM.
const QStringList& xQuoteLayoutNames();
