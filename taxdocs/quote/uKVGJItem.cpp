/*
 * Shows one quote, its header and a fixed number of product rows, for entry, change or copy, and
 * passes it to the store on saving. m_slots is the working copy behind the rows: loadQuote() fills
 * it and showRow() displays it, while takeRow(), PickInto() and the FocusOut branch of
 * eventFilter() bring edits back. Totals are calculated from m_slots and not from the edits, so a
 * slot must be up to date before RecalcQuoteTotals() runs. SaveQuote() takes in all rows once
 * more, lets the store write them, and closes or keeps the dialog according to the result.
 */
#include "quote/uKVGJItem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "calendar/uKVCalendar.h"
#include "orderlib/uLibDQPrt.h"
#include "settings/xSettings.h"
#include "text/xClock.h"
#include "text/xMaskWide.h"
#include "text/xText.h"
#include "text/xYesNo.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"
#include "widgets/xSaveAsking.h"
#include "tables/uLibKV.h"
#include "widgets/xTabOrder.h"

namespace {

const char* const kAmountMask = "999,999,999,999";
const QString kKvgjItemSection = QStringLiteral("KVGJItem");

// The mask pads to its full width, so the blanks are trimmed off for display.
QString kvgjItemAmountText(qint64 v) { return xTrim(xFormatIntMaskWide(v, QString::fromLatin1(kAmountMask))); }

// With maxBytes 0 no length is set; that is used for fields limited by a mask or filled by the
// program.
TxEdit* makeEdit(QWidget* owner, const QString& name, int maxBytes) {
  auto* e = new TxEdit(owner);
  e->setObjectName(name);
  if (maxBytes > 0) e->setMaxLength(maxBytes);
  return e;
}

}  // namespace

