/*
 * Shows the companies as a list and starts the work on them: printing, export and import,
 * messages, mail, renumbering, deletion and search. The constructor hands the base TxLedgerList
 * its menu items and buttons together with their handlers, and most handlers pass the work back to
 * base helpers such as OnMarkedRows, which run it on the shared table m_rows. ApplyCorpRepRights
 * switches the controls by user rights and by whether the table is open; many handlers then ask
 * their own button whether they may run, so the two must be kept in step.
 */
#include "roster/uCorpRep.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "platform/xbase/Filter.h"
#include "corporate/LineReport.h"
#include "customers/GuestHandOffs.h"
#include "customers/ledger/LedgerListKit.h"
#include "excel/uDBF2Excel.h"
#include "session/xRights.h"
#include "settings/xSettings.h"
#include "shell/xDM.h"
#include "shell/xMailSend.h"
#include "shell/xSMS.h"
#include "tables/uKVEvent.h"
#include "tables/uLibProcChange.h"
#include "tables/xMark.h"
#include "text/xText.h"
#include "company/uCorpMain.h"
#include "roster/uCorpScope.h"
#include "company/uCorpSeek.h"
#include "company/uCorpSort.h"
#include "company/uKVCimport.h"
#include "corporate/uKVMemoScan.h"
#include "company/uKVPrt21.h"
#include "roster/uLibKVPrt.h"
#include "grids/uListGrid.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xMessage.h"

namespace {
const QString kCorpRepKey = QStringLiteral("CorpRepx1");
constexpr unsigned int kThirteenth = 0x00FAEDDA;

// The codes are those spelled out in the export heading of KVM39: 1 business, 2 head office, 3
// both, 0 left out. Any other content, a blank included, shows as the error word.
QString dmWord(std::string_view c) {
  if (c == "0") return QStringLiteral("제외");
  if (c == "1") return QStringLiteral("사업");
  if (c == "2") return QStringLiteral("본사");
  if (c == "3") return QStringLiteral("모두");
  return QStringLiteral("오류");
}
}  // namespace

TFormCorpRep::TFormCorpRep(QWidget* owner) : TxLedgerList(owner, "FormCorpRep", " 업체자료 관리대장", kCorpRepKey) {
  m_showSelectionCount = true;
  // ApplyCorpRepRights finds the export and import items of this menu by position, so an item
  // added or moved here means changing the indexes there.
  buildList(
      12, kThirteenth,
      {{QStringLiteral("&1. 메모장검색 - 특정 단어가 들어간 메모장을 검색합니다"), [this] { MemoSearch(); }},
       {QStringLiteral("&2. 엑셀로 저장하기 - 화면에 보이는 자료를 엑셀파일로 저장합니다"), [this] { ExportExcel(); }},
       {QStringLiteral("&3. 엑셀을 붙여넣기 - 외부의 엑셀파일을 불러옵니다"), [this] { ImportExcel(); }}},
      [this] { ShowOnMaster(); },
      {{&BitBtnSeq, "관리번호변경[F2]", "BitBtnSeq", [this] { ChangeCorpNumber(false); }},
       {&BitBtnAuto, "관리번호자동[F3]", "BitBtnAuto", [this] { ChangeCorpNumber(true); }},
       {&BitBtnDel, " 자료삭제[F4]", "BitBtnDel", [this] { DeleteCurrent(); }},
       {&BitBtnSeek, "자료검색[F5]", "BitBtnSeek", [this] { seekClick(); }},
       {&BitBtnSort, "정렬순서[F6]", "BitBtnSort", [this] { sortClick(); }},
       {&BitBtnInfo, "고객정보[F7]", "BitBtnInfo", [this] { ShowOnMaster(); }},
       {&BitBtnCard, "업체카드[F8]", "BitBtnCard", [this] { PrintCards(); }},
       {&BitBtnRep, "관리대장[F9]", "BitBtnRep", [this] { PrintRoster(); }}},
      {{&BitBtnMulty, "다중선택[F11]", "BitBtnMulty", [this] { MultiSelect(); }},
       {&BitBtnAll, "전체자료[F12]", "BitBtnAll", [this] { AllRows(); }},
       {&BitBtnPrtDM, "우편라벨(D.M)인쇄", "BitBtnPrtDM", [this] { PrintDM(); }},
       {&BitBtnSMS, "문자메시지(S M S)", "BitBtnSMS", [this] { SendSMS(); }},
       {&BitBtnMail, " e-메일전송", "BitBtnMail", [this] { SendMail(); }},
       {&BitBtnSet, "환경설정", "BitBtnSet", [this] { settingsClick(); }},
       {&BitBtnClose, "완료[Esc]", "BitBtnClose", [this] { close(); }}});
  // Must come after buildList, which is given the address of BitBtnAll so that it can fill in the
  // button.
  m_allRows = BitBtnAll;
}

