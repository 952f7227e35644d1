/*
 * Shows one order for editing and leaves the rules to the OrderDraft it owns. Data runs in a
 * circle: the read methods copy the edits into the draft, a draft rule changes it, and the show
 * methods write it back, so a rule called without reading first loses typed text. m_loading is up
 * while the window fills its own edits, which keeps the change handlers quiet. An application-wide
 * event filter handles keys, focus changes and caption clicks from the first show until the close.
 * The opener calls setArgs before the show, which opens the tables and loads the order.
 */
#include "entry/uDQDayMenu.h"

#include "delivery/uDQDayPrint.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QScrollBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

#include "address/uZipSeek.h"
#include "calendar/uKVCalendar.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "shell/xSideDialogs.h"
#include "tables/xMemoFiles.h"
#include "text/xText.h"
#include "board/uDQDayBoard.h"
#include "entry/uDQDayItem.h"
#include "entry/uDQDayList.h"
#include "entry/uDQDayList2.h"
#include "board/uDQGuestDupe.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"
#include "widgets/xMessageSeam.h"
#include "widgets/xFieldWidgets.h"
#include "board/xOrderBoardLink.h"
#include "widgets/xRowsApart.h"
#include "widgets/xTabOrder.h"

namespace {

const QString kPosition = QStringLiteral("DQDayMenu");
const QString kDate = QStringLiteral("9999.99.99");
// What the date mask leaves in an edit with nothing typed; handleEnter compares with it to
// recognise an empty date.
const QString kEmptyDate = QStringLiteral("    .  .  ");
const QString kAmount8 = QStringLiteral("99,999,999");

// Amount-formatted fields: kept in the draft as plain whole numbers.
bool isAmountField(const QString& f) {
  // readScreen and showScreen both ask this list, so a field named here loses its commas on the
  // way in and gets them on the way out: "12,000" on the screen is "12000" in the draft.
  static const QStringList a{"DQM03", "DQM18", "DQM20", "DQD1A", "DQD08", "DQD10", "DQD1M", "DQD1N"};
  return a.contains(f);
}

// The fields in which Enter looks for an existing customer before moving on: the name, both
// delivery place lines and the phone numbers.
bool isDupeField(const QString& f) {
  return f == QLatin1String("KVM01") || f == QLatin1String("DQM07") || f == QLatin1String("DQM10") ||
         OrderDraft::PhoneFields().contains(f);
}

QColor grey() { return QColor(235, 235, 235); }

// Setting a line edit's text drops its selection and undo history and moves the cursor, so an
// unchanged cell is left alone.
void setIfChanged(TxEdit* e, const QString& text) {
  if (e->text() != text) e->setText(text);
}

// Empty for the cells of the order lines, which carry a "row" property instead.
QString fieldOf(const QObject* o) { return o->property("field").toString(); }

}  // namespace

QColor TFormDQDayMenu::NewCustomerGrey() { return grey(); }
QColor TFormDQDayMenu::MatchedBlue() { return QColor(216, 228, 248); }

namespace {

// The order windows open now, oldest first: where the keys go when one
// of them closes.
QList<QPointer<TFormDQDayMenu>>& openOrderWindows() {
  // An entry turns null by itself when its window is destroyed, so whoever walks the list has to
  // skip nulls.
  static QList<QPointer<TFormDQDayMenu>> windows;
  return windows;
}

// The daily order board, as it registered itself.
QWidget* orderBoardWindow() { return xScreenInstance(QStringLiteral("FormDQDay")); }

}  // namespace

TFormDQDayMenu::TFormDQDayMenu(QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::Tool | Qt::WindowStaysOnTopHint), m_draft(std::make_unique<OrderDraft>()) {
  // The window deletes itself after closing; an opener that keeps a pointer to it must use one
  // that notices this.
  setAttribute(Qt::WA_DeleteOnClose);
  openOrderWindows().removeAll(nullptr);
  openOrderWindows().append(this);
  setWindowTitle(QStringLiteral(" 주문내역입력"));
  setFont(xFormFont(12));
  buildUi();
}

TFormDQDayMenu::~TFormDQDayMenu() {
  openOrderWindows().removeAll(this);
  // Covers a window destroyed without a close event, which still has its filter on the
  // application.
  if (m_filterInstalled) qApp->removeEventFilter(this);
}

void TFormDQDayMenu::setArgs(const TOrderWindowArgs& args) { m_draft->SetArgs(args); }

// ---- layout -------------------------------------------------------------------------------

TxEdit* TFormDQDayMenu::makeEdit(const QString& field, int bytes, const QString& format) {
  // The name is kept twice: as a property, by which an event finds its field, and as the key in
  // m_edits, over which readScreen and showScreen loop. An edit made here therefore takes part in
  // both without further code.
  TxEdit* e = xFieldEdit(this, QStringLiteral("Edit") + field, bytes, format);
  e->setProperty("field", field);
  xFitEditWidth(e, bytes, 4, 20);
  m_edits.insert(field, e);
  return e;
}

QLabel* TFormDQDayMenu::makeLabel(const QString& field, const QString& text, bool clickable) {
  QLabel* l = xFieldLabel(this, QStringLiteral("Label") + field, text, clickable);
  l->setProperty("field", field);
  l->setAutoFillBackground(true);
  // eventFilter looks for this property; a caption without it lets the mouse press through.
  if (clickable) l->setProperty("clickable", true);
  m_labels.insert(field, l);
  return l;
}

