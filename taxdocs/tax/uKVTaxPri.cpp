/*
 * Lists one partner's rows of the tax header table in a grid, counts them and can export them to
 * Excel. The caller stores the partner with setPartner, shows the window, then calls
 * ApplyCompanyFilter; that order matters, because showing opens the table and the filter does
 * nothing while it is closed. The open table in m_head is shared by the grid model, the count
 * label and the export. Closing saves the layout and position and releases the table, so the next
 * show opens it again and needs the filter applied anew.
 */
#include "tax/uKVTaxPri.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/xbase/Filter.h"
#include "excel/uDBF2Excel.h"
#include "grids/uSearchGrid.h"
#include "grids/xGridSupport.h"
#include "settings/xSettings.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "widgets/uFontChange.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xMessage.h"

namespace {

// One key serves the saved grid layout, the window position and the export name. Changing it would
// leave layouts and positions saved earlier unread.
const QString kKvTaxPriKey = QStringLiteral("KVTaxPri2");

struct Column {
  const char* field;
  const char* title;
};

const Column kKvTaxPriColumns[] = {
    {"KVTAX01", "영수증번호"}, {"KVTAX02", "발행일자"},     {"KVTAX29", "발행상태"}, {"KVTAX13", "공급가"},
    {"KVTAX14", "부가세"},     {"KVTAX15", "합계금액"},     {"KVTAX05", "업체상호"}, {"KVTAX06", "대표자명"},
    {"KVTAX07", "주소1"},      {"KVTAX08", "주소2"},        {"KVTAX24", "담당자명"}, {"KVTAX25", "휴대폰"},
    {"KVTAX26", "이메일"},     {"KVTAX28", "연동문서번호"},
};

// Differs from the grid's list: KVTAX28 is left out and KVTAX01 has another title, so a column
// added to one list must be added to the other by hand.
const Column kExcelColumns[] = {
    {"KVTAX01", "문서번호"}, {"KVTAX02", "발행일자"}, {"KVTAX29", "발행상태"}, {"KVTAX13", "공급가"},
    {"KVTAX14", "부가세"},   {"KVTAX15", "합계금액"}, {"KVTAX05", "업체상호"}, {"KVTAX06", "대표자명"},
    {"KVTAX07", "주소1"},    {"KVTAX08", "주소2"},    {"KVTAX24", "담당자명"}, {"KVTAX25", "휴대폰"},
    {"KVTAX26", "이메일"},
};

}  // namespace

TFormKVTaxPri::TFormKVTaxPri(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("FormKVTaxPri"));
  setWindowTitle(QStringLiteral(" 개별 발행이력"));
  setFont(xFormFont(12));
  auto* top = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  DBGrid1 = new xSearchGrid(this);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  DBGrid1->installEventFilter(this);
  xAddNavigatorButtons(
      this, bar, m_head, &DBGrid1->model(), [] { return true; }, [] {});
  auto* refresh = new QPushButton(QStringLiteral("↻"), this);
  refresh->setToolTip(QStringLiteral("새로고침"));
  refresh->setFocusPolicy(Qt::NoFocus);
  // The table is re-read before the model, so the grid and the count are built from the new data.
  // The query set by ApplyCompanyFilter is not touched here.
  connect(refresh, &QPushButton::clicked, this, [this] {
    if (!m_head.active()) return;
    m_head.table().refresh();
    DBGrid1->model().refresh();
    DBGrid1->model().syncCurrent();
    showCount();
  });
  bar->addWidget(refresh);
  LabelPosition = new QLabel(this);
  LabelPosition->setObjectName(QStringLiteral("LabelPosition"));
  bar->addSpacing(12);
  bar->addWidget(LabelPosition);
  bar->addStretch(1);
  BitBtnClose = new QPushButton(QStringLiteral("확인[Esc]"), this);
  BitBtnClose->setObjectName(QStringLiteral("BitBtnClose"));
  BitBtnClose->setFocusPolicy(Qt::NoFocus);
  connect(BitBtnClose, &QPushButton::clicked, this, &QWidget::close);
  bar->addWidget(BitBtnClose);
  top->addLayout(bar);
  top->addWidget(DBGrid1, 1);

  PopupMenu1 = new QMenu(this);
  QAction* excel =
      PopupMenu1->addAction(QStringLiteral("&1. 엑셀로 저장하기 - 화면에 보이는 자료를 엑셀파일로 저장합니다"));
  QAction* font =
      PopupMenu1->addAction(QStringLiteral("&2. 폰트지정 - 화면에 보이는  목록의 글씨체와 크기를 변경합니다"));
  QAction* reset = PopupMenu1->addAction(
      QStringLiteral("&3. 셀순서 초기화 - 이 버튼을 누르고 다시 실행하면 설정한 셀순서가 무시됩니다"));
  connect(excel, &QAction::triggered, this, [this] { ExportExcel(); });
  connect(font, &QAction::triggered, this, [this] { xChangeGridFont(DBGrid1); });
  connect(reset, &QAction::triggered, this, [] { xResetGridLayout(kKvTaxPriKey); });
  DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(DBGrid1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(p)); });
  resize(900, 480);
}

