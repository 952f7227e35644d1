/*
 * Runs the modal dialog in which the user picks one entry of a list, and hands the choice back
 * through TxTable. The table's current record is the shared state: buttons and searches set it
 * through moveTo, which then brings the grid along, and Choose reads the entry from it. A
 * single-column choice travels back in the text of LabelHelp, a two-column choice is read again
 * from the current record, so SelectValue must take both before the form is destroyed. Editing
 * happens in a separate dialog, after which the grid is refreshed.
 */
#include "lists/xTable.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "lists/uKVTableData.h"
#include "lists/xKVList.h"
#include "settings/xSettings.h"
#include "text/xText.h"
#include "text/xYesNo.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"
#include "widgets/xRowsApart.h"

namespace {

const QString kPositionKey = QStringLiteral("KVTable");

}  // namespace

QList<xGridColumn> xKVGridColumns(const QStringList& columns) {
  QList<xGridColumn> out;
  xGridColumn seq;
  seq.title = QStringLiteral("SEQ");
  // The number shown is the record number itself, so it is also what "/25" in the search field
  // refers to.
  seq.calc = [](const xbase::RecordView& r) { return xIntPadLeft(r.recno, 4); };
  seq.alignment = int(Qt::AlignRight | Qt::AlignVCenter);
  out << seq;
  for (const QString& c : columns) out << xGridColumn{c, c, {}, 0};
  return out;
}

// The order matters: the model gets its columns before the view gets the model, and the width of
// column 0 can only be set once the view has that column. followView comes last, when the view is
// complete.
void xKVSetUpGrid(QTableView* grid, xTableModel* model, xbase::Table& table, const QStringList& columns) {
  grid->setObjectName(QStringLiteral("Grid"));
  model->setTable(&table, xKVGridColumns(columns));
  grid->setModel(model);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->verticalHeader()->hide();
  xRowsApart(grid, 20);
  grid->horizontalHeader()->setStretchLastSection(true);
  grid->setColumnWidth(0, 48);
  xSetColumnColor(grid, 0, Qt::yellow);
  model->followView(grid);
}

bool TxTable::SelectValue(const QString& column, QWidget* parent) {
  std::unique_ptr<TFormKVTable> f;
  try {
    // The constructor opens the table and resolves the columns, and either can throw; no window
    // has been shown by then.
    f = std::make_unique<TFormKVTable>(column, parent);
  } catch (const std::exception& e) {
    xEngineErrorMessage(e);
    return false;
  }
  const bool ok = f->exec() == QDialog::Accepted;
  // The values are filled in after a cancel too, so callers must go by the returned bool and not
  // by whether Value is empty.
  if (f->TwoColumns()) {
    // Past the last record there is no entry to read, and 0 stands for that.
    const uint32_t r = f->Table().table().eof() ? 0 : f->Table().table().recNo();
    Value = f->List().Value(r, 0).trimmed();
    Value2 = f->List().Value(r, 1).trimmed();
  } else {
    Value = f->LabelHelp->text().trimmed();
  }
  return ok;
}

QString TFormKVTable::HelpText() { return QStringLiteral("[자료관리]를 사용하여 테이블의 내용을 변경할 수 있습니다"); }

