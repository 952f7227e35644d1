/*
 * Holds the dialogs of the consultation log: sorting, quick search, multi-condition selection,
 * bulk deletion by date and the choice of report form. Quick search opens its own table and hands
 * back only a record number, while sorting and bulk deletion work on the table the caller passes
 * in. Apart from sorting, each dialog prepares itself in showEvent and writes its window position
 * in done, which accepting and rejecting both reach. What a dialog leaves for its caller sits in
 * members such as ChosenRecNo, Scope and Deleted.
 */
#include "front/uKVFrontDialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/xbase/Filter.h"
#include "customers/GuestHandOffs.h"
#include "settings/xSettings.h"
#include "grids/uListGrid.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"

namespace {
// A field with this mask still holds its dots when nothing is typed, so isEmpty alone would not
// detect a blank date. The test below strips dots and spaces first: "    .  .  " counts as empty,
// "2024.  .  " does not.
const char* const kKvFrontDialogsDateMask = "9999.99.99";
// The empty date mask sorts below "0000.00.00".
bool kvFrontDialogsEmptyDate(const QString& s) { return s.trimmed().remove(QLatin1Char('.')).trimmed().isEmpty(); }
}  // namespace

// ---- sort ----------------------------------------------------------------------------

const QStringList& xFrontSortItems() {
  // The sort dialog is built with rows = 5, matching these five entries, so change the two
  // together.
  static const QStringList items = {"1. 상담일자+시간순", "2. 상담자+상담일자순", "3. 고객번호순", "4. 고객정보순",
                                    "5. 처리자+처리일자순"};
  return items;
}

// Adds no behaviour of its own: the base dialog gets the captions, the option flags and the name
// KVFrontSort, and setTable then gives it the caller's table to sort.
TFormKVFrontSort::TFormKVFrontSort(xDataSet* table, QWidget* parent)
    : TxTagSortDialog(
          xFrontSortItems(),
          {.rows = 5, .letters = false, .marksClose = false, .returnCloses = true, .pastLastPicksLast = false},
          QStringLiteral("KVFrontSort"), 320, 370, parent) {
  setObjectName(QStringLiteral("FormKVFrontSort"));
  setTable(table);
}

// ---- quick search --------------------------------------------------------------------

TFormKVFrontSeek::TFormKVFrontSeek(int storedCount, const FrontFilter& stored, QWidget* parent)
    : QDialog(parent), m_count(storedCount), m_handed(stored) {
  setObjectName(QStringLiteral("FormKVFrontSeek"));
  setWindowTitle(QStringLiteral(" 빠른검색"));
  setFont(xFormFont(12));
  auto* top = new QVBoxLayout(this);
  auto* scopes = new QGroupBox(QStringLiteral("검색항목[ALT+?]"), this);
  auto* sv = new QHBoxLayout(scopes);
  RadioGroupScope = new QButtonGroup(this);
  const char* items[4] = {"1. 고객정보+전화번호+상담제목", "2. 상담일자", "3. 상 담 자", "4. 상담내용"};
  for (int i = 0; i < 4; ++i) {
    auto* b = new QRadioButton(QString::fromUtf8(items[i]), scopes);
    // Clicking a scope leaves the keyboard focus where it was, so the user can go on typing in
    // EditSeek.
    b->setFocusPolicy(Qt::NoFocus);
    // The ids run from 1 to 4, like the numbers in the captions and the Alt+1 to Alt+4 keys, so
    // scope() and setScope() need no conversion.
    RadioGroupScope->addButton(b, i + 1);
    sv->addWidget(b);
  }
  top->addWidget(scopes);
  auto* line = new QHBoxLayout;
  EditSeek = new TxEdit(this);
  EditSeek->setObjectName(QStringLiteral("EditSeek"));
  EditSeek->setMaxLength(30);
  // Enter and the arrow keys are caught here before the edit and the dialog handle them; see
  // eventFilter.
  EditSeek->installEventFilter(this);
  ButtonRun = new QPushButton(QStringLiteral("▷"), this);
  // A push button in a QDialog is auto-default and would answer Enter. Enter has its own meaning
  // in the edit and in the grid, so this is turned off here and for the two buttons below.
  ButtonRun->setAutoDefault(false);
  LabelResult = new QLabel(this);
  LabelResult->setObjectName(QStringLiteral("LabelResult"));
  LabelResult->setStyleSheet(QStringLiteral("color: blue"));
  line->addWidget(EditSeek, 1);
  line->addWidget(ButtonRun);
  line->addWidget(LabelResult, 2);
  top->addLayout(line);
  Grid = new TListGrid(QStringLiteral("KVFrontSeek"), this);
  Grid->setSortColouring(false);
  Grid->setHighlightIndex(0, kGridYellow);
  Grid->installEventFilter(this);
  top->addWidget(Grid, 1);
  auto* buttons = new QHBoxLayout;
  BitBtnOK = new QPushButton(QStringLiteral("자료선택[F12]"), this);
  BitBtnCancel = new QPushButton(QStringLiteral("작업취소[Esc]"), this);
  for (QPushButton* b : {BitBtnOK, BitBtnCancel}) b->setAutoDefault(false);
  buttons->addStretch(1);
  buttons->addWidget(BitBtnOK);
  buttons->addWidget(BitBtnCancel);
  top->addLayout(buttons);
  connect(ButtonRun, &QPushButton::clicked, this, [this] { RunFrontSeek(); });
  connect(BitBtnOK, &QPushButton::clicked, this, [this] { Choose(); });
  connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(Grid, &QAbstractItemView::doubleClicked, this, [this] { Choose(); });
  resize(900, 520);
}

