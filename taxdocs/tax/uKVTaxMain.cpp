/*
 * Runs the list window of the tax documents: buttons, function keys and menu items lead to methods
 * that open a dialog, hand the tables to another screen or change rows. One header table serves
 * the grid, the dialogs and the printers, so a method that lets others move or filter it refreshes
 * the grid afterwards. Actions on one document first call takeShownRow, which puts that table on
 * the highlighted row and notes what the list showed there. The mark, the range and their two
 * counts are shared state that printing and the e-tax screen receive as copies.
 */
#include "tax/uKVTaxMain.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

#include "platform/xbase/Filter.h"
#include "receivers/xTaxBaroInputs.h"
#include "receivers/xTaxReceivers.h"
#include "grids/uSearchGrid.h"
#include "grids/xMarkedList.h"
#include "shell/xHandOff.h"
#include "grids/xGridSupport.h"
#include "grids/xTagSortDialog.h"
#include "session/xRights.h"
#include "settings/xSettings.h"
#include "tables/xActionJournal.h"
#include "tables/xMark.h"
#include "tables/xShownRow.h"
#include "tax/uKVTaxChange.h"
#include "tax/uKVTaxDocument.h"
#include "tax/uKVTaxItem.h"
#include "tax/uKVTaxListOps.h"
#include "tax/uKVTaxRecords.h"
#include "tax/uKVStatGet.h"
#include "tax/uKVTaxPri.h"
#include "tax/uKVTaxSeek.h"
#include "tax/uKVTaxSet.h"
#include "tax/uKVTaxSort.h"
#include "tax/xKVScope43.h"
#include "tax/xKVScope45.h"
#include "text/xText.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xMessage.h"
#include "widgets/xHelpButton.h"

namespace {

const QString kKvTaxMainKey = QStringLiteral("KVTaxMain9");
const QString kKvTaxMainSection = QStringLiteral("KVTax");
const QString kKvTaxMainMarkField = QStringLiteral("KVTAX99");

// The text colour of a row by its e-tax state (KVTAX29): red for "삭제완료",
// the normal colour for "발행완료", blue for every other state; the
// selected row takes lighter colours. Amount columns keep the normal colour.
class RowStateDelegate : public xMarkedRowDelegate {
 public:
  explicit RowStateDelegate(xSearchGrid* grid) : xMarkedRowDelegate(grid, QStringLiteral("KVTAX29")) {}

 protected:
  // Compares names as text, which works because they all end in two digits: "KVTAX14" lies between
  // the bounds and keeps the normal colour, "KVTAX29" lies after them and is coloured.
  bool styleCell(QStyleOptionViewItem*, const QString& field) const override {
    return field < QLatin1String("KVTAX13") || field > QLatin1String("KVTAX18");
  }
  QColor stateColor(const QString& shown, bool selected) const override {
    const QString state = shown.trimmed();
    // The empty colour means "no colour of its own". A blank state is not equal to the issued one,
    // so it falls through and is shown blue.
    if (state == QString::fromUtf8(TaxEState::Issued)) return {};
    const bool deleted = state == QString::fromUtf8(TaxEState::Deleted);
    return selected ? (deleted ? QColor(252, 231, 158) : QColor(128, 255, 255))
                    : (deleted ? QColor(Qt::red) : QColor(Qt::blue));
  }
};

}  // namespace

