// Customer cards: the full card with family, receivable and memo (golden
// text), the memo cut and its continuation, the short card, the range
// flags of the callers, memo files that are missing, empty or refused.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>

#include "ListsFixture.h"
#include "print/xPrtOn.h"
#include "tables/xMemoFiles.h"
#include "text/xClock.h"
#include "cards/uDQPrtE0.h"
#include "testsupport/TestPaths.h"

using namespace rtest;

namespace {

// Holds whatever a card takes from the clock steady, which the byte comparison with the golden
// file needs.
const QDateTime kNow(kDay, QTime(13, 0));

// Customer 7 has the fields the cards are checked for; 8 and 9 have only a number and a name. They
// become records 1 to 3 in this order, and the ledger test relies on it when it goes to record 2.
void cardGuests() {
  addGuests({{{"KVM05", "7"},
              {"KVM01", "홍길동"},
              {"KVM34", "02-123-4567"},
              {"KVM12", "010-1111-2222"},
              {"KVM31", "04524"},
              {"KVM32", "서울시 중구"},
              {"KVM33", "세종대로 110"},
              {"DQM01", "2020.01.02"},
              {"DQM02", "12"},
              {"DQM03", "1234567"},
              {"DQM05", "1980.05.05"},
              {"DQM07", "행복아파트 101동"},
              {"DQM18", "3000"},
              {"DQM61", "처"},
              {"DQM62", "1982.03.04"},
              {"DQM63", "양"},
              {"DQM64", "꽃 좋아함"},
              {"DQM71", "자"},
              {"DQM72", "2010.10.10"}},
             {{"KVM05", "8"}, {"KVM01", "성춘향"}},
             {{"KVM05", "9"}, {"KVM01", "이몽룡"}}});
}

// Takes the bare number, "7", not the padded form the table stores, since the memo's file name is
// built from it.
void writeMemo(const QString& no, const QStringList& lines) {
  QByteArray b;
  for (const QString& l : lines) b += xToCP949(l) + "\r\n";
  ftest::writeFile(xCustomerMemoPath(no), b);
}

// The customer table on a customer, as a screen holds it.
struct Guests {
  xDataSet t;
  explicit Guests(const QString& no = QString()) {
    OpenDQMTable(xServerPath(), t, false);
    t.setOrderByName("KVM05");
    // KVM05 is stored right-aligned in 10, so the key is padded the same way, and the order must
    // be set before the seek. With no number the caller positions the table itself.
    if (!no.isEmpty()) t.seek(xPadLeft(no, 10));
  }
};

// Each of these syllables takes two bytes in CP949, so 38 of them fill 76 bytes.
QString hangul(int chars) { return QString(chars, QChar(0xAC00)); }

}  // namespace

using Cards = NoPrinterTest;

TEST_F(Cards, TheFullCardPrintsFamilyReceivableAndTheMemoCutWithoutSplitting) {
  xFixedClock clock(kNow);
  ftest::RecordingMessages msgs;
  cardGuests();
  installTemplate("DQPRT#E0.txt");
  // The first line is 90 bytes and must be cut at 76. The second is 1 + 76 = 77 bytes, where a cut
  // at 76 would fall inside the last syllable, so it has to end at 75. The third fits as it is.
  writeMemo("7", {hangul(45), "A" + hangul(38), "짧은 메모"});
  Guests g("7");
  const QString out = printToText("e0.txt");
  TDQPrtE0 p;
  p.GuestTable = &g.t;
  p.Execute("고객카드 인쇄");
  const QByteArray bytes = ftest::readFile(out);
  // Written before the comparison, so the output is there to look at when the golden check fails.
  ftest::writeFile(QString::fromStdString(odtest::artefactDir()) + "/e0_card.txt", bytes);
  EXPECT_EQ(bytes, ftest::readFile(QString(REPORTS_FIXTURES) + "/e0_card.txt"));
  const QStringList lines = rtrimmed(textLines(out));
  // The list test matches whole elements, so a line cut one syllable longer or shorter fails here.
  // The two leading blanks belong to the printed line.
  EXPECT_TRUE(lines.contains("  " + hangul(38))) << lines.join("\n").toStdString();   // 76 bytes
  EXPECT_TRUE(lines.contains("  A" + hangul(37))) << lines.join("\n").toStdString();  // 75 bytes
  EXPECT_FALSE(lines.filter("1980.05.05 (  )").isEmpty());
  // The full card trims the padded number; the short card's test expects the blanks to stay.
  EXPECT_FALSE(lines.filter("고객번호 : 7 ").isEmpty());
  EXPECT_FALSE(lines.filter("1,234,567").isEmpty());
  EXPECT_FALSE(lines.filter("처    1982.03.04  양    꽃 좋아함").isEmpty()) << lines.join("\n").toStdString();
}

