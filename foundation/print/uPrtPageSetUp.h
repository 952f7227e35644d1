#pragma once
// Page set-up of a print job: the settings of a print form in KVPRINT.INI,
// the caller's presets that override and lock them, the page geometry of the
// chosen printer, and the dialog TFormPrtPageSetUp that shows all of it.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

#include "print/xPrtOn.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// One section of KVPRINT.INI (LOG folder of the program folder).
struct TxPrintSettings {
  int LPI = 8;
  QString CPI = QStringLiteral("12");
  int FONTSIZE = 7;
  QString FONTNAME = QStringLiteral("굴림체");
  int DUPEPAGE = 1;
  int LEFTMARGIN = 2;
  int LEFTMISE = 0;
  int TOPMARGIN = 2;
  int TOPMISE = 0;
  int BOTTOMMARGIN = 0;
  int ORIENTATIONS = 1;   // 1 portrait; 0 or 2 landscape
  int PRINTERINDEX = -1;  // -1: the default printer
  QString LOOPMENU = QStringLiteral("N");
  QString FONTBOLD = QStringLiteral("N");
  QString TARGETMODE = QStringLiteral("처음부터");

  // The form's section; absent keys (and integers that are no numbers) keep
  // the defaults above.
  static TxPrintSettings read(const QString& formName);
  // Writes the section in the order DUPEPAGE ... TARGETMODE. False when the
  // file cannot be written or a text cannot be held in CP949.
  bool write(const QString& formName) const;
  static QString iniPath();
};

// The page the chosen printer gives.
struct TxPageGeometry {
  bool printerExists = false;
  QString printerName;
  int dpiY = 600;
  int dpiX = 600;
  int heightDots = 6744;
  int widthDots = 4676;
  QSize paperDots{4961, 7016};                // the whole sheet
  QRect printableDots{142, 136, 4676, 6744};  // the printable area within it
  double linesPerPage = 0;                    // height in inches x LPI
  int charsPerLine = 0;                       // CPI x width in inches, truncated
};

// Computes the geometry of the settings' printer and orientation with their
// LPI and CPI; a PRINTERINDEX past the printer list becomes -1.
TxPageGeometry xApplyPrinter(TxPrintSettings& s, const QString& pdfFile = QString());

// The state of one page set-up: settings in force, locks, range, result.
struct TxPageSetupModel {
  QString formName;  // "tolven" when the caller gave none
  TxPrintSettings s;
  TxPageGeometry geo;
  bool lockLPI = false, lockCPI = false, lockFontName = false, lockFontSize = false;
  bool lockLeft = false, lockTop = false, lockBottom = false, lockLandscape = false;
  bool lockRange = false;
  QString range;
  bool autoPrint = false;
  bool previewEnabled = true;
  bool excelEnabled = false;
  QString templatePath;  // the form's template, empty when missing
  QString mode;
  QString textFile;
  QString pdfFile;

  // Presets of the job over the stored section (steps of PageSetUp and of
  // the dialog's show), then the printer applied.
  void load(const TxPrtOn& job, const QString& formName);
  // The close: printer applied, section written.
  void close();
  // Results into the job.
  void takeOver(TxPrtOn& job) const;
};

// The text editor that "양식변경[F8]" starts on a template: $ORDERDESK_EDITOR,
// else the first desktop text editor found, else xdg-open.
QString xTextEditorProgram();

// Starts the text editor on a template file ("양식변경"): through `start`
// (program, arguments) when given, which tests set, else detached. False,
// with nothing started, when the file does not exist.
using xEditorStarter = std::function<void(const QString& program, const QStringList& args)>;
bool xOpenInTextEditor(const QString& path, const xEditorStarter& start = {});

class TFormPrtPageSetUp : public QDialog {
  Q_OBJECT
 public:
  explicit TFormPrtPageSetUp(TxPageSetupModel& model, QWidget* parent = nullptr);
  ~TFormPrtPageSetUp() override;

  QPushButton* ButtonPrint;    // 인쇄시작[F5]
  QPushButton* ButtonPreview;  // 미리보기[F6]
  QPushButton* ButtonText;     // 문서파일[F7]
  QPushButton* ButtonForm;     // 양식변경[F8]
  QPushButton* ButtonExcel;    // 엑셀저장[F9]
  QPushButton* ButtonCancel;   // 인쇄취소[Esc]
  QPushButton* ButtonPrinter;  // 프린터설정
  QComboBox* ComboFontName;
  QLineEdit* EditFontSize;
  QComboBox* ComboLPI;
  QComboBox* ComboCPI;
  QComboBox* ComboPrinter;
  QLineEdit* EditLeft;
  QLineEdit* EditTop;
  QLineEdit* EditBottom;
  QLineEdit* EditCopies;
  QLineEdit* EditTopFine;
  QLineEdit* EditLeftFine;
  QComboBox* ComboRange;
  QCheckBox* CheckLoop;
  QCheckBox* CheckLandscape;
  QCheckBox* CheckBold;
  QLabel* LabelSample;
  QLabel* LabelMaxLine;
  QLabel* LabelMaxChar;
  QLabel* LabelResolution;
  QTimer* TimerPrt;

  void done(int r) override;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void finish(const QString& mode);
  void readControls();
  void showGeometry();
  void printerSetup();
  void onPrint();
  void onTextFile();
  void onForm();
  int comboOfIndex(int index) const;
  int indexOfCombo(int item) const;

  TxPageSetupModel& m_model;
  bool m_shown = false;
  bool m_closing = false;
  int m_shownPrinter = -1;
};

// The message of a print to the printer while none is installed
// ("현재 설치되어있는 프린터가 없으므로 프린터로의 인쇄는 불가능합니다").
QString xNoPrinterText();