TFormKVTable::TFormKVTable(const QString& name, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormKVTable"));
  setWindowTitle(xKVTableCaption(name));
  setWindowFlag(Qt::Tool);
  setFont(xFormFont(12));
  // Must come before the list is built, because TxKVList looks up its fields in the open table.
  xOpenKVWith(m_table);
  m_list = std::make_unique<TxKVList>(m_table, xKVListColumns(name));

  EditSeek = new TxEdit(this);
  EditSeek->setObjectName(QStringLiteral("EditSeek"));
  EditSeek->setKeyEnter(false);
  EditSeek->setKeyArrow(false);
  ButtonNext = new QPushButton(QStringLiteral("▷"), this);
  CheckNoSeek = new QCheckBox(QStringLiteral("중간문자검색을 하지 않습니다"), this);
  ButtonFirst = new QPushButton(QStringLiteral("|◀"), this);
  ButtonPrior = new QPushButton(QStringLiteral("◀"), this);
  ButtonNextRec = new QPushButton(QStringLiteral("▶"), this);
  ButtonLast = new QPushButton(QStringLiteral("▶|"), this);
  ButtonRefresh = new QPushButton(QStringLiteral("↻"), this);
  Grid = new QTableView(this);
  Model = new xTableModel(this);
  xKVSetUpGrid(Grid, Model, m_table.table(), m_list->Columns());
  Grid->installEventFilter(this);
  LabelHelp = new QLabel(HelpText(), this);
  ButtonData = new QPushButton(QStringLiteral("자료관리[F5]"), this);
  ButtonOK = new QPushButton(QStringLiteral("자료선택[Ent]"), this);
  ButtonCancel = new QPushButton(QStringLiteral("선택취소[Esc]"), this);
  for (QPushButton* b : {ButtonNext, ButtonFirst, ButtonPrior, ButtonNextRec, ButtonLast, ButtonRefresh, ButtonData,
                         ButtonOK, ButtonCancel}) {
    // In a QDialog, Enter would press an auto-default button. With that off and no focus on the
    // buttons, Enter belongs to the search field and the grid, and a click leaves the focus where
    // it was.
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
  }

  auto* seek = new QHBoxLayout;
  seek->addWidget(new QLabel(QStringLiteral("자료찾기[F8]"), this));
  seek->addWidget(EditSeek, 1);
  seek->addWidget(ButtonNext);
  auto* nav = new QHBoxLayout;
  nav->addWidget(CheckNoSeek, 1);
  for (QPushButton* b : {ButtonFirst, ButtonPrior, ButtonNextRec, ButtonLast, ButtonRefresh}) {
    b->setFixedWidth(34);
    nav->addWidget(b);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ButtonData);
  buttons->addStretch();
  buttons->addWidget(ButtonOK);
  buttons->addWidget(ButtonCancel);
  auto* top = new QVBoxLayout(this);
  top->addLayout(seek);
  top->addLayout(nav);
  top->addWidget(Grid, 1);
  top->addWidget(LabelHelp);
  top->addLayout(buttons);
  resize(420, 520);

  connect(EditSeek, &QLineEdit::returnPressed, this, [this] { SeekEnter(); });
  connect(ButtonNext, &QPushButton::clicked, this, [this] { Search(false); });
  // On an empty list this passes 0, which moveTo turns into the position past the end.
  connect(ButtonFirst, &QPushButton::clicked, this, [this] { moveTo(std::min<uint32_t>(1, m_list->Count())); });
  connect(ButtonPrior, &QPushButton::clicked, this, [this] {
    const uint32_t r = m_table.table().recNo();
    moveTo(r > 1 ? r - 1 : 1);
  });
  connect(ButtonNextRec, &QPushButton::clicked, this, [this] {
    const uint32_t r = m_table.table().recNo();
    // On the last record, or past it, the position stays as it is.
    moveTo(r < m_list->Count() ? r + 1 : r);
  });
  connect(ButtonLast, &QPushButton::clicked, this, [this] { moveTo(m_list->Count()); });
  connect(ButtonRefresh, &QPushButton::clicked, this, [this] {
    Model->refresh();
    Model->syncCurrent();
  });
  connect(Grid, &QTableView::doubleClicked, this, [this] { Choose(); });
  connect(ButtonData, &QPushButton::clicked, this, [this] { OpenEditor(); });
  connect(ButtonOK, &QPushButton::clicked, this, [this] { Choose(); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { reject(); });

  m_table.table().goTop();
  Model->syncCurrent();
}

TFormKVTable::~TFormKVTable() {
  // The grid and its model are child objects, deleted by the base class only after m_table is
  // gone. Detaching the view first keeps it from asking for rows of a closed table.
  Grid->setModel(nullptr);
  m_table.close();
}

bool TFormKVTable::TwoColumns() const { return m_list->TwoColumns(); }

void TFormKVTable::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Qt sends a show event each time the window appears; the start values are set only on the
  // first, so a later one doesn't wipe what the user has typed.
  if (m_shown) return;
  m_shown = true;
  xApplyFormColor(this);
  // A lone blank counts as no search text, so Enter straight after opening chooses the current
  // entry. It is selected so that typing replaces it.
  EditSeek->setText(QStringLiteral(" "));
  EditSeek->selectAll();
  EditSeek->setFocus();
  CheckNoSeek->setChecked(xYes(xReadString(QStringLiteral("KVTable"), QStringLiteral("NOSEEK"), QStringLiteral("N"))));
  xReadPosition(this, kPositionKey, 200, 200);
}

