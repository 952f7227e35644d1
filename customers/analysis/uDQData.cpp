/*
 * Shows the sales history in a read-and-delete grid and lets the user narrow, search, sort, print
 * and prune it. The list window opens its tables on show and drops them on close. Range, sort and
 * delete steps first change the history dataset and its current record, then call reload() so that
 * the grid and the status text follow. The search dialog opens the same history through a dataset
 * of its own and hands back a record number, so its orders and queries leave the list's alone.
 * FilterText and FilterCount carry the range from the list to the search. Almost every action
 * first checks that the history table is active.
 */
#include "analysis/uDQData.h"

#include "orders/history/uDQHistScan.h"
#include "tables/xUniqueKeys.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>

#include "platform/xbase/Expression.h"
#include "platform/xbase/Filter.h"
#include "platform/xbase/Index.h"
#include "session/xRights.h"
#include "settings/xSettings.h"
#include "shell/xGuestJump.h"
#include "shell/xHandOff.h"
#include "shell/xListHandOffs.h"
#include "tables/uLibDQ.h"
#include "tables/xMark.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "analysis/uDQListPrints.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"
#include "analysis/xDQListScreen.h"
#include "grids/xGridSupport.h"

using xbase::Condition;

namespace {

// Names the list's saved state: grid layout, window position and the SORT setting. Another value
// would make the program start from the defaults again.
const QString kDqDataKey = QStringLiteral("DQData");
// The search's own saved state, kept apart from the list's: layout, position and the last search
// kind.
const QString kSeekKey = QStringLiteral("DQHistSeek");

// Expressions are matched against CP949 table data, so text goes into them as CP949 bytes. The
// length is taken from the byte array, not from a terminator.
std::string bytesOf(const QString& text) {
  const QByteArray b = xToCP949(text);
  return std::string(b.constData(), size_t(b.size()));
}

// A mask turns the column into an amount column; without one it is a plain list column.
xGridColumn column(const char* field, const QString& title, const char* mask = nullptr) {
  return mask ? xAmountColumn(field, title, mask) : xListColumn(field, title);
}

// The history rows' columns; `lookup` gives the customer texts.
QList<xGridColumn> historyColumns(xGuestLookup* lookup) {
  // Builds a column with no table field, whose text is worked out per row from the customer number
  // in DQH02. The lambda keeps the raw lookup pointer, so the lookup must outlive the model's use
  // of these columns. A null lookup gives blank cells.
  auto guest = [lookup](const QString& title, QString TGuestTexts::*member) {
    xGridColumn c;
    c.title = title;
    c.calc = [lookup, member](const xbase::RecordView& r) {
      const int f = r.find("DQH02");
      if (f < 0 || !lookup) return QString();
      // The number is passed on as stored, converted but not trimmed.
      const std::string_view raw = r.raw(size_t(f));
      return lookup->find(xFromCP949(QByteArray(raw.data(), qsizetype(raw.size())))).*member;
    };
    return c;
  };
  // Other code addresses these columns by position: the search colours 0 and 3, the list colours 9
  // (DQH05). Inserting or moving a column here means changing those numbers too.
  return {column("DQH01", QStringLiteral(" 판매일자")),
          column("DQH08", QStringLiteral("시간")),
          column("DQH02", QStringLiteral(" 고객번호")),
          guest(QStringLiteral(" 고객성명"), &TGuestTexts::name),
          guest(QStringLiteral(" 전화번호"), &TGuestTexts::tel),
          guest(QStringLiteral("배달장소(1)"), &TGuestTexts::place1),
          column("DQH12", QStringLiteral("배달자명")),
          column("DQH13", QStringLiteral("배달일자")),
          column("DQH04", QStringLiteral("약명")),
          column("DQH05", QStringLiteral(" 제 품 명")),
          column("DQH06", QStringLiteral("판매수량"), "###,##0"),
          column("DQH07", QStringLiteral("판매단가"), "#,###,##0"),
          column("DQH09", QStringLiteral("구분")),
          column("DQH10", QStringLiteral(" 판매금액"), "##,###,##0"),
          guest(QStringLiteral("배달장소(2)"), &TGuestTexts::place2),
          column("DQH1Q", QStringLiteral("접수번호")),
          column("DQH03", QStringLiteral("NO")),
          column("DQH1T", QStringLiteral("예약"))};
}

// Buttons that take no focus leave it in the grid when clicked, so the arrow keys go on moving
// through the rows.
QPushButton* plainButton(const QString& caption) {
  auto* b = new QPushButton(caption);
  b->setAutoDefault(false);
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

}  // namespace

QString xHistDeleteQuestion() {
  return QStringLiteral(
      "확실히 삭제하겠습니까?\r\r"
      "자료를 삭제하더라도 이용횟수와 누적금액등에는 영향을\r"
      "미치지 않습니다.    단지, 과거의 이력을 삭제함으로써\r"
      "검색속도와 하드용량을 늘릴수 있습니다.");
}

// ---- range dialog -------------------------------------------------------------------------------------

TFormDQScope35::TFormDQScope35(QWidget* parent) : TFormDQF12Dialog(parent) {
  setObjectName(QStringLiteral("FormDQScope35"));
  setWindowTitle(QStringLiteral(" 범위설정"));
  setFont(xFormFont(12));
  auto* v = new QVBoxLayout(this);
  auto* dates = new QGroupBox(QStringLiteral("판매일자 범위지정"));
  auto* dv = new QVBoxLayout(dates);
  auto* modes = new QHBoxLayout;
  const char* captions[3] = {"일  별", "월  별", "기간별"};
  for (int i = 0; i < 3; ++i) {
    RadioMode[i] = new QRadioButton(QString::fromUtf8(captions[i]));
    modes->addWidget(RadioMode[i]);
    // A change of mode fires toggled twice, for the button going off and for the one going on.
    // Acting on the second alone means the new state is complete when the fields are switched.
    connect(RadioMode[i], &QRadioButton::toggled, this, [this](bool on) {
      if (on) ShowModeFields();
    });
  }
  dv->addLayout(modes);
  auto* fields = new QHBoxLayout;
  EditDay = new TxEdit;
  EditMonth = new TxEdit;
  EditFrom = new TxEdit;
  EditTo = new TxEdit;
  for (TxEdit* e : {EditDay, EditFrom, EditTo}) e->setTextFormat(QStringLiteral("!9999.99.99;1; "));
  EditMonth->setTextFormat(QStringLiteral("!9999.99;1; "));
  for (TxEdit* e : {EditDay, EditMonth, EditFrom, EditTo}) {
    fields->addWidget(e);
    e->installEventFilter(this);
  }
  dv->addLayout(fields);
  v->addWidget(dates);
  // The modes and the kinds sit in separate group boxes because radio buttons exclude each other
  // within one parent; in a shared parent, choosing a kind would clear the mode.
  auto* kinds = new QGroupBox(QStringLiteral("판매구분"));
  auto* kh = new QHBoxLayout(kinds);
  const char* kindCaptions[6] = {"일 반", "적 용", "쿠 폰", "실 적", "무 료", "전 체"};
  for (int i = 0; i < 6; ++i) {
    RadioKind[i] = new QRadioButton(QString::fromUtf8(kindCaptions[i]));
    kh->addWidget(RadioKind[i]);
  }
  v->addWidget(kinds);
  auto* h = new QHBoxLayout;
  BitBtnOk = new QPushButton(QStringLiteral("설정[F12]"));
  auto* cancel = new QPushButton(QStringLiteral("취소[Esc]"));
  for (QPushButton* b : {BitBtnOk, cancel}) {
    b->setAutoDefault(false);
    h->addWidget(b);
  }
  v->addLayout(h);
  connect(BitBtnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  const QDate today = xToday();
  EditDay->setText(today.toString(QStringLiteral("yyyy.MM.dd")));
  EditMonth->setText(today.toString(QStringLiteral("yyyy.MM")));
  // The digits 01 are literal in the format, so the period starts on the first of the current
  // month: on 2024.05.17 the fields read 2024.05.01 and 2024.05.17.
  EditFrom->setText(today.toString(QStringLiteral("yyyy.MM.01")));
  EditTo->setText(today.toString(QStringLiteral("yyyy.MM.dd")));
  RadioKind[5]->setChecked(true);
  // Checking a mode runs ShowModeFields() through the signal, so this has to come after all four
  // date fields exist.
  RadioMode[0]->setChecked(true);
  ShowModeFields();
  xReadPosition(this, QStringLiteral("DQScope35"), 330, 360);
}

// Relies on exactly one mode being checked. Focus goes to the first field of that mode, which for
// a period is EditFrom.
void TFormDQScope35::ShowModeFields() {
  EditDay->setVisible(RadioMode[0]->isChecked());
  EditMonth->setVisible(RadioMode[1]->isChecked());
  EditFrom->setVisible(RadioMode[2]->isChecked());
  EditTo->setVisible(RadioMode[2]->isChecked());
  (RadioMode[0]->isChecked() ? EditDay : RadioMode[1]->isChecked() ? EditMonth : EditFrom)->setFocus();
}

// Day and month choices put the same text in First and Last. Month mode with 2024.05 gives Mode 2
// and "2024.05" in both; a period takes its two ends from the two fields as typed, without
// checking their order.
TSalesRange TFormDQScope35::range() const {
  TSalesRange r;
  r.Mode = RadioMode[0]->isChecked() ? 1 : RadioMode[1]->isChecked() ? 2 : 3;
  r.First = r.Mode == 1 ? EditDay->text() : r.Mode == 2 ? EditMonth->text().left(7) : EditFrom->text();
  r.Last = r.Mode == 3 ? EditTo->text() : r.First;
  // The kind is derived from the button's caption, so the captions in the constructor, spaces
  // included, must stay in step with xSalesKindOfCaption().
  for (QRadioButton* k : RadioKind)
    if (k->isChecked()) r.Kind = xSalesKindOfCaption(k->text());
  return r;
}

// Enter walks through the fields: from the period's start to its end, and from the other fields to
// the OK button. Returning true keeps the key from reaching the dialog as well.
bool TFormDQScope35::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (watched == EditFrom)
        EditTo->setFocus();
      else
        BitBtnOk->setFocus();
      return true;
    }
  }
  return QDialog::eventFilter(watched, e);
}

