/*
 * Holds the table of DQTYPE.INI keys with their kinds and defaults, and reads the settings for
 * order taking through it. DQTypeRead looks up a key's row, takes its load default and asks the
 * ini file for the value; LoadDQSet and the three form readers are built on that. The settings
 * window uses the same table but asks DQTypeDefault for its own defaults. Nothing read is cached
 * here, so a changed file shows up at the next call.
 */
#include "setup/uDQSet.h"

#include <array>

#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "text/xCodePage.h"
#include "text/xYesNo.h"

namespace {

using K = TDQKeyKind;

// Every key of DQTYPE.INI that order taking reads or the settings window
// writes. [SET] in the order of TDQSet, DQS_CFORM and DQS_DFORM after the
// receipt layouts.
constexpr std::array<TDQIniKey, 54> kKeys{{
    {"SET", "DQS_PRTON", K::Flag, "N", nullptr},
    {"SET", "DQS_BAEDAL", K::Flag, "N", nullptr},
    {"SET", "DQS_SEQNO", K::Flag, "Y", "N"},
    {"SET", "DQS_BIGOK", K::Flag, "N", nullptr},
    {"SET", "DQS_BIGTEXT", K::Text, "회수", nullptr},
    {"SET", "DQS_GETMEM", K::Flag, "Y", nullptr},
    {"SET", "DQS_DAYOK", K::Flag, "Y", nullptr},
    {"SET", "DQS_BDTIME", K::Flag, "Y", nullptr},
    {"SET", "DQS_HISON", K::Flag, "N", nullptr},
    {"SET", "DQS_ASSOFF", K::Flag, "N", nullptr},
    {"SET", "DQS_DupeOn", K::Flag, "Y", nullptr},
    {"SET", "DQS_DupeOn2", K::Flag, "Y", nullptr},
    {"SET", "DQS_DCMODE", K::Choice, "1", nullptr},
    {"SET", "DQS_ALLPER", K::Number, "10", nullptr},
    {"SET", "DQS_DISPER", K::Number, "0", nullptr},
    {"SET", "DQS_PTMODE", K::Choice, "1", nullptr},
    {"SET", "DQS_PT2", K::Number, "0", nullptr},
    {"SET", "DQS_PT3", K::Number, "0", nullptr},
    {"SET", "DQS_GoMemo", K::Flag, "N", nullptr},
    {"SET", "DQS_BILON", K::Flag, "N", nullptr},
    {"SET", "DQS_B1FORM", K::Choice, "0", nullptr},
    {"SET", "DQS_B2FORM", K::Choice, "0", nullptr},
    {"SET", "DQS_CFORM", K::Choice, "2", nullptr},
    {"SET", "DQS_DFORM", K::Choice, "2", nullptr},
    {"SET", "DQS_WaitOn", K::Flag, "N", nullptr},
    {"SET", "DQS_PR1ON", K::Flag, "N", nullptr},
    {"SET", "DQS_PR2ON", K::Flag, "N", nullptr},
    {"SET", "DQS_P1Name", K::Text, "SRP350", nullptr},
    {"SET", "DQS_P1Port", K::Text, "COM4", "COM1"},
    {"SET", "DQS_P1Baud", K::Text, "9600", nullptr},
    {"SET", "DQS_P2Name", K::Text, "SRP350", nullptr},
    {"SET", "DQS_P2Port", K::Text, "COM5", "COM2"},
    {"SET", "DQS_P2Baud", K::Text, "9600", nullptr},
    {"SET", "DQS_INPOK", K::Flag, "N", nullptr},
    {"SET", "DQS_MenuOK", K::Flag, "N", nullptr},
    {"SET", "DQS_MEMODE", K::Choice, "1", nullptr},
    {"SGS", "SGS_FRNO", K::Text, "000-00-00000", nullptr},
    {"SGS", "SGS_FRCOMP", K::Text, "좋은회사(주)", nullptr},
    {"SGS", "SGS_FRNAME", K::Text, "홍길동", nullptr},
    {"SGS", "SGS_FRADDR1", K::Text, "서울시 중구 세종대로 1", nullptr},
    {"SGS", "SGS_FRADDR2", K::Text, "_", nullptr},
    {"SGS", "SGS_FRUP", K::Text, "서비스", nullptr},
    {"SGS", "SGS_FRJONG", K::Text, "소프트웨어개발", nullptr},
    {"SGS", "SGS_FRTEL1", K::Text, "02-000-0000", nullptr},
    {"SGS", "SGS_FRTEL2", K::Text, "_", nullptr},
    {"SGS", "SGS_GFORM", K::Choice, "0", "1"},
    {"SGS", "SGS_PERMODE", K::Choice, "0", nullptr},
    {"SGS", "SGS_GLINEOK", K::Flag, "N", nullptr},
    {"SGS", "SGS_GLINE", K::Text, "_", nullptr},
    {"SGS", "SGS_GDATE", K::Flag, "N", nullptr},
    {"SGS", "SGS_GMISMODE", K::Choice, "0", nullptr},
    {"FORM", "CHKM11", K::Flag, "N", nullptr},
    {"FORM", "FLDM11", K::Text, "기타사항", nullptr},
    {"FORM", "GFORM", K::Choice, "0", nullptr},
}};

// DQTypeIniPath reads this as Latin-1, so the name has to stay plain ASCII.
const char* kFileName = "DQTYPE.INI";

}  // namespace

