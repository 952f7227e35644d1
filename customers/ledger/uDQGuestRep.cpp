/*
 * Drives the customer ledger window on top of TxLedgerList: it hands the base class the buttons,
 * pop-up entries and columns, and supplies the handler behind each button. The handlers share one
 * record set, m_rows, and work on its current row, on the rows OnMarkedRows gives them, or on the
 * whole list. When the window is shown, shown() sets the buttons from the open table and the
 * user's rights, and many handlers test their button again before acting. DeleteCurrent,
 * QueueForApp and seekClick move the table cursor and so end with refresh().
 */
#include "ledger/uDQGuestRep.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "platform/xbase/Filter.h"
#include "customers/GuestHandOffs.h"
#include "ledger/LedgerListKit.h"
#include "excel/uDBF2Excel.h"
#include "orderlib/uLibDQPrt.h"
#include "orderlib/xGuestRecord.h"
#include "session/xRights.h"
#include "settings/xSettings.h"
#include "shell/xDM.h"
#include "shell/xGuestJump.h"
#include "shell/xSMS.h"
#include "sync/uKVSyncComm.h"
#include "sync/uSyncGuest.h"
#include "tables/uKVEvent.h"
#include "tables/uLibDQ.h"
#include "tables/uLibProcChange.h"
#include "tables/xMark.h"
#include "tables/xUniqueKeys.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "ledger/uDQGuestRepSet.h"
#include "ledger/uDQGuestScope.h"
#include "master/CustomerWriter.h"
#include "master/uDQGuestSort.h"
#include "master/uDQMimport.h"
#include "ledger/uDQPrt12.h"
#include "grids/uListGrid.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xMessage.h"

namespace {

const QString kDqGuestRepKey = QStringLiteral("DQGuestRepX2");

// "##,###,##0" and "#,##0": the amount with its thousands groups.
QString grouped(const xbase::RecordView& v, int field) {
  // Columns() passes -1 when no table is open or the field is not found. The cell then stays
  // blank; without this test the cast to size_t would turn -1 into a huge index.
  if (field < 0) return QString();
  const std::string_view raw = v.raw(static_cast<size_t>(field));
  // The English locale fixes the comma as separator whatever the PC is set to: "  1234567" is
  // trimmed and shown as "1,234,567". A blank field converts to 0 and shows "0".
  return QLocale(QLocale::English)
      .toString(QString::fromLatin1(raw.data(), static_cast<qsizetype>(raw.size())).trimmed().toLongLong());
}

// Handed to markColumns as the text of a mark cell: the stored "0" shows the word, any other
// content an empty cell.
QString dmWord(std::string_view c) { return c == "0" ? QStringLiteral("제외") : QString(); }

}  // namespace

TFormDQGuestRep::TFormDQGuestRep(QWidget* owner)
    : TxLedgerList(owner, "FormDQGuestRep", " 고객관리대장", kDqGuestRepKey) {
  // The handlers capture this and read the button members only when they run. That matters for the
  // BitBtnInfo one, because the button is created by this same call and its pointer could not be
  // captured yet.
  buildList(
      7, kGridTint,
      {{QStringLiteral("&1. 메모장검색 - 특정 단어가 들어간 메모장을 검색합니다"), [this] { memoSearch(); }},
       {QStringLiteral("&2. 앱서버 연동작업 - 화면에 보이는 자료를 연동자료로 등록합니다"), [this] { QueueForApp(); }}},
      [this] { xPressIfEnabled(BitBtnInfo); },
      {{&BitBtnSeq, "고객번호변경[F2]", "BitBtnSeq", [this] { ChangeNumbers(false); }},
       {&BitBtnAuto, "고객번호자동[F3]", "BitBtnAuto", [this] { ChangeNumbers(true); }},
       {&BitBtnDel, " 자료삭제[F4]", "BitBtnDel", [this] { DeleteCurrent(); }},
       {&BitBtnSeek, "자료검색[F5]", "BitBtnSeek", [this] { seekClick(); }},
       {&BitBtnSort, "정렬순서[F6]", "BitBtnSort", [this] { sortClick(); }},
       {&BitBtnInfo, "고객정보[F7]", "BitBtnInfo", [this] { ShowCustomer(); }},
       {&BitBtnCard, "신상카드[F8]", "BitBtnCard", [this] { PrintCards(); }},
       {&BitBtnRep, "보 고 서[F9]", "BitBtnRep", [this] { PrintLedger(); }}},
      {{&BitBtnMulty, "다중선택[F11]", "BitBtnMulty", [this] { MultiSelect(); }},
       {&BitBtnScopeClear, "전체자료[F12]", "BitBtnScopeClear", [this] { AllRows(); }},
       {&BitBtnExport, "엑셀로 저장하기", "BitBtnExport", [this] { ExportExcel(); }},
       {&BitBtnImport, "엑셀을 붙여넣기", "BitBtnImport", [this] { ImportExcel(); }},
       {&BitBtnPrtDM, "우편라벨(D.M)인쇄", "BitBtnPrtDM", [this] { PrintDM(); }},
       {&BitBtnSMS, "문자메시지(SMS)", "BitBtnSMS", [this] { SendSMS(); }},
       {&BitBtnSet, "환경설정", "BitBtnSet", [this] { settingsClick(); }},
       {&BitBtnClose, "완료[Esc]", "BitBtnClose", [this] { close(); }}});
  // Has to follow buildList: BitBtnScopeClear is null until that call has filled it.
  m_allRows = BitBtnScopeClear;
}

