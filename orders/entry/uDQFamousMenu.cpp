/*
 * Keeps a table of delivery places and lets the clerk search, edit and choose one. The
 * FamousPlaces functions hold the rules (search, suffix typing, save, delete) and need no window;
 * TFormDQFamousMenu wires them to its controls. The current record of m_dqf is the shared state:
 * searches and navigation move it, the model brings the grid to it, and ShowPlace copies it into
 * the edits and result boxes. The first show opens the table, and steps that need it test
 * m_dqf.active(). The title of GroupEdit is the edit mode, so it is set before BeginPlaceEdit and
 * reset by EndPlaceEdit. Choosing fills Result and accepts the dialog.
 */
#include "entry/uDQFamousMenu.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <string_view>

#include "platform/xbase/Expression.h"
#include "session/xRights.h"
#include "settings/xSettings.h"
#include "tables/uLibDQ.h"
#include "tables/xNavigator.h"
#include "tables/xTableModel.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"
#include "grids/xGridSupport.h"

namespace {

const QString kDqFamousMenuKey = QStringLiteral("DQFamousMenu");
// Runs parallel to kConsonants: the button at position i has tag i + 1, and SyllableOfKey takes
// character tag - 1 here. Adding a key means changing both lists and the count of 14 in build().
const QString kSyllables = QStringLiteral("가나다라마바사아자차카타파하");
const char* const kConsonants[] = {"ㄱ", "ㄴ", "ㄷ", "ㄹ", "ㅁ", "ㅂ", "ㅅ", "ㅇ", "ㅈ", "ㅊ", "ㅋ", "ㅌ", "ㅍ", "ㅎ"};
// The captions are also the data: a click passes the button's text to PressKey, where "C" and "B"
// are commands and the rest is appended as typed.
const char* const kKeypad[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "-", "C", "B"};
// The limit is in CP949 bytes, not characters: 32 digits fit, but only 16 Hangul syllables, since
// each takes two bytes.
constexpr int kSuffixBytes = 32;

// The length is passed explicitly, so the copy does not depend on a terminating zero. The caller
// must look at ok before using the bytes.
std::string bytesOf(const QString& s, bool* ok) {
  const QByteArray b = xToCP949(s, ok);
  return std::string(b.constData(), static_cast<size_t>(b.size()));
}

// Byte by byte, as unsigned bytes: `head` is not below `key`.
bool notBelow(std::string_view head, std::string_view key) {
  for (size_t i = 0; i < key.size(); ++i) {
    // A head that runs out while still equal counts as below the key, so a two-byte head never
    // satisfies a longer key that starts with it. An empty key is satisfied by any head.
    if (i >= head.size()) return false;
    // Without the unsigned casts, bytes from 0x80 up would be negative where char is signed, and
    // Hangul would sort before Latin letters.
    const auto a = static_cast<unsigned char>(head[i]), b = static_cast<unsigned char>(key[i]);
    if (a != b) return a > b;
  }
  return true;
}

// Line ends are first reduced to a bare \n and then expanded, so an existing \r\n does not become
// \r\r\n. For example "a\r\nb\nc" gives "a\r\nb\r\nc". MemoOf does the reverse on reading.
QString withCrLf(const QString& text) {
  QString t = text;
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
  return t;
}

}  // namespace

// ---- rules ------------------------------------------------------------------------------

QString FamousPlaces::SyllableOfKey(int tag) {
  // Tags count from 1: tag 2 gives "나". A tag outside the list gives an empty string, which also
  // covers a button without the property, since its toInt() is 0.
  return tag >= 1 && tag <= kSyllables.size() ? kSyllables.mid(tag - 1, 1) : QString();
}

QStringList FamousPlaces::ConsonantKeys() {
  QStringList out;
  for (const char* c : kConsonants) out << QString::fromUtf8(c);
  return out;
}

QString FamousPlaces::NotFoundText() {
  return QStringLiteral("해당 자료를 찾을수가 없습니다.\r확인후 다시 작업바랍니다.");
}

