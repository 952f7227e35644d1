/*
 * Searches the cash-receipt table in a modal dialog and leaves the chosen row's buyer data in
 * Pick. The table is opened on the first show, so the caller's condition has to be set before
 * that. RunSeek() turns the typed text into a table filter, or jumps to a customer's receipt, and
 * a single hit goes straight on to ChooseRow(). Filling Pick, putting the caller's filter back and
 * closing happen there in that order, while done() restores the filter for the other ways out.
 */
#include "cash/uKVECashSeek.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/xbase/Filter.h"
#include "cash/ECashRecord.h"
#include "grids/uSearchGrid.h"
#include "grids/xSeekDialogFrame.h"
#include "settings/xSettings.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"

namespace {

const QString kKveCashSeekSection = QStringLiteral("KVECashSeek4");

// The text as CP949 bytes for a condition. The result may be used only after ok has been found
// true.
std::string bytes(const QString& text, bool* ok) {
  const QByteArray b = xToCP949(text, ok);
  return std::string(b.constData(), size_t(b.size()));
}

QList<xGridColumn> seekColumns() {
  auto col = [](const char* f, const char* title) {
    xGridColumn c;
    c.field = QString::fromLatin1(f);
    c.title = QString::fromUtf8(title);
    return c;
  };
  return {col("KVEC18", "영수증번호"), col("KVEC01", "발행일자"), col("KVEC15", "고객명"),   col("KVEC04", "신분확인"),
          col("KVEC03", "구분"),       col("KVEC09", "합계금액"), col("KVEC05", "승인번호"), col("KVEC10", "승인상태"),
          col("KVEC14", "고객번호"),   col("KVEC17", "품목")};
}

}  // namespace

// Blanks are removed here as well, so a caller need not have done it. With the first choice
// "010-1234 5678" is sought as "01012345678", while the date choice keeps the hyphens. out is
// written only on success.
bool ECashSeekCondition(ECashSeekChoice choice, const QString& text, std::optional<xbase::Condition>& out) {
  QString value = text;
  value.remove(QLatin1Char(' '));
  if (choice == ECashSeekChoice::Text) value.remove(QLatin1Char('-'));
  bool ok = false;
  const std::string v = bytes(value, &ok);
  if (!ok) return false;
  out = xbase::Condition::contains(choice == ECashSeekChoice::Text ? "KVEC65" : "KVEC01", v);
  return true;
}

// Walks the visible rows one by one, so the time grows with the table. The typed number is padded
// first: "123" gets seven pad characters in front to fill a width of 10.
uint32_t ECashFindCustomer(xDataSet& ds, const QString& number) {
  bool ok = false;
  const std::string key = bytes(xPadLeft(xTrim(number), ecash::kCustomerWidth), &ok);
  if (!ok || !ds.active()) return 0;
  xbase::Table& t = ds.table();
  const xbase::Expression test(xbase::Condition::compare("KVEC14", xbase::Condition::Op::ExactEq, key).text(),
                               t.fields(), xbase::Expression::Purpose::Query);
  // The walk below moves the table's row, so the place is noted first. The end of the table is
  // noted separately, because no record stands there for goTo() to return to.
  const uint32_t here = t.recNo();
  const bool atEof = t.eof();
  uint32_t found = 0;
  for (t.goTop(); !t.eof(); t.skip(1))
    if (test.isTrue(t.current())) {
      found = t.recNo();
      break;
    }
  // One step past the last row brings back the end-of-table state.
  if (atEof)
    t.goBottom(), t.skip(1);
  else
    t.goTo(here);
  return found;
}

