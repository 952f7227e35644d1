#pragma once
// Helpers of the print tests: a message handler that records texts, a
// template writer and a small fixture table.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <string>

#include "FoundationTestSupport.h"
#include "platform/xbase/Table.h"
#include "testsupport/TestHome.h"
#include "text/xCodePage.h"
#include "widgets/xMessageSeam.h"
#include "print/xPageSetupSeam.h"
#include "print/xPrtOn.h"

namespace printtest {

// Records every message; answers questions with `answer` (Yes at first).
using RecordingMessages = ftest::RecordingMessages;

// No printer installed for the lifetime of the object; the seam is emptied.
class NoPrinters {
 public:
  NoPrinters() {
    xSetInstalledPrintersForTest(&m_none);
    xClearPageSetupChoices();
  }
  ~NoPrinters() {
    xSetInstalledPrintersForTest(nullptr);
    xClearPageSetupChoices();
  }

 private:
  QStringList m_none;
};

using ftest::paths::home;

using ftest::readFile;
using ftest::writeFile;

// A template in the data root's sys folder: the lines in CP949 with CR LF.
inline QString writeTemplate(const QString& fileName, const QStringList& lines) {
  QByteArray bytes;
  for (const QString& l : lines) bytes += xToCP949(l) + "\r\n";
  const QString path = home() + "/sys/" + fileName;
  writeFile(path, bytes);
  return path;
}

// A table of `rows` records: NO (N 5), NAME (C 20) "이름<n>".
inline std::string makeTable(const QString& name, int rows) {
  const std::string path = (home() + "/" + name).toStdString();
  xbase::Table::create(path, {{"NO", 'N', 5, 0, 0}, {"NAME", 'C', 20, 0, 0}});
  xbase::Table t;
  xbase::OpenOptions o;
  o.exclusive = true;
  t.open(path, o);
  for (int i = 1; i <= rows; ++i) {
    t.appendBlank();
    t.replace("NO", i);
    t.replace("NAME", xToCP949(QStringLiteral("이름%1").arg(i)).toStdString());
    t.commit();
  }
  t.close();
  return path;
}

inline QStringList spoolTexts(const QString& path) {
  QStringList out;
  for (const TxSpoolRecord& r : xReadSpool(path)) out.append(xFromCP949(r.slot[0]));
  return out;
}

}  // namespace printtest
