/*
 * Runs a dialog that browses one table in a grid and edits its rows in fields which the derived
 * screen binds by name. The caption of GroupBoxItem is the mode, and it decides whether a row
 * change refreshes the fields. Buttons, keys and double clicks lead to the same methods: New and
 * Change go into EditMode, Save and Cancel come back through BrowseMode. Change notes the row in
 * m_loaded, and Save writes against that note. Grid, navigator and fields share the table's one
 * record position, so code that moves it calls syncCurrent or BrowseMode afterwards.
 */
#include "address/xAddressTableForm.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "address/uZipSeek.h"
#include "session/xRights.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"
#include "widgets/xRowsApart.h"

namespace {

const QColor kGrey(235, 235, 235);

}  // namespace

TxAddressTableForm::TxAddressTableForm(QWidget* parent) : QDialog(parent) {
  setFont(xFormFont(12));
  DBGrid1 = new QTableView(this);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  Model = new xTableModel(this);
  DBGrid1->setModel(Model);
  DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  xRowsApart(DBGrid1, 20);
  DBGrid1->verticalHeader()->hide();
  DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
  Model->followView(DBGrid1);
  PopupMenu = new QMenu(this);
  connect(DBGrid1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenu->exec(DBGrid1->viewport()->mapToGlobal(p)); });

  NavFirst = new QPushButton(QStringLiteral("|◀"), this);
  NavPrior = new QPushButton(QStringLiteral("◀"), this);
  NavNext = new QPushButton(QStringLiteral("▶"), this);
  NavLast = new QPushButton(QStringLiteral("▶|"), this);
  NavRefresh = new QPushButton(QStringLiteral("↻"), this);
  auto* nav = new QHBoxLayout;
  // Without focus or auto-default these buttons take neither the keyboard from the grid nor the
  // Enter key.
  for (QPushButton* b : {NavFirst, NavPrior, NavNext, NavLast, NavRefresh}) {
    b->setFixedWidth(34);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    nav->addWidget(b);
  }
  nav->addStretch();

  GroupBoxItem = new QGroupBox(QStringLiteral("자료조회"), this);
  m_fieldsBox = new QVBoxLayout(GroupBoxItem);
  StaticTextRec = new QLabel(this);
  StaticTextRec->setObjectName(QStringLiteral("StaticTextRec"));

  SpeedButtonADD = new QPushButton(QStringLiteral("신규[F2]"), this);
  SpeedButtonREP = new QPushButton(QStringLiteral("수정[F3]"), this);
  SpeedButtonDEL = new QPushButton(QStringLiteral("삭제[F4]"), this);
  SpeedButtonFnd = new QPushButton(QStringLiteral("검색[F5]"), this);
  BitBtnSaveOK = new QPushButton(QStringLiteral("자료저장[F12]"), this);
  BitBtnSaveCancel = new QPushButton(QStringLiteral("저장취소[Esc]"), this);
  BitBtnExt = new QPushButton(QStringLiteral("완료[Esc]"), this);
  m_browseRow = new QHBoxLayout;
  for (QPushButton* b : {SpeedButtonADD, SpeedButtonREP, SpeedButtonDEL, SpeedButtonFnd}) m_browseRow->addWidget(b);
  auto* bottom = new QHBoxLayout;
  bottom->addLayout(m_browseRow);
  bottom->addStretch();
  for (QPushButton* b : {BitBtnSaveOK, BitBtnSaveCancel, BitBtnExt}) bottom->addWidget(b);
  for (QPushButton* b :
       {SpeedButtonADD, SpeedButtonREP, SpeedButtonDEL, SpeedButtonFnd, BitBtnSaveOK, BitBtnSaveCancel, BitBtnExt}) {
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
  }

  auto* left = new QVBoxLayout;
  left->addWidget(DBGrid1, 1);
  left->addLayout(nav);
  auto* right = m_side = new QVBoxLayout;
  right->addWidget(GroupBoxItem);
  right->addWidget(StaticTextRec);
  auto* middle = new QHBoxLayout;
  middle->addLayout(left, 3);
  middle->addLayout(right, 1);
  auto* top = new QVBoxLayout(this);
  top->addLayout(middle, 1);
  top->addLayout(bottom);

  // Wraps one movement as a slot: nothing happens on a closed table, and a step past the end falls
  // back to the last row. On the last of 20 rows, skip(1) reaches eof and goBottom returns to that
  // row, so the fields don't go blank.
  auto move = [this](auto step) {
    return [this, step] {
      xbase::Table& t = Table.table();
      if (!Table.active()) return;
      step(t);
      if (t.eof() && t.recCount() > 0) t.goBottom();
      Model->syncCurrent();
    };
  };
  connect(NavFirst, &QPushButton::clicked, this, move([](xbase::Table& t) { t.goTop(); }));
  connect(NavPrior, &QPushButton::clicked, this, move([](xbase::Table& t) {
            t.skip(-1);
            if (t.bof()) t.goTop();
          }));
  connect(NavNext, &QPushButton::clicked, this, move([](xbase::Table& t) { t.skip(1); }));
  connect(NavLast, &QPushButton::clicked, this, move([](xbase::Table& t) { t.goBottom(); }));
  connect(NavRefresh, &QPushButton::clicked, this, [this] {
    Model->refresh();
    Model->syncCurrent();
  });
  // Outside browse mode the fields may hold typed text, which ShowRecord would overwrite, so row
  // changes are ignored then.
  connect(Model, &xTableModel::currentRowChanged, this, [this] {
    if (Mode() == QStringLiteral("자료조회")) ShowRecord();
  });
  // Going through the button keeps the rights and the mode in force: a disabled button means no
  // edit.
  connect(DBGrid1, &QTableView::doubleClicked, this, [this] {
    if (SpeedButtonREP->isEnabled()) SpeedButtonREP->click();
  });
  connect(SpeedButtonADD, &QPushButton::clicked, this, [this] { New(); });
  connect(SpeedButtonREP, &QPushButton::clicked, this, [this] { Change(); });
  connect(SpeedButtonDEL, &QPushButton::clicked, this, [this] { Delete(); });
  connect(SpeedButtonFnd, &QPushButton::clicked, this, [this] { Find(); });
  connect(BitBtnSaveOK, &QPushButton::clicked, this, [this] { Save(); });
  connect(BitBtnSaveCancel, &QPushButton::clicked, this, [this] { Cancel(); });
  connect(BitBtnExt, &QPushButton::clicked, this, [this] { reject(); });
}

