/*
 * Runs the anniversary list window: it opens KVMS.DBF and the customer master when shown, shows
 * the rows in a grid, and closes both tables when the window closes. m_filter holds the condition
 * the list stands on; printing and group messages set a narrower one for a while and then put
 * m_filter back. Rows are chosen by a mark, the value m_mark stored in KVDM99, which the grid, the
 * labels and the report all test. The actions that change rows, order or filter end in refresh(),
 * which brings grid, count and buttons back in line.
 */
#include "anniversaries/uDMMake.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "platform/xbase/Filter.h"
#include "customers/GuestHandOffs.h"
#include "excel/uDBF2Excel.h"
#include "session/xRights.h"
#include "settings/xSettings.h"
#include "shell/xDM.h"
#include "shell/xSMS.h"
#include "tables/uLibDQ.h"
#include "tables/xMark.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "anniversaries/uDMSeek.h"
#include "anniversaries/uKVPrt04.h"
#include "grids/uListGrid.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xMessage.h"
#include "anniversaries/xKVScope94.h"

namespace {

// One name serves as settings section, grid layout key and export name, so changing it loses the
// users' saved sort, layout and position.
const QString kDmMakeKey = QStringLiteral("DMMake7");
const QString kDmMakeMark = QStringLiteral("KVDM99");
const QString kHint = QStringLiteral("마우스 우측버튼을 클릭하면 숨어있는 기능이 보입니다");

}  // namespace

TFormDMMake::TFormDMMake(QWidget* owner) : QWidget(owner, Qt::Window | Qt::Tool | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("FormDMMake"));
  setWindowTitle(QStringLiteral(" 기념일현황/양력일기준"));
  setFont(xFormFont(12));
  // Both are replaceable function members; these are the defaults that showEvent and
  // ThisYearPass() call through.
  OpenMaster = &OpenDQMTable;
  FillRecord = [](xDataSet& master, const QString& no) { return FillDMRecord(master, no); };

  auto* top = new QVBoxLayout(this);
  auto* head = new QHBoxLayout;
  LabelTitle = new QLabel(kHint, this);
  LabelTitle->setObjectName(QStringLiteral("LabelTitle"));
  LabelCount = new QLabel(this);
  LabelCount->setObjectName(QStringLiteral("LabelCount"));
  head->addWidget(LabelTitle, 1);
  head->addWidget(LabelCount);
  top->addLayout(head);
  Grid = new TListGrid(kDmMakeKey, this);
  // Counted from 0, entry 12 of Columns() is KVDM05, the solar date: three calculated columns
  // stand before the plain ones. Check this number whenever columns are added or moved.
  Grid->setHighlightIndex(12, kGridTint);
  Grid->setHighlightWins(true);
  // The grid normally has the focus, so the window has to filter its events to see the mark key.
  Grid->installEventFilter(this);
  Grid->setMenuItems(
      {{QStringLiteral("&1. 엑셀저장 - 화면에 보이는 내용을 엑셀파일로 저장합니다"), [this] { ExportExcel(); }},
       {QStringLiteral("&2. 올해생일계산 - 생년월일을 기준으로 올해의 생일/나이를 계산합니다 "),
        [this] { ThisYearPass(); }}});
  top->addWidget(Grid, 1);
  connect(Grid, &TListGrid::recordChanged, this, [this] { updateInfo(); });
  // Going through the button keeps one rule for both ways in: when updateInfo() has disabled it, a
  // double click does nothing either.
  connect(Grid, &QAbstractItemView::doubleClicked, this, [this] { xPressIfEnabled(BitBtnInfo); });

  auto* row = new QHBoxLayout;
  BitBtnSeek = xDialogButton(this, QStringLiteral("검색[F5]"), QString(), "BitBtnSeek");
  BitBtnSort = xDialogButton(this, QStringLiteral("정렬[F6]"), QString(), "BitBtnSort");
  BitBtnInfo = xDialogButton(this, QStringLiteral("고객정보[F7]"), QString(), "BitBtnInfo");
  BitBtnRep = xDialogButton(this, QStringLiteral("보고서[F9]"), QString(), "BitBtnRep");
  BitBtnScope = xDialogButton(this, QStringLiteral("범위설정[F10]"), QString(), "BitBtnScope");
  BitBtnScopeClear = xDialogButton(this, QStringLiteral("전체자료[F11]"), QString(), "BitBtnScopeClear");
  BitBtnPrtDM = xDialogButton(this, QStringLiteral("우편라벨(DM)"), QString(), "BitBtnPrtDM");
  BitBtnSMSAll = xDialogButton(this, QStringLiteral("단체문자"), QString(), "BitBtnSMSAll");
  BitBtnSMSOne = xDialogButton(this, QStringLiteral("개별문자"), QString(), "BitBtnSMSOne");
  BitBtnClose = xDialogButton(this, QStringLiteral("완료[Esc]"), QString(), "BitBtnClose");
  for (QPushButton* b : {BitBtnSeek, BitBtnSort, BitBtnInfo, BitBtnRep, BitBtnScope, BitBtnScopeClear, BitBtnPrtDM,
                         BitBtnSMSAll, BitBtnSMSOne, BitBtnClose})
    row->addWidget(b);
  top->addLayout(row);
  connect(BitBtnSeek, &QPushButton::clicked, this, [this] { Seek(); });
  connect(BitBtnSort, &QPushButton::clicked, this, [this] { SortClick(); });
  connect(BitBtnInfo, &QPushButton::clicked, this, [this] { ShowCustomer(); });
  connect(BitBtnScope, &QPushButton::clicked, this, [this] { scopeClick(); });
  connect(BitBtnRep, &QPushButton::clicked, this, [this] { Report(); });
  connect(BitBtnScopeClear, &QPushButton::clicked, this, [this] { AllRows(); });
  connect(BitBtnPrtDM, &QPushButton::clicked, this, [this] { PrintDM(); });
  connect(BitBtnSMSAll, &QPushButton::clicked, this, [this] { SendSMSAll(); });
  connect(BitBtnSMSOne, &QPushButton::clicked, this, [this] { SendSMSOne(); });
  connect(BitBtnClose, &QPushButton::clicked, this, &QWidget::close);
  resize(1200, 620);
}

