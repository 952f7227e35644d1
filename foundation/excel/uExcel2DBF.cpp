/*
 * Brings the rows of an XLS workbook into a data table. The import dialog loads the workbook into
 * a grid whose first row is the heading, asks how duplicates are to be treated ("skip", "over" or
 * "init") and hands the heading and the remaining rows to TxExcelImportRun::Run. Run checks the
 * whole sheet before it writes, then passes row after row to the caller's OnRow and counts the
 * one-letter answers for the closing summary. With a target table, "init" writes to a staged copy
 * that takes the old table's place at the end; the other modes keep a journal through which a
 * failed import is taken back. The caller's hooks must be set before Save, which copies them into
 * the run.
 */
#include "excel/uExcel2DBF.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "excel/uDBF2Excel.h"
#include "excel/xXlsReader.h"
#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "tables/xTableSwap.h"
#include "platform/xbase/ActionJournals.h"
#include "tables/xWriteJournal.h"
#include "text/xText.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xMessage.h"
#include "widgets/xHelpButton.h"
#include "widgets/xRowsApart.h"

namespace {

// Settings key under which the duplicate-choice dialog reads its position when shown and writes it
// when it ends.
const QString kStatKey = QStringLiteral("Excel2Stat");

// "init": the sheet goes into a new table built beside the old one, which
// stays whole (and held exclusively, so no other PC writes it meanwhile)
// until the new one takes its place in one step. The data set points at the
// new table while the rows are written; the order selected before stays
// selected.
class TableReplace {
 public:
  explicit TableReplace(xDataSet& ds) : m_ds(ds) {}
  // Covers the ways out that reach neither commit() nor drop(), an exception for instance: the
  // staged table goes and the data set returns to the old one. Both methods clear m_started first,
  // so the work is not done twice.
  ~TableReplace() {
    if (m_started) drop();
  }

  // InUse means the exclusive open of the old table failed; Failed means a pending journal or the
  // staging stopped the replacement. After either one the data set is back in shared use and there
  // is nothing to drop.
  enum class Start { Ok, InUse, Failed };
  Start start(QString* why) {
    m_folder = m_ds.databaseName();
    m_order = m_ds.orderName();
    const QString dbf = m_ds.filePath();
    // The paths are taken while the data set is still open: the memo path comes from the open
    // table and is left empty when the data set is not active.
    const QStringList files = {dbf, m_ds.active() ? QString::fromStdString(m_ds.table().memoPath()) : QString(),
                               m_ds.indexPath()};
    // The data set lets go of the table first, so that its own handle does not stand in the way of
    // the exclusive open below.
    m_ds.close();
    try {
      xbase::OpenOptions o;
      o.exclusive = true;
      m_guard.open(QFile::encodeName(dbf).toStdString(), o);
    } catch (const std::exception& e) {
      if (why) *why = xEngineErrorText(e);
      backShared();
      return Start::InUse;
    }
    try {
      // A dead action naming the table that must wait (its other records
      // held elsewhere, the disk failing for a moment) keeps the old table
      // until it is finished: the import is refused before a row is read.
      const std::string path = QFile::encodeName(dbf).toStdString();
      xbase::settleJournalsBeforeRewrite(xbase::actionRootOf(path), path, &m_guard);
    } catch (const std::exception& e) {
      if (why) *why = xEngineErrorText(e);
      m_guard.close();
      backShared();
      return Start::Failed;
    }
    m_swap = std::make_unique<xTableSwap>(QFileInfo(dbf).absolutePath());
    try {
      if (!m_swap->begin(why) || !m_swap->stageCopy(files, why)) throw std::runtime_error("");
      // The data set must point at the staging folder before it is opened and zapped; with the old
      // folder still set, zap() would empty the real table.
      m_ds.setDatabaseName(m_swap->stagingFolder());
      m_ds.setExclusive(true);
      m_ds.open();
      m_ds.table().zap();
      if (!m_order.isEmpty()) m_ds.setOrderByName(m_order);
      m_ds.table().goTop();
    } catch (const std::exception& e) {
      // An exception with a text replaces the reason; one without leaves in `why` what begin() or
      // stageCopy() reported there.
      if (why && *e.what()) *why = xEngineErrorText(e);
      m_ds.close();
      m_swap.reset();
      // The exclusive guard has to be released before backShared(), which opens the same table in
      // shared mode.
      m_guard.close();
      backShared();
      return Start::Failed;
    }
    m_started = true;
    return Start::Ok;
  }

