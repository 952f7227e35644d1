/*
 * Turns a typed text and a radio choice into a filter on the dialog's own company table and hands
 * back the chosen row. showEvent opens the table and rebuilds the last search from the settings;
 * RunCorpSeek sets a new filter and ends in resultStep, which lists the rows or, for a single hit,
 * goes straight to ChooseCorp. ChooseCorp copies the current row into Pick and accepts, and done
 * stores the state and closes the table. The grid model points into m_kvc's table, so it has to be
 * detached before that table closes.
 */
#include "company/uCorpSeek.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "company/CorpGrid.h"
#include "platform/xbase/Filter.h"
#include "settings/xSettings.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "text/xYesNo.h"
#include "grids/uSearchGrid.h"
#include "grids/xSeekDialogFrame.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"

namespace {

const QString kCorpSeekSection = QStringLiteral("CorpSeek");

QString corpSeekNoBlanks(QString s) { return s.remove(QLatin1Char(' ')); }

std::string bytes(const QString& text, bool* ok) {
  const QByteArray b = xToCP949(text, ok);
  return std::string(b.constData(), size_t(b.size()));
}

QString prompt() { return QStringLiteral("검색할 자료를 입력하고 [Enter]를 누르면 검색을 시작합니다."); }

}  // namespace

// Cleans the text the way the searched field was written, converts it to CP949 bytes and builds a
// contains condition on that field. The typed text goes in as it is, without a minimum length.
bool xCorpSeekCondition(CorpSeekStep step, const QString& typed, const std::optional<xbase::Condition>& caller,
                        std::optional<xbase::Condition>& out) {
  QString value;
  const char* field = nullptr;
  switch (step) {
    case CorpSeekStep::Search65:
      // Hyphens go as well as blanks, since the importer builds KVM65 without either: "02-123
      // 4567" is searched as "021234567".
      value = corpSeekNoBlanks(xTrim(typed)).remove(QLatin1Char('-'));
      field = "KVM65";
      break;
    case CorpSeekStep::Address66:
      value = corpSeekNoBlanks(xTrim(typed)).toUpper();
      field = "KVM66";
      break;
    case CorpSeekStep::Other64:
      value = corpSeekNoBlanks(xTrim(typed));
      field = "KVM64";
      break;
    case CorpSeekStep::Number05:
      // The padding makes the contains test act like a match up to the right edge: "123" becomes
      // seven blanks and 123, which does not occur in a stored number of six blanks and 1234.
      value = xPadLeft(xTrim(typed), 10);
      field = "KVM05";
      break;
    default:
      // Without a search step the caller's condition passes through unchanged, and may be empty,
      // which means no filter.
      out = caller;
      return true;
  }
  bool ok = false;
  const std::string v = bytes(value, &ok);
  // out is left untouched here, so a caller has to test the result before using it.
  if (!ok) return false;
  xbase::Condition c = xbase::Condition::contains(field, v);
  // Joining with "and" means a search can narrow the caller's selection but not widen it.
  out = caller ? (c && *caller) : c;
  return true;
}

