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

const QString kKey = QStringLiteral("DQGuestRepX2");
const QString kMark = QStringLiteral("KVM99");

// "##,###,##0" and "#,##0": the amount with its thousands groups.
QString grouped(const xbase::RecordView& v, int field) {
  if (field < 0) return QString();
  const std::string_view raw = v.raw(static_cast<size_t>(field));
  return QLocale(QLocale::English).toString(
      QString::fromLatin1(raw.data(), static_cast<qsizetype>(raw.size())).trimmed().toLongLong());
}

}  // namespace

TFormDQGuestRep::TFormDQGuestRep(QWidget* owner) : QWidget(owner, Qt::Window | Qt::Tool | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("FormDQGuestRep"));
  setWindowTitle(QStringLiteral(" 고객관리대장"));
  setFont(xFormFont(12));
  buildUi();
}

TFormDQGuestRep::~TFormDQGuestRep() { closeTables(); }

QList<xGridColumn> TFormDQGuestRep::Columns() {
  QList<xGridColumn> cols;
  auto add = [&cols](const char* field, const char* title) { return xLedgerColumn(cols, field, title); };
  xbase::Table* t = m_dqm.active() ? &m_dqm.table() : nullptr;
  auto index = [t](const char* f) { return t ? t->fieldIndex(f) : -1; };
  const int dm = index("KVM39"), sms = index("KVM49");
  xLedgerMarkColumn(cols, index("KVM99"), &m_mark);
  add("KVM39_N", "우편")->calc = [dm](const xbase::RecordView& v) {
    return dm >= 0 && v.raw(static_cast<size_t>(dm)) == "0" ? QStringLiteral("제외") : QString();
  };
  add("KVM49_N", "문자")->calc = [sms](const xbase::RecordView& v) {
    return sms >= 0 && v.raw(static_cast<size_t>(sms)) == "0" ? QStringLiteral("제외") : QString();
  };
  static const char* const plain[][2] = {
      {"KVM05", "관리번호"},  {"KVM01", "고객성명"},  {"DQM11", "고객정보"},     {"DQM01", "등록일자"},
      {"KVM34", "전화번호"},  {"KVM12", "휴대폰"},    {"DQM07", "배달장소1"},    {"KVM31", "우편번호"},
      {"KVM32", "주소(행정구역)"}, {"KVM33", "주소(상세주소)"}, {"DQM10", "배달장소2"}, {"DQM12", " 카드번호"},
      {"DQM14", "실적금액"},  {"DQM13", "#실적"},     {"KVM27", "그외전화"},     {"KVM28", "그외전화"},
      {"KVM35", "그외전화"},  {"DQM15", "최종방문일"}, {"DQM03", "누적금액"},    {"DQM02", "횟수"},
      {"DQM18", "미수금"},    {"DQM20", "잔여포인트"}};
  for (const auto& p : plain) {
    xGridColumn* c = add(p[0], p[1]);
    const QString f = c->field;
    if (f == "DQM03" || f == "DQM14" || f == "DQM18" || f == "DQM20" || f == "DQM13") {
      const int i = index(p[0]);
      c->calc = [i](const xbase::RecordView& v) { return grouped(v, i); };
      c->alignment = int(Qt::AlignRight | Qt::AlignVCenter);
    }
  }
  return cols;
}

