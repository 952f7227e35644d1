/*
 * Prints tax invoices by joining two things built apart: one fixed layout of boxes, words and
 * named labels, and a map from label name to text for each header row. Preview gets the maps from
 * CollectPages, which walks the header table, empties the working state for each row and lets
 * FillQuickPage load the lines and write the texts. Layout and maps meet only in the label names,
 * so a label renamed on one side alone loses its text. Refused documents leave no map; their
 * numbers gather in m_passed for the closing message. TakeJob comes first, since the line reader
 * is built from Settings.
 */
#include "forms/uKVPrt3SQuick.h"

#include <QPainter>
#include <QRegularExpression>

#include "platform/xbase/Table.h"
#include "forms/TaxFormCells.h"
#include "forms/TaxFormPrinter.h"
#include "forms/uKVPrt3S.h"
#include "receivers/xTaxReceivers.h"
#include "reports/cards/uDQStatement.h"
#include "reports/uDQPrtFrame.h"
#include "tables/uLibKV.h"
#include "text/xText.h"
#include "text/xYesNo.h"
#include "widgets/xMessage.h"

namespace {

const QColor kNavy(0, 0, 128);

// An amount through its mask, without the mask's leading blanks (the
// labels align it); a mask too short keeps every digit.
QString kvPrt3SQuickAmount(qint64 value, const char* mask) { return xTrim(xDQMask(value, QString::fromLatin1(mask))); }

// Numbers the row and cell labels: 3 gives "03", 10 gives "10". The layout and FillQuickPage both
// build their names with it, so the two must keep the same width.
QString two(int r) { return xPadLeft(QString::number(r), 2, QLatin1Char('0')); }

// One party block (supplier at x 17, buyer at x 327): the narrow column
// with its words, four rows of label cells. `dx` moves the supplier's
// geometry onto the buyer's.
void partyBlock(TA4Form& f, double dx, const QStringList& sideWords) {
  // `narrow` is a finished x position, not an offset, so `dx` is not added to it again: 36 for the
  // supplier (dx 0), 345 for the buyer (dx 310).
  const double x1 = 17 + dx, x2 = 327 + dx, narrow = dx > 0 ? 345 : 36;
  f.RoundBox(x1, 67, x2, 201);
  f.Rule(narrow, 67, narrow, 201);
  // The side words share the block's height of 134 (67 to 201) evenly: three words get about 44.7
  // each, five get 26.8.
  const double step = 134.0 / sideWords.size();
  for (int i = 0; i < sideWords.size(); ++i)
    f.CenteredText(x1, 67 + step * i, narrow, 67 + step * (i + 1), sideWords[i]);
  for (double y : {100.0, 128.0, 162.0}) f.Rule(narrow, y, x2, y);
  const double cell = 72 + dx;  // label cells narrow..cell
  f.Rule(cell, 67, cell, 201);
  // Writes a label in two halves, one above the other, in the cell from `narrow` to `cell`. For y
  // 67 to 100 the halves meet at 83.5.
  auto pair = [&](double y1, double y2, const QString& a, const QString& b) {
    const double mid = (y1 + y2) / 2;
    f.CenteredText(narrow, y1, cell, mid, a);
    f.CenteredText(narrow, mid, cell, y2, b);
  };
  pair(67, 100, QStringLiteral("등   록"), QStringLiteral("번   호"));
  pair(100, 128, QStringLiteral("상   호"), QStringLiteral("(법인명)"));
  pair(128, 162, QStringLiteral("사업장"), QStringLiteral("주   소"));
  f.CenteredText(narrow, 162, cell, 201, QStringLiteral("업   태"));
  // The second cells of rows 1, 2 and 4.
  auto inner = [&](double y1, double y2, double cx1, double cx2, const QString& a, const QString& b) {
    // The x values are given in the supplier's geometry and moved here, so a caller must not add
    // `dx` itself: 212 becomes 522 in the buyer's block.
    f.Rule(cx1 + dx, y1, cx1 + dx, y2);
    f.Rule(cx2 + dx, y1, cx2 + dx, y2);
    const double mid = (y1 + y2) / 2;
    f.CenteredText(cx1 + dx, y1, cx2 + dx, mid, a);
    f.CenteredText(cx1 + dx, mid, cx2 + dx, y2, b);
  };
  inner(67, 100, 212, 246, QStringLiteral("종사"), QStringLiteral("업장"));
  inner(100, 128, 212, 238, QStringLiteral("성"), QStringLiteral("명"));
  inner(162, 201, 196, 214, QStringLiteral("종"), QStringLiteral("목"));
}

// The upper copy; `lower` gives the supplier's words (the ink is set by the caller).
QVector<TA4Item> copyItems(bool lower) {
  TA4Form f;
  f.Ink = kNavy;
  // Top line.
  f.Text(17, 9, QStringLiteral("( 별지 제11호 서식)")).family = QStringLiteral("굴림체");
  f.Text(587, 9, lower ? QStringLiteral("( 적색 )") : QStringLiteral("( 청색 )")).family = QStringLiteral("굴림체");
  // Title box.
  f.RoundBox(17, 24, 524, 67);
  // The reference is used up before the next item is added to the form. Keep it so, as adding an
  // item may move the ones already held.
  TA4Item& title = f.Text(67, 28, QStringLiteral("세금계산서"));
  title.family = QStringLiteral("돋움체");
  title.pixels = 32;
  title.bold = true;
  auto copyWord = [&](double x, double y, const QString& t) -> TA4Item& {
    TA4Item& i = f.Text(x, y, t);
    i.family = QStringLiteral("돋움체");
    i.pixels = 15;
    return i;
  };
  copyWord(236, 35, QStringLiteral("("));
  copyWord(252, 27, lower ? QStringLiteral("공  급  자") : QStringLiteral("공급받는자"));
  copyWord(252, 46, QStringLiteral("보  관  용"));
  copyWord(352, 35, QStringLiteral(")"));
  f.Rule(466, 24, 466, 67);
  f.Text(476, 29, QStringLiteral("페  이  지"));
  f.Text(476, 50, QStringLiteral("일련번호"));
  f.Box(524, 24, 638, 45);
  f.Box(524, 45, 638, 67);
  f.Label(QStringLiteral("QRLabelPage"), 560, 27);
  f.Label(QStringLiteral("QRLabelDoc01"), 548, 47);

  // Party blocks.
  partyBlock(f, 0, {QStringLiteral("공"), QStringLiteral("급"), QStringLiteral("자")});
  partyBlock(
      f, 310,
      {QStringLiteral("공"), QStringLiteral("급"), QStringLiteral("받"), QStringLiteral("는"), QStringLiteral("자")});
  // The parties' data labels: supplier, then buyer (the numbers larger).
  const struct {
    // Must equal the key FillQuickPage writes, letter case included: "QRLabelDOC34" has capitals
    // where "QRLabelDoc12" has none, and string keys tell the two spellings apart.
    const char* name;
    double x, y;
  } parties[] = {{"QRLabelFrNo", 83, 73},      {"QRLabelFrNoJong", 249, 75}, {"QRLabelFrComp", 75, 108},
                 {"QRLabelFrName", 242, 108},  {"QRLabelFrAddr1", 75, 135},  {"QRLabelFrAddr2", 75, 149},
                 {"QRLabelFrUp1", 74, 169},    {"QRLabelFrUp2", 74, 183},    {"QRLabelFrJong1", 218, 169},
                 {"QRLabelFrJong2", 218, 183}, {"QRLabelDoc12", 393, 73},    {"QRLabelDOC34", 558, 75},
                 {"QRLabelDoc03", 385, 108},   {"QRLabelDoc04", 551, 108},   {"QRLabelDoc05", 385, 135},
                 {"QRLabelDoc06", 385, 149},   {"QRLabelDoc071", 384, 169},  {"QRLabelDoc072", 384, 183},
                 {"QRLabelDoc091", 528, 169},  {"QRLabelDoc092", 528, 183}};
  for (const auto& l : parties) {
    TA4Item& label = f.Label(QString::fromLatin1(l.name), l.x, l.y);
    if (label.name == QLatin1String("QRLabelFrNo") || label.name == QLatin1String("QRLabelDoc12")) label.pixels = 15;
  }

  // Amount row: three bands of 20.
  f.RoundBox(17, 201, 638, 261);
  for (double y : {221.0, 241.0}) f.Rule(17, y, 459, y);
  for (double x : {118.0, 315.0, 459.0}) f.Rule(x, 201, x, 261);
  f.Rule(459, 221, 638, 221);
  f.CenteredText(17, 201, 118, 221, QStringLiteral("작성일자"));
  f.CenteredText(118, 201, 315, 221, QStringLiteral("공      급      가      액"));
  f.CenteredText(315, 201, 459, 221, QStringLiteral("세            액"));
  f.CenteredText(459, 201, 638, 221, QStringLiteral("비           고"));
  f.CenteredText(17, 221, 52, 241, QStringLiteral("년"));
  f.CenteredText(52, 221, 85, 241, QStringLiteral("월"));
  f.CenteredText(85, 221, 118, 241, QStringLiteral("일"));
  for (double x : {52.0, 85.0}) f.Rule(x, 221, x, 261);
  f.Rule(155, 221, 155, 261);
  f.CenteredText(118, 221, 155, 241, QStringLiteral("공란수"));
  // Ten cells of 16 run from x 155 to 315, from the thousand millions down to the ones; the tax
  // row below has nine, from 315 to 459. Both end exactly on the vertical rules drawn above.
  const QStringList supplyPlaces = {"십", "억", "천", "백", "십", "만", "천", "백", "십", "일"};
  for (int k = 0; k < 10; ++k) {
    const double x = 155 + 16 * k;
    if (k > 0) f.Rule(x, 221, x, 261);
    f.CenteredText(x, 221, x + 16, 241, supplyPlaces[k]);
  }
  const QStringList taxPlaces = {"억", "천", "백", "십", "만", "천", "백", "십", "일"};
  for (int k = 0; k < 9; ++k) {
    const double x = 315 + 16 * k;
    if (k > 0) f.Rule(x, 221, x, 261);
    f.CenteredText(x, 221, x + 16, 241, taxPlaces[k]);
  }
  f.Label(QStringLiteral("QRLabelTax02Y"), 22, 245);
  f.Label(QStringLiteral("QRLabelTax02M"), 62, 245);
  f.Label(QStringLiteral("QRLabelTax02D"), 93, 245);
  f.CenteredLabel(QStringLiteral("QRLabelCntGong"), 118, 241, 37, 20);
  // Cell labels count from the left, so 01 is the highest place and 10 the ones. Label 10 starts
  // at x 299.
  for (int k = 1; k <= 10; ++k)
    f.CenteredLabel(QStringLiteral("QRLabelGong") + two(k), 155 + 16 * (k - 1), 241, 16, 20).pixels = 11;
  // The tax has no label 01. Starting at 02 gives equal numbers to equal places: 02 is the hundred
  // millions in both rows, here at x 315.
  for (int k = 2; k <= 10; ++k)
    f.CenteredLabel(QStringLiteral("QRLabelSaes") + two(k), 315 + 16 * (k - 2), 241, 16, 20).pixels = 11;

  // Item header and rows.
  f.RoundBox(17, 261, 638, 405);
  f.Rule(17, 281, 638, 281);
  // Eight edges for seven columns: column c lies between cols[c] and cols[c + 1]. The first and
  // last edges are the box's own sides, so the loop rules only the inner ones.
  const double cols[] = {17, 56, 267, 341, 400, 480, 558, 638};
  const char* heads[] = {"월   일", "품                       목", "단   위", "수   량", "단   가", "공급가액",
                         "세  액"};
  for (int c = 0; c < 7; ++c) {
    if (c > 0) f.Rule(cols[c], 261, cols[c], 405);
    f.CenteredText(cols[c], 261, cols[c + 1], 281, QString::fromUtf8(heads[c]));
  }
  // Splits the first column below its heading into month (17 to 36) and day (36 to 56).
  f.Rule(36, 281, 36, 405);
  for (int r = 1; r <= 4; ++r) {
    // Four rows of 31 fill the box from 281 to 405 exactly, so a fifth row would need a new box
    // height. The labels start 7 below the row's top: row 4 begins at 374 and its texts at 381.
    if (r > 1) f.Rule(17, 281 + 31 * (r - 1), 638, 281 + 31 * (r - 1));
    const double y = 288 + 31 * (r - 1);
    f.Label(QStringLiteral("QRLabelMon") + two(r), 21, y);
    f.Label(QStringLiteral("QRLabelDay") + two(r), 41, y);
    f.Label(QStringLiteral("QRLabelPum") + two(r), 61, y).pixels = 13;
    f.Label(QStringLiteral("QRLabelUnt") + two(r), 272, y);
    // Amounts line up on the right of their columns.
    f.RightLabel(QStringLiteral("QRLabelEas") + two(r), 345, y, 396);
    f.RightLabel(QStringLiteral("QRLabelDan") + two(r), 404, y, 476);
    f.RightLabel(QStringLiteral("QRLabelGon") + two(r), 482, y, 554);
    f.RightLabel(QStringLiteral("QRLabelSae") + two(r), 560, y, 634);
  }

  // Totals.
  f.RoundBox(17, 405, 638, 456);
  f.Rule(17, 425, 517, 425);
  const char* sums[] = {"합 계 금 액", "현       금", "수       표", "어       음", "외상미수금"};
  for (int c = 0; c < 5; ++c) {
    const double x = 17 + 100 * c;
    // The right edges fall at 117, 217 and so on to 517, where the horizontal rule ends. Only the
    // first of these five cells gets a label; the others stay empty on the print.
    f.Rule(x + 100, 405, x + 100, 456);
    f.CenteredText(x, 405, x + 100, 425, QString::fromUtf8(sums[c]));
  }
  // These two texts enclose the label QRLabelTax21 at x 575, which takes the header's issue word,
  // so the three read as one sentence.
  f.Text(524, 421, QStringLiteral("이 금액을"));
  f.Text(603, 421, QStringLiteral("함"));
  f.RightLabel(QStringLiteral("QRLabelSumTotal"), 21, 432, 113).pixels = 13;
  f.Label(QStringLiteral("QRLabelTax21"), 575, 421);
  f.Label(QStringLiteral("QRLabelSLine"), 17, 461);
  return f.Items;
}

// Builds the page from two sets of items: the upper copy keeps its label names, the lower one is
// moved down by CopyOffset and renamed. Without the renaming both copies would answer to the same
// key.
TA4Form buildLayout() {
  TA4Form form;
  form.AddCopy(copyItems(false), 0, kNavy, nullptr);
  form.AddCopy(copyItems(true), TFormKVPrt3SQuick::CopyOffset, Qt::red,
               [](const QString& name) { return QStringLiteral("QRLabel_") + name.mid(7); });
  return form;
}

// Cuts the seven letters of "QRLabel" and puts "QRLabel_" in their place: "QRLabelPage" becomes
// "QRLabel_Page". It must give the same result as the renaming in buildLayout, or the lower copy
// finds no texts. Names with another prefix would lose their first seven letters.
QString lowerName(const QString& name) { return QStringLiteral("QRLabel_") + name.mid(7); }

}  // namespace

