/*
 * Prints the receipt of one order. PrintReceipt reads the order's day record and its customer into
 * m_src as text keyed by field name, loads a layout file into m_layout, and walks that layout line
 * by line, replacing placeholders. The direct path turns the result into ESC/POS bytes with
 * ReceiptRenderer and writes them to a port; the driver path hands text lines to a TxPrtOn from
 * inside a report job. Both paths read m_src and m_layout, so these must be filled first. The pure
 * functions touch no table, port or clock, because the time is passed in.
 */
#include "delivery/uDQDayPrint.h"

#include <QDir>
#include <memory>

#include "calendar/xLunar.h"
#include "print/xDBReport.h"
#include "print/xPrtOn.h"
#include "settings/xPortSink.h"
#include "settings/xSettings.h"
#include "tables/uLibDQ.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "orderlib/uDQPrtRegistry.h"
#include "delivery/uDQDayBill.h"
#include "board/uDQDayBoard.h"
#include "entry/uDQPrice.h"
#include "widgets/xMessage.h"
#include "widgets/xMessageSeam.h"
#include "text/xMaskWide.h"

namespace {

QString dqDayPrintU(const char* s) { return QString::fromUtf8(s); }

const QByteArray kCrLf("\r\n");

QString dqDayPrintNoBlanks(QString s) { return s.remove(QLatin1Char(' ')); }
QString mask(qint64 v, const char* m) { return xFormatIntMaskWide(v, QLatin1String(m)); }
QString maskTrim(qint64 v, const char* m) { return mask(v, m).trimmed(); }
// The cast drops a fraction instead of rounding it, so a field holding 12.9 counts as 12.
qint64 dqDayPrintNum(const QString& text) { return static_cast<qint64>(xStrToFloat(text.trimmed())); }
// Two is the least width, not a limit: 5 gives " 5", 12 gives "12", and 100 takes three places and
// pushes the rest of its line one column right.
QString twoWide(qint64 v) { return QString::asprintf("%2lld", static_cast<long long>(v)); }

// Five pieces of at most 16 bytes, never splitting a character.
QStringList pieces16(const QString& text) {
  // The list has five entries whatever the length of the text, because xReceiptTokens indexes 0 to
  // 4 without a check. Short text leaves empty entries at the end, and what remains after the
  // fifth piece is dropped.
  QStringList out;
  QString rest = text;
  for (int i = 0; i < 5; ++i) {
    if (rest.isEmpty()) {
      out << QString();
      continue;
    }
    const xSplitResult r = xSplitWidth(rest, 1, 16);
    out << r.part;
    rest = r.rest;
  }
  return out;
}

// The marker commands of a layout line, in the order they are looked for.
struct Marker {
  const char* text;
  // Built with an explicit length, because each sequence ends in a zero byte that a plain C string
  // would lose.
  QByteArray bytes;
};
// The search stops at the first hit, so a layout line holding two markers sends only the one that
// stands earlier in this table.
const Marker kMarkers[] = {
    {".LOGO1", QByteArray("\x1C\x70\x01\x00", 4)}, {".DESC1", QByteArray("\x1C\x70\x02\x00", 4)},
    {".LOGO2", QByteArray("\x1C\x70\x03\x00", 4)}, {".DESC2", QByteArray("\x1C\x70\x04\x00", 4)},
    {".DESC3", QByteArray("\x1C\x70\x05\x00", 4)}, {".CUT", QByteArray("\x1D\x56\x42\x00", 4)},
};

// CODABAR of the order number, with start and stop "A".
QByteArray barcodeBytes(const QString& orderNo) {
  QByteArray data = "A" + xPrintBytes(orderNo.trimmed()) + "A";
  QByteArray out("\x1D\x68\x3C", 3);
  out += QByteArray("\x1D\x6B\x47", 3);
  // The length byte counts the start and stop letters too: an 11-character number such as
  // "240105-0001" sends 13.
  out += char(data.size());
  out += data;
  return out;
}

// An item's name as stored, 16 bytes, so the columns line up.
QString itemName(const TReceiptItem& it) { return xPadRight(it.name, 16); }

// The item line of one slot on the direct path.
QString directItemLine(const QString& line, const TReceiptItem& it, int slot, TReceiptPath path) {
  // Worked out from unit price and quantity, not taken from it.amount, so neither the kind of the
  // line nor the order's discount shows in these lines.
  const qint64 amount = it.price * it.quantity;
  const QString name = itemName(it);
  const QString qty = twoWide(it.quantity);
  const QString price = mask(it.price, "999,999");
  TFillList fill;
  // The serial line puts quantity before price, the parallel one price before quantity. The
  // columns are fixed by these strings; the layout only decides where the whole block starts.
  if (path == TReceiptPath::Serial) {
    fill.push_back({QStringLiteral(".JMLIST"), name + ' ' + qty + ' ' + price + ' ' + mask(amount, "9,999,999"), {}});
  } else {
    // ".JMLIST3" begins with ".JMLIST", so it has to be replaced first; otherwise the shorter
    // token would match and leave a stray "3" behind the wrong columns.
    fill.push_back({QStringLiteral(".JMLIST3"), name + ' ' + qty + ' ' + mask(amount, "999,999"), {}});
    fill.push_back({QStringLiteral(".JMLIST"), name + ' ' + price + ' ' + qty + ' ' + mask(amount, "9,999,999"), {}});
    fill.push_back({QStringLiteral(".JMLISN"),
                    xIntPadLeft(slot, 2) + ' ' + name + ' ' + price + ' ' + qty + ' ' + mask(amount, "9,999,999"),
                    {}});
  }
  return xFillTemplate(line, fill);
}

}  // namespace