QList<xGridColumn> TFormCorpRep::Columns() {
  QList<xGridColumn> cols = markColumns(dmWord);
  // With no open table there is nothing to test against, so every column is listed; with one, the
  // fields it lacks are left out below.
  xbase::Table* t = m_rows.active() ? &m_rows.table() : nullptr;
  static const char* const plain[][2] = {{"KVM05", "관리번호"},
                                         {"KVM01", "업 체 명"},
                                         {"KVM04", "고객분류"},
                                         {"KVC06", "CD"},
                                         {"KVM07", "구분일자"},
                                         {"KVC08", "대표자명"},
                                         {"KVM13", "휴대폰번호"},
                                         {"KVC18", "담당자명"},
                                         {"KVC19", "담당직책"},
                                         {"KVM12", "휴대폰번호"},
                                         {"KVM21", "사업부"},
                                         {"KVM22", "사업부(행정단위)"},
                                         {"KVM23", "사업부(상세주소)"},
                                         {"KVM27", "사업부(전화)"},
                                         {"KVM29", "사업부(전화2)"},
                                         {"KVM28", "사업부(팩스)"},
                                         {"KVM31", "본사"},
                                         {"KVM32", "본사(행정단위)"},
                                         {"KVM33", "본사(상세주소)"},
                                         {"KVM34", "본사(전화)"},
                                         {"KVM36", "본사(전화2)"},
                                         {"KVM35", "본사(팩스)"},
                                         {"KVC09", "개업일자"},
                                         {"KVC12", "년매출액"},
                                         {"KVC13", "종업원수"},
                                         {"KVC14", "비고 - 2"},
                                         {"KVC15", "비고 - 3"},
                                         {"KVM17", "D.M우편"},
                                         {"KVC41", "기타-1"},
                                         {"KVC43", "기타-2"},
                                         {"KVC42", "기타-3"},
                                         {"KVC44", "기타-4"},
                                         {"KVC16", "추가사항1"},
                                         {"KVC17", "추가사항2"},
                                         {"KVM18", "E-Mail"},
                                         {"KVM40", "HomePage"}};
  for (const auto& p : plain)
    if (!t || t->fieldIndex(p[0]) >= 0) xLedgerColumn(cols, p[0], p[1]);
  return cols;
}

void TFormCorpRep::openRows() { OpenKVC(m_root, m_rows, false); }

// Most controls need both an open table and a right or a registered sender. The settings button
// depends on the supervisor right alone, as its dialog does not use the rows.
void TFormCorpRep::ApplyCorpRepRights() {
  const bool open = m_rows.active();
  BitBtnSeq->setEnabled(open && xCanSup());
  BitBtnAuto->setEnabled(open && xCanSup());
  BitBtnSet->setEnabled(xCanSup());
  BitBtnDel->setEnabled(open && xCanDel());
  BitBtnCard->setEnabled(open && xCanPrt());
  BitBtnRep->setEnabled(open && xCanPrt());
  BitBtnPrtDM->setEnabled(open && xDMWindowRegistered());
  BitBtnSMS->setEnabled(open && xSMSSenderRegistered());
  BitBtnMail->setEnabled(open && xMailSenderRegistered());
  // These five only need the open table; no user right is asked for them.
  for (QPushButton* b : {BitBtnSeek, BitBtnSort, BitBtnInfo, BitBtnMulty, BitBtnAll}) b->setEnabled(open);
  const QList<QAction*> items = Grid->PopupMenu->actions();
  // Item 1 is the export and item 2 the import; item 0, the memo search, is not switched here. The
  // size test keeps both indexes within the menu.
  if (items.size() >= 3) {
    items[1]->setEnabled(open && xCanRep());
    items[2]->setEnabled(open && xCanRep());
  }
}

void TFormCorpRep::MultiSelect() {
  if (!m_rows.active()) return;
  TFormCorpScope scope(this);
  // Cancelling leaves the current selection as it was, since selectBy runs only after the dialog
  // is accepted.
  if (scope.exec() == QDialog::Accepted) selectBy(scope.ConditionText);
}