// Takes over the job's fields only. Head and Lines are held as plain pointers, so the data sets
// must outlive the run. The line reader is not touched here; it picks up the new Settings when the
// next row is loaded.
void TFormKVPrt3SQuick::TakeJob(const TTaxQuickJob& job) {
  Owner = job.Owner;
  Mode = job.Mode;
  Head = job.Head;
  Lines = job.Lines;
  Selection = job.Selection;
  Pages = job.Pages;
  Settings = job.Settings;
}

// Starts a row with a new line reader, so that no lines of the document before can remain. Four
// blank slots are put in place because FillQuickPage reads four without asking for the size.
void TFormKVPrt3SQuick::ClearQuickLines() {
  m_doc = TaxDocLines(Settings);
  m_slots.assign(4, TTaxLine());
  m_supply = m_tax = 0;
}

// Reads the lines and checks their count before it touches slots or sums. After false these still
// hold what they held before the call, which in a run is the empty state from ClearQuickLines.
bool TFormKVPrt3SQuick::LoadQuickLines(const QString& number) {
  m_doc = TaxDocLines(Settings);
  m_doc.ReadDetail(*Lines, number);
  // Four rows, no more: totals of the first four would understate the invoice.
  if (m_doc.Count() > 4) return false;
  m_slots = m_doc.InvoiceRows(4);
  m_supply = m_doc.SupplyTotal();
  m_tax = m_doc.VatTotal();
  return true;
}