TFormCorpSeek::TFormCorpSeek(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormCorpSeek"));
  setWindowTitle(QStringLiteral(" 빠른검색"));
  setFont(xFormFont(12));
  auto* top = new QVBoxLayout(this);
  auto* scopes = new QVBoxLayout;
  const char* items[3] = {"1.업체명+대표자+담당자+전화번호+/관리번호 ( 2,3,4번 연속검색 )", "2.사업부주소+본사주소",
                          "3.기타사항"};
  for (int i = 0; i < 3; ++i) {
    RadioScope[i] = new QRadioButton(QString::fromUtf8(items[i]), this);
    RadioScope[i]->setObjectName(QStringLiteral("RadioScope%1").arg(i + 1));
    scopes->addWidget(RadioScope[i]);
    // clicked comes from the user and not from setChecked, so restoring the choice in showEvent
    // does not move the focus through this handler.
    connect(RadioScope[i], &QRadioButton::clicked, this, [this] { ResetCorpSeekPrompt(); });
  }
  RadioScope[0]->setChecked(true);
  CheckBoxSort = new QCheckBox(QStringLiteral("관리번호순이 아닌 업체명순으로 정렬합니다."), this);
  CheckBoxNext = new QCheckBox(QStringLiteral("1번 검색항목에 연속검색 기능을 사용합니다."), this);
  scopes->addWidget(CheckBoxSort);
  scopes->addWidget(CheckBoxNext);
  top->addLayout(scopes);
  connect(CheckBoxSort, &QCheckBox::clicked, this, [this] {
    SetCorpSeekOrder();
    refreshGrid();
  });

  auto* row = new QHBoxLayout;
  const xSeekLine line = xAddSeekLine(this, this, row, QStringLiteral("EditSeek"), true);
  BitBtnPrompt = line.prompt;
  EditSeek = line.edit;
  BitBtnSeek = line.seek;
  top->addLayout(row);
  LabelPrompt = new QLabel(this);
  LabelPrompt->setObjectName(QStringLiteral("LabelPrompt"));
  top->addWidget(LabelPrompt);

  const xSeekFoot foot = xAddSeekFoot(this, top, QStringLiteral("CorpSeek"), QStringLiteral("선 택[F12]"),
                                      QStringLiteral("취 소[Esc]"), [this] { ChooseCorp(); });
  DBGrid1 = foot.grid;
  PopupMenu1 = foot.popup;
  BitBtnChoose = foot.choose;
  BitBtnCancel = foot.cancel;
  xSeekButtonsByKeys({BitBtnPrompt, BitBtnSeek, BitBtnChoose, BitBtnCancel});
  connect(BitBtnSeek, &QPushButton::clicked, this, [this] { RunCorpSeek(); });
  connect(BitBtnPrompt, &QPushButton::clicked, this, [this] { ResetCorpSeekPrompt(); });
  resize(980, 520);
}

// The grid is a child widget and is deleted by the base class after m_kvc is already gone, so its
// model must let go of the table here. An exception leaving a destructor would end the program,
// hence the catch around close.
TFormCorpSeek::~TFormCorpSeek() {
  DBGrid1->model().setTable(nullptr);
  try {
    m_kvc.close();
  } catch (const std::exception&) {
  }
}

// Keeps a copy, so the caller's object need not outlive the call. The copy takes part when
// CondCount is above 0, and a change shows at the next search or the next opening.
void TFormCorpSeek::setCorpCondition(int condCount, const xbase::Condition* condition) {
  CondCount = condCount;
  if (condition)
    CondText = *condition;
  else
    CondText.reset();
}

int TFormCorpSeek::scope() const {
  for (int i = 0; i < 3; ++i)
    if (RadioScope[i]->isChecked()) return i;
  return 0;
}

// Sorts by KVM01 or KVM05 according to the check box and marks that column yellow; clearing the
// colours first takes the mark off the column sorted before.
void TFormCorpSeek::SetCorpSeekOrder() {
  if (!m_kvc.active()) return;
  const QString field = CheckBoxSort->isChecked() ? QStringLiteral("KVM01") : QStringLiteral("KVM05");
  m_kvc.setOrderByName(field);
  DBGrid1->clearColumnColors();
  DBGrid1->setColumnColor(field, Qt::yellow);
}

// Selecting the whole text lets the next keystroke replace the previous search.
void TFormCorpSeek::ResetCorpSeekPrompt() {
  LabelPrompt->setText(prompt());
  EditSeek->setFocus();
  EditSeek->selectAll();
}

// An inactive data set gives the model a null table, so the grid holds no pointer to a table that
// is not open.
void TFormCorpSeek::refreshGrid() {
  DBGrid1->model().setTable(m_kvc.active() ? &m_kvc.table() : nullptr, xCorpSeekColumns());
  DBGrid1->model().syncCurrent();
}

// Sets the filter and m_query together, because done stores m_query as the text of the filter in
// force. The condition text consists of CP949 bytes and is decoded before it is kept.
void TFormCorpSeek::applyFilter(const std::optional<xbase::Condition>& condition) {
  xbase::Table& t = m_kvc.table();
  if (condition) {
    xbase::setQuery(t, *condition);
    m_query = xFromCP949(QByteArray::fromStdString(condition->text()));
  } else {
    xbase::clearQuery(t);
    m_query.clear();
  }
}

