#include "cashbook/uKVPrt92.h"

#include "print/xDBReport.h"
#include "tables/uLibKV.h"
#include "tables/xUniqueKeys.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "text/xMaskWide.h"
#include "text/xText.h"

namespace {

const QString kKvPrt92Amount = QStringLiteral("999,999,999");
const QString kKvPrt92Wide = QStringLiteral("9,999,999,999");
const QString kKvPrt92Count = QStringLiteral("99,999");

qint64 kvPrt92Whole(xbase::Table& t, const char* f) { return static_cast<qint64>(t.number(f)); }
QString kvPrt92Raw(xbase::Table& t, const char* f) {
  return xFromCP949(QByteArray::fromStdString(t.rawField(t.fieldIndex(f))));
}

// Runs a report on the month table in tag KVB02 from its first row; the
// table's tag and record come back afterwards (also after an error).
template <typename Setup>
void runOnMonth(xDataSet& ds, Setup setup) {
  xDataSetState keep(ds);
  ds.setOrderByName(QStringLiteral("KVB02"));
  ds.table().goTop();
  TxDBReport r;
  r.Table = &ds.table();
  setup(r);
  r.Execute();
}

}  // namespace

QString xCoinMonthHead(int year, int month) {
  return QStringLiteral("해당년월: ") + QString::number(year) + QStringLiteral("년 ") + QString::number(month) +
         QStringLiteral("월");
}

// ---- TKVPrt92 ----------------------------------------------------------------------

void TKVPrt92::Print(const QString& head) {
  if (!Table || !Table->active()) return;
  if (!xLoadPrintForm(xPrintFormPath(QStringLiteral("kvprt#92.txt")), lines_, 12)) return;
  head_ = head;
  runOnMonth(*Table, [&](TxDBReport& r) {
    runner_ = &r;
    r.Title = head;
    r.FormName = QStringLiteral("KVPRT#92");
    r.FooterLines = 10;
    r.RangeFree = RangeFree;
    r.OnStart = [this] {
      page_ = 1;
      seq_ = 0;
      totalCount_ = totalIncome_ = totalExpense_ = 0;
      group_ = QStringLiteral("XX");
      groupCount_ = groupIncome_ = groupExpense_ = 0;
    };
    r.OnPageHeader = [this] { PrintHeader(); };
    r.OnDetail = [this] { PrintDetail(); };
    r.OnPageFooter = [this] { PrintFooter(); };
  });
  runner_ = nullptr;
}

void TKVPrt92::PrintHeader() {
  const TFillList fill{{QStringLiteral(".DATE"), xToday().toString(QStringLiteral("yyyy.MM.dd")), QString()},
                       {QStringLiteral(".HEAD"), head_, QString()},
                       {QStringLiteral(".PG"), xNumberPadLeft(page_, 3), QString()}};
  PrintHead(6, fill);
  ++page_;
  headerJustPrinted_ = true;
}

void TKVPrt92::PrintDetail() {
  xbase::Table& t = Table->table();
  const QString description = kvPrt92Raw(t, "KVB02");
  if (description != group_) {
    if (group_ != QLatin1String("XX")) PrintGroup();
    group_ = description;
    groupCount_ = groupIncome_ = groupExpense_ = 0;
  }
  ++groupCount_;
  groupIncome_ += kvPrt92Whole(t, "KVB11");
  groupExpense_ += kvPrt92Whole(t, "KVB12");
}

void TKVPrt92::PrintGroup() {
  ++seq_;
  totalCount_ += groupCount_;
  totalIncome_ += groupIncome_;
  totalExpense_ += groupExpense_;
  const TFillList fill{
      {QStringLiteral(".SEQ"), xNumberPadLeft(seq_, 3), QStringLiteral("순번")},
      {QStringLiteral(".CNT"), xFormatIntMaskWide(groupCount_, kKvPrt92Count), QStringLiteral("건수")},
      {QStringLiteral(".T01"), group_, QStringLiteral("적요")},
      {QStringLiteral(".T11"), xFormatIntMaskWide(groupIncome_, kKvPrt92Wide), QStringLiteral("수입")},
      {QStringLiteral(".T12"), xFormatIntMaskWide(groupExpense_, kKvPrt92Wide), QStringLiteral("지출")},
  };
  if (!headerJustPrinted_) PrintNext(7);
  PrintNext(8, fill);
  runner_->PrtOn->ExcelRow(fill);
  headerJustPrinted_ = false;
}