// Has no refusal, unlike LoadQuickLines, because the whole document becomes one row. The sums are
// read back from the line reader rather than taken from the arguments, so both ways of loading
// feed the page from the same source.
void TFormKVPrt3SQuick::LoadQuickSummary(const QString& number, const QString& issueDate, qint64 supply, qint64 vat) {
  m_doc = TaxDocLines(Settings);
  m_doc.ReadSummary(*Lines, number, issueDate, supply, vat);
  m_slots = m_doc.InvoiceRows(4);
  m_supply = m_doc.SupplyTotal();
  m_tax = m_doc.VatTotal();
}

// Writes a text under the upper and the lower name. Texts entered past this method would appear in
// one copy only.
void TFormKVPrt3SQuick::setBoth(TA4Values& page, const QString& name, const QString& value) const {
  page.insert(name, value);
  page.insert(lowerName(name), value);
}

// Loads the lines first and writes labels only once the document is accepted, which is why a
// refused one leaves the page empty. It reads the header row the table stands on and does not move
// it.
bool TFormKVPrt3SQuick::FillQuickPage(TA4Values& page) {
  page.clear();
  const TTaxPrintHead h = xReadTaxPrintHead(*Head);
  auto set = [&](const char* name, const QString& value) { setBoth(page, QString::fromLatin1(name), value); };
  auto setting = [&](const char* key) { return Settings.value(QString::fromLatin1(key)); };
  auto on = [&](const char* key) { return xYes(setting(key)); };

  if (on("SGS_DETOK")) {
    if (!LoadQuickLines(h.Number)) {
      const QString number = xTrim(h.Number);
      // A number met twice in a run is noted once, so the message does not repeat it.
      if (!m_passed.contains(number)) m_passed << number;
      return false;
    }
  } else {
    LoadQuickSummary(h.Number, h.Date, h.Supply, h.Vat);
  }

  set("QRLabelPage", QString());
  set("QRLabelDoc01", on("SGS_SEQOK") ? QString() : xTrim(h.Number));
  set("QRLabelFrNo", TDQStatement::SpacedRegNo(setting("SGS_FRNO")));
  set("QRLabelDoc12", TDQStatement::SpacedRegNo(h.BizNo));
  set("QRLabelFrNoJong", xTrim(setting("SGS_FRNOJONG")));
  // The sub-workplace number as entered; its empty mask ("  -  -") shows nothing.
  const QString workplace = xDQTrim(*Head, "KVTAX34");
  set("QRLabelDOC34", workplace.contains(QRegularExpression("[0-9A-Za-z]")) ? workplace : QString());
  set("QRLabelFrComp", xTrim(setting("SGS_FRCOMP")));
  set("QRLabelFrName", xTrim(setting("SGS_FRNAME")));
  set("QRLabelDoc03", xTrim(h.Company));
  set("QRLabelDoc04", xTrim(h.Representative));
  set("QRLabelFrAddr1", xTrim(setting("SGS_FRADDR1")));
  set("QRLabelFrAddr2", xTrim(setting("SGS_FRADDR2")));
  set("QRLabelDoc05", xTrim(h.Address1));
  set("QRLabelDoc06", xTrim(h.Address2));
  const struct {
    QString text;
    const char* first;
    const char* second;
  } splits[] = {{setting("SGS_FRUP"), "QRLabelFrUp1", "QRLabelFrUp2"},
                {setting("SGS_FRJONG"), "QRLabelFrJong1", "QRLabelFrJong2"},
                {h.BizType, "QRLabelDoc071", "QRLabelDoc072"},
                {h.BizItem, "QRLabelDoc091", "QRLabelDoc092"}};
  for (const auto& s : splits) {
    // The first label takes what fits a width of 20, the second the whole remainder, which is not
    // cut again however long it is.
    const xSplitResult split = xSplitWidth(xTrim(s.text), 1, 20);
    set(s.first, xTrim(split.part));
    set(s.second, xTrim(split.rest));
  }
  set("QRLabelTax02Y", h.Date.left(4));
  set("QRLabelTax02M", h.Date.mid(5, 2));
  set("QRLabelTax02D", h.Date.mid(8, 2));

  // Amount cells; a sum with more digits than its cells fills none of them.
  const bool cells = !m_doc.HideZeroTotals();
  const TDigitCells supply = xDigitCells(m_supply, 10);
  // The tax cells are read from index 0 for label 02, so label 10 takes index 8. The supply cells
  // run from index 0 for label 01 to index 9 for label 10.
  const TDigitCells tax = xDigitCells(m_tax, 10, 2);
  set("QRLabelCntGong", cells ? supply.BlankCount : QString());
  for (int k = 1; k <= 10; ++k)
    setBoth(page, QStringLiteral("QRLabelGong") + two(k), cells ? supply.Cells.value(k - 1) : QString());
  for (int k = 2; k <= 10; ++k)
    setBoth(page, QStringLiteral("QRLabelSaes") + two(k),
            cells && m_doc.VatShown() ? tax.Cells.value(k - 2) : QString());

  // Item rows.
  for (int r = 1; r <= 4; ++r) {
    // Indexed without a check: InvoiceRows(4) has to deliver four rows even for a document with
    // fewer lines.
    const TTaxLine& row = m_slots[size_t(r - 1)];
    auto put = [&](const char* family, const QString& value) {
      setBoth(page, QString::fromLatin1(family) + two(r), value);
    };
    // All eight cells of the row are emptied first, so the early exits below still leave a
    // complete set of labels.
    for (const char* family : {"QRLabelMon", "QRLabelDay", "QRLabelPum", "QRLabelUnt", "QRLabelEas", "QRLabelDan",
                               "QRLabelGon", "QRLabelSae"})
      put(family, QString());
    // A marker row carries just its text, in the item column, with no date and no amounts.
    if (row.Marker) {
      put("QRLabelPum", row.Item);
      continue;
    }
    put("QRLabelMon", row.Month);
    put("QRLabelDay", row.Day);
    // Comes after month and day on purpose: a blank row still shows whatever date it carries.
    if (row.Blank()) continue;
    QString item = xTrim(row.Item);
    if (on("SGS_DANOK") && !xIsBlank(row.Spec)) item += QStringLiteral(" ") + xTrim(row.Spec);
    put("QRLabelPum", item);
    put("QRLabelUnt", xTrim(row.Unit));
    // This switch drops quantity and unit price together; otherwise each of the two is tested for
    // itself.
    if (!m_doc.NoUnitPrices()) {
      if (m_doc.ShowQuantityOrPrice(row, row.Quantity)) put("QRLabelEas", kvPrt3SQuickAmount(row.Quantity, "999,999"));
      if (m_doc.ShowQuantityOrPrice(row, row.Price)) put("QRLabelDan", kvPrt3SQuickAmount(row.Price, "999,999,999"));
    }
    // The tax depends on two tests: a row whose amounts are hidden shows no tax either, whatever
    // ShowVat says.
    if (m_doc.ShowAmounts(row)) {
      put("QRLabelGon", kvPrt3SQuickAmount(row.Supply, "9,999,999,999"));
      if (m_doc.ShowVat(row)) put("QRLabelSae", kvPrt3SQuickAmount(row.Vat, "999,999,999"));
    }
  }

  set("QRLabelSumTotal", cells ? kvPrt3SQuickAmount(TotalSum(), "99,999,999,999") : QString());
  set("QRLabelTax21", xTrim(h.Issue));
  set("QRLabelSLine", on("SGS_SLINEOK") ? setting("SGS_SLINE") : QString());
  return true;
}

