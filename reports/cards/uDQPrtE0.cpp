/*
 * Prints a customer record through the numbered lines of a form text. xGuestCardFill turns the
 * record into token and value pairs, and both cards hand that list to PrintAt for the fixed part
 * of the page. The fuller card then goes on with PrintNext, because the length of the memo is not
 * known beforehand.
 */
#include "cards/uDQPrtE0.h"

#include "print/xPrtOn.h"
#include "tables/uLibKV.h"
#include "tables/xMemoFiles.h"
#include "text/xText.h"

namespace {

TDQPrtSpec cardSpec(const QString& file, const QString& form, int lines) {
  TDQPrtSpec s;
  s.File = file;
  s.Lines = lines;
  s.FormName = form;
  s.FormRunner = true;
  return s;
}

}  // namespace

TFillList xGuestCardFill(const xDataSet& g, bool full) {
  TFillList f;
  auto add = [&f](const QString& token, const QString& value) { f.push_back({token, value, QString()}); };
  auto field = [&](const char* name) { add(QStringLiteral(".") + QLatin1String(name), xDQAsRead(g, name)); };
  const QString money = QStringLiteral("999,999,999");
  field("KVM01");
  add(QStringLiteral(".KVM05"), full ? xDQTrim(g, "KVM05") : xDQAsRead(g, "KVM05"));
  for (const char* n : {"KVM12", "KVM27", "KVM28", "KVM31", "KVM32", "KVM33", "KVM34", "KVM35", "DQM01", "DQM02"})
    field(n);
  add(QStringLiteral(".DQM03"), xDQMask(xDQNum(g, "DQM03"), money));
  field("DQM04");
  // Two fields share this token, as "DQM05 (DQM06)"; the brackets are added even when DQM06 is
  // blank.
  add(QStringLiteral(".DQM05"),
      xDQAsRead(g, "DQM05") + QStringLiteral(" (") + xDQAsRead(g, "DQM06") + QLatin1Char(')'));
  for (const char* n : {"DQM07", "DQM08", "DQM09", "DQM10", "DQM11", "DQM12", "DQM15", "DQM16", "DQM17"}) field(n);
  if (!full) return f;
  add(QStringLiteral(".DQM18"), xDQMask(xDQNum(g, "DQM18"), money));
  // Twelve pairs, the token taking the last two characters of the field name: DQM61 fills .P61 and
  // DQM84 fills .P84.
  for (char m : {'6', '7', '8'})
    for (char k : {'1', '2', '3', '4'}) {
      const QByteArray name = QByteArray("DQM") + m + k;
      add(QStringLiteral(".P") + QLatin1Char(m) + QLatin1Char(k), xDQAsRead(g, name.constData()));
    }
  return f;
}

TDQPrtE0::TDQPrtE0() : TDQPrtFrame(cardSpec(QStringLiteral("DQPRT#E0.txt"), QStringLiteral("DQPRT#E0"), 35)) {}

void TDQPrtE0::PrintCard() {
  const xDataSet& g = *GuestTable;
  const TFillList fill = xGuestCardFill(g, true);
  for (int k = 1; k <= 26; ++k) PrintAt(k, k, fill);
  // A number refused as a file-name key has no memo file.
  const QString path = xCustomerMemoPath(xDQTrim(g, "KVM05"));
  QStringList memo;
  if (!path.isEmpty() && xLoadList(memo, path)) {
    PrintNext(28);
    for (const QString& line : memo) PrintNext(29, {{QStringLiteral(".MEMO"), xCopyBytes(line, 1, 76), QString()}});
  }
  PrintNext(30);
  PrintNext(31);
}

TDQPrtE1::TDQPrtE1() : TDQPrtFrame(cardSpec(QStringLiteral("DQPRT#E1.txt"), QStringLiteral("DQPRT#E1"), 26)) {}

void TDQPrtE1::PrintCard() {
  const TFillList fill = xGuestCardFill(*GuestTable, false);
  for (int k = 1; k <= 26; ++k) PrintAt(k, k, fill);
}