// Walks the table itself, so a hit leaves the found record current and the caller only has to
// redraw. A miss puts the table back where it was.
bool FamousPlaces::FindPlace(xbase::Table& t, const QString& text, bool fromTop, Mode mode) {
  bool ok = false;
  const std::string needle = bytesOf(text.trimmed(), &ok);
  const uint32_t remembered = t.recNo();
  // Text that CP949 cannot express cannot be in the table, so the walk is skipped and the result
  // is the same as for a miss.
  if (ok) {
    const int field = t.fieldIndex("DQF01");
    if (fromTop) {
      t.goTop();
    } else if (!t.eof()) {
      // Continuing starts one record further on, otherwise the search would find the current hit
      // again. At the end of the table there is nothing to skip to and the loop does not run.
      t.skip(1);
    }
    for (; !t.eof(); t.skip(1)) {
      // The raw bytes are compared with the CP949 needle, so no title has to be decoded during the
      // walk.
      const std::string title = t.rawField(field);
      bool hit = false;
      if (mode == Mode::Containment) {
        hit = xbase::containsText(title, needle);
      } else {
        // The first two bytes (one syllable) against the text, byte by byte.
        hit = notBelow(std::string_view(title).substr(0, 2), needle);
      }
      if (hit) return true;
    }
  }
  t.goTo(remembered);
  return false;
}

// Returns the suffix after one key. "101" with "B" gives "10", and "B" on an empty suffix leaves
// it empty. A key that would push the text past the byte limit is ignored, not cut.
QString FamousPlaces::PressKey(const QString& suffix, const QString& key) {
  if (key == QLatin1String("C")) return QString();
  if (key == QLatin1String("B")) return suffix.left(suffix.size() - 1);
  const QString s = suffix + key;
  return xCP949Length(s) > kSuffixBytes ? suffix : s;
}

// A blank item, such as the first one of the drop-down, leaves the suffix unchanged. Otherwise the
// item is appended under the same byte limit as a key press.
QString FamousPlaces::PickItem(const QString& suffix, const QString& item) {
  if (item.trimmed().isEmpty()) return suffix;
  const QString s = suffix + item;
  return xCP949Length(s) > kSuffixBytes ? suffix : s;
}

QStringList FamousPlaces::DropDownItems() {
  return {QString(),
          "A",
          "B",
          "C",
          "D",
          "E",
          QStringLiteral("가"),
          QStringLiteral("나"),
          QStringLiteral("다"),
          QStringLiteral("라"),
          QStringLiteral("마")};
}

// Trimming removes the joining blank when either part is empty: "정문" and "3-2" give "정문 3-2",
// while "정문" and no suffix give "정문".
QString FamousPlaces::ResultPlace2(const QString& place2, const QString& suffix) {
  return (place2 + QLatin1Char(' ') + suffix).trimmed();
}

bool FamousPlaces::SavePlace(xDataSet& dqf, bool isNew, const QString& title, const QString& place1,
                             const QString& place2, const QString& memo, QString* refused, xLoadedRecord* loaded) {
  // The four texts are tested together before anything is written, so a refusal leaves the record
  // untouched and names the characters from all the fields at once.
  const QString all = title + place1 + place2 + memo;
  if (!xCanEncodeCP949(all)) {
    if (refused) *refused = xCP949Unencodable(all);
    return false;
  }
  // Both ways of writing below use this one lambda, so a new field has to be added only here, and
  // to the list in loadPlace().
  auto write = [&] {
    dqf.setFieldText(QStringLiteral("DQF01"), title);
    dqf.setFieldText(QStringLiteral("DQF02"), place1);
    dqf.setFieldText(QStringLiteral("DQF03"), place2);
    dqf.setFieldText(QStringLiteral("DQF88"), withCrLf(memo));
  };
  // With a loaded record, its own check decides whether the write happens and its answer is
  // returned. Without one, the record is written under a lock and the result is true.
  if (loaded) return xWriteLoadedRecord(*loaded, dqf, isNew, write);
  xLockedWrite(dqf.table(), isNew ? xWriteTo::NewRecord : xWriteTo::Current, write);
  return true;
}

// Returns the memo with bare \n line ends for the edit control, or an empty text when no record is
// current.
QString FamousPlaces::MemoOf(xDataSet& dqf) {
  xbase::Table& t = dqf.table();
  if (t.eof()) return QString();
  QString m = xFromCP949(QByteArray::fromStdString(t.memo("DQF88")));
  m.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  return m;
}

