/*
 * Builds a four-page settings dialog from small tables and moves its values to and from
 * SGMainSettings. The constructor creates one widget per table row and files it in m_edits or
 * m_checks under its settings key. Load and Save then walk those two maps, so a new row in a table
 * is shown, read and written with no further code. The two paper form boxes are outside the maps
 * and are handled by index. Load needs the widgets in place, so it runs at the end of the
 * constructor.
 */
#include "oldstyle/uSGSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "oldstyle/SGMainSettings.h"
#include "text/xText.h"
#include "text/xYesNo.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"

namespace {

// key names the setting, the entry in m_edits and the tail of the object name, as in
// "xEditSGS_FRNO"; bytes goes to setMaxLength.
struct TextBox {
  const char* key;
  const char* label;
  int bytes;
};

const TextBox kSupplier[] = {
    {"SGS_FRNO", "등록번호", 14},    {"SGS_FRCOMP", "상    호", 24},  {"SGS_FRNAME", "대 표 자", 10},
    {"SGS_FRADDR1", "주    소", 32}, {"SGS_FRADDR2", "상세주소", 32}, {"SGS_FRUP", "업    태", 32},
    {"SGS_FRJONG", "종    목", 32},  {"SGS_FRTEL1", "전화번호1", 14}, {"SGS_FRTEL2", "전화번호2", 14},
};

struct Flag {
  const char* key;
  const char* caption;
};

// The keys are what Load and Save use, while the numbers in the captions are plain text and must
// be kept in step with the row order by hand.
const Flag kOptions[] = {
    {"SGS_HANName", "1. 품목입력을 한글로 합니다."},
    {"SGS_HANSpec", "2. 규격입력을 한글로 합니다."},
    {"SGS_ZEROHIDE", "3. 단가, 수량이 0이면 공백으로 합니다."},
    {"SGS_ZEROBUGA", "4. 공급가액, 세액이 0이면 공백으로 합니다."},
    {"SGS_DANOK", "5. 세금계산서 출력시에 단위위치에 규격을 인쇄합니다."},
    {"SGS_GDATE", "6. 거래명세서 인쇄시에 거래일자를 추가로 인쇄합니다."},
    {"SGS_SEQOK", "7. 세금계산서 인쇄시에 문서번호를 인쇄하지 않습니다."},
};

// Each key must end in two characters that can be cut off, because the constructor derives the key
// of the footer's text box that way.
const Flag kFooters[] = {
    {"SGS_SLINEOK", "1. 세금계산서 하단 여백에 다음과 같이 인쇄합니다."},
    {"SGS_GLINEOK", "2. 거래명세서 하단 여백에 다음과 같이 인쇄합니다."},
};

}  // namespace

