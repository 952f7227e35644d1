/*
 * Edits one pick list of KVWITH.DBF and imports a workbook into it. The editor alternates between
 * two states: in view mode the entry fields follow the grid's current record, in edit mode the
 * grid is locked and just saving or cancelling is left. editMode takes a copy of the entry, Save
 * has it compared with the table before writing, and viewMode brings grid and fields up to date
 * afterwards. The import dialog works on the editor's open table, so the editor puts its record
 * back when that dialog closes.
 */
#include "lists/uKVTableData.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "excel/uDBF2Excel.h"
#include "excel/uExcel2DBF.h"
#include "excel/xXlsReader.h"
#include "lists/xKVList.h"
#include "lists/xTable.h"
#include "session/xRights.h"
#include "settings/xSettings.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"
#include "widgets/xRowsApart.h"

namespace {

const QColor kGrey(235, 235, 235);

}  // namespace

// ---- the list editor ------------------------------------------------------------

TFormKVTableData::TFormKVTableData(const QString& column, bool twoColumns, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormKVTableData"));
  setWindowTitle(QStringLiteral(" 테이블 등록"));
  setFont(xFormFont(12));
  // The table has to be open before the list, the grid and the field widths below are taken from
  // it.
  xOpenKVWith(m_table);
  // With twoColumns the list is KVB021, whatever column was passed; otherwise it is the one
  // column, in capitals.
  m_list = std::make_unique<TxKVList>(
      m_table, twoColumns ? xKVListColumns(QStringLiteral("KVB021")) : QStringList{column.toUpper()});
  m_listName = xKVTableCaption(twoColumns ? QStringLiteral("KVB021") : column).trimmed();

  Grid = new QTableView(this);
  Model = new xTableModel(this);
  xKVSetUpGrid(Grid, Model, m_table.table(), m_list->Columns());

  GroupData = new QGroupBox(QStringLiteral("자료조회"), this);
  EditValue = new TxEdit(GroupData);
  EditValue->setObjectName(QStringLiteral("EditValue"));
  EditValue2 = new TxEdit(GroupData);
  EditValue2->setObjectName(QStringLiteral("EditValue2"));
  const auto& fields = m_table.table().fields();
  // The array follows the order of the list's columns, so each field gets the width of its own
  // column as its limit. In a one-column list the second field is not touched and is hidden below.
  TxEdit* edits[2] = {EditValue, EditValue2};
  for (int c = 0; c < m_list->Columns().size(); ++c) {
    const int f = m_table.table().fieldIndex(m_list->Columns()[c].toStdString());
    edits[c]->setMaxLength(fields[size_t(f)].width);
  }
  EditValue2->setVisible(m_list->TwoColumns());
  auto* g = new QHBoxLayout(GroupData);
  g->addWidget(EditValue, 3);
  g->addWidget(EditValue2, 1);

  ButtonInsert = new QPushButton(QStringLiteral("빈칸추가[F2]"), this);
  ButtonChange = new QPushButton(QStringLiteral("내용변경[F3]"), this);
  ButtonDelete = new QPushButton(QStringLiteral("자료삭제[F4]"), this);
  ButtonSave = new QPushButton(QStringLiteral("자료저장[F12]"), this);
  ButtonCancel = new QPushButton(QStringLiteral("저장취소[Esc]"), this);
  ButtonExport = new QPushButton(QStringLiteral("엑셀저장하기"), this);
  ButtonPaste = new QPushButton(QStringLiteral("엑셀붙여넣기"), this);
  ButtonClose = new QPushButton(QStringLiteral("작업완료[Esc]"), this);
  auto* side = new QVBoxLayout;
  for (QPushButton* b :
       {ButtonInsert, ButtonChange, ButtonDelete, ButtonSave, ButtonCancel, ButtonExport, ButtonPaste, ButtonClose}) {
    // The buttons take no focus, so a click leaves it in the grid or the entry field, and none
    // becomes the default button that Return would press.
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    side->addWidget(b);
  }
  side->addStretch();
  auto* left = new QVBoxLayout;
  left->addWidget(Grid, 1);
  left->addWidget(GroupData);
  auto* top = new QHBoxLayout(this);
  top->addLayout(left, 1);
  top->addLayout(side);
  resize(560, 560);

  connect(ButtonInsert, &QPushButton::clicked, this, [this] { Insert(); });
  connect(ButtonChange, &QPushButton::clicked, this, [this] { Change(); });
  connect(ButtonDelete, &QPushButton::clicked, this, [this] { Delete(); });
  connect(ButtonSave, &QPushButton::clicked, this, [this] { Save(); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { Cancel(); });
  connect(ButtonExport, &QPushButton::clicked, this, [this] { ExportExcel(); });
  connect(ButtonPaste, &QPushButton::clicked, this, [this] { PasteExcel(); });
  connect(ButtonClose, &QPushButton::clicked, this, [this] { reject(); });
  // The fields follow the current record just in view mode; a row change during editing must not
  // replace the typed text.
  connect(Model, &xTableModel::currentRowChanged, this, [this] {
    if (!m_editing) showCurrent();
  });

  m_table.table().goTop();
  Model->syncCurrent();
  viewMode();
}

TFormKVTableData::~TFormKVTableData() {
  // The grid and model are children and outlive this body, so the grid lets go of the model before
  // the table closes and cannot ask it for rows afterwards.
  Grid->setModel(nullptr);
  m_table.close();
}

void TFormKVTableData::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A dialog can be shown more than once; the stored position applies to the first time, so a
  // later show does not move it back.
  if (m_shown) return;
  m_shown = true;
  xApplyFormColor(this);
  xReadPosition(this, QStringLiteral("TableData"), 200, 200);
}

