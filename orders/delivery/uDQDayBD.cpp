/*
 * Runs the delivery dialog around a Delivery object: the first show fills the fields from the
 * order, and F12 or the OK button hands them to Delivery, whose answer closes the dialog. The
 * ledger is opened in showEvent, and deliver goes no further unless it is active. Delivery can
 * leave the guest table, which the board shares, in another order, so showEvent notes the orders
 * and done puts them back. On every close after a show, delivered or cancelled, done also closes
 * the ledger and stores the window position and both checkboxes.
 */
#include "delivery/uDQDayBD.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "tables/uLibDQ.h"
#include "text/xClock.h"
#include "text/xText.h"
#include "text/xYesNo.h"
#include "delivery/uDQDayBDItem.h"
#include "delivery/uDayRows.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"
#include "widgets/xMessageSeam.h"
#include "tables/xUniqueKeys.h"
#include <memory>

// ---- options ----------------------------------------------------------------------------

namespace {
QString optionsFile() { return xLogFile(QStringLiteral("DQDAYBD.INI")); }
// Eight digits and two commas make 10 characters, the length limit given to EditSale and EditMisu.
const QString kSaleMask = QStringLiteral("99,999,999");
}  // namespace

// Both options fall back to "N", so a PC with nothing stored starts with them off.
TDeliveryOptions xReadDeliveryOptions() {
  xEnsureLogFolder();
  TDeliveryOptions o;
  o.Bigo = xYes(xIniRead(optionsFile(), QStringLiteral("SET"), QStringLiteral("BIGO"), QStringLiteral("N")));
  o.Misu = xYes(xIniRead(optionsFile(), QStringLiteral("SET"), QStringLiteral("MISU"), QStringLiteral("N")));
  return o;
}

void xWriteDeliveryOptions(const TDeliveryOptions& o) {
  xEnsureLogFolder();
  xIniWrite(optionsFile(), QStringLiteral("SET"), QStringLiteral("BIGO"), xYN(o.Bigo));
  xIniWrite(optionsFile(), QStringLiteral("SET"), QStringLiteral("MISU"), xYN(o.Misu));
}

// ---- the dialog -------------------------------------------------------------------------