// OK, cancel and Esc all end here, so the position is kept whichever way the dialog closes. The
// vertical coordinate is passed first.
void TFormDQScope35::done(int r) {
  xWritePosition(this, QStringLiteral("DQScope35"), y(), x());
  QDialog::done(r);
}

// Range is written after OK alone; on cancel the caller's earlier value stays.
bool TxDQScope35::Execute(QWidget* owner) {
  TFormDQScope35 dlg(owner);
  if (dlg.exec() != QDialog::Accepted) return false;
  Range = dlg.range();
  return true;
}

// ---- search --------------------------------------------------------------------------------------------

TFormDQHistSeek::TFormDQHistSeek(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormDQHistSeek"));
  setWindowTitle(QStringLiteral(" 빠른검색"));
  setFont(xFormFont(12));
  resize(900, 500);
  auto* v = new QVBoxLayout(this);
  auto* kinds = new QGroupBox(QStringLiteral("검색항목[ALT+?]"));
  auto* kh = new QHBoxLayout(kinds);
  const char* captions[4] = {"1.판매일자", "2.고객코드", "3.제품코드", "4.제 품 명"};
  for (int i = 0; i < 4; ++i) {
    RadioKind[i] = new QRadioButton(QString::fromUtf8(captions[i]));
    RadioKind[i]->setObjectName(QStringLiteral("RadioKind%1").arg(i + 1));
    kh->addWidget(RadioKind[i]);
  }
  v->addWidget(kinds);
  auto* find = new QGroupBox(QStringLiteral("찾을 자료는[F8]"));
  auto* fv = new QVBoxLayout(find);
  fv->addWidget(new QLabel(QStringLiteral("검색할 자료를 입력하고 [Enter]를 누르면 검색을 시작합니다.")));
  EditSearch = new QLineEdit;
  EditSearch->setObjectName(QStringLiteral("EditSearch"));
  LabelResult = new QLabel;
  LabelResult->setObjectName(QStringLiteral("LabelResult"));
  fv->addWidget(EditSearch);
  fv->addWidget(LabelResult);
  v->addWidget(find);
  // The grid and its model are made here, but no table is attached until the first show.
  xListGrid g = xMakeListGrid(this, kSeekKey);
  Grid = g.grid;
  m_model = g.model;
  g.colors->setColumnColor(0, Qt::yellow);
  g.colors->setColumnColor(3, xPaleBlue());
  v->addWidget(Grid, 1);
  auto* h = new QHBoxLayout;
  BitBtnChoose = new QPushButton(QStringLiteral("자료선택[F12]"));
  BitBtnCancel = new QPushButton(QStringLiteral("작업취소[Esc]"));
  for (QPushButton* b : {BitBtnChoose, BitBtnCancel}) {
    b->setAutoDefault(false);
    h->addWidget(b);
  }
  v->addLayout(h);
  m_model->followView(Grid);
  connect(BitBtnChoose, &QPushButton::clicked, this, &TFormDQHistSeek::Choose);
  connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(Grid, &QTableView::doubleClicked, this, &TFormDQHistSeek::Choose);
  connect(EditSearch, &QLineEdit::returnPressed, this, &TFormDQHistSeek::Search);
  Grid->installEventFilter(this);
  EditSearch->installEventFilter(this);
}

