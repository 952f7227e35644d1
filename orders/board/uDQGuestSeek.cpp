/*
 * Searches the customer table, optionally under a condition supplied by the caller, and copies the
 * accepted row into a result that outlives the open table. The first show opens the table, builds
 * the CustomerSearch and restores the saved choices. A search sets the order, runs the query for
 * the ticked kind and reloads the grid; a single hit is chosen at once. Choosing fills the result
 * and accepts, while any other close makes done set its RecNo to 0. On both ways out the matches
 * are dropped before the table is closed.
 */
#include "board/uDQGuestSeek.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "settings/xSettings.h"
#include "tables/uLibDQ.h"
#include "text/xText.h"
#include "text/xYesNo.h"
#include "board/xSearchDialogFrame.h"
#include "grids/uSearchGrid.h"
#include "widgets/uFontChange.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xMessage.h"

namespace {
const QString kDqGuestSeekSection = QStringLiteral("DQGuestSeekX2");
const QString kPrompt = QStringLiteral("검색할 자료를 입력하고 [Enter]를 누르면 검색을 시작합니다.");
}  // namespace

TFormDQGuestSeek::TFormDQGuestSeek(QWidget* parent) : TxSearchDialog(parent) {
  QVBoxLayout* v = xSearchDialogHead(this, "FormDQGuestSeek", " 빠른검색", 960, 540, "찾을 자료는[F8]", EditSearch);
  auto* kinds = new QHBoxLayout;
  xSearchDialogChoices(kinds, RadioKind, {"1.고객성명+고객정보+전화번호+휴대폰+배달장소 ", "2.관리번호", "3.카드번호"},
                       "RadioKind");
  for (int i = 0; i < 3; ++i) {
    connect(RadioKind[i], &QRadioButton::clicked, this, [this] { showPrompt(); });
    // The digit key codes follow one another, so i = 2 gives Alt+3. setChecked does not send
    // clicked, so the shortcut changes the kind without resetting the prompt or moving the focus.
    auto* alt = new QShortcut(QKeySequence(Qt::ALT | static_cast<Qt::Key>(Qt::Key_1 + i)), this);
    connect(alt, &QShortcut::activated, this, [this, i] { RadioKind[i]->setChecked(true); });
  }
  kinds->addStretch();
  v->addLayout(kinds);
  CheckSort = new QCheckBox(QStringLiteral("관리번호순이 아닌 고객성명순으로 정렬합니다."));
  CheckNext = new QCheckBox(QStringLiteral("1번 검색항목에 연속검색 기능을 사용합니다."));
  CheckSort->setObjectName(QStringLiteral("CheckSort"));
  CheckNext->setObjectName(QStringLiteral("CheckNext"));
  auto* checks = new QHBoxLayout;
  checks->addWidget(CheckSort);
  checks->addWidget(CheckNext);
  checks->addStretch();
  v->addLayout(checks);
  // Reacts to the user's click only; showEvent ticks the box from the settings and calls applySort
  // itself.
  connect(CheckSort, &QCheckBox::clicked, this, [this] { applySort(); });
  LabelPrompt = new QLabel;
  LabelPrompt->setObjectName(QStringLiteral("LabelPrompt"));
  v->addWidget(LabelPrompt);

  DBGrid1 = xSearchDialogGrid(
      v, {{&ButtonChoose, "선택[F12]", "ButtonChoose"}, {&ButtonCancel, "취소[Esc]", "ButtonCancel"}});

  PopupMenu1 = xSearchGridPopup(this, DBGrid1, kDqGuestSeekSection);

  connect(ButtonChoose, &QPushButton::clicked, this, &TFormDQGuestSeek::Choose);
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(DBGrid1, &xSearchGrid::chosen, this, &TFormDQGuestSeek::Choose);
  connect(EditSearch, &QLineEdit::returnPressed, this, &TFormDQGuestSeek::Search);
  EditSearch->installEventFilter(this);
}

