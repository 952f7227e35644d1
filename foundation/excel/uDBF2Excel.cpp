/*
 * Turns a database table, a grid or a print spool file into rows of text and saves them as an .XLS
 * workbook. Prepare collects the titles, ChooseColumns maps chosen titles to column numbers,
 * DataRows counts and caps the rows, and Convert builds the sheet with the titles as row 0. The
 * dialog prepares itself and restores the stored choice when first shown, so its source fields
 * must be set before that. Saving fills the grid model from Convert and then writes the model's
 * rows to the file. The handlers registered at the end open the dialog for the rest of the
 * program.
 */
#include "excel/uDBF2Excel.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

#include "print/xDBReport.h"
#include "print/xPrtOn.h"
#include "text/xClock.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "tables/uKVEvent.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "widgets/xDialogOwner.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xMessage.h"
#include "widgets/xProgress.h"
#include "widgets/xHelpButton.h"
#include "widgets/xRowsApart.h"

namespace {

const QString kIniName = QStringLiteral("DBF2XLS.INI");
const QString kPositionKey = QStringLiteral("DBF2Excel");
constexpr int kPositionTop = 100;
constexpr int kPositionLeft = 32;

// Keys count from one with two digits: 0 gives F01 and 9 gives F10.
QString choiceKey(int i) { return QStringLiteral("F%1").arg(i + 1, 2, 10, QLatin1Char('0')); }

// The static inside the function is built on first use, so a setter may run at any point of
// program start.
std::function<void(const QString&, const QString&)>& helpOpener() {
  static std::function<void(const QString&, const QString&)> f;
  return f;
}

std::function<bool(const QString&)>& fileOpener() {
  static std::function<bool(const QString&)> f;
  return f;
}

// An opener that has been set replaces the desktop call entirely; its false is returned and
// nothing else is tried.
bool openFile(const QString& path) {
  if (fileOpener()) return fileOpener()(path);
  return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// A field's value as the export shows it: the stored bytes as text, trimmed
// (bytes up to the blank are never part of a two-byte character, so the
// bytes can be trimmed before they are decoded).
QString fieldValue(std::string_view raw) {
  // The field is narrowed to the range from a up to but not including b; a field of blanks ends
  // with a == b and gives an empty text. The uchar casts matter: as signed chars the Korean bytes
  // from 0x80 up would be negative, compare below 0x20 and be trimmed away.
  size_t a = 0, b = raw.size();
  while (a < b && uchar(raw[a]) <= 0x20) ++a;
  while (b > a && uchar(raw[b - 1]) <= 0x20) --b;
  raw = raw.substr(a, b - a);
  // Pure ASCII reads the same in CP949, so such fields skip the decoder.
  bool ascii = true;
  for (const char c : raw) ascii = ascii && uchar(c) < 0x80;
  if (ascii) return QString::fromLatin1(raw.data(), qsizetype(raw.size()));
  return xFromCP949(QByteArray(raw.data(), qsizetype(raw.size())));
}

// Walks the visible records of the table in its order and filter without
// moving its current record; `visit` returns false to stop.
template <typename Visit>
void walkVisible(xbase::Table& t, Visit&& visit) {
  // Without an order nothing is visited, so the table counts as empty.
  xbase::RecordOrder* order = t.order();
  if (!order) return;
  std::string rec;
  // Record number 0 ends the walk. A record that cannot be read is passed over and does not stop
  // it.
  for (uint32_t r = order->first(); r != 0; r = order->next(r)) {
    if (!t.readRecord(r, rec)) continue;
    // The view is built on rec's buffer, which the next read fills again, so visit has to take
    // what it needs before it returns.
    const xbase::RecordView view{&t.fields(), rec.data(), r};
    if (!t.isVisible(view)) continue;
    if (!visit(view)) return;
  }
}

}  // namespace

// Letters work like base 26 without a zero, hence the c - 1 in both places. Column 27 starts with
// c = 28: 27 % 26 = 1 gives B, then c = 27 / 26 = 1 gives A in front, so AB. Column 25 is Z and 26
// is AA.
QString xExcelColumnName(int column) {
  QString name;
  for (int c = column + 1; c > 0; c = (c - 1) / 26) name.prepend(QChar('A' + (c - 1) % 26));
  return name;
}

// Cuts the row at each "||" until maxCells cells are found; what follows them is ignored. Two
// separators in a row give an empty cell, while one at the very end adds none: "ab||||cd||"
// becomes "ab", "", "cd". Cells are not trimmed here, the callers do that.
QStringList xSplitSpoolRow(const QString& row, int maxCells) {
  QStringList cells;
  int at = 0;
  while (cells.size() < maxCells && row.size() - at >= 2) {
    const int bar = int(row.indexOf(QLatin1String("||"), at));
    if (bar < 0) {
      cells << row.mid(at);
      break;
    }
    cells << row.mid(at, bar - at);
    at = bar + 2;
  }
  return cells;
}

// ---- the result grid ---------------------------------------------------------

void TxExcelGridModel::setRows(TxXlsRows rows) {
  beginResetModel();
  m_rows = std::move(rows);
  m_columns = 0;
  for (const QStringList& r : m_rows) m_columns = std::max(m_columns, int(r.size()));
  endResetModel();
}

int TxExcelGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int TxExcelGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_columns; }

