/*
 * Keeps one company's serial-number shipment rows in a DBF table: browsing, entry, deletion,
 * search, sorting, printing, settings, and a view of the whole table with Excel import and export.
 * The main form's grid model reads the same xbase table as its data set, so the table cursor is
 * the row the buttons act on. Buttons and function keys lead to the same methods, and the title of
 * the entry group box holds the current mode. The helper dialogs hand back a record number, a
 * changed order or saved settings; afterwards the main form rebinds its grid where needed and
 * returns to browse mode. A table has to be taken off its grid model before it is closed.
 */
#include "serials/uKVModelMain.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QShowEvent>
#include <QVBoxLayout>

#include "platform/xbase/Filter.h"
#include "calendar/uKVCalendar.h"
#include "excel/uDBF2Excel.h"
#include "excel/uExcel2DBF.h"
#include "lists/xTable.h"
#include "session/xRights.h"
#include "settings/xSettings.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "company/uCorpSeek.h"
#include "serials/uKVPrt3A.h"
#include "grids/uSearchGrid.h"
#include "side/CorpSideKit.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"
#include "widgets/xFieldWidgets.h"
#include "widgets/xTabOrder.h"
#include "serials/xKVScope44.h"
#include "customers/GuestHandOffs.h"

namespace {

// These three captions are also the mode values: browsing() and SaveModelRow compare the group box
// title with them, so they must stay different from one another.
const QString kKvModelMainBrowse = QStringLiteral("자료조회");
const QString kKvModelMainNew = QStringLiteral("신규입력");
const QString kKvModelMainChange = QStringLiteral("자료수정");
// Indexed by field number, the same number used for xModelField, m_edits and ModelRow: 0 and 1
// serial range, 2 date, 3 to 5 the fields with configurable titles, 6 and 7 seller code and name,
// 8 map serial. pick() also cuts chosen list values to these widths.
const int kKvModelMainWidths[9] = {22, 22, 10, 44, 22, 22, 10, 40, 22};
// Order tag n belongs to entry n - 1, so tag 3 means KVMODEL04. The first seven entries follow the
// same sequence as TFormKVModelSort::Orders().
const char* const kTagFields[8] = {"KVMODEL01", "KVMODEL03", "KVMODEL04", "KVMODEL05",
                                   "KVMODEL06", "KVMODEL09", "KVMODEL07", "KVMODEL66"};


// Reads the order tag a form saved under its own section. A missing entry reads as 1, and a number
// outside 1 to 8 (0 or 9, say) also falls back to 1, so callers can pass the result straight to
// setOrder.
int storedTag(const QString& section) {
  const int tag = xStrToInt(xReadString(section, QStringLiteral("SORT"), QStringLiteral("1")));
  return tag >= 1 && tag <= 8 ? tag : 1;
}

// Builds the question from the row under the cursor: a serial range such as A100~A105, then the
// date, then the prompt, with \r as the line break. leadingBlank changes nothing but one space
// before the prompt; the main form asks for it and the all-rows form does not.
QString kvModelMainDeleteQuestion(const xDataSet& ds, bool leadingBlank) {
  return xTrim(ds.fieldText(QStringLiteral("KVMODEL01"))) + QStringLiteral("~") +
         xTrim(ds.fieldText(QStringLiteral("KVMODEL02"))) + QStringLiteral("\r") +
         ds.fieldText(QStringLiteral("KVMODEL03")) + QStringLiteral("\r\r") +
         (leadingBlank ? QStringLiteral(" 확실히 삭제하겠습니까 ?") : QStringLiteral("확실히 삭제하겠습니까 ?"));
}

// Deletes the row under the cursor while xLockedWrite holds the table, then moves on to the next
// row so the cursor leaves the deleted one. If the last row was deleted, skip runs into eof and
// the cursor goes to the bottom instead. Engine errors are shown here and turned into false, so
// nothing is thrown at the callers.
bool deleteCurrent(xDataSet& ds) {
  xbase::Table& t = ds.table();
  try {
    xLockedWrite(t, [&] { t.deleteRecord(); });
    t.skip(1);
    if (t.eof()) t.goBottom();
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
    return false;
  }
  return true;
}

}  // namespace

QList<xGridColumn> xModelColumns(const ModelSettings& s) {
  // Titles are listed by field number; the three in the middle come from the user's settings. A
  // change of settings therefore shows up after the columns are built again and given to the grid.
  const QString titles[9] = {QStringLiteral("일련번호(부터)"),
                             QStringLiteral("일련번호(까지)"),
                             QStringLiteral("출고일자"),
                             s.title(0),
                             s.title(1),
                             s.title(2),
                             QStringLiteral("판매점코드"),
                             QStringLiteral("판 매 점"),
                             QStringLiteral("맵시리얼")};
  QList<xGridColumn> out;
  // Display order differs from field order: map serial (8) is placed before seller code (6) and
  // seller name (7).
  for (int i : {0, 1, 2, 3, 4, 5, 8, 6, 7}) {
    xGridColumn c;
    c.field = xModelField(i);
    c.title = titles[i];
    out << c;
  }
  return out;
}

// Marks the column the table is sorted by. Old colours are cleared first, otherwise the previous
// sort column would stay yellow. With tag 3 both calls name KVMODEL04, and the sort colour is the
// one set last. A tag outside 1 to 8 leaves just the fixed tint.
void xColourModelColumns(xSearchGrid* grid, xDataSet& ds) {
  grid->clearColumnColors();
  grid->setColumnColor(QStringLiteral("KVMODEL04"), QColor(218, 237, 250));
  const int tag = ds.order();
  if (tag >= 1 && tag <= 8) grid->setColumnColor(QString::fromLatin1(kTagFields[tag - 1]), Qt::yellow);
}

// Headings for the Excel export are fixed here; titles renamed in the settings do not reach the
// exported sheet.
QVector<QPair<QString, QString>> xModelExportFields() {
  return {{"KVMODEL01", "일련번호(부터)"}, {"KVMODEL02", "일련번호(까지)"}, {"KVMODEL03", "출고일자"},
          {"KVMODEL04", "모델명"},         {"KVMODEL05", "제품사양"},       {"KVMODEL06", "수입원"},
          {"KVMODEL09", "맵시리얼"},       {"KVMODEL07", "판매처코드"},     {"KVMODEL08", "판매처명"}};
}

// ---- TFormKVModelMain ---------------------------------------------------------------