// Builds the widgets, connects them, and calls loadQuote() last, since that writes to nearly all
// of them. The quote to change or copy is the current record of `quotes`, so the caller positions
// it first. `quotes` and `lines` are kept by reference or pointer and must outlive the dialog.
TFormKVGJItem::TFormKVGJItem(QuoteMode mode, xDataSet& quotes, xDataSet& lines, QWidget* parent)
    : TxOrderDialog(QStringLiteral("KVGJItem"), 20, 150, parent),
      m_mode(mode),
      m_quotes(quotes),
      m_store(quotes, lines) {
  setObjectName(QStringLiteral("FormKVGJItem"));
  setWindowTitle(QStringLiteral(" 견적서 문서관리"));
  auto* top = new QVBoxLayout(this);
  top->setSpacing(4);

  auto* head = new QGroupBox(this);
  auto* g = new QGridLayout(head);
  g->setVerticalSpacing(3);
  xEditKVGJ01 = makeEdit(this, QStringLiteral("xEditKVGJ01"), 10);
  xEditKVGJ01->setImeMode(TxEdit::ImeMode::Alpha);
  xEditKVGJ02 = makeEdit(this, QStringLiteral("xEditKVGJ02"), 0);
  xEditKVGJ02->setTextFormat(QStringLiteral("9999.99.99"));
  LabelKVGJ02 = new QLabel(QStringLiteral("*견적일자"), this);
  LabelKVGJ02->setCursor(Qt::PointingHandCursor);
  // A QLabel has no click signal; eventFilter() watches for the mouse release and opens the
  // calendar.
  LabelKVGJ02->installEventFilter(this);
  xEditKVGJ04 = makeEdit(this, QStringLiteral("xEditKVGJ04"), 24);
  xEditKVGJ04->setImeMode(TxEdit::ImeMode::Hangul);
  xEditKVGJ05 = makeEdit(this, QStringLiteral("xEditKVGJ05"), 10);
  xEditKVGJ05->setImeMode(TxEdit::ImeMode::Hangul);
  ComboBoxKVGJ12 = new QComboBox(this);
  ComboBoxKVGJ12->setObjectName(QStringLiteral("ComboBoxKVGJ12"));
  ComboBoxKVGJ12->addItems({QStringLiteral("포함"), QStringLiteral("별도"), QStringLiteral("없음")});
  ComboBoxKVGJ12->installEventFilter(this);
  xEditKVGJ07 = makeEdit(this, QStringLiteral("xEditKVGJ07"), 0);
  xEditKVGJ10 = makeEdit(this, QStringLiteral("xEditKVGJ10"), 0);
  xEditKVGJ11 = makeEdit(this, QStringLiteral("xEditKVGJ11"), 0);
  // The three totals are the sums of the lines under the VAT mode, as the
  // save stores them: shown, never typed.
  for (TxEdit* e : {xEditKVGJ07, xEditKVGJ10, xEditKVGJ11}) {
    e->setAlignment(Qt::AlignRight);
    e->setImeMode(TxEdit::ImeMode::Alpha);
    xSetFieldReadOnly(e, true);
  }
  MemoKVGJ88 = new QPlainTextEdit(this);
  MemoKVGJ88->setObjectName(QStringLiteral("MemoKVGJ88"));
  // Tab moves on to the next field instead of putting a tab character into the remarks.
  MemoKVGJ88->setTabChangesFocus(true);
  MemoKVGJ88->setFixedHeight(64);
  g->addWidget(new QLabel(QStringLiteral("견적서번호"), this), 0, 0);
  g->addWidget(xEditKVGJ01, 0, 1);
  g->addWidget(LabelKVGJ02, 0, 2);
  g->addWidget(xEditKVGJ02, 0, 3);
  g->addWidget(new QLabel(QStringLiteral("판 매 처"), this), 1, 0);
  g->addWidget(xEditKVGJ04, 1, 1);
  g->addWidget(new QLabel(QStringLiteral("담 당 자"), this), 1, 2);
  g->addWidget(xEditKVGJ05, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("부 가 세"), this), 2, 0);
  g->addWidget(ComboBoxKVGJ12, 2, 1);
  g->addWidget(new QLabel(QStringLiteral("판매금액"), this), 0, 4);
  g->addWidget(xEditKVGJ07, 0, 5);
  g->addWidget(new QLabel(QStringLiteral("부 가 세"), this), 1, 4);
  g->addWidget(xEditKVGJ10, 1, 5);
  g->addWidget(new QLabel(QStringLiteral("합계금액"), this), 2, 4);
  g->addWidget(xEditKVGJ11, 2, 5);
  g->addWidget(new QLabel(QStringLiteral("참고사항"), this), 0, 6);
  g->addWidget(MemoKVGJ88, 0, 7, 3, 1);
  top->addWidget(head);

  auto* rowsBox = new QWidget(this);
  auto* rg = new QGridLayout(rowsBox);
  rg->setVerticalSpacing(1);
  rg->setHorizontalSpacing(2);
  const QStringList titles = {QString(),
                              QStringLiteral("제 품 명"),
                              QStringLiteral("제품규격"),
                              QStringLiteral("판매단가"),
                              QStringLiteral("판매수량"),
                              QStringLiteral("판매금액")};
  for (int c = 0; c < titles.size(); ++c) rg->addWidget(new QLabel(titles[c], rowsBox), 0, c, Qt::AlignCenter);
  // Row r of the grid belongs to slot r of m_slots throughout, so rows may not be reordered or
  // left out here. Object names count from 01 while the index counts from 0.
  for (int r = 0; r < kQuoteLines; ++r) {
    const QString nn = QStringLiteral("%1").arg(r + 1, 2, 10, QLatin1Char('0'));
    Row row;
    row.Label = new QLabel(QString::number(r + 1), rowsBox);
    row.Label->setObjectName(QStringLiteral("LabelRow") + nn);
    row.Label->setAlignment(Qt::AlignCenter);
    row.Label->setCursor(Qt::PointingHandCursor);
    row.Label->setMinimumWidth(22);
    row.Name = makeEdit(rowsBox, QStringLiteral("xEditName") + nn, 22);
    row.Name->setCharCase(TxEdit::CharCase::Upper);
    row.Spec = makeEdit(rowsBox, QStringLiteral("xEditSpec") + nn, 22);
    row.Spec->setCharCase(TxEdit::CharCase::Upper);
    row.Dans = makeEdit(rowsBox, QStringLiteral("xEditDans") + nn, 0);
    row.Suea = makeEdit(rowsBox, QStringLiteral("xEditSuea") + nn, 0);
    // The mask shows eight digits. eventFilter() enforces the same limit while typing, so the two
    // have to be changed together.
    for (TxEdit* e : {row.Dans, row.Suea}) {
      e->setTextFormat(QStringLiteral("99,999,999"));
      e->setImeMode(TxEdit::ImeMode::Alpha);
    }
    row.Cost = makeEdit(rowsBox, QStringLiteral("xEditCost") + nn, 0);
    // The amount is always price x quantity. It is read-only and takes no focus, so Tab goes from
    // the quantity straight to the next row.
    row.Cost->setReadOnly(true);
    row.Cost->setFocusPolicy(Qt::NoFocus);
    row.Cost->setAlignment(Qt::AlignRight);
    row.Cost->setColor(QColor(235, 235, 235));
    // The amount field is left out because nothing happens in it. rowOf() lists the same five
    // widgets, and an object missing in either place gets no row handling.
    for (QObject* o : std::initializer_list<QObject*>{row.Label, row.Name, row.Spec, row.Dans, row.Suea})
      o->installEventFilter(this);
    rg->addWidget(row.Label, r + 1, 0);
    rg->addWidget(row.Name, r + 1, 1);
    rg->addWidget(row.Spec, r + 1, 2);
    rg->addWidget(row.Dans, r + 1, 3);
    rg->addWidget(row.Suea, r + 1, 4);
    rg->addWidget(row.Cost, r + 1, 5);
    Rows << row;
  }
  rg->setColumnStretch(1, 3);
  rg->setColumnStretch(2, 3);
  rg->setColumnStretch(3, 2);
  rg->setColumnStretch(4, 2);
  rg->setColumnStretch(5, 2);
  auto* scroll = new QScrollArea(this);
  scroll->setWidget(rowsBox);
  scroll->setWidgetResizable(true);
  top->addWidget(scroll, 1);

  auto* bottom = new QHBoxLayout;
  auto* help = new QVBoxLayout;
  for (const char* text : {"제품명 입력란에 자료를 입력하고 [ENTER]를 누르면 테이블이 나타납니다.",
                           "테이블에서 선택하지 않고 직접 입력하려면 입력하고나서 [TAB]을 누르세요.",
                           "수량을 0으로 입력하고 [저장] 버튼을 누르면 목록에서 삭제됩니다."}) {
    auto* l = new QLabel(QString::fromUtf8(text), this);
    l->setStyleSheet(QStringLiteral("color: blue"));
    help->addWidget(l);
  }
  bottom->addLayout(help, 1);
  auto* checks = new QVBoxLayout;
  CheckBox_Name = new QCheckBox(QStringLiteral("제품명을 한글로 입력합니다."), this);
  CheckBox_Name->setObjectName(QStringLiteral("CheckBox_Name"));
  CheckBox_Spec = new QCheckBox(QStringLiteral("제품규격을 한글로 입력합니다."), this);
  CheckBox_Spec->setObjectName(QStringLiteral("CheckBox_Spec"));
  checks->addWidget(CheckBox_Name);
  checks->addWidget(CheckBox_Spec);
  bottom->addLayout(checks);
  BitBtnSave = new QPushButton(QStringLiteral("저장[F12]"), this);
  BitBtnCancel = new QPushButton(QStringLiteral("취소[Esc]"), this);
  for (QPushButton* b : {BitBtnSave, BitBtnCancel}) {
    // Without this, Enter in an entry field could press a button, while here Enter opens the
    // product table or moves the focus on.
    b->setAutoDefault(false);
    // Clicking Save leaves the focus in the edit being typed in, so no FocusOut comes to store its
    // text. That is why SaveQuote() reads every row itself.
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumHeight(36);
    bottom->addWidget(b);
  }
  top->addLayout(bottom);
  F12Button = BitBtnSave;
  connect(BitBtnSave, &QPushButton::clicked, this, [this] { SaveQuote(); });
  connect(BitBtnCancel, &QPushButton::clicked, this, [this] {
    BitBtnSave->setEnabled(false);
    reject();
  });
  connect(CheckBox_Name, &QCheckBox::toggled, this, [this] { applyInputModes(); });
  connect(CheckBox_Spec, &QCheckBox::toggled, this, [this] { applyInputModes(); });
  connect(ComboBoxKVGJ12, &QComboBox::currentIndexChanged, this, [this] { RecalcQuoteTotals(); });
  resize(900, 700);
  // The store and the dialog share m_loaded, the state of the quote as it was read for a change.
  // It is wired up here, before loadQuote() fills it.
  m_store.setLoaded(&m_loaded);
  // The lines are the quote's as much as its header: another PC's change to
  // them is asked about by the product's name.
  m_loaded.setLines({&lines,
                     [this] { return m_store.LineRecNos(m_quotes.fieldText(QStringLiteral("KVGJ01"))); },
                     QStringLiteral("KVGJS02"),
                     QStringLiteral("제품"),
                     {{QStringLiteral("KVGJS02"), QStringLiteral("제품명")},
                      {QStringLiteral("KVGJS03"), QStringLiteral("제품규격")},
                      {QStringLiteral("KVGJS04"), QStringLiteral("판매단가")},
                      {QStringLiteral("KVGJS05"), QStringLiteral("판매수량")},
                      {QStringLiteral("KVGJS06"), QStringLiteral("판매금액")}}});
  loadQuote();
}

