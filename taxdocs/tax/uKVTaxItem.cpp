/*
 * Builds and runs the entry window of one tax document: header fields, a grid of 20 line rows, and
 * the save. A document comes from the tables or a fresh number into m_doc, and from there into the
 * widgets. A grid edit goes straight into m_doc, which computes the amounts again and has the row
 * and totals redrawn. Header texts stay in their fields until readHeader collects them for the
 * save. The tables, mode, settings and partner callback must be set before the window is shown,
 * because showEvent loads from them.
 */
#include "tax/uKVTaxItem.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include "calendar/uKVCalendar.h"
#include "customers/GuestHandOffs.h"
#include "settings/xSettings.h"
#include "tax/uKVTaxSeek.h"
#include "text/xMaskWide.h"
#include "text/xText.h"
#include "text/xYesNo.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"
#include "widgets/xSaveAsking.h"
#include "widgets/xRowsApart.h"

namespace {

// The key under which done() stores the window position and showEvent reads it back, so both must
// use the same text.
const QString kKvTaxItemPosition = QStringLiteral("KVTaxITem");
// The header amounts: one group wider than "9,999,999,999", so that twenty
// lines at the line limit show every digit.
const QString kHeaderAmount = QStringLiteral("99,999,999,999");

struct ColumnDef {
  const char* title;
  const char* mask;  // display mask of a number column; "" for text
  int bytes;         // typed length of a text column
};
// Indexed by the grid's column numbers, so the order here must follow the Column enum and no entry
// may be left out: the constructor reads the first character of each mask, and a missing entry
// would hold a null pointer there.
const ColumnDef kColumns[TFormKVTaxItem::ColCount] = {
    {"거래일자", "", 10},
    {"품      목", "", 20},
    {"규   격", "", 12},
    {"단 위", "", 12},
    {"단   가", "999,999,999", 0},
    {"수  량", "9,999,999", 0},
    {"공급가액", "9,999,999,999", 0},
    {"포함", "", 0},
    {"부가세액", "999,999,999", 0},
};

// The editor of a grid cell: the form's edit field, so text CP949 cannot
// hold is refused where it is typed, and dates take their mask.
class CellDelegate : public QStyledItemDelegate {
 public:
  // The settings are kept by pointer and read when an editor opens, not copied. They must outlive
  // the delegate, and a change to them takes effect at the next cell opened.
  CellDelegate(QObject* parent, const TSGSet* settings) : QStyledItemDelegate(parent), m_settings(settings) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
    auto* e = new TxEdit(parent);
    e->setKeyEnter(false);
    e->setKeyArrow(false);
    const int c = index.column();
    if (c == TFormKVTaxItem::ColDate)
      e->setTextFormat(QStringLiteral("9999.99.99"));
    else if (kColumns[c].bytes > 0)
      e->setMaxLength(kColumns[c].bytes);
    // The item and spec columns each have their own setting for the input language. A yes starts
    // the cell in Hangul, anything else in Alpha; the other columns are left as the field has
    // them.
    if (c == TFormKVTaxItem::ColName || c == TFormKVTaxItem::ColSpec) {
      const char* key = c == TFormKVTaxItem::ColName ? "SGS_HANName" : "SGS_HANSpec";
      e->setImeMode(xYes(m_settings->value(QString::fromLatin1(key))) ? TxEdit::ImeMode::Hangul
                                                                      : TxEdit::ImeMode::Alpha);
    }
    // Enter keeps the row going: the value is taken and the next cell opens.
    e->installEventFilter(const_cast<CellDelegate*>(this));
    return e;
  }
  // The commit comes before the close, so the typed text reaches the model, and through it
  // cellChanged, while the editor still exists. EditNextItem then has the grid open the next cell.
  // Returning true ends the key here, so it does not go on to the field or the base delegate.
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* e = qobject_cast<TxEdit*>(watched);
    if (e && event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        emit const_cast<CellDelegate*>(this)->commitData(e);
        emit const_cast<CellDelegate*>(this)->closeEditor(e, QAbstractItemDelegate::EditNextItem);
        return true;
      }
    }
    return QStyledItemDelegate::eventFilter(watched, event);
  }
  // A number cell opens without its grouping, "1,234,567" as "1234567". The date is then set a
  // second time from the untrimmed text: an empty date is made of blanks and dots, and trimming
  // would shift it against its mask.
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    static_cast<TxEdit*>(editor)->setText(index.data(Qt::EditRole).toString().trimmed().remove(QLatin1Char(',')));
    if (index.column() == TFormKVTaxItem::ColDate) static_cast<TxEdit*>(editor)->setText(index.data().toString());
  }
  // Writing to the model raises itemChanged, and that is how a typed value gets to cellChanged and
  // into m_doc.
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    model->setData(index, static_cast<TxEdit*>(editor)->text());
  }

 private:
  const TSGSet* m_settings;
};

}  // namespace

