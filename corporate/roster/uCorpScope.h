#pragma once
// TFormCorpScope (" 다중선택 조건 ( ...이면서 ...인 )"): the corporate
// ledger list's multi-condition selection. Seven conditions over KVC.DBF
// kept per PC in KVSCOPE.INI [CORPSCOPE], written at every close; the
// ticked ones become one condition built from safe literals.
#include <QDialog>
#include <QString>
#include <array>
#include <optional>

#include "platform/xbase/Expression.h"
#include "widgets/xScopeRows.h"

class QCheckBox;
class QPushButton;
class TxEdit;

struct TCorpScope : TxScopeState<7> {
  // KVM05, KVM01, KVM04, KVC06, KVM07, KVM22, KVM32.
  static const std::array<const char*, kCount>& fields();
  static bool isRange(int i) { return i == 0 || i == 4; }
  static bool beginsWith(int i) { return i == 2 || i == 3; }
  static bool trimmed(int i) { return i == 1 || i == 5 || i == 6; }
  static TxScopeRows rows();

  static QString iniPath();  // KVSCOPE.INI in the program's LOG folder
  // Missing ticks read "N", texts "_"; the numbers right-aligned in 10.
  static TCorpScope Load();
  void Save() const;
  // ".T." with nothing ticked, else the ticked terms joined by .and.
  QString Condition() const;
  // The same as a condition object; nullopt with nothing ticked.
  std::optional<xbase::Condition> ConditionObject() const;
};

class TFormCorpScope : public TxScopeDialog {
  Q_OBJECT
 public:
  explicit TFormCorpScope(QWidget* parent = nullptr);
  std::optional<xbase::Condition> ConditionObject;  // after the close
  std::array<QCheckBox*, TCorpScope::kCount> Checks{};
  std::array<TxEdit*, TCorpScope::kCount> From{};
  std::array<TxEdit*, TCorpScope::kCount> To{};
  TCorpScope state() const;

 protected:
  void showState() override;
  void keepState() override;
  bool eventFilter(QObject* watched, QEvent* e) override;
};
