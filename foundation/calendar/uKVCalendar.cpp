/*
 * Runs a modal month calendar in which the user picks a day with the mouse, the spinners or the
 * keys. The chosen day is m_current; each handler changes it first and then calls ShowMonth, which
 * redraws the cells and the lunar labels from it and from the month spinner. Code that moves the
 * day itself sets the spinners with their signals blocked, so the change handlers run for the
 * user's steps and not for its own. Keys reach FormKeyDown through an event filter on the child
 * widgets or through the dialog's own key event. The caller reads the day after the dialog has
 * closed.
 */
#include "calendar/uKVCalendar.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>

#include "text/xClock.h"
#include "settings/xSettings.h"
#include "text/xText.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xMessage.h"

namespace {

// Windows colour values of the dialog.
constexpr unsigned int kRed = 0x0000FF;
// The lowest byte is red and the highest is blue, the reverse of the usual RGB notation, so
// 0xFF0000 is blue and 0x00FFFF is yellow.
constexpr unsigned int kBlue = 0xFF0000;
constexpr unsigned int kBlack = 0x000000;
constexpr unsigned int kWhite = 0xFFFFFF;
constexpr unsigned int kYellow = 0x00FFFF;

// Geometry of the grid.
constexpr int kLeft = 10;
// The pitch of the grid; a cell is drawn 2 pixels smaller each way, which leaves the gap between
// neighbours.
constexpr int kCellW = 38;
constexpr int kCellH = 26;
constexpr int kHeaderTop = 40;
constexpr int kGridTop = kHeaderTop + 24;

// A spinner showing its value with leading zeros and taking no typing.
class PaddedSpin : public QSpinBox {
 public:
  // The line edit is read-only, so the value changes in steps and no typed text has to be parsed
  // back.
  PaddedSpin(int digits, QWidget* parent) : QSpinBox(parent), m_digits(digits) {
    lineEdit()->setReadOnly(true);
    setAlignment(Qt::AlignCenter);
  }

 protected:
  // Pads on the left: 9 with two digits shows as "09". A longer number is not cut.
  QString textFromValue(int value) const override {
    return QString::number(value).rightJustified(m_digits, QLatin1Char('0'));
  }

 private:
  int m_digits;
};

// Column 0 is Sunday and column 6 is Saturday.
unsigned int columnColor(int column) {
  if (column == 0) return kRed;
  if (column == 6) return kBlue;
  return kBlack;
}

// The text colour is set for the active and inactive groups only. A disabled cell keeps the
// palette's own disabled text colour, which sets days of other months apart, while the background
// is the same in all three groups.
void setColors(QWidget* w, unsigned int text, unsigned int background) {
  QPalette p = w->palette();
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
    p.setColor(g, QPalette::WindowText, xQColor(text));
    p.setColor(g, QPalette::Window, xQColor(background));
  }
  p.setColor(QPalette::Disabled, QPalette::Window, xQColor(background));
  w->setPalette(p);
}

QLabel* label(const QString& text, QWidget* parent, const QRect& where) {
  auto* l = new QLabel(text, parent);
  l->setGeometry(where);
  return l;
}

}  // namespace

// ---- day cell ------------------------------------------------------------------------

void TCalendarDayCell::mousePressEvent(QMouseEvent* e) {
  // Qt sends a double click as a press first, so clicked() is emitted before doubleClicked().
  // Disabled cells get no mouse events and emit neither.
  if (e->button() == Qt::LeftButton) emit clicked();
  QLabel::mousePressEvent(e);
}

void TCalendarDayCell::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) emit doubleClicked();
  QLabel::mouseDoubleClickEvent(e);
}

// ---- the dialog -----------------------------------------------------------------------

