/*
 * Lets the user pick one of six Excel column layouts and keeps the choice as a number in an INI
 * file. Each show ticks the button for the stored value, Save() writes the ticked one back, and
 * done() is the common way out that also keeps the window position. The two free functions at the
 * top are the access to the stored value, and the ledger window uses the reading one as well.
 */
#include "ledger/uDQGuestRepSet.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "customers/GuestHandOffs.h"
#include "orderlib/uLibDQPrt.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "widgets/xDialogSupport.h"

namespace {
const QString kDqGuestRepSetKey = QStringLiteral("DQGuestRepSet");
}

// A missing entry reads as "1", the first layout.
QString xReadLedgerCell() {
  xEnsureLogFolder();
  return xIniRead(xDQTypeIniPath(), QStringLiteral("REPSET"), QStringLiteral("CELL"), QStringLiteral("1"));
}

void xWriteLedgerCell(const QString& value) {
  xEnsureLogFolder();
  xIniFile ini(xDQTypeIniPath());
  ini.setValue(QStringLiteral("REPSET"), QStringLiteral("CELL"), value);
  ini.save();
}

TFormDQGuestRepSet::TFormDQGuestRepSet(QWidget* parent) : QDialog(parent, Qt::Tool) {
  setObjectName(QStringLiteral("FormDQGuestRepSet"));
  setWindowTitle(QStringLiteral(" 환경설정"));
  setFont(xFormFont(12));
  auto* top = new QVBoxLayout(this);
  auto* group = new QGroupBox(QStringLiteral(" 엑셀붙여넣기에 사용할 셀(Cell) 형식을 선택합니다 "), this);
  auto* g = new QVBoxLayout(group);
  // The position in this array is the stored value less one: caption 0 is CELL "1", caption 5 is
  // "6". Append new layouts at the end, since inserting one would give stored values another
  // meaning, and raise the 6 in the loops, in the range test and in the size of Choices with it.
  static const char* const captions[6] = {
      "1. 고객번호,고객성명,등록일자,카드번호,특기사항,배달장소1,배달장소2,\n"
      "우편번호,주소1,주소2,전화번호,휴대폰번호,기타전화1,기타전화2,기타전화3,\n"
      "회원구분,가입일자,최종방문,누적금액,이용횟수,미수금,메모장",
      "2. x,배달장소,전화번호,X,주소,X,X,X,X,X,X,미수금,이용횟수,누적금액",
      "3. 주소1,주소2,우편번호,전화번호,휴대폰번호",
      "4. 전화번호,주문내역,사은품,x,x,주문일자,x,x,약도설명,특이사항",
      "5. 고객번호,동이름,주소",
      "6. 고객번호,전화번호"};
  auto* buttons = new QButtonGroup(this);
  for (int i = 0; i < 6; ++i) {
    Choices[i] = new QRadioButton(QString::fromUtf8(captions[i]), this);
    buttons->addButton(Choices[i], i);
    g->addWidget(Choices[i]);
  }
  auto* grey = new QLabel(QStringLiteral("위의 엑셀형식에 없는 경우 고객지원실로 문의하시면 추가해드립니다."), this);
  grey->setStyleSheet(QStringLiteral("color: grey"));
  g->addWidget(grey);
  top->addWidget(group);
  auto* row = new QHBoxLayout;
  BitBtnSave = xDialogButton(this, QStringLiteral("저장[F12]"), QString(), "BitBtnSave");
  BitBtnCancel = xDialogButton(this, QStringLiteral("취소[Esc]"), QString(), "BitBtnCancel");
  row->addStretch(1);
  row->addWidget(BitBtnSave);
  row->addWidget(BitBtnCancel);
  top->addLayout(row);
  connect(BitBtnSave, &QPushButton::clicked, this, [this] { Save(); });
  connect(BitBtnCancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

void TFormDQGuestRepSet::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A spontaneous show comes from the window system, for instance when a minimised window is
  // restored. Reading the stored value again there would throw away a choice not yet saved.
  if (e->spontaneous()) return;
  xApplyFormColor(this);
  const QString cell = xReadLedgerCell();
  bool ok = false;
  // Text that is not a number leaves ok false, and then no button is ticked.
  const int n = cell.toInt(&ok);
  // A value outside "1".."6" selects none.
  if (QButtonGroup* group = Choices[0]->group()) {
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // while all six are cleared.
    group->setExclusive(false);
    for (QRadioButton* r : Choices) r->setChecked(false);
    group->setExclusive(true);
  }
  // CELL "3" ticks Choices[2].
  if (ok && n >= 1 && n <= 6) Choices[n - 1]->setChecked(true);
  xReadPosition(this, kDqGuestRepSetKey, 300, 450);
}

void TFormDQGuestRepSet::Save() {
  // Stays empty when no button is ticked, and is written that way; otherwise index 2 gives "3".
  QString value;
  for (int i = 0; i < 6; ++i)
    if (Choices[i]->isChecked()) value = QString::number(i + 1);
  xWriteLedgerCell(value);
  done(QDialog::Accepted);
}

void TFormDQGuestRepSet::done(int r) {
  // Save and Cancel both end here, and so does Esc, because QDialog::reject() calls done(). The
  // position is taken before the base class hides the window, with y ahead of x.
  xWritePosition(this, kDqGuestRepSetKey, y(), x());
  QDialog::done(r);
}

void TFormDQGuestRepSet::keyPressEvent(QKeyEvent* e) {
  // A key that xConfirmDialogKey takes ends here; the rest go to QDialog, which closes on Esc.
  if (xConfirmDialogKey(e, [this] { xPressIfEnabled(BitBtnSave); })) return;
  QDialog::keyPressEvent(e);
}

#include "moc_uDQGuestRepSet.cpp"