void TFormDQGuestRep::buildUi() {
  auto* top = new QVBoxLayout(this);
  top->addLayout(xLedgerListHead(this, NavButtons, LabelPosition, [this](int how) { move(how); }));

  Grid = new TListGrid(kKey, this);
  Grid->setHighlightIndex(7, kGridTint);
  Grid->setHighlightWins(true);
  Grid->installEventFilter(this);
  Grid->setMenuItems({{QStringLiteral("&1. 메모장검색 - 특정 단어가 들어간 메모장을 검색합니다"), [this] { memoSearch(); }},
                      {QStringLiteral("&2. 앱서버 연동작업 - 화면에 보이는 자료를 연동자료로 등록합니다"),
                       [this] { QueueForApp(); }}});
  top->addWidget(Grid, 1);
  connect(Grid, &TListGrid::recordChanged, this, [this] { ShowPosition(); });
  connect(Grid, &QAbstractItemView::doubleClicked, this, [this] { xPressIfEnabled(BitBtnInfo); });

  xLedgerButtonRows(this, top,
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
  resize(1200, 640);
}

// ---- show and close ------------------------------------------------------------------

void TFormDQGuestRep::openTables() {
  closeTables();
  m_root = xServerPath();
  OpenKVEVENT(m_root, m_events, false);
  OpenDQMTable(m_root, m_dqm, false);
}

void TFormDQGuestRep::closeTables() { xCloseQuietly({&m_dqm, &m_events}); }

void TFormDQGuestRep::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (e->spontaneous()) return;
  xApplyFormColor(this);
  m_count = 0;
  m_condition.clear();
  m_count2 = 0;
  try {
    openTables();
    m_mark = xDrawMark(m_dqm, kMark);
    xLedgerOpenAtKeptSort(m_dqm, kKey);
  } catch (const std::exception& error) {
    closeTables();
    xEngineErrorMessage(error);
  }
  xLedgerShowGrid(Grid, m_dqm, Columns());
  Grid->setColumnWidth(3, 63);  // the number
  Grid->loadLayout();
  xReadPosition(this, kKey, 100, 2);
  ColourColumns();
  ApplyRights();
  ReadLedgerSettings();
  Grid->syncToTable();
  ShowPosition();
}

void TFormDQGuestRep::closeEvent(QCloseEvent* e) {
  xLedgerListClosing(this, Grid, m_dqm, kKey, [this] { closeTables(); });
  QWidget::closeEvent(e);
}

void TFormDQGuestRep::ReadLedgerSettings() {
  m_cell = xReadLedgerCell();
  m_syncMode = xReadVelota(QStringLiteral("ST"));
  if (m_syncMode.trimmed().isEmpty()) m_syncMode = QStringLiteral("N");
}

void TFormDQGuestRep::ColourColumns() { Grid->CurrentSort(); }

void TFormDQGuestRep::ApplyRights() {
  const bool open = m_dqm.active();
  BitBtnSeq->setEnabled(open && xCanSup());
  BitBtnAuto->setEnabled(open && xCanSup());
  BitBtnDel->setEnabled(open && xCanDel());
  BitBtnCard->setEnabled(open && xCanPrt() && xGuestCardPrintable());
  BitBtnRep->setEnabled(open && xCanPrt());
  BitBtnExport->setEnabled(open && xCanPrt());
  BitBtnImport->setEnabled(open && xCanDel());
  BitBtnPrtDM->setEnabled(open && xCanPrt() && xDMWindowRegistered());
  BitBtnSMS->setEnabled(open && xSMSSenderRegistered());
  BitBtnSet->setEnabled(xCanSup());
  for (QPushButton* b : {BitBtnSeek, BitBtnSort, BitBtnInfo, BitBtnMulty, BitBtnScopeClear}) b->setEnabled(open);
  const QList<QAction*> items = Grid->PopupMenu->actions();
  if (!items.isEmpty()) items[0]->setEnabled(xActionRegistered(QStringLiteral("KVMemoScan.DQM")));
}

void TFormDQGuestRep::ShowPosition() {
  if (!m_dqm.active()) {
    LabelPosition->setText(QStringLiteral("0 / 0"));
    return;
  }
  const int row = Grid->tableModel()->currentRow();
  LabelPosition->setText(QStringLiteral("%1 / %2").arg(Grid->tableModel()->positionOfRow(row)).arg(m_dqm.table().recCount()));
}

void TFormDQGuestRep::refresh() {
  Grid->refresh();
  ColourColumns();
  ShowPosition();
}

void TFormDQGuestRep::fail(const std::exception& error) {
  xEngineErrorMessage(error);
  refresh();
}

// ---- selection -------------------------------------------------------------------------

void TFormDQGuestRep::MultiSelect() {
  if (!m_dqm.active()) return;
  TFormDQGuestScope scope(this);
  if (scope.exec() != QDialog::Accepted) return;
  refresh();
  try {
    xMarkFiltered(m_dqm, kMark, scope.ConditionText, m_mark, m_count, m_condition, m_count2);
  } catch (const std::exception& error) {
    fail(error);
    return;
  }
  m_dqm.table().goTop();
  refresh();
}

