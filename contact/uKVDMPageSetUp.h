#pragma once
// The printer set-up of DM labels (" 인쇄작업", TFormKVDMPageSetUp): the
// printer and the orientation kept in KVDM.INI [DMPRINT], and the printable
// page in dots and millimetres handed to the label window.
//
// TDMPrintSetup is the plain model; xRunDMPageSetUp runs it either through
// a choice queued on the page set-up seam (xPageSetupSeam.h) or through the
// window.
#include <QDialog>
#include <QString>
#include <memory>

#include "DMLabelEngine.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPrinter;
class QPushButton;

struct TDMPrintSetup {
  int Orientation = 1;    // [DMPRINT] ORIENTATIONS: 1 portrait, otherwise landscape
  int PrinterIndex = -1;  // [DMPRINT] PRINTERINDEX: -1 the default printer
  QString PdfFile;        // the file of the "PDF 파일" entry

  // What the last apply found.
  QString PrinterName;
  bool PrinterExists = false;
  TDMPageMetrics Page;

  bool landscape() const { return Orientation != 1; }
  // The printer list: the installed printers, then "PDF 파일".
  static QStringList printerList();
  bool pdfChosen() const;

  void read();
  // Clamps the index (not below the list's length, or below -1: -1), then
  // reads the chosen printer's resolution and printable page.
  void apply();
  // Writes ORIENTATIONS and PRINTERINDEX; false when the file cannot be written.
  bool write() const;
  // A printer for the job (nullptr when there is none).
  std::unique_ptr<QPrinter> makePrinter() const;
};

class TFormKVDMPageSetUp : public QDialog {
  Q_OBJECT
 public:
  TFormKVDMPageSetUp(TDMPrintSetup& setup, const QString& captionSuffix, QWidget* parent = nullptr);

  QComboBox* ComboPrinter = nullptr;
  QCheckBox* CheckBoxLandScape = nullptr;  // "넓은방향"
  QLineEdit* xEditName = nullptr;
  QLineEdit* xEditPixelY = nullptr;
  QLineEdit* xEditPixelX = nullptr;
  QLineEdit* xEditInchY = nullptr;
  QLineEdit* xEditInchX = nullptr;
  QLineEdit* xEditMMY = nullptr;
  QLineEdit* xEditMMX = nullptr;
  QLineEdit* xEditV = nullptr;          // vertical dpi
  QLineEdit* xEditH = nullptr;          // horizontal dpi
  QPushButton* ButtonSetup = nullptr;   // "프린터설정[F3]"
  QPushButton* ButtonPrint = nullptr;   // "인쇄시작[F5]"
  QPushButton* ButtonCancel = nullptr;  // "인쇄취소[Esc]"

  void done(int r) override;

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void applyAndShow();
  void printerSetup();
  void startPrint();

  TDMPrintSetup& m_setup;
};

// Runs the set-up for one print job. True when printing starts ("인쇄시작[F5]"
// or a queued "PRT"); `setup` then holds the page. A queued choice with a
// canvas hands it back in `canvas` (drawn on instead of a printer).
bool xRunDMPageSetUp(TDMPrintSetup& setup, const QString& captionSuffix, QWidget* owner, TxPrtCanvas** canvas);
