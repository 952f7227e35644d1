#pragma once
// TFormDQGuestSort (" 정렬순서"): chooses the order of a customer table
// among the thirteen sort tags of DQM.DBF. Every screen that shows
// customers shares it: the caller sets the table (an open customer data
// set), shows the dialog modally and refreshes its own display afterwards.
#include <QDialog>
#include <QStringList>

class QButtonGroup;
class QPushButton;
class xDataSet;

// The thirteen items, "1.관리번호순" ... "d.주문잔여순" (item n is tag n + 1).
const QStringList& xGuestSortItems();
// The sort name of a tag ("관리번호순" for 1, ...); empty for tags 14 and 15.
QString xGuestSortName(int tag);

class TFormDQGuestSort : public QDialog {
  Q_OBJECT
 public:
  explicit TFormDQGuestSort(QWidget* parent = nullptr);
  void setTable(xDataSet* table) { m_table = table; }
  // The item of a key ("1".."9", "A".."E"): 0-based index, -1 for a key
  // that only closes (":" .. "@"), -2 for a key that does nothing.
  static int itemOfKey(const QString& text);

  QButtonGroup* RadioGroupSort = nullptr;
  QPushButton* BitBtnOk = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 public slots:
  void done(int r) override;

 private:
  void choose(int item);
  xDataSet* m_table = nullptr;
};
