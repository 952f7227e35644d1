#pragma once
// The backup dialog " 자료보관(백업)": the history of good backups (newest
// first), the two choices (last folder without asking, the backup server)
// and the run (F12), done by BackupRun while the dialog stays painted. It
// closes with OK after a run, whatever its outcome.
#include <QDialog>

#include "backup/BackupRun.h"
#include "tables/uLibKV.h"

class QCheckBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTableView;
class xTableModel;

class TFormKVBackDisk : public QDialog {
  Q_OBJECT
 public:
  explicit TFormKVBackDisk(QWidget* parent = nullptr);
  ~TFormKVBackDisk() override;

  QLabel* Label2 = nullptr;
  QTableView* Grid = nullptr;
  QCheckBox* CheckBoxSkip = nullptr;  // "마지막 저장위치에 백업을 합니다"
  QCheckBox* CheckBoxWeb = nullptr;   // "웹서버에 백업을 합니다"
  QProgressBar* AdvSmoothProgressBarBack = nullptr;
  QPushButton* BitBtnOK = nullptr;      // "작업진행[F12]"
  QPushButton* BitBtnCancel = nullptr;  // "작업완료[Esc]"
  QMenu* PopupMenu = nullptr;

  // The run (the button and F12). `askPassword` and `saveDialog` replace the
  // real questions in tests.
  void BitBtnOKClick();
  void PopUpDeleteClick();
  std::function<QString()> askPassword;
  std::function<QString(const QString&, const QString&)> saveDialog;
  std::function<QDateTime()> clock;

  xDataSet& history() { return m_history; }

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void done(int r) override;

 private:
  void saveState();
  xDataSet m_history;
  xTableModel* m_model = nullptr;
  bool m_saved = false;
};

// Asks for a new archive password, typed twice (8 to 64 printable ASCII
// characters); empty when cancelled.
QString xAskNewBackupPassword(QWidget* parent);