TFormKVModelMain::TFormKVModelMain(QWidget* parent) : QDialog(parent) {
  // Builds and connects the widgets without touching data. The table is opened on the first
  // showEvent, so the grid stays empty until then.
  setObjectName(QStringLiteral("FormKVModelMain"));
  setFont(xFormFont(12));
  auto* top = new QVBoxLayout(this);
  LabelCount = new QLabel(this);
  LabelCount->setObjectName(QStringLiteral("LabelCount"));
  top->addWidget(LabelCount);
  DBGrid1 = new xSearchGrid(this);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  DBGrid1->setMinimumHeight(220);
  top->addWidget(DBGrid1, 1);
  xSearchGridPopup(this, DBGrid1, QStringLiteral("KVModelMain"));

  GroupBoxEntry = new QGroupBox(kKvModelMainBrowse, this);
  GroupBoxEntry->setObjectName(QStringLiteral("GroupBoxEntry"));
  auto* g = new QGridLayout(GroupBoxEntry);
  // Files the edit under its field number. Reading a row, saving it and eventFilter all go through
  // m_edits by that number, so an edit created without it would be missed by all three.
  auto makeEdit = [this](int i, const QString& format = QString()) {
    TxEdit* e = xFieldEdit(this, QStringLiteral("Edit") + xModelField(i), kKvModelMainWidths[i], format, this);
    m_edits.insert(i, e);
    return e;
  };
  // Fields 2 to 5 get their label through here. The other captions are plain QLabels outside
  // m_labels, so a click on them finds no field in eventFilter, and LoadModelRow has to spell out
  // their titles itself.
  auto makeLabel = [this](int i, const QString& text, bool clickable) {
    QLabel* l = xFieldLabel(this, QStringLiteral("Label") + xModelField(i), text, clickable, this);
    m_labels.insert(i, l);
    return l;
  };
  g->addWidget(new QLabel(QStringLiteral("일련번호"), this), 0, 0);
  g->addWidget(new QLabel(QStringLiteral("부터"), this), 0, 1);
  g->addWidget(makeEdit(0), 0, 2);
  g->addWidget(new QLabel(QStringLiteral("까지"), this), 0, 3);
  g->addWidget(makeEdit(1), 0, 4);
  g->addWidget(makeLabel(2, QStringLiteral("*출고일자"), true), 1, 0);
  g->addWidget(makeEdit(2, QStringLiteral("9999.99.99")), 1, 2);
  g->addWidget(makeLabel(3, QStringLiteral("*모 델 명"), true), 2, 0);
  g->addWidget(makeEdit(3), 2, 2, 1, 3);
  g->addWidget(makeLabel(4, QStringLiteral("*제품사양"), true), 3, 0);
  g->addWidget(makeEdit(4), 3, 2);
  g->addWidget(makeLabel(5, QStringLiteral("*수 입 원"), true), 3, 3);
  g->addWidget(makeEdit(5), 3, 4);
  g->addWidget(new QLabel(QStringLiteral("맵시리얼"), this), 4, 0);
  g->addWidget(makeEdit(8), 4, 2);
  g->addWidget(new QLabel(QStringLiteral("판매점코드"), this), 5, 0);
  g->addWidget(makeEdit(6), 5, 2);
  g->addWidget(new QLabel(QStringLiteral("판 매 점"), this), 5, 3);
  g->addWidget(makeEdit(7), 5, 4);
  ButtonCorpSeek = xSideButton(this, QStringLiteral("업체관리에서 검색"), "ButtonCorpSeek");
  g->addWidget(ButtonCorpSeek, 6, 4);
  // The seller comes from the company (업체관리에서 검색): shown, no Tab stop.
  xSetFieldReadOnly(m_edits.value(6), true);
  xSetFieldReadOnly(m_edits.value(7), true);
  top->addWidget(GroupBoxEntry);

  auto* buttons = new QHBoxLayout;
  BitBtnNew = xSideButton(this, QStringLiteral("신규[F2]"), "BitBtnNew");
  BitBtnRep = xSideButton(this, QStringLiteral("수정[F3]"), "BitBtnRep");
  BitBtnDel = xSideButton(this, QStringLiteral("삭제[F4]"), "BitBtnDel");
  BitBtnSeek = xSideButton(this, QStringLiteral("검색[F5]"), "BitBtnSeek");
  BitBtnSort = xSideButton(this, QStringLiteral("정렬[F6]"), "BitBtnSort");
  BitBtnAll = xSideButton(this, QStringLiteral("전체자료[F7]"), "BitBtnAll",
                          QStringLiteral("한 업체의 현황이 아닌 전체 출고현황을 보여줍니다."));
  BitBtnPrint = xSideButton(this, QStringLiteral("보고서[F9]"), "BitBtnPrint");
  BitBtnSet = xSideButton(this, QStringLiteral("환경설정"), "BitBtnSet",
                          QStringLiteral("사용자 업무에 맞게끔 환경설정을 합니다."));
  BitBtnSave = xSideButton(this, QStringLiteral("저장[F12]"), "BitBtnSave");
  BitBtnCancel = xSideButton(this, QStringLiteral("취소/종료[Esc]"), "BitBtnCancel");
  for (QPushButton* b : {BitBtnNew, BitBtnRep, BitBtnDel, BitBtnSeek, BitBtnSort, BitBtnAll, BitBtnPrint, BitBtnSet,
                         BitBtnSave, BitBtnCancel})
    buttons->addWidget(b);
  top->addLayout(buttons);
  connect(BitBtnNew, &QPushButton::clicked, this, &TFormKVModelMain::NewModelRow);
  connect(BitBtnRep, &QPushButton::clicked, this, &TFormKVModelMain::ChangeModelRow);
  connect(BitBtnDel, &QPushButton::clicked, this, &TFormKVModelMain::DeleteModelRow);
  connect(BitBtnSeek, &QPushButton::clicked, this, &TFormKVModelMain::SearchRows);
  connect(BitBtnSort, &QPushButton::clicked, this, &TFormKVModelMain::SortRows);
  connect(BitBtnAll, &QPushButton::clicked, this, &TFormKVModelMain::ShowAll);
  connect(BitBtnPrint, &QPushButton::clicked, this, &TFormKVModelMain::PrintRows);
  connect(BitBtnSet, &QPushButton::clicked, this, &TFormKVModelMain::OpenSettings);
  connect(BitBtnSave, &QPushButton::clicked, this, [this] { SaveModelRow(); });
  // One button with two meanings: while browsing it closes the form, during entry it drops the
  // typed text and goes back to browsing. Esc reaches the same handler through keyPressEvent.
  connect(BitBtnCancel, &QPushButton::clicked, this, [this] {
    if (browsing())
      accept();
    else
      EnterBrowseMode();
  });
  connect(ButtonCorpSeek, &QPushButton::clicked, this, &TFormKVModelMain::corpSeek);
  // The edits follow the grid row while browsing. During entry the signal is ignored, because
  // ShowModelRow would overwrite what the clerk has typed.
  connect(&DBGrid1->model(), &xTableModel::currentRowChanged, this, [this] {
    if (browsing()) ShowModelRow();
  });
  resize(1100, 680);
}

// The grid model holds a pointer to m_model's table, so it is cleared before the table closes.
// Errors from close() are swallowed because an exception leaving a destructor ends the program.
TFormKVModelMain::~TFormKVModelMain() {
  DBGrid1->model().setTable(nullptr);
  try {
    m_model.close();
  } catch (const std::exception&) {
  }
}

