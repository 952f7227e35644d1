#pragma once
// TFormDQGuestScope (" 다중선택 조건 ( ...이면서 ...인 )"): the customer
// ledger's multi-condition selection. Twelve conditions, each a check box
// with one or two texts, kept per PC in DQGuestScope.INI [DQGSCOPE]; the
// ticked ones become one condition over DQM.DBF that all must meet, built
// from safe literals (typed text never becomes part of the expression).
#include <QDialog>
#include <QString>
#include <array>

#include "widgets/xScopeRows.h"

class QCheckBox;
class QPushButton;
class TxEdit;

// The stored state of the twelve conditions, without a window.
struct TGuestScope : TxScopeState<12> {
  // Field of each condition, in the dialog's order.
  static const std::array<const char*, kCount>& fields();
  // Conditions 1-5 are ranges (from, to); 6-11 contained texts; 12 the
  // member class.
  static bool isRange(int i) { return i < 5; }
  static TxScopeRows rows();

  // DQGuestScope.INI in the program's LOG folder.
  static QString iniPath();
  // Missing ticks read "N", missing texts "_"; the customer numbers come
  // back right-aligned to 10.
  static TGuestScope Load();
  void Save() const;
  // The condition: ".T." with no ticked condition, otherwise the ticked
  // terms joined with .and. (address "b" stands for a blank, telephone
  // blanks and "-" removed, customer numbers right-aligned to 10).
  QString Condition() const;
};

class TFormDQGuestScope : public TxScopeDialog {
  Q_OBJECT
 public:
  explicit TFormDQGuestScope(QWidget* parent = nullptr);

  std::array<QCheckBox*, TGuestScope::kCount> Checks{};
  std::array<TxEdit*, TGuestScope::kCount> From{};
  std::array<TxEdit*, TGuestScope::kCount> To{};

  // The state the controls hold now.
  TGuestScope state() const;

 protected:
  void showState() override;
  void keepState() override;
};