void TFormDQDayMenu::buildUi() {
  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(6, 6, 6, 6);
  top->setSpacing(4);
  // Three columns: the customer block with the order fields below it, the
  // order lines, the memo with the sales history.
  auto* upper = new QHBoxLayout;
  top->addLayout(upper);
  auto* left = new QVBoxLayout;
  upper->addLayout(left, 4);

  // The customer block.
  GroupCustomer = new QGroupBox(QStringLiteral(" 고객정보(신규고객) "), this);
  auto* g = new QGridLayout(GroupCustomer);
  g->setSpacing(3);
  int r = 0;
  // Puts the caption in column `col` and its edit in the next one, over `span` columns. `r` is
  // captured by reference, so the ++r between the calls is what starts a new grid row.
  auto row = [&](const char* f, const char* caption, int bytes, const QString& format, int col, int span,
                 bool clickable = false) {
    g->addWidget(makeLabel(QString::fromLatin1(f), QString::fromUtf8(caption), clickable), r, col);
    g->addWidget(makeEdit(QString::fromLatin1(f), bytes, format), r, col + 1, 1, span);
  };
  row("KVM05", "고객번호", 10, {}, 0, 1);
  row("DQM01", "*등록일자", 10, kDate, 2, 1, true);
  ++r;
  row("KVM01", "고객성명", 12, {}, 0, 1);
  row("DQM11", "고객정보", 38, {}, 2, 3);
  ++r;
  row("DQM07", "배달장소", 38, {}, 0, 5);
  ++r;
  g->addWidget(makeEdit("DQM10", 38), r, 1, 1, 5);
  ++r;
  row("KVM34", "전화번호", 14, {}, 0, 1);
  row("KVM12", "휴 대 폰", 14, QStringLiteral("###-##########"), 2, 2);
  ++r;
  row("KVM27", "기타전화", 14, {}, 0, 1);
  g->addWidget(makeEdit("KVM28", 14), r, 2, 1, 2);
  g->addWidget(makeEdit("KVM35", 14), r, 4, 1, 2);
  ++r;
  row("KVM31", "고객주소", 7, QStringLiteral("###-###"), 0, 1);
  g->addWidget(makeEdit("KVM32", 40), r, 2, 1, 4);
  ++r;
  g->addWidget(makeEdit("KVM33", 50), r, 1, 1, 4);
  CheckBoxRoad = new QCheckBox(QStringLiteral("도로명"), this);
  CheckBoxRoad->setObjectName(QStringLiteral("CheckBoxKVM80"));
  g->addWidget(CheckBoxRoad, r, 5);
  ++r;
  row("DQM16", "회원구분", 1, {}, 0, 1, true);
  edit("DQM16")->setToolTip(QStringLiteral("(0,1,2,3)"));
  row("DQM17", "가입일자", 10, kDate, 2, 1);
  row("DQM12", "카드번호", 12, {}, 4, 1);
  ++r;
  row("DQM02", "이용횟수", 4, {}, 0, 1);
  row("DQM03", "누적금액", 10, kAmount8, 2, 1);
  row("DQM15", "최종방문", 10, kDate, 4, 1);
  ++r;
  row("DQM04", "결혼기념", 10, kDate, 0, 1, true);
  row("DQM05", "생일기념", 10, kDate, 2, 1);
  row("DQM06", "*양음", 2, {}, 4, 1, true);
  ++r;
  row("DQM18", "미 수 금", 10, kAmount8, 0, 1);
  row("DQM20", "포 인 트", 10, kAmount8, 2, 1);
  LabelOtherCalendar = new QLabel(QStringLiteral("음력생일"), this);
  LabelOtherCalendar->setObjectName(QStringLiteral("LabelOtherCalendar"));
  EditOtherCalendar = new TxEdit(this);
  EditOtherCalendar->setObjectName(QStringLiteral("EditOtherCalendar"));
  EditOtherCalendar->setReadOnly(true);
  EditOtherCalendar->setFocusPolicy(Qt::NoFocus);
  g->addWidget(LabelOtherCalendar, r, 4);
  g->addWidget(EditOtherCalendar, r, 5);
  // Figures the user cannot type, kept out of the tab order as well. readScreen still reads them
  // back with the other edits, so their text has to stay in the form showScreen gives it.
  for (const char* f : {"DQM02", "DQM03", "DQM15", "DQM18", "DQM20"}) {
    TxEdit* e = edit(QString::fromLatin1(f));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setColor(grey());
  }
  edit("DQM02")->setAlignment(Qt::AlignRight);
  for (const char* f : {"KVM01", "DQM07", "DQM10", "DQM11", "KVM32", "KVM33"})
    edit(QString::fromLatin1(f))->setImeMode(TxEdit::ImeMode::Hangul);
  for (const char* f : {"KVM05", "KVM34", "KVM27", "KVM28", "KVM35", "DQM12"})
    edit(QString::fromLatin1(f))->setImeMode(TxEdit::ImeMode::Alpha);
  left->addWidget(GroupCustomer);

  // Memo and history.
  auto* side = new QVBoxLayout;
  MemoGuest = new QPlainTextEdit(this);
  MemoGuest->setObjectName(QStringLiteral("MemoGuest"));
  ListHistory = new QListWidget(this);
  ListHistory->setObjectName(QStringLiteral("ListHistory"));
  ListHistory->setFont(QFont(QStringLiteral("NanumGothicCoding"), 8));
  ListHistory->setFocusPolicy(Qt::NoFocus);
  xRowsApart(ListHistory);  // the Hangul of two lines never touches
  MemoGuest->setMinimumWidth(300);
  // A history line (count, date, time / product, quantity, amount: 60
  // columns of the fixed-pitch font) reads whole.
  ListHistory->setMinimumWidth(QFontMetrics(ListHistory->font()).horizontalAdvance(QString(60, QLatin1Char('0'))) +
                               ListHistory->verticalScrollBar()->sizeHint().width() + 2 * ListHistory->frameWidth() +
                               8);
  side->addWidget(MemoGuest, 2);
  side->addWidget(ListHistory, 3);

  // The order lines.
  auto* lines = new QGridLayout;
  lines->setSpacing(2);
  lines->setVerticalSpacing(1);
  const char* heads[] = {"약명", "제품명", "단가", "수량", "금액", "취소"};
  // The headings start at grid column 1, because column 0 holds the row buttons.
  for (int c = 0; c < 6; ++c) {
    auto* h = new QLabel(QString::fromUtf8(heads[c]), this);
    h->setAlignment(Qt::AlignCenter);
    lines->addWidget(h, 0, c + 1);
  }
  for (int i = 1; i <= kMenuLines; ++i) {
    const QString slot = OrderDraft::SlotLetter(i);
    // The "&" makes Alt with the row's letter press the button, which opens the product picker for
    // that row.
    auto* b = new QPushButton(QStringLiteral("&") + slot, this);
    b->setObjectName(QStringLiteral("ButtonRow") + slot);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    b->setFixedWidth(28);
    connect(b, &QPushButton::clicked, this, [this, i] { rowButtonClicked(i); });
    m_rowButton[i - 1] = b;
    auto cell = [&](const QString& kind, int bytes, const QString& format) {
      auto* e = new TxEdit(this);
      e->setObjectName(kind + slot);
      // Rows count from 1 here and in the draft's Lines, while the window's cell arrays count from
      // 0, hence the i - 1 throughout.
      e->setProperty("row", i);
      if (format.isEmpty())
        e->setMaxLength(bytes);
      else
        e->setTextFormat(format);
      return e;
    };
    m_code[i - 1] = cell(QStringLiteral("EditCode"), 4, {});
    m_code[i - 1]->setCharCase(TxEdit::CharCase::Upper);
    m_code[i - 1]->setImeMode(TxEdit::ImeMode::Alpha);
    m_code[i - 1]->setKeyEnter(false);
    m_code[i - 1]->setFixedWidth(56);
    m_name[i - 1] = cell(QStringLiteral("EditName"), 16, {});
    m_name[i - 1]->setImeMode(TxEdit::ImeMode::Hangul);
    m_price[i - 1] = cell(QStringLiteral("EditPrice"), 0, QStringLiteral("9,999,999"));
    m_qty[i - 1] = cell(QStringLiteral("EditQty"), 0, QStringLiteral("999,999"));
    m_amount[i - 1] = cell(QStringLiteral("EditAmount"), 0, kAmount8);
    // The amount is computed by the draft; readLines does not read this cell back.
    m_amount[i - 1]->setReadOnly(true);
    m_amount[i - 1]->setFocusPolicy(Qt::NoFocus);
    m_amount[i - 1]->setColor(grey());
    m_name[i - 1]->setFixedWidth(136);
    m_price[i - 1]->setFixedWidth(76);
    m_qty[i - 1]->setFixedWidth(60);
    m_amount[i - 1]->setFixedWidth(86);
    auto* letter = new QLabel(slot, this);
    letter->setObjectName(QStringLiteral("LabelClear") + slot);
    letter->setProperty("row", i);
    letter->setAlignment(Qt::AlignCenter);
    letter->setAutoFillBackground(true);
    letter->setStyleSheet(QStringLiteral("background-color: yellow"));
    letter->setCursor(Qt::PointingHandCursor);
    letter->setFixedWidth(24);
    m_letter[i - 1] = letter;
    lines->addWidget(b, i, 0);
    lines->addWidget(m_code[i - 1], i, 1);
    lines->addWidget(m_name[i - 1], i, 2);
    lines->addWidget(m_price[i - 1], i, 3);
    lines->addWidget(m_qty[i - 1], i, 4);
    lines->addWidget(m_amount[i - 1], i, 5);
    lines->addWidget(letter, i, 6);
  }
  // Row 0 has the headings and rows 1 to 14 the lines; the empty row 15 takes the spare height, so
  // the lines stay together at the top.
  lines->setRowStretch(15, 1);
  upper->addLayout(lines, 4);
  upper->addLayout(side, 3);

  // The order fields.
  auto* o = new QGridLayout;
  int q = 0;
  int col = 0;
  // Lays out two fields to a grid row: the first at columns 0 and 1, the second at 3 and 4, after
  // which `q` moves down. Column 2 stays free for a unit sign.
  auto ofield = [&](const char* f, const char* caption, int bytes, const QString& format, bool clickable) {
    o->addWidget(makeLabel(QString::fromLatin1(f), QString::fromUtf8(caption), clickable), q, col);
    o->addWidget(makeEdit(QString::fromLatin1(f), bytes, format), q, col + 1);
    if (col == 0) {
      col = 3;
    } else {
      col = 0;
      ++q;
    }
  };
  ofield("DQD09", "할 인 율", 2, QStringLiteral("99"), true);
  // After the first field `q` is still 0, so the sign lands beside the discount rate. Another
  // field placed before this line would change that.
  o->addWidget(new QLabel(QStringLiteral("%"), this), q, 2);
  ofield("DQD1A", "할 인 액", 6, QStringLiteral("999,999"), true);
  ofield("DQD08", "합계금액", 10, kAmount8, true);
  ofield("DQD10", "할 인 후", 10, kAmount8, true);
  ofield("DQD1M", "적립포인트", 10, kAmount8, true);
  ofield("DQD1N", "공제포인트", 10, kAmount8, true);
  ofield("DQD1D", "접 수 자", 10, {}, true);
  ofield("DQD1T", "예약시간", 5, QStringLiteral("99:99"), false);
  // The sums the save computes from the lines (the points by the points
  // setting, or left as loaded where points are off) are shown, never typed.
  for (const char* f : {"DQD08", "DQD10", "DQD1M"}) xSetFieldReadOnly(edit(QString::fromLatin1(f)), true);
  RadioCash = new QRadioButton(QStringLiteral("현금결제"), this);
  RadioCard = new QRadioButton(QStringLiteral("카드결제"), this);
  RadioCredit = new QRadioButton(QStringLiteral("신용결제"), this);
  RadioCash->setChecked(true);
  auto* pay = new QHBoxLayout;
  pay->addWidget(RadioCash);
  pay->addWidget(RadioCard);
  pay->addWidget(RadioCredit);
  pay->addStretch();
  o->addLayout(pay, q, 0, 1, 5);
  left->addLayout(o);
  left->addStretch();

  auto* notes = new QHBoxLayout;
  notes->addWidget(makeLabel("DQD1E", QStringLiteral("특기사항[F8]")));
  notes->addWidget(makeEdit("DQD1E", 46), 1);
  top->addLayout(notes);

  auto* buttons = new QHBoxLayout;
  auto button = [&](const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromUtf8(caption), this);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    // Pressing a button leaves the focus in the cell being edited, so no focus-out brings that
    // cell into the draft. menuBoard and SaveOrder therefore read the cells themselves.
    b->setFocusPolicy(Qt::NoFocus);
    buttons->addWidget(b);
    return b;
  };
  ButtonMenu = button("ButtonMenu", "메뉴판[F5]");
  ButtonMemo = button("ButtonMemo", "메모장[F6]");
  ButtonPicture = button("ButtonPicture", "약도[F7]");
  ButtonPlace = button("ButtonPlace", "배달장소[F9]");
  buttons->addStretch();
  ButtonSave = button("ButtonSave", "저장[F12]");
  ButtonCancel = button("ButtonCancel", "취소[F4]");
  top->addLayout(buttons);

  connect(ButtonMenu, &QPushButton::clicked, this, [this] { menuBoard(); });
  connect(ButtonMemo, &QPushButton::clicked, this, [this] { memoWindow(); });
  connect(ButtonPicture, &QPushButton::clicked, this, [this] { pictureWindow(); });
  connect(ButtonPlace, &QPushButton::clicked, this, [this] { PickDeliveryPlace(); });
  connect(ButtonSave, &QPushButton::clicked, this, [this] { SaveOrder(); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { cancelClicked(); });
  // Connected to clicked and not to toggled, so that setChecked from a load or an address search
  // does not start another address conversion.
  connect(CheckBoxRoad, &QCheckBox::clicked, this, [this](bool on) { roadNameToggled(on); });
  connect(MemoGuest, &QPlainTextEdit::textChanged, this, [this] {
    // Filling the memo from the draft is not a change by the user.
    if (!m_loading) m_draft->MemoChanged = true;
  });
  // The wedding highlight follows the date while it is typed, so the text goes into the draft at
  // each change and the colours are applied again.
  connect(edit("DQM04"), &QLineEdit::textChanged, this, [this] {
    if (m_loading) return;
    m_draft->Fields["DQM04"] = edit("DQM04")->text();
    m_draft->CheckWedding();
    applyLook();
  });
}

