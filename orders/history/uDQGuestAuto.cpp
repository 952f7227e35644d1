/*
 * Keeps five expected-order slots per customer, with product, cycle in days, past order dates, due
 * date and days left. GuestAutoSlots holds the slot rules and reads and writes the customer's DQA
 * row; TFormDQGuestAuto shows the slots above a list of the customer's sales. Leaving a field
 * sends its text through a slot rule, and showSlot then writes the slot's data back to the
 * controls. firstShow opens the tables and lastClose closes them. m_loaded holds the row as it was
 * read, so that Save can notice a change made by another PC.
 */
#include "history/uDQGuestAuto.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>

#include "platform/xbase/Filter.h"
#include "session/xRights.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "tables/uLibDQ.h"
#include "tables/xTableModel.h"
#include "text/xClock.h"
#include "text/xText.h"
#include "text/xYesNo.h"
#include "history/uDQHistSort.h"
#include "delivery/uDayRows.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"
#include "grids/xGridSupport.h"
#include "orders/xKeyRange.h"

// ---- the slot rules -------------------------------------------------------------------------

int GuestAutoSlots::DaysLeft(const QString& lastDate, int cycle, const QString& dueDate) {
  if (!DateSet(lastDate) || cycle <= 0) return 0;
  const QDateTime now = xNow();
  // The elapsed part of today is taken off before rounding. For a due date three days ahead, 09:00
  // gives 3 - 0.375 = 2.625, so 3, and 18:00 gives 3 - 0.75 = 2.25, so 2; a past due date gives a
  // negative count.
  const double days = now.date().daysTo(xStrToDate(dueDate)) - now.time().msecsSinceStartOfDay() / 86400000.0;
  return static_cast<int>(std::nearbyint(days));
}

void GuestAutoSlots::refresh(int s) {
  Data.DaysLeft[s] = DaysLeft(Data.LastDates[s], Data.Cycles[s], Data.DueDates[s]);
}

namespace {
// An empty date mask ("    .  .  ") is no date.
QString dateText(const QString& text) { return xIsBlank(text) ? QString() : text; }
}  // namespace

void GuestAutoSlots::SetCycle(int s, const QString& text) {
  const int cycle = xStrToInt(text);
  // Only a changed cycle moves the due date, so one typed by hand survives leaving the field. A
  // last date on the 1st and a new cycle of 10 give the 11th.
  if (cycle != Data.Cycles[s]) {
    Data.Cycles[s] = cycle;
    if (DateSet(Data.LastDates[s])) Data.DueDates[s] = xDateToStr(xStrToDate(Data.LastDates[s]).addDays(cycle));
  }
  refresh(s);
}

void GuestAutoSlots::SetLastDate(int s, const QString& typed) {
  const QString text = dateText(typed);
  if (text != Data.LastDates[s]) {
    Data.LastDates[s] = text;
    // Clearing the last date leaves the due date as it was; refresh then sets the days left to 0.
    if (DateSet(text) && Data.Cycles[s] > 0) Data.DueDates[s] = xDateToStr(xStrToDate(text).addDays(Data.Cycles[s]));
  }
  refresh(s);
}

void GuestAutoSlots::SetDueDate(int s, const QString& text) {
  Data.DueDates[s] = dateText(text);
  refresh(s);
}

void GuestAutoSlots::SetEarlier(int s, int which, const QString& text) {
  (which == 1 ? Data.Earlier1[s] : Data.Earlier2[s]) = dateText(text);
}

