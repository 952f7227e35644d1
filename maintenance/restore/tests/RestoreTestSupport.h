#pragma once
// What the restore tests share: archives written in the test (through libzip,
// or byte by byte with directory fields that disagree with the bytes), pictures of
// a folder's files, and two data roots compared table by table.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <sys/resource.h>
#include <sys/stat.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "backup/BackupZip.h"
#include "foundation/tests/FoundationTestSupport.h"
#include "platform/xbase/Table.h"
#include "settings/xSettings.h"
#include "tables/xSessionLock.h"

namespace rtest {

struct Item {
  QByteArray name;  // as stored
  QByteArray bytes;
  bool link = false;
  bool utf8 = true;
};

// Writes an archive with libzip: every entry under `method` with `password`.
inline QString makeArchive(const QString& path, const std::vector<Item>& items, zip_uint16_t method,
                           const char* password) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  int err = 0;
  zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  EXPECT_NE(za, nullptr);
  for (const Item& it : items) {
    zip_source_t* src = zip_source_buffer(za, it.bytes.constData(), static_cast<zip_uint64_t>(it.bytes.size()), 0);
    const zip_int64_t idx = zip_file_add(za, it.name.constData(), src, it.utf8 ? ZIP_FL_ENC_UTF_8 : ZIP_FL_ENC_CP437);
    EXPECT_GE(idx, 0) << it.name.constData();
    if (method != ZIP_EM_NONE)
      EXPECT_EQ(zip_file_set_encryption(za, static_cast<zip_uint64_t>(idx), method, password), 0);
    else
      zip_set_file_compression(za, static_cast<zip_uint64_t>(idx), ZIP_CM_STORE, 0);  // bytes as they are
    if (it.link)
      zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(idx), 0, ZIP_OPSYS_UNIX,
                                       static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
  }
  EXPECT_EQ(zip_close(za), 0);
  return path;
}

// One entry of an archive written byte by byte, its directory's fields as
// given, so that they may disagree with its bytes.
struct RawEntry {
  QByteArray name;
  QByteArray stored;  // the bytes as stored, before the cipher: deflated (method 8) or as they are (0)
  uint16_t method = 8;
  uint32_t crc = 0;   // as the directory states it
  uint32_t size = 0;  // the size the directory states
  bool aes = false;   // enciphered with AES-256 (WinZip AE-1: the CRC stated too)
};

// The raw deflate stream of `bytes`.
inline QByteArray rawDeflate(const QByteArray& bytes) {
  z_stream zs{};
  EXPECT_EQ(deflateInit2(&zs, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  QByteArray out(static_cast<qsizetype>(deflateBound(&zs, static_cast<uLong>(bytes.size()))), '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
  zs.avail_in = static_cast<uInt>(bytes.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
  out.resize(static_cast<qsizetype>(zs.total_out));
  deflateEnd(&zs);
  return out;
}

// A deflate stream of `gib` GiB of zeros (a bomb: about 1 KB per MiB), made
// without deflating them all: after a full flush deflate forgets what came
// before, so every further MiB of zeros deflates to the same bytes.
inline QByteArray zeroBomb(int gib) {
  z_stream zs{};
  EXPECT_EQ(deflateInit2(&zs, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY), Z_OK);
  QByteArray zeros(1 << 20, '\0'), piece(1 << 16, '\0');
  auto deflated = [&](int flush) {
    zs.next_in = reinterpret_cast<Bytef*>(zeros.data());
    zs.avail_in = flush == Z_FINISH ? 0 : static_cast<uInt>(zeros.size());
    zs.next_out = reinterpret_cast<Bytef*>(piece.data());
    zs.avail_out = static_cast<uInt>(piece.size());
    EXPECT_NE(deflate(&zs, flush), Z_STREAM_ERROR);
    EXPECT_EQ(zs.avail_in, 0u);
    return piece.left(static_cast<qsizetype>(piece.size() - zs.avail_out));
  };
  const QByteArray first = deflated(Z_FULL_FLUSH), next = deflated(Z_FULL_FLUSH);
  EXPECT_EQ(first, next);
  const QByteArray end = deflated(Z_FINISH);
  deflateEnd(&zs);
  QByteArray out;
  out.reserve(next.size() * 1024 * gib + end.size());
  for (int i = 0; i < 1024 * gib; ++i) out += next;
  out += end;
  // What it is: its first 64 MiB inflate to zeros, and more follows.
  z_stream is{};
  EXPECT_EQ(inflateInit2(&is, -15), Z_OK);
  is.next_in = reinterpret_cast<Bytef*>(out.data());
  is.avail_in = static_cast<uInt>(out.size());
  QByteArray sink(1 << 20, '\1');
  for (int i = 0; i < 64; ++i) {
    is.next_out = reinterpret_cast<Bytef*>(sink.data());
    is.avail_out = static_cast<uInt>(sink.size());
    EXPECT_EQ(inflate(&is, Z_NO_FLUSH), Z_OK);
    EXPECT_EQ(is.avail_out, 0u);
  }
  EXPECT_EQ(sink, QByteArray(1 << 20, '\0'));
  inflateEnd(&is);
  return out;
}

// While it lives, no write of this process reaches past `bytes` into any
// file (the write fails instead of the signal ending the process): a
// test of what an archive may write cannot fill the disk when it fails.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    m_signal = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &m_before);
    rlimit r = m_before;
    r.rlim_cur = std::min(bytes, m_before.rlim_max);
    ::setrlimit(RLIMIT_FSIZE, &r);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &m_before);
    std::signal(SIGXFSZ, m_signal);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit m_before{};
  void (*m_signal)(int) = nullptr;
};

// An entry of `bytes` told truthfully: deflated, its CRC and size as they are.
inline RawEntry rawEntry(const QByteArray& name, const QByteArray& bytes, bool aes) {
  return {name,
          rawDeflate(bytes),
          8,
          static_cast<uint32_t>(
              crc32(0, reinterpret_cast<const Bytef*>(bytes.constData()), static_cast<uInt>(bytes.size()))),
          static_cast<uint32_t>(bytes.size()),
          aes};
}

// A bomb of `gib` GiB stated as 1,000 bytes of zeros (their CRC too) in
// the directory.
inline void makeBomb(RawEntry& e, int gib) {
  e.stored = zeroBomb(gib);
  e.method = 8;
  e.size = 1000;
  const QByteArray zeros(1000, '\0');
  e.crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(zeros.constData()), 1000));
}

