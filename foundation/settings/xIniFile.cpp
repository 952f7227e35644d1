/*
 * Keeps a profile as a list of raw lines with their own line ends, so that saving gives back
 * unchanged lines byte for byte. Lookups go from section to key: findSection gives a header's
 * index, sectionEnd bounds the search and findKey returns the line that keyOf then splits. Names
 * and values are converted to CP949 on the way in and back on the way out, and comparison works on
 * bytes. Changes stay in memory until save, while the free functions load the file anew on each
 * call.
 */
#include "settings/xIniFile.h"

#include <QFile>
#include <QSaveFile>

#include "text/xCodePage.h"

namespace {

QByteArray trimmed(const QByteArray& b) { return b.trimmed(); }

// Sections and keys compare without regard to the case of Latin letters;
// Korean bytes compare as they are.
bool sameName(const QByteArray& a, const QByteArray& b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = char(x - 32);
    if (y >= 'a' && y <= 'z') y = char(y - 32);
    if (x != y) return false;
  }
  return true;
}

// "[name]" -> name; empty when the line is not a section header.
bool sectionName(const QByteArray& raw, QByteArray* name) {
  // The return value decides, not the name: "[]" is a header with an empty name, and on false the
  // name is left untouched. Text after the closing bracket is ignored.
  const QByteArray t = trimmed(raw);
  if (t.size() < 2 || t[0] != '[') return false;
  const qsizetype close = t.indexOf(']');
  if (close < 0) return false;
  *name = trimmed(t.mid(1, close - 1));
  return true;
}

// Splits at the first equals sign, so "a=b=c" gives key a and value b=c. Comments, headers and
// lines that begin with the equals sign are refused; a null value pointer asks for the key alone.
bool keyOf(const QByteArray& raw, QByteArray* key, QByteArray* value) {
  const QByteArray t = trimmed(raw);
  if (t.isEmpty() || t[0] == ';' || t[0] == '[') return false;
  const qsizetype eq = t.indexOf('=');
  if (eq <= 0) return false;
  *key = trimmed(t.left(eq));
  if (value) {
    // As the Windows profile routines do: blanks around the value go, and a
    // value wrapped in one pair of double quotes loses the quotes.
    *value = trimmed(t.mid(eq + 1));
    // Trimming comes before this, so blanks inside the quotes survive. The size test keeps a
    // single quote character from being taken as a pair.
    if (value->size() >= 2 && value->startsWith('"') && value->endsWith('"')) *value = value->mid(1, value->size() - 2);
  }
  return !key->isEmpty();
}

}  // namespace

xIniFile::xIniFile(const QString& path) { load(path); }

bool xIniFile::load(const QString& path) {
  // The path is kept even when opening fails, so a later save can create the missing file there.
  m_path = path;
  m_lines.clear();
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QByteArray all = f.readAll();
  qsizetype pos = 0;
  while (pos < all.size()) {
    qsizetype nl = all.indexOf('\n', pos);
    Line line;
    if (nl < 0) {
      line.raw = all.mid(pos);
      pos = all.size();
    } else {
      qsizetype end = nl;
      // "a=1\r\nb=2" becomes "a=1" with "\r\n" and "b=2" with an empty end. The test against pos
      // keeps an empty line from looking at a byte before its own start.
      if (end > pos && all[end - 1] == '\r') {
        --end;
        line.eol = "\r\n";
      } else {
        line.eol = "\n";
      }
      line.raw = all.mid(pos, end - pos);
      pos = nl + 1;
    }
    m_lines.append(line);
  }
  return true;
}

QByteArray xIniFile::bytes() const {
  QByteArray out;
  for (const Line& l : m_lines) out += l.raw + l.eol;
  return out;
}