// ---- show and close --------------------------------------------------------------------------

void TFormDQDayMenu::showEvent(QShowEvent* e) {
  // A window can be shown more than once; opening, loading and placing it belong to the first time
  // only.
  if (!m_shown) {
    m_shown = true;
    OrderDraft& d = *m_draft;
    // The draft gets its settings and data folder before it opens or loads anything.
    d.Set = LoadDQSet();
    d.DataRoot = xServerPath();
    try {
      d.Open();
    } catch (const std::exception& err) {
      xEngineErrorMessage(err);
    }
    const QString red = QStringLiteral("color: red");
    for (const char* f : {"KVM01", "KVM12", "KVM27", "KVM34"})
      label(QString::fromLatin1(f))->setStyleSheet(d.Set.DupeOn ? red : QString());
    label("DQM07")->setStyleSheet(d.Set.DupeOn2 ? red : QString());
    // When the tables could not be opened the window still appears, but nothing is loaded, and
    // SaveOrder stops at the same test.
    if (d.isOpen()) LoadOrder(false);
    // The menu board is modal, so it is started from the event loop, after this show event has
    // returned. It opens by itself only for a known customer and when the setting asks for it.
    if (!d.NewCustomer && d.Set.MenuOK) QTimer::singleShot(0, this, [this] { ButtonMenu->click(); });
    d.MemoChanged = false;
    d.SyncMode = xIniRead(xLogFile(QStringLiteral("KVVELOTA.INI")), QStringLiteral("SET"), QStringLiteral("ST"),
                          QStringLiteral("N"));
    xReadPosition(this, kPosition, 210, 160);
    if (!m_filterInstalled) {
      // Keys and focus changes go to the child edits and not to this window, so the filter sits on
      // the application. m_filterInstalled keeps the removal in closeEvent and in the destructor
      // from happening twice.
      qApp->installEventFilter(this);
      m_filterInstalled = true;
    }
  }
  QWidget::showEvent(e);
}

