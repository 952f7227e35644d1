/*
 * Searches memo files for words and lists the hits in a grid from which the owner can be opened or
 * the list exported. UseCustomers or UseCompanies fills Spec, ScanMemoFiles hands it to a
 * TMemoScan, and the hits go into TMemoHitModel, which serves both the grid and the Excel rows.
 * The scan runs on the window's own thread and pumps events between steps, so keys and clicks
 * arrive while it works. m_busy keeps a second scan or a close from cutting in, and m_cancel
 * carries the wish to stop into the scan's callback.
 */
#include "uKVMemoScan.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextDocument>
#include <QVBoxLayout>

#include "customers/GuestHandOffs.h"
#include "excel/uExcel2DBF.h"
#include "excel/xXlsWriter.h"
#include "session/xRights.h"
#include "shell/xGuestJump.h"
#include "settings/xSettings.h"
#include "tables/uLibDQ.h"
#include "tables/uLibKV.h"
#include "text/xClock.h"
#include "text/xText.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xMessage.h"
#include "widgets/xRowsApart.h"

namespace {

// Both the reading and the writing of the window position use this key, so they must stay the
// same.
const QString kKey = QStringLiteral("KVMemoScan");

// Paints the memo column's rich text.
class TRichTextDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Only column 1 carries markup; the other columns keep the standard painting.
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (index.column() != 1) {
      QStyledItemDelegate::paint(p, option, index);
      return;
    }
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    // With the text cleared, the style draws just the background and the selection; otherwise the
    // raw markup would show beneath the document.
    o.text.clear();
    o.widget->style()->drawControl(QStyle::CE_ItemViewItem, &o, p, o.widget);
    QTextDocument doc;
    doc.setDefaultFont(o.font);
    doc.setHtml(index.data(Qt::DisplayRole).toString());
    // Wraps the memo at the column's width. Lines that then need more height than sizeRows gave
    // are cut off by the clip below.
    doc.setTextWidth(o.rect.width());
    p->save();
    // The document draws from its own origin, so the painter moves to the cell first; the clip
    // rectangle that follows is therefore in cell coordinates.
    p->translate(o.rect.topLeft());
    p->setClipRect(QRect(QPoint(0, 0), o.rect.size()));
    doc.drawContents(p);
    p->restore();
  }
};

}  // namespace

// ---- the model -----------------------------------------------------------------------

void TMemoHitModel::setHits(QList<TMemoHit> hits) {
  // The reset makes the view drop its current index, which is why ScanMemoFiles selects a row
  // again afterwards.
  beginResetModel();
  m_hits = std::move(hits);
  endResetModel();
}

// A valid parent means a cell, and cells have no children in this flat table.
int TMemoHitModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_hits.size()); }
int TMemoHitModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 7; }

// Gives an empty text for a row or column out of range. Name, telephone and address cells join two
// fields with a line break, even when the second is empty.
QString TMemoHitModel::plainText(int row, int column) const {
  if (row < 0 || row >= m_hits.size()) return QString();
  const TMemoHit& h = m_hits[row];
  switch (column) {
    case 0:
      // Counts from 1 and pads to six places, so row 0 gives "1" after five spaces; the export
      // trims them.
      return QString::asprintf("%6.0d", row + 1);
    case 1:
      return h.lines.join(QLatin1Char('\n'));
    case 2:
      return h.number;
    case 3:
      return h.name + QLatin1Char('\n') + h.info;
    case 4:
      return h.tel + QLatin1Char('\n') + h.mobile;
    case 5:
      return h.addr1 + QLatin1Char('\n') + h.addr2;
    case 6:
      return QString::number(h.recNo);
  }
  return QString();
}

// The memo column differs from plainText here: the grid gets markup built from the found lines and
// the red parts, while the export gets the bare lines.
QVariant TMemoHitModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::DisplayRole) {
    if (index.column() == 1) return xMemoRichText(m_hits[index.row()].lines, m_hits[index.row()].red);
    return plainText(index.row(), index.column());
  }
  if (role == Qt::TextAlignmentRole)
    return int((index.column() == 0 || index.column() == 6 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
  return {};
}

QVariant TMemoHitModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  static const char* const titles[7] = {" 순번",    "메모장",  "고객번호", "고객명\n고객정보", "전화번호\n휴대폰",
                                        "고객주소", "자료위치"};
  return QString::fromUtf8(titles[section]);
}