TFormKVCalendar::TFormKVCalendar(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
  setWindowTitle(QStringLiteral(" 달력"));
  setFont(xFormFont(12));
  setAutoFillBackground(true);

  AdvSpinEditYYYY = new PaddedSpin(4, this);
  AdvSpinEditYYYY->setObjectName(QStringLiteral("AdvSpinEditYYYY"));
  // These limits also bound moveDays and the year change in AdvSpinEditMMChange.
  AdvSpinEditYYYY->setRange(1, 9999);
  AdvSpinEditYYYY->setGeometry(kLeft, 8, 70, 24);
  label(QStringLiteral("年"), this, QRect(kLeft + 74, 8, 20, 24));
  AdvSpinEditMM = new PaddedSpin(2, this);
  AdvSpinEditMM->setObjectName(QStringLiteral("AdvSpinEditMM"));
  // 0 and 13 are no months. They let a step below January or above December reach
  // AdvSpinEditMMChange, which turns it into a change of year.
  AdvSpinEditMM->setRange(0, 13);
  AdvSpinEditMM->setGeometry(kLeft + 98, 8, 50, 24);
  label(QStringLiteral("月"), this, QRect(kLeft + 152, 8, 20, 24));
  LabelDate = label(QString(), this, QRect(kLeft + 176, 8, 90, 24));
  LabelDate->setObjectName(QStringLiteral("LabelDate"));
  LabelDate->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  QFont bold = font();
  bold.setBold(true);
  LabelDate->setFont(bold);
  setColors(LabelDate, kBlue, kWhite);
  // Without the fill the white background set above is not painted; only the blue text takes
  // effect.
  LabelDate->setAutoFillBackground(false);

  static const char* const heads[7] = {"日", "月", "火", "水", "木", "金", "土"};
  for (int c = 0; c < 7; ++c) {
    QLabel* h = label(QString::fromUtf8(heads[c]), this, QRect(kLeft + c * kCellW, kHeaderTop, kCellW - 2, 22));
    h->setAlignment(Qt::AlignCenter);
    h->setFont(bold);
    setColors(h, columnColor(c), kWhite);
  }

  // Row is i / 7 and column i % 7, while the object names count from 1: index 16 is StaticText17
  // in row 2, column 2, at x = 10 + 76 = 86 and y = 64 + 52 = 116.
  for (int i = 0; i < 42; ++i) {
    auto* cell = new TCalendarDayCell(this);
    cell->setObjectName(QStringLiteral("StaticText%1").arg(i + 1, 2, 10, QLatin1Char('0')));
    cell->setGeometry(kLeft + (i % 7) * kCellW, kGridTop + (i / 7) * kCellH, kCellW - 2, kCellH - 2);
    cell->setAlignment(Qt::AlignCenter);
    cell->setFrameShape(QFrame::Box);
    cell->setAutoFillBackground(true);
    setColors(cell, columnColor(i % 7), kWhite);
    connect(cell, &TCalendarDayCell::clicked, this, [this, i] { StaticTextClick(i); });
    connect(cell, &TCalendarDayCell::doubleClicked, this, [this, i] { StaticTextDblClick(i); });
    StaticText[static_cast<size_t>(i)] = cell;
  }

  const int below = kGridTop + 6 * kCellH + 6;
  label(QStringLiteral("음력"), this, QRect(kLeft, below, 36, 22));
  LabelUmDay = label(QString(), this, QRect(kLeft + 40, below, 226, 22));
  LabelUmDay->setObjectName(QStringLiteral("LabelUmDay"));
  LabelKanJi = label(QString(), this, QRect(kLeft + 40, below + 22, 226, 22));
  LabelKanJi->setObjectName(QStringLiteral("LabelKanJi"));

  AdvSmoothButtonOK = new QPushButton(QStringLiteral("    선택[F12]"), this);
  AdvSmoothButtonOK->setObjectName(QStringLiteral("AdvSmoothButtonOK"));
  AdvSmoothButtonCancel = new QPushButton(QStringLiteral("    취소[Esc]"), this);
  AdvSmoothButtonCancel->setObjectName(QStringLiteral("AdvSmoothButtonCancel"));
  // With no default button, Enter is left to FormKeyDown and does not press whichever button has
  // the focus.
  for (QPushButton* b : {AdvSmoothButtonOK, AdvSmoothButtonCancel}) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  AdvSmoothButtonOK->setGeometry(kLeft, below + 52, 128, 30);
  AdvSmoothButtonCancel->setGeometry(kLeft + 138, below + 52, 128, 30);
  connect(AdvSmoothButtonOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(AdvSmoothButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

  connect(AdvSpinEditYYYY, &QSpinBox::valueChanged, this, [this] { AdvSpinEditYYYYChange(); });
  connect(AdvSpinEditMM, &QSpinBox::valueChanged, this, [this] { AdvSpinEditMMChange(); });

  // The dialog sees the keys first, whichever control has the focus.
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);

  setFixedSize(kLeft * 2 + 7 * kCellW - 2, below + 92);
  // Gives the dialog a valid day and a filled grid even before it is first shown.
  m_current = xToday();
  setSpinners(m_current);
  ShowMonth();
}

QString TFormKVCalendar::SolarLunarTable(const QString& date, bool& leap, const QString& mode) {
  return xLunarConvert(date, leap, mode);
}

// Only the first show resets the day to today and restores the position; a dialog hidden and shown
// again keeps its day.
void TFormKVCalendar::showEvent(QShowEvent* e) {
  if (!m_shown) {
    m_shown = true;
    xApplyFormColor(this);
    m_current = xToday();
    setSpinners(m_current);
    ShowMonth();
    xReadPosition(this, QStringLiteral("xCalendar"), 120, 12);
  }
  QDialog::showEvent(e);
}

void TFormKVCalendar::done(int result) {
  // A dialog that was never shown has not read its stored position, so it must not overwrite it.
  if (m_shown) xWritePosition(this, QStringLiteral("xCalendar"), y(), x());
  QDialog::done(result);
}

// Both signals are blocked because a handler running between the two calls would redraw with the
// new year and the old month.
void TFormKVCalendar::setSpinners(const QDate& d) {
  const QSignalBlocker by(AdvSpinEditYYYY), bm(AdvSpinEditMM);
  AdvSpinEditYYYY->setValue(d.year());
  AdvSpinEditMM->setValue(d.month());
}

void TFormKVCalendar::ShowMonth() {
  // The leading :: is needed, as the method hides the free function of the same name. The
  // spinner's month decides which cells are enabled.
  m_month = ::ShowMonth(m_current, AdvSpinEditMM->value());
  const QString text = xDateToStr(m_current);
  LabelDate->setText(text);
  bool leap = false;
  // For a day outside the lunar range the conversion gives the zero date and both labels become
  // empty.
  const QString lunar = SolarLunarTable(text, leap, QStringLiteral("N"));
  LabelUmDay->setText(xLunarDayLabel(lunar, leap));
  LabelKanJi->setText(xLunarYearLabel(lunar));
  for (int i = 0; i < 42; ++i) {
    const TCalendarCell& c = m_month.cells[static_cast<size_t>(i)];
    TCalendarDayCell* cell = StaticText[static_cast<size_t>(i)];
    cell->setText(c.caption);
    cell->setEnabled(c.enabled);
    setColors(cell, columnColor(i % 7), c.current ? kYellow : kWhite);
  }
}

void TFormKVCalendar::AdvSpinEditYYYYChange() {
  // Keeps month and day and replaces the year: 2024.09.10 with the spinner at 2025 gives "2025." +
  // "09.10".
  const QString text =
      xIntPadLeft(AdvSpinEditYYYY->value(), 4, QLatin1Char('0')) + QLatin1Char('.') + xDateToStr(m_current).mid(5);
  m_current = xStrToDate(text);
  ShowMonth();
}

// Handles a month step, wrapping 13 to January of the next year and 0 to December of the year
// before. From 2024.12.31 a step up sets the spinners to 2025 and 01, then the day to 2025.01.31.
void TFormKVCalendar::AdvSpinEditMMChange() {
  int month = AdvSpinEditMM->value();
  if (month == 13 || month == 0) {
    const int year = AdvSpinEditYYYY->value() + (month == 13 ? 1 : -1);
    const int wrapped = month == 13 ? 1 : 12;
    {
      const QSignalBlocker bm(AdvSpinEditMM);
      // At the end of the year range the month stays where it was.
      const bool inRange = year >= AdvSpinEditYYYY->minimum() && year <= AdvSpinEditYYYY->maximum();
      month = inRange ? wrapped : (month == 13 ? 12 : 1);
      AdvSpinEditMM->setValue(month);
      if (inRange) {
        const QSignalBlocker by(AdvSpinEditYYYY);
        AdvSpinEditYYYY->setValue(year);
      }
    }
    // The year spinner was changed with its signal blocked, so its handler is called by hand; the
    // code below then puts in the new month.
    AdvSpinEditYYYYChange();
  }
  const QString ym = xDateToStr(m_current).left(5) + xIntPadLeft(month, 2, QLatin1Char('0'));
  QString day = xDateToStr(m_current).mid(8, 2);
  const QString last = xLastDayStr(ym);
  // Compares two-digit texts, which sort like their numbers: going from 2025.01.31 to February,
  // "31" > "28" gives 2025.02.28.
  if (day > last) day = last;
  m_current = xStrToDate(ym + QLatin1Char('.') + day);
  ShowMonth();
}

// Joins the cell's caption with the year and month of the spinners. That fits enabled cells only,
// since the others show days of a neighbouring month.
void TFormKVCalendar::StaticTextClick(int index) {
  QString day = xTrim(StaticText[static_cast<size_t>(index)]->text());
  if (day.size() == 1) day.prepend(QLatin1Char('0'));
  const QDate d(AdvSpinEditYYYY->value(), AdvSpinEditMM->value(), xStrToInt(day));
  if (d.isValid()) {
    m_current = d;
  } else {
    m_current = xToday();
    setSpinners(m_current);
  }
  ShowMonth();
}

void TFormKVCalendar::StaticTextDblClick(int index) {
  StaticTextClick(index);
  accept();
}

void TFormKVCalendar::moveDays(int days) {
  const QDate d = m_current.addDays(days);
  // The spinners would clamp a year outside their range and then disagree with m_current, so the
  // step is dropped.
  if (d.year() < AdvSpinEditYYYY->minimum() || d.year() > AdvSpinEditYYYY->maximum()) return;
  m_current = d;
  setSpinners(m_current);
  ShowMonth();
}

// True means the key is used up. Choosing and cancelling go through the buttons' click(), so keys
// and mouse take the same path.
bool TFormKVCalendar::FormKeyDown(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Left:
      moveDays(-1);
      return true;
    case Qt::Key_Right:
      moveDays(1);
      return true;
    case Qt::Key_Up:
      moveDays(-7);
      return true;
    case Qt::Key_Down:
      moveDays(7);
      return true;
    case Qt::Key_F12:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      AdvSmoothButtonOK->click();
      return true;
    case Qt::Key_Escape:
      AdvSmoothButtonCancel->click();
      return true;
    default:
      return false;
  }
}

void TFormKVCalendar::keyPressEvent(QKeyEvent* e) {
  if (!FormKeyDown(e)) QDialog::keyPressEvent(e);
}

// Returning true keeps the key from the focused child; otherwise Up and Down would step a spinner
// instead of moving the day by a week.
bool TFormKVCalendar::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress && FormKeyDown(static_cast<QKeyEvent*>(e))) return true;
  return QDialog::eventFilter(watched, e);
}

bool xCalendarSelect(QString& date) {
  TFormKVCalendar form(nullptr);
  const bool ok = form.exec() == QDialog::Accepted;
  // The dialog is closed but not destroyed after exec(), so the day can still be read, also after
  // a cancel.
  date = xDateToStr(form.currentDate());
  return ok;
}

#include "moc_uKVCalendar.cpp"
