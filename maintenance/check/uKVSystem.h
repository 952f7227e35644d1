#pragma once
// The system check dialog " 시스템점검": the general check (every table
// held alone, packed and re-indexed), the change history with the undelete,
// and delete-all behind the approval code. The work is SystemCheck's; the
// main window hands the data root, the undelete callback and its own eight
// tables before the modal show.
#include <QDialog>
#include <QTime>

#include "check/SystemCheck.h"
#include "shell/xHandOff.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTimer;

class TFormKVSystem : public QDialog, public IxSystemCheck {
  Q_OBJECT
 public:
  explicit TFormKVSystem(QWidget* parent = nullptr);

  // IxSystemCheck
  void setDataRoot(const QString& dataRoot) override { m_dataRoot = dataRoot; }
  xTableRegistry& tableRegistry() override { return m_registry; }
  void setRestoreDeletedRecord(TRestoreEvent restore) override { m_restore = std::move(restore); }
  void DeleteIndexFiles() override;

  QTabWidget* PageControl = nullptr;
  QWidget* TabSheet1 = nullptr;
  QWidget* TabSheet3 = nullptr;
  QWidget* TabSheetClear = nullptr;
  QPushButton* BitBtnNormal = nullptr;  // "일반검사진행"
  QPushButton* BitBtnEvents = nullptr;  // "작업이력 / 삭제자료복구"
  QLineEdit* EditPassWord = nullptr;
  QPushButton* BitBtnClearOk = nullptr;  // "모든자료삭제"
  QPushButton* BitBtnCancel = nullptr;   // "닫기[Esc]"
  QLabel* LabelShow = nullptr;           // "MM:SS"
  QLabel* LabelTable = nullptr;
  QProgressBar* AdvSmoothProgressBarCheck = nullptr;
  QProgressBar* AdvSmoothProgressBarCls = nullptr;
  QTimer* TimerShow = nullptr;

  void BitBtnNormalClick();
  void BitBtnEventsClick();
  void BitBtnClearOkClick();
  void EditPassWordChange();
  void TimerShowTimer();

  // The change-log viewer BitBtnEventsClick creates (tests reach it while
  // it is shown); nullptr otherwise.
  QDialog* eventViewer() const { return m_viewer; }

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  QString effectiveRoot() const;

  QString m_dataRoot;
  xTableRegistry m_registry;
  TRestoreEvent m_restore;
  QTime m_started;
  QDialog* m_viewer = nullptr;
};