// Covers a dialog that is destroyed without having passed through done.
TFormKVFrontSeek::~TFormKVFrontSeek() { m_table.close(); }

// checkedId() is -1 while no button is checked; qMax turns that into scope 1.
int TFormKVFrontSeek::scope() const { return qMax(1, RadioGroupScope->checkedId()); }

void TFormKVFrontSeek::setScope(int s) {
  // A stored number outside 1 to 4 falls back to the first scope, so 0 or 7 both select button 1.
  if (QAbstractButton* b = RadioGroupScope->button(s < 1 || s > 4 ? 1 : s)) b->setChecked(true);
}

void TFormKVFrontSeek::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous show events come from the window system, for example on restoring a minimised
  // window. Going on would open the table again and reset the search.
  if (e->spontaneous()) return;
  xApplyFormColor(this);
  xReadPosition(this, QStringLiteral("KVFrontSeek"), 230, 40);
  try {
    OpenKVFRONT(xServerPath(), m_table, false);
    m_table.setOrderByName(QStringLiteral("KVFRONT01"));
    // The list starts with the filter the caller handed over, if there is one, so the user sees
    // the same selection before the first search.
    if (m_count > 0 && m_handed) xbase::setQuery(m_table.table(), m_handed);
    m_table.table().goTop();
  } catch (const std::exception& error) {
    // Closing makes active() false, and the grid setup below, RunFrontSeek, Choose and done all
    // test that, so the dialog stays usable without a table.
    m_table.close();
    xEngineErrorMessage(error);
  }
  // The array order is the column order on screen, not the field number order: KVFRONT12 stands
  // between 05 and 06.
  static const char* const cols[][2] = {
      {"KVFRONT01", "상담일자"}, {"KVFRONT02", "시간"},       {"KVFRONT03", "상 담 자"}, {"KVFRONT04", "고객정보"},
      {"KVFRONT05", "전화번호"}, {"KVFRONT12", "휴대폰번호"}, {"KVFRONT06", "상담제목"}, {"KVFRONT77", "구분"},
      {"KVFRONT07", "처리일자"}, {"KVFRONT08", "시간"},       {"KVFRONT09", "처 리 자"}};
  QList<xGridColumn> columns;
  for (const auto& c : cols) {
    xGridColumn g;
    g.field = QString::fromLatin1(c[0]);
    g.title = QString::fromUtf8(c[1]);
    columns << g;
  }
  Grid->setDataSet(m_table.active() ? &m_table : nullptr, columns);
  Grid->loadLayout();
  setScope(xReadFound(QStringLiteral("KVFrontSeek")));
  // The single space is selected by resetPrompt, so the first key typed replaces it. Pressing
  // Enter on it counts as blank input in RunFrontSeek.
  EditSeek->setText(QStringLiteral(" "));
  resetPrompt();
}

void TFormKVFrontSeek::resetPrompt() {
  LabelResult->clear();
  EditSeek->selectAll();
  EditSeek->setFocus();
}

