/*
 * Turns customer records into address labels on a print canvas. A paper starts with fixed values
 * and defaults, and its section of the settings file is laid over them. The print loops turn a
 * record into label content, then into five lines, and add() collects these until a page is full.
 * printPage begins the document when the first page is due, places the labels row by row and lets
 * drawLabel write the lines. finish() has to end every run, since it prints the partly filled page
 * and closes the document.
 */
#include "DMLabelEngine.h"

#include <algorithm>
#include <cmath>

#include "platform/xbase/Filter.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "tables/xMark.h"
#include "text/xText.h"
#include "text/xYesNo.h"

namespace {

struct FixedPaper {
  const char* caption;
  const char* code;
  int cols, rows;
  bool sender, sheet;
};

// The position is the paper number minus one, and that number is what PAPERNO stores, so
// reordering rows would change the meaning of saved settings. The code is the paper's section name
// in the settings file and must stay stable too.
const FixedPaper kPapers[kDMPaperCount] = {
    {" 1. 가로 2 x 세로 5    라벨용지 ( 2 x 5 )", "L25", 2, 5, false, false},
    {" 2. 가로 2 x 세로 6    라벨용지 ( 2 x 6 )", "L26", 2, 6, false, false},
    {" 3. 가로 2 x 세로 7    라벨용지 ( 2 x 7 )", "L27", 2, 7, false, false},
    {" 4. 가로 2 x 세로 8    라벨용지 ( 2 x 8 )", "L28", 2, 8, false, false},
    {" 5. 가로 2 x 세로 9    라벨용지 ( 2 x 9 )", "L29", 2, 9, false, false},
    {" 6. 가로 3 x 세로 5    라벨용지 ( 3 x 5 )", "L35", 3, 5, false, false},
    {" 7. 가로 3 x 세로 6    라벨용지 ( 3 x 6 )", "L36", 3, 6, false, false},
    {" 8. 가로 3 x 세로 7    라벨용지 ( 3 x 7 )", "L37", 3, 7, false, false},
    {" 9. 가로 3 x 세로 8    라벨용지 ( 3 x 8 )", "L38", 3, 8, false, false},
    {"10. 가로 3 x 세로 9    라벨용지 ( 3 x 9 )", "L39", 3, 9, false, false},
    {"11. 가로 3 x 세로 10   라벨용지 ( 3 x 10 )", "L3A", 3, 10, false, false},
    {"12. 띠    지 ( 2 x 1 )", "D21", 2, 1, true, true},
    {"13. 띠    지 ( 3 x 1 )", "D31", 3, 1, true, true},
    {"14. 대 봉 투 ( 1 x 1 )", "FRE", 1, 1, true, false},
    {"15. 대 봉 투 ( 1 x 2 )", "B12", 1, 2, false, false},
    {"16. 대 봉 투 ( 1 x 3 )", "B13", 1, 3, false, false},
    {"17. 대 봉 투 ( 1 x 4 )", "B14", 1, 4, false, false},
    {"18. 대 봉 투 ( 1 x 6 )", "B16", 1, 6, false, false},
    {"19. 중 봉 투 ( 2 x 3 )", "B23", 2, 3, false, false},
    {"20. 중 봉 투 ( 1 x 1 )", "MID", 1, 1, true, false},
    {"21. 소 봉 투 ( 1 x 1 )", "LET", 1, 1, true, false},
    {"22. 엽    서 ( 1 x 1 )", "TIN", 1, 1, true, false},
};

// The stored keys of a paper in the order they are written.
struct Key {
  const char* name;
  // A pointer to member lets reading and writing share one table. A new text setting needs its
  // member in TPaperData and one row in kKeys; the font arrays are handled separately.
  QString TPaperData::*field;
};
const Key kKeys[] = {
    {"TOPMARGIN", &TPaperData::TopMargin},
    {"LEFTMARGIN", &TPaperData::LeftMargin},
    {"ROWMARGIN", &TPaperData::RowMargin},
    {"COLMARGIN", &TPaperData::ColMargin},
    {"CROWMARGIN", &TPaperData::CRowMargin},
    {"PCOLMARGIN", &TPaperData::PColMargin},
    {"FROMIS", &TPaperData::FromIs},
    {"TOIS", &TPaperData::ToIs},
    {"SEQOK", &TPaperData::SeqOK},
    {"SENDOK", &TPaperData::SendOK},
    {"REVEOK", &TPaperData::ReveOK},
    {"COMPOK", &TPaperData::CompOK},
    {"DAMDANGOK", &TPaperData::DamdangOK},
    {"CHANINFOOK", &TPaperData::ChanInfoOK},
    {"INFOOK", &TPaperData::InfoOK},
    {"AIROK", &TPaperData::AirOK},
    {"NAMECOLMARGIN", &TPaperData::NameColMargin},
    {"POSTCOLMARGIN", &TPaperData::PostColMargin},
};

const QString kSet = QStringLiteral("SET");
const QString kInfo = QStringLiteral("DMINFO");

double mm(const QString& text) { return xStrToFloat(text); }

QString column(const xFieldReader& get, const QString& field) {
  // An empty column reference means the request has no such column, so the reader is not called
  // for it.
  return field.isEmpty() ? QString() : get(field).trimmed();
}

}  // namespace