// accept and reject both end here, so position and check box are kept after a cancel as well.
void TFormKVTable::done(int r) {
  xWritePosition(this, kPositionKey, y(), x());
  xWriteString(QStringLiteral("KVTable"), QStringLiteral("NOSEEK"), xYN(CheckNoSeek->isChecked()));
  QDialog::done(r);
}

void TFormKVTable::moveTo(uint32_t recno) {
  // 0 means "no such record" and goes one past the end: with 12 entries, to 13. A failed search
  // therefore leaves no entry current, and Choose then gives an empty value.
  if (recno == 0) recno = m_list->Count() + 1;
  m_table.table().goTo(recno);
  Model->syncCurrent();
}

void TFormKVTable::SeekEnter() {
  if (EditSeek->text().trimmed().isEmpty()) {
    Choose();
    return;
  }
  Search(true);
}

void TFormKVTable::Search(bool fromStart) {
  const QString text = EditSeek->text();
  if (text.startsWith(QLatin1Char('/'))) {
    // "/25" goes to record 25. A negative number becomes 0 and so goes past the end, and a "/"
    // alone doesn't move.
    if (text.size() > 1) moveTo(uint32_t(std::max(0, xStrToInt(text.mid(1)))));
  } else if (!text.trimmed().isEmpty()) {
    // The next search starts one below the current record, otherwise it would find the same entry
    // again.
    const uint32_t from = fromStart ? 1 : m_table.table().recNo() + 1;
    moveTo(m_list->Find(text, from, CheckNoSeek->isChecked()));
  }
  // With the focus in the grid, the next Enter reaches eventFilter and chooses the entry just
  // found.
  Grid->setFocus();
}

void TFormKVTable::Choose() {
  const uint32_t r = m_table.table().eof() ? 0 : m_table.table().recNo();
  // The label carries the value to SelectValue, so it has to be set before accept ends the dialog.
  LabelHelp->setText(m_list->Value(r, 0));
  accept();
}

void TFormKVTable::OpenEditor() {
  {
    // The inner block ends the editor's life, and with it its own dataset, before this grid reads
    // again. For the two-column list the first column's name is passed along with the flag.
    TFormKVTableData editor(m_list->Columns().first(), TwoColumns(), this);
    editor.exec();
  }
  Model->refresh();
  Model->syncCurrent();
}

void TFormKVTable::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_F8:
      EditSeek->selectAll();
      EditSeek->setFocus();
      return;
    case Qt::Key_F5:
      OpenEditor();
      return;
    case Qt::Key_Up:
    case Qt::Key_Down:
      // The grid moves its own selection with the arrows; stepping here as well would be a second
      // move.
      if (Grid->hasFocus()) break;
      (e->key() == Qt::Key_Up ? ButtonPrior : ButtonNextRec)->click();
      Grid->setFocus();
      return;
    case Qt::Key_Escape:
      reject();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return;  // only the search field and the grid take Enter
    default:
      break;
  }
  QDialog::keyPressEvent(e);
}

// Enter in the grid is caught before the view sees it, and true stops it there. All other keys go
// on to the grid.
bool TFormKVTable::eventFilter(QObject* o, QEvent* e) {
  if (o == Grid && e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      Choose();
      return true;
    }
  }
  return QDialog::eventFilter(o, e);
}

#include "moc_xTable.cpp"
