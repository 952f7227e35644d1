/*
 * Prints courier waybills by bringing a source row, the settings and the chosen layout together.
 * Print reads the settings, picks the layout, loads a template where one is needed and hands the
 * report engine its callbacks: LoadRecord fills Record and decides whether the row is printed,
 * FillPage puts it on paper. FillPage either passes Record and Settings to a drawing routine or
 * fills the template with the values from WaybillTokens. These steps share Settings, Layout,
 * Template and Record, so a direct FillPage call needs them set first.
 */
#include "uRWPrt04.h"

#include <QApplication>

#include "SongRow.h"
#include "WaybillSteps.h"
#include "print/xDBReport.h"
#include "print/xPrtOn.h"
#include "tables/uLibKV.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "text/xMaskWide.h"
#include "text/xText.h"
#include "widgets/xMessage.h"

// ---- settings ------------------------------------------------------------------------------

TWaybillPrintSettings TWaybillPrintSettings::From(const WaybillSettings& w) {
  // Only the J values are trimmed here. Mark, Big1, Big2 and FrComp are trimmed when the tokens
  // are built, while FrAddr1 and FrAddr2 reach .FAD21 and .FAD22 as stored.
  TWaybillPrintSettings s;
  s.Corp = w.flag("SGS_SONGCORP");
  s.Bigo = w.flag("SGS_SONGBIGO");
  s.Addr = w.flag("SGS_SONGADDR");
  s.NoSu = w.flag("SGS_SONGNOSU");
  s.God1 = w.flag("SGS_SONGGod1");
  s.Goda = w.flag("SGS_SONGGoda");
  s.Date = w.flag("SGS_SONGDATE");
  s.Cost = w.flag("SGS_SONGCOST");
  s.Pays = w.flag("SGS_SONGPAYS");
  s.Code = w.flag("SGS_SONGCODE");
  s.CBig = w.flag("SGS_SONGCBIG");
  s.Bold = w.flag("SGS_SONGBOLD");
  s.JCodeOK = w.flag("SGS_SongJCodeOK");
  s.Mark = w.value("SGS_SONGMARK");
  s.Big1 = w.value("SGS_SONGBIG1");
  s.Big2 = w.value("SGS_SONGBIG2");
  s.Form = w.value("SGS_SONGFORM");
  s.FrComp = w.value("SGS_FRCOMP");
  s.FrAddr1 = w.value("SGS_FRADDR1");
  s.FrAddr2 = w.value("SGS_FRADDR2");
  s.FrPost = w.value("SGS_FRPOST");
  s.FrTel1 = w.value("SGS_FRTEL1");
  s.FrTel2 = w.value("SGS_FRTEL2");
  s.JCode = xTrim(w.value("SGS_SongJCode"));
  s.JName = xTrim(w.value("SGS_SongJName"));
  s.JGisa = xTrim(w.value("SGS_SongJGisa"));
  s.JTele = xTrim(w.value("SGS_SongJTele"));
  return s;
}

// ---- token table -------------------------------------------------------------------------------

QString xWaybillFeeMask(const QString& fee, const QString& mask) {
  // A waybill without a fee prints no fee (rather than a 0).
  if (xIsBlank(fee)) return QString();
  // Wider than the mask: every digit in groups of three, the text grows.
  return xFormatMaskWide(fee, mask);
}

namespace {

// Slices of a laid-out phone of 12 characters: 3 for the area, 4 for the exchange, 5 for the line,
// so abcdefghijkl gives abc, defg and hijkl. QString::mid returns whatever is there when the text
// is shorter.
QString part(const QString& laid, int from, int len) { return laid.mid(from, len); }
QString area(const QString& p) { return part(p, 0, 3); }
QString exch(const QString& p) { return part(p, 3, 4); }
QString line(const QString& p) { return part(p, 7, 5); }
QString hyphenJoined(const QString& p) { return area(p) + QLatin1Char('-') + exch(p) + QLatin1Char('-') + line(p); }
// Gives an empty string past the end, which lets the box loops run over a fixed count whatever the
// length of the value.
QString ch(const QString& p, int i) { return i < p.size() ? QString(p[i]) : QString(); }

// The space is added even when one part is blank, so it counts in the byte lengths tested for the
// address splits.
QString rwPrt04Joined(const QString& a, const QString& b) { return xTrim(a) + QLatin1Char(' ') + xTrim(b); }

// Head and rest of a text split at `width` bytes from `from` bytes on
// (shorter: the whole text as head).
xSplitResult splitFrom(const QString& text, int from, int width) {
  // `from` is a length threshold and not a start position; the split itself begins at the first
  // byte.
  if (xStrLength(text) < from) return {text, QString()};
  return xSplitWidth(text, 1, width);
}

}  // namespace

