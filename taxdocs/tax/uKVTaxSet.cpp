/*
 * Builds a four-page settings dialog and moves its values between the controls and one INI
 * section. Plain check boxes and edits are created with their key through the base class, which
 * fills them in showSettings and collects them in settingValues. Combo boxes and radio buttons
 * have no such link, so LoadFromFile sets them and shownValues reads them by hand. save then
 * writes the keys listed in xTaxSetKeys, so a new setting needs a control, an entry in that list
 * and, unless "N" suits it, a default.
 */
#include "tax/uKVTaxSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "customers/GuestHandOffs.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "tax/uKVTaxRecords.h"
#include "text/xText.h"
#include "text/xYesNo.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"

namespace {

const QString kKvTaxSetPosition = QStringLiteral("SGSet");
const QString kKvTaxSetSection = QStringLiteral("SGS");

// The dialog's own defaults: placeholder words of the texts, the flags it
// shows checked when their key is missing (the other flags show "N").
const xSettingDefault kTaxSetDefaults[] = {
    {"SGS_FRNO", "000-00-00000"},
    {"SGS_FRNOJONG", "000-00-00000"},
    {"SGS_FRCOMP", "업체명"},
    {"SGS_FRNAME", "대표자명"},
    {"SGS_FRADDR1", "주소(행정구역)"},
    {"SGS_FRADDR2", "주소(상세주소)"},
    {"SGS_FRUP", "업태"},
    {"SGS_FRJONG", "종목"},
    {"SGS_FRTEL1", "전화번호1"},
    {"SGS_FRTEL2", "전화번호2"},
    {"SGS_SLINE", "하단여백"},
    {"SGS_GLINE", "하단여백"},
    {"SGS_BUGAPER", "10"},
    {"SGS_FRCONTACT", "담당자명"},
    {"SGS_FRMOBILE", "휴대폰"},
    {"SGS_FREMAIL", "이메일주소"},
    {"SGS_SFORM", "1"},
    {"SGS_GFORM", "1"},
    {"SGS_GMISMODE", "0"},
    {"SGS_DETOK", "Y"},
    {"SGS_HANName", "Y"},
    {"SGS_HANSpec", "Y"},
    {"SGS_DANOK", "Y"},
    {"SGS_BUGAOK", "Y"},
};

}  // namespace

// This list decides what save writes: a control whose key is absent here is shown but not stored.
// The spelling must match the one given to the control, because save looks the values up in a
// QHash, which tells "SGS_HANName" from "SGS_HANNAME".
const QStringList& xTaxSetKeys() {
  static const QStringList keys = {
      "SGS_SFORM",    "SGS_SLINEOK", "SGS_SLINE",    "SGS_DANOK",  "SGS_SEQOK",    "SGS_SSPCOK", "SGS_DETOK",
      "SGS_GFORM",    "SGS_GLINEOK", "SGS_GLINE",    "SGS_GDATE",  "SGS_GSPCOK",   "SGS_GTrmOK", "SGS_GMISMODE",
      "SGS_HANName",  "SGS_HANSpec", "SGS_ZEROHIDE", "SGS_NODANS", "SGS_ZEROBUGA", "SGS_BUGAOK", "SGS_BUGAPER",
      "SGS_ChangeNo", "SGS_ORGDAN",  "SGS_NEWDAN",   "SGS_FRNO",   "SGS_FRNOJONG", "SGS_FRCOMP", "SGS_FRNAME",
      "SGS_FRADDR1",  "SGS_FRADDR2", "SGS_FRUP",     "SGS_FRJONG", "SGS_FRTEL1",   "SGS_FRTEL2", "SGS_FRCONTACT",
      "SGS_FRMOBILE", "SGS_FREMAIL",
  };
  return keys;
}

// A key without a stored value takes its entry in kTaxSetDefaults, and one without an entry there
// takes "N". So a missing SGS_SFORM gives "1", while a missing SGS_SEQOK gives "N".
QString xTaxSetShownValue(const xIniFile& ini, const QString& key) {
  return xShownSetting(ini, kKvTaxSetSection, key, kTaxSetDefaults, QStringLiteral("N"));
}