bool FamousPlaces::DeletePlace(xDataSet& dqf) {
  xbase::Table& t = dqf.table();
  if (t.eof()) return false;
  xLockedWrite(t, [&] { t.deleteRecord(); });
  // Moves off the deleted record. If it was the last one, the step runs past the end and the table
  // goes back to the bottom, so the window has a record to show if there is one.
  t.skip(1);
  if (t.eof()) t.goBottom();
  return true;
}

// ---- window -----------------------------------------------------------------------------

TFormDQFamousMenu::TFormDQFamousMenu(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormDQFamousMenu"));
  setWindowTitle(QStringLiteral(" 배달장소를 등록 및 선택합니다"));
  setWindowFlags(windowFlags() | Qt::Tool | Qt::WindowStaysOnTopHint);
  setFont(xFormFont(12));
  build();
}

TFormDQFamousMenu::~TFormDQFamousMenu() {
  // The model was given a pointer to the table inside m_dqf, so it has to let go before that table
  // is closed.
  m_model->setTable(nullptr);
  m_dqf.close();
}

QPushButton* TFormDQFamousMenu::keypadButton(const QString& caption) const {
  // Finds a key by its caption; nullptr when there is no such key.
  for (QPushButton* b : KeypadButtons)
    if (b->text() == caption) return b;
  return nullptr;
}