// The mark columns come first, then the 22 plain ones in the order of the table below, which is
// also their order on screen. The five amount fields get a calculated text and right alignment;
// the others show the field as it is.
QList<xGridColumn> TFormDQGuestRep::Columns() {
  QList<xGridColumn> cols = markColumns(dmWord);
  // Without an open table the amount columns get index -1 and stay blank, so the columns have to
  // be built again once the rows are open.
  xbase::Table* t = m_rows.active() ? &m_rows.table() : nullptr;
  static const char* const plain[][2] = {
      {"KVM05", "관리번호"},       {"KVM01", "고객성명"},       {"DQM11", "고객정보"},  {"DQM01", "등록일자"},
      {"KVM34", "전화번호"},       {"KVM12", "휴대폰"},         {"DQM07", "배달장소1"}, {"KVM31", "우편번호"},
      {"KVM32", "주소(행정구역)"}, {"KVM33", "주소(상세주소)"}, {"DQM10", "배달장소2"}, {"DQM12", " 카드번호"},
      {"DQM14", "실적금액"},       {"DQM13", "#실적"},          {"KVM27", "그외전화"},  {"KVM28", "그외전화"},
      {"KVM35", "그외전화"},       {"DQM15", "최종방문일"},     {"DQM03", "누적금액"},  {"DQM02", "횟수"},
      {"DQM18", "미수금"},         {"DQM20", "잔여포인트"}};
  for (const auto& p : plain) {
    xGridColumn* c = xLedgerColumn(cols, p[0], p[1]);
    const QString f = c->field;
    if (f == "DQM03" || f == "DQM14" || f == "DQM18" || f == "DQM20" || f == "DQM13") {
      // Looked up once here and captured by value, so that painting a cell needs no search by
      // field name. The index belongs to the table open now.
      const int i = t ? t->fieldIndex(p[0]) : -1;
      c->calc = [i](const xbase::RecordView& v) { return grouped(v, i); };
      c->alignment = int(Qt::AlignRight | Qt::AlignVCenter);
    }
  }
  return cols;
}

// ---- show ------------------------------------------------------------------------------

void TFormDQGuestRep::openRows() { OpenDQMTable(m_root, m_rows, false); }

// Columns 0 to 2 are the mark columns, so 3 is KVM05. Adding a column in front of it moves this
// width to the wrong one.
void TFormDQGuestRep::gridShown() { Grid->setColumnWidth(3, 63); }  // the number

// Runs for the window as shown, not once in the constructor, so rights and settings are taken as
// they stand at that time.
void TFormDQGuestRep::shown() {
  ApplyRights();
  ReadLedgerSettings();
}

void TFormDQGuestRep::ReadLedgerSettings() {
  m_cell = xReadLedgerCell();
  m_syncMode = xReadVelota(QStringLiteral("ST"));
  // A blank setting counts as "N", so DeleteCurrent never hands xDeleteGuest a blank mode.
  if (m_syncMode.trimmed().isEmpty()) m_syncMode = QStringLiteral("N");
}