void TFormDQDayMenu::closeEvent(QCloseEvent* e) {
  // Raised first: closing moves the focus, and a focus-out handled now would compute and show with
  // a draft that is being closed.
  m_closing = true;
  if (m_filterInstalled) {
    qApp->removeEventFilter(this);
    m_filterInstalled = false;
  }
  m_draft->Close();
  xWritePosition(this, kPosition, y(), x());
  e->accept();
  // Comes after the position is saved and the close is accepted. This window is still in the list
  // then, which is why handFocusOn skips it by name.
  handFocusOn();
}

// Gives the keys to the oldest other order window that is visible and not modal, and to the daily
// board when there is none. With neither, the focus is left to the system.
void TFormDQDayMenu::handFocusOn() {
  for (TFormDQDayMenu* w : openOrderWindows()) {
    if (!w || w == this || !w->isVisible() || w->isModal()) continue;
    w->raise();
    w->activateWindow();
    return;
  }
  QWidget* board = orderBoardWindow();
  if (board && board != this && board->isVisible() && !board->isModal()) {
    board->raise();
    board->activateWindow();
  }
}

// ---- loading and showing ----------------------------------------------------------------------

void TFormDQDayMenu::LoadOrder(bool addPrefillToPhone) {
  // An error does not end the load here: the screen is still filled from what the draft holds by
  // then, so the window and the draft agree.
  try {
    m_draft->LoadOrder(addPrefillToPhone);
  } catch (const std::exception& err) {
    xEngineErrorMessage(err);
  }
  if (!m_draft->LoadNotice.isEmpty()) xShowMessage(m_draft->LoadNotice);
  showScreen();
  focusTarget();
}

void TFormDQDayMenu::readScreen() {
  OrderDraft& d = *m_draft;
  for (auto it = m_edits.constBegin(); it != m_edits.constEnd(); ++it) {
    const QString& f = it.key();
    // The draft wants plain digits, so the number is parsed and written again without its commas;
    // DQM02 is a count with its own mask and is treated alike.
    if (isAmountField(f) || f == QLatin1String("DQM02"))
      d.Fields[f] = QString::number(xStrToInt(it.value()->text()));
    else
      d.Fields[f] = it.value()->text();
  }
  d.RoadName = CheckBoxRoad->isChecked();
  d.Memo = MemoGuest->toPlainText();
  d.Fields["DQDK1"] = RadioCard->isChecked()     ? QStringLiteral("카드")
                      : RadioCredit->isChecked() ? QStringLiteral("신용")
                                                 : QStringLiteral("현금");
  // Must follow the loop above, which stored the discount rate as shown; readLines replaces that
  // text with a plain number.
  readLines();
}

void TFormDQDayMenu::readLines() {
  TLibMenuRecord& l = m_draft->Lines;
  for (int i = 1; i <= kMenuLines; ++i) {
    // The cells show trimmed texts, so the draft's text is replaced only when the trimmed forms
    // differ. A code the draft holds with blanks around it keeps them as long as the user did not
    // change it.
    if (xTrim(l.Codes[i]) != xTrim(m_code[i - 1]->text())) l.Codes[i] = m_code[i - 1]->text();
    if (xTrim(l.Names[i]) != xTrim(m_name[i - 1]->text())) l.Names[i] = m_name[i - 1]->text();
    // An empty cell is meant to count as a number here, which is why prices and quantities are
    // taken over without a comparison.
    l.Prices[i] = xStrToInt(m_price[i - 1]->text());
    l.Quantities[i] = xStrToInt(m_qty[i - 1]->text());
  }
  m_draft->Fields["DQD09"] = QString::number(xStrToInt(edit("DQD09")->text()));
  m_draft->Fields["DQD1A"] = QString::number(xStrToInt(edit("DQD1A")->text()));
  m_draft->Fields["DQD1N"] = QString::number(xStrToInt(edit("DQD1N")->text()));
  // applyLook disables the points edits when PTMODE is "1", so the value read back is the one that
  // was shown. In the other modes this method leaves the draft's own figure alone.
  if (m_draft->Set.PTMODE == QLatin1String("1"))
    m_draft->Fields["DQD1M"] = QString::number(xStrToInt(edit("DQD1M")->text()));
}

void TFormDQDayMenu::ShowOrderLines() {
  // showScreen calls this with m_loading already up. Restoring the earlier value, rather than
  // lowering the flag, keeps it up for the rest of showScreen.
  const bool was = m_loading;
  m_loading = true;
  const TLibMenuRecord& l = m_draft->Lines;
  for (int i = 1; i <= kMenuLines; ++i) {
    setIfChanged(m_code[i - 1], xTrim(l.Codes[i]));
    setIfChanged(m_name[i - 1], xTrim(l.Names[i]));
    setIfChanged(m_price[i - 1], xFormatIntMask(l.Prices[i], QStringLiteral("9,999,999")).trimmed());
    setIfChanged(m_qty[i - 1], xFormatIntMask(l.Quantities[i], QStringLiteral("999,999")).trimmed());
    setIfChanged(m_amount[i - 1], xFormatIntMask(l.Amounts[i], kAmount8).trimmed());
  }
  m_loading = was;
}

void TFormDQDayMenu::showTotals() {
  const bool was = m_loading;
  m_loading = true;
  // The draft holds these as plain digits, so they are laid out again here. DQD09 is shown as it
  // is, since the rate has no thousands to separate.
  for (const char* f : {"DQD08", "DQD10", "DQD1M", "DQD1N", "DQD1A"}) {
    const QString name = QString::fromLatin1(f);
    setIfChanged(edit(name), xFormatIntMask(xStrToInt(m_draft->field(name)), kAmount8).trimmed());
  }
  setIfChanged(edit("DQD09"), m_draft->field("DQD09"));
  m_loading = was;
}