// Covers a window destroyed without a closeEvent; after a normal close the tables have already
// been closed there.
TFormDMMake::~TFormDMMake() { closeTables(); }

// The first handler stays: one set earlier is not replaced by a later hand-off.
void TFormDMMake::takeHandOffs(const xMainHandOffs& h) {
  if (!ShowGuest) ShowGuest = h.showGuestRecord;
}

// The mark comes as a pointer because the cells read it each time they are drawn, so a newly drawn
// mark shows without rebuilding the columns; the string must outlive them. Field positions are
// looked up once for the given table. Without a table they are -1 and the three calculated columns
// stay blank.
QList<xGridColumn> TFormDMMake::Columns(const QString* mark, xbase::Table* t) {
  QList<xGridColumn> cols;
  auto index = [t](const char* f) { return t ? t->fieldIndex(f) : -1; };
  const int mk = index("KVDM99"), dm = index("KVDM39"), sms = index("KVDM49");
  xGridColumn c;
  c.field = QStringLiteral("KVDM99_N");
  c.title = QStringLiteral("선택");
  c.calc = [mark, mk](const xbase::RecordView& v) {
    if (mk < 0 || !mark || mark->isEmpty()) return QString();
    // A row counts as chosen only when its field equals the current mark; any other value left in
    // KVDM99 shows blank.
    return v.raw(static_cast<size_t>(mk)) == mark->toLatin1().toStdString() ? QStringLiteral("선택") : QString();
  };
  cols << c;
  c.field = QStringLiteral("KVDM39_N");
  c.title = QStringLiteral("우편");
  // Every stored value outside "0" to "3", a blank one included, shows as "오류", so unset rows are
  // visible in the list.
  c.calc = [dm](const xbase::RecordView& v) {
    if (dm < 0) return QString();
    const std::string_view s = v.raw(static_cast<size_t>(dm));
    return s == "0"   ? QStringLiteral("제외")
           : s == "1" ? QStringLiteral("직장")
           : s == "2" ? QStringLiteral("자택")
           : s == "3" ? QStringLiteral("모두")
                      : QStringLiteral("오류");
  };
  cols << c;
  c.field = QStringLiteral("KVDM49_N");
  c.title = QStringLiteral("문자");
  c.calc = [sms](const xbase::RecordView& v) {
    return sms >= 0 && v.raw(static_cast<size_t>(sms)) == "0" ? QStringLiteral("제외") : QString();
  };
  cols << c;
  static const char* const plain[][2] = {{"KVMS00", "관리번호"},
                                         {"KVMS06", "고객정보"},
                                         {"KVDM02", "性"},
                                         {"KVMS02", "기념일자"},
                                         {"KVMS03", "음"},
                                         {"KVMS05", "연중"},
                                         {"KVMS04", "기념내용"},
                                         {"KVMS08", "참고사항"},
                                         {"KVDM04", "연령"},
                                         {"KVDM05", "양력일자"},
                                         {"KVDM06", "음력일자"},
                                         {"KVDM12", "고객분류"},
                                         {"KVDM11", "휴대폰"},
                                         {"KVDM08", "전화번호1"},
                                         {"KVDM09", "전화번호2"},
                                         {"KVDM31", "자택우편"},
                                         {"KVDM32", "자택(행정주소)"},
                                         {"KVDM33", "자택(상세주소)"},
                                         {"KVDM21", "직장우편"},
                                         {"KVDM22", "직장(행정주소)"},
                                         {"KVDM23", "직장(상세주소)"},
                                         {"KVDM24", "직장상호"},
                                         {"KVDM25", "직장부서"},
                                         {"KVDM26", "직장직책"}};
  for (const auto& p : plain) cols << xGridColumn{QString::fromLatin1(p[0]), QString::fromUtf8(p[1]), {}, 0};
  return cols;
}