// Writes the entries as they are into a new archive at `path`; the AES
// ones under `password`, each with its own salt.
inline QString makeRawArchive(const QString& path, const std::vector<RawEntry>& entries, const std::string& password) {
  auto put = [](QByteArray& b, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  QByteArray body, directory;
  for (size_t i = 0; i < entries.size(); ++i) {
    const RawEntry& e = entries[i];
    QByteArray data = e.stored, extra;
    if (e.aes) {
      xZipAesKeys keys;
      for (size_t k = 0; k < sizeof keys.salt; ++k) keys.salt[k] = static_cast<unsigned char>(17 * i + k);
      EXPECT_TRUE(xZipAesDerive(password, &keys));
      xZipAesCipher cipher;
      EXPECT_TRUE(cipher.start(keys));
      EXPECT_TRUE(cipher.encrypt(data.data(), static_cast<size_t>(data.size())));
      unsigned char mac[xZipAesCipher::kMac];
      EXPECT_TRUE(cipher.finish(mac));
      data = QByteArray(reinterpret_cast<const char*>(keys.salt), sizeof keys.salt) +
             QByteArray(reinterpret_cast<const char*>(keys.check()), 2) + data +
             QByteArray(reinterpret_cast<const char*>(mac), sizeof mac);
      put(extra, 0x9901, 2);
      put(extra, 7, 2);
      put(extra, 1, 2);  // AE-1
      extra += "AE";
      put(extra, 3, 1);  // 256 bits
      put(extra, e.method, 2);
    }
    // Version needed, flags, method, time, date, CRC, sizes, name and extra lengths.
    QByteArray common;
    put(common, e.aes ? 51 : 20, 2);
    put(common, e.aes ? 1 : 0, 2);
    put(common, e.aes ? 99 : e.method, 2);
    put(common, 0x7000, 2);
    put(common, 0x5865, 2);
    put(common, e.crc, 4);
    put(common, static_cast<uint32_t>(data.size()), 4);
    put(common, e.size, 4);
    put(common, static_cast<uint32_t>(e.name.size()), 2);
    put(common, static_cast<uint32_t>(extra.size()), 2);
    const uint32_t offset = static_cast<uint32_t>(body.size());
    put(body, 0x04034b50, 4);
    body += common + e.name + extra + data;
    put(directory, 0x02014b50, 4);
    put(directory, 0x031E, 2);  // made on Unix
    directory += common;
    put(directory, 0, 2);  // comment
    put(directory, 0, 2);  // disk
    put(directory, 0, 2);  // internal attributes
    put(directory, static_cast<uint32_t>(S_IFREG | 0644) << 16, 4);
    put(directory, offset, 4);
    directory += e.name + extra;
  }
  QByteArray end;
  put(end, 0x06054b50, 4);
  put(end, 0, 4);  // disks
  put(end, static_cast<uint32_t>(entries.size()), 2);
  put(end, static_cast<uint32_t>(entries.size()), 2);
  put(end, static_cast<uint32_t>(directory.size()), 4);
  put(end, static_cast<uint32_t>(body.size()), 4);
  put(end, 0, 2);  // comment
  QDir().mkpath(QFileInfo(path).absolutePath());
  ftest::writeFile(path, body + directory + end);
  return path;
}

// The entries no restore may write: outside the root, through a link, or
// of no accepted shape (8 of them), followed by `rest`.
inline std::vector<Item> hostileAnd(const std::vector<Item>& rest) {
  std::vector<Item> items = {
      {"../evil.txt", "x"}, {"..\\evil.txt", "x"},     {"/etc/x", "x"},           {"C:\\x", "x"},
      {"//srv/x", "x"},     {"MEMO/../../x.TXT", "x"}, {"IMAGE/a", "/etc", true}, {"IMAGE/a/x", "x"}};
  items.insert(items.end(), rest.begin(), rest.end());
  return items;
}

inline QStringList filesBelow(const QString& dir) {
  QStringList out;
  QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) out << QDir(dir).relativeFilePath(it.next());
  out.sort();
  return out;
}