// ---- papers ----------------------------------------------------------------------------

TPaperData::TPaperData() {
  for (int i = 0; i < 4; ++i) {
    FontNameT[i] = FontNameF[i] = QStringLiteral("굴림체");
    // The conditional is evaluated first and its result goes to both arrays: 12 points for the
    // fourth line kind, 10 for the other three.
    FontSizeT[i] = FontSizeF[i] = i == 3 ? QStringLiteral("12") : QStringLiteral("10");
  }
}

QVector<TPaperData> xDMPapers() {
  QVector<TPaperData> out;
  out.reserve(kDMPaperCount);
  for (const FixedPaper& f : kPapers) {
    TPaperData p;
    p.Code = QLatin1String(f.code);
    p.Cols = f.cols;
    p.Rows = f.rows;
    p.SenderFlag = f.sender;
    p.SheetFlag = f.sheet;
    out.push_back(p);
  }
  return out;
}

QString xDMPaperCaption(int number) {
  // Numbers start at 1 while the table starts at 0; anything outside the range gives an empty
  // caption.
  if (number < 1 || number > kDMPaperCount) return QString();
  return QString::fromUtf8(kPapers[number - 1].caption);
}

QString xDMIniPath() { return xLogFile(QStringLiteral("KVDM.INI")); }

void xReadPaper(const xIniFile& ini, TPaperData& p) {
  // The member's present value is passed as the fallback, so the paper must arrive with its code
  // and defaults filled in, as xDMPapers delivers it.
  for (const Key& k : kKeys) p.*k.field = ini.value(p.Code, QLatin1String(k.name), p.*k.field);
  for (int i = 0; i < 4; ++i) {
    // Array positions 0 to 3 are stored under the suffixes 1 to 4, for example FONTNAMET1 for
    // position 0. xWritePaper must use the same shift.
    const QString n = QString::number(i + 1);
    p.FontNameT[i] = ini.value(p.Code, QStringLiteral("FONTNAMET") + n, p.FontNameT[i]);
    p.FontSizeT[i] = ini.value(p.Code, QStringLiteral("FONTSIZET") + n, p.FontSizeT[i]);
    p.FontNameF[i] = ini.value(p.Code, QStringLiteral("FONTNAMEF") + n, p.FontNameF[i]);
    p.FontSizeF[i] = ini.value(p.Code, QStringLiteral("FONTSIZEF") + n, p.FontSizeF[i]);
  }
}

