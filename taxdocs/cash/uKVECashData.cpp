/*
 * Enters a new cash receipt or changes an existing one. The first show fills the fields, either
 * from the current record (loadRow) or with proposed values (proposeNew). SaveData gathers them
 * through input() and hands them to ECashEntry, with xSaveLoadedRecord around it for a receipt
 * that another PC touched meanwhile. m_mode, m_recno and m_loaded carry what is being saved from
 * the loading to the save, so they must change together. Two buttons copy the customer's data from
 * an earlier receipt or from the partner search.
 */
#include "cash/uKVECashData.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "cash/ECashRecord.h"
#include "cash/uKVECashSeek.h"
#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "text/xClock.h"
#include "text/xText.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"
#include "widgets/xSaveAsking.h"
#include "widgets/xTabOrder.h"

namespace {

const QString kKveCashDataSection = QStringLiteral("KVECashData");
const QString kAmountFormat = QStringLiteral("999,999,999");
const QString kVatFormat = QStringLiteral("99,999,999");
const QString kCustomerLabel = QStringLiteral("고객번호");
const QString kCompanyLabel = QStringLiteral("업체번호");

QString amountText(qint64 v) { return QString::number(v); }

}  // namespace

TFormKVECashData::TFormKVECashData(ECashMode mode, xDataSet& table, TSeekPartnerEvent seekPartner, QWidget* parent)
    : QDialog(parent), m_mode(mode), m_table(table), m_seekPartner(std::move(seekPartner)) {
  setObjectName(QStringLiteral("FormKVECashData"));
  setWindowTitle(QStringLiteral(" 현금영수증 거래내역"));
  setFont(xFormFont(12));
  auto* top = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  // A format takes precedence over the byte limit; with neither, no limit is set here. The event
  // filter is installed on the fields made here so that F12 pressed inside one reaches eventFilter
  // first.
  auto edit = [&](const char* name, int maxBytes, const QString& format = QString()) {
    auto* e = new TxEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    if (!format.isEmpty())
      e->setTextFormat(format);
    else if (maxBytes > 0)
      e->setMaxLength(maxBytes);
    e->installEventFilter(this);
    return e;
  };
  xEditEC18 = edit("xEditEC18", ecash::kNumberWidth);
  xEditEC18->setImeMode(TxEdit::ImeMode::Alpha);
  xEditEC02 = edit("xEditEC02", 0, QStringLiteral("9999.99"));
  xEditEC15 = edit("xEditEC15", 30);
  xEditEC04 = edit("xEditEC04", 20);
  xEditEC04->setImeMode(TxEdit::ImeMode::Alpha);
  xEditEC06 = edit("xEditEC06", 0, kAmountFormat);
  xEditEC07 = edit("xEditEC07", 0, kVatFormat);
  xEditEC09 = edit("xEditEC09", 0, kAmountFormat);
  xEditEC14 = edit("xEditEC14", ecash::kCustomerWidth);
  xEditEC14->setImeMode(TxEdit::ImeMode::Alpha);
  xEditEC17 = edit("xEditEC17", 20);
  ComboBoxEC03 = new QComboBox(this);
  ComboBoxEC03->setObjectName(QStringLiteral("ComboBoxEC03"));
  ComboBoxEC03->addItems({QStringLiteral("개인"), QStringLiteral("사업")});
  LabelEC14 = new QLabel(kCustomerLabel, this);
  LabelEC14->setObjectName(QStringLiteral("LabelEC14"));

  int row = 0;
  // A label passed in replaces the caption. The customer number needs this, because its label
  // changes between customer and company and is kept in LabelEC14.
  auto line = [&](const QString& caption, QWidget* w, QLabel* label = nullptr) {
    grid->addWidget(label ? label : new QLabel(caption, this), row, 0);
    grid->addWidget(w, row, 1);
    ++row;
  };
  line(QStringLiteral(" 문서번호"), xEditEC18);
  line(QStringLiteral("해당년월"), xEditEC02);
  line(QStringLiteral("고객명"), xEditEC15);
  line(QStringLiteral("신분확인"), xEditEC04);
  line(QStringLiteral("구분"), ComboBoxEC03);
  line(QStringLiteral("공급가액"), xEditEC06);
  line(QStringLiteral("부가세"), xEditEC07);
  line(QStringLiteral("합계금액"), xEditEC09);
  line(QString(), xEditEC14, LabelEC14);
  line(QStringLiteral("품목"), xEditEC17);
  top->addLayout(grid);

  auto* fetch = new QHBoxLayout;
  SpeedButtonGet2Tax = new QPushButton(QStringLiteral("현금영수증 발행내역"), this);
  SpeedButtonGet2Pri = new QPushButton(QStringLiteral("사업자 정보"), this);
  fetch->addWidget(SpeedButtonGet2Tax);
  fetch->addWidget(SpeedButtonGet2Pri);
  top->addLayout(fetch);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  BitBtnSave = new QPushButton(QStringLiteral("자료저장[F12]"), this);
  BitBtnCancel = new QPushButton(QStringLiteral("저장취소[Esc]"), this);
  buttons->addWidget(BitBtnSave);
  buttons->addWidget(BitBtnCancel);
  top->addLayout(buttons);
  // These buttons take no focus, so a click on one does not make the current field emit
  // editingFinished. SaveData therefore works out the total itself.
  for (QPushButton* b : {SpeedButtonGet2Tax, SpeedButtonGet2Pri, BitBtnSave, BitBtnCancel}) {
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
  }
  connect(BitBtnSave, &QPushButton::clicked, this, [this] { SaveData(); });
  connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(SpeedButtonGet2Tax, &QPushButton::clicked, this, [this] { GetFromReceipts(); });
  connect(SpeedButtonGet2Pri, &QPushButton::clicked, this, [this] { GetFromPartner(); });
  // editingFinished comes from Enter or from leaving the field, not from setText. Values filled in
  // by loadRow or by the fetch buttons thus do not start these handlers.
  connect(xEditEC06, &QLineEdit::editingFinished, this, [this] { UpdateTotal(); });
  connect(xEditEC07, &QLineEdit::editingFinished, this, [this] { UpdateTotal(); });
  connect(xEditEC04, &QLineEdit::editingFinished, this, [this] { UpdateKind(); });
  // The total is the sum of the two amounts: shown, never typed.
  xSetFieldReadOnly(xEditEC09, true);
  // Tab and Enter go down the form as it stands.
  // The total is the supply amount and the VAT added, as the save stores it.
  xSetFieldReadOnly(xEditEC09, true);
  // The total is left out, as it cannot be typed.
  xSetTabOrder({xEditEC18, xEditEC02, xEditEC15, xEditEC04, ComboBoxEC03, xEditEC06, xEditEC07, xEditEC14, xEditEC17});
  // The seek dialog is run through this replaceable function; a replacement must return a QDialog
  // result code, since GetFromReceipts goes on only with Accepted.
  runSeek = [](TFormKVECashSeek& d) { return d.exec(); };
  resize(460, 380);
}