TEST_F(Cards, ALongMemoContinuesOnTheNextPageWithoutRepeatingTheCard) {
  xFixedClock clock(kNow);
  ftest::RecordingMessages msgs;
  cardGuests();
  installTemplate("DQPRT#E0.txt");
  QStringList memo;
  // 120 lines are more than the first sheet can hold below the card, which forces the second one.
  for (int i = 1; i <= 120; ++i) memo << QString("메모 %1").arg(i);
  writeMemo("7", memo);
  Guests g("7");
  // The frame draws on this object through a pointer, so it must live until Execute returns.
  TxRecordingCanvas canvas;
  TxPageSetupChoice c;
  c.mode = "PRT";
  c.canvas = &canvas;
  xPushPageSetupChoice(c);
  TDQPrtE0 p;
  p.GuestTable = &g.t;
  p.Execute("고객카드 인쇄");
  EXPECT_EQ(canvas.sheets(), 2);
  int titles = 0, memoLines = 0, onSecond = 0;
  for (const auto& i : canvas.items()) {
    if (i.text.contains("고  객  카  드")) ++titles;
    if (i.text.contains("메모 ")) ++memoLines;
    // Sheets count from 0, so 1 is the second sheet.
    if (i.sheet == 1 && i.text.contains("메모 ")) ++onSecond;
  }
  EXPECT_EQ(titles, 1);
  // Exactly 120 shows that no memo line is lost or printed twice at the page break.
  EXPECT_EQ(memoLines, 120);
  EXPECT_GT(onSecond, 0);
}

TEST_F(Cards, TheShortCardKeepsTheNumbersBlanksAndPrintsNoMemo) {
  xFixedClock clock(kNow);
  ftest::RecordingMessages msgs;
  cardGuests();
  installTemplate("DQPRT#E1.txt");
  // The memo exists, so its absence from the output comes from the short card itself and not from
  // a missing file.
  writeMemo("7", {"메모"});
  Guests g("7");
  const QString out = printToText("e1.txt");
  TDQPrtE1 p;
  p.GuestTable = &g.t;
  p.Execute("고객카드 인쇄");
  const QStringList lines = rtrimmed(textLines(out));
  EXPECT_EQ(lines.size(), 26);
  // Customer 7 is stored as nine blanks and the digit, and those blanks must survive here.
  EXPECT_FALSE(lines.filter("고객번호 :          7 ").isEmpty()) << lines.join("\n").toStdString();
  EXPECT_TRUE(lines.filter("메모").isEmpty());
  // Customer 7 holds 3000 in DQM18, which this card must not show.
  EXPECT_TRUE(lines.filter("3,000").isEmpty());
}

