/*
 * Prints consultations as receipts by writing raw bytes to the printer port. Execute loads the
 * template and lets TxDBReport2 go through the rows; for each record ReceiptFill collects the
 * tokens, xFrontReceiptBytes turns them into bytes and SendFrontReceipt opens the port, writes and
 * closes it. A port failure travels as an exception through the report.
 */
#include "front/uKVPrt3L.h"

#include <stdexcept>

#include "front/FrontEntry.h"
#include "print/xDBReport.h"
#include "settings/xPortSink.h"
#include "tables/uLibKV.h"
#include "text/xCodePage.h"
#include "front/uKVPrt3F.h"

QByteArray xFrontReceiptBytes(const QStringList& lines, const TFillList& fill) {
  QByteArray out("\x1B\x47\x01\x1B\x4D\x30", 6);
  // The explicit length 3 matters for .R1C1, whose last byte is zero and would otherwise end the
  // string early.
  static const std::pair<const char*, QByteArray> sizes[4] = {{".R2C2", QByteArray("\x1D\x21\x12", 3)},
                                                              {".R2C1", QByteArray("\x1D\x21\x02", 3)},
                                                              {".R1C2", QByteArray("\x1D\x21\x10", 3)},
                                                              {".R1C1", QByteArray("\x1D\x21\x00", 3)}};
  for (int k = 1; k <= 13; ++k) {
    // Text is filled in and converted to CP949 first; the size codes are replaced in the resulting
    // bytes, so the control bytes do not pass through the conversion.
    QByteArray line = xToCP949(xFillTemplate(lines.value(k - 1), fill));
    for (const auto& s : sizes)
      if (line.contains(s.first)) line.replace(s.first, s.second);
    out += line;
    out += "\r\n";
  }
  for (int i = 0; i < 5; ++i) out += "\r\n";
  out += QByteArray("\x1D\x56\x01", 3);
  return out;
}

TFillList TKVPrt3L::ReceiptFill() const {
  TFillList fill;
  fill.push_back({QStringLiteral(".SEQ"), QString(), QString()});
  for (int n = 1; n <= 12; ++n) {
    // Two digits, so that n = 3 gives ".F03" from field KVFRONT03.
    const QString two = QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
    fill.push_back({QStringLiteral(".F") + two, Table->fieldText(QStringLiteral("KVFRONT") + two), QString()});
  }
  const QStringList memo = xFrontMemoLines(xFrontMemo(*Table));
  // Only the first five memo lines have tokens here; later ones are not printed.
  for (int i = 0; i < 5; ++i) fill.push_back({QStringLiteral(".MEMO%1").arg(i + 1), memo.value(i), QString()});
  return fill;
}

void TKVPrt3L::SendFrontReceipt(const TFillList& fill) {
  xPortSink sink;
  if (!sink.openDevice(QStringLiteral("LPT1")))
    throw std::runtime_error((QStringLiteral("영수증프린터를 열 수 없습니다 : ") + sink.portLabel() +
                              QStringLiteral("\r") + sink.errorText())
                                 .toStdString());
  if (!sink.write(xFrontReceiptBytes(Lines, fill))) throw std::runtime_error(sink.writeFailureText().toStdString());
  sink.close();
}

bool TKVPrt3L::Execute(const QString& title, QWidget*) {
  if (!Table || !Table->active()) return false;
  if (!xLoadPrintForm(xPrintFormPath(QStringLiteral("KVPRT#L1.TXT")), Lines, 99)) return false;
  bool ok = true;
  TxDBReport2 r;
  r.Title = title;
  r.FormName = QStringLiteral("KVPRT#L1.TXT");
  r.Table = &Table->table();
  r.RangeFree = RangeFree;
  r.LeftMargin = r.TopMargin = r.BottomMargin = -1;
  r.NoPreview = true;
  r.AutoPrint = false;
  r.OwnOutput = true;
  r.OnRecord = [this, &ok] {
    try {
      SendFrontReceipt(ReceiptFill());
    } catch (...) {
      // Noted before the exception goes on to the report, so that Execute can return false after
      // the job has stopped.
      ok = false;
      throw;
    }
  };
  r.Execute();
  return ok;
}