bool xIniFile::save() const {
  // The new content goes to a temporary file that replaces the old one on commit. A failed write
  // makes commit return false, so the result of write need not be tested here.
  QSaveFile f(m_path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  f.write(bytes());
  return f.commit();
}

// The first header that matches wins; keys under a later section of the same name are not found
// through it.
int xIniFile::findSection(const QByteArray& section) const {
  QByteArray name;
  for (int i = 0; i < m_lines.size(); ++i)
    if (sectionName(m_lines[i].raw, &name) && sameName(name, section)) return i;
  return -1;
}

// For the last section this is the number of lines, which is a valid insert position but not a
// valid index.
int xIniFile::sectionEnd(int sectionLine) const {
  QByteArray name;
  int i = sectionLine + 1;
  while (i < m_lines.size() && !sectionName(m_lines[i].raw, &name)) ++i;
  return i;
}

int xIniFile::findKey(int sectionLine, const QByteArray& key) const {
  const int end = sectionEnd(sectionLine);
  QByteArray k;
  for (int i = sectionLine + 1; i < end; ++i)
    if (keyOf(m_lines[i].raw, &k, nullptr) && sameName(k, key)) return i;
  return -1;
}

QString xIniFile::value(const QString& section, const QString& key, bool* found) const {
  // Cleared first so that both early returns report a missing key.
  if (found) *found = false;
  const int s = findSection(xToCP949(section));
  if (s < 0) return {};
  const int k = findKey(s, xToCP949(key));
  if (k < 0) return {};
  QByteArray name, v;
  keyOf(m_lines[k].raw, &name, &v);
  if (found) *found = true;
  return xFromCP949(v);
}

QString xIniFile::value(const QString& section, const QString& key, const QString& def) const {
  bool found = false;
  const QString v = value(section, key, &found);
  return found ? v : def;
}

bool xIniFile::contains(const QString& section, const QString& key) const {
  bool found = false;
  value(section, key, &found);
  return found;
}

bool xIniFile::setValue(const QString& section, const QString& key, const QString& value) {
  // All three texts are converted before any line is touched, which is what leaves the profile
  // unchanged on failure.
  bool okS = false, okK = false, okV = false;
  const QByteArray sec = xToCP949(section, &okS);
  const QByteArray k = xToCP949(key, &okK);
  const QByteArray v = xToCP949(value, &okV);
  if (!okS || !okK || !okV) return false;
  // A file that does not end its last line gets an end before anything is added.
  auto closeLastLine = [this] {
    if (!m_lines.isEmpty() && m_lines.last().eol.isEmpty()) m_lines.last().eol = "\r\n";
  };
  int s = findSection(sec);
  if (s < 0) {
    // Without this the new header would be joined to an unfinished last line.
    closeLastLine();
    m_lines.append({"[" + sec + "]", "\r\n"});
    m_lines.append({k + "=" + v, "\r\n"});
    return true;
  }
  const int line = findKey(s, k);
  if (line >= 0) {
    // The key keeps the spelling it has in the file: writing 2 to NAME turns "Name = 1" into
    // "Name=2". The line's end is not touched.
    QByteArray oldKey, oldValue;
    keyOf(m_lines[line].raw, &oldKey, &oldValue);
    m_lines[line].raw = oldKey + "=" + v;
    return true;
  }
  // Insert after the section's last non-blank line.
  int at = sectionEnd(s);
  while (at - 1 > s && trimmed(m_lines[at - 1].raw).isEmpty()) --at;
  if (at == m_lines.size()) closeLastLine();
  if (at > 0 && m_lines[at - 1].eol.isEmpty()) m_lines[at - 1].eol = "\r\n";
  // With the header at 0, a key at 1, a blank line at 2 and the next header at 3, the position
  // steps back from 3 to 2, so the new key lands before the blank line.
  m_lines.insert(at, {k + "=" + v, "\r\n"});
  return true;
}

// Names come in file order, and a repeated section is listed again.
QStringList xIniFile::sections() const {
  QStringList out;
  QByteArray name;
  for (const Line& l : m_lines)
    if (sectionName(l.raw, &name)) out << xFromCP949(name);
  return out;
}

QStringList xIniFile::keys(const QString& section) const {
  QStringList out;
  const int s = findSection(xToCP949(section));
  if (s < 0) return out;
  const int end = sectionEnd(s);
  QByteArray k;
  for (int i = s + 1; i < end; ++i)
    if (keyOf(m_lines[i].raw, &k, nullptr)) out << xFromCP949(k);
  return out;
}

QString xIniRead(const QString& path, const QString& section, const QString& key, const QString& def) {
  return xIniFile(path).value(section, key, def);
}

bool xIniHas(const QString& path, const QString& section, const QString& key) {
  return xIniFile(path).contains(section, key);
}

bool xIniWrite(const QString& path, const QString& section, const QString& key, const QString& value) {
  // A missing file loads as an empty profile, so the first write creates it.
  xIniFile ini(path);
  return ini.setValue(section, key, value) && ini.save();
}

int xIniReadInt(const QString& path, const QString& section, const QString& key, int def) {
  bool found = false;
  const QString v = xIniFile(path).value(section, key, &found);
  if (!found) return def;
  bool ok = false;
  // The whole text must be a number: " 12 " gives 12, while "12ab", "0x10" and an empty value give
  // the default.
  const int n = v.trimmed().toInt(&ok, 10);
  return ok ? n : def;
}
