/*
 * Turns memo text into CP949 files with CR LF line ends and back, and builds the paths of memo and
 * picture files from record numbers. Both editor and plain-text saves end in xSaveMemoLines, and
 * both loads start from xReadMemoLines, so encoding and line ends are settled in one place. Paths
 * pass through xIsSafeFileKey first; a refused key gives an empty path. xEntryRefusal applies the
 * same key and encoding tests without touching a file.
 */
#include "tables/xMemoFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QSaveFile>

#include "text/xCodePage.h"
#include "text/xText.h"
#include "widgets/xMessage.h"
#include "settings/xSettings.h"

namespace {

// CR LF must be replaced before the lone CR, or each CR LF would count as two line ends.
// "a\r\nb\r\n" gives "a" and "b"; "a\n\n" keeps one blank line after "a"; an empty text gives no
// lines.
QStringList splitLines(const QString& text) {
  QString t = text;
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  t.replace(QChar(0x2029), QLatin1Char('\n'));  // paragraph separators of a text control
  QStringList lines = t.split(QLatin1Char('\n'));
  // A final line end closes the last line; it does not start another one.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

// The key is tested before it is joined, so a separator or ".." in it cannot lead out of `folder`.
QString keyedPath(const QString& folder, const QString& prefix, const QString& key, const QString& ext) {
  const QString k = key.trimmed();
  if (!xIsSafeFileKey(k)) return QString();
  return xResolvePath(xJoinPath(xJoinPath(xServerPath(), folder), prefix + k + ext), QString());
}

}  // namespace

// All lines are encoded before the file is opened, so one unencodable character leaves the stored
// memo untouched. An empty list writes an empty file.
bool xSaveMemoLines(const QStringList& lines, const QString& path) {
  QByteArray bytes;
  for (const QString& line : lines) {
    bool ok = false;
    const QByteArray b = xToCP949(line, &ok);
    if (!ok) {
      xMessage(QStringLiteral("메모에 저장할 수 없는 문자가 있습니다 : ") + xCP949Unencodable(line) +
               QStringLiteral("\r해당 문자를 지우고 다시 저장하십시오."));
      return false;
    }
    bytes += b;
    bytes += "\r\n";
  }
  const QFileInfo info(path);
  const QString dir = info.absolutePath();
  if (!QFileInfo(dir).isDir()) QDir().mkdir(dir);
  QSaveFile f(path);
  // The order matters: commit() replaces the old file only after every byte was accepted. Without
  // it QSaveFile drops its temporary file.
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
    xMessage(QStringLiteral("메모파일을 저장할 수 없습니다.\r") + QDir::toNativeSeparators(path));
    return false;
  }
  return true;
}

// `exists` tells a missing or unopenable file from an empty one, as both return no lines; `clean`
// stays true when nothing was read.
QStringList xReadMemoLines(const QString& path, bool* exists, bool* clean) {
  if (clean) *clean = true;
  QFile f(path);
  if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly)) {
    if (exists) *exists = false;
    return {};
  }
  if (exists) *exists = true;
  bool ok = true;
  const QString text = xFromCP949(f.readAll(), &ok);
  if (clean) *clean = ok;
  return splitLines(text);
}

bool xSaveMemo(QPlainTextEdit* memo, const QString& path) {
  if (!memo) return false;
  const QString text = memo->toPlainText();
  if (text.isEmpty()) return false;
  return xSaveMemoLines(splitLines(text), path);
}

bool xLoadMemo(QPlainTextEdit* memo, const QString& path) {
  if (!memo) return true;
  bool exists = false, clean = true;
  const QStringList lines = xReadMemoLines(path, &exists, &clean);
  if (!exists) {
    memo->clear();
    return true;
  }
  if (!clean) xMessage(QStringLiteral("메모파일에 읽을 수 없는 문자가 있습니다.\r") + QDir::toNativeSeparators(path));
  memo->setPlainText(lines.join(QLatin1Char('\n')));
  return true;
}

bool xLoadList(QStringList& list, const QString& path) {
  bool exists = false;
  const QStringList lines = xReadMemoLines(path, &exists);
  if (!exists || lines.isEmpty()) {
    list.clear();
    return false;
  }
  list = lines;
  return true;
}

// Blanks around the key are not refused here, so keyedPath trims before asking.
bool xIsSafeFileKey(const QString& key) {
  if (key.trimmed().isEmpty()) return false;
  return !key.contains(QLatin1Char('/')) && !key.contains(QLatin1Char('\\')) && !key.contains(QLatin1String("..")) &&
         !key.contains(QChar(0));
}

QString xCustomerMemoPath(const QString& n) {
  return keyedPath(QStringLiteral("MEMO"), QStringLiteral("DQM-"), n, QStringLiteral(".TXT"));
}
QString xCorpMemoPath(const QString& n) {
  return keyedPath(QStringLiteral("MEMO"), QStringLiteral("KVC-"), n, QStringLiteral(".TXT"));
}
QString xCustomerPicturePath(const QString& n) {
  return keyedPath(QStringLiteral("IMAGE"), QStringLiteral("M"), n, QStringLiteral(".OLE"));
}
QString xCorpPicturePath(const QString& n) {
  return keyedPath(QStringLiteral("IMAGE"), QStringLiteral("MC"), n, QStringLiteral(".OLE"));
}

QString xEntryRefusal(const QString& number, const QString& numberRefused, const QString& memo,
                      const QHash<QString, QString>& texts) {
  // A blank number passes here, although xIsSafeFileKey alone would refuse it.
  const QString key = xTrim(number);
  if (!key.isEmpty() && !xIsSafeFileKey(key)) return numberRefused;
  if (!xCanEncodeCP949(memo))
    return QStringLiteral("메모에 저장할 수 없는 문자가 있습니다 : ") + xCP949Unencodable(memo) +
           QStringLiteral("\r해당 문자를 지우고 다시 저장하십시오.");
  // QHash has no fixed order, so with several bad texts any one of them may be named.
  for (auto it = texts.cbegin(); it != texts.cend(); ++it)
    if (!xCanEncodeCP949(it.value()))
      return QStringLiteral("저장할 수 없는 문자가 있습니다 : ") + xCP949Unencodable(it.value()) +
             QStringLiteral("\r해당 문자를 지우고 다시 저장하십시오.");
  return QString();
}

void xSaveMemoText(const QString& memo, const QString& path) {
  if (memo.isEmpty() || path.isEmpty()) return;
  QString text = memo;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // Unlike splitLines, this split keeps a final blank line: "a\n" is stored as "a\r\n\r\n".
  xSaveMemoLines(text.split(QLatin1Char('\n')), path);
}
