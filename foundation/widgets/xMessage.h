#pragma once
#include <utility>
// The one information box and the one yes/no box every screen uses, the
// stock message for a damaged table, and the channel through which errors of
// the table engine reach the user.
//
// xMessage / xMessageYN go through the message seam (xMessageSeam.h): the
// default handler shows TFormKVMessage / TFormKVMessageYN modally; tests
// install a handler that records the texts and answers the questions.
// "\r" (CR) separates lines in every message text.
#include <QApplication>
#include <QColor>
#include <QDialog>
#include <QString>
#include <exception>
#include <functional>

class QLabel;
class QPushButton;

// A Windows colour value 0x00BBGGRR as a QColor, and back.
QColor xQColor(unsigned int winColor);
unsigned int xWinColor(const QColor& color);

// Size and button places of a message box for a text (shown at each box's
// show): lines split at CR only; L = CP949 bytes of the longest line;
// height = lines*12 + 120; width = L*5 + 290 (yes/no: L*5 + 340);
// OK left = round(L*5/2) + 90; yes left = round(L*5/2) + 32, no left =
// yes left + 128; halves round to the even neighbour.
struct xMessageBoxGeometry {
  int lines = 0;
  int longestBytes = 0;
  int width = 0;
  int height = 0;
  int okLeft = 0;   // information box
  int yesLeft = 0;  // yes/no box
  int noLeft = 0;
};
xMessageBoxGeometry xMessageBoxSize(const QString& text, bool yesNo);

// The information box (" 확인"): light yellow, always on top, centred; Esc
// presses its OK button.
class TFormKVMessage : public QDialog {
  Q_OBJECT
 public:
  explicit TFormKVMessage(QWidget* parent = nullptr);
  QString MessageText;
  QLabel* LabelMessage = nullptr;
  QPushButton* AdvSmoothButtonOK = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
};

// The yes/no box: Y or Alt+Y presses yes (accept), N or Alt+N presses no;
// Esc and the close box count as no.
class TFormKVMessageYN : public QDialog {
  Q_OBJECT
 public:
  explicit TFormKVMessageYN(QWidget* parent = nullptr);
  QString MessageText;
  QLabel* LabelMessage = nullptr;
  QPushButton* AdvSmoothButtonYes = nullptr;
  QPushButton* AdvSmoothButtonNo = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
};

// Shows the text with every "\" turned into "/" (Korean fonts draw the
// backslash as the won sign); returns true.
bool xMessage(const QString& text);
// Asks the question (text as given); true exactly when the answer is yes.
bool xMessageYN(const QString& text);

// The stock message for a table an operation fails to find or use. Without
// `ask`: shown, result true. With `ask` the user is asked whether to go on:
// false when the answer is yes (go on despite the problem), true otherwise.
bool xDbfErrorMessage(bool ask);
// Its text, for logic that answers with the message a screen shows.
QString xDbfErrorText();

// The text a screen shows for an exception: for a value a field cannot
// hold (a number too wide, a text in a number field), a damaged table,
// memo or index file, a table in use by another user and a lock time-out,
// a Korean message naming the table by its Korean name and file, and the
// field by its caption. Any other failure in English (the engine's or the
// system's) is said in Korean too: no room on the disk, a file that cannot
// be read or written, a wrong table password, and otherwise a program
// fault, naming the table when the text names one of its files. The
// English text goes to LOG/ENGINE.LOG only. A text of our own in Korean is
// shown as it stands.
QString xEngineErrorText(const std::exception& error);
// The Korean name of a table by its file ("고객" for .../DQM.DBF, "금전출납부"
// for COIN/DB202612.DBF); empty when the table has none.
QString xTableKoreanName(const QString& path);
// The captions of fields while a screen or an import that writes them
// runs (the innermost scope wins): the engine's messages name a field by
// its caption. Pairs of field name and caption.
class xFieldCaptionScope {
 public:
  explicit xFieldCaptionScope(const QList<std::pair<QString, QString>>& captions);
  ~xFieldCaptionScope();
  xFieldCaptionScope(const xFieldCaptionScope&) = delete;
  xFieldCaptionScope& operator=(const xFieldCaptionScope&) = delete;
};
// The caption in force for a field; empty when none is.
QString xFieldCaption(const QString& field);
// Shows xEngineErrorText(error) through xMessage; returns true.
bool xEngineErrorMessage(const std::exception& error);

// The real boxes, run modally (the seam's default handler uses these).
void xRunMessageBox(const QString& text);
bool xRunMessageBoxYN(const QString& text);

// Runs one delivery of an event; an exception that escapes it (an error of
// the table engine in a screen's handler) ends only that operation and is
// shown with its own text. Returns what the delivery returned, false after
// an error.
bool xDeliverGuarded(const std::function<bool()>& deliver);

// The application object of the programs: every event goes through
// xDeliverGuarded, so an engine error in any handler reaches the user as a
// message instead of ending the program.
class TxApplication : public QApplication {
 public:
  TxApplication(int& argc, char** argv) : QApplication(argc, argv) {}
  bool notify(QObject* receiver, QEvent* event) override;
};