QString TFormKVModelMain::modeCaption() const { return GroupBoxEntry->title(); }
// The mode is read from the group box title, so setting the title is what switches it. Any code
// that changes that title also changes whether entry, picking and saving are allowed.
bool TFormKVModelMain::browsing() const { return GroupBoxEntry->title() == kKvModelMainBrowse; }

// The order and the company filter are set before goBottom, so the cursor lands on the last row of
// this company in the chosen order. Errors go to the caller, which reports them.
void TFormKVModelMain::openTable(int tag) {
  OpenKVMODEL(xServerPath(), m_model, true);
  m_model.setOrder(tag);
  xbase::setQuery(m_model.table(), xModelCompanyPredicate(CompanyNo));
  m_model.table().goBottom();
}

void TFormKVModelMain::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous show events come from the window system, for example when a minimised window is
  // restored. Those and repeated shows must not open the table again or throw away an entry in
  // progress.
  if (e->spontaneous() || m_opened) return;
  m_opened = true;
  xApplyFormColor(this);
  setWindowTitle(QStringLiteral(" 일련번호 출고현황 - ") + xTrim(CompanyName));
  // A failed open is reported and the form still comes up: the grid gets no table, and
  // EnterBrowseMode switches off the buttons that need one.
  try {
    openTable(storedTag(QStringLiteral("KVModelMain")));
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  // This binds the table and creates the columns, so it runs before the saved grid layout is
  // loaded. EnterBrowseMode comes last because it reads the current row and sets the buttons from
  // the result of the open.
  ApplyModelSettings();
  xLoadGridLayout(QStringLiteral("KVModelMain"), DBGrid1);
  xReadPosition(this, QStringLiteral("ModelMain"), 140, 130);
  EnterBrowseMode();
}

// accept() and reject() both end in done(), so order, grid layout and window position are kept
// whichever way the form closes. The order is written before the grid and table are wound up, and
// without an open table the stored value is left as it was.
void TFormKVModelMain::done(int r) {
  if (m_model.active())
    xWriteString(QStringLiteral("KVModelMain"), QStringLiteral("SORT"), QString::number(m_model.order()));
  xSideCloseGrid(DBGrid1, m_model, QStringLiteral("KVModelMain"));
  xWritePosition(this, QStringLiteral("ModelMain"), y(), x());
  QDialog::done(r);
}

void TFormKVModelMain::ApplyModelSettings() {
  m_settings = ModelSettings::Load();
  for (int i = 0; i < 3; ++i) {
    // Setting i belongs to field 3 + i: 0, 1 and 2 stand for fields 3, 4 and 5.
    m_labels.value(3 + i)->setText(m_settings.label(i));
    TxEdit* e = m_edits.value(3 + i);
    e->setImeMode(m_settings.eng[i] ? TxEdit::ImeMode::Alpha : TxEdit::ImeMode::Hangul);
  }
  // Giving the model its table again replaces the column titles with the new settings; a null
  // table leaves the grid without rows. The colours are put back after that because they depend on
  // the columns and the current order.
  DBGrid1->model().setTable(m_model.active() ? &m_model.table() : nullptr, xModelColumns(m_settings));
  if (m_model.active()) xColourModelColumns(DBGrid1, m_model);
}

// Copies the row under the table cursor into the nine edits and updates the count of rows passing
// the filter. Fields 3 to 5 are trimmed; the rest appear as read, since the seller code, for one,
// is entered with padding on the left.
void TFormKVModelMain::ShowModelRow() {
  if (!m_model.active()) return;
  LabelCount->setText(QString::number(xbase::visibleCount(m_model.table())));
  const ModelRow r = ReadModelRow(m_model);
  for (int i = 0; i < 9; ++i) m_edits.value(i)->setText(i >= 3 && i <= 5 ? xTrim(r[i]) : r[i]);
}

// The point the operations return to. It sets the title first, so that a row-change signal raised
// by the grid refresh already finds the form browsing, then derives the buttons from table state
// and user rights. Filling the edits from the current row at the end discards any text still typed
// in them.
void TFormKVModelMain::EnterBrowseMode() {
  GroupBoxEntry->setTitle(kKvModelMainBrowse);
  const bool open = m_model.active();
  // Changing needs a row under the cursor. Deleting stays available on an empty list, where
  // DeleteModelRow answers with a message instead.
  const bool onRow = open && !m_model.table().eof();
  DBGrid1->setEnabled(true);
  BitBtnNew->setEnabled(open && xCanAdd());
  BitBtnRep->setEnabled(onRow && xCanRep());
  BitBtnDel->setEnabled(open && xCanDel());
  BitBtnPrint->setEnabled(open && xCanPrt());
  BitBtnSet->setEnabled(xCanSup());
  for (QPushButton* b : {BitBtnSeek, BitBtnSort, BitBtnAll}) b->setEnabled(open);
  BitBtnSave->setEnabled(false);
  BitBtnCancel->setEnabled(true);
  GroupBoxEntry->setEnabled(false);
  for (TxEdit* e : m_edits) e->setColor(QColor(235, 235, 235));
  // The grid is brought up to date with the table before ShowModelRow reads the row, so list,
  // cursor and edits agree after an insert, delete or re-sort.
  if (open) {
    DBGrid1->model().refresh();
    DBGrid1->model().syncCurrent();
  }
  ShowModelRow();
  DBGrid1->setFocus();
}

// The caption becomes the mode, so it has to be one of the two entry captions. The grid and the
// other commands are switched off so the table cursor stays on the row being edited until it is
// saved or cancelled.
void TFormKVModelMain::EnterEditMode(const QString& caption) {
  GroupBoxEntry->setTitle(caption);
  DBGrid1->setEnabled(false);
  for (QPushButton* b : {BitBtnNew, BitBtnRep, BitBtnDel, BitBtnSeek, BitBtnSort, BitBtnAll, BitBtnPrint, BitBtnSet})
    b->setEnabled(false);
  BitBtnSave->setEnabled(true);
  GroupBoxEntry->setEnabled(true);
  // Seller code and name keep the grey of read-only fields even during entry; they are filled by
  // NewModelRow and corpSeek, not by typing.
  for (auto it = m_edits.begin(); it != m_edits.end(); ++it)
    it.value()->setColor(it.key() == 6 || it.key() == 7 ? QColor(235, 235, 235) : QColor(Qt::white));
  m_edits.value(0)->setFocus();
  m_edits.value(0)->selectAll();
}

// Starts an entry for the company the form was opened for. Date, seller code and seller name are
// filled in and the rest is cleared. The code is padded on the left to 10 characters, so a
// three-digit number gets seven characters in front. Nothing is written to the table until
// SaveModelRow.
void TFormKVModelMain::NewModelRow() {
  if (!BitBtnNew->isEnabled()) return;
  for (int i : {0, 1, 3, 4, 5, 8}) m_edits.value(i)->clear();
  m_edits.value(2)->setText(xDateToStr(xToday()));
  m_edits.value(6)->setText(xPadLeft(xTrim(CompanyNo), 10));
  m_edits.value(7)->setText(xTrim(CompanyName));
  EnterEditMode(kKvModelMainNew);
}