// Builds the window in a fixed order: the buttons first, because the tooltip and the grid use
// their pointers, then the grid, and last the menu, whose font items need the grid.
TFormKVTaxMain::TFormKVTaxMain(QWidget* parent)
    : xMarkedListScreen(QStringLiteral("FormKVTaxMain"), QStringLiteral(" 세금계산서/거래명세서 관리"),
                        {kKvTaxMainSection, kKvTaxMainKey, 5, kKvTaxMainMarkField}, parent,
                        Qt::Window | Qt::WindowStaysOnTopHint) {
  QHBoxLayout* keys = addRow();
  // Each entry ties a button pointer, its caption and name, its key and its action together, so a
  // new function needs one entry here and, where a right applies, a line in ApplyRights.
  addButtons(keys,
             {
                 {&SpeedButtonAdd, "신규입력[F2]", "SpeedButtonAdd", Qt::Key_F2, [this] { AddDocument(); }},
                 {&SpeedButtonRep, "자료수정[F3]", "SpeedButtonRep", Qt::Key_F3, [this] { ChangeDocument(); }},
                 {&SpeedButtonSek, "자료검색[F5]", "SpeedButtonSek", Qt::Key_F5, [this] { SeekDocument(); }},
                 {&SpeedButtonSrt, "정렬순서[F6]", "SpeedButtonSrt", Qt::Key_F6, [this] { SortOrder(); }},
                 {&SpeedButtonPr1, "세금계산서 인쇄[F7]", "SpeedButtonPr1", Qt::Key_F7,
                  [this] { PrintForms(TaxFormKind::Invoice); }},
                 {&SpeedButtonPr2, "거래명세서 인쇄[F8]", "SpeedButtonPr2", Qt::Key_F8,
                  [this] { PrintForms(TaxFormKind::Statement); }},
                 {&SpeedButtonLs1, "기간별 발행내역[F9]", "SpeedButtonLs1", Qt::Key_F9, [this] { IssueList(false); }},
                 {&SpeedButtonLs2, "업체별 발행내역[F10]", "SpeedButtonLs2", Qt::Key_F10, [this] { IssueList(true); }},
                 {&SpeedButtonSco, "범위설정[F11]", "SpeedButtonSco", Qt::Key_F11, [this] { SetRange(); }},
                 {&SpeedButtonAll, "전체자료[F12]", "SpeedButtonAll", Qt::Key_F12, [this] { ShowAll(); }},
                 {&SpeedButtonExt, "완료[Esc]", "SpeedButtonExt", Qt::Key_Escape, [this] { close(); }},
             });
  keys->addStretch(1);
  QHBoxLayout* more = addRow();
  // These three have 0 as their key and no key in their captions; they are reached with the mouse.
  addButtons(more, {
                       {&SpeedButtonSet, "환경설정", "SpeedButtonSet", 0, [this] { OpenSettings(); }},
                       {&SpeedButtonTax, "전자세금계산서", "SpeedButtonTax", 0, [this] { OpenETax(); }},
                       {&SpeedButtonPri, "개별발행이력", "SpeedButtonPri", 0, [this] { OpenHistory(); }},
                   });
  SpeedButtonTax->setToolTip(QStringLiteral("전자세금계산서를 인터넷을 통해 일괄적으로 임시발행합니다 "));
  more->addSpacing(16);
  addPositionLine(more);
  addGrid([](xSearchGrid* g) { return new RowStateDelegate(g); }, SpeedButtonRep);

  PopUpCancel = PopupMenu1->addAction(QStringLiteral("&1. 연동취소 - 현재위치의 자료를 연동취소합니다 "));
  PopUpAbort = PopupMenu1->addAction(QStringLiteral("&2. 연동취소 - 화면에 없는 연동문서를 연동취소합니다"));
  PopUpDele = PopupMenu1->addAction(QStringLiteral("&3. 현재위치삭제 - 현재위치의 세금계산서 자료를 삭제합니다"));
  PopUpDocu = PopupMenu1->addAction(QStringLiteral("&4. 문서번호정리 - 세금계산서 문서번호를 새로 부여합니다"));
  // The menu shows its items in the order they are added, so the font items have to come between
  // the fourth item and the help.
  xAddGridFontItems(PopupMenu1, DBGrid1, kKvTaxMainKey, 5);
  PopUpHelp = PopupMenu1->addAction(QStringLiteral("&7. 도움말 - 세금계산서/거래명세서에 대한 도움말을 제공합니다"));
  connect(PopUpCancel, &QAction::triggered, this, [this] { WithdrawCurrent(); });
  connect(PopUpAbort, &QAction::triggered, this, [this] { WithdrawByKey(); });
  connect(PopUpDele, &QAction::triggered, this, [this] { DeleteCurrent(); });
  connect(PopUpDocu, &QAction::triggered, this, [this] { RepadNumbers(); });
  xHelpAction(PopUpHelp, [this] { OpenHelp(); });
  resize(1100, 620);
}

TFormKVTaxMain::~TFormKVTaxMain() { closeTables(); }

