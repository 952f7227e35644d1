/*
 * Settles how a report is printed and hands the result to the print job. TxPrtOn::PageSetUp runs
 * the sequence: the model loads the stored settings of the form and lays the job's presets over
 * them, then either a prepared choice or the dialog changes them, close stores them, and takeOver
 * copies them into the job. Dialog and model share one TxPageSetupModel by reference.
 * xApplyPrinter turns the settings into a page geometry and has to run again after a change to
 * printer, orientation, LPI or CPI, since the line and character counts come from it.
 */
#include "print/uPrtPageSetUp.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "widgets/xDialogOwner.h"
#include "widgets/xDialogSupport.h"
#include "settings/xIniFile.h"
#include "widgets/xMessage.h"
#include "print/xPageSetupSeam.h"
#include "settings/xSettings.h"
#include "text/xText.h"
#include "text/xYesNo.h"

namespace {

const char* const kNoPrinter = "현재 설치되어있는 프린터가 없으므로 프린터로의 인쇄는 불가능합니다";

// A stored integer; a value that is no number, or lies outside lo..hi, gives
// the default and its key is listed in `bad`.
int readInt(const xIniFile& ini, const QString& sec, const char* key, int def, QStringList& bad, int lo = -999,
            int hi = 999) {
  // A missing key gives the default silently; only a value that is present but unusable is listed,
  // so a form without stored settings raises no message.
  bool found = false;
  const QString v = ini.value(sec, QLatin1String(key), &found);
  if (!found) return def;
  bool ok = false;
  const int n = v.trimmed().toInt(&ok);
  if (ok && n >= lo && n <= hi) return n;
  bad << QLatin1String(key);
  return def;
}

// A key stored with an empty value counts as found and gives the empty text, not the default.
QString readText(const xIniFile& ini, const QString& sec, const char* key, const QString& def) {
  bool found = false;
  const QString v = ini.value(sec, QLatin1String(key), &found);
  return found ? v : def;
}

// The index must be 0 to 2. These texts are also what TARGETMODE stores, so changing one makes
// older stored values fall back to the first item.
QString rangeItem(int i) {
  static const char* const items[] = {"처음부터", "현재위치", "현재이하"};
  return QString::fromUtf8(items[i]);
}

QLabel* label(const QString& text, QWidget* parent) { return new QLabel(text, parent); }

QLineEdit* numberEdit(QWidget* parent) {
  auto* e = new QLineEdit(parent);
  // Three characters hold both ends of the validator's range, -99 and 999.
  e->setMaxLength(3);
  e->setValidator(new QIntValidator(-99, 999, e));
  e->setFixedWidth(48);
  return e;
}

}  // namespace

QString xNoPrinterText() { return QString::fromUtf8(kNoPrinter); }

// ---- settings ---------------------------------------------------------------------

QString TxPrintSettings::iniPath() {
  xEnsureLogFolder();
  return xLogFile(QStringLiteral("KVPRINT.INI"));
}

TxPrintSettings TxPrintSettings::read(const QString& formName) {
  TxPrintSettings s;
  const xIniFile ini(iniPath());
  const QString& f = formName;
  QStringList bad;
  // The defaults are the initial values of the struct itself, passed in as each field is read.
  s.LPI = readInt(ini, f, "LPI", s.LPI, bad, 1, 99);
  s.CPI = readText(ini, f, "CPI", s.CPI);
  // CPI is kept as text, so readInt can't check it; it gets the same 1 to 99 test here.
  if (xStrToInt(s.CPI) < 1 || xStrToInt(s.CPI) > 99) {
    bad << QStringLiteral("CPI");
    s.CPI = QStringLiteral("12");
  }
  s.FONTSIZE = readInt(ini, f, "FONTSIZE", s.FONTSIZE, bad, 1, 99);
  s.FONTNAME = readText(ini, f, "FONTNAME", s.FONTNAME);
  s.DUPEPAGE = readInt(ini, f, "DUPEPAGE", s.DUPEPAGE, bad, 0, 999);
  s.LEFTMARGIN = readInt(ini, f, "LEFTMARGIN", s.LEFTMARGIN, bad, 0, 999);
  // The two fine adjustments may be negative, so they use the wide default range of -999 to 999.
  s.LEFTMISE = readInt(ini, f, "LEFTMISE", s.LEFTMISE, bad);
  s.TOPMARGIN = readInt(ini, f, "TOPMARGIN", s.TOPMARGIN, bad, 0, 999);
  s.TOPMISE = readInt(ini, f, "TOPMISE", s.TOPMISE, bad);
  s.BOTTOMMARGIN = readInt(ini, f, "BOTTOMMARGIN", s.BOTTOMMARGIN, bad, 0, 999);
  s.ORIENTATIONS = readInt(ini, f, "ORIENTATIONS", s.ORIENTATIONS, bad, 0, 2);
  s.PRINTERINDEX = readInt(ini, f, "PRINTERINDEX", s.PRINTERINDEX, bad, -1, 9999);
  s.LOOPMENU = readText(ini, f, "LOOPMENU", s.LOOPMENU);
  s.FONTBOLD = readText(ini, f, "FONTBOLD", s.FONTBOLD);
  s.TARGETMODE = readText(ini, f, "TARGETMODE", s.TARGETMODE);
  // All unusable keys are gathered into one message. The file itself is not changed here.
  if (!bad.isEmpty())
    xMessage(QStringLiteral("인쇄설정(KVPRINT.INI) [") + formName +
             QStringLiteral("]의 값이 올바르지 않아 기본값으로 인쇄합니다: ") + bad.join(QStringLiteral(", ")));
  return s;
}

