/*
 * Turns a receipt row and a text template into printer bytes and sends them to the configured
 * port. ECashFillList supplies the placeholder values, with the identity masked by
 * ECashMaskIdentity. ECashEscPos cuts the template with ECashPrintedLines and turns each line into
 * bytes, using ECashSizeMarkers for text lines. ECashSendToPrinter then writes the finished bytes
 * with the port settings that TECashSet::Read loaded.
 */
#include "cash/ECashPrint.h"

#include <QDir>

#include "print/xPrtOn.h"
#include "settings/xIniFile.h"
#include "settings/xPortSink.h"
#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "text/xMaskWide.h"
#include "text/xText.h"
#include "text/xYesNo.h"
#include "widgets/xMessage.h"

QString TECashSet::Path() { return xLogFolder() + QStringLiteral("KVTYPE.INI"); }

// The defaults are the member initialisers of TECashSet: each text key is read with the member's
// present value as its fallback, so a missing key leaves that value in place.
TECashSet TECashSet::Read() {
  xEnsureLogFolder();
  const xIniFile ini(Path());
  TECashSet s;
  auto v = [&](const char* key, const QString& def) {
    return xTrim(ini.value(QStringLiteral("ECASH"), QString::fromLatin1(key), def));
  };
  s.form = v("CFORM", s.form);
  s.printerOn = xYes(v("PR1ON", QStringLiteral("N")));
  s.model = v("P1Name", s.model);
  s.port = v("P1Port", s.port);
  s.baud = v("P1Baud", s.baud);
  return s;
}

// Counts the digits to choose a range, then masks by digit position, so separators neither count
// nor move. "010-1234-5678" becomes "010-****-5678", and "123-45-67890" becomes "12*-**-*7890".
// Text without digits comes back unchanged.
QString ECashMaskIdentity(const QString& identity) {
  int digits = 0;
  for (const QChar c : identity)
    if (c.isDigit()) ++digits;
  if (digits == 0) return identity;
  int from = 0, to = 0;  // 1-based, inclusive; to 0: to the end
  const QString trimmed = xTrim(identity);
  // The leading zero is tested before the length, so a ten-digit telephone is not taken for a
  // business number: "0212345678" becomes "021****678".
  if (trimmed.startsWith(QLatin1Char('0')))
    from = 4, to = 7;
  else if (digits == 13)
    from = 7, to = digits;
  else if (digits == 10)
    from = 3, to = 6;
  else
    from = 9, to = 12;
  QString out = identity;
  int n = 0;
  for (QChar& c : out)
    if (c.isDigit()) {
      ++n;
      if (n >= from && n <= to) c = QLatin1Char('*');
    }
  return out;
}

TFillList ECashFillList(xDataSet& kvecash) {
  TFillList fill;
  auto text = [&](const char* f) { return kvecash.fieldText(QString::fromLatin1(f)); };
  auto amount = [&](const char* f, const char* mask) {
    // A stored amount wider than its mask keeps every digit.
    return xFormatIntMaskWide(qint64(kvecash.table().number(f)), QString::fromLatin1(mask));
  };
  // Gives 22 entries, since 19 and 20 have no placeholder. The number is padded to two digits, so
  // 4 pairs ".EC04" with "KVEC04".
  for (int i = 1; i <= 24; ++i) {
    if (i == 19 || i == 20) continue;
    const QString field = QStringLiteral("KVEC%1").arg(i, 2, 10, QLatin1Char('0'));
    QString value;
    switch (i) {
      case 4:
        value = ECashMaskIdentity(text("KVEC04"));
        break;
      case 6:
        value = amount("KVEC06", "999,999,999");
        break;
      case 7:
        value = amount("KVEC07", "99,999,999");
        break;
      case 8:
        value = amount("KVEC08", "99,999,999");
        break;
      case 9:
        value = amount("KVEC09", "999,999,999");
        break;
      default:
        // The temporary byte array lives until the end of this statement, and text() has made its
        // own QString by then.
        value = text(field.toLatin1().constData());
        break;
    }
    fill.push_back({QStringLiteral(".EC%1").arg(i, 2, 10, QLatin1Char('0')), value, field});
  }
  return fill;
}

