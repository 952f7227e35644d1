/*
 * Asks for the sales period, amount and visit limits and member class of a list, and remembers the
 * entries in an INI section. The stored texts fill the dialog when it is shown, and are collected
 * and written back whenever it closes. The caller's object runs the dialog and, on acceptance
 * only, converts the texts to numbers and codes. Reader and writer must use the same keys, and the
 * class table must stay in the order of the radio buttons.
 */
#include "analysis/xDQScope37.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "text/xClock.h"
#include "text/xText.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"

namespace {

const QString kDqScope37Section = QStringLiteral("DQS37");
// The index is the radio button's position and the text is the stored code, so "0" belongs to
// button 1. The last entry doubles as the fallback for unknown codes.
const char* const kClasses[5] = {"A", "0", "1", "2", "3"};

QString iniPath() { return xLogFile(QStringLiteral("DQSCOPE.INI")); }

}  // namespace

// Each missing key gets its own default, so a first run offers the current month up to today, zero
// limits, mode "1" and class "A".
TDQScope37Values xReadScope37() {
  const QString p = iniPath();
  const QDate today = xToday();
  auto r = [&](const char* key, const QString& def) { return xIniRead(p, kDqScope37Section, QLatin1String(key), def); };
  TDQScope37Values v;
  v.FDate = r("FDATE", today.toString(QStringLiteral("yyyy.MM.01")));
  v.TDate = r("TDATE", today.toString(QStringLiteral("yyyy.MM.dd")));
  v.Cost = r("COST", QStringLiteral("0"));
  v.Count = r("COUNT", QStringLiteral("0"));
  v.Cnt1 = r("CNT1", QStringLiteral("0"));
  v.Cnt2 = r("CNT2", QStringLiteral("0"));
  v.CodeS = r("codeS", QStringLiteral("1"));
  v.CodeM = r("codeM", QStringLiteral("A"));
  return v;
}

void xWriteScope37(const TDQScope37Values& v) {
  xEnsureLogFolder();
  // The values are collected in one object and written by a single save, which must stay last.
  xIniFile ini(iniPath());
  ini.setValue(kDqScope37Section, QStringLiteral("FDATE"), v.FDate);
  ini.setValue(kDqScope37Section, QStringLiteral("TDATE"), v.TDate);
  ini.setValue(kDqScope37Section, QStringLiteral("COST"), v.Cost);
  ini.setValue(kDqScope37Section, QStringLiteral("COUNT"), v.Count);
  ini.setValue(kDqScope37Section, QStringLiteral("CNT1"), v.Cnt1);
  ini.setValue(kDqScope37Section, QStringLiteral("CNT2"), v.Cnt2);
  ini.setValue(kDqScope37Section, QStringLiteral("codeS"), v.CodeS);
  ini.setValue(kDqScope37Section, QStringLiteral("codeM"), v.CodeM);
  ini.save();
}