bool GuestAutoSlots::SetCode(int s, const QString& code, xDataSet& products) {
  const QString c = code.trimmed();
  // products must be in DQG01 order. The key is blank-padded to the 4 characters of DQG01, and the
  // code read back is compared, so a seek that stops on another product is not accepted.
  if (products.active() && products.seek(xPadRight(c, 4)) && !products.table().deleted() &&
      products.fieldText(QStringLiteral("DQG01")).trimmed() == c) {
    Data.Codes[s] = products.fieldText(QStringLiteral("DQG01"));
    Data.Names[s] = xTrim(products.fieldText(QStringLiteral("DQG02")));
    return true;
  }
  xMessage(QStringLiteral("제품약명(코드): ") + c +
           QStringLiteral("는 등록안된 제품입니다.\r\r{ 판매제품등록 } 메뉴에서 \r") +
           QStringLiteral("제품명을 등록시켜야 합니다."));
  return false;
}

bool GuestAutoSlots::SaveSlots(xDataSet& dqa, const QString& customerNo, const TLibAutoData& a, xLoadedRecord* loaded) {
  xbase::Table& t = dqa.table();
  dqa.setOrderByName(QStringLiteral("DQA01"));
  xLoadedRecord none;
  return xWriteKeyedRow(loaded ? *loaded : none, dqa, xPadRight(customerNo, 10), [&](bool appended) {
    // The number is written to a new row only; an existing row keeps the one it holds.
    if (appended) dqa.setFieldText(QStringLiteral("DQA01"), customerNo);
    for (int s = 1; s <= 5; ++s) {
      // Field names are DQA, slot, column: the cycle of slot 3 is DQA33. DaysLeft is not stored,
      // as it depends on the clock.
      const QString p = QStringLiteral("DQA") + QString::number(s);
      // Cut by bytes, as the field widths are in bytes and a Korean character takes more than one.
      dqa.setFieldText(p + QLatin1Char('1'), xCopyBytes(a.Codes[s], 1, 4));
      dqa.setFieldText(p + QLatin1Char('2'), xCopyBytes(a.Names[s], 1, 16));
      t.replace((p + QLatin1Char('3')).toStdString(), a.Cycles[s]);
      dqa.setFieldText(p + QLatin1Char('4'), a.Earlier1[s]);
      dqa.setFieldText(p + QLatin1Char('5'), a.Earlier2[s]);
      dqa.setFieldText(p + QLatin1Char('6'), a.LastDates[s]);
      dqa.setFieldText(p + QLatin1Char('7'), a.DueDates[s]);
    }
  });
}

namespace {
// The captions of a slot's fields on the window, with the slot's number.
xLoadedRecord::Titles guestAutoTitles() {
  xLoadedRecord::Titles titles;
  const char* captions[] = {"약명", "제품명", "주기", "과거주문", "과거주문", "최근주문", "주문예정일"};
  // The third caption of slot 3 belongs to DQA33 and reads "주기 3". The captions must follow the
  // column digits, and adding or dropping one also changes which fields the Titled comparison
  // covers.
  for (int s = 1; s <= 5; ++s)
    for (int f = 1; f <= 7; ++f)
      titles.emplace_back(QStringLiteral("DQA%1%2").arg(s).arg(f),
                          QString::fromUtf8(captions[f - 1]) + QLatin1Char(' ') + QString::number(s));
  return titles;
}
}  // namespace

TLibAutoData GuestAutoSlots::LoadSlots(xDataSet& dqa, const QString& customerNo, xLoadedRecord& loaded,
                                       const QString& what) {
  // ReadGuestAuto leaves dqa on the row it looked up, which the test below relies on.
  const TLibAutoData data = ReadGuestAuto(dqa, customerNo);
  // On the customer's live row when it has one: the row read.
  const xbase::Table& t = dqa.table();
  if (!t.eof() && !t.deleted() && dqa.fieldText(QStringLiteral("DQA01")) == xTrimRight(customerNo))
    // Other PCs' orders move the slots' dates, so every shown field counts;
    // the number alone moves with a renumbering, which the save keeps.
    loaded.load(dqa, what, guestAutoTitles(), xLoadedRecord::Compare::Titled);
  else  // none yet: the save makes it only while no other PC has meanwhile
    loaded.loadAbsent(dqa, what, guestAutoTitles(), xLoadedRecord::Compare::Titled);
  return data;
}