// ShowModelRow runs first so that the edits show the row as it is now, and LoadModelRow then keeps
// that same row as the basis for the comparison at save time. The cursor must not move between the
// two.
void TFormKVModelMain::ChangeModelRow() {
  if (!BitBtnRep->isEnabled()) return;
  ShowModelRow();
  LoadModelRow();
  EnterEditMode(kKvModelMainChange);
}

// Remembers the row as loaded, together with a readable title for the fields, so that a save can
// tell whether another PC has changed it meanwhile.
void TFormKVModelMain::LoadModelRow() {
  xLoadedRecord::Titles titles{{xModelField(0), QStringLiteral("일련번호(부터)")},
                               {xModelField(1), QStringLiteral("일련번호(까지)")},
                               {xModelField(6), QStringLiteral("판매점코드")},
                               {xModelField(7), QStringLiteral("판 매 점")},
                               {xModelField(8), QStringLiteral("맵시리얼")}};
  // These titles are taken from the labels on screen, so names changed in the settings are used
  // here too. The leading asterisk is removed: *출고일자 becomes 출고일자.
  for (int i : {2, 3, 4, 5})
    titles.emplace_back(xModelField(i), m_labels.value(i)->text().remove(QLatin1Char('*')).trimmed());
  m_loaded.load(m_model, QStringLiteral("일련번호 ") + xTrim(m_model.fieldText(xModelField(0))), std::move(titles));
}

// Returns true once the row is stored and the form is browsing again. On false the form stays in
// entry mode, apart from a call made while browsing or without an open table, where nothing
// happens at all.
bool TFormKVModelMain::SaveModelRow() {
  if (browsing() || !m_model.active()) return false;
  ModelRow r;
  for (int i = 0; i < 9; ++i) r[i] = m_edits.value(i)->text();
  // An untouched date mask still yields its dots, so the text is not empty by itself. If nothing
  // but blanks is left without the dots, the date is stored as empty.
  if (xIsBlank(QString(r[2]).remove(QLatin1Char('.')))) r[2].clear();
  // A row another PC deleted or changed: the loaded record's answer; the
  // typed entry stays unless the clerk loads the row again.
  if (!xStoreLoadedEntry(
          m_loaded, m_model, modeCaption() == kKvModelMainNew,
          [&](bool isNew, QString& refusal) {
            // Does the actual write. The :: is needed because the member function of the same name
            // would otherwise be found first. Text that CP949 cannot hold comes back in refused
            // and is turned into the message the clerk sees.
            QString refused;
            const bool saved = ::SaveModelRow(m_model, r, isNew, &refused, &m_loaded);
            if (!refused.isEmpty()) refusal = TxEdit::refusedTextMessage(xCP949Unencodable(refused));
            return saved;
          },
          [this] {
            // Loading again replaces the typed text with the row as it now stands and makes that
            // the new basis for comparison; without LoadModelRow the next save would still compare
            // with the old copy.
            ShowModelRow();
            LoadModelRow();
          },
          [this] { GroupBoxEntry->setTitle(kKvModelMainNew); }))
    return false;
  EnterBrowseMode();
  return true;
}

void TFormKVModelMain::DeleteModelRow() {
  if (!BitBtnDel->isEnabled()) return;
  // On an empty list there is no row to ask about, and the question below reads its text from the
  // current record.
  if (m_model.table().eof()) {
    xMessage(QStringLiteral("삭제할 자료가 없습니다.\r\r확인 후 다시 작업바랍니다."));
    return;
  }
  if (!xMessageYN(kvModelMainDeleteQuestion(m_model, true))) return;
  deleteCurrent(m_model);
  // Runs whether or not the delete succeeded, so the list shows what the table really holds.
  // Answering no returns earlier and changes nothing.
  EnterBrowseMode();
}

// Puts the company filter back and returns to a given record. Record number 0, or one beyond the
// record count (51 in a table of 50), goes to the last visible row instead.
void TFormKVModelMain::RestoreCompanyRows(uint32_t recno) {
  if (!m_model.active()) return;
  xbase::setQuery(m_model.table(), xModelCompanyPredicate(CompanyNo));
  if (recno > 0 && recno <= m_model.table().recCount())
    m_model.table().goTo(recno);
  else
    m_model.table().goBottom();
}

// The search dialog opens the table for itself, so the only thing that comes back is a record
// number, which names the same record here. The company filter is passed along with the row count;
// with a count of 0 the dialog does not apply the filter.
void TFormKVModelMain::SearchRows() {
  if (!BitBtnSeek->isEnabled()) return;
  const int count = int(xbase::visibleCount(m_model.table()));
  TFormKVModelSeek seek(xModelCompanyPredicate(CompanyNo), count, this);
  if (seek.exec() == QDialog::Accepted && seek.ChosenRecNo > 0) m_model.table().goTo(seek.ChosenRecNo);
  EnterBrowseMode();
}

void TFormKVModelMain::SortRows() {
  if (!BitBtnSort->isEnabled()) return;
  TFormKVModelSort sort(m_model, this);
  // The dialog changes the order of m_model directly, so its result is not needed. The grid is
  // bound again afterwards and the yellow column moved to the new sort field.
  sort.exec();
  DBGrid1->model().setTable(&m_model.table(), xModelColumns(m_settings));
  xColourModelColumns(DBGrid1, m_model);
  EnterBrowseMode();
}

// Releases the table while the all-rows dialog imports. Repainting is stopped first and stays off
// until ReopenTable turns it on again, so the two belong together.
void TFormKVModelMain::CloseTable() {
  DBGrid1->setUpdatesEnabled(false);
  DBGrid1->model().setTable(nullptr);
  m_model.close();
}

