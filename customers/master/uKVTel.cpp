/*
 * Lists the logged calls of one customer or company in a grid and passes that grid to the Excel
 * export. Showing the dialog starts the work: showEvent clears the model, then LoadCalls fetches
 * both logs as one list and turns it into rows. The caller has to set CustomerKind and CustomerNo
 * before the show, because the load depends on both and the export path on the number. Every close
 * handled here goes through done, which stores the window position.
 */
#include "master/uKVTel.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "customers/GuestHandOffs.h"
#include "tables/xScope.h"
#include "excel/uDBF2Excel.h"
#include "settings/xSettings.h"
#include "shell/xHandOff.h"
#include "text/xCodePage.h"
#include "tables/uLibKV.h"
#include "text/xText.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xMessage.h"
#include "widgets/xRowsApart.h"

namespace {

const QString kKvTelKey = QStringLiteral("KVTel");

// Appends the calls of one log (opened by `opener`) to `out` up to `limit`.
void readLog(const QString& root, const char* file, xFixedOpenerFn opener, const QString& number, const QString& kind,
             int limit, QList<TKVTelCall>& out) {
  // `out` may already hold rows of the earlier log, so the limit spans both: with 2990 rows from
  // the first and a limit of 3000, the second adds at most 10. Once the limit is reached, the next
  // log is not even opened.
  if (out.size() >= limit || !QFileInfo::exists(xResolvePath(QString::fromLatin1(file), root))) return;
  xDataSet ds;
  opener(root, ds, false, false);
  xbase::Table& t = ds.table();
  // The number's rows through its key range, in date order within it; the
  // kind is a predicate, so no typed or stored text enters an expression.
  ds.setOrderByName(QStringLiteral("CIDSERI"));
  // Low and high bound are the same key, so `number` must arrive already padded to the stored
  // width.
  xSetScope(ds, number, number);
  const int modeField = t.fieldIndex("CIDMODE");
  // Converted once to CP949, because the filter compares it with the raw bytes of the record.
  const std::string mode = xToCP949(kind).toStdString();
  t.setFilter([modeField, mode](const xbase::RecordView& v) {
    // The raw field keeps its trailing blanks; without the trim, a "P" in a wider field would not
    // equal "P".
    std::string_view m = v.raw(static_cast<size_t>(modeField));
    while (!m.empty() && m.back() == ' ') m.remove_suffix(1);
    return m == mode;
  });
  for (t.goTop(); !t.eof() && out.size() < limit; t.skip(1)) {
    TKVTelCall c;
    c.when = ds.fieldText("CIDDATE") + QLatin1Char(' ') + ds.fieldText("CIDTIME");
    c.tel = ds.fieldText("CIDTELE");
    c.line = ds.fieldText("CIDLINE");
    c.name = ds.fieldText("CIDNAME");
    c.address = ds.fieldText("CIDADDR");
    c.missed = ds.fieldText("CIDBUFF").trimmed() == QStringLiteral("B");
    out << c;
  }
  ds.close();
}

}  // namespace

QList<TKVTelCall> xLoadCustomerCalls(const QString& dataRoot, const QString& customerNo, const QString& kind,
                                     int limit) {
  QList<TKVTelCall> out;
  const QString number = xPadLeft(customerNo.trimmed(), 10);
  // A blank number would otherwise be padded to ten blanks and searched as if it were a real key.
  if (customerNo.trimmed().isEmpty()) return out;
  readLog(dataRoot, "KVCID.DBF", &OpenKVCID, number, kind, limit, out);
  readLog(dataRoot, "KVCIDT.DBF", &OpenKVCIDT, number, kind, limit, out);
  return out;
}

QString xCallHistoryExportPath(const QString& customerNo) {
  return xProgramFolder() + QStringLiteral("DOC/TOLVEN-수신내역-") + customerNo.trimmed() + QStringLiteral(".XLS");
}

