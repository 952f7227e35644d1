/*
 * Lists the customers with an open balance and shows their number and the sum of what they owe. On
 * opening, a filter on DQM18 is applied and SumReceivables walks the filtered table to fill the
 * labels. ShowLedger opens another screen on the same customer table and then repeats the sums,
 * because balances may have changed there. Print sends the same filtered table through TDQPrt51.
 */
#include "analysis/uDqMisuLst.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <memory>

#include "platform/xbase/Expression.h"
#include "session/xRights.h"
#include "shell/xHandOff.h"
#include "shell/xListHandOffs.h"
#include "text/xCodePage.h"
#include "analysis/uDQListPrints.h"
#include "analysis/xCountSales.h"

namespace {

// The ledger screen is known by its registered name alone, so this list also works in a program
// where it is not registered.
bool ledgerAvailable() { return xScreenRegistered(QStringLiteral("TFormDqMisuOne")); }

// Builds the condition as expression text for ApplyFilter. The comparison is strict, so balances
// of zero and below are left out.
QString receivableFilter() {
  return QString::fromLatin1(xbase::Condition::compare("DQM18", xbase::Condition::Op::Gt, 0.0).text());
}

}  // namespace

QString xMisuTotalText(qint64 total) {
  return QStringLiteral("미수총액: ") + xFormatTotal(total, QStringLiteral("999,999,999"));
}

TFormDqMisuLst::TFormDqMisuLst(QWidget* parent)
    : TFormDQListBase(parent, QStringLiteral("DQMisuLst"), QStringLiteral("  미수고객명단 (개별)")) {
  setObjectName(QStringLiteral("FormDqMisuLst"));
  m_historyTag.clear();
  m_fullCommit = true;
  m_fixedColumn = 5;
  m_countOnly = true;
  m_fixedColour = Qt::yellow;
  LabelTitle->clear();
  // Shows a total of 0 until afterShow has summed the list.
  LabelMisu = new QLabel(xMisuTotalText(0));
  LabelMisu->setObjectName(QStringLiteral("LabelMisu"));
  TitleRow->insertWidget(1, LabelMisu);
  addButton(QStringLiteral("고객정보[F3]"), Qt::Key_F3, [this] { JumpToGuest(); });
  addButton(QStringLiteral("자료검색[F5]"), Qt::Key_F5, [this] { QuickSearch(); });
  addButton(QStringLiteral("정렬순서[F6]"), Qt::Key_F6, [this] { SortList(); });
  addButton(
      QStringLiteral("미수내역[F7]"), Qt::Key_F7, [this] { ShowLedger(); }, QString(), ledgerAvailable);
  addButton(
      QStringLiteral("문자메시지[F8]"), Qt::Key_F8, [this] { SendSMS(); }, QString(), xSmsAvailable);
  addButton(
      QStringLiteral("보고서[F9]"), Qt::Key_F9, [this] { Print(); }, QString(), xCanPrt);
  addButton(QStringLiteral("작업완료[Esc]"), Qt::Key_Escape, [this] { reject(); });
}

QList<xGridColumn> TFormDqMisuLst::gridColumns() const {
  return {xListColumn("KVM05", QStringLiteral("고객번호")),
          xListColumn("KVM01", QStringLiteral("고객성명")),
          xListColumn("DQM11", QStringLiteral("고객정보")),
          xListColumn("KVM34", QStringLiteral("전화번호")),
          xSmsFlagColumn(),
          xListColumn("KVM12", QStringLiteral("휴대폰")),
          xListColumn("DQM18", QStringLiteral(" 미 수 금"), true),
          xListColumn("DQM01", QStringLiteral("등록일자")),
          xListColumn("DQM12", QStringLiteral(" 카드번호")),
          xListColumn("DQM07", QStringLiteral("배달장소1")),
          xListColumn("DQM10", QStringLiteral("배달장소2")),
          xListColumn("KVM31", QStringLiteral("우편번호")),
          xListColumn("KVM32", QStringLiteral("주소(행정구역)")),
          xListColumn("KVM33", QStringLiteral("주소(상세주소)")),
          xListColumn("DQM14", QStringLiteral("실적금액"), true),
          xListColumn("DQM13", QStringLiteral("횟수")),
          xListColumn("DQM03", QStringLiteral("누적금액"), true)};
}

void TFormDqMisuLst::afterShow() {
  // The filter has to come first, because the sum runs over whatever the table currently lets
  // through.
  ApplyFilter(receivableFilter());
  SumReceivables();
}

void TFormDqMisuLst::SumReceivables() {
  if (!guests().active()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const TListSum sum = xSumWholeNumbers(guests().table(), "DQM18");
  QApplication::restoreOverrideCursor();
  ListedCount = sum.count;
  ReceivableTotal = sum.total;
  // The count label shows the listed customers.
  FilterCount = sum.count;
  LabelMisu->setText(xMisuTotalText(sum.total));
  // Comes after FilterCount is set, so that the position label is drawn with the new count.
  ShowPosition();
}

void TFormDqMisuLst::ShowLedger() {
  if (!guests().active() || guests().table().eof()) return;
  // The pointer owns the screen although it also has a parent. Deleting a child takes it off its
  // Qt parent, so it is not deleted twice.
  std::unique_ptr<QWidget> w(xCreateScreen(QStringLiteral("TFormDqMisuOne"), this));
  auto* dlg = qobject_cast<QDialog*>(w.get());
  auto* ledger = dynamic_cast<IxMisuOne*>(w.get());
  // The screen must be both a dialog and a ledger. If it is not, the function ends here and the
  // pointer deletes what was created.
  if (!dlg || !ledger) return;
  // The ledger is given the same table and may move it, so the record number is kept for the way
  // back.
  const uint32_t rec = guests().table().recNo();
  ledger->setCustomer(&guests(), guests().fieldText(QStringLiteral("KVM05")),
                      guests().fieldText(QStringLiteral("KVM01")));
  dlg->exec();
  // The dialog is destroyed before the table is refreshed and moved, so nothing of it is still
  // attached to the table by then.
  w.reset();
  guests().table().refresh();
  guests().table().goTo(rec);
  // A payment entered in the ledger can change a balance or bring it to zero, so count and total
  // are taken afresh.
  SumReceivables();
  Reload();
}

void TFormDqMisuLst::Print() {
  if (!guests().active()) return;
  TDQPrt51 print;
  print.Table = &guests().table();
  print.RangeFree = true;
  print.Execute(QStringLiteral("미수고객명단"));
  // The report has moved the customer table through the list, so the grid is matched to its
  // position again.
  model()->syncCurrent();
}

#include "moc_uDqMisuLst.cpp"
