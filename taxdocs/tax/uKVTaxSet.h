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
#include <QDialog>
#include <QHash>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TxEdit;
class xIniFile;

// What the dialog shows for a key of [SGS] (keys matched without regard to
// letter case): the stored value, or the dialog's own default for a missing
// key (flags "Y" for SGS_HANName, SGS_HANSpec, SGS_DANOK, SGS_BUGAOK, "N"
// for the others; placeholder words for the texts).
QString xTaxSetShownValue(const xIniFile& ini, const QString& key);

// The 37 keys the dialog writes, in its page order.
const QStringList& xTaxSetKeys();

class TFormKVTaxSet : public QDialog {
  Q_OBJECT
 public:
  explicit TFormKVTaxSet(QWidget* parent = nullptr);

  // Fills the controls from KVTYPE.INI (called when shown).
  void LoadFromFile();
  // "저장[F12]": writes every key and closes with OK. False (the dialog
  // stays) when the file cannot be written.
  bool Save();
  // The values the controls stand for, by key, as Save writes them.
  QHash<QString, QString> shownValues() const;
  // Leaving a registration number: its warning shows when xIsBizNo fails.
  void CheckNumbers();

  QTabWidget* PageControl = nullptr;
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

  QPushButton* BitBtnSave = nullptr;    // "저장[F12]"
  QPushButton* BitBtnCancel = nullptr;  // "취소[Esc]"

 public slots:
  void done(int r) override;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  QHash<QString, QCheckBox*> m_flags;  // key -> check box
  QHash<QString, TxEdit*> m_texts;     // key -> edit
  bool m_closed = false;
};