// Builds the columns without the window, from the mark alone. The first column is computed and the
// others show a field; the order of the table below is the order on the screen.
QList<xGridColumn> xTaxMainColumns(const QString& mark) {
  QList<xGridColumn> cols;
  xGridColumn pick;
  pick.title = QStringLiteral("선택");
  pick.alignment = int(Qt::AlignCenter);
  // The mark is captured by value, so the column keeps working after the caller's string is gone.
  // A changed mark needs newly built columns.
  pick.calc = [mark](const xbase::RecordView& r) {
    const int i = r.find("KVTAX99");
    // Without the field or without a record there is nothing to read, and the cell stays blank.
    if (i < 0 || !r.data) return QString();
    const std::string_view raw = r.raw(size_t(i));
    // The raw field is compared at its full width, blanks included, so a mark shorter than the
    // field would not match.
    return QString::fromLatin1(raw.data(), int(raw.size())) == mark ? QStringLiteral("선택") : QString();
  };
  cols << pick;
  const std::pair<const char*, const char*> fields[] = {
      {"KVTAX01", "영수증번호"}, {"KVTAX02", "발행일자"},     {"KVTAX29", "발행상태"},   {"KVTAX27", "전송결과"},
      {"KVTAX21", " 발행"},      {"KVTAX03", "업체번호"},     {"KVTAX04", "사업자번호"}, {"KVTAX05", "업체상호"},
      {"KVTAX13", "공급가"},     {"KVTAX14", "부가세"},       {"KVTAX15", "합계금액"},   {"KVTAX23", "결제"},
      {"KVTAX16", "이전미수"},   {"KVTAX17", "입금금액"},     {"KVTAX18", "결제잔액"},   {"KVTAX09", "업태"},
      {"KVTAX10", "종목"},       {"KVTAX08", "주소2"},        {"KVTAX07", "주소1"},      {"KVTAX19", "기타사항1"},
      {"KVTAX20", "기타사항2"},  {"KVTAX06", "대표자명"},     {"KVTAX24", "담당자명"},   {"KVTAX25", "휴대폰"},
      {"KVTAX26", "이메일"},     {"KVTAX28", "연동문서번호"}, {"KVTAX34", "종사업장"},
  };
  for (const auto& [f, title] : fields) {
    const QString name = QString::fromLatin1(f);
    // The flag is set for KVTAX13 to KVTAX18, the same amount columns that RowStateDelegate leaves
    // uncoloured; the two ranges have to change together.
    cols << xGuestColumn(f, QString::fromUtf8(title),
                         name >= QLatin1String("KVTAX13") && name <= QLatin1String("KVTAX18"));
  }
  return cols;
}

QList<xGridColumn> TFormKVTaxMain::gridColumns() const { return xTaxMainColumns(m_mark); }

void TFormKVTaxMain::openTables() {
  // The tables are opened only once, but the range count below is reset on each call.
  if (!m_head.active()) {
    OpenKVTAX(xServerPath(), m_head, true);
    OpenKVTAXB(xServerPath(), m_lines, true);
    // Puts the lines in the order of their document number, the field that links them to a header.
    m_lines.setOrderByName(QStringLiteral("KVTAXB01"));
    // A save or deletion a dead program left half-done is finished before
    // the list shows its documents.
    xFinishActions(xServerPath(), xActionTablesOf(xServerPath(), {&m_head.table(), &m_lines.table()}));
  }
  // A count of 0 is enough to put a range out of force; the old condition may stay in m_range,
  // because readers look at the count first.
  m_rangeCount = 0;
}

// The settings come first, since ApplyRights needs them to tell which invoice form is in use and
// whether it has a receiver.
void TFormKVTaxMain::shown() {
  m_settings = LoadTaxSettings();
  ApplyRights();
}