void TFormDQDayMenu::showScreen() {
  // Keeps the memo's and the wedding date's change handlers from taking this fill for typing. The
  // flag is down at the end whatever it was before, unlike in the two show methods called below.
  m_loading = true;
  const OrderDraft& d = *m_draft;
  for (auto it = m_edits.constBegin(); it != m_edits.constEnd(); ++it) {
    const QString& f = it.key();
    const QString v = d.field(f);
    if (f == QLatin1String("DQM02"))
      it.value()->setText(xIsBlank(v) ? QString() : xFormatIntMask(xStrToInt(v), QStringLiteral("9999")).trimmed());
    else if (isAmountField(f))
      it.value()->setText(xIsBlank(v) ? QString() : xFormatIntMask(xStrToInt(v), kAmount8).trimmed());
    else
      it.value()->setText(v);
  }
  CheckBoxRoad->setChecked(d.RoadName);
  MemoGuest->setPlainText(d.Memo);
  // Any other text, an empty one included, selects cash, so one of the three is set after each
  // load.
  const QString pay = d.field("DQDK1");
  (pay == QStringLiteral("카드")   ? RadioCard
   : pay == QStringLiteral("신용") ? RadioCredit
                                   : RadioCash)
      ->setChecked(true);
  ListHistory->clear();
  ListHistory->addItems(d.History);
  if (ListHistory->count() > 0) ListHistory->setCurrentRow(0);
  ShowOrderLines();
  showTotals();
  applyLook();
  m_loading = false;
}

// Derives colours, captions and enabled states from the draft alone, setting both the on and the
// off side of most of them. It can therefore be called again after any rule that may have changed
// a highlight or the kind of customer.
void TFormDQDayMenu::applyLook() {
  const OrderDraft& d = *m_draft;
  const bool fresh = d.NewCustomer;
  GroupCustomer->setTitle(fresh ? QStringLiteral(" 고객정보(신규고객) ") : QStringLiteral(" 고객정보(기존고객) "));
  QPalette p = palette();
  p.setColor(QPalette::Window, fresh ? grey() : xQColor(xFormColor()));
  setPalette(p);
  setAutoFillBackground(true);
  // Both windows work on material kept under the customer's number, so they wait until the
  // customer is a known one.
  ButtonMemo->setEnabled(!fresh);
  ButtonPicture->setEnabled(!fresh);
  for (int i = 0; i < kMenuLines; ++i) {
    m_name[i]->setReadOnly(!d.Set.INPOK);
    // With name entry off, Tab passes over the name cells, while a click can still put the cursor
    // in one.
    m_name[i]->setFocusPolicy(d.Set.INPOK ? Qt::StrongFocus : Qt::ClickFocus);
  }
  TxEdit* number = edit("KVM05");
  // The number identifies a known customer, so it can be typed only for a new one. handleFocusOut
  // applies the same rule.
  number->setReadOnly(!fresh);
  number->setFocusPolicy(fresh ? Qt::StrongFocus : Qt::NoFocus);
  number->setColor(fresh ? QColor(Qt::white) : grey());
  auto able = [&](const char* f, bool on) {
    TxEdit* e = edit(QString::fromLatin1(f));
    e->setEnabled(on);
    e->setColor(on ? QColor(Qt::white) : grey());
  };
  for (const char* f : {"DQM16", "DQM17", "DQM12"}) able(f, d.Set.GETMEM);
  for (const char* f : {"DQM04", "DQM05", "DQM06"}) able(f, d.Set.DAYOK);
  for (const char* f : {"DQD1M", "DQD1N"}) able(f, d.Set.PTMODE != QLatin1String("1"));
  for (const QString& f : OrderDraft::PhoneFields()) {
    TxEdit* e = edit(f);
    // The prefilled field is tested first, so red wins when one field is both prefilled and
    // matched.
    if (f == d.PrefilledField) {
      e->setColor(QColor(Qt::red));
      QPalette ep = e->palette();
      ep.setColor(QPalette::Text, Qt::white);
      e->setPalette(ep);
    } else if (f == d.MatchedField) {
      e->setColor(MatchedBlue());
    } else {
      e->setColor(QColor(Qt::white));
    }
  }
  const QString yellow = QStringLiteral("background-color: yellow");
  const QString greyBg = QStringLiteral("background-color: rgb(235, 235, 235)");
  label("DQM04")->setStyleSheet(d.WeddingHighlight ? yellow : greyBg);
  label("DQM05")->setStyleSheet(d.BirthdayHighlight ? yellow : greyBg);
  LabelOtherCalendar->setText(d.OtherCalendarCaption);
  EditOtherCalendar->setText(d.OtherCalendarDate);
}

void TFormDQDayMenu::focusTarget() {
  // Any target other than "KVM01" leads to the first code cell. The text is selected so that
  // typing replaces it.
  TxEdit* e = m_draft->FocusTarget == QLatin1String("KVM01") ? edit("KVM01") : m_code[0];
  e->setFocus();
  e->selectAll();
}

// ---- keys and mouse -------------------------------------------------------------------------------

bool TFormDQDayMenu::eventFilter(QObject* watched, QEvent* e) {
  // The filter sees the events of the whole application, so the tests that reject an event come
  // first.
  if (m_closing) return false;
  auto* w = qobject_cast<QWidget*>(watched);
  // Other order windows have filters of their own; each handles only the widgets inside its own
  // window.
  if (!w || w->window() != this) return false;
  switch (e->type()) {
    case QEvent::KeyPress:
      if (QApplication::activeModalWidget()) return false;
      return handleKey(w, static_cast<QKeyEvent*>(e));
    case QEvent::FocusOut:
      // The focus handlers run before the edit sees the event, and false lets the edit handle it
      // as well.
      if (qobject_cast<TxEdit*>(w)) handleFocusOut(w);
      return false;
    case QEvent::FocusIn:
      if (qobject_cast<TxEdit*>(w)) handleFocusIn(w);
      return false;
    case QEvent::MouseButtonPress:
      if (auto* l = qobject_cast<QLabel*>(w)) {
        // Letter labels of the order lines are recognised by their row, captions by the clickable
        // property. The press is consumed in both cases.
        if (l->property("clickable").toBool() || l->property("row").isValid()) {
          captionClicked(l);
          return true;
        }
      }
      return false;
    default:
      return false;
  }
}

// True means that the key is used up; false passes it on to the widget that has the focus.
bool TFormDQDayMenu::handleKey(QWidget* w, QKeyEvent* k) {
  const bool alt = k->modifiers() & Qt::AltModifier;
  // A function key is used up even when its button is disabled, so F6 for a new customer does
  // nothing at all.
  auto press = [](QPushButton* b) {
    if (b->isEnabled()) b->click();
    return true;
  };
  switch (k->key()) {
    case Qt::Key_F4:
      return press(ButtonCancel);
    case Qt::Key_F5:
      return press(ButtonMenu);
    case Qt::Key_F6:
      return press(ButtonMemo);
    case Qt::Key_F7:
      return press(ButtonPicture);
    case Qt::Key_F8:
      edit("DQD1E")->setFocus();
      edit("DQD1E")->selectAll();
      return true;
    case Qt::Key_F9:
      return press(ButtonPlace);
    case Qt::Key_F12:
      return press(ButtonSave);
    case Qt::Key_M:
      if (alt) {
        altM();
        return true;
      }
      return false;
    case Qt::Key_Minus:
      // Only the minus of the numeric keypad counts, and only in the two delivery place fields.
      // The arrow goes to the end of the text wherever the cursor stands.
      if (alt && (k->modifiers() & Qt::KeypadModifier)) {
        const QString f = fieldOf(w);
        if (f == QLatin1String("DQM07") || f == QLatin1String("DQM10")) {
          auto* e = static_cast<TxEdit*>(w);
          e->setText(e->text() + QStringLiteral("→"));
          return true;
        }
      }
      return false;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // A key held down would otherwise run the searches and open the pickers again and again.
      if (alt || k->isAutoRepeat()) return false;
      return handleEnter(w);
    default:
      return false;
  }
}

