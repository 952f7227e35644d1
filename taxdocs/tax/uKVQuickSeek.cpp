/*
 * Runs a modal quick-search dialog over one table and holds the helpers that turn typed text into
 * a filter or a document number. Showing the dialog opens the table through openTable(), and
 * RunSearch() then narrows it by the chosen field or, for text starting with "/", jumps to a
 * number. A single hit goes straight to Choose(), which takes the result while the table is still
 * open and accepts. Closing passes through done(), which detaches the grid before the table is
 * closed. The filter, the order and the current row all live in m_table, so each step must leave
 * them fit for the next.
 */
#include "tax/uKVQuickSeek.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/xbase/Filter.h"
#include "grids/uSearchGrid.h"
#include "grids/xSeekDialogFrame.h"
#include "settings/xSettings.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"

namespace {

QString noBlanks(QString s) { return s.remove(QLatin1Char(' ')); }

}  // namespace

// Blanks go first, inner ones too, then dashes if asked: "12-3 4" becomes "1234". On false `out`
// is left untouched, so the caller must choose its own filter. A `base` condition is joined by
// AND, so a search never widens what the base allows.
bool xQuickSeekCondition(const QString& field, const QString& typed, bool removeDash,
                         const std::optional<xbase::Condition>& base, std::optional<xbase::Condition>& out) {
  QString text = noBlanks(typed);
  if (removeDash) text.remove(QLatin1Char('-'));
  if (text.isEmpty()) return false;
  bool ok = false;
  const QByteArray bytes = xToCP949(text, &ok);
  if (!ok) return false;
  const xbase::Condition c =
      xbase::Condition::contains(field.toStdString(), std::string_view(bytes.constData(), size_t(bytes.size())));
  out = base ? (c && *base) : c;
  return true;
}

// "/ 123" gives "123" padded on the left to a width of 10. Length is measured in CP949, not in
// QString characters, and `number` is written only on success.
bool xQuickSeekNumber(const QString& typed, QString& number) {
  const QString text = noBlanks(typed);
  if (!text.startsWith(QLatin1Char('/'))) return false;
  const QString rest = text.mid(1);
  bool ok = false;
  xToCP949(rest, &ok);
  if (!ok || xCP949Length(rest) > 10) return false;
  number = xCP949PadLeft(rest, 10);
  return true;
}

// `tag` serves both as the index order and as the field compared. The table is left in that order
// and on the row reached, even on a miss, so a caller that needs its old order must restore it.
bool xSeekLiveNumber(xDataSet& ds, const QString& tag, const QString& number) {
  if (!ds.hasTag(tag)) return false;
  ds.setOrderByName(tag);
  xbase::Table& t = ds.table();
  const QString want = xTrimRight(number);
  ds.seek(number);
  // The seek may land on a deleted or hidden row of the number; the walk
  // passes only visible live rows.
  if (!t.eof() && (t.deleted() || !t.isVisible(t.current()))) t.skip(1);
  // The skip may have moved on to the next number, so the row counts only if its field still
  // equals the wanted one.
  return !t.eof() && ds.fieldText(tag) == want;
}