bool xGuestAutoTypedNames() {
  xEnsureLogFolder();
  // The setting is looked up at each call; without an entry it counts as "N".
  return xYes(xIniRead(xLogFile(QStringLiteral("DQGAUTO.INI")), QStringLiteral("SET"), QStringLiteral("DQS_INPOK"),
                       QStringLiteral("N")));
}

// ---- the settings window ---------------------------------------------------------------------

TFormDQGuestAutoSet::TFormDQGuestAutoSet(QWidget* parent)
    : TxOrderDialog(QStringLiteral("DQGuestAutoSet"), 250, 300, parent) {
  setObjectName(QStringLiteral("FormDQGuestAutoSet"));
  setWindowTitle(QStringLiteral(" 주문예정-환경설정"));
  CheckTyped = new QCheckBox(QStringLiteral("1. 제품명을 수작업으로 입력가능하도록 합니다."), this);
  CheckTyped->setChecked(xGuestAutoTypedNames());
  auto* ok = new QPushButton(QStringLiteral("자료저장[F12]"), this);
  auto* cancel = new QPushButton(QStringLiteral("저장취소[Esc]"), this);
  F12Button = ok;
  auto* top = new QVBoxLayout(this);
  top->addWidget(CheckTyped);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  top->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, [this] {
    xEnsureLogFolder();
    xIniWrite(xLogFile(QStringLiteral("DQGAUTO.INI")), QStringLiteral("SET"), QStringLiteral("DQS_INPOK"),
              xYN(CheckTyped->isChecked()));
    accept();
  });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
}

// ---- the window --------------------------------------------------------------------------------

