#pragma once
// The restore dialog " 자료복구": the notes, the archive's entry list
// (F5 opens an archive), the restore (F12, with the administrator right)
// done by RestoreRun while the dialog stays painted. It ends with OK only
// after a completed restore, so that the main window then removes the
// data root's index files; a refused or failed restore ends with Cancel.
#include <QDateTime>
#include <QDialog>
#include <functional>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

// One line of the entry list: the file name in 18, "YYYY.MM.DD  HH:MM" in
// 17, the compressed size through "999,999,999", two blanks and the
// folder in 10 (widths in CP949 bytes, never cutting a character).
QString xBackHardListLine(const QString& entryName, const QDateTime& time, long long compressedSize);

class TFormKVBackHard : public QDialog {
  Q_OBJECT
 public:
  explicit TFormKVBackHard(QWidget* parent = nullptr);

  QPushButton* BitBtnFile = nullptr;    // "백업파일 열기[F5]"
  QPushButton* BitBtnOK = nullptr;      // "복구하기[F12]"
  QPushButton* BitBtnCancel = nullptr;  // "작업완료[Esc]"
  QListWidget* ListBoxZIP = nullptr;
  QLabel* LabelTitles = nullptr;
  QLabel* LabelTable = nullptr;
  QProgressBar* ProgressBar = nullptr;

  void BitBtnFileClick();
  void BitBtnOKClick();

  // The open dialog (start folder -> chosen path, empty when cancelled) and
  // the password question; tests replace them.
  std::function<QString(const QString&)> openDialog;
  std::function<QString()> askPassword;
  // Told each step of the restore, and the free-space probe (tests).
  std::function<void(const QString&)> stepHook;
  std::function<qint64(const QString&)> freeSpace;

  const QString& archive() const { return m_archive; }

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void done(int r) override;

 private:
  QString m_archive;
  QString m_startFolder;
};
