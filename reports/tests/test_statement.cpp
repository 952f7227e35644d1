// Transaction statements: the lines and totals (VAT modes, receivable,
// 64-bit amounts, spaced registration numbers), the two pre-printed forms
// on the recording canvas, the A4 statement through its template.
#include <gtest/gtest.h>

#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <array>
#include <cmath>
#include <optional>

#include "ListsFixture.h"
#include "orderlib/uDQPrtRegistry.h"
#include "orders/delivery/Delivery.h"
#include "print/uPrtBoard.h"
#include "print/xPrtOn.h"
#include "settings/xIniFile.h"
#include "tables/uLibDQ.h"
#include "text/xClock.h"
#include "uDQPrtClasses.h"
#include "cards/uDQPrtG0.h"
#include "cards/uDQStatement.h"
#include "testsupport/PrintedAmount.h"

using namespace rtest;

TEST(Statement, VatModesTotalsAndRegistrationNumbers) {
  struct Case {
    const char* name;
    const char* mode;
    qint64 qty, price;
    qint64 vat, supply, unitPrice;
  };
  // Mode 1 takes the VAT out of the price: 3 x 3,300 = 9,900 gives 900 VAT, 9,000 supply and a
  // unit price of 3,000. Mode 2 adds a tenth on top, with halves going to the even digit: 1.5
  // becomes 2, 2.5 becomes 2, 3.5 becomes 4. Mode 0 has no VAT. The zero quantity expects a unit
  // price of 0, and the last row's product, 9,999,989,000,001, needs 64 bits.
  const Case cases[] = {
      {"VAT inside 11,000", "1", 1, 11000, 1000, 10000, 10000},
      {"VAT inside 3 x 3,300", "1", 3, 3300, 900, 9000, 3000},
      {"VAT inside, no quantity", "1", 0, 5000, 0, 0, 0},
      {"a tenth of 15", "2", 1, 15, 2, 15, 15},
      {"a tenth of 25", "2", 1, 25, 2, 25, 25},
      {"a tenth of 35", "2", 1, 35, 4, 35, 35},
      {"no VAT", "0", 2, 5000, 0, 10000, 5000},
      {"beyond 32 bits", "0", 999999, 9999999, 0, Q_INT64_C(9999989000001), 9999999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDQStatement st;
    st.AddLine(1, "2025.03.08", "짜장면", "1", c.qty, c.price, c.mode);
    const TLSTRec& l = st.Lines[0];
    EXPECT_EQ(l.Vat, c.vat);
    EXPECT_EQ(l.Amount, c.supply);
    EXPECT_EQ(l.Price, c.unitPrice);
    EXPECT_EQ(l.Month, "03");
    EXPECT_EQ(l.Day, "08");
    EXPECT_EQ(st.SupplySum, c.supply);
    EXPECT_EQ(st.VatSum, c.vat);
  }
  TDQStatement st;
  st.AddLine(1, "2025.03.08", "A", "", 1, 10000, "2");
  // Finish is called twice on the same statement to show that the grand total is set anew and not
  // added up: mode 1 gives 11,000 + 50,000 = 61,000, then mode 2 falls back to 11,000 and keeps
  // the 50,000 apart in Receivable.
  st.Finish("1", 50000);
  EXPECT_EQ(st.GrandTotal, 11000 + 50000);
  st.Finish("2", 50000);
  EXPECT_EQ(st.GrandTotal, 11000);
  EXPECT_EQ(st.Receivable, 50000);
  // Each character is followed by a space and the result is filled to 24 characters: the ten of
  // 123-45-678 take 20 and four blanks follow, while a full number of twelve needs none.
  EXPECT_EQ(TDQStatement::SpacedRegNo("123-45-678"), "1 2 3 - 4 5 - 6 7 8 " + QString(4, ' '));
  EXPECT_EQ(TDQStatement::SpacedRegNo("123-45-67890"), "1 2 3 - 4 5 - 6 7 8 9 0 ");
  EXPECT_EQ(xDivRoundEven(-15, 10), -2);
  EXPECT_EQ(xDivRoundEven(-25, 10), -2);
}

namespace {

const QDateTime kStatementNow(kDay, QTime(13, 0));

// A statement order of fourteen lines for customer 1.
void statementFixture(bool partnerSecondLine) {
  // The sale amount is what the lines add up to: 1,000 k x k over k = 1..14.
  std::vector<std::pair<QString, QString>> order{{"DQD01", "         1"}, {"DQD10", "1015000"}};
  const char* slotChars = "123456789ABCDE";
  // Index i fills slot i + 1, with the letters A to E for slots 10 to 14. At i = 9 the fields
  // begin with DQDA and hold code 109, 품목10, price 10,000 and quantity 10. The expected layouts
  // rebuild the same figures from k = i + 1, so the two must change together.
  for (int i = 0; i < 14; ++i) {
    const QString s = QString("DQD") + slotChars[i];
    order.push_back({s + "1", QString::number(100 + i)});
    order.push_back({s + "4", QString("품목%1").arg(i + 1)});
    order.push_back({s + "2", QString::number(1000 * (i + 1))});
    order.push_back({s + "3", QString::number(i + 1)});
  }
  addOrders({order});
  addGuests({{{"KVM05", "1"}, {"KVM01", "홍길동"}, {"DQM18", "50000"}}});
  xDataSet ejdoc;
  OpenEJDOC(xServerPath(), ejdoc, true);
  ejdoc.table().appendBlank();
  setFields(ejdoc, {{"EJDOC01", "         1"},
                    {"EJDOC35", "M"},
                    {"EJDOC03", "(주)받는상사"},
                    {"EJDOC04", "김대표"},
                    {"EJDOC05", "서울시 중구"},
                    {"EJDOC06", partnerSecondLine ? "2층" : ""},
                    {"EJDOC07", "도소매"},
                    {"EJDOC09", "식품"},
                    {"EJDOC12", "2208123456"}});
  ejdoc.table().commit();
}

TSGSet statementSettings(const char* addr2, const char* gdate = "N") {
  // Keys not set here keep what ReadStatementSettings returns. The expected layouts count on that:
  // the supplier's 서비스 and 소프트웨어개발 and the zero VAT of the rows are set by no line of this
  // function.
  TSGSet s = ReadStatementSettings();
  s.setValue("SGS_FRNO", "123-45-67890");
  s.setValue("SGS_FRCOMP", "우리반점");
  s.setValue("SGS_FRNAME", "이사장");
  s.setValue("SGS_FRADDR1", "부산시 해운대구");
  s.setValue("SGS_FRADDR2", addr2);
  s.setValue("SGS_GMISMODE", "1");
  s.setValue("SGS_GDATE", gdate);
  return s;
}

// What a form printed, converted back to lines and columns of the job.
struct Drawn {
  double line, col;
  QString text;
};

// Copies the page sizes and margins out of the print job, so that runG0 can turn recorded dots
// back into lines and columns. The base call comes first, so the values are those after the record
// was printed; linesPerPage still at 0 makes runG0 give up with a failure.
class G0Probe : public TDQPrtG0 {
 public:
  using TDQPrtG0::TDQPrtG0;
  int heightDots = 0, widthDots = 0, linesPerPage = 0, charsPerLine = 0, top = 0, left = 0;

 protected:
  void PrintRecord() override {
    TDQPrtG0::PrintRecord();
    heightDots = Job().PageHeightDots;
    widthDots = Job().PageWidthDots;
    linesPerPage = Job().LinesPerPage;
    charsPerLine = Job().CharsPerLine;
    top = Job().TopMargin;
    left = Job().LeftMargin;
  }
};

// Prints the statement of order `recNo` of the test day (1: the first).
QVector<Drawn> runG0(const QString& form, const TSGSet& s, uint32_t recNo = 1) {
  TxRecordingCanvas canvas;
  TxPageSetupChoice c;
  c.mode = "PRT";
  c.canvas = &canvas;
  c.printerName = "TEST";
  xPushPageSetupChoice(c);
  Board b;
  // The form prints the day table's current record, so the order is chosen by moving there before
  // Execute.
  b.day.table().goTo(recNo);
  G0Probe p(form);
  p.DayTable = &b.day;
  p.StatementDate = "2025.03.08";
  p.Settings = s;
  p.Execute("거 래 명 세 표");
  QVector<Drawn> out;
  EXPECT_GT(p.linesPerPage, 0);
  if (p.linesPerPage == 0) return out;
  for (const TxRecordingCanvas::Item& i : canvas.items()) {
    const double line = double(i.y) * p.linesPerPage / p.heightDots - p.top + 1;
    const double col = double(i.x) * p.charsPerLine / p.widthDots - p.left + 1;
    out.push_back({line, col, i.text});
  }
  return out;
}

// One expected text: line + fraction, column + fraction.
struct At {
  double line, col;
  QString text;
};

void expectDrawn(const QVector<Drawn>& got, const QVector<At>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (int i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(QString("item %1 %2").arg(i).arg(want[i].text).toStdString());
    EXPECT_EQ(got[i].text, want[i].text);
    // Positions went through dots, so they can miss the ideal fraction slightly. The tolerance
    // stays below the 0.1 by which the newer form shifts its head, so a text on the wrong offset
    // still fails.
    EXPECT_NEAR(got[i].line, want[i].line, 0.03);
    EXPECT_NEAR(got[i].col, want[i].col, 0.03);
  }
}

QString m(qint64 v, const char* mask) { return xDQMask(v, mask); }

// The foot of a copy of either form: on line `l` (offset `s`) the supply,
// VAT and statement totals at `sums`; two lines below the receivable of
// 50,000 and the balance it makes; one more below the footer text.
void statementFoot(QVector<At>& v, int l, double x, double s, std::array<int, 3> sums, qint64 supply) {
  v << At{l + s, double(sums[0]), m(supply, "99,999,999,999")} << At{l + s, double(sums[1]), m(0, "99,999,999,999")}
    << At{l + s, double(sums[2]), m(supply, "99,999,999,999")};
  l += 2;
  v << At{l + x, 0, ""};
  // The fixture's 50,000 stands beside its label and the balance is 1,015,000 + 50,000 =
  // 1,065,000, which is receivable mode 1 as statementSettings sets it.
  v << At{l + s, 5.4, "이전미수"} << At{l + s, 12, m(50000, "99,999,999,999")} << At{l + s, 24.2, "결제잔액"}
    << At{l + s, 31, m(supply + 50000, "99,999,999,999")};
  l += 1;
  v << At{l + x, 4, ""};
}

// The texts of one copy of the older form, from the form's layout table:
// first line `l0`, base step `base`, offset `x`; the address block with the
// supplier's two lines and the partner's one.
QVector<At> g0Copy(int l0, int base, double x, bool gdate) {
  QVector<At> v;
  int l = l0 + base;
  v << At{l + x, 74, ""};
  l += 2;
  v << At{l + x, 4, "2025"} << At{l + x, 12, "03"} << At{l + x, 19, "08"};
  l += 2;
  v << At{l + x, 18, "1 2 3 - 4 5 - 6 7 8 9 0 "} << At{l + x, 58, "2 2 0 8 1 2 3 4 5 6     "};
  l += 2;
  v << At{l + x, 14, "우리반점"} << At{l + x, 32, "이사장"} << At{l + x, 53, xPadRight("(주)받는상사", 32)}
    << At{l + x, 71, xPadRight("김대표", 16)};
  // A2 only: A1; then A2 and B1 (offset X + 0.5).
  l += 1;
  // In the first copy l is 9 here, so the first address line falls on 9 - 0.2 + 0.5 = 9.3 and the
  // second on 10.3, the positions that the address test lists as plain numbers.
  v << At{l + x + 0.5, 14, "부산시 해운대구"};
  l += 1;
  v << At{l + x + 0.5, 14, "2동 3호"} << At{l + x + 0.5, 53, xPadRight("서울시 중구", 50)};
  l += 2;
  v << At{l + x, 14, "서비스"} << At{l + x, 28, "소프트웨어개발"} << At{l + x, 53, xPadRight("도소매", 32)}
    << At{l + x, 67, xPadRight("식품", 32)};
  l += 2;
  v << At{double(l), 0, ""};
  qint64 supply = 0;
  // Every pass expects an empty mark at column 0. The fifteenth has nothing but the mark, as the
  // order has fourteen slots.
  for (int k = 1; k <= 15; ++k) {
    l += 1;
    v << At{l + x, 0, ""};
    if (k == 15) break;
    // l grows by 1 and the extra term by 0.48, so rows lie 1.48 lines apart: 15.58 for the first
    // row of the first copy, 17.06 for the second, 34.82 for the fourteenth. The marks keep to
    // whole steps and drift away from their rows.
    const double o = l + k * 0.48 + x + 0.3;
    const qint64 qty = k, price = 1000 * k;
    supply += qty * price;
    const QString stored = xPadRight(QString("품목%1").arg(k), 16);
    const QString code = xPadRight(QString::number(99 + k), 4);
    if (gdate) {
      v << At{o, 4, "03.08 " + QString("품목%1").arg(k) + " " + QString::number(99 + k)};
    } else {
      v << At{o, 4, stored} << At{o, 26, code};
    }
    v << At{o, 37, m(qty, "99,999")} << At{o, 44, m(price, "99,999,999")} << At{o, 58, m(qty * price, "99,999,999,999")}
      << At{o, 70, m(0, "9,999,999,999")};
  }
  // The marks end at l = 29 in the first copy while the last row reaches 34.82, so the foot needs
  // the jump of 9 to land below it, on 37.8.
  statementFoot(v, l + 9, x, x, {10, 29, 50}, supply);
  return v;
}

int lastLineOf(const QVector<At>& v) { return static_cast<int>(std::floor(v.last().line + 0.5)); }

}  // namespace

using StatementForms = NoPrinterTest;

TEST_F(StatementForms, TheOlderFormPutsEveryTextWhereItsLayoutSays) {
  xFixedClock clock(kStatementNow);
  ftest::RecordingMessages msgs;
  statementFixture(false);
  for (bool gdate : {false, true}) {
    SCOPED_TRACE(gdate ? "dated rows" : "plain rows");
    const QVector<Drawn> got = runG0("DQPRT#G0.TXT", statementSettings("2동 3호", gdate ? "Y" : "N"));
    QVector<At> want = g0Copy(0, 2, -0.2, gdate);
    want += g0Copy(lastLineOf(want), 7, 0.0, gdate);
    expectDrawn(got, want);
  }
  EXPECT_TRUE(msgs.messages.isEmpty()) << msgs.messages.join("|").toStdString();
}

namespace {

// The texts of one copy of the newer form.
QVector<At> g4Copy(int l0, int base, double x) {
  QVector<At> v;
  int l = l0 + base;
  v << At{l + x, 74, ""};
  l += 2;
  const double h = x - 0.1;
  v << At{l + h, 6, "2025"} << At{l + h, 14, "03"} << At{l + h, 21, "08"};
  l += 2;
  v << At{l + h, 18, "1 2 3 - 4 5 - 6 7 8 9 0 "} << At{l + h, 58, "2 2 0 8 1 2 3 4 5 6     "};
  l += 2;
  v << At{l + h, 16, "우리반점"} << At{l + h, 34, "이사장"} << At{l + h, 55, xPadRight("(주)받는상사", 32)}
    << At{l + h, 73, xPadRight("김대표", 16)};
  l += 1;
  v << At{l + x + 0.7, 16, "부산시 해운대구"};
  l += 1;
  v << At{l + x + 0.7, 16, "2동 3호"} << At{l + x + 0.7, 55, xPadRight("서울시 중구", 50)};
  l += 3;
  v << At{l + x - 0.4, 16, "서비스"} << At{l + x - 0.4, 30, "소프트웨어개발"}
    << At{l + x - 0.4, 55, xPadRight("도소매", 32)} << At{l + x - 0.4, 69, xPadRight("식품", 32)};
  l += 2;
  v << At{double(l), 0, ""};
  qint64 supply = 0;
  for (int k = 1; k <= 15; ++k) {
    l += 1;
    v << At{l + x, 0, ""};
    if (k == 15) break;
    const double o = l + k * 0.46 + x + 0.3;
    const qint64 qty = k, price = 1000 * k;
    supply += qty * price;
    v << At{o, 6, xPadRight(QString("품목%1").arg(k), 16)} << At{o, 28, xPadRight(QString::number(99 + k), 4)}
      << At{o, 38, m(qty, "999,999")} << At{o, 46, m(price, "99,999,999")} << At{o, 62, m(qty * price, "9,999,999,999")}
      << At{o, 72, m(0, "9,999,999,999")};
  }
  // The foot's figures lie 0.4 above its marks: in the first copy the totals are on 37.2, the mark
  // two lines further down on 39.6.
  statementFoot(v, l + 8, x, x - 0.4, {12, 31, 52}, supply);
  return v;
}

void setPartnerSecondLine(const QString& text) {
  xDataSet ejdoc;
  OpenEJDOC(xServerPath(), ejdoc, true);
  ejdoc.table().goTop();
  // Lock, edit, commit and unlock go in this order, so the change is written while the record is
  // still held. The first record is the right one because statementFixture appends a single
  // partner.
  ejdoc.table().lockRecord(ejdoc.table().recNo());
  ASSERT_NO_THROW(ejdoc.setFieldText("EJDOC06", text));
  ejdoc.table().commit();
  ejdoc.table().unlockRecord(ejdoc.table().recNo());
}

}  // namespace

TEST_F(StatementForms, TheNewerFormPutsEveryTextWhereItsLayoutSays) {
  xFixedClock clock(kStatementNow);
  ftest::RecordingMessages msgs;
  statementFixture(false);
  const QVector<Drawn> got = runG0("DQPRT#G4.TXT", statementSettings("2동 3호"));
  QVector<At> want = g4Copy(0, 2, -0.4);
  want += g4Copy(lastLineOf(want), 5, 0.1);
  expectDrawn(got, want);
}

TEST_F(StatementForms, TheAddressBlockFollowsItsFourCases) {
  xFixedClock clock(kStatementNow);
  ftest::RecordingMessages msgs;
  statementFixture(false);
  struct Case {
    const char* name;
    const char* a2;
    const char* b2;
    QVector<At> want;  // copy 1 of the older form: base 2, X -0.2
  };
  const QString b1 = xPadRight("서울시 중구", 50);
  // Without any second line both addresses sit midway on 9.8. As soon as one side has a second
  // line, the positions are 9.3 and 10.3; a partner with one line then goes to 10.3 beside A2,
  // whereas the supplier's single line stays on 9.3.
  const QVector<Case> cases = {
      {"both second lines",
       "A2",
       "B2",
       {{9.3, 14, "부산시 해운대구"}, {9.3, 53, b1}, {10.3, 14, "A2"}, {10.3, 53, xPadRight("B2", 50)}}},
      {"the supplier's only", "A2", "", {{9.3, 14, "부산시 해운대구"}, {10.3, 14, "A2"}, {10.3, 53, b1}}},
      {"the partner's only", "", "B2", {{9.3, 14, "부산시 해운대구"}, {9.3, 53, b1}, {10.3, 53, xPadRight("B2", 50)}}},
      {"neither", "", "", {{9.8, 14, "부산시 해운대구"}, {9.8, 53, b1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setPartnerSecondLine(c.b2);
    const QVector<Drawn> got = runG0("DQPRT#G0.TXT", statementSettings(c.a2));
    QVector<Drawn> address;
    // The form draws the address in both copies. Stopping at the expected number of texts keeps
    // the first copy's only, and the filter by text drops the rest of the form; the order of
    // drawing is still compared.
    for (const Drawn& d : got)
      if (address.size() < c.want.size() &&
          (d.text == "부산시 해운대구" || d.text == "A2" || xTrim(d.text) == "B2" || d.text == b1))
        address << d;
    expectDrawn(address, c.want);
  }
}

TEST_F(StatementForms, TheA4StatementShowsTheOrderInPdfAndNothingPastItsEnd) {
  xFixedClock clock(kStatementNow);
  ftest::RecordingMessages msgs;
  statementFixture(false);
  installTemplate("DQPRT#G1.txt");
  Board b;
  const QString pdf = home() + "/g1.pdf";
  TxPageSetupChoice c;
  c.mode = "PRT";
  c.pdfFile = pdf;
  xPushPageSetupChoice(c);
  TDQPrtG1 g1;
  g1.DayTable = &b.day;
  g1.StatementDate = "2025.03.08";
  g1.Settings = statementSettings("");
  g1.Execute("거 래 명 세 표");
  QProcess run;
  // pdftotext must be installed and on the path. -layout keeps the cells of a row on one line,
  // which the row patterns rely on, and the last argument sends the text to standard output.
  run.start("pdftotext", {"-layout", pdf, "-"});
  ASSERT_TRUE(run.waitForFinished(20000));
  const QString text = QString::fromUtf8(run.readAllStandardOutput());
  EXPECT_TRUE(text.contains("홍길동")) << text.toStdString();
  qint64 supply = 0;
  for (int k = 1; k <= 14; ++k) {
    SCOPED_TRACE(k);
    supply += qint64(k) * 1000 * k;
    // For k = 3 this looks for 0308, 품목3, 102, 3, 3,000, 9,000 and 0 with one or more blanks
    // between them. The blank after the name keeps 품목1 from matching the row of 품목10.
    const QRegularExpression row(QString("0308 +품목%1 +%2 +%3 +%4 +%5 +0")
                                     .arg(k)
                                     .arg(99 + k)
                                     .arg(k)
                                     .arg(xTrim(m(1000 * k, "99,999,999")))
                                     .arg(xTrim(m(qint64(k) * 1000 * k, "9999,999,999"))));
    EXPECT_TRUE(text.contains(row)) << row.pattern().toStdString();
  }
  // The head's total is the rows'; the receivable counts in the balance at the foot.
  EXPECT_TRUE(text.contains(QRegularExpression("합계금액 : ￦" + xTrim(m(supply, "999,999,999")) + " ")));
  EXPECT_TRUE(text.contains(xNumberToKorean(supply) + " 원정")) << xNumberToKorean(supply).toStdString();
  EXPECT_TRUE(text.contains(QRegularExpression("결제금액 : ￦" + xTrim(m(supply + 50000, "999,999,999")))));
  EXPECT_FALSE(text.contains("양식 설명"));
  EXPECT_FALSE(text.contains(".EOF"));
}

TEST_F(StatementForms, TheA4StatementsPreviewIsSavedForALook) {
  xFixedClock clock(kStatementNow);
  ftest::RecordingMessages msgs;
  statementFixture(true);
  installTemplate("DQPRT#G1.txt");
  Board b;
  TxPageSetupChoice c;
  c.mode = "SCR";
  c.showResult = true;
  xPushPageSetupChoice(c);
  QString page;
  ftest::ModalPoller<TFormPrtBoard> preview([&](TFormPrtBoard& board) {
    board.resize(1280, 760);
    page = board.PageText();
    board.grab().save(QString::fromStdString(odtest::artefactDir()) + "/g1_preview.png");
    board.ButtonDone->click();
  });
  TDQPrtG1 g1;
  g1.DayTable = &b.day;
  g1.StatementDate = "2025.03.08";
  g1.Settings = statementSettings("2동 3호");
  g1.Execute("거 래 명 세 표");
  EXPECT_EQ(preview.seen, 1);
  EXPECT_TRUE(page.contains("거  래  명  세  표"));
}

TEST_F(StatementForms, AnOrderWithoutCustomerOrRegistrationPrintsBlanksAndNoReceivable) {
  xFixedClock clock(kStatementNow);
  ftest::RecordingMessages msgs;
  addOrders({{{"DQD01", "        99"},
              {"DQD14", "짜장면"},
              {"DQD11", "1"},
              {"DQD12", "5000"},
              {"DQD13", "2"},
              {"DQD10", "10000"}}});
  installTemplate("DQPRT#G1.txt");
  TSGSet s = statementSettings("");
  const QVector<Drawn> form = runG0("DQPRT#G0.TXT", s);
  ASSERT_FALSE(form.isEmpty());
  for (const Drawn& d : form)
    if (std::lround(d.col) >= 53 && std::lround(d.col) <= 71 && d.line < 14) {
      EXPECT_TRUE(xIsBlank(d.text)) << d.text.toStdString();
    }
  Board b;
  const QString out = printToText("g1-none.txt");
  TDQPrtG1 g1;
  g1.DayTable = &b.day;
  g1.StatementDate = "2025.03.08";
  g1.Settings = s;
  g1.Execute("거 래 명 세 표");
  const QStringList lines = rtrimmed(textLines(out));
  EXPECT_FALSE(lines.filter(QRegularExpression("^    상    호 : +등록번호 :")).isEmpty())
      << lines.join("\n").toStdString();
  EXPECT_FALSE(lines.filter(QRegularExpression("미수잔액 : +0$")).isEmpty());
  EXPECT_FALSE(lines.filter("₩10,000").isEmpty() && lines.filter("￦10,000").isEmpty());
}

namespace {

// A statement read back from its paper: each row's supply and VAT, the
// totals printed under them, the receivable and the balance at the foot.
struct ReadStatement {
  int rows = 0;
  qint64 rowSupply = 0, rowVat = 0;
  // Left without a value when the figure was not found, which keeps a total that was never printed
  // apart from a printed 0.
  std::optional<qint64> supply, vat, total, receivable, balance;
  QStringList texts;  // what was read, for the failure text
};

// The columns of a pre-printed form's figures.
struct FormFigures {
  const char* form;
  int supply, vat;  // a row's
  int sums[3];      // supply, VAT, total
};
// These columns repeat the ones in g0Copy and g4Copy and have to follow the form if its layout
// moves.
const FormFigures kG0Figures{"DQPRT#G0.TXT", 58, 70, {10, 29, 50}};
const FormFigures kG4Figures{"DQPRT#G4.TXT", 62, 72, {12, 31, 52}};

bool atCol(const Drawn& d, int col) { return std::abs(d.col - col) < 0.05; }

// Every copy of a pre-printed form (a copy begins with its empty mark at
// column 74, its rows with the first empty mark at column 0).
QVector<ReadStatement> readFormCopies(const QVector<Drawn>& got, const FormFigures& f) {
  // Walks the texts in the order of drawing and moves through states: a mark at 74 opens a copy,
  // the mark at 0 opens its rows, the supply total closes them, then VAT and grand total follow.
  // Reading by position alone would not do, because columns are used more than once.
  QVector<ReadStatement> copies;
  int lastRow = -1;
  bool inRows = false;
  for (int i = 0; i < got.size(); ++i) {
    const Drawn& d = got[i];
    if (atCol(d, 74) && d.text.isEmpty()) {
      copies.push_back({});
      lastRow = -1;
      inRows = false;
      continue;
    }
    if (copies.isEmpty()) continue;
    ReadStatement& r = copies.last();
    if (atCol(d, 0) && d.text.isEmpty()) inRows = true;
    // The figure of a labelled amount is the item drawn right after the label; the last item has
    // an empty successor.
    const QString next = i + 1 < got.size() ? got[i + 1].text : QString();
    if (inRows && !r.supply && (atCol(d, f.supply) || atCol(d, f.vat))) {
      r.texts << d.text;
      if (atCol(d, f.supply)) {
        // A row is counted by its supply figure, while its VAT only adds to the sum, so one row
        // counts once.
        r.rowSupply += odtest::printedAmount(d.text);
        ++r.rows;
      } else {
        r.rowVat += odtest::printedAmount(d.text);
      }
      lastRow = i;
    } else if (lastRow >= 0 && atCol(d, f.sums[0]) && !r.supply) {
      // Accepted once, and only after a row. On the newer form column 12 comes back below with the
      // receivable and column 31 with the balance; the tests for an empty supply or vat keep these
      // from overwriting the totals.
      r.supply = odtest::printedAmount(d.text);
    } else if (r.supply && !r.vat && atCol(d, f.sums[1])) {
      r.vat = odtest::printedAmount(d.text);
    } else if (r.vat && !r.total && atCol(d, f.sums[2])) {
      r.total = odtest::printedAmount(d.text);
    } else if (d.text == QStringLiteral("이전미수")) {
      r.receivable = odtest::printedAmount(next);
    } else if (d.text == QStringLiteral("결제잔액")) {
      r.balance = odtest::printedAmount(next);
    }
  }
  return copies;
}

// The A4 statement's text: the rows between the head of the table and its
// foot (their last two figures are the supply and the VAT), the total at
// the head, the sums, the receivable and the balance at the foot.
ReadStatement readA4(const QStringList& lines) {
  ReadStatement r;
  bool inRows = false;
  static const QRegularExpression head(QStringLiteral("합계금액 : ￦(\\S+)")),
      sums(QStringLiteral("공급가액 합계 : +(\\S+) +세액 합계 : +(\\S+) +미수잔액 : +(\\S+)")),
      balance(QStringLiteral("이전미수 : +\\S+ +결제금액 : +￦(\\S+)"));
  for (const QString& line : lines) {
    if (const auto m = head.match(line); m.hasMatch()) r.total = odtest::printedAmount(m.captured(1));
    // This test comes before the row handling below: it ends the table, so the line of sums is not
    // itself read as a row.
    if (const auto m = sums.match(line); m.hasMatch()) {
      r.supply = odtest::printedAmount(m.captured(1));
      r.vat = odtest::printedAmount(m.captured(2));
      r.receivable = odtest::printedAmount(m.captured(3));
      inRows = false;
    }
    if (const auto m = balance.match(line); m.hasMatch()) r.balance = odtest::printedAmount(m.captured(1));
    if (line.contains(QStringLiteral("월일"))) {
      inRows = true;
      continue;
    }
    if (!inRows || xIsBlank(line) || line.trimmed().startsWith(QStringLiteral("---"))) continue;
    const QStringList cells = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The figures are counted from the end, so a name with blanks or a missing code does no harm.
    // At least three cells are required, and a shorter line is reported as a failure instead of
    // being indexed.
    if (cells.size() < 3) {
      ADD_FAILURE() << "a row without its figures: " << line.toStdString();
      continue;
    }
    r.texts << line.trimmed();
    ++r.rows;
    r.rowSupply += odtest::printedAmount(cells[cells.size() - 2]);
    r.rowVat += odtest::printedAmount(cells.last());
  }
  return r;
}

}  // namespace

// Whatever an order holds (a discount, a coupon, a free line, a slot
// without a name, quantity 0, a negative price, the widest name, code and
// price of a slot), every statement layout prints rows that add up to the
// order's sale amount, totals that are the sums of those rows, and the
// receivable beside a balance that counts it, in every VAT and receivable
// mode.
TEST_F(StatementForms, EveryLayoutsRowsAddUpToTheSaleAndToItsTotals) {
  xFixedClock clock(kStatementNow);
  ftest::RecordingMessages msgs;
  installTemplate("DQPRT#G1.txt");
  addGuests({{{"KVM05", "1"}, {"KVM01", "홍길동"}, {"DQM18", "50000"}}});
  const qint64 widest = 9999999LL * 9;
  // The sale of the first order is 10,000 + 20,000 - 5,000 + 89,999,991 - 2,000 - 1,000 =
  // 90,021,991. The coupon slot and the discount in DQD1A take away, the quantity 0 adds nothing,
  // and the nameless slot's 20,000 counts though it is not among the named rows. The field rows is
  // what each layout has to print; the second order adds up by itself and has no row for a
  // difference.
  const struct {
    const char* name;
    Row order;
    qint64 sale;
    int rows;
  } orders[] = {
      {"a discount, a coupon, a nameless slot, quantity 0, a negative price and the widest slot",
       {{"DQD01", "         1"},
        {"DQD11", "A1"},
        {"DQD14", "AAA"},
        {"DQD12", "10000"},
        {"DQD13", "1"},
        {"DQD15", "    "},
        {"DQD24", ""},
        {"DQD22", "20000"},
        {"DQD23", "1"},
        {"DQD31", "C1"},
        {"DQD34", "CCC"},
        {"DQD32", "3000"},
        {"DQD33", "0"},
        {"DQD41", "D1"},
        {"DQD44", "DDD"},
        {"DQD42", "5000"},
        {"DQD43", "1"},
        {"DQD45", "쿠폰"},
        {"DQD51", "WWWW"},
        {"DQD54", "가나다라마바사아"},
        {"DQD52", "9999999"},
        {"DQD53", "9"},
        {"DQD55", "    "},
        {"DQD61", "E1"},
        {"DQD64", "EEE"},
        {"DQD62", "-2000"},
        {"DQD63", "1"},
        {"DQD1A", "1000"},
        {"DQD10", QString::number(10000 + 20000 - 5000 + widest - 2000 - 1000)}},
       10000 + 20000 - 5000 + widest - 2000 - 1000,
       6},  // five named slots and the difference
      {"lines that add up to the sale",
       {{"DQD01", "         1"},
        {"DQD14", "짜장면"},
        {"DQD12", "1000"},
        {"DQD13", "2"},
        {"DQD24", "짬뽕"},
        {"DQD22", "3000"},
        {"DQD23", "1"},
        {"DQD10", "5000"}},
       5000,
       2},
  };
  // Added in list order, so that the first order is record 1 and the second record 2, as the
  // counter below assumes.
  for (const auto& o : orders) addOrders({o.order});
  uint32_t recNo = 0;
  for (const auto& o : orders) {
    ++recNo;
    for (const char* perMode : {"0", "1", "2"})
      for (const char* misMode : {"0", "1", "2"})
        for (const char* layout : {"G0", "G4", "G1"}) {
          SCOPED_TRACE(std::string(o.name) + ", layout " + layout + ", VAT mode " + perMode + ", receivable mode " +
                       misMode);
          TSGSet s = statementSettings("");
          s.setValue("SGS_PERMODE", perMode);
          s.setValue("SGS_GMISMODE", misMode);
          QVector<ReadStatement> copies;
          if (QByteArray(layout) == "G1") {
            const QString out = printToText(QString("g1-sums-%1%2%3.txt").arg(recNo).arg(perMode).arg(misMode));
            Board b;
            b.day.table().goTo(recNo);
            TDQPrtG1 g1;
            g1.DayTable = &b.day;
            g1.StatementDate = "2025.03.08";
            g1.Settings = s;
            g1.Execute("거 래 명 세 표");
            copies << readA4(textLines(out));
          } else {
            const FormFigures& f = QByteArray(layout) == "G0" ? kG0Figures : kG4Figures;
            copies = readFormCopies(runG0(f.form, s, recNo), f);
            // Both pre-printed forms carry two copies. Without this check an empty list would skip
            // the loop below and pass.
            ASSERT_EQ(copies.size(), 2);
          }
          for (const ReadStatement& r : copies) {
            SCOPED_TRACE(r.texts.join(" | ").toStdString());
            EXPECT_EQ(r.rows, o.rows);
            // In mode 2 the VAT comes on top of the sale, so the supply alone has to match it; in
            // modes 0 and 1 supply and VAT together do, as with 11,000 = 10,000 + 1,000.
            EXPECT_EQ(QByteArray(perMode) == "2" ? r.rowSupply : r.rowSupply + r.rowVat, o.sale) << "the sale";
            EXPECT_EQ(r.supply.value_or(-1), r.rowSupply) << "the supply total";
            EXPECT_EQ(r.vat.value_or(-1), r.rowVat) << "the VAT total";
            EXPECT_EQ(r.total.value_or(-1), r.rowSupply + r.rowVat) << "the statement's total";
            if (QByteArray(misMode) == "1") {
              EXPECT_EQ(r.receivable.value_or(-1), 50000);
              EXPECT_EQ(r.balance.value_or(-1), r.rowSupply + r.rowVat + 50000) << "the balance";
            } else {
              // Modes 0 and 2 print no balance. Mode 2 still shows the receivable; for mode 0
              // nothing is asserted about it.
              EXPECT_FALSE(r.balance.has_value());
              if (QByteArray(misMode) == "2") {
                EXPECT_EQ(r.receivable.value_or(-1), 50000);
              }
            }
          }
        }
  }
}

// The receivable a statement prints is what the customer owed before the
// sale: printed at order time, and again after the delivery booked the
// unpaid sale into the books, every layout shows the same receivable, and
// the balance it asks for is what the books then hold.
TEST_F(StatementForms, TheReceivableIsWhatWasOwedBeforeTheSaleBeforeAndAfterTheDelivery) {
  xFixedClock clock(kStatementNow);
  ftest::RecordingMessages msgs;
  installTemplate("DQPRT#G1.txt");
  const qint64 before = 76000, sale = 15000;
  addGuests({{{"KVM05", "1"}, {"KVM01", "홍길동"}, {"DQM18", QString::number(before)}},
             {{"KVM05", "2"}, {"KVM01", "김철수"}, {"DQM18", "4000"}}});
  // The customer's order, and another customer's order of the same minute
  // delivered unpaid too (its booking is not this sale's).
  addOrders({{{"DQD01", "         1"},
              {"DQD04", "12:30"},
              {"DQD14", "짜장면"},
              {"DQD12", "5000"},
              {"DQD13", "3"},
              {"DQD10", QString::number(sale)}},
             {{"DQD01", "         2"},
              {"DQD04", "12:30"},
              {"DQD14", "짬뽕"},
              {"DQD12", "7000"},
              {"DQD13", "1"},
              {"DQD10", "7000"}}});
  // Opens the tables afresh at each call, so it reads what is stored at that moment. It returns a
  // value, which rules out the ASSERT macros here. The key is blank-filled on the left to ten
  // characters.
  auto books = [] {
    Board b;
    b.guests.setOrderByName("KVM05");
    EXPECT_TRUE(b.guests.seek("         1"));
    return xDQNum(b.guests, "DQM18");
  };
  auto printAll = [&](const QString& when) {
    // Two modes times five statements, two copies each of G0 and G4 and one G1, give the ten
    // entries that check demands.
    QVector<std::pair<QString, ReadStatement>> out;
    for (const char* misMode : {"1", "2"})
      for (const char* layout : {"G0", "G4", "G1"}) {
        TSGSet s = statementSettings("");
        s.setValue("SGS_PERMODE", "1");
        s.setValue("SGS_GMISMODE", misMode);
        const QString name = QStringLiteral("%1 %2 %3").arg(when, QLatin1String(layout), QLatin1String(misMode));
        if (QByteArray(layout) == "G1") {
          const QString file = printToText(QStringLiteral("g1-owed-%1-%2.txt").arg(when, QLatin1String(misMode)));
          Board b;
          b.day.table().goTo(1);
          TDQPrtG1 g1;
          g1.DayTable = &b.day;
          g1.StatementDate = "2025.03.08";
          g1.Settings = s;
          g1.Execute("거 래 명 세 표");
          out.push_back({name, readA4(textLines(file))});
        } else {
          const FormFigures& f = QByteArray(layout) == "G0" ? kG0Figures : kG4Figures;
          for (const ReadStatement& r : readFormCopies(runG0(f.form, s, 1), f)) out.push_back({name, r});
        }
      }
    return out;
  };
  auto check = [&](const QVector<std::pair<QString, ReadStatement>>& printed, qint64 asked) {
    ASSERT_EQ(printed.size(), 2 * 5);
    for (const auto& [name, r] : printed) {
      SCOPED_TRACE(name.toStdString() + ": " + r.texts.join(" | ").toStdString());
      EXPECT_EQ(r.rowSupply + r.rowVat, sale);
      EXPECT_EQ(r.receivable.value_or(-1), before);
      if (name.endsWith(QLatin1String(" 1"))) {
        EXPECT_EQ(r.balance.value_or(-1), asked);
      }
    }
  };
  check(printAll("order"), before + sale);
  EXPECT_EQ(books(), before);

  // Both orders delivered with their whole sale unpaid.
  for (const uint32_t recNo : {2u, 1u}) {
    // Each delivery opens its own tables. The other customer's order goes first, so its 7,000 is
    // already booked when customer 1's sale is, and must not be taken for it.
    Board b;
    xDataSet history, ledger;
    OpenDQHTable(xServerPath(), history, false);
    OpenDQSTable(xServerPath(), ledger, false);
    b.day.table().goTo(recNo);
    Delivery d(kDay, b.guests, b.day, history);
    TDeliveryInput in;
    in.Name = QStringLiteral("배달원");
    in.Unpaid = QString::number(d.Sale());
    const TDeliveryResult r = d.Deliver(in, ledger);
    ASSERT_EQ(r.Outcome, TDeliveryOutcome::Delivered) << r.Message.toStdString();
    ASSERT_TRUE(r.Booked);
  }
  EXPECT_EQ(books(), before + sale);
  // The books now hold 91,000 with this sale in it, yet the receivable must still read 76,000.
  // Taking the booked figure as it is would show 91,000 and ask for 106,000.
  check(printAll("delivered"), books());
}

// The supplier block of every layout is the shop's own registration (the
// e-tax account settings) when there is one, else the print settings'
// block, and never their shipped placeholder.
TEST_F(StatementForms, TheSupplierIsTheShopsRegistrationAndNeverThePlaceholder) {
  xFixedClock clock(kStatementNow);
  ftest::RecordingMessages msgs;
  statementFixture(false);
  installTemplate("DQPRT#G1.txt");
  const auto account = [](bool present) {
    QDir().mkpath(xServerPath() + "/LOG");
    // The account file is removed first in either case, so a case without a registration does not
    // find the one written before it.
    QFile::remove(xServerPath() + "/LOG/KVETAX.INI");
    if (!present) return;
    xIniFile ini(xServerPath() + "/LOG/KVETAX.INI");
    for (const auto& [k, v] : std::vector<std::pair<QString, QString>>{
             {"NO", "2208112345"}, {"COMP", "(주)똠양상회"}, {"NAME", "김사장"}, {"UP", "음식점업"}, {"JONG", "중식"}})
      ASSERT_TRUE(ini.setValue("ETAX", k, v));
    ASSERT_TRUE(ini.save());
  };
  // The registration wins over both kinds of print settings, and its bare 2208112345 comes out
  // hyphenated as 220-81-12345. With no registration the shop's own block is used.
  const struct {
    const char* name;
    bool account;
    const char *printNo, *printComp;
    const char *no, *comp;
  } cases[] = {
      {"the registration over the placeholder", true, "000-00-00000", "좋은회사(주)", "220-81-12345", "(주)똠양상회"},
      {"the registration over the shop's own block", true, "123-45-67890", "우리반점", "220-81-12345", "(주)똠양상회"},
      {"the shop's own block without a registration", false, "123-45-67890", "우리반점", "123-45-67890", "우리반점"},
      {"the placeholder without a registration", false, "000-00-00000", "좋은회사(주)", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    account(c.account);
    TSGSet s = statementSettings("");
    s.setValue("SGS_FRNO", c.printNo);
    s.setValue("SGS_FRCOMP", c.printComp);
    // The older form: the supplier's number (column 18) and company (14) of each copy.
    const QVector<Drawn> form = runG0("DQPRT#G0.TXT", s);
    QStringList numbers, companies;
    bool seenNumber = false;
    for (const Drawn& d : form) {
      if (atCol(d, 74) && d.text.isEmpty()) seenNumber = false;
      if (atCol(d, 18)) numbers << d.text, seenNumber = true;
      // Column 14 also holds addresses and trade, so only the first text there after a number is
      // taken: the size condition stops once there is one company per number.
      if (seenNumber && atCol(d, 14) && companies.size() < numbers.size()) companies << d.text;
    }
    EXPECT_EQ(numbers, QStringList(2, TDQStatement::SpacedRegNo(c.no)));
    EXPECT_EQ(companies, QStringList(2, c.comp));
    // The A4 statement.
    const QString out = printToText(QString("g1-supplier-%1.txt").arg(c.name));
    Board b;
    TDQPrtG1 g1;
    g1.DayTable = &b.day;
    g1.StatementDate = "2025.03.08";
    g1.Settings = s;
    g1.Execute("거 래 명 세 표");
    const QString text = textLines(out).join("\n");
    const QRegularExpression no("등록번호 : ?([^\\n]*)"), comp("상    호 : ?(\\S*) +성 명 :");
    EXPECT_EQ(no.match(text).captured(1).trimmed(), c.no) << text.toStdString();
    EXPECT_EQ(comp.match(text).captured(1), c.comp);
    EXPECT_FALSE(text.contains("000-00-00000"));
  }
}