// ---- the work on rows ----------------------------------------------------------------

void TFormCorpRep::PrintCards() {
  // The button's state stands for both conditions, table open and printing right, so a call that
  // does not come from a click is held to the same rule.
  if (!BitBtnCard->isEnabled()) return;
  OnMarkedRows([this] {
    TKVPrt21 card;
    card.CardTable = &m_rows;
    card.RangeOpen = 1;
    // The same test on m_count is passed to the roster in PrintRoster; change both together.
    card.RangeAll = m_count > 0 ? 1 : 0;
    card.PrintCorpCard(QStringLiteral("업체카드 인쇄"));
  });
}

void TFormCorpRep::PrintRoster() {
  if (!BitBtnRep->isEnabled()) return;
  OnMarkedRows([this] { PrintCorpRoster(true, m_count > 0, &m_rows); });
}

void TFormCorpRep::ExportExcel() {
  // The export is a menu item without a button of its own, so the right is asked directly here, as
  // in ImportExcel.
  if (!m_rows.active() || !xCanRep()) return;
  // The pairs set the column order of the sheet, which differs from the grid's: the sheet starts
  // with KVM05, KVM07 and KVM04, the grid's plain columns with KVM05, KVM01 and KVM04.
  exportToExcel({{"KVM05", "업체번호"},           {"KVM07", "구분일자"},
                 {"KVM04", "고객분류"},           {"KVM01", "업 체 명"},
                 {"KVC08", "대표자명"},           {"KVM13", "휴대폰#1"},
                 {"KVC18", "담당자명"},           {"KVM12", "휴대폰#2"},
                 {"KVC19", "직    책"},           {"KVC06", "구분코드"},
                 {"KVM18", "E - Mail"},           {"KVM40", "HomePage"},
                 {"KVC09", "개업일자"},           {"KVC12", "년매출액"},
                 {"KVC13", "종업원수"},           {"KVC41", "기타사항(1)"},
                 {"KVC43", "기타사항(2)"},        {"KVC42", "기타사항(3)"},
                 {"KVC44", "기타사항(4)"},        {"KVM21", "사업우편"},
                 {"KVM22", "사업주소(1)"},        {"KVM23", "사업주소(2)"},
                 {"KVM27", "사업전화"},           {"KVM29", "사업전화2"},
                 {"KVM28", "사업팩스"},           {"KVM31", "본사우편"},
                 {"KVM32", "본사주소(1)"},        {"KVM33", "본사주소(2)"},
                 {"KVM34", "본사전화"},           {"KVM36", "본사전화2"},
                 {"KVM35", "본사팩스"},           {"KVM39", "D.M(1사업2본사3모두0제외)"},
                 {"KVM49", "문자(1.발송 0.제외)"}});
}

void TFormCorpRep::ImportExcel() {
  if (!m_rows.active() || !xCanRep()) return;
  TKVCimport imp;
  imp.Table = &m_rows;
  // The importer is a local object taken by reference, so importRows has to finish the work before
  // it returns.
  importRows([&] { imp.ImportCorpExcel(this); });
}

void TFormCorpRep::SendSMS() {
  if (!BitBtnSMS->isEnabled()) return;
  sendSms(QStringLiteral("KVC18"), QStringLiteral("KVM13"), QStringLiteral("KVM12"));
  // The gateway window is opened whatever sendSms did, as no result of it is looked at.
  TxSMS::ShowGatewayForm(this);
}

void TFormCorpRep::SendMail() {
  if (!BitBtnMail->isEnabled()) return;
  // The mail object is built inside the callback and receives the whole table; name and address
  // are given as field names to be read from its rows, not as values.
  OnMarkedRows([this] {
    TxMailSend mail;
    mail.Mode = QStringLiteral("A");
    mail.Table = &m_rows;
    mail.NameField = QStringLiteral("KVM01");
    mail.AddressField = QStringLiteral("KVM18");
    mail.Send(this);
  });
}

void TFormCorpRep::PrintDM() {
  if (!BitBtnPrtDM->isEnabled()) return;
  // Both addresses of a company are handed over: KVM21 to KVM23 hold the business one, KVM31 to
  // KVM33 the head office. The callback only names fields, and printDM does the rest.
  printDM([](TxDM& dm) {
    dm.PostCode = QStringLiteral("KVM21");
    dm.Address1 = QStringLiteral("KVM22");
    dm.Address2 = QStringLiteral("KVM23");
    dm.PostCode2 = QStringLiteral("KVM31");
    dm.Address21 = QStringLiteral("KVM32");
    dm.Address22 = QStringLiteral("KVM33");
    dm.Company = QStringLiteral("KVC08");
    dm.Contact = QStringLiteral("KVC18");
    dm.Position = QStringLiteral("KVC19");
  });
}