bool xWritePaper(xIniFile& ini, const TPaperData& p) {
  bool ok = true;
  // The call stands before "&& ok" so that it still runs after an earlier failure, and one
  // rejected text does not keep the rest from being set. Nothing is saved to disk here; that is
  // left to the caller.
  for (const Key& k : kKeys) ok = ini.setValue(p.Code, QLatin1String(k.name), p.*k.field) && ok;
  for (int i = 0; i < 4; ++i) {
    const QString n = QString::number(i + 1);
    ok = ini.setValue(p.Code, QStringLiteral("FONTNAMET") + n, p.FontNameT[i]) && ok;
    ok = ini.setValue(p.Code, QStringLiteral("FONTSIZET") + n, p.FontSizeT[i]) && ok;
    ok = ini.setValue(p.Code, QStringLiteral("FONTNAMEF") + n, p.FontNameF[i]) && ok;
    ok = ini.setValue(p.Code, QStringLiteral("FONTSIZEF") + n, p.FontSizeF[i]) && ok;
  }
  return ok;
}

int xReadPaperNo(const xIniFile& ini) {
  const int n = xStrToInt(ini.value(kSet, QStringLiteral("PAPERNO"), QStringLiteral("1")));
  return n >= 1 && n <= kDMPaperCount ? n : 1;
}

// ---- sender ----------------------------------------------------------------------------

TDMInformation TDMInformation::read() {
  const xIniFile ini(xDMIniPath());
  TDMInformation s;
  s.Addr1 = ini.value(kInfo, QStringLiteral("USERADDR1"), s.Addr1);
  s.Addr2 = ini.value(kInfo, QStringLiteral("USERADDR2"), s.Addr2);
  s.Addr3 = ini.value(kInfo, QStringLiteral("USERADDR3"), s.Addr3);
  s.Call = ini.value(kInfo, QStringLiteral("USERCALL"), s.Call);
  s.Tele = ini.value(kInfo, QStringLiteral("USERTELE"), s.Tele);
  return s;
}

bool TDMInformation::write() const {
  // The folder has to exist before the file in it is saved.
  xEnsureLogFolder();
  xIniFile ini(xDMIniPath());
  bool ok = ini.setValue(kInfo, QStringLiteral("UserAddr1"), Addr1);
  ok = ini.setValue(kInfo, QStringLiteral("UserAddr2"), Addr2) && ok;
  ok = ini.setValue(kInfo, QStringLiteral("UserAddr3"), Addr3) && ok;
  ok = ini.setValue(kInfo, QStringLiteral("UserCall"), Call) && ok;
  ok = ini.setValue(kInfo, QStringLiteral("UserTele"), Tele) && ok;
  // The file is saved only if all five values were accepted, so a partly rejected sender is not
  // written.
  return ok && ini.save();
}

// ---- label content ------------------------------------------------------------------------

PostData xPostData(const TxDM& refs, const xFieldReader& get, int set, const TPaperData& p) {
  PostData d;
  // Picks one of two sets of address columns; any set other than 2 means the first. The person's
  // name is then settled by successive overrides, so the order of the following steps decides
  // which one wins.
  const bool second = set == 2;
  d.District = column(get, second ? refs.Address21 : refs.Address1);
  d.Detail = column(get, second ? refs.Address22 : refs.Address2);
  d.PostCode = column(get, second ? refs.PostCode2 : refs.PostCode);
  const bool contactFirst = xYes(p.DamdangOK);
  if (!refs.Name.isEmpty()) d.Name = column(get, refs.Name);
  // DAMDANGOK chooses between contact and representative. With both columns given, "Y" prints the
  // contact and "N" the representative; the plain name stays only if the chosen one has no column.
  // The test is on the column reference, not on the field's content.
  if (!refs.Contact.isEmpty() && contactFirst) d.Name = column(get, refs.Contact);
  if (!refs.Representative.isEmpty() && !contactFirst) d.Name = column(get, refs.Representative);
  d.Company = column(get, refs.Company);
  d.Department = column(get, refs.Department);
  d.Title = column(get, refs.Position);
  // When the representative took the name's place, the position is not printed beside it.
  if (!refs.Representative.isEmpty() && !contactFirst) d.Title.clear();
  if (!refs.Info.isEmpty()) {
    const QString info = column(get, refs.Info);
    if (xYes(p.ChanInfoOK)) d.Name = info;
    if (xYes(p.InfoOK)) d.Name = info + QLatin1Char(' ') + d.Name;
  }
  // Appends the record's number to whatever name was chosen: "Kim" with number 12 becomes "Kim (
  // 12 ) ".
  if (xYes(p.SeqOK)) d.Name += QStringLiteral(" ( ") + column(get, refs.Number) + QStringLiteral(" ) ");
  // A second address without a representative column goes out with the name alone, without
  // company, department or title.
  if (second && refs.Representative.isEmpty()) {
    d.Company.clear();
    d.Department.clear();
    d.Title.clear();
  }
  // The US-style order keeps the postcode compact because it shares a line with the district;
  // otherwise it stands on its own line with its characters spaced out.
  if (!xYes(p.AirOK)) d.PostCode = xSpacedPostCode(d.PostCode);
  return d;
}