void TFormKVModelMain::ReopenTable() {
  try {
    // Uses the order the data set still reports after closing; if that is 0, the tag saved in the
    // settings is used.
    openTable(m_model.order() > 0 ? m_model.order() : storedTag(QStringLiteral("KVModelMain")));
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  // Also runs after a failed open: the grid then gets no table, but repainting is switched on
  // again in either case.
  DBGrid1->model().setTable(m_model.active() ? &m_model.table() : nullptr, xModelColumns(m_settings));
  if (m_model.active()) xColourModelColumns(DBGrid1, m_model);
  DBGrid1->setUpdatesEnabled(true);
}

// Opens the view of all companies and afterwards returns to this company's rows. The cursor goes
// to the last row because the dialog may have deleted or imported records. The inner braces end
// the dialog, and with it its own open table, before the company rows are restored.
void TFormKVModelMain::ShowAll() {
  if (!BitBtnAll->isEnabled()) return;
  {
    TFormKVModelAll all(this);
    all.BeforeImport = [this] { CloseTable(); };
    all.AfterImport = [this] { ReopenTable(); };
    all.exec();
  }
  // Gives the open another try if reopening after an import failed. If it fails again,
  // RestoreCompanyRows does nothing and browse mode comes up with the table buttons off.
  if (!m_model.active()) ReopenTable();
  RestoreCompanyRows();
  EnterBrowseMode();
}

void TFormKVModelMain::PrintRows() {
  if (!BitBtnPrint->isEnabled()) return;
  TFormKVScope44 scope(this);
  if (scope.exec() != QDialog::Accepted) return;
  // The report works on the live m_model, so the record number is kept first and the grid is
  // detached for the duration. The callback handed to the report puts back the company filter and
  // this record; then the grid is bound again and repainting resumes.
  const uint32_t recno = m_model.table().recNo();
  DBGrid1->setUpdatesEnabled(false);
  DBGrid1->model().setTable(nullptr);
  xModelPrintRequest(m_model, CompanyNo, CompanyName, scope.Kind, scope.First, scope.Second,
                     [this, recno] { RestoreCompanyRows(recno); });
  DBGrid1->model().setTable(&m_model.table(), xModelColumns(m_settings));
  xColourModelColumns(DBGrid1, m_model);
  DBGrid1->setUpdatesEnabled(true);
  EnterBrowseMode();
}

void TFormKVModelMain::OpenSettings() {
  if (!BitBtnSet->isEnabled()) return;
  TFormKVModelSet set(this);
  // Cancelling leaves titles and input modes alone; after a save they are read again and the grid
  // columns are rebuilt.
  if (set.exec() == QDialog::Accepted) ApplyModelSettings();
  EnterBrowseMode();
}

// Fills field i from a calendar or a value list. Labels can be clicked while browsing too, so the
// mode is checked first; otherwise a click would alter the displayed row.
void TFormKVModelMain::pick(int i) {
  if (browsing()) return;
  if (i == 2) {
    QString date;
    if (xCalendarSelect(date)) m_edits.value(2)->setText(date);
    return;
  }
  static const char* const lists[3] = {"EJM03", "EJM04", "EJM08"};
  // Keeps i - 3 inside the array: fields 3, 4 and 5 use entries 0, 1 and 2.
  if (i < 3 || i > 5) return;
  TxTable list;
  if (list.SelectValue(QString::fromLatin1(lists[i - 3]), this))
    m_edits.value(i)->setText(xCP949Left(list.Value, kKvModelMainWidths[i]));
}

// Sets code and name together from the chosen company, with the code padded to 10 characters in
// the same way as in NewModelRow so both routes store the same form.
void TFormKVModelMain::corpSeek() {
  if (browsing()) return;
  TFormCorpSeek seek(this);
  seek.setCorpCondition(0, nullptr);
  if (seek.exec() != QDialog::Accepted) return;
  m_edits.value(6)->setText(xPadLeft(xTrim(seek.corpPick().Number), 10));
  m_edits.value(7)->setText(xTrim(seek.corpPick().Name));
}

bool TFormKVModelMain::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::MouseButtonRelease) {
    // If the watched object is not a label, the cast gives null, which matches no entry, and key()
    // answers -1. The edit lookup further down works the same way.
    const int i = m_labels.key(qobject_cast<QLabel*>(watched), -1);
    if (i >= 0) pick(i);
  }
  if (e->type() == QEvent::KeyPress && !browsing()) {
    auto* k = static_cast<QKeyEvent*>(e);
    const int i = m_edits.key(qobject_cast<TxEdit*>(watched), -1);
    if (i >= 0 && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
      const QString text = m_edits.value(i)->text();
      // Enter on an empty field opens its picker. The date is tested for digits because its mask
      // leaves dots in the text, so a blank test would not see it as empty.
      if (i == 2 && !text.contains(QRegularExpression(QStringLiteral("[0-9]")))) pick(i);
      if (i >= 3 && i <= 5 && xIsBlank(text)) pick(i);
    }
  }
  // The event is passed on even after a picker was shown, so Enter still reaches the edit.
  return QDialog::eventFilter(watched, e);
}

void TFormKVModelMain::keyPressEvent(QKeyEvent* e) {
  // Esc has to be in this list: QDialog itself answers Esc by closing, which would end the form in
  // the middle of an entry instead of just cancelling it.
  if (!xPressKeyButton(e, {{Qt::Key_F2, BitBtnNew},
                           {Qt::Key_F3, BitBtnRep},
                           {Qt::Key_F4, BitBtnDel},
                           {Qt::Key_F5, BitBtnSeek},
                           {Qt::Key_F6, BitBtnSort},
                           {Qt::Key_F7, BitBtnAll},
                           {Qt::Key_F9, BitBtnPrint},
                           {Qt::Key_F12, BitBtnSave},
                           {Qt::Key_Escape, BitBtnCancel}}))
    QDialog::keyPressEvent(e);
}

// ---- TFormKVModelSeek ---------------------------------------------------------------

TFormKVModelSeek::TFormKVModelSeek(const std::function<bool(const xbase::RecordView&)>& caller, int callerCount,
                                   QWidget* parent)
    : QDialog(parent), m_caller(caller), m_callerCount(callerCount) {
  setObjectName(QStringLiteral("FormKVModelSeek"));
  setWindowTitle(QStringLiteral(" 업체자료-일련번호검색"));
  setFont(xFormFont(12));
  auto* top = new QVBoxLayout(this);
  auto* group = new QGroupBox(QStringLiteral(" 찾을 자료는 [F8] "), this);
  auto* gl = new QHBoxLayout(group);
  // Starts with a single blank, so pressing Enter straight away goes down the blank-text path of
  // SearchModelRows.
  EditSearch = new QLineEdit(QStringLiteral(" "), group);
  EditSearch->setObjectName(QStringLiteral("EditSearch"));
  EditSearch->installEventFilter(this);
  auto* go = new QPushButton(QStringLiteral("▷"), group);
  // Push buttons in a dialog are auto-default, so without this Enter could press the button in
  // addition to its own meaning in the search box or grid.
  go->setAutoDefault(false);
  gl->addWidget(EditSearch, 1);
  gl->addWidget(go);
  top->addWidget(group);
  LabelResult = new QLabel(
      QStringLiteral(
          "일련번호,모델명,제품사양,수입원,판매점상호,맬시리얼을 입력하고 [Enter]를 누르면 검색을 시작합니다"),
      this);
  LabelResult->setObjectName(QStringLiteral("LabelResult"));
  top->addWidget(LabelResult);
  DBGrid1 = new xSearchGrid(this);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  top->addWidget(DBGrid1, 1);
  xSearchGridPopup(this, DBGrid1, QStringLiteral("KVModelSeek1"));
  auto* buttons = new QHBoxLayout;
  auto* ok = xSideButton(this, QStringLiteral("선택[F12]"), "BitBtnOK");
  auto* cancel = xSideButton(this, QStringLiteral("취소[Esc]"), "BitBtnCancel");
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  top->addLayout(buttons);
  connect(go, &QPushButton::clicked, this, [this] { SearchModelRows(); });
  connect(ok, &QPushButton::clicked, this, &TFormKVModelSeek::Choose);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(DBGrid1, &QTableView::doubleClicked, this, &TFormKVModelSeek::Choose);
  resize(900, 500);
}

