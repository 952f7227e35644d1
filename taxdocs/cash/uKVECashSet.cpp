/*
 * Moves the cash-receipt settings between the dialog's controls and the [ECASH] section, with each
 * control tied to its key. Edits and the check box are registered through the base class, the
 * three editable lists in m_choices, and the form list is handled by itself as CFORM. Loading
 * takes each value through xECashSetShownValue(), which fills gaps from kDefaults. Saving checks
 * the lists first, then writes what shownValues() collects. The test print goes through the same
 * save, since the print form is given nothing by the dialog.
 */
#include "cash/uKVECashSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "cash/ECashPrint.h"
#include "cash/uKVECashPrint.h"
#include "customers/GuestHandOffs.h"
#include "print/uPrtPageSetUp.h"
#include "print/xPrintForm.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"

namespace {

const QString kKveCashSetSection = QStringLiteral("ECASH");
// The window position has a name of its own, apart from the [ECASH] section with the settings.
const QString kPosition = QStringLiteral("KVECashSet");

// The dialog's defaults: placeholder words for the issuer, "COM1" for the
// port.
const xSettingDefault kDefaults[] = {
    {"CFORM", "1"},
    {"CPUM", "품목"},
    {"P1Name", "SRP350"},
    {"P1Port", "COM1"},
    {"P1Baud", "9600"},
    {"PR1ON", "N"},
    {"FRNO", "000-00-00000"},
    {"FRCOMP", "업체명"},
    {"FRNAME", "대표자명"},
    {"FRADDR1", "주소(행정구역)"},
    {"FRADDR2", "주소(상세주소)"},
    {"FRUP", "업태"},
    {"FRJONG", "종목"},
    {"FRTEL1", "전화번호1"},
    {"FRTEL2", "전화번호2"},
};

}  // namespace

// Taken from kDefaults, so a row added there is also written by WriteSettings(). It needs a
// control that supplies its key in shownValues(), or an empty value would be written. The list is
// built once, on the first call.
const QStringList& xECashSetKeys() {
  static const QStringList keys = [] {
    QStringList k;
    for (const xSettingDefault& d : kDefaults) k << QString::fromLatin1(d.key);
    return k;
  }();
  return keys;
}

QString xECashSetShownValue(const xIniFile& ini, const QString& key) {
  return xShownSetting(ini, kKveCashSetSection, key, kDefaults);
}

// The name comes from the print form itself, so the dialog edits the template that belongs to that
// form.
QString TFormKVECashSet::TemplatePath() { return xPrintFormPath(TFormKVECashPrint::FormName()); }