QString xSpacedPostCode(const QString& code) {
  QStringList chars;
  for (const QChar c : code.left(7)) chars << QString(c);
  return chars.join(QLatin1Char(' '));
}

QStringList xLabelLines(const PostData& d, const TPaperData& p) {
  // REVEOK puts the name before the title. With no title, the name "Kim" and the default ending,
  // the pieces join to " Kim  귀하", and trimming removes the leading space but keeps the two
  // inside.
  const QString nameLine =
      (xYes(p.ReveOK) ? d.Name + QLatin1Char(' ') + d.Title : d.Title + QLatin1Char(' ') + d.Name) + QLatin1Char(' ') +
      p.ToIs;
  if (xYes(p.AirOK))
    return {nameLine.trimmed(), d.Detail, d.District + QLatin1Char(' ') + d.PostCode, QString(), QString()};
  return {d.District, d.Detail, (d.Company + QLatin1Char(' ') + d.Department).trimmed(), nameLine.trimmed(),
          d.PostCode};
}

QStringList xSenderLines(const TDMInformation& s, const TPaperData& p) {
  // Both orders return four entries, because drawLabel indexes all of the first three and, outside
  // the US order, the fourth directly.
  if (xYes(p.AirOK)) return {s.Call, s.Addr2, s.Addr1 + QLatin1Char(' ') + s.Addr3, QString()};
  return {s.Addr1, s.Addr2, s.Addr3, s.Call};
}

QString xDMNothingSelectedText() {
  return QStringLiteral(
      "인쇄로 선택된 자료가 하나도 없으므로\r라벨을 인쇄할 수 없습니다.\r\r확인후 다시 작업하십시요.!");
}

QString xDMNoLabelsText() {
  return QStringLiteral("인쇄할 라벨이 없습니다.\r\r우편물(D.M) 수신구분이 지정된 자료만 라벨이 인쇄됩니다.");
}

// ---- page -------------------------------------------------------------------------------

TDMPageMetrics TDMPageMetrics::of(int heightDots, int widthDots, int dpiY, int dpiX) {
  TDMPageMetrics m;
  m.heightDots = heightDots;
  m.widthDots = widthDots;
  // A resolution of zero or less is replaced by 300 before it is used as a divisor.
  m.dpiY = dpiY > 0 ? dpiY : 300;
  m.dpiX = dpiX > 0 ? dpiX : 300;
  // 3300 dots at 300 dpi are 11 inches or 279.4 mm, stored as 279. The rounded value is what later
  // conversions divide by.
  m.heightMM = int(std::lround(double(heightDots) / m.dpiY * 25.4));
  m.widthMM = int(std::lround(double(widthDots) / m.dpiX * 25.4));
  return m;
}

// ---- the engine ------------------------------------------------------------------------------