bool TxPrintSettings::write(const QString& formName) const {
  xIniFile ini(iniPath());
  const QString& f = formName;
  const auto num = [](int v) { return QString::number(v); };
  bool ok = ini.setValue(f, QStringLiteral("DUPEPAGE"), num(DUPEPAGE));
  // The call stands left of && so that it still runs after an earlier failure. With ok first, one
  // failed key would keep all later ones from being set.
  ok = ini.setValue(f, QStringLiteral("LEFTMARGIN"), num(LEFTMARGIN)) && ok;
  ok = ini.setValue(f, QStringLiteral("LEFTMISE"), num(LEFTMISE)) && ok;
  ok = ini.setValue(f, QStringLiteral("TOPMARGIN"), num(TOPMARGIN)) && ok;
  ok = ini.setValue(f, QStringLiteral("TOPMISE"), num(TOPMISE)) && ok;
  ok = ini.setValue(f, QStringLiteral("BOTTOMMARGIN"), num(BOTTOMMARGIN)) && ok;
  ok = ini.setValue(f, QStringLiteral("LPI"), num(LPI)) && ok;
  ok = ini.setValue(f, QStringLiteral("CPI"), CPI) && ok;
  ok = ini.setValue(f, QStringLiteral("FONTSIZE"), num(FONTSIZE)) && ok;
  ok = ini.setValue(f, QStringLiteral("FONTNAME"), FONTNAME) && ok;
  ok = ini.setValue(f, QStringLiteral("ORIENTATIONS"), num(ORIENTATIONS)) && ok;
  ok = ini.setValue(f, QStringLiteral("PRINTERINDEX"), num(PRINTERINDEX)) && ok;
  ok = ini.setValue(f, QStringLiteral("LOOPMENU"), LOOPMENU) && ok;
  ok = ini.setValue(f, QStringLiteral("FONTBOLD"), FONTBOLD) && ok;
  ok = ini.setValue(f, QStringLiteral("TARGETMODE"), TARGETMODE) && ok;
  // save also comes first, so the values that could be set are written even when ok is already
  // false.
  return ini.save() && ok;
}

// ---- geometry ------------------------------------------------------------------------

TxPageGeometry xApplyPrinter(TxPrintSettings& s, const QString& pdfFile) {
  TxPageGeometry g;
  // PRINTERINDEX counts through the installed printers and then the PDF printer, with -1 for the
  // default printer. With two printers installed, 0 and 1 are these two, 2 is PDF, and 3 is out of
  // range and becomes -1. The corrected index is written back to the caller's settings.
  const QStringList printers = xInstalledPrinters();
  const int pdfIndex = printers.size();
  if (s.PRINTERINDEX > pdfIndex || s.PRINTERINDEX < -1) s.PRINTERINDEX = -1;
  // Only 1 means portrait; 0 and 2 are both landscape.
  const bool landscape = s.ORIENTATIONS != 1;
  std::unique_ptr<QPrinter> p;
  // Without installed printers only the PDF printer, then index 0, can be made. Otherwise p stays
  // null and g keeps the initial values of TxPageGeometry, with printerExists not set here.
  if (!printers.isEmpty() || s.PRINTERINDEX == pdfIndex) p = xMakePrinter(s.PRINTERINDEX, landscape, pdfFile);
  if (p) {
    g.printerExists = true;
    g.printerName = s.PRINTERINDEX == pdfIndex ? xPdfPrinterName() : p->printerName();
    g.dpiY = g.dpiX = p->resolution();
    // The line and character counts use the printable area, not the paper; the full sheet is kept
    // apart in paperDots.
    const QRect r = p->pageLayout().paintRectPixels(p->resolution());
    g.heightDots = r.height();
    g.widthDots = r.width();
    g.printableDots = r;
    g.paperDots = p->pageLayout().fullRectPixels(p->resolution()).size();
  }
  const int cpi = xStrToInt(s.CPI);
  // Dots over dots per inch give inches, and inches times pitch give the count. 3300 dots at 300
  // dpi and 6 LPI are 66 lines; 2400 dots at 12 CPI are 96 characters. The line count keeps its
  // fraction until takeOver rounds it, while a partial character is cut off.
  g.linesPerPage = double(g.heightDots) / g.dpiY * s.LPI;
  g.charsPerLine = static_cast<int>(std::trunc(double(cpi) * g.widthDots / g.dpiX));
  return g;
}

// ---- model -------------------------------------------------------------------------------

