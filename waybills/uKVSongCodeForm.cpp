/*
 * Shows one destination-code table in a grid, with text search, record navigation and Excel export
 * and import; the kind given at construction picks the table. The constructor builds the widgets,
 * the first show opens the table, and done() saves the layout and position and closes it.
 * Navigation, search and import move the record pointer of the shared data set, then have the grid
 * model sync to it and the counter redrawn. These actions and the export first test that the table
 * is active, which it is not before the first show, after a failed open or after done().
 */
#include "uKVSongCodeForm.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "platform/xbase/Expression.h"
#include "WaybillUi.h"
#include "excel/uDBF2Excel.h"
#include "settings/xSettings.h"
#include "tables/xNavigator.h"
#include "tables/xTableModel.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "widgets/uFontChange.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"
#include "widgets/xRowsApart.h"

namespace {

QString notFoundMessage() { return QStringLiteral("해당 자료를 찾을수가 없습니다.\r확인후 다시 작업바랍니다."); }

}  // namespace

TxKVSongCodeForm::TxKVSongCodeForm(TKVSongKind kind, QWidget* parent) : QDialog(parent), m_kind(kind) {
  const TKVSongTableDef& def = xKVSongTable(m_kind);
  // Characters 6 and 7 of the table name tell the kinds apart: KVSONGCJ.DBF gives the object name
  // FormKVSongCJ. A table name of another pattern would give a wrong suffix.
  setObjectName(QStringLiteral("FormKVSong") + def.table.mid(6, 2));
  setWindowTitle(def.caption);
  setFont(xFormFont(12));
  resize(900, 560);

  Grid = new QTableView(this);
  Grid->setObjectName(QStringLiteral("DBGrid1"));
  GridModel = new xTableModel(this);
  Grid->setModel(GridModel);
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grid->setSelectionMode(QAbstractItemView::SingleSelection);
  xRowsApart(Grid, 20);
  Grid->verticalHeader()->hide();
  Grid->setContextMenuPolicy(Qt::CustomContextMenu);
  GridModel->followView(Grid);
  PopupMenu = new QMenu(this);
  PopupMenu->addAction(QStringLiteral("&1. 폰트지정 - 화면에 보이는  목록의 글씨체와 크기를 변경합니다"), this,
                       [this] { ChangeFont(); });
  PopupMenu->addAction(QStringLiteral("&2. 셀순서 초기화 - 이 버튼을 누르고 다시 실행하면 설정한 셀순서가 무시됩니다"),
                       this, [this] { ResetLayout(); });
  // The grid is a scroll area, so the point arrives in viewport coordinates and has to be mapped
  // from the viewport, not from the grid itself.
  connect(Grid, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenu->exec(Grid->viewport()->mapToGlobal(p)); });

  LabelSearch = new QLabel(def.searchLabel, this);
  EditSearch = new TxEdit(this);
  EditSearch->setObjectName(QStringLiteral("EditSearch"));
  EditSearch->setKeyEnter(false);
  EditSearch->setMinimumWidth(220);
  ButtonNext = new QPushButton(QStringLiteral("▷"), this);
  ButtonNext->setFixedWidth(34);
  const char* navText[4] = {"|◀", "◀", "▶", "▶|"};
  auto* nav = new QHBoxLayout;
  for (int i = 0; i < 4; ++i) {
    Navigator[static_cast<size_t>(i)] = new QPushButton(QString::fromUtf8(navText[i]), this);
    Navigator[static_cast<size_t>(i)]->setFixedWidth(34);
    nav->addWidget(Navigator[static_cast<size_t>(i)]);
  }
  LabelCount = new QLabel(this);
  LabelCount->setObjectName(QStringLiteral("LabelCount"));
  LabelCount->setMinimumWidth(140);
  ButtonExport = new QPushButton(QStringLiteral("엑셀로 저장하기"), this);
  ButtonImport = new QPushButton(QStringLiteral("엑셀을 붙여넣기"), this);
  ButtonClose = new QPushButton(QStringLiteral("완료[Esc]"), this);
  // Push buttons in a QDialog are auto-default, so Enter in the search box could also press one of
  // them. Refusing focus keeps the keyboard in the grid or the search box after a click.
  for (QPushButton* b :
       {ButtonNext, ButtonExport, ButtonImport, ButtonClose, Navigator[0], Navigator[1], Navigator[2], Navigator[3]}) {
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
  }

  auto* top = new QHBoxLayout;
  top->addWidget(LabelSearch);
  top->addWidget(EditSearch);
  top->addWidget(ButtonNext);
  top->addStretch();
  auto* bottom = new QHBoxLayout;
  bottom->addLayout(nav);
  bottom->addWidget(LabelCount);
  bottom->addStretch();
  bottom->addWidget(ButtonExport);
  bottom->addWidget(ButtonImport);
  bottom->addWidget(ButtonClose);
  auto* box = new QVBoxLayout(this);
  box->addLayout(top);
  box->addWidget(Grid, 1);
  box->addLayout(bottom);

  const xNavStep steps[4] = {xNavStep::First, xNavStep::Prior, xNavStep::Next, xNavStep::Last};
  for (int i = 0; i < 4; ++i) {
    // Copied into the lambda by value, because the steps array is gone once the constructor
    // returns.
    const xNavStep step = steps[i];
    connect(Navigator[static_cast<size_t>(i)], &QPushButton::clicked, this, [this, step] {
      if (!m_table.active()) return;
      xNavigate(m_table.table(), step);
      GridModel->syncCurrent();
    });
  }
  connect(GridModel, &xTableModel::currentRowChanged, this, [this] { RefreshCount(); });
  connect(EditSearch, &QLineEdit::returnPressed, this, [this] { Search(true); });
  connect(ButtonNext, &QPushButton::clicked, this, [this] { Search(false); });
  connect(ButtonExport, &QPushButton::clicked, this, [this] { ExportExcel(); });
  connect(ButtonImport, &QPushButton::clicked, this, [this] { ImportExcel(); });
  connect(ButtonClose, &QPushButton::clicked, this, [this] { reject(); });
}