TFormDQHistSeek::~TFormDQHistSeek() = default;

// Falls back to the first kind when no button is checked yet.
int TFormDQHistSeek::kind() const {
  for (int i = 0; i < 4; ++i)
    if (RadioKind[i]->isChecked()) return i + 1;
  return 1;
}

void TFormDQHistSeek::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous show events come from the window system, for example after minimising. Together
  // with m_shown this keeps the table from being opened twice.
  if (e->spontaneous() || m_shown) return;
  m_shown = true;
  xApplyFormColor(this);
  try {
    OpenDQHTable(xServerPath(), m_dqh, false);
    restoreFilter();
    // No customer table is opened for the search, so the null lookup leaves the customer columns
    // blank while keeping the column positions the same as in the list.
    m_model->setTable(&m_dqh.table(), historyColumns(nullptr));
  } catch (const std::exception& ex) {
    xEngineErrorMessage(ex);
  }
  const int k = xReadFound(kSeekKey);
  // The stored kind counts from 1, the buttons from 0: 3 checks button 2, while 0 or 9 falls back
  // to button 0.
  RadioKind[k >= 1 && k <= 4 ? k - 1 : 0]->setChecked(true);
  EditSearch->setText(QStringLiteral(" "));
  LabelResult->clear();
  EditSearch->selectAll();
  EditSearch->setFocus();
  xLoadGridLayout(kSeekKey, Grid);
  xReadPosition(this, kSeekKey, 230, 30);
}