void TFormDMMake::closeTables() { xCloseQuietly({&m_kvms, &m_master}); }

// Spontaneous show events come from the window system, for example on restoring a minimized
// window, and must not reopen the tables or reset the filter. If opening fails, both tables are
// closed and the rest still runs, giving an empty grid and a count of "0".
void TFormDMMake::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (e->spontaneous()) return;
  xApplyFormColor(this);
  m_root = xServerPath();
  m_count = 0;
  try {
    // A window that was hidden and not closed comes here with its tables still open.
    closeTables();
    if (OpenMaster) {
      OpenMaster(m_root, m_master, false, false);
      m_master.setOrderByName(KeyField);
    }
    OpenKVMS(m_root, m_kvms, false);
    m_mark = xDrawMark(m_kvms, kDmMakeMark);
    int tag = xStrToInt(xReadString(kDmMakeKey, QStringLiteral("SORT"), QStringLiteral("1")));
    // A saved tag may not fit the present index: with seven tags, a stored 9 falls back to 1, and
    // so does 0.
    if (tag < 1 || tag > m_kvms.tagNames().size()) tag = 1;
    m_kvms.setOrder(tag);
    ResetFilter();
  } catch (const std::exception& error) {
    closeTables();
    xEngineErrorMessage(error);
  }
  m_range = TDMRange::Load();
  BitBtnRep->setEnabled(xCanPrt());
  BitBtnPrtDM->setEnabled(xCanPrt() && xDMWindowRegistered());
  BitBtnSMSAll->setEnabled(xSMSSenderRegistered());
  BitBtnSMSOne->setEnabled(xSMSSenderRegistered());
  // Must follow the opening, since Columns() takes its field positions from the open table.
  Grid->setDataSet(m_kvms.active() ? &m_kvms : nullptr, Columns(&m_mark, m_kvms.active() ? &m_kvms.table() : nullptr));
  Grid->loadLayout();
  xReadPosition(this, kDmMakeKey, 120, 2);
  refresh();
}

// Sort and layout are saved only while the table is open, so a failed opening does not overwrite
// the stored settings.
void TFormDMMake::closeEvent(QCloseEvent* e) {
  if (m_kvms.active()) {
    xWriteString(kDmMakeKey, QStringLiteral("SORT"), QString::number(m_kvms.order()));
    Grid->saveLayout();
  }
  // The grid lets go of the data set before the tables close, as it would otherwise still read
  // rows from them. It keeps its columns by being handed its own list.
  Grid->setDataSet(nullptr, Grid->tableModel()->columns());
  closeTables();
  xWritePosition(this, kDmMakeKey, y(), x());
  QWidget::closeEvent(e);
}

// Common last step of the actions. The grid is renewed first, then the count and the buttons are
// derived from the table's current state.
void TFormDMMake::refresh() {
  Grid->refresh();
  Grid->CurrentSort();
  ShowCount();
  updateInfo();
}