void TxPageSetupModel::load(const TxPrtOn& job, const QString& name) {
  // A blank form name shares one common section.
  formName = name.trimmed().isEmpty() ? QStringLiteral("tolven") : name;
  s = TxPrintSettings::read(formName);
  // The stored settings are read first so that the job's presets can override them. Each preset
  // also sets a lock, which showEvent uses to disable the matching control.
  if (job.LPI > 0) {
    s.LPI = job.LPI;
    lockLPI = true;
  }
  // This compares text: an empty CPI and "0" are not greater than "0" and leave the stored value,
  // while "12" is taken.
  if (job.CPI > QLatin1String("0")) {
    s.CPI = job.CPI;
    lockCPI = true;
  }
  if (!job.FontName.trimmed().isEmpty()) {
    s.FONTNAME = job.FontName;
    lockFontName = true;
  }
  if (job.FontSize > 0) {
    s.FONTSIZE = job.FontSize;
    lockFontSize = true;
  }
  // A margin preset of -1 stands for a forced 0.
  const auto margin = [](int preset, int& value, bool& lock) {
    // 0 means no preset and leaves the stored margin open to change; 5 forces 5, and -1 forces 0.
    if (preset == 0) return;
    value = preset < 0 ? 0 : preset;
    lock = true;
  };
  margin(job.LeftMargin, s.LEFTMARGIN, lockLeft);
  margin(job.TopMargin, s.TOPMARGIN, lockTop);
  margin(job.BottomMargin, s.BOTTOMMARGIN, lockBottom);
  // A job can force landscape but not portrait; without the flag the stored orientation stays.
  if (job.Landscape) {
    s.ORIENTATIONS = 0;
    lockLandscape = true;
  }
  autoPrint = job.AutoPrint;
  previewEnabled = !job.NoPreview;
  excelEnabled = job.ExcelAllowed;

  // The range: preselected (and locked) unless the caller lets the user
  // choose; otherwise the stored one.
  range.clear();
  if (job.RangeKind != QLatin1String("ALL")) {
    if (!job.RangeFree) range = rangeItem(1);
  } else {
    if (!job.RangeFree) range = rangeItem(0);
  }
  // FromStart wins over the choices above, even when RangeFree left the range open.
  if (job.FromStart) range = rangeItem(0);
  // An empty range up to here means that the user may choose, so the lock has to be taken before a
  // value is filled in below.
  lockRange = !range.isEmpty();
  if (!lockRange) {
    // A stored text that matches none of the three items leaves the first one selected.
    range = rangeItem(0);
    for (int i = 0; i < 3; ++i)
      if (s.TARGETMODE == rangeItem(i)) range = rangeItem(i);
  }

  const QString path = xPrintFormPath(formName);
  // The path stays empty when the form has no template file, and that disables the form button in
  // the dialog.
  templatePath = QFileInfo(path).isFile() ? path : QString();
  // Comes last because it needs the final pitch, orientation and printer index, and it may correct
  // the index.
  geo = xApplyPrinter(s, pdfFile);
}

void TxPageSetupModel::close() {
  // Typed values that give no page grid take the defaults.
  const TxPrintSettings d;
  if (s.LPI < 1) s.LPI = d.LPI;
  if (xStrToInt(s.CPI) < 1) s.CPI = d.CPI;
  if (s.FONTSIZE < 1) s.FONTSIZE = d.FONTSIZE;
  s.TARGETMODE = range;
  // Runs before write, so that the stored printer index is the corrected one and the geometry
  // matches the values just repaired. Values preset by the job are stored along with the rest.
  geo = xApplyPrinter(s, pdfFile);
  s.write(formName);
}

void TxPageSetupModel::takeOver(TxPrtOn& job) const {
  // Expects close to have run, because the page size and counts below are copied from geo as it
  // stands.
  job.PrinterName = geo.printerName;
  job.Mode = mode;
  job.Range = range;
  job.TextFile = textFile;
  job.PdfFile = pdfFile;
  job.Copies = s.DUPEPAGE;
  job.LeftMargin = s.LEFTMARGIN;
  job.LeftFine = s.LEFTMISE;
  job.TopMargin = s.TOPMARGIN;
  job.TopFine = s.TOPMISE;
  job.BottomMargin = s.BOTTOMMARGIN;
  job.PageHeightDots = geo.heightDots;
  job.PageWidthDots = geo.widthDots;
  job.Sheet.dpi = geo.dpiX;
  job.Sheet.paper = geo.paperDots;
  job.Sheet.printable = geo.printableDots;
  // A count of 66.5 becomes 66 and 67.5 becomes 68.
  job.LinesPerPage = static_cast<int>(std::nearbyint(geo.linesPerPage));  // halves to even
  // With 66 lines and a bottom margin of 3, the last line is 63.
  job.LastLine = job.LinesPerPage - job.BottomMargin;
  job.CharsPerLine = geo.charsPerLine;
  // Going through xYes and back turns whatever text was stored into the one form that xYN gives.
  job.LoopMenu = xYN(xYes(s.LOOPMENU));
  job.Bold = xYes(s.FONTBOLD);
  job.PrinterIndex = s.PRINTERINDEX;
  job.LandscapeChosen = s.ORIENTATIONS != 1;
  job.PageFont.family = xFontFamily(s.FONTNAME.trimmed());
  job.PageFont.pointSize = s.FONTSIZE > 0 ? s.FONTSIZE : 7;
  // "HY헤드라인M" (the bold waybill templates) is the bold face of the coding font.
  job.PageFont.bold = job.Bold || s.FONTNAME.trimmed() == QStringLiteral("HY헤드라인M");
  job.PageFont.italic = false;
  job.PageFont.underline = false;
}

