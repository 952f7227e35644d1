#pragma once
// TFormSGSet (" 세금계산서"): the settings of the old-style documents in
// SGMAIN.INI [SGS] of this PC: the paper forms, the supplier, seven print
// options and the two footers. It opens on the dialog's defaults;
// "저장[F12]" writes every key, "취소[Esc]" writes nothing.
#include <QHash>

#include "widgets/xOrderDialog.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QTabWidget;
class TxEdit;

class TFormSGSet : public TxOrderDialog {
  Q_OBJECT
 public:
  explicit TFormSGSet(QWidget* parent = nullptr);

  QTabWidget* Pages = nullptr;
  QComboBox* ComboBoxSForm = nullptr;
  QComboBox* ComboBoxGForm = nullptr;
  QPushButton* ButtonSave = nullptr;    // "저장[F12]"
  QPushButton* ButtonCancel = nullptr;  // "취소[Esc]"

  // The box of a text key ("SGS_FRCOMP", "SGS_SLINE", ...) or of a flag.
  TxEdit* edit(const QString& key) const { return m_edits.value(key); }
  QCheckBox* check(const QString& key) const { return m_checks.value(key); }

  // Every key from SGMAIN.INI with the dialog's defaults.
  void Load();
  // Every key into SGMAIN.INI; false when the file could not be written.
  bool Save();

 protected:
  void firstShow() override;

 private:
  QHash<QString, TxEdit*> m_edits;
  QHash<QString, QCheckBox*> m_checks;
};
