#pragma once
// TFormCorpAll (" 전체자료보기"): every company of the master screen's own
// KVC.DBF component in one grid, with the quick search, the order and the
// company cards.
#include <QDialog>

class QLabel;
class QMenu;
class QPushButton;
class xDataSet;
class xSearchGrid;

class TFormCorpAll : public QDialog {
  Q_OBJECT
 public:
  explicit TFormCorpAll(QWidget* parent = nullptr);
  ~TFormCorpAll() override;

  xDataSet* AllTable = nullptr;  // the master screen's component (not owned)

  // The column of the current tag yellow, the others white.
  void CurrentSort();
  void ShowCorpAllPosition();

  xSearchGrid* DBGrid1 = nullptr;
  QLabel* LabelPosition = nullptr;
  QPushButton* BitBtnSeek = nullptr;  // "자료검색[F5]"
  QPushButton* BitBtnSort = nullptr;  // "정렬순서[F6]"
  QPushButton* BitBtnCard = nullptr;  // "업체카드[F9]"
  QPushButton* BitBtnExit = nullptr;  // "작업완료[Esc]"
  QMenu* PopupMenu1 = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 public slots:
  void done(int r) override;

 private:
  void seekClick();
  void sortClick();
  void cardClick();
};