// Puts this view back to the rows the list shows. FilterCount, not FilterText, decides whether a
// range applies.
void TFormDQHistSeek::restoreFilter() {
  if (!m_dqh.active()) return;
  if (FilterCount > 0)
    xSetFilter(m_dqh, FilterText);
  else
    xbase::clearQuery(m_dqh.table());
}

void TFormDQHistSeek::Search() {
  if (!m_dqh.active()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  LabelResult->clear();
  QApplication::restoreOverrideCursor();
  const QString text = EditSearch->text().trimmed();
  if (text.isEmpty()) {
    xMessage(QStringLiteral("찾을 자료가 공백입니다. 찾을 자료를 다시 입력하세요"));
    return;
  }
  xbase::Table& t = m_dqh.table();
  // A former name search may still have its query on the table; without this step the next search
  // would look through those matches alone.
  restoreFilter();
  // Key search: switches to the tag's order, attaches the model again, then seeks. A hit on a
  // deleted record or the end of the table counts as missing. A hit closes the dialog at once
  // through Choose(); a miss leaves it open with the message.
  auto seekOn = [&](const char* tag, const QString& key, const QString& missing) {
    m_dqh.setOrderByName(QLatin1String(tag));
    m_model->setTable(&t, m_model->columns());
    const bool found = m_dqh.seek(key) && !t.eof() && !t.deleted();
    if (found) {
      m_model->syncCurrent();
      Choose();
    } else {
      xMessage(missing);
    }
  };
  switch (kind()) {
    case 1:
      seekOn("DQH01", text, QStringLiteral("판매일자가 없습니다. 찾을 자료를 다시 입력하세요"));
      return;
    case 2:
      // Customer numbers are sought as ten-character keys, filled up on the left: "123" gets seven
      // fill characters in front. Unpadded input would not line up with the key.
      seekOn("DQH02", xPadLeft(text, 10), QStringLiteral("고객코드가 없습니다. 찾을 자료를 다시 입력하세요"));
      return;
    case 3:
      seekOn("DQH04", text, QStringLiteral("제품코드가 없습니다. 찾을 자료를 다시 입력하세요"));
      return;
    default:
      break;
  }
  // The name search filters instead of seeking, so it finds the text anywhere in DQH05. Spaces
  // inside the typed name are removed first: "ab cd" is looked for as "abcd".
  QString name = text;
  name.remove(QLatin1Char(' '));
  m_dqh.setOrderByName(QStringLiteral("DQH05"));
  Condition c = Condition::contains("DQH05", bytesOf(name)) && Condition::notDeleted();
  std::string expression = c.text();
  // The list's range is joined in so that matches outside it stay hidden. Its own parentheses keep
  // an .OR. within the range from taking in rows that fail the name condition.
  if (FilterCount > 0) expression = "(" + expression + " .AND. (" + bytesOf(FilterText) + "))";
  xbase::setQuery(t, expression);
  const uint32_t n = xbase::visibleCount(t);
  // Makes the first match the current record; with a single match this is the record Choose()
  // takes.
  t.goTop();
  m_model->setTable(&t, m_model->columns());
  m_model->syncCurrent();
  if (n == 0) {
    EditSearch->selectAll();
    xMessage(QStringLiteral("해당자료가 없습니다. 찾을 자료를 다시 입력하세요"));
  } else if (n == 1) {
    Choose();
  } else {
    LabelResult->setText(QStringLiteral("해당자료가 %1개 존재합니다.").arg(n));
    Grid->setFocus();
  }
}

// The record number identifies the row in any view of the same file, whatever its order or filter.
// It is read before accept(), because done() closes the table.
void TFormDQHistSeek::Choose() {
  if (!m_dqh.active() || m_dqh.table().eof()) return;
  ChosenRecNo = m_dqh.table().recNo();
  accept();
}

bool TFormDQHistSeek::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (watched == Grid && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
      Choose();
      return true;
    }
    // Up and Down in the search text move the record of the grid below and then hand it the focus,
    // so browsing goes on from there.
    if (watched == EditSearch && (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) && m_dqh.active()) {
      m_dqh.table().skip(k->key() == Qt::Key_Up ? -1 : 1);
      // Stepping past either end is pulled back to the last or first row, so a row stays current.
      if (m_dqh.table().eof()) m_dqh.table().goBottom();
      if (m_dqh.table().bof()) m_dqh.table().goTop();
      m_model->syncCurrent();
      Grid->setFocus();
      return true;
    }
  }
  return QDialog::eventFilter(watched, e);
}

