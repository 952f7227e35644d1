#pragma once
// Helpers of the waybill tests: fixture tables in the test's data root.
#include <QProcess>
#include <QString>
#include <QStringList>

#include "foundation/tests/FoundationTestSupport.h"
#include "testsupport/TestHome.h"
#include "settings/xSettings.h"
#include "tables/uLibKV.h"

namespace wtest {

inline QString root() { return xServerPath(); }

// Writes an empty table of the schema `code` into `folder` (the data root
// by default) unless it exists.
inline void makeTable(const std::string& code, const QString& folder = QString()) {
  const QString dir = folder.isEmpty() ? root() : folder;
  QDir().mkpath(dir);
  const QString path = xJoinPath(dir, QString::fromStdString(code) + ".DBF");
  if (QFileInfo::exists(path)) return;
  xDataSet ds;
  ASSERT_TRUE(xCreateTable(ds, path, code)) << path.toStdString();
}

// Every row of a .DBF as python3-dbfread reads it: one line per row, the
// fields joined by "|", in field order (deleted rows left out).
inline QStringList readDbf(const QString& path) {
  QProcess p;
  p.start("/usr/bin/python3",
          {"-c",
           "import sys, dbfread\n"
           "t = dbfread.DBF(sys.argv[1], encoding='cp949', char_decode_errors='strict')\n"
           "sys.stdout.buffer.write('\\n'.join('|'.join(str(v) for v in r.values()) for r in t).encode('utf-8'))\n",
           path});
  p.waitForFinished(20000);
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  const QString out = QString::fromUtf8(p.readAllStandardOutput());
  return out.isEmpty() ? QStringList() : out.split('\n');
}

}  // namespace wtest