TEST_F(Cards, MissingEmptyOrRefusedMemoLeavesTheMemoBlockOut) {
  xFixedClock clock(kNow);
  ftest::RecordingMessages msgs;
  cardGuests();
  addGuests({{{"KVM05", "../x"}, {"KVM01", "나쁜번호"}}});
  // A template of 31 lines: 26 card lines, then 27 to 29 around the memo placeholder, then two
  // closing lines. The distinct texts show which lines were printed.
  writeTemplate("DQPRT#E0.txt", QStringList(26, "C") + QStringList{"27", "M28", "M29 .MEMO", "E30", "E31"});
  ftest::writeFile(xServerPath() + "/MEMO/DQM-8.TXT", {});
  ftest::writeFile(xServerPath() + "/x.TXT", "stolen\r\n");  // where "../x" would point
  // "9" has no memo file, "8" has an empty one, and "../x" is a number from which no memo path may
  // be made.
  for (const char* no : {"9", "8", "../x"}) {
    SCOPED_TRACE(no);
    Guests g(no);
    const QString out = printToText("e0-none.txt");
    TDQPrtE0 p;
    p.GuestTable = &g.t;
    p.Execute("고객카드 인쇄");
    const QStringList lines = textLines(out);
    EXPECT_EQ(lines, QStringList(26, "C") + QStringList({"E30", "E31"}));
  }
}

TEST_F(Cards, AMissingTemplateGivesTheLoadersMessage) {
  ftest::RecordingMessages msgs;
  cardGuests();
  Guests g("7");
  // No template is installed in this test; the print choice is queued all the same, so that a file
  // would appear if printing went ahead.
  const QString out = printToText("none.txt");
  TDQPrtE0 p;
  p.GuestTable = &g.t;
  p.Execute("고객카드 인쇄");
  ASSERT_EQ(msgs.messages.size(), 1);
  EXPECT_TRUE(msgs.messages[0].startsWith("출력양식이 존재하지않습니다: "));
  EXPECT_FALSE(QFile::exists(out));
}

TEST_F(Cards, TheLedgerPrintsOneCardPerMarkedCustomerAndTheScreenOnlyItsOwn) {
  xFixedClock clock(kNow);
  ftest::RecordingMessages msgs;
  cardGuests();
  // A fourth customer the filter must keep out. Padded to 10, "10" has a 1 where "9" has a blank
  // and so sorts after it; unpadded it would sort before.
  addGuests({{{"KVM05", "10"}, {"KVM01", "변학도"}}});
  installTemplate("DQPRT#E0.txt");
  Guests g;
  // Three marked customers: the ledger filters the table to them.
  xbase::setQuery(g.t.table(),
                  xbase::Condition::compare("KVM05", xbase::Condition::Op::Le, xPadLeft("9", 10).toStdString()));
  g.t.table().goTop();
  const QString pdf = home() + "/cards.pdf";
  TxPageSetupChoice c;
  c.mode = "PRT";
  c.pdfFile = pdf;
  xPushPageSetupChoice(c);
  TDQPrtE0 p;
  p.GuestTable = &g.t;
  // With both flags on, the print runs from the top of the filtered table, giving one card each
  // for 7, 8 and 9.
  p.RangeChoice = true;
  p.FromStart = true;
  p.Execute("고객카드 인쇄");
  QProcess info;
  info.start("pdfinfo", {pdf});
  ASSERT_TRUE(info.waitForFinished(10000));
  // The word boundary keeps a count such as 30 from passing as 3. The check needs the pdfinfo tool
  // on the machine.
  EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression("Pages:\\s+3\\b")));
  // The customer screen: both flags off, the current customer alone.
  g.t.table().goTo(2);
  const QString out = printToText("one.txt");
  TDQPrtE0 one;
  one.GuestTable = &g.t;
  one.Execute("고객카드 인쇄");
  const QStringList lines = textLines(out);
  EXPECT_EQ(lines.filter("고  객  카  드").size(), 1);
  // Record 2 is customer 8; the filter still lets three customers through, so a single title
  // proves that the print stayed on the current one.
  EXPECT_EQ(lines.filter("성춘향").size(), 1) << lines.join("\n").toStdString();
}