// Used by the constructor and again by SaveQuote() to load a quote anew, in which case everything
// typed is replaced. A new quote keeps the slots as they are, which on opening means empty ones
// with quantity 1. The other modes read the current record.
void TFormKVGJItem::loadQuote() {
  const QString today = xDateToStr(xToday());
  TQuoteHeader h;
  if (m_mode == QuoteMode::New) {
    h.Number = m_store.NextQuoteNumber();
    h.Date = today;
    h.VatMode = QStringLiteral("별도");
  } else {
    h = m_store.ReadHeader();
    // Only a change is compared with the stored record later; a copy will be written as a quote of
    // its own and has nothing to compare.
    if (m_mode == QuoteMode::Change)
      m_loaded.load(m_quotes, QStringLiteral("견적서 ") + xTrim(h.Number),
                    {{QStringLiteral("KVGJ02"), QStringLiteral("견적일자")},
                     {QStringLiteral("KVGJ04"), QStringLiteral("판매처")},
                     {QStringLiteral("KVGJ05"), QStringLiteral("담당자")},
                     {QStringLiteral("KVGJ12"), QStringLiteral("부가세 구분")},
                     {QStringLiteral("KVGJ07"), QStringLiteral("판매금액")},
                     {QStringLiteral("KVGJ10"), QStringLiteral("부가세")},
                     {QStringLiteral("KVGJ11"), QStringLiteral("합계금액")},
                     {QStringLiteral("KVGJ88"), QStringLiteral("참고사항")}});
    // h.Number still names the source here. For a copy it is replaced just below, and loading
    // after that would look for lines under a number that has none.
    m_slots = m_store.LoadQuoteLines(h.Number);
    if (m_mode == QuoteMode::Copy) {
      h.Number = m_store.NextQuoteNumber();
      h.Date = today;
      h.Customer.clear();
      h.Person.clear();
    }
  }
  xEditKVGJ01->setText(h.Number);
  xEditKVGJ02->setText(h.Date);
  xEditKVGJ04->setText(h.Customer);
  xEditKVGJ05->setText(h.Person);
  xEditKVGJ07->setText(kvgjItemAmountText(h.Supply));
  xEditKVGJ10->setText(kvgjItemAmountText(h.Vat));
  xEditKVGJ11->setText(kvgjItemAmountText(h.Total));
  {
    // Blocked so that setting the mode does not trigger a calculation halfway through loading; the
    // totals are calculated once at the end. A stored mode that is not in the list gives index -1
    // and an empty text, which counts as no VAT.
    const QSignalBlocker block(ComboBoxKVGJ12);
    ComboBoxKVGJ12->setCurrentIndex(ComboBoxKVGJ12->findText(h.VatMode));
  }
  MemoKVGJ88->setPlainText(h.Remarks);
  // The lines are stored under the quote number, so the number of an existing quote cannot be
  // edited. The field also drops out of the Tab sequence.
  if (m_mode == QuoteMode::Change) {
    xEditKVGJ01->setReadOnly(true);
    xEditKVGJ01->setColor(QColor(192, 192, 192));
    xEditKVGJ01->setFocusPolicy(Qt::NoFocus);
  }
  for (int r = 0; r < kQuoteLines; ++r) showRow(r);
  // The totals shown are the sums the save stores.
  RecalcQuoteTotals();
}

