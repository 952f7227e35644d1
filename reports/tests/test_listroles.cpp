// The nine list classes over role templates whose lines print their own
// numbers, on a short page (LastLine 20 through KVPRINT.INI): the printed
// line sequence for a day that runs over three pages, for an empty day and
// for two copies.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "ListsFixture.h"
#include "print/xPrtOn.h"
#include "settings/xPorts.h"
#include "text/xClock.h"
#include "daylists/uDQPrtC1.h"
#include "daylists/uDQPrtD0.h"
#include "daylists/uDQPrtD1.h"
#include "daylists/uDQPrtText.h"
#include "daylists/uDQPrtWide.h"

using namespace rtest;

namespace {

const QDateTime kListrolesNow(kDay, QTime(13, 0));

// Five orders of five delivery persons "A".."E", 1,000 won times the
// sequence; the odd ones delivered; slot 1 a name of six characters, slot
// B one of five.
void fiveOrders() {
  std::vector<Row> rows;
  // The expected totals follow from these rows: 15,000 for five orders, 9,000 for the delivered 1,
  // 3 and 5, and 6,000 for 2 and 4. Slot 1 adds up to 15 pieces and slot B to 5.
  for (int i = 1; i <= 5; ++i)
    rows.push_back({{"DQD07", QString(QChar('A' + i - 1))},
                    {"DQD10", QString::number(1000 * i)},
                    {"DQD05", i % 2 ? "11:00" : ""},
                    {"DQD14", "짜장면곱빼기"},
                    {"DQD13", QString::number(i)},
                    {"DQDB4", "가나다라마"},
                    {"DQDB3", "1"}});
  addOrders(rows);
}

// Line k of a role template: its name, then the placeholders given.
QStringList roles(const QString& name, int lines, const QMap<int, QString>& extra) {
  QStringList out;
  for (int k = 1; k <= lines; ++k)
    out << QStringLiteral("%1-%2").arg(name).arg(k, 2, 10, QChar('0')) + (extra.contains(k) ? " " + extra[k] : "");
  return out;
}

// The expected counterpart of a line from roles(): the same prefix, with the printed values where
// the template had placeholders. Both must format the number alike or no line would match.
QString l(const QString& name, int k, const QString& rest = QString()) {
  return QStringLiteral("%1-%2").arg(name).arg(k, 2, 10, QChar('0')) + (rest.isEmpty() ? "" : " " + rest);
}

struct Case {
  const char* name;  // role prefix and class
  const char* file;  // template file
  const char* form;  // print-form name
  int lines;
  bool landscape;
  bool text;  // LPT1 output
  // A factory and not an object, so that each run starts with a newly built list.
  std::function<std::unique_ptr<TDQPrtFrame>()> make;
  QMap<int, QString> placeholders;
  std::function<QStringList(bool empty)> expected;  // one copy
};

template <typename T>
std::function<std::unique_ptr<TDQPrtFrame>()> maker() {
  return [] { return std::unique_ptr<TDQPrtFrame>(new T); };
}

QStringList header(const QString& n, int lines, int page) {
  QStringList out{l(n, 1, QStringLiteral("P%1").arg(page, 3))};
  for (int k = 2; k <= lines; ++k) out << l(n, k);
  return out;
}

QString seq(int i, int width = 4) { return QString::number(i).rightJustified(width); }

// C2, C3: orders with separator, slot line 10 only (11 blank, 12 holds ten characters).
QStringList wideOrder(const QString& n, int i, bool first) {
  QStringList out;
  if (!first) out << l(n, 7);
  out << l(n, 8, seq(i)) << l(n, 9) << l(n, 10, "짜장면곱빼기");
  return out;
}

QStringList wideBody(const QString& n, int footA, int footB) {
  // Six header lines, three for the first order and four for the second with its separator make 13
  // lines before the two footer lines. The third page is left open after order 5, for the caller
  // to add the closing lines of its class.
  QStringList out = header(n, 6, 1) + wideOrder(n, 1, true) + wideOrder(n, 2, false);
  out << l(n, footA) << l(n, footB);
  out += header(n, 6, 2) + wideOrder(n, 3, true) + wideOrder(n, 4, false);
  out << l(n, footA) << l(n, footB);
  out += header(n, 6, 3) + wideOrder(n, 5, true);
  return out;
}

// Pads the one-letter name to ten characters, the width in which the delivery person comes back
// from the table.
QString man(char c) { return QString(QChar(c)) + QString(9, ' '); }

QStringList c2Expected(const QString& n, bool empty) {
  if (empty)
    return header(n, 6, 1) + QStringList{l(n, 13), l(n, 16), l(n, 17, "(    0 )|          0"), l(n, 18), l(n, 19)};
  QStringList out = wideBody(n, 18, 19);
  const QString g1 = man('A') + "|" + man('B') + "|" + man('C') + "|" + man('D');
  out << l(n, 13) << l(n, 14, g1) << l(n, 15, man('E') + "|      |      |") << l(n, 16)
      << l(n, 17, "(    5 )|     15,000") << l(n, 18) << l(n, 19);
  return out;
}

QStringList d2Expected(const QString& n, bool empty) {
  if (empty) return header(n, 6, 1) + QStringList{l(n, 13, "          0"), l(n, 14, "          0"), l(n, 15), l(n, 16)};
  return wideBody(n, 15, 16) + QStringList{l(n, 13, "     15,000"), l(n, 14, "     15,000"), l(n, 15), l(n, 16)};
}

QStringList fourLines(const QString& n, int i) { return {l(n, 9, seq(i)), l(n, 10), l(n, 11), l(n, 12)}; }

QStringList c1Expected(bool empty) {
  const QString n = "C1";
  if (empty)
    return header(n, 8, 1) + QStringList{l(n, 15), l(n, 18), l(n, 19, "(    0 )|          0"), l(n, 20), l(n, 21)};
  QStringList out = header(n, 8, 1) + fourLines(n, 1) + fourLines(n, 2) + QStringList{l(n, 20), l(n, 21)};
  out += header(n, 8, 2) + fourLines(n, 3) + fourLines(n, 4) + QStringList{l(n, 20), l(n, 21)};
  out += header(n, 8, 3) + fourLines(n, 5);
  // CheckRoom: line 12 + five delivery persons + 7 > 20: the page closes.
  out << l(n, 20) << l(n, 21);
  out += header(n, 8, 4);
  out << l(n, 15) << l(n, 16, man('A') + "|(    1 )");
  for (char c : {'B', 'C', 'D', 'E'}) out << l(n, 17, man(c) + "|(    1 )");
  out << l(n, 18) << l(n, 19, "(    5 )|     15,000") << l(n, 20) << l(n, 21);
  return out;
}

QStringList d1Expected(bool empty) {
  const QString n = "D1";
  if (empty) {
    // Line 13 at print line 9, line 14 down to print line 13 (LastLine - 7).
    return header(n, 8, 1) + QStringList{l(n, 13), l(n, 14),
                                         l(n, 14), l(n, 14),
                                         l(n, 14), l(n, 15, "0 ( 0 )|0 ( 0 )|0 ( 0 )"),
                                         l(n, 16), l(n, 17, "0 ( 0 )"),
                                         l(n, 18)};
  }
  QStringList out = header(n, 8, 1) + fourLines(n, 1) + fourLines(n, 2);
  // Unlike C1, the footer carries a running total: 1,000 + 2,000 after page one, then 10,000 after
  // four orders. It counts from the start of the list, not of the page.
  out << l(n, 17, "3,000 ( 2 )") << l(n, 18);  // the totals so far
  out += header(n, 8, 2) + fourLines(n, 3) + fourLines(n, 4);
  out << l(n, 17, "10,000 ( 4 )") << l(n, 18);
  out += header(n, 8, 3) + fourLines(n, 5);
  // The last order ends on line 12 = LastLine - 8: no filling.
  out << l(n, 15, "15,000 ( 5 )|9,000 ( 3 )|6,000 ( 2 )") << l(n, 16) << l(n, 17, "15,000 ( 5 )") << l(n, 18);
  return out;
}

QStringList c4Expected(bool empty) {
  const QString n = "C4";
  QStringList out{l(n, 1, "2025.03.08"), l(n, 2)};
  if (!empty)
    for (int i = 1; i <= 5; ++i) out << l(n, 3, seq(i)) << l(n, 4) << l(n, 5) << l(n, 6);
  return out;
}

QStringList d4Expected(bool empty) {
  const QString n = "D4";
  QStringList out{l(n, 1, "2025.03.08"), l(n, 2)};
  if (!empty)
    for (int i = 1; i <= 5; ++i) out << l(n, 3, seq(i, 3));
  // The total line is printed for an empty day as well, with 0 set right in ten places. An order
  // takes a single line here, its number in three places.
  out << l(n, 4, empty ? "         0" : "    15,000") << l(n, 5) << l(n, 6);
  return out;
}

QStringList d0Expected(bool empty) {
  const QString n = "D0";
  QStringList out{l(n, 1, "2025.03.08"), l(n, 2)};
  if (!empty) out << l(n, 3, "짜장면곱빼기    |    15") << l(n, 3, "가나다라마      |     5");
  for (int k = 4; k <= 15; ++k) out << (k == 5 ? l(n, 5, empty ? "     0" : "    20") : l(n, k));
  return out;
}

std::vector<Case> cases() {
  const QMap<int, QString> wide{{1, "P.PG"},
                                {8, ".SEQ"},
                                {10, ".D14"},
                                {11, ".D64"},
                                {12, ".DB4"},
                                {14, ".NAME1|.NAME2|.NAME3|.NAME4"},
                                {15, ".NAME1|.NAME2|.NAME3|.NAME4"},
                                {17, ".COUNTS|.MONEYS"}};
  // D2 and D3 share the order lines of C2 and C3 but close with sums in place of names, so the
  // three closing placeholders go and two .SUM10 lines come in.
  QMap<int, QString> wideD = wide;
  wideD.remove(14);
  wideD.remove(15);
  wideD.remove(17);
  wideD[13] = ".SUM10";
  wideD[14] = ".SUM10";
  return {
      {"C1",
       "dqprt#C1.txt",
       "DQPRT#C1",
       21,
       false,
       false,
       maker<TDQPrtC1>(),
       {{1, "P.PG"}, {9, ".SEQ"}, {16, ".NAME|.COUNT"}, {17, ".NAME|.COUNT"}, {19, ".TCOUNT|.TMONEY"}},
       c1Expected},
      {"C2", "dqprt#C2.txt", "DQPRT#C2", 19, true, false, maker<TDQPrtC2>(), wide,
       [](bool e) { return c2Expected("C2", e); }},
      {"C3", "dqprt#C3.txt", "DQPRT#C3", 19, true, false, maker<TDQPrtC3>(), wide,
       [](bool e) { return c2Expected("C3", e); }},
      {"C4",
       "dqprt#C4.txt",
       "DQPRT#C4",
       19,
       false,
       true,
       maker<TDQPrtC4>(),
       {{1, ".DATE"}, {3, ".SEQ"}, {7, ".SUM10"}},
       c4Expected},
      {"D0",
       "DQPRT#D0.TXT",
       "DQPRT#D0",
       20,
       false,
       false,
       maker<TDQPrtD0>(),
       {{1, ".DATE"}, {3, ".PGOODS|.PEA"}, {5, ".REA"}},
       d0Expected},
      {"D1",
       "dqprt#D1.txt",
       "DQPRT#D1",
       19,
       false,
       false,
       maker<TDQPrtD1>(),
       {{1, "P.PG"}, {9, ".SEQ"}, {15, ".ALL|.YES|.NO"}, {17, ".ALL"}},
       d1Expected},
      {"D2", "dqprt#D2.txt", "DQPRT#D2", 19, true, false, maker<TDQPrtD2>(), wideD,
       [](bool e) { return d2Expected("D2", e); }},
      {"D3", "dqprt#D3.txt", "DQPRT#D3", 19, true, false, maker<TDQPrtD3>(), wideD,
       [](bool e) { return d2Expected("D3", e); }},
      {"D4",
       "dqprt#D4.txt",
       "DQPRT#D4",
       19,
       false,
       true,
       maker<TDQPrtD4>(),
       {{1, ".DATE"}, {3, ".SEQ"}, {4, ".SUM10"}},
       d4Expected},
  };
}

// Runs a class with `copies` and gives the printed lines (right-trimmed);
// text printers' bytes are checked for their start and end per copy.
QStringList runCase(const Case& c, int copies, Board& b) {
  const QString out = printToText(QString(c.name) + ".txt", copies);
  const QString port = home() + "/lpt1.bin";
  // Emptied before each run, so that the bytes of an earlier list on LPT1 cannot pass for those of
  // this one.
  ftest::writeFile(port, {});
  EXPECT_TRUE(xSetPortDevice("LPT1", port));
  std::unique_ptr<TDQPrtFrame> p = c.make();
  p->DayTable = &b.day;
  p->GuestTable = &b.guests;
  p->AllMen = true;
  p->RangeChoice = true;
  p->Execute("T");
  if (!c.text) return rtrimmed(textLines(out));
  QByteArray bytes = ftest::readFile(port);
  QStringList lines;
  // Each copy is a complete job with its own start and end bytes. They are cut off the front copy
  // by copy, so the check after the loop finds anything printed beyond the expected number of
  // copies.
  for (int i = 0; i < copies; ++i) {
    EXPECT_TRUE(bytes.startsWith(xDQTextStart()));
    bytes.remove(0, xDQTextStart().size());
    const int end = bytes.indexOf(xDQTextEnd());
    EXPECT_GE(end, 0);
    // Empty parts are skipped because every line ends in CR LF, which leaves an empty string after
    // the last one.
    lines += rtrimmed(xFromCP949(bytes.left(end)).split("\r\n", Qt::SkipEmptyParts));
    bytes.remove(0, end + xDQTextEnd().size());
  }
  EXPECT_TRUE(bytes.isEmpty());
  return lines;
}

void prepare(const Case& c) {
  writeTemplate(c.file, roles(c.name, c.lines, c.placeholders));
  // A short page: 20 printable lines of the 90 of the page without a printer.
  ASSERT_TRUE(xIniWrite(xLogFile("KVPRINT.INI"), c.form, "BOTTOMMARGIN", "70"));
}

}  // namespace