QString xTextEditorProgram() {
  // The environment variable wins and is used as given, without a check that the program exists.
  // After it comes the first editor of the list found on the search path, and last the desktop's
  // own opener.
  const QString own = qEnvironmentVariable("ORDERDESK_EDITOR");
  if (!own.isEmpty()) return own;
  for (const char* name :
       {"gnome-text-editor", "gedit", "mousepad", "kate", "kwrite", "pluma", "xed", "featherpad", "leafpad"}) {
    const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (!found.isEmpty()) return found;
  }
  return QStringLiteral("xdg-open");
}

bool xOpenInTextEditor(const QString& path, const xEditorStarter& start) {
  if (path.isEmpty() || !QFileInfo(path).isFile()) return false;
  // A given start function replaces the real launch. True means that the file exists and a start
  // was requested, not that the editor has come up.
  if (start)
    start(xTextEditorProgram(), {path});
  else
    QProcess::startDetached(xTextEditorProgram(), {path});
  return true;
}

// ---- TxPrtOn::PageSetUp ---------------------------------------------------------------

bool TxPrtOn::PageSetUp(const QString& formName) {
  // Both ways through this method, the prepared choice and the dialog, end with close and then
  // takeOver. The order matters: close repairs the values and computes the geometry that takeOver
  // copies.
  Line = 0;
  TxPageSetupModel m;
  TxPageSetupChoice choice;
  // Cleared first, so that a canvas from an earlier run is not used again when the dialog is shown
  // this time.
  ScriptCanvas = nullptr;
  if (xTakePageSetupChoice(choice)) {
    m.pdfFile = choice.pdfFile;
    if (!choice.pdfFile.isEmpty()) {
      // The PDF printer is chosen in the printer list.
      m.load(*this, formName);
      // Set after load, which replaces all of m.s. The index just past the installed printers is
      // the PDF printer.
      m.s.PRINTERINDEX = xInstalledPrinters().size();
    } else {
      m.load(*this, formName);
    }
    // A range fixed by the job wins over the prepared choice, just as the dialog disables its
    // range list.
    if (!choice.range.isEmpty() && !m.lockRange) m.range = choice.range;
    if (choice.copies > 0) m.s.DUPEPAGE = choice.copies;
    if (choice.loopMenu) m.s.LOOPMENU = xYN(*choice.loopMenu);
    if (choice.bold) m.s.FONTBOLD = xYN(*choice.bold);
    // The printer index may have changed since load, and the check of printerExists below needs
    // the new state.
    m.geo = xApplyPrinter(m.s, m.pdfFile);
    m.mode = choice.mode;
    // A canvas takes the place of a printer, so printing with one goes on even when none exists.
    if (m.mode == QLatin1String("PRT") && !m.geo.printerExists && !choice.canvas) {
      xMessage(QString::fromUtf8(kNoPrinter));
      m.mode = QStringLiteral("EXIT");
    }
    // These two tests keep the limits that the dialog enforces by disabling its preview and Excel
    // buttons.
    if (m.mode == QLatin1String("SCR") && !m.previewEnabled) m.mode = QStringLiteral("EXIT");
    if (m.mode == QLatin1String("EXC") && !m.excelEnabled) m.mode = QStringLiteral("EXIT");
    m.textFile = choice.textFile;
    m.close();
    ScriptCanvas = choice.canvas;
    ShowResult = choice.showResult;
  } else {
    m.load(*this, formName);
    {
      // Owned by the window the print was started from, or the window on
      // top, so that it shows above a screen that stays on top.
      TFormPrtPageSetUp dlg(m, xDialogOwner());
      dlg.exec();
    }
    ShowResult = true;
  }
  m.takeOver(*this);
  // The given printer name counts only together with a canvas, and has to come after takeOver,
  // which sets PrinterName from the geometry.
  if (ScriptCanvas && !choice.printerName.isEmpty()) PrinterName = choice.printerName;
  // Handles waiting events, such as repaints behind the closed dialog, before the caller goes on.
  QCoreApplication::processEvents();
  // The result is true even after a cancel; the caller has to look at Mode, which is then EXIT, or
  // empty if the window was closed.
  return true;
}

// ---- the dialog -------------------------------------------------------------------------