// ---- the window ----------------------------------------------------------------------

TFormKVMemoScan::TFormKVMemoScan(QWidget* owner) : QWidget(owner, Qt::Window | Qt::Tool | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("FormKVMemoScan"));
  setWindowTitle(QStringLiteral(" 메모장 검색"));
  setFont(xFormFont(12));
  auto* top = new QVBoxLayout(this);
  auto* line = new QHBoxLayout;
  auto* prompt = new QLabel(QStringLiteral("찾을 단어를 입력하세요(,로 구분) [F10]"), this);
  prompt->setToolTip(
      QStringLiteral("찾을 단어를 ,로 구분하여 연속입력하면 ...이면서...인 조건으로 검색합니다. ( 단축키 F10 ]"));
  EditSeek = new QLineEdit(this);
  EditSeek->setObjectName(QStringLiteral("EditSeek"));
  EditSeek->installEventFilter(this);
  ButtonSeek = xDialogButton(this, QStringLiteral(" ▷F5"), QString(), "ButtonSeek");
  ButtonInfo = xDialogButton(this, QStringLiteral(" 고객정보[F3]"),
                             QStringLiteral("현재위치의 상세고객정보를 보여줍니다"), "ButtonInfo");
  ButtonExcel = xDialogButton(this, QStringLiteral(" 엑셀로 저장[F7]"),
                              QStringLiteral("화면의 내용을 외부 엑셀파일로 저장합니다"), "ButtonExcel");
  ButtonClose = xDialogButton(this, QStringLiteral(" 닫기[Esc]  "), QStringLiteral("검색진행중에는 취소로 동작합니다"),
                              "ButtonClose");
  line->addWidget(prompt);
  line->addWidget(EditSeek, 1);
  for (QPushButton* b : {ButtonSeek, ButtonInfo, ButtonExcel, ButtonClose}) line->addWidget(b);
  top->addLayout(line);
  Progress = new QProgressBar(this);
  Progress->hide();
  top->addWidget(Progress);
  Model = new TMemoHitModel(this);
  Grid = new QTableView(this);
  Grid->setObjectName(QStringLiteral("GridMemo"));
  Grid->setModel(Model);
  Grid->setItemDelegate(new TRichTextDelegate(Grid));
  Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  xRowsApart(Grid, 40);
  Grid->horizontalHeader()->setMinimumHeight(40);
  const int widths[7] = {54, 473, 78, 166, 110, 222, 68};
  for (int c = 0; c < 7; ++c) Grid->setColumnWidth(c, widths[c]);
  Grid->installEventFilter(this);
  top->addWidget(Grid, 1);
  connect(ButtonSeek, &QPushButton::clicked, this, [this] { ScanMemoFiles(EditSeek->text()); });
  connect(ButtonInfo, &QPushButton::clicked, this, [this] { OpenOwner(); });
  connect(ButtonExcel, &QPushButton::clicked, this, [this] { saveExcel(); });
  // During a scan this button only raises the flag; the window stays open and the scan's callback
  // acts on it.
  connect(ButtonClose, &QPushButton::clicked, this, [this] {
    if (m_busy)
      m_cancel = true;
    else
      close();
  });
  connect(Grid, &QAbstractItemView::doubleClicked, this, [this] { OpenOwner(); });
  // The company fields apply until an opener chooses otherwise.
  UseCompanies();
  resize(1200, 640);
}

// Starts from a fresh spec so that no setting of the company search survives. The opener drops its
// last argument because OpenDQMTable is called without one. The prefix also steers OpenOwner,
// which jumps to the customer screen only for "DQM".
void TFormKVMemoScan::UseCustomers() {
  Spec = TMemoScanSpec();
  Spec.prefix = QStringLiteral("DQM");
  Spec.opener = [](const QString& f, xDataSet& ds, bool full, bool) { OpenDQMTable(f, ds, full); };
  Spec.nameField = QStringLiteral("KVM01");
  Spec.infoField = QStringLiteral("DQM11");
  Spec.telField = QStringLiteral("KVM34");
  Spec.mobileField = QStringLiteral("KVM12");
  Spec.addrField1 = QStringLiteral("KVM32");
  Spec.addrField2 = QStringLiteral("KVM33");
}

