#pragma once
// The best-customer list's range dialog " 범위설정" (TFormDQScope37) and the
// plain object that runs it and carries its result (TxDQScope37). The
// dialog's fields live in DQSCOPE.INI [DQS37] of the program's LOG folder:
// read at show, written back at every close (OK or cancel).
#include <QString>

#include "analysis/xDQListScreen.h"

class QRadioButton;
class QPushButton;
class TxEdit;

// The stored fields of [DQS37], with their defaults filled in.
struct TDQScope37Values {
  QString FDate, TDate, Cost, Count, Cnt1, Cnt2, CodeS, CodeM;
};
TDQScope37Values xReadScope37();
void xWriteScope37(const TDQScope37Values& v);

class TFormDQScope37 : public TFormDQF12Dialog {
  Q_OBJECT
 public:
  explicit TFormDQScope37(QWidget* parent = nullptr);

  TxEdit* EditFDate = nullptr;
  TxEdit* EditTDate = nullptr;
  TxEdit* EditCost = nullptr;
  TxEdit* EditCount = nullptr;
  TxEdit* EditCnt1 = nullptr;
  TxEdit* EditCnt2 = nullptr;
  QRadioButton* RadioMode[3] = {};   // modes 1..3
  QRadioButton* RadioClass[5] = {};  // "A", "0".."3"
  QPushButton* BitBtnOk = nullptr;
  QPushButton* BitBtnCancel = nullptr;

  // The fields as they stand now.
  TDQScope37Values values() const;

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void done(int r) override;
};

class TxDQScope37 {
 public:
  // Shows the dialog modally; true when it closed with OK, and then the
  // result fields hold its values.
  bool Execute(QWidget* owner = nullptr);

  QString FDate;
  QString TDate;
  int Mode = 1;
  int Amount = 0;
  int Visits = 0;
  int Lower = 0;
  int Upper = 0;
  QString MemberClass = QStringLiteral("A");

  // The result of stored or typed values (thresholds through xStrToInt).
  void take(const TDQScope37Values& v);
};