QVariant TxExcelGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
  const QStringList& r = m_rows[index.row()];
  return index.column() < r.size() ? r[index.column()] : QString();
}

// A short row is filled up with empty cells before the value is stored. The column count stays as
// it is, because a valid index already lies within it.
bool TxExcelGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole) return false;
  QStringList& r = m_rows[index.row()];
  while (r.size() <= index.column()) r << QString();
  r[index.column()] = value.toString();
  emit dataChanged(index, index);
  return true;
}

Qt::ItemFlags TxExcelGridModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable : Qt::NoItemFlags;
}

// Letters across and numbers from 1 down, as in a spreadsheet; the title row of a converted sheet
// is therefore row 1.
QVariant TxExcelGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  return orientation == Qt::Horizontal ? QVariant(xExcelColumnName(section)) : QVariant(section + 1);
}

// ---- the export without a window ------------------------------------------------

bool TxDBF2Excel::Prepare() {
  SourceTitles.clear();
  CountText.clear();
  PrepareMessage.clear();
  ColumnCount = 0;
  CanSave = false;
  if (SourceKind == QLatin1String("DBF")) {
    for (const TxExcelField& f : FieldList) {
      // The first entry without a field name ends the list. Stopping here instead of skipping it
      // keeps SourceTitles[i] and FieldList[i] in step, which Convert relies on.
      if (xTrim(f.field).isEmpty() || SourceTitles.size() >= kExcelMaxFields) break;
      SourceTitles << xTrim(f.title);
    }
    // Called for SourceRowCount, which the count text needs; the capped result is not used.
    DataRows();
    CountText = QStringLiteral("해당자료가 %1개 존재합니다").arg(SourceRowCount);
  } else if (SourceKind == QLatin1String("ADV")) {
    const int cols = SourceGrid ? SourceGrid->columnCount() : 0;
    for (int c = 0; c < cols; ++c) SourceTitles << xTrim(SourceGrid->headerData(c, Qt::Horizontal).toString());
    CountText = QStringLiteral("해당자료가 %1개 존재합니다").arg(SourceGrid ? SourceGrid->rowCount() : 0);
  } else if (SourceKind == QLatin1String("SDF")) {
    m_spool.clear();
    for (const TxSpoolRecord& r : xReadSpool(SourceFile)) m_spool << r.joined();
    // Set before the check for an empty spool, so that DataRows and Convert do not read the file
    // again even when it holds nothing.
    m_spoolRead = true;
    if (m_spool.isEmpty()) {
      PrepareMessage = QStringLiteral("엑셀로 전환할 자료가 존재하지 않아서 더 이상의 진행이 불가능합니다.");
      return false;
    }
    // Record 0 of the spool holds the titles; the data starts at record 1.
    for (const QString& cell : spoolCells(0)) SourceTitles << xTrim(cell);
    if (SourceTitles.isEmpty()) {
      PrepareMessage = QStringLiteral("셀이 존재하지 않아서 엑셀로의 전환이 불가능합니다.");
      return false;
    }
  } else {
    return false;
  }
  ColumnCount = int(SourceTitles.size());
  CanSave = true;
  return true;
}