TFormKVTaxItem::TFormKVTaxItem(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormKVTaxItem"));
  setWindowTitle(QStringLiteral(" 거래내역"));
  setFont(xFormFont(12));
  auto* top = new QVBoxLayout(this);
  auto* g = new QGridLayout;
  // Makes one header field and registers it in m_edits under its table field name; "KVTAX05" gives
  // the object name "xEditKVTax05". With a format given, the byte length is ignored. A field with
  // a caption also gets its label and its entry in m_titles; with an empty caption the caller adds
  // both itself.
  auto add = [&](const char* field, int row, int col, const QString& caption, int bytes, const QString& format = {},
                 bool korean = false) {
    auto* e = new TxEdit(this);
    e->setObjectName(QStringLiteral("xEditKVTax") + QString::fromLatin1(field).mid(5));
    if (format.isEmpty())
      e->setMaxLength(bytes);
    else
      e->setTextFormat(format);
    if (korean) e->setImeMode(TxEdit::ImeMode::Hangul);
    e->installEventFilter(this);
    m_edits.insert(QString::fromLatin1(field), e);
    if (!caption.isEmpty()) m_titles.emplace_back(QString::fromLatin1(field), caption.trimmed());
    if (!caption.isEmpty()) g->addWidget(new QLabel(caption, this), row, col);
    g->addWidget(e, row, col + 1);
    return e;
  };
  const QString regMask = QStringLiteral("999-99-99999");
  add("KVTAX01", 0, 0, QStringLiteral(" 문서번호"), 10);
  // A label that works as a link: the event filter opens the calendar when the mouse is released
  // on it.
  LabelIssueDate = new QLabel(QStringLiteral("*발행일자"), this);
  LabelIssueDate->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline"));
  LabelIssueDate->installEventFilter(this);
  g->addWidget(LabelIssueDate, 0, 2);
  add("KVTAX02", 0, 2, QString(), 0, QStringLiteral("9999.99.99"));
  StaticTextKVTax03 = new QLabel(QStringLiteral("업체번호"), this);
  g->addWidget(StaticTextKVTax03, 0, 4);
  add("KVTAX03", 0, 4, QString(), 10);
  add("KVTAX04", 1, 0, QStringLiteral("사업자번호"), 12, regMask);
  add("KVTAX34", 1, 2, QStringLiteral("종사업장번호"), 12, regMask);
  LabelBizNoError = new QLabel(QStringLiteral("사업자등록번호에 오류가 있습니다"), this);
  LabelSubNoError = new QLabel(QStringLiteral("사업자등록번호에 오류가 있습니다"), this);
  for (QLabel* l : {LabelBizNoError, LabelSubNoError}) {
    l->setStyleSheet(QStringLiteral("color: red"));
    l->hide();
  }
  g->addWidget(LabelBizNoError, 1, 4, 1, 2);
  g->addWidget(LabelSubNoError, 2, 4, 1, 2);
  add("KVTAX05", 2, 0, QStringLiteral("업체상호"), 26, {}, true);
  add("KVTAX06", 2, 2, QStringLiteral("대표자명"), 16, {}, true);
  add("KVTAX07", 3, 0, QStringLiteral("사업장주소1"), 32, {}, true);
  add("KVTAX08", 3, 2, QStringLiteral("주소2"), 32, {}, true);
  add("KVTAX09", 4, 0, QStringLiteral("업태"), 32, {}, true);
  add("KVTAX10", 4, 2, QStringLiteral("종목"), 32, {}, true);
  add("KVTAX24", 5, 0, QStringLiteral("담당자명"), 30);
  add("KVTAX25", 5, 2, QStringLiteral("휴대폰"), 20);
  add("KVTAX26", 5, 4, QStringLiteral("이메일"), 40);
  add("KVTAX19", 6, 0, QStringLiteral("기타1"), 42, {}, true);
  add("KVTAX20", 6, 2, QStringLiteral("기타2"), 42, {}, true);
  add("KVTAX13", 7, 0, QStringLiteral("공급가"), 0, kHeaderAmount);
  add("KVTAX14", 7, 2, QStringLiteral("부가세"), 0, kHeaderAmount);
  add("KVTAX15", 7, 4, QStringLiteral("합계"), 0, kHeaderAmount);
  add("KVTAX16", 8, 0, QStringLiteral("이전미수"), 0, kHeaderAmount);
  add("KVTAX17", 8, 2, QStringLiteral("입금금액"), 0, kHeaderAmount);
  add("KVTAX18", 8, 4, QStringLiteral("결제잔액"), 0, kHeaderAmount);
  // These fields were added without a caption or have no edit field at all, so their titles are
  // entered by hand. loadDocument hands m_titles to the loaded record as the fields to compare, so
  // a field left out here would not count as changed.
  m_titles.emplace_back(QStringLiteral("KVTAX02"), QStringLiteral("발행일자"));
  m_titles.emplace_back(QStringLiteral("KVTAX03"), QStringLiteral("업체번호"));
  m_titles.emplace_back(QStringLiteral("KVTAX22"), QStringLiteral("사업자정보 구분"));
  // The field name is made from the last two characters of the object name, "ComboBoxKVTax21"
  // giving "KVTAX21". A new combo's name must therefore end in its two-digit field number.
  auto combo = [&](int row, int col, const QString& caption, const QStringList& items, const char* name) {
    m_titles.emplace_back(QStringLiteral("KVTAX") + QString::fromLatin1(name).right(2), caption);
    g->addWidget(new QLabel(caption, this), row, col);
    auto* c = new QComboBox(this);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    g->addWidget(c, row, col + 1);
    return c;
  };
  ComboBoxKVTax21 = combo(
      9, 0, QStringLiteral("발행구분"),
      {QString::fromUtf8(TaxIssue::Receipt), QString::fromUtf8(TaxIssue::Claim), QString::fromUtf8(TaxIssue::Excluded)},
      "ComboBoxKVTax21");
  ComboBoxKVTax23 =
      combo(9, 2, QStringLiteral("결제구분"),
            {QString(), QStringLiteral("현금"), QStringLiteral("수표"), QStringLiteral("어음"), QStringLiteral("외상")},
            "ComboBoxKVTax23");
  ComboBoxKVTax29 = combo(9, 4, QStringLiteral("전자발행상태"), xTaxEntryStates(), "ComboBoxKVTax29");
  top->addLayout(g);

  auto* gets = new QHBoxLayout;
  SpeedButtonGet2Tax =
      xDialogButton(this, QStringLiteral("세금계산서 발행내역"),
                    QStringLiteral("이전에 발행한 세금계산서 자료에서 사업자정보를 가져옵니다."), "SpeedButtonGet2Tax");
  SpeedButtonGet2Pri =
      xDialogButton(this, QStringLiteral("사업자 정보"), QStringLiteral("고객관리에 기록한 사업자정보를 가져옵니다."),
                    "SpeedButtonGet2Pri");
  gets->addWidget(SpeedButtonGet2Tax);
  gets->addWidget(SpeedButtonGet2Pri);
  gets->addStretch(1);
  top->addLayout(gets);

  GridLines = new QTableWidget(kTaxLines, ColCount, this);
  GridLines->setObjectName(QStringLiteral("GridLines"));
  QStringList titles;
  for (const ColumnDef& c : kColumns) titles << QString::fromUtf8(c.title);
  GridLines->setHorizontalHeaderLabels(titles);
  GridLines->setItemDelegate(new CellDelegate(GridLines, &Settings));
  xRowsApart(GridLines, 20);
  GridLines->setSelectionMode(QAbstractItemView::SingleSelection);
  for (int r = 0; r < kTaxLines; ++r)
    for (int c = 0; c < ColCount; ++c) {
      auto* item = new QTableWidgetItem;
      // The line amount is computed from quantity and price, so it cannot be typed.
      if (c == ColAmount) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
      // This cell is a check box without text: it can be ticked but opens no editor. A tick
      // arrives in cellChanged as an item change like any other.
      if (c == ColInclusive) {
        item->setFlags((item->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
        item->setCheckState(Qt::Unchecked);
        item->setToolTip(QStringLiteral("단가와 공급가액에 부가세가 이미 포함되어있는 경우에 선택합니다."));
      }
      if (kColumns[c].mask[0]) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      GridLines->setItem(r, c, item);
    }
  const int widths[ColCount] = {84, 150, 96, 56, 90, 72, 104, 36, 90};
  for (int c = 0; c < ColCount; ++c) GridLines->setColumnWidth(c, widths[c]);
  top->addWidget(GridLines, 1);
  // Connected after the cells have been created, so filling the grid with empty items does not run
  // cellChanged.
  connect(GridLines, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* i) { cellChanged(i); });
  // Entering an empty line date takes the issue date.
  connect(GridLines, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
    if (row < 0 || column != ColDate || !xIsBlank(m_doc.row(row + 1).Date)) return;
    // The issue date typed in the header is not in m_doc until the save, so it is fetched here
    // first; otherwise EnterDate would copy an older date into the row.
    m_doc.Header.Date = m_edits.value(QStringLiteral("KVTAX02"))->text();
    m_doc.EnterDate(row + 1);
    showRow(row + 1);
  });

  auto* bottom = new QHBoxLayout;
  auto* note = new QLabel(QStringLiteral("품목을 공백으로 저장하면 목록에서 자동으로 삭제됩니다."), this);
  note->setStyleSheet(QStringLiteral("color: maroon"));
  bottom->addWidget(note);
  bottom->addStretch(1);
  BitBtnSaveOk = xDialogButton(this, QStringLiteral("자료저장[F12]"), QString(), "BitBtnSaveOk");
  BitBtnCancel = xDialogButton(this, QStringLiteral("저장취소[Esc]"), QString(), "BitBtnCancel");
  bottom->addWidget(BitBtnSaveOk);
  bottom->addWidget(BitBtnCancel);
  top->addLayout(bottom);

  connect(BitBtnSaveOk, &QPushButton::clicked, this, [this] { SaveOk(); });
  connect(BitBtnCancel, &QPushButton::clicked, this, [this] {
    BitBtnSaveOk->setEnabled(false);
    reject();
  });
  connect(SpeedButtonGet2Tax, &QPushButton::clicked, this, [this] { GetFromDocument(); });
  connect(SpeedButtonGet2Pri, &QPushButton::clicked, this, [this] { GetFromPartner(); });
  resize(900, 740);
}