void TFormKVTableData::done(int r) {
  xWritePosition(this, QStringLiteral("TableData"), y(), x());
  QDialog::done(r);
}

uint32_t TFormKVTableData::current() {
  xbase::Table& t = m_table.table();
  // Record numbers start at 1, which leaves 0 free to mean that there is no current entry.
  return t.eof() ? 0 : t.recNo();
}

void TFormKVTableData::showCurrent() {
  const uint32_t r = current();
  EditValue->setText(m_list->Value(r, 0).trimmed());
  EditValue2->setText(m_list->TwoColumns() ? m_list->Value(r, 1).trimmed() : QString());
}

void TFormKVTableData::viewMode() {
  // Cleared before the model is synced below, so that a row change it reports reaches the fields
  // again.
  m_editing = false;
  GroupData->setTitle(QStringLiteral("자료조회"));
  for (QWidget* w : std::initializer_list<QWidget*>{Grid, ButtonInsert, ButtonChange, ButtonDelete, ButtonExport,
                                                    ButtonPaste, ButtonClose})
    w->setEnabled(true);
  ButtonSave->setEnabled(false);
  ButtonCancel->setEnabled(false);
  for (TxEdit* e : {EditValue, EditValue2}) {
    e->setReadOnly(true);
    e->setColor(kGrey);
  }
  // The order matters: the rows are read again first, then the current one is set. The fields are
  // filled explicitly because after a delete the record number can be the same while the entry in
  // it is another.
  Model->refresh();
  Model->syncCurrent();
  showCurrent();
  Grid->setFocus();
}

void TFormKVTableData::editMode(const QString& caption) {
  // Another PC's insert or delete moves the entries of a list up or down a
  // record, and its change rewrites one: the entry's own columns are what
  // the save checks.
  xLoadedRecord::Titles titles{{m_list->Columns().value(0), QStringLiteral("내용")}};
  if (m_list->TwoColumns()) titles.emplace_back(m_list->Columns().value(1), QStringLiteral("구분"));
  // For record 3 of KVM04 the entry is named "분류 목록의 3번 칸", the text a conflict question shows.
  // Comparing just the titled columns lets another list change in the same record without a
  // question.
  m_loaded.load(m_table, m_listName + QStringLiteral(" 목록의 %1번 칸").arg(current()), std::move(titles),
                xLoadedRecord::Compare::Titled);
  m_editing = true;
  GroupData->setTitle(caption);
  for (QWidget* w : std::initializer_list<QWidget*>{Grid, ButtonInsert, ButtonChange, ButtonDelete, ButtonExport,
                                                    ButtonPaste, ButtonClose})
    w->setEnabled(false);
  ButtonSave->setEnabled(true);
  ButtonCancel->setEnabled(true);
  EditValue->setReadOnly(false);
  EditValue->setColor(Qt::white);
  if (m_list->TwoColumns()) {
    EditValue2->setReadOnly(false);
    EditValue2->setColor(Qt::white);
  }
  EditValue->selectAll();
  EditValue->setFocus();
}