// `choices` must not be empty, since the first radio button is checked unconditionally.
TxQuickSeek::TxQuickSeek(QWidget* parent, const QString& formName, const QString& layoutKey, const QStringList& choices,
                         const QString& selectCaption, const QString& cancelCaption)
    : QDialog(parent), m_layoutKey(layoutKey) {
  setObjectName(formName);
  setWindowTitle(QStringLiteral(" 빠른검색"));
  setFont(xFormFont(12));
  auto* top = new QVBoxLayout(this);

  auto* choiceBox = new QHBoxLayout;
  for (int i = 0; i < choices.size(); ++i) {
    auto* r = new QRadioButton(choices.at(i), this);
    r->setObjectName(QStringLiteral("RadioChoice%1").arg(i + 1));
    // Keeps the keyboard focus where it was when a choice is clicked.
    r->setFocusPolicy(Qt::NoFocus);
    // clicked is not emitted by setChecked(), so setChoice() neither clears the result text nor
    // moves the focus.
    connect(r, &QRadioButton::clicked, this, [this] {
      LabelResult->clear();
      focusSearch();
    });
    RadioChoice << r;
    choiceBox->addWidget(r);
  }
  choiceBox->addStretch(1);
  RadioChoice.first()->setChecked(true);
  top->addLayout(choiceBox);

  auto* group = new QGroupBox(this);
  auto* g = new QVBoxLayout(group);
  auto* row = new QHBoxLayout;
  const xSeekLine line = xAddSeekLine(this, group, row, QStringLiteral("EditSeek"), true);
  BitBtnPrompt = line.prompt;
  EditSeek = line.edit;
  BitBtnSeek = line.seek;
  g->addLayout(row);
  LabelHint = new QLabel(QStringLiteral("검색할 자료를 입력하고 [Enter]를 누르면 검색을 시작합니다"), group);
  g->addWidget(LabelHint);
  top->addWidget(group);
  LabelResult = new QLabel(this);
  LabelResult->setObjectName(QStringLiteral("LabelResult"));
  LabelResult->setStyleSheet(QStringLiteral("color: red"));
  top->addWidget(LabelResult);

  const xSeekFoot foot = xAddSeekFoot(this, top, m_layoutKey, selectCaption, cancelCaption, [this] { Choose(); });
  DBGrid1 = foot.grid;
  PopupMenu1 = foot.popup;
  BitBtnChoose = foot.choose;
  BitBtnCancel = foot.cancel;
  xSeekButtonsByKeys({BitBtnPrompt, BitBtnSeek, BitBtnChoose, BitBtnCancel});
  connect(BitBtnSeek, &QPushButton::clicked, this, [this] { RunSearch(); });
  connect(BitBtnPrompt, &QPushButton::clicked, this, [this] { focusSearch(); });
  resize(900, 500);
}

TxQuickSeek::~TxQuickSeek() {
  // The model holds a pointer to the table, so it lets go before the close. An exception leaving a
  // destructor would end the program, hence the silent catch.
  DBGrid1->model().setTable(nullptr);
  try {
    m_table.close();
  } catch (const std::exception&) {
  }
}

int TxQuickSeek::choice() const {
  for (int i = 0; i < RadioChoice.size(); ++i)
    if (RadioChoice.at(i)->isChecked()) return i;
  return 0;
}

void TxQuickSeek::setChoice(int index) {
  // An index out of range falls back to the first choice.
  if (index < 0 || index >= RadioChoice.size()) index = 0;
  RadioChoice.at(index)->setChecked(true);
}

void TxQuickSeek::focusSearch() {
  EditSeek->setFocus();
  EditSeek->selectAll();
}

void TxQuickSeek::applyFilter(const std::optional<xbase::Condition>& condition) {
  xbase::Table& t = m_table.table();
  if (condition)
    xbase::setQuery(t, *condition);
  else
    xbase::clearQuery(t);
}

void TxQuickSeek::refreshGrid() {
  DBGrid1->model().setTable(m_table.active() ? &m_table.table() : nullptr, gridColumns());
  DBGrid1->model().syncCurrent();
}

void TxQuickSeek::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous show events come from the window system, such as a restore from minimized; they
  // must not open the table again.
  if (e->spontaneous()) return;
  xApplyFormColor(this);
  try {
    openTable(m_table);
    applyFilter(baseCondition());
    m_table.table().goTop();
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  refreshGrid();
  const QList<xGridColumn> cols = gridColumns();
  if (!cols.isEmpty()) DBGrid1->setColumnColor(cols.first().field, Qt::yellow);
  xLoadGridLayout(m_layoutKey, DBGrid1);
  xReadPosition(this, m_layoutKey, 230, 40);
  // The blank is selected by focusSearch(), so typing replaces it.
  EditSeek->setText(QStringLiteral(" "));
  LabelResult->clear();
  focusSearch();
}

