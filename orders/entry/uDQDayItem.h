#pragma once
// " 제품선택": the product picker. A list of the products (DQG.DBF in display
// order) narrowed to the codes that contain the search text; the chosen
// row's code, name and unit price go back to the caller. The order library's
// PickProduct opens it through IxDQDayItem.
#include <QDialog>
#include <QString>

#include "orderlib/uDQPrtRegistry.h"
#include "tables/uLibKV.h"

class QPushButton;
class QTableView;
class TColumnColorDelegate;
class xTableModel;

struct DayItemRules {
  // The price field in use: DQS_DCMODE "2" the event price DQG11; "3" by
  // member grade 1 DQG06, 2 DQG07, 3 DQG08, any other DQG03; any other mode
  // DQG03.
  static QString PriceField(const QString& dcMode, int grade);
  // Selects tag DQG09 and, for a search text that is not blank, keeps the
  // products whose code contains it (a containment condition, never
  // expression text). When nothing passes, the restriction is lifted.
  // Leaves the table on its first record; true when the restriction stays.
  static bool ApplySearch(xDataSet& dqg, const QString& text);
};

class TFormDQDayItem : public QDialog, public IxDQDayItem {
  Q_OBJECT
 public:
  explicit TFormDQDayItem(QWidget* parent = nullptr);
  ~TFormDQDayItem() override;

  // Inputs, set before the show.
  QString FilterText;
  bool PriceHighlight = false;
  QString PriceMode;  // DQS_DCMODE
  int MemberGrade = 0;

  void setFilterText(const QString& filter) override { FilterText = filter; }
  void setPriceHighlight(bool on) override { PriceHighlight = on; }

  // The result after OK.
  QString ChosenCode;
  QString ChosenName;
  int ChosenPrice = 0;
  QString chosenCode() const override { return ChosenCode; }
  QString chosenName() const override { return ChosenName; }
  int chosenPrice() const override { return ChosenPrice; }

  QTableView* Grid = nullptr;
  QPushButton* ButtonOK = nullptr;      // 자료선택[F12]
  QPushButton* ButtonCancel = nullptr;  // 선택취소[Esc]
  xTableModel* model() const { return m_model; }
  TColumnColorDelegate* colors() const { return m_colors; }
  // The column of a field ("DQG07"), -1 when not shown.
  int columnOf(const QString& field) const;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;
  void done(int r) override;

 private:
  void choose();
  xDataSet m_dqg;
  xTableModel* m_model = nullptr;
  TColumnColorDelegate* m_colors = nullptr;
  bool m_opened = false;
};