DMLabelEngine::DMLabelEngine(const TPaperData& paper, const TDMInformation& sender, const TDMPageMetrics& page,
                             TxPrtCanvas& canvas)
    : m_paper(paper), m_sender(sender), m_page(page), m_canvas(canvas) {
  // Both counts are divisors in the geometry and set the page capacity, so neither may be zero.
  // The limits cover the largest fixed papers, three columns and ten rows.
  m_paper.Cols = std::clamp(m_paper.Cols, 1, 3);
  m_paper.Rows = std::clamp(m_paper.Rows, 1, 10);
}

int DMLabelEngine::verticalDots(double v) const {
  // On a page of 3300 dots and 279 mm, 10 mm become 118 dots and -2 mm become -24. A page without
  // height gives 0 instead of a division by zero.
  return m_page.heightMM > 0 ? int(std::lround(v * m_page.heightDots / m_page.heightMM)) : 0;
}

int DMLabelEngine::horizontalDots(double v) const {
  return m_page.widthMM > 0 ? int(std::lround(v * m_page.widthDots / m_page.widthMM)) : 0;
}

// A point is 1/72 inch, so 10 points at 300 dpi are 42 dots and 12 points are 50.
int DMLabelEngine::fontHeight(int pointSize) const { return int(std::lround(double(pointSize) * m_page.dpiY / 72.0)); }

int DMLabelEngine::rowTop(int r) const {
  // A top margin of zero or below is ignored, but the row margin may be negative and pulls rows
  // together. With 3300 dots, five rows, no top margin and -2 mm, row 2 starts at 2 x 660 - 2 x 24
  // = 1272.
  const double top = mm(m_paper.TopMargin);
  const int offset = top > 0 ? verticalDots(top) : 0;
  return offset + int(std::lround(double(r) * verticalDots(mm(m_paper.RowMargin)) +
                                  double(r) * m_page.heightDots / m_paper.Rows));
}

int DMLabelEngine::colLeft(int c) const {
  const double left = mm(m_paper.LeftMargin);
  const int offset = left > 0 ? horizontalDots(left) : 0;
  // On sheet papers the gap between columns comes from PColMargin. ColMargin is then free to shift
  // the recipient to the right of the sender block in drawLabel.
  const int gap = horizontalDots(mm(m_paper.SheetFlag ? m_paper.PColMargin : m_paper.ColMargin));
  return offset + int(std::lround(double(c) * gap + double(c) * m_page.widthDots / m_paper.Cols));
}

TxPrtFont DMLabelEngine::font(const QString& name, const QString& size) const {
  TxPrtFont f;
  f.family = xFontFamily(name);
  // A size below one point is raised to 1.
  f.pointSize = std::max(1, xStrToInt(size));
  return f;
}

void DMLabelEngine::add(const QStringList& lines) {
  // A full page is printed only when one more label arrives. On a 2 x 5 paper the eleventh label
  // sends out the first ten; if there is no eleventh, finish() prints them.
  if (m_buffer.size() >= m_paper.Rows * m_paper.Cols) printPage();
  m_buffer.push_back(lines);
}

void DMLabelEngine::finish() {
  if (!m_buffer.isEmpty()) printPage();
  // endDoc is called only for a document that really began. Clearing the flag lets a later run
  // begin a new one, while the page count goes on.
  if (m_begun) m_canvas.endDoc();
  m_begun = false;
}

void DMLabelEngine::printPage() {
  // After a failed start the labels are dropped, but the buffer must still be emptied or it would
  // grow with every further add(). The loops go on counting labels as placed, so ok() has to be
  // asked as well.
  if (!m_ok) {
    m_buffer.clear();
    return;
  }
  if (!m_begun) {
    m_begun = true;
    if (!m_canvas.beginDoc(Title)) {
      m_ok = false;
      // Reset so that finish() does not end a document that never began.
      m_begun = false;
      m_buffer.clear();
      return;
    }
  } else {
    m_canvas.newSheet();
  }
  ++m_pages;
  if (PageStarted) PageStarted(m_pages);
  // Labels fill a row from left to right before the next row starts: with three columns, label 4
  // (counting from 0) lands in column 1 of row 1.
  for (int i = 0; i < m_buffer.size(); ++i) drawLabel(colLeft(i % m_paper.Cols), rowTop(i / m_paper.Cols), m_buffer[i]);
  m_buffer.clear();
}