// The label text is also the window's record of the partner kind: readHeader compares it with the
// first of these two texts. Change the wording in both places together.
void TFormKVTaxItem::setPartnerLabel(bool registered) {
  StaticTextKVTax03->setText(registered ? QStringLiteral("관리번호") : QStringLiteral("업체번호"));
}

// Fills the window when the program shows it. Spontaneous events, such as restoring a minimized
// window, return at once, since loading again would throw away what was typed.
void TFormKVTaxItem::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (e->spontaneous()) return;
  xApplyFormColor(this);
  LabelBizNoError->hide();
  LabelSubNoError->hide();
  m_doc = TaxDocument(Settings);
  TxEdit* number = m_edits.value(QStringLiteral("KVTAX01"));
  try {
    if (Mode == TaxDocumentWriter::Mode::Change && HeadTable && LineTable) {
      loadDocument();
    } else if (HeadTable && LineTable) {
      // This writer is used just to propose a number, so it needs no loaded record. An empty
      // proposal means the next number does not fit the field; the window then opens with a blank
      // number for the user to fill in.
      TaxDocumentWriter w(*HeadTable, *LineTable);
      const QString next = w.NewDocumentNumber();
      m_doc.ResetNew(next);
      if (next.isEmpty()) xMessage(kTaxNumberTooLong());
    }
  } catch (const std::exception& error) {
    // After an engine error the window still opens, showing whatever m_doc holds at that point.
    xEngineErrorMessage(error);
  }
  showDocument();
  // With this setting on yes, the number of an existing document is locked: read-only, grey and
  // skipped by the focus. A new document's number stays open to typing.
  if (Mode == TaxDocumentWriter::Mode::Change && xYes(Settings.value(QStringLiteral("SGS_ChangeNo")))) {
    number->setReadOnly(true);
    number->setFocusPolicy(Qt::NoFocus);
    number->setColor(QColor(235, 235, 235));
  }
  SpeedButtonGet2Pri->setEnabled(bool(SeekPartner));
  {
    // The starting cell is the item, not the date: entering an empty date cell would give row 1
    // the issue date before the user has touched it.
    const QSignalBlocker quiet(GridLines);
    GridLines->setCurrentCell(0, ColName);
  }
  xReadPosition(this, kKvTaxItemPosition, 120, 30);
  if (number->isReadOnly())
    m_edits.value(QStringLiteral("KVTAX02"))->setFocus();
  else {
    number->setFocus();
    number->selectAll();
  }
}