// Gives the row counted from 1, or 0 when the widget is not in that column, so the result also
// serves as a condition.
int TFormDQDayMenu::rowOf(QWidget* w, const std::array<TxEdit*, kMenuLines>& cells) const {
  for (int i = 0; i < kMenuLines; ++i)
    if (cells[i] == w) return i + 1;
  return 0;
}

// Returning true stops the edit's own handling of Enter, which is right where a step below has
// placed the focus itself. Code cells are tested first because they have no field name and would
// fall out at the next test.
bool TFormDQDayMenu::handleEnter(QWidget* w) {
  if (const int r = rowOf(w, m_code)) {
    codeEnter(r);
    return true;
  }
  const QString f = fieldOf(w);
  if (f.isEmpty()) return false;
  auto* e = qobject_cast<TxEdit*>(w);
  if (!e) return false;
  if (isDupeField(f)) {
    const QString text = m_draft->DuplicateText(f, e->text());
    // True means that a customer was chosen and the whole screen was loaded again. Without a
    // match, or after a cancelled choice, Enter goes on as usual.
    if (!text.isEmpty() && CheckDuplicate(text)) return true;
    return false;
  }
  if (f == QLatin1String("DQM01") && e->text() == kEmptyDate) {
    pickRegistrationDate();
    return true;
  }
  if (f == QLatin1String("DQM06") && xIsBlank(e->text())) {
    pickCalendarKind();
    return true;
  }
  if (f == QLatin1String("KVM32")) {
    addressEnter();
    return true;
  }
  // The search by post code runs only while the address is empty, so Enter here does not replace
  // an address already entered.
  if (f == QLatin1String("KVM31") && xIsBlank(edit("KVM32")->text())) {
    postCodeEnter();
    return true;
  }
  return false;
}

void TFormDQDayMenu::handleFocusOut(QWidget* w) {
  // Focus can move while the window is filling its edits; reading them at that point would put
  // half-filled values into the draft.
  if (m_loading) return;
  auto* e = static_cast<TxEdit*>(w);
  // Leaving one of these cells runs the full circle of read, compute and show, so the amount and
  // the totals follow at once. Code cells are absent because a code takes effect on Enter, in
  // codeEnter.
  if (rowOf(w, m_price) || rowOf(w, m_qty) || rowOf(w, m_name)) {
    readLines();
    m_draft->ComputeAmounts();
    ShowOrderLines();
    showTotals();
    return;
  }
  const QString f = fieldOf(w);
  // Either discount changes what is due, so the lines and totals are computed again. DQD1N, the
  // deducted points, has no such step here.
  if (f == QLatin1String("DQD09") || f == QLatin1String("DQD1A")) {
    readLines();
    m_draft->ComputeAmounts();
    ShowOrderLines();
    showTotals();
  } else if (f == QLatin1String("KVM05")) {
    if (!m_draft->NewCustomer) return;
    const QString typed = xTrim(e->text());
    if (!xIsSafeFileKey(typed)) {
      // The number names the customer's memo and picture files.
      xShowMessage(QStringLiteral("고객번호에는 \"/\", \"\\\", \"..\" 를 쓸 수 없습니다.\r확인후 다시 입력바랍니다."));
      e->setText(m_draft->CustomerNo);
      // The focus is still on its way to another widget during a focus-out, so it can be brought
      // back only once that move is finished.
      QTimer::singleShot(0, e, [e] { e->setFocus(); });
      return;
    }
    // Customer numbers are kept right-aligned in 10 characters: "123" gets seven blanks in front.
    // The draft takes the aligned form at once.
    e->setText(xPadLeft(typed, 10));
    m_draft->Fields["KVM05"] = e->text();
  } else if (OrderDraft::PhoneFields().contains(f) && f != QLatin1String("KVM12")) {
    const QString laid = xFormatTelNo(e->text());
    if (laid != e->text()) e->setText(laid);
  } else if (f == QLatin1String("KVM12")) {
    const QString laid = xFormatTelNo(xTrim(e->text()));
    // The mobile field has its own mask, and a number of up to 8 digits stays as typed: 8 digits
    // are left alone, 9 are laid out.
    if (xDigitsOnly(e->text()).size() > 8 && laid != e->text()) e->setText(laid);
  } else if (f == QLatin1String("DQM05")) {
    // The draft's birthday rule knows nothing of the edits, so the date and its calendar kind are
    // both copied before it runs.
    m_draft->Fields["DQM05"] = e->text();
    m_draft->Fields["DQM06"] = edit("DQM06")->text();
    ShowBirthdayLunar();
  }
}

void TFormDQDayMenu::handleFocusIn(QWidget* w) {
  const QString f = fieldOf(w);
  auto* e = static_cast<TxEdit*>(w);
  if (f == QLatin1String("KVM12"))
    QTimer::singleShot(0, e, [e] { e->setSelection(2, 12); });
  else if (f == QLatin1String("KVM33") && xTrim(e->text()).startsWith(QLatin1Char('(')))
    QTimer::singleShot(0, e, [e] { e->setSelection(0, 1); });
}

void TFormDQDayMenu::captionClicked(QLabel* l) {
  if (l->property("row").isValid()) {
    // A click on the letter clears the line at once, without asking.
    clearRow(l->property("row").toInt());
    return;
  }
  const QString f = fieldOf(l);
  if (f == QLatin1String("DQM01")) {
    pickRegistrationDate();
    return;
  }
  if (f == QLatin1String("DQM06")) {
    pickCalendarKind();
    return;
  }
  TxEdit* e = edit(f);
  if (!e) return;
  if (f == QLatin1String("DQD1A")) {
    // The caption switches between no discount and the whole sum. With a total of 12,000 and a
    // discount of "0" a click puts in 12,000, and the next click sets "0" again; an empty field
    // also becomes "0". The totals follow when the focus leaves the edit, which handleFocusOut
    // notices.
    e->setText(xTrim(e->text()) != QLatin1String("0") ? QStringLiteral("0") : edit("DQD08")->text());
  }
  e->setFocus();
  e->selectAll();
}

// ---- lines -----------------------------------------------------------------------------------------