TFillList WaybillTokens(const aSongRecord& r, const TWaybillPrintSettings& s, const QString& code, const QDate& today) {
  TFillList t;
  t.reserve(137);
  const auto add = [&](const char* token, const QString& value) {
    t.append({QString::fromLatin1(token), value, QString()});
  };

  // Receiver telephones: phone A from KVSONG34, or from KVSONG35 when it is blank.
  const bool noFirst = xIsBlank(r.Text[13]);
  // When the first phone is blank the second moves up into `a` and `b` stays empty, so one number
  // does not fill both sets of boxes.
  QString a = FormatPhoneParts(noFirst ? r.Text[14] : r.Text[13]);
  QString b = noFirst ? QString() : FormatPhoneParts(r.Text[14]);
  const QString sa = FormatPhoneParts(s.FrTel1);
  const QString sb = FormatPhoneParts(s.FrTel2);

  // Telephone tokens by layout.
  QString tele1 = r.Text[13], tele2 = r.Text[14], fTele1, fTele2, t12 = exch(a), t13 = line(a);
  const auto spaced = [](const QString& p, const QString& gap1, const QString& gap2) {
    return area(p) + gap1 + exch(p) + gap2 + line(p);
  };
  // Layouts without a branch here keep the stored receiver numbers unformatted and leave both
  // sender telephone tokens empty.
  if (code == QLatin1String("RWPRT#D5")) {
    tele1 = hyphenJoined(a);
    tele2 = hyphenJoined(b);
    fTele1 = hyphenJoined(sa);
    fTele2 = hyphenJoined(sb);
  } else if (code == QLatin1String("RWPRT#D7")) {
    tele1 = spaced(a, " -", " - ");
    tele2 = spaced(b, "  ", " - ");
    fTele1 = spaced(sa, "  ", " - ");
    fTele2 = spaced(sb, "  ", " - ");
  } else if (code == QLatin1String("RWPRT#DC")) {
    // This layout swaps the two receiver phones and reads them straight from the record, so the
    // move-up of a lone second phone does not apply.
    tele1 = spaced(FormatPhoneParts(r.Text[14]), "    ", "    ");
    tele2 = spaced(FormatPhoneParts(r.Text[13]), "    ", "    ");
    fTele1 = spaced(sa, "     ", "    ");
    fTele2 = spaced(sb, "     ", "    ");
  } else if (code == QLatin1String("RWPRT#DD")) {
    // Here .T12 and .T13 carry two whole phone numbers instead of the exchange and line of the
    // first one.
    t12 = hyphenJoined(a);
    t13 = spaced(b, "   ", "-");
    fTele1 = hyphenJoined(sa);
    fTele2 = spaced(sb, "   ", "-");
  } else if (code == QLatin1String("RWPRT#DF")) {
    tele1 = spaced(a, "     ", "-");
    tele2 = spaced(b, "     ", "-");
    fTele1 = spaced(sa, "     ", "-");
    fTele2 = spaced(sb, "     ", "-");
  } else if (code == QLatin1String("RWPRT#DG")) {
    tele1 = hyphenJoined(a);
    tele2 = hyphenJoined(b);
    fTele1 = hyphenJoined(sa);
    fTele2 = hyphenJoined(sb);
  } else if (code == QLatin1String("RWPRT#DH")) {
    fTele1 = hyphenJoined(sa);
    fTele2 = hyphenJoined(sb);
  }
  // Has to follow the layout branches, which fill these two regardless of the Addr setting.
  if (!s.Addr) {
    fTele1.clear();
    fTele2.clear();
  }

  // 1-13 receiver name, information, phone parts and the stored numbers.
  add(".TNAME", xTrim(xCopyBytes(r.Text[10], 1, 20)));
  add(".TINF1", s.Corp ? xTrim(xCopyBytes(r.Text[11], 1, 20)) : QString());
  add(".TINF2", s.Corp ? xTrim(r.Text[11]) : QString());
  add(".TINF3", s.Corp ? xTrim(r.Text[12] + QLatin1Char(' ') + xTrim(r.Text[11])) : QString());
  add(".T11", area(a));
  add(".T12", t12);
  add(".T13", t13);
  add(".T21", area(b));
  add(".T22", exch(b));
  add(".T23", line(b));
  add(".TTELE-1-2", hyphenJoined(a) + QLatin1Char('/') + hyphenJoined(b));
  add(".TTELE-1", tele1);
  add(".TTELE-2", tele2);
  // 14-37 one character per box.
  static const char* const boxes1[12] = {".11", ".12", ".13", ".14", ".15", ".16",
                                         ".17", ".18", ".19", ".1A", ".1B", ".1C"};
  static const char* const boxes2[12] = {".21", ".22", ".23", ".24", ".25", ".26",
                                         ".27", ".28", ".29", ".2A", ".2B", ".2C"};
  for (int i = 0; i < 12; ++i) add(boxes1[i], ch(a, i));
  for (int i = 0; i < 12; ++i) add(boxes2[i], ch(b, i));
  // 38-55 postcode and address.
  const QString post = r.Text[15];
  add(".TPOST", SpreadPostcode(post));
  // Position 3 holds the separator and has no box: 123-456 puts 1, 2, 3 in .C1 to .C3 and 4, 5, 6
  // in .C4 to .C6. The nullptr in the table is therefore not reached.
  for (int i : {0, 1, 2, 4, 5, 6}) {
    static const char* const c[7] = {".C1", ".C2", ".C3", nullptr, ".C4", ".C5", ".C6"};
    add(c[i], ch(post, i));
  }
  const QString taddr = rwPrt04Joined(r.Text[16], r.Text[17]);
  add(".TADDR", taddr);
  const xSplitResult t50 = splitFrom(taddr, 50, 50);
  add(".TAD21_50", t50.part);
  add(".TAD22_50", t50.rest);
  // An address of up to 48 bytes goes whole into the second field and leaves the first empty; from
  // 49 bytes on it starts in the first field.
  if (xStrLength(taddr) < 49) {
    add(".TAD21_48", QString());
    add(".TAD22_48", taddr);
  } else {
    const xSplitResult t48 = xSplitWidth(taddr, 1, 48);
    add(".TAD21_48", t48.part);
    add(".TAD22_48", t48.rest);
  }
  add(".TAD21", xTrim(r.Text[16]));
  add(".TAD22", xTrim(r.Text[17]));
  {
    QString rest = xTrim(r.Text[16]);
    const char* const names[3] = {".TAD41", ".TAD42", ".TAD43"};
    // Peels off up to three leading words and leaves the remainder for .TAD44. The last word is
    // not peeled: "서울시 강남구" gives .TAD41 서울시, empty .TAD42 and .TAD43, and .TAD44 강남구.
    for (const char* name : names) {
      const int blank = rest.indexOf(QLatin1Char(' '));
      if (blank < 0) {
        add(name, QString());
        continue;
      }
      add(name, rest.left(blank));
      rest = xTrimLeft(rest.mid(blank + 1));
    }
    add(".TAD44", rest);
  }
  // 56-95 sender.
  const bool addr = s.Addr;
  const auto sender = [&](const QString& v) { return addr ? v : QString(); };
  add(".FNAME", sender(xTrim(s.FrComp)));
  add(".F11", sender(area(sa)));
  add(".F12", sender(exch(sa)));
  add(".F13", sender(line(sa)));
  add(".F21", sender(area(sb)));
  add(".F22", sender(exch(sb)));
  add(".F23", sender(line(sb)));
  add(".FTELE-1", fTele1);
  add(".FTELE-2", fTele2);
  const QString faddr = rwPrt04Joined(s.FrAddr1, s.FrAddr2);
  add(".FADDR", sender(faddr));
  const xSplitResult f50 = splitFrom(faddr, 51, 50);
  add(".FAD21_50", f50.part);
  add(".FAD22_50", f50.rest);
  if (xStrLength(faddr) < 49) {
    add(".FAD21_48", QString());
    add(".FAD22_48", faddr);
  } else {
    const xSplitResult f48 = xSplitWidth(faddr, 1, 48);
    add(".FAD21_48", f48.part);
    add(".FAD22_48", f48.rest);
  }
  add(".FAD21", sender(s.FrAddr1));
  add(".FAD22", sender(s.FrAddr2));
  static const char* const boxes3[12] = {".31", ".32", ".33", ".34", ".35", ".36",
                                         ".37", ".38", ".39", ".3A", ".3B", ".3C"};
  static const char* const boxes4[12] = {".41", ".42", ".43", ".44", ".45", ".46",
                                         ".47", ".48", ".49", ".4A", ".4B", ".4C"};
  for (int i = 0; i < 12; ++i) add(boxes3[i], sender(ch(sa, i)));
  for (int i = 0; i < 12; ++i) add(boxes4[i], sender(ch(sb, i)));
  // 96-107 goods, remarks, number, quantity boxes.
  if (s.Goda) {
    // Goda takes precedence for the numbered goods lines and fills them from three separate record
    // texts; .GNAME below depends on God1 alone.
    add(".GNAME1", r.Text[24]);
    add(".GNAME2", r.Text[25]);
    add(".GNAME3", r.Text[26]);
  } else {
    add(".GNAME1", s.God1 ? r.Text[23] : QString());
    add(".GNAME2", QString());
    add(".GNAME3", QString());
  }
  add(".GNAME", s.God1 ? r.Text[23] : QString());
  add(".GSPEC", r.Text[35]);
  add(".GEA", s.NoSu ? QString() : QString::asprintf("%4d", r.Quantity));
  const QString bigo1 = xTrim(s.Bigo ? r.Text[33] : s.Big1);
  const QString bigo2 = xTrim(s.Bigo ? r.Text[34] : s.Big2);
  add(".BIGO1", bigo1);
  add(".BIGO2", bigo2);
  add(".BIGOA", bigo1 + QLatin1Char(' ') + bigo2);
  add(".SERI", xTrim(r.Text[2]));
  // A quantity wider than its two boxes leaves them empty rather than print its first digits.
  const QString q2 = QString::asprintf("%2d", r.Quantity);
  const bool qFits = q2.size() == 2;
  // A quantity of 7 is padded to " 7", so .E1 gets a space and .E2 the 7; 123 is three characters
  // long and empties both.
  add(".E1", qFits ? ch(q2, 0) : QString());
  add(".E2", qFits ? ch(q2, 1) : QString());
  // 108-119 dates.
  const bool date = s.Date;
  // With the Date setting off the tokens still exist but are empty, so the template does not print
  // their names. Capital MM is the month in Qt formats.
  const auto d = [&](const char* fmt) { return date ? today.toString(QString::fromLatin1(fmt)) : QString(); };
  add(".CDATE02", d("yy.MM.dd"));
  add(".CDATE03", d("MM.dd"));
  add(".CDATE04", d("yyyy.MM.dd"));
  add(".CDATES2", d("yy MM dd"));
  add(".CDATES4", d("yyyy MM dd"));
  add(".YY4", d("yyyy"));
  add(".YY2", d("yy"));
  add(".MM2", d("MM"));
  add(".DD2", d("dd"));
  add(".Y2", d("yy"));
  add(".M2", d("MM"));
  add(".D2", d("dd"));
  // 120-131 fee and pay marks.
  const QString fee = s.Cost ? xWaybillFeeMask(r.Text[4], QStringLiteral("99,999")) : QString();
  const QString mode = r.Text[6];
  // Any mode other than the two named, a blank one included, falls into the third slot.
  const int slot = mode == QStringLiteral("현불") ? 0 : mode == QStringLiteral("착불") ? 1 : 2;
  add(".COST1", fee);
  for (int i = 0; i < 3; ++i) {
    static const char* const c[3] = {".COSTS1", ".COSTS2", ".COSTS3"};
    // With Pays on, the fee goes to the slot of its pay mode: 착불 fills .COSTS2 and, further down,
    // marks .P2. With Pays off it goes to .COSTS1 and no mark is printed.
    add(c[i], (s.Pays ? i == slot : i == 0) ? fee : QString());
  }
  const QString feeText = xTrim(r.Text[4]);
  const bool feeFits = s.Cost && xStrLength(feeText) <= 5;
  // Right-aligns the fee in five boxes: 3500 leaves .S1 a space and puts 3, 5, 0, 0 in .S2 to .S5.
  // A fee longer than five bytes empties the boxes instead of losing digits.
  const QString fee5 = xPadLeft(feeText, 5);
  for (int i = 0; i < 5; ++i) {
    static const char* const c[5] = {".S1", ".S2", ".S3", ".S4", ".S5"};
    add(c[i], feeFits ? ch(fee5, i) : QString());
  }
  const QString mark = xIsBlank(s.Mark) ? QStringLiteral("○") : xTrim(s.Mark);
  for (int i = 0; i < 3; ++i) {
    static const char* const c[3] = {".P1", ".P2", ".P3"};
    add(c[i], s.Pays && i == slot ? mark : QString());
  }
  // 132-137 codes.
  add(".TCODE", s.Code ? r.Text[18] : QString());
  add(".JCODE", s.JCodeOK ? s.JCode : QString());
  // Padding gives a short code spaces in its last boxes; of a longer one the boxes show the first
  // four characters.
  const QString j4 = xPadRight(xTrim(s.JCode), 4);
  for (int i = 0; i < 4; ++i) {
    static const char* const c[4] = {".J1", ".J2", ".J3", ".J4"};
    add(c[i], s.JCodeOK ? ch(j4, i) : QString());
  }
  return t;
}