// The head table must already stand on the document's row, because the record number, the number
// and the texts are read from there. It also runs again from SaveOk's reload, so it renews
// m_recNo, m_loaded and m_oldNumber together; Save needs the three to describe the same row.
void TFormKVTaxItem::loadDocument() {
  m_recNo = HeadTable->table().recNo();
  // The lines are the document's as much as its header: another PC's change
  // to them is asked about by the item's name. A list mark or a counter in
  // the header is no change of what the window shows.
  m_loaded.setLines({LineTable,
                     [this] { return xTaxLinesOf(*LineTable, HeadTable->fieldText(QStringLiteral("KVTAX01"))); },
                     QStringLiteral("KVTAXB04"),
                     QStringLiteral("품목"),
                     {}});
  m_loaded.load(*HeadTable, QStringLiteral("세금계산서 ") + xTrim(HeadTable->fieldText(QStringLiteral("KVTAX01"))),
                m_titles, xLoadedRecord::Compare::Titled);
  m_oldNumber = xLoadTaxDocument(*HeadTable, *LineTable, m_doc);
}

// Copies m_doc into the widgets. A field name here must be one the constructor added, because
// m_edits answers an unknown name with a null pointer. Amounts are set as plain digits and the
// field's mask groups them.
void TFormKVTaxItem::showDocument() {
  const TTaxHeader& h = m_doc.Header;
  const std::pair<const char*, QString> texts[] = {
      {"KVTAX01", h.Number},   {"KVTAX02", h.Date},    {"KVTAX03", h.PartnerNo},      {"KVTAX04", h.BizNo},
      {"KVTAX34", h.SubBizNo}, {"KVTAX05", h.Company}, {"KVTAX06", h.Representative}, {"KVTAX07", h.Address1},
      {"KVTAX08", h.Address2}, {"KVTAX09", h.BizType}, {"KVTAX10", h.BizItem},        {"KVTAX19", h.Remark1},
      {"KVTAX20", h.Remark2},  {"KVTAX24", h.Contact}, {"KVTAX25", h.Mobile},         {"KVTAX26", h.Email},
  };
  for (const auto& [f, v] : texts) m_edits.value(QString::fromLatin1(f))->setText(v);
  ComboBoxKVTax21->setCurrentText(h.Issue);
  ComboBoxKVTax23->setCurrentText(h.Payment);
  ComboBoxKVTax29->setCurrentText(h.EState);
  setPartnerLabel(h.Registered);
  m_edits.value(QStringLiteral("KVTAX16"))->setText(QString::number(h.Previous));
  m_edits.value(QStringLiteral("KVTAX17"))->setText(QString::number(h.Paid));
  m_edits.value(QStringLiteral("KVTAX18"))->setText(QString::number(h.Balance));
  for (int r = 1; r <= kTaxLines; ++r) showRow(r);
  showTotals();
}