void TFormKVMemoScan::UseCompanies() {
  Spec = TMemoScanSpec();
  Spec.prefix = QStringLiteral("KVC");
  Spec.opener = [](const QString& f, xDataSet& ds, bool full, bool rebuild) { OpenKVC(f, ds, full, rebuild); };
  Spec.nameField = QStringLiteral("KVM01");
  Spec.infoField = QStringLiteral("KVC08");
  Spec.telField = QStringLiteral("KVM27");
  Spec.mobileField = QStringLiteral("KVM13");
  Spec.addrField1 = QStringLiteral("KVM22");
  Spec.addrField2 = QStringLiteral("KVM23");
}

void TFormKVMemoScan::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // A spontaneous show comes from the window system, for instance after minimizing; the typed
  // words and the position are then left alone.
  if (e->spontaneous()) return;
  xApplyFormColor(this);
  ButtonExcel->setEnabled(xCanPrt());
  m_busy = m_cancel = false;
  EditSeek->clear();
  EditSeek->setFocus();
  xReadPosition(this, kKey, 170, 10);
}

void TFormKVMemoScan::closeEvent(QCloseEvent* e) {
  // The scan is still on the call stack when this event arrives through processEvents, so the
  // close is refused and turned into a cancel. The user has to close again once the scan has
  // ended.
  if (m_busy) {
    m_cancel = true;
    e->ignore();
    return;
  }
  // The top coordinate goes before the left one.
  xWritePosition(this, kKey, y(), x());
  QWidget::closeEvent(e);
}

void TFormKVMemoScan::sizeRows() {
  // Each found line of a memo a line of the grid's font, two at least,
  // inside the rich text's margins.
  const QList<TMemoHit>& hits = Model->hits();
  const int line = Grid->fontMetrics().lineSpacing();
  for (int r = 0; r < hits.size(); ++r) {
    const int n = std::max(2, int(hits[r].lines.size()));
    Grid->setRowHeight(r, std::max(Grid->verticalHeader()->defaultSectionSize(), n * line + 8));
  }
}

void TFormKVMemoScan::ScanMemoFiles(const QString& text) {
  // The busy test matters because F5 or Enter can arrive from processEvents in the middle of a
  // scan.
  if (text.trimmed().isEmpty() || m_busy) return;
  xWaitCursor wait;
  m_busy = true;
  m_cancel = false;
  Grid->hide();
  Grid->setUpdatesEnabled(false);
  TMemoScan scan;
  scan.Spec = Spec;
  QList<TMemoHit> hits;
  try {
    // A maximum of 0 would turn the bar into an endless busy display, so an empty file list counts
    // as 1.
    Progress->setMaximum(qMax(1, int(scan.Files().size())));
    Progress->show();
    // The index is that of the step about to start, so AfterFile gets the one before: at i = 1 it
    // is told 0. The flag is tested before the events are processed, since AfterFile may have
    // cancelled, and again after them, since Esc may have come in.
    hits = scan.Scan(text, [this](int i, int) {
      if (i > 0 && AfterFile) AfterFile(i - 1);
      Progress->setValue(i);
      if (m_cancel) return false;
      QCoreApplication::processEvents();
      return !m_cancel;
    });
  } catch (const std::exception& error) {
    // When Scan throws, hits was never assigned: the message is followed by an empty grid, and the
    // steps below still bring the window back to its idle state.
    xEngineErrorMessage(error);
  }
  Model->setHits(hits);
  sizeRows();
  Grid->setUpdatesEnabled(true);
  Grid->show();
  if (!hits.isEmpty()) {
    int row = int(hits.size()) - 1;
    // m_lastOpened counts from 1, with 0 for none. After opening the third hit, a new scan with
    // ten hits selects row index 2; with only two hits the last row is taken instead.
    if (m_lastOpened > 0 && m_lastOpened <= hits.size()) row = m_lastOpened - 1;
    Grid->setCurrentIndex(Model->index(row, 1));
    Grid->setFocus();
  }
  Progress->hide();
  m_busy = false;
}

