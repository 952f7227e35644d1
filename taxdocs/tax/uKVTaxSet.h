#pragma once
// TFormKVTaxSet (" 세금계산서/거래명세서 환경설정"): how tax documents are
// entered and printed, and the supplier data the paper forms carry. Reads
// and writes LOG/KVTYPE.INI [SGS] of the program folder (one file per PC).
// Shown modally by the tax-document list, which reloads its settings
// (LoadTaxSettings) after an OK close.
//
// The dialog's own defaults differ from the loader's on purpose: a PC
// without the file shows placeholder words and SGS_SLINEOK unchecked, and
// the first save makes both agree.
#include <QHash>

#include "widgets/xSettingsDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class TxEdit;
class xIniFile;

// What the dialog shows for a key of [SGS] (keys matched without regard to
// letter case): the stored value, or the dialog's own default for a missing
// key (flags "Y" for SGS_HANName, SGS_HANSpec, SGS_DANOK, SGS_BUGAOK, "N"
// for the others; placeholder words for the texts).
QString xTaxSetShownValue(const xIniFile& ini, const QString& key);

// The 37 keys the dialog writes, in its page order.
const QStringList& xTaxSetKeys();

class TFormKVTaxSet : public TxSettingsDialog {
  Q_OBJECT
 public:
  explicit TFormKVTaxSet(QWidget* parent = nullptr);

  // Fills the controls from KVTYPE.INI (called when shown).
  void LoadFromFile();
  // The values the controls stand for, by key, as "저장[F12]" (Save())
  // writes them; the file not written, the dialog stays.
  QHash<QString, QString> shownValues() const;

  // page 1
  QComboBox* ComboBoxSForm = nullptr;
  QCheckBox* CheckBoxSLineOK = nullptr;
  TxEdit* xEditSLine = nullptr;
  QCheckBox* CheckBoxDanOK = nullptr;
  QCheckBox* CheckBoxSeqOK = nullptr;
  QCheckBox* CheckBoxSSpcOK = nullptr;
  QRadioButton* RadioButtonD1 = nullptr;
  QRadioButton* RadioButtonD2 = nullptr;
  // page 2
  QComboBox* ComboBoxGForm = nullptr;
  QCheckBox* CheckBoxGLineOK = nullptr;
  TxEdit* xEditGLine = nullptr;
  QCheckBox* CheckBoxGDate = nullptr;
  QCheckBox* CheckBoxGSpcOK = nullptr;
  QCheckBox* CheckBoxGTrmOK = nullptr;
  QRadioButton* RadioButtonM[3] = {};
  // page 3
  QCheckBox* CheckBoxHANName = nullptr;
  QCheckBox* CheckBoxHANSpec = nullptr;
  QCheckBox* CheckBoxZeroHide = nullptr;
  QCheckBox* CheckBoxNoDans = nullptr;
  QCheckBox* CheckBoxZeroBuga = nullptr;
  QCheckBox* CheckBoxBugaOK = nullptr;
  TxEdit* xEditBugaPer = nullptr;
  QCheckBox* CheckBoxChangeNo = nullptr;
  QCheckBox* CheckBoxOrgDan = nullptr;
  QCheckBox* CheckBoxNewDan = nullptr;
  // page 4
  TxEdit* xEditFrNo = nullptr;
  TxEdit* xEditFrNoJong = nullptr;
  TxEdit* xEditFrComp = nullptr;
  TxEdit* xEditFrName = nullptr;
  TxEdit* xEditFrAddr1 = nullptr;
  TxEdit* xEditFrAddr2 = nullptr;
  TxEdit* xEditFrUp = nullptr;
  TxEdit* xEditFrJong = nullptr;
  TxEdit* xEditFrTel1 = nullptr;
  TxEdit* xEditFrTel2 = nullptr;
  TxEdit* xEditFrContact = nullptr;
  TxEdit* xEditFrMobile = nullptr;
  TxEdit* xEditFrEMail = nullptr;
  QLabel* LabelFrNoError = nullptr;
  QLabel* LabelFrNoJongError = nullptr;

 protected:
  void load() override { LoadFromFile(); }
  bool save() override;
};