void TFormKVTableData::Insert() {
  // At the end of the table the blank goes after the last record; on an empty table that is
  // position 0. Otherwise it goes below the current record.
  const uint32_t r = m_table.table().eof() ? m_list->Count() : m_table.table().recNo();
  // A refused insert leaves the editor in view mode with nothing changed.
  if (!m_list->Insert(r)) return;
  Model->refresh();
  Model->syncCurrent();
  showCurrent();
  // Comes after the refresh, with the table on the new blank, so the copy taken for the save is
  // that blank entry.
  editMode(QStringLiteral("신규입력"));
}

void TFormKVTableData::Change() {
  // Asked before editing starts, so a user without the right does not type an entry that the save
  // would refuse.
  if (!xCanRep()) {
    xNoRepMessage();
    return;
  }
  if (current() == 0) return;
  showCurrent();
  editMode(QStringLiteral("자료수정"));
}

void TFormKVTableData::Save() {
  // The save goes to the record that was loaded for editing, wherever the table stands by now.
  const uint32_t r = m_loaded.loaded() ? m_loaded.recNo() : current();
  QStringList values{EditValue->text()};
  if (m_list->TwoColumns()) values << EditValue2->text();
  // An entry another PC moved or changed: the loaded record's answer; the
  // typed entry stays unless the clerk loads the entry again.
  if (r == 0 || !xStoreLoadedEntry(
                    m_loaded, m_table, false, [&](bool, QString&) { return m_list->Change(r, values, &m_loaded); },
                    [this] {
                      // Shows the entry as it is now stored and takes a new copy of it under the
                      // same name and titles. The next save then compares with what the user sees,
                      // not with the outdated copy.
                      showCurrent();
                      m_loaded.load(m_table, m_loaded.what(), m_loaded.titles(), xLoadedRecord::Compare::Titled);
                    }))
    return;
  // Moves on to the next entry, so a run of entries can be worked through: after saving record 4
  // of 11 it stands on 5. On the last record it stays.
  if (r < m_list->Count()) m_table.table().goTo(r + 1);
  viewMode();
}

// The blank row added by Insert is stored before editing starts, so cancelling drops the typed
// text and the row remains in the list.
void TFormKVTableData::Cancel() { viewMode(); }

void TFormKVTableData::Delete() {
  // An empty list is reported first, whatever rights the user has.
  if (m_list->Count() == 0) {
    xMessage(QStringLiteral("삭제할 자료가 없습니다.\r\r확인 후 다시 작업바랍니다."));
    return;
  }
  if (!xCanDel()) {
    xNoDelMessage();
    return;
  }
  const uint32_t r = current();
  if (r == 0 || !xMessageYN(QStringLiteral("확실히 삭제하겠습니까 ?"))) return;
  m_list->Delete(r);
  viewMode();
}

void TFormKVTableData::ExportExcel() {
  TFormDBF2Excel f(this);
  f.SourceKind = QStringLiteral("DBF");
  f.ExportName = QStringLiteral("TableData");
  // The export reads through the editor's own table object, which is why the view is brought up to
  // date again after it.
  f.SourceTable = &m_table.table();
  for (const QString& c : m_list->Columns()) f.FieldList << TxExcelField{c, QString()};
  f.exec();
  viewMode();
}

void TFormKVTableData::PasteExcel() {
  if (!xCanRep()) {
    xNoRepMessage();
    return;
  }
  const QString file = xChooseWorkbook(this, QDir::homePath());
  if (!file.isEmpty()) {
    // The import uses the same table object and can move its position. The record is noted first
    // and restored after; 0, the end of the table, is not restored.
    const uint32_t at = current();
    {
      TFormKVTableImport f(file, m_table, m_list->Columns(), this);
      f.exec();
    }
    if (at) m_table.table().goTo(at);
  }
  viewMode();
}

void TFormKVTableData::keyPressEvent(QKeyEvent* e) {
  QPushButton* b = nullptr;
  switch (e->key()) {
    case Qt::Key_F2:
      b = ButtonInsert;
      break;
    case Qt::Key_F3:
      b = ButtonChange;
      break;
    case Qt::Key_F4:
      b = ButtonDelete;
      break;
    case Qt::Key_F12:
      b = ButtonSave;
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Return saves while editing. In view mode it is swallowed, so it does not reach QDialog's
      // own handling of the key.
      if (ButtonSave->isEnabled())
        b = ButtonSave;
      else
        return;
      break;
    case Qt::Key_Escape:
      b = m_editing ? ButtonCancel : ButtonClose;
      break;
    default:
      QDialog::keyPressEvent(e);
      return;
  }
  // Keys go through the buttons, so the enabled states set by viewMode and editMode hold for them
  // too: F2 does nothing during editing.
  if (b->isEnabled()) b->click();
}

