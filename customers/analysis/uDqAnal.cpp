/*
 * Shows customers in an upper grid and the current customer's sales rows in a lower one. A row
 * change in the upper grid calls ShowHistory, which narrows the shared history table to that
 * customer and to the period in RangeFrom and RangeTo. Setting or clearing the period changes
 * these two strings and calls ShowHistory again. Printing uses the same two tables, so both grids
 * are brought back in step afterwards.
 */
#include "analysis/uDqAnal.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>

#include "session/xRights.h"
#include "settings/xSettings.h"
#include "shell/xSMS.h"
#include "text/xText.h"
#include "analysis/uDQListPrints.h"
#include "grids/xGridSupport.h"
#include "analysis/xSalesRange.h"

namespace {

const QString kHistoryKey = QStringLiteral("DQAnal2");

QString periodHint() { return QStringLiteral("[ 범위설정:F11 ]을 하셔야 합니다"); }

}  // namespace

TFormDqAnal::TFormDqAnal(QWidget* parent)
    : TFormDQListBase(parent, QStringLiteral("DQAnal1"), QStringLiteral(" 판매자료분석")) {
  setObjectName(QStringLiteral("FormDqAnal"));
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  m_historyTag = QStringLiteral("DQH01");
  m_top = 100;
  m_left = 2;
  LabelTitle->setText(periodHint());
  xListGrid g = xMakeListGrid(this, kHistoryKey);
  DBGrid2 = g.grid;
  DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
  m_model2 = g.model;
  g.colors->setColumnColor(0, Qt::yellow);
  g.colors->setColumnColor(4, xPaleBlue());
  MainLayout->insertWidget(2, DBGrid2, 1);
  m_model2->followView(DBGrid2);

  addButton(
      QStringLiteral("고객정보[F3]"), Qt::Key_F3, [this] { JumpToGuest(); },
      QStringLiteral("현재 위치의 고객상세정보로 이동합니다."));
  addButton(
      QStringLiteral("검색[F5]"), Qt::Key_F5, [this] { QuickSearch(); },
      QStringLiteral("업체명,전화번호등으로 특정업체를 검색합니다."));
  addButton(
      QStringLiteral("정렬[F6]"), Qt::Key_F6, [this] { SortList(); },
      QStringLiteral("화면에 나타나는 자료의 정렬순서를 변경합니다."));
  addButton(
      QStringLiteral("SMS[F7]"), 0, [this] { SendSMS1(); }, QStringLiteral("문자메세지(SMS)를 휴대폰으로 전송합니다."),
      xSmsAvailable);
  addButton(
      QStringLiteral("구입내역[F8]"), Qt::Key_F8, [this] { ShowHistoryWindow(); },
      QStringLiteral("과거에서 현재까지의 구입내역을 관리합니다."), xHistoryAvailable);
  addButton(
      QStringLiteral("자료출력[F9]"), Qt::Key_F9, [this] { Print(); },
      QStringLiteral("전체고객의 구입내역을 인쇄합니다."), xCanPrt);
  addButton(
      QStringLiteral("범위설정[F11]"), Qt::Key_F11, [this] { RangeDialog(); },
      QStringLiteral("설정한 판매일자범위의 자료만을 보여줍니다."));
  addButton(
      QStringLiteral("전체범위[F12]"), Qt::Key_F12, [this] { ClearPeriod(); },
      QStringLiteral("범위설정기능을 해지하고 전체자료를 보여줍니다."));
  addButton(QStringLiteral("작업완료[Esc]"), Qt::Key_Escape, [this] { reject(); });
  // This connection keeps the lower grid in step with the upper one; methods that alter the period
  // or the history table call ShowHistory themselves.
  connect(model(), &xTableModel::currentRowChanged, this, [this] { ShowHistory(); });
}

QList<xGridColumn> TFormDqAnal::gridColumns() const {
  return {xListColumn("KVM05", QStringLiteral("관리번호")), xListColumn("KVM01", QStringLiteral("고객성명")),
          xListColumn("KVM34", QStringLiteral("전화번호")), xSmsFlagColumn(),
          xListColumn("KVM12", QStringLiteral("휴대폰")),   xListColumn("DQM07", QStringLiteral("배달장소1")),
          xListColumn("DQM10", QStringLiteral("배달장소2"))};
}