// The part of the export name before its first dot names the section: LIST.A.B gives LIST, and a
// name without a dot is used whole.
QString TxDBF2Excel::Section() const {
  const int dot = int(ExportName.indexOf(QLatin1Char('.')));
  return dot >= 0 ? ExportName.left(dot) : ExportName;
}

// Returns exactly kExcelChoices entries, which showEvent relies on when it indexes them. A key
// that was not found gives "_", to tell it from one stored empty because its list was left
// unchosen.
QStringList TxDBF2Excel::ReadChoice() const {
  const xIniFile ini(xLogFile(kIniName));
  QStringList out;
  for (int i = 0; i < kExcelChoices; ++i) {
    bool found = false;
    const QString v = ini.value(Section(), choiceKey(i), &found);
    out << (found ? xTrim(v) : QStringLiteral("_"));
  }
  return out;
}

// Sets the whole range of keys, with empty text where choice is shorter, so no older choice stays
// behind. The result is that of the save.
bool TxDBF2Excel::WriteChoice(const QStringList& choice) const {
  xEnsureLogFolder();
  xIniFile ini(xLogFile(kIniName));
  for (int i = 0; i < kExcelChoices; ++i) {
    const QString v = i < choice.size() ? choice[i] : QString();
    // A title CP949 cannot hold cannot be stored; the list stays unchosen.
    if (!ini.setValue(Section(), choiceKey(i), v)) ini.setValue(Section(), choiceKey(i), QString());
  }
  return ini.save();
}

// The order of the choices becomes the order of the sheet's columns, and a title chosen twice
// gives its column twice. With titles A, B, C the choice C, "", A gives 2, 0. Titles the source
// does not have are dropped, and if nothing is left all columns are taken. Where two columns share
// a title, the first one is found.
QVector<int> TxDBF2Excel::ChooseColumns(const QStringList& choice) const {
  QVector<int> out;
  for (const QString& c : choice) {
    const QString t = xTrim(c);
    if (t.isEmpty() || t == QLatin1String("_")) continue;
    const int at = int(SourceTitles.indexOf(t));
    if (at >= 0) out << at;
  }
  if (out.isEmpty())
    for (int i = 0; i < ColumnCount; ++i) out << i;
  return out;
}

QString TxDBF2Excel::CapMessage() {
  return QStringLiteral(
      "엑셀로 저장가능한 자료갯수는 65,530개 입니다.\r\n나머지 자료는 엑셀로 저장되지 않으니 주의 바랍니다.");
}

// SourceRowCount keeps the full number for display, while the return value is cut to
// kExcelMaxDataRows for Convert. The table walk therefore runs to its end even past the limit. The
// optional flag tells the caller that rows will be left out.
int TxDBF2Excel::DataRows(bool* capped) {
  int n = 0;
  if (SourceKind == QLatin1String("DBF")) {
    if (SourceTable && SourceTable->isOpen())
      walkVisible(*SourceTable, [&n](const xbase::RecordView&) {
        ++n;
        return true;
      });
  } else if (SourceKind == QLatin1String("ADV")) {
    n = SourceGrid ? SourceGrid->rowCount() : 0;
  } else if (SourceKind == QLatin1String("SDF")) {
    // Prepare calls back into DataRows only for a DBF source, so this cannot recurse.
    if (!m_spoolRead) Prepare();
    // The title record does not count, and max keeps an empty spool at 0 instead of -1.
    n = std::max(0, int(m_spool.size()) - 1);
  }
  SourceRowCount = n;
  if (capped) *capped = n > kExcelMaxDataRows;
  return std::min(n, kExcelMaxDataRows);
}