void TFormDQFamousMenu::build() {
  auto button = [this](const QString& text) {
    auto* b = new QPushButton(text, this);
    // In a QDialog an auto-default button could be pressed by Enter. Without focus, a click on a
    // button also leaves the cursor in the field where the clerk is typing.
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
  };
  auto edit = [this](int bytes, bool upper) {
    auto* e = new TxEdit(this);
    e->setMaxLength(bytes);
    if (upper) e->setCharCase(TxEdit::CharCase::Upper);
    return e;
  };

  const xListGrid list = xMakeListGrid(this, kDqFamousMenuKey);
  Grid = list.grid;
  m_model = list.model;
  m_colors = list.colors;

  EditSearch = edit(24, true);
  EditSearch->setObjectName(QStringLiteral("EditSearch"));
  EditSearch->setKeyEnter(false);
  EditSearch->setKeyArrow(false);
  // Enter in the search box is caught in eventFilter, before the edit sees it.
  EditSearch->installEventFilter(this);
  ButtonNext = button(QStringLiteral("▷"));
  LabelPosition = new QLabel(this);
  NavFirst = button(QStringLiteral("|◀"));
  NavPrior = button(QStringLiteral("◀"));
  NavNext = button(QStringLiteral("▶"));
  NavLast = button(QStringLiteral("▶|"));
  NavRefresh = button(QStringLiteral("↻"));
  NavFirst->setToolTip(QStringLiteral("맨처음"));
  NavPrior->setToolTip(QStringLiteral("이전"));
  NavNext->setToolTip(QStringLiteral("다음"));
  NavLast->setToolTip(QStringLiteral("마지막"));
  NavRefresh->setToolTip(QStringLiteral("새로고침"));

  for (int i = 0; i < 14; ++i) {
    QPushButton* b = button(QString::fromUtf8(kConsonants[i]));
    // The tag is what the click handler hands to SyllableOfKey, so it has to follow the order of
    // kConsonants, counted from 1.
    b->setProperty("tag", i + 1);
    b->setFixedWidth(34);
    ConsonantButtons << b;
  }

  GroupEdit = new QGroupBox(QStringLiteral("자료조회"), this);
  EditTitle = edit(24, true);
  EditPlace1 = edit(32, true);
  EditPlace2 = edit(32, false);
  EditMemo = new QPlainTextEdit(GroupEdit);
  // Tab moves on to the next control instead of putting a tab character into the memo.
  EditMemo->setTabChangesFocus(true);
  auto* form = new QGridLayout(GroupEdit);
  form->addWidget(new QLabel(QStringLiteral("호칭"), GroupEdit), 0, 0);
  form->addWidget(EditTitle, 0, 1);
  form->addWidget(new QLabel(QStringLiteral("배달장소1"), GroupEdit), 1, 0);
  form->addWidget(EditPlace1, 1, 1);
  form->addWidget(new QLabel(QStringLiteral("배달장소2"), GroupEdit), 2, 0);
  form->addWidget(EditPlace2, 2, 1);
  form->addWidget(new QLabel(QStringLiteral("참고사항"), GroupEdit), 3, 0, Qt::AlignTop);
  form->addWidget(EditMemo, 3, 1);
  // The edit helper creates its fields under the window. They must be children of GroupEdit,
  // because the edit mode enables and disables them through the group.
  for (QWidget* w :
       {static_cast<QWidget*>(EditTitle), static_cast<QWidget*>(EditPlace1), static_cast<QWidget*>(EditPlace2)})
    w->setParent(GroupEdit);

  ResultPlace1 = edit(40, false);
  // Has room for the longest joined text: 32 bytes of place, one blank and 32 bytes of suffix make
  // 65.
  ResultPlace2 = edit(80, false);
  EditSuffix = edit(kSuffixBytes, false);
  for (TxEdit* e : {ResultPlace1, ResultPlace2}) {
    e->setReadOnly(true);
    e->setColor(QColor(204, 236, 255));
    e->setFocusPolicy(Qt::NoFocus);
  }
  // The suffix is changed only through the keypad and the drop-down. m_suffix holds the value and
  // this field just displays it.
  EditSuffix->setReadOnly(true);
  EditSuffix->setFocusPolicy(Qt::NoFocus);
  ComboSuffix = new QComboBox(this);
  ComboSuffix->addItems(FamousPlaces::DropDownItems());
  ComboSuffix->setFocusPolicy(Qt::NoFocus);
  for (const char* k : kKeypad) {
    QPushButton* b = button(QString::fromLatin1(k));
    b->setFixedWidth(34);
    KeypadButtons << b;
  }

  ButtonNew = button(QStringLiteral("신규[F2]"));
  ButtonChange = button(QStringLiteral("수정[F3]"));
  ButtonDelete = button(QStringLiteral("삭제[F4]"));
  ButtonSave = button(QStringLiteral("저장[F12]"));
  ButtonCancel = button(QStringLiteral("취소[Esc]"));
  ButtonSelect = button(QStringLiteral("선택[F12]"));
  ButtonClose = button(QStringLiteral("닫기[Esc]"));

  // Layout: the list on the left, search, keys, edit group and results on the right.
  auto* searchRow = new QHBoxLayout;
  searchRow->addWidget(new QLabel(QStringLiteral("찾으려는 호칭은 [F8]"), this));
  searchRow->addWidget(EditSearch, 1);
  searchRow->addWidget(ButtonNext);
  auto* consonants = new QGridLayout;
  // Seven keys to a row: the 14 consonants fill two rows, and the 13 keypad keys below are laid
  // out as 7 and 6.
  for (int i = 0; i < ConsonantButtons.size(); ++i) consonants->addWidget(ConsonantButtons[i], i / 7, i % 7);
  auto* nav = new QHBoxLayout;
  for (QPushButton* b : {NavFirst, NavPrior, NavNext, NavLast, NavRefresh}) nav->addWidget(b);
  nav->addStretch();
  nav->addWidget(LabelPosition);
  auto* results = new QGridLayout;
  results->addWidget(new QLabel(QStringLiteral("배달장소1"), this), 0, 0);
  results->addWidget(ResultPlace1, 0, 1, 1, 2);
  results->addWidget(new QLabel(QStringLiteral("배달장소2"), this), 1, 0);
  results->addWidget(ResultPlace2, 1, 1, 1, 2);
  results->addWidget(new QLabel(QStringLiteral("동/호수"), this), 2, 0);
  results->addWidget(EditSuffix, 2, 1);
  results->addWidget(ComboSuffix, 2, 2);
  auto* keys = new QGridLayout;
  for (int i = 0; i < KeypadButtons.size(); ++i) keys->addWidget(KeypadButtons[i], i / 7, i % 7);
  auto* editButtons = new QHBoxLayout;
  for (QPushButton* b : {ButtonNew, ButtonChange, ButtonDelete, ButtonSave, ButtonCancel}) editButtons->addWidget(b);
  auto* closeButtons = new QHBoxLayout;
  closeButtons->addStretch();
  closeButtons->addWidget(ButtonSelect);
  closeButtons->addWidget(ButtonClose);

  auto* right = new QVBoxLayout;
  right->addLayout(searchRow);
  right->addLayout(consonants);
  right->addWidget(GroupEdit, 1);
  right->addLayout(editButtons);
  right->addLayout(results);
  right->addLayout(keys);
  right->addLayout(closeButtons);
  auto* left = new QVBoxLayout;
  left->addWidget(Grid, 1);
  left->addLayout(nav);
  auto* top = new QHBoxLayout(this);
  top->addLayout(left, 3);
  top->addLayout(right, 2);
  resize(1000, 600);

  // Continues after the current record, while Enter in the search box starts again from the top.
  connect(ButtonNext, &QPushButton::clicked, this,
          [this] { FindPlace(EditSearch->text(), false, FamousPlaces::Mode::Containment); });
  for (QPushButton* b : ConsonantButtons)
    connect(b, &QPushButton::clicked, this, [this, b] {
      FindPlace(FamousPlaces::SyllableOfKey(b->property("tag").toInt()), true, FamousPlaces::Mode::Initial);
    });
  for (QPushButton* b : KeypadButtons) connect(b, &QPushButton::clicked, this, [this, b] { keypad(b->text()); });
  // activated also fires when the same item is picked again, so choosing "A" twice appends it
  // twice. A signal for index changes would miss the second pick.
  connect(ComboSuffix, &QComboBox::activated, this, [this](int i) {
    m_suffix = FamousPlaces::PickItem(m_suffix, ComboSuffix->itemText(i));
    EditSuffix->setText(m_suffix);
    ResultPlace2->setText(FamousPlaces::ResultPlace2(EditPlace2->text(), m_suffix));
  });
  connect(ButtonNew, &QPushButton::clicked, this, [this] { newPlace(); });
  connect(ButtonChange, &QPushButton::clicked, this, [this] { changePlace(); });
  connect(ButtonDelete, &QPushButton::clicked, this, [this] { deletePlace(); });
  connect(ButtonSave, &QPushButton::clicked, this, [this] { SavePlace(); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { cancelEdit(); });
  connect(ButtonSelect, &QPushButton::clicked, this, [this] { select(); });
  connect(ButtonClose, &QPushButton::clicked, this, [this] { reject(); });
  connect(NavFirst, &QPushButton::clicked, this, [this] { navigate(0); });
  connect(NavPrior, &QPushButton::clicked, this, [this] { navigate(1); });
  connect(NavNext, &QPushButton::clicked, this, [this] { navigate(2); });
  connect(NavLast, &QPushButton::clicked, this, [this] { navigate(3); });
  connect(NavRefresh, &QPushButton::clicked, this, [this] { navigate(4); });
  // Goes through the button, so a double click obeys the same enabled state as the button and F12.
  connect(Grid, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
    if (i.isValid() && ButtonSelect->isEnabled()) ButtonSelect->click();
  });
  // Follows the clerk's moves in the grid. It stays quiet while editing, since ShowPlace would
  // overwrite the typed text, and while m_showing is set, because that code calls ShowPlace itself
  // afterwards.
  connect(m_model, &xTableModel::currentRowChanged, this, [this](int) {
    if (!editing() && !m_showing) ShowPlace();
  });
}