// Same order as in the main form: the grid lets go of the table, then the table closes, and errors
// are not allowed out of the destructor.
TFormKVModelSeek::~TFormKVModelSeek() {
  DBGrid1->model().setTable(nullptr);
  try {
    m_t.close();
  } catch (const std::exception&) {
  }
}

// Called from showEvent and from SearchModelRows, whichever comes first. The flag is set before
// the attempt, so a failed open is reported once and not repeated; later calls then find m_t
// inactive.
void TFormKVModelSeek::open() {
  if (m_opened) return;
  m_opened = true;
  try {
    OpenKVMODEL(xServerPath(), m_t, false);
    m_t.setOrderByName(QStringLiteral("KVMODEL01"));
    // With no caller filter or a count of 0 the list starts with the rows of all companies.
    if (m_callerCount > 0 && m_caller) xbase::setQuery(m_t.table(), m_caller);
    m_t.table().goTop();
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  DBGrid1->model().setTable(m_t.active() ? &m_t.table() : nullptr, xModelColumns(ModelSettings::Load()));
  DBGrid1->setColumnColor(QStringLiteral("KVMODEL01"), Qt::yellow);
  DBGrid1->setColumnColor(QStringLiteral("KVMODEL04"), QColor(218, 237, 250));
  DBGrid1->model().followView(DBGrid1);
}

void TFormKVModelSeek::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (e->spontaneous()) return;
  xApplyFormColor(this);
  open();
  xLoadGridLayout(QStringLiteral("KVModelSeek1"), DBGrid1);
  xReadPosition(this, QStringLiteral("KVModelSeek1"), 230, 30);
  EditSearch->setFocus();
  EditSearch->selectAll();
}

void TFormKVModelSeek::done(int r) {
  xSideCloseGrid(DBGrid1, m_t, QStringLiteral("KVModelSeek1"));
  xWritePosition(this, QStringLiteral("KVModelSeek1"), y(), x());
  QDialog::done(r);
}

// Searches within the caller's rows and returns true if something was found. No hit leaves an
// empty list and selects the text for retyping, one hit is chosen at once and closes the dialog,
// and several hits stay in the grid with the focus there.
bool TFormKVModelSeek::SearchModelRows() {
  open();
  if (!m_t.active()) return false;
  xbase::Table& t = m_t.table();
  const QString text = EditSearch->text();
  if (!xCanEncodeCP949(text)) {
    xMessage(TxEdit::refusedTextMessage(xCP949Unencodable(text)));
    return false;
  }
  // An empty function stands for no restriction. It must follow the same count test as open(),
  // otherwise the first list and the search results would cover different rows.
  const auto caller = m_callerCount > 0 ? m_caller : std::function<bool(const xbase::RecordView&)>();
  // Blank text is not searched for: it brings back the starting list, with the caller's filter or
  // with none.
  if (xIsBlank(text)) {
    if (caller)
      xbase::setQuery(t, caller);
    else
      xbase::clearQuery(t);
    t.goTop();
    DBGrid1->model().refresh();
    LabelResult->setText(QStringLiteral("찾을 자료가 공백입니다. 찾을 자료를 다시 입력하세요"));
    return false;
  }
  const ModelSearch found = xModelSearch(m_t, text, caller);
  xbase::setQuery(t, found.filter);
  t.goTop();
  DBGrid1->model().refresh();
  DBGrid1->model().syncCurrent();
  const uint32_t n = found.count;
  if (n == 0) {
    LabelResult->setText(QStringLiteral("해당자료가 없습니다. 찾을 자료를 다시 입력하세요"));
    EditSearch->selectAll();
    return false;
  }
  // Choose() takes the row under the cursor, and goTop above has already put it on the single
  // match.
  if (n == 1) {
    Choose();
    return true;
  }
  LabelResult->setText(QStringLiteral("해당자료가 %1개 존재합니다.").arg(n));
  DBGrid1->setFocus();
  return true;
}

// Does nothing without a current row, so the dialog stays open on an empty list. The record number
// is taken before accept(), because that runs done(), where the table is wound up.
void TFormKVModelSeek::Choose() {
  if (!m_t.active() || m_t.table().eof()) return;
  ChosenRecNo = m_t.table().recNo();
  accept();
}

bool TFormKVModelSeek::eventFilter(QObject* watched, QEvent* e) {
  if (watched == EditSearch && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      SearchModelRows();
      // Marks Enter as handled, so the dialog does not react to it a second time.
      return true;
    }
    if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) {
      if (m_t.active()) {
        // Up and Down move the table cursor straight from the search box and then hand the focus
        // to the grid. Going down past the last row reaches eof, and goBottom brings the cursor
        // back onto a row.
        m_t.table().skip(k->key() == Qt::Key_Up ? -1 : 1);
        if (m_t.table().eof()) m_t.table().goBottom();
        DBGrid1->model().syncCurrent();
      }
      DBGrid1->setFocus();
      return true;
    }
  }
  return QDialog::eventFilter(watched, e);
}

void TFormKVModelSeek::keyPressEvent(QKeyEvent* e) {
  // Enter chooses a row just when the grid has the focus; in the search box it starts a search and
  // is used up by eventFilter.
  if (e->key() == Qt::Key_F12 || ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && DBGrid1->hasFocus())) {
    Choose();
    return;
  }
  if (e->key() == Qt::Key_F8) {
    EditSearch->setFocus();
    EditSearch->selectAll();
    return;
  }
  QDialog::keyPressEvent(e);
}

// ---- TFormKVModelSort ---------------------------------------------------------------

QStringList TFormKVModelSort::Orders() {
  // Position plus one is the order tag, and also the digit key that selects it. A new entry needs
  // the limits in Choose and keyPressEvent raised with it.
  return {QStringLiteral("1.일련번호순"),  QStringLiteral("2.출고일자순"), QStringLiteral("3.모델명순"),
          QStringLiteral("4.제품사양순"),  QStringLiteral("5.수입원순"),   QStringLiteral("6.맵시리얼순"),
          QStringLiteral("7.판매점코드순")};
}

