#pragma once
// The preview of a report: the pages of the preview spool, one at a time,
// in the fixed-pitch page font. A page whose texts are placed on a form (a
// column, a shift, two texts on one line), and every page of a job that
// asks for it, shows as its sheet instead: each text drawn where the
// printer puts it (Preview, from the job).
#include <QDialog>
#include <QFile>
#include <QString>

#include "print/xPreviewPage.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QScrollBar;

class TFormPrtBoard : public QDialog {
  Q_OBJECT
 public:
  explicit TFormPrtBoard(QWidget* parent = nullptr);
  ~TFormPrtBoard() override;

  int PageCount = 1;
  QString SpoolFile;
  // The job's texts where the printer puts them.
  TxPreviewPages Preview;

  // Shows page n (1-based) of the spool.
  void ShowPage(int n);
  int CurrentPage() const { return m_page; }
  // The lines of the page on show.
  QString PageText() const;

  // True while the page on show is drawn as its sheet.
  bool ShowsSheet() const;
  // The picture of the page on show (empty while the memo shows it).
  QImage SheetImage() const { return m_sheet; }

  QPlainTextEdit* Memo;
  QScrollArea* PageView;  // the sheet of a placed page
  QLabel* PageImage;
  QPushButton* ButtonFirst;
  QPushButton* ButtonLast;
  QScrollBar* PageBar;
  QLabel* LabelPage;
  QPushButton* ButtonSmaller;  // 더작게 (4)
  QPushButton* ButtonSmall;    // 작 게 (6)
  QPushButton* ButtonNormal;   // 보 통 (9)
  QPushButton* ButtonLarge;    // 크게 (12)
  QPushButton* ButtonDone;     // 작업완료[Esc]

 protected:
  void showEvent(QShowEvent* e) override;
  void done(int r) override;

 private:
  void setFontSize(int points);

  void showSheet();

  QFile m_file;
  QImage m_sheet;
  double m_zoom = 1.0;
  int m_page = 0;
  bool m_opened = false;
};
