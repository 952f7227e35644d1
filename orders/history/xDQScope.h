#pragma once
// The range pickers of the history, staff and receivable prints (" 범위설정").
//   TxDQScope38: day, month, period or all, for the history print.
//   TxDQScope02: day, month or period, for one delivery person's history.
//   TxDQScope36: a period, for the receivable statement and the analysis
//                screens of the customer subsystem.
// Execute shows the dialog modally; true on "설정[F12]".
#include <QDialog>

#include "widgets/xOrderDialog.h"
#include <QString>

class QRadioButton;
class QPushButton;
class TxEdit;

class TFormDQScope : public TxOrderDialog {
  Q_OBJECT
 public:
  // kinds: 4 (day, month, period, all), 3 (without all) or 0 (the period alone).
  TFormDQScope(int kinds, const QString& positionKey, QWidget* parent = nullptr);

  QRadioButton* Kind[4] = {};  // 일별, 월별, 기간별, 전체
  TxEdit* EditDay = nullptr;
  TxEdit* EditMonth = nullptr;
  TxEdit* EditStart = nullptr;
  TxEdit* EditEnd = nullptr;
  QPushButton* ButtonOK = nullptr;      // "설정[F12]"
  QPushButton* ButtonCancel = nullptr;  // "취소[Esc]"
  int kind() const;                     // 1..4

 protected:
  void firstShow() override { applyKind(); }
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void applyKind();
  int m_kinds;
};

// The choice of a picker with kinds.
struct TxDQScopeChoice {
  int Kind = 1;  // 1 day, 2 month, 3 period, 4 all
  QString Day, Month, Start, End;
};

class TxDQScope38 : public TxDQScopeChoice {
 public:
  bool Execute(QWidget* owner = nullptr);
};

class TxDQScope02 : public TxDQScopeChoice {
 public:
  bool Execute(QWidget* owner = nullptr);
};

class TxDQScope36 {
 public:
  QString Start, End;
  bool Execute(QWidget* owner = nullptr);
};