TFormKVModelSort::TFormKVModelSort(xDataSet& ds, QWidget* parent) : QDialog(parent), m_ds(ds) {
  setObjectName(QStringLiteral("FormKVModelSort"));
  setWindowTitle(QStringLiteral(" 정렬순서"));
  setFont(xFormFont(12));
  auto* top = new QVBoxLayout(this);
  const QStringList orders = Orders();
  for (int i = 0; i < orders.size(); ++i) {
    auto* r = new QRadioButton(orders[i], this);
    r->setChecked(ds.order() == i + 1);
    // clicked fires for user action and not for setChecked, so Choose can set the button itself
    // without calling itself again.
    connect(r, &QRadioButton::clicked, this, [this, i] { Choose(i + 1); });
    top->addWidget(r);
    Radios << r;
  }
  auto* ok = xSideButton(this, QStringLiteral("확인[F12]"), "BitBtnOK");
  top->addWidget(ok);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

// Applies the order to the caller's data set at once, so closing with Esc does not bring the old
// order back. The same record stays current: its number is taken before the change and sought
// again afterwards. Tag 3 checks Radios[2].
void TFormKVModelSort::Choose(int tag) {
  if (tag < 1 || tag > 7 || !m_ds.active()) return;
  const uint32_t recno = m_ds.table().recNo();
  m_ds.setOrder(tag);
  // A number beyond the record count is not sought; the cursor then stays where setOrder left it.
  if (recno <= m_ds.table().recCount()) m_ds.table().goTo(recno);
  Radios[tag - 1]->setChecked(true);
}

void TFormKVModelSort::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (e->spontaneous()) return;
  xApplyFormColor(this);
  xReadPosition(this, QStringLiteral("KVModelSort"), 320, 370);
}

void TFormKVModelSort::done(int r) {
  xWritePosition(this, QStringLiteral("KVModelSort"), y(), x());
  QDialog::done(r);
}

void TFormKVModelSort::keyPressEvent(QKeyEvent* e) {
  // Qt's digit key codes are consecutive, so Key_3 - Key_0 gives tag 3. A digit applies the order
  // and closes the dialog, while clicking a radio button leaves it open.
  if (e->key() >= Qt::Key_1 && e->key() <= Qt::Key_7) {
    Choose(e->key() - Qt::Key_0);
    accept();
    return;
  }
  if (e->key() == Qt::Key_F12) {
    accept();
    return;
  }
  QDialog::keyPressEvent(e);
}

// ---- TFormKVModelSet ----------------------------------------------------------------

TFormKVModelSet::TFormKVModelSet(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormKVModelSet"));
  setWindowTitle(QStringLiteral(" 환경설정"));
  setFont(xFormFont(12));
  auto* top = new QVBoxLayout(this);
  auto* group = new QGroupBox(QStringLiteral(" 화면에 표시되는 내용을 변경합니다 "), this);
  auto* g = new QGridLayout(group);
  const ModelSettings s = ModelSettings::Load();
  const char* const names[3] = {"1.모 델 명", "2.제품사양 ", "3.수 입 원 "};
  for (int i = 0; i < 3; ++i) {
    CheckChk[i] = new QCheckBox(QString::fromUtf8(names[i]), group);
    CheckChk[i]->setChecked(s.chk[i]);
    EditFld[i] = new QLineEdit(s.fld[i], group);
    // Limits a custom title to 8 characters.
    EditFld[i]->setMaxLength(8);
    CheckEng[i] = new QCheckBox(QStringLiteral("영문으로 입력합니다."), group);
    CheckEng[i]->setChecked(s.eng[i]);
    g->addWidget(CheckChk[i], i, 0);
    g->addWidget(EditFld[i], i, 1);
    g->addWidget(CheckEng[i], i, 2);
  }
  top->addWidget(group);
  auto* buttons = new QHBoxLayout;
  auto* ok = xSideButton(this, QStringLiteral("저장[F12]"), "BitBtnSave");
  auto* cancel = xSideButton(this, QStringLiteral("취소[Esc]"), "BitBtnCancel");
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  top->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &TFormKVModelSet::Save);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Collects the three rows in a local object and writes them after all have passed. Text that CP949
// cannot hold is refused with the focus on its edit, and nothing is saved, not even the rows
// before it.
void TFormKVModelSet::Save() {
  ModelSettings s;
  for (int i = 0; i < 3; ++i) {
    if (!xCanEncodeCP949(EditFld[i]->text())) {
      xMessage(TxEdit::refusedTextMessage(xCP949Unencodable(EditFld[i]->text())));
      EditFld[i]->setFocus();
      return;
    }
    s.chk[i] = CheckChk[i]->isChecked();
    s.fld[i] = EditFld[i]->text();
    s.eng[i] = CheckEng[i]->isChecked();
  }
  s.Save();
  accept();
}

void TFormKVModelSet::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (e->spontaneous()) return;
  xApplyFormColor(this);
  xReadPosition(this, QStringLiteral("KVModelSet"), 120, 100);
}

void TFormKVModelSet::done(int r) {
  xWritePosition(this, QStringLiteral("KVModelSet"), y(), x());
  QDialog::done(r);
}

void TFormKVModelSet::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F12) {
    Save();
    return;
  }
  QDialog::keyPressEvent(e);
}

// ---- TFormKVModelAll ----------------------------------------------------------------

TFormKVModelAll::TFormKVModelAll(QWidget* parent) : QDialog(parent) {
  // Sets up the view; the table is opened on the first show, as in the main form. Exit button and
  // double click both end in accept().
  setObjectName(QStringLiteral("FormKVModelAll"));
  setWindowTitle(QStringLiteral(" 전체 일련번호 출고현황 "));
  setFont(xFormFont(12));
  auto* top = new QVBoxLayout(this);
  LabelPosition = new QLabel(this);
  LabelPosition->setObjectName(QStringLiteral("LabelPosition"));
  top->addWidget(LabelPosition);
  DBGrid1 = new xSearchGrid(this);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  top->addWidget(DBGrid1, 1);
  xSearchGridPopup(this, DBGrid1, QStringLiteral("ModelAll1"));
  auto* buttons = new QHBoxLayout;
  BitBtnDel = xSideButton(this, QStringLiteral("자료삭제[F4]"), "BitBtnDel");
  BitBtnSeek = xSideButton(this, QStringLiteral("자료검색[F5]"), "BitBtnSeek");
  BitBtnSort = xSideButton(this, QStringLiteral("정렬순서[F6]"), "BitBtnSort");
  BitBtnExport = xSideButton(this, QStringLiteral("엑셀로 저장하기[F7]"), "BitBtnExport",
                             QStringLiteral("외부 엑셀화일로 저장합니다."));
  BitBtnImport = xSideButton(this, QStringLiteral("엑셀을 붙여넣기[F8]"), "BitBtnImport");
  BitBtnExit = xSideButton(this, QStringLiteral("작업완료[Esc]"), "BitBtnExit");
  for (QPushButton* b : {BitBtnDel, BitBtnSeek, BitBtnSort, BitBtnExport, BitBtnImport, BitBtnExit})
    buttons->addWidget(b);
  top->addLayout(buttons);
  connect(BitBtnDel, &QPushButton::clicked, this, &TFormKVModelAll::DeleteRow);
  connect(BitBtnSeek, &QPushButton::clicked, this, &TFormKVModelAll::SearchRows);
  connect(BitBtnSort, &QPushButton::clicked, this, &TFormKVModelAll::SortRows);
  connect(BitBtnExport, &QPushButton::clicked, this, [this] { ExportExcel(); });
  connect(BitBtnImport, &QPushButton::clicked, this, &TFormKVModelAll::ImportExcel);
  connect(BitBtnExit, &QPushButton::clicked, this, &QDialog::accept);
  connect(DBGrid1, &QTableView::doubleClicked, this, &QDialog::accept);
  connect(&DBGrid1->model(), &xTableModel::currentRowChanged, this, &TFormKVModelAll::ShowPosition);
  resize(1100, 640);
}