// Restores the two input choices that lastClose() stored, "N" when there are none yet.
void TFormKVGJItem::firstShow() {
  CheckBox_Name->setChecked(xYes(xReadString(kKvgjItemSection, QStringLiteral("Name"), QStringLiteral("N"))));
  CheckBox_Spec->setChecked(xYes(xReadString(kKvgjItemSection, QStringLiteral("Spec"), QStringLiteral("N"))));
  // Called explicitly because `toggled` is not emitted when a box keeps its state, as happens when
  // the stored value is "N".
  applyInputModes();
  xEditKVGJ02->setFocus();
}

void TFormKVGJItem::lastClose() {
  xWriteString(kKvgjItemSection, QStringLiteral("Name"), xYN(CheckBox_Name->isChecked()));
  xWriteString(kKvgjItemSection, QStringLiteral("Spec"), xYN(CheckBox_Spec->isChecked()));
}

void TFormKVGJItem::applyInputModes() {
  const auto name = CheckBox_Name->isChecked() ? TxEdit::ImeMode::Hangul : TxEdit::ImeMode::Alpha;
  const auto spec = CheckBox_Spec->isChecked() ? TxEdit::ImeMode::Hangul : TxEdit::ImeMode::Alpha;
  for (const Row& row : Rows) {
    row.Name->setImeMode(name);
    row.Spec->setImeMode(spec);
  }
}