TFormDQGuestAuto::TFormDQGuestAuto(const QString& customerNo, const QString& name, QWidget* parent)
    : TxOrderDialog(QStringLiteral("DQGuestAuto"), 120, 140, parent), m_no(customerNo), m_name(name) {
  setObjectName(QStringLiteral("FormDQGuestAuto"));
  setWindowTitle(QStringLiteral(" ") + name + QStringLiteral(" - 주문예정"));
  auto* g = new QGridLayout;
  const char* titles[] = {"", "약명", "제  품  명", "주기", "과거주문", "과거주문", "최근주문", "주문예정일", "잔여일"};
  for (int c = 0; c < 9; ++c) g->addWidget(new QLabel(QString::fromUtf8(titles[c]), this), 0, c);
  auto edit = [this](const char* mask, int bytes) {
    auto* e = new TxEdit(this);
    if (mask) e->setTextFormat(QLatin1String(mask));
    if (bytes) e->setMaxLength(bytes);
    // The filter is what brings a field's text to the slot rules when the focus leaves it.
    e->installEventFilter(this);
    return e;
  };
  for (int s = 1; s <= 5; ++s) {
    ButtonPick[s] = new QPushButton(QStringLiteral("&") + QString::number(s), this);
    ButtonPick[s]->setAutoDefault(false);
    EditCode[s] = edit(nullptr, 4);
    EditCode[s]->setFocusPolicy(Qt::ClickFocus);  // never reached by Tab
    EditName[s] = edit(nullptr, 16);
    EditCycle[s] = edit(nullptr, 4);
    EditEarlier1[s] = edit("9999.99.99", 0);
    EditEarlier2[s] = edit("9999.99.99", 0);
    EditLast[s] = edit("9999.99.99", 0);
    EditDue[s] = edit("9999.99.99", 0);
    LabelDays[s] = new QLabel(this);
    QWidget* row[] = {ButtonPick[s],   EditCode[s], EditName[s], EditCycle[s], EditEarlier1[s],
                      EditEarlier2[s], EditLast[s], EditDue[s],  LabelDays[s]};
    // Slot numbers start at 1 and serve as grid rows too, since row 0 holds the titles.
    for (int c = 0; c < 9; ++c) g->addWidget(row[c], s, c);
    connect(ButtonPick[s], &QPushButton::clicked, this, [this, s] { PickProduct(s); });
  }
  const xListGrid list = xMakeListGrid(this, QStringLiteral("DQGuestAuto"));
  Grid = list.grid;
  Model = list.model;
  ButtonSort = new QPushButton(QStringLiteral("정렬순서[F6]"), this);
  ButtonSort->setToolTip(QStringLiteral("화면에 나타나는 자료의 정렬순서를 변경합니다."));
  ButtonSet = new QPushButton(QStringLiteral("환경설정[F9]"), this);
  ButtonSave = new QPushButton(QStringLiteral("저장[F12]"), this);
  ButtonCancel = new QPushButton(QStringLiteral("취소[Esc]"), this);
  for (QPushButton* b : {ButtonSort, ButtonSet, ButtonSave, ButtonCancel}) {
    b->setAutoDefault(false);
    // A click on these buttons leaves the focus in the edit field, so no FocusOut comes; Save
    // therefore runs the rules itself.
    b->setFocusPolicy(Qt::NoFocus);
  }
  F12Button = ButtonSave;
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ButtonSort);
  buttons->addWidget(ButtonSet);
  buttons->addStretch();
  buttons->addWidget(ButtonSave);
  buttons->addWidget(ButtonCancel);
  auto* top = new QVBoxLayout(this);
  top->addLayout(g);
  top->addWidget(Grid);
  top->addLayout(buttons);
  resize(980, 520);
  connect(ButtonSave, &QPushButton::clicked, this, [this] { Save(); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] {
    // Save() does nothing while its button is disabled, so no save can start once cancelling has
    // begun.
    ButtonSave->setEnabled(false);
    reject();
  });
  connect(ButtonSet, &QPushButton::clicked, this, [this] {
    TFormDQGuestAutoSet set(this);
    if (set.exec() == QDialog::Accepted) applyOption();
  });
  connect(ButtonSort, &QPushButton::clicked, this, [this] {
    if (!m_history.active()) return;
    TFormDQHistSort sort(m_history, this);
    sort.exec();
    // The sort window works on the live table, so the customer's range and the model's link are
    // set up again whatever its result.
    xSetKeyRange(m_history, QStringLiteral("DQH02"), xPadLeft(m_no.trimmed(), 10));
    Model->setTable(&m_history.table(), Model->columns());
    Model->syncCurrent();
  });
}

// The history table is destroyed before the child widgets, so the model has to let go of it first.
TFormDQGuestAuto::~TFormDQGuestAuto() { Model->setTable(nullptr); }

void TFormDQGuestAuto::firstShow() {
  xColorGridHeader(Grid);
  // A table that fails to open is reported and the window still appears; without DQA the save
  // stays disabled.
  try {
    OpenDQHTable(xServerPath(), m_history, true);
    m_history.setOrderByName(QStringLiteral("DQH01"));
    // The customer's rows (the customer filter on DQH02, without a
    // walk of the whole table when the order is DQH02's).
    const std::string no = xPadLeft(m_no.trimmed(), 10).toStdString();
    const int f = m_history.table().fieldIndex("DQH02");
    // The raw field is compared, blanks included, so the number must be padded the same way: "123"
    // becomes seven blanks and "123".
    xbase::setQuery(m_history.table(),
                    [no, f](const xbase::RecordView& r) { return r.raw(static_cast<size_t>(f)) == no; });
    auto col = [](const char* field, const char* title) {
      xGridColumn c;
      c.field = QLatin1String(field);
      c.title = QString::fromUtf8(title);
      return c;
    };
    Model->setTable(&m_history.table(), {col("DQH01", "판매일자"), col("DQH08", "시간"), col("DQH04", "약명"),
                                         col("DQH05", "제품명"), col("DQH06", "수량"), col("DQH07", "단가"),
                                         col("DQH09", "구분"), col("DQH10", "판매금액"), col("DQH12", "배달자")});
    // DQH01 is the sale date, so the last row is the newest sale.
    m_history.table().goBottom();
    Model->syncCurrent();
    OpenDQGTable(xServerPath(), m_products, false);
    m_products.setOrderByName(QStringLiteral("DQG01"));
    OpenDQATable(xServerPath(), m_dqa, true);
    m_dqa.setOrderByName(QStringLiteral("DQA01"));
    loadSlots();
  } catch (const std::exception& err) {
    xEngineErrorMessage(err);
  }
  xLoadGridLayout(QStringLiteral("DQGuestAuto"), Grid);
  applyOption();
  ButtonSet->setEnabled(xCanSup());
  // The save needs the change right; without it the window is read-only.
  ButtonSave->setEnabled(xCanRep() && m_dqa.active());
  for (int s = 1; s <= 5; ++s) {
    showSlot(s);
    // Read-only fields are also passed over by eventFilter and Save.
    if (!xCanRep()) {
      for (TxEdit* e :
           {EditCode[s], EditName[s], EditCycle[s], EditEarlier1[s], EditEarlier2[s], EditLast[s], EditDue[s]})
        e->setReadOnly(true);
      ButtonPick[s]->setEnabled(false);
    }
  }
}