void TFormKVTaxMain::ApplyRights() {
  SpeedButtonAdd->setEnabled(xCanAdd());
  SpeedButtonRep->setEnabled(xCanRep());
  PopUpDele->setEnabled(xCanDel());
  PopUpDocu->setEnabled(xCanRep());
  // A receiver another part of the program registers: its button stays
  // disabled while there is none.
  SpeedButtonPr1->setEnabled(xCanPrt() && xTaxFormReady(m_settings, TaxFormKind::Invoice));
  SpeedButtonPr2->setEnabled(xCanPrt() && xTaxFormReady(m_settings, TaxFormKind::Statement));
  // Both receivers are required, because the choice with or without details is made later, in the
  // dialog, when the button can no longer be disabled.
  SpeedButtonLs1->setEnabled(xCanPrt() && xTaxList(xTaxIssueListReceiverName(false, 1)) &&
                             xTaxList(xTaxIssueListReceiverName(false, 2)));
  SpeedButtonLs2->setEnabled(xCanPrt() && xTaxList(xTaxIssueListReceiverName(true, 1)));
  // A missing screen and one of another type both give a null pointer, so either disables the
  // button.
  SpeedButtonTax->setEnabled(dynamic_cast<IxTaxBaroInputs*>(xScreenInstance(QStringLiteral("FormKVTaxBaro"))) !=
                             nullptr);
  SpeedButtonPri->setEnabled(qobject_cast<TFormKVTaxPri*>(xScreenInstance(QStringLiteral("FormKVTaxPri"))) != nullptr);
  const bool withdraw = bool(xTaxWithdraw());
  // Both ways of withdrawing depend on the same receiver; the methods behind them test these items
  // again before they act.
  PopUpCancel->setEnabled(withdraw);
  PopUpAbort->setEnabled(withdraw);
}

// The range is passed on even when it is out of force, so the receiver has to ask rangeInForce
// instead of looking at the condition alone.
TTaxListView TFormKVTaxMain::listView() const {
  TTaxListView v;
  v.Mark = m_mark;
  v.MarkCount = m_markCount;
  v.Range = m_range;
  v.RangeCount = m_rangeCount;
  return v;
}

void TFormKVTaxMain::MarkSortColumn() {
  // Cleared first, or the column of the previous order would stay yellow. Order 0 has no index, so
  // no column is coloured then.
  DBGrid1->clearColumnColors();
  if (m_head.active() && m_head.order() > 0) DBGrid1->setColumnColor(m_head.orderName().toUpper(), Qt::yellow);
  ShowRecordPosition();
}

void TFormKVTaxMain::ShowRecordPosition() {
  if (!m_head.active()) return;
  xbase::Table& t = m_head.table();
  // With a range in force only its number of rows is shown; otherwise the line reads like "12 /
  // 340", the position and the table's record count.
  if (m_rangeCount > 0) {
    LabelPosition->setText(QString::number(m_rangeCount));
    return;
  }
  const int row = DBGrid1->model().currentRow();
  LabelPosition->setText(QString::number(DBGrid1->model().positionOfRow(row)) + QStringLiteral(" / ") +
                         QString::number(t.recCount()));
}

void TFormKVTaxMain::AddDocument() {
  if (!m_head.active()) return;
  // The window lives on the stack and exec returns only after it has closed, so the table pointers
  // it gets stay valid throughout.
  TFormKVTaxItem item(this);
  item.Mode = TaxDocumentWriter::Mode::New;
  item.HeadTable = &m_head;
  item.LineTable = &m_lines;
  item.SeekPartner = m_seekPartner;
  item.Settings = m_settings;
  item.exec();
  // Refreshed whatever exec returned, so the list is right after a save as well as after a cancel.
  RefreshList();
}

void TFormKVTaxMain::ChangeDocument() {
  xShownRow row;
  // Has to come before the window opens: in change mode it loads the document the header table
  // stands on, and the grid's highlight may be elsewhere.
  if (!takeShownRow(row, true)) return;
  TFormKVTaxItem item(this);
  item.Mode = TaxDocumentWriter::Mode::Change;
  item.HeadTable = &m_head;
  item.LineTable = &m_lines;
  item.SeekPartner = m_seekPartner;
  item.Settings = m_settings;
  item.exec();
  RefreshList();
}

void TFormKVTaxMain::SeekDocument() {
  if (!m_head.active()) return;
  TFormKVTaxSeek seek(this);
  seek.setRange(m_rangeCount, m_range);
  seek.setCallerTable(&m_head);
  if (seek.exec() == QDialog::Accepted) {
    // The table moves first and the grid follows it. Without the sync the highlight would stay on
    // the old row, and the next action would take that one.
    m_head.table().goTo(seek.seekResult().RecNo);
    DBGrid1->model().syncCurrent();
  }
  ShowRecordPosition();
  DBGrid1->setFocus();
}