// ---- the printer ----------------------------------------------------------------------------------

TRWPrt04::TRWPrt04() = default;
TRWPrt04::~TRWPrt04() = default;

// Replaces the whole Settings member. Print calls this first, so values a caller put into Settings
// beforehand do not survive.
void TRWPrt04::LoadSettings() {
  Settings = TWaybillPrintSettings::From(WaybillSettings::Read(WaybillSettings::Reader::Printer));
}

void TRWPrt04::Print(const QString& title) {
  LoadSettings();
  // Fixed once before the walk, so a job that runs past midnight prints one day throughout. A day
  // set by the caller is kept.
  if (Today.isNull()) Today = xToday();
  Layout = xWaybillLayout(Settings.Form);
  Title = title;
  if (Layout.kind == TWaybillKind::Coded) {
    FormName = Layout.code + QStringLiteral(".TXT");
  } else {
    // Template layouts, and the forms without a drawing routine (a template
    // the shop adds itself, printed at the coded layouts' pitch).
    FormName = Layout.code +
               (Settings.Bold && Layout.kind != TWaybillKind::None ? QStringLiteral("H.TXT") : QStringLiteral(".TXT"));
    // Cleared first so that no lines of an earlier job remain. A failed load ends the job before
    // the report is set up.
    Template.clear();
    if (!xLoadPrintForm(xPrintFormPath(FormName), Template, 55)) return;
  }
  TxDBReport2 report;
  report.Title = title;
  report.FormName = FormName;
  report.Table = SourceTable ? &SourceTable->table() : nullptr;
  report.RangeFree = RangeAll;
  report.FromStart = FilterOn;
  if (Layout.kind == TWaybillKind::Coded || Layout.kind == TWaybillKind::None) {
    report.CPI = QStringLiteral("12");
    // Coded layouts and forms without a drawing routine are set by character and line pitch, not
    // by a font; this one code needs the wider line spacing.
    report.LPI = Layout.code == QLatin1String("RWPRT#DU") ? 6 : 8;
  } else if (Settings.Bold) {
    report.FontName = QStringLiteral("HY헤드라인M");
    report.FontSize = 10;
  } else {
    report.FontName = QStringLiteral("굴림체");
    if (Layout.code == QLatin1String("RWPRT#Dj")) {
      report.CPI = QStringLiteral("12");
      report.LPI = 8;
    }
  }
  // `print` carries the verdict of LoadRecord from the first callback to the filter. The callbacks
  // capture locals by reference, which holds because Execute runs while they are still in scope.
  bool print = false;
  report.OnBeforeRecord = [&] { print = LoadRecord(); };
  report.OnFilter = [&] { return print; };
  report.OnRecord = [&] { FillPage(*report.PrtOn); };
  // A standard exception ends the job with a message and goes no further, so the caller of Print
  // gets no sign of the failure.
  try {
    report.Execute();
  } catch (const std::exception& e) {
    xEngineErrorMessage(e);
  }
}