void TKVPrt92::PrintFooter() {
  if (Table->table().eof()) {
    if (groupCount_ > 0) PrintGroup();
    groupCount_ = 0;
    const TFillList fill{{QStringLiteral(".SCNT"), xFormatIntMaskWide(totalCount_, kKvPrt92Count), QString()},
                         {QStringLiteral(".S11"), xFormatIntMaskWide(totalIncome_, kKvPrt92Wide), QString()},
                         {QStringLiteral(".S12"), xFormatIntMaskWide(totalExpense_, kKvPrt92Wide), QString()}};
    PrintNext(9, fill);
    PrintNext(10, fill);
  }
  PrintNext(11);
  PrintNext(12);
}

// ---- TKVPrt97 ----------------------------------------------------------------------

void TKVPrt97::Print(const QString& head) {
  if (!Table || !Table->active()) return;
  if (!xLoadPrintForm(xPrintFormPath(QStringLiteral("KVPRT#97.txt")), lines_, 22)) return;
  head_ = head;
  runOnMonth(*Table, [&](TxDBReport& r) {
    runner_ = &r;
    r.Title = head;
    r.FormName = QStringLiteral("KVPRT#97");
    r.FooterLines = 9;
    r.RangeFree = RangeFree;
    r.OnStart = [this] {
      page_ = 1;
      group_ = QStringLiteral("xxxxxx");
      groupIncome_ = groupExpense_ = totalIncome_ = totalExpense_ = 0;
    };
    r.OnPageHeader = [this] { PrintHeader(); };
    r.OnDetail = [this] { PrintDetail(); };
    r.OnPageFooter = [this] { PrintFooter(); };
  });
  runner_ = nullptr;
}

TFillList TKVPrt97::sums() const {
  return {{QStringLiteral(".Sum11"), xFormatIntMaskWide(groupIncome_, kKvPrt92Amount), QString()},
          {QStringLiteral(".Sum12"), xFormatIntMaskWide(groupExpense_, kKvPrt92Amount), QString()},
          {QStringLiteral(".Tot11"), xFormatIntMaskWide(totalIncome_, kKvPrt92Amount), QString()},
          {QStringLiteral(".Tot12"), xFormatIntMaskWide(totalExpense_, kKvPrt92Amount), QString()},
          {QStringLiteral(".Tot13"), xFormatIntMaskWide(totalIncome_ - totalExpense_, kKvPrt92Amount), QString()}};
}

void TKVPrt97::PrintHeader() {
  const TFillList fill{{QStringLiteral(".HEAD"), head_, QString()},
                       {QStringLiteral(".DATE"), xToday().toString(QStringLiteral("yyyy.MM.dd")), QString()},
                       {QStringLiteral(".PG"), xNumberPadLeft(page_, 3), QString()}};
  PrintHead(5, fill);
  ++page_;
  flag_ = true;
}

void TKVPrt97::PrintDetail() {
  xbase::Table& t = Table->table();
  const QString description = kvPrt92Raw(t, "KVB02");
  QString shown = description;
  if (description == group_) {
    shown.clear();
  } else if (group_ != QLatin1String("xxxxxx")) {
    const TFillList fill = sums();
    PrintNext(9, fill);
    PrintNext(10, fill);
    groupIncome_ = groupExpense_ = 0;
    flag_ = true;
  }
  const qint64 income = kvPrt92Whole(t, "KVB11");
  const qint64 expense = kvPrt92Whole(t, "KVB12");
  const TFillList fill{
      {QStringLiteral(".KVB02"), shown, QStringLiteral("적요")},
      {QStringLiteral(".KVB03"), kvPrt92Raw(t, "KVB03"), QStringLiteral("비고")},
      {QStringLiteral(".KVB04"), kvPrt92Raw(t, "KVB04"), QStringLiteral("기타사항")},
      {QStringLiteral(".B01"), kvPrt92Raw(t, "KVB01"), QStringLiteral("적요일")},
      {QStringLiteral(".KVB12"), xFormatIntMaskWide(expense, kKvPrt92Amount), QStringLiteral("지출")},
      {QStringLiteral(".KVB11"), xFormatIntMaskWide(income, kKvPrt92Amount), QStringLiteral("수입")},
  };
  PrintNext(flag_ ? 6 : 7);
  PrintNext(8, fill);
  runner_->PrtOn->ExcelRow(fill);
  groupIncome_ += income;
  groupExpense_ += expense;
  totalIncome_ += income;
  totalExpense_ += expense;
  group_ = description;
  flag_ = false;
}

void TKVPrt97::PrintFooter() {
  const TFillList fill = sums();
  if (Table->table().eof())
    for (int k = 9; k <= 12; ++k) PrintNext(k, fill);
  PrintNext(13, fill);
  PrintNext(14, fill);
}
