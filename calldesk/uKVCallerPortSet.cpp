/*
 * Shows and stores one free text for each of fifteen lines. The constructor fills the boxes
 * through CallerSettings, while Save writes them straight to the ini file under the same lineKey
 * names, so both sides must keep the offset of six between box index and line number.
 */
#include "uKVCallerPortSet.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "CallerSettings.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "widgets/xEdit.h"

namespace {
// The number is padded to two digits: 6 gives CIDx06, 20 gives CIDx20.
QString lineKey(int n) { return QStringLiteral("CIDx%1").arg(n, 2, 10, QLatin1Char('0')); }
}  // namespace

TFormKVCallerPortSet::TFormKVCallerPortSet(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormKVCallerPortSet"));
  setWindowTitle(QStringLiteral(" 환경설정"));
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox(QStringLiteral(" 회선구분 "), this);
  auto* grid = new QGridLayout(group);
  const CallerSettings s = CallerSettings::load(CallerReader::Window);
  for (int i = 0; i < 15; ++i) {
    const int n = i + 6;
    grid->addWidget(new QLabel(QStringLiteral("회선(%1)").arg(n), group), i % 8, (i / 8) * 2);
    Edits[i] = new TxEdit(group);
    Edits[i]->setMaxLength(14);
    Edits[i]->setText(s.text(lineKey(n)));
    grid->addWidget(Edits[i], i % 8, (i / 8) * 2 + 1);
  }
  layout->addWidget(group);
  for (const char* t :
       {"5회선 이상의 단말기를 위한 회선구분입니다.", "회선구분에는 수신 전화번호나 담당자명을 입력하면 됩니다.  ",
        "회선이 여러개인 경우 어떤 회선으로 걸려온 전화였는지 구분하는데 사용할 수 있습니다.  "})
    layout->addWidget(new QLabel(QString::fromUtf8(t), this));
  auto* bar = new QHBoxLayout;
  ButtonSave = new QPushButton(QStringLiteral("저장[F12]"), this);
  ButtonCancel = new QPushButton(QStringLiteral("취소[Esc]"), this);
  for (QPushButton* b : {ButtonSave, ButtonCancel}) {
    b->setAutoDefault(false);
    bar->addWidget(b);
  }
  layout->addLayout(bar);
  connect(ButtonSave, &QPushButton::clicked, this, [this] {
    if (Save()) accept();
  });
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
  xReadPosition(this, QStringLiteral("KVCallerPortSet"), 120, 40);
}

bool TFormKVCallerPortSet::Save() {
  xIniFile ini;
  ini.load(xCallerIniPath());
  bool ok = true;
  // setValue stands before && so that a failed value does not keep the later ones from being
  // tried.
  for (int i = 0; i < 15; ++i) ok = ini.setValue(QStringLiteral("SET"), lineKey(i + 6), Edits[i]->text()) && ok;
  return ini.save() && ok;
}

void TFormKVCallerPortSet::done(int r) {
  // accept and reject both end here, so the position is kept after a cancel too.
  xWritePosition(this, QStringLiteral("KVCallerPortSet"), y(), x());
  QDialog::done(r);
}

void TFormKVCallerPortSet::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F12) {
    ButtonSave->click();
    return;
  }
  QDialog::keyPressEvent(e);
}

#include "moc_uKVCallerPortSet.cpp"
