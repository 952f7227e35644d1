/*
 * Shows the customer table as a full list in a modal-style dialog, with buttons to move, search,
 * sort, open a customer's history and print a card. The dialog and its grid work on one shared
 * table, m_table, so its current record is what a search sets and what history and card printing
 * read. Handlers that move or reorder the table then bring the grid and the position label back in
 * line with it. The table has to be set before the dialog is shown, because the show event hands
 * it to the grid; without an open table the action buttons stay disabled and the handlers return
 * at once.
 */
#include "master/uDQGuestAll.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "customers/GuestHandOffs.h"
#include "orderlib/uLibDQPrt.h"
#include "session/xRights.h"
#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "master/uDQGuestSort.h"
#include "grids/uListGrid.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xMessage.h"

namespace {
// One key serves both the grid layout and the window position, so changing it loses touch with
// what users have already saved.
const QString kKey = QStringLiteral("DQGuestAllX3");
}

// Builds the grid columns in the order of the array. Titles are not unique: KVM27, KVM28 and KVM35
// share one, so a column has to be identified by its field.
QList<xGridColumn> TFormDQGuestAll::Columns() {
  static const char* const cols[][2] = {
      {"KVM05", "관리번호"},       {"KVM01", "고객성명"},       {"DQM11", "고객정보"},   {"KVM34", "전화번호"},
      {"KVM12", "휴대폰"},         {"DQM01", "등록일자"},       {"DQM04", "결혼기념일"}, {"DQM05", "생년월일"},
      {"DQM12", " 카드번호"},      {"DQM15", "최근방문일"},     {"DQM07", "배달장소1"},  {"DQM10", "배달장소2"},
      {"DQM14", "실적금액"},       {"DQM13", "#실적"},          {"DQM03", "누적금액"},   {"KVM31", "우편번호"},
      {"KVM32", "주소(행정구역)"}, {"KVM33", "주소(상세주소)"}, {"KVM27", "그외전화"},   {"KVM28", "그외전화"},
      {"KVM35", "그외전화"},       {"DQM02", "횟수"},           {"DQM18", "미수금"},     {"DQM20", "잔여포인트"}};
  QList<xGridColumn> out;
  for (const auto& c : cols) {
    xGridColumn g;
    g.field = QString::fromLatin1(c[0]);
    g.title = QString::fromUtf8(c[1]);
    out << g;
  }
  return out;
}

TFormDQGuestAll::TFormDQGuestAll(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormDQGuestAll"));
  setWindowTitle(QStringLiteral(" 전체보기"));
  setFont(xFormFont(12));
  auto* top = new QVBoxLayout(this);
  auto* head = new QHBoxLayout;
  NavFirst = xDialogButton(this, QStringLiteral("|◀"), QStringLiteral("처음"), "NavFirst");
  NavPrior = xDialogButton(this, QStringLiteral("◀"), QStringLiteral("이전"), "NavPrior");
  NavNext = xDialogButton(this, QStringLiteral("▶"), QStringLiteral("다음"), "NavNext");
  NavLast = xDialogButton(this, QStringLiteral("▶|"), QStringLiteral("마지막"), "NavLast");
  NavRefresh = xDialogButton(this, QStringLiteral("↻"), QStringLiteral("새로읽기"), "NavRefresh");
  for (QPushButton* b : {NavFirst, NavPrior, NavNext, NavLast, NavRefresh}) head->addWidget(b);
  head->addStretch(1);
  LabelPosition = new QLabel(this);
  LabelPosition->setObjectName(QStringLiteral("LabelPosition"));
  head->addWidget(LabelPosition);
  top->addLayout(head);

  Grid = new TListGrid(kKey, this);
  top->addWidget(Grid, 1);

  auto* row = new QHBoxLayout;
  BitBtnSeek = xDialogButton(this, QStringLiteral("자료검색[F5]"),
                             QStringLiteral("고객성명,전화번호,고객주소등으로 특정고객을 검색합니다."), "BitBtnSeek");
  BitBtnSort = xDialogButton(this, QStringLiteral("정렬순서[F6]"),
                             QStringLiteral("화면에 나타나는 자료의 정렬순서를 변경합니다."), "BitBtnSort");
  BitBtnHist = xDialogButton(this, QStringLiteral("개별거래내역[F8]"),
                             QStringLiteral("현재위치의 고객에 대하여 과거에서 현재까지의 거래내역을 관리합니다."),
                             "BitBtnHist");
  BitBtnCard =
      xDialogButton(this, QStringLiteral("신상카드[F9]"), QStringLiteral("고객신상카드를 인쇄합니다."), "BitBtnCard");
  BitBtnExit = xDialogButton(this, QStringLiteral("작업완료[Esc]"), QString(), "BitBtnExit");
  for (QPushButton* b : {BitBtnSeek, BitBtnSort, BitBtnHist, BitBtnCard, BitBtnExit}) row->addWidget(b);
  top->addLayout(row);

  connect(BitBtnSeek, &QPushButton::clicked, this, [this] { seekClick(); });
  connect(BitBtnSort, &QPushButton::clicked, this, [this] { sortClick(); });
  connect(BitBtnHist, &QPushButton::clicked, this, [this] { historyClick(); });
  connect(BitBtnCard, &QPushButton::clicked, this, [this] { cardClick(); });
  connect(BitBtnExit, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
  // The numbers are the codes move() takes: 0 first, 1 prior, 2 next, 3 last, 4 read again.
  connect(NavFirst, &QPushButton::clicked, this, [this] { move(0); });
  connect(NavPrior, &QPushButton::clicked, this, [this] { move(1); });
  connect(NavNext, &QPushButton::clicked, this, [this] { move(2); });
  connect(NavLast, &QPushButton::clicked, this, [this] { move(3); });
  connect(NavRefresh, &QPushButton::clicked, this, [this] { move(4); });
  connect(Grid, &TListGrid::recordChanged, this, [this] { ShowPosition(); });
  connect(Grid, &QAbstractItemView::doubleClicked, this, [this] { done(QDialog::Accepted); });
  resize(1000, 560);
}

void TFormDQGuestAll::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous show events come from the window system, for example when a minimised window is
  // restored. Running the setup again then would load the saved layout and position over what the
  // user has changed since opening.
  if (e->spontaneous()) return;
  xApplyFormColor(this);
  Grid->setDataSet(m_table, Columns());
  Grid->loadLayout();
  CurrentSort();
  ApplyRights();
  Grid->syncToTable();
  ShowPosition();
  Grid->setFocus();
  xReadPosition(this, kKey, 90, 2);
}

