#pragma once
// The sales history of one customer ("  거래내역", TFormDQHistScan): the
// customer's DQH.DBF rows with a check of the accumulated amount DQM03,
// single and ranged deletion, the correcting mode for DQM03 and the printed
// history. The window is long-lived; callers show it and then call
// ShowCustomer. The logic is HistoryScan's.
#include <QString>
#include <QWidget>

#include "tables/uLibKV.h"
#include "tables/xLoadedRecord.h"
#include "tables/xNavigator.h"

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class TxEdit;
class xTableModel;

// What the screen shows for a customer.
struct THistShown {
  QString CustomerNo;      // KVM05 as stored
  QString Name;            // trimmed KVM01
  qint64 Accumulated = 0;  // DQM03
  qint64 Computed = 0;     // sum of the rows' DQH10
  int Count = 0;
  bool Found = false;
  QString Position;  // "n / count" of the master in KVM05 order
  bool Matches() const { return Computed == Accumulated; }
};

// The deletion of a history row that another PC deleted or changed since
// the list showed it.
QString xHistoryRowChangedMessage();

class HistoryScan {
 public:
  HistoryScan();
  ~HistoryScan();
  // DQH.DBF (full commit, tag DQH02) and the customer master (tag KVM05).
  // False, with the engine's message, when a table cannot be opened.
  bool open();
  void close();
  bool isOpen() const { return m_history.active(); }

  // The customer's rows as the key range of tag DQH02, their count and
  // sum; the customer's name and DQM03 from the master (the damage message
  // when it is missing; the rows are listed all the same).
  const THistShown& ShowCustomer(const QString& customerNo);
  const THistShown& shown() const { return m_shown; }
  // Moves the master (first, prior, next, last; stops at the ends) and
  // shows the customer found there.
  void Navigate(xNavStep step);
  // Deletes the current history row (no question here); the computed
  // amount drops by its DQH10. DQM02 and DQM03 are not changed. A row that
  // another PC deleted (a cancelled order takes its rows along) or changed
  // since the list showed it gets xHistoryRowChangedMessage and stays (false).
  bool DeleteCurrent();
  // Stores DQM03 of the shown customer under its lock, only into the
  // customer as shown: false, nothing written, when there is none shown or
  // another PC deleted the customer or changed DQM03 since (loaded() says
  // which).
  bool StoreAccumulated(qint64 amount);
  // The shown customer's row as ShowCustomer read it (by DQM03).
  xLoadedRecord& loaded() { return m_loaded; }

  xDataSet& history() { return m_history; }
  xDataSet& guests() { return m_guests; }

 private:
  xDataSet m_history;
  xDataSet m_guests;
  xLoadedRecord m_loaded;
  THistShown m_shown;
};

class TFormDQHistScan : public QWidget {
  Q_OBJECT
 public:
  explicit TFormDQHistScan(QWidget* parent = nullptr);
  ~TFormDQHistScan() override;

  void ShowCustomer(const QString& customerNo);
  HistoryScan& scan() { return m_scan; }
  bool correcting() const { return m_correcting; }

  QTableView* Grid = nullptr;
  xTableModel* Model = nullptr;
  QLineEdit* EditNo = nullptr;
  QLineEdit* EditName = nullptr;
  TxEdit* EditAccumulated = nullptr;
  QLineEdit* EditComputed = nullptr;
  QLabel* LabelCount = nullptr;
  QLabel* LabelPosition = nullptr;
  QPushButton* ButtonPrint = nullptr;    // "보고서[F9]"
  QPushButton* ButtonPrior = nullptr;    // "이전고객"
  QPushButton* ButtonNext = nullptr;     // "다음고객"
  QPushButton* ButtonFirst = nullptr;    // "처음"
  QPushButton* ButtonLast = nullptr;     // "마지막"
  QPushButton* ButtonCorrect = nullptr;  // "누계실사"
  QPushButton* ButtonAssign = nullptr;   // "할당"
  QPushButton* ButtonSave = nullptr;     // "저장"
  QPushButton* ButtonCancel = nullptr;   // "취소"
  QPushButton* ButtonClose = nullptr;    // "확인[Esc]"
  QMenu* PopupMenu = nullptr;
  QAction* PopupDelete = nullptr;
  QAction* PopupRange = nullptr;

  // The actions of the buttons, callable by tests.
  void DeleteRow();
  void DeleteRange();
  void Print();
  void SetCorrecting(bool on);

 signals:
  void closed();

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void showFields();
  void applyMode();

  HistoryScan m_scan;
  bool m_correcting = false;
  bool m_opened = false;
};