// The fields are filled at the first show only. Later shows, and those the window system sends
// (spontaneous), must not overwrite what the clerk has typed.
void TFormKVECashData::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (e->spontaneous() || m_shown) return;
  m_shown = true;
  xApplyFormColor(this);
  xReadPosition(this, kKveCashDataSection, 120, 30);
  if (m_mode == ECashMode::Change)
    loadRow();
  else
    proposeNew();
}

// Also called by SaveData's reload, where it replaces the typed contents. With no open set or at
// the end of the table it returns before it touches anything.
void TFormKVECashData::loadRow() {
  xDataSet& d = m_table;
  if (!d.active() || d.table().eof()) return;
  m_recno = d.table().recNo();
  auto v = [&](const char* f) { return xTrim(d.fieldText(QString::fromLatin1(f))); };
  // Keeps the values as read, so that the save can tell whether another PC changed them; the
  // titles name the fields in messages. KVEC10 and KVEC05 have no edit in the form but are listed,
  // so an approval made elsewhere in the meantime counts as a change.
  m_loaded.load(d, QStringLiteral("현금영수증 ") + v("KVEC18"),
                {{QStringLiteral("KVEC18"), QStringLiteral("문서번호")},
                 {QStringLiteral("KVEC02"), QStringLiteral("해당년월")},
                 {QStringLiteral("KVEC15"), QStringLiteral("고객명")},
                 {QStringLiteral("KVEC04"), QStringLiteral("신분확인")},
                 {QStringLiteral("KVEC03"), QStringLiteral("구분")},
                 {QStringLiteral("KVEC06"), QStringLiteral("공급가액")},
                 {QStringLiteral("KVEC07"), QStringLiteral("부가세")},
                 {QStringLiteral("KVEC09"), QStringLiteral("합계금액")},
                 {QStringLiteral("KVEC14"), LabelEC14->text()},
                 {QStringLiteral("KVEC17"), QStringLiteral("품목")},
                 {QStringLiteral("KVEC10"), QStringLiteral("발행상태")},
                 {QStringLiteral("KVEC05"), QStringLiteral("승인번호")},
                 {QStringLiteral("KVEC16"), QStringLiteral("고객/업체 구분")}},
                // A list mark or a counter is no change of what the window shows.
                xLoadedRecord::Compare::Titled);
  xEditEC02->setText(v("KVEC02"));
  xEditEC15->setText(v("KVEC15"));
  xEditEC04->setText(v("KVEC04"));
  xEditEC06->setText(amountText(qint64(d.table().number("KVEC06"))));
  xEditEC07->setText(amountText(qint64(d.table().number("KVEC07"))));
  xEditEC09->setText(amountText(qint64(d.table().number("KVEC09"))));
  ComboBoxEC03->setCurrentText(v("KVEC03"));
  xEditEC14->setText(v("KVEC14"));
  // The label is also the state: input() derives the company flag from its text. Here only "P"
  // means customer, and any other value, an empty one included, means company.
  LabelEC14->setText(v("KVEC16") == QLatin1String("P") ? kCustomerLabel : kCompanyLabel);
  xEditEC17->setText(v("KVEC17"));
  xEditEC18->setText(v("KVEC18"));
  // What the approval server holds stays as it was approved.
  const bool locked = ecash::IsSentLocked(v("KVEC10"), v("KVEC13"));
  for (TxEdit* e : {xEditEC04, xEditEC06, xEditEC07}) xSetFieldReadOnly(e, locked);
  ComboBoxEC03->setEnabled(!locked);
  xEditEC18->setFocus();
}

