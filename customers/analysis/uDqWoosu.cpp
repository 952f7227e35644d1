/*
 * Runs the best-customer and dormant-customer lists, which both count sales over a period and then
 * filter the customers by the outcome. RangeDialog takes the period, CountSales sends it through
 * runPass and applies the filter afterwards. TFormDQPeriodList holds what the two share, namely
 * buttons, printing and the layout set-up; the lists supply the print layout and its dialog
 * through layout() and layoutDialog(). The range shown in LabelTitle also becomes part of the
 * printed title.
 */
#include "analysis/uDqWoosu.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include "session/xRights.h"
#include "text/xText.h"
#include "analysis/uDQListPrints.h"
#include "widgets/xMessage.h"
#include "analysis/xCountSales.h"
#include "analysis/xDQScope37.h"

namespace {

// Hourglass for the length of a computation.
struct WaitCursor {
  // Qt stacks override cursors, so each set needs its own restore. The destructor does that when
  // the counting ends in an exception too.
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The pass over all customers, with the grid detached and the position
// label as the only progress; the order is put back afterwards.
void runPass(TFormDQListBase& list, const QString& from, const QString& to, CountSales::Pass pass) {
  WaitCursor wait;
  // Print later trims this label and appends it to the report title, so its wording also shows on
  // paper.
  list.LabelTitle->setText(QStringLiteral(" ( ") + from + QStringLiteral(" ~ ") + to + QStringLiteral(" )"));
  xDataSet& dqm = list.guests();
  // Order and columns are noted before anything changes. The columns are passed along when the
  // table is taken off, so the grid keeps its headings during the pass.
  const int tag = dqm.order();
  const QList<xGridColumn> columns = list.model()->columns();
  list.model()->setTable(nullptr, columns);
  CountSales counter(dqm, list.history());
  // Called back during the count and shows, for example, "120 / 3500". The list is held by
  // reference, which is enough because the counter ends with this function.
  counter.Progress = [&list, pass](uint32_t rec, uint32_t count) {
    list.StaticTextRec->setText(QStringLiteral("%1 / %2").arg(rec).arg(count));
    if (pass == CountSales::Pass::Dormant) list.DBGrid1->setFocus();
  };
  try {
    counter.Run(from, to, pass);
  } catch (...) {
    // A failed pass must leave the screen usable, so order and table are put back before the
    // exception goes on to the caller. Keep these steps equal to those after the try block.
    dqm.setOrder(tag);
    list.model()->setTable(&dqm.table(), columns);
    throw;
  }
  dqm.setOrder(tag);
  list.model()->setTable(&dqm.table(), columns);
}

}  // namespace

// ---- the period lists' frame -------------------------------------------------------------------

TFormDQPeriodList::TFormDQPeriodList(QWidget* parent, const QString& key, const QString& caption,
                                     const QString& reportSection, const QString& titleWord)
    : TFormDQListBase(parent, key, caption), m_reportSection(reportSection), m_titleWord(titleWord) {
  addStandardButtons(Qt::Key_F7, Qt::Key_F8);
  addButton(
      QStringLiteral("보고서[F9]"), Qt::Key_F9, [this] { Print(); }, QString(), xCanPrt);
  addButton(QStringLiteral("범위설정[F11]"), Qt::Key_F11, [this] { RangeDialog(); });
  addButton(QStringLiteral("전체범위[F12]"), Qt::Key_F12, [this] { ClearRange(); });
  BitBtnSet = addButton(
      QStringLiteral("환경설정"), 0, [this] { ReportSetup(); }, QString(), xCanSup);
  addButton(QStringLiteral("완료[Esc]"), Qt::Key_Escape, [this] { reject(); });
}

void TFormDQPeriodList::Print() {
  if (!guests().active()) return;
  // The stored form is read at each print, so a layout picked in the set-up dialog counts from the
  // next print on. Both xWoosuPrint and xHumanPrint return a layout for any form, hence no null
  // check.
  std::unique_ptr<TDQListPrint> print = layout(xReadReportForm(m_reportSection));
  print->Table = &guests().table();
  print->RangeFree = true;
  print->Execute(m_titleWord + QStringLiteral(" ") + LabelTitle->text().trimmed());
  // The report has moved the customer table, so the grid is matched to its position again.
  model()->syncCurrent();
}

// The temporary pointer lives to the end of the statement, so the dialog exists throughout exec()
// and is deleted right after.
void TFormDQPeriodList::ReportSetup() { layoutDialog()->exec(); }

// ---- best customers ------------------------------------------------------------------------

TFormDqWooSu::TFormDqWooSu(QWidget* parent)
    : TFormDQPeriodList(parent, QStringLiteral("DQWoosu"), QStringLiteral(" 우수고객/기간별실적통계"),
                        QStringLiteral("DQWoosu"), QStringLiteral("우수고객명단")) {
  setObjectName(QStringLiteral("FormDqWooSu"));
}

QList<xGridColumn> TFormDqWooSu::gridColumns() const {
  return {xListColumn("DQM14", QStringLiteral("실적금액"), true),
          xListColumn("DQM13", QStringLiteral("횟수")),
          xListColumn("KVM05", QStringLiteral("관리번호")),
          xListColumn("KVM01", QStringLiteral("고객성명")),
          xListColumn("DQM11", QStringLiteral("고객정보")),
          xListColumn("DQM01", QStringLiteral("등록일자")),
          xListColumn("DQM16", QStringLiteral("회원")),
          xListColumn("KVM34", QStringLiteral("전화번호")),
          xSmsFlagColumn(),
          xListColumn("KVM12", QStringLiteral("휴대폰")),
          xListColumn("DQM18", QStringLiteral("미수금"), true),
          xListColumn("DQM07", QStringLiteral("배달장소1")),
          xListColumn("DQM10", QStringLiteral("배달장소2"))};
}

void TFormDqWooSu::RangeDialog() {
  TxDQScope37 scope;
  if (!scope.Execute(this)) return;
  // The choices are copied to members, so CountSales can run again without asking. A cancelled
  // dialog has returned above and leaves the last choices in place.
  FDate = scope.FDate;
  TDate = scope.TDate;
  Mode = scope.Mode;
  Amount = scope.Amount;
  Visits = scope.Visits;
  Lower = scope.Lower;
  Upper = scope.Upper;
  MemberClass = scope.MemberClass;
  CountSales();
}

void TFormDqWooSu::CountSales() {
  if (!guests().active() || !history().active()) return;
  // The leading "::" is needed: inside this class, plain CountSales names the method and not the
  // counting class. The pass runs before the filter, since the filter selects by figures for the
  // chosen period.
  runPass(*this, FDate, TDate, ::CountSales::Pass::Best);
  ApplyFilter(xWoosuFilter(Mode, Amount, Visits, Lower, Upper, MemberClass));
}

std::unique_ptr<TDQListPrint> TFormDqWooSu::layout(const QString& form) const { return xWoosuPrint(form); }

std::unique_ptr<TFormDQReportSet> TFormDqWooSu::layoutDialog() { return std::make_unique<TFormDQWoosuSet>(this); }

// ---- dormant customers ------------------------------------------------------------------------

QString TFormDqHuMan::PeriodFrom;
// Static, so the dormant period belongs to the class and not to one window: it outlives a closed
// list and is shared by lists open at the same time.
QString TFormDqHuMan::PeriodTo;

TFormDqHuMan::TFormDqHuMan(QWidget* parent)
    : TFormDQPeriodList(parent, QStringLiteral("DQHumanx2"), QStringLiteral(" 휴면고객명단-거래가 중단된 고객"),
                        QStringLiteral("DQHuman"), QStringLiteral("휴면고객명단")) {
  setObjectName(QStringLiteral("FormDqHuMan"));
  m_historyTag = QStringLiteral("DQH01");
  // Gives the keyboard back to the customer grid on each row change, so that the arrow keys go on
  // moving through the list.
  connect(model(), &xTableModel::currentRowChanged, this, [this] { DBGrid1->setFocus(); });
}

QList<xGridColumn> TFormDqHuMan::gridColumns() const {
  return {xListColumn("KVM05", QStringLiteral("관리번호")),
          xListColumn("KVM01", QStringLiteral("고객성명")),
          xListColumn("DQM11", QStringLiteral("고객정보")),
          xListColumn("KVM34", QStringLiteral("전화번호")),
          xSmsFlagColumn(),
          xListColumn("KVM12", QStringLiteral("휴대폰")),
          xListColumn("DQM14", QStringLiteral("실적금액"), true),
          xListColumn("DQM13", QStringLiteral("횟수")),
          xListColumn("DQM07", QStringLiteral("배달장소1")),
          xListColumn("DQM10", QStringLiteral("배달장소2")),
          xListColumn("DQM15", QStringLiteral("최종방문일"))};
}

void TFormDqHuMan::RangeDialog() {
  QString from, to;
  if (!xAskPeriod(this, from, to)) return;
  // repaint() draws at once, where update() would just queue the drawing. The count starts in this
  // same call and would otherwise hold up the redrawing of the area the dialog covered.
  repaint();
  PeriodFrom = from;
  PeriodTo = to;
  CountSales();
}

void TFormDqHuMan::CountSales() {
  if (!guests().active() || !history().active()) return;
  runPass(*this, PeriodFrom, PeriodTo, ::CountSales::Pass::Dormant);
  // The pass gets both ends of the period but the filter just the later one. If the pass throws,
  // this line is not reached and the filter stays as it was.
  ApplyFilter(xHumanFilter(PeriodTo));
}

std::unique_ptr<TDQListPrint> TFormDqHuMan::layout(const QString& form) const { return xHumanPrint(form); }

std::unique_ptr<TFormDQReportSet> TFormDqHuMan::layoutDialog() { return std::make_unique<TFormDQHumanSet>(this); }

// ---- report-layout dialogs ----------------------------------------------------------------------

TFormDQWoosuSet::TFormDQWoosuSet(QWidget* parent)
    : TFormDQReportSet(parent, QStringLiteral("DQWoosu"), QStringLiteral("DQWoosuSet"),
                       {QStringLiteral("1. 판매금액,횟수,관리번호,고객명,전화번호,휴대폰,배달장소1개  ( DQPRT#W0 )"),
                        QStringLiteral("2. 판매금액,횟수,관리번호,고객명,전화번호,휴대폰,배달장소2개  ( DQPRT#W1 )"),
                        QStringLiteral("3. 관리번호,고객명,전화번호,휴대폰,배달장소2개,판매금액,횟수  ( DQPRT#W2 )")}) {
  // The section "DQWoosu" is the one TFormDqWooSu gives its base for reading the form, so the two
  // have to stay equal. The three texts follow the order of the cases in xWoosuPrint: W0, W1, W2.
  setObjectName(QStringLiteral("FormDQWoosuSet"));
}

// Uses the section "DQHuman" that TFormDqHuMan reads from. The texts follow xHumanPrint: first the
// upright TDQPrt61, then the landscape TDQPrt63.
TFormDQHumanSet::TFormDQHumanSet(QWidget* parent)
    : TFormDQReportSet(parent, QStringLiteral("DQHuman"), QStringLiteral("DQHumanSet"),
                       {QStringLiteral("1. 빈용지( A4 )위에 인쇄 ( 좁은방향 )"),
                        QStringLiteral("2. 빈용지( A4 )위에 인쇄 ( 넓은방향 )")}) {
  setObjectName(QStringLiteral("FormDQHumanSet"));
}

#include "moc_uDqWoosu.cpp"