TFormPrtPageSetUp::TFormPrtPageSetUp(TxPageSetupModel& model, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_model(model) {
  // Builds the controls and connections only. The values of the model are filled in by showEvent.
  setObjectName(QStringLiteral("FormPrtPageSetUp"));
  setWindowTitle(QStringLiteral(" 인쇄작업 ") + m_model.formName.toUpper());
  auto* root = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  top->addLayout(left, 3);
  top->addLayout(right, 2);
  root->addLayout(top);

  auto* gDpi = new QGroupBox(QStringLiteral("프린트 해상도(DPI)"), this);
  LabelResolution = new QLabel(gDpi);
  LabelResolution->setTextInteractionFlags(Qt::TextSelectableByMouse);
  (new QVBoxLayout(gDpi))->addWidget(LabelResolution);
  left->addWidget(gDpi);

  auto* gFont = new QGroupBox(QStringLiteral("글씨체"), this);
  auto* fl = new QGridLayout(gFont);
  ComboFontName = new QComboBox(gFont);
  // An editable list can show a stored font name that is not installed; a fixed list would ignore
  // it.
  ComboFontName->setEditable(true);
  ComboFontName->setMinimumWidth(180);
  EditFontSize = new QLineEdit(gFont);
  EditFontSize->setMaxLength(2);
  EditFontSize->setValidator(new QIntValidator(1, 99, EditFontSize));
  EditFontSize->setFixedWidth(40);
  LabelSample = new QLabel(QStringLiteral("가나다라마바사 ABCDEF abcdef 0123456789"), gFont);
  fl->addWidget(ComboFontName, 0, 0);
  fl->addWidget(EditFontSize, 0, 1);
  fl->addWidget(LabelSample, 1, 0, 1, 2);
  left->addWidget(gFont);

  auto* gPitch = new QGroupBox(QStringLiteral("인쇄간격"), this);
  auto* pl = new QHBoxLayout(gPitch);
  ComboLPI = new QComboBox(gPitch);
  // Editable, so that a stored pitch outside the short list can still be shown and typed.
  ComboLPI->setEditable(true);
  ComboLPI->addItems({"6", "8", "7", "9", "10", "11"});
  ComboCPI = new QComboBox(gPitch);
  ComboCPI->setEditable(true);
  ComboCPI->addItems({"12", "15"});
  pl->addWidget(label(QStringLiteral("LPI"), gPitch));
  pl->addWidget(ComboLPI);
  pl->addWidget(label(QStringLiteral("CPI"), gPitch));
  pl->addWidget(ComboCPI);
  left->addWidget(gPitch);

  auto* gPrinter = new QGroupBox(QStringLiteral("프린터 이름"), this);
  auto* prl = new QHBoxLayout(gPrinter);
  ComboPrinter = new QComboBox(gPrinter);
  ComboPrinter->setMinimumWidth(200);
  ButtonPrinter = new QPushButton(QStringLiteral("프린터설정"), gPrinter);
  prl->addWidget(ComboPrinter, 1);
  prl->addWidget(ButtonPrinter);
  left->addWidget(gPrinter);

  auto* gMargin = new QGroupBox(QStringLiteral("인쇄매수/여백(라인단위)조정"), this);
  auto* ml = new QGridLayout(gMargin);
  EditLeft = numberEdit(gMargin);
  EditTop = numberEdit(gMargin);
  EditBottom = numberEdit(gMargin);
  EditCopies = numberEdit(gMargin);
  EditTopFine = numberEdit(gMargin);
  EditLeftFine = numberEdit(gMargin);
  ml->addWidget(label(QStringLiteral("왼쪽여백"), gMargin), 0, 0);
  ml->addWidget(EditLeft, 0, 1);
  ml->addWidget(label(QStringLiteral("위쪽여백"), gMargin), 0, 2);
  ml->addWidget(EditTop, 0, 3);
  ml->addWidget(label(QStringLiteral("아래여백"), gMargin), 0, 4);
  ml->addWidget(EditBottom, 0, 5);
  ml->addWidget(label(QStringLiteral("인쇄매수"), gMargin), 1, 0);
  ml->addWidget(EditCopies, 1, 1);
  ml->addWidget(label(QStringLiteral("위쪽미세"), gMargin), 1, 2);
  ml->addWidget(EditTopFine, 1, 3);
  ml->addWidget(label(QStringLiteral("왼쪽미세"), gMargin), 1, 4);
  ml->addWidget(EditLeftFine, 1, 5);
  left->addWidget(gMargin);

  auto* gRange = new QGroupBox(QStringLiteral("인쇄범위"), this);
  ComboRange = new QComboBox(gRange);
  (new QVBoxLayout(gRange))->addWidget(ComboRange);
  right->addWidget(gRange);

  auto* gEtc = new QGroupBox(QStringLiteral("기타사항"), this);
  auto* el = new QVBoxLayout(gEtc);
  CheckLoop = new QCheckBox(QStringLiteral("반복표시"), gEtc);
  CheckLandscape = new QCheckBox(QStringLiteral("넓은방향"), gEtc);
  CheckBold = new QCheckBox(QStringLiteral("굵은문자"), gEtc);
  el->addWidget(CheckLoop);
  el->addWidget(CheckLandscape);
  el->addWidget(CheckBold);
  right->addWidget(gEtc);

  auto* gWay = new QGroupBox(QStringLiteral("인쇄방식"), this);
  auto* wl = new QVBoxLayout(gWay);
  LabelMaxLine = new QLabel(gWay);
  LabelMaxChar = new QLabel(gWay);
  wl->addWidget(LabelMaxLine);
  wl->addWidget(LabelMaxChar);
  right->addWidget(gWay);
  right->addStretch(1);

  auto* buttons = new QHBoxLayout;
  ButtonPrint = new QPushButton(QStringLiteral("인쇄시작[F5]"), this);
  ButtonPreview = new QPushButton(QStringLiteral("미리보기[F6]"), this);
  ButtonText = new QPushButton(QStringLiteral("문서파일[F7]"), this);
  ButtonForm = new QPushButton(QStringLiteral("양식변경[F8]"), this);
  ButtonExcel = new QPushButton(QStringLiteral("엑셀저장[F9]"), this);
  ButtonCancel = new QPushButton(QStringLiteral("인쇄취소[Esc]"), this);
  for (QPushButton* b : {ButtonPrint, ButtonPreview, ButtonText, ButtonForm, ButtonExcel, ButtonCancel}) {
    // Keeps the Enter key in an input field from pressing one of these buttons and starting a
    // print.
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  root->addLayout(buttons);

  TimerPrt = new QTimer(this);
  TimerPrt->setInterval(1);
  connect(TimerPrt, &QTimer::timeout, this, [this] {
    // Stopped before the click, because onPrint may open a file dialog or message whose event loop
    // would let the timer fire again.
    TimerPrt->stop();
    ButtonPrint->click();
  });

  connect(ButtonPrint, &QPushButton::clicked, this, &TFormPrtPageSetUp::onPrint);
  connect(ButtonPreview, &QPushButton::clicked, this, [this] { finish(QStringLiteral("SCR")); });
  connect(ButtonExcel, &QPushButton::clicked, this, [this] { finish(QStringLiteral("EXC")); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { finish(QStringLiteral("EXIT")); });
  connect(ButtonText, &QPushButton::clicked, this, &TFormPrtPageSetUp::onTextFile);
  connect(ButtonForm, &QPushButton::clicked, this, &TFormPrtPageSetUp::onForm);
  connect(ButtonPrinter, &QPushButton::clicked, this, &TFormPrtPageSetUp::printerSetup);
  connect(ComboFontName, &QComboBox::currentTextChanged, this, [this](const QString& name) {
    QFont f(xFontFamily(name.trimmed()));
    f.setPointSize(10);
    LabelSample->setFont(f);
  });
  const auto reapply = [this] {
    // Filling the controls also emits these signals. Until m_shown is set, readControls would copy
    // half-filled controls over the model.
    if (!m_shown || m_closing) return;
    readControls();
    m_model.geo = xApplyPrinter(m_model.s, m_model.pdfFile);
    showGeometry();
  };
  connect(ComboLPI, &QComboBox::currentTextChanged, this, reapply);
  connect(ComboCPI, &QComboBox::currentTextChanged, this, reapply);
  connect(ComboPrinter, &QComboBox::currentIndexChanged, this, reapply);
  connect(CheckLandscape, &QCheckBox::toggled, this, reapply);
}

TFormPrtPageSetUp::~TFormPrtPageSetUp() = default;

void TFormPrtPageSetUp::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // The lists are filled by appending, so a second pass would double their entries.
  if (m_shown) return;
  xApplyFormColor(this);
  setAutoFillBackground(true);

  ButtonPreview->setEnabled(m_model.previewEnabled);
  ButtonExcel->setEnabled(m_model.excelEnabled);
  ButtonForm->setEnabled(!m_model.templatePath.isEmpty());

  QStringList families = QFontDatabase::families();
  families.sort(Qt::CaseInsensitive);
  ComboFontName->addItems(families);
  ComboFontName->setCurrentText(m_model.s.FONTNAME);
  ComboFontName->setEnabled(!m_model.lockFontName);
  EditFontSize->setText(QString::number(m_model.s.FONTSIZE));
  EditFontSize->setReadOnly(m_model.lockFontSize);
  EditFontSize->setEnabled(!m_model.lockFontSize);
  ComboLPI->setCurrentText(QString::number(m_model.s.LPI));
  ComboLPI->setEnabled(!m_model.lockLPI);
  ComboCPI->setCurrentText(m_model.s.CPI);
  ComboCPI->setEnabled(!m_model.lockCPI);
  EditLeft->setText(QString::number(m_model.s.LEFTMARGIN));
  EditLeft->setEnabled(!m_model.lockLeft);
  EditTop->setText(QString::number(m_model.s.TOPMARGIN));
  EditTop->setEnabled(!m_model.lockTop);
  EditBottom->setText(QString::number(m_model.s.BOTTOMMARGIN));
  EditBottom->setEnabled(!m_model.lockBottom);
  EditCopies->setText(QString::number(m_model.s.DUPEPAGE));
  EditTopFine->setText(QString::number(m_model.s.TOPMISE));
  EditLeftFine->setText(QString::number(m_model.s.LEFTMISE));
  for (int i = 0; i < 3; ++i) ComboRange->addItem(rangeItem(i));
  ComboRange->setCurrentText(m_model.range);
  ComboRange->setEnabled(!m_model.lockRange);
  CheckLoop->setChecked(xYes(m_model.s.LOOPMENU));
  CheckBold->setChecked(xYes(m_model.s.FONTBOLD));
  CheckLandscape->setChecked(m_model.s.ORIENTATIONS != 1);
  CheckLandscape->setEnabled(!m_model.lockLandscape);

  const QStringList printers = xInstalledPrinters();
  // This entry moves the PDF printer from position 0 to 1, which comboOfIndex and indexOfCombo
  // allow for.
  if (printers.isEmpty()) ComboPrinter->addItem(QStringLiteral("(설치된 프린터 없음)"));
  ComboPrinter->addItems(printers);
  ComboPrinter->addItem(xPdfPrinterName());
  // Corrects an index that is out of range before it is turned into a list position.
  m_model.geo = xApplyPrinter(m_model.s, m_model.pdfFile);
  // Remembers the position set by the program, so that readControls can tell a later pick by the
  // user from it.
  m_shownPrinter = comboOfIndex(m_model.s.PRINTERINDEX);
  ComboPrinter->setCurrentIndex(m_shownPrinter);
  showGeometry();
  xReadPosition(this, m_model.formName, 100, 120);
  // Set only after the controls hold their values; from here on changes reach the model.
  m_shown = true;
  // The timer lets the dialog finish showing before the print button is pressed.
  if (m_model.autoPrint) TimerPrt->start();
}

// Entries of the printer list: the installed printers, then the PDF printer;
// without installed printers a first entry stands for "no printer" (-1).
int TFormPrtPageSetUp::comboOfIndex(int index) const {
  const QStringList printers = xInstalledPrinters();
  // With no printers the list is "none" and then PDF, so index 0 is entry 1 and -1 is entry 0.
  if (printers.isEmpty()) return index == 0 ? 1 : 0;
  if (index >= 0) return index;
  // -1 shows the entry of the default printer, or the first entry if that printer is not in the
  // list.
  const int def = printers.indexOf(xDefaultPrinterName());
  return def >= 0 ? def : 0;
}

int TFormPrtPageSetUp::indexOfCombo(int item) const {
  // The reverse of comboOfIndex for picked entries. With printers installed it returns the
  // position and not -1, which is why readControls calls it only after a change.
  if (xInstalledPrinters().isEmpty()) return item == 1 ? 0 : -1;
  return item;
}

void TFormPrtPageSetUp::showGeometry() {
  const TxPageGeometry& g = m_model.geo;
  // 3300 dots at 300 dpi are 11.00 inches, shown as 279 mm.
  const double hIn = double(g.heightDots) / g.dpiY;
  const double wIn = double(g.widthDots) / g.dpiX;
  LabelResolution->setText(
      QStringLiteral("세로 %1 DPI  가로 %2 DPI\n높이 %3 Dot  폭 %4 Dot\n높이 %5 Inch  폭 %6 Inch\n높이 %7 mm  폭 %8 mm")
          .arg(g.dpiY)
          .arg(g.dpiX)
          .arg(g.heightDots)
          .arg(g.widthDots)
          .arg(hIn, 0, 'f', 2)
          .arg(wIn, 0, 'f', 2)
          .arg(qRound(hIn * 25.4))
          .arg(qRound(wIn * 25.4)));
  // Shown without decimals, although the geometry still holds the fraction.
  LabelMaxLine->setText(QString::asprintf("%4.0f", g.linesPerPage) + QStringLiteral(" Line"));
  LabelMaxChar->setText(QString::asprintf("%4.0f", double(g.charsPerLine)) + QStringLiteral(" Char"));
  QFont f(xFontFamily(ComboFontName->currentText().trimmed()));
  f.setPointSize(10);
  LabelSample->setFont(f);
}

void TFormPrtPageSetUp::readControls() {
  TxPrintSettings& s = m_model.s;
  s.FONTNAME = ComboFontName->currentText();
  s.FONTSIZE = xStrToInt(EditFontSize->text());
  s.LPI = xStrToInt(ComboLPI->currentText());
  s.CPI = ComboCPI->currentText();
  s.LEFTMARGIN = xStrToInt(EditLeft->text());
  s.TOPMARGIN = xStrToInt(EditTop->text());
  s.BOTTOMMARGIN = xStrToInt(EditBottom->text());
  s.DUPEPAGE = xStrToInt(EditCopies->text());
  s.TOPMISE = xStrToInt(EditTopFine->text());
  s.LEFTMISE = xStrToInt(EditLeftFine->text());
  s.LOOPMENU = xYN(CheckLoop->isChecked());
  s.FONTBOLD = xYN(CheckBold->isChecked());
  // Landscape is written as 0, so a 2 left by the printer setup becomes 0 here; both mean the same
  // to xApplyPrinter.
  s.ORIENTATIONS = CheckLandscape->isChecked() ? 0 : 1;
  // The printer index changes only when the user picked another entry, so a
  // stored -1 (the default printer) stays -1.
  if (ComboPrinter->currentIndex() != m_shownPrinter) {
    s.PRINTERINDEX = indexOfCombo(ComboPrinter->currentIndex());
    m_shownPrinter = ComboPrinter->currentIndex();
  }
  m_model.range = ComboRange->currentText();
}

void TFormPrtPageSetUp::finish(const QString& mode) {
  // The mode has to be set first, because accept leads straight into done, which stores the model
  // and closes the dialog.
  m_model.mode = mode;
  accept();
}

void TFormPrtPageSetUp::onPrint() {
  // Typed margins, font size and copies send no signal to the model, so they are collected here,
  // and the geometry is computed again before the printer is checked.
  readControls();
  m_model.geo = xApplyPrinter(m_model.s, m_model.pdfFile);
  if (!m_model.geo.printerExists) {
    xMessage(QString::fromUtf8(kNoPrinter));
    finish(QStringLiteral("EXIT"));
    return;
  }
  // The index equal to the number of installed printers is the PDF printer, which needs a file
  // name first.
  if (m_model.s.PRINTERINDEX == xInstalledPrinters().size()) {
    const QString doc = xProgramFolder() + QStringLiteral("DOC");
    QDir().mkpath(doc);
    QString file = QFileDialog::getSaveFileName(this, QStringLiteral("PDF 파일"), doc + QStringLiteral("/TOLVEN.PDF"),
                                                QStringLiteral("PDF 파일(*.pdf)"));
    if (file.isEmpty()) {
      // Leaving the file dialog also closes this one, but with LOOP, so that the caller can tell
      // it from a cancelled print.
      finish(QStringLiteral("LOOP"));
      return;
    }
    // "report" becomes "report.PDF", while a name that already has a suffix is kept as typed.
    if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".PDF");
    m_model.pdfFile = file;
  }
  finish(QStringLiteral("PRT"));
}

void TFormPrtPageSetUp::onTextFile() {
  readControls();
  const QString doc = xProgramFolder() + QStringLiteral("DOC");
  QDir().mkpath(doc);
  QString selected;
  QString file = QFileDialog::getSaveFileName(
      this, QStringLiteral("문서파일"), doc + QStringLiteral("/TOLVEN.TXT"),
      QStringLiteral("텍스트화일(*.txt);;노트패드화일(*.txt);;워드패드화일(*.doc);;한글워드프로세서(*.hwp)"),
      &selected);
  if (file.isEmpty()) {
    finish(QStringLiteral("LOOP"));
    return;
  }
  // The default suffix is .TXT, whichever file type was picked in the dialog.
  if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".TXT");
  m_model.textFile = file;
  finish(QStringLiteral("TXT"));
}