TFormDQGuestSeek::~TFormDQGuestSeek() = default;

// Can be called before the dialog is shown: the two values wait in the members until showEvent has
// a search to give them to. Later calls reach the search directly.
void TFormDQGuestSeek::setFilter(int mode, const QString& condition) {
  m_filterMode = mode;
  m_filter = condition;
  if (m_search) m_search->setCallerFilter(mode, condition);
}

// The result counts from 0, is passed to the search as it stands and is what done stores. With no
// button ticked it falls back to 0, the first kind.
int TFormDQGuestSeek::kind() const {
  for (int i = 0; i < 3; ++i)
    if (RadioKind[i]->isChecked()) return i;
  return 0;
}

void TFormDQGuestSeek::showPrompt() {
  LabelPrompt->setText(kPrompt);
  EditSearch->selectAll();
  EditSearch->setFocus();
}

void TFormDQGuestSeek::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // False on every show but the first. True does not mean that the table is open, so active() is
  // tested below.
  if (!xSearchDialogOpen(this, e, m_search != nullptr, m_guests, true)) return;
  m_search = std::make_unique<CustomerSearch>(m_guests);
  if (m_guests.active()) {
    // The condition comes from the caller and may be refused; the error is shown and the dialog
    // opens all the same.
    try {
      m_search->setCallerFilter(m_filterMode, m_filter);
    } catch (const std::exception& ex) {
      xEngineErrorMessage(ex);
    }
    // The list starts at its last row. The move follows the filter, since a filter set afterwards
    // could leave the cursor on a row it excludes.
    m_guests.table().goBottom();
    DBGrid1->model().setTable(
        &m_guests.table(),
        xSearchDialogColumns(
            {xGuestColumn("KVM32", QStringLiteral("주소(행정구역)")),
             xGuestColumn("KVM33", QStringLiteral("주소(상세주소)")), xGuestColumn("KVM27", QStringLiteral("그외전화")),
             xGuestColumn("KVM28", QStringLiteral("그외전화")), xGuestColumn("KVM35", QStringLiteral("그외전화")),
             xGuestColumn("DQM12", QStringLiteral(" 카드번호")), xGuestColumn("DQM01", QStringLiteral("등록일자"))}));
  }
  const int k = xReadFound(kDqGuestSeekSection);
  // A stored value outside 0 to 2 selects the first kind: 2 ticks the third button, 5 ticks the
  // first.
  RadioKind[k >= 0 && k <= 2 ? k : 0]->setChecked(true);
  CheckSort->setChecked(xYes(xReadString(kDqGuestSeekSection, QStringLiteral("SORT"), QStringLiteral("N"))));
  CheckNext->setChecked(xYes(xReadString(kDqGuestSeekSection, QStringLiteral("NEXT"), QStringLiteral("N"))));
  EditSearch->setText(QStringLiteral(" "));
  // Comes after the sort box is restored, which it reads, and after the grid has its columns,
  // which its reload reuses.
  applySort();
  showPrompt();
  DBGrid1->setColumnColor(QStringLiteral("DQM07"), QColor(218, 237, 250));
  xLoadGridLayout(kDqGuestSeekSection, DBGrid1);
  xReadPosition(this, kDqGuestSeekSection, 230, 30);
}

// The yellow column shows the order in force: KVM01 when the box is ticked, KVM05 when it is not.
// The other one is set to white each time, so the two never share the mark.
void TFormDQGuestSeek::applySort() {
  if (!m_search || !m_guests.active()) return;
  m_search->setQuickSort(CheckSort->isChecked());
  xSearchDialogReload(DBGrid1, m_guests);
  DBGrid1->setColumnColor(QStringLiteral("KVM01"), CheckSort->isChecked() ? Qt::yellow : Qt::white);
  DBGrid1->setColumnColor(QStringLiteral("KVM05"), CheckSort->isChecked() ? Qt::white : Qt::yellow);
}

