// The entry window of a tax document, driven by keys.
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "TaxTestSupport.h"
#include "testsupport/TestHome.h"
#include "tax/uKVTaxItem.h"
#include "widgets/xEdit.h"

namespace {

// The rate of 10 is what the expected figures rest on: a line of 1000 carries a VAT of 100, and an
// inclusive line of 11000 splits into 10000 and 1000. With changeNo "Y" the change window locks
// the document number.
TSGSet vatSettings(const QString& changeNo = "N") {
  TSGSet s;
  s.setValue("SGS_BUGAOK", "Y");
  s.setValue("SGS_BUGAPER", "10");
  s.setValue("SGS_ChangeNo", changeNo);
  s.setValue("SGS_HANName", "Y");
  return s;
}

// A stored document with lines under keys "1", "3" and "5" (gaps), the
// third an inclusive line whose VAT was typed by hand.
void storeDocument(taxtest::TaxTables& t) {
  // The stored totals add the three amounts as they stand, 1000 + 1000 + 11000 = 13000. The window
  // arrives at 12,000 instead, because it takes the VAT out of the inclusive line, so a test can
  // tell recomputed totals from ones copied off the record.
  ftest::appendRow(t.head, {{"KVTAX01", "1000-00001"},
                            {"KVTAX02", "2024.03.05"},
                            {"KVTAX03", "        15"},
                            {"KVTAX04", "123-45-67891"},
                            {"KVTAX05", "좋은상사"},
                            {"KVTAX21", "영수"},
                            {"KVTAX22", "C"},
                            {"KVTAX29", "연동완료"},
                            {"KVTAX13", "13000"},
                            {"KVTAX14", "1300"},
                            {"KVTAX15", "14300"}});
  // The amount goes in both as KVTAXB06 and as KVTAXB08 with a quantity of 1, so each line agrees
  // with itself when it is multiplied out again.
  auto line = [&](const char* key, const char* name, const char* amount, const char* inclusive, const char* vat) {
    ftest::appendRow(t.lines, {{"KVTAXB01", "1000-00001"},
                               {"KVTAXB02", key},
                               {"KVTAXB03", "2024.03.05"},
                               {"KVTAXB04", name},
                               {"KVTAXB06", amount},
                               {"KVTAXB07", "1"},
                               {"KVTAXB08", amount},
                               {"KVTAXB09", inclusive},
                               {"KVTAXB10", vat}});
  };
  line("1", "첫째", "1000", "N", "100");
  line("3", "셋째", "1000", "N", "100");
  line("5", "다섯째", "11000", "Y", "500");
}

// The stored document open in the window to be changed.
void openStored(TFormKVTaxItem& w, taxtest::TaxTables& t, const TSGSet& settings) {
  // Writes the document, then puts the head table on it, since the window is given no number and
  // change mode loads the table's current record. Mode, tables and settings are handed over before
  // show(), and the callers read the loaded rows and totals as soon as it returns. Call it once
  // per set of tables: a second call would append the same document again.
  storeDocument(t);
  t.head.table().goTop();
  w.Mode = TaxDocumentWriter::Mode::Change;
  w.HeadTable = &t.head;
  w.LineTable = &t.lines;
  w.Settings = settings;
  w.show();
}

}  // namespace

