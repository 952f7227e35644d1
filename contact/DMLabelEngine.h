#pragma once
// DM address labels without a window: the 22 label papers and their
// settings in KVDM.INI, the sender of [DMINFO], one addressee's label
// content, the page geometry and the record loops that fill pages of
// labels onto a print canvas (TxPrtCanvas).
//
// Distances are stored in millimetres and turned into printer dots by the
// page's ratios; a font's height in dots is round(size x vertical dpi / 72).
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

#include "print/xPrtOn.h"
#include "shell/xDM.h"

class xDataSet;
class xIniFile;

// ---- papers ----------------------------------------------------------------------------

inline constexpr int kDMPaperCount = 22;

// One paper: fixed shape (code, columns, rows, flags) and the settings kept
// in KVDM.INI [code]. Values are texts as stored.
struct TPaperData {
  QString Code;
  int Cols = 1;
  int Rows = 1;
  bool SenderFlag = false;  // the paper can carry the sender block
  bool SheetFlag = false;   // the columns are separate sheets (sheet gap)
  QString TopMargin = QStringLiteral("0");
  QString LeftMargin = QStringLiteral("0");
  QString RowMargin = QStringLiteral("-2");
  QString ColMargin = QStringLiteral("-2");
  QString CRowMargin = QStringLiteral("0");
  QString PColMargin = QStringLiteral("0");
  QString FromIs = QStringLiteral(" 보냄");
  QString ToIs = QStringLiteral(" 귀하");
  QString SeqOK = QStringLiteral("N");
  QString SendOK = QStringLiteral("N");
  QString ReveOK = QStringLiteral("N");
  QString CompOK = QStringLiteral("N");
  QString DamdangOK = QStringLiteral("N");
  QString ChanInfoOK = QStringLiteral("N");
  QString InfoOK = QStringLiteral("N");
  QString AirOK = QStringLiteral("N");
  QString NameColMargin = QStringLiteral("0");
  QString PostColMargin = QStringLiteral("0");
  // Line kinds 1-4 of the recipient (T) and of the sender (F).
  QString FontNameT[4], FontSizeT[4], FontNameF[4], FontSizeF[4];

  TPaperData();
};

// The 22 papers with their fixed values and the defaults (no file read).
QVector<TPaperData> xDMPapers();
// The combo text of paper `number` (1-22).
QString xDMPaperCaption(int number);

// KVDM.INI in the program's LOG folder.
QString xDMIniPath();
// Reads the paper's section (missing keys keep the defaults).
void xReadPaper(const xIniFile& ini, TPaperData& paper);
// Writes every stored key of the paper; false when a text cannot be held.
bool xWritePaper(xIniFile& ini, const TPaperData& paper);
// [SET] PAPERNO, 1 when absent or outside 1-22.
int xReadPaperNo(const xIniFile& ini);

// ---- sender ----------------------------------------------------------------------------

// [DMINFO]: three address lines, the postcode and the telephone.
struct TDMInformation {
  QString Addr1 = QStringLiteral("_");
  QString Addr2 = QStringLiteral("_");
  QString Addr3 = QStringLiteral("_");
  QString Call = QStringLiteral("_");
  QString Tele = QStringLiteral("02-xxx-xxxx");
  static TDMInformation read();
  // False when the file cannot be written or a text cannot be held.
  bool write() const;
};

// ---- label content ------------------------------------------------------------------------

// One addressee's label content.
struct PostData {
  QString District, Detail, Company, Department, Title, Name, PostCode;
};

using xFieldReader = std::function<QString(const QString& field)>;

// The content of address set 1 or 2 of the record `get` reads, by the
// request's column references and the paper's options.
PostData xPostData(const TxDM& refs, const xFieldReader& get, int set, const TPaperData& paper);
// "135-081" -> "1 3 5 - 0 8 1" (the first seven characters).
QString xSpacedPostCode(const QString& code);
// The five label lines (the fourth and fifth empty in the US-style order).
QStringList xLabelLines(const PostData& d, const TPaperData& paper);
// The sender lines: three lines and the postcode, or with AIROK "Y" the
// postcode, the second line and the first and third joined.
QStringList xSenderLines(const TDMInformation& s, const TPaperData& paper);

// "인쇄로 선택된 자료가 하나도 없으므로 ..." of an empty F9 selection.
QString xDMNothingSelectedText();
// A print that placed no label (every record's address kind blank or "0").
QString xDMNoLabelsText();

// ---- page -------------------------------------------------------------------------------

// The printable page in printer dots and millimetres.
struct TDMPageMetrics {
  int heightDots = 0, widthDots = 0;
  int dpiY = 300, dpiX = 300;
  int heightMM = 0, widthMM = 0;
  // Millimetres as round(dots / dpi x 25.4).
  static TDMPageMetrics of(int heightDots, int widthDots, int dpiY, int dpiX);
};

// ---- the engine ------------------------------------------------------------------------------

class DMLabelEngine {
 public:
  DMLabelEngine(const TPaperData& paper, const TDMInformation& sender, const TDMPageMetrics& page, TxPrtCanvas& canvas);

  // Checked before each label of the F8 and F9 loops: true stops the loop
  // (the labels of the current page are still printed).
  std::function<bool()> Cancelled;
  // Called as each page starts printing, with its number (1-based).
  std::function<void(int page)> PageStarted;
  // The document title.
  QString Title = QStringLiteral("DM");

  // ---- geometry (dots) ----
  int verticalDots(double mm) const;
  int horizontalDots(double mm) const;
  int fontHeight(int pointSize) const;
  int rowTop(int row) const;
  int colLeft(int col) const;

  // ---- loops; each returns the labels placed ----
  // F7: one sheet of copies of the current record.
  int PrintCurrent(xDataSet& ds, const TxDM& refs);
  // F8: every record from the current one to the end.
  int PrintFrom(xDataSet& ds, const TxDM& refs);
  // F9: the records of refs.Filter, from the first; the table's filter and
  // record come back afterwards (also after an error). -1 when nothing is
  // selected (nothing printed).
  int PrintSelected(xDataSet& ds, const TxDM& refs);

  // ---- pages ----
  // Places one label (five lines) at the next position; a full page is
  // printed first.
  void add(const QStringList& lines);
  // Prints the last, partly filled page and ends the document.
  void finish();
  int pages() const { return m_pages; }
  // False when the canvas could not begin the document.
  bool ok() const { return m_ok; }

 private:
  int labelsOf(xDataSet& ds, const TxDM& refs);
  void printPage();
  void drawLabel(int x, int y, const QStringList& lines);
  TxPrtFont font(const QString& name, const QString& size) const;

  TPaperData m_paper;
  TDMInformation m_sender;
  TDMPageMetrics m_page;
  TxPrtCanvas& m_canvas;
  QVector<QStringList> m_buffer;
  int m_pages = 0;
  bool m_begun = false;
  bool m_ok = true;
};