void TFormCorpSeek::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // The window system sends spontaneous show events too, for instance when a minimised window
  // comes back; running the set-up then would throw away the search on screen.
  if (e->spontaneous()) return;
  xApplyFormColor(this);
  // If opening fails the dialog still appears after the message; the steps that need the table
  // test active() first.
  try {
    OpenKVC(xServerPath(), m_kvc, false);
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  const int s = xReadFound(QStringLiteral("CorpSeek"));
  // A stored value outside 0 to 2 falls back to the first choice, which also keeps the array index
  // in range.
  RadioScope[s >= 0 && s <= 2 ? s : 0]->setChecked(true);
  CheckBoxSort->setChecked(xYes(xReadString(kCorpSeekSection, QStringLiteral("SORT"), QStringLiteral("N"))));
  CheckBoxNext->setChecked(xYes(xReadString(kCorpSeekSection, QStringLiteral("Next"), QStringLiteral("N"))));
  SetCorpSeekOrder();
  const QString sdata = xReadString(kCorpSeekSection, QStringLiteral("SDATA"), QString());
  if (m_kvc.active()) {
    xbase::Table& t = m_kvc.table();
    const int count = xStrToInt(xReadString(kCorpSeekSection, QStringLiteral("COUNT"), QStringLiteral("0")));
    const int stepNo = xStrToInt(xReadString(kCorpSeekSection, QStringLiteral("STEP"), QStringLiteral("0")));
    const std::optional<xbase::Condition> caller = CondCount > 0 ? CondText : std::nullopt;
    std::optional<xbase::Condition> restored;
    // The last search is rebuilt when it had hits and its step is one of the four known ones.
    // Otherwise the list shows the caller's selection, placed on its last row. The stored count is
    // taken over without counting again.
    if (count > 0 && stepNo >= 1 && stepNo <= 4 && xCorpSeekCondition(CorpSeekStep(stepNo), sdata, caller, restored)) {
      const int tag = xStrToInt(xReadString(kCorpSeekSection, QStringLiteral("ORDER"), QStringLiteral("1")));
      // The stored tag replaces the order just set from the check box; a tag number the table does
      // not have is ignored.
      if (tag >= 1 && tag <= m_kvc.tagNames().size()) m_kvc.setOrder(tag);
      m_step = CorpSeekStep(stepNo);
      applyFilter(restored);
      m_count = count;
      const uint32_t recno =
          uint32_t(xStrToInt(xReadString(kCorpSeekSection, QStringLiteral("RECNO"), QStringLiteral("0"))));
      // The range test guards against a table that has become shorter since the number was stored.
      // A negative setting turns into a huge unsigned value and fails the upper bound.
      if (recno >= 1 && recno <= t.recCount()) t.goTo(recno);
      if (t.eof()) t.goBottom();
    } else {
      applyFilter(caller);
      t.goBottom();
    }
  }
  refreshGrid();
  // The columns are set in refreshGrid, so the saved layout is applied after it.
  xLoadGridLayout(kCorpSeekSection, DBGrid1);
  xReadPosition(this, kCorpSeekSection, 230, 30);
  EditSeek->setText(sdata);
  ResetCorpSeekPrompt();
}

