/*
 * Prints the day's orders by sending template lines, filled with order values, straight to a
 * serial receipt printer. PrintSerial reads the settings again, then for each requested printer
 * opens the port, prints and closes it. In between, printList collects the rows of DayTable as
 * text, DayListRenderer turns them into bytes without touching table or port, and the result is
 * written in one call. The open port in m_port is the shared state: without it, or without an
 * active DayTable, nothing is printed.
 */
#include "delivery/uDQDayBill.h"

#include <memory>

#include "print/xPrintForm.h"
#include "print/xPrtOn.h"
#include "settings/xPortSink.h"
#include "tables/uLibKV.h"
#include "text/xClock.h"
#include "text/xText.h"
#include "delivery/uDQDayPrint.h"
#include "setup/uDQSet.h"
#include "widgets/xMessageSeam.h"
#include "text/xMaskWide.h"

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }
// The cast drops any fraction towards zero, so 12.7 counts as 12.
qint64 num(const QString& text) { return static_cast<qint64>(xStrToFloat(text.trimmed())); }

// The order placeholders of one order (entry 0, ".SEQ", first).
TFillList orderFill(const QHash<QString, QString>& o) {
  auto v = [&o](const char* f) { return o.value(QLatin1String(f)); };
  auto m = [&](const char* f, const char* mask) { return xFormatIntMaskWide(num(v(f)), QLatin1String(mask)); };
  TFillList fill;
  auto add = [&fill](const QString& token, const QString& value) { fill.push_back({token, value, {}}); };
  // Right-aligned in four places, so 7 becomes three spaces and a 7. This entry must stay first,
  // because DayListRenderer overwrites entry 0 for its heading and footer.
  add(QStringLiteral(".SEQ"), QString::asprintf("%4lld", static_cast<long long>(num(v("DQD00")))));
  add(QStringLiteral(".D00"), v("DQD00").trimmed());
  for (int i = 1; i <= 7; ++i) add(QStringLiteral(".D0%1").arg(i), o.value(QStringLiteral("DQD0%1").arg(i)).trimmed());
  add(QStringLiteral(".D08"), m("DQD08", "99,999,999"));
  add(QStringLiteral(".D09"), m("DQD09", "99"));
  add(QStringLiteral(".D10"), m("DQD10", "99,999,999"));
  add(QStringLiteral(".D1A"), m("DQD1A", "999,999"));
  add(QStringLiteral(".D1B"), m("DQD1B", "999,999"));
  // Covers DQD1C to DQD1H as trimmed text, unlike the masked amounts DQD1A and DQD1B above.
  for (char c = 'C'; c <= 'H'; ++c)
    add(QStringLiteral(".D1") + QLatin1Char(c), o.value(QStringLiteral("DQD1") + QLatin1Char(c)).trimmed());
  add(QStringLiteral(".DK1"), v("DQDK1").trimmed());
  return fill;
}

// Size tokens are replaced after the fill and the byte conversion. An empty template line still
// yields its line end, so the paper advances.
QByteArray sendLine(const QString& line, const TFillList& fill) {
  return xReplaceSizeTokens(xPrintBytes(xFillTemplate(line, fill))) + "\r\n";
}

}  // namespace

QByteArray DayListRenderer(const QStringList& lines, const QVector<QHash<QString, QString>>& orders, int kind,
                           bool sumOK, bool spcOK, const QDateTime& now) {
  // Template lines are counted from 1, and a line beyond the end of a short template prints as
  // empty instead of reading past the list.
  auto line = [&lines](int k) { return k - 1 < lines.size() ? lines[k - 1] : QString(); };
  const bool delivery = kind == 2;
  QByteArray out = xReceiptStartBytes();
  // Heading: only ".DATE".
  TFillList fill = orderFill({});
  // The fill of an empty order also serves the footer when no order is printed, so its tokens are
  // still replaced then.
  fill[0] = {QStringLiteral(".DATE"), now.date().toString(QStringLiteral("yyyy.MM.dd")), {}};
  const TFillList heading{fill[0]};
  out += sendLine(line(1), heading) + sendLine(line(2), heading);
  qint64 sum = 0;
  for (const QHash<QString, QString>& o : orders) {
    // Skipped before the addition below, so the total covers only the orders that are printed:
    // with 12,000 and 8,500 printed and 5,000 skipped it is 20,500.
    if (delivery && spcOK && !xIsBlank(o.value(QStringLiteral("DQD1C")))) continue;
    fill = orderFill(o);
    if (delivery)
      for (int k = 3; k <= 6; ++k) out += sendLine(line(k), fill);
    else
      out += sendLine(line(3), fill);
    sum += num(o.value(QStringLiteral("DQD10")));
  }
  // The footer keeps the last order's values beside the sum.
  fill[0] = {QStringLiteral(".SUM10"), xFormatIntMaskWide(sum, QStringLiteral("99,999,999")), {}};
  if (delivery) {
    if (sumOK)
      for (int k = 7; k <= 8; ++k) out += sendLine(line(k), fill);
  } else {
    // The order list prints its footer whatever sumOK says.
    for (int k = 4; k <= 6; ++k) out += sendLine(line(k), fill);
  }
  out += xReceiptEndBytes();
  return out;
}