// Each button needs its right and, except for BitBtnSet, an open table. The enabled state is more
// than display: handlers such as PrintLedger, ImportExcel and DeleteCurrent return at once when
// their button is disabled, so a new condition belongs here.
void TFormDQGuestRep::ApplyRights() {
  const bool open = m_rows.active();
  BitBtnSeq->setEnabled(open && xCanSup());
  BitBtnAuto->setEnabled(open && xCanSup());
  BitBtnDel->setEnabled(open && xCanDel());
  BitBtnCard->setEnabled(open && xCanPrt() && xGuestCardPrintable());
  BitBtnRep->setEnabled(open && xCanPrt());
  BitBtnExport->setEnabled(open && xCanPrt());
  // Import asks for the same right as deleting, not for the print right that export needs.
  BitBtnImport->setEnabled(open && xCanDel());
  BitBtnPrtDM->setEnabled(open && xCanPrt() && xDMWindowRegistered());
  BitBtnSMS->setEnabled(open && xSMSSenderRegistered());
  // The settings dialog does not touch the rows, so it stays available without an open table.
  BitBtnSet->setEnabled(xCanSup());
  for (QPushButton* b : {BitBtnSeek, BitBtnSort, BitBtnInfo, BitBtnMulty, BitBtnScopeClear}) b->setEnabled(open);
  const QList<QAction*> items = Grid->PopupMenu->actions();
  // Entry 0 is the memo search, the first pop-up item given to buildList. Its action name must
  // match the one memoSearch() runs, and reordering the pop-up would disable the wrong entry.
  if (!items.isEmpty()) items[0]->setEnabled(xActionRegistered(QStringLiteral("KVMemoScan.DQM")));
}

// ---- selection -------------------------------------------------------------------------

void TFormDQGuestRep::MultiSelect() {
  if (!m_rows.active()) return;
  TFormDQGuestScope scope(this);
  // A cancelled dialog leaves the present selection alone. Accepting with nothing ticked yields
  // ".T.", a condition that every row meets.
  if (scope.exec() == QDialog::Accepted) selectBy(scope.ConditionText);
}

// ---- the work on rows ------------------------------------------------------------------

void TFormDQGuestRep::PrintCards() {
  if (!BitBtnCard->isEnabled()) return;
  // m_count is read inside the lambda, so the print sees its value at the time OnMarkedRows runs
  // it.
  OnMarkedRows([this] { PrintGuestCard(true, m_count > 0, m_rows); });
}

void TFormDQGuestRep::PrintLedger() {
  if (!BitBtnRep->isEnabled()) return;
  OnMarkedRows([this] {
    TDQPrt12 p;
    // The report works on the ledger's own record set, not on a copy, so m_rows has to stay open
    // until Execute returns.
    p.Table = &m_rows;
    p.RangeFree = true;
    p.FromStart = m_count > 0;
    p.Execute(QStringLiteral("고객관리대장 "));
  });
}

void TFormDQGuestRep::ExportExcel() {
  if (!BitBtnExport->isEnabled()) return;
  // The sheet has its own order and captions, separate from Columns(). It adds DQM16 and DQM17,
  // which the grid lacks, and leaves out DQM13 and DQM14, so a new field has to be entered in both
  // lists if both should show it.
  exportToExcel({{"KVM05", "고객번호"},    {"KVM01", "고객성명"},    {"DQM11", "고객정보"},    {"DQM01", "등록일자"},
                 {"DQM07", "배달장소(1)"}, {"DQM10", "배달장소(2)"}, {"KVM34", "전화번호"},    {"KVM12", "휴 대 폰"},
                 {"KVM27", "기타전화(1)"}, {"KVM28", "기타전화(2)"}, {"KVM35", "기타전화(3)"}, {"KVM31", "우편번호"},
                 {"KVM32", "주소(1)"},     {"KVM33", "주소(2)"},     {"DQM15", "최근방문"},    {"DQM03", "누적금액"},
                 {"DQM02", "이용횟수"},    {"DQM18", "미 수 금"},    {"DQM20", "잔여포인트"},  {"DQM16", "회원구분"},
                 {"DQM17", "가입일자"},    {"DQM12", "카드번호"}});
}

void TFormDQGuestRep::SendSMS() {
  if (!BitBtnSMS->isEnabled()) return;
  sendSms(QStringLiteral("KVM01"), QStringLiteral("KVM12"));
  // Brings the ledger back to the front with the keyboard focus once sendSms returns.
  raise();
  activateWindow();
}

void TFormDQGuestRep::PrintDM() {
  if (!BitBtnPrtDM->isEnabled()) return;
  // Only the names of the postcode and address fields are set here; printDM supplies the rest of
  // the label job.
  printDM([](TxDM& dm) {
    dm.PostCode = QStringLiteral("KVM31");
    dm.Address1 = QStringLiteral("KVM32");
    dm.Address2 = QStringLiteral("KVM33");
  });
}