// Redraws row n (1 to 20) from m_doc. Each setText raises itemChanged, so m_filling makes
// cellChanged return at once; without it the two would call each other. The earlier value is put
// back at the end, so a call made during another fill does not end that fill early.
void TFormKVTaxItem::showRow(int n) {
  const bool was = m_filling;
  m_filling = true;
  const TTaxLineRow& r = m_doc.row(n);
  auto set = [&](Column c, const QString& v) { GridLines->item(n - 1, c)->setText(v); };
  // A row without item, price and amount shows its price cell empty, while its quantity still
  // shows the starting 1.
  const bool empty = r.blank() && r.Price == 0 && r.Amount == 0;
  set(ColDate, r.Date);
  set(ColName, r.Name);
  set(ColSpec, r.Spec);
  set(ColUnit, r.Unit);
  set(ColPrice,
      empty ? QString() : xFormatIntMaskWide(r.Price, QString::fromLatin1(kColumns[ColPrice].mask)).trimmed());
  set(ColQuantity, xFormatIntMaskWide(r.Quantity, QString::fromLatin1(kColumns[ColQuantity].mask)).trimmed());
  set(ColAmount, xFormatIntMaskWide(r.Amount, QString::fromLatin1(kColumns[ColAmount].mask)).trimmed());
  set(ColVat, xFormatIntMaskWide(r.Vat, QString::fromLatin1(kColumns[ColVat].mask)).trimmed());
  GridLines->item(n - 1, ColInclusive)->setCheckState(r.Inclusive ? Qt::Checked : Qt::Unchecked);
  m_filling = was;
}

