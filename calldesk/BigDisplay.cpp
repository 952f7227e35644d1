/*
 * Works out what the large caller display shows and where its window goes, without touching any
 * widget. The text functions cut labelled lines out of a look-up's information text and join them
 * into the centre text. The picture functions pick a file by customer number and hand back the key
 * under which its fit setting is read. The settings are loaded from and saved to one INI section,
 * and the window rectangle can be limited to the screen.
 */
#include "BigDisplay.h"

#include <QDir>
#include <QFileInfo>

#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "text/xText.h"
#include "text/xYesNo.h"
#include "orders/entry/xPictureStore.h"

namespace {

// The order of the labels decides, not their place in the text: a later label is tried only when
// the earlier ones are absent. A label that is found ends the search even if nothing follows it.
// All colons of the rest are dropped, so "고객정보: 10:30" gives "1030".
QString labelledLine(const QString& info, const QStringList& labels) {
  for (const QString& label : labels) {
    const qsizetype at = info.indexOf(label);
    if (at < 0) continue;
    const qsizetype start = at + label.size();
    qsizetype end = info.indexOf(QLatin1Char('\n'), start);
    if (end < 0) end = info.size();
    QString rest = info.mid(start, end - start);
    rest.remove(QLatin1Char(':'));
    rest.remove(QLatin1Char('\r'));
    return rest.trimmed();
  }
  return QString();
}


}  // namespace

QString xBigCallerName(const QString& info) {
  return labelledLine(info, {QStringLiteral("고객성명"), QStringLiteral("업 체 명"), QStringLiteral("고 객 명")});
}

QString xBigInfoLine(const QString& info) { return labelledLine(info, {QStringLiteral("고객정보")}); }

QString xBigCenterText(const QString& head, const QString& infoLine, const QString& address, bool inf, bool adr) {
  QString text = head;
  if (inf) text += QLatin1Char('\n') + infoLine;
  // The number of lines does not depend on `adr`: the empty line in front stands in for the
  // address below.
  if (adr)
    text += QLatin1Char('\n') + address.trimmed();
  else
    text = QLatin1Char('\n') + text;
  return text;
}

TBigPicture xBigPicture(const QString& custNo, const QString& kind) {
  const QString no = custNo.trimmed();
  TBigPicture p;
  // Fills p only when the file exists, so a failed try leaves it untouched for the next key. For
  // number 123, kind "C" tries "C123"; other kinds try "123", then "P123".
  auto chosen = [&p](const QString& key) {
    const QString path = KVPictureStore::PicturePath(key);
    if (path.isEmpty() || !QFileInfo::exists(path)) return false;
    p.path = path;
    p.fitKey = key;
    p.exists = true;
    return true;
  };
  if (kind == QLatin1String("C")) {
    chosen(QStringLiteral("C") + no);
  } else if (!chosen(no)) {
    chosen(QStringLiteral("P") + no);
  }
  if (!p.exists) {
    p.path = KVPictureStore::PicturePath(no);
    p.fitKey = no;
  }
  return p;
}

bool xBigPictureFits(const QString& fitKey) {
  return xIniRead(KVPictureStore::IniPath(), QStringLiteral("STAT"), fitKey, QStringLiteral("N")) == QLatin1String("S");
}

QString TBigSettings::iniPath() { return xServerPath() + QStringLiteral("/LOG/KVCALLER.INI"); }

// The defaults given here repeat the member initialisers in the header; change both together.
TBigSettings TBigSettings::load() {
  TBigSettings s;
  const QString path = iniPath();
  auto read = [&path](const char* key, const QString& dflt) {
    return xIniRead(path, QStringLiteral("BIG"), QString::fromLatin1(key), dflt);
  };
  s.inf = xYes(read("INF", QStringLiteral("N")));
  s.adr = xYes(read("ADR", QStringLiteral("N")));
  s.tim = xYes(read("TIM", QStringLiteral("N")));
  s.pic = xYes(read("PIC", QStringLiteral("N")));
  s.fontTop = read("FNameTop", QStringLiteral("굴림체"));
  s.sizeTop = xStrToInt(read("FSizeTop", QStringLiteral("28")));
  s.fontCenter = read("FNameCenter", QStringLiteral("굴림체"));
  s.sizeCenter = xStrToInt(read("FSizeCenter", QStringLiteral("36")));
  s.geometry =
      QRect(xStrToInt(read("FormLeft", QStringLiteral("10"))), xStrToInt(read("FormTop", QStringLiteral("10"))),
            xStrToInt(read("FormWidth", QStringLiteral("800"))), xStrToInt(read("FormHeight", QStringLiteral("600"))));
  return s;
}

bool TBigSettings::save() const {
  QDir().mkpath(xServerPath() + QStringLiteral("/LOG"));
  const QString path = iniPath();
  bool ok = true;
  auto write = [&](const char* key, const QString& value) {
    // The write stands before `&& ok`, so the remaining keys are still written after one has
    // failed, and the result is false if any failed.
    ok = xIniWrite(path, QStringLiteral("BIG"), QString::fromLatin1(key), value) && ok;
  };
  write("INF", xYN(inf));
  write("ADR", xYN(adr));
  write("TIM", xYN(tim));
  write("PIC", xYN(pic));
  write("FNameTop", fontTop);
  write("FSizeTop", QString::number(sizeTop));
  write("FNameCenter", fontCenter);
  write("FSizeCenter", QString::number(sizeCenter));
  write("FormTop", QString::number(geometry.top()));
  write("FormLeft", QString::number(geometry.left()));
  write("FormHeight", QString::number(geometry.height()));
  write("FormWidth", QString::number(geometry.width()));
  return ok;
}

// Uses only the size of the screen and takes its corner as 0, 0. On 1920 x 1080, a window 2000
// wide at left 50 becomes 1920 wide at left 0, with its top and height unchanged.
QRect xKeepOnScreen(const QRect& window, const QRect& screen) {
  int left = std::max(0, window.left()), top = std::max(0, window.top());
  int width = window.width(), height = window.height();
  if (height > screen.height()) {
    height = screen.height();
    top = 0;
  }
  if (width > screen.width()) {
    width = screen.width();
    left = 0;
  }
  return QRect(left, top, width, height);
}
