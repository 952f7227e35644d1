#pragma once
// Helpers the order-taking tests share.
#include <QString>

#include "FoundationTestSupport.h"
#include "settings/xSettings.h"
#include "text/xCodePage.h"

namespace otest {

// Writes a settings file of the LOG folder from UTF-8 text with "\n" lines,
// stored as CP949 with CR LF.
inline void writeLogIni(const QString& text, const QString& name = QStringLiteral("DQTYPE.INI")) {
  QByteArray bytes = xToCP949(text);
  bytes.replace("\n", "\r\n");
  ftest::writeFile(xLogFolder() + name, bytes);
}

}  // namespace otest
