// The print frame of the lists, cards and statements: numbers, the
// order-content lines, the totals per delivery person, the text-printer
// bytes and port, and one run of a small class through the list runner.
#include <gtest/gtest.h>

#include "ReportsTestSupport.h"
#include "settings/xPorts.h"
#include "text/xClock.h"
#include "uDQPrtFrame.h"

using namespace rtest;

namespace {

// With an ASCII fill character, n characters are also n CP949 bytes, so the byte limits below can
// be written as plain character counts. Hangul takes two bytes a character and would break that
// equality.
QString bytes(int n, QChar c = 'x') { return QString(n, c); }

}  // namespace

// A width or mask sets the least room and cuts nothing: 123456 in width 4 stays whole, and 1000000
// gains a second comma that its mask lacks. The mask with commas pads 17,500 to its own 11
// characters, while 7 through "99" comes back without padding.
TEST(PrtFrame, NumbersKeepEveryDigit) {
  EXPECT_EQ(xDQInt(4, 4), "   4");
  EXPECT_EQ(xDQInt(123456, 4), "123456");
  EXPECT_EQ(xDQCount(2), "(    2 )");
  EXPECT_EQ(xDQMask(17500, "999,999,999"), "     17,500");
  EXPECT_EQ(xDQMask(1000000, "999,999"), "1,000,000");
  EXPECT_EQ(xDQMask(1234567, ",999,999"), "1,234,567");
  EXPECT_EQ(xDQMask(Q_INT64_C(9989990001), "9,999,999"), "9,989,990,001");
  EXPECT_EQ(xDQMask(7, "99"), "7");
  EXPECT_EQ(xDQMask(1234, "999"), "1234");
}

