/*
 * Lists the customers that match SearchText and records which one the user settled on. The first
 * show opens the table, applies the query and fills the grid, so SearchText has to be set before
 * that. The grid and the table share a current row, and done reads the choice from the table
 * cursor before closing the table. The buttons, F12 and Escape all end in done.
 */
#include "board/uDQGuestDupe.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "platform/xbase/Filter.h"
#include "orderlib/xGuestRecord.h"
#include "settings/xSettings.h"
#include "tables/uLibDQ.h"
#include "tables/xTableModel.h"
#include "text/xCodePage.h"
#include "text/xYesNo.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xMessage.h"
#include "grids/xGridSupport.h"

namespace {

const QString kKey = QStringLiteral("DQGuestDupex2");

xGridColumn column(const char* field, const char* title) {
  xGridColumn c;
  c.field = QString::fromLatin1(field);
  c.title = QString::fromUtf8(title);
  return c;
}

}  // namespace

TFormDQGuestDupe::TFormDQGuestDupe(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormDQGuestDupe"));
  setWindowTitle(QStringLiteral(" 자료중복확인"));
  setFont(xFormFont(12));
  const xListGrid list = xMakeListGrid(this, kKey);
  Grid = list.grid;
  m_model = list.model;
  m_colors = list.colors;
  // Key presses in the grid go to the view first, so F12 is caught ahead of it in eventFilter.
  Grid->installEventFilter(this);
  CheckBoxCID = new QCheckBox(QStringLiteral("발신자정보표시에서 넘어온 전화번호를 새로 추가합니다."), this);
  ButtonOK = new QPushButton(QStringLiteral("해당 고객정보로 이동 [F12]"), this);
  ButtonCancel = new QPushButton(QStringLiteral("해당 자료없음 [ESC]"), this);
  ButtonOK->setAutoDefault(false);
  ButtonCancel->setAutoDefault(false);
  xLayListDialog(this, Grid, {CheckBoxCID}, {ButtonOK, ButtonCancel}, QSize(980, 360), ButtonOK);
  connect(ButtonOK, &QPushButton::clicked, this, [this] { accept(); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { reject(); });
}

// Covers a dialog destroyed without passing through done. The model holds a pointer to the table
// inside m_dqm, so it is detached before that table is closed and the member goes away.
TFormDQGuestDupe::~TFormDQGuestDupe() {
  m_model->setTable(nullptr);
  m_dqm.close();
}

int TFormDQGuestDupe::rowCount() {
  // Fetching comes first so that the count covers the whole list and not just the rows loaded so
  // far.
  m_model->fetchAll();
  return m_model->rowCount();
}

void TFormDQGuestDupe::showEvent(QShowEvent* e) {
  // The flag is never reset while done closes the table, so one object serves one search; a second
  // show would not run the query again.
  if (!m_opened) {
    m_opened = true;
    xApplyFormColor(this);
    setAutoFillBackground(true);
    Grid->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: %1; }").arg(xQColor(xFormColor()).name()));
    // If the table cannot be opened, the user gets the message and the rest of the set-up still
    // runs, leaving a dialog that can be closed normally.
    try {
      OpenDQMTable(xServerPath(), m_dqm, true);
      m_dqm.setOrderByName(QStringLiteral("KVM05"));
      xSetSearchTextQuery(m_dqm.table(), SearchText);
      // Follows the query so that the cursor starts on the first row that passes it.
      m_dqm.table().goTop();
      m_model->setTable(&m_dqm.table(),
                        {column("KVM05", "관리번호"), column("KVM01", "고객성명"), column("DQM11", "고객정보"),
                         column("DQM01", "등록일자"), column("DQM12", " 카드번호"), column("KVM34", "전화번호"),
                         column("DQM07", "배달장소1"), column("DQM10", "배달장소2"), column("KVM32", "주소(행정구역)"),
                         column("KVM33", "주소(상세주소)"), column("KVM27", "그외전화"), column("KVM28", "그외전화"),
                         column("KVM35", "그외전화")});
      // Ties the grid's current row to the table cursor; done depends on this, as it asks the
      // table and not the grid for the chosen record.
      m_model->followView(Grid);
      m_model->syncCurrent();
    } catch (const std::exception& err) {
      xEngineErrorMessage(err);
    }
    xLoadGridLayout(kKey, Grid);
    // The column of the current tag yellow, the name column pale blue.
    m_colors->clearColors();
    // White everywhere first, then the two marked columns: 0 is KVM05, the order set above, and 1
    // is KVM01. Changing the column list means checking these two indexes.
    for (int c = 0; c < m_model->columnCount(); ++c) m_colors->setColumnColor(c, QColor(Qt::white));
    m_colors->setColumnColor(0, QColor(Qt::yellow));
    m_colors->setColumnColor(1, xPaleBlue());
    CheckBoxCID->setChecked(xYes(xReadString(kKey, QStringLiteral("CIDOK"), QStringLiteral("N"))));
    xReadPosition(this, kKey, 160, 12);
    Grid->setFocus();
  }
  QDialog::showEvent(e);
}

bool TFormDQGuestDupe::eventFilter(QObject* o, QEvent* e) {
  if (o == Grid && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_F12) {
      ButtonOK->click();
      // The key ends here; passed on, it could reach keyPressEvent and click the button a second
      // time.
      return true;
    }
  }
  return QDialog::eventFilter(o, e);
}

void TFormDQGuestDupe::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F12) {
    ButtonOK->click();
    return;
  }
  if (e->key() == Qt::Key_Escape) {
    ButtonCancel->click();
    return;
  }
  QDialog::keyPressEvent(e);
}

// The record number is taken on every close, whatever r is, so only the dialog code separates a
// chosen customer from a cancelled list.
void TFormDQGuestDupe::done(int r) {
  if (m_dqm.active()) {
    // Zero stands for no current row, as when nothing matched. The number has to be read before
    // the table is closed below.
    ChosenRecNo = m_dqm.table().eof() ? 0 : static_cast<int>(m_dqm.table().recNo());
    AddCallerNumber = CheckBoxCID->isChecked();
    xSaveGridLayout(kKey, Grid);
    m_model->setTable(nullptr);
    m_dqm.close();
  }
  // Outside the table test, so the position and the box are kept even when the table never opened.
  xWritePosition(this, kKey, y(), x());
  xWriteString(kKey, QStringLiteral("CIDOK"), xYN(CheckBoxCID->isChecked()));
  QDialog::done(r);
}

#include "moc_uDQGuestDupe.cpp"