TFormDQDayBill::TFormDQDayBill(QObject* owner) : QObject(owner) { setObjectName(QStringLiteral("FormDQDayBill")); }

TFormDQDayBill::~TFormDQDayBill() { ClosePort(); }

void TFormDQDayBill::LoadPrinterSettings() {
  const TDQSet s = LoadDQSet();
  P1Name = s.P1Name.trimmed();
  P1Port = s.P1Port;
  P1Baud = s.P1Baud;
  P2Name = s.P2Name.trimmed();
  P2Port = s.P2Port;
  P2Baud = s.P2Baud;
}

// At most one port is open at a time, so an earlier one is closed first. The unique_ptr frees the
// sink when opening fails; on success release() hands it to m_port, which ClosePort deletes. A
// printer number other than 1 means the second printer.
bool TFormDQDayBill::OpenPort(int printer) {
  ClosePort();
  auto sink = std::make_unique<xPortSink>();
  if (!sink->openSerial(printer == 1 ? P1Port : P2Port, printer == 1 ? P1Baud : P2Baud)) {
    xShowMessage(u("프린터가 연결되지 않습니다"));
    return false;
  }
  m_port = sink.release();
  return true;
}

// Deleting null is harmless, so this may be called with no port open, as OpenPort and the
// destructor do.
void TFormDQDayBill::ClosePort() {
  delete m_port;
  m_port = nullptr;
}

void TFormDQDayBill::printList(int kind) {
  if (!m_port || !DayTable || !DayTable->active()) return;
  QStringList lines;
  const QString name = kind == 2 ? QStringLiteral("dqprt#C4.txt") : QStringLiteral("dqprt#D4.txt");
  if (!xLoadPrintForm(xPrintFormPath(name), lines, kReceiptLayoutLines - 1)) return;
  QVector<QHash<QString, QString>> orders;
  xbase::Table& t = DayTable->table();
  // The walk moves the current record of a table that belongs to the caller, so the position is
  // remembered and put back afterwards.
  const uint32_t keep = t.recNo();
  for (t.goTop(); !t.eof(); t.skip()) {
    QHash<QString, QString> o;
    for (const xbase::Field& f : t.fields()) {
      const QString field = QString::fromStdString(f.name);
      o.insert(field, DayTable->fieldText(field));
    }
    orders.push_back(std::move(o));
  }
  if (keep) t.goTo(keep);
  const QByteArray bytes = DayListRenderer(lines, orders, kind, SumOK, SpcOK, xNow());
  if (!m_port->write(bytes)) xShowMessage(m_port->writeFailureText());
}

void TFormDQDayBill::PrintDeliveryList() { printList(2); }

void TFormDQDayBill::PrintOrderList() { printList(3); }

void TFormDQDayBill::PrintSerial(int kind, bool printer1, bool printer2) {
  LoadPrinterSettings();
  for (int printer : {1, 2}) {
    if (!(printer == 1 ? printer1 : printer2)) continue;
    // A first printer that can't be opened has already shown its message and does not keep the
    // second from printing.
    if (!OpenPort(printer)) continue;
    if (kind == 2)
      PrintDeliveryList();
    else if (kind == 3)
      PrintOrderList();
    ClosePort();
  }
}

#include "moc_uDQDayBill.cpp"