TEST(TaxItemWindow, ChangeModeLoadsWithoutGapsAndRecomputesInclusiveVat) {
  taxtest::TaxTables t;
  storeDocument(t);
  t.head.table().goTop();
  TFormKVTaxItem w;
  w.Mode = TaxDocumentWriter::Mode::Change;
  w.HeadTable = &t.head;
  w.LineTable = &t.lines;
  w.Settings = vatSettings("Y");
  w.show();
  EXPECT_EQ(w.windowTitle(), " 거래내역");
  QTableWidget* g = w.GridLines;
  EXPECT_EQ(g->item(0, TFormKVTaxItem::ColName)->text(), "첫째");
  EXPECT_EQ(g->item(1, TFormKVTaxItem::ColName)->text(), "셋째");
  EXPECT_EQ(g->item(2, TFormKVTaxItem::ColName)->text(), "다섯째");
  // The three stored lines fill grid rows 0 to 2, so row 3 must be blank although the keys run up
  // to 5.
  EXPECT_EQ(g->item(3, TFormKVTaxItem::ColName)->text(), "");
  EXPECT_EQ(g->item(2, TFormKVTaxItem::ColVat)->text(), "1,000");  // not the 500 typed by hand
  EXPECT_EQ(g->item(2, TFormKVTaxItem::ColInclusive)->checkState(), Qt::Checked);
  // 1000 + 1000 + 10000 gives 12,000, and 100 + 100 + 1000 gives 1,200.
  EXPECT_EQ(w.edit("KVTAX13")->text().trimmed(), "12,000");
  EXPECT_EQ(w.edit("KVTAX14")->text().trimmed(), "1,200");
  EXPECT_EQ(w.StaticTextKVTax03->text(), "관리번호");
  EXPECT_EQ(w.edit("KVTAX03")->text(), "15");
  // SGS_ChangeNo "Y": the number cannot be typed over.
  TxEdit* number = w.edit("KVTAX01");
  EXPECT_TRUE(number->isReadOnly());
  EXPECT_EQ(number->color(), QColor(235, 235, 235));
  QTest::keyClicks(number, "9");
  EXPECT_EQ(number->text(), "1000-00001");
  // Esc writes nothing.
  const QByteArray head = ftest::readFile(xServerPath() + "/KVTAX.DBF");
  // Both files are read after loading, so the comparison below covers just what Esc does.
  const QByteArray lines = ftest::readFile(xServerPath() + "/KVTAXB.DBF");
  QTest::keyClick(&w, Qt::Key_Escape);
  EXPECT_EQ(w.result(), QDialog::Rejected);
  EXPECT_EQ(ftest::readFile(xServerPath() + "/KVTAX.DBF"), head);
  EXPECT_EQ(ftest::readFile(xServerPath() + "/KVTAXB.DBF"), lines);
}

// The totals on screen follow every change of a row at once, by the rule
// the save stores them with: what the clerk reads is what F12 writes.
TEST(TaxItemWindow, TheTotalsFollowEveryChangeOfARowAndAreWhatIsSaved) {
  taxtest::TaxTables t;
  TFormKVTaxItem w;
  openStored(w, t, vatSettings());
  auto totals = [&w] {
    return QStringList{w.edit("KVTAX13")->text().trimmed(), w.edit("KVTAX14")->text().trimmed(),
                       w.edit("KVTAX15")->text().trimmed()};
  };
  EXPECT_EQ(totals(), (QStringList{"12,000", "1,200", "13,200"}));
  // The steps run in order on one window, so each expected total builds on the step before.
  // Clearing row 2 takes away 1000 and 100; the typed VAT of 90 turns 1,200 into 1,190; blanking
  // row 1, where a single space counts as no name, then takes away 1000 and that 90, leaving
  // 11,000 and 1,100.
  const struct {
    int row;
    TFormKVTaxItem::Column column;
    const char* text;
    QStringList shown;
  } steps[] = {
      // Row 2's item cleared: the row is not stored, so it counts no more.
      {2, TFormKVTaxItem::ColName, "", {"11,000", "1,100", "12,100"}},
      // Typed again, it counts again.
      {2, TFormKVTaxItem::ColName, "셋째", {"12,000", "1,200", "13,200"}},
      // A VAT typed by hand.
      {1, TFormKVTaxItem::ColVat, "90", {"12,000", "1,190", "13,190"}},
      {1, TFormKVTaxItem::ColName, " ", {"11,000", "1,100", "12,100"}},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(std::string(s.text) + " in row " + std::to_string(s.row));
    w.setCellText(s.row, s.column, QString::fromUtf8(s.text));
    EXPECT_EQ(totals(), s.shown);
  }
  QTest::keyClick(&w, Qt::Key_F12);
  ASSERT_EQ(w.result(), QDialog::Accepted);
  // seek looks a value up in the active order, so the number order has to be set first. The record
  // holds the last step's totals, without the thousands separators.
  t.head.setOrderByName("KVTAX01");
  ASSERT_TRUE(t.head.seek("1000-00001"));
  EXPECT_EQ(t.head.fieldText("KVTAX13").trimmed(), "11000");
  EXPECT_EQ(t.head.fieldText("KVTAX14").trimmed(), "1100");
  EXPECT_EQ(t.head.fieldText("KVTAX15").trimmed(), "12100");
}