void TFormDQGuestSeek::Search() {
  if (!m_search || !m_guests.active()) return;
  xWaitCursor wait;
  // The order is put in place before the query, so the matches come up in the order the box shows.
  applySort();
  TSearchOutcome o;
  try {
    o = m_search->quick(kind(), EditSearch->text(), CheckNext->isChecked());
  } catch (const std::exception& ex) {
    xEngineErrorMessage(ex);
    return;
  }
  // Blank input changes the prompt only; rows, cursor and focus stay as they are.
  if (o.kind == TSearchOutcome::Blank) {
    LabelPrompt->setText(o.line1);
    return;
  }
  xSearchDialogReload(DBGrid1, m_guests);
  LabelPrompt->setText(o.line1);
  if (o.kind == TSearchOutcome::One) {
    // A single hit closes the dialog without asking, and no setting controls this.
    Choose();
  } else if (o.kind == TSearchOutcome::None) {
    EditSearch->selectAll();
    EditSearch->setFocus();
  } else {
    // repaint draws the rows immediately, where update would wait for the event loop.
    DBGrid1->viewport()->repaint();
    DBGrid1->setFocus();
  }
}

// Copies what the caller needs while the table is open, because accept leads to done, which closes
// it. Without a current row nothing is copied and the dialog stays open.
void TFormDQGuestSeek::Choose() {
  if (!m_guests.active() || m_guests.table().eof()) return;
  auto f = [this](const char* name) { return m_guests.fieldText(QLatin1String(name)); };
  m_chosen.RecNo = static_cast<int>(m_guests.table().recNo());
  m_chosen.CustomerNo = f("KVM05");
  m_chosen.Name = f("KVM01");
  m_chosen.Spare.clear();
  m_chosen.Tel = f("KVM34");
  m_chosen.Mobile = f("KVM12");
  m_chosen.Tel2 = f("KVM35");
  m_chosen.PostCode = f("KVM31");
  m_chosen.Address = f("KVM32");
  m_chosen.Address2 = f("KVM33");
  // Dropping the matches and putting the caller's filter back can move the cursor, so the record
  // number is kept and the cursor returned to the chosen row.
  const uint32_t recno = m_guests.table().recNo();
  m_search->clearMatches();
  m_search->restoreCallerFilter();
  m_guests.table().goTo(recno);
  accept();
}

// Enter counts as handled but does nothing here; in the edit it starts the search through
// returnPressed. F8 goes back to the prompt with the old text selected.
void TFormDQGuestSeek::keyPressEvent(QKeyEvent* e) {
  if (!xSearchDialogKey(
          e, Qt::Key_F12, [this] { Choose(); }, [this] { reject(); }, [this] { showPrompt(); }))
    QDialog::keyPressEvent(e);
}

void TFormDQGuestSeek::done(int r) {
  if (!m_closed) {
    m_closed = true;
    // A RecNo of 0 tells the caller that nothing was chosen, even if the object held an earlier
    // choice.
    if (r != QDialog::Accepted) m_chosen.RecNo = 0;
    // An accepted close skips this because Choose has already done the same two steps. They need
    // the open table, so they precede xSearchDialogClose.
    if (m_guests.active() && m_search && r != QDialog::Accepted) {
      m_search->clearMatches();
      m_search->restoreCallerFilter();
    }
    xSearchDialogClose(this, kDqGuestSeekSection, m_guests, DBGrid1);
    xWriteFound(kDqGuestSeekSection, kind());
    xWriteString(kDqGuestSeekSection, QStringLiteral("SORT"), xYN(CheckSort->isChecked()));
    xWriteString(kDqGuestSeekSection, QStringLiteral("NEXT"), xYN(CheckNext->isChecked()));
  }
  QDialog::done(r);
}

#include "moc_uDQGuestSeek.cpp"