void TFormDQGuestRep::AllRows() {
  if (!m_dqm.active()) return;
  try {
    xMarkBegin(m_dqm, kMark, m_mark, m_count, m_condition);
  } catch (const std::exception& error) {
    fail(error);
    return;
  }
  m_condition.clear();
  m_count2 = 0;
  refresh();
}

void TFormDQGuestRep::ToggleMark() {
  if (!m_dqm.active() || m_dqm.table().eof()) return;
  try {
    xMarkToggle(m_dqm, kMark, m_mark, m_count);
  } catch (const std::exception& error) {
    fail(error);
    return;
  }
  refresh();
}

void TFormDQGuestRep::OnMarkedRows(const std::function<void()>& work) {
  xLedgerOnMarkedRows(m_dqm, kMark, m_mark, m_count, m_condition, [this] { refresh(); }, work);
}

// ---- the work on rows ------------------------------------------------------------------

void TFormDQGuestRep::PrintCards() {
  if (!BitBtnCard->isEnabled()) return;
  OnMarkedRows([this] { PrintGuestCard(true, m_count > 0, m_dqm); });
}

void TFormDQGuestRep::PrintLedger() {
  if (!BitBtnRep->isEnabled()) return;
  OnMarkedRows([this] {
    TDQPrt12 p;
    p.Table = &m_dqm;
    p.RangeFree = true;
    p.FromStart = m_count > 0;
    p.Execute(QStringLiteral("고객관리대장 "));
  });
}

void TFormDQGuestRep::ExportExcel() {
  if (!BitBtnExport->isEnabled()) return;
  OnMarkedRows([this] {
    TFormDBF2Excel f(this);
    f.SourceKind = QStringLiteral("DBF");
    f.ExportName = kKey;
    f.SourceTable = &m_dqm.table();
    static const char* const pairs[][2] = {
        {"KVM05", "고객번호"},   {"KVM01", "고객성명"},   {"DQM11", "고객정보"},   {"DQM01", "등록일자"},
        {"DQM07", "배달장소(1)"}, {"DQM10", "배달장소(2)"}, {"KVM34", "전화번호"},  {"KVM12", "휴 대 폰"},
        {"KVM27", "기타전화(1)"}, {"KVM28", "기타전화(2)"}, {"KVM35", "기타전화(3)"}, {"KVM31", "우편번호"},
        {"KVM32", "주소(1)"},    {"KVM33", "주소(2)"},    {"DQM15", "최근방문"},   {"DQM03", "누적금액"},
        {"DQM02", "이용횟수"},   {"DQM18", "미 수 금"},   {"DQM20", "잔여포인트"}, {"DQM16", "회원구분"},
        {"DQM17", "가입일자"},   {"DQM12", "카드번호"}};
    for (const auto& p : pairs) f.FieldList.push_back({QString::fromLatin1(p[0]), QString::fromUtf8(p[1])});
    f.exec();
  });
}

void TFormDQGuestRep::SendSMS() {
  if (!BitBtnSMS->isEnabled()) return;
  OnMarkedRows([this] {
    TxSMS sms;
    sms.Mode = QStringLiteral("A");
    sms.Table = &m_dqm;
    sms.ExcludeField = QStringLiteral("KVM49");
    sms.KeyField = QStringLiteral("KVM05");
    sms.Name = QStringLiteral("KVM01");
    sms.Phone = QStringLiteral("KVM12");
    sms.Send(this);
  });
  raise();
  activateWindow();
}

void TFormDQGuestRep::PrintDM() {
  if (!BitBtnPrtDM->isEnabled()) return;
  TxDM dm;
  dm.Table = &m_dqm;
  dm.Filter = xMarkCondition("KVM99", m_mark);
  dm.Choice = QStringLiteral("KVM39");
  dm.PostCode = QStringLiteral("KVM31");
  dm.Address1 = QStringLiteral("KVM32");
  dm.Address2 = QStringLiteral("KVM33");
  dm.Name = QStringLiteral("KVM01");
  dm.Number = QStringLiteral("KVM05");
  dm.Show(this);
  refresh();
}