// Previous and paid amounts are left out because the rows do not affect them; what the user typed
// there stays.
void TFormKVTaxItem::showTotals() {
  const TTaxHeader& h = m_doc.Header;
  m_edits.value(QStringLiteral("KVTAX13"))->setText(QString::number(h.Supply));
  m_edits.value(QStringLiteral("KVTAX14"))->setText(QString::number(h.Vat));
  m_edits.value(QStringLiteral("KVTAX15"))->setText(QString::number(h.Total));
  m_edits.value(QStringLiteral("KVTAX18"))->setText(QString::number(h.Balance));
}

// Takes one changed cell into m_doc, then computes and redraws. Grid rows count from 0 and
// document rows from 1. The redraw replaces the typed text with the value m_doc kept, and a limit
// message comes last, when the screen already shows the result.
void TFormKVTaxItem::cellChanged(QTableWidgetItem* item) {
  if (m_filling) return;
  const int n = item->row() + 1;
  TTaxLineRow& r = m_doc.row(n);
  QString message;
  switch (item->column()) {
    case ColDate:
      r.Date = item->text();
      break;
    case ColName:
      r.Name = item->text();
      // LeaveName may copy the issue date into the row's empty date, so the date in the header
      // field has to be in m_doc first.
      m_doc.Header.Date = m_edits.value(QStringLiteral("KVTAX02"))->text();
      m_doc.LeaveName(n);
      break;
    case ColSpec:
      r.Spec = item->text();
      break;
    case ColUnit:
      r.Unit = item->text();
      break;
    case ColPrice:
      // For example, price 2,000,000 with quantity 2,000 makes 4,000,000,000, above the line limit
      // of 2,140,000,000: the amount becomes 1 and the message comes back to be shown below.
      message = m_doc.LeavePrice(n, item->text());
      break;
    case ColQuantity:
      message = m_doc.LeaveQuantity(n, item->text());
      break;
    case ColInclusive:
      m_doc.SetInclusive(n, item->checkState() == Qt::Checked);
      break;
    case ColVat:
      // A VAT typed by hand is stored as it is, without ComputeLineVat. It stays until the row's
      // price, quantity or inclusive tick changes and the VAT is computed again.
      r.Vat = xTaxAmountOf(item->text());
      break;
    default:
      break;
  }
  // The totals shown are those the save stores, after every change of a
  // row: an item cleared or typed counts at once.
  m_doc.ComputeTotals();
  m_doc.ComputeBalance();
  showRow(n);
  showTotals();
  if (!message.isEmpty()) xMessage(message);
}

// Sets a cell from code with the same effect as typing, since setText raises itemChanged. The row
// counts from 1. A text given for the amount column does not last: cellChanged ignores it and the
// redraw puts the computed amount back.
void TFormKVTaxItem::setCellText(int row, Column column, const QString& text) {
  if (column == ColDate && (xIsBlank(m_doc.row(row).Date))) m_doc.EnterDate(row);
  GridLines->item(row - 1, column)->setText(text);
}