// Each control is created together with its key, and this tie is what loading and saving work
// from. A control made without it would be shown but neither filled nor stored.
TFormKVECashSet::TFormKVECashSet(QWidget* parent)
    : TxSettingsDialog(parent, "FormKVECashSet", QStringLiteral(" 현금영수증 환경설정"), kPosition, 190, 280) {
  auto edit = [this](QWidget* page, const char* key, const char* name, int bytes, const QString& mask = QString()) {
    return settingEdit(page, key, name, bytes, mask);
  };
  // Editable, so that a value the list lacks (a device path, another
  // speed) is shown and kept.
  auto choice = [this](QWidget* page, const char* key, const char* name, const QStringList& items) {
    auto* c = new QComboBox(page);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(true);
    // Typed text stays in the edit line and is not added to the list's entries.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(items);
    // LoadFromFile(), shownValues() and the code page check in WriteSettings() find the lists
    // through this entry.
    m_choices.insert(QString::fromLatin1(key), c);
    return c;
  };

  // ---- page 1
  {
    auto* page = new QWidget(PageControl);
    auto* v = new QVBoxLayout(page);
    v->addWidget(heading(QStringLiteral("1. 현금영수증에 사용할 양식을 선택하세요"), page));
    ComboBoxForm = new QComboBox(page);
    ComboBoxForm->setObjectName(QStringLiteral("ComboBoxForm"));
    ComboBoxForm->addItem(QStringLiteral("1.자사제공 A4 표준양식"));
    v->addWidget(ComboBoxForm);
    v->addWidget(heading(QStringLiteral("2. 품목을 다음과 같이 합니다"), page));
    xEditPum = edit(page, "CPUM", "xEditPum", 40);
    v->addWidget(xEditPum);

    auto* g = new QGridLayout;
    // The list holds 31 entries: LPT1, then COM1 to COM30.
    QStringList ports{QStringLiteral("LPT1")};
    for (int i = 1; i <= 30; ++i) ports << QStringLiteral("COM%1").arg(i);
    ComboBoxModel = choice(
        page, "P1Name", "ComboBoxModel",
        {QStringLiteral("사용안함"), QStringLiteral("SRP350"), QStringLiteral("STP131"), QStringLiteral("HS-P01")});
    ComboBoxPort = choice(page, "P1Port", "ComboBoxPort", ports);
    ComboBoxBaud =
        choice(page, "P1Baud", "ComboBoxBaud",
               {QStringLiteral("1200"), QStringLiteral("2400"), QStringLiteral("4800"), QStringLiteral("9600"),
                QStringLiteral("14400"), QStringLiteral("19200"), QStringLiteral("38400")});
    int row = 0;
    for (const auto& [caption, box] : {std::pair<const char*, QComboBox*>{"모 델 명", ComboBoxModel},
                                       {"포트번호", ComboBoxPort},
                                       {"통신속도", ComboBoxBaud}}) {
      g->addWidget(new QLabel(QString::fromUtf8(caption), page), row, 0);
      box->setMinimumWidth(140);
      // The row is advanced only here, after the label has used it, so caption and list stand side
      // by side.
      g->addWidget(box, row++, 1);
    }
    g->setColumnStretch(2, 1);
    v->addLayout(g);
    CheckBoxPr1On = settingBox(page, "PR1ON", "CheckBoxPr1On",
                               QStringLiteral("일반 프린터 대신에 영수증 프린터를 직접 설정합니다"));
    v->addWidget(CheckBoxPr1On);
    auto* b = new QHBoxLayout;
    ButtonTest = xDialogButton(page, QStringLiteral("시험인쇄"), QString(), "ButtonTest");
    ButtonEdit = xDialogButton(page, QStringLiteral("양식변경"), QString(), "ButtonEdit");
    ButtonEdit->setToolTip(QStringLiteral("양식을 사용자 임의로 변경합니다"));
    // Strong focus lets both buttons be reached with Tab as well as by a click.
    for (QPushButton* p : {ButtonTest, ButtonEdit}) p->setFocusPolicy(Qt::StrongFocus);
    b->addWidget(ButtonTest);
    b->addWidget(ButtonEdit);
    b->addStretch(1);
    v->addLayout(b);
    v->addStretch(1);
    PageControl->addTab(page, QStringLiteral(" 1.현금영수증 관련 "));
  }
  // ---- page 2
  {
    auto* page = new QWidget(PageControl);
    auto* g = new QGridLayout(page);
    int row = 0;
    // Adds one caption and edit as the next row. The optional third cell takes the number's
    // warning or the second telephone edit.
    auto line = [&](const char* caption, TxEdit* e, QWidget* second = nullptr) {
      g->addWidget(new QLabel(QString::fromUtf8(caption), page), row, 0);
      g->addWidget(e, row, 1);
      if (second) g->addWidget(second, row, 2);
      ++row;
    };
    xEditFrNo = edit(page, "FRNO", "xEditFrNo", 12, QStringLiteral("999-99-99999"));
    LabelFrNoError = bizNoWarning(xEditFrNo, page);
    line("등록번호", xEditFrNo, LabelFrNoError);
    line("업 체 명", xEditFrComp = edit(page, "FRCOMP", "xEditFrComp", 40));
    line("대표자명", xEditFrName = edit(page, "FRNAME", "xEditFrName", 20));
    line("사업장주소1", xEditFrAddr1 = edit(page, "FRADDR1", "xEditFrAddr1", 50));
    line("주소2", xEditFrAddr2 = edit(page, "FRADDR2", "xEditFrAddr2", 50));
    line("업    태", xEditFrUp = edit(page, "FRUP", "xEditFrUp", 40));
    line("종    목", xEditFrJong = edit(page, "FRJONG", "xEditFrJong", 40));
    line("전화번호", xEditFrTel1 = edit(page, "FRTEL1", "xEditFrTel1", 20),
         xEditFrTel2 = edit(page, "FRTEL2", "xEditFrTel2", 20));
    g->setColumnStretch(1, 1);
    // row is 8 here, the empty row below the eight lines. It takes the spare height, so the lines
    // stay together at the top.
    g->setRowStretch(row, 1);
    PageControl->addTab(page, QStringLiteral(" 2.발급자정보 "));
  }

  finishUi(560, 420, "BitBtnSave");
  connect(ButtonTest, &QPushButton::clicked, this, [this] { TestPrint(); });
  connect(ButtonEdit, &QPushButton::clicked, this, [this] { EditTemplate(); });
}