// Filters the dialog's table by the typed text and then acts on the number of hits: none returns
// to the edit, one is chosen at once, several move the focus to the grid.
void TFormKVFrontSeek::RunFrontSeek() {
  if (!m_table.active()) return;
  xWaitCursor wait;
  LabelResult->clear();
  const QString typed = EditSeek->text();
  if (typed.trimmed().isEmpty()) {
    LabelResult->setText(QStringLiteral("찾을 자료가 공백입니다. 다시 입력하세요"));
    return;
  }
  xbase::Table& t = m_table.table();
  try {
    // The text goes in untrimmed; only the blank test above trims it. Each search starts from the
    // handed filter and not from the previous search, so a second search does not narrow the
    // first.
    xbase::setQuery(t, xFrontSeekFilter(t, scope(), typed, m_count != 0 ? m_handed : FrontFilter()));
    t.goTop();
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
    return;
  }
  Grid->refresh();
  const uint32_t n = xbase::visibleCount(t);
  if (n == 0) {
    EditSeek->selectAll();
    LabelResult->setText(QStringLiteral("해당자료가 없습니다. 찾을 자료를 다시 입력하세요."));
  } else if (n == 1) {
    // goTop has already placed the table on the single hit, so Choose takes that record and closes
    // the dialog.
    Choose();
  } else {
    LabelResult->setText(QStringLiteral("해당자료가 %1개 존재합니다.").arg(n));
    Grid->setFocus();
  }
}

void TFormKVFrontSeek::Choose() {
  // With no hits the table stands at its end and there is no record to take, so the dialog stays
  // open.
  if (!m_table.active() || m_table.table().eof()) return;
  // Must be read before accept(), because done closes the table.
  ChosenRecNo = m_table.table().recNo();
  accept();
}

void TFormKVFrontSeek::done(int r) {
  if (m_table.active()) {
    // The layout is saved while the grid still has its table, and the grid is detached before the
    // table closes so that it does not keep pointing at a closed one. Its columns are passed back
    // in unchanged.
    Grid->saveLayout();
    Grid->setDataSet(nullptr, Grid->tableModel()->columns());
    m_table.close();
    xWriteFound(QStringLiteral("KVFrontSeek"), scope());
  }
  xWritePosition(this, QStringLiteral("KVFrontSeek"), y(), x());
  QDialog::done(r);
}

bool TFormKVFrontSeek::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (watched == EditSeek) {
      if (enter) {
        RunFrontSeek();
        return true;
      }
      if ((k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) && m_table.active()) {
        // The arrows move the table while the focus is still in the edit. A step past either end
        // is brought back to the last or first record, then the grid follows and takes the focus.
        m_table.table().skip(k->key() == Qt::Key_Up ? -1 : 1);
        if (m_table.table().eof()) m_table.table().goBottom();
        if (m_table.table().bof()) m_table.table().goTop();
        Grid->syncToTable();
        Grid->setFocus();
        return true;
      }
    } else if (watched == Grid && enter) {
      Choose();
      return true;
    }
  }
  return QDialog::eventFilter(watched, e);
}

void TFormKVFrontSeek::keyPressEvent(QKeyEvent* e) {
  if (e->modifiers() & Qt::AltModifier && e->key() >= Qt::Key_1 && e->key() <= Qt::Key_4) {
    // The digit keys have consecutive codes, so Alt+3 gives Key_3 - Key_0 = 3.
    setScope(e->key() - Qt::Key_0);
    resetPrompt();
    return;
  }
  switch (e->key()) {
    case Qt::Key_F12:
      Choose();
      return;
    case Qt::Key_F8:
      resetPrompt();
      return;
    case Qt::Key_Escape:
      reject();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Swallowed so that QDialog does not act on Enter; the edit and the grid have already
      // handled theirs in eventFilter.
      return;
    default:
      QDialog::keyPressEvent(e);
  }
}

// ---- multi-condition selection -------------------------------------------------------