TFormKVTaxSet::TFormKVTaxSet(QWidget* parent)
    : TxSettingsDialog(parent, "FormKVTaxSet", QStringLiteral(" 세금계산서/거래명세서 환경설정"), kKvTaxSetPosition,
                       190, 280) {
  // The object name is built from the key without its first four characters, so "SGS_SLINEOK"
  // becomes "CheckBoxSLINEOK". Its letter case follows the key and can differ from the member's
  // name.
  auto check = [this](QWidget* page, const char* key, const QString& caption) {
    const QByteArray name = "CheckBox" + QByteArray(key).mid(4);
    return settingBox(page, key, name.constData(), caption);
  };
  auto edit = [this](QWidget* page, const char* key, const char* name, int bytes, const QString& mask = QString()) {
    return settingEdit(page, key, name, bytes, mask);
  };

  // ---- page 1
  {
    auto* page = new QWidget(PageControl);
    auto* v = new QVBoxLayout(page);
    v->addWidget(heading(QStringLiteral("1. 세금계산서에 사용할 양식을 선택하세요"), page));
    ComboBoxSForm = new QComboBox(page);
    ComboBoxSForm->setObjectName(QStringLiteral("ComboBoxSForm"));
    // The stored form number is the item's position plus one, so reordering or inserting items
    // changes what an existing file selects. New forms belong at the end.
    ComboBoxSForm->addItems({QStringLiteral("1.자사제공 A4 폼용지"), QStringLiteral("2.자사제공 연속전산용지(2P)"),
                             QStringLiteral("3.타사제공 전산용지(낱장, A4, 183mmx133mm)"),
                             QStringLiteral("4.타사제공 전산용지(낱장, A4, 182mmx128mm)"),
                             QStringLiteral("5.퀵레포트 A4 빈용지에 출력 ")});
    v->addWidget(ComboBoxSForm);
    // The flag and the text below it are separate keys, so the text has its own stored value
    // whether or not the box is checked.
    CheckBoxSLineOK = check(page, "SGS_SLINEOK", QStringLiteral("2. 세금계산서 하단 여백에 다음과 같이 인쇄합니다"));
    v->addWidget(CheckBoxSLineOK);
    xEditSLine = edit(page, "SGS_SLINE", "xEditSLine", 80);
    v->addWidget(xEditSLine);
    CheckBoxDanOK = check(page, "SGS_DANOK", QStringLiteral("3. 품목+규격을 품목에 인쇄합니다"));
    CheckBoxSeqOK = check(page, "SGS_SEQOK", QStringLiteral("4. 문서번호를 인쇄하지 않습니다"));
    CheckBoxSSpcOK = check(page, "SGS_SSPCOK", QStringLiteral("5. 빈칸에 '이하여백'이라고 추가로 인쇄합니다"));
    for (QCheckBox* c : {CheckBoxDanOK, CheckBoxSeqOK, CheckBoxSSpcOK}) v->addWidget(c);
    auto* group = new QGroupBox(QStringLiteral("6. 품목이 여러개인 경우 다음과 같이 인쇄합니다"), page);
    auto* g = new QHBoxLayout(group);
    // Both buttons have the group box as parent, which is what makes Qt treat them as one
    // exclusive pair. They share the single key SGS_DETOK, "Y" for the first and "N" for the
    // second.
    RadioButtonD1 = new QRadioButton(QStringLiteral("세부내역으로 인쇄"), group);
    RadioButtonD2 = new QRadioButton(QStringLiteral("..외 몇건으로 인쇄"), group);
    RadioButtonD1->setObjectName(QStringLiteral("RadioButtonD1"));
    RadioButtonD2->setObjectName(QStringLiteral("RadioButtonD2"));
    g->addWidget(RadioButtonD1);
    g->addWidget(RadioButtonD2);
    v->addWidget(group);
    v->addStretch(1);
    PageControl->addTab(page, QStringLiteral(" 1.세금계산서 관련 "));
  }
  // ---- page 2
  {
    auto* page = new QWidget(PageControl);
    auto* v = new QVBoxLayout(page);
    v->addWidget(heading(QStringLiteral("1. 거래명세서에 사용할 양식을 선택하세요"), page));
    ComboBoxGForm = new QComboBox(page);
    ComboBoxGForm->setObjectName(QStringLiteral("ComboBoxGForm"));
    // As with the tax invoice forms, the item order is part of the file format: the fourth item is
    // stored as "4".
    ComboBoxGForm->addItems({QStringLiteral("1.자사제공 A4 표준양식(폼지)"),
                             QStringLiteral("2.자사제공 연속전산용지(2P)"),
                             QStringLiteral("3.표준양식 빈용지( A4 )위에 2장 인쇄"),
                             QStringLiteral("4.표준양식 빈용지( A4 )위에 1장 인쇄")});
    v->addWidget(ComboBoxGForm);
    CheckBoxGLineOK = check(page, "SGS_GLINEOK", QStringLiteral("2. 거래명세서 하단 여백에 다음과 같이 인쇄합니다"));
    v->addWidget(CheckBoxGLineOK);
    xEditGLine = edit(page, "SGS_GLINE", "xEditGLine", 80);
    v->addWidget(xEditGLine);
    CheckBoxGDate = check(page, "SGS_GDATE", QStringLiteral("3. 거래일자를 품명규격자리에 추가로 인쇄합니다"));
    CheckBoxGSpcOK = check(page, "SGS_GSPCOK", QStringLiteral("4. 빈칸에 '이하여백'이라고 추가로 인쇄합니다"));
    CheckBoxGTrmOK = check(page, "SGS_GTrmOK", QStringLiteral("5. 품명과 규격을 바짝 붙여서 인쇄합니다"));
    for (QCheckBox* c : {CheckBoxGDate, CheckBoxGSpcOK, CheckBoxGTrmOK}) v->addWidget(c);
    auto* group = new QGroupBox(QStringLiteral("6. 이전미수와 결제잔액을 거래명세서에 다음과 같이 인쇄합니다 "), page);
    auto* g = new QVBoxLayout(group);
    const char* captions[3] = {"이전미수와 결제잔액을 인쇄하지 않습니다",
                               "공급가 밑의 여백에 이전미수와 결제잔액을 추가로 인쇄합니다",
                               "공급가 밑의 여백에 이전미수(결제잔액)를 인쇄합니다"};
    // The loop index is the stored SGS_GMISMODE value, counted from 0 unlike the form numbers. The
    // captions must therefore keep their order.
    for (int i = 0; i < 3; ++i) {
      RadioButtonM[i] = new QRadioButton(QString::fromUtf8(captions[i]), group);
      RadioButtonM[i]->setObjectName(QStringLiteral("RadioButtonM%1").arg(i));
      g->addWidget(RadioButtonM[i]);
    }
    v->addWidget(group);
    v->addStretch(1);
    PageControl->addTab(page, QStringLiteral(" 2.거래명세서 관련 "));
  }
  // ---- page 3
  {
    auto* page = new QWidget(PageControl);
    auto* v = new QVBoxLayout(page);
    CheckBoxHANName = check(page, "SGS_HANName", QStringLiteral("1. 품목입력을 한글로 합니다"));
    CheckBoxHANSpec = check(page, "SGS_HANSpec", QStringLiteral("2. 규격입력을 한글로 합니다"));
    CheckBoxZeroHide = check(page, "SGS_ZEROHIDE", QStringLiteral("3. 단가, 수량이 0이면 공백으로 합니다"));
    CheckBoxNoDans = check(page, "SGS_NODANS", QStringLiteral("4. 단가, 수량을 무조건 인쇄하지 않습니다"));
    CheckBoxZeroBuga = check(page, "SGS_ZEROBUGA", QStringLiteral("5. 공급가액, 세액이 0이면 공백으로 합니다"));
    for (QCheckBox* c : {CheckBoxHANName, CheckBoxHANSpec, CheckBoxZeroHide, CheckBoxNoDans, CheckBoxZeroBuga})
      v->addWidget(c);
    auto* vat = new QHBoxLayout;
    CheckBoxBugaOK = check(page, "SGS_BUGAOK", QStringLiteral("6. 부가세 기능을 사용하며 부가세는"));
    // The rate is limited to two characters, both digits by the mask, so a three-digit rate cannot
    // be entered.
    xEditBugaPer = edit(page, "SGS_BUGAPER", "xEditBugaPer", 2, QStringLiteral("99"));
    xEditBugaPer->setFixedWidth(34);
    vat->addWidget(CheckBoxBugaOK);
    vat->addWidget(xEditBugaPer);
    vat->addWidget(new QLabel(QStringLiteral("% 입니다"), page));
    vat->addStretch(1);
    v->addLayout(vat);
    CheckBoxChangeNo = check(page, "SGS_ChangeNo", QStringLiteral("7. 저장된 문서번호를 변경하지 못하게 합니다"));
    v->addWidget(CheckBoxChangeNo);
    v->addWidget(new QLabel(QStringLiteral("8. 단가 인쇄방법을 선택하세요"), page));
    // The two price formulas are separate flags, not one choice. By their captions, a supply
    // amount of 10,000 with tax of 1,000 and a quantity of 10 gives 1,000 under a and 1,100 under
    // b.
    CheckBoxOrgDan = check(page, "SGS_ORGDAN", QStringLiteral("a. 단가 = ( 공급가액 / 수량 ) 공식으로 출력합니다"));
    CheckBoxNewDan =
        check(page, "SGS_NEWDAN", QStringLiteral("b. 단가 = ( 공급가액 + 세액 ) / 수량  공식으로 출력합니다"));
    v->addWidget(CheckBoxOrgDan);
    v->addWidget(CheckBoxNewDan);
    v->addStretch(1);
    PageControl->addTab(page, QStringLiteral(" 3.공통사항 "));
  }
  // ---- page 4
  {
    auto* page = new QWidget(PageControl);
    auto* v = new QVBoxLayout(page);
    v->addWidget(heading(QStringLiteral("세금계산서/거래명세서에 인쇄할 공급자정보를 입력하세요 "), page));
    auto* g = new QGridLayout;
    int row = 0;
    // Adds one captioned row and moves the shared row counter on, so the order of the calls is the
    // order on the page. The optional second edit goes in the third column.
    auto line = [&](const char* caption, TxEdit* e, TxEdit* second = nullptr) {
      g->addWidget(new QLabel(QString::fromUtf8(caption), page), row, 0);
      g->addWidget(e, row, 1);
      if (second) g->addWidget(second, row, 2);
      ++row;
    };
    // The mask is 12 characters long, ten digits and two dashes, which matches the limit of 12
    // given to both number fields.
    const QString regMask = QStringLiteral("999-99-99999");
    xEditFrNo = edit(page, "SGS_FRNO", "xEditFrNo", 12, regMask);
    LabelFrNoError = bizNoWarning(xEditFrNo, page);
    g->addWidget(new QLabel(QStringLiteral("등록번호"), page), row, 0);
    g->addWidget(xEditFrNo, row, 1);
    // The two number rows are laid out by hand because their third column holds a warning label,
    // which the line helper does not take. The counter moves only in this last call, so label,
    // edit and warning share a row.
    g->addWidget(LabelFrNoError, row++, 2);
    xEditFrNoJong = edit(page, "SGS_FRNOJONG", "xEditFrNoJong", 12, regMask);
    LabelFrNoJongError = bizNoWarning(xEditFrNoJong, page);
    g->addWidget(new QLabel(QStringLiteral("종사업장"), page), row, 0);
    g->addWidget(xEditFrNoJong, row, 1);
    g->addWidget(LabelFrNoJongError, row++, 2);
    line("업 체 명", xEditFrComp = edit(page, "SGS_FRCOMP", "xEditFrComp", 24));
    line("대표자명", xEditFrName = edit(page, "SGS_FRNAME", "xEditFrName", 10));
    line("사업장주소1", xEditFrAddr1 = edit(page, "SGS_FRADDR1", "xEditFrAddr1", 32));
    line("주소2", xEditFrAddr2 = edit(page, "SGS_FRADDR2", "xEditFrAddr2", 32));
    line("업    태", xEditFrUp = edit(page, "SGS_FRUP", "xEditFrUp", 40));
    line("종    목", xEditFrJong = edit(page, "SGS_FRJONG", "xEditFrJong", 40));
    line("전화번호", xEditFrTel1 = edit(page, "SGS_FRTEL1", "xEditFrTel1", 14),
         xEditFrTel2 = edit(page, "SGS_FRTEL2", "xEditFrTel2", 14));
    line("담당자명", xEditFrContact = edit(page, "SGS_FRCONTACT", "xEditFrContact", 30));
    line("휴 대 폰", xEditFrMobile = edit(page, "SGS_FRMOBILE", "xEditFrMobile", 20));
    line("이 메 일", xEditFrEMail = edit(page, "SGS_FREMAIL", "xEditFrEMail", 40));
    g->setColumnStretch(1, 1);
    v->addLayout(g);
    auto* note =
        new QLabel(QStringLiteral("전자세금계산서에서의 공급자정보는 { 부가서비스 }에서 별도 관리합니다."), page);
    note->setStyleSheet(QStringLiteral("color: maroon"));
    v->addWidget(note);
    v->addStretch(1);
    PageControl->addTab(page, QStringLiteral(" 4.공급자정보 "));
  }

  finishUi(620, 520, "BitBtnSave");
}