// A change of the tick runs cellChanged, which computes the VAT. Setting the state the box already
// has raises no signal, so nothing is computed.
void TFormKVTaxItem::setInclusive(int row, bool on) {
  GridLines->item(row - 1, ColInclusive)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// Collects the header for the save. Supply, VAT and total are not read from their fields; m_doc
// already holds them.
void TFormKVTaxItem::readHeader() {
  TTaxHeader& h = m_doc.Header;
  auto t = [&](const char* f) { return m_edits.value(QString::fromLatin1(f))->text(); };
  h.Number = xTrim(t("KVTAX01"));
  h.Date = t("KVTAX02");
  h.PartnerNo = t("KVTAX03");
  h.BizNo = t("KVTAX04");
  h.SubBizNo = t("KVTAX34");
  h.Company = t("KVTAX05");
  h.Representative = t("KVTAX06");
  h.Address1 = t("KVTAX07");
  h.Address2 = t("KVTAX08");
  h.BizType = t("KVTAX09");
  h.BizItem = t("KVTAX10");
  h.Remark1 = t("KVTAX19");
  h.Remark2 = t("KVTAX20");
  h.Contact = t("KVTAX24");
  h.Mobile = t("KVTAX25");
  h.Email = t("KVTAX26");
  h.Issue = ComboBoxKVTax21->currentText();
  h.Payment = ComboBoxKVTax23->currentText();
  h.EState = ComboBoxKVTax29->currentText();
  // Taken from the label because the two fetch buttons change the label and not m_doc.
  h.Registered = StaticTextKVTax03->text() == QStringLiteral("관리번호");
  h.Previous = xTaxAmountOf(t("KVTAX16"));
  h.Paid = xTaxAmountOf(t("KVTAX17"));
  h.Balance = xTaxAmountOf(t("KVTAX18"));
}

// Returns true only when the document was saved and the window closed. On any other result the
// window stays open and the function returns false.
bool TFormKVTaxItem::SaveOk() {
  if (!HeadTable || !LineTable) return false;
  readHeader();
  TxEdit* number = m_edits.value(QStringLiteral("KVTAX01"));
  TaxDocumentWriter w(*HeadTable, *LineTable, m_loaded);
  // Starts as Refused, so a save that ends without setting an outcome is not taken for a success.
  TaxDocumentWriter::Outcome outcome = TaxDocumentWriter::Outcome::Refused;
  // A lock held elsewhere: the engine's message; a document another PC
  // deleted or changed: the loaded record's answer. The window keeps its
  // content either way.
  auto reload = [this] {
    try {
      // loadDocument reads the current row, so the table must first go back to the loaded record.
      // If that fails, the engine's message is shown and the window is redrawn from m_doc.
      HeadTable->table().goTo(m_loaded.recNo());
      loadDocument();
    } catch (const std::exception& error) {
      xEngineErrorMessage(error);
    }
    showDocument();
  };
  // Makes the next attempt append a new document instead of changing the old row; the save lambda
  // reads Mode and m_recNo at each call, so it picks this up.
  auto asNew = [this] {
    Mode = TaxDocumentWriter::Mode::New;
    m_recNo = 0;
  };
  if (!xSaveLoadedRecord(
          m_loaded,
          [&](bool newNumberAgreed) {
            outcome = w.Save(m_doc, Mode, m_recNo, m_oldNumber, newNumberAgreed);
            // An empty answer, because the text for this case comes from the loaded record's
            // check. For the other outcomes the second value marks the message as a question, and
            // a yes calls the lambda again with newNumberAgreed.
            if (outcome == TaxDocumentWriter::Outcome::Elsewhere) return xSaveAnswer{};
            return xSaveAnswer{w.message(), outcome == TaxDocumentWriter::Outcome::AskNewNumber};
          },
          reload, asNew))
    return false;
  if (outcome != TaxDocumentWriter::Outcome::Saved) {
    // Shows the number the save worked with, for example trimmed. When the number itself was the
    // reason, the focus goes there with the text selected, ready to be replaced.
    number->setText(m_doc.Header.Number);
    if (outcome == TaxDocumentWriter::Outcome::BlankNumber || outcome == TaxDocumentWriter::Outcome::Duplicate ||
        outcome == TaxDocumentWriter::Outcome::NoNumber) {
      number->setFocus();
      number->selectAll();
    }
    return false;
  }
  // F12 clicks this button, and a disabled button ignores the click, so a second F12 cannot save
  // again.
  BitBtnSaveOk->setEnabled(false);
  done(QDialog::Accepted);
  return true;
}

// Copies the partner's details from an earlier document. The number, issue date, amounts and line
// rows of this one are not touched, and a cancelled search changes nothing.
void TFormKVTaxItem::GetFromDocument() {
  TFormKVTaxSeek seek(this);
  if (seek.exec() != QDialog::Accepted) return;
  const TTaxSeekResult& r = seek.seekResult();
  const std::pair<const char*, QString> texts[] = {
      {"KVTAX03", xTrim(r.PartnerNo)},
      {"KVTAX04", r.BizNo},
      {"KVTAX05", r.Company},
      {"KVTAX06", r.Representative},
      {"KVTAX07", r.Address1},
      {"KVTAX08", r.Address2},
      {"KVTAX09", r.BizType},
      {"KVTAX10", r.BizItem},
      {"KVTAX19", r.Remark1},
      {"KVTAX20", r.Remark2},
      {"KVTAX24", r.Contact},
      {"KVTAX25", r.Mobile},
      {"KVTAX26", r.Email},
      {"KVTAX34", r.SubBizNo},
  };
  for (const auto& [f, v] : texts) m_edits.value(QString::fromLatin1(f))->setText(v);
  setPartnerLabel(r.PartnerKind == QLatin1String(TaxPartnerKind::Registered));
  // Setting the texts from code causes no focus change, so the check that normally runs on leaving
  // a field is called here.
  CheckNumbers();
}

void TFormKVTaxItem::GetFromPartner() {
  if (!SeekPartner) return;
  TPartnerTexts p;
  if (!SeekPartner(p)) return;
  setPartnerLabel(true);
  // The numbers are positions in TPartnerTexts, which has the representative (3) before the
  // company (4), the reverse of the field order. Position 0, the partner number, is trimmed.
  const std::pair<const char*, int> map[] = {
      {"KVTAX03", 0}, {"KVTAX04", 1}, {"KVTAX34", 2}, {"KVTAX06", 3}, {"KVTAX05", 4},  {"KVTAX07", 5},
      {"KVTAX08", 6}, {"KVTAX09", 7}, {"KVTAX10", 8}, {"KVTAX24", 9}, {"KVTAX25", 10}, {"KVTAX26", 11},
  };
  for (const auto& [f, i] : map) m_edits.value(QString::fromLatin1(f))->setText(i == 0 ? xTrim(p[0]) : p[size_t(i)]);
  CheckNumbers();
}

void TFormKVTaxItem::OpenCalendar() {
  QString date;
  if (xCalendarSelect(date)) m_edits.value(QStringLiteral("KVTAX02"))->setText(date);
}

// The red labels are a warning only: SaveOk does not ask for them, so a document with a wrong
// number can still be saved.
void TFormKVTaxItem::CheckNumbers() {
  LabelBizNoError->setVisible(!xIsBizNo(m_edits.value(QStringLiteral("KVTAX04"))->text()));
  LabelSubNoError->setVisible(!xIsBizNo(m_edits.value(QStringLiteral("KVTAX34"))->text()));
}

// Saving and cancelling both close through here. m_closed lets the position be written at the
// first close and not again if done() is called once more.
void TFormKVTaxItem::done(int r) {
  if (!m_closed) {
    m_closed = true;
    xWritePosition(this, kKvTaxItemPosition, y(), x());
  }
  QDialog::done(r);
}

void TFormKVTaxItem::keyPressEvent(QKeyEvent* e) {
  // F12 saves, Enter never closes; Esc cancels as in every dialog.
  if (xConfirmDialogKey(e, [this] { BitBtnSaveOk->click(); })) return;
  QDialog::keyPressEvent(e);
}

// Watches the header fields and the issue date label. Keys handled here return true and go no
// further, while FocusOut is passed on after the work so the field still gets its own event.
bool TFormKVTaxItem::eventFilter(QObject* watched, QEvent* e) {
  if (watched == LabelIssueDate && e->type() == QEvent::MouseButtonRelease) {
    OpenCalendar();
    return true;
  }
  auto* edit = qobject_cast<TxEdit*>(watched);
  if (edit && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    // Enter on an empty issue date opens the calendar; on a filled one it is left to the field.
    if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && edit == m_edits.value(QStringLiteral("KVTAX02")) &&
        edit->text() == QLatin1String(xEmptyDate)) {
      OpenCalendar();
      return true;
    }
    // Passed straight to the dialog's own key handling, so saving and cancelling work from any
    // header field whatever the field does with these keys.
    if (k->key() == Qt::Key_F12 || k->key() == Qt::Key_Escape) {
      keyPressEvent(k);
      return true;
    }
  }
  if (edit && e->type() == QEvent::FocusOut) {
    if (edit == m_edits.value(QStringLiteral("KVTAX04")) || edit == m_edits.value(QStringLiteral("KVTAX34")))
      CheckNumbers();
    if (edit == m_edits.value(QStringLiteral("KVTAX01")) && !edit->isReadOnly()) edit->setText(xTrim(edit->text()));
    // Leaving total, previous or paid computes the balance again: 110,000 + 50,000 − 60,000 gives
    // 100,000. The balance field is read as well, because ComputeBalance leaves it alone while
    // previous is not above 0, and a balance typed by hand must then survive.
    if (edit == m_edits.value(QStringLiteral("KVTAX15")) || edit == m_edits.value(QStringLiteral("KVTAX16")) ||
        edit == m_edits.value(QStringLiteral("KVTAX17"))) {
      m_doc.Header.Total = xTaxAmountOf(m_edits.value(QStringLiteral("KVTAX15"))->text());
      m_doc.Header.Previous = xTaxAmountOf(m_edits.value(QStringLiteral("KVTAX16"))->text());
      m_doc.Header.Paid = xTaxAmountOf(m_edits.value(QStringLiteral("KVTAX17"))->text());
      m_doc.Header.Balance = xTaxAmountOf(m_edits.value(QStringLiteral("KVTAX18"))->text());
      m_doc.ComputeBalance();
      m_edits.value(QStringLiteral("KVTAX18"))->setText(QString::number(m_doc.Header.Balance));
    }
  }
  return QDialog::eventFilter(watched, e);
}

#include "moc_uKVTaxItem.cpp"
