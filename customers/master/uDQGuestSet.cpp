/*
 * Reads the customer screen's settings from an INI file and lets the user change them in a dialog
 * with three tabs. xLoadGuestSettings builds a fresh TGuestSettings on each call and the dialog
 * keeps no copy of its own: load fills the controls from that function, and save writes the
 * controls back under the same keys. A key added on one side therefore needs its partner on the
 * other. SyncMode comes from a second INI file and is only read here.
 */
#include "master/uDQGuestSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xSettingsDialog.h"
#include "text/xYesNo.h"

namespace {
const QString kSection = QStringLiteral("FORM");

// A missing key takes def, so the caller's "Y" or "N" decides how a setting stands until the
// dialog has saved it once.
bool yes(const QString& key, const char* def) {
  return xYes(xIniRead(xGuestSettingsPath(), kSection, key, QString::fromLatin1(def)));
}
}  // namespace

QString TGuestSettings::infoLabel() const { return ChkM11 ? FldM11 : QStringLiteral("고객정보"); }

// The folder is made before the path is handed out, so the loader and save can both use the path
// at once.
QString xGuestSettingsPath() {
  xEnsureLogFolder();
  return xLogFile(QStringLiteral("DQTYPE.INI"));
}

// The defaults here repeat the initial values in TGuestSettings. Change both together, or a newly
// made struct and one read from an empty file will differ.
TGuestSettings xLoadGuestSettings() {
  TGuestSettings s;
  const QString path = xGuestSettingsPath();
  s.GoMemo = yes(QStringLiteral("GoMemo"), "N");
  s.AddPic = yes(QStringLiteral("AddPic"), "N");
  s.DupeOn = yes(QStringLiteral("DupeOn"), "Y");
  s.DupeOn2 = yes(QStringLiteral("DupeOn2"), "Y");
  s.ChkM11 = yes(QStringLiteral("CHKM11"), "N");
  s.FldM11 = xIniRead(path, kSection, QStringLiteral("FLDM11"), QStringLiteral("기타사항"));
  s.GForm = xIniReadInt(path, kSection, QStringLiteral("GFORM"), 0);
  s.SyncMode = xIniRead(xLogFile(QStringLiteral("KVVELOTA.INI")), QStringLiteral("SET"), QStringLiteral("ST"),
                        QStringLiteral("N"));
  return s;
}

TFormDQGuestSet::TFormDQGuestSet(QWidget* parent)
    : TxSettingsDialog(parent, "FormDQGuestSet", QStringLiteral(" 접수환경설정"), QStringLiteral("DQGuestSet"), 190,
                       280) {
  auto* page1 = new QWidget;
  auto* l1 = new QVBoxLayout(page1);
  CheckBoxGoMemo = new QCheckBox(QStringLiteral("1. 고객정보를 입력하다가 ALT+M을 누르면 메모장으로 이동합니다."));
  l1->addWidget(CheckBoxGoMemo);
  l1->addWidget(new QLabel(QStringLiteral("     이때 자료의 마지막이 아니라 첫 번째 줄로 이동하게 합니다.")));
  CheckBoxDupeOn =
      new QCheckBox(QStringLiteral("2. 신규고객등록시에 고객성명,전화번호,휴대폰번호로 중복검사를 합니다."));
  CheckBoxDupeOn2 = new QCheckBox(QStringLiteral("3. 신규고객등록시에 배달장소 중복검사를 합니다."));
  CheckBoxAddPic = new QCheckBox(QStringLiteral("4. 그림참조 화면을 같이 보여줍니다."));
  for (QCheckBox* b : {CheckBoxDupeOn, CheckBoxDupeOn2, CheckBoxAddPic}) l1->addWidget(b);
  l1->addStretch();
  PageControl->addTab(page1, QStringLiteral(" 1.기본설정 "));

  auto* page2 = new QWidget;
  auto* l2 = new QVBoxLayout(page2);
  l2->addWidget(new QLabel(QStringLiteral("고객관리카드에 사용할 인쇄양식을 선택하세요.")));
  ComboBoxGForm = new QComboBox;
  // The item order is the stored value, as GFORM holds the index. Reordering the items would
  // change the meaning of settings already saved.
  ComboBoxGForm->addItems(
      {QStringLiteral("표준양식         ( DQPRT#E0 )"), QStringLiteral("확장양식         ( DQPRT#E1 )")});
  l2->addWidget(ComboBoxGForm);
  l2->addStretch();
  PageControl->addTab(page2, QStringLiteral(" 2.양식선택 "));

  auto* page3 = new QWidget;
  auto* l3 = new QVBoxLayout(page3);
  l3->addWidget(
      new QLabel(QStringLiteral("화면에 표시되는 내용을 다음과 같이 변경합니다. ( 예: 고객정보를 기타사항으로 )")));
  auto* row = new QHBoxLayout;
  CheckBoxM11 = new QCheckBox(QStringLiteral("1. ( 고객정보 )항목을"));
  EditFLDM11 = new TxEdit;
  EditFLDM11->setObjectName(QStringLiteral("EditFLDM11"));
  EditFLDM11->setMaxLength(8);
  row->addWidget(CheckBoxM11);
  row->addWidget(EditFLDM11);
  row->addStretch();
  l3->addLayout(row);
  l3->addStretch();
  PageControl->addTab(page3, QStringLiteral(" 3.화면표시변경 "));

  finishUi(560, 260);
}

void TFormDQGuestSet::load() {
  const TGuestSettings s = xLoadGuestSettings();
  const int form = s.GForm;
  // Only an index the list has is selected: with two items, 1 picks the second, while 2 or a
  // negative value becomes -1 and leaves the box without a selection.
  ComboBoxGForm->setCurrentIndex(form >= 0 && form < ComboBoxGForm->count() ? form : -1);
  // The text is filled in even when CheckBoxM11 is off, and save writes it regardless, so the
  // wording survives switching the option off and on.
  EditFLDM11->setText(s.FldM11);
  CheckBoxM11->setChecked(s.ChkM11);
  CheckBoxGoMemo->setChecked(s.GoMemo);
  CheckBoxAddPic->setChecked(s.AddPic);
  CheckBoxDupeOn->setChecked(s.DupeOn);
  CheckBoxDupeOn2->setChecked(s.DupeOn2);
}

bool TFormDQGuestSet::save() {
  xIniFile ini(xGuestSettingsPath());
  ini.setValue(kSection, QStringLiteral("GFORM"), QString::number(ComboBoxGForm->currentIndex()));
  ini.setValue(kSection, QStringLiteral("FLDM11"), EditFLDM11->text());
  ini.setValue(kSection, QStringLiteral("CHKM11"), xYN(CheckBoxM11->isChecked()));
  ini.setValue(kSection, QStringLiteral("GoMemo"), xYN(CheckBoxGoMemo->isChecked()));
  ini.setValue(kSection, QStringLiteral("AddPic"), xYN(CheckBoxAddPic->isChecked()));
  ini.setValue(kSection, QStringLiteral("DupeOn"), xYN(CheckBoxDupeOn->isChecked()));
  ini.setValue(kSection, QStringLiteral("DupeOn2"), xYN(CheckBoxDupeOn2->isChecked()));
  return xSaveSettingsFile(ini);
}

#include "moc_uDQGuestSet.cpp"