TEST(TaxItemWindow, SaveOfAChangedDocumentMakesTheKeysDense) {
  taxtest::TaxTables t;
  TFormKVTaxItem w;
  openStored(w, t, vatSettings());
  // setCellText counts rows from 1 while GridLines->item counts from 0, so row 4 here is item row
  // 3 below. The loaded lines occupy rows 1 to 3.
  w.setCellText(4, TFormKVTaxItem::ColName, "넷째");
  w.setCellText(4, TFormKVTaxItem::ColPrice, "2000");
  w.setCellText(4, TFormKVTaxItem::ColQuantity, "3");
  EXPECT_EQ(w.GridLines->item(3, TFormKVTaxItem::ColAmount)->text(), "6,000");
  EXPECT_EQ(w.GridLines->item(3, TFormKVTaxItem::ColVat)->text(), "600");
  EXPECT_EQ(w.GridLines->item(3, TFormKVTaxItem::ColDate)->text(), "2024.03.05");  // the issue date
  QTest::keyClick(&w, Qt::Key_F12);
  ASSERT_EQ(w.result(), QDialog::Accepted);
  QStringList keys;
  // Every possible key is tried, not just 1 to 4, so a line left behind under the old key 5 would
  // turn up as an extra entry.
  for (int k = 1; k <= kTaxLines; ++k)
    if (xSeekTaxLine(t.lines, "1000-00001", xTaxLineKey(k)))
      keys << t.lines.fieldText("KVTAXB02") + ":" + t.lines.fieldText("KVTAXB04");
  EXPECT_EQ(keys, QStringList({"1:첫째", "2:셋째", "3:다섯째", "4:넷째"}));
  t.head.setOrderByName("KVTAX01");
  ASSERT_TRUE(t.head.seek("1000-00001"));
  // The new line adds 2000 x 3 = 6000 and a VAT of 600 to the 12000 and 1200 of the loaded lines.
  EXPECT_EQ(t.head.fieldText("KVTAX13").trimmed(), "18000");
  EXPECT_EQ(t.head.fieldText("KVTAX14").trimmed(), "1800");
  EXPECT_EQ(t.head.fieldText("KVTAX22"), "C");
}