// ---- pure parts --------------------------------------------------------------------------

QString xReceiptLayoutFile(const QString& layoutNumber) {
  const QString t = layoutNumber.trimmed();
  // Only blank text or exactly "0" selects the .TXT file. "00" is not caught here and is padded to
  // "DQPRT#02.000".
  if (t.isEmpty() || t == QLatin1String("0")) return QStringLiteral("DQPRT#02.TXT");
  return QStringLiteral("DQPRT#02.") + xPadLeft(t, 3, QLatin1Char('0'));
}

QHash<QString, QString> xReceiptGuestFromOrder(const QHash<QString, QString>& order) {
  // Customer fields without a copy in the order, such as DQM03 or DQM11, are left out of the map
  // and so read as empty text through TReceiptSource::g.
  QHash<QString, QString> g;
  g.insert(QStringLiteral("KVM05"), order.value(QStringLiteral("DQD01")));
  g.insert(QStringLiteral("KVM01"), order.value(QStringLiteral("DQD1G")));
  g.insert(QStringLiteral("KVM32"), order.value(QStringLiteral("DQD1I")));
  g.insert(QStringLiteral("KVM33"), order.value(QStringLiteral("DQD1J")));
  g.insert(QStringLiteral("KVM34"), order.value(QStringLiteral("DQD1K")));
  g.insert(QStringLiteral("KVM12"), order.value(QStringLiteral("DQD1L")));
  g.insert(QStringLiteral("DQM07"), order.value(QStringLiteral("DQD02")));
  g.insert(QStringLiteral("DQM10"), order.value(QStringLiteral("DQD06")));
  return g;
}

TReceiptItems xReceiptItems(const TReceiptSource& src) {
  // Works in two passes, because the discount can only be spread once the amounts of all slots are
  // known. The first pass reads the slots and prices each by its kind; the second copies the
  // amounts back after SpreadDiscount has changed them.
  TReceiptItems items;
  const int rate = static_cast<int>(dqDayPrintNum(src.o("DQD09")));
  std::array<qint64, kReceiptItems> amounts{};
  std::array<QString, kReceiptItems> names, kinds;
  for (int i = 0; i < kReceiptItems; ++i) {
    const QString slot = xMenuSlot(i + 1);
    // The last digit of the field name selects the part of the slot: 1 code, 2 price, 3 quantity,
    // 4 name, 5 kind.
    auto field = [&](int digit) { return src.order.value(QStringLiteral("DQD") + slot + QString::number(digit)); };
    TReceiptItem& it = items[size_t(i)];
    it.code = field(1).trimmed();
    it.price = dqDayPrintNum(field(2));
    it.quantity = dqDayPrintNum(field(3));
    it.name = field(4);
    // The kind keeps its four bytes: a plain line is four blanks.
    it.kind = xPadRight(field(5), 4);
    it.amount = TDQPriceRule::LineAmount(it.kind, it.price, it.quantity, rate);
    amounts[size_t(i)] = it.amount;
    // SpreadDiscount gets trimmed names, so a slot of blanks reaches it as empty text, while the
    // item keeps its name as stored.
    names[size_t(i)] = it.name.trimmed();
    kinds[size_t(i)] = it.kind;
  }
  const qint64 discount = dqDayPrintNum(src.o("DQD1A"));
  // A zero or negative discount leaves the amounts exactly as the kind rule gave them.
  if (discount > 0) TDQPriceRule::SpreadDiscount(amounts, names, kinds, discount);
  for (int i = 0; i < kReceiptItems; ++i) items[size_t(i)].amount = amounts[size_t(i)];
  return items;
}

