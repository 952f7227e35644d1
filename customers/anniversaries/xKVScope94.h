#pragma once
// TFormKVScope94 (" 기념일현황 범위설정"): the anniversary list's range:
// from and to dates, a description (pick list KVMS04) and a customer class
// (pick list KVM04).
#include <QDialog>

#include "anniversaries/DMMakeLogic.h"

class QLabel;
class QPushButton;
class TxEdit;

class TFormKVScope94 : public QDialog {
  Q_OBJECT
 public:
  explicit TFormKVScope94(QWidget* parent = nullptr);
  TDMRange Range;  // in: the current values; out after OK: the chosen ones

  TxEdit* EditFrom = nullptr;
  TxEdit* EditTo = nullptr;
  TxEdit* EditDesc = nullptr;
  TxEdit* EditClass = nullptr;
  QLabel* LabelDesc = nullptr;
  QLabel* LabelClass = nullptr;
  QPushButton* BitBtnOK = nullptr;
  QPushButton* BitBtnCancel = nullptr;
  void done(int r) override;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void pick(TxEdit* edit, const QString& list);
};
