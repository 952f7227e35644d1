#pragma once
// The generated data root of the backup benchmarks: day tables (65%), the
// history (15%), memo files (5%) and pictures that do not compress (15%),
// their records reading like a shop's.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>
#include <random>
#include <string>

#include <unistd.h>

#include "BenchMessages.h"
#include "BenchSupport.h"
#include "platform/xbase/Table.h"
#include "foundation/settings/xSettings.h"
#include "foundation/tables/uLibKV.h"
#include "maintenance/backup/BackupRun.h"
#include "foundation/text/xCodePage.h"
#include "foundation/widgets/xMessageSeam.h"

namespace backupbench {

using benchsupport::PrintMessages;

inline std::string local(const QString& p) { return QFile::encodeName(p).toStdString(); }

// A table of the schema `code` at `path` holding about `bytes` of records
// that read like a shop's (words and numbers from a small vocabulary, so
// they compress as real tables do).
inline void fillTable(const QString& path, const char* code, qint64 bytes, unsigned seed) {
  xbase::Table::create(local(path), xEngineFields(code));
  int headerLength = 0, recordLength = 0;
  {
    xbase::Table t;
    t.open(local(path));
    headerLength = static_cast<int>(t.headerLength());
    recordLength = static_cast<int>(t.recordLength());
  }
  static const char* words[] = {"서울", "치킨", "양념", "배달", "현금", "카드", "아파트", "101동", "비고", "주문",
                                "kim",  "lee",  "park", "choi", "A1",   "B2",   "010",    "02",    "완료", "취소"};
  std::mt19937 rng(seed);
  const auto& fields = xEngineFields(code);
  const qint64 rows = std::max<qint64>(1, bytes / recordLength);
  QFile f(path);
  f.open(QIODevice::ReadWrite);
  f.seek(headerLength);
  std::string rec;
  std::string block;
  for (qint64 r = 0; r < rows; ++r) {
    rec.assign(1, ' ');
    for (const xbase::Field& fd : fields) {
      std::string v;
      if (fd.type == 'N') {
        v = std::to_string(rng() % 100000);
        v = std::string(fd.width > static_cast<int>(v.size()) ? fd.width - v.size() : 0, ' ') + v;
      } else if (fd.type == 'M') {
        v = std::string(10, ' ');
      } else {
        while (static_cast<int>(v.size()) < fd.width) {
          const QByteArray w = xToCP949(QString::fromUtf8(words[rng() % 20]));
          v += std::string(w.constData()) + " " + std::to_string(r % 977) + " ";
        }
      }
      v.resize(fd.width, ' ');
      rec += v;
    }
    block += rec;
    if (block.size() > (1 << 20)) {
      f.write(block.data(), static_cast<qint64>(block.size()));
      block.clear();
    }
  }
  f.write(block.data(), static_cast<qint64>(block.size()));
  // The record count in the header.
  unsigned char count[4] = {static_cast<unsigned char>(rows), static_cast<unsigned char>(rows >> 8),
                            static_cast<unsigned char>(rows >> 16), static_cast<unsigned char>(rows >> 24)};
  f.seek(4);
  f.write(reinterpret_cast<const char*>(count), 4);
}

// The data root: day tables (65%), the history (15%), memo files (5%),
// pictures that do not compress (15%).
inline void makeBackupBenchRoot(const QString& root, qint64 total) {
  QDir(root).removeRecursively();
  for (const char* d : {"DATA", "MEMO", "IMAGE", "LOG"}) QDir().mkpath(root + "/" + d);
  const qint64 dayBytes = benchsupport::small() ? 256 * 1024 : 16 * 1024 * 1024;
  int days = 0;
  for (qint64 done = 0; done < total * 65 / 100; done += dayBytes, ++days)
    fillTable(root + QStringLiteral("/DATA/P2403%1.DBF").arg(days + 1, 2, 10, QLatin1Char('0')), "DAY", dayBytes,
              static_cast<unsigned>(days));
  fillTable(root + "/DQH.DBF", "DQH", total * 15 / 100, 7);
  fillTable(root + "/DQM.DBF", "DQM", 1024 * 1024, 8);
  xbase::Table::create(local(root + "/KVBACK.DBF"), xEngineFields("KVBACK"));
  std::mt19937 rng(11);
  const qint64 memoBytes = 4096;
  for (qint64 i = 0, n = total * 5 / 100 / memoBytes; i < n; ++i) {
    QFile m(root + QStringLiteral("/MEMO/DQM-%1.TXT").arg(i));
    m.open(QIODevice::WriteOnly);
    QByteArray text;
    while (text.size() < memoBytes)
      text += xToCP949(QStringLiteral("2024.03.05 %1 양념치킨 2 배달 완료\r\n").arg(rng() % 1000));
    m.write(text.left(memoBytes));
  }
  const qint64 pictureBytes = benchsupport::small() ? 64 * 1024 : 256 * 1024;
  for (qint64 i = 0, n = std::max<qint64>(1, total * 15 / 100 / pictureBytes); i < n; ++i) {
    QFile p(root + QStringLiteral("/IMAGE/M%1.OLE").arg(i));
    p.open(QIODevice::WriteOnly);
    QByteArray bytes(static_cast<int>(pictureBytes), '\0');
    for (char& c : bytes) c = static_cast<char>(rng());
    p.write(bytes);
  }
  QFile ini(root + "/LOG/KVSHARED.INI");
  ini.open(QIODevice::WriteOnly);
  ini.write("[A]\r\nB=1\r\n");
  ::sync();
}

// What a backup benchmark starts with: the offscreen application whose
// program folder is the data root (its LOG holds the archive password),
// messages on the standard error, the generated root of `mb` MB and the
// archive password stored. Lives as long as main().
class BenchStart {
 public:
  BenchStart(int& argc, char** argv, const QString& root, qint64 mb, const QString& password)
      : m_app(prepare(root, argc), argv) {
    xSetMessageHandler(&m_messages);
    makeBackupBenchRoot(root, mb * 1024 * 1024);
    xEnsureLogFolder();
    xStoreBackupPassword(password);
  }
  ~BenchStart() { xSetMessageHandler(nullptr); }
  BenchStart(const BenchStart&) = delete;
  BenchStart& operator=(const BenchStart&) = delete;

 private:
  // The environment the application reads when it is made.
  static int& prepare(const QString& root, int& argc) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("ORDERDESK_HOME", QFile::encodeName(root));
    return argc;
  }
  QApplication m_app;
  PrintMessages m_messages;
};

}  // namespace backupbench