// Fills the linked controls first, then the combo boxes and radio buttons that showSettings does
// not know. It sets every radio button afresh, so it can run again on a dialog that already shows
// values.
void TFormKVTaxSet::LoadFromFile() {
  xEnsureLogFolder();
  const xIniFile ini(xTaxTypeIniPath());
  showSettings([&](const QString& key) { return xTaxSetShownValue(ini, key); });
  auto pick = [&](QComboBox* box, const char* key) {
    const int n = xStrToInt(xTaxSetShownValue(ini, QString::fromLatin1(key)));
    // Numbers from 1 to the item count select an item, so "3" gives index 2. Anything outside,
    // such as "0" or "9" from an edited file, leaves the box without a selection instead of
    // picking a wrong form.
    box->setCurrentIndex(n >= 1 && n <= box->count() ? n - 1 : -1);
  };
  pick(ComboBoxSForm, "SGS_SFORM");
  pick(ComboBoxGForm, "SGS_GFORM");
  const QString mode = xTaxSetShownValue(ini, QStringLiteral("SGS_GMISMODE"));
  // Radio buttons of one group: all of them off needs the group's
  // exclusivity lifted for a moment.
  for (QRadioButton* r : RadioButtonM) {
    r->setAutoExclusive(false);
    r->setChecked(false);
  }
  // A stored mode other than "0", "1" or "2" matches no button, and the group stays without a
  // choice.
  for (int i = 0; i < 3; ++i)
    if (mode == QString::number(i)) RadioButtonM[i]->setChecked(true);
  // Exclusivity returns only after the new choice is set; from here a click on one button clears
  // the others again.
  for (QRadioButton* r : RadioButtonM) r->setAutoExclusive(true);
  const bool details = xYes(xTaxSetShownValue(ini, QStringLiteral("SGS_DETOK")));
  // Qt ignores unchecking the checked button of an exclusive pair, so for "N" this call may do
  // nothing. The next one then checks the second button, which clears the first. One of the two
  // calls always checks a button, so both are needed.
  RadioButtonD1->setChecked(details);
  RadioButtonD2->setChecked(!details);
}