QStringList TxDBF2Excel::spoolCells(int record) const {
  // Split as characters, so a trail byte equal to "|" never splits a cell.
  return xSplitSpoolRow(xFromCP949(m_spool[record]));
}

// The columns are positions in SourceTitles, as ChooseColumns returns them. Before each data row
// step gets its number, counted from 1; when it returns false the conversion stops, returns false
// and leaves the rows finished so far in out. A missing table or grid still gives the title row
// and true.
bool TxDBF2Excel::Convert(const QVector<int>& columns, int rows, TxXlsRows& out, const std::function<bool(int)>& step) {
  out.clear();
  QStringList titles;
  for (int c : columns) titles << (c < SourceTitles.size() ? SourceTitles[c] : QString());
  out.reserve(rows + 1);
  out << titles;
  const int width = int(columns.size());

  if (SourceKind == QLatin1String("DBF")) {
    if (!SourceTable || !SourceTable->isOpen()) return true;
    xbase::Table& t = *SourceTable;
    // Field numbers are looked up once here and not for each record. A field the table lacks keeps
    // a negative number and gives empty cells, so the other columns stay in place.
    std::vector<int> field;
    bool memo = false;
    for (int c : columns) {
      const int f = c < FieldList.size() ? t.fieldIndex(xTrim(FieldList[c].field).toStdString()) : -1;
      field.push_back(f);
      if (f >= 0 && t.fields()[size_t(f)].type == 'M') memo = true;
    }
    // Remembered before the walk, because reading memos moves the table's current record and the
    // owner of the table expects it back.
    const uint32_t current = t.recNo();
    bool moved = false, cancelled = false;
    int i = 0;
    walkVisible(t, [&](const xbase::RecordView& view) {
      // Checked before counting, so step never gets a number above rows, the maximum of the
      // progress display.
      if (i >= rows) return false;
      ++i;
      if (step && !step(i)) {
        cancelled = true;
        return false;
      }
      QStringList row;
      row.reserve(width);
      for (int f : field) {
        if (f < 0) {
          row << QString();
        } else if (t.fields()[size_t(f)].type == 'M') {
          // Memo texts are read through the current record.
          t.goTo(view.recno);
          moved = true;
          const std::string m = t.memo(f);
          row << xTrim(xFromCP949(QByteArray(m.data(), qsizetype(m.size()))));
        } else {
          row << fieldValue(view.raw(size_t(f)));
        }
      }
      out << row;
      return true;
    });
    (void)memo;
    // Without a memo column the current record was not touched and needs no second positioning.
    if (moved) t.goTo(current);
    return !cancelled;
  }

  if (SourceKind == QLatin1String("ADV")) {
    const int have = SourceGrid ? SourceGrid->rowCount() : 0;
    // The grid is counted again, so a row count taken earlier cannot lead past its end.
    for (int r = 0; r < std::min(rows, have); ++r) {
      if (step && !step(r + 1)) return false;
      QStringList row;
      row.reserve(width);
      for (int c : columns) row << xTrim(SourceGrid->data(SourceGrid->index(r, c)).toString());
      out << row;
    }
    return true;
  }

  if (SourceKind == QLatin1String("SDF")) {
    if (!m_spoolRead) Prepare();
    const int have = std::max(0, int(m_spool.size()) - 1);
    // Starts at 1 to leave out the title record; rows counts data rows only.
    for (int j = 1; j <= std::min(rows, have); ++j) {
      if (step && !step(j)) return false;
      QStringList cells = spoolCells(j);
      QStringList row;
      row.reserve(width);
      for (int c : columns) {
        // A record may have fewer cells than the title row; the missing ones become empty.
        QString v = c < cells.size() ? cells[c] : QString();
        // A time such as 12:30 keeps its text in the sheet.
        if (v.size() == 5 && v[2] == QLatin1Char(':')) v = QLatin1Char('"') + v + QLatin1Char('"');
        row << xTrim(v);
      }
      out << row;
    }
    return true;
  }
  // An unknown kind gives a sheet with the title row alone.
  return true;
}