TEST(TaxItemWindow, PartnerButtonFollowsTheHandedSearch) {
  taxtest::TaxTables t;
  {
    // No SeekPartner is set on this first window, which is what leaves the button disabled. With
    // no document stored yet, the number proposed is 1000-00001.
    TFormKVTaxItem w;
    w.HeadTable = &t.head;
    w.LineTable = &t.lines;
    w.show();
    EXPECT_FALSE(w.SpeedButtonGet2Pri->isEnabled());
    EXPECT_EQ(w.edit("KVTAX01")->text(), "1000-00001");
    EXPECT_EQ(w.StaticTextKVTax03->text(), "업체번호");
    w.reject();
  }
  TFormKVTaxItem w;
  w.HeadTable = &t.head;
  w.LineTable = &t.lines;
  w.SeekPartner = [](TPartnerTexts& out) {
    // The texts are assigned by position, so their order must match the one TPartnerTexts holds
    // them in. The partner number comes padded to ten characters and has to appear as plain 16.
    out = {"        16", "987-65-43210", "987-65-43211", "이영희",        "가나상사", "서울시 중구", "1층",
           "도소매",     "식품",         "담당",         "010-1234-5678", "a@b.kr",   "사업",        "987-65-43210"};
    return true;
  };
  w.show();
  ASSERT_TRUE(w.SpeedButtonGet2Pri->isEnabled());
  w.SpeedButtonGet2Pri->click();
  EXPECT_EQ(w.StaticTextKVTax03->text(), "관리번호");
  const std::pair<const char*, const char*> want[] = {
      {"KVTAX03", "16"},       {"KVTAX04", "987-65-43210"}, {"KVTAX34", "987-65-43211"},  {"KVTAX06", "이영희"},
      {"KVTAX05", "가나상사"}, {"KVTAX07", "서울시 중구"},  {"KVTAX08", "1층"},           {"KVTAX09", "도소매"},
      {"KVTAX10", "식품"},     {"KVTAX24", "담당"},         {"KVTAX25", "010-1234-5678"}, {"KVTAX26", "a@b.kr"},
  };
  for (const auto& [f, v] : want) EXPECT_EQ(w.edit(f)->text(), QString::fromUtf8(v)) << f;
  w.reject();
}

TEST(TaxItemWindow, ALockHeldElsewhereKeepsTheWindowOpen) {
  taxtest::TaxTables t;
  ftest::RecordingMessages messages;
  TFormKVTaxItem w;
  w.HeadTable = &t.head;
  w.LineTable = &t.lines;
  w.Settings = vatSettings();
  w.show();
  w.setCellText(1, TFormKVTaxItem::ColName, "가");
  // Shortens the wait for the lock, so the refused save gives up quickly.
  t.head.table().setLockTimeoutMs(200);
  {
    // The lock lasts until the end of this block. The first F12 falls inside it and must fail with
    // one message; the second comes after it and must save the same typed rows.
    ftest::TableHolder holder(xServerPath() + "/KVTAX.DBF", true);
    QTest::keyClick(&w, Qt::Key_F12);
  }
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(messages.messages.size(), 1);
  EXPECT_EQ(w.GridLines->item(0, TFormKVTaxItem::ColName)->text(), "가");
  // An empty head table shows that the refused save left no head record behind.
  t.head.table().goTop();
  EXPECT_TRUE(t.head.table().eof());
  QTest::keyClick(&w, Qt::Key_F12);
  EXPECT_EQ(w.result(), QDialog::Accepted);
}

TEST(TaxItemWindow, ScreenshotOfTwentyLines) {
  taxtest::TaxTables t;
  TFormKVTaxItem w;
  w.HeadTable = &t.head;
  w.LineTable = &t.lines;
  w.Settings = vatSettings();
  w.resize(1000, 760);
  w.show();
  // One line of 2,140,000,000 is just under the signed 32-bit limit of 2,147,483,647, so the sum
  // of twenty, 42,800,000,000, needs a wider type. The VAT of 4,280,000,000 brings the total to
  // 47,080,000,000.
  for (int r = 1; r <= kTaxLines; ++r) {
    w.setCellText(r, TFormKVTaxItem::ColName, QStringLiteral("품목 %1").arg(r));
    w.setCellText(r, TFormKVTaxItem::ColQuantity, "1");
    w.setCellText(r, TFormKVTaxItem::ColPrice, "2140000000");
  }
  EXPECT_EQ(w.edit("KVTAX13")->text().trimmed(), "42,800,000,000");
  EXPECT_EQ(w.edit("KVTAX15")->text().trimmed(), "47,080,000,000");
  // Lets pending paint events run before the window is grabbed.
  QTest::qWait(20);
  EXPECT_TRUE(w.grab().save(QString::fromStdString(odtest::artefactDir()) + "/kvtaxitem-20-lines.png"));
  w.reject();
}