// The number comes from ECashEntry and stays empty when the table is not open. A message from the
// proposal is shown after the fields are filled, and then the number is selected so that typing
// replaces it.
void TFormKVECashData::proposeNew() {
  ECashEntry entry(m_table);
  xEditEC02->setText(xToday().toString(QStringLiteral("yyyy.MM")));
  for (TxEdit* e : {xEditEC04, xEditEC17, xEditEC15, xEditEC14}) e->setText(QString());
  ComboBoxEC03->setCurrentText(QStringLiteral("사업"));
  for (TxEdit* e : {xEditEC06, xEditEC07, xEditEC09}) e->setText(QStringLiteral("0"));
  LabelEC14->setText(kCustomerLabel);
  xEditEC18->setText(m_table.active() ? entry.ProposeNumber() : QString());
  if (!entry.message().isEmpty()) xMessage(entry.message());
  selectNumber();
}

void TFormKVECashData::selectNumber() {
  xEditEC18->setFocus();
  xEditEC18->selectAll();
}

// 10000 and 1000 give 11000. The first amount is widened to 64 bits before the addition, so the
// sum is not formed in a narrower type.
void TFormKVECashData::UpdateTotal() {
  const qint64 total = qint64(xStrToInt(xEditEC06->text())) + xStrToInt(xEditEC07->text());
  xEditEC09->setText(amountText(total));
}

// Runs whenever the identity field is finished, so it replaces a kind picked by hand before that.
void TFormKVECashData::UpdateKind() {
  ComboBoxEC03->setCurrentText(xIsBizNo(xEditEC04->text()) ? QStringLiteral("사업") : QStringLiteral("개인"));
}

// The texts are passed as they stand, untrimmed. The company flag is whatever the label does not
// show as customer.
ECashInput TFormKVECashData::input() const {
  ECashInput in;
  in.month = xEditEC02->text();
  in.kind = ComboBoxEC03->currentText();
  in.identity = xEditEC04->text();
  in.item = xEditEC17->text();
  in.name = xEditEC15->text();
  in.customerNo = xEditEC14->text();
  in.number = xEditEC18->text();
  in.supply = xStrToInt(xEditEC06->text());
  in.vat = xStrToInt(xEditEC07->text());
  in.total = xStrToInt(xEditEC09->text());
  in.company = LabelEC14->text() != kCustomerLabel;
  return in;
}