TFormSGSet::TFormSGSet(QWidget* parent) : TxOrderDialog(QStringLiteral("SGSet"), 190, 280, parent) {
  setObjectName(QStringLiteral("FormSGSet"));
  setWindowTitle(QStringLiteral(" 세금계산서"));
  auto* top = new QVBoxLayout(this);
  Pages = new QTabWidget(this);
  top->addWidget(Pages);

  auto* forms = new QWidget(Pages);
  auto* fl = new QVBoxLayout(forms);
  fl->addWidget(new QLabel(QStringLiteral("1. 세금계산서에 사용할 양식을 선택하세요."), forms));
  ComboBoxSForm = new QComboBox(forms);
  ComboBoxSForm->setObjectName(QStringLiteral("ComboBoxSForm"));
  // The position of an item is the value stored under SGS_SFORM, 0 to 3, so reordering the items
  // would change the meaning of settings already saved.
  ComboBoxSForm->addItems({QStringLiteral("자사제공 낱장전산용지(A4)"), QStringLiteral("자사제공 연속전산용지(2P)"),
                           QStringLiteral("타사제공 전산용지(낱장, A4, 183mmx133mm)"),
                           QStringLiteral("타사제공 전산용지(낱장, A4, 182mmx128mm)")});
  fl->addWidget(ComboBoxSForm);
  fl->addWidget(new QLabel(QStringLiteral("2. 거래명세서에 사용할 양식을 선택하세요."), forms));
  ComboBoxGForm = new QComboBox(forms);
  ComboBoxGForm->setObjectName(QStringLiteral("ComboBoxGForm"));
  ComboBoxGForm->addItems({QStringLiteral("자사제공 낱장전산용지(A4)"), QStringLiteral("자사제공 연속전산용지(2P)")});
  fl->addWidget(ComboBoxGForm);
  fl->addStretch();
  Pages->addTab(forms, QStringLiteral(" 1.양식설정 "));

  auto* supplier = new QWidget(Pages);
  auto* sl = new QGridLayout(supplier);
  int row = 0;
  for (const TextBox& b : kSupplier) {
    auto* e = new TxEdit(supplier);
    const QString key = QString::fromLatin1(b.key);
    e->setObjectName(QStringLiteral("xEdit") + key);
    e->setMaxLength(b.bytes);
    // The registration number and both telephone numbers start in Alpha input mode, the other
    // supplier boxes in Hangul.
    const bool latin = key == QLatin1String("SGS_FRNO") || key.startsWith(QLatin1String("SGS_FRTEL"));
    e->setImeMode(latin ? TxEdit::ImeMode::Alpha : TxEdit::ImeMode::Hangul);
    m_edits.insert(key, e);
    sl->addWidget(new QLabel(QString::fromUtf8(b.label), supplier), row, 0);
    sl->addWidget(e, row, 1);
    ++row;
  }
  Pages->addTab(supplier, QStringLiteral(" 2.공급자정보 "));

  auto* options = new QWidget(Pages);
  auto* ol = new QVBoxLayout(options);
  for (const Flag& f : kOptions) {
    auto* c = new QCheckBox(QString::fromUtf8(f.caption), options);
    m_checks.insert(QString::fromLatin1(f.key), c);
    ol->addWidget(c);
  }
  ol->addStretch();
  Pages->addTab(options, QStringLiteral(" 3.기본설정 "));

  auto* footers = new QWidget(Pages);
  auto* fol = new QVBoxLayout(footers);
  for (const Flag& f : kFooters) {
    const QString key = QString::fromLatin1(f.key);
    auto* c = new QCheckBox(QString::fromUtf8(f.caption), footers);
    m_checks.insert(key, c);
    auto* e = new TxEdit(footers);
    const QString textKey = key.left(key.size() - 2);  // "SGS_SLINEOK" -> "SGS_SLINE"
    e->setObjectName(QStringLiteral("xEdit") + textKey);
    e->setMaxLength(80);
    m_edits.insert(textKey, e);
    fol->addWidget(c);
    fol->addWidget(e);
  }
  fol->addStretch();
  Pages->addTab(footers, QStringLiteral(" 4.하단여백 "));

  auto* buttons = new QHBoxLayout;
  ButtonSave = new QPushButton(QStringLiteral("저장[F12]"), this);
  ButtonCancel = new QPushButton(QStringLiteral("취소[Esc]"), this);
  for (QPushButton* b : {ButtonSave, ButtonCancel}) {
    // Without auto-default, Enter in a text box does not press a button, and without a focus
    // policy a click leaves the focus in the box being edited.
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumHeight(32);
    buttons->addWidget(b);
  }
  top->addLayout(buttons);
  F12Button = ButtonSave;
  // The dialog closes only when every write succeeded; otherwise it stays open with the entries
  // intact, so the user can try again.
  connect(ButtonSave, &QPushButton::clicked, this, [this] {
    if (Save())
      accept();
    else
      xMessage(QStringLiteral("환경설정을 저장하지 못했습니다.\r") + SGMainSettings::IniPath());
  });
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
  Load();
}

// The page is switched first because ComboBoxSForm is on page 0 and must be visible to take the
// focus.
void TFormSGSet::firstShow() {
  Pages->setCurrentIndex(0);
  ComboBoxSForm->setFocus();
}

void TFormSGSet::Load() {
  // A stored value outside the list gives -1, which leaves the box with nothing selected: with
  // four items, "3" selects the last one and "4" selects none.
  auto index = [](const QString& key, int items) {
    const int v = xStrToInt(SGMainSettings::ReadForDialog(key));
    return v >= 0 && v < items ? v : -1;
  };
  ComboBoxSForm->setCurrentIndex(index(QStringLiteral("SGS_SFORM"), ComboBoxSForm->count()));
  ComboBoxGForm->setCurrentIndex(index(QStringLiteral("SGS_GFORM"), ComboBoxGForm->count()));
  // Covers the nine supplier boxes and the two footer texts, since both pages file their boxes in
  // m_edits.
  for (auto it = m_edits.begin(); it != m_edits.end(); ++it)
    it.value()->setText(SGMainSettings::ReadForDialog(it.key()));
  for (auto it = m_checks.begin(); it != m_checks.end(); ++it)
    it.value()->setChecked(xYes(SGMainSettings::ReadForDialog(it.key())));
}

bool TFormSGSet::Save() {
  const int s = ComboBoxSForm->currentIndex();
  // Indexes 0 to 2 are stored as they are and anything else as "3", so a box with no selection
  // (-1) is also saved as "3". The next line likewise stores "1" for everything but index 0.
  const QString sform = s >= 0 && s <= 2 ? QString::number(s) : QStringLiteral("3");
  const QString gform = ComboBoxGForm->currentIndex() == 0 ? QStringLiteral("0") : QStringLiteral("1");
  bool ok = SGMainSettings::Write(QStringLiteral("SGS_SFORM"), sform);
  // Write stands to the left of && so that it still runs after an earlier failure; the other way
  // round, the first failure would skip all remaining keys.
  ok = SGMainSettings::Write(QStringLiteral("SGS_GFORM"), gform) && ok;
  for (auto it = m_edits.begin(); it != m_edits.end(); ++it)
    ok = SGMainSettings::Write(it.key(), it.value()->text()) && ok;
  for (auto it = m_checks.begin(); it != m_checks.end(); ++it)
    ok = SGMainSettings::Write(it.key(), xYN(it.value()->isChecked())) && ok;
  return ok;
}

#include "moc_uSGSet.cpp"