TFillList xReceiptTokens(const TReceiptSource& src, const QDateTime& now) {
  TFillList f;
  auto add = [&f](const char* token, const QString& value) { f.push_back({QLatin1String(token), value, {}}); };
  const QDate today = now.date();
  const QString todayText = today.toString(QStringLiteral("yyyy.MM.dd"));
  bool leap = false;
  const QString lunar = xLunarConvert(todayText, leap, QStringLiteral("N"));
  const int h = now.time().hour();
  // Hours on a 12-hour clock: 0 and 12 both become 12, and 13 becomes 1. AM or PM is chosen
  // separately from the 24-hour value.
  const int h12 = h % 12 == 0 ? 12 : h % 12;

  const QString tel = src.g("KVM34").trimmed();
  const qint64 dqm03 = dqDayPrintNum(src.g("DQM03"));
  const QString dqm11 = src.g("DQM11");
  // The two address parts are joined before splitting, so a piece can run across the border
  // between them and the five lines fill up evenly.
  const QStringList addr = pieces16(src.g("KVM32").trimmed() + ' ' + src.g("KVM33").trimmed());
  const QStringList place = pieces16(src.g("DQM07").trimmed() + ' ' + src.g("DQM10").trimmed());
  const qint64 dqd10 = dqDayPrintNum(src.o("DQD10"));
  const qint64 dqd1a = dqDayPrintNum(src.o("DQD1A"));

  add(".YYYYMMDD", src.orderDate.toString(QStringLiteral("yyyy.MM.dd")));
  // ".WDATE" holds ".DATE": it is replaced first, or ".DATE" would eat it.
  add(".WDATE", todayText + dqDayPrintU("(음") + lunar + ')');
  add(".DATE", todayText);
  add(".STIME", now.time().toString(QStringLiteral("HH:mm")));
  add(".WTIME", QLatin1String(h < 12 ? "AM" : "PM") + QLatin1Char(' ') + xIntPadLeft(h12, 2, QLatin1Char('0')) +
                    dqDayPrintU("시"));
  // A KVM34 shorter than 7 characters, including an empty one, is not taken as a usable number;
  // KVM12 is printed in its place. ".KVM34" further down prints the field without this choice.
  add(".TELE", dqDayPrintNoBlanks(tel.size() >= 7 ? tel : src.g("KVM12")));
  add(".DQM01", src.g("DQM01"));
  add(".DQM02", src.g("DQM02").trimmed());
  add(".100DQM03", maskTrim(xRoundToUnit(dqm03, 100), "99,999,999"));
  add(".DQM03", maskTrim(dqm03, "99,999,999"));
  add(".DQM07", src.g("DQM07").trimmed());
  add(".DQM10", src.g("DQM10").trimmed());
  add(".DQM11_A", dqm11);
  // Positions count from 1 in bytes: this takes bytes 1 to 20 and the next line bytes 21 to 40.
  // Later text appears only through ".DQM11_A".
  add(".DQM11_1", xCopyBytes(dqm11, 1, 20));
  add(".DQM11_2", xCopyBytes(dqm11, 21, 20));
  add(".DQM12", src.g("DQM12").trimmed());
  add(".DQM15", src.g("DQM15"));
  add(".DQM16", dqDayPrintU("회원(") + src.g("DQM16") + ')');
  add(".DQM17", src.g("DQM17"));
  add(".DQM18", maskTrim(dqDayPrintNum(src.g("DQM18")), "99,999,999"));
  add(".KVM01", src.g("KVM01").trimmed());
  add(".KVM05", src.g("KVM05").trimmed());
  add(".KVM12", dqDayPrintNoBlanks(src.g("KVM12")));
  add(".KVM27", dqDayPrintNoBlanks(src.g("KVM27")));
  add(".KVM28", dqDayPrintNoBlanks(src.g("KVM28")));
  add(".KVM31", src.g("KVM31"));
  add(".KVM32", src.g("KVM32").trimmed());
  add(".KVM33", src.g("KVM33").trimmed());
  add(".KVM34", dqDayPrintNoBlanks(src.g("KVM34")));
  add(".KVM35", dqDayPrintNoBlanks(src.g("KVM35")));
  add(".YD1", src.g("DQM07").trimmed());
  add(".YD2", src.g("DQM10").trimmed());
  add("#FCUT", QStringLiteral("\x1B\x6D"));
  add("#WCUT", QStringLiteral("\x1B\x6D"));
  static const char* kAddr[] = {".ADDR51", ".ADDR52", ".ADDR53", ".ADDR54", ".ADDR55"};
  static const char* kYd[] = {".YD51", ".YD52", ".YD53", ".YD54", ".YD55"};
  for (int i = 0; i < 5; ++i) add(kAddr[i], addr[i]);
  for (int i = 0; i < 5; ++i) add(kYd[i], place[i]);
  // ".DSEQ" holds ".SEQ".
  add(".DSEQ", src.orderDate.toString(QStringLiteral("yyyyMMdd")) + src.o("DQD00").trimmed());
  add(".SEQ", src.o("DQD00"));
  add(".DQD07", src.o("DQD07"));
  add(".DQD09", twoWide(dqDayPrintNum(src.o("DQD09"))) + '%');
  // The mask's leading blanks are kept here and in ".PRICE", so amounts line up under each other;
  // ".TPRICE" trims them for use inside running text.
  add(".DQD10", mask(dqd10, "99,999,999"));
  // The minus sign belongs to the text, not to the number: a stored discount of 1500 prints as
  // "-1,500원", and zero gets no sign.
  add(".DQD1A", (dqd1a > 0 ? QStringLiteral("-") : QString()) + maskTrim(dqd1a, "999,999") + dqDayPrintU("원"));
  // ".TPRICE" holds ".PRICE".
  add(".TPRICE", maskTrim(dqd10, "99,999,999") + dqDayPrintU("원"));
  add(".PRICE", mask(dqd10, "99,999,999") + dqDayPrintU("원"));
  add(".TIME", src.o("DQD04"));
  add(".38DQD1E", xCopyBytes(src.o("DQD1E"), 1, 38));
  return f;
}