void TFormDQHistSeek::keyPressEvent(QKeyEvent* e) {
  // Qt numbers the digit keys consecutively, so Alt+3 minus Key_1 gives index 2, the third button.
  if (e->modifiers() & Qt::AltModifier && e->key() >= Qt::Key_1 && e->key() <= Qt::Key_4) {
    RadioKind[e->key() - Qt::Key_1]->setChecked(true);
    return;
  }
  if (e->key() == Qt::Key_F8) {
    EditSearch->selectAll();
    EditSearch->setFocus();
    return;
  }
  if (e->key() == Qt::Key_F12) {
    Choose();
    return;
  }
  QDialog::keyPressEvent(e);
}

void TFormDQHistSeek::done(int r) {
  // Tears down once even if done() is called again. The layout is saved while the model still has
  // its columns, and the model is detached before the table closes so that the grid does not read
  // a closed table. The search kind is remembered after a cancel too.
  if (!m_closed) {
    m_closed = true;
    restoreFilter();
    xWriteFound(kSeekKey, kind());
    if (m_dqh.active()) {
      xSaveGridLayout(kSeekKey, Grid);
      m_model->setTable(nullptr);
      m_dqh.close();
    }
    xWritePosition(this, kSeekKey, y(), x());
  }
  QDialog::done(r);
}

// ---- the list --------------------------------------------------------------------------------------------

