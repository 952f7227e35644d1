/*
 * Shows the companies whose KVM65 contains DupeValue and hands back the record number of the one
 * chosen. It opens its own m_kvc, so the order and filter set here leave the caller's table alone.
 * DupeValue must be set before the dialog runs: showEvent opens and filters the table, choose()
 * stores DupeRecNo, and done() closes the table.
 */
#include "company/uCorpDupe.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "company/CorpGrid.h"
#include "company/CorpWriter.h"
#include "settings/xSettings.h"
#include "grids/uSearchGrid.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xMessage.h"

TFormCorpDupe::TFormCorpDupe(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormCorpDupe"));
  setWindowTitle(QStringLiteral(" 자료중복확인"));
  setFont(xFormFont(12));
  auto* top = new QVBoxLayout(this);
  DBGrid1 = new xSearchGrid(this);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  top->addWidget(DBGrid1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  BitBtnGo = new QPushButton(QStringLiteral("해당자료로 이동[F12]"), this);
  BitBtnExit = new QPushButton(QStringLiteral("확인[Esc]"), this);
  for (QPushButton* b : {BitBtnGo, BitBtnExit}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  top->addLayout(buttons);
  PopupMenu1 = xSearchGridPopup(this, DBGrid1, QStringLiteral("CorpDupe"));
  connect(BitBtnGo, &QPushButton::clicked, this, [this] { choose(); });
  connect(BitBtnExit, &QPushButton::clicked, this, &QDialog::reject);
  connect(DBGrid1, &xSearchGrid::chosen, this, [this] { choose(); });
  resize(900, 420);
}

TFormCorpDupe::~TFormCorpDupe() {
  // An exception leaving a destructor would end the program, so a failing close is swallowed.
  try {
    m_kvc.close();
  } catch (const std::exception&) {
  }
}

void TFormCorpDupe::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (e->spontaneous()) return;
  xApplyFormColor(this);
  try {
    OpenKVC(xServerPath(), m_kvc, true);
    m_kvc.setOrderByName(QStringLiteral("KVM05"));
    // CheckCorpDuplicate has already passed its value through xCorpDupeValue; doing so here lets a
    // caller hand over text as typed. goTop comes after the filter, to start on the first match.
    xCorpFilterContaining(m_kvc, QStringLiteral("KVM65"), xCorpDupeValue(DupeValue));
    m_kvc.table().goTop();
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  // After a failed open the dialog still appears, with an empty grid.
  DBGrid1->model().setTable(m_kvc.active() ? &m_kvc.table() : nullptr, xCorpSeekColumns());
  DBGrid1->model().syncCurrent();
  xLoadGridLayout(QStringLiteral("CorpDupe"), DBGrid1);
  xReadPosition(this, QStringLiteral("KVCorpDupe"), 160, 12);
  DBGrid1->clearColumnColors();
  DBGrid1->setColumnColor(QStringLiteral("KVM05"), Qt::yellow);
  DBGrid1->setColumnColor(QStringLiteral("KVM01"), QColor(218, 237, 250));
  DBGrid1->setFocus();
}

void TFormCorpDupe::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F12) {
    BitBtnGo->click();
    return;
  }
  if (e->key() == Qt::Key_Escape) {
    BitBtnExit->click();
    return;
  }
  QDialog::keyPressEvent(e);
}

void TFormCorpDupe::choose() {
  // With no table or no row the dialog simply stays open and DupeRecNo remains 0.
  if (!m_kvc.active() || m_kvc.table().eof()) return;
  // The number must be taken before accept(), because done() closes the table.
  DupeRecNo = m_kvc.table().recNo();
  accept();
}

void TFormCorpDupe::done(int r) {
  // If the table never opened, neither position nor layout is saved. The model lets go of the
  // table before it closes.
  if (m_kvc.active()) {
    xWritePosition(this, QStringLiteral("KVCorpDupe"), y(), x());
    xSaveGridLayout(QStringLiteral("CorpDupe"), DBGrid1);
    DBGrid1->model().setTable(nullptr);
    m_kvc.close();
  }
  QDialog::done(r);
}

#include "moc_uCorpDupe.cpp"
