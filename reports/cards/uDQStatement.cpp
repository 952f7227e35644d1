/*
 * Builds the lines and totals of a transaction statement from the day table's current order.
 * FillFromOrder hands the named slots to AddLine, which splits off or adds the VAT by mode and
 * grows the sums; AddDifference then closes the gap to the sale amount, and Finish derives the
 * grand total. The sums are only added to, so Clear has to come before the next order and Finish
 * after the last line.
 */
#include "cards/uDQStatement.h"

#include "orderlib/uLibDQPrt.h"
#include "tables/uLibKV.h"
#include "text/xText.h"
#include "reports/uDQPrtFrame.h"

bool TLSTRec::Empty() const { return xIsBlank(Name) && xIsBlank(Code); }

qint64 xDivRoundEven(qint64 n, qint64 d) {
  if (d == 0) return 0;
  if (d < 0) {
    n = -n;
    d = -d;
  }
  qint64 q = n / d;
  qint64 r = n % d;
  // C++ division truncates towards zero, so a negative remainder is moved to the floor first: -25
  // / 10 gives -2 rest -5, then -3 rest 5, and the half goes to the even -2.
  if (r < 0) {  // floor division
    --q;
    r += d;
  }
  // r / d in [0, 1): up when above a half, to even at a half.
  if (2 * r > d || (2 * r == d && (q % 2 != 0))) ++q;
  return q;
}

void TDQStatement::Clear() {
  Lines = {};
  SupplySum = VatSum = GrandTotal = Receivable = GrossSum = 0;
}

void TDQStatement::AddLine(int r, const QString& date, const QString& name, const QString& code, qint64 quantity,
                           qint64 price, const QString& perMode) {
  if (r < 1 || r > kLines) return;
  TLSTRec& l = Lines[static_cast<size_t>(r - 1)];
  l = {};
  l.Month = date.mid(5, 2);
  l.Day = date.mid(8, 2);
  l.Name = name;
  l.Code = code;
  l.Quantity = quantity;
  l.Price = price;
  l.Amount = quantity * price;
  // Counted before mode "1" takes the VAT out of Amount, since AddDifference measures the sale
  // amount against plain quantity times price.
  GrossSum += l.Amount;
  if (perMode == QLatin1String("1")) {
    l.Vat = xVatOfGross(l.Amount);
    l.Amount -= l.Vat;
    l.Price = quantity == 0 ? 0 : xDivRoundEven(l.Amount, quantity);
  } else if (perMode == QLatin1String("2")) {
    l.Vat = xDivRoundEven(l.Amount, 10);
  }
  SupplySum += l.Amount;
  VatSum += l.Vat;
}

void TDQStatement::FillFromOrder(const xDataSet& day, const QString& date, const QString& perMode) {
  for (int r = 1; r <= kMenuLines; ++r) {
    auto field = [r](int digit) { return xMenuSlotField(r, digit).toLatin1(); };
    const QString name = xDQAsRead(day, field(4).constData());
    if (xIsBlank(name)) continue;
    AddLine(r, date, name, xDQAsRead(day, field(1).constData()), xDQNum(day, field(3).constData()),
            xDQNum(day, field(2).constData()), perMode);
  }
  AddDifference(date, xDQNum(day, "DQD10"), perMode);
}

void TDQStatement::AddDifference(const QString& date, qint64 saleAmount, const QString& perMode) {
  const qint64 rest = saleAmount - GrossSum;
  if (rest == 0) return;
  // Quantity 1 makes the amount equal to the rest, which may be negative: lines of 12,000 against
  // a sale of 10,000 give -2,000, and in mode "2" a VAT of -200.
  AddLine(kLines, date, QStringLiteral("판매금액 차이"), QString(), 1, rest, perMode);
  TLSTRec& l = Lines[kLines - 1];
  l.Difference = true;
  l.Quantity = l.Price = 0;
}

void TDQStatement::Finish(const QString& gmisMode, qint64 receivable) {
  Receivable = receivable;
  GrandTotal = SupplySum + VatSum + (gmisMode == QLatin1String("1") ? receivable : 0);
}

QString TDQStatement::SpacedRegNo(const QString& number) {
  const QString n = number.left(12).leftJustified(12, QLatin1Char(' '));
  QString out;
  for (const QChar c : n) out += QString(c) + QLatin1Char(' ');
  return out;
}