TFormDQData::TFormDQData(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("FormDQData"));
  setWindowTitle(QStringLiteral(" 전체판매내역"));
  setFont(xFormFont(12));
  resize(1100, 620);
  auto* v = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  LabelTitle = new QLabel(xRangeHintText());
  LabelTitle->setObjectName(QStringLiteral("LabelTitle"));
  LabelSum = new QLabel;
  LabelSum->setObjectName(QStringLiteral("LabelSum"));
  StaticTextRec = new QLabel;
  StaticTextRec->setObjectName(QStringLiteral("StaticTextRec"));
  top->addWidget(LabelTitle, 1);
  top->addWidget(LabelSum);
  top->addWidget(StaticTextRec);
  v->addLayout(top);
  xListGrid g = xMakeListGrid(this, kDqDataKey);
  DBGrid1 = g.grid;
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  m_model = g.model;
  m_colors = g.colors;
  v->addWidget(DBGrid1, 1);
  m_buttons = new QHBoxLayout;
  v->addLayout(m_buttons);
  addButton(
      QStringLiteral("고객정보F3]"), 0, [this] { JumpToGuest(); }, {},
      QStringLiteral("현재 위치의 고객상세정보로 이동합니다."));
  addButton(
      QStringLiteral("삭제[F4]"), Qt::Key_F4, [this] { DeleteRow(); }, xCanDel);
  addButton(QStringLiteral("검색[F5]"), Qt::Key_F5, [this] { SearchDialog(); });
  // The sort and batch-delete screens are created by name at run time, so their buttons are
  // enabled only when such a screen is registered.
  addButton(
      QStringLiteral("정렬[F6]"), Qt::Key_F6, [this] { SortList(); },
      [] { return xScreenRegistered(QStringLiteral("TFormDQHistSort")); });
  addButton(
      QStringLiteral("일괄삭제[F7]"), Qt::Key_F7, [this] { BatchDelete(); },
      [] { return xCanDel() && xScreenRegistered(QStringLiteral("TFormDQHistComp")); });
  addButton(
      QStringLiteral("보고서[F9]"), Qt::Key_F9, [this] { Print(); }, xCanPrt);
  addButton(QStringLiteral("범위설정[F11]"), Qt::Key_F11, [this] { RangeDialog(); });
  addButton(QStringLiteral("전체범위[F12]"), Qt::Key_F12, [this] { ClearRange(); });
  addButton(QStringLiteral("작업완료[Esc]"), Qt::Key_Escape, [this] { close(); });
  m_model->followView(DBGrid1);
  // Moving through the grid updates the position text through this signal; code that moves the
  // record itself calls ShowPosition() or reload().
  connect(m_model, &xTableModel::currentRowChanged, this, [this] { ShowPosition(); });
}

// Covers a window destroyed without a close event. After a normal close the tables are inactive
// and the call does nothing.
TFormDQData::~TFormDQData() { closeTables(); }

// Gives null for a key without a button, which keyPressEvent() uses to tell its own keys from the
// others.
QPushButton* TFormDQData::button(int key) const { return m_keys.value(key); }

QPushButton* TFormDQData::addButton(const QString& caption, int key, std::function<void()> action,
                                    std::function<bool()> enabled, const QString& hint) {
  // A key of 0 puts no entry in the key map. The enabled test is only stored here; openTables()
  // runs it, so rights are looked at on each opening and not while the window is up.
  QPushButton* b = plainButton(caption);
  if (!hint.isEmpty()) b->setToolTip(hint);
  m_buttons->addWidget(b);
  connect(b, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
  if (key) m_keys.insert(key, b);
  if (enabled) m_enablers.insert(b, std::move(enabled));
  return b;
}

void TFormDQData::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // The active table, not a flag, marks the window as set up, so one that was closed and is shown
  // again opens its tables anew.
  if (e->spontaneous() || m_dqh.active()) return;
  xApplyFormColor(this);
  openTables();
  xReadPosition(this, kDqDataKey, 100, 2);
  DBGrid1->setFocus();
}

void TFormDQData::openTables() {
  const QString root = xServerPath();
  try {
    OpenDQMTable(root, m_dqm, false);
    m_dqm.setOrderByName(QStringLiteral("KVM05"));
    OpenDQHTable(root, m_dqh, false);
    // A second dataset on the same history, used for the totals, so that summing does not move the
    // list's record or touch its filter.
    OpenDQHTable(root, m_sum, false);
  } catch (const std::exception& ex) {
    xEngineErrorMessage(ex);
    return;
  }
  // Built on the customer table after its order is set; the grid's customer columns and the print
  // read through it.
  m_lookup = std::make_unique<xGuestLookup>(m_dqm);
  FilterCount = 0;
  FilterText.clear();
  LabelTitle->setText(xRangeHintText());
  LabelSum->clear();
  const int tag = xStrToInt(xReadString(kDqDataKey, QStringLiteral("SORT"), QStringLiteral("1")));
  // Accepts a stored order from 0 up to the number of tags and uses 1 for anything else: with five
  // tags, 5 is kept and 6 becomes 1.
  m_dqh.setOrder(tag >= 0 && tag <= m_dqh.tagNames().size() ? tag : 1);
  m_dqh.table().goBottom();
  m_model->setTable(&m_dqh.table(), historyColumns(m_lookup.get()));
  xLoadGridLayout(kDqDataKey, DBGrid1);
  ColourColumns();
  for (auto it = m_enablers.cbegin(); it != m_enablers.cend(); ++it) it.key()->setEnabled(it.value()());
  m_model->syncCurrent();
  ShowPosition();
}