// The view lets go of the model before the table closes, so painting can't ask for rows of a
// closed table. The model is a child object and is deleted only in the base destructor, after the
// Table member is gone.
TxAddressTableForm::~TxAddressTableForm() {
  DBGrid1->setModel(nullptr);
  Table.close();
}

void TxAddressTableForm::setColumns(const QList<xGridColumn>& columns) { Model->setTable(&Table.table(), columns); }

// The calls set the order of the fields on screen and in m_bound, whose first entry gets the focus
// in EditMode. A maxBytes of 0 or less leaves the editor's own limit in place. The trimmed label
// is kept for the titles loadRecord hands on.
TxEdit* TxAddressTableForm::addField(const QString& field, const QString& label, int maxBytes, bool trimmed) {
  auto* row = new QHBoxLayout;
  auto* l = new QLabel(label, GroupBoxItem);
  l->setMinimumWidth(60);
  auto* e = new TxEdit(GroupBoxItem);
  e->setObjectName(QStringLiteral("xEdit") + field);
  if (maxBytes > 0) e->setMaxLength(maxBytes);
  row->addWidget(l);
  row->addWidget(e, 1);
  m_fieldsBox->addLayout(row);
  m_bound << Bound{field, e, trimmed, label.trimmed()};
  return e;
}

void TxAddressTableForm::addBrowseButton(QPushButton* b) {
  b->setAutoDefault(false);
  b->setFocusPolicy(Qt::NoFocus);
  m_browseRow->addWidget(b);
  m_extras << b;
}

// The caption is the only place the mode is kept. The comparisons are on the exact text, so a
// caption changed in one method must be changed in each place that sets or tests it.
QString TxAddressTableForm::Mode() const { return GroupBoxItem->title(); }

void TxAddressTableForm::setTableControlsEnabled(bool on) {
  for (QWidget* w : std::initializer_list<QWidget*>{DBGrid1, NavFirst, NavPrior, NavNext, NavLast, NavRefresh})
    w->setEnabled(on);
}

// The caption comes first because syncCurrent can report a row change, and that handler fills the
// fields only when it reads the browse caption. The grid is enabled before it is given the focus,
// as a disabled widget can't take it.
void TxAddressTableForm::BrowseMode() {
  GroupBoxItem->setTitle(QStringLiteral("자료조회"));
  setTableControlsEnabled(true);
  if (Table.active()) {
    Model->refresh();
    Model->syncCurrent();
  }
  SpeedButtonADD->setEnabled(xCanAdd());
  SpeedButtonREP->setEnabled(xCanRep());
  SpeedButtonDEL->setEnabled(xCanDel());
  SpeedButtonFnd->setEnabled(true);
  for (QPushButton* b : m_extras) b->setEnabled(true);
  // Runs after the added buttons were all enabled, so a screen can switch single ones off again.
  browseExtras();
  BitBtnExt->setEnabled(true);
  for (const Bound& b : m_bound) {
    b.edit->setReadOnly(true);
    b.edit->setColor(kGrey);
  }
  GroupBoxItem->setEnabled(false);
  BitBtnSaveOK->setEnabled(false);
  BitBtnSaveCancel->setEnabled(false);
  DBGrid1->setFocus();
}