QString TFormDQFamousMenu::modeCaption() const { return GroupEdit->title(); }

// The mode is read from the group's caption, so these two texts must match those set in newPlace,
// changePlace and SavePlace exactly. The caption for deleting does not count as editing.
bool TFormDQFamousMenu::editing() const {
  const QString m = modeCaption();
  return m == QStringLiteral("신규입력") || m == QStringLiteral("자료수정");
}

void TFormDQFamousMenu::showEvent(QShowEvent* e) {
  xApplyFormColor(this);
  setAutoFillBackground(true);
  // A window can be shown more than once; the table, columns, search and saved layout are set up
  // only the first time. SearchText therefore has to be filled in before the first show.
  if (!m_opened) {
    m_opened = true;
    m_colors->setColumnColor(0, xPaleBlue());
    try {
      OpenDQFTable(xServerPath(), m_dqf, true);
      QList<xGridColumn> cols;
      cols << xGridColumn{QStringLiteral("DQF01"), QStringLiteral("호칭"), {}, 0}
           << xGridColumn{QStringLiteral("DQF02"), QStringLiteral("배달장소1"), {}, 0}
           << xGridColumn{QStringLiteral("DQF03"), QStringLiteral("배달장소2"), {}, 0};
      m_model->setTable(&m_dqf.table(), cols);
      m_model->followView(Grid);
      m_dqf.table().goTop();
      m_model->syncCurrent();
    } catch (const std::exception& err) {
      xEngineErrorMessage(err);
    }
    EndPlaceEdit();
    ShowPlace();
    if (!SearchText.trimmed().isEmpty() && m_dqf.active()) {
      EditSearch->setText(SearchText);
      FindPlace(SearchText, true, FamousPlaces::Mode::Containment);
    } else {
      EditSearch->clear();
    }
    // Has to come after EndPlaceEdit and FindPlace, which both put the focus on the grid.
    EditSearch->selectAll();
    EditSearch->setFocus();
    m_suffix.clear();
    EditSuffix->clear();
    xReadPosition(this, kDqFamousMenuKey, 180, 270);
    // The layout is loaded after the columns have been set, as it applies to them.
    xLoadGridLayout(kDqFamousMenuKey, Grid);
  }
  QDialog::showEvent(e);
}

