#pragma once
// TFormKVMemoScan (" 메모장 검색"): the memo files of the customers or the
// companies that hold all of several words, listed with the memo (the
// words in red) and the owner's name, telephone and address. The opener
// sets the public fields before each show; the customer ledger reaches it
// through the action "KVMemoScan.DQM", the corporate ledger list with the
// company fields. A long-lived window that stays on top.
#include <QAbstractTableModel>
#include <QWidget>

#include "MemoScan.h"
#include "shell/xHandOff.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;

// The hits as the grid shows them: seven columns, the memo as rich text.
class TMemoHitModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  using QAbstractTableModel::QAbstractTableModel;
  void setHits(QList<TMemoHit> hits);
  const QList<TMemoHit>& hits() const { return m_hits; }
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  // The plain text of a cell (the memo's lines joined), for the Excel file.
  QString plainText(int row, int column) const;

 private:
  QList<TMemoHit> m_hits;
};

class TFormKVMemoScan : public QWidget, public IxTakesHandOffs {
  Q_OBJECT
 public:
  explicit TFormKVMemoScan(QWidget* owner = nullptr);

  // Set by the opener.
  TMemoScanSpec Spec;
  TCallerEvent MemoShowCustomer;
  void takeHandOffs(const xMainHandOffs& handOffs) override { MemoShowCustomer = handOffs.openOrderWindow; }
  // The customer ledger's and the corporate list's settings.
  void UseCustomers();
  void UseCompanies();

  void ScanMemoFiles(const QString& text);
  void OpenOwner();                    // F3, double click
  bool ExportTo(const QString& path);  // the .XLS of the grid
  QString ProposedExcelName() const;   // DOC/TOLVEN-메모장-YY-MM-DD.XLS
  void Cancel() { m_cancel = true; }
  bool busy() const { return m_busy; }
  int lastOpenedRow() const { return m_lastOpened; }

  QLineEdit* EditSeek = nullptr;
  QTableView* Grid = nullptr;
  TMemoHitModel* Model = nullptr;
  QProgressBar* Progress = nullptr;
  QPushButton* ButtonSeek = nullptr;   // " ▷F5"
  QPushButton* ButtonInfo = nullptr;   // " 고객정보[F3]"
  QPushButton* ButtonExcel = nullptr;  // " 엑셀로 저장[F7]"
  QPushButton* ButtonClose = nullptr;  // " 닫기[Esc]  "
  // Called after each file of a scan (tests press Esc there).
  std::function<void(int file)> AfterFile;

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void saveExcel();
  void sizeRows();
  bool m_busy = false;
  bool m_cancel = false;
  int m_lastOpened = 0;
};

// Registers the action "KVMemoScan.DQM" (the customer ledger's item): the
// long-lived instance (or a new one) set to the customer fields and shown.
void xRegisterMemoScan();
