/*
 * Reads and writes the settings of the corporate screen in one INI section and builds the
 * three-tab dialog that edits them. One row table drives the label captions, the INI keys and the
 * second tab, so the loader and the dialog stay in step by row index and by key suffix. The loader
 * turns the stored switches and texts into finished captions for the screen. The dialog takes its
 * switches from the same loader but reads the raw texts from the file itself, and saving writes
 * both back under the same keys.
 */
#include "company/uCorpMainSet.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "text/xText.h"
#include "text/xYesNo.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xSettingsDialog.h"

namespace {

const QString kSection = QStringLiteral("SET");

// Row order is shared with CheckBoxLabel, EditLabel and CheckBoxHan, which use the same index. The
// first column is appended to "CHK", "FLD" and "HAN" to form the INI keys, so changing one orphans
// the values already stored. The array must be filled to kCorpLabelRows, because missing rows
// would hold null pointers that the loops turn into strings.
constexpr TCorpLabelRow kRows[kCorpLabelRows] = {
    {"07", "KVM07", "1. 구분일자", "가입일자", "*구분일자", false},
    {"04", "KVM04", "2. 고객분류", "회원분류", "*고객분류", false},
    {"01", "KVM01", "3. 업 체 명", "클 럽 명", "업 체 명", false},
    {"09", "KVC09", "4. 개업일자", "개업일자", "개업일자", true},
    {"12", "KVC12", "5. 년매출액", "년매출액", "년매출액", true},
    {"13", "KVC13", "6. 종업원수", "종업원수", "종업원수", true},
    {"20", "KVC20", " 7. 비고 - 1", "비고 - 1", "비고 - 1", true},
    {"14", "KVC14", " 8. 비고 - 2", "비고 - 2", "비고 - 2", true},
    {"15", "KVC15", " 9. 비고 - 3", "비고 - 3", "비고 - 3", true},
    {"41", "KVC41", "10. 기타 - 1", "기타 - 1", "기타 - 1", true},
    {"43", "KVC43", "11. 기타 - 2", "기타 - 2", "기타 - 2", true},
    {"42", "KVC42", "12. 기타 - 3", "기타 - 3", "기타 - 3", true},
    {"44", "KVC44", "13. 기타 - 4", "기타 - 4", "기타 - 4", true},
};

// The Korean captions are narrow UTF-8 literals; the plain ASCII columns can go through fromLatin1
// instead.
QString u(const char* s) { return QString::fromUtf8(s); }

// A flag: "Y" on, "N" off, anything else (missing, blank, garbage) the default.
bool flag(const xIniFile& ini, const QString& key, bool def) {
  const QString v = xTrim(ini.value(kSection, key, QString()));
  if (xYes(v)) return true;
  if (xNo(v)) return false;
  return def;
}

}  // namespace

const TCorpLabelRow* xCorpLabelRows() { return kRows; }

// Each string is both the INI key and the key in TCorpSettings::Dupe. The order must match the
// captions in the dialog's third tab, which pairs them by index.
const QStringList& xCorpDupeKeys() {
  static const QStringList keys = {"DUP01", "DUP13", "DUP12", "DUP27", "DUP28", "DUP34", "DUP35"};
  return keys;
}

// Settings that were never loaded have an empty Label hash, so the table supplies the standard
// caption. A field in neither place gives a null string.
QString TCorpSettings::label(const QString& field) const {
  if (Label.contains(field)) return Label.value(field);
  for (const TCorpLabelRow& r : kRows)
    if (field == QLatin1String(r.field)) return u(r.standard);
  return QString();
}

QString xCorpSettingsPath() {
  xEnsureLogFolder();
  return xLogFile(QStringLiteral("CORPMAIN.INI"));
}