// Covers a window destroyed without a close event. The grid is a child widget and still exists at
// this point, so closeTable can save its layout; after a normal close the call returns at once.
TFormKVTaxPri::~TFormKVTaxPri() { closeTable(); }

void TFormKVTaxPri::setPartner(const QString& company, const QString& bizNo) {
  m_company = company;
  m_bizNo = bizNo;
}

// Opens the table on the first show and again after each close. A show while the table is already
// open only recolours the form and sets the focus, keeping grid and filter as they are.
void TFormKVTaxPri::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Spontaneous events come from the window system, for example when a minimised window is
  // restored, and need no setup.
  if (e->spontaneous()) return;
  xApplyFormColor(this);
  if (!m_head.active()) {
    try {
      OpenKVTAX(xServerPath(), m_head, false);
      m_head.setOrderByName(QStringLiteral("KVTAX02"));
    } catch (const std::exception& error) {
      xEngineErrorMessage(error);
    }
    // Runs even after a failed open: the grid then gets its columns with a null table, and the
    // other methods test active() before using the data.
    QList<xGridColumn> cols;
    for (const Column& c : kKvTaxPriColumns) {
      const QString f = QString::fromLatin1(c.field);
      // The text comparison picks KVTAX13, KVTAX14 and KVTAX15, the three amounts. It works
      // because the field names have equal length with two-digit numbers: "KVTAX08" sorts below
      // the range, "KVTAX24" above it.
      cols << xGuestColumn(c.field, QString::fromUtf8(c.title),
                           f >= QLatin1String("KVTAX13") && f <= QLatin1String("KVTAX15"));
    }
    DBGrid1->model().setTable(m_head.active() ? &m_head.table() : nullptr, cols);
    xLoadGridLayout(kKvTaxPriKey, DBGrid1);
    DBGrid1->clearColumnColors();
    DBGrid1->setColumnColor(QStringLiteral("KVTAX02"), Qt::yellow);
    xReadPosition(this, kKvTaxPriKey, 120, 120);
  }
  DBGrid1->setFocus();
}

void TFormKVTaxPri::ApplyCompanyFilter() {
  if (!m_head.active()) return;
  xWaitCursor wait;
  setWindowTitle(QStringLiteral(" 개별발행이력 : ") + xTrim(m_company));
  // The comparison is exact, so the number must have the field's full width: "123-45-67890"
  // already fills 12 bytes, while "1234567890" gets two trailing blanks. The named array keeps the
  // bytes alive while the string view is used in the call below.
  const QByteArray number = xToCP949(xCP949PadRight(m_bizNo, 12));
  try {
    xbase::setQuery(m_head.table(),
                    xbase::Condition::compare("KVTAX04", xbase::Condition::Op::ExactEq,
                                              std::string_view(number.constData(), size_t(number.size()))));
    // The row that was current may not belong to the new partner, so the position moves to the
    // first row that passes the query.
    m_head.table().goTop();
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  DBGrid1->model().refresh();
  DBGrid1->model().syncCurrent();
  showCount();
}

void TFormKVTaxPri::showCount() {
  // A partner without documents shows "0", while a closed table leaves the label empty.
  LabelPosition->setText(m_head.active() ? QString::number(xbase::visibleCount(m_head.table())) : QString());
}

void TFormKVTaxPri::ExportExcel() {
  if (!m_head.active()) return;
  TFormDBF2Excel f(this);
  f.SourceKind = QStringLiteral("DBF");
  f.ExportName = kKvTaxPriKey;
  f.SourceTable = &m_head.table();
  for (const Column& c : kExcelColumns)
    f.FieldList.push_back({QString::fromLatin1(c.field), QString::fromUtf8(c.title)});
  f.exec();
}

// Safe to call twice, as closeEvent and the destructor may both do: the second call finds the
// table inactive and returns.
void TFormKVTaxPri::closeTable() {
  if (!m_head.active()) return;
  // The layout is saved while the grid still has its columns, and the model lets go of the table
  // before it is closed, so the grid is never left pointing at a closed table.
  xSaveGridLayout(kKvTaxPriKey, DBGrid1);
  DBGrid1->model().setTable(nullptr);
  try {
    m_head.close();
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
}

void TFormKVTaxPri::closeEvent(QCloseEvent* e) {
  // Read before closeTable, which makes the table inactive. The position is written only when the
  // table was open, and as top, then left.
  const bool open = m_head.active();
  closeTable();
  if (open) xWritePosition(this, kKvTaxPriKey, y(), x());
  QWidget::closeEvent(e);
}

void TFormKVTaxPri::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    BitBtnClose->click();
    return;
  }
  QWidget::keyPressEvent(e);
}

bool TFormKVTaxPri::eventFilter(QObject* watched, QEvent* e) {
  // The grid keeps Esc for itself; here it closes the window.
  if (watched == DBGrid1 && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
    BitBtnClose->click();
    return true;
  }
  return QWidget::eventFilter(watched, e);
}

#include "moc_uKVTaxPri.cpp"
