/*
 * Loads and stores the waybill settings as a map of texts. Read() picks one default list by reader
 * and asks the INI file for exactly the keys in that list; Write() goes by KeyOrder() instead,
 * whatever the object was read for. An object read with a short list therefore has empty values
 * for the remaining keys, and writing it would store those over the saved ones.
 */
#include "WaybillSettings.h"

#include <QDir>
#include <QFileInfo>
#include <utility>
#include <vector>

#include "settings/xIniFile.h"
#include "settings/xSettings.h"

namespace {

using Defaults = std::vector<std::pair<const char*, const char*>>;

// The fee, pay mode and message texts here are what WaybillEditor::LoadRecord() puts into a
// waybill before a stored row is laid over it. Form "0" is not in the layout table, so it resolves
// to kind Unknown.
const Defaults& entryDefaults() {
  static const Defaults d = {{"SGS_SONGFORM", "0"},    {"SGS_SONGNAME", "_"}, {"SGS_SONGWONS", "3500"},
                             {"SGS_SONGMODE", "미정"}, {"SGS_SONGBIGO", "N"}, {"SGS_SONGBIG1", "_"},
                             {"SGS_SONGBIG2", "_"}};
  return d;
}

const Defaults& selectionDefaults() {
  static const Defaults d = {{"SGS_SONGFORM", "0"}, {"SGS_SONGNAME", "_"}};
  return d;
}

// The form falls back to "01" here and to "0" for the entry and selection readers; neither number
// is in the layout table.
const Defaults& printerDefaults() {
  static const Defaults d = {
      {"SGS_SONGCORP", "N"},  {"SGS_SONGBIGO", "N"},  {"SGS_SONGADDR", "N"},    {"SGS_SONGNOSU", "N"},
      {"SGS_SONGGod1", "N"},  {"SGS_SONGGoda", "N"},  {"SGS_SONGDATE", "N"},    {"SGS_SONGCOST", "N"},
      {"SGS_SONGPAYS", "N"},  {"SGS_SONGCODE", "N"},  {"SGS_SONGCBIG", "N"},    {"SGS_SONGBOLD", "N"},
      {"SGS_SONGMARK", "○"},  {"SGS_SONGBIG1", "_"},  {"SGS_SONGBIG2", "_"},    {"SGS_SONGFORM", "01"},
      {"SGS_FRCOMP", "_"},    {"SGS_FRADDR1", "_"},   {"SGS_FRADDR2", "_"},     {"SGS_FRPOST", "000-000"},
      {"SGS_FRTEL1", "_"},    {"SGS_FRTEL2", "_"},    {"SGS_SongJCodeOK", "N"}, {"SGS_SongJCode", "1057"},
      {"SGS_SongJName", "_"}, {"SGS_SongJGisa", "_"}, {"SGS_SongJTele", "_"}};
  return d;
}

// The settings window shows these for missing keys; the courier name is
// not read there (it follows the chosen layout).
const Defaults& windowDefaults() {
  // SGS_SONGNAME is the one key of KeyOrder() without a default here, so it has to be set before
  // Write(), or an empty name is stored.
  static const Defaults d = {
      {"SGS_SONGFORM", "01"},   {"SGS_SONGCORP", "N"},     {"SGS_SONGNOSU", "N"},    {"SGS_SONGGod1", "N"},
      {"SGS_SONGGoda", "N"},    {"SGS_SONGDATE", "N"},     {"SGS_SONGBOLD", "N"},    {"SGS_SONGADDR", "N"},
      {"SGS_FRCOMP", "(상호)"}, {"SGS_FRADDR1", "(주소)"}, {"SGS_FRADDR2", "_"},     {"SGS_FRPOST", "000-000"},
      {"SGS_FRTEL1", "010-"},   {"SGS_FRTEL2", "_"},       {"SGS_SongJCodeOK", "N"}, {"SGS_SongJCode", "1057"},
      {"SGS_SongJName", "_"},   {"SGS_SongJGisa", "_"},    {"SGS_SongJTele", "_"},   {"SGS_SONGBIGO", "N"},
      {"SGS_SONGBIG1", "_"},    {"SGS_SONGBIG2", "_"},     {"SGS_SONGCOST", "N"},    {"SGS_SONGWONS", "3500"},
      {"SGS_SONGPAYS", "N"},    {"SGS_SONGMARK", "○"},     {"SGS_SONGMODE", "미정"}, {"SGS_SONGCODE", "N"},
      {"SGS_SONGCBIG", "N"}};
  return d;
}

const QString kSection = QStringLiteral("SGS");

}  // namespace

QString WaybillSettings::IniPath() { return xLogFile(QStringLiteral("KVSONG.INI")); }

const QStringList& WaybillSettings::KeyOrder() {
  static const QStringList k = {"SGS_SONGCORP",    "SGS_SONGBIGO",  "SGS_SONGNOSU",  "SGS_SONGDATE",  "SGS_SONGBOLD",
                                "SGS_SONGGod1",    "SGS_SONGGoda",  "SGS_SONGCOST",  "SGS_SONGWONS",  "SGS_SONGPAYS",
                                "SGS_SONGMARK",    "SGS_SONGMODE",  "SGS_SONGBIG1",  "SGS_SONGBIG2",  "SGS_SONGCODE",
                                "SGS_SONGCBIG",    "SGS_SONGFORM",  "SGS_SONGNAME",  "SGS_SONGADDR",  "SGS_FRCOMP",
                                "SGS_FRADDR1",     "SGS_FRADDR2",   "SGS_FRPOST",    "SGS_FRTEL1",    "SGS_FRTEL2",
                                "SGS_SongJCodeOK", "SGS_SongJCode", "SGS_SongJName", "SGS_SongJGisa", "SGS_SongJTele"};
  return k;
}

WaybillSettings WaybillSettings::Read(Reader reader) {
  const Defaults& d = reader == Reader::Entry       ? entryDefaults()
                      : reader == Reader::Selection ? selectionDefaults()
                      : reader == Reader::Printer   ? printerDefaults()
                                                    : windowDefaults();
  xIniFile ini(IniPath());
  WaybillSettings s;
  // Keys are plain ASCII, but some defaults are Korean or "○", hence fromUtf8 for the value.
  for (const auto& [key, def] : d)
    s.set(QString::fromLatin1(key), ini.value(kSection, QString::fromLatin1(key), QString::fromUtf8(def)));
  return s;
}

// Upper-casing here and in set() makes "SGS_SONGGod1" and "SGS_SONGGOD1" the same entry; an
// unknown key gives "".
QString WaybillSettings::value(const QString& key) const { return m_values.value(key.toUpper()); }

void WaybillSettings::set(const QString& key, const QString& value) { m_values.insert(key.toUpper(), value); }

bool WaybillSettings::Write() const {
  xEnsureLogFolder();
  xIniFile ini(IniPath());
  // The spelling of KeyOrder() is what reaches the file. The first value that is refused ends the
  // write before save().
  for (const QString& key : KeyOrder())
    if (!ini.setValue(kSection, key, value(key))) return false;
  return ini.save();
}