using ListRoles = NoPrinterTest;

TEST_F(ListRoles, AMultiPageDayFollowsTheLineRolesOfEachClass) {
  xFixedClock clock(kListrolesNow);
  ftest::RecordingMessages msgs;
  fiveOrders();
  QDir().mkpath(xLogFolder());
  // One board serves all nine classes in turn, so each list must leave the tables fit for the
  // next.
  Board b;
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    prepare(c);
    const QStringList got = runCase(c, 1, b);
    EXPECT_EQ(got, rtrimmed(c.expected(false))) << got.join("\n").toStdString();
  }
  // Only the text-file notices, no error.
  EXPECT_EQ(msgs.messages.filter("보고서가 텍스트 화일로 생성되었습니다").size(), 7)
      << msgs.messages.join("|").toStdString();
  // Nine classes less C4 and D4, which print on LPT1, make seven notices. The total equals the
  // filtered number, so no other message came up.
  EXPECT_EQ(msgs.messages.size(), 7);
}

TEST_F(ListRoles, AnEmptyDayPrintsTheHeaderAndTheClosingLinesWithZeros) {
  xFixedClock clock(kListrolesNow);
  ftest::RecordingMessages msgs;
  // No rows at all: the lists then run over a day without an order.
  addOrders({});
  QDir().mkpath(xLogFolder());
  Board b;
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    prepare(c);
    const QStringList got = runCase(c, 1, b);
    EXPECT_EQ(got, rtrimmed(c.expected(true))) << got.join("\n").toStdString();
  }
}

TEST_F(ListRoles, EveryCopyStartsAfreshWithItsOwnPagesAndTotals) {
  xFixedClock clock(kListrolesNow);
  ftest::RecordingMessages msgs;
  fiveOrders();
  QDir().mkpath(xLogFolder());
  Board b;
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    prepare(c);
    const QStringList got = runCase(c, 2, b);
    // The second copy must equal the first: pages count from 1 again and the total stays 15,000
    // and does not grow to 30,000.
    EXPECT_EQ(got, rtrimmed(c.expected(false) + c.expected(false))) << got.join("\n").toStdString();
  }
}
