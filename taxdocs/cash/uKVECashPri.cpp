/*
 * Shows the cash receipts of one customer in a grid and exports them to Excel. The window keeps
 * one KVECASH table, opened on show or by the first query and closed together with the window. A
 * query sets a filter on that table, and the grid, the count label and the export all work on the
 * filtered rows. The grid model points at the table, which is why it is detached before the table
 * closes.
 */
#include "cash/uKVECashPri.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/xbase/Filter.h"
#include "cash/ECashRecord.h"
#include "grids/uSearchGrid.h"
#include "grids/xGridSupport.h"
#include "settings/xSettings.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xMessage.h"

namespace {

// Shared by the grid layout, the font menu items, the window position and the export name, so a
// new value would leave the saved settings behind.
const QString kKveCashPriKey = QStringLiteral("KVECashPri2");

// Sets the column order of both the grid and the Excel export. The grid adds KVEC14 and KVEC15
// after these; the export does not.
const std::pair<const char*, const char*> kFields[] = {
    {"KVEC18", "문서번호"}, {"KVEC01", "발행일자"}, {"KVEC02", "년월"},     {"KVEC03", "구분"},
    {"KVEC04", "신분확인"}, {"KVEC05", "승인번호"}, {"KVEC06", "공급가액"}, {"KVEC07", "부가세"},
    {"KVEC09", "합계금액"}, {"KVEC10", "승인상태"}, {"KVEC13", "취소사유"}, {"KVEC11", "원거래"},
    {"KVEC12", "원거래일"}, {"KVEC17", "품목"},
};

}  // namespace

QVector<TxExcelField> ECashHistoryExcelFields() {
  QVector<TxExcelField> out;
  for (const auto& [f, title] : kFields) out.push_back({QString::fromLatin1(f), QString::fromUtf8(title)});
  return out;
}

TFormKVECashPri::TFormKVECashPri(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("FormKVECashPri"));
  setWindowTitle(QStringLiteral(" 개별 발행이력"));
  setFont(xFormFont(12));
  auto* top = new QVBoxLayout(this);
  auto* head = new QHBoxLayout;
  head->addWidget(new QLabel(QStringLiteral("마우스 우측버튼을 클릭하면 숨어있는 기능이 보입니다"), this));
  head->addStretch(1);
  LabelCount = new QLabel(this);
  LabelCount->setObjectName(QStringLiteral("LabelCount"));
  head->addWidget(LabelCount);
  top->addLayout(head);
  DBGrid1 = new xSearchGrid(this);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  top->addWidget(DBGrid1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  BitBtnClose = new QPushButton(QStringLiteral("확인[Esc]"), this);
  BitBtnClose->setObjectName(QStringLiteral("BitBtnClose"));
  BitBtnClose->setAutoDefault(false);
  BitBtnClose->setFocusPolicy(Qt::NoFocus);
  buttons->addWidget(BitBtnClose);
  top->addLayout(buttons);
  connect(BitBtnClose, &QPushButton::clicked, this, &QWidget::close);

  PopupMenu1 = new QMenu(this);
  QAction* excel =
      PopupMenu1->addAction(QStringLiteral("&1. 엑셀로 저장하기 - 화면에 보이는 자료를 엑셀파일로 저장합니다"));
  connect(excel, &QAction::triggered, this, [this] { SaveToExcel(); });
  xAddGridFontItems(PopupMenu1, DBGrid1, kKveCashPriKey, 2);
  resize(1000, 500);
}

TFormKVECashPri::~TFormKVECashPri() { closeTable(); }