void TFormDQDayMenu::codeEnter(int row) {
  // The draft must have the other cells' typing first, because ShowOrderLines below writes the
  // draft over them.
  readLines();
  QString pickerText;
  OrderDraft::CodeEnter what = OrderDraft::CodeEnter::MoveOn;
  try {
    what = m_draft->EnterCode(row, m_code[row - 1]->text(), pickerText);
  } catch (const std::exception& err) {
    xEngineErrorMessage(err);
    // After an error the focus stays in the code cell, so the code can be entered again.
    return;
  }
  ShowOrderLines();
  showTotals();
  if (what == OrderDraft::CodeEnter::MoveOn) {
    // focusNextChild counts from the widget that has the focus, so the focus is put on this row's
    // code cell first.
    m_code[row - 1]->setFocus();
    focusNextChild();
    return;
  }
  // A cancelled picker moves nothing, and the user goes on in the same code cell.
  if (PickProductForLine(row, pickerText) == QDialog::Accepted) {
    m_code[row - 1]->setFocus();
    focusNextChild();
  }
}

int TFormDQDayMenu::PickProductForLine(int row, const QString& text) {
  TFormDQDayItem picker(this);
  picker.FilterText = xTrim(text);
  picker.PriceMode = m_draft->Set.DCMODE;
  picker.MemberGrade = xStrToInt(edit("DQM16")->text());
  picker.PriceHighlight = true;
  const int result = picker.exec();
  if (result == QDialog::Accepted) {
    // Read again after the dialog, so that filling this row starts from the cells as they stand
    // and showing the lines loses nothing.
    readLines();
    try {
      // Only the code is handed over; name and price come from the draft's rule and not from the
      // picker's ChosenPrice.
      m_draft->FillLineFromProduct(row, picker.ChosenCode);
    } catch (const std::exception& err) {
      xEngineErrorMessage(err);
    }
    ShowOrderLines();
    showTotals();
  }
  return result;
}

void TFormDQDayMenu::rowButtonClicked(int row) {
  m_code[row - 1]->setFocus();
  // The empty text lists all products. The move starts at the code cell focused above: onward
  // after a choice, back to the field before it after a cancel.
  if (PickProductForLine(row, QString()) == QDialog::Accepted)
    focusNextChild();
  else
    focusPreviousChild();
}

void TFormDQDayMenu::clearRow(int row) {
  // Typing in the other rows goes into the draft before they are all shown again.
  readLines();
  m_draft->ClearRow(row);
  // Shown before the focus moves: leaving a cell reads the cells again.
  ShowOrderLines();
  showTotals();
  m_code[row - 1]->setFocus();
}

void TFormDQDayMenu::menuBoard() {
  readLines();
  std::unique_ptr<TMenuBoardView> board;
  if (m_draft->Set.MEMODE == QLatin1String("1"))
    board = std::make_unique<TFormDQDayList>(this);
  else
    board = std::make_unique<TFormDQDayList2>(this);
  // The board edits a copy, so cancelling it leaves the order's lines as they were.
  board->Lines = m_draft->Lines;
  try {
    if (board->exec() == QDialog::Accepted) {
      m_draft->Lines = board->Lines;
      // The board returns the chosen lines, and each one with a code is filled again from the
      // product table. A line without a code is kept as the board gave it.
      for (int i = 1; i <= kMenuLines; ++i)
        if (!xIsBlank(m_draft->Lines.Codes[i])) m_draft->FillLineFromProduct(i, m_draft->Lines.Codes[i]);
    }
    // Runs after a cancel too, because the cells read at the top may have changed since the last
    // computation.
    m_draft->ComputeAmounts();
  } catch (const std::exception& err) {
    xEngineErrorMessage(err);
  }
  ShowOrderLines();
  showTotals();
}

// ---- neighbours ---------------------------------------------------------------------------------------

void TFormDQDayMenu::memoWindow() {
  const QString path = xCustomerMemoPath(m_draft->CustomerNo);
  if (xEditMemoFile(this, path, MemoGuest->width(), MemoGuest->font().pointSize(), m_draft->Set.GoMemo)) {
    m_loading = true;
    MemoGuest->setPlainText(xReadMemoLines(path).join(QLatin1Char('\n')));
    m_loading = false;
    // Set by hand, since m_loading kept the text change above from marking the memo.
    m_draft->MemoChanged = true;
  }
}

void TFormDQDayMenu::pictureWindow() {
  xShowPictureModal(this, xTrim(m_draft->CustomerNo), xTrim(edit("KVM01")->text()), xTrim(edit("KVM32")->text()),
                    xTrim(edit("KVM33")->text()));
}

void TFormDQDayMenu::PickDeliveryPlace() {
  TDeliveryPlace place;
  if (xPickDeliveryPlace(this, QString(), place)) {
    // The places go into the edits alone; the draft gets them when the save calls readScreen.
    edit("DQM07")->setText(place.Place1);
    edit("DQM10")->setText(place.Place2);
  }
}

void TFormDQDayMenu::ShowBirthdayLunar() {
  m_draft->ShowBirthdayLunar();
  applyLook();
}

void TFormDQDayMenu::pickCalendarKind() {
  QString kind = edit("DQM06")->text();
  if (xPickCalendarKind(this, kind)) {
    edit("DQM06")->setText(kind);
    // Kind and date go into the draft together, because the birthday rule reads both from there.
    m_draft->Fields["DQM06"] = kind;
    m_draft->Fields["DQM05"] = edit("DQM05")->text();
    ShowBirthdayLunar();
  }
}

void TFormDQDayMenu::pickRegistrationDate() {
  QString date;
  if (xCalendarSelect(date)) edit("DQM01")->setText(date);
  edit("DQM01")->setFocus();
}

void TFormDQDayMenu::addressEnter() {
  TxEdit* code = edit("KVM31");
  TxEdit* address = edit("KVM32");
  TxEdit* detail = edit("KVM33");
  // A lone "-" is what the post code mask leaves when nothing is typed. With an address and a post
  // code both present there is nothing to search, and Enter just moves on.
  if (!xIsBlank(address->text()) && xTrim(code->text()) != QLatin1String("-")) {
    focusNextChild();
    return;
  }
  TxZipCode zip;
  zip.Parent = this;
  if (zip.Seek(address->text(), detail->text(), CheckBoxRoad->isChecked())) {
    // Setting the box from code raises no click, so the address just found is not converted again
    // by roadNameToggled.
    CheckBoxRoad->setChecked(zip.Kind == 1);
    code->setText(zip.PostCode);
    address->setText(zip.Address);
    detail->setText(zip.Extra);
  }
  // The focus goes to the detail line even after a cancelled search, so the rest of the address
  // can be typed there.
  detail->setFocus();
  detail->setSelection(0, 1);
}

void TFormDQDayMenu::postCodeEnter() {
  TxEdit* address = edit("KVM32");
  TxZipCode zip;
  zip.Parent = this;
  if (zip.SeekCode(edit("KVM31")->text(), edit("KVM33")->text(), CheckBoxRoad->isChecked())) {
    CheckBoxRoad->setChecked(zip.Kind == 1);
    edit("KVM31")->setText(zip.PostCode);
    address->setText(zip.Address);
    edit("KVM33")->setText(zip.Extra);
  }
  address->setFocus();
  address->setCursorPosition(address->text().size());
}

