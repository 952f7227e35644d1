#pragma once
// " 예금관리 범위설정": the period of the bank book's period list (a day, a
// month or a period) and a description, blank for all. After exec() the
// caller reads ScopeKind (0 when closed without "설정[F12]"), DateFrom,
// DateTo and Description.
#include <QDialog>
#include <QString>

#include "widgets/xDateRangeBox.h"

class QPushButton;
class QRadioButton;
class TxEdit;

class TFormKVScope91 : public QDialog, public TxDayMonthPeriod {
  Q_OBJECT
 public:
  explicit TFormKVScope91(QWidget* parent = nullptr);

  int ScopeKind = 0;
  QString DateFrom;
  QString DateTo;
  QString Description;

  TxEdit* EditDescription = nullptr;
  QPushButton* LabelDescription = nullptr;  // "*적   요"
  QPushButton* ButtonOK = nullptr;          // "설정[F12]"
  QPushButton* ButtonCancel = nullptr;      // "취소[Esc]"

  // The pick list "KVB022" into the description field.
  bool PickDescription();
  // "설정[F12]".
  void Confirm();

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;
  void done(int r) override;

 private:
  void kindChanged();
};