// Builds the controls only; the table stays closed until showEvent().
TFormKVECashSeek::TFormKVECashSeek(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormKVECashSeek"));
  setWindowTitle(QStringLiteral(" 빠른검색"));
  setFont(xFormFont(12));
  auto* top = new QVBoxLayout(this);
  auto* choices = new QHBoxLayout;
  RadioButtonR0 = new QRadioButton(QStringLiteral("영수증번호+신분확인+승인번호+고객명+/고객번호"), this);
  RadioButtonR1 = new QRadioButton(QStringLiteral("2.발행일자"), this);
  RadioButtonR0->setObjectName(QStringLiteral("RadioButtonR0"));
  RadioButtonR1->setObjectName(QStringLiteral("RadioButtonR1"));
  RadioButtonR0->setChecked(true);
  choices->addWidget(RadioButtonR0);
  choices->addWidget(RadioButtonR1);
  choices->addStretch();
  top->addLayout(choices);
  auto* row = new QHBoxLayout;
  const xSeekLine line = xAddSeekLine(this, this, row, QStringLiteral("xEditData"), false);
  xEditData = line.edit;
  BitBtnSeek = line.seek;
  top->addLayout(row);
  LabelResult = new QLabel(this);
  LabelResult->setObjectName(QStringLiteral("LabelResult"));
  top->addWidget(LabelResult);
  const xSeekFoot foot = xAddSeekFoot(this, top, kKveCashSeekSection, QStringLiteral("선택[F12]"),
                                      QStringLiteral("취소[Esc]"), [this] { ChooseRow(); });
  DBGrid1 = foot.grid;
  PopupMenu1 = foot.popup;
  BitBtnChoose = foot.choose;
  BitBtnCancel = foot.cancel;
  xSeekButtonsByKeys({BitBtnSeek, BitBtnChoose, BitBtnCancel});
  connect(BitBtnSeek, &QPushButton::clicked, this, [this] { RunSeek(); });
  resize(900, 480);
}

// The grid is a child widget and is destroyed by the base class, after m_kvecash is gone. Its
// model therefore has to let go of the table before the table is closed.
TFormKVECashSeek::~TFormKVECashSeek() {
  DBGrid1->model().setTable(nullptr);
  // An exception that left a destructor would end the program.
  try {
    m_kvecash.close();
  } catch (const std::exception&) {
  }
}

// Only stores the values. They reach the table at the next applyFilter() with the caller's
// condition: on the first show, on choosing or on cancelling.
void TFormKVECashSeek::setCallerCondition(bool on, const std::optional<xbase::Condition>& condition) {
  m_callerOn = on;
  m_caller = condition;
}

ECashSeekChoice TFormKVECashSeek::choice() const {
  return RadioButtonR1->isChecked() ? ECashSeekChoice::IssueDate : ECashSeekChoice::Text;
}

// No condition means that all filtering by query is removed. done() comes here even when the table
// could not be opened, hence the test.
void TFormKVECashSeek::applyFilter(const std::optional<xbase::Condition>& condition) {
  if (!m_kvecash.active()) return;
  if (condition)
    xbase::setQuery(m_kvecash.table(), *condition);
  else
    xbase::clearQuery(m_kvecash.table());
}

void TFormKVECashSeek::refreshGrid() {
  DBGrid1->model().setTable(m_kvecash.active() ? &m_kvecash.table() : nullptr, seekColumns());
  DBGrid1->model().syncCurrent();
}

// The order's name doubles as the field name of a column: with order KVEC01 the issue date column
// turns yellow.
void TFormKVECashSeek::paintIndexColumn() {
  DBGrid1->clearColumnColors();
  if (m_kvecash.active()) DBGrid1->setColumnColor(m_kvecash.orderName().toUpper(), Qt::yellow);
}

void TFormKVECashSeek::selectText() {
  xEditData->setFocus();
  xEditData->selectAll();
}

void TFormKVECashSeek::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous events come from the window system, for example on restoring a minimised window.
  // Neither they nor a second show may open the table again.
  if (e->spontaneous() || m_shown) return;
  m_shown = true;
  xApplyFormColor(this);
  try {
    OpenKVECASH(xServerPath(), m_kvecash, false);
    m_kvecash.setOrderByName(QStringLiteral("KVEC01"));
    // The filter comes before goTop(), so that the first row is one the filter lets through.
    applyFilter(m_callerOn ? m_caller : std::nullopt);
    m_kvecash.table().goTop();
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  refreshGrid();
  paintIndexColumn();
  // RunSeek() strips blanks, so Enter on this single blank counts as an empty search. It is
  // selected, so the first typed character replaces it.
  xEditData->setText(QStringLiteral(" "));
  selectText();
  xLoadGridLayout(kKveCashSeekSection, DBGrid1);
  xReadPosition(this, kKveCashSeekSection, 230, 40);
}

