/*
 * Edits the sender of address labels and stores it in the label settings file. The constructor
 * fills the boxes from TDMInformation, and Save() builds a fresh one from them, checks it and
 * writes it. Save() closes the window with OK only after a successful write; a refused text or a
 * failed write leaves it open with the typed text intact.
 */
#include "uKVDMSet.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "DMLabelEngine.h"
#include "settings/xSettings.h"
#include "text/xCodePage.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"

TFormKVDMSet::TFormKVDMSet(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormKVDMSet"));
  setWindowTitle(QStringLiteral(" D.M'출력-환경설정"));
  auto edit = [this](const char* name) {
    auto* e = new TxEdit(this);
    e->setObjectName(QLatin1String(name));
    return e;
  };
  xEditUser_Addr1 = edit("xEditUser_Addr1");
  xEditUser_Addr2 = edit("xEditUser_Addr2");
  xEditUser_Addr3 = edit("xEditUser_Addr3");
  xEditUser_Call = edit("xEditUser_Call");
  xEditUser_Tele = edit("xEditUser_Tele");
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("첫번째줄"), xEditUser_Addr1);
  form->addRow(QStringLiteral("두번째줄"), xEditUser_Addr2);
  form->addRow(QStringLiteral("세번째줄"), xEditUser_Addr3);
  form->addRow(QStringLiteral("우편번호"), xEditUser_Call);
  form->addRow(QStringLiteral("전화번호"), xEditUser_Tele);
  ButtonSave = new QPushButton(QStringLiteral("자료저장[F12]"), this);
  ButtonCancel = new QPushButton(QStringLiteral("저장취소[Esc]"), this);
  for (QPushButton* b : {ButtonSave, ButtonCancel}) b->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ButtonSave);
  buttons->addWidget(ButtonCancel);
  auto* top = new QVBoxLayout(this);
  top->addLayout(form);
  top->addLayout(buttons);
  resize(460, 240);
  connect(ButtonSave, &QPushButton::clicked, this, &TFormKVDMSet::Save);
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { reject(); });
  const TDMInformation s = TDMInformation::read();
  xEditUser_Addr1->setText(s.Addr1);
  xEditUser_Addr2->setText(s.Addr2);
  xEditUser_Addr3->setText(s.Addr3);
  xEditUser_Call->setText(s.Call);
  xEditUser_Tele->setText(s.Tele);
}

// Colour and position are set at the first show; a later show of the same window leaves its place
// alone. m_shown also tells done() that there is a position to store.
void TFormKVDMSet::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (m_shown) return;
  m_shown = true;
  xApplyFormColor(this);
  setAutoFillBackground(true);
  xReadPosition(this, QStringLiteral("DMSet"), y(), x());
}

void TFormKVDMSet::Save() {
  TDMInformation s;
  s.Addr1 = xEditUser_Addr1->text();
  s.Addr2 = xEditUser_Addr2->text();
  s.Addr3 = xEditUser_Addr3->text();
  s.Call = xEditUser_Call->text();
  s.Tele = xEditUser_Tele->text();
  // The five texts are checked before anything is written, so one that CP949 cannot hold leaves
  // the file as it was. The message names the first such text.
  for (const QString& t : {s.Addr1, s.Addr2, s.Addr3, s.Call, s.Tele}) {
    bool ok = false;
    xToCP949(t, &ok);
    if (!ok) {
      xMessage(QStringLiteral("저장할 수 없는 문자가 있습니다.\r\r[") + t + QStringLiteral("]"));
      return;
    }
  }
  if (!s.write()) {
    xMessage(QStringLiteral("설정파일에 저장할 수 없습니다.\r\r") + xDMIniPath());
    return;
  }
  accept();
}

void TFormKVDMSet::keyPressEvent(QKeyEvent* e) {
  // The shared key helper is asked first and is given Save() to run; a key it does not take goes
  // on to the Escape test and then to the base class.
  if (xConfirmDialogKey(e, [this] { Save(); })) return;
  if (e->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(e);
}

void TFormKVDMSet::done(int r) {
  // A window closed without having been shown must not replace the stored position.
  if (m_shown) xWritePosition(this, QStringLiteral("DMSet"), y(), x());
  QDialog::done(r);
}

#include "moc_uKVDMSet.cpp"