// Leaves the caption to the caller. With grid and navigator disabled the user can't move off the
// row being edited, which Save and Cancel count on.
void TxAddressTableForm::EditMode() {
  setTableControlsEnabled(false);
  for (QPushButton* b : {SpeedButtonADD, SpeedButtonREP, SpeedButtonDEL, SpeedButtonFnd, BitBtnExt})
    b->setEnabled(false);
  for (QPushButton* b : m_extras) b->setEnabled(false);
  GroupBoxItem->setEnabled(true);
  for (const Bound& b : m_bound) {
    b.edit->setReadOnly(false);
    b.edit->setColor(Qt::white);
  }
  BitBtnSaveOK->setEnabled(true);
  BitBtnSaveCancel->setEnabled(true);
  if (!m_bound.isEmpty()) {
    m_bound.first().edit->setFocus();
    m_bound.first().edit->selectAll();
  }
}

// Fills the fields from the table's current record, decoding the raw bytes from CP949. At eof each
// field is emptied and the position reads 0, for example "0 / 20"; otherwise it shows the record
// number, which need not be the row's place in the sorted grid.
void TxAddressTableForm::ShowRecord() {
  if (!Table.active()) return;
  xbase::Table& t = Table.table();
  for (const Bound& b : m_bound) {
    QString v;
    if (!t.eof()) {
      const int f = t.fieldIndex(b.field.toStdString());
      const std::string raw = t.rawField(f);
      v = xFromCP949(QByteArray(raw.data(), int(raw.size())));
      if (b.trimmed) v = xTrim(v);
    }
    b.edit->setText(v);
  }
  StaticTextRec->setText(QStringLiteral("%1 / %2").arg(t.eof() ? 0 : t.recNo()).arg(t.recCount()));
}

// The active order's name is matched with the columns' field names, ignoring case. Without an
// active order no column is yellow; the others get an invalid QColor, which stands for no colour
// of their own. The screen's colours come last so that they can replace these.
void TxAddressTableForm::MarkSortColumn() {
  const QString active = Table.orderName();
  const QList<xGridColumn>& cols = Model->columns();
  for (int i = 0; i < cols.size(); ++i)
    xSetColumnColor(
        DBGrid1, i,
        !active.isEmpty() && cols[i].field.compare(active, Qt::CaseInsensitive) == 0 ? QColor(Qt::yellow) : QColor());
  extraColumnColors();
}

// The fields are not cleared, so a new entry starts from the row last shown unless prefillNew
// changes them.
void TxAddressTableForm::New() {
  GroupBoxItem->setTitle(QStringLiteral("신규입력"));
  EditMode();
  prefillNew();
}

void TxAddressTableForm::Change() {
  if (Table.table().eof()) return;
  // The row is noted before editing starts, so that Save can compare against the state the user
  // began with.
  loadRecord();
  GroupBoxItem->setTitle(QStringLiteral("자료수정"));
  EditMode();
}

// Passes on the field names with their labels and a heading built from the code, such as "우편번호
// 135-080".
void TxAddressTableForm::loadRecord() {
  xLoadedRecord::Titles titles;
  for (const Bound& b : m_bound) titles.emplace_back(b.field, b.label);
  m_loaded.load(Table, QStringLiteral("우편번호 ") + xTrim(Table.fieldText(QStringLiteral("ZIPCODE"))),
                std::move(titles));
}

void TxAddressTableForm::writeFields() {
  for (const Bound& b : m_bound) Table.setFieldText(b.field, b.edit->text());
  // ETC is derived, not typed: each write builds it anew from searchText, so it follows the
  // fields.
  Table.setFieldText(QStringLiteral("ETC"), searchText());
}