// An empty text only shows a hint. No hit selects the text for retyping, one hit is chosen at
// once, and several move the focus to the grid.
void TFormKVECashSeek::RunSeek() {
  if (!m_kvecash.active()) return;
  xWaitCursor wait;
  QString text = xEditData->text();
  text.remove(QLatin1Char(' '));
  xbase::Table& t = m_kvecash.table();
  if (text.isEmpty()) {
    LabelResult->setText(xSeekBlankText());
  } else if (text.startsWith(QLatin1Char('/'))) {
    const uint32_t recno = ECashFindCustomer(m_kvecash, text.mid(1));
    if (recno != 0) {
      t.goTo(recno);
      DBGrid1->model().syncCurrent();
      ChooseRow();
      return;
    }
    LabelResult->setText(QStringLiteral("고객번호가 없습니다. 찾을 자료를 다시 입력하세요"));
  } else {
    std::optional<xbase::Condition> c;
    // A text CP949 cannot hold cannot be in the table. The negated "all" matches no row, so the
    // search ends in the "none" message.
    if (!ECashSeekCondition(choice(), text, c)) c = !xbase::Condition::all();
    applyFilter(c);
    t.goTop();
    refreshGrid();
    const uint32_t count = xbase::visibleCount(t);
    if (count == 0) {
      LabelResult->setText(xSeekNoneText());
      selectText();
    } else if (count == 1) {
      ChooseRow();
      return;
    } else {
      LabelResult->setText(xSeekCountText(count));
      DBGrid1->setFocus();
    }
  }
  paintIndexColumn();
}

// Without a current row nothing happens and the dialog stays open.
void TFormKVECashSeek::ChooseRow() {
  if (!m_kvecash.active() || m_kvecash.table().eof()) return;
  xDataSet& k = m_kvecash;
  auto v = [&](const char* f) { return k.fieldText(QString::fromLatin1(f)); };
  Pick = TECashPick();
  Pick.RecNo = k.table().recNo();
  Pick.CustomerNo = v("KVEC14");
  Pick.Name = xTrim(v("KVEC15"));
  Pick.Kind = v("KVEC03");
  Pick.Identity = xTrim(v("KVEC04"));
  Pick.Kind16 = v("KVEC16");
  // Pick is complete by now; changing the filter earlier could have moved the row being read.
  applyFilter(m_callerOn ? m_caller : std::nullopt);
  accept();
}

void TFormKVECashSeek::keyPressEvent(QKeyEvent* e) {
  if (xSeekDialogKey(e, BitBtnChoose, BitBtnCancel, [this] { selectText(); })) return;
  const int key = e->key();
  if ((e->modifiers() & Qt::AltModifier) && (key == Qt::Key_1 || key == Qt::Key_2)) {
    (key == Qt::Key_1 ? RadioButtonR0 : RadioButtonR1)->setChecked(true);
    selectText();
    return;
  }
  if (!DBGrid1->hasFocus() && m_kvecash.active() && xSearchGridStep(e, m_kvecash, DBGrid1)) return;
  QDialog::keyPressEvent(e);
}

// Enter is consumed here, so it starts the search and does not reach the dialog's own handling.
// The listed keys go to keyPressEvent() before the edit can use them; other keys stay with the
// edit.
bool TFormKVECashSeek::eventFilter(QObject* watched, QEvent* e) {
  if (watched == xEditData && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      RunSeek();
      return true;
    }
    if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down || k->key() == Qt::Key_F12 || k->key() == Qt::Key_Escape ||
        k->key() == Qt::Key_F8 ||
        ((k->modifiers() & Qt::AltModifier) && (k->key() == Qt::Key_1 || k->key() == Qt::Key_2))) {
      keyPressEvent(k);
      return true;
    }
  }
  return QDialog::eventFilter(watched, e);
}

// Accepting and rejecting both pass through here. On OK the filter is already back, put there by
// ChooseRow().
void TFormKVECashSeek::done(int r) {
  if (r != QDialog::Accepted) applyFilter(m_callerOn ? m_caller : std::nullopt);
  xSaveGridLayout(kKveCashSeekSection, DBGrid1);
  xWritePosition(this, kKveCashSeekSection, y(), x());
  QDialog::done(r);
}

#include "moc_uKVECashSeek.cpp"
