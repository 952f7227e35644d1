#pragma once
// Windows profile (INI) files as the shop's programs have always kept them:
// CP949 text with CR LF lines, sections and keys matched without regard to
// letter case, values trimmed. A key present with an empty value reads as
// the empty text; only a missing key gives the caller's default.
//
// Writing one key rewrites only that key's line (or inserts one line); every
// other byte of the file stays as it was.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class xIniFile {
 public:
  xIniFile() = default;
  explicit xIniFile(const QString& path);

  // Reads the file; a missing or unreadable file is an empty profile.
  bool load(const QString& path);
  // Writes the file back atomically; false when it cannot be written.
  bool save() const;
  const QString& path() const { return m_path; }

  // The value, or nullopt-like: `found` tells whether the key is present.
  QString value(const QString& section, const QString& key, bool* found = nullptr) const;
  QString value(const QString& section, const QString& key, const QString& def) const;
  bool contains(const QString& section, const QString& key) const;
  // False (and nothing changed) when a text cannot be held in CP949.
  bool setValue(const QString& section, const QString& key, const QString& value);

  QStringList sections() const;
  QStringList keys(const QString& section) const;

  // The file's bytes as they would be saved.
  QByteArray bytes() const;

 private:
  struct Line {
    QByteArray raw;  // the line as stored, without its end
    QByteArray eol;  // "\r\n", "\n" or "" (last line without end)
  };
  int findSection(const QByteArray& section) const;           // line index or -1
  int findKey(int sectionLine, const QByteArray& key) const;  // line index or -1
  int sectionEnd(int sectionLine) const;                      // index after the section's last line

  QString m_path;
  QList<Line> m_lines;
};

// One-shot helpers: open, read or write one key, close. Nothing is cached.
// xIniWrite is false when the value cannot be stored or the file written.
QString xIniRead(const QString& path, const QString& section, const QString& key, const QString& def);
bool xIniHas(const QString& path, const QString& section, const QString& key);
bool xIniWrite(const QString& path, const QString& section, const QString& key, const QString& value);
// Integer read with the profile rule: a value that is not a decimal number
// gives the default.
int xIniReadInt(const QString& path, const QString& section, const QString& key, int def);
