#pragma once
// The per-PC settings of the customer master screen (DQTYPE.INI [FORM] in
// the program's LOG folder) and their dialog TFormDQGuestSet
// (" 접수환경설정").
#include <QString>

#include "widgets/xSettingsDialog.h"

class QCheckBox;
class QComboBox;
class TxEdit;

struct TGuestSettings {
  bool GoMemo = false;  // Alt+M and the memo editor go to a new first line
  bool AddPic = false;  // the picture window opens with every customer
  bool DupeOn = true;   // duplicate check on name and telephones
  bool DupeOn2 = true;  // duplicate check on delivery places
  bool ChkM11 = false;  // the label of DQM11 shows FldM11
  QString FldM11 = QStringLiteral("기타사항");
  int GForm = 0;                           // customer-card layout: 0 DQPRT#E0, 1 DQPRT#E1
  QString SyncMode = QStringLiteral("N");  // KVVELOTA.INI [SET] ST

  // The label of DQM11: FldM11 with ChkM11, else "고객정보".
  QString infoLabel() const;
};

// DQTYPE.INI in the LOG folder (the folder is made when missing).
QString xGuestSettingsPath();
// Reads [FORM] with its defaults and KVVELOTA.INI [SET] ST.
TGuestSettings xLoadGuestSettings();

class TFormDQGuestSet : public TxSettingsDialog {
  Q_OBJECT
 public:
  explicit TFormDQGuestSet(QWidget* parent = nullptr);

  QCheckBox* CheckBoxGoMemo = nullptr;
  QCheckBox* CheckBoxDupeOn = nullptr;
  QCheckBox* CheckBoxDupeOn2 = nullptr;
  QCheckBox* CheckBoxAddPic = nullptr;
  QComboBox* ComboBoxGForm = nullptr;
  QCheckBox* CheckBoxM11 = nullptr;
  TxEdit* EditFLDM11 = nullptr;

 protected:
  void load() override;
  bool save() override;
};