TFormDQScope37::TFormDQScope37(QWidget* parent) : TFormDQF12Dialog(parent) {
  setObjectName(QStringLiteral("FormDQScope37"));
  setWindowTitle(QStringLiteral(" 범위설정"));
  setFont(xFormFont(12));
  auto* v = new QVBoxLayout(this);

  auto* dates = new QGroupBox(QStringLiteral("판매일자 범위지정"));
  auto* dh = new QHBoxLayout(dates);
  EditFDate = new TxEdit;
  EditTDate = new TxEdit;
  for (TxEdit* e : {EditFDate, EditTDate}) e->setTextFormat(QStringLiteral("9999.99.99"));
  dh->addWidget(new QLabel(QStringLiteral("시작일자")));
  dh->addWidget(EditFDate);
  dh->addWidget(new QLabel(QStringLiteral("종료일자")));
  dh->addWidget(EditTDate);
  v->addWidget(dates);

  // The doubled ampersand shows as one; a single one would mark a keyboard shortcut.
  auto* modes = new QGroupBox(QStringLiteral("금액&&횟수 범위지정"));
  auto* mg = new QGridLayout(modes);
  const char* modeCaptions[3] = {"1. 전체 고객을 대상으로 합니다.",
                                 "2. 아래의 실적금액과 이용횟수 이상의 자료로 한정합니다.",
                                 "3. 아래의 이용횟수 범위의 자료로 한정합니다."};
  // Radio buttons exclude each other within one parent. The group box's layout makes it the parent
  // of these three, so choosing a mode leaves the class buttons alone.
  for (int i = 0; i < 3; ++i) {
    RadioMode[i] = new QRadioButton(QString::fromUtf8(modeCaptions[i]));
    RadioMode[i]->setObjectName(QStringLiteral("RadioMode%1").arg(i + 1));
    mg->addWidget(RadioMode[i], i, 0, 1, 4);
  }
  EditCost = new TxEdit;
  EditCost->setTextFormat(QStringLiteral("99,999,999"));
  EditCount = new TxEdit;
  EditCnt1 = new TxEdit;
  EditCnt2 = new TxEdit;
  for (TxEdit* e : {EditCount, EditCnt1, EditCnt2}) {
    e->setTextFormat(QStringLiteral("9999"));
    e->setMaxLength(4);
  }
  mg->addWidget(new QLabel(QStringLiteral("실적금액")), 3, 0);
  mg->addWidget(EditCost, 3, 1);
  mg->addWidget(new QLabel(QStringLiteral("이용횟수")), 3, 2);
  mg->addWidget(EditCount, 3, 3);
  mg->addWidget(EditCnt1, 4, 0);
  mg->addWidget(new QLabel(QStringLiteral("부터")), 4, 1);
  mg->addWidget(EditCnt2, 4, 2);
  mg->addWidget(new QLabel(QStringLiteral("까지")), 4, 3);
  v->addWidget(modes);

  auto* classes = new QGroupBox(QStringLiteral("회원구분"));
  auto* cv = new QVBoxLayout(classes);
  const char* classCaptions[5] = {
      "A. 전체 고객을 대상으로 합니다.", "0. 비회원가  적용을 하는 고객만을 대상으로 합니다.",
      "1. 회원(1)가 적용을 하는 고객만을 대상으로 합니다.", "2. 회원(2)가 적용을 하는 고객만을 대상으로 합니다.",
      "3. 회원(3)가 적용을 하는 고객만을 대상으로 합니다."};
  for (int i = 0; i < 5; ++i) {
    RadioClass[i] = new QRadioButton(QString::fromUtf8(classCaptions[i]));
    // The object name ends in the class code, not the index: the first button is RadioClassA, the
    // second RadioClass0.
    RadioClass[i]->setObjectName(QStringLiteral("RadioClass%1").arg(QLatin1String(kClasses[i])));
    cv->addWidget(RadioClass[i]);
  }
  cv->addWidget(
      new QLabel(QStringLiteral("특정회원가를 적용하는 고객에 한해서만\n우수고객명단을 출력 할 수 있습니다.")));
  v->addWidget(classes);

  auto* h = new QHBoxLayout;
  BitBtnOk = new QPushButton(QStringLiteral("설정[F12]"));
  BitBtnCancel = new QPushButton(QStringLiteral("취소[Esc]"));
  for (QPushButton* b : {BitBtnOk, BitBtnCancel}) {
    b->setAutoDefault(false);
    h->addWidget(b);
  }
  v->addLayout(h);
  connect(BitBtnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Only the date fields are watched, to let Enter move on from them; see eventFilter.
  EditFDate->installEventFilter(this);
  EditTDate->installEventFilter(this);
}

void TFormDQScope37::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Stored values are loaded at each show made by the program; events from the window system are
  // passed over so that they do not overwrite what is being typed.
  if (e->spontaneous()) return;
  xApplyFormColor(this);
  const TDQScope37Values s = xReadScope37();
  EditFDate->setText(s.FDate);
  EditTDate->setText(s.TDate);
  EditCost->setText(s.Cost);
  EditCount->setText(s.Count);
  EditCnt1->setText(s.Cnt1);
  EditCnt2->setText(s.Cnt2);
  // Codes "1" and "2" pick the first two buttons; any other text picks the third, the same rule as
  // in take.
  RadioMode[s.CodeS == QLatin1String("1") ? 0 : s.CodeS == QLatin1String("2") ? 1 : 2]->setChecked(true);
  // Four codes are searched and the fifth is the preset: "0" gives index 1, while "3" and any
  // unknown code give 4.
  int cls = 4;
  for (int i = 0; i < 4; ++i)
    if (s.CodeM == QLatin1String(kClasses[i])) cls = i;
  RadioClass[cls]->setChecked(true);
  xReadPosition(this, QStringLiteral("DQScope37"), 330, 360);
  EditFDate->setFocus();
}

// Texts are returned as they stand in the fields, separators included, so they can be stored and
// shown again unchanged; take does the conversion.
TDQScope37Values TFormDQScope37::values() const {
  TDQScope37Values v;
  v.FDate = EditFDate->text();
  v.TDate = EditTDate->text();
  v.Cost = EditCost->text();
  v.Count = EditCount->text();
  v.Cnt1 = EditCnt1->text();
  v.Cnt2 = EditCnt2->text();
  v.CodeS = RadioMode[0]->isChecked()   ? QStringLiteral("1")
            : RadioMode[1]->isChecked() ? QStringLiteral("2")
                                        : QStringLiteral("3");
  // Preset to the same class that showEvent falls back to, then replaced by the code of the
  // checked button.
  v.CodeM = QStringLiteral("3");
  for (int i = 0; i < 5; ++i)
    if (RadioClass[i]->isChecked()) v.CodeM = QLatin1String(kClasses[i]);
  return v;
}

// Enter goes from start date to end date to amount. Returning true consumes the key, so neither
// the field nor the dialog acts on it; other keys pass through.
bool TFormDQScope37::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (watched == EditFDate) {
        EditTDate->setFocus();
        return true;
      }
      if (watched == EditTDate) {
        EditCost->setFocus();
        return true;
      }
    }
  }
  return QDialog::eventFilter(watched, e);
}

void TFormDQScope37::done(int r) {
  // Accepting and cancelling both end here, so cancelled entries are stored too and reappear at
  // the next show. Only the result code tells the caller which it was.
  xWriteScope37(values());
  xWritePosition(this, QStringLiteral("DQScope37"), y(), x());
  QDialog::done(r);
}

void TxDQScope37::take(const TDQScope37Values& v) {
  FDate = v.FDate;
  TDate = v.TDate;
  Mode = v.CodeS == QLatin1String("1") ? 1 : v.CodeS == QLatin1String("2") ? 2 : 3;
  // The amount field's mask has thousands separators, which must go before the conversion:
  // "1,500,000" becomes 1500000. The visit fields have a plain four-digit mask and are converted
  // directly.
  Amount = xStrToInt(xDigitsOnly(v.Cost, true));
  Visits = xStrToInt(v.Count);
  Lower = xStrToInt(v.Cnt1);
  Upper = xStrToInt(v.Cnt2);
  MemberClass = v.CodeM;
}

// On cancel the fields keep their earlier values. After exec the window is hidden but its widgets
// still exist, so values can be read until dlg goes out of scope.
bool TxDQScope37::Execute(QWidget* owner) {
  TFormDQScope37 dlg(owner);
  if (dlg.exec() != QDialog::Accepted) return false;
  take(dlg.values());
  return true;
}

#include "moc_xDQScope37.cpp"