void TxQuickSeek::RunSearch() {
  if (!m_table.active()) return;
  xWaitCursor wait;
  const QString typed = EditSeek->text();
  xbase::Table& t = m_table.table();
  try {
    if (xTrim(typed).isEmpty()) {
      LabelResult->setText(xSeekBlankText());
      focusSearch();
      return;
    }
    // xSeekLiveNumber() switches the order, so the current one is kept to be put back.
    const int order = m_table.order();
    if (noBlanks(typed).startsWith(QLatin1Char('/'))) {
      // Drops the previous search's filter, which could otherwise hide the wanted number.
      applyFilter(baseCondition());
      QString number;
      const bool found = xQuickSeekNumber(typed, number) && xSeekLiveNumber(m_table, numberTag(), number);
      // Read before the order is restored, so that goTo() can return to the row found.
      const uint32_t recno = t.recNo();
      m_table.setOrder(order);
      if (found) {
        t.goTo(recno);
        refreshGrid();
        Choose();
        return;
      }
      t.goTop();
      refreshGrid();
      LabelResult->setText(numberMissingText());
      focusSearch();
      return;
    }
    std::optional<xbase::Condition> c;
    const int k = choice();
    if (!xQuickSeekCondition(searchField(k), typed, removesDash(k), baseCondition(), c)) {
      // Nothing CP949 can hold, or only "-": no row can contain it.
      applyFilter(xbase::Condition::all() && !xbase::Condition::all());
    } else {
      applyFilter(c);
    }
    t.goTop();
    const uint32_t count = xbase::visibleCount(t);
    refreshGrid();
    if (count == 0) {
      LabelResult->setText(xSeekNoneText());
      if (selectsTextOnNone()) focusSearch();
      return;
    }
    // goTop() already stands on the only visible row, so Choose() takes that one.
    if (count == 1) {
      Choose();
      return;
    }
    LabelResult->setText(xSeekCountText(count));
    DBGrid1->setFocus();
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
}

void TxQuickSeek::Choose() {
  if (!m_table.active() || m_table.table().eof()) return;
  // Must come before accept(), which leads to done() and closes the table.
  takeResult();
  accept();
}

void TxQuickSeek::done(int r) {
  // Guards the cleanup against a second call. closing() runs with the table still open, and the
  // grid layout is saved before the model loses its table.
  if (!m_closed) {
    m_closed = true;
    closing(r);
    if (m_table.active()) {
      xSaveGridLayout(m_layoutKey, DBGrid1);
      DBGrid1->model().setTable(nullptr);
      try {
        m_table.close();
      } catch (const std::exception& error) {
        xEngineErrorMessage(error);
      }
    }
    xWritePosition(this, m_layoutKey, y(), x());
  }
  QDialog::done(r);
}

void TxQuickSeek::keyPressEvent(QKeyEvent* e) {
  if (xSeekDialogKey(e, BitBtnChoose, BitBtnCancel, [this] { focusSearch(); })) return;
  const int key = e->key();
  // With three choices, Alt+1 to Alt+3 select them; click() also clears the result and refocuses
  // the search.
  if ((e->modifiers() & Qt::AltModifier) && key >= Qt::Key_1 && key < Qt::Key_1 + RadioChoice.size()) {
    RadioChoice.at(key - Qt::Key_1)->click();
    return;
  }
  // Swallowed because QDialog would otherwise press its default button.
  if (key == Qt::Key_Return || key == Qt::Key_Enter) return;
  QDialog::keyPressEvent(e);
}

bool TxQuickSeek::eventFilter(QObject* watched, QEvent* e) {
  if (watched == EditSeek && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      RunSearch();
      // Stops Enter here, so the search runs once and the key does not reach the dialog.
      return true;
    }
    if (m_table.active() && xSearchGridStep(k, m_table, DBGrid1)) return true;
    // These keys go to the dialog's own handler before the edit can use them.
    if (k->key() == Qt::Key_F12 || k->key() == Qt::Key_Escape || k->key() == Qt::Key_F8 ||
        (k->modifiers() & Qt::AltModifier)) {
      keyPressEvent(k);
      return true;
    }
  }
  return QDialog::eventFilter(watched, e);
}

#include "moc_uKVQuickSeek.cpp"