TCorpSettings xLoadCorpSettings() {
  TCorpSettings s;
  const xIniFile ini(xCorpSettingsPath());
  s.NoZip = flag(ini, QStringLiteral("NOZIP"), false);
  s.GoMemo = flag(ini, QStringLiteral("GoMemo"), false);
  s.AddPic = flag(ini, QStringLiteral("AddPic"), false);
  s.CCorpMode = flag(ini, QStringLiteral("CCorpMode"), false);
  const QString word = xTrim(ini.value(kSection, QStringLiteral("FCorpMode"), QString()));
  // A blank or missing word keeps the default set in the struct.
  if (!word.isEmpty()) s.FCorpMode = word;
  for (const TCorpLabelRow& r : kRows) {
    const QString nn = QString::fromLatin1(r.nn);
    // Hangul is keyed by row number, Label below by field name. Rows without the box get no entry,
    // and hangul() then answers true for them.
    if (r.hangulBox) s.Hangul.insert(nn, flag(ini, "HAN" + nn, true));
    QString caption = u(r.standard);
    // With CHK07=Y and FLD07=가입일자 the caption becomes "*가입일자". With FLD07 blank, "*구분일자" loses its
    // star, serves as the value and gets the star back, so it is not doubled. Without CHK07=Y the
    // stored text is ignored.
    if (flag(ini, "CHK" + nn, false)) {
      QString value = xTrim(ini.value(kSection, "FLD" + nn, QString()));
      QString bare = caption;
      if (bare.startsWith(QLatin1Char('*'))) bare.remove(0, 1);
      if (value.isEmpty()) value = bare;
      caption = (nn == QLatin1String("07") || nn == QLatin1String("04")) ? "*" + value : value;
    }
    s.Label.insert(QString::fromLatin1(r.field), caption);
  }
  // These switches default to on, so only an explicit "N" turns a duplicate check off.
  for (const QString& key : xCorpDupeKeys()) s.Dupe.insert(key, flag(ini, key, true));
  return s;
}

TFormCorpMainSet::TFormCorpMainSet(QWidget* parent)
    : TxSettingsDialog(parent, "FormCorpMainSet", QStringLiteral(" 환경설정"), QStringLiteral("KVCorpMainSet"), 270,
                       330) {
  auto* page1 = new QWidget;
  auto* l1 = new QVBoxLayout(page1);
  CheckBoxNoZip = new QCheckBox(QStringLiteral("1. 우편번호 입력시 하이폰(-)을 자동입력하지 않습니다."));
  CheckBoxGoMemo = new QCheckBox(QStringLiteral("2. 고객정보를 입력하다가 ALT+M을 누르면 메모장으로 이동합니다."));
  CheckBoxAddPic = new QCheckBox(QStringLiteral("3. 그림참조 화면을 같이 보여줍니다."));
  l1->addWidget(CheckBoxNoZip);
  l1->addWidget(CheckBoxGoMemo);
  l1->addWidget(new QLabel(QStringLiteral("     이때 자료의 마지막이 아니라 첫 번째 줄로 이동하게 합니다.")));
  l1->addWidget(CheckBoxAddPic);
  auto* modeRow = new QHBoxLayout;
  CheckBoxCorpMode = new QCheckBox(QStringLiteral("4. 화면상단의 업체관리를 다음과 같은 제목으로 변경합니다"));
  EditCorpMode = new TxEdit;
  EditCorpMode->setObjectName(QStringLiteral("EditFCorpMode"));
  EditCorpMode->setMaxLength(10);
  modeRow->addWidget(CheckBoxCorpMode);
  modeRow->addWidget(EditCorpMode);
  modeRow->addStretch();
  l1->addLayout(modeRow);
  l1->addWidget(new QLabel(QStringLiteral("     프로그램 종료하고 다시 실행해야 반영됩니다")));
  l1->addStretch();
  PageControl->addTab(page1, QStringLiteral(" 1.기본설정 "));

  auto* page2 = new QWidget;
  auto* g2 = new QGridLayout(page2);
  g2->setVerticalSpacing(2);
  for (int i = 0; i < kCorpLabelRows; ++i) {
    const TCorpLabelRow& r = kRows[i];
    CheckBoxLabel[i] = new QCheckBox(u(r.row));
    CheckBoxLabel[i]->setObjectName(QStringLiteral("CheckBoxCHK") + QString::fromLatin1(r.nn));
    EditLabel[i] = new TxEdit;
    EditLabel[i]->setObjectName(QStringLiteral("EditFLD") + QString::fromLatin1(r.nn));
    EditLabel[i]->setMaxLength(10);
    g2->addWidget(CheckBoxLabel[i], i, 0);
    g2->addWidget(EditLabel[i], i, 1);
    // Rows without this box keep a null CheckBoxHan entry, which load() and save() test before
    // use.
    if (r.hangulBox) {
      CheckBoxHan[i] = new QCheckBox(QStringLiteral("한글"));
      CheckBoxHan[i]->setObjectName(QStringLiteral("CheckBoxHAN") + QString::fromLatin1(r.nn));
      g2->addWidget(CheckBoxHan[i], i, 2);
    }
  }
  g2->setRowStretch(kCorpLabelRows, 1);
  PageControl->addTab(page2, QStringLiteral(" 2.화면표시변경 "));

  auto* page3 = new QWidget;
  auto* l3 = new QVBoxLayout(page3);
  l3->addWidget(new QLabel(QStringLiteral("신규로 자료를 입력할 때 다음 항목의 중복검사를 합니다.")));
  // Captions pair by index with xCorpDupeKeys(); reordering one list alone would make a box switch
  // a different check.
  const char* dupes[7] = {"1. 업체명",         "2. 대표자 휴대폰", "3. 담당자 휴대폰", "4. 사업부전화번호",
                          "5. 사업부팩스번호", "6. 본사전화번호",  "7. 본사팩스번호"};
  for (int i = 0; i < 7; ++i) {
    CheckBoxDupe[i] = new QCheckBox(u(dupes[i]));
    CheckBoxDupe[i]->setObjectName(QStringLiteral("CheckBox") + xCorpDupeKeys().at(i));
    l3->addWidget(CheckBoxDupe[i]);
  }
  l3->addStretch();
  PageControl->addTab(page3, QStringLiteral(" 3.중복검사 "));

  finishUi(600, 470);
}