QByteArray xReplaceSizeTokens(const QByteArray& line) {
  static const struct {
    const char* token;
    const char* bytes;
  } kSizes[] = {
      {".R2C2", "\x1D\x21\x12"}, {".R2C1", "\x1D\x21\x02"}, {".R1C2", "\x1D\x21\x10"}, {".R1C1", "\x1D\x21\x00"}};
  QByteArray out = line;
  for (const auto& s : kSizes) {
    const QByteArray token(s.token);
    // Three bytes are taken by count, because the last byte of ".R1C1" is zero and would end a C
    // string early.
    const QByteArray bytes(s.bytes, 3);
    // Any letter case: the search runs on an upper-cased copy (only ASCII
    // letters change, so the positions are the same).
    for (qsizetype from = 0;;) {
      // The upper-cased copy is made anew in each round, since the replacement before it has
      // shifted the positions in out.
      const qsizetype hit = out.toUpper().indexOf(token, from);
      if (hit < 0) break;
      out.replace(hit, token.size(), bytes);
      // Searching goes on behind the inserted bytes, so they are never scanned again as text.
      from = hit + bytes.size();
    }
  }
  return out;
}

QByteArray xReceiptBarcodeBytes(const QString& number) { return barcodeBytes(number); }

QByteArray xReceiptStartBytes() { return QByteArray("\x1B\x47\x01\x1B\x4D\x30", 6); }

QByteArray xReceiptEndBytes() { return QByteArray("\r\n\r\n\r\n\r\n\r\n") + QByteArray("\x1D\x56\x01", 3); }

QByteArray xReceiptTestPattern() {
  QByteArray b = xReceiptStartBytes();
  b += QByteArray("\x1D\x21\x12", 3) + xPrintBytes(dqDayPrintU("세로2배+가로2배확대")) + "\r\n\r\n";
  b += QByteArray("\x1D\x21\x02", 3) + xPrintBytes(dqDayPrintU("세로2배확대")) + "\r\n\r\n";
  b += QByteArray("\x1D\x21\x10", 3) + xPrintBytes(dqDayPrintU("가로2배확대")) + "\r\n\r\n";
  // Normal size is set last, so the printer is not left enlarged for the next job.
  b += QByteArray("\x1D\x21\x00", 3) + xPrintBytes(dqDayPrintU("정상크기"));
  for (int i = 0; i < 7; ++i) b += kCrLf;
  b += QByteArray("\x1D\x56\x01", 3);
  return b;
}