void DMLabelEngine::drawLabel(int x, int y, const QStringList& lines) {
  const int gap = verticalDots(mm(m_paper.CRowMargin));
  const bool us = xYes(m_paper.AirOK);
  // Blank text draws nothing, but the caller still moves y on, so an empty line keeps its space
  // and the lines below do not shift up.
  auto draw = [this](int px, int py, const TxPrtFont& f, const QString& text) {
    m_canvas.setFont(f);
    if (!text.trimmed().isEmpty()) m_canvas.drawText(px, py, text);
  };
  // The sender block needs both a paper that can carry it and SENDOK. It moves x and y, so the
  // recipient below starts from the shifted position.
  if (m_paper.SenderFlag && xYes(m_paper.SendOK)) {
    const QStringList s = xSenderLines(m_sender, m_paper);
    TxPrtFont f[4];
    int h[4];
    for (int i = 0; i < 4; ++i) {
      f[i] = font(m_paper.FontNameF[i], m_paper.FontSizeF[i]);
      h[i] = std::abs(fontHeight(f[i].pointSize));
    }
    draw(x, y, f[0], s[0]);
    y += h[0] + gap;
    draw(x, y, f[1], s[1]);
    y += h[1] + gap;
    draw(x, y, f[2], s[2]);
    // Holds the height of the lowest sender line drawn, which is the third in the US order and
    // otherwise the fourth, so the recipient starts clear of it.
    int last = h[2];
    if (!us) {
      // Twice the line height leaves an empty line before the fourth sender line.
      y += 2 * h[2] + gap;
      draw(x, y, f[3], s[3]);
      last = h[3];
    }
    // After a sender block the row and column margins also set how far down and to the right the
    // recipient is placed.
    y += last + verticalDots(mm(m_paper.RowMargin)) + gap;
    x += horizontalDots(mm(m_paper.ColMargin));
  }
  TxPrtFont t[4];
  int h[4];
  for (int i = 0; i < 4; ++i) {
    t[i] = font(m_paper.FontNameT[i], m_paper.FontSizeT[i]);
    h[i] = std::abs(fontHeight(t[i].pointSize));
  }
  const int nameIndent = verticalDots(mm(m_paper.NameColMargin));
  const int postIndent = verticalDots(mm(m_paper.PostColMargin));
  draw(x, y, t[0], lines.value(0));
  y += h[0] + gap;
  draw(x, y, t[1], lines.value(1));
  y += h[1] + gap;
  draw(x + nameIndent, y, t[2], lines.value(2));
  // The US order has only three lines, so the fourth font is not used there.
  if (us) return;
  y += h[2] + gap;
  // The name line shares the third font with the company line; the fourth font belongs to the
  // postcode. The indent grows step by step: once for the company, twice for the name, and twice
  // plus the postcode's own indent for the postcode.
  draw(x + 2 * nameIndent, y, t[2], lines.value(3));
  y += 2 * h[2] + gap;
  draw(x + 2 * nameIndent + postIndent, y, t[3], lines.value(4));
}

// ---- loops ----------------------------------------------------------------------------------

namespace {

// Either column of the second set is enough for it to count as present.
bool hasSecondSet(const TxDM& refs) { return !refs.Address21.isEmpty() || !refs.PostCode2.isEmpty(); }

QString kindOf(xDataSet& ds, const TxDM& refs) {
  // Without a choice column every record counts as kind "1" and gets one label from the first
  // address.
  return refs.Choice.isEmpty() ? QStringLiteral("1") : ds.fieldText(refs.Choice).trimmed();
}

xFieldReader readerOf(xDataSet& ds) {
  // The reader keeps a reference to the data set and reads whichever record is current when it is
  // called. One reader therefore serves a whole loop, but it must not outlive the data set.
  return [&ds](const QString& field) { return ds.fieldText(field); };
}

}  // namespace