// For a table the middle part is its file name without the last extension; the other sources use
// their kind, such as SDF. Today's date follows, with a two-digit year first.
QString TxDBF2Excel::ProposedName() const {
  QString what;
  if (SourceKind == QLatin1String("DBF"))
    what = SourceTable ? QFileInfo(QString::fromStdString(SourceTable->path())).completeBaseName() : QString();
  else
    what = SourceKind;
  return QStringLiteral("TOLVEN-") + what + xToday().toString(QStringLiteral("-yy-MM-dd")) + QStringLiteral(".XLS");
}

void xSetExcelHelpOpener(std::function<void(const QString&, const QString&)> open) { helpOpener() = std::move(open); }

void xSetExcelFileOpener(std::function<bool(const QString&)> open) { fileOpener() = std::move(open); }

// Does nothing until an opener has been set.
void xOpenExcelHelp(const QString& name) {
  if (helpOpener()) helpOpener()(name, QStringLiteral("u"));
}

// ---- the dialog -------------------------------------------------------------------

TFormDBF2Excel::TFormDBF2Excel(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormDBF2Excel"));
  setWindowTitle(QStringLiteral(" 엑셀(Excel)로 저장하기"));
  setFont(xFormFont(12));

  GroupBoxCells = new QGroupBox(QStringLiteral(" 셀( Cell ) 선택작업 "), this);
  auto* cells = new QGridLayout(GroupBoxCells);
  cells->setHorizontalSpacing(4);
  cells->setVerticalSpacing(2);
  constexpr int perLine = 10;
  for (int i = 0; i < kExcelChoices; ++i) {
    auto* label = new QLabel(xExcelColumnName(i), GroupBoxCells);
    label->setAlignment(Qt::AlignCenter);
    ComboBoxF[i] = new QComboBox(GroupBoxCells);
    ComboBoxF[i]->setObjectName(QStringLiteral("ComboBoxF%1").arg(i + 1, 2, 10, QLatin1Char('0')));
    // The width follows this minimum and not the longest title, which would otherwise stretch the
    // dialog.
    ComboBoxF[i]->setMinimumContentsLength(6);
    ComboBoxF[i]->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    const int line = i / perLine, col = i % perLine;
    cells->addWidget(label, line * 2, col);
    cells->addWidget(ComboBoxF[i], line * 2 + 1, col);
  }

  LabelCount = new QLabel(this);
  LabelCount->setObjectName(QStringLiteral("LabelCount"));
  Grid = new QTableView(this);
  Grid->setObjectName(QStringLiteral("Grid"));
  GridModel = new TxExcelGridModel(this);
  Grid->setModel(GridModel);
  // Fitting the columns measures only 200 rows; measuring a sheet of tens of thousands would take
  // long.
  Grid->horizontalHeader()->setResizeContentsPrecision(200);
  xRowsApart(Grid, 20);

  ButtonHelp = new QPushButton(QStringLiteral("    도움말[F1]"), this);
  ButtonSave = new QPushButton(QStringLiteral("   엑셀(XLS)로 저장하기[F6] "), this);
  ButtonClose = new QPushButton(QStringLiteral("   작업완료[Esc]"), this);
  // In a QDialog an auto-default button is pressed by Enter, which would start a save or close the
  // window from a list or the grid.
  for (QPushButton* b : {ButtonHelp, ButtonSave, ButtonClose}) b->setAutoDefault(false);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(LabelCount, 1);
  buttons->addWidget(ButtonHelp);
  buttons->addWidget(ButtonSave);
  buttons->addWidget(ButtonClose);
  auto* top = new QVBoxLayout(this);
  top->addWidget(GroupBoxCells);
  top->addWidget(Grid, 1);
  top->addLayout(buttons);
  resize(980, 640);

  xHelpButton(ButtonHelp, [] { xOpenExcelHelp(QStringLiteral("u_cow134")); });
  connect(ButtonSave, &QPushButton::clicked, this, [this] { Save(); });
  connect(ButtonClose, &QPushButton::clicked, this, [this] { close(); });
}