void TFormDQFamousMenu::ShowPlace() {
  if (!m_dqf.active()) {
    LabelPosition->setText(QStringLiteral("0 / 0"));
    return;
  }
  xbase::Table& t = m_dqf.table();
  const bool at = !t.eof();
  // The first number is the record number in the table, not the row in the list; it is 0 when no
  // record is current.
  LabelPosition->setText(QStringLiteral("%1 / %2").arg(at ? t.recNo() : 0).arg(t.recCount()));
  const QString title = at ? xTrim(m_dqf.fieldText(QStringLiteral("DQF01"))) : QString();
  const QString p1 = at ? xTrim(m_dqf.fieldText(QStringLiteral("DQF02"))) : QString();
  const QString p2 = at ? xTrim(m_dqf.fieldText(QStringLiteral("DQF03"))) : QString();
  EditTitle->setText(title);
  EditPlace1->setText(p1);
  EditPlace2->setText(p2);
  // The result boxes are filled along with the edits, so the place can be chosen at once without
  // typing a suffix.
  ResultPlace1->setText(p1);
  ResultPlace2->setText(p2);
  EditMemo->setPlainText(FamousPlaces::MemoOf(m_dqf));
}

void TFormDQFamousMenu::FindPlace(const QString& text, bool fromTop, FamousPlaces::Mode mode) {
  if (!m_dqf.active()) return;
  bool found = false;
  {
    xWaitCursor wait;
    m_showing = true;
    found = FamousPlaces::FindPlace(m_dqf.table(), text, fromTop, mode);
    m_showing = false;
  }
  if (!found) xMessage(FamousPlaces::NotFoundText());
  // Needed after a miss as well: the table was moved and put back, and the grid has to agree with
  // it before the fields are shown.
  m_model->syncCurrent();
  ShowPlace();
  Grid->setFocus();
}

void TFormDQFamousMenu::setEditColors(const QColor& c) {
  for (TxEdit* e : {EditTitle, EditPlace1, EditPlace2}) e->setColor(c);
  QPalette p = EditMemo->palette();
  p.setColor(QPalette::Base, c);
  EditMemo->setPalette(p);
}

// Returns to browsing after a save, a cancel or a delete, and sets the first state on opening. It
// does not reload the fields, so callers follow it with ShowPlace.
void TFormDQFamousMenu::EndPlaceEdit() {
  GroupEdit->setTitle(QStringLiteral("자료조회"));
  Grid->setEnabled(true);
  for (QPushButton* b : {NavFirst, NavPrior, NavNext, NavLast, NavRefresh}) b->setEnabled(true);
  // The user's rights decide these three buttons. The shortcut keys and the handlers test the same
  // enabled state, so the rights hold for F2, F3 and F4 too.
  ButtonNew->setEnabled(xCanAdd());
  ButtonChange->setEnabled(xCanRep());
  ButtonDelete->setEnabled(xCanDel());
  ButtonSelect->setEnabled(true);
  ButtonClose->setEnabled(true);
  setEditColors(QColor(235, 235, 235));
  GroupEdit->setEnabled(false);
  ButtonSave->setEnabled(false);
  ButtonCancel->setEnabled(false);
  EditSearch->setColor(Qt::white);
  Grid->setFocus();
}