void TFormCorpRep::DeleteCurrent() {
  if (!BitBtnDel->isEnabled()) return;
  xDeleteCurrentRow(
      m_rows, QStringLiteral(
                  "확실히 삭제하겠습니까 ?\r\r삭제를 할 경우 고객자료만 삭제되고 관련된\r정보는 변동이 없습니다.\r\r"));
  // Runs even if the user declined the question, since the answer is not returned to this method.
  refresh();
}

// F2 passes false and F3 passes true; the numbering rules themselves come from xCorpRenumbering,
// the base template does the work.
void TFormCorpRep::ChangeCorpNumber(bool all) { renumber<xCorpRenumbering>(all); }

void TFormCorpRep::ShowOnMaster() {
  // At the end of the table there is no current row, and so no company number to pass on.
  if (!m_rows.active() || m_rows.table().eof()) return;
  QWidget* w = xScreenInstance(QStringLiteral("FormCorpMain"));
  auto* master = qobject_cast<TFormCorpMain*>(w);
  // Covers both a screen that could not be had and one of another class, as qobject_cast gives
  // null for either.
  if (!master) return;
  // A master window the user opened for work of his own is not taken over; he is asked to close it
  // first. One that is hidden, or was itself opened by a call, is used again.
  if (master->isVisible() && !master->OpenedByCall()) {
    xMessage(
        QStringLiteral("{ 업체관리-업체자료 고객관리 } 창에서 하던 작업을 마무리 하시고\r\r창을 닫으셔야 합니다. "
                       "창이 닫힌 상태에서만 이 기능을 지원합니다."));
    return;
  }
  master->show();
  master->raise();
  // The company is passed by its number KVM05, not by record number, so the master does not depend
  // on this list's position or order.
  master->ShowCorpForCall(this, QString(), m_rows.fieldText(QStringLiteral("KVM05")), QString());
}

void TFormCorpRep::MemoSearch() {
  // The window is fetched once and kept. If the registry has none, one is created with this form
  // as its parent, so Qt deletes it along with the form.
  if (!m_memoScan) {
    m_memoScan = qobject_cast<TFormKVMemoScan*>(xScreenInstance(QStringLiteral("FormKVMemoScan")));
    if (!m_memoScan) m_memoScan = new TFormKVMemoScan(this);
  }
  // Mode and hand-off are set at each call and not just at creation, because the kept window may
  // have been left in another state.
  m_memoScan->UseCompanies();
  m_memoScan->MemoShowCustomer = m_handOffs.openOrderWindow;
  m_memoScan->show();
  m_memoScan->raise();
  m_memoScan->activateWindow();
}

void TFormCorpRep::seekClick() {
  if (!m_rows.active()) return;
  TFormCorpSeek seek(this);
  // Declared outside the if because the dialog is given its address and may use it until exec
  // returns.
  std::optional<xbase::Condition> c;
  if (m_count2 > 0 && !m_condition.isEmpty()) {
    // The stored selection as the search's extra condition, rebuilt from
    // the scope's settings (never from its text).
    c = TCorpScope::Load().ConditionObject();
  }
  // Count and pointer go together: without a condition object the count is handed over as 0, even
  // when m_count2 is larger.
  seek.setCorpCondition(c ? m_count2 : 0, c ? &*c : nullptr);
  // Record number 0 means that nothing was picked, and the list then stays on its row; a pick of
  // 25 moves it to record 25.
  if (seek.exec() == QDialog::Accepted && seek.corpPick().RecNo > 0) m_rows.table().goTo(seek.corpPick().RecNo);
  refresh();
}

// The base template sortRows runs the dialog; this class only supplies the dialog type for
// companies.
void TFormCorpRep::sortClick() { sortRows<TFormCorpSort>(); }

void TFormCorpRep::settingsClick() {
  // Repeats the supervisor test of ApplyCorpRepRights through the button. The list is not
  // refreshed afterwards.
  if (!BitBtnSet->isEnabled()) return;
  TFormCorpRepForm f(this);
  f.exec();
}

#include "moc_uCorpRep.cpp"