void TFormKVMemoScan::OpenOwner() {
  const QModelIndex i = Grid->currentIndex();
  if (!i.isValid()) return;
  // Remembered before the number is checked, so a hit without an owner number still counts as the
  // last one opened.
  m_lastOpened = i.row() + 1;
  const QString number = Model->hits().value(i.row()).number;
  if (number.isEmpty()) return;
  if (!MemoShowCustomer) {
    // Without the main window's routine a customer opens on the customer screen.
    if (Spec.prefix == QStringLiteral("DQM")) xJumpToGuest(this, xPadLeft(number, 10));
    return;
  }
  // The number is padded to ten places on the left, as for the jump to the customer screen.
  MemoShowCustomer(this, QString(), xPadLeft(number, 10), QString(), QString(), QString());
}

// The name carries only the day, so a second export on the same day proposes the same file.
QString TFormKVMemoScan::ProposedExcelName() const {
  return xProgramFolder() + QStringLiteral("DOC/TOLVEN-메모장") + xToday().toString(QStringLiteral("-yy-MM-dd")) +
         QStringLiteral(".XLS");
}

// Writes the titles as the first row, then the plain text of the cells. Trimming removes the
// padding of the row number and the line break left by an empty second field. False means the
// writer failed.
bool TFormKVMemoScan::ExportTo(const QString& path) {
  TxXlsRows rows;
  QStringList titles;
  for (int c = 0; c < 7; ++c) titles << Model->headerData(c, Qt::Horizontal).toString().trimmed();
  rows << titles;
  for (int r = 0; r < Model->rowCount(); ++r) {
    QStringList row;
    for (int c = 0; c < 7; ++c) row << Model->plainText(r, c).trimmed();
    rows << row;
  }
  TxXlsWriter w;
  return w.Write(path, rows);
}

void TFormKVMemoScan::saveExcel() {
  // showEvent sets the button from the print right, so its state stands for that right here.
  if (!ButtonExcel->isEnabled()) return;
  const QString proposed = ProposedExcelName();
  // Creates the folder first so that the file dialog can open in it.
  QDir().mkpath(QFileInfo(proposed).path());
  const QString path = QFileDialog::getSaveFileName(this, QString(), proposed, xExcelFileFilter());
  if (path.isEmpty()) return;
  if (!ExportTo(path)) {
    xMessage(QStringLiteral("문제가 발생하여 자료를 저장할 수 없습니다."));
    return;
  }
  if (xMessageYN(QStringLiteral("작업을 정상적으로 완료하였습니다.\r\r") + path +
                 QStringLiteral(" 엑셀파일을 지금 열어보겠습니끼 ?")))
    xOpenUrl(QUrl::fromLocalFile(path));
}

bool TFormKVMemoScan::eventFilter(QObject* watched, QEvent* e) {
  if (watched == EditSeek && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      ScanMemoFiles(EditSeek->text());
      return true;
    }
  }
  return QWidget::eventFilter(watched, e);
}

// Gets the keys that the focused child did not take. Esc goes through the button, so it cancels a
// running scan and closes the window otherwise.
void TFormKVMemoScan::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_F10:
      EditSeek->selectAll();
      EditSeek->setFocus();
      return;
    case Qt::Key_F5:
      ScanMemoFiles(EditSeek->text());
      return;
    case Qt::Key_F3:
      if (ButtonInfo->isEnabled()) OpenOwner();
      return;
    case Qt::Key_F7:
      if (ButtonExcel->isEnabled()) saveExcel();
      return;
    case Qt::Key_Escape:
      ButtonClose->click();
      return;
    default:
      QWidget::keyPressEvent(e);
  }
}

void xRegisterMemoScan() {
  xRegisterAction(QStringLiteral("KVMemoScan.DQM"), [](QWidget* owner) {
    // The registered screen is preferred. Without one, a single window is kept in a QPointer,
    // which turns null when its owner deletes it, so the next call makes a new one.
    auto* scan = qobject_cast<TFormKVMemoScan*>(xScreenInstance(QStringLiteral("FormKVMemoScan")));
    if (!scan) {
      static QPointer<TFormKVMemoScan> own;
      if (!own) own = new TFormKVMemoScan(owner ? owner->window() : nullptr);
      scan = own;
    }
    // Set at every call, because the same window may have served the companies before.
    scan->UseCustomers();
    scan->show();
    scan->raise();
    scan->activateWindow();
    return true;
  });
}

#include "moc_uKVMemoScan.cpp"
