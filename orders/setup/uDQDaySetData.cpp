/*
 * Turns the settings in DQTYPE.INI into control states for the window and back again. Load and
 * Writes both walk SaveOrder and ask ControlOf which of the state's three hashes holds a key, so a
 * value returns to the key it came from. Save applies the result of Writes to one ini object and
 * stores it at the end. Defaults come from the key table behind DQTypeKey. The layout functions
 * stand apart and only turn an index into a file name or path.
 */
#include "setup/uDQDaySetData.h"

#include <QDir>
#include <QFileInfo>

#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "text/xYesNo.h"
#include "setup/uDQSet.h"

namespace {

// Ignores case, but the hashes in TDQDaySetState do not: a control must use the exact spelling
// from SaveOrder, such as DQS_DupeOn, or its state is not found.
bool isKey(const QString& key, const char* name) { return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; }

bool anyOf(const QString& key, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (isKey(key, n)) return true;
  return false;
}

// Dereferences the lookup without a test, so every pair in SaveOrder must also have a row in the
// key table.
const TDQIniKey& entry(const char* section, const char* key) {
  return *DQTypeKey(QLatin1String(section), QLatin1String(key));
}

}  // namespace

// A key left out of this list is neither loaded nor saved by the window, as with the [FORM] keys.
const QList<QPair<const char*, const char*>>& TDQDaySetData::SaveOrder() {
  static const QList<QPair<const char*, const char*>> order{
      {"SET", "DQS_PRTON"},    {"SET", "DQS_BAEDAL"},  {"SET", "DQS_BDTIME"},  {"SET", "DQS_SEQNO"},
      {"SET", "DQS_GETMEM"},   {"SET", "DQS_DAYOK"},   {"SET", "DQS_BIGOK"},   {"SET", "DQS_BIGTEXT"},
      {"SET", "DQS_HISON"},    {"SET", "DQS_ASSOFF"},  {"SET", "DQS_DupeOn"},  {"SET", "DQS_DupeOn2"},
      {"SET", "DQS_GoMemo"},   {"SET", "DQS_WaitOn"},  {"SGS", "SGS_FRNO"},    {"SGS", "SGS_FRCOMP"},
      {"SGS", "SGS_FRNAME"},   {"SGS", "SGS_FRADDR1"}, {"SGS", "SGS_FRADDR2"}, {"SGS", "SGS_FRUP"},
      {"SGS", "SGS_FRJONG"},   {"SGS", "SGS_FRTEL1"},  {"SGS", "SGS_FRTEL2"},  {"SGS", "SGS_GFORM"},
      {"SGS", "SGS_GDATE"},    {"SGS", "SGS_GLINEOK"}, {"SGS", "SGS_GLINE"},   {"SGS", "SGS_PERMODE"},
      {"SGS", "SGS_GMISMODE"}, {"SET", "DQS_DCMODE"},  {"SET", "DQS_ALLPER"},  {"SET", "DQS_DISPER"},
      {"SET", "DQS_PTMODE"},   {"SET", "DQS_PT2"},     {"SET", "DQS_PT3"},     {"SET", "DQS_B1FORM"},
      {"SET", "DQS_B2FORM"},   {"SET", "DQS_CFORM"},   {"SET", "DQS_DFORM"},   {"SET", "DQS_BILON"},
      {"SET", "DQS_PR1ON"},    {"SET", "DQS_PR2ON"},   {"SET", "DQS_P1Name"},  {"SET", "DQS_P1Port"},
      {"SET", "DQS_P1Baud"},   {"SET", "DQS_P2Name"},  {"SET", "DQS_P2Port"},  {"SET", "DQS_P2Baud"},
      {"SET", "DQS_INPOK"},    {"SET", "DQS_MenuOK"},  {"SET", "DQS_MEMODE"},
  };
  return order;
}

// The named keys are tested before the table because their kind there is too coarse: DQS_P1Port is
// Text but needs a combo box. A Choice key that is in neither the radio nor the list group would
// fall through to Edit, as unknown keys do.
TDQDaySetControl TDQDaySetData::ControlOf(const QString& key) {
  if (anyOf(key, {"DQS_DCMODE", "DQS_PTMODE", "SGS_GMISMODE", "DQS_MEMODE"})) return TDQDaySetControl::Radio;
  if (anyOf(key, {"DQS_B1FORM", "DQS_B2FORM", "DQS_CFORM", "DQS_DFORM", "SGS_GFORM", "SGS_PERMODE"}))
    return TDQDaySetControl::List;
  if (anyOf(key, {"DQS_P1Name", "DQS_P1Port", "DQS_P1Baud", "DQS_P2Name", "DQS_P2Port", "DQS_P2Baud"}))
    return TDQDaySetControl::ComboText;
  const TDQIniKey* k = DQTypeKey(QStringLiteral("SET"), key);
  if (!k) k = DQTypeKey(QStringLiteral("SGS"), key);
  if (k && k->kind == TDQKeyKind::Flag) return TDQDaySetControl::Check;
  return TDQDaySetControl::Edit;
}