  // The new table takes the old one's place; false (the old one stays)
  // with `why` when it cannot.
  bool commit(QString* why) {
    // Cleared first so that the destructor does not drop what is being committed. The data set is
    // then closed, because the staged files are about to be moved into place, while m_guard stays
    // open until the swap has ended and so keeps other users out of the old table.
    m_started = false;
    m_ds.close();
    const bool ok = m_swap->commit(why);
    m_swap.reset();
    m_guard.close();
    backShared();
    return ok;
  }

  // The new table goes; the old one stays as it was.
  void drop() {
    m_started = false;
    m_ds.close();
    m_swap.reset();
    m_guard.close();
    backShared();
  }

 private:
  // Back to shared use of the table's own folder, on the first record; an
  // error is shown.
  void backShared() {
    // Runs after success and failure alike, so the data set may still be open and is closed before
    // its mode changes. An error from the reopening is shown instead of passed on, since this is
    // also reached from the destructor.
    m_ds.setDatabaseName(m_folder);
    try {
      m_ds.close();
      m_ds.setExclusive(false);
      m_ds.open();
      if (!m_order.isEmpty()) m_ds.setOrderByName(m_order);
      m_ds.table().goTop();
    } catch (const std::exception& e) {
      xEngineErrorMessage(e);
    }
  }

  xDataSet& m_ds;
  // Folder and order the data set had before start(); backShared() restores both.
  QString m_folder;
  QString m_order;
  // Exclusive handle on the old table, held from start() until commit() or drop().
  xbase::Table m_guard;
  std::unique_ptr<xTableSwap> m_swap;
  bool m_started = false;
};

}  // namespace

QString xExcelOpenFailedMessage(const QString& path, const QString& reason) {
  // Both texts go in through one arg() call, so a path that happens to contain "%2" is not taken
  // for the place of the reason.
  return QStringLiteral("엑셀 파일을 읽을 수 없습니다.\r%1\r\r%2").arg(QDir::toNativeSeparators(path), reason);
}

// Overwritten rows are part of the processed ones, not a deduction. With 100 rows, 5 blank, 10
// existing, 2 refused and 20 replaced, 83 rows were processed: 63 new and 20 overwritten. The
// refused and replaced lines appear only when their count is above zero.
QString xExcelImportSummary(int rows, int blank, int existing, int refused, int replaced) {
  QString text = QStringLiteral(
                     "전체 자료갯수 %1중에 \r자료가 공백이라서 제외된 자료가 %2개 이고\r"
                     "기존에 존재하는 자료라서 제외된 자료가 %3개 입니다.")
                     .arg(rows)
                     .arg(blank)
                     .arg(existing);
  if (refused > 0) text += QStringLiteral("\r저장할 수 없어서 제외된 자료가 %1개 입니다.").arg(refused);
  const int done = rows - blank - existing - refused;
  text += QStringLiteral("\r\r정상적으로 %1개의 자료가 처리되었습니다.").arg(done);
  if (replaced > 0)
    text +=
        QStringLiteral("\r(새로 추가된 자료 %1개, 기존 자료를 덮어쓴 자료 %2개)").arg(done - replaced).arg(replaced);
  return text;
}

// The bracketed letters let the filter match the extension in either case on file systems that
// tell the cases apart.
QString xExcelFileFilter() { return QStringLiteral("Excel Files (*.[Xx][Ll][Ss])"); }