// Each layout line is one of four things, tested in this order: a marker, a barcode, an item line,
// or ordinary text. The first match consumes the line, so whatever else stands on a marker or
// barcode line is not printed.
QByteArray ReceiptRenderer(const QStringList& layout, const TReceiptSource& src, const QDateTime& now,
                           TReceiptPath path) {
  const TFillList tokens = xReceiptTokens(src, now);
  const TReceiptItems items = xReceiptItems(src);
  QByteArray out = xReceiptStartBytes();
  for (int k = 0; k < kReceiptLayoutLines; ++k) {
    // Slots beyond the end of the layout count as empty lines and still send a line feed. A layout
    // without ".EOF" therefore runs on to slot 99 before the cut.
    const QString line = k < layout.size() ? layout[k] : QString();
    if (line.contains(QLatin1String(".EOF"))) break;
    bool marker = false;
    for (const Marker& m : kMarkers) {
      if (line.contains(QLatin1String(m.text))) {
        // Marker bytes go out without a line feed.
        out += m.bytes;
        marker = true;
        break;
      }
    }
    if (marker) continue;
    // On the serial path this test fails, and a ".BARCO" line goes on to be treated as ordinary
    // text.
    if (path == TReceiptPath::Lpt && line.contains(QLatin1String(".BARCO"))) {
      out += barcodeBytes(src.o("DQD1Q"));
      continue;
    }
    // ".JMLIS" is the common start of the item tokens. The layout line is repeated once for each
    // slot with a code, and directItemLine alone fills it; the general and size tokens are
    // replaced only on ordinary lines.
    if (line.contains(QLatin1String(".JMLIS"))) {
      for (int i = 0; i < kReceiptItems; ++i) {
        const TReceiptItem& it = items[size_t(i)];
        if (xIsBlank(it.code)) continue;
        // The slot's own position is passed, not a running count, so with slots 1 and 3 in use
        // ".JMLISN" prints 1 and 3.
        out += xPrintBytes(directItemLine(line, it, i + 1, path)) + kCrLf;
      }
      continue;
    }
    // The order matters: placeholders are filled as text, the text is converted to the printer's
    // code page, and only then do the size commands go in, so their raw bytes never pass through
    // the conversion.
    out += xReplaceSizeTokens(xPrintBytes(xFillTemplate(line, tokens))) + kCrLf;
  }
  out += xReceiptEndBytes();
  return out;
}

// ---- the form ----------------------------------------------------------------------------

TFormDQDayPrint::TFormDQDayPrint(QObject* owner) : QObject(owner) { setObjectName(QStringLiteral("FormDQDayPrint")); }

// Frees the sink if the form goes away while a port is still open.
TFormDQDayPrint::~TFormDQDayPrint() { ClosePort(); }

bool TFormDQDayPrint::readOrder(xDataSet& day) {
  OpenDayTable(m_root, day, true, xDayTableName(OrderDate.year(), OrderDate.month(), OrderDate.day()));
  day.setOrderByName(QStringLiteral("DQD1Q"));
  const QString key = OrderNo.trimmed();
  // The index key is padded to 11 characters. The number found is compared again, so a seek that
  // lands on a neighbouring record does not print somebody else's order.
  if (key.isEmpty() || !day.seek(xPadRight(key, 11)) || day.fieldText(QStringLiteral("DQD1Q")).trimmed() != key)
    return false;
  // Clearing both maps is needed because readCustomer only inserts: without it, fields of an
  // earlier customer could remain.
  m_src = TReceiptSource();
  m_src.orderDate = OrderDate;
  for (const xbase::Field& f : day.table().fields()) {
    const QString name = QString::fromStdString(f.name);
    m_src.order.insert(name, day.fieldText(name));
  }
  return true;
}

