#pragma once
// TxSettingsDialog: the frame of a screen's settings dialog (" 환경설정" and
// its kind): pages of tabs over "저장[F12]" and "취소[Esc]", the stored
// settings shown on the first page at every show, saved by "저장" (or F12),
// the window's place kept under its key. Each dialog keeps its pages,
// captions, files and keys.
#include <QDialog>
#include <QString>

class QCheckBox;
class QKeyEvent;
class QPushButton;
class QShowEvent;
class QTabWidget;

class TxSettingsDialog : public QDialog {
  Q_OBJECT
 public:
  QTabWidget* PageControl = nullptr;
  QPushButton* BitBtnOk = nullptr;
  QPushButton* BitBtnCancel = nullptr;

 public slots:
  void done(int r) override;

 protected:
  // The dialog `name` captioned `caption`, kept at `placeKey`, first shown
  // at `top`, `left`; its tabs made, still empty.
  TxSettingsDialog(QWidget* parent, const char* name, const QString& caption, const QString& placeKey, int top,
                   int left);
  // Once the pages are added: the two buttons under them, the first size.
  void finishUi(int width, int height);

  // The stored settings into the controls; the controls into the store.
  virtual void load() = 0;
  virtual void save() = 0;

  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  QString m_placeKey;
  int m_top, m_left;
};

// "Y" for a ticked box, "N" for the others.
QString xYesNo(const QCheckBox* box);