// Returns an empty string when the user cancels, which the caller must take as "no file".
QString xChooseWorkbook(QWidget* parent, const QString& folder) {
  QFileDialog dialog(parent, parent ? parent->windowTitle() : QString(), folder, xExcelFileFilter());
  dialog.setObjectName(QStringLiteral("OpenDialog"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setDefaultSuffix(QStringLiteral("XLS"));
  dialog.setOptions(QFileDialog::DontUseNativeDialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().first();
}

bool xLoadWorkbookInto(const QString& path, TxExcelGridModel* model, QTableView* grid, QPushButton* save, bool headed) {
  TxXlsRows rows;
  TxXlsReader reader;
  reader.Headed = headed;
  bool ok = false;
  {
    // The block ends the wait cursor before a message box can come up.
    xWaitCursor wait;
    ok = reader.Read(path, rows);
  }
  // A failed read empties the grid and disables the save button, so the sheet loaded before cannot
  // be saved by mistake under the new file's name.
  model->setRows(ok ? std::move(rows) : TxXlsRows());
  save->setEnabled(ok);
  if (!ok) {
    xMessage(xExcelOpenFailedMessage(path, reader.Error()));
    return false;
  }
  grid->resizeColumnsToContents();
  return true;
}

// ---- the duplicate choice -------------------------------------------------------

TFormExcel2Stat::TFormExcel2Stat(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormExcel2Stat"));
  setWindowTitle(QStringLiteral(" 엑셀자료저장"));
  setFont(xFormFont(12));
  auto* box = new QGroupBox(this);
  auto* label = new QLabel(QStringLiteral("엑셀자료를 저장할 때 다음과 같이 처리합니다"), box);
  RadioSkip = new QRadioButton(QStringLiteral("1. 중복된 자료가 있으면 건너 뜁니다"), box);
  RadioOver = new QRadioButton(QStringLiteral("2. 중복된 자료가 있으면 덮어씁니다"), box);
  RadioInit = new QRadioButton(QStringLiteral("3. 기존 자료를 모두 삭제하고 새로 저장합니다"), box);
  // The choice that leaves existing records alone is the preset one.
  RadioSkip->setChecked(true);
  auto* v = new QVBoxLayout(box);
  for (QWidget* w : std::initializer_list<QWidget*>{label, RadioSkip, RadioOver, RadioInit}) v->addWidget(w);
  ButtonOK = new QPushButton(QStringLiteral("선택[F12]"), this);
  ButtonCancel = new QPushButton(QStringLiteral("취소[Esc]"), this);
  // Without this, QDialog would let Enter press one of the buttons.
  for (QPushButton* b : {ButtonOK, ButtonCancel}) b->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ButtonOK);
  buttons->addWidget(ButtonCancel);
  auto* top = new QVBoxLayout(this);
  top->addWidget(box);
  top->addLayout(buttons);
  // Mode is written only here. A cancelled dialog leaves it as it was, and TFormExcel2DBF::Save
  // goes no further when it reads "stop".
  connect(ButtonOK, &QPushButton::clicked, this, [this] {
    Mode = RadioOver->isChecked()   ? QStringLiteral("over")
           : RadioInit->isChecked() ? QStringLiteral("init")
                                    : QStringLiteral("skip");
    accept();
  });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { reject(); });
}

void TFormExcel2Stat::showEvent(QShowEvent* e) {
  xApplyFormColor(this);
  xReadPosition(this, kStatKey, 200, 200);
  QDialog::showEvent(e);
}

void TFormExcel2Stat::keyPressEvent(QKeyEvent* e) {
  if (xConfirmDialogKey(e, [this] { ButtonOK->click(); })) return;
  QDialog::keyPressEvent(e);
}

// accept() and reject() both end here, so the position is stored whichever way the dialog is left.
void TFormExcel2Stat::done(int r) {
  xWritePosition(this, kStatKey, 200, 200);
  QDialog::done(r);
}

// ---- the import dialog ------------------------------------------------------------

TFormExcel2DBF::TFormExcel2DBF(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormExcel2DBF"));
  setWindowTitle(QStringLiteral(" XLS 관리"));
  setFont(xFormFont(12));
  Grid = new QTableView(this);
  Grid->setObjectName(QStringLiteral("Grid"));
  GridModel = new TxExcelGridModel(this);
  Grid->setModel(GridModel);
  // The model itself accepts edits; this dialog shows the sheet for reading only.
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  xRowsApart(Grid, 16);
  // Column widths are measured on a limited number of rows, which keeps resizeColumnsToContents()
  // quick on a long sheet.
  Grid->horizontalHeader()->setResizeContentsPrecision(200);
  LabelTitle = new QLabel(this);
  ProgressBar = new QProgressBar(this);
  ProgressBar->hide();
  ButtonOpen = new QPushButton(QStringLiteral("XLS열기[F2]"), this);
  ButtonSave = new QPushButton(QStringLiteral("자료저장[F12]"), this);
  ButtonClose = new QPushButton(QStringLiteral("닫기[Esc]"), this);
  ButtonHelp = new QPushButton(QStringLiteral("도움말[F1]"), this);
  for (QPushButton* b : {ButtonOpen, ButtonSave, ButtonClose, ButtonHelp}) b->setAutoDefault(false);
  // Stays off until xLoadWorkbookInto has read a workbook.
  ButtonSave->setEnabled(false);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(LabelTitle, 1);
  buttons->addWidget(ButtonHelp);
  buttons->addWidget(ButtonOpen);
  buttons->addWidget(ButtonSave);
  buttons->addWidget(ButtonClose);
  auto* top = new QVBoxLayout(this);
  top->addWidget(Grid, 1);
  top->addWidget(ProgressBar);
  top->addLayout(buttons);
  resize(900, 600);
  connect(ButtonOpen, &QPushButton::clicked, this, [this] { OpenFile(); });
  connect(ButtonSave, &QPushButton::clicked, this, [this] { Save(); });
  connect(ButtonClose, &QPushButton::clicked, this, [this] { close(); });
  xHelpButton(ButtonHelp, [] { xOpenExcelHelp(QStringLiteral("u_cow135")); });
}

void TFormExcel2DBF::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A dialog can be shown more than once; the colour, the title and the file question belong to
  // the first time. Title must therefore be set before the dialog is shown.
  if (m_shown) return;
  m_shown = true;
  xApplyFormColor(this);
  LabelTitle->setText(Title);
  // The open step runs as soon as the dialog is up.
  QMetaObject::invokeMethod(
      this, [this] { OpenFile(); }, Qt::QueuedConnection);
}

