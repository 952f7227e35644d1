#pragma once
// DM address labels (" D.M'출력", TFormKVDM): the caller's table and column
// references (TxDM), the paper with its margins, honorifics, options and
// fonts, and the three prints F7 (a sheet of the current record), F8 (from
// the current record on) and F9 (the selection). Registered as the DM
// window of the foundation (RegisterDMLabelScreens), so every screen's DM
// button reaches it through TxDM::Show.
#include <QDialog>
#include <QVector>
#include <QWidget>
#include <functional>

#include "DMLabelEngine.h"
#include "shell/xDM.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QStackedWidget;
class TxEdit;

// The preview page of one paper: the sheet's label grid and one label in
// the paper's fonts. A right click on a line asks for that line kind's font
// (sender: kinds 0-3 of F1-F4; recipient: T1-T4).
class TDMPaperPreview : public QWidget {
  Q_OBJECT
 public:
  TDMPaperPreview(const TPaperData* paper, QWidget* parent = nullptr);
  std::function<void(bool sender, int kind)> FontRequested;
  std::function<bool()> SenderShown;
  // The line rectangles of the last paint (sender lines first).
  struct Line {
    QRect rect;
    bool sender;
    int kind;
  };
  const QVector<Line>& lines() const { return m_lines; }
  QSize sizeHint() const override { return {360, 300}; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  const TPaperData* m_paper;
  QVector<Line> m_lines;
};

class TFormKVDM : public QDialog {
  Q_OBJECT
 public:
  explicit TFormKVDM(QWidget* parent = nullptr);

  // The caller's request: table, selection and column references.
  TxDM Request;

  QComboBox* ComboBoxSelPaper = nullptr;
  QStackedWidget* PageControlPaper = nullptr;
  TxEdit* xEditTopMargin = nullptr;
  TxEdit* xEditLeftMargin = nullptr;
  TxEdit* xEditRowMargin = nullptr;
  TxEdit* xEditCRowMargin = nullptr;
  TxEdit* xEditColMargin = nullptr;
  TxEdit* xEditPColMargin = nullptr;
  TxEdit* xEditNameColMargin = nullptr;
  TxEdit* xEditPostColMargin = nullptr;
  TxEdit* xEditToIS = nullptr;
  TxEdit* xEditFromIS = nullptr;
  // "1." to "8.": SEQOK, SENDOK, COMPOK, REVEOK, DAMDANGOK, CHANINFOOK, INFOOK, AIROK.
  QCheckBox* CheckOption[8] = {};
  QPushButton* ButtonCurrent = nullptr;   // F7
  QPushButton* ButtonFrom = nullptr;      // F8
  QPushButton* ButtonSelected = nullptr;  // F9
  QPushButton* ButtonSet = nullptr;       // F10
  QPushButton* ButtonClose = nullptr;     // "완료[Esc]"

  QVector<TPaperData> Papers;
  int PaperNo = 1;  // 1-22
  TDMInformation Sender;

  TPaperData& paper() { return Papers[PaperNo - 1]; }
  // Screen -> current paper (margins, honorifics, options "Y"/"N").
  void StoreScreen();
  // Current paper -> screen, with the boxes enabled by the columns given and
  // the paper's flags.
  void ShowPaper();
  void SelectPaper(int number);
  // The font dialog of one line kind of the current paper.
  void ChangeFont(bool sender, int kind);

  // 'C' current (F7), 'F' from the current record (F8), 'S' the selection (F9).
  void Print(char kind);
  void Settings();

  void done(int r) override;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  bool m_shown = false;
  bool m_closed = false;
};

// Registers the label window behind the foundation's DM request.
void RegisterDMLabelScreens();