// Copies the slot to the edits. Price and quantity go in as plain digits and the field's own mask
// formats them, while the amount has no mask and is formatted here.
void TFormKVGJItem::showRow(int r) {
  const TGJSRec& s = m_slots[size_t(r)];
  const Row& row = Rows[r];
  row.Name->setText(s.Name);
  row.Spec->setText(s.Spec);
  row.Dans->setText(QString::number(s.Price));
  row.Suea->setText(QString::number(s.Quantity));
  row.Cost->setText(kvgjItemAmountText(s.Amount));
}

// The reverse of showRow(): texts are trimmed, an empty price or quantity becomes 0, and the
// amount is calculated anew. Two eight-digit factors give at most about 10^16, which fits in 64
// bits.
void TFormKVGJItem::takeRow(int r) {
  TGJSRec& s = m_slots[size_t(r)];
  const Row& row = Rows[r];
  s.Name = xTrim(row.Name->text());
  s.Spec = xTrim(row.Spec->text());
  s.Price = xQuoteAmount(row.Dans->text());
  s.Quantity = xQuoteAmount(row.Suea->text());
  s.Amount = s.Price * s.Quantity;
}

// Slots of 6,500 and 3,000 with VAT on top show 9,500, 950 and 10,450. The leading :: is needed
// because this method hides the free function of the same name.
void TFormKVGJItem::RecalcQuoteTotals() {
  const TQuoteTotals t = ::RecalcQuoteTotals(m_slots, ComboBoxKVGJ12->currentText());
  xEditKVGJ07->setText(kvgjItemAmountText(t.Supply));
  xEditKVGJ10->setText(kvgjItemAmountText(t.Vat));
  xEditKVGJ11->setText(kvgjItemAmountText(t.Total));
}