QStringList TFormDBF2Excel::Choice() const {
  QStringList out;
  for (QComboBox* c : ComboBoxF) out << c->currentText();
  return out;
}

// The work is done here and not in the constructor, because the source fields are set only after
// construction. A show event can come again, and m_shown keeps a later one from resetting the
// lists.
void TFormDBF2Excel::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (m_shown) return;
  m_shown = true;
  xApplyFormColor(this);
  const bool ok = Prepare();
  LabelCount->setText(CountText);
  const QStringList stored = ReadChoice();
  for (int i = 0; i < kExcelChoices; ++i) {
    QComboBox* c = ComboBoxF[i];
    c->clear();
    // Index 0 is the blank entry and means that the list is unchosen.
    c->addItem(QString());
    c->addItems(SourceTitles);
    // A stored title the source no longer has gives -1 and an empty one finds the blank entry;
    // both end at index 0.
    const int at = stored[i] == QLatin1String("_") ? -1 : c->findText(stored[i]);
    c->setCurrentIndex(at > 0 ? at : 0);
  }
  xReadPosition(this, kPositionKey, kPositionTop, kPositionLeft);
  ButtonSave->setEnabled(ok);
  if (!ok && !PrepareMessage.isEmpty()) xMessage(PrepareMessage);
}

void TFormDBF2Excel::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_F1:
      ButtonHelp->click();
      return;
    case Qt::Key_F6:
      // The key does not pass through the button, so its enabled state has to be checked here.
      if (ButtonSave->isEnabled()) Save();
      return;
    case Qt::Key_Escape:
      close();
      return;
    default:
      QDialog::keyPressEvent(e);
  }
}

// Closing a visible dialog ends up here too, by way of reject. The choice is stored only once, and
// only if the dialog was shown: before that the lists are empty and would overwrite the stored
// choice with blanks.
void TFormDBF2Excel::done(int r) {
  if (!m_closed && m_shown) {
    m_closed = true;
    WriteChoice(Choice());
    xWritePosition(this, kPositionKey, kPositionTop, kPositionLeft);
  }
  QDialog::done(r);
}