void TFormDQDayMenu::roadNameToggled(bool on) {
  TxEdit* address = edit("KVM32");
  // Only switching the box on converts; switching it off leaves the texts as they are. When no
  // road address is found they stay unchanged as well.
  if (on && !xIsBlank(address->text())) {
    QString road, rest, post;
    // The address and its detail are searched as one text, built before either edit is overwritten
    // with the result.
    if (xRoadAddress(xProgramFolder(), xTrim(address->text()) + " " + xTrim(edit("KVM33")->text()), road, rest, post)) {
      address->setText(road);
      edit("KVM31")->setText(post);
      edit("KVM33")->setText(rest);
    }
  }
  focusNextChild();
}

void TFormDQDayMenu::altM() {
  QTextDocument* doc = MemoGuest->document();
  QTextCursor c(doc);
  // New notes go to the top or to the bottom of the memo, depending on the setting, on a line of
  // their own.
  if (m_draft->Set.GoMemo) {
    if (!doc->firstBlock().text().trimmed().isEmpty() || doc->isEmpty()) {
      c.movePosition(QTextCursor::Start);
      // With "abc" as the first line, a line break at the start leaves an empty line above it for
      // the cursor. A first line that is already empty is used as it is.
      if (!doc->firstBlock().text().trimmed().isEmpty()) {
        c.insertBlock();
        c.movePosition(QTextCursor::Start);
      }
    }
    c.movePosition(QTextCursor::Start);
  } else {
    c.movePosition(QTextCursor::End);
    // A new line is added at the end only when the last one has text, so repeated presses do not
    // pile up empty lines.
    if (!doc->lastBlock().text().trimmed().isEmpty()) c.insertBlock();
    c.movePosition(QTextCursor::End);
    c.movePosition(QTextCursor::StartOfBlock);
  }
  MemoGuest->setTextCursor(c);
  MemoGuest->setFocus();
}

void TFormDQDayMenu::cancelClicked() {
  // The question belongs to this button and its key; closeEvent itself accepts without asking.
  if (xShowMessageYN(QStringLiteral("확실히 저장을 취소하시겠습니까 ?\r\r\"예\"를 선택하면 저장이 취소됩니다")))
    close();
}

// ---- duplicate check ----------------------------------------------------------------------------------

bool TFormDQDayMenu::CheckDuplicate(const QString& text) {
  QList<uint32_t> matches;
  try {
    matches = m_draft->DuplicateMatches(text);
  } catch (const std::exception& err) {
    xEngineErrorMessage(err);
    return false;
  }
  // Searching before the dialog is created keeps it from opening over an empty list.
  if (matches.isEmpty()) return false;
  TFormDQGuestDupe dupe(this);
  dupe.SearchText = text;
  const int result = dupe.exec();
  // Record numbers start at 1, so 0 or less means that no row was chosen.
  if (result != QDialog::Accepted || dupe.ChosenRecNo <= 0) return false;
  try {
    m_draft->ChooseCustomer(static_cast<uint32_t>(dupe.ChosenRecNo), dupe.AddCallerNumber);
  } catch (const std::exception& err) {
    xEngineErrorMessage(err);
  }
  if (!m_draft->LoadNotice.isEmpty()) xShowMessage(m_draft->LoadNotice);
  showScreen();
  focusTarget();
  return true;
}

// ---- save ---------------------------------------------------------------------------------------------

OrderSaver& TFormDQDayMenu::saver() {
  // Created at the first use and then kept, because SaveOrder asks the same object for the message
  // and the stopped record after Save has returned. It works on this window's draft by reference.
  if (!m_saver) {
    m_saver = std::make_unique<OrderSaver>(*m_draft);
    // A new order's receipt prints at once: a driver print does not wait
    // in the page set-up.
    m_saver->printReceipt = [this](const QString& orderNo) {
      xPrintNewOrderReceipt(this, nullptr, m_draft->OrderDate.date(), orderNo, m_draft->Set);
    };
  }
  return *m_saver;
}

void TFormDQDayMenu::SaveOrder() {
  if (!m_draft->isOpen()) return;
  readScreen();
  // Taken before the save works on the draft, so the board hears whether the order was new when
  // the user pressed save.
  const bool newOrder = m_draft->NewOrder;
  OrderSaver::Result result = OrderSaver::Result::Refused;
  // Goes round again only when the user chooses to save over the other PC's change. The next pass
  // can stop again, and the question is then asked again.
  for (;;) {
    try {
      result = saver().Save();
    } catch (const std::exception& err) {
      // What was committed stays; the window keeps its content and shows
      // what the save already made of it (a known customer, a change).
      xEngineErrorMessage(err);
      showScreen();
      return;
    }
    if (result != OrderSaver::Result::Elsewhere) break;
    // The customer or the order another PC changed meanwhile: written over,
    // loaded again (that block alone; the rest of the typing stays) or kept
    // unsaved. Nothing was written.
    xLoadedRecord& stopped = *saver().stopped();
    const xLoadedAnswer answer = xAnswerLoadedCheck(stopped, false);
    if (answer == xLoadedAnswer::SaveAgain) continue;
    if (answer == xLoadedAnswer::Reload) {
      try {
        // The saver hands back one of the draft's own two records, so comparing addresses tells
        // the order from the customer.
        if (&stopped == &m_draft->LoadedOrder) {
          // LoadOrderLines reads the day table's current record, so the table has to stand on the
          // changed order first.
          m_draft->Day.table().goTo(stopped.recNo());
          m_draft->LoadOrderLines();
        } else {
          m_draft->ReloadCustomer();
        }
      } catch (const std::exception& err) {
        xEngineErrorMessage(err);
      }
      showScreen();
    }
    // Loading again does not save: the user sees the other PC's values and has to press save once
    // more.
    return;
  }
  if (!saver().message().isEmpty()) xShowMessage(saver().message());
  // The message above is shown for a refusal as well; the window then stays open with everything
  // typed.
  if (result != OrderSaver::Result::Saved) return;
  // Must come before close(), which closes the day table whose record count is passed on. Without
  // a board the cast gives null, and the step is left out.
  if (auto* board = dynamic_cast<IxOrderBoard*>(orderBoardWindow()))
    board->OrderSaved(newOrder, m_draft->Day.active() ? m_draft->Day.table().recCount() : 0);
  close();
}

// ---- registration -----------------------------------------------------------------------------------

void RegisterOrderEntryScreens() {
  xRegisterOrderWindow([](QWidget* owner, const TOrderWindowArgs& args) -> QWidget* {
    auto* w = new TFormDQDayMenu(owner);
    // The arguments are in the draft before the window is returned, and so before the first show,
    // which loads by them.
    w->setArgs(args);
    if (!args.WindowName.isEmpty()) w->setObjectName(args.WindowName);
    return w;
  });
  xRegisterScreen(QStringLiteral("TFormDQGuestDupe"), [](QWidget* owner) { return new TFormDQGuestDupe(owner); });
}

#include "moc_uDQDayMenu.cpp"
