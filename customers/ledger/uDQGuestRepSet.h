#pragma once
// TFormDQGuestRepSet (" 환경설정"): the customer ledger's Excel paste
// layout, DQTYPE.INI [REPSET] CELL ("1".."6"; the import reads layout 1
// whatever is stored).
#include <QDialog>
#include <array>

class QRadioButton;
class QPushButton;

// CELL as stored (default "1"), and written (empty: no choice).
QString xReadLedgerCell();
void xWriteLedgerCell(const QString& value);

class TFormDQGuestRepSet : public QDialog {
  Q_OBJECT
 public:
  explicit TFormDQGuestRepSet(QWidget* parent = nullptr);
  std::array<QRadioButton*, 6> Choices{};
  QPushButton* BitBtnSave = nullptr;
  QPushButton* BitBtnCancel = nullptr;
  void Save();
  void done(int r) override;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
};