// Cancelling the product table returns false and leaves the row untouched. A pick replaces the
// whole row, including a quantity already typed, and puts the product code into the specification.
// The caller moves the focus only on true.
bool TFormKVGJItem::PickInto(int r, const QString& filter) {
  TDQItemPick pick;
  if (!PickProduct(filter, pick, this)) return false;
  TGJSRec& s = m_slots[size_t(r)];
  s.Name = xTrim(pick.Name);
  s.Spec = xTrim(pick.Code);
  s.Price = pick.Price;
  s.Quantity = pick.Quantity;
  s.Amount = qint64(pick.Price) * pick.Quantity;
  showRow(r);
  RecalcQuoteTotals();
  return true;
}

// Columns count 0 label, 1 name, 2 specification, 3 price, 4 quantity; eventFilter() relies on
// these numbers. For any other object the result is -1 and *column is not written.
int TFormKVGJItem::rowOf(QObject* o, int* column) const {
  for (int r = 0; r < Rows.size(); ++r) {
    const Row& row = Rows[r];
    const QObject* cols[] = {row.Label, row.Name, row.Spec, row.Dans, row.Suea};
    for (int c = 0; c < 5; ++c)
      if (cols[c] == o) {
        *column = c;
        return r;
      }
  }
  return -1;
}

// Returning true keeps the event from the widget. The FocusOut branch therefore only takes in the
// value and then falls through to the base class, so that the edit still does its own work on
// losing the focus.
bool TFormKVGJItem::eventFilter(QObject* watched, QEvent* e) {
  if (watched == LabelKVGJ02 && e->type() == QEvent::MouseButtonRelease) {
    QString date = xEditKVGJ02->text();
    if (xCalendarSelect(date)) xEditKVGJ02->setText(date);
    return true;
  }
  if (watched == ComboBoxKVGJ12 && e->type() == QEvent::KeyPress) {
    // Enter moves on from the VAT box as Tab would.
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      focusNextChild();
      return true;
    }
  }
  int column = -1;
  const int r = rowOf(watched, &column);
  if (r < 0) return TxOrderDialog::eventFilter(watched, e);
  const Row& row = Rows[r];
  if (column == 0 && e->type() == QEvent::MouseButtonRelease) {
    // A click on the row number opens the product table unfiltered. The name is filled by the
    // pick, so the focus goes on to the specification.
    if (PickInto(r, QString())) row.Spec->setFocus();
    return true;
  }
  if ((column == 3 || column == 4) && e->type() == QEvent::KeyPress) {
    // Price and quantity hold at most the eight digits of "99,999,999".
    auto* edit = static_cast<TxEdit*>(watched);
    const QString typed = static_cast<QKeyEvent*>(e)->text();
    // Keys that give no digit, such as Backspace and the arrows, pass through.
    if (typed.size() == 1 && typed[0].isDigit()) {
      auto digitsOf = [](const QString& s) {
        return int(std::count_if(s.begin(), s.end(), [](QChar c) { return c.isDigit(); }));
      };
      // Selected digits are about to be replaced and do not count. With "12,345,678" fully
      // selected 8 - 8 = 0 and the key is accepted; with nothing selected it is swallowed.
      if (digitsOf(edit->text()) - digitsOf(edit->selectedText()) >= 8) return true;
    }
  }
  if (column == 1 && e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // With a product taken the focus moves on; without one it stays.
      if (PickInto(r, xTrim(row.Name->text()))) focusNextChild();
      // Enter is consumed even when no product was taken, so it goes no further than this row.
      return true;
    }
  }
  if (e->type() == QEvent::FocusOut) {
    TGJSRec& s = m_slots[size_t(r)];
    switch (column) {
      case 1:
        // The name decides whether a row is saved at all, so the whole row is taken in and written
        // back, which also shows the trimmed text.
        takeRow(r);
        showRow(r);
        RecalcQuoteTotals();
        break;
      // The specification has no influence on the amounts, so nothing is recalculated.
      case 2:
        s.Spec = xTrim(row.Spec->text());
        break;
      case 3:
      // Only the field being left is read; the other factor comes from the slot, which was updated
      // when that field was left or the row was loaded.
      case 4:
        if (column == 3)
          s.Price = xQuoteAmount(row.Dans->text());
        else
          s.Quantity = xQuoteAmount(row.Suea->text());
        s.Amount = s.Price * s.Quantity;
        row.Cost->setText(kvgjItemAmountText(s.Amount));
        RecalcQuoteTotals();
        break;
      default:
        break;
    }
  }
  return TxOrderDialog::eventFilter(watched, e);
}