// Locks the list and the browsing buttons so that the current record stays the one being edited,
// and opens the fields. The caption is not set here: the caller has already chosen new or change.
void TFormDQFamousMenu::BeginPlaceEdit() {
  Grid->setEnabled(false);
  for (QPushButton* b : {NavFirst, NavPrior, NavNext, NavLast, NavRefresh, ButtonNew, ButtonChange, ButtonDelete,
                         ButtonSelect, ButtonClose})
    b->setEnabled(false);
  setEditColors(Qt::white);
  GroupEdit->setEnabled(true);
  ButtonSave->setEnabled(true);
  ButtonCancel->setEnabled(true);
  EditSearch->setColor(QColor(235, 235, 235));
  EditTitle->setFocus();
  EditTitle->selectAll();
}

void TFormDQFamousMenu::newPlace() {
  if (!ButtonNew->isEnabled() || !m_dqf.active()) return;
  GroupEdit->setTitle(QStringLiteral("신규입력"));
  EditTitle->clear();
  EditPlace1->clear();
  EditPlace2->clear();
  EditMemo->clear();
  BeginPlaceEdit();
}

void TFormDQFamousMenu::changePlace() {
  if (!ButtonChange->isEnabled() || !m_dqf.active() || m_dqf.table().eof()) return;
  GroupEdit->setTitle(QStringLiteral("자료수정"));
  // Remembers the record as it is before typing starts; SavePlace hands this to the store step to
  // compare with the table.
  loadPlace();
  BeginPlaceEdit();
}

void TFormDQFamousMenu::loadPlace() {
  // The first text names the place, and each field is paired with the caption it has for the
  // clerk. The fields are the same four that FamousPlaces::SavePlace writes.
  m_loaded.load(m_dqf, QStringLiteral("배달장소 ") + xTrim(m_dqf.fieldText(QStringLiteral("DQF01"))),
                {{QStringLiteral("DQF01"), QStringLiteral("상호")},
                 {QStringLiteral("DQF02"), QStringLiteral("장소1")},
                 {QStringLiteral("DQF03"), QStringLiteral("장소2")},
                 {QStringLiteral("DQF88"), QStringLiteral("메모")}});
}

void TFormDQFamousMenu::deletePlace() {
  if (!ButtonDelete->isEnabled() || !m_dqf.active() || m_dqf.table().eof()) return;
  GroupEdit->setTitle(QStringLiteral("자료삭제"));
  const QString question = xTrim(m_dqf.fieldText(QStringLiteral("DQF01"))) + QStringLiteral("  ") +
                           xTrim(m_dqf.fieldText(QStringLiteral("DQF02"))) +
                           QStringLiteral("\r\r확실히 삭제하겠습니까?");
  // Whether the answer is yes or no, EndPlaceEdit below takes the delete caption away again and
  // ShowPlace shows the record that is now current.
  if (xMessageYN(question)) {
    FamousPlaces::DeletePlace(m_dqf);
    m_model->refresh();
    m_model->syncCurrent();
  }
  EndPlaceEdit();
  ShowPlace();
}

void TFormDQFamousMenu::SavePlace() {
  if (!editing()) return;
  // A place another PC deleted or changed: the loaded record's answer; the
  // typed entry stays unless the clerk loads the place again.
  if (!xStoreLoadedEntry(
          m_loaded, m_dqf, modeCaption() == QStringLiteral("신규입력"),
          [&](bool isNew, QString& refusal) {
            QString refused;
            const bool saved =
                FamousPlaces::SavePlace(m_dqf, isNew, EditTitle->text(), EditPlace1->text(), EditPlace2->text(),
                                        EditMemo->toPlainText(), &refused, &m_loaded);
            // Turns the characters CP949 cannot hold into the message for the clerk; without any,
            // the refusal text is left alone.
            if (!refused.isEmpty()) refusal = TxEdit::refusedTextMessage(refused);
            return saved;
          },
          [this] {
            ShowPlace();
            loadPlace();
          },
          [this] { GroupEdit->setTitle(QStringLiteral("신규입력")); }))
    return;
  // The grid is brought up to date while the mode is still editing, so the row change does not
  // trigger ShowPlace; that is called once at the end.
  m_model->refresh();
  m_model->syncCurrent();
  EndPlaceEdit();
  ShowPlace();
}

void TFormDQFamousMenu::cancelEdit() {
  if (!editing()) return;
  EndPlaceEdit();
  ShowPlace();
}

