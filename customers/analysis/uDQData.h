#pragma once
// The all-sales list " 전체판매내역" (TFormDQData): every sales-history row
// with the customer's name, telephone and delivery places, narrowed to a
// day, month or period and a sale kind (TFormDQScope35), with the count and
// total of the rows; the search " 빠른검색" (TFormDQHistSeek), deletes that
// leave the customers' counters alone, and the print TDQPrt03.
#include <QDialog>
#include <QWidget>
#include <memory>

#include "tables/uLibKV.h"
#include "tables/xTableModel.h"
#include "analysis/xDQListScreen.h"
#include "analysis/xSalesRange.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTableView;
class TColumnColorDelegate;
class TxEdit;

class TFormDQScope35 : public TFormDQF12Dialog {
  Q_OBJECT
 public:
  explicit TFormDQScope35(QWidget* parent = nullptr);
  QRadioButton* RadioMode[3] = {};  // day, month, period
  TxEdit* EditDay = nullptr;
  TxEdit* EditMonth = nullptr;
  TxEdit* EditFrom = nullptr;
  TxEdit* EditTo = nullptr;
  QRadioButton* RadioKind[6] = {};  // 일 반, 적 용, 쿠 폰, 실 적, 무 료, 전 체
  QPushButton* BitBtnOk = nullptr;
  // The choice as the list takes it.
  TSalesRange range() const;
  void ShowModeFields();

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void done(int r) override;
};

class TxDQScope35 {
 public:
  bool Execute(QWidget* owner = nullptr);
  TSalesRange Range;
};

// The search of the all-sales list, over its own view of DQH.DBF.
class TFormDQHistSeek : public QDialog {
  Q_OBJECT
 public:
  explicit TFormDQHistSeek(QWidget* parent = nullptr);
  ~TFormDQHistSeek() override;
  // The list's filter state, set before the show.
  int FilterCount = 0;
  QString FilterText;
  // After OK: the chosen record number.
  uint32_t ChosenRecNo = 0;

  QRadioButton* RadioKind[4] = {};
  QLineEdit* EditSearch = nullptr;
  QLabel* LabelResult = nullptr;
  QTableView* Grid = nullptr;
  QPushButton* BitBtnChoose = nullptr;
  QPushButton* BitBtnCancel = nullptr;
  xDataSet& table() { return m_dqh; }

  // Enter in the search text.
  void Search();
  void Choose();
  int kind() const;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void done(int r) override;

 private:
  void restoreFilter();
  xDataSet m_dqh;
  xTableModel* m_model = nullptr;
  bool m_shown = false;
  bool m_closed = false;
};

class TFormDQData : public QWidget {
  Q_OBJECT
 public:
  explicit TFormDQData(QWidget* parent = nullptr);
  ~TFormDQData() override;

  QString FilterText;
  int FilterCount = 0;
  TSalesRange Range;
  qint64 Total = 0;

  QLabel* LabelTitle = nullptr;
  QLabel* LabelSum = nullptr;
  QLabel* StaticTextRec = nullptr;
  QTableView* DBGrid1 = nullptr;
  QPushButton* button(int key) const;

  xDataSet& history() { return m_dqh; }
  xDataSet& guests() { return m_dqm; }
  xTableModel* model() const { return m_model; }

  void SetRange(const TSalesRange& range);
  void RangeDialog();
  void ClearRange();
  void DeleteRow();
  void BatchDelete();
  void SearchDialog();
  void SortList();
  void Print();
  void JumpToGuest();
  void ShowPosition();
  void ColourColumns();

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  QPushButton* addButton(const QString& caption, int key, std::function<void()> action,
                         std::function<bool()> enabled = {}, const QString& hint = QString());
  void openTables();
  void closeTables();
  void reload();
  xDataSet m_dqh;
  xDataSet m_dqm;
  xDataSet m_sum;
  std::unique_ptr<xGuestLookup> m_lookup;
  xTableModel* m_model = nullptr;
  TColumnColorDelegate* m_colors = nullptr;
  QHash<int, QPushButton*> m_keys;
  QHash<QPushButton*, std::function<bool()>> m_enablers;
  class QHBoxLayout* m_buttons = nullptr;
};

// The question of a single delete.
QString xHistDeleteQuestion();
