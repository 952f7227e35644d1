#pragma once
// Reading mail bytes in the mail tests: a header value (unfolded) and its
// RFC 2047 encoded words.
#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QString>

#include "text/xCodePage.h"

namespace mailtest {

// The value of a header of raw message bytes (first occurrence, unfolded).
inline QByteArray header(const QByteArray& message, const QByteArray& name) {
  const QList<QByteArray> lines = message.left(message.indexOf("\r\n\r\n")).split('\n');
  QByteArray value;
  bool in = false;
  for (QByteArray line : lines) {
    line.replace("\r", "");
    if (in && (line.startsWith(' ') || line.startsWith('\t'))) {
      value += line;
      continue;
    }
    if (in) break;
    if (line.toLower().startsWith(name.toLower() + ":")) {
      value = line.mid(name.size() + 1).trimmed();
      in = true;
    }
  }
  return value;
}

// Decodes RFC 2047 encoded words (B encoding) of a header value.
inline QString decodeWords(const QByteArray& value) {
  static const QRegularExpression word(QStringLiteral("=\\?([^?]+)\\?B\\?([^?]*)\\?="));
  QString out;
  QString text = QString::fromLatin1(value);
  qsizetype at = 0;
  auto it = word.globalMatch(text);
  while (it.hasNext()) {
    const auto m = it.next();
    const QString between = text.mid(at, m.capturedStart() - at);
    if (!between.trimmed().isEmpty()) out += between;
    const QByteArray bytes = QByteArray::fromBase64(m.captured(2).toLatin1());
    const QString cs = m.captured(1).toLower();
    out += cs == "utf-8" ? QString::fromUtf8(bytes) : xFromCP949(bytes);
    at = m.capturedEnd();
  }
  out += text.mid(at);
  return out;
}

}  // namespace mailtest