int TDQDaySetData::RadioCount(const QString& key) {
  if (isKey(key, "DQS_DCMODE")) return 5;
  if (isKey(key, "DQS_PTMODE") || isKey(key, "SGS_GMISMODE")) return 3;
  if (isKey(key, "DQS_MEMODE")) return 2;
  return 0;
}

// Most groups store index + 1, so DQS_DCMODE button 2 gives "3"; SGS_GMISMODE stores the index
// itself. Keys that are not radio groups have a count of 0 and give an empty string.
QString TDQDaySetData::RadioValue(const QString& key, int index) {
  if (index < 0 || index >= RadioCount(key)) return QString();
  return QString::number(isKey(key, "SGS_GMISMODE") ? index : index + 1);
}

int TDQDaySetData::ListCount(const QString& key) {
  if (isKey(key, "DQS_B1FORM") || isKey(key, "DQS_B2FORM")) return 65;
  if (isKey(key, "DQS_CFORM")) return 4;
  if (isKey(key, "DQS_DFORM")) return 5;
  if (isKey(key, "SGS_GFORM") || isKey(key, "SGS_PERMODE")) return 3;
  return 0;
}

TDQDaySetState TDQDaySetData::Load(const xIniFile& ini) {
  TDQDaySetState s;
  for (const auto& [section, key] : SaveOrder()) {
    const QString k = QLatin1String(key);
    // An absent key takes the window default, which can differ from what order taking uses:
    // DQS_P1Port shows COM1 here, while LoadDQSet gives COM4.
    const QString value = ini.value(QLatin1String(section), k, DQTypeDefault(entry(section, key), /*forWindow=*/true));
    switch (ControlOf(k)) {
      case TDQDaySetControl::Check:
        s.flags[k] = xYes(value);
        break;
      case TDQDaySetControl::Edit:
        // The remark word is limited to 4 bytes in its field.
        s.texts[k] = isKey(k, "DQS_BIGTEXT") ? xCP949Left(value, 4) : value;
        break;
      case TDQDaySetControl::ComboText:
        s.texts[k] = value;
        break;
      case TDQDaySetControl::List: {
        const int i = xStrToInt(value);
        // For DQS_DFORM with its 5 entries, 4 is kept and 5 becomes -1, no selection.
        s.indexes[k] = (i >= 0 && i < ListCount(k)) ? i : -1;
        break;
      }
      case TDQDaySetControl::Radio: {
        int selected = isKey(k, "SGS_GMISMODE") ? -1 : 0;  // the design selects mode 1
        // The match is on the exact text. DQS_DCMODE "3" selects index 2, while "9" matches
        // nothing and keeps index 0.
        for (int i = 0; i < RadioCount(k); ++i)
          if (value == RadioValue(k, i)) selected = i;
        // Overrides the loop for this key: whatever is not "1" selects the second button, not the
        // first.
        if (isKey(k, "DQS_MEMODE")) selected = value == QStringLiteral("1") ? 0 : 1;
        s.indexes[k] = selected;
        break;
      }
    }
  }
  return s;
}

QList<TDQDaySetWrite> TDQDaySetData::Writes(const TDQDaySetState& state) {
  QList<TDQDaySetWrite> out;
  for (const auto& [section, key] : SaveOrder()) {
    const QString k = QLatin1String(key);
    QString value;
    switch (ControlOf(k)) {
      case TDQDaySetControl::Check:
        value = xYN(state.flags.value(k));
        break;
      case TDQDaySetControl::Edit:
      case TDQDaySetControl::ComboText:
        value = state.texts.value(k);
        break;
      case TDQDaySetControl::List:
        value = QString::number(state.indexes.value(k, -1));
        break;
      case TDQDaySetControl::Radio:
        // A missing or -1 index gives an empty value here, whereas a list writes "-1".
        value = RadioValue(k, state.indexes.value(k, -1));
        break;
    }
    out.append({QLatin1String(section), k, value});
  }
  return out;
}

bool TDQDaySetData::Save(const QString& path, const TDQDaySetState& state, QString* error) {
  xIniFile ini(path);
  for (const TDQDaySetWrite& w : Writes(state)) {
    // The first refused value returns before ini.save(), so values already set in this object
    // never reach the file.
    if (!ini.setValue(w.section, w.key, w.value)) {
      if (error) *error = QStringLiteral("'%1' 문자는 저장할 수 없습니다 (%2).").arg(xCP949Unencodable(w.value), w.key);
      return false;
    }
  }
  if (!ini.save()) {
    if (error) *error = QStringLiteral("설정파일(%1)에 저장할 수 없습니다.").arg(QDir::toNativeSeparators(path));
    return false;
  }
  return true;
}

// Index 12 gives "DQPRT#02.012"; only 0 has the TXT ending, so there is no "000" file.
QString TDQDaySetData::LayoutFileName(int index) {
  if (index == 0) return QStringLiteral("DQPRT#02.TXT");
  return QStringLiteral("DQPRT#02.") + QString::number(index).rightJustified(3, QLatin1Char('0'));
}

QString TDQDaySetData::LayoutFilePath(const QString& dataRoot, int index) {
  const QString path = xResolvePath(QStringLiteral("sys/") + LayoutFileName(index), dataRoot);
  return QFileInfo(path).isFile() ? path : QString();
}
