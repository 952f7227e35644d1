/*
 * Settles the printer, orientation and printable page of a label job, from a queued choice or from
 * a window. The caller's TDMPrintSetup is the shared state: read() loads the stored numbers,
 * apply() turns them into a usable index and page metrics, and write() stores them. The window
 * works on that object by reference, so the user's changes stay in it even after a cancel. apply()
 * has to follow a change of printer or orientation, since Page keeps the old measurements until
 * then.
 */
#include "uKVDMPageSetUp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "print/xPageSetupSeam.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xMessage.h"

namespace {
const QString kKvdmPageSetUpSection = QStringLiteral("DMPRINT");
}

// ---- model ------------------------------------------------------------------------------------

QStringList TDMPrintSetup::printerList() { return xInstalledPrinters() << xPdfPrinterName(); }

// The PDF entry follows the installed printers, so its index equals their count: with two
// printers, 0 and 1 are printers and 2 is PDF; with none, 0 is PDF.
bool TDMPrintSetup::pdfChosen() const { return PrinterIndex == xInstalledPrinters().size(); }

// The index is taken unchecked here, so apply() must run before it is used to pick a printer.
void TDMPrintSetup::read() {
  const QString path = xDMIniPath();
  Orientation = xIniReadInt(path, kKvdmPageSetUpSection, QStringLiteral("ORIENTATIONS"), 1);
  PrinterIndex = xIniReadInt(path, kKvdmPageSetUpSection, QStringLiteral("PRINTERINDEX"), -1);
}

void TDMPrintSetup::apply() {
  const int count = int(printerList().size());
  // With two printers the list has three entries, so 0 to 2 stay and 3 becomes -1. This comes
  // before makePrinter(), which passes the index on.
  if (PrinterIndex >= count || PrinterIndex < -1) PrinterIndex = -1;
  int heightDots = 6744, widthDots = 4676, dpiY = 600, dpiX = 600;  // A4 at 600 dpi
  // These figures remain when no printer is found, so the page still has a size; landscape turns
  // them into 4676 high by 6744 wide.
  if (landscape()) std::swap(heightDots, widthDots);
  PrinterExists = false;
  PrinterName.clear();
  if (std::unique_ptr<QPrinter> p = makePrinter()) {
    PrinterExists = true;
    PrinterName = pdfChosen() ? xPdfPrinterName() : p->printerName();
    dpiY = dpiX = p->resolution();
    const QRect r = p->pageLayout().paintRectPixels(p->resolution());
    heightDots = r.height();
    widthDots = r.width();
  }
  Page = TDMPageMetrics::of(heightDots, widthDots, dpiY, dpiX);
}

bool TDMPrintSetup::write() const {
  xEnsureLogFolder();
  xIniFile ini(xDMIniPath());
  ini.setValue(kKvdmPageSetUpSection, QStringLiteral("ORIENTATIONS"), QString::number(Orientation));
  ini.setValue(kKvdmPageSetUpSection, QStringLiteral("PRINTERINDEX"), QString::number(PrinterIndex));
  return ini.save();
}

std::unique_ptr<QPrinter> TDMPrintSetup::makePrinter() const {
  if (xInstalledPrinters().isEmpty() && !pdfChosen()) return nullptr;
  return xMakePrinter(PrinterIndex, landscape(), PdfFile);
}

// ---- window ---------------------------------------------------------------------------------