// Builds the record in layers: first the caller's RecordProc, then the stored waybill with the
// same number, then the fixed remarks. Without a RecordProc or a source table it starts from an
// empty record.
bool TRWPrt04::LoadRecord() {
  Record = RecordProc && SourceTable ? RecordProc(*SourceTable) : aSongRecord{};
  if (SongTable && SongTable->active() && xSeekWaybill(*SongTable, Record.Text[2])) {
    const aSongRecord stored = xSongRecordOfRow(*SongTable);
    // Texts missing from both lists keep what RecordProc supplied. The stored waybill wins for the
    // others, even where its text is blank.
    for (int m : {1, 2, 4, 6, 7, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 33, 34})
      Record.Text[m] = stored.Text[m];
    Record.Quantity = stored.Quantity;
    for (int m : {23, 35, 24, 25, 26, 27, 28, 29, 30, 31}) Record.Text[m] = xTrim(stored.Text[m]);
  }
  // Comes after the stored row is copied, which would otherwise overwrite the fixed remarks. Coded
  // layouts receive the record and not the token table, so the choice is made in the record too.
  if (!Settings.Bigo) {
    Record.Text[33] = Settings.Big1;
    Record.Text[34] = Settings.Big2;
  }
  // The filter looks at the merged record: P2 keeps rows with a waybill number, P3 rows with a
  // fee, and other modes let the row through.
  if (!FilterOn) return true;
  if (PrintMode == QLatin1String("P2")) return !xIsBlank(Record.Text[2]);
  if (PrintMode == QLatin1String("P3")) return !xIsBlank(Record.Text[4]);
  return true;
}