// The focus goes back to the grid so that the mark key works again after a button was clicked.
void TFormDMMake::ShowCount() {
  LabelCount->setText(m_kvms.active() ? QString::number(xbase::visibleCount(m_kvms.table())) : QStringLiteral("0"));
  Grid->setFocus();
}

// The customer button needs a current row, a handler to call and an owner number in that row; at
// the end of the table there is no row to read.
void TFormDMMake::updateInfo() {
  const bool on = m_kvms.active() && !m_kvms.table().eof();
  BitBtnInfo->setEnabled(on && ShowGuest && !xIsBlank(m_kvms.fieldText(QStringLiteral("KVMS00"))));
}

// Replaces m_filter too, not only the filter on the table, so ranges applied later start from the
// base condition again. The list then stands on its last row.
void TFormDMMake::ResetFilter() {
  if (!m_kvms.active()) return;
  m_filter = xDMMakeBaseFilter();
  xSetFilter(m_kvms, m_filter);
  m_shown = static_cast<int>(xbase::visibleCount(m_kvms.table()));
  m_kvms.table().goBottom();
  LabelTitle->setText(kHint);
}

// The new range is joined to m_filter and does not replace it, so ranges narrow one another:
// 2024.05.01~2024.05.31 followed by 2024.05.10~2024.05.20 shows the rows that meet both.
// ResetFilter() is the way back to the full list. The range is saved before the filter is set, so
// the next opening offers it again.
void TFormDMMake::ApplyRange(const TDMRange& range) {
  if (!m_kvms.active()) return;
  m_range = range;
  m_range.Save();
  LabelTitle->setText(m_range.Title());
  m_filter = xAndCondition(m_filter, m_range.Condition());
  try {
    xSetFilter(m_kvms, m_filter);
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  m_shown = static_cast<int>(xbase::visibleCount(m_kvms.table()));
  m_kvms.table().goTop();
  refresh();
}

// The dialog works on a copy of the range, so cancelling leaves m_range as it was.
void TFormDMMake::scopeClick() {
  TFormKVScope94 d(this);
  d.Range = m_range;
  if (d.exec() == QDialog::Accepted) ApplyRange(d.Range);
}

// The marks are handled first, while m_filter is still the old one. An error there is shown, and
// the list is widened all the same.
void TFormDMMake::AllRows() {
  if (!m_kvms.active()) return;
  try {
    xMarkBegin(m_kvms, kDmMakeMark, m_mark, m_count, m_filter);
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  m_shown = 0;
  ResetFilter();
  refresh();
}

// At the end of the table there is no row to mark, for example when the filter leaves none.
void TFormDMMake::ToggleMark() {
  if (!m_kvms.active() || m_kvms.table().eof()) return;
  try {
    xMarkToggle(m_kvms, kDmMakeMark, m_mark, m_count);
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  refresh();
}

// The filter is reset before the dialog opens, so an applied range is gone even when the search is
// cancelled. The dialog searches its own copy of the open table, and the choice comes back as a
// record number, with 0 for none.
void TFormDMMake::Seek() {
  if (!m_kvms.active()) return;
  ResetFilter();
  TFormDMSeek d(this);
  if (d.exec() == QDialog::Accepted && d.ChosenRecNo) m_kvms.table().goTo(d.ChosenRecNo);
  refresh();
}

void TFormDMMake::SortClick() {
  if (!m_kvms.active()) return;
  TFormDMSort d(this);
  // The dialog works on this window's data set directly, so its result is not asked for and the
  // list is refreshed either way.
  d.setTable(&m_kvms);
  d.exec();
  refresh();
}

// Narrows the table to the rows chosen by mark, sends, and then puts the list's filter back.
// xMarkFilter hands out the record number that xMarkRestore uses to return to the row.
void TFormDMMake::SendSMSAll() {
  if (!m_kvms.active() || !BitBtnSMSAll->isEnabled()) return;
  uint32_t recNo = 0;
  try {
    xMarkFilter(m_kvms, kDmMakeMark, m_mark, m_count, m_filter, recNo);
    TxSMS sms;
    sms.Mode = QStringLiteral("A");
    sms.Table = &m_kvms;
    sms.ExcludeField = QStringLiteral("KVDM49");
    sms.KeyField = QStringLiteral("KVMS00");
    // In this mode Name and Phone carry field names, to be read from each row; SendSMSOne() puts
    // the values themselves there.
    sms.Name = QStringLiteral("KVMS06");
    sms.Phone = QStringLiteral("KVDM11");
    sms.Send(this);
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  // A separate try block, so that the list's filter comes back even when the sending threw.
  try {
    xMarkRestore(m_kvms, m_filter, true, recNo);
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  TxSMS::ShowGatewayForm(this);
  refresh();
}

// Works on the current row alone and pays no regard to marks, so filter and record stay as they
// are.
void TFormDMMake::SendSMSOne() {
  if (!m_kvms.active() || m_kvms.table().eof() || !BitBtnSMSOne->isEnabled()) return;
  TxSMS sms;
  sms.Mode = QStringLiteral("P");
  sms.Table = &m_kvms;
  sms.Name = m_kvms.fieldText(QStringLiteral("KVMS06"));
  sms.Phone = m_kvms.fieldText(QStringLiteral("KVDM11"));
  sms.Send(this);
}

// Hands over field names and the mark condition, not values. KVDM21 to KVDM26 are the workplace
// address and KVDM31 to KVDM33 the home one; KVDM39 holds the code for which of them applies, the
// same one the grid shows as "우편".
void TFormDMMake::PrintDM() {
  if (!m_kvms.active() || !BitBtnPrtDM->isEnabled()) return;
  TxDM dm;
  dm.Table = &m_kvms;
  dm.Filter = xMarkCondition("KVDM99", m_mark);
  dm.Choice = QStringLiteral("KVDM39");
  dm.PostCode = QStringLiteral("KVDM21");
  dm.Address1 = QStringLiteral("KVDM22");
  dm.Address2 = QStringLiteral("KVDM23");
  dm.Company = QStringLiteral("KVDM24");
  dm.Department = QStringLiteral("KVDM25");
  dm.Position = QStringLiteral("KVDM26");
  dm.Name = QStringLiteral("KVMS06");
  dm.PostCode2 = QStringLiteral("KVDM31");
  dm.Address21 = QStringLiteral("KVDM32");
  dm.Address22 = QStringLiteral("KVDM33");
  dm.Number = QStringLiteral("KVMS00");
  dm.Show(this);
  refresh();
}

void TFormDMMake::ExportExcel() {
  if (!m_kvms.active()) return;
  TFormDBF2Excel f(this);
  f.SourceKind = QStringLiteral("DBF");
  f.ExportName = kDmMakeKey;
  f.SourceTable = &m_kvms.table();
  // This list is kept apart from Columns(): a field added to the grid reaches the export only when
  // it is added here too, and the headings may differ.
  static const char* const pairs[][2] = {
      {"KVDM10", "고객번호"},   {"KVDM01", "고객정보"},    {"KVDM02", "性"},          {"KVDM03", "참고사항"},
      {"KVDM04", "비고"},       {"KVDM05", "양력일자"},    {"KVDM06", "음력일자"},    {"KVDM07", "음"},
      {"KVDM12", "고객분류"},   {"KVDM11", "휴대폰번호"},  {"KVDM08", "전화번호#1"},  {"KVDM09", "전화번호#2"},
      {"KVDM21", "직장우편"},   {"KVDM22", "직장주소(1)"}, {"KVDM23", "직장주소(2)"}, {"KVDM24", "직장상호"},
      {"KVDM25", "직장부서"},   {"KVDM26", "직장직책"},    {"KVDM31", "자택우편"},    {"KVDM32", "자택주소(1)"},
      {"KVDM33", "자택주소(2)"}};
  for (const auto& p : pairs) f.FieldList.push_back({QString::fromLatin1(p[0]), QString::fromUtf8(p[1])});
  f.exec();
  refresh();
}

// False means that no report was started: no table, a disabled button or a cancelled dialog. True
// is returned even when an error was shown while printing.
bool TFormDMMake::Report() {
  if (!m_kvms.active() || !BitBtnRep->isEnabled()) return false;
  TFormDMMakePSet set(QStringLiteral("기념일현황"), this);
  if (set.exec() != QDialog::Accepted) return false;
  const TDMMakePSet s = set.Settings;
  const QString title = s.ReportTitle(LabelTitle->text());
  // The report changes the filter and walks the records of the grid's own table, so drawing stops
  // until both are back.
  Grid->setUpdatesEnabled(false);
  xbase::Table& t = m_kvms.table();
  // Zero stands for no current row; the later steps then skip the jump back.
  const uint32_t recNo = t.eof() ? 0 : t.recNo();
  try {
    // The marked rows, or the rows of the list's filter when none is marked.
    xSetFilter(m_kvms, xMarkCondition("KVDM99", m_mark));
    if (xbase::visibleCount(t) == 0) {
      xSetFilter(m_kvms, m_filter);
      if (recNo) t.goTo(recNo);
    } else {
      t.goTop();
    }
    // The form chosen in the dialog decides between two printing classes, which take the same
    // table, line setting and title.
    if (s.FormName() == QStringLiteral("KVPRT#04")) {
      TKVPrt04 p;
      p.Table = &m_kvms;
      p.NoLine = s.RNOLINE;
      p.Execute(title);
    } else {
      TKVPrt05 p;
      p.Table = &m_kvms;
      p.NoLine = s.RNOLINE;
      p.Execute(title);
    }
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  // Runs after success and failure alike, so the list does not stay on the marked rows when
  // printing threw.
  try {
    xSetFilter(m_kvms, m_filter);
    if (recNo) t.goTo(recNo);
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  Grid->setUpdatesEnabled(true);
  refresh();
  return true;
}

// Asks first, because the pass rewrites dates, ages and owner copies in the table. False means it
// was not started.
bool TFormDMMake::ThisYearPass() {
  if (!m_kvms.active()) return false;
  const int year = xYearOf(xToday());
  if (!xMessageYN(
          QStringLiteral("올해(") + QString::number(year) +
          QStringLiteral(")를 기준으로 생년월일을 다시 계산합니다.\r"
                         "음력생일의 경우 매년 양력일자가 달라지므로 이 작업을 년초에 반드시 한번 하셔야 합니다\r\r"
                         "작업을 진행하겠습니까 ?")))
    return false;
  xWaitCursor wait;
  // Clears an applied range first, so that the pass is not limited to the rows last shown.
  ResetFilter();
  Grid->setUpdatesEnabled(false);
  try {
    xThisYearPass(
        m_kvms, year,
        [this](const QString& no) {
          // FillRecord is used only while the master is open; otherwise FillDMRecord is called
          // without an owner number.
          return FillRecord && m_master.active() ? FillRecord(m_master, no) : FillDMRecord(m_master, QString());
        },
        [this](int n, int total) {
          LabelCount->setText(QStringLiteral("%1 / %2").arg(n).arg(total));
          // Lets the counter repaint during the long loop. User input stays queued until later, so
          // no click can start another action while the pass is moving through the table.
          QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  // The loop ends past the last row, so a valid row is selected again before the grid draws.
  m_kvms.table().goBottom();
  Grid->setUpdatesEnabled(true);
  refresh();
  return true;
}

// The button's state stands for the checks of updateInfo(), so the row and its number are not
// tested again here.
void TFormDMMake::ShowCustomer() {
  if (!BitBtnInfo->isEnabled() || !ShowGuest) return;
  ShowGuest(this, QString(), m_kvms.fieldText(QStringLiteral("KVMS00")), m_kvms.fieldText(QStringLiteral("KVDM13")),
            QString(), QString());
}

// Returning true consumes the key, so the grid does not act on it as well.
bool TFormDMMake::eventFilter(QObject* watched, QEvent* e) {
  if (watched == Grid && xIsMarkKey(e)) {
    ToggleMark();
    return true;
  }
  return QWidget::eventFilter(watched, e);
}

// Keys that press no button go on to QWidget. Escape uses the close button and so takes the same
// path through closeEvent as a click.
void TFormDMMake::keyPressEvent(QKeyEvent* e) {
  if (!xPressKeyButton(e, {{Qt::Key_F5, BitBtnSeek},
                           {Qt::Key_F6, BitBtnSort},
                           {Qt::Key_F7, BitBtnInfo},
                           {Qt::Key_F9, BitBtnRep},
                           {Qt::Key_F10, BitBtnScope},
                           {Qt::Key_F11, BitBtnScopeClear},
                           {Qt::Key_Escape, BitBtnClose}}))
    QWidget::keyPressEvent(e);
}

#include "moc_uDMMake.cpp"