TxKVSongCodeForm::~TxKVSongCodeForm() {
  // The view lets go of the model before the table closes, so it cannot ask for rows of a closed
  // table. The model is a child of the dialog and is destroyed later than m_table.
  Grid->setModel(nullptr);
  m_table.close();
}

std::array<QString, 5> TxKVSongCodeForm::LookupCode(TKVSongKind kind, const QString& dataRoot, const QString& postcode,
                                                    const QString& address1) {
  // Needs no screen: the look-up opens and closes the table through a data set of its own.
  return xKVSongLookup(kind, dataRoot, postcode, address1);
}

void TxKVSongCodeForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A dialog gets a show event again whenever it is shown again, while the table, order and layout
  // are loaded once.
  if (m_shown) return;
  m_shown = true;
  const TKVSongTableDef& def = xKVSongTable(m_kind);
  xApplyFormColor(this);
  try {
    xOpenKVSongTable(m_kind, xServerPath(), m_table, def.fullCommit);
    m_table.setOrder(xStrToInt(xReadString(def.settingsKey, QStringLiteral("SORT"), QStringLiteral("1"))));
  } catch (const std::exception& err) {
    m_table.close();
    xEngineErrorMessage(err);
    // Queued, because a reject() inside the show event would come before exec() runs its event
    // loop. The table is closed by then, so done() skips saving a grid layout that was not loaded.
    QMetaObject::invokeMethod(
        this, [this] { reject(); }, Qt::QueuedConnection);
    return;
  }
  QList<xGridColumn> columns;
  for (const auto& c : def.grid) columns << xGridColumn{c.first, c.second, {}, 0};
  GridModel->setTable(&m_table.table(), columns);
  m_table.table().goBottom();
  GridModel->syncCurrent();
  RefreshCount();
  // Has to follow setTable(), which gives the grid the columns this layout applies to.
  xLoadGridLayout(def.settingsKey, Grid);
  xReadPosition(this, def.settingsKey, 90, 180);
}

// Accept, reject and the window's close button all end here; m_closed makes the saving and closing
// happen once.
void TxKVSongCodeForm::done(int r) {
  if (!m_closed) {
    m_closed = true;
    const TKVSongTableDef& def = xKVSongTable(m_kind);
    if (m_table.active()) {
      // The order matters: the layout is saved first, then the model drops its table pointer, and
      // last the table closes. Closing earlier would leave the model pointing at a closed table.
      xSaveGridLayout(def.settingsKey, Grid);
      GridModel->setTable(nullptr, GridModel->columns());
      m_table.close();
    }
    xWritePosition(this, def.settingsKey, y(), x());
  }
  QDialog::done(r);
}

