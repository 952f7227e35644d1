/*
 * Counts the calls of one year day by day and shows them in a grid, months across and days down.
 * The first show and the three year buttons lead into CountYear, which fills Counts for Year
 * behind a progress window, then has ShowYear rebuild the cells and fitGrid enlarge the window.
 * Print works from the same Counts and Year, without counting again.
 */
#include "uKVCallerSum.h"

#include <QApplication>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "session/xRights.h"
#include "settings/xSettings.h"
#include "text/xClock.h"
#include "text/xText.h"
#include "uKVPrt32.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xMessage.h"
#include "widgets/xProgress.h"
#include "widgets/xRowsApart.h"

// Row 0 holds the months, rows 1 to 31 the days and row 32 the totals; column 0 holds the day
// numbers. Only Year is set here, the counting waits for the first show.
TFormKVCallerSum::TFormKVCallerSum(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormKVCallerSum"));
  setWindowTitle(QStringLiteral(" 통화량 집계"));
  auto* layout = new QVBoxLayout(this);
  Grid = new QTableWidget(33, 13, this);
  Grid->horizontalHeader()->hide();
  Grid->verticalHeader()->hide();
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  QFont f = Grid->font();
  f.setFamily(QStringLiteral("monospace"));
  Grid->setFont(f);
  // Rows as high as the font needs, never resized by the user: the whole
  // year, totals row included, shows without scrolling.
  xRowsApart(Grid, 16);
  Grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  Grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Grid->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
  layout->addWidget(Grid, 1);
  auto* bar = new QHBoxLayout;
  ButtonPrev = new QPushButton(QStringLiteral("이전년도"), this);
  ButtonNext = new QPushButton(QStringLiteral("다음년도"), this);
  ButtonThis = new QPushButton(QStringLiteral("금년도"), this);
  ButtonPrint = new QPushButton(QStringLiteral("보 고 서[F9]"), this);
  ButtonClose = new QPushButton(QStringLiteral("확인[Esc]"), this);
  for (QPushButton* b : {ButtonPrev, ButtonNext, ButtonThis, ButtonPrint, ButtonClose}) {
    b->setAutoDefault(false);
    bar->addWidget(b);
  }
  layout->addLayout(bar);
  connect(ButtonPrev, &QPushButton::clicked, this, [this] {
    --Year;
    CountYear();
  });
  connect(ButtonNext, &QPushButton::clicked, this, [this] {
    ++Year;
    CountYear();
  });
  connect(ButtonThis, &QPushButton::clicked, this, [this] {
    Year = xNow().date().year();
    CountYear();
  });
  connect(ButtonPrint, &QPushButton::clicked, this, [this] { Print(); });
  connect(ButtonClose, &QPushButton::clicked, this, &QDialog::reject);
  resize(860, 640);
  Year = xNow().date().year();
}

// The grid is redrawn after a cancel too, from whatever Counts holds then, so a false result can
// go with incomplete numbers.
bool TFormKVCallerSum::CountYear() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  TFormProgressTerm progress(this);
  progress.SetTitle(QStringLiteral("통화량 집계"));
  bool opened = false;
  const bool done = xCountCallYear(xServerPath(), Year, Counts, [&](int position, int max) {
    // The maximum arrives only with the first report, so the window opens here and not before the
    // count.
    if (!opened) {
      progress.SetMax(max);
      progress.show();
      opened = true;
    }
    progress.SetPosition(position);
    // Cancelled is read after this call, so a cancel pressed inside it stops the count at the same
    // step.
    if (OnProgress) OnProgress(progress, position);
    return !progress.Cancelled;
  });
  progress.hide();
  ShowYear();
  QApplication::restoreOverrideCursor();
  return done;
}

// setItem deletes the item it replaces, so the red and blue marks of the previous year vanish
// without a reset.
void TFormKVCallerSum::ShowYear() {
  auto put = [this](int row, int col, const QString& text, const QColor& colour, Qt::Alignment align) {
    auto* item = new QTableWidgetItem(text);
    item->setForeground(colour);
    item->setTextAlignment(align | Qt::AlignVCenter);
    Grid->setItem(row, col, item);
  };
  const Qt::Alignment right = Qt::AlignRight;
  put(0, 0, QStringLiteral("  ") + QString::number(Year) + QStringLiteral("年"), Qt::red, Qt::AlignLeft);
  for (int d = 1; d <= 31; ++d) put(d, 0, xIntPadLeft(d, 6), Qt::black, right);
  for (int m = 1; m <= 12; ++m) put(0, m, xIntPadLeft(m, 5) + QStringLiteral("月"), Qt::black, right);
  const QString mask = QStringLiteral("999,999");
  for (int m = 1; m <= 12; ++m) {
    for (int d = 1; d <= 31; ++d)
      put(d, m, xFormatIntMask(Counts.counts[size_t(m - 1)][size_t(d - 1)], mask), Qt::black, right);
    // Index 31 of a month is its total, not a day.
    put(32, m, xFormatIntMask(Counts.counts[size_t(m - 1)][31], mask), Qt::red, right);
  }
  put(32, 0, QStringLiteral(" ") + xFormatIntMask(Counts.total(), mask), Qt::red, right);
  // The indexes are zero-based, with a negative month for no busiest day: month 2 and day 14 mark
  // row 15, column 3, which is 15 March.
  const auto [bm, bd] = Counts.busiestDay();
  if (bm >= 0) Grid->item(bd + 1, bm + 1)->setForeground(Qt::red);
  const QDate today = xNow().date();
  // Set after the red mark, so today stays blue even when it is the busiest day.
  if (Year == today.year()) Grid->item(today.day(), today.month())->setForeground(Qt::blue);
  Grid->resizeColumnsToContents();
  fitGrid();
}

// The scroll bars are off, so cells beyond the grid's size could not be reached; the minimum size
// therefore covers the frame and every row and column. The window grows but never shrinks here.
void TFormKVCallerSum::fitGrid() {
  int width = 2 * Grid->frameWidth(), height = 2 * Grid->frameWidth();
  for (int c = 0; c < Grid->columnCount(); ++c) width += Grid->columnWidth(c);
  for (int r = 0; r < Grid->rowCount(); ++r) height += Grid->rowHeight(r);
  Grid->setMinimumSize(width, height);
  // The window grows to the grid; the place on the screen is set at the show.
  const QSize need = sizeHint().expandedTo(minimumSizeHint());
  if (width > Grid->width() || height > Grid->height()) resize(size().expandedTo(need));
}

void TFormKVCallerSum::Print() {
  if (!ButtonPrint->isEnabled()) return;
  TKVPrt32 prt;
  prt.RangeFree = false;
  prt.Counts = Counts;
  prt.Print(QString::number(Year) + QStringLiteral("년도 통화량 집계"));
}

void TFormKVCallerSum::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (m_shown) return;
  // Set before the count, so a later show neither counts again nor moves the window. The position
  // is read last, once fitGrid has settled the size.
  m_shown = true;
  xApplyFormColor(this);
  setAutoFillBackground(true);
  CountYear();
  ButtonPrint->setEnabled(xCanPrt());
  xReadPosition(this, QStringLiteral("KVCallerSum"), 100, 20);
}

void TFormKVCallerSum::done(int r) {
  xWritePosition(this, QStringLiteral("KVCallerSum"), y(), x());
  QDialog::done(r);
}

void TFormKVCallerSum::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F9) {
    if (ButtonPrint->isEnabled()) ButtonPrint->click();
    return;
  }
  QDialog::keyPressEvent(e);
}

#include "moc_uKVCallerSum.cpp"
