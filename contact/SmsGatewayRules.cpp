/*
 * Makes the copy of a message for one recipient, keeps message lines in an ini section and words
 * the result and login texts. Writing and reading of kept lines depend on the same key format,
 * slash prefix and end marker, so these must change together.
 */
#include "SmsGatewayRules.h"

#include "settings/xIniFile.h"
#include "text/xText.h"

namespace {
const QString kEndMarker = QStringLiteral("END");

// Index 7 gives SENDMESS007.
QString keptKey(int index) { return QStringLiteral("SENDMESS%1").arg(index, 3, 10, QLatin1Char('0')); }
}  // namespace

QString xSmsPersonalise(const QString& message, const QString& name, const QString& date) {
  // This test is case-sensitive: a message with just ".name" goes out unchanged.
  if (!message.contains(QLatin1String(".NAME")) && !message.contains(QLatin1String(".DATE"))) return message;
  return xReplaceAll(xReplaceAll(message, QStringLiteral(".NAME"), xTrim(name)), QStringLiteral(".DATE"), xTrim(date));
}

void xSmsWriteKeptLines(xIniFile& ini, const QString& section, const QStringList& lines) {
  const int n = int(qMin<qsizetype>(lines.size(), kSmsKeptLinesMax));
  // The slash keeps a line that reads "END" apart from the marker, as it is stored as "/END".
  for (int i = 0; i < n; ++i) ini.setValue(section, keptKey(i), QLatin1Char('/') + lines[i]);
  // Three lines put the marker under 003, which hides leftovers of a longer message. A full set of
  // 250 has no marker; the reader's loop bound ends it.
  if (n < kSmsKeptLinesMax) ini.setValue(section, keptKey(n), kEndMarker);
}

QStringList xSmsReadKeptLines(const xIniFile& ini, const QString& section) {
  QStringList lines;
  for (int i = 0; i < kSmsKeptLinesMax; ++i) {
    bool found = false;
    const QString value = ini.value(section, keptKey(i), &found);
    if (!found || value.left(3) == kEndMarker) break;
    lines << value.mid(1);
  }
  return lines;
}

QStringList xSmsMessageLines(const QString& text) {
  if (text.isEmpty()) return {};
  QString t = text;
  // Pairs go first: otherwise "a\r\nb" would split into three lines with an empty one between.
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return t.split(QLatin1Char('\n'));
}

QString xSmsGroupSummary(const QString& head, int sent, int duplicates, int errors) {
  QString text = head + QStringLiteral(" ( %1 )\r").arg(sent);
  if (duplicates > 0) text += QStringLiteral("%1개의 자료가 중복되어 발송에서 제외되었습니다").arg(duplicates);
  // Added even without duplicates, so the error text stays on its own line.
  text += QLatin1Char('\r');
  if (errors > 0) text += QStringLiteral("%1개의 자료가 전송시에 오류가 발생하였습니다").arg(errors);
  return text + QStringLiteral("\r성공여부는 [전송결과조회]에서 확인이 가능합니다");
}

QString xSmsEmptyAccountText() {
  return QStringLiteral(
      "오류 : 아이디/패스워드가 공백이면 안됩니다\r\r{ 부가서비스-문자메시지 회원가입 및 "
      "이용안내 }에서\r         문자서비스(SMS)의 아이디/패스워드를 등록하세요");
}

QString xSmsLoginFailTail() {
  return QStringLiteral(
      "\r\r인터넷에 정상적으로 연결되는지 확인하시고\r"
      "{ 부가서비스-문자메시지 회원가입 및 이용안내 }에서 아이디/패스워드를 확인하세요");
}