void TFormDQGuestRep::ImportExcel() {
  if (!BitBtnImport->isEnabled()) return;
  TDQMimport imp;
  imp.Table = &m_dqm;
  try {
    imp.Execute(this);
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  refresh();
}

void TFormDQGuestRep::DeleteCurrent() {
  if (!BitBtnDel->isEnabled() || !m_dqm.active() || m_dqm.table().eof()) return;
  if (!xMessageYN(QStringLiteral("확실히 삭제하겠습니까 ?\r\r삭제를 할 경우 고객자료만 삭제되고 판매내역은\r삭제되지 않습니다.")))
    return;
  xbase::Table& t = m_dqm.table();
  try {
    // A customer another PC deleted or renumbered since the list showed it
    // stays as it is.
    if (!xDeleteGuest(m_dqm, m_events, m_syncMode)) {
      xMessage(xGuestChangedElsewhereMessage());
      refresh();
      return;
    }
    t.skip(1);
    if (t.eof()) t.goBottom();
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  refresh();
}

void TFormDQGuestRep::ChangeNumbers(bool all) {
  if (!(all ? BitBtnAuto : BitBtnSeq)->isEnabled() || !m_dqm.active() || m_dqm.table().eof()) return;
  xLedgerRenumber<xCustomerRenumbering>(m_dqm, m_events, all, this, m_root);
  refresh();
}

void TFormDQGuestRep::QueueForApp() {
  if (!m_dqm.active()) return;
  if (!xMessageYN(QStringLiteral("화면에 보이는 전체 자료를 스마트폰에서 보기위해서 앱서버 대기문서함에 등록합니다.\r"
                                 "등록 작업이 끝나고나면 반드시 { 고객관리-앱서버 연동작업 }에서 대기문서함의 자료를\r"
                                 "앱서버로 전송하셔야 합니다.\r\r확실히 진행하겠습니까 ?")))
    return;
  xWaitCursor wait;
  Grid->setUpdatesEnabled(false);
  xbase::Table& t = m_dqm.table();
  try {
    int n = 0;
    for (t.goTop(); !t.eof(); t.skip(1)) {
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      LabelPosition->setText(QString::number(++n));
      SyncGuestToApp(QStringLiteral("B"), QStringLiteral("R"), m_dqm.fieldText(QStringLiteral("KVM05")), true);
    }
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  Grid->setUpdatesEnabled(true);
  refresh();
}

void TFormDQGuestRep::ShowCustomer() {
  if (!m_dqm.active() || m_dqm.table().eof()) return;
  xJumpToGuest(this, m_dqm.fieldText(QStringLiteral("KVM05")));
}

void TFormDQGuestRep::memoSearch() { xRunAction(QStringLiteral("KVMemoScan.DQM"), this); }

void TFormDQGuestRep::seekClick() {
  if (!m_dqm.active()) return;
  TGuestSeekResult chosen;
  if (SeekGuestQuick(m_condition.isEmpty() ? 0 : 1, m_condition, chosen, this) && chosen.RecNo > 0)
    m_dqm.table().goTo(uint32_t(chosen.RecNo));
  refresh();
}

void TFormDQGuestRep::sortClick() {
  if (!m_dqm.active()) return;
  xRunSortDialog<TFormDQGuestSort>(this, &m_dqm);
  refresh();
}

void TFormDQGuestRep::settingsClick() {
  if (!BitBtnSet->isEnabled()) return;
  TFormDQGuestRepSet set(this);
  if (set.exec() == QDialog::Accepted) ReadLedgerSettings();
}

void TFormDQGuestRep::move(int how) {
  if (!m_dqm.active()) return;
  xLedgerListMove(m_dqm, how);
  refresh();
}

// ---- keys ------------------------------------------------------------------------------

bool TFormDQGuestRep::eventFilter(QObject* watched, QEvent* e) {
  return xLedgerMarkKey(watched, Grid, e, [this] { ToggleMark(); }) || QWidget::eventFilter(watched, e);
}

void TFormDQGuestRep::keyPressEvent(QKeyEvent* e) {
  if (!xLedgerPressKey(e, {BitBtnSeq, BitBtnAuto, BitBtnDel, BitBtnSeek, BitBtnSort, BitBtnInfo, BitBtnCard, BitBtnRep,
                           BitBtnMulty, BitBtnScopeClear, BitBtnClose}))
    QWidget::keyPressEvent(e);
}