TFormDQDayBD::TFormDQDayBD(const QDate& boardDate, xDataSet& guests, xDataSet& day, xDataSet& history, QWidget* parent)
    : QDialog(parent), m_delivery(boardDate, guests, day, history), m_guests(guests), m_history(history) {
  setObjectName(QStringLiteral("FormDQDayBD"));
  setWindowTitle(QStringLiteral(" 배달처리"));
  setFont(xFormFont(12));

  // The limits 10, 14 and 4 for name, mobile and remark are the byte counts to which
  // Delivery::Deliver cuts the same texts, so they must change together.
  auto edit = [this](const char* name, int bytes, TxEdit::ImeMode ime) {
    auto* e = new TxEdit(this);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(bytes);
    e->setImeMode(ime);
    return e;
  };
  EditName = edit("EditName", 10, TxEdit::ImeMode::Hangul);
  EditMobile = edit("EditMobile", 14, TxEdit::ImeMode::Alpha);
  // A typed mobile takes the telephone layout, as the order window keeps it.
  connect(EditMobile, &QLineEdit::editingFinished, this, [this] {
    const QString laid = xFormatTelNo(EditMobile->text().trimmed());
    // Set only when the layout differs, because setText moves the cursor to the end and drops the
    // undo history.
    if (laid != EditMobile->text()) EditMobile->setText(laid);
  });
  EditSale = edit("EditSale", 10, TxEdit::ImeMode::Alpha);
  EditSale->setTextFormat(kSaleMask);
  // For display only: Delivery books the sale it read from the order row, not this text.
  EditSale->setReadOnly(true);
  EditSale->setFocusPolicy(Qt::NoFocus);
  EditMisu = edit("EditMisu", 10, TxEdit::ImeMode::Alpha);
  EditMisu->setTextFormat(kSaleMask);
  EditBigo = edit("EditBigo", 4, TxEdit::ImeMode::Hangul);
  EditName->installEventFilter(this);

  ButtonName = new QPushButton(QStringLiteral("*배달자명"), this);
  ButtonName->setObjectName(QStringLiteral("ButtonName"));
  ButtonName->setFlat(true);
  ButtonName->setFocusPolicy(Qt::NoFocus);
  ButtonAll = new QPushButton(this);
  ButtonAll->setObjectName(QStringLiteral("ButtonAll"));
  ButtonZero = new QPushButton(QStringLiteral("0"), this);
  ButtonZero->setObjectName(QStringLiteral("ButtonZero"));
  CheckBigo = new QCheckBox(QStringLiteral("비고항목을 입력하지 않습니다"), this);
  CheckMisu = new QCheckBox(QStringLiteral("판매금액을 미수금에 부여합니다"), this);
  xMakeConfirmButtons(this, ButtonOK, ButtonCancel);
  ButtonOK->setText(QStringLiteral("확인[F12]"));
  ButtonCancel->setText(QStringLiteral("취소[Esc]"));
  // Without focus of their own, these buttons leave the cursor in the field being typed in when
  // clicked; with auto-default off, QDialog does not pick one of them for Enter by itself.
  for (QPushButton* b : {ButtonAll, ButtonZero, ButtonOK, ButtonCancel}) {
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
  }

  auto* g = new QGridLayout;
  g->addWidget(ButtonName, 0, 0);
  g->addWidget(EditName, 0, 1);
  g->addWidget(new QLabel(QStringLiteral(" 휴 대 폰"), this), 1, 0);
  g->addWidget(EditMobile, 1, 1);
  g->addWidget(new QLabel(QStringLiteral(" 판매금액"), this), 2, 0);
  g->addWidget(EditSale, 2, 1);
  g->addWidget(new QLabel(QStringLiteral(" 미 수 금"), this), 3, 0);
  g->addWidget(EditMisu, 3, 1);
  g->addWidget(ButtonAll, 3, 2);
  g->addWidget(ButtonZero, 3, 3);
  g->addWidget(new QLabel(QStringLiteral(" 비    고"), this), 4, 0);
  g->addWidget(EditBigo, 4, 1);
  auto* note1 = new QLabel(QStringLiteral("판매금액이 배달시 수금이 안될 경우에 미수금항목에 기록하면 됩니다."), this);
  auto* note2 = new QLabel(QStringLiteral("나중에 입금되는 미수금은 미수금관리 메뉴에서 처리할 수 있습니다."), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ButtonOK);
  buttons->addWidget(ButtonCancel);
  auto* top = new QVBoxLayout(this);
  top->addLayout(g);
  top->addWidget(CheckBigo);
  top->addWidget(CheckMisu);
  top->addWidget(note1);
  top->addWidget(note2);
  top->addLayout(buttons);

  connect(ButtonName, &QPushButton::clicked, this, [this] { PickPerson(); });
  connect(ButtonAll, &QPushButton::clicked, this, [this] { EditMisu->setText(QString::number(m_delivery.Sale())); });
  connect(ButtonZero, &QPushButton::clicked, this, [this] { EditMisu->setText(QStringLiteral("0")); });
  connect(CheckBigo, &QCheckBox::toggled, this, [this] { ApplyRemarkOption(); });
  connect(CheckMisu, &QCheckBox::toggled, this, [this] { ApplyRemarkOption(); });
  connect(ButtonOK, &QPushButton::clicked, this, [this] { deliver(); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { reject(); });
}

// Covers a dialog destroyed without passing through done, which otherwise closes the ledger.
TFormDQDayBD::~TFormDQDayBD() { m_ledger.close(); }

void TFormDQDayBD::showEvent(QShowEvent* e) {
  // A window can get several show events while open; the flag keeps later ones from overwriting
  // what the user typed. done clears it, so a reopened dialog loads afresh.
  if (!m_shown) {
    m_shown = true;
    xApplyFormColor(this);
    setAutoFillBackground(true);
    const TDeliveryOptions o = xReadDeliveryOptions();
    CheckBigo->setChecked(o.Bigo);
    CheckMisu->setChecked(o.Misu);
    // setChecked emits toggled only on a change, so an option that stays off would otherwise leave
    // the remark field without its state.
    ApplyRemarkOption();
    // Deliver switches the guests to KVM05 and leaves them there once it has found the customer.
    m_guestOrder = m_guests.active() ? m_guests.order() : 0;
    m_historyOrder = m_history.active() ? m_history.order() : 0;
    try {
      // A failure here does not stop the dialog from opening, but the ledger stays closed and
      // deliver then answers with an error message.
      OpenDQSTable(xServerPath(), m_ledger, true);
      m_ledger.setOrder(0);
    } catch (const std::exception& err) {
      m_ledger.close();
      xEngineErrorMessage(err);
    }
    EditName->setText(m_delivery.StartName());
    EditMobile->setText(m_delivery.StartMobile());
    const qint64 sale = m_delivery.Sale();
    EditSale->setText(QString::number(sale));
    // For a sale of 15000 the field starts at 15000 with MISU on and at 0 with it off.
    EditMisu->setText(QString::number(m_delivery.StartUnpaid(o)));
    EditBigo->setText(QString());
    ButtonAll->setText(xFormatIntMask(sale, kSaleMask).trimmed());
    xReadPosition(this, QStringLiteral("DQDayBD"), 290, 320);
    EditName->setFocus();
  }
  QDialog::showEvent(e);
}

// Text already typed stays in the greyed field, but deliver sends an empty remark while the option
// is on.
void TFormDQDayBD::ApplyRemarkOption() {
  const bool off = CheckBigo->isChecked();
  EditBigo->setReadOnly(off);
  EditBigo->setFocusPolicy(off ? Qt::NoFocus : Qt::StrongFocus);
  EditBigo->setColor(off ? QColor(235, 235, 235) : QColor(Qt::white));
}

void TFormDQDayBD::PickPerson() {
  TFormDQDayBDItem picker(this);
  if (picker.exec() != QDialog::Accepted) return;
  EditName->setText(picker.chosenName());
  EditMobile->setText(picker.chosenMobile());
}

// Enter on a blank name opens the picker and is consumed here; with a name present it takes its
// usual course.
bool TFormDQDayBD::eventFilter(QObject* o, QEvent* e) {
  if (o == EditName && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && xIsBlank(EditName->text())) {
      PickPerson();
      return true;
    }
  }
  return QDialog::eventFilter(o, e);
}

