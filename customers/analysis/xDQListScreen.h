#pragma once
// The customer list windows' common frame (best, dormant and scheduled
// customers, receivables, all sales, purchase analysis): a modal window
// over the customer master, shown and closed under the list's own key.
//
// What the frame does for every list:
//  - show: form colour, DQH.DBF (with its tag) and DQM.DBF opened, the
//    stored DQM tag ([key] SORT of KVSTRING.INI) selected, first record,
//    the saved grid layout, the column colouring, the rights of the print
//    and settings buttons, the window place; close: SORT, layout and place
//    stored, tables closed;
//  - the column of the current tag yellow, every other white;
//  - the position label: the filter count while a filter is in force,
//    else the position in the current order and the record count;
//  - the jump to the customer screen, the quick search inside the list's
//    filter, the sort chooser, the SMS hand-off of every listed customer
//    (mode "A"), the history window of the current customer;
//  - the grid's pop-up menu (font, layout reset);
//  - the SMS-flag column KVM49_N ("제외" when KVM49 is "0");
//  - the report-layout dialog of a DQTYPE.INI section;
//  - clearing the period filter.
// A list adds its buttons (function keys press them while enabled), its
// columns and its own work.
#include <QColor>
#include <QDialog>
#include <QHash>
#include <functional>

#include "tables/uLibKV.h"
#include "tables/xTableModel.h"

class QComboBox;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;
class QVBoxLayout;
class TColumnColorDelegate;

// A dialog whose F12 key presses its OK button (pressF12: accept, unless
// the dialog has its own save).
class TFormDQF12Dialog : public QDialog {
  Q_OBJECT
 public:
  using QDialog::QDialog;

 protected:
  virtual void pressF12() { accept(); }
  void keyPressEvent(QKeyEvent* e) override;
};

// The calculated column "문자": "제외" when KVM49 is "0", else nothing.
xGridColumn xSmsFlagColumn();
// A customer column; `amount` formats "##,###,##0" (whole numbers).
xGridColumn xListColumn(const char* field, const QString& title, bool amount = false);
// A number column through a "#,##0"-style mask, right-aligned; a value
// wider than the mask keeps all its digits.
xGridColumn xAmountColumn(const char* field, const QString& title, const char* mask);

// Whether an SMS sender is registered; whether the history window is.
bool xSmsAvailable();
bool xHistoryAvailable();

// "[ 범위설정:F11 ]을 눌러 범위설정을 하셔야 합니다."
QString xRangeHintText();

class TFormDQListBase : public QDialog {
  Q_OBJECT
 public:
  // `key`: the list's key (KVSTRING.INI section, grid layout, window place).
  TFormDQListBase(QWidget* parent, const QString& key, const QString& caption);
  ~TFormDQListBase() override;

  const QString& listKey() const { return m_key; }
  xDataSet& guests() { return m_dqm; }
  xDataSet& history() { return m_dqh; }
  xTableModel* model() const { return m_model; }
  // The button of a function key (Qt::Key_F3 ...), nullptr when none.
  QPushButton* button(int key) const { return m_keys.value(key); }

  // The filter in force on the customer master (empty: none) and the number
  // of records it lets through (0 while no filter is in force).
  QString FilterText;
  int FilterCount = 0;

  QTableView* DBGrid1 = nullptr;
  QLabel* LabelTitle = nullptr;
  QLabel* StaticTextRec = nullptr;
  QMenu* PopupMenu1 = nullptr;

  // Pattern steps, callable without keys.
  void ColourColumns();
  void ShowPosition();
  void JumpToGuest();
  void QuickSearch();
  void SortList();
  void SendSMS();
  void ShowHistoryWindow();
  void ClearRange();
  // Puts the expression on the customer master (empty: none), takes the
  // filter count and goes to the first record.
  void ApplyFilter(const QString& expression);
  // The grid reads the table again (order, filter or contents changed).
  void Reload();
  // KVM05 of the current record ("" at the end of the table).
  QString currentNo() const;

 protected:
  // A button pressed by its function key (0: none) while enabled; `enabled`
  // decides at each show whether it is (empty: always).
  QPushButton* addButton(const QString& caption, int key, std::function<void()> action, const QString& hint = QString(),
                         std::function<bool()> enabled = {});
  // F3, F5, F6 and the SMS and history keys as the lists have them.
  void addStandardButtons(int smsKey, int historyKey);
  QHBoxLayout* ButtonRow = nullptr;
  QHBoxLayout* TitleRow = nullptr;
  QVBoxLayout* MainLayout = nullptr;

  virtual QList<xGridColumn> gridColumns() const = 0;
  // After the tables are open and the grid shows them.
  virtual void afterShow() {}
  // Before the tables close.
  virtual void beforeClose() {}

  // Set by the lists before the first show.
  QString m_historyTag = QStringLiteral("DQH02");  // empty: no history table
  bool m_fullCommit = false;
  int m_top = 90;
  int m_left = 2;
  // A column painted in its own colour after the tag colouring (-1: none).
  int m_fixedColumn = -1;
  // The position label shows the filter count alone, also when it is 0.
  bool m_countOnly = false;
  QColor m_fixedColour;

  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void done(int r) override;

 private:
  QString m_key;
  xDataSet m_dqm;
  xDataSet m_dqh;
  xTableModel* m_model = nullptr;
  TColumnColorDelegate* m_colors = nullptr;
  QHash<int, QPushButton*> m_keys;
  QHash<QPushButton*, std::function<bool()>> m_enablers;
  bool m_shown = false;
  bool m_closed = false;
};

// The report-layout dialog " 환경설정(보고서양식선택)" of a list: a drop-down
// of layouts whose item number is kept in DQTYPE.INI [section] RFORM.
class TFormDQReportSet : public TFormDQF12Dialog {
  Q_OBJECT
 public:
  TFormDQReportSet(QWidget* parent, const QString& section, const QString& placeKey, const QStringList& items);
  QComboBox* ComboForm = nullptr;
  QPushButton* BitBtnSave = nullptr;
  QPushButton* BitBtnCancel = nullptr;
  void Save();

 protected:
  void showEvent(QShowEvent* e) override;
  void pressF12() override { Save(); }
  void done(int r) override;

 private:
  QString m_section;
  QString m_placeKey;
};

// DQTYPE.INI [section] RFORM of the program's LOG folder, default "0".
QString xReadReportForm(const QString& section);

// The period dialog of the lists (TxDQScope36): start preset to the first
// day of the current month, end to today. True on OK with the two dates as
// typed. Uses the registered "TFormDQScope36" when there is one.
bool xAskPeriod(QWidget* owner, QString& from, QString& to);

// The frame's own period dialog " 범위설정".
class TFormDQPeriod : public TFormDQF12Dialog {
  Q_OBJECT
 public:
  explicit TFormDQPeriod(QWidget* parent = nullptr);
  class TxEdit* EditFrom = nullptr;
  class TxEdit* EditTo = nullptr;
  QPushButton* BitBtnOk = nullptr;
};