TEST(PrtFrame, OrderLinesFirstFitInFourLinesOf45Bytes) {
  struct Case {
    const char* name;
    QStringList pieces;
    std::array<QString, 4> lines;
  };
  QStringList thirteen;
  for (int i = 0; i < 13; ++i) thirteen << bytes(19, QChar('a' + i));
  const QString d = bytes(4, 'z');
  // Two pieces of 19 with their comma take 39 bytes. A third would need 59, but the four bytes of
  // d still fit, at 39 + 1 + 4 = 44.
  const auto pair = [&](int i) { return thirteen[i] + "," + thirteen[i + 1]; };
  // Each piece goes into the first line that still has room, the comma counted. In the first case
  // 23 + 1 + 23 = 47 sends b to line two, and c then returns to line one at 28 bytes. With
  // thirteen equal pieces, eight fill the four lines, and d still finds room in the first.
  const Case cases[] = {
      {"a short piece falls back to the first line",
       {bytes(23, 'a'), bytes(23, 'b'), bytes(4, 'c')},
       {bytes(23, 'a') + "," + bytes(4, 'c'), bytes(23, 'b'), "", ""}},
      {"two pieces of 19 a line, five left out",
       thirteen + QStringList{d},
       {pair(0) + "," + d, pair(2), pair(4), pair(6)}},
      {"exactly 45 bytes fit", {bytes(22), bytes(22)}, {bytes(22) + "," + bytes(22), "", "", ""}},
      {"a piece longer than a line is dropped", {bytes(46), "짜장면(2)"}, {"짜장면(2)", "", "", ""}},
      {"no pieces", {}, {"", "", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(xDQOrderLines(c.pieces), c.lines);
  }
}

// A piece is the name in DQDn4, trimmed, with the quantity in DQDn3 in brackets. The fields are
// given name first and the slots left empty give no piece, so the result follows slots 1, 3 and E.
TEST(PrtFrame, OrderPiecesTakeNamedSlotsInSlotOrder) {
  addOrders({{{"DQD14", "짜장면"},
              {"DQD13", "2"},
              {"DQD34", "  탕수육  "},
              {"DQD33", "1"},
              {"DQDE4", "군만두"},
              {"DQDE3", "10"}}});
  xDataSet day;
  OpenDayTable(xServerPath(), day, false, dayName());
  day.table().goTop();
  EXPECT_EQ(xDQOrderPieces(day), QStringList({"짜장면(2)", "탕수육(1)", "군만두(10)"}));
}

// The text itself is the key, trailing blanks included, so a padded and an unpadded name never
// share an entry. Callers must pass names in one form to get one total per person.
TEST(PrtFrame, SumTableKeepsExactNamesInFirstAppearanceWithoutCapacity) {
  TSumTable t;
  t.Add("김        ", 12000);
  t.Add("이        ", 8000);
  t.Add("김        ", 5500);
  t.Add("김", 100);  // another text: another entry
  ASSERT_EQ(t.Size(), 3);
  EXPECT_EQ(t.Entries()[0].Name, "김        ");
  EXPECT_EQ(t.Entries()[0].Amount, 17500);
  EXPECT_EQ(t.Entries()[0].Count, 2);
  EXPECT_EQ(t.Entries()[1].Name, "이        ");
  EXPECT_EQ(t.Entries()[2].Name, "김");
  // Each amount is already beyond 32 bits. The four earlier calls gave 3 entries and 25,600, so
  // 1500 new names make 1503 entries but 1504 additions.
  for (int i = 0; i < 1500; ++i) t.Add(QString::number(i), Q_INT64_C(3000000000));
  EXPECT_EQ(t.Size(), 1503);
  EXPECT_EQ(t.TotalCount(), 1504);
  EXPECT_EQ(t.TotalAmount(), 25600 + Q_INT64_C(4500000000000));
}

TEST(PrtFrame, TextLinesCarrySizeCodesAndEndWithCrLf) {
  // The length 18 is passed because the last size code holds a zero byte, where a plain C string
  // would end. The literal is split before A and B because a hex escape would otherwise swallow
  // them as further digits. The directives work in either letter case and print nothing
  // themselves.
  EXPECT_EQ(xDQTextLine(".R2C2가.r2c1A.R1C2B.R1C1"), QByteArray("\x1D\x21\x12\xB0\xA1\x1D\x21\x02"
                                                                "A\x1D\x21\x10"
                                                                "B\x1D\x21\x00\r\n",
                                                                18));
  EXPECT_EQ(xDQTextStart(), QByteArray("\x1B\x47\x01\x1B\x4D\x30", 6));
  EXPECT_EQ(xDQTextEnd(), QByteArray("\r\n\r\n\r\n\r\n\r\n\x1D\x56\x01", 13));
}

TEST(PrtFrame, TextPrinterNamesPortAndDeviceWhenItCannotOpen) {
  ftest::RecordingMessages msgs;
  const QString missing = home() + "/no-such-dir/lp0";
  // Mapping a port to a path that cannot be opened still succeeds; the failure shows only at
  // Open().
  ASSERT_TRUE(xSetPortDevice("LPT1", missing));
  TxDQTextPrinter p;
  EXPECT_FALSE(p.Open());
  EXPECT_TRUE(p.Failed());
  EXPECT_FALSE(p.IsOpen());
  ASSERT_EQ(msgs.messages.size(), 1);
  EXPECT_TRUE(msgs.messages[0].startsWith("LPT1 (" + missing + ")")) << msgs.messages[0].toStdString();
  // Mapped to a file that exists, the same object prints.
  const QString file = home() + "/lpt1.bin";
  ftest::writeFile(file, {});
  ASSERT_TRUE(xSetPortDevice("LPT1", file));
  // The failed attempt must leave no state that blocks a second Open() on the same object.
  ASSERT_TRUE(p.Open());
  EXPECT_TRUE(p.Write(xDQTextLine("A")));
  EXPECT_TRUE(p.Finish());
  // The caller wrote only the line; the start and end bytes come from the printer object between
  // Open() and Finish().
  EXPECT_EQ(ftest::readFile(file), xDQTextStart() + "A\r\n" + xDQTextEnd());
}

namespace {

// A list of the sequence numbers: header lines 1-2, line 3 per record,
// line 4 at the end of the table, line 5 on every footer.
class TDQPrtProbe : public TDQPrtFrame {
 public:
  TDQPrtProbe()
      : TDQPrtFrame({.File = "dqprt#T9.txt",
                     .Lines = 5,
                     .FormName = "DQPRT#T9",
                     .FooterLines = 0,
                     .HeaderLines = 2,
                     .TitleLine = 1}) {}
  int starts = 0;

 protected:
  // Counts the calls, which the list test expects once per copy.
  void StartCopy() override { ++starts; }
  void PrintDetail() override {
    // Nothing here sets Seq back, yet the second copy is expected to start at 1 again, so the
    // frame has to reset it between copies.
    ++Seq;
    PrintNext(3, {{".SEQ", xDQInt(Seq, 4), ""},
                  {".D07", xDQAsRead(*DayTable, "DQD07"), ""},
                  {".D10", xDQMask(xDQNum(*DayTable, "DQD10"), "99,999"), ""}});
  }
  void PrintFooter() override {
    if (AtEnd()) PrintNext(4, {{".N", QString::number(Seq), ""}});
    PrintNext(5);
  }
};

}  // namespace

TEST(PrtFrame, RunsTheListWithHeaderTriplesDetailAndFooter) {
  xFixedClock clock(QDateTime(kDay, QTime(9, 0)));
  ftest::RecordingMessages msgs;
  addOrders({{{"DQD07", "김"}, {"DQD10", "1234567"}}, {{"DQD07", "이"}, {"DQD10", "500"}}});
  // The amount has six places, .D10 and two blanks: "   500" fills them exactly, while 1,234,567
  // replaces the placeholder and pushes the bar to the right.
  writeTemplate("dqprt#T9.txt",
                {"[.TITLE                ]", "DATE .DATE PAGE .PG", ".SEQ .D07  |.D10  |", "END .N", "FOOT"});
  Board b;
  const QString out = printToText("t9.txt", 2);
  TDQPrtProbe p;
  p.DayTable = &b.day;
  p.RangeChoice = true;
  p.Execute("제목");
  EXPECT_EQ(p.starts, 2);
  // The title (centred in 24 - 4 bytes) takes the blanks after its
  // placeholder; a wider amount goes in whole where the blanks do not suffice.
  const QStringList one = {"[        제목          ]",
                           "DATE 2025.03.08 PAGE   1",
                           "   1 김          |1,234,567  |",
                           "   2 이          |   500|",
                           "END 2 ",
                           "FOOT"};
  // Both copies are equal, so the page number and the sequence begin at 1 in each.
  EXPECT_EQ(textLines(out), one + one) << textLines(out).join("\n").toStdString();
}

TEST(PrtFrame, AMissingTemplateGivesTheLoadersMessageAndPrintsNothing) {
  ftest::RecordingMessages msgs;
  ensureRoot();
  Board b;
  const QString out = printToText("none.txt");
  TDQPrtProbe p;
  p.DayTable = &b.day;
  p.Execute("제목");
  ASSERT_EQ(msgs.messages.size(), 1);
  EXPECT_TRUE(msgs.messages[0].startsWith("출력양식이 존재하지않습니다: ")) << msgs.messages[0].toStdString();
  EXPECT_TRUE(msgs.messages[0].contains("dqprt#T9.txt", Qt::CaseInsensitive));
  EXPECT_FALSE(QFile::exists(out));
  EXPECT_EQ(xPageSetupChoicesLeft(), 1);  // no page set-up was shown
  // The choice queued by printToText was not used up and would otherwise answer the page set-up of
  // a later test.
  xClearPageSetupChoices();
}