// Escape, the exit button, a double click and QDialog's own reject() on closing the window all end
// here, so this is the one place that saves. The flag keeps a repeated call from writing the
// position and layout again.
void TFormDQGuestAll::done(int r) {
  if (!m_closed) {
    m_closed = true;
    xWritePosition(this, kKey, y(), x());
    Grid->saveLayout();
  }
  QDialog::done(r);
}

void TFormDQGuestAll::CurrentSort() { Grid->CurrentSort(); }

void TFormDQGuestAll::ShowPosition() { LabelPosition->setText(Grid->positionText()); }

// Runs when the dialog is shown, so the button states reflect the rights and the table at that
// moment.
void TFormDQGuestAll::ApplyRights() {
  const bool open = m_table && m_table->active();
  BitBtnSeek->setEnabled(open);
  BitBtnSort->setEnabled(open);
  BitBtnHist->setEnabled(open && xGuestHistoryAvailable());
  BitBtnCard->setEnabled(open && xCanPrt() && xGuestCardPrintable());
}

void TFormDQGuestAll::keyPressEvent(QKeyEvent* e) {
  // Escape is taken before QDialog sees it, which would reject; here it ends as Accepted, like the
  // exit button.
  if (e->key() == Qt::Key_Escape) {
    done(QDialog::Accepted);
    return;
  }
  if (!xPressKeyButton(
          e, {{Qt::Key_F5, BitBtnSeek}, {Qt::Key_F6, BitBtnSort}, {Qt::Key_F8, BitBtnHist}, {Qt::Key_F9, BitBtnCard}}))
    QDialog::keyPressEvent(e);
}

void TFormDQGuestAll::seekClick() {
  if (!m_table || !m_table->active()) return;
  TGuestSeekResult chosen;
  // The test for a positive number comes before the cast: -1 would otherwise turn into record
  // 4294967295. Without a choice the table is not moved here, but the grid is still synced.
  if (SeekGuestQuick(0, QString(), chosen, this) && chosen.RecNo > 0) m_table->table().goTo(uint32_t(chosen.RecNo));
  Grid->syncToTable();
  ShowPosition();
}

void TFormDQGuestAll::sortClick() {
  if (!m_table || !m_table->active()) return;
  TFormDQGuestSort sort(this);
  sort.setTable(m_table);
  sort.exec();
  // The sort dialog works on the same table, so the rows may now come in another order; the rows,
  // the sort display and the position are all renewed, even if it was cancelled.
  Grid->refresh();
  CurrentSort();
  ShowPosition();
}

void TFormDQGuestAll::historyClick() {
  if (!m_table || !m_table->active() || m_table->table().eof()) return;
  // The customer number is padded on the left to ten characters, so "123" gets seven leading
  // spaces. A longer number is passed on uncut.
  xShowGuestHistory(m_table->fieldText(QStringLiteral("KVM05")).rightJustified(10, QLatin1Char(' ')));
}

void TFormDQGuestAll::cardClick() {
  // The right is checked again: a key must never print what the button may not.
  if (!m_table || !m_table->active() || !xCanPrt()) return;
  PrintGuestCard(false, false, *m_table);
  Grid->refresh();
  ShowPosition();
}

// Codes 0 to 3 go to xNavigate and 4 reads the table again. An exception from either is shown as a
// message and goes no further, and the grid and position are redrawn in both cases, so they follow
// wherever the table ended up.
void TFormDQGuestAll::move(int how) {
  if (!m_table || !m_table->active()) return;
  try {
    if (how == 4)
      m_table->table().refresh();
    else
      xNavigate(*m_table, how);
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  Grid->refresh();
  ShowPosition();
}

#include "moc_uDQGuestAll.cpp"