// ---- the import ------------------------------------------------------------------

TFormKVTableImport::TFormKVTableImport(const QString& fileName, xDataSet& table, const QStringList& columns,
                                       QWidget* parent)
    : QDialog(parent), m_fileName(fileName), m_table(table), m_columns(columns) {
  setObjectName(QStringLiteral("FormKVTableImport"));
  setWindowTitle(QStringLiteral(" 엑셀(EXCEL)에서 불러오기"));
  setFont(xFormFont(12));
  Grid = new QTableView(this);
  Grid->setObjectName(QStringLiteral("Grid"));
  GridModel = new TxExcelGridModel(this);
  Grid->setModel(GridModel);
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grid->horizontalHeader()->hide();
  Grid->verticalHeader()->hide();
  xRowsApart(Grid, 21);
  ProgressBar = new QProgressBar(this);
  ProgressBar->hide();
  ButtonOpen = new QPushButton(QStringLiteral("엑셀열기[F2]"), this);
  ButtonSave = new QPushButton(QStringLiteral("자료저장[F12]"), this);
  ButtonClose = new QPushButton(QStringLiteral("닫기[Esc]"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* b : {ButtonOpen, ButtonSave, ButtonClose}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  auto* top = new QVBoxLayout(this);
  top->addWidget(Grid, 1);
  top->addWidget(ProgressBar);
  top->addLayout(buttons);
  resize(640, 480);
  connect(ButtonOpen, &QPushButton::clicked, this, [this] { OpenFile(); });
  connect(ButtonSave, &QPushButton::clicked, this, [this] { Save(); });
  connect(ButtonClose, &QPushButton::clicked, this, [this] { reject(); });
}

void TFormKVTableImport::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (m_shown) return;
  m_shown = true;
  xApplyFormColor(this);
  xReadPosition(this, QStringLiteral("TableImport"), 200, 200);
  // Queued so that showing finishes first; a file that cannot be loaded then closes the dialog
  // from the event loop and not from inside its show event.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (!LoadFile(m_fileName)) reject();
      },
      Qt::QueuedConnection);
}

void TFormKVTableImport::done(int r) {
  xWritePosition(this, QStringLiteral("TableImport"), y(), x());
  QDialog::done(r);
}

// The list's sheet has no heading: its first row is the first entry.
bool TFormKVTableImport::LoadFile(const QString& path) {
  return xLoadWorkbookInto(path, GridModel, Grid, ButtonSave, false);
}

void TFormKVTableImport::OpenFile() {
  const QString file = xChooseWorkbook(this, QFileInfo(m_fileName).absolutePath());
  if (file.isEmpty()) return;
  m_fileName = file;
  // A failed load here leaves the dialog open for another try, unlike the first load after
  // showing. The next file chooser starts in this file's folder.
  LoadFile(file);
}

void TFormKVTableImport::Save() {
  const TxXlsRows& rows = GridModel->rows();
  // The bar's range has to agree with the number of rows Import writes, or it would not reach its
  // end on a longer sheet.
  const int n = std::min<int>(int(rows.size()), kKVImportMaxRows);
  bool ok = false;
  {
    xWaitCursor wait;
    ProgressBar->setRange(0, n);
    ProgressBar->setValue(0);
    ProgressBar->show();
    TxKVList list(m_table, m_columns);
    list.Progress = [this](int row) {
      ProgressBar->setValue(row);
      // Every 50th row lets the bar repaint. User input is held back, so no key or click can close
      // the dialog or start a second save while the list is being written.
      if (row % 50 == 0) QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    ok = list.Import(rows);
    ProgressBar->hide();
  }
  // A refused sheet keeps the dialog open with its rows, so another file can be chosen.
  if (ok) accept();
}

void TFormKVTableImport::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_F2:
      ButtonOpen->click();
      return;
    case Qt::Key_F12:
      if (ButtonSave->isEnabled()) ButtonSave->click();
      return;
    case Qt::Key_Escape:
      reject();
      return;
    // Return is swallowed, so it neither presses a button nor closes the dialog through QDialog.
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return;
    default:
      QDialog::keyPressEvent(e);
  }
}

#include "moc_uKVTableData.cpp"