void TFormDQGuestAuto::lastClose() {
  xSaveGridLayout(QStringLiteral("DQGuestAuto"), Grid);
  Model->setTable(nullptr);
  m_history.close();
  m_products.close();
  m_dqa.close();
}

void TFormDQGuestAuto::loadSlots() {
  // The slots and m_loaded are replaced together, so the save compares against the row behind the
  // shown values.
  m_slots.Data =
      GuestAutoSlots::LoadSlots(m_dqa, xPadLeft(m_no.trimmed(), 10), m_loaded, QStringLiteral("주문예정 ") + m_name);
}

void TFormDQGuestAuto::applyOption() {
  const bool typed = xGuestAutoTypedNames();
  for (int s = 1; s <= 5; ++s) {
    // Typing names needs both the setting and the change right; with the setting off, Tab also
    // skips the field.
    EditName[s]->setReadOnly(!typed || !xCanRep());
    EditName[s]->setFocusPolicy(typed ? Qt::StrongFocus : Qt::ClickFocus);
  }
}

void TFormDQGuestAuto::showSlot(int s) {
  const TLibAutoData& a = m_slots.Data;
  EditCode[s]->setText(a.Codes[s]);
  EditName[s]->setText(a.Names[s]);
  EditCycle[s]->setText(QStringLiteral("%1").arg(a.Cycles[s], 4));
  EditEarlier1[s]->setText(a.Earlier1[s]);
  EditEarlier2[s]->setText(a.Earlier2[s]);
  EditLast[s]->setText(a.LastDates[s]);
  EditDue[s]->setText(a.DueDates[s]);
  LabelDays[s]->setText(QStringLiteral("%1").arg(a.DaysLeft[s], 4));
}

void TFormDQGuestAuto::PickProduct(int s) {
  TDQItemPick pick;
  // The leading :: reaches the library function rather than this method. SetCode runs only after a
  // pick; a cancelled or refused one sends the focus back.
  if (::PickProduct(QString(), pick, this) && m_slots.SetCode(s, pick.Code, m_products)) {
    showSlot(s);
    focusNextChild();
  } else {
    focusPreviousChild();
  }
}