// Starts each search from the caller's condition alone, so the previous search text does not
// narrow the new one. The slash form looks up one number through the index; the other texts go
// through filters and end in resultStep.
void TFormCorpSeek::RunCorpSeek() {
  if (!m_kvc.active()) return;
  xWaitCursor wait;
  SetCorpSeekOrder();
  const std::optional<xbase::Condition> caller = CondCount > 0 ? CondText : std::nullopt;
  applyFilter(caller);
  m_step = CorpSeekStep::None;
  xbase::Table& t = m_kvc.table();
  const QString text = xTrim(EditSeek->text());
  // Replaces the filter by that of one step and tells whether a row is visible. A step without a
  // hit leaves its filter set, so resultStep counts zero unless a later step replaces it. A text
  // that cannot be encoded leaves the filter and m_step as they were.
  auto tryStep = [&](CorpSeekStep step) {
    std::optional<xbase::Condition> c;
    if (!xCorpSeekCondition(step, text, caller, c)) return false;
    applyFilter(c);
    m_step = step;
    t.goTop();
    return !t.eof();
  };
  // A blank text leaves the caller's filter in charge. resultStep treats those rows like any other
  // result, so a single one is chosen at once.
  if (text.isEmpty()) {
    LabelPrompt->setText(xSeekBlankText());
    t.goTop();
    resultStep();
    return;
  }
  if (scope() == 0 && corpSeekNoBlanks(text).startsWith(QLatin1Char('/'))) {
    // "/123" drops the slash and becomes seven blanks and 123, the right-aligned form in which
    // KVM05 is indexed.
    const QString number = xPadLeft(xTrim(corpSeekNoBlanks(text).mid(1)), 10);
    m_count = 0;
    const int tag = m_kvc.order();
    m_kvc.setOrderByName(QStringLiteral("KVM05"));
    // The row's own KVM05 is compared after the seek, so landing on another number or at the end
    // of the table does not count as a hit.
    const bool found = m_kvc.seek(number) && !t.eof() && m_kvc.fieldText(QStringLiteral("KVM05")) == xTrimRight(number);
    // The display order comes back before the grid is refreshed. ChooseCorp then relies on the
    // found record still being the current one.
    m_kvc.setOrder(tag);
    refreshGrid();
    if (found) {
      ChooseCorp();
      return;
    }
    LabelPrompt->setText(QStringLiteral("관리번호가 없습니다. 찾을 자료를 다시 입력하세요"));
    EditSeek->setFocus();
    EditSeek->selectAll();
    return;
  }
  switch (scope()) {
    case 0:
      // With the second check box set, the search goes on through KVM66, KVM64 and KVM05 until a
      // step has a hit: a text found in KVM64 ends there, and KVM05 is not tried. Without it,
      // KVM65 alone decides.
      if (!tryStep(CorpSeekStep::Search65) && CheckBoxNext->isChecked())
        tryStep(CorpSeekStep::Address66) || tryStep(CorpSeekStep::Other64) || tryStep(CorpSeekStep::Number05);
      break;
    case 1:
      tryStep(CorpSeekStep::Address66);
      break;
    default:
      tryStep(CorpSeekStep::Other64);
      break;
  }
  t.goTop();
  resultStep();
}

// Counts the rows the filter lets through and picks the next move: none returns to the edit, one
// is chosen without asking, several put the focus on the grid.
void TFormCorpSeek::resultStep() {
  xbase::Table& t = m_kvc.table();
  m_count = int(xbase::visibleCount(t));
  refreshGrid();
  if (m_count == 0) {
    LabelPrompt->setText(xSeekNoneText());
    EditSeek->setFocus();
    EditSeek->selectAll();
    return;
  }
  if (m_count == 1) {
    // ChooseCorp reads the current record, so the pointer has to stand on the single hit first.
    t.goTop();
    ChooseCorp();
    return;
  }
  LabelPrompt->setText(xSeekCountText(m_count));
  repaint();
  DBGrid1->setFocus();
}

// At the end of the table there is no row to take, so the dialog stays open.
void TFormCorpSeek::ChooseCorp() {
  if (!m_kvc.active() || m_kvc.table().eof()) return;
  xDataSet& k = m_kvc;
  auto v = [&](const char* f) { return k.fieldText(QString::fromLatin1(f)); };
  // With "2" in KVM39 the zip, address, telephone and fax come from KVM31 to KVM35; with another
  // value they come from KVM21 to KVM23, KVM27 and KVM28.
  const bool head = v("KVM39") == QLatin1String("2");
  // Starting from an empty pick keeps values of an earlier choice out of the new one.
  Pick = TCorpPick();
  Pick.RecNo = k.table().recNo();
  Pick.Number = v("KVM05");
  Pick.Name = xTrim(v("KVM01"));
  Pick.Phone = head ? v("KVM34") : v("KVM27");
  Pick.CeoMobile = v("KVM13");
  Pick.Mail = v("KVM18");
  Pick.AddrPhone = Pick.Phone;
  Pick.Zip = head ? v("KVM31") : v("KVM21");
  Pick.Addr1 = xTrim(head ? v("KVM32") : v("KVM22"));
  Pick.Addr2 = xTrim(head ? v("KVM33") : v("KVM23"));
  Pick.Fax = head ? v("KVM35") : v("KVM28");
  Pick.Ceo = xTrim(v("KVC08"));
  Pick.Contact = xTrim(v("KVC18"));
  Pick.ContactMobile = xTrim(v("KVM12"));
  // accept runs done, which closes the table, so the fields above must be read before this call.
  accept();
}