void TFormDQFamousMenu::select() {
  if (!ButtonSelect->isEnabled()) return;
  // Title and memo come from the current record, but the two places come from the result boxes,
  // because only those contain the typed suffix.
  Result.Title = m_dqf.active() && !m_dqf.table().eof() ? xTrim(m_dqf.fieldText(QStringLiteral("DQF01"))) : QString();
  Result.Place1 = xTrim(ResultPlace1->text());
  Result.Place2 = xTrim(ResultPlace2->text());
  Result.Memo = m_dqf.active() ? FamousPlaces::MemoOf(m_dqf) : QString();
  accept();
}

void TFormDQFamousMenu::keypad(const QString& key) {
  m_suffix = FamousPlaces::PressKey(m_suffix, key);
  EditSuffix->setText(m_suffix);
  // Always joined from the stored-place field and the whole suffix, never from the previous
  // result, so "B" and "C" can take characters away again.
  ResultPlace2->setText(FamousPlaces::ResultPlace2(EditPlace2->text(), m_suffix));
}

void TFormDQFamousMenu::navigate(int how) {
  if (!m_dqf.active()) return;
  // Steps 0 to 3 are cast straight to xNavStep, so the numbers given in build() must keep the
  // order of that enum. Any other number, such as 4 from the refresh button, rereads the list.
  if (how >= 0 && how <= 3)
    xNavigate(m_dqf.table(), static_cast<xNavStep>(how));
  else
    m_model->refresh();
  afterMove();
}

void TFormDQFamousMenu::afterMove() {
  // Silences the row-change handler during the sync. The explicit ShowPlace then runs exactly
  // once, even when the row number did not change, as after a refresh.
  m_showing = true;
  m_model->syncCurrent();
  m_showing = false;
  ShowPlace();
}

bool TFormDQFamousMenu::eventFilter(QObject* o, QEvent* e) {
  if (o == EditSearch && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      FindPlace(EditSearch->text(), true, FamousPlaces::Mode::Containment);
      // The key is consumed here, so Enter does not travel on to the dialog.
      return true;
    }
  }
  return QDialog::eventFilter(o, e);
}

void TFormDQFamousMenu::keyPressEvent(QKeyEvent* e) {
  const int key = e->key();
  // While editing, F12 saves and Esc drops the entry; in browsing, the same keys choose a place
  // and close the window. This branch must come first, or Esc would close the window over a
  // half-typed entry.
  if (editing()) {
    if (key == Qt::Key_F12) {
      ButtonSave->click();
      return;
    }
    if (key == Qt::Key_Escape) {
      ButtonCancel->click();
      return;
    }
    QDialog::keyPressEvent(e);
    return;
  }
  switch (key) {
    case Qt::Key_F2:
      if (ButtonNew->isEnabled()) ButtonNew->click();
      return;
    case Qt::Key_F3:
      if (ButtonChange->isEnabled()) ButtonChange->click();
      return;
    case Qt::Key_F4:
      if (ButtonDelete->isEnabled()) ButtonDelete->click();
      return;
    case Qt::Key_F8:
      EditSearch->selectAll();
      EditSearch->setFocus();
      return;
    case Qt::Key_F12:
      if (ButtonSelect->isEnabled()) ButtonSelect->click();
      return;
    case Qt::Key_Escape:
      ButtonClose->click();
      return;
    case Qt::Key_Up:
    case Qt::Key_Down:
      // Lets the clerk step through the places from the search box, where step 1 is back and 2 is
      // forward. When the grid has the focus, the key goes on to the default handling.
      if (!Grid->hasFocus()) {
        navigate(key == Qt::Key_Up ? 1 : 2);
        Grid->setFocus();
        return;
      }
      break;
    default:
      break;
  }
  QDialog::keyPressEvent(e);
}

void TFormDQFamousMenu::done(int r) {
  // accept() and reject() both end here, so the layout is saved whichever way the window closes. A
  // window that was never shown has nothing to save and leaves the stored layout alone.
  if (m_opened) {
    xSaveGridLayout(kDqFamousMenuKey, Grid);
    xWritePosition(this, kDqFamousMenuKey, y(), x());
  }
  QDialog::done(r);
}

#include "moc_uDQFamousMenu.cpp"