void TFormDQDayPrint::readCustomer() {
  xDataSet own;
  xDataSet* guests = GuestTable;
  // The caller's table is used when it is open; otherwise a local one is opened that lives until
  // this method returns. With a caller's table, its order and current record are changed here and
  // not put back.
  if (!guests || !guests->active()) {
    OpenDQMTable(m_root, own, true);
    guests = &own;
  }
  guests->setOrderByName(QStringLiteral("KVM05"));
  const QString no = m_src.o("DQD01").trimmed();
  bool found = false;
  if (!no.isEmpty()) {
    // Customer numbers are stored right-aligned in 10.
    found = guests->seek(xPadLeft(no, 10)) && !guests->table().deleted() &&
            guests->fieldText(QStringLiteral("KVM05")).trimmed() == no;
  }
  if (!found) {
    // This is a notice only. Printing continues with the order's own copies, also for an order
    // that carries no customer number.
    xShowMessage(dqDayPrintU("해당 고객정보가 삭제되었습니다. 확인바랍니다"));
    m_src.guest = xReceiptGuestFromOrder(m_src.order);
    return;
  }
  for (const xbase::Field& f : guests->table().fields()) {
    const QString name = QString::fromStdString(f.name);
    m_src.guest.insert(name, guests->fieldText(name));
  }
}

// The real work sits in printWithTablesOpen, which returns early in several places; closing the
// tables here covers each of those returns.
void TFormDQDayPrint::PrintReceipt(const QString& title) {
  m_title = title;
  m_root = xServerPath();
  printWithTablesOpen(title);
  m_products.close();
  m_dayTable.close();
}

void TFormDQDayPrint::printWithTablesOpen(const QString& title) {
  try {
    if (!readOrder(m_dayTable)) {
      xShowMessage(dqDayPrintU("해당 접수번호가 삭제되었습니다 ") + OrderNo);
      return;
    }
    // A client PC's request for layout 056 prints here as well: nothing on
    // the server would read a request.
    readCustomer();
  } catch (const std::exception& e) {
    xShowMessage(xEngineErrorText(e));
    return;
  }
  // A layout that cannot be loaded ends the whole print, so the kitchen printer gets nothing
  // either.
  if (!xLoadPrintForm(xPrintFormPath(xReceiptLayoutFile(Settings.B1FORM)), m_layout, kReceiptLayoutLines - 1)) return;
  // PR1ON does not switch printer 1 off: it chooses between direct bytes and the Windows-style
  // driver job. PR2ON, by contrast, decides whether printer 2 prints at all.
  if (Settings.PR1ON) {
    PrintDirect(1);
  } else {
    // The driver path walks the day table from the order's record.
    PrintByDriver(title);
  }
  // m_layout is shared by both printers, so printer 1 must be finished before the second layout
  // replaces the first.
  if (!xLoadPrintForm(xPrintFormPath(xReceiptLayoutFile(Settings.B2FORM)), m_layout, kReceiptLayoutLines - 1)) return;
  if (Settings.PR2ON) PrintDirect(2);
}

qint64 TFormDQDayPrint::productPrice(const QString& code, qint64 orderPrice) {
  // Only the driver path's product lines ask, so the product table is
  // opened at the first question.
  if (!m_products.active()) {
    OpenDQGTable(m_root, m_products, false);
    m_products.setOrderByName(QStringLiteral("DQG01"));
  }
  // The product code is padded to 4 for the index but compared trimmed, so callers must pass a
  // trimmed code, as xReceiptItems stores it.
  if (m_products.seek(xPadRight(code, 4)) && !m_products.table().deleted() &&
      m_products.fieldText(QStringLiteral("DQG01")).trimmed() == code)
    return dqDayPrintNum(m_products.fieldText(QStringLiteral("DQG03")));
  return orderPrice;
}

void TFormDQDayPrint::FillReceiptTokens() { m_tokens = xReceiptTokens(m_src, xNow()); }

void TFormDQDayPrint::LineAmounts() { m_items = xReceiptItems(m_src); }

// Expects m_src and m_layout to be filled. Any printer number other than 1 uses the settings of
// printer 2.
void TFormDQDayPrint::PrintDirect(int printer) {
  m_printer = printer;
  FillReceiptTokens();
  LineAmounts();
  const bool on = printer == 1 ? Settings.PR1ON : Settings.PR2ON;
  if (!on) return;
  const QString port = (printer == 1 ? Settings.P1Port : Settings.P2Port).trimmed();
  // Only the exact text "LPT1" selects the parallel path, which opens its device itself; every
  // other port name is tried as a serial port.
  if (port == QLatin1String("LPT1")) {
    WriteReceiptLpt();
  } else if (OpenPort(printer)) {
    WriteReceiptCom();
    ClosePort();
  }
}