void TFormDQDayBD::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F12) {
    // Going through click means a disabled OK button also blocks F12.
    ButtonOK->click();
    return;
  }
  QDialog::keyPressEvent(e);  // Esc cancels
}

void TFormDQDayBD::deliver() {
  if (!m_ledger.active()) {
    xDbfErrorMessage(false);
    return;
  }
  TDeliveryInput in;
  in.Name = EditName->text().trimmed();
  // Laid out again because F12 and the unfocusable OK button can run this while EditMobile still
  // has the focus, before editingFinished has fired.
  in.Mobile = xFormatTelNo(EditMobile->text().trimmed());
  in.Remark = CheckBigo->isChecked() ? QString() : EditBigo->text();
  in.Unpaid = EditMisu->text();
  try {
    // When Deliver throws, the assignment does not happen and m_result keeps its earlier value.
    m_result = m_delivery.Deliver(in, m_ledger);
  } catch (const std::exception& err) {
    // The dialog stays: F12 runs the delivery again, which books nothing
    // twice.
    xEngineErrorMessage(err);
    return;
  }
  // A message does not mean refusal: a finished delivery also carries one when no history row was
  // stamped for an order with content. Only Outcome decides how the dialog closes.
  if (!m_result.Message.isEmpty()) xShowMessage(m_result.Message);
  // A refusal closes the dialog because m_delivery keeps the order as it was at construction;
  // trying again after a change needs a new dialog.
  if (m_result.Outcome != TDeliveryOutcome::Delivered) {
    reject();
    return;
  }
  accept();
}

// accept, reject and closing the window all end here, so the cleanup stands in one place; m_shown
// makes it run once for each showing.
void TFormDQDayBD::done(int r) {
  if (m_shown) {
    if (m_guests.active()) m_guests.setOrder(m_guestOrder);
    if (m_history.active()) m_history.setOrder(m_historyOrder);
    m_ledger.close();
    xWritePosition(this, QStringLiteral("DQDayBD"), y(), x());
    TDeliveryOptions o;
    o.Bigo = CheckBigo->isChecked();
    o.Misu = CheckMisu->isChecked();
    xWriteDeliveryOptions(o);
    m_shown = false;
  }
  QDialog::done(r);
}

#include "moc_uDQDayBD.cpp"