TFormKVTel::TFormKVTel(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormKVTel"));
  setWindowTitle(QStringLiteral(" 수신내역"));
  setFont(xFormFont(12));
  auto* top = new QVBoxLayout(this);
  Grid = new QTableView(this);
  Grid->setObjectName(QStringLiteral("Grid"));
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grid->setSelectionMode(QAbstractItemView::SingleSelection);
  xRowsApart(Grid, 19);
  Grid->verticalHeader()->hide();
  Grid->setAlternatingRowColors(true);
  Model = new QStandardItemModel(0, 6, this);
  Model->setHorizontalHeaderLabels({QStringLiteral("순번"), QStringLiteral("수신일시"), QStringLiteral("전화번호"),
                                    QStringLiteral("회선구분"), QStringLiteral("고객명"), QStringLiteral("고객주소")});
  Grid->setModel(Model);
  top->addWidget(Grid, 1);
  auto* row = new QHBoxLayout;
  BitBtnExcel = xDialogButton(this, QStringLiteral(" 엑셀로 저장[F5]"), QString(), "BitBtnExcel");
  BitBtnClose = xDialogButton(this, QStringLiteral("    닫기[Esc]     "), QString(), "BitBtnClose");
  row->addStretch(1);
  row->addWidget(BitBtnExcel);
  row->addWidget(BitBtnClose);
  top->addLayout(row);
  connect(BitBtnExcel, &QPushButton::clicked, this, [this] { ExportToExcel(); });
  connect(BitBtnClose, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
  resize(860, 520);
}

// Dropping the rows this way keeps the header labels, which clear() would remove.
void TFormKVTel::SetupGrid() { Model->setRowCount(0); }

void TFormKVTel::LoadCalls() {
  xWaitCursor wait;
  QList<TKVTelCall> calls;
  try {
    // If either log throws, `calls` stays empty, so rows already read from the first log are not
    // shown either.
    calls = xLoadCustomerCalls(xServerPath(), CustomerNo, CustomerKind);
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  Model->setRowCount(calls.size());
  for (int n = 0; n < calls.size(); ++n) {
    const TKVTelCall& c = calls[n];
    const QString cells[6] = {xIntPadLeft(n + 1, 4), c.when, c.tel, c.line, c.name, c.address};
    for (int col = 0; col < 6; ++col) {
      auto* item = new QStandardItem(cells[col]);
      // Column 2 is the telephone number; the order of `cells` has to match the header labels set
      // in the constructor.
      if (col == 2 && c.missed) item->setBackground(QColor(Qt::yellow));
      Model->setItem(n, col, item);
    }
  }
  Grid->resizeColumnsToContents();
  for (int col = 0; col < 6; ++col) Grid->setColumnWidth(col, Grid->columnWidth(col) + 4);
  if (!calls.isEmpty()) {
    // The last row is the newest call listed. An empty list has no such row, hence the check.
    Grid->setCurrentIndex(Model->index(calls.size() - 1, 1));
    Grid->setFocus();
  }
}

void TFormKVTel::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous show events come from the window system, such as after a minimise, and must not
  // reload the list.
  if (e->spontaneous()) return;
  xApplyFormColor(this);
  SetupGrid();
  LoadCalls();
  xReadPosition(this, kKvTelKey, 100, 280);
}

QString TFormKVTel::ExportToExcel() {
  const QString path = xCallHistoryExportPath(CustomerNo);
  QDir().mkpath(QFileInfo(path).absolutePath());
  TFormDBF2Excel f(this);
  f.SourceKind = QStringLiteral("ADV");
  f.ExportName = QStringLiteral("KVTEL");
  // The export works on the rows already loaded; the logs are not read again.
  f.SourceGrid = Model;
  f.OutputFile = path;
  f.exec();
  return f.SavedFile;
}

void TFormKVTel::done(int r) {
  if (!m_closed) {
    m_closed = true;
    // Stored before QDialog::done hides the window, and only on the first call.
    xWritePosition(this, kKvTelKey, y(), x());
  }
  QDialog::done(r);
}

void TFormKVTel::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F5) {
    xPressIfEnabled(BitBtnExcel);
    return;
  }
  if (e->key() == Qt::Key_Escape) {
    // QDialog's own Esc handling would reject; this gives the same result as the close button.
    done(QDialog::Accepted);
    return;
  }
  QDialog::keyPressEvent(e);
}

#include "moc_uKVTel.cpp"