// Does nothing on an open table, so the show and the query may both call it. When the open fails,
// the message is shown here and the caller has to test m_ds.active() afterwards.
void TFormKVECashPri::openTable() {
  if (m_ds.active()) return;
  try {
    OpenKVECASH(xServerPath(), m_ds, false);
    m_ds.setOrderByName(QStringLiteral("KVEC01"));
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
    return;
  }
  QList<xGridColumn> cols;
  for (const auto& [f, title] : kFields) {
    const QString name = QString::fromLatin1(f);
    // Compares as text: KVEC06, KVEC07 and KVEC09 pass, while KVEC10 fails because '1' sorts after
    // '0' in the fifth place.
    cols << xGuestColumn(f, QString::fromUtf8(title),
                         name >= QLatin1String("KVEC06") && name <= QLatin1String("KVEC09"));
  }
  cols << xGuestColumn("KVEC14", QStringLiteral("고객번호")) << xGuestColumn("KVEC15", QStringLiteral("고객명"));
  DBGrid1->model().setTable(&m_ds.table(), cols);
  DBGrid1->clearColumnColors();
  // White goes on first, since the loop covers KVEC01 too and would wipe out the yellow that marks
  // the sort column.
  for (const xGridColumn& c : cols) DBGrid1->setColumnColor(c.field, Qt::white);
  DBGrid1->setColumnColor(QStringLiteral("KVEC01"), Qt::yellow);
  xLoadGridLayout(kKveCashPriKey, DBGrid1);
}

void TFormKVECashPri::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Spontaneous events come from the window system, such as a restore after minimising, and need
  // no set-up.
  if (e->spontaneous()) return;
  xApplyFormColor(this);
  if (!m_ds.active()) {
    openTable();
    xReadPosition(this, kKveCashPriKey, 120, 120);
  }
}

// show() comes before the query because showEvent reads the saved position only while the table is
// still closed; a query run first would open it.
void TFormKVECashPri::OpenHistory(const QString& customerNo, const QString& name) {
  show();
  raise();
  activateWindow();
  GetCustomerHistory(customerNo, name);
  DBGrid1->setFocus();
}

void TFormKVECashPri::GetCustomerHistory(const QString& customerNo, const QString& name) {
  openTable();
  if (!m_ds.active()) return;
  xWaitCursor wait;
  setWindowTitle(QStringLiteral(" 개별발행이력 : ") + xTrim(name));
  // The match is exact, so the number is brought to the full field width and to CP949 bytes before
  // it is compared.
  const QByteArray key = xToCP949(xCP949PadLeft(xTrim(customerNo), ecash::kCustomerWidth));
  xbase::setQuery(m_ds.table(), xbase::Condition::compare("KVEC14", xbase::Condition::Op::ExactEq,
                                                          std::string_view(key.constData(), size_t(key.size()))));
  // The filter may leave the table on a row outside it, so it moves to the first match before the
  // grid reads it.
  m_ds.table().goTop();
  DBGrid1->model().refresh();
  DBGrid1->model().syncCurrent();
  LabelCount->setText(QString::number(xbase::visibleCount(m_ds.table())));
}

void TFormKVECashPri::SaveToExcel() {
  if (!m_ds.active()) return;
  TFormDBF2Excel x(this);
  x.SourceKind = QStringLiteral("DBF");
  x.ExportName = kKveCashPriKey;
  x.SourceTable = &m_ds.table();
  x.FieldList = ECashHistoryExcelFields();
  x.exec();
  // The export runs on this same table and may leave it on another row, so the grid is lined up
  // with it again.
  DBGrid1->model().syncCurrent();
}

// The layout is saved while the grid still has its columns. An error of the close stops here
// because the destructor calls this too, and an exception leaving a destructor ends the program.
void TFormKVECashPri::closeTable() {
  if (!m_ds.active()) return;
  xSaveGridLayout(kKveCashPriKey, DBGrid1);
  DBGrid1->model().setTable(nullptr);
  try {
    m_ds.close();
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
}

void TFormKVECashPri::closeEvent(QCloseEvent* e) {
  // Has to precede closeTable, after which active() is false and no position would be written. The
  // top goes first, then the left.
  if (m_ds.active()) xWritePosition(this, kKveCashPriKey, y(), x());
  closeTable();
  QWidget::closeEvent(e);
}

void TFormKVECashPri::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(e);
}

#include "moc_uKVECashPri.cpp"