void TFormKVTaxMain::SortOrder() {
  if (!m_head.active()) return;
  TFormKVTaxSort sort(m_head, this);
  sort.exec();
  // The order may have changed in the dialog, so the grid is reloaded before the sort column is
  // coloured and the position worked out.
  refreshGrid();
  MarkSortColumn();
}

void TFormKVTaxMain::ShowAll() {
  if (!m_head.active()) return;
  xMarkBegin(m_head, kKvTaxMainMarkField, m_mark, m_markCount, m_savedFilter);
  // Takes the range out of force without clearing m_range, so the position line counts the whole
  // table again.
  m_rangeCount = 0;
  refreshGrid();
  ShowRecordPosition();
}

void TFormKVTaxMain::SetRange() {
  if (!m_head.active()) return;
  TFormKVScope45 scope(this);
  if (scope.exec() == QDialog::Accepted) ApplyRange(scope.scope());
  DBGrid1->setFocus();
}

void TFormKVTaxMain::ApplyRange(const TTaxScope45& scope) {
  std::optional<xbase::Condition> c;
  // A text CP949 cannot hold ends here, with the previous range still in force.
  if (!xTaxRangeCondition(scope, c)) return;
  try {
    // The query is set before the condition is remembered, so if the engine rejects it, m_range
    // and its count still describe the earlier range.
    xbase::setQuery(m_head.table(), *c);
    m_range = c;
    // A range that matches nothing leaves an empty view that counts as no range.
    m_rangeCount = int(xbase::visibleCount(m_head.table()));
    // The list opens on the last row of the new range.
    m_head.table().goBottom();
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  refreshGrid();
  ShowRecordPosition();
}

void TFormKVTaxMain::OpenSettings() {
  TFormKVTaxSet set(this);
  if (set.exec() == QDialog::Accepted) m_settings = LoadTaxSettings();
  ApplyRights();  // the invoice form may have changed its printer
}

void TFormKVTaxMain::PrintForms(TaxFormKind kind) {
  if (!m_head.active()) return;
  xShownRow row;
  takeShownRow(row, false);  // the printers start from the highlighted row
  // While printing, the table is filtered and moved under the grid; without this the user would
  // see the list jump.
  DBGrid1->setUpdatesEnabled(false);
  try {
    xTaxPrintHandOff(this, m_head, m_lines, listView(), m_settings, kind);
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  // Comes after the catch, so the grid is drawn again also when the printer failed. The refresh
  // goes before the sync because the rows have to be read again before the highlight can be
  // placed.
  DBGrid1->setUpdatesEnabled(true);
  DBGrid1->model().refresh();
  DBGrid1->model().syncCurrent();
  ShowRecordPosition();
  DBGrid1->setFocus();
}

void TFormKVTaxMain::IssueList(bool perCompany) {
  if (!m_head.active()) return;
  xShownRow shown;
  // The row only supplies the company name and number the per-company dialog starts with; with no
  // row these are empty and the dialog still opens.
  const bool row = takeShownRow(shown, false);
  TFormKVScope43 dialog(!perCompany, perCompany && row ? m_head.fieldText(QStringLiteral("KVTAX05")) : QString(),
                        perCompany && row ? m_head.fieldText(QStringLiteral("KVTAX04")) : QString(), this);
  dialog.exec();
  const TTaxScope43 scope = dialog.scope();
  // The scope itself tells of a cancel through date mode 0, so the result of exec is not needed.
  if (scope.DateMode != 0) {
    try {
      xTaxIssueListHandOff(this, scope, perCompany, m_head.order());
    } catch (const std::exception& error) {
      xEngineErrorMessage(error);
    }
  }
  DBGrid1->setFocus();
}

void TFormKVTaxMain::OpenETax() {
  QWidget* w = xScreenInstance(QStringLiteral("FormKVTaxBaro"));
  auto* baro = dynamic_cast<IxTaxBaroInputs*>(w);
  if (!baro) return;
  TTaxBaroInputs in;
  in.Settings = m_settings;
  in.Mark = m_mark;
  in.MarkCount = m_markCount;
  in.Range = m_range;
  in.RangeCount = m_rangeCount;
  // The e-tax screen is not modal and may outlive this window; the guarded pointer becomes null
  // then, and a late refresh does nothing.
  QPointer<TFormKVTaxMain> self(this);
  in.RefreshList = [self] {
    if (self) self->RefreshList();
  };
  // The values are copies taken now: a mark or range changed later reaches that screen only when
  // this method runs again.
  baro->setBaroInputs(in);
  w->show();
  w->raise();
  w->activateWindow();
}

void TFormKVTaxMain::OpenHistory() {
  auto* history = qobject_cast<TFormKVTaxPri*>(xScreenInstance(QStringLiteral("FormKVTaxPri")));
  xShownRow row;
  if (!history || !takeShownRow(row, false)) return;
  // Read after takeShownRow has placed the table, so the name and number belong to the highlighted
  // document. They have to be set before ApplyCompanyFilter uses them.
  history->setPartner(m_head.fieldText(QStringLiteral("KVTAX05")), m_head.fieldText(QStringLiteral("KVTAX04")));
  history->show();
  history->raise();
  history->activateWindow();
  history->ApplyCompanyFilter();
}

void TFormKVTaxMain::WithdrawCurrent() {
  // The menu item's state is tested again, so a call from elsewhere is bound by the same
  // condition.
  if (!m_head.active() || !PopUpCancel->isEnabled()) return;
  xShownRow row;
  if (!takeShownRow(row, false)) return;
  try {
    // With the noted row passed along, a document another PC has changed since the list was drawn
    // is not withdrawn.
    WithdrawTaxDocument(m_head, xServerPath(), xTaxWithdraw(), &row);
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  RefreshList();
}

void TFormKVTaxMain::WithdrawByKey() {
  if (!PopUpAbort->isEnabled()) return;
  TFormKVStatGet ask(QStringLiteral(" 전자세금계산서"), QStringLiteral(" 연동취소할 연동문서번호를 입력하세요"),
                     QString(), this);
  if (ask.exec() != QDialog::Accepted) return;
  // No row of the table is written, so the list needs no refresh here.
  WithdrawTaxKey(xServerPath(), ask.answer(), xTaxWithdraw());
}

void TFormKVTaxMain::OpenHelp() { xOpenWebPage(QStringLiteral("u_cow102"), QStringLiteral("u")); }

void TFormKVTaxMain::DeleteCurrent() {
  if (!m_head.active() || !PopUpDele->isEnabled()) return;
  xShownRow row;
  // The visible count is tested as well, so an empty range gives the message instead of the
  // question.
  if (!takeShownRow(row, false) || xbase::visibleCount(m_head.table()) == 0) {
    xMessage(QStringLiteral("삭제할 자료가 없습니다.\r\r확인 후 다시 작업바랍니다."));
    return;
  }
  if (!xMessageYN(QStringLiteral("확실히 삭제하겠습니까 ?\r\r삭제를 할 경우 문서정보와 품목리스트 모두 삭제됩니다.")))
    return;
  try {
    // The question may stand open for long, so the noted row goes along: the deletion is refused
    // when another PC has changed the document meanwhile.
    if (DeleteTaxDocument(m_head, m_lines, &row)) {
      // On to the next row shown, or the last one when it was the last.
      m_head.table().goTo(row.recNo);
      // From the deleted record on to the next one shown. Deleting the last of three documents
      // runs past the end, and goBottom then lands on the second.
      m_head.table().skip(1);
      if (m_head.table().eof()) m_head.table().goBottom();
    }
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  RefreshList();
}

void TFormKVTaxMain::RepadNumbers() {
  if (!m_head.active() || !PopUpDocu->isEnabled()) return;
  TFormKVTaxChange change(m_head, m_lines, this);
  change.exec();
  // Also needed after a cancelled run, since the documents renumbered up to then keep their new
  // numbers.
  RefreshList();
}

void TFormKVTaxMain::ToggleMark() {
  xShownRow row;
  if (!takeShownRow(row, false)) return;
  try {
    // The count goes along with the mark, because listView passes it on and printing takes a count
    // above 0 to mean "only the marked rows".
    xMarkToggle(m_head, kKvTaxMainMarkField, m_mark, m_markCount);
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  RefreshList();
}

#include "moc_uKVTaxMain.cpp"