bool TFormDQDayPrint::OpenPort(int printer) {
  // An earlier sink is dropped first, so m_port owns at most one and is null whenever opening
  // fails.
  ClosePort();
  m_printer = printer;
  auto sink = std::make_unique<xPortSink>();
  const QString port = (printer == 1 ? Settings.P1Port : Settings.P2Port).trimmed();
  const QString speed = (printer == 1 ? Settings.P1Baud : Settings.P2Baud).trimmed();
  if (!sink->openSerial(port, speed)) {
    xShowMessage(dqDayPrintU("프린터가 연결되지 않습니다"));
    return false;
  }
  // Ownership passes to m_port only after the port has opened; until then the unique_ptr frees the
  // sink on the way out.
  m_port = sink.release();
  return true;
}

void TFormDQDayPrint::ClosePort() {
  delete m_port;
  // The null value is what lets WriteReceiptCom skip writing, and it makes a second ClosePort
  // harmless.
  m_port = nullptr;
}

void TFormDQDayPrint::writeReceipt(TReceiptPath path) {
  // Tokens and amounts are worked out afresh from m_src, with the clock at this moment. m_port
  // must not be null here; both callers see to that.
  const QByteArray bytes = ReceiptRenderer(m_layout, m_src, xNow(), path);
  if (!m_port->write(bytes)) xShowMessage(m_port->writeFailureText());
}

void TFormDQDayPrint::WriteReceiptCom() {
  if (m_port) writeReceipt(TReceiptPath::Serial);
}

void TFormDQDayPrint::WriteReceiptLpt() {
  ClosePort();
  auto sink = std::make_unique<xPortSink>();
  if (!sink->openDevice(QStringLiteral("LPT1"))) {
    xShowMessage(dqDayPrintU("LPT1 프린터가 연결되지 않습니다"));
    return;
  }
  m_port = sink.release();
  writeReceipt(TReceiptPath::Lpt);
  ClosePort();
}

void TFormDQDayPrint::PrintByDriver(const QString& title) {
  if (!m_dayTable.active()) return;
  TxDBReport2 r;
  r.Title = title;
  r.FormName = xReceiptLayoutFile(Settings.B1FORM);
  r.Table = &m_dayTable.table();
  r.AutoPrint = AutoPrint;
  r.OnRecord = [this, &r] {
    // The output is borrowed from the report and valid only during this callback. It is reset
    // afterwards, so a stray PrintRecordByDriver returns at once.
    DriverOutput = r.PrtOn.get();
    PrintRecordByDriver();
    DriverOutput = nullptr;
  };
  r.Execute();
}

void TFormDQDayPrint::driverLine(const QString& text, bool mileage) {
  TxPrtOn& p = *DriverOutput;
  TxPrtCanvas* canvas = p.Canvas();
  if (mileage && canvas) {
    // The plain font is kept and put back, so bold and underline cover this one line only. Without
    // a canvas the line is printed in the normal way.
    const TxPrtFont plain = canvas->font();
    TxPrtFont strong = plain;
    strong.bold = true;
    strong.underline = true;
    canvas->setFont(strong);
    p.PrintLine(p.GetLine() + 1, 1, text);
    canvas->setFont(plain);
    return;
  }
  p.PrintLine(p.GetLine() + 1, 1, text);
}