// Turns header rows into page maps, starting with an empty list of refused numbers. Without usable
// tables it gives one empty map, so the preview shows a blank form. With a selection the header
// table is left where the walk ended, not on the row it came from.
QVector<TA4Values> TFormKVPrt3SQuick::CollectPages() {
  m_passed.clear();
  QVector<TA4Values> pages;
  if (!Head || !Lines || !Head->active()) return {TA4Values()};
  xbase::Table& t = Head->table();
  if (Selection) t.goTop();
  // The counter counts rows, not finished pages: with Pages 3 and one refused document, two pages
  // come out.
  for (int counter = 0; counter < Pages && !t.eof(); ++counter) {
    ClearQuickLines();
    TA4Values page;
    if (FillQuickPage(page)) pages.push_back(page);
    // Without a selection only the current row is printed, whatever Pages says.
    if (!Selection) break;
    t.skip();
  }
  // Nothing to draw: one empty invoice, as the report shows for an empty table.
  if (pages.isEmpty() && m_passed.isEmpty()) pages.push_back(TA4Values());
  // The list is empty only if every row tried was refused; Preview then opens no window and goes
  // straight to the message.
  return pages;
}

// Built on the first call and shared by all forms from then on, as the geometry does not depend on
// settings or data.
const TA4Form& TFormKVPrt3SQuick::Layout() {
  static const TA4Form form = buildLayout();
  return form;
}

void TFormKVPrt3SQuick::PaintPage(QPainter& p, const TA4Values& page) { xPaintA4Form(p, Layout(), page); }

// The paint callback refers to the local `pages`, so it must not be kept beyond this call. It
// takes page numbers from 0. False also comes back when there was nothing to preview.
bool TFormKVPrt3SQuick::Preview() {
  const QVector<TA4Values> pages = CollectPages();
  bool printed = false;
  if (!pages.isEmpty())
    printed = xA4Preview(Owner, Caption(), Layout(), int(pages.size()),
                         [&](QPainter& p, int page) { PaintPage(p, pages[page]); });
  if (!m_passed.isEmpty()) xMessage(TKVPrt3S::PassedOverMessage(m_passed));
  return printed;
}

// Each job gets a form of its own, so no refused numbers or lines pass from one job to the next.
// The result of Preview is dropped here.
void RegisterTaxQuickLayout() {
  xRegisterTaxQuick(QStringLiteral("TFormKVPrt3SQuick"), [](const TTaxQuickJob& job) {
    TFormKVPrt3SQuick form;
    form.TakeJob(job);
    form.Preview();
  });
}