void TFormCorpSeek::keyPressEvent(QKeyEvent* e) {
  if (xSeekDialogKey(e, BitBtnChoose, BitBtnCancel, [this] { ResetCorpSeekPrompt(); })) return;
  const int key = e->key();
  if ((e->modifiers() & Qt::AltModifier) && key >= Qt::Key_1 && key <= Qt::Key_3) {
    // Qt numbers the digit keys in sequence, so Alt+1 gives index 0 and Alt+3 index 2. setChecked
    // does not emit clicked, hence the explicit prompt reset.
    RadioScope[key - Qt::Key_1]->setChecked(true);
    ResetCorpSeekPrompt();
    return;
  }
  QDialog::keyPressEvent(e);
}

// Handles keys while the search edit has the focus. Returning true stops the event there, so Enter
// starts the search and does not reach QDialog, which would press its default button.
bool TFormCorpSeek::eventFilter(QObject* watched, QEvent* e) {
  if (watched == EditSeek && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      RunCorpSeek();
      return true;
    }
    if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) {
      if (m_kvc.active()) {
        xbase::Table& t = m_kvc.table();
        // The arrows move the table row from within the edit and then hand the focus to the grid;
        // a step beyond either end is pulled back to the first or last row.
        t.skip(k->key() == Qt::Key_Up ? -1 : 1);
        if (t.bof()) t.goTop();
        if (t.eof()) t.goBottom();
        DBGrid1->model().syncCurrent();
      }
      DBGrid1->setFocus();
      return true;
    }
    if (k->key() == Qt::Key_F12 || k->key() == Qt::Key_Escape || k->key() == Qt::Key_F8 ||
        ((k->modifiers() & Qt::AltModifier) && k->key() >= Qt::Key_1 && k->key() <= Qt::Key_3)) {
      // These keys go directly to the dialog's handler, so the edit cannot use them up.
      keyPressEvent(k);
      return true;
    }
  }
  return QDialog::eventFilter(watched, e);
}

// Both accept and reject pass through here. Order and record number are read from the open table,
// so they are stored before the grid is detached and the table closed. A further call finds the
// table inactive and leaves that part alone.
void TFormCorpSeek::done(int r) {
  if (m_kvc.active()) {
    xWriteString(kCorpSeekSection, QStringLiteral("ORDER"), QString::number(m_kvc.order()));
    xWriteString(kCorpSeekSection, QStringLiteral("QUERY"), m_query);
    xWriteString(kCorpSeekSection, QStringLiteral("COUNT"), QString::number(m_count));
    xWriteString(kCorpSeekSection, QStringLiteral("STEP"), QString::number(int(m_step)));
    xWriteString(kCorpSeekSection, QStringLiteral("SDATA"), EditSeek->text());
    xWriteString(kCorpSeekSection, QStringLiteral("RECNO"), QString::number(m_kvc.table().recNo()));
    xSaveGridLayout(kCorpSeekSection, DBGrid1);
    DBGrid1->model().setTable(nullptr);
    m_kvc.close();
  }
  // These settings come from the widgets and are stored even when the table could not be opened.
  xWriteFound(QStringLiteral("CorpSeek"), scope());
  xWritePosition(this, kCorpSeekSection, y(), x());
  xWriteString(kCorpSeekSection, QStringLiteral("SORT"), xYN(CheckBoxSort->isChecked()));
  xWriteString(kCorpSeekSection, QStringLiteral("Next"), xYN(CheckBoxNext->isChecked()));
  QDialog::done(r);
}

#include "moc_uCorpSeek.cpp"
