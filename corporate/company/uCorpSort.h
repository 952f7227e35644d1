#pragma once
// TFormCorpSort (" 정렬순서"): chooses one of the nine display orders of a
// caller's KVC.DBF component. The order changes at once on every click;
// the keys "1" to "9" choose and close.
#include <QDialog>
#include <QStringList>

class QButtonGroup;
class QPushButton;
class xDataSet;

// "1.업체명순" .. "9.기타사항순".
const QStringList& xCorpSortItems();
// The display name of tag n ("업체명순"); empty outside 1-9.
QString xCorpSortName(int tag);

class TFormCorpSort : public QDialog {
  Q_OBJECT
 public:
  explicit TFormCorpSort(QWidget* parent = nullptr);
  void setTable(xDataSet* table) { SortTable = table; }

  xDataSet* SortTable = nullptr;
  QButtonGroup* RadioGroupSort = nullptr;
  QPushButton* BitBtnOk = nullptr;

  void choose(int item);

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 public slots:
  void done(int r) override;
};