TFormKVFrontScope::TFormKVFrontScope(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormKVFrontScope"));
  setWindowTitle(QStringLiteral(" 다중선택 조건 ( ...이면서 ...인 )"));
  setFont(xFormFont(12));
  auto* top = new QVBoxLayout(this);
  auto* g = new QGridLayout;
  // Captions are matched to conditions by index, so their order must follow the numbering of
  // TFrontScope.
  static const char* const captions[TFrontScope::kCount] = {"상담일자",  "상 담 자%", "고객정보%",
                                                            "전화번호%", "상담제목%", "기타사항%",
                                                            "상담내용%", "처리일자",  "처 리 자%"};
  for (int i = 0; i < TFrontScope::kCount; ++i) {
    Checks[i] = new QCheckBox(QString::fromUtf8(captions[i]), this);
    Checks[i]->setObjectName(QStringLiteral("CheckF%1").arg(TFrontScope::code(i)));
    g->addWidget(Checks[i], i, 0);
    auto make = [this](int i, bool second) {
      auto* e = new TxEdit(this);
      e->setObjectName(QStringLiteral("%1F%2").arg(second ? "To" : "From", TFrontScope::code(i)));
      if (TFrontScope::isRange(i))
        e->setTextFormat(QString::fromLatin1(kKvFrontDialogsDateMask));
      else
        e->setMaxLength(TFrontScope::beginsWith(i) ? 10 : TFrontScope::isMemo(i) ? 22 : 30);
      return e;
    };
    From[i] = make(i, false);
    g->addWidget(From[i], i, 1);
    // Only range conditions get a second edit. For the others To[i] stays null, which is why
    // showEvent and done test it first.
    if (TFrontScope::isRange(i)) {
      To[i] = make(i, true);
      g->addWidget(new QLabel(QStringLiteral("~"), this), i, 2);
      g->addWidget(To[i], i, 3);
    }
  }
  top->addLayout(g);
  auto* buttons = new QHBoxLayout;
  xMakeConfirmButtons(this, BitBtnOK, BitBtnCancel);
  buttons->addStretch(1);
  buttons->addWidget(BitBtnOK);
  buttons->addWidget(BitBtnCancel);
  top->addLayout(buttons);
  connect(BitBtnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormKVFrontScope::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (e->spontaneous()) return;
  xApplyFormColor(this);
  xReadPosition(this, QStringLiteral("KVFrontScope"), 250, 370);
  Scope = TFrontScope::Load();
  for (int i = 0; i < TFrontScope::kCount; ++i) {
    Checks[i]->setChecked(Scope.on[i]);
    From[i]->setText(Scope.from[i]);
    if (To[i]) To[i]->setText(Scope.to[i]);
  }
}

// Reads the fields back and saves them whatever r is, so the entered conditions are kept for the
// next Load even after a cancel.
void TFormKVFrontScope::done(int r) {
  for (int i = 0; i < TFrontScope::kCount; ++i) {
    Scope.on[i] = Checks[i]->isChecked();
    Scope.from[i] = From[i]->text();
    if (To[i]) Scope.to[i] = To[i]->text();
  }
  Scope.Save();
  xWritePosition(this, QStringLiteral("KVFrontScope"), y(), x());
  QDialog::done(r);
}

void TFormKVFrontScope::keyPressEvent(QKeyEvent* e) {
  if (xConfirmDialogKey(e, [this] { BitBtnOK->click(); })) return;
  QDialog::keyPressEvent(e);
}

// ---- bulk delete ---------------------------------------------------------------------

TFormKVFrontComp::TFormKVFrontComp(xDataSet* table, QWidget* parent) : QDialog(parent), m_table(table) {
  setObjectName(QStringLiteral("FormKVFrontComp"));
  setWindowTitle(QStringLiteral(" 일괄삭제"));
  setFont(xFormFont(12));
  auto* top = new QVBoxLayout(this);
  top->addWidget(new QLabel(QStringLiteral("삭제할 상담일자의 범위를 입력하세요"), this));
  auto* line = new QHBoxLayout;
  EditFrom = new TxEdit(this);
  EditFrom->setObjectName(QStringLiteral("EditFrom"));
  EditTo = new TxEdit(this);
  EditTo->setObjectName(QStringLiteral("EditTo"));
  for (TxEdit* e : {EditFrom, EditTo}) e->setTextFormat(QString::fromLatin1(kKvFrontDialogsDateMask));
  EditFrom->installEventFilter(this);
  line->addWidget(EditFrom);
  line->addWidget(new QLabel(QStringLiteral("~"), this));
  line->addWidget(EditTo);
  top->addLayout(line);
  auto* buttons = new QHBoxLayout;
  xMakeConfirmButtons(this, BitBtnOK, BitBtnCancel);
  buttons->addStretch(1);
  buttons->addWidget(BitBtnOK);
  buttons->addWidget(BitBtnCancel);
  top->addLayout(buttons);
  connect(BitBtnOK, &QPushButton::clicked, this, [this] { run(); });
  connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormKVFrontComp::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (e->spontaneous()) return;
  xApplyFormColor(this);
  xReadPosition(this, QStringLiteral("KVFrontComp"), 270, 310);
}

bool TFormKVFrontComp::eventFilter(QObject* watched, QEvent* e) {
  // Leaving the first date fills an empty second one, which makes a one-day range: 2024.03.01
  // alone becomes 2024.03.01 ~ 2024.03.01. A second date already entered is not touched.
  if (watched == EditFrom && e->type() == QEvent::FocusOut && kvFrontDialogsEmptyDate(EditTo->text()))
    EditTo->setText(EditFrom->text());
  return QDialog::eventFilter(watched, e);
}

void TFormKVFrontComp::run() {
  // Repeats the fill from eventFilter because a programmatic click(), as in keyPressEvent, does
  // not move the focus out of EditFrom.
  if (kvFrontDialogsEmptyDate(EditTo->text())) EditTo->setText(EditFrom->text());
  if (m_table && m_table->active()) {
    xWaitCursor wait;
    try {
      // Deleted is assigned only if the call returns; after an exception it keeps its earlier
      // value.
      Deleted = xFrontBulkDelete(*m_table, EditFrom->text(), EditTo->text());
    } catch (const std::exception& error) {
      xEngineErrorMessage(error);
    }
  }
  accept();
}

void TFormKVFrontComp::done(int r) {
  xWritePosition(this, QStringLiteral("KVFrontComp"), y(), x());
  QDialog::done(r);
}

void TFormKVFrontComp::keyPressEvent(QKeyEvent* e) {
  // Goes through the button so that the key takes the same path as the mouse, by way of run() and
  // not straight to accept().
  if (xConfirmDialogKey(e, [this] { BitBtnOK->click(); })) return;
  QDialog::keyPressEvent(e);
}

// ---- settings ------------------------------------------------------------------------

TFormKVFrontSet::TFormKVFrontSet(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormKVFrontSet"));
  setWindowTitle(QStringLiteral(" 환경설정"));
  setFont(xFormFont(12));
  auto* top = new QVBoxLayout(this);
  auto* tabs = new QTabWidget(this);
  auto* page = new QWidget(tabs);
  auto* v = new QVBoxLayout(page);
  v->addWidget(new QLabel(QStringLiteral("1. 보고서에 사용할 양식을 선택하세요"), page));
  Radio1 =
      new QRadioButton(QStringLiteral("상담일자,고객정보,전화번호,상담제목,처리일자,상담자, 처리자,메모장 6줄 "), page);
  Radio2 = new QRadioButton(
      QStringLiteral("고객명,고객주소,기타사항1,기타사항2,상담제목,접수일,처리일,휴대폰,전화번호 2줄"), page);
  v->addWidget(Radio1);
  v->addWidget(Radio2);
  v->addStretch(1);
  tabs->addTab(page, QStringLiteral(" 보 고 서 "));
  top->addWidget(tabs);
  auto* buttons = new QHBoxLayout;
  BitBtnSave = new QPushButton(QStringLiteral("저장[F12]"), this);
  BitBtnCancel = new QPushButton(QStringLiteral("취소[Esc]"), this);
  for (QPushButton* b : {BitBtnSave, BitBtnCancel}) b->setAutoDefault(false);
  buttons->addStretch(1);
  buttons->addWidget(BitBtnSave);
  buttons->addWidget(BitBtnCancel);
  top->addLayout(buttons);
  connect(BitBtnSave, &QPushButton::clicked, this, [this] { SaveFrontReportForm(); });
  connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormKVFrontSet::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (e->spontaneous()) return;
  xApplyFormColor(this);
  xReadPosition(this, QStringLiteral("KVFrontSet"), 120, 20);
  const QString rform = xFrontReadRForm();
  // A stored value other than "1" or "2" checks neither button. Saving without a choice then
  // writes nothing and the stored value stays.
  Radio1->setChecked(rform == QStringLiteral("1"));
  Radio2->setChecked(rform == QStringLiteral("2"));
}

void TFormKVFrontSet::SaveFrontReportForm() {
  if (Radio1->isChecked())
    xFrontWriteRForm(QStringLiteral("1"));
  else if (Radio2->isChecked())
    xFrontWriteRForm(QStringLiteral("2"));
  accept();
}

void TFormKVFrontSet::done(int r) {
  xWritePosition(this, QStringLiteral("KVFrontSet"), y(), x());
  QDialog::done(r);
}

void TFormKVFrontSet::keyPressEvent(QKeyEvent* e) {
  if (xConfirmDialogKey(e, [this] { BitBtnSave->click(); })) return;
  QDialog::keyPressEvent(e);
}

#include "moc_uKVFrontDialogs.cpp"