void TFormExcel2DBF::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_F1:
      ButtonHelp->click();
      return;
    case Qt::Key_F2:
      OpenFile();
      return;
    case Qt::Key_F12:
      // Save() is called directly here, not through the button, so the enabled state has to be
      // tested by hand.
      if (ButtonSave->isEnabled()) Save();
      return;
    case Qt::Key_Escape:
      close();
      return;
    default:
      QDialog::keyPressEvent(e);
  }
}

void TFormExcel2DBF::OpenFile() {
  const QString file = xChooseWorkbook(this);
  // A cancelled choice keeps the sheet that is already in the grid.
  if (!file.isEmpty()) LoadFile(file);
}

bool TFormExcel2DBF::LoadFile(const QString& path) { return xLoadWorkbookInto(path, GridModel, Grid, ButtonSave); }

void TFormExcel2DBF::Save() {
  QString mode;
  {
    TFormExcel2Stat stat(this);
    stat.exec();
    mode = stat.Mode;
  }
  if (mode == QLatin1String("stop")) return;

  TxExcelImportRun run;
  run.RowOwner = RowOwner;
  run.OnRow = OnRow;
  run.TargetTable = TargetTable;
  run.SummaryNote = SummaryNote;
  run.BeforeRows = BeforeRows;
  run.Check = Check;
  run.CheckRow = CheckRow;
  run.MayCut = MayCut;
  // Run() works on the GUI thread, so the events are processed here to let the bar repaint. The
  // range is set only when the row count differs.
  run.Progress = [this](int row, int rows) {
    if (ProgressBar->maximum() != rows) ProgressBar->setRange(0, rows);
    ProgressBar->setValue(row);
    ProgressBar->show();
    QApplication::processEvents();
  };
  const TxXlsRows& grid = GridModel->rows();
  if (!grid.isEmpty()) run.Heading = grid.first();
  // The heading row is left out; an empty sheet or one with only a heading gives no data rows.
  const QList<QStringList> rows =
      grid.size() > 1 ? QList<QStringList>(grid.begin() + 1, grid.end()) : QList<QStringList>();
  bool written = false;
  {
    xWaitCursor wait;
    ProgressBar->setRange(0, int(rows.size()));
    ProgressBar->setValue(0);
    written = run.Run(mode, rows);
    ProgressBar->hide();
  }
  // After a refusal or a failure the dialog stays open with the sheet still loaded.
  if (written) accept();
}