void TRWPrt04::printTemplate(TxPrtOn& prt, bool raiseDjLines) {
  const TFillList tokens = WaybillTokens(Record, Settings, Layout.code, Today.isNull() ? xToday() : Today);
  for (int i = 0; i < Template.size() && i < 56; ++i) {
    const QString& raw = Template[i];
    // Tested on the raw line before filling, so a value that happens to contain .EOF cannot cut
    // the form short.
    if (raw.contains(QLatin1String(".EOF"))) break;
    // Skipped lines take no room on paper because the position is counted from the printer's
    // current line.
    if (raw.startsWith(QLatin1String("//"))) continue;
    const QString text = xFillTemplate(raw, tokens);
    // Counts template lines, skipped ones included. Adding or removing a line near the top of the
    // RWPRT#Dj template therefore changes which lines get the -0.5 offset.
    const int lineNo = i + 1;
    if (raiseDjLines && (lineNo == 15 || lineNo == 19 || lineNo == 26))
      prt.PrintScaled(prt.GetLine() + 1, 1, text, -0.5, 0);
    else
      prt.PrintLine(prt.GetLine() + 1, 1, text);
  }
}

// The day falls back to the current one here and in printTemplate because this step can be called
// without Print.
void TRWPrt04::FillPage(TxPrtOn& prt) {
  if (Layout.kind == TWaybillKind::Coded) {
    xDrawWaybillLayout(Layout.code, prt, Record, Settings, Today.isNull() ? xToday() : Today);
    return;
  }
  if (Layout.code == QLatin1String("RWPRT#Dj")) {
    printTemplate(prt, true);
    // This form carries two copies of the same waybill; the empty line moves the position on to
    // leave a gap before the second.
    prt.PrintLine(prt.GetLine() + 3, 1, QString());
    printTemplate(prt, true);
    return;
  }
  printTemplate(prt, false);
}