void TFormPrtPageSetUp::onForm() {
  xOpenInTextEditor(m_model.templatePath);
  // Editing the template ends this print run, so the job gets EXIT and does not go on to print.
  finish(QStringLiteral("EXIT"));
}

void TFormPrtPageSetUp::printerSetup() {
  const QStringList printers = xInstalledPrinters();
  if (printers.isEmpty()) {
    xMessage(QString::fromUtf8(kNoPrinter) +
             QStringLiteral("\r미리보기 기능은 가능하므로 출력상태를 확인하려면 미리보기를 하세요"));
    return;
  }
  // The system dialog starts from the default printer with the orientation of the model, not from
  // the entry picked in the list.
  std::unique_ptr<QPrinter> p = xMakePrinter(-1, m_model.s.ORIENTATIONS != 1);
  if (!p) return;
  QPrintDialog dlg(p.get(), this);
  if (dlg.exec() == QDialog::Accepted) {
    // A printer that is not in the list gives -1, which stands for the default printer.
    const int i = printers.indexOf(p->printerName());
    m_model.s.PRINTERINDEX = i;
    m_model.s.ORIENTATIONS = p->pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
    // Switched off while the two controls follow the model, so that their signals do not start
    // reapply and read the controls back halfway. The single update after the block covers both
    // changes.
    m_shown = false;
    // Updated together with the list, so that readControls sees no pick by the user and keeps the
    // index set above.
    m_shownPrinter = comboOfIndex(i);
    ComboPrinter->setCurrentIndex(m_shownPrinter);
    CheckLandscape->setChecked(m_model.s.ORIENTATIONS != 1);
    m_shown = true;
  }
  m_model.geo = xApplyPrinter(m_model.s, m_model.pdfFile);
  showGeometry();
}

