#pragma once
// TFormKVECashSet (" 현금영수증 환경설정"): the cash-receipt print settings
// and the issuer data in the program folder's LOG/KVTYPE.INI [ECASH]. Shown
// modally by the cash-receipt list, which reads the settings again after an
// OK close. "시험인쇄" saves and prints the receipt printer's test pattern;
// "양식변경" opens the template KVPRT#56.TXT in the text editor.
//
// The dialog's own defaults differ from printing's on purpose: a PC without
// the file shows "COM1" and placeholder words, printing reads "COM4".
#include <QHash>
#include <functional>

#include "widgets/xSettingsDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class TxEdit;
class xIniFile;

// The 15 keys of [ECASH] the dialog writes, in its page order.
const QStringList& xECashSetKeys();
// What the dialog shows for a key (matched without regard to letter case):
// the stored value, else the dialog's default.
QString xECashSetShownValue(const xIniFile& ini, const QString& key);

class TFormKVECashSet : public TxSettingsDialog {
  Q_OBJECT
 public:
  explicit TFormKVECashSet(QWidget* parent = nullptr);

  // The template "양식변경" opens.
  static QString TemplatePath();
  // Starts the editor (program, arguments); tests replace it.
  std::function<void(const QString& program, const QStringList& args)> StartEditor;

  void LoadFromFile();
  // The values the controls stand for, by key, as they are written.
  QHash<QString, QString> shownValues() const;
  // Writes the 15 keys. False (after a message) when a value cannot be
  // stored or the file cannot be written. "저장[F12]" (Save()) writes them
  // and closes with OK; the dialog stays on a failure.
  bool WriteSettings();
  // "시험인쇄": writes, then the test pattern to the receipt printer.
  bool TestPrint();
  // "양식변경": true when the editor was started (the template exists).
  bool EditTemplate();

  // " 1.현금영수증 관련 "
  QComboBox* ComboBoxForm = nullptr;   // CFORM = choice + 1
  TxEdit* xEditPum = nullptr;          // CPUM
  QComboBox* ComboBoxModel = nullptr;  // P1Name
  QComboBox* ComboBoxPort = nullptr;   // P1Port
  QComboBox* ComboBoxBaud = nullptr;   // P1Baud
  QCheckBox* CheckBoxPr1On = nullptr;  // PR1ON
  QPushButton* ButtonTest = nullptr;   // "시험인쇄"
  QPushButton* ButtonEdit = nullptr;   // "양식변경"
  // " 2.발급자정보 "
  TxEdit* xEditFrNo = nullptr;
  TxEdit* xEditFrComp = nullptr;
  TxEdit* xEditFrName = nullptr;
  TxEdit* xEditFrAddr1 = nullptr;
  TxEdit* xEditFrAddr2 = nullptr;
  TxEdit* xEditFrUp = nullptr;
  TxEdit* xEditFrJong = nullptr;
  TxEdit* xEditFrTel1 = nullptr;
  TxEdit* xEditFrTel2 = nullptr;
  QLabel* LabelFrNoError = nullptr;

 protected:
  void load() override { LoadFromFile(); }
  bool save() override { return WriteSettings(); }
  void showEvent(QShowEvent* e) override;

 private:
  QHash<QString, QComboBox*> m_choices;  // key -> editable list
};