// The order matters. Sort and layout are saved while table and columns are still there, then the
// model lets go of the table, and after that the datasets and the lookup its columns point to are
// dropped.
void TFormDQData::closeTables() {
  if (!m_dqh.active()) return;
  xWriteString(kDqDataKey, QStringLiteral("SORT"), QString::number(m_dqh.order()));
  xSaveGridLayout(kDqDataKey, DBGrid1);
  m_model->setTable(nullptr);
  m_dqh.close();
  m_sum.close();
  m_dqm.close();
  m_lookup.reset();
  xWritePosition(this, kDqDataKey, y(), x());
}

void TFormDQData::closeEvent(QCloseEvent* e) {
  closeTables();
  QWidget::closeEvent(e);
}

void TFormDQData::keyPressEvent(QKeyEvent* e) {
  // A shortcut goes through its button, so it runs the same action and obeys the same enabled
  // state. The key of a disabled button is swallowed without effect.
  if (QPushButton* b = button(e->key())) {
    if (b->isEnabled()) b->click();
    return;
  }
  QWidget::keyPressEvent(e);
}

// To be called after the rows, their order or the filter changed. It does not choose a record, so
// callers position the table first. Clearing the lookup makes the customer texts be fetched
// afresh.
void TFormDQData::reload() {
  if (m_lookup) m_lookup->clear();
  m_model->setTable(&m_dqh.table(), m_model->columns());
  m_model->syncCurrent();
  ShowPosition();
}

// Marks the column whose field has the name of the current order, ignoring case. It reads the
// model's columns, so it has to run after they are set; calculated columns have no field name and
// stay white.
void TFormDQData::ColourColumns() {
  m_colors->clearColors();
  const QString tag = m_dqh.active() ? m_dqh.orderName() : QString();
  const QList<xGridColumn>& cols = m_model->columns();
  for (int i = 0; i < cols.size(); ++i)
    m_colors->setColumnColor(i, !tag.isEmpty() && cols[i].field.compare(tag, Qt::CaseInsensitive) == 0
                                    ? QColor(Qt::yellow)
                                    : QColor(Qt::white));
  // Set after the loop, so column 9 stays pale blue even when the list is sorted by it.
  m_colors->setColumnColor(9, xPaleBlue());
  DBGrid1->viewport()->update();
}

void TFormDQData::ShowPosition() {
  if (!m_dqh.active()) return;
  // With a range the text is the number of rows in it, otherwise position and record count, such
  // as "12 / 3400". Focus goes back to the grid each time.
  if (FilterCount > 0)
    StaticTextRec->setText(QString::number(FilterCount));
  else
    StaticTextRec->setText(QStringLiteral("%1 / %2").arg(m_model->currentPosition()).arg(m_dqh.table().recCount()));
  DBGrid1->setFocus();
}

void TFormDQData::SetRange(const TSalesRange& range) {
  if (!m_dqh.active()) return;
  Range = range;
  LabelTitle->setText(xSalesRangeTitle(range));
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The filter limits the list while the sum runs over m_sum with the same range, so count and
  // total describe the rows shown. The move to the last row comes after the filter, so that it
  // lands inside the range.
  FilterText = xSalesRangeFilter(range);
  xSetFilter(m_dqh, FilterText);
  const TListSum sum = xSalesRangeSum(m_sum, range);
  FilterCount = sum.count;
  Total = sum.total;
  LabelSum->setText(xSalesTotalText(sum.total));
  m_dqh.table().goBottom();
  reload();
  QApplication::restoreOverrideCursor();
}