// Each opening starts without a period. The closing ShowHistory fills the lower grid even if
// loading the list signals no row change.
void TFormDqAnal::afterShow() {
  if (!guests().active()) return;
  RangeFrom.clear();
  RangeTo.clear();
  guests().table().goBottom();
  Reload();
  xLoadGridLayout(kHistoryKey, DBGrid2);
  ShowHistory();
}

void TFormDqAnal::beforeClose() {
  // The layout is saved first, while the grid still has its columns; after that the model lets go
  // of the history table.
  xSaveGridLayout(kHistoryKey, DBGrid2);
  m_model2->setTable(nullptr);
}

void TFormDqAnal::ShowHistory() {
  if (!guests().active() || !history().active()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Past the end there is no current customer. The control character stands in as a number that no
  // ordinary customer has, so the lower grid comes up empty instead of keeping the previous
  // customer's rows.
  const QString no = guests().table().eof() ? QStringLiteral("\x01") : currentNo();
  xCustomerRowsOrder(history(), no, RangeFrom, RangeTo);
  xbase::Table& h = history().table();
  h.goBottom();
  m_model2->setTable(
      &h,
      {xListColumn("DQH01", QStringLiteral(" 판매일자")), xListColumn("DQH08", QStringLiteral("시간")),
       xListColumn("DQH12", QStringLiteral("배달자명")), xListColumn("DQH04", QStringLiteral("약명")),
       xListColumn("DQH05", QStringLiteral(" 제 품 명")), xAmountColumn("DQH06", QStringLiteral("판매수량"), "###,##0"),
       xListColumn("DQH09", QStringLiteral("구분")), xAmountColumn("DQH10", QStringLiteral(" 판매금액"), "##,###,##0"),
       xListColumn("DQH1Q", QStringLiteral("접수번호"))});
  // Has to follow goBottom and setTable: the view takes over the position the table already stands
  // on.
  m_model2->syncCurrent();
  QApplication::restoreOverrideCursor();
}

void TFormDqAnal::RangeDialog() {
  // The answer goes into local strings first, so cancelling the dialog leaves the period and the
  // title as they were.
  QString from, to;
  if (!xAskPeriod(this, from, to)) return;
  LabelTitle->setText(from + QStringLiteral(" ~ ") + to);
  RangeFrom = from;
  RangeTo = to;
  ShowHistory();
}

void TFormDqAnal::ClearPeriod() {
  LabelTitle->setText(periodHint());
  // Empty strings mean no limit, so all sales of the customer show again.
  RangeFrom.clear();
  RangeTo.clear();
  ShowHistory();
}

void TFormDqAnal::SendSMS1() {
  // Name and phone are read from the current row, so there has to be one.
  if (!guests().active() || guests().table().eof()) return;
  TxSMS sms;
  sms.Mode = QStringLiteral("P");
  sms.Table = &guests();
  sms.ExcludeField = QStringLiteral("KVM49");
  sms.Name = guests().fieldText(QStringLiteral("KVM01"));
  sms.Phone = guests().fieldText(QStringLiteral("KVM12"));
  sms.Send(this);
}

void TFormDqAnal::Print() {
  if (!guests().active() || !history().active()) return;
  TDQPrt70 print;
  print.Table = &guests().table();
  print.History = &history();
  print.RangeFree = true;
  // Hands over the period of the screen, so the paper shows the same sales rows as the lower grid.
  print.RangeFrom = RangeFrom;
  print.RangeTo = RangeTo;
  print.Execute(QStringLiteral("판매자료분석"));
  // The report has walked the customer table and narrowed the history to one customer after
  // another. The upper grid is matched to the table's position again, then the history is set back
  // to the current customer.
  model()->syncCurrent();
  ShowHistory();
}

#include "moc_uDqAnal.cpp"