// The switches come from the loaded settings, but the texts are read raw, since Label holds only
// the resulting caption and drops a text whose switch is off. With no FLD07 stored, the edit
// offers "가입일자" while the screen still shows "*구분일자".
void TFormCorpMainSet::load() {
  const xIniFile ini(xCorpSettingsPath());
  const TCorpSettings s = xLoadCorpSettings();
  CheckBoxNoZip->setChecked(s.NoZip);
  CheckBoxGoMemo->setChecked(s.GoMemo);
  CheckBoxAddPic->setChecked(s.AddPic);
  CheckBoxCorpMode->setChecked(s.CCorpMode);
  EditCorpMode->setText(ini.value(kSection, QStringLiteral("FCorpMode"), QStringLiteral("병원")));
  for (int i = 0; i < kCorpLabelRows; ++i) {
    const TCorpLabelRow& r = kRows[i];
    const QString nn = QString::fromLatin1(r.nn);
    CheckBoxLabel[i]->setChecked(flag(ini, "CHK" + nn, false));
    EditLabel[i]->setText(ini.value(kSection, "FLD" + nn, u(r.dialogDefault)));
    if (CheckBoxHan[i]) CheckBoxHan[i]->setChecked(s.hangul(nn));
  }
  for (int i = 0; i < 7; ++i) CheckBoxDupe[i]->setChecked(s.dupe(xCorpDupeKeys().at(i)));
}

// Values are set on the file as it was read, and the last call writes it and supplies the result.
bool TFormCorpMainSet::save() {
  xIniFile ini(xCorpSettingsPath());
  ini.setValue(kSection, QStringLiteral("NOZIP"), xYN(CheckBoxNoZip->isChecked()));
  ini.setValue(kSection, QStringLiteral("GoMemo"), xYN(CheckBoxGoMemo->isChecked()));
  ini.setValue(kSection, QStringLiteral("AddPic"), xYN(CheckBoxAddPic->isChecked()));
  ini.setValue(kSection, QStringLiteral("CCorpMode"), xYN(CheckBoxCorpMode->isChecked()));
  ini.setValue(kSection, QStringLiteral("FCorpMode"), EditCorpMode->text());
  for (int i = 0; i < kCorpLabelRows; ++i) {
    const QString nn = QString::fromLatin1(kRows[i].nn);
    ini.setValue(kSection, "CHK" + nn, xYN(CheckBoxLabel[i]->isChecked()));
    // The text is stored even when its switch is off, so it is there again when the row is next
    // ticked.
    ini.setValue(kSection, "FLD" + nn, EditLabel[i]->text());
    if (CheckBoxHan[i]) ini.setValue(kSection, "HAN" + nn, xYN(CheckBoxHan[i]->isChecked()));
  }
  for (int i = 0; i < 7; ++i) ini.setValue(kSection, xCorpDupeKeys().at(i), xYN(CheckBoxDupe[i]->isChecked()));
  return xSaveSettingsFile(ini);
}

#include "moc_uCorpMainSet.cpp"
