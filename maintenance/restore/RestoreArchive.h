#pragma once
// Reading a backup archive for the restore, before anything in the data
// root changes: which entries it may restore (names checked against the
// accepted shapes) and which password opens it; then the accepted entries
// written into a staging folder without following any link, each checked
// against the directory: an entry with bytes after its deflate stream, a
// stream cut short, another size or CRC fails the extraction.
//
//   RestoreArchive a(path);
//   if (a.check({stored, "90817263"}, askUser) != RestoreArchive::Ok) ...
//   a.extractTo(staging, &why);
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// The path below the data root an entry restores to ("\" read as "/"), or
// empty when the name is refused: empty, absolute ("/", "//", "X:"), with a
// "..", "." or empty component, with control characters, or of no accepted
// shape (root *.DBF/*.SMT; COIN, TIME, DATA tables and memos; MONTH/*,
// IMAGE/*; BILL, DocPay, DocMem tables; SYS/*.TXT, MEMO/*.TXT, LOG/*.INI).
QString xRestoreEntryName(const QString& name);

class RestoreArchive {
 public:
  enum Result { Ok, Damaged, NotBackup, WrongPassword, Cancelled, MultiDisk };
  struct Entry {
    unsigned long long index = 0;
    QString name;  // as restored, below the data root
    long long size = 0;
  };

  // One line of the archive's directory, as stored (for the entry list).
  struct Listed {
    QString name;  // "\" read as "/"
    QDateTime time;
    long long compressedSize = 0;
  };

  explicit RestoreArchive(QString path);

  // Every entry of the archive in its order; Damaged or MultiDisk when the
  // directory cannot be read.
  static std::vector<Listed> list(const QString& path, Result* result = nullptr);

  // Opens the archive, sorts its entries and finds the password: the first
  // that reads an entry whole (`ask` is asked last; empty: cancelled). The
  // other entries' CRCs are checked by extractTo.
  Result check(const QStringList& passwords, const std::function<QString()>& ask = {});
  const std::vector<Entry>& entries() const { return m_entries; }
  // Entries refused by name or as links.
  int skipped() const { return m_skipped; }
  // Their names in the archive, in its order.
  const QStringList& skippedNames() const { return m_skippedNames; }
  long long totalSize() const;
  // Leaves out the entries `drop` names (they count as skipped).
  void dropEntries(const std::function<bool(const Entry&)>& drop);

  // Writes the accepted entries below `staging` (made as needed, never
  // through a link); false with the reason on any failure, an entry whose
  // bytes disagree with the directory too.
  // `afterEach(i)` follows the i-th entry written.
  bool extractTo(const QString& staging, QString* why = nullptr, const std::function<void(int)>& afterEach = {}) const;

 private:
  QString m_path;
  QString m_password;
  std::vector<Entry> m_entries;
  int m_skipped = 0;
  QStringList m_skippedNames;
};