TFormKVDMPageSetUp::TFormKVDMPageSetUp(TDMPrintSetup& setup, const QString& captionSuffix, QWidget* parent)
    : QDialog(parent), m_setup(setup) {
  setObjectName(QStringLiteral("FormKVDMPageSetUp"));
  setWindowTitle(QStringLiteral(" 인쇄작업") + captionSuffix);
  xApplyFormColor(this);
  setAutoFillBackground(true);
  auto ro = [this] {
    auto* e = new QLineEdit(this);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
  };
  ComboPrinter = new QComboBox(this);
  ComboPrinter->addItems(TDMPrintSetup::printerList());
  CheckBoxLandScape = new QCheckBox(QStringLiteral("넓은방향"), this);
  xEditName = ro();
  xEditPixelY = ro();
  xEditPixelX = ro();
  xEditInchY = ro();
  xEditInchX = ro();
  xEditMMY = ro();
  xEditMMX = ro();
  xEditV = ro();
  xEditH = ro();
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("프린터"), ComboPrinter);
  form->addRow(QString(), CheckBoxLandScape);
  form->addRow(QStringLiteral("프린터명"), xEditName);
  auto pair = [this](QLineEdit* a, QLineEdit* b) {
    auto* w = new QWidget(this);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(new QLabel(QStringLiteral("세로"), w));
    h->addWidget(a);
    h->addWidget(new QLabel(QStringLiteral("가로"), w));
    h->addWidget(b);
    return w;
  };
  form->addRow(QStringLiteral("픽셀(Dot)"), pair(xEditPixelY, xEditPixelX));
  form->addRow(QStringLiteral("인치(Inch)"), pair(xEditInchY, xEditInchX));
  form->addRow(QStringLiteral("밀리(mm)"), pair(xEditMMY, xEditMMX));
  auto* dpi = new QGroupBox(QStringLiteral("프린트 해상도(DPI)"), this);
  auto* dl = new QHBoxLayout(dpi);
  dl->addWidget(pair(xEditV, xEditH));
  ButtonSetup = new QPushButton(QStringLiteral("프린터설정[F3]"), this);
  ButtonPrint = new QPushButton(QStringLiteral("인쇄시작[F5]"), this);
  ButtonCancel = new QPushButton(QStringLiteral("인쇄취소[Esc]"), this);
  for (QPushButton* b : {ButtonSetup, ButtonPrint, ButtonCancel}) b->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ButtonSetup);
  buttons->addStretch();
  buttons->addWidget(ButtonPrint);
  buttons->addWidget(ButtonCancel);
  auto* top = new QVBoxLayout(this);
  top->addLayout(form);
  top->addWidget(dpi);
  top->addLayout(buttons);

  // apply() comes first so that the combo gets an index already in range. The signals are
  // connected further down, so setting the initial values does not run the handlers.
  m_setup.apply();
  ComboPrinter->setCurrentIndex(m_setup.PrinterIndex < 0 ? -1 : m_setup.PrinterIndex);
  if (m_setup.PrinterIndex < 0) ComboPrinter->setCurrentText(QString());
  CheckBoxLandScape->setChecked(m_setup.landscape());
  applyAndShow();
  connect(ComboPrinter, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (i < 0) return;
    m_setup.PrinterIndex = i;
    applyAndShow();
  });
  // Takes effect at the next apply (the close applies once more).
  connect(CheckBoxLandScape, &QCheckBox::clicked, this, [this](bool on) { m_setup.Orientation = on ? 0 : 1; });
  connect(ButtonSetup, &QPushButton::clicked, this, &TFormKVDMPageSetUp::printerSetup);
  connect(ButtonPrint, &QPushButton::clicked, this, &TFormKVDMPageSetUp::startPrint);
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { reject(); });
}

// Inches are dots divided by dpi: the portrait page used without a printer shows 6744 / 600 =
// 11.24 by 4676 / 600 = 7.79.
void TFormKVDMPageSetUp::applyAndShow() {
  m_setup.apply();
  const TDMPageMetrics& p = m_setup.Page;
  xEditName->setText(m_setup.PrinterExists ? m_setup.PrinterName : QStringLiteral("(프린터 없음)"));
  xEditPixelY->setText(QString::number(p.heightDots));
  xEditPixelX->setText(QString::number(p.widthDots));
  xEditInchY->setText(QString::number(double(p.heightDots) / p.dpiY, 'f', 2));
  xEditInchX->setText(QString::number(double(p.widthDots) / p.dpiX, 'f', 2));
  xEditMMY->setText(QString::number(p.heightMM));
  xEditMMX->setText(QString::number(p.widthMM));
  xEditV->setText(QString::number(p.dpiY));
  xEditH->setText(QString::number(p.dpiX));
}