// Stores the fields as a new row or over the loaded one, then returns to browse mode. When nothing
// was stored it leaves early, with the edit mode still on.
void TxAddressTableForm::Save() {
  xbase::Table& t = Table.table();
  bool isNew = Mode() == QStringLiteral("신규입력");
  if (!isNew && t.eof() && !m_loaded.loaded()) return;
  // Asked before the write, while the table still stands as it did during editing. A new row has
  // no follow-up record, hence 0, which also means stay.
  const uint32_t next = isNew ? 0 : afterSave(m_loaded.loaded() ? m_loaded.recNo() : t.recNo());
  // A row another PC deleted or changed: the loaded record's answer; the
  // typed entry stays unless the clerk loads the row again.
  const bool saved = xStoreLoadedEntry(
      m_loaded, Table, isNew,
      [&](bool asNew, QString&) {
        // The entry may end up stored as a new row although it began as a change. Copying asNew
        // back into isNew keeps the goTo below from leaving that new row.
        isNew = asNew;
        return xWriteLoadedRecord(m_loaded, Table, asNew, [&] { writeFields(); });
      },
      [this] {
        // Loading the row again replaces the typed text and notes the fresh state, so the next
        // save compares with what is now on screen.
        ShowRecord();
        loadRecord();
      },
      [this] { GroupBoxItem->setTitle(QStringLiteral("신규입력")); });
  if (!saved) return;
  if (next && !isNew) t.goTo(next);
  Model->refresh();
  // The caption must change before syncCurrent, or the row-change handler would still see an edit
  // mode and skip the fields.
  GroupBoxItem->setTitle(QStringLiteral("자료조회"));
  Model->syncCurrent();
  ShowRecord();
  BrowseMode();
}

// Nothing was written and the table did not move during editing, so showing the current record
// again is enough to drop the typed text, for a new entry as well.
void TxAddressTableForm::Cancel() {
  GroupBoxItem->setTitle(QStringLiteral("자료조회"));
  ShowRecord();
  BrowseMode();
}

void TxAddressTableForm::Delete() {
  xbase::Table& t = Table.table();
  // A grid with no rows and none left to fetch may just be out of date, so it is refreshed once
  // before the table is reported as having nothing to delete.
  if (Model->rowCount() == 0 && !Model->canFetchMore()) Model->refresh();
  if (t.eof() || (Model->rowCount() == 0 && !Model->canFetchMore())) {
    xMessage(QStringLiteral("삭제할 자료가 없습니다.\r\r확인 후 다시 작업바랍니다."));
    return;
  }
  GroupBoxItem->setTitle(QStringLiteral("자료삭제"));
  const QString question = Table.fieldText(QStringLiteral("ZIPCODE")) + QStringLiteral("\r\r") +
                           Table.fieldText(QStringLiteral("ETC")) + QStringLiteral("\r\r확실히 삭제하겠습니까?");
  if (xMessageYN(question)) {
    try {
      xLockedWrite(t, [&] { t.deleteRecord(); });
      // Steps from the deleted row to the next one; after deleting the last row that is eof, and
      // the position goes to the new last row. An exception skips this, and the dialog still
      // returns to browse mode below.
      t.skip(1);
      if (t.eof()) t.goBottom();
    } catch (const std::exception& e) {
      t.refresh();
      xEngineErrorMessage(e);
    }
  }
  BrowseMode();
  ShowRecord();
}

// The search dialog answers with a record number; 0 or less leaves the position where it was. Both
// outcomes go back through BrowseMode, which also undoes the EditMode entered for the table that
// isn't the road-name one.
void TxAddressTableForm::Find() {
  if (!roadName()) EditMode();
  GroupBoxItem->setTitle(QStringLiteral("자료찾기"));
  TxZipCode z;
  z.Parent = this;
  const int r = z.Pick(roadName());
  if (r > 0) Table.table().goTo(uint32_t(r));
  BrowseMode();
  ShowRecord();
}

// Keys press the matching button only if it is enabled, so they obey the same rights and mode as
// the mouse. Escape cancels while an edit is open and closes the dialog otherwise; it never
// reaches QDialog, which would close at once. Enter is swallowed for the same reason: QDialog
// could press a default button.
void TxAddressTableForm::keyPressEvent(QKeyEvent* e) {
  QPushButton* b = nullptr;
  switch (e->key()) {
    case Qt::Key_F2:
      b = SpeedButtonADD;
      break;
    case Qt::Key_F3:
      b = SpeedButtonREP;
      break;
    case Qt::Key_F4:
      b = SpeedButtonDEL;
      break;
    case Qt::Key_F5:
      b = SpeedButtonFnd;
      break;
    case Qt::Key_F12:
      b = BitBtnSaveOK;
      break;
    case Qt::Key_Escape:
      b = BitBtnSaveCancel->isEnabled() ? BitBtnSaveCancel : BitBtnExt;
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return;
    default:
      QDialog::keyPressEvent(e);
      return;
  }
  if (b->isEnabled()) b->click();
}

#include "moc_xAddressTableForm.cpp"