// The marker is matched in capitals, anywhere in a line, and that whole line is dropped with the
// rest.
QStringList ECashPrintedLines(const QStringList& templateLines) {
  QStringList out;
  for (int i = 0; i < templateLines.size() && i < 99; ++i) {
    if (templateLines[i].contains(QLatin1String(".EOF"))) break;
    out << templateLines[i];
  }
  return out;
}

// A capital marker switches the replacement on for the line: ".R2C2A.r2c2B" has both markers
// replaced, while ".r2c2B" alone stays as text.
QByteArray ECashSizeMarkers(const QByteArray& line) {
  static const struct {
    const char* marker;
    const char* bytes;
  } markers[] = {
      {".R2C2", "\x1D\x21\x12"}, {".R2C1", "\x1D\x21\x02"}, {".R1C2", "\x1D\x21\x10"}, {".R1C1", "\x1D\x21\x00"}};
  QByteArray out = line;
  for (const auto& m : markers) {
    if (!out.contains(m.marker)) continue;
    // The length is given because one of the sequences ends in a zero byte, where a plain C string
    // would stop.
    const QByteArray code(m.bytes, 3);
    QByteArray next;
    for (qsizetype i = 0; i < out.size();) {
      // The upper-case copy serves the comparison only; other bytes are copied from the line as
      // they are. The size test keeps a shorter tail from being compared.
      if (i + 5 <= out.size() && out.mid(i, 5).toUpper() == m.marker) {
        next += code;
        i += 5;
      } else {
        next += out[i++];
      }
    }
    out = next;
  }
  return out;
}

QByteArray ECashEscPos(const QStringList& templateLines, const TFillList& fill, const QString& receiptNo,
                       TReceiptPath path) {
  static const struct {
    const char* token;
    const char* bytes;
  } fixed[] = {{".LOGO1", "\x1C\x70\x01\x00"}, {".DESC1", "\x1C\x70\x02\x00"}, {".LOGO2", "\x1C\x70\x03\x00"},
               {".DESC2", "\x1C\x70\x04\x00"}, {".DESC3", "\x1C\x70\x05\x00"}, {".CUT", "\x1D\x56\x42\x00"}};
  QByteArray out = xReceiptStartBytes();
  for (const QString& line : ECashPrintedLines(templateLines)) {
    bool done = false;
    // A fixed token replaces its whole line, with no line end added, and the first match in table
    // order wins. All these sequences end in a zero byte, hence the explicit length of 4.
    for (const auto& f : fixed)
      if (line.contains(QLatin1String(f.token))) {
        out += QByteArray(f.bytes, 4);
        done = true;
        break;
      }
    if (done) continue;
    if (path == TReceiptPath::Lpt && line.contains(QLatin1String(".BARCO"))) {
      out += xReceiptBarcodeBytes(receiptNo);
      continue;
    }
    // Placeholders are filled before the size markers are replaced, because the markers are
    // handled on the converted bytes. A marker inside a filled value is therefore replaced too.
    out += ECashSizeMarkers(xPrintBytes(xFillTemplate(line, fill)));
    out += "\r\n";
  }
  out += xReceiptEndBytes();
  return out;
}

// Does not look at printerOn, so a caller that must respect that switch tests it first. The speed
// matters for a serial port only.
bool ECashSendToPrinter(const TECashSet& set, const QByteArray& bytes) {
  xPortSink sink;
  const QString port = xTrim(set.port);
  const bool lpt = port.compare(QLatin1String("LPT1"), Qt::CaseInsensitive) == 0;
  const bool opened = lpt ? sink.openDevice(port) : sink.openSerial(port, xTrim(set.baud));
  if (!opened) {
    xMessage(lpt ? QStringLiteral("LPT1 프린터가 연결되지 않습니다") : QStringLiteral("프린터가 연결되지 않습니다"));
    return false;
  }
  if (!sink.write(bytes)) {
    // The failure text is fetched before the close, and the port is closed before the message
    // appears.
    const QString text = sink.writeFailureText();
    sink.close();
    xMessage(text);
    return false;
  }
  sink.close();
  return true;
}

bool ECashTestPrint(const TECashSet& set) { return ECashSendToPrinter(set, xReceiptTestPattern()); }