void TFormPrtPageSetUp::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_F5:
      ButtonPrint->click();
      return;
    case Qt::Key_F6:
      if (ButtonPreview->isEnabled()) ButtonPreview->click();
      return;
    case Qt::Key_F7:
      ButtonText->click();
      return;
    case Qt::Key_F8:
      if (ButtonForm->isEnabled()) ButtonForm->click();
      return;
    case Qt::Key_F9:
      if (ButtonExcel->isEnabled()) ButtonExcel->click();
      return;
    case Qt::Key_Escape:
      // Goes through the button, so that the mode becomes EXIT. The handling in QDialog would
      // reject the dialog, and done would then clear the mode.
      ButtonCancel->click();
      return;
    default:
      QDialog::keyPressEvent(e);
  }
}

void TFormPrtPageSetUp::done(int r) {
  // Lets the closing steps run once, even if another close request comes in while they are at
  // work.
  if (m_closing) return;
  m_closing = true;
  // A pending automatic print must not press the button of a dialog that is closing.
  TimerPrt->stop();
  // Closed by the window button: no mode.
  if (r != QDialog::Accepted) m_model.mode.clear();
  // Controls that were never filled are empty, and reading them would overwrite the loaded
  // settings.
  if (m_shown) readControls();
  // Stores the settings however the dialog was closed, so a cancel keeps the changed values too.
  m_model.close();
  if (m_shown) xWritePosition(this, m_model.formName, y(), x());
  QDialog::done(r);
}

#include "moc_uPrtPageSetUp.cpp"