void TFormKVDMPageSetUp::printerSetup() {
  // -1 is never the PDF index, so the dialog opens on the default installed printer. If it is
  // cancelled the index stays -1, whatever was chosen before.
  m_setup.PrinterIndex = -1;
  std::unique_ptr<QPrinter> p = m_setup.makePrinter();
  if (!p) {
    xMessage(QStringLiteral("현재 설치되어있는 프린터가 없으므로 프린터로의 인쇄는 불가능합니다"));
    applyAndShow();
    return;
  }
  QPrintDialog dlg(p.get(), this);
  if (dlg.exec() == QDialog::Accepted) {
    // 2 here and 0 from the check box both count as landscape, as landscape() accepts anything but
    // 1. setChecked() below does not emit clicked, so the 2 is not overwritten.
    m_setup.Orientation = p->pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
    m_setup.PrinterIndex = int(xInstalledPrinters().indexOf(p->printerName()));
    CheckBoxLandScape->setChecked(m_setup.landscape());
  }
  // Without the blocker the index change would run the combo's handler and apply the setup twice.
  QSignalBlocker block(ComboPrinter);
  ComboPrinter->setCurrentIndex(m_setup.PrinterIndex);
  applyAndShow();
}

void TFormKVDMPageSetUp::startPrint() {
  // A PDF job needs a file name before the window may accept. Cancelling the file dialog leaves
  // the window open, and a name already in PdfFile is used without asking.
  if (m_setup.pdfChosen() && m_setup.PdfFile.isEmpty()) {
    const QString file =
        QFileDialog::getSaveFileName(this, QStringLiteral("PDF 파일"), QString(), QStringLiteral("PDF (*.pdf)"));
    if (file.isEmpty()) return;
    m_setup.PdfFile = file;
  }
  accept();
}

// Keys go through click() and so share the buttons' path. Return and Enter are swallowed, which
// leaves F5 as the key that starts printing.
void TFormKVDMPageSetUp::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_F3:
      ButtonSetup->click();
      return;
    case Qt::Key_F5:
      ButtonPrint->click();
      return;
    case Qt::Key_Escape:
      ButtonCancel->click();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return;
    default:
      QDialog::keyPressEvent(e);
  }
}

// Runs for accept and reject alike, so a cancelled job also stores printer and orientation. The
// extra apply() brings Page in line with a check box clicked since the last one.
void TFormKVDMPageSetUp::done(int r) {
  m_setup.apply();
  m_setup.write();
  QDialog::done(r);
}

// ---- the run ---------------------------------------------------------------------------------

bool xRunDMPageSetUp(TDMPrintSetup& setup, const QString& captionSuffix, QWidget* owner, TxPrtCanvas** canvas) {
  if (canvas) *canvas = nullptr;
  setup.read();
  TxPageSetupChoice choice;
  if (xTakePageSetupChoice(choice)) {
    setup.apply();
    if (choice.landscape) setup.Orientation = *choice.landscape ? 0 : 1;
    if (!choice.pdfFile.isEmpty()) {
      setup.PrinterIndex = int(xInstalledPrinters().size());
      setup.PdfFile = choice.pdfFile;
    }
    setup.apply();
    setup.write();
    // A mode other than PRT returns false, yet its printer and orientation are already stored by
    // then.
    const bool print = choice.mode == QLatin1String("PRT");
    if (print && canvas) *canvas = choice.canvas;
    return print;
  }
  TFormKVDMPageSetUp dlg(setup, captionSuffix, owner);
  return dlg.exec() == QDialog::Accepted;
}

#include "moc_uKVDMPageSetUp.cpp"