// Takes the data rows without their heading, which is in Heading. Returns true only when the rows
// were processed and, for a staged table, the swap succeeded. A refusal, a "no" to the deletion
// question or an error returns false before the summary.
bool TxExcelImportRun::Run(const QString& mode, const QList<QStringList>& sheetRows) {
  QList<QStringList> rows;
  rows.reserve(sheetRows.size());
  for (const QStringList& row : sheetRows) {
    QStringList cells;
    cells.reserve(kExcelImportCells);
    // Brings each row to exactly kExcelImportCells cells, so the hooks can index them without
    // looking at the size. Missing cells become empty, surplus ones are dropped and the last cell
    // is left empty: a row of 3 cells keeps those 3 and is filled up with empty ones.
    for (int c = 0; c < kExcelImportCells - 1; ++c) cells << (c < row.size() ? row[c] : QString());
    cells << QString();
    rows << cells;
  }
  const int dataRows = int(rows.size());

  // Every row before any is written: one that cannot be stored refuses the
  // sheet (sheet rows count from the heading, row 1).
  QList<std::pair<int, QString>> problems;
  for (int r = 0; r < dataRows; ++r) {
    QString why = Check.Problem(rows[r]);
    // CheckRow is asked only about a row that Check accepted, so a row contributes one problem at
    // most. The number is r + 2: the first data row, r = 0, is sheet row 2.
    if (why.isEmpty() && CheckRow) why = CheckRow(rows[r]);
    if (!why.isEmpty()) problems.append({r + 2, why});
  }
  if (!problems.isEmpty()) {
    xMessage(xSheetRefusalText(problems));
    return false;
  }
  // Collects the shortened values, first those Check foresees and later those met while writing;
  // they are reported together in the summary.
  QStringList cutNotes;
  for (int r = 0; r < dataRows; ++r)
    for (const QString& cut : Check.Cuts(rows[r])) cutNotes << QStringLiteral("%1행 ").arg(r + 2) + cut;

  // What an import killed half-way left is taken back before this one
  // writes (this table through its own index).
  const QString root = xServerPath();
  try {
    xUndoDeadWrites(
        root, TargetTable && TargetTable->active() ? xActionTablesOf(root, {&TargetTable->table()}) : xActionTables());
  } catch (const std::exception& e) {
    xMessage(QStringLiteral("앞서 중단된 엑셀 저장을 되돌리지 못하여 아무 자료도 저장하지 않았습니다.\r\r") +
             xEngineErrorText(e));
    return false;
  }

  // Declared at this level so that it outlives the row loop. Without a TargetTable it stays null,
  // and "init" then only asks its question and passes the mode on to BeforeRows and OnRow.
  std::unique_ptr<TableReplace> replace;
  if (mode == QLatin1String("init")) {
    if (!xMessageYN(QStringLiteral("기존 자료를 모두 삭제하고 초기화합니다.\r\r확실히 진행하겠습니까 ?"))) return false;
    if (TargetTable) {
      replace = std::make_unique<TableReplace>(*TargetTable);
      QString why;
      switch (replace->start(&why)) {
        case TableReplace::Start::Ok:
          break;
        case TableReplace::Start::InUse:
          xMessage(
              QStringLiteral("데이타베이스를 다른곳에서 사용중이라 실패하였습니다.\r"
                             "모든 프로그램을 종료하고 네트웍상에서 다른 사용자가 있는지 확인하시고\r"
                             "컴퓨터를 껏다 키신후에 다시 실행하십시오."));
          return false;
        case TableReplace::Start::Failed:
          xMessage(
              QStringLiteral("새 자료를 만들 곳을 준비하지 못하여 실패하였습니다.\r기존 자료는 그대로 있습니다.\r\r") +
              why);
          return false;
      }
      xMessage(QStringLiteral("관련 자료를 삭제하였습니다"));
      // The new table is ours alone until it takes the old one's place, and
      // a killed import leaves the old one: its rows go to the file in
      // batches.
      TargetTable->table().beginAppendBatch();
    }
  }

  // In the other modes the rows written so far are taken back when a later
  // one fails, or at the next start when the program is killed.
  std::unique_ptr<xWriteJournal> journal;
  // A staged table needs no journal, because dropping it already leaves the old data whole. The
  // journal is opened before the first row, so a failure here returns with nothing written.
  if (!replace && TargetTable && TargetTable->active()) {
    try {
      journal = std::make_unique<xWriteJournal>(TargetTable->table(), root);
    } catch (const std::exception& e) {
      xMessage(QStringLiteral("엑셀 자료를 저장하지 못하였습니다.\r\r") + xEngineErrorText(e));
      return false;
    }
  }

  int blank = 0, existing = 0, refused = 0, replaced = 0;
  QList<int> blankRows;  // rows left out as blank that hold something
  bool failed = false;
  {
    const xFieldCaptionScope captions(Check.Captions());
    // A cell's value the writer's field is too narrow for: cut when the
    // field is free text that may be cut (and said), else the sheet is
    // refused here and what was written is taken back.
    int writing = -1;
    const xFieldCutScope cuts([&](const QString&, const QString& field, const QString& text, int width) {
      if (writing < 0 || Check.CutsField(field)) return;
      QString column;
      const QStringList& cells = rows[writing];
      // The handler receives only the text, so the column is found by comparing trimmed cells; of
      // two equal cells the first is named. For r = 3 and the heading "X" the place reads "5행 'X'
      // 칸: ", and a column with a blank heading is named by its letters.
      for (int c = 0; c < cells.size() && column.isEmpty(); ++c)
        if (!xIsBlank(cells[c]) && xTrim(cells[c]) == xTrim(text))
          column = xTrim(Heading.value(c)).isEmpty() ? QStringLiteral("%1열").arg(xXlsColumnLetters(c))
                                                     : QStringLiteral("'%1' 칸").arg(xTrim(Heading.value(c)));
      // A value the writer made (a search text) is no cell of the sheet.
      if (column.isEmpty()) return;
      const QString where = QStringLiteral("%1행 %2: ").arg(writing + 2).arg(column);
      if (MayCut && MayCut(field)) {
        cutNotes << where + QStringLiteral("%1바이트까지만 저장합니다 (%2)").arg(width).arg(xSheetShortCell(text));
        return;
      }
      // Leaves OnRow by way of the exception, so the catch below ends the import and takes the
      // written rows back.
      throw xbase::Error(
          (where +
           QStringLiteral("%1바이트를 넘는 값이라 저장할 수 없습니다 (%2)").arg(width).arg(xSheetShortCell(text)))
              .toStdString());
    });
    try {
      if (BeforeRows) BeforeRows(mode, rows);
      for (int r = 0; r < dataRows; ++r) {
        // Set before OnRow, so that a value cut during this row is reported with the right row
        // number.
        writing = r;
        if (Progress) Progress(r + 1, dataRows);
        QString answer;
        if (OnRow) OnRow(RowOwner, mode, rows[r], answer);
        // "E" is blank, "D" already existing, "R" refused and "U" overwritten. Any other answer is
        // not counted here and ends up among the new rows, since the summary subtracts the counts
        // from the total.
        if (answer == QLatin1String("E")) {
          ++blank;
          // OnRow may call a row blank although some of its cells are filled; only such rows are
          // listed by number, fully empty ones are just counted.
          if (!std::all_of(rows[r].begin(), rows[r].end(), [](const QString& c) { return xIsBlank(c); }))
            blankRows << r + 2;
        } else if (answer == QLatin1String("D"))
          ++existing;
        else if (answer == QLatin1String("R"))
          ++refused;
        else if (answer == QLatin1String("U"))
          ++replaced;
      }
      // Kept inside the try, so that an error while the last batch is written counts as a failed
      // import and the staged table is dropped.
      if (replace) TargetTable->table().endAppendBatch();
    } catch (const std::exception& e) {
      failed = true;
      QString text;
      if (replace) {
        text = QStringLiteral("엑셀 자료를 저장하지 못하였습니다. 기존 자료는 그대로 있습니다.");
      } else {
        // undo() returns the records that could not be taken back; their number decides which of
        // the two messages is shown.
        const std::vector<uint32_t> left = journal ? journal->undo() : std::vector<uint32_t>();
        text = left.empty() ? QStringLiteral("엑셀 자료를 저장하지 못하였습니다. 저장하던 자료는 모두 되돌렸습니다.")
                            : QStringLiteral(
                                  "엑셀 자료를 저장하지 못하였습니다. 저장하던 자료 중 %1건은 되돌리지 "
                                  "못하였습니다.")
                                  .arg(left.size());
      }
      xMessage(text + QStringLiteral("\r\r") + xEngineErrorText(e));
    }
  }
  // The journal is released before the summary, so it is not held while that message box waits for
  // an answer.
  journal.reset();
  if (replace) {
    if (failed) {
      replace->drop();
    } else {
      QString why;
      // The old table is replaced only after the last row went through. A failed swap counts as a
      // failed import, so no summary claims success.
      if (!replace->commit(&why)) {
        failed = true;
        xMessage(QStringLiteral("새 자료로 바꾸지 못하였습니다.\r기존 자료는 그대로 있습니다.\r\r") + why);
      }
    }
  }
  if (failed) return false;
  QString summary = xExcelImportSummary(dataRows, blank, existing, refused, replaced);
  if (!blankRows.isEmpty()) {
    QStringList named;
    // At most ten row numbers are named: with 14 such rows the text lists the first ten and adds
    // "외 4행".
    for (int row : blankRows.mid(0, 10)) named << QString::number(row);
    summary += QStringLiteral("\r\r공백이라서 제외된 행: ") + named.join(QStringLiteral(", "));
    if (blankRows.size() > 10) summary += QStringLiteral(" 외 %1행").arg(blankRows.size() - 10);
  }
  // Asked for after the swap, when the target table is already back in shared use with its new
  // rows.
  const QString note = SummaryNote ? SummaryNote() : QString();
  if (!note.isEmpty()) summary += QStringLiteral("\r\r") + note;
  if (!cutNotes.isEmpty())
    summary += QStringLiteral("\r\r") +
               xNamedRowsNote(QStringLiteral("다음 값은 칸보다 길어 잘라서 저장하였습니다."), cutNotes);
  xMessage(summary);
  return true;
}

#include "moc_uExcel2DBF.cpp"