void TFormDQDayPrint::PrintRecordByDriver() {
  if (!DriverOutput) return;
  FillReceiptTokens();
  LineAmounts();
  const qint64 dqm03 = dqDayPrintNum(m_src.g("DQM03"));
  for (int k = 0; k < kReceiptLayoutLines; ++k) {
    const QString line = k < m_layout.size() ? m_layout[k] : QString();
    if (line.contains(QLatin1String(".EOF"))) break;
    if (line.contains(QLatin1String(".ITEMLIST"))) {
      QString collected;
      auto flush = [&] {
        driverLine(xFillTemplate(line, {{QStringLiteral(".ITEMLIST"), collected, {}}}));
        collected.clear();
      };
      for (const TReceiptItem& it : m_items) {
        if (xIsBlank(it.code)) continue;
        const QString item = it.name.trimmed() + '(' + twoWide(it.quantity) + ')';
        // A full line is printed before the next item is added. The joining comma is not part of
        // the test: 20 held and 16 new make 36 and stay together. An item longer than 36 by itself
        // still gets a line, because an empty collection is not flushed.
        if (!collected.isEmpty() && xStrLength(collected + item) > 36) flush();
        collected += (collected.isEmpty() ? QString() : QStringLiteral(",")) + item;
      }
      // Prints the rest that never reached the limit; an order without items prints no line at
      // all.
      if (!collected.isEmpty()) flush();
      continue;
    }
    if (line.contains(QLatin1String(".JMLIS"))) {
      for (const TReceiptItem& it : m_items) {
        if (xIsBlank(it.code)) continue;
        const qint64 amount = it.price * it.quantity;
        TFillList fill{{QStringLiteral(".JMLIST"),
                        itemName(it) + ' ' + mask(it.price, "999,999") + ' ' + twoWide(it.quantity) + ' ' +
                            mask(amount, "9,999,999"),
                        {}},
                       {QStringLiteral(".JMLISX"),
                        itemName(it) + ' ' + mask(it.quantity, "999,999") + ' ' + mask(amount, "99,999,999"),
                        {}}};
        driverLine(xFillTemplate(line, fill));
      }
      continue;
    }
    if (line.contains(QLatin1String(".GNAME")) || line.contains(QLatin1String(".G14NAME"))) {
      for (const TReceiptItem& it : m_items) {
        if (xIsBlank(it.code)) continue;
        // ".GDANGA" shows this price from the product table, while ".GCOST" shows the line amount
        // after kind and discount, based on the order's price. The two need not multiply out.
        const qint64 price = productPrice(it.code, it.price);
        TFillList fill{{QStringLiteral(".GNAME"), itemName(it), {}},
                       {QStringLiteral(".G14NAME"), xPadRight(it.name, 14), {}},
                       {QStringLiteral(".GDANGA"), mask(price, "9,999,999"), {}},
                       {QStringLiteral(".GEA"), QString::asprintf("%4lld", static_cast<long long>(it.quantity)), {}},
                       {QStringLiteral(".GCOST"), mask(it.amount, "9,999,999"), {}}};
        driverLine(xFillTemplate(line, fill));
      }
      continue;
    }
    // The label is looked for in the unfilled layout line. A DQM03 of 69,999 prints plain, 70,000
    // bold and underlined.
    const bool mileage = line.contains(dqDayPrintU("누적금액(마일리지):")) && dqm03 > 69999;
    driverLine(xFillTemplate(line, m_tokens), mileage);
  }
}

// Replaces the form's Settings with those loaded now, and ignores PR1ON and PR2ON. Neither an
// order nor a layout is needed.
void TFormDQDayPrint::TestPrint(int printer) {
  Settings = LoadDQSet();
  const QString port = (printer == 1 ? Settings.P1Port : Settings.P2Port).trimmed();
  const QByteArray pattern = xReceiptTestPattern();
  if (port == QLatin1String("LPT1")) {
    xPortSink sink;
    if (!sink.openDevice(port) || !sink.write(pattern)) xShowMessage(dqDayPrintU("LPT1 프린터가 연결되지 않습니다"));
    return;
  }
  if (!OpenPort(printer)) return;
  if (!m_port->write(pattern)) xShowMessage(m_port->writeFailureText());
  ClosePort();
}

void xPrintNewOrderReceipt(QObject* owner, xDataSet* guests, const QDate& orderDate, const QString& orderNo,
                           const TDQSet& settings) {
  // The form lives on the stack, so the guests table is only borrowed until this call returns.
  TFormDQDayPrint p(owner);
  p.AutoPrint = true;
  p.GuestTable = guests;
  p.OrderDate = orderDate;
  p.OrderNo = orderNo;
  p.Settings = settings;
  p.PrintReceipt(dqDayPrintU("영수증"));
}

void RegisterReceiptPrinting() {
  xRegisterBoardReceiptPrinter(
      [](QWidget* owner, const QDate& orderDate, const QString& orderNo, const TDQSet& settings) {
        // A fresh form serves each request. GuestTable stays null here, so readCustomer opens the
        // customer table itself.
        TFormDQDayPrint p(owner);
        p.AutoPrint = false;
        p.OrderDate = orderDate;
        p.OrderNo = orderNo;
        p.Settings = settings;
        p.PrintReceipt(dqDayPrintU("영수증"));
      });
  xRegisterDQDayBill([](const TDQDayBillJob& job) {
    TFormDQDayBill b;
    b.DayTable = job.DayTable;
    b.SumOK = job.SumOK;
    b.SpcOK = job.SpcOK;
    b.AllDeliverers = job.AllDeliverers;
    b.Title = job.Title;
    b.PrintSerial(job.Kind, job.Printer1, job.Printer2);
  });
}

#include "moc_uDQDayPrint.cpp"