void TFormDQData::RangeDialog() {
  TxDQScope35 scope;
  if (scope.Execute(this)) SetRange(scope.Range);
}

void TFormDQData::ClearRange() {
  if (!m_dqh.active()) return;
  LabelTitle->setText(xRangeHintText());
  LabelSum->clear();
  // The query goes before the move to the bottom; the other way round the list would stand on the
  // last row of the old range.
  xbase::clearQuery(m_dqh.table());
  FilterText.clear();
  FilterCount = 0;
  m_dqh.table().goBottom();
  reload();
}

void TFormDQData::DeleteRow() {
  if (!m_dqh.active() || m_dqh.table().eof()) return;
  // Asked before the lock is taken, so other stations are not held up while the user decides.
  if (!xMessageYN(xHistDeleteQuestion())) return;
  xbase::Table& t = m_dqh.table();
  // The row as it is now: one another PC deleted (a cancelled order takes
  // its rows along) or changed since the list showed it stays.
  if (!xLockIfUnchanged(m_dqh, {QStringLiteral("DQH1Q"), QStringLiteral("DQH02"), QStringLiteral("DQH10")})) {
    xMessage(xHistoryRowChangedMessage());
    reload();
    return;
  }
  xCommitLocked(t, [&] { t.deleteRecord(); });
  if (FilterCount > 0) FilterCount = std::max(0, FilterCount - 1);
  // The deleted record is still current here. The list steps to the next row, or to the last one
  // if there was none after it.
  t.skip(1);
  if (t.eof()) t.goBottom();
  reload();
}

void TFormDQData::BatchDelete() {
  // The screen is known here by its registered name and the IxHistComp interface alone; if it is
  // not a dialog or lacks the interface, nothing happens. It works directly on the list's dataset.
  std::unique_ptr<QWidget> w(xCreateScreen(QStringLiteral("TFormDQHistComp"), this));
  auto* dlg = qobject_cast<QDialog*>(w.get());
  auto* comp = dynamic_cast<IxHistComp*>(w.get());
  if (!dlg || !comp) return;
  comp->setHistory(&m_dqh, QStringLiteral("ALL"), QStringLiteral("전체"));
  dlg->exec();
  // Destroyed before the list moves its record, so the screen is finished with the shared dataset
  // by then.
  w.reset();
  m_dqh.table().goBottom();
  reload();
}

void TFormDQData::SearchDialog() {
  if (!m_dqh.active()) return;
  TFormDQHistSeek seek(this);
  // The search gets the range first, since it applies it on show. The result comes back as a
  // record number, and the list goes there in its own order.
  seek.FilterCount = FilterCount;
  seek.FilterText = FilterText;
  if (seek.exec() == QDialog::Accepted && seek.ChosenRecNo) {
    m_dqh.table().goTo(seek.ChosenRecNo);
    m_model->syncCurrent();
    ShowPosition();
  }
}

void TFormDQData::SortList() {
  std::unique_ptr<QWidget> w(xCreateScreen(QStringLiteral("TFormDQHistSort"), this));
  auto* dlg = qobject_cast<QDialog*>(w.get());
  auto* sort = dynamic_cast<IxHistSort*>(w.get());
  if (!dlg || !sort) return;
  // The dialog gets the list's own dataset to sort, so afterwards the grid is rebuilt and the
  // coloured column worked out again from the order now in force.
  sort->setHistory(&m_dqh);
  dlg->exec();
  reload();
  ColourColumns();
}

void TFormDQData::Print() {
  if (!m_dqh.active()) return;
  TDQPrt03 print;
  // The print runs over the list's own table, with its filter and order, so the grid is matched to
  // the current record again afterwards.
  print.Table = &m_dqh.table();
  print.RangeFree = true;
  xGuestLookup* lookup = m_lookup.get();
  print.Guest = [lookup](const QString& no) { return lookup ? lookup->find(no) : TGuestTexts{}; };
  print.Execute(QStringLiteral("전체 판매내역 보고서"));
  m_model->syncCurrent();
}

void TFormDQData::JumpToGuest() {
  if (!m_dqh.active() || m_dqh.table().eof()) return;
  // Trimmed and then filled up on the left to ten characters, the same key form the customer
  // search uses.
  xJumpToGuest(this, xPadLeft(m_dqh.fieldText(QStringLiteral("DQH02")).trimmed(), 10));
}

#include "moc_uDQData.cpp"