// Ends with the dialog accepted, rejected, or open again for further editing. Each way back to
// editing has to enable the Save button again.
void TFormKVGJItem::SaveQuote() {
  // What the rows show is what is saved, also the edit still being typed in.
  for (int r = 0; r < kQuoteLines; ++r) takeRow(r);
  TQuoteHeader h;
  h.Number = xEditKVGJ01->text();
  h.Date = xEditKVGJ02->text();
  h.Customer = xEditKVGJ04->text();
  h.Person = xEditKVGJ05->text();
  h.VatMode = ComboBoxKVGJ12->currentText();
  // These can lag behind a row that was only just taken in. That does no harm to the stored quote,
  // as the store writes the sums of the lines.
  h.Supply = xQuoteAmount(xEditKVGJ07->text());
  h.Vat = xQuoteAmount(xEditKVGJ10->text());
  h.Total = xQuoteAmount(xEditKVGJ11->text());
  // The memo separates lines with a bare LF, while the record holds CR LF.
  h.Remarks = MemoKVGJ88->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  // Questions may come up during the save; the disabled button keeps a second click from starting
  // another one meanwhile.
  BitBtnSave->setEnabled(false);
  QuoteStore::SaveResult result = QuoteStore::SaveResult::Saved;
  // Discards the typed contents and shows the stored quote. The save may have moved the table, so
  // it first returns to the record that was loaded. An engine error is reported here and does not
  // break off the save dialogue that called this.
  auto reload = [this] {
    try {
      m_quotes.table().goTo(m_loaded.recNo());
      m_slots = TQuoteSlots();
      loadQuote();
    } catch (const std::exception& error) {
      xEngineErrorMessage(error);
    }
  };
  // From here on the contents are treated as a new quote, so the next attempt adds a record and
  // does not change the loaded one.
  auto asNew = [this] { m_mode = QuoteMode::New; };
  const bool answered = xSaveLoadedRecord(
      m_loaded,
      [&](bool newNumberAgreed) {
        // m_mode and h are passed by reference: after a save the mode is Change and h.Number holds
        // the number really used. The callback can run more than once, the second time with
        // consent to a new number, and `result` keeps the outcome of the last run.
        result = m_store.SaveQuote(m_mode, h, m_slots, newNumberAgreed);
        if (result == QuoteStore::SaveResult::Elsewhere) return xSaveAnswer{};
        return xSaveAnswer{m_store.message(), result == QuoteStore::SaveResult::AskNewNumber};
      },
      reload, asNew);
  if (result == QuoteStore::SaveResult::Elsewhere) {
    // The typed contents stay (unless loaded again); nothing was written.
    BitBtnSave->setEnabled(true);
    return;
  }
  // The store may have padded the typed number or replaced it with a fresh one, so the field is
  // brought in line before the result is looked at.
  xEditKVGJ01->setText(h.Number);
  if (!answered) {
    // What was written stays; the quote now exists, so the next save
    // writes it again under the same number.
    if (m_mode == QuoteMode::Change) {
      xEditKVGJ01->setReadOnly(true);
      xEditKVGJ01->setColor(QColor(192, 192, 192));
    }
    BitBtnSave->setEnabled(true);
    return;
  }
  switch (result) {
    case QuoteStore::SaveResult::Saved:
      accept();
      return;
    // Declining the new number closes the dialog, and what was typed is dropped.
    case QuoteStore::SaveResult::AskNewNumber:  // the question declined
      reject();
      return;
    // Text that cannot be stored leaves the dialog open so that it can be corrected. Elsewhere has
    // already returned above and is listed only to complete the switch.
    case QuoteStore::SaveResult::Refused:
    case QuoteStore::SaveResult::Elsewhere:
      BitBtnSave->setEnabled(true);
      return;
  }
}

#include "moc_uKVGJItem.cpp"