void TFormKVECashData::SaveData() {
  if (!m_table.active()) return;
  UpdateTotal();
  ECashInput in = input();
  ECashEntry entry(m_table, m_loaded);
  // F12 works by clicking this button, and a disabled button ignores click(). A second F12 while a
  // message is open thus cannot start another save, which is why every way out below must enable
  // it again.
  BitBtnSave->setEnabled(false);
  ECashEntry::Result r = ECashEntry::Result::Refused;
  // A receipt another PC deleted or changed: the loaded record's answer;
  // the typed contents stay unless the clerk loads the receipt again.
  auto reload = [this] {
    try {
      m_table.table().goTo(m_loaded.recNo());
      loadRow();
    } catch (const std::exception& error) {
      xEngineErrorMessage(error);
    }
  };
  // Turns the change into a new entry: with mode New and record number 0 the next Save call no
  // longer refers to the old record.
  auto asNew = [this] {
    m_mode = ECashMode::New;
    m_recno = 0;
  };
  // The first callback does one save attempt and may be called again with newNumberAgreed once the
  // clerk accepts another number. For Elsewhere it returns an empty answer, because the
  // explanation then comes from the loaded record. When the whole returns false, the window stays
  // open.
  if (!xSaveLoadedRecord(
          m_loaded,
          [&](bool newNumberAgreed) {
            r = entry.Save(m_mode, in, m_recno, newNumberAgreed);
            if (r == ECashEntry::Result::Elsewhere) return xSaveAnswer{};
            return xSaveAnswer{entry.message(), r == ECashEntry::Result::AskNewNumber};
          },
          reload, asNew)) {
    BitBtnSave->setEnabled(true);
    return;
  }
  BitBtnSave->setEnabled(true);
  // Read back from the input, so the field shows the number the save ended with.
  xEditEC18->setText(in.number);
  switch (r) {
    case ECashEntry::Result::Saved:
      accept();
      return;
    case ECashEntry::Result::NumberRefused:
      selectNumber();
      return;
    // The remaining results leave the window open with its contents, so the clerk can correct them
    // and save again.
    default:
      return;
  }
}

// Takes over only who the receipt is for; number, month, amounts and item stay. Here "C" alone
// means company and anything else means customer, the reverse of the default in loadRow.
void TFormKVECashData::GetFromReceipts() {
  TFormKVECashSeek seek(this);
  if (runSeek(seek) != QDialog::Accepted) return;
  const TECashPick& p = seek.Pick;
  LabelEC14->setText(p.Kind16 == QLatin1String("C") ? kCompanyLabel : kCustomerLabel);
  xEditEC14->setText(xTrim(p.CustomerNo));
  xEditEC15->setText(p.Name);
  ComboBoxEC03->setCurrentText(p.Kind);
  xEditEC04->setText(p.Identity);
}

// Does nothing without a search function or when the search returns false. The texts are picked by
// position: 0 is the customer number, 4 the name, 12 the kind and 13 the identity, so the function
// must fill them in that order. An empty kind keeps the one already chosen.
void TFormKVECashData::GetFromPartner() {
  if (!m_seekPartner) return;
  TPartnerTexts t;
  if (!m_seekPartner(t)) return;
  LabelEC14->setText(kCustomerLabel);
  xEditEC14->setText(xTrim(t[0]));
  xEditEC15->setText(xTrim(t[4]));
  const QString kind = xTrim(t[12]);
  if (!kind.isEmpty()) ComboBoxEC03->setCurrentText(kind);
  xEditEC04->setText(xTrim(t[13]));
}

// Both keys go through the buttons, so F12 has no effect while the save button is disabled.
void TFormKVECashData::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F12) {
    BitBtnSave->click();
    return;
  }
  if (e->key() == Qt::Key_Escape) {
    BitBtnCancel->click();
    return;
  }
  QDialog::keyPressEvent(e);
}

// F12 does not move the focus, so the field's editingFinished does not come and its work is done
// here before the save. Returning true keeps the key from the field, which could otherwise pass it
// on and start the save twice.
bool TFormKVECashData::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_F12) {
      // The field being left finishes first (total, kind).
      if (watched == xEditEC06 || watched == xEditEC07) UpdateTotal();
      if (watched == xEditEC04) UpdateKind();
      keyPressEvent(k);
      return true;
    }
  }
  return QDialog::eventFilter(watched, e);
}

// accept() and reject() both end here, so the position is stored after a save as well as after a
// cancel.
void TFormKVECashData::done(int r) {
  xWritePosition(this, kKveCashDataSection, y(), x());
  QDialog::done(r);
}

#include "moc_uKVECashData.cpp"