int DMLabelEngine::PrintCurrent(xDataSet& ds, const TxDM& refs) {
  if (!ds.active() || ds.table().eof()) return 0;
  const QString kind = kindOf(ds, refs);
  // Kinds are compared as text, so a blank and "0" both sort before "1" and print nothing.
  if (kind < QLatin1String("1")) return 0;
  const bool two = hasSecondSet(refs);
  if (two && kind > QLatin1String("3")) return 0;
  const xFieldReader get = readerOf(ds);
  const QStringList one =
      xLabelLines(xPostData(refs, get, two && kind == QLatin1String("2") ? 2 : 1, m_paper), m_paper);
  const QStringList other = xLabelLines(xPostData(refs, get, 2, m_paper), m_paper);
  const bool alternate = two && kind == QLatin1String("3");
  const int n = m_paper.Rows * m_paper.Cols;
  // Kind "3" alternates the two addresses label by label, starting with the first: a 2 x 5 sheet
  // gets five of each, the first address in the left column and the second in the right.
  for (int i = 0; i < n; ++i) add(alternate && i % 2 == 1 ? other : one);
  finish();
  return n;
}

int DMLabelEngine::labelsOf(xDataSet& ds, const TxDM& refs) {
  xbase::Table& t = ds.table();
  const bool two = hasSecondSet(refs);
  const xFieldReader get = readerOf(ds);
  int placed = 0;
  auto place = [&](int set) {
    // Cancelled may be unset, so it is tested before it is called. False from place() ends the
    // record loop.
    if (Cancelled && Cancelled()) return false;
    add(xLabelLines(xPostData(refs, get, set, m_paper), m_paper));
    ++placed;
    return true;
  };
  for (; !t.eof(); t.skip(1)) {
    // The loop starts at the current record, so the caller decides where to begin. `continue`
    // still moves to the next record through the loop's step.
    const QString kind = kindOf(ds, refs);
    if (kind < QLatin1String("1")) continue;
    bool go = true;
    // Without a second address set any kind from "1" up prints the first address. Kind "3" prints
    // both, and a cancel between them leaves the first label in place.
    if (!two || kind < QLatin1String("2"))
      go = place(1);
    else if (kind == QLatin1String("2"))
      go = place(2);
    else if (kind == QLatin1String("3"))
      go = place(1) && place(2);
    // A kind above "3" with a second address set has no label.
    if (!go) break;
  }
  finish();
  return placed;
}

int DMLabelEngine::PrintFrom(xDataSet& ds, const TxDM& refs) {
  if (!ds.active()) return 0;
  return labelsOf(ds, refs);
}

int DMLabelEngine::PrintSelected(xDataSet& ds, const TxDM& refs) {
  if (!ds.active()) return -1;
  xbase::Table& t = ds.table();
  // Filter and record are noted before anything changes. In restoring, the filter must go back
  // first, so that the record is sought under the table's own filter.
  const auto before = t.filter();
  const uint32_t rec = t.recNo();
  auto restore = [&] {
    t.setFilter(before);
    t.goTo(rec);
  };
  // A blank filter counts as no selection. Nothing has been changed yet, so nothing needs
  // restoring.
  if (refs.Filter.trimmed().isEmpty()) return -1;
  int placed = 0;
  try {
    xSetFilter(ds, refs.Filter);
    // An empty selection leaves before any label is added, so no document is begun.
    if (xbase::visibleCount(t) == 0) {
      restore();
      return -1;
    }
    t.goTop();
    placed = labelsOf(ds, refs);
  } catch (...) {
    // Labels already collected are printed and the document is closed before the table is put
    // back. The error then goes on to the caller.
    finish();
    restore();
    throw;
  }
  restore();
  return placed;
}