bool TFormDQGuestAuto::eventFilter(QObject* o, QEvent* e) {
  for (int s = 1; s <= 5; ++s) {
    if (e->type() == QEvent::FocusOut && !static_cast<TxEdit*>(o)->isReadOnly()) {
      auto* w = static_cast<TxEdit*>(o);
      if (w == EditCycle[s])
        m_slots.SetCycle(s, w->text());
      else if (w == EditLast[s])
        m_slots.SetLastDate(s, w->text());
      else if (w == EditDue[s])
        m_slots.SetDueDate(s, w->text());
      else if (w == EditEarlier1[s])
        m_slots.SetEarlier(s, 1, w->text());
      else if (w == EditEarlier2[s])
        m_slots.SetEarlier(s, 2, w->text());
      else if (w == EditName[s])
        m_slots.Data.Names[s] = w->text();
      else
        continue;
      // A rule may have moved the due date or the days left, so the whole slot is redrawn.
      showSlot(s);
      return false;
    }
    // A typed code takes effect by Enter and not by leaving the field; an unconfirmed one is
    // replaced by the stored code at the next showSlot.
    if (o == EditCode[s] && e->type() == QEvent::KeyPress && !EditCode[s]->isReadOnly()) {
      auto* k = static_cast<QKeyEvent*>(e);
      if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) continue;
      // With typed names allowed, an empty code is accepted and the focus goes on to the next
      // field; otherwise the picker opens.
      const QString code = EditCode[s]->text().trimmed();
      if (!code.isEmpty()) {
        m_slots.SetCode(s, code, m_products);
        showSlot(s);
        focusNextChild();
      } else if (xGuestAutoTypedNames()) {
        focusNextChild();
      } else {
        PickProduct(s);
      }
      return true;
    }
  }
  return TxOrderDialog::eventFilter(o, e);
}

void TFormDQGuestAuto::Save() {
  if (!ButtonSave->isEnabled()) return;
  // Blocks a second save while messages or the write are under way; a failed save enables it
  // again.
  ButtonSave->setEnabled(false);
  // A field still holding the focus counts as left: every field goes
  // through its rule (a rule changes nothing for a value it already holds).
  for (int s = 1; s <= 5; ++s) {
    if (EditCycle[s]->isReadOnly()) continue;
    // The due date goes first, because a changed last date or cycle must work it out anew after
    // the field's text was stored. With the last date on the 1st, cycle 7 and due the 8th, a new
    // cycle of 14 still in the focused field stores the 8th and then moves it to the 15th; the
    // other way round the 8th would win.
    m_slots.SetDueDate(s, EditDue[s]->text());
    m_slots.SetEarlier(s, 1, EditEarlier1[s]->text());
    m_slots.SetEarlier(s, 2, EditEarlier2[s]->text());
    if (!EditName[s]->isReadOnly()) m_slots.Data.Names[s] = EditName[s]->text();
    m_slots.SetLastDate(s, EditLast[s]->text());
    m_slots.SetCycle(s, EditCycle[s]->text());
  }
  // A row another PC deleted or changed: the loaded record's answer; the
  // typed slots stay unless the clerk loads the row again.
  const QString key = xPadLeft(m_no.trimmed(), 10);
  // The third argument is true when the row was neither read nor noted as absent, as after a
  // failed load.
  if (!xStoreLoadedEntry(
          m_loaded, m_dqa, !m_loaded.loaded() && !m_loaded.absent(),
          [&](bool isNew, QString&) {
            return GuestAutoSlots::SaveSlots(m_dqa, key, m_slots.Data, isNew ? nullptr : &m_loaded);
          },
          [this] {
            loadSlots();
            for (int s = 1; s <= 5; ++s) showSlot(s);
          },
          [] {})) {
    ButtonSave->setEnabled(true);
    return;
  }
  accept();
}

void TFormDQGuestAuto::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F6) {
    if (ButtonSort->isEnabled()) ButtonSort->click();
    return;
  }
  if (e->key() == Qt::Key_F9) {
    if (ButtonSet->isEnabled()) ButtonSet->click();
    return;
  }
  if (e->key() == Qt::Key_Escape) {
    // Goes through the Cancel button, so the save is disabled before the dialog closes.
    ButtonCancel->click();
    return;
  }
  TxOrderDialog::keyPressEvent(e);
}

#include "moc_uDQGuestAuto.cpp"