// A preset OutputFile is used without asking. Otherwise the user picks a name, and an empty result
// means that the dialog was cancelled.
QString TFormDBF2Excel::askOutputPath() {
  if (!xTrim(OutputFile).isEmpty()) {
    const QString path = xTrim(OutputFile);
    QDir().mkpath(QFileInfo(path).absolutePath());
    return path;
  }
  // DOC is appended directly, so the program folder has to end with a separator.
  const QString doc = xProgramFolder() + QStringLiteral("DOC");
  QDir().mkpath(doc);
  QFileDialog dialog(this, windowTitle(), doc, QStringLiteral("Excel Files (*.XLS)"));
  dialog.setObjectName(QStringLiteral("SaveDialog"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("XLS"));
  // The overwrite question is ours, asked below.
  dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
  dialog.selectFile(ProposedName());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().first();
}

void TFormDBF2Excel::Save() {
  // Stays empty unless the write succeeds, so a cancelled or failed save does not leave the name
  // of an earlier file.
  SavedFile.clear();
  const QVector<int> columns = ChooseColumns(Choice());
  bool capped = false;
  const int rows = DataRows(&capped);
  if (SourceKind == QLatin1String("SDF"))
    LabelCount->setText(QStringLiteral("해당자료가 %1개 존재합니다").arg(SourceRowCount));
  if (capped) xMessage(CapMessage());

  TxXlsRows sheet;
  bool complete = false;
  {
    // The inner block destroys the progress window before any message is shown; the one around the
    // writer does the same.
    TFormProgressTerm progress(this);
    progress.SetTitle(QStringLiteral("셀(Cell)전환작업 진행중"));
    progress.SetMax(rows);
    progress.show();
    complete = Convert(columns, rows, sheet, [&progress](int i) {
      progress.SetPosition(i);
      return !progress.Cancelled;
    });
  }
  // After a cancel the grid shows the rows converted so far, but nothing is written.
  GridModel->setRows(sheet);
  Grid->resizeColumnsToContents();
  // Lets the filled grid be painted before the next dialog opens.
  QApplication::processEvents();
  if (!complete) {
    xMessage(QStringLiteral("엑셀 저장을 취소하였습니다."));
    return;
  }

  const QString path = askOutputPath();
  if (path.isEmpty()) return;
  // This also covers a preset OutputFile, which did not pass through the file dialog.
  if (QFileInfo::exists(path) && !xMessageYN(QStringLiteral("파일 %1 이미 존재합니다. 덮어쓰시겠습니까  ?").arg(path)))
    return;

  bool written = false;
  {
    TFormProgress progress(this);
    progress.SetTitle(QStringLiteral("엑셀파일로 저장중입니다."));
    // Counts the title row too, since the writer gets it as an ordinary row.
    progress.SetMax(int(GridModel->rows().size()));
    progress.show();
    TxXlsWriter writer;
    writer.OnProgress = [&progress](int done) { progress.SetPosition(done); };
    written = writer.Write(path, GridModel->rows());
  }
  if (!written) {
    QApplication::beep();
    xMessage(QStringLiteral("문제가 발생하여 자료를 저장할 수 없습니다."));
    return;
  }
  SavedFile = path;
  QApplication::beep();
  if (xMessageYN(QStringLiteral("작업을 정상적으로 완료하였습니다.\r\r") + path +
                 QStringLiteral(" 엑셀파일을 지금 열어보겠습니끼 ?")))
    openFile(path);
}

// ---- connections ---------------------------------------------------------------------

void xRegisterExcelExport() {
  xSetExcelExportHandler([](const QString& kind, const QString& name, const QString& file) {
    TFormDBF2Excel f(xDialogOwner());
    f.SourceKind = kind;
    f.ExportName = name;
    f.SourceFile = file;
    f.exec();
  });
  xSetKVEventExportHandler([](xDataSet& events) {
    TFormDBF2Excel f(xDialogOwner());
    f.SourceKind = QStringLiteral("DBF");
    f.ExportName = QStringLiteral("KVEVENT");
    // Only the address is kept; the table outlives the dialog because the handler waits in exec.
    f.SourceTable = &events.table();
    // The order here is the column order when nothing is chosen. Stored choices are matched by
    // title, so changing a title makes a choice of that column lapse.
    f.FieldList = {{QStringLiteral("KVEVENT01"), QStringLiteral("작업일자")},
                   {QStringLiteral("KVEVENT02"), QStringLiteral("시간")},
                   {QStringLiteral("KVEVENT03"), QStringLiteral("구분")},
                   {QStringLiteral("KVEVENT04"), QStringLiteral("작업")},
                   {QStringLiteral("KVEVENT05"), QStringLiteral("변경전번호")},
                   {QStringLiteral("KVEVENT06"), QStringLiteral("변경후번호")},
                   {QStringLiteral("KVEVENT07"), QStringLiteral("작업자ID")}};
    f.exec();
  });
}

#include "moc_uDBF2Excel.cpp"