// Starts from the values of the linked controls and adds the four keys that belong to combo boxes
// and radio buttons. Without these inserts save would write those keys as empty text.
QHash<QString, QString> TFormKVTaxSet::shownValues() const {
  QHash<QString, QString> v = settingValues();
  // Reverses the step in LoadFromFile: index 2 becomes "3". A box without a selection has index -1
  // and gives "0", which loads as no selection again.
  v.insert(QStringLiteral("SGS_SFORM"), QString::number(ComboBoxSForm->currentIndex() + 1));
  v.insert(QStringLiteral("SGS_GFORM"), QString::number(ComboBoxGForm->currentIndex() + 1));
  // Stays empty when no button of the group is checked.
  QString mode;
  for (int i = 0; i < 3; ++i)
    if (RadioButtonM[i]->isChecked()) mode = QString::number(i);
  v.insert(QStringLiteral("SGS_GMISMODE"), mode);
  v.insert(QStringLiteral("SGS_DETOK"), xYN(RadioButtonD1->isChecked()));
  return v;
}

// The folder is ensured before the file is opened, as in LoadFromFile. The return value is that of
// xSaveSettingsFile, so a failed write reaches the caller.
bool TFormKVTaxSet::save() {
  xEnsureLogFolder();
  xIniFile ini(xTaxTypeIniPath());
  const QHash<QString, QString> values = shownValues();
  // Going through the fixed key list, not the hash, gives a steady order, since QHash has none of
  // its own. A key missing from the hash would be written as empty text.
  for (const QString& key : xTaxSetKeys()) ini.setValue(kKvTaxSetSection, key, values.value(key));
  return xSaveSettingsFile(ini);
}

#include "moc_uKVTaxSet.cpp"
