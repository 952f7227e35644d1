/*
 * Builds the cash-receipt list with its columns, buttons and pop-up menu, and carries out the
 * commands on the highlighted row. The commands share one data set, m_ds, whose current record the
 * grid highlights, so a row command first calls takeShownRow and then reads or passes on m_ds. The
 * dialogs and helpers work on that same set and can move it, which is why commands that may write
 * end with RefreshList and give the focus back to the grid. The marks in m_mark and m_markCount
 * link the mark column, the printing and the authorisation window. ApplyRights switches the
 * commands on or off.
 */
#include "cash/uKVECash.h"

#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "platform/xbase/Filter.h"
#include "cash/ECashRecord.h"
#include "cash/uKVECashCancel.h"
#include "cash/uKVECashData.h"
#include "cash/uKVECashPri.h"
#include "cash/uKVECashQN.h"
#include "cash/uKVECashSeek.h"
#include "cash/uKVECashSort.h"
#include "cash/xKVScope46.h"
#include "grids/uSearchGrid.h"
#include "grids/xMarkedList.h"
#include "grids/xGridSupport.h"
#include "receivers/xTaxReceivers.h"
#include "session/xRights.h"
#include "settings/xSettings.h"
#include "tables/xMark.h"
#include "tables/xShownRow.h"
#include "text/xText.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xMessage.h"

namespace {

const QString kKey = QStringLiteral("KVECash7");
// The mark toggle, the print filter and the list base get the mark column by this one name, so
// they must keep agreeing on it.
const QString kMarkField = QStringLiteral("KVEC99");

// The columns of the list: the computed "선택" and the receipt's fields.
QList<xGridColumn> listColumns(const QString* mark) {
  // The mark is handed on by address, so gridColumns passes a member of the screen and not a
  // temporary.
  QList<xGridColumn> cols;
  cols << xMarkColumn("KVEC99", mark);  // KVEC99_N
  const std::pair<const char*, const char*> fields[] = {
      {"KVEC18", "문서번호"}, {"KVEC01", "발행일자"}, {"KVEC10", "승인상태"}, {"KVEC13", "처리결과"},
      {"KVEC02", "년월"},     {"KVEC03", "구분"},     {"KVEC04", "신분확인"}, {"KVEC05", "승인번호"},
      {"KVEC06", "공급가액"}, {"KVEC07", "부가세"},   {"KVEC09", "합계금액"}, {"KVEC14", "고객번호"},
      {"KVEC15", "고객명"},   {"KVEC17", "품목"},     {"KVEC21", "취소일자"}, {"KVEC22", "취소승인"},
      {"KVEC23", "취소사유"}, {"KVEC11", "원거래"},   {"KVEC12", "원거래일"}, {"KVEC24", "발행일시"},
  };
  for (const auto& [f, title] : fields) {
    const QString name = QString::fromLatin1(f);
    // Compared as text: of the fields above, KVEC06, KVEC07 and KVEC09 fall in the range, while
    // KVEC05 sorts before it and KVEC10 after it. A KVEC08 added to the list would count as an
    // amount too.
    const bool amount = name >= QLatin1String("KVEC06") && name <= QLatin1String("KVEC09");
    cols << xGuestColumn(f, QString::fromUtf8(title), amount);
  }
  return cols;
}

}  // namespace

// The screen's drawing of character fields: wider than 6 characters left
// aligned, narrower ones centred; rows "승인취소" red and "승인실패" blue,
// in selected cells both in RGB 252, 231, 158 (10414076). Numeric fields
// keep the grid's own drawing.
class TECashRowDelegate : public xMarkedRowDelegate {
 public:
  explicit TECashRowDelegate(xSearchGrid* grid) : xMarkedRowDelegate(grid, QStringLiteral("KVEC10")) {}

  static QColor selectedStateColor() { return QColor(252, 231, 158); }