// Edits and the check box are filled first, then the editable lists, and the form list last.
void TFormKVECashSet::LoadFromFile() {
  xEnsureLogFolder();
  const xIniFile ini(TECashSet::Path());
  showSettings([&](const QString& key) { return xECashSetShownValue(ini, key); });
  for (auto it = m_choices.cbegin(); it != m_choices.cend(); ++it) {
    QComboBox* box = it.value();
    const QString v = xECashSetShownValue(ini, it.key());
    // A stored "9600" selects its entry in the speed list. A value such as "57600" is not found
    // and is put into the edit line instead, where currentText() returns it on saving.
    const int i = box->findText(xTrim(v));
    if (i >= 0)
      box->setCurrentIndex(i);
    else
      box->setEditText(v);
  }
  const int form = xStrToInt(xECashSetShownValue(ini, QStringLiteral("CFORM")));
  // CFORM counts from 1 and the list from 0. With the single form "1" selects index 0, while "0"
  // or "2" leaves nothing selected.
  ComboBoxForm->setCurrentIndex(form >= 1 && form <= ComboBoxForm->count() ? form - 1 : -1);
}

// For an editable list currentText() is the text in its edit line, whether chosen or typed. A form
// list without a selection has index -1 and gives CFORM "0".
QHash<QString, QString> TFormKVECashSet::shownValues() const {
  QHash<QString, QString> v = settingValues();
  for (auto it = m_choices.cbegin(); it != m_choices.cend(); ++it) v.insert(it.key(), it.value()->currentText());
  v.insert(QStringLiteral("CFORM"), QString::number(ComboBoxForm->currentIndex() + 1));
  return v;
}

// All lists are checked before the file is touched, so a refused text leaves the stored settings
// as they were.
bool TFormKVECashSet::WriteSettings() {
  // The outcome is not tested here, so this check does not hold up the save.
  checkBizNos();
  const QHash<QString, QString> values = shownValues();
  // The lists are editable: what is typed there must fit the file's code page.
  for (auto it = m_choices.cbegin(); it != m_choices.cend(); ++it) {
    const QString typed = it.value()->currentText();
    if (!xCanEncodeCP949(typed)) {
      // The lists are on the first page, which must be in front before one of them can take the
      // focus.
      PageControl->setCurrentIndex(0);
      xMessage(TxEdit::refusedTextMessage(xCP949Unencodable(typed)));
      it.value()->setFocus();
      return false;
    }
  }
  xEnsureLogFolder();
  xIniFile ini(TECashSet::Path());
  // Sets the dialog's own keys only; other keys of the section are not touched here.
  for (const QString& key : xECashSetKeys()) ini.setValue(kKveCashSetSection, key, values.value(key));
  return xSaveSettingsFile(ini);
}

// The settings must be in the file before the form prints. They stay saved even if the dialog is
// cancelled afterwards, and a failed save prints nothing.
bool TFormKVECashSet::TestPrint() {
  if (!WriteSettings()) return false;
  TFormKVECashPrint form;
  return form.TestPrint();
}

bool TFormKVECashSet::EditTemplate() { return xOpenInTextEditor(TemplatePath(), StartEditor); }

void TFormKVECashSet::showEvent(QShowEvent* e) {
  TxSettingsDialog::showEvent(e);
  // The focus goes to the form list when the program shows the dialog, not when the window system
  // restores it.
  if (!e->spontaneous()) ComboBoxForm->setFocus();
}

#include "moc_uKVECashSet.cpp"