void TFormDQGuestRep::ImportExcel() {
  if (!BitBtnImport->isEnabled()) return;
  TDQMimport imp;
  imp.Table = &m_rows;
  // imp is captured by reference and lives only in this function, so the import has to run before
  // importRows returns.
  importRows([&] { imp.Execute(this); });
}

void TFormDQGuestRep::DeleteCurrent() {
  // At end of file there is no current customer to delete, even though the button may be enabled.
  if (!BitBtnDel->isEnabled() || !m_rows.active() || m_rows.table().eof()) return;
  if (!xMessageYN(QStringLiteral(
          "확실히 삭제하겠습니까 ?\r\r삭제를 할 경우 고객자료만 삭제되고 판매내역은\r삭제되지 않습니다.")))
    return;
  xbase::Table& t = m_rows.table();
  try {
    // A customer another PC deleted or renumbered since the list showed it
    // stays as it is.
    if (!xDeleteGuest(m_rows, m_events, m_syncMode)) {
      // Nothing was deleted in this case. The refresh brings in what the other PC changed, and the
      // cursor is not moved on.
      xMessage(xGuestChangedElsewhereMessage());
      refresh();
      return;
    }
    // Steps to the following customer so that the list does not stay on the deleted one. After the
    // last row the skip ends at end of file, and goBottom brings the cursor back onto a row.
    t.skip(1);
    if (t.eof()) t.goBottom();
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  // Reached after an engine error too, since the catch block only reports it.
  refresh();
}

// The procedure is the shared renumber template; xCustomerRenumbering supplies the part that is
// particular to customers.
void TFormDQGuestRep::ChangeNumbers(bool all) { renumber<xCustomerRenumbering>(all); }

void TFormDQGuestRep::QueueForApp() {
  if (!m_rows.active()) return;
  if (!xMessageYN(QStringLiteral("화면에 보이는 전체 자료를 스마트폰에서 보기위해서 앱서버 대기문서함에 등록합니다.\r"
                                 "등록 작업이 끝나고나면 반드시 { 고객관리-앱서버 연동작업 }에서 대기문서함의 자료를\r"
                                 "앱서버로 전송하셔야 합니다.\r\r확실히 진행하겠습니까 ?")))
    return;
  xWaitCursor wait;
  // The loop moves the cursor of the very table the grid shows, so painting is held back. It is
  // switched on again after the catch block, so an error cannot leave the grid frozen.
  Grid->setUpdatesEnabled(false);
  xbase::Table& t = m_rows.table();
  try {
    int n = 0;
    for (t.goTop(); !t.eof(); t.skip(1)) {
      // Lets the counter label repaint during a long run. User input is held back because a click
      // or key could move the cursor or start another operation in the middle of the loop.
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      LabelPosition->setText(QString::number(++n));
      SyncGuestToApp(QStringLiteral("B"), QStringLiteral("R"), m_rows.fieldText(QStringLiteral("KVM05")), true);
    }
  } catch (const std::exception& error) {
    // An error ends the whole run: the customers after the failing one are not queued.
    xEngineErrorMessage(error);
  }
  Grid->setUpdatesEnabled(true);
  refresh();
}

void TFormDQGuestRep::ShowCustomer() {
  if (!m_rows.active() || m_rows.table().eof()) return;
  xJumpToGuest(this, m_rows.fieldText(QStringLiteral("KVM05")));
}

void TFormDQGuestRep::memoSearch() { xRunAction(QStringLiteral("KVMemoScan.DQM"), this); }

void TFormDQGuestRep::seekClick() {
  if (!m_rows.active()) return;
  TGuestSeekResult chosen;
  // The first argument is 1 when a selection is active and 0 otherwise, with the condition passed
  // along. Record numbers in a DBF start at 1, so a RecNo of 0 means there is no record to go to.
  if (SeekGuestQuick(m_condition.isEmpty() ? 0 : 1, m_condition, chosen, this) && chosen.RecNo > 0)
    m_rows.table().goTo(uint32_t(chosen.RecNo));
  refresh();
}

void TFormDQGuestRep::sortClick() { sortRows<TFormDQGuestSort>(); }

void TFormDQGuestRep::settingsClick() {
  if (!BitBtnSet->isEnabled()) return;
  TFormDQGuestRepSet set(this);
  // m_cell was read when the window was shown, so it is read again after a save; a cancel has
  // changed nothing.
  if (set.exec() == QDialog::Accepted) ReadLedgerSettings();
}

#include "moc_uDQGuestRep.cpp"