void TxKVSongCodeForm::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F10) {
    EditSearch->selectAll();
    EditSearch->setFocus();
    return;
  }
  if (!xPressKeyButton(e, {{Qt::Key_F11, ButtonNext}, {Qt::Key_Escape, ButtonClose}})) QDialog::keyPressEvent(e);
}

void TxKVSongCodeForm::RefreshCount() {
  if (!m_table.active()) return;
  xbase::Table& t = m_table.table();
  const uint32_t count = t.recCount();
  // At end of file there is no current record, so 0 stands in: "7 / 120" on record 7, "0 / 120"
  // past the end.
  LabelCount->setText(QString::number(t.eof() ? 0 : t.recNo()) + QStringLiteral(" / ") + QString::number(count));
}

void TxKVSongCodeForm::setControlsEnabled(bool on) {
  for (QWidget* w :
       {static_cast<QWidget*>(Grid), static_cast<QWidget*>(EditSearch), static_cast<QWidget*>(ButtonNext),
        static_cast<QWidget*>(ButtonExport), static_cast<QWidget*>(ButtonImport), static_cast<QWidget*>(ButtonClose)})
    w->setEnabled(on);
}

// Walks the table in its current order and compares raw CP949 field bytes, so the records need no
// decoding. Text without a CP949 form, or a missing search field, skips the walk and counts as not
// found. The walk stops at the end of the table and does not wrap to the top.
bool TxKVSongCodeForm::Search(bool fromFirst) {
  if (!m_table.active()) return false;
  const QString text = xTrim(EditSearch->text());
  bool ok = false;
  const QByteArray needle = xToCP949(text, &ok);
  xbase::Table& t = m_table.table();
  const int field = t.fieldIndex(xKVSongTable(m_kind).searchField.toStdString());
  bool found = false;
  {
    xWaitCursor wait;
    setControlsEnabled(false);
    const uint32_t start = t.recNo();
    const bool startEof = t.eof();
    if (ok && field >= 0) {
      if (fromFirst) {
        t.goTop();
      } else if (!t.eof()) {
        // Steps over the current record, which would otherwise be found again at each press of ▷.
        t.skip(1);
      }
      const std::string_view n(needle.constData(), static_cast<size_t>(needle.size()));
      for (; !t.eof(); t.skip(1)) {
        if (xbase::containsText(t.rawField(field), n)) {
          found = true;
          break;
        }
      }
    }
    if (!found) {
      // At end of file the saved record number names no record to return to, so the last record is
      // taken instead.
      if (startEof)
        t.goBottom();
      else
        t.goTo(start);
    }
    setControlsEnabled(true);
  }
  GridModel->syncCurrent();
  RefreshCount();
  // Shown after the block, when the wait cursor is gone and the controls are enabled again.
  if (!found) xMessage(notFoundMessage());
  Grid->setFocus();
  return found;
}

void TxKVSongCodeForm::ExportExcel() {
  if (!m_table.active()) return;
  const TKVSongTableDef& def = xKVSongTable(m_kind);
  {
    TFormDBF2Excel f(this);
    f.SourceKind = QStringLiteral("DBF");
    // The dialog works on the screen's own open table, so that table must stay open until exec()
    // returns.
    f.SourceTable = &m_table.table();
    f.ExportName = def.settingsKey;
    f.FieldList = def.exportFields;
    f.exec();
  }
  RefreshCount();
}

void TxKVSongCodeForm::ImportExcel() {
  if (!m_table.active()) return;
  setControlsEnabled(false);
  {
    TKVSongImport import(m_kind, m_table);
    import.Execute(this);
  }
  // Tested again because the import works on this same data set by reference; the grid is reread
  // to show the rows written.
  if (m_table.active()) {
    GridModel->refresh();
    GridModel->syncCurrent();
  }
  setControlsEnabled(true);
  RefreshCount();
}

void TxKVSongCodeForm::ChangeFont() { xChangeGridFont(Grid); }

void TxKVSongCodeForm::ResetLayout() { xResetGridLayout(xKVSongTable(m_kind).settingsKey); }

#include "moc_uKVSongCodeForm.cpp"