// Every file and folder below `dir` (links as their target), relative
// path to bytes; folders map to "<dir>". Paths under `skip` are left out,
// and so is the programs' session lock file, which holds no data and is
// made by the first program or restore that comes in.
inline QMap<QString, QByteArray> picture(const QString& dir, const QString& skip = QString()) {
  QMap<QString, QByteArray> out;
  QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString p = it.next();
    const QString rel = QDir(dir).relativeFilePath(p);
    if (!skip.isEmpty() && rel.startsWith(skip)) continue;
    if (QFileInfo(rel).fileName() == QLatin1String(kSessionLockFile)) continue;
    const QFileInfo fi(p);
    if (fi.isSymLink())
      out[rel] = "-> " + QFile::encodeName(fi.symLinkTarget());
    else if (fi.isDir())
      out[rel] = "<dir>";
    else
      out[rel] = ftest::readFile(p);
  }
  return out;
}

// The differences between two pictures, one line each (empty: equal).
inline QStringList differences(const QMap<QString, QByteArray>& a, const QMap<QString, QByteArray>& b) {
  QStringList out;
  for (auto it = a.begin(); it != a.end(); ++it) {
    if (!b.contains(it.key()))
      out << QStringLiteral("gone: ") + it.key();
    else if (b.value(it.key()) != it.value())
      out << QStringLiteral("changed: ") + it.key();
  }
  for (auto it = b.begin(); it != b.end(); ++it)
    if (!a.contains(it.key())) out << QStringLiteral("new: ") + it.key();
  return out;
}

// One table through the engine: fields, then every record (deleted ones
// too, with their mark) field by field, memos as their text.
inline QStringList tableRows(const QString& path) {
  QStringList out;
  xbase::Table t;
  xbase::OpenOptions o;
  o.readOnly = true;
  o.password = QFile::encodeName(xUserTablePassword()).toStdString();
  t.open(QFile::encodeName(path).toStdString(), o);
  t.setShowDeleted(true);
  QString head;
  for (const auto& f : t.fields())
    head += QString::fromStdString(f.name) + QLatin1Char(f.type) + QString::number(f.width) + QLatin1Char(' ');
  out << head;
  for (t.goTop(); !t.eof(); t.skip()) {
    QString row = t.deleted() ? QStringLiteral("*") : QStringLiteral(" ");
    for (size_t i = 0; i < t.fields().size(); ++i) {
      const int f = static_cast<int>(i);
      const std::string v = t.fields()[i].type == 'M' ? t.memo(f) : t.text(f);
      row += QLatin1Char('|') + QString::fromLatin1(QByteArray::fromStdString(v).toHex());
    }
    out << row;
  }
  return out;
}

// The files of `names` (relative) in two roots: tables equal through the
// engine, every other file byte for byte.
inline void expectSameFiles(const QString& a, const QString& b, const QStringList& names) {
  for (const QString& n : names) {
    const QString pa = a + "/" + n, pb = b + "/" + n;
    ASSERT_TRUE(QFileInfo::exists(pb)) << n.toStdString();
    if (n.endsWith(".DBF", Qt::CaseInsensitive)) {
      EXPECT_EQ(tableRows(pa), tableRows(pb)) << n.toStdString();
    } else if (!n.endsWith(".SMT", Qt::CaseInsensitive)) {
      EXPECT_EQ(ftest::readFile(pa), ftest::readFile(pb)) << n.toStdString();
    }
  }
}

}  // namespace rtest