 protected:
  // An empty field name is the computed mark column, which has no table field; its assumed width
  // of 4 centres it. A field 6 wide is still centred, one 7 wide is left aligned. With no table,
  // an unknown field or a type other than 'C' it returns false and leaves the option untouched.
  bool styleCell(QStyleOptionViewItem* o, const QString& field) const override {
    const xbase::Table* t = m_grid->model().table();
    if (!t) return false;
    int width = 4;  // "선택"
    if (!field.isEmpty()) {
      const int i = t->fieldIndex(field.toStdString());
      if (i < 0 || t->fields()[size_t(i)].type != 'C') return false;
      width = t->fields()[size_t(i)].width;
    }
    o->displayAlignment = (width > 6 ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter;
    return true;
  }
  // The shown text is trimmed before it is compared, so padding blanks do not hide a state. A
  // default QColor is invalid and means that the state has no colour of its own.
  QColor stateColor(const QString& shown, bool selected) const override {
    const QString state = xTrim(shown);
    const bool cancelled = state == ecash::kCancelled;
    if (!cancelled && state != ecash::kFailed) return {};
    return selected ? selectedStateColor() : (cancelled ? QColor(Qt::red) : QColor(Qt::blue));
  }
};

TFormKVECash::TFormKVECash(QWidget* parent)
    : xMarkedListScreen(QStringLiteral("FormKVECash"), QStringLiteral(" 현금영수증 관리"), {kKey, kKey, 2, kMarkField},
                        parent, Qt::Window) {
  setPlainKeysOnly(true);
  QHBoxLayout* buttons = addRow();
  // addButtons gets the addresses of the button members and fills them, so it has to run before
  // addGrid, which is handed SpeedButtonRep.
  addButtons(buttons,
             {
                 {&SpeedButtonSet, "환경설정", "SpeedButtonSet", 0, [this] { OpenSettings(); }},
                 {&SpeedButtonAdd, "신규입력[F2]", "SpeedButtonAdd", Qt::Key_F2, [this] { AddReceipt(); }},
                 {&SpeedButtonRep, "자료수정[F3]", "SpeedButtonRep", Qt::Key_F3, [this] { ChangeReceipt(); }},
                 {&SpeedButtonSrt, "정렬[F6]", "SpeedButtonSrt", Qt::Key_F6, [this] { SortOrder(); }},
                 {&SpeedButtonSek, "검색[F5]", "SpeedButtonSek", Qt::Key_F5, [this] { SeekReceipt(); }},
                 {&SpeedButtonPrt, "현금영수증 인쇄[F7]", "SpeedButtonPrt", Qt::Key_F7, [this] { PrintReceipts(); }},
                 {&SpeedButtonQNCash, "QN 현금영수증", "SpeedButtonQNCash", 0, [this] { OpenQN(); }},
                 {&SpeedButtonPri, "개인이력", "SpeedButtonPri", 0, [this] { ShowHistory(); }},
                 {&SpeedButtonExt, "완료[Esc]", "SpeedButtonExt", Qt::Key_Escape, [this] { close(); }},
             });
  buttons->addStretch(1);
  addPositionLine(addRow());
  addGrid([](xSearchGrid* g) { return new TECashRowDelegate(g); }, SpeedButtonRep);

  PopUpCancel =
      PopupMenu1->addAction(QStringLiteral("&1. 승인취소 - 현재위치의 자료를 승인취소합니다 ( 승인자료만 해당 )"));
  PopUpDele = PopupMenu1->addAction(QStringLiteral("&2. 자료삭제 - 현재위치의 현금영수증 자료를 삭제합니다"));
  PopUpPeriod =
      PopupMenu1->addAction(QStringLiteral("&3. 기간별 발행내역 - 일별,월별,기간별 발행내역을 보고서로 인쇄합니다"));
  PopUpCustomer =
      PopupMenu1->addAction(QStringLiteral("&4. 고객별 발행내역 - 고객별로 발행내역 소계를 보고서로 인쇄합니다"));
  PopupMenu1->addSeparator();
  xAddGridFontItems(PopupMenu1, DBGrid1, kKey, 4);
  connect(PopUpCancel, &QAction::triggered, this, [this] { CancelApproval(); });
  connect(PopUpDele, &QAction::triggered, this, [this] { DeleteCurrent(); });
  connect(PopUpPeriod, &QAction::triggered, this, [this] { PrintIssueList(ECashIssueRange::List::Period); });
  connect(PopUpCustomer, &QAction::triggered, this, [this] { PrintIssueList(ECashIssueRange::List::Customer); });
  resize(1100, 590);
}

// Closed here and not left to the base: once this destructor is done, m_ds is destroyed and a
// virtual call from the base destructor no longer reaches this class's closeTables.
TFormKVECash::~TFormKVECash() { closeTables(); }

QList<xGridColumn> TFormKVECash::gridColumns() const { return listColumns(&m_mark); }

// A second call leaves an open set as it is, with its current record and order.
void TFormKVECash::openTables() {
  if (m_ds.active()) return;
  OpenKVECASH(xServerPath(), m_ds, false);
  m_ds.setCommitLevel(xbase::CommitLevel::Normal);
}

// m_printSet is a copy of the stored settings. It is read here and again after OpenSettings is
// accepted, so a change stored by other means shows up at the next call.
void TFormKVECash::shown() {
  ApplyRights();
  m_printSet = TECashSet::Read();
}

// For the print entries the right is not enough: a printer or list receiver must be registered as
// well. The commands behind these entries test the enabled state again (OpenSettings tests the
// registration), so calling one directly does not get round a missing right. A receiver registered
// later counts from the next call.
void TFormKVECash::ApplyRights() {
  SpeedButtonAdd->setEnabled(xCanAdd());
  SpeedButtonRep->setEnabled(xCanRep());
  SpeedButtonPrt->setEnabled(xCanPrt() && bool(xCashPrinter()));
  SpeedButtonSet->setEnabled(xScreenRegistered(QStringLiteral("TFormKVECashSet")));
  PopUpCancel->setEnabled(xCanRep());
  PopUpDele->setEnabled(xCanDel());
  PopUpPeriod->setEnabled(xCanPrt() && bool(xTaxList(QStringLiteral("TKVPrt54"))));
  PopUpCustomer->setEnabled(xCanPrt() && bool(xTaxList(QStringLiteral("TKVPrt55"))));
}

// The colour is found by name: the order's name in capitals must equal a column's field, as
// "kvec18" would colour KVEC18. With order 0 the columns stay white.
void TFormKVECash::MarkSortColumn() {
  DBGrid1->clearColumnColors();
  for (const xGridColumn& c : DBGrid1->model().columns())
    if (!c.field.isEmpty()) DBGrid1->setColumnColor(c.field, Qt::white);
  if (m_ds.active() && m_ds.order() > 0) DBGrid1->setColumnColor(m_ds.orderName().toUpper(), Qt::yellow);
  ShowRecordPosition();
}

// The second number is the table's record count, which includes records marked deleted, so it does
// not drop when a receipt is deleted. With the fifth of ten records highlighted the label reads "5
// / 10".
void TFormKVECash::ShowRecordPosition() {
  if (!m_ds.active()) return;
  xbase::Table& t = m_ds.table();
  const uint32_t count = t.recCount();
  // The record of the highlighted row; 0 when no row shows the current
  // record (another PC deleted it, it left the view).
  const bool shown = !t.eof() && DBGrid1->model().currentRow() >= 0;
  LabelPosition->setText(QString::number(shown ? t.recNo() : 0) + QStringLiteral(" / ") + QString::number(count));
}

// The dialog's result is not looked at: it works on the list's own m_ds and can move it even when
// it is cancelled, so the list is read again either way.
void TFormKVECash::AddReceipt() {
  if (!m_ds.active() || !SpeedButtonAdd->isEnabled()) return;
  TFormKVECashData d(ECashMode::New, m_ds, m_seekPartner, this);
  d.exec();
  RefreshList();
  DBGrid1->setFocus();
}

// takeShownRow stands last in the test, so it runs only for an open set and an enabled button. It
// must succeed before the dialog is made, because the dialog loads the current record of m_ds.
void TFormKVECash::ChangeReceipt() {
  xShownRow row;
  if (!m_ds.active() || !SpeedButtonRep->isEnabled() || !takeShownRow(row, true)) return;
  TFormKVECashData d(ECashMode::Change, m_ds, m_seekPartner, this);
  d.exec();
  RefreshList();
  DBGrid1->setFocus();
}

// MarkSortColumn reads the order after the dialog has closed and updates the position label too,
// so no further call is needed.
void TFormKVECash::SortOrder() {
  if (!m_ds.active()) return;
  TFormKVECashSort sort(m_ds, this);
  sort.exec();
  refreshGrid();
  MarkSortColumn();
  DBGrid1->setFocus();
}

// The seek window answers with a record number, not a grid row. goTo moves m_ds to it and
// syncCurrent brings the grid along; without the second step the highlight and the current record
// could differ. A cancelled search or a record number of 0 leaves the current record alone.
void TFormKVECash::SeekReceipt() {
  if (!m_ds.active()) return;
  TFormKVECashSeek seek(this);
  seek.setCallerCondition(m_extraOn, m_extra);
  if (seek.exec() == QDialog::Accepted && seek.Pick.RecNo > 0) {
    m_ds.table().goTo(seek.Pick.RecNo);
    DBGrid1->model().syncCurrent();
  }
  ShowRecordPosition();
  DBGrid1->setFocus();
}

void TFormKVECash::PrintReceipts() {
  if (!m_ds.active() || !SpeedButtonPrt->isEnabled()) return;
  xShownRow row;
  takeShownRow(row, false);  // the printer starts from the highlighted row
  // Fetched again, since the receiver may have been cleared after ApplyRights enabled the button.
  const TCashPrintReceiver print = xCashPrinter();
  if (!print) return;
  // Declared outside the try so that the catch can hand it to xMarkRestore as well. The restore is
  // called on both ways out; otherwise a failing printer would leave the list under the print
  // filter.
  uint32_t recno = 0;
  try {
    xMarkFilter(m_ds, kMarkField, m_mark, m_markCount, QString(), recno);
    print(this, m_ds);
    xMarkRestore(m_ds, QString(), false, recno);
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
    xMarkRestore(m_ds, QString(), false, recno);
  }
  RefreshList();
  DBGrid1->setFocus();
}

void TFormKVECash::OpenQN() {
  if (!m_ds.active()) return;
  {
    // The inner block destroys the window before the list is read again.
    TFormKVECashQN qn(this);
    qn.setTargets(m_mark, m_markCount, m_extra, m_extraOn);
    qn.exec();
  }
  // The window wrote the rows it sent; the list reads them again.
  RefreshList();
  DBGrid1->setFocus();
}

void TFormKVECash::OpenSettings() {
  if (!xScreenRegistered(QStringLiteral("TFormKVECashSet"))) return;
  // The screen has this window as its parent, yet the unique_ptr deletes it on return. A destroyed
  // QObject leaves its parent's children, so it is not deleted twice. If the registered screen is
  // no QDialog, the cast gives null and nothing is run.
  std::unique_ptr<QWidget> w(xCreateScreen(QStringLiteral("TFormKVECashSet"), this));
  auto* d = qobject_cast<QDialog*>(w.get());
  if (d && d->exec() == QDialog::Accepted) m_printSet = TECashSet::Read();
  DBGrid1->setFocus();
}

// Looks for the history window in a fixed order: the registered instance, then a child made by an
// earlier call, then a new one. The customer number and name are read from m_ds, which
// takeShownRow has put on the highlighted row.
void TFormKVECash::ShowHistory() {
  xShownRow row;
  if (!takeShownRow(row, false)) return;
  auto* pri = qobject_cast<TFormKVECashPri*>(xScreenInstance(QStringLiteral("FormKVECashPri")));
  if (!pri) {
    // Without the main window's instance (a test, a tool) the list keeps one of its own.
    pri = findChild<TFormKVECashPri*>(QString(), Qt::FindDirectChildrenOnly);
    // Made as a child, so the next call finds it again and it goes with the list.
    if (!pri) pri = new TFormKVECashPri(this);
  }
  pri->OpenHistory(m_ds.fieldText(QStringLiteral("KVEC14")), m_ds.fieldText(QStringLiteral("KVEC15")));
}

// CancelECashApproval does the cancelling; this screen lends it two callbacks. The first sends the
// request through an authorisation window, the second asks the clerk for the reason and returns
// false when that dialog is closed without OK.
void TFormKVECash::CancelApproval() {
  if (!m_ds.active() || !PopUpCancel->isEnabled()) return;
  CancelECashApproval cancel(
      m_ds,
      [this](const TECashCancelArgs& a) {
        TFormKVECashQN qn(this);  // made for the request, never shown
        return qn.authorization().RequestCashReceiptCancel(a.approvalNo, a.issueDate, a.identity, a.kind, a.supply,
                                                           a.vat, a.reason);
      },
      [this](QString& reason) {
        TFormKVECashCancel d(this);
        if (d.exec() != QDialog::Accepted) return false;
        reason = d.reason();
        return true;
      });
  xShownRow row;
  if (!takeShownRow(row, false)) {
    xMessage(CancelECashApproval::GuardMessage());
    return;
  }
  // Run gets the row taken above, so a receipt that another PC deletes or changes while the reason
  // is typed can be refused. The wait cursor belongs to the try block and is destroyed before the
  // catch shows its message.
  try {
    xWaitCursor wait;
    cancel.Run(&row);
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  RefreshList();
  DBGrid1->setFocus();
}

// The clerk's confirmation is asked inside DeleteECashReceipt, not here. It gets the row so that
// it can refuse a receipt which changed while the question was open.
void TFormKVECash::DeleteCurrent() {
  if (!m_ds.active() || !PopUpDele->isEnabled()) return;
  xShownRow row;
  if (!takeShownRow(row, false)) {
    xMessage(QStringLiteral("삭제할 자료가 없습니다.\r\r확인 후 다시 작업바랍니다."));
    return;
  }
  try {
    DeleteECashReceipt(m_ds, &row);
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  RefreshList();
  DBGrid1->setFocus();
}

void TFormKVECash::PrintIssueList(ECashIssueRange::List list) {
  QAction* entry = list == ECashIssueRange::List::Period ? PopUpPeriod : PopUpCustomer;
  if (!m_ds.active() || !entry->isEnabled()) return;
  xShownRow row;
  takeShownRow(row, false);  // the range dialog starts from the highlighted row
  const TTaxListReceiver receiver =
      xTaxList(list == ECashIssueRange::List::Period ? QStringLiteral("TKVPrt54") : QStringLiteral("TKVPrt55"));
  if (!receiver) return;
  // At the end of the table there is no record to read, so the range dialog then starts with empty
  // texts.
  const bool onRow = !m_ds.table().eof();
  auto v = [&](const char* f) { return onRow ? m_ds.fieldText(QString::fromLatin1(f)) : QString(); };
  TFormKVScope46 scope(v("KVEC04"), v("KVEC17"), v("KVEC14"), this);
  if (scope.exec() != QDialog::Accepted) {
    DBGrid1->setFocus();
    return;
  }
  TTaxListJob job;
  job.Owner = this;
  {
    xWaitCursor wait;
    // When Build returns false no job reaches the receiver.
    if (!ECashIssueRange::Build(scope.scope(), list, job.Title, job.Filter)) {
      DBGrid1->setFocus();
      return;
    }
  }
  // Only the period list takes over the list's current order; the customer list keeps the job's
  // default.
  if (list == ECashIssueRange::List::Period) job.IndexOrder = m_ds.order();
  receiver(job);
  DBGrid1->setFocus();
}

// Without a highlighted row nothing happens and no message is shown. The list is read again even
// after an error, so the grid shows what the table really holds.
void TFormKVECash::ToggleMark() {
  xShownRow row;
  if (!takeShownRow(row, false)) return;
  try {
    xMarkToggle(m_ds, kMarkField, m_mark, m_markCount);
    if (m_ds.table().eof()) m_ds.table().goBottom();  // the last row stays current
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  RefreshList();
}

#include "moc_uKVECash.cpp"
