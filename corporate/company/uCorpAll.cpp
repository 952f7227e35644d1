/*
 * Lets the user browse, search, sort and print the rows of a table that belongs to the caller.
 * AllTable has to be set before the dialog is run, because showEvent binds it to the grid and
 * done() unbinds it again. Searching and sorting work on that same table, so the record left
 * current here is the one the caller finds afterwards. After each action the handlers bring the
 * grid back in step with the table and, where needed, rewrite the position label.
 */
#include "company/uCorpAll.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "company/CorpGrid.h"
#include "platform/xbase/Filter.h"
#include "session/xRights.h"
#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "company/uCorpSeek.h"
#include "company/uCorpSort.h"
#include "company/uKVPrt21.h"
#include "grids/uSearchGrid.h"
#include "widgets/xDialogSupport.h"

TFormCorpAll::TFormCorpAll(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormCorpAll"));
  setWindowTitle(QStringLiteral(" 전체자료보기"));
  setFont(xFormFont(12));
  auto* top = new QVBoxLayout(this);
  DBGrid1 = new xSearchGrid(this);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  top->addWidget(DBGrid1, 1);
  PopupMenu1 = xSearchGridPopup(this, DBGrid1, QStringLiteral("CorpAll"));
  auto* buttons = new QHBoxLayout;
  LabelPosition = new QLabel(this);
  LabelPosition->setObjectName(QStringLiteral("LabelPosition"));
  buttons->addWidget(LabelPosition);
  buttons->addStretch();
  BitBtnSeek = new QPushButton(QStringLiteral("자료검색[F5]"), this);
  BitBtnSort = new QPushButton(QStringLiteral("정렬순서[F6]"), this);
  BitBtnCard = new QPushButton(QStringLiteral("업체카드[F9]"), this);
  BitBtnExit = new QPushButton(QStringLiteral("작업완료[Esc]"), this);
  for (QPushButton* b : {BitBtnSeek, BitBtnSort, BitBtnCard, BitBtnExit}) {
    // QDialog lets Enter press an auto-default button. Switching that off, and refusing focus
    // below, keeps the keyboard with the grid.
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    buttons->addWidget(b);
  }
  top->addLayout(buttons);
  connect(BitBtnSeek, &QPushButton::clicked, this, [this] { seekClick(); });
  connect(BitBtnSort, &QPushButton::clicked, this, [this] { sortClick(); });
  connect(BitBtnCard, &QPushButton::clicked, this, [this] { cardClick(); });
  connect(BitBtnExit, &QPushButton::clicked, this, &QDialog::accept);
  connect(DBGrid1, &QAbstractItemView::doubleClicked, this, &QDialog::accept);
  connect(&DBGrid1->model(), &xTableModel::currentRowChanged, this, [this] { ShowCorpAllPosition(); });
  resize(1100, 560);
}

// The model points to a table it does not own, so it is detached here too, for a dialog destroyed
// without passing through done().
TFormCorpAll::~TFormCorpAll() { DBGrid1->model().setTable(nullptr); }

void TFormCorpAll::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous show events come from the window system, for instance after minimizing. Binding
  // again then would repeat the whole set-up.
  if (e->spontaneous()) return;
  xApplyFormColor(this);
  const bool open = AllTable && AllTable->active();
  DBGrid1->model().setTable(open ? &AllTable->table() : nullptr, xCorpAllColumns());
  DBGrid1->model().syncCurrent();
  BitBtnCard->setEnabled(open && xCanPrt());
  BitBtnSeek->setEnabled(open);
  BitBtnSort->setEnabled(open);
  xLoadGridLayout(QStringLiteral("CorpAll"), DBGrid1);
  xReadPosition(this, QStringLiteral("KVCorpAll"), 100, 2);
  CurrentSort();
  ShowCorpAllPosition();
  DBGrid1->setFocus();
}

void TFormCorpAll::CurrentSort() {
  DBGrid1->clearColumnColors();
  if (AllTable && AllTable->active()) DBGrid1->setColumnColor(AllTable->orderName().toUpper(), Qt::yellow);
}

void TFormCorpAll::ShowCorpAllPosition() {
  if (!AllTable || !AllTable->active()) {
    LabelPosition->setText(QStringLiteral("0 / 0"));
    return;
  }
  // At end of file there is no current record, so -1 goes to positionOfRow instead of the row the
  // model last had.
  const int row = AllTable->table().eof() ? -1 : DBGrid1->model().currentRow();
  LabelPosition->setText(
      QStringLiteral("%1 / %2").arg(DBGrid1->model().positionOfRow(row)).arg(xbase::visibleCount(AllTable->table())));
}

void TFormCorpAll::seekClick() {
  if (!BitBtnSeek->isEnabled()) return;
  TFormCorpSeek seek(this);
  // A record number of 0 means nothing was picked, and the table then stays where it was.
  if (seek.exec() == QDialog::Accepted && seek.Pick.RecNo > 0) {
    AllTable->table().goTo(seek.Pick.RecNo);
    DBGrid1->model().refresh();
    DBGrid1->model().syncCurrent();
  }
  ShowCorpAllPosition();
}

void TFormCorpAll::sortClick() {
  if (!BitBtnSort->isEnabled()) return;
  TFormCorpSort sort(this);
  sort.setTable(AllTable);
  sort.exec();
  // The table is bound again whatever the sort dialog returned, then the row and the yellow column
  // follow the order now in force.
  DBGrid1->model().setTable(&AllTable->table(), xCorpAllColumns());
  DBGrid1->model().syncCurrent();
  CurrentSort();
  ShowCorpAllPosition();
}

void TFormCorpAll::cardClick() {
  if (!BitBtnCard->isEnabled()) return;
  TKVPrt21 card;
  card.CardTable = AllTable;
  card.RangeOpen = 1;
  card.PrintCorpCard(QStringLiteral("업체카드 인쇄"));
  DBGrid1->model().refresh();
  DBGrid1->model().syncCurrent();
}

void TFormCorpAll::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_F5:
      BitBtnSeek->click();
      return;
    case Qt::Key_F6:
      BitBtnSort->click();
      return;
    case Qt::Key_F9:
      BitBtnCard->click();
      return;
    case Qt::Key_Escape:
      // Escape is taken here so that it ends in accept(); QDialog itself would reject.
      BitBtnExit->click();
      return;
    default:
      QDialog::keyPressEvent(e);
  }
}

void TFormCorpAll::done(int r) {
  // accept(), reject() and the window's close button all lead here. The layout is saved while the
  // grid still has its table.
  xWritePosition(this, QStringLiteral("KVCorpAll"), y(), x());
  xSaveGridLayout(QStringLiteral("CorpAll"), DBGrid1);
  DBGrid1->model().setTable(nullptr);
  QDialog::done(r);
}

#include "moc_uCorpAll.cpp"