TFormKVModelAll::~TFormKVModelAll() {
  DBGrid1->model().setTable(nullptr);
  try {
    m_t.close();
  } catch (const std::exception&) {
  }
}

void TFormKVModelAll::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (e->spontaneous() || m_opened) return;
  m_opened = true;
  xApplyFormColor(this);
  try {
    // A second opening of the table, independent of the main form's and without the company
    // filter. Its order is kept under its own section, so sorting here does not change the main
    // form's stored order.
    OpenKVMODEL(xServerPath(), m_t, true);
    m_t.setOrder(storedTag(QStringLiteral("ModelAll1")));
    m_t.table().goBottom();
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  DBGrid1->model().setTable(m_t.active() ? &m_t.table() : nullptr, xModelColumns(ModelSettings::Load()));
  DBGrid1->model().followView(DBGrid1);
  if (m_t.active()) xColourModelColumns(DBGrid1, m_t);
  // Export depends on the right to print and import on the right to change rows; without an open
  // table all three are off.
  BitBtnDel->setEnabled(m_t.active() && xCanDel());
  BitBtnExport->setEnabled(m_t.active() && xCanPrt());
  BitBtnImport->setEnabled(m_t.active() && xCanRep());
  xLoadGridLayout(QStringLiteral("ModelAll1"), DBGrid1);
  xReadPosition(this, QStringLiteral("ModelAll1"), 100, 2);
  DBGrid1->model().syncCurrent();
  ShowPosition();
}

void TFormKVModelAll::done(int r) {
  if (m_t.active()) xWriteString(QStringLiteral("ModelAll1"), QStringLiteral("SORT"), QString::number(m_t.order()));
  xSideCloseGrid(DBGrid1, m_t, QStringLiteral("ModelAll1"));
  xWritePosition(this, QStringLiteral("ModelAll1"), y(), x());
  QDialog::done(r);
}

void TFormKVModelAll::ShowPosition() {
  if (m_t.active()) LabelPosition->setText(DBGrid1->model().rowPositionText());
}

// Like the main form's delete, but this form has no browse mode to return to, so it refreshes the
// grid and position text itself.
void TFormKVModelAll::DeleteRow() {
  if (!BitBtnDel->isEnabled()) return;
  if (m_t.table().eof()) {
    xMessage(QStringLiteral("삭제할 자료가 없습니다.\r\r확인 후 다시 작업바랍니다."));
    return;
  }
  if (!xMessageYN(kvModelMainDeleteQuestion(m_t, false))) return;
  deleteCurrent(m_t);
  DBGrid1->model().refresh();
  DBGrid1->model().syncCurrent();
  ShowPosition();
}

void TFormKVModelAll::SearchRows() {
  // An empty filter and a count of 0 make the search cover the whole table.
  TFormKVModelSeek seek({}, 0, this);
  if (seek.exec() == QDialog::Accepted && seek.ChosenRecNo > 0) m_t.table().goTo(seek.ChosenRecNo);
  DBGrid1->model().refresh();
  DBGrid1->model().syncCurrent();
  ShowPosition();
}

void TFormKVModelAll::SortRows() {
  TFormKVModelSort sort(m_t, this);
  sort.exec();
  // The dialog has already changed the order of m_t; binding again and recolouring make the grid
  // show it.
  DBGrid1->model().setTable(&m_t.table(), xModelColumns(ModelSettings::Load()));
  xColourModelColumns(DBGrid1, m_t);
  DBGrid1->model().syncCurrent();
  ShowPosition();
}

void TFormKVModelAll::ExportExcel(const QString& output) {
  if (!BitBtnExport->isEnabled()) return;
  TFormDBF2Excel f(this);
  f.SourceKind = QStringLiteral("DBF");
  f.ExportName = QStringLiteral("KVModelAll");
  // The export reads the table shown in the grid, not a copy, so it works with the order set
  // there.
  f.SourceTable = &m_t.table();
  for (const auto& p : xModelExportFields()) f.FieldList.push_back({p.first, p.second});
  f.OutputFile = output;
  f.exec();
}

// BeforeImport lets the main form close its table and AfterImport lets it open the table again, so
// they must enclose the import. Either may be unset, and calling an empty std::function would
// throw. m_t stays open throughout, as it is the table being filled.
void TFormKVModelAll::ImportExcel() {
  if (!BitBtnImport->isEnabled()) return;
  if (BeforeImport) BeforeImport();
  ImportModelExcel(m_t, this);
  if (AfterImport) AfterImport();
  DBGrid1->model().refresh();
  DBGrid1->model().syncCurrent();
  ShowPosition();
}

void TFormKVModelAll::keyPressEvent(QKeyEvent* e) {
  // Esc is not listed: QDialog handles it by rejecting, which still passes through done() and
  // saves order and layout.
  if (!xPressKeyButton(e, {{Qt::Key_F4, BitBtnDel},
                           {Qt::Key_F5, BitBtnSeek},
                           {Qt::Key_F6, BitBtnSort},
                           {Qt::Key_F7, BitBtnExport},
                           {Qt::Key_F8, BitBtnImport}}))
    QDialog::keyPressEvent(e);
}

// Runs the Excel import into an open data set; a closed one is left alone. The data set is
// switched to the KVMODEL01 order for the import and gets its previous order back afterwards.
void ImportModelExcel(xDataSet& models, QWidget* parent) {
  if (!models.active()) return;
  const int tag = models.order();
  models.setOrderByName(QStringLiteral("KVMODEL01"));
  // Must outlive the dialog's exec(), since the dialog keeps a plain pointer to it and the note
  // below refers to it. As a local declared before the dialog it is destroyed after it.
  TKVModelimport importer(models);
  TFormExcel2DBF f(parent);
  f.Title = QStringLiteral("표준 엑셀포맷을 지원합니다.");
  f.TargetTable = &models;
  f.RowOwner = &importer;
  // The owner arrives as void* because this lambda captures nothing; the cast has to match the
  // type given to RowOwner.
  f.OnRow = [](void* owner, const QString& mode, const QStringList& cells, QString& answer) {
    answer = static_cast<TKVModelimport*>(owner)->ImportRow(mode, cells);
  };
  f.Check = importer.Check();
  // Captures the importer by reference, so the note lists the rows refused up to the moment it is
  // asked for, not those known here.
  f.SummaryNote = [&importer] {
    return xNamedRowsNote(QStringLiteral("저장할 수 없는 글자가 있어 제외한 자료:"), importer.Refused);
  };
  f.exec();
  // Checked again because the order can be restored only if the data set is still open after the
  // dialog.
  if (models.active()) models.setOrder(tag);
}

#include "moc_uKVModelMain.cpp"
