#pragma once
// " 정렬순서": the sort order of the road-name screen. A click on an item
// sets the table's order at once (item + 1: tag ZIPCODE or ETC); "1" or "2"
// picks the item and closes.
#include <QDialog>

class QPushButton;
class QRadioButton;
class xDataSet;

class TFormZipSort : public QDialog {
  Q_OBJECT
 public:
  explicit TFormZipSort(xDataSet& table, QWidget* parent = nullptr);

  QRadioButton* RadioZip = nullptr;  // "1.우편번호순"
  QRadioButton* RadioEtc = nullptr;  // "2.주소순"
  QPushButton* BitBtnOK = nullptr;   // "확인[Esc]"

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void done(int r) override;

 private:
  xDataSet& m_table;
};