// A view of the constant table, valid for the whole run. The array's size is written out, so
// adding or removing a row means changing the 54 as well.
std::span<const TDQIniKey> DQTypeKeys() { return kKeys; }

// Section and key must both match, without regard to case, so [FORM] GFORM and [SGS] SGS_GFORM
// stay separate entries. The pointer refers to the static table and must not be freed; an unknown
// pair gives nullptr.
const TDQIniKey* DQTypeKey(const QString& section, const QString& key) {
  for (const TDQIniKey& k : kKeys)
    if (section.compare(QLatin1String(k.section), Qt::CaseInsensitive) == 0 &&
        key.compare(QLatin1String(k.key), Qt::CaseInsensitive) == 0)
      return &k;
  return nullptr;
}

// A null windowDefault means both uses share loadDefault. DQS_SEQNO has both: "N" for the window,
// "Y" for order taking. The conversion is from UTF-8 because some defaults are Korean text.
QString DQTypeDefault(const TDQIniKey& k, bool forWindow) {
  return QString::fromUtf8(forWindow && k.windowDefault ? k.windowDefault : k.loadDefault);
}

// More than a plain getter: each call runs xEnsureLogFolder before it builds and resolves the
// path.
QString DQTypeIniPath() {
  xEnsureLogFolder();
  return xResolvePath(xLogFile(QLatin1String(kFileName)));
}

QString DQTypeRead(const xIniFile& ini, const char* section, const char* key) {
  const TDQIniKey* k = DQTypeKey(QLatin1String(section), QLatin1String(key));
  // A key without a row is still read, but falls back to an empty string, so a misspelt name gives
  // no error.
  const QString def = k ? DQTypeDefault(*k, false) : QString();
  return ini.value(QLatin1String(section), QLatin1String(key), def);
}

// Fills the whole struct from one xIniFile object. The result is a snapshot, and a later save in
// the settings window needs a new call to be seen. The [SGS] keys, DQS_CFORM and DQS_DFORM are not
// part of it.
TDQSet LoadDQSet(const QString& iniPath) {
  xIniFile ini(iniPath);
  auto text = [&](const char* key) { return DQTypeRead(ini, "SET", key); };
  auto flag = [&](const char* key) { return xYes(text(key)); };
  TDQSet s;
  s.PRTON = flag("DQS_PRTON");
  s.BAEDAL = flag("DQS_BAEDAL");
  s.SEQNO = flag("DQS_SEQNO");
  s.BIGOK = flag("DQS_BIGOK");
  // Cut to 4 bytes in CP949, room for two Hangul syllables, the same limit that the window's Load
  // applies.
  s.BIGTEXT = xCP949Left(text("DQS_BIGTEXT"), 4);
  s.GETMEM = flag("DQS_GETMEM");
  s.DAYOK = flag("DQS_DAYOK");
  s.BDTIME = flag("DQS_BDTIME");
  s.HISON = flag("DQS_HISON");
  s.ASSOFF = flag("DQS_ASSOFF");
  s.DupeOn = flag("DQS_DupeOn");
  s.DupeOn2 = flag("DQS_DupeOn2");
  // Modes and numbers stay as the text in the file, with no range check or conversion, so code
  // using them must cope with odd values.
  s.DCMODE = text("DQS_DCMODE");
  s.ALLPER = text("DQS_ALLPER");
  s.DISPER = text("DQS_DISPER");
  s.PTMODE = text("DQS_PTMODE");
  s.PT2 = text("DQS_PT2");
  s.PT3 = text("DQS_PT3");
  s.GoMemo = flag("DQS_GoMemo");
  s.BILON = flag("DQS_BILON");
  s.B1FORM = text("DQS_B1FORM");
  s.B2FORM = text("DQS_B2FORM");
  s.WaitOn = flag("DQS_WaitOn");
  s.PR1ON = flag("DQS_PR1ON");
  s.PR2ON = flag("DQS_PR2ON");
  s.P1Name = text("DQS_P1Name");
  s.P1Port = text("DQS_P1Port");
  s.P1Baud = text("DQS_P1Baud");
  s.P2Name = text("DQS_P2Name");
  s.P2Port = text("DQS_P2Port");
  s.P2Baud = text("DQS_P2Baud");
  // The helpers above are tied to [SET], so the two [FORM] keys call DQTypeRead directly.
  s.CHKM11 = xYes(DQTypeRead(ini, "FORM", "CHKM11"));
  s.FLDM11 = DQTypeRead(ini, "FORM", "FLDM11");
  s.INPOK = flag("DQS_INPOK");
  s.MenuOK = flag("DQS_MenuOK");
  s.MEMODE = text("DQS_MEMODE");
  return s;
}

TDQSet LoadDQSet() { return LoadDQSet(DQTypeIniPath()); }

// Opens the file anew on each call and trims the value, so " 2 " compares equal to "2". An absent
// key gives "2".
QString ReadDQCForm() { return DQTypeRead(xIniFile(DQTypeIniPath()), "SET", "DQS_CFORM").trimmed(); }
QString ReadDQDForm() { return DQTypeRead(xIniFile(DQTypeIniPath()), "SET", "DQS_DFORM").trimmed(); }
// Reads GFORM from [FORM], default "0", not the SGS_GFORM key that the settings window writes.
QString ReadDQGForm() { return DQTypeRead(xIniFile(DQTypeIniPath()), "FORM", "GFORM").trimmed(); }
