#pragma once
// What the small dialogs of order taking share: the form's colour and the
// saved position (read at the first show, written when the dialog closes),
// and the key F12 pressing the dialog's confirm button.
#include <QDialog>
#include <QString>

class QPushButton;
class QTableView;

// The grid's column titles in the form's colour.
void xColorGridHeader(QTableView* grid);

class TxOrderDialog : public QDialog {
  Q_OBJECT
 public:
  // The position is kept per PC under `positionKey` (defaults top, left).
  TxOrderDialog(const QString& positionKey, int top, int left, QWidget* parent = nullptr);

 public slots:
  void done(int r) override;

 protected:
  // The button F12 presses (when set and enabled).
  QPushButton* F12Button = nullptr;
  // Runs once per show, after the colour and position are applied.
  virtual void firstShow() {}
  // Runs when the dialog closes, before the position is written.
  virtual void lastClose() {}
  bool shown() const { return m_shown; }
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  QString m_key;
  int m_top, m_left;
  bool m_shown = false;
};
