/*
 * Holds the state of one order being entered or changed: the customer's fields, the order lines
 * and the notices and highlights for the screen. SetArgs comes first, because Open picks the day
 * table by the order date, and LoadOrder follows once the tables are open. LoadOrder settles which
 * order and customer are meant, loads the customer and then the order, since prices and birthday
 * marks read customer fields. Texts live in Fields by column name, while the lines sit in arrays
 * counted from 1. A change to a line by product or clearing ends in ComputeAmounts, which renews
 * the totals.
 */
#include "entry/OrderDraft.h"

#include <cmath>

#include <array>
#include <string>

#include "platform/xbase/Filter.h"
#include "platform/xbase/Index.h"
#include "calendar/xLunar.h"
#include "orderlib/xGuestRecord.h"
#include "session/xSession.h"
#include "settings/xSettings.h"
#include "tables/uLibDQ.h"
#include "tables/xMemoFiles.h"
#include "tables/xUniqueKeys.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "text/xYesNo.h"
#include "entry/uDQPrice.h"

namespace {


QString noBlanks(const QString& s) { return xReplaceAll(s, QStringLiteral(" "), QString()); }
QString noBlanksNoDash(const QString& s) { return xReplaceAll(noBlanks(s), QStringLiteral("-"), QString()); }

// Cuts the fraction instead of rounding: 12.7 gives "12".
QString wholeText(double v) { return QString::number(static_cast<qint64>(v)); }

// A date field that holds no date: blank, the empty mask or "0001.01.01".
bool emptyDate(const QString& text) {
  // Compares digits only, so the mask's dots do not count: "0001.01.01" becomes "00010101" and a
  // mask without digits becomes an empty text.
  const QString d = xDigitsOnly(text);
  return d.size() < 8 || d == QLatin1String("00010101") || d.startsWith(QLatin1String("0000"));
}

}  // namespace

// Cash is the payment until LoadOrderLines finds one of the three known kinds; ClearOrderLines
// does not touch it.
OrderDraft::OrderDraft() { Fields.insert(QStringLiteral("DQDK1"), QStringLiteral("현금")); }

OrderDraft::~OrderDraft() { Close(); }

void OrderDraft::SetArgs(const TOrderWindowArgs& a) {
  // An invalid date falls back to the present moment. Open and the anniversary checks all depend
  // on OrderDate, so it must be set before them.
  OrderDate = a.OrderDate.isValid() ? a.OrderDate : xNow();
  NewOrder = a.NewOrder;
  NewCustomer = a.NewCustomer;
  CustomerNo = a.CustomerNo;
  CallerTel = a.CallerTel;
  PrefillText = a.PrefillText;
  // The new caller's number stands in only when no prefill text was given and the customer is new.
  if (PrefillText.isEmpty() && a.NewCustomer) PrefillText = a.NewCallerTel;
  CallerLine = a.CallerLine;
  CallerKey = a.CallerKey;
  OrderNo = a.OrderNo;
}

const QStringList& OrderDraft::CustomerFields() {
  static const QStringList f{"KVM05", "DQM01", "KVM01", "DQM11", "DQM07", "DQM10", "KVM34", "KVM12", "KVM27",
                             "KVM28", "KVM35", "KVM31", "KVM32", "KVM33", "DQM16", "DQM17", "DQM12", "DQM02",
                             "DQM03", "DQM15", "DQM04", "DQM05", "DQM06", "DQM18", "DQM20"};
  return f;
}

// The order counts: LoadOrder reports the first of these fields that holds the caller's number as
// MatchedField.
const QStringList& OrderDraft::PhoneFields() {
  static const QStringList f{"KVM34", "KVM12", "KVM27", "KVM28", "KVM35"};
  return f;
}

QString OrderDraft::OrderGoneMessage() { return QStringLiteral("기존 접수했던 자료가 없어서 신규주문으로 넘어갑니다"); }
QString OrderDraft::HistoryShortNote() {
  return QStringLiteral("  이하생략 - 빠른 화면표시를 위해 최근 자료만 보여집니다");
}
QString OrderDraft::HistoryLimitNote() { return QStringLiteral("  이하생략 - 최대 999개의 이력만을 보여줍니다"); }

QString OrderDraft::SlotLetter(int line) { return xMenuSlot(line); }

// The day table is chosen by the date of the order, not by today's date, so an order for another
// day opens that day's table.
QString OrderDraft::dayName() const {
  const QDate d = OrderDate.date();
  return xDayTableName(d.year(), d.month(), d.day());
}

// ---- life -------------------------------------------------------------------------------

void OrderDraft::Open() {
  // A DataRoot set beforehand is kept; the server path is only the default.
  if (DataRoot.isEmpty()) DataRoot = xServerPath();
  OpenDQMTable(DataRoot, Guests, true);
  Guests.setOrderByName(QStringLiteral("KVM05"));
  Guests.table().goBottom();
  OpenDQHTable(DataRoot, Sales, true);
  Sales.setOrderByName(QStringLiteral("DQH1Q"));
  OpenDQGTable(DataRoot, Products, true);
  Products.setOrderByName(QStringLiteral("DQG01"));
  OpenDQSTable(DataRoot, Bills, true);
  Bills.setOrderByName(QStringLiteral("DQS01"));
  OpenDQATable(DataRoot, Repeats, true);
  Repeats.setOrderByName(QStringLiteral("DQA01"));
  OpenDayTable(DataRoot, Day, true, dayName());
  Day.setOrderByName(QStringLiteral("DQD1Q"));
}

// Also closes Events, Callers and Days, which Open does not open. The destructor runs this too.
void OrderDraft::Close() {
  Guests.close();
  Sales.close();
  Products.close();
  Bills.close();
  Repeats.close();
  Day.close();
  Events.close();
  Callers.close();
  Days.close();
}

// ---- loading --------------------------------------------------------------------------------

bool OrderDraft::liveOrderOfCaller(QString& orderNo, QString& customerNo) {
  // A blank key, padded to 24 columns, would match every row whose DQD1R is blank, so it is
  // refused before the seek.
  if (xIsBlank(CallerKey) || !Day.active()) return false;
  xDataSetState keep(Day);
  if (!Day.hasTag(QStringLiteral("DQD1R"))) return false;
  Day.setOrderByName(QStringLiteral("DQD1R"));
  // Key and field are both padded to 24 columns, because a field can read back shorter than its
  // stored width and the loop's comparison would then end too early.
  const QString key = xPadRight(CallerKey, 24);
  if (!Day.seek(key)) return false;
  xbase::Table& t = Day.table();
  // Only a live order takes the call: a cancelled order of the same call
  // is nowhere on the board, so a new order must not be saved into it.
  for (; !t.eof() && xPadRight(Day.fieldText(QStringLiteral("DQD1R")), 24) == key; t.skip(1)) {
    if (xIsBlank(Day.fieldText(QStringLiteral("DQDK3")))) {
      orderNo = Day.fieldText(QStringLiteral("DQD1Q"));
      customerNo = Day.fieldText(QStringLiteral("DQD01"));
      return true;
    }
  }
  return false;
}

void OrderDraft::LoadOrder(bool addPrefillToPhone) {
  // Results of an earlier load are cleared first, since the steps below set them only when they
  // apply.
  LoadNotice.clear();
  PrefilledField.clear();
  MatchedField.clear();
  // 1. A call that already has a live order of the day changes that order.
  QString callerOrder, callerCustomer;
  // Overrides what SetArgs or ChooseCustomer asked for: even a requested new order for a new
  // customer becomes a change of the caller's live order.
  if (liveOrderOfCaller(callerOrder, callerCustomer)) {
    NewOrder = false;
    NewCustomer = false;
    OrderNo = callerOrder;
    CustomerNo = callerCustomer;
  }
  // 4./5. The customer.
  if (NewCustomer)
    loadNewCustomer();
  else
    loadKnownCustomer();
  // 6. The order part.
  if (NewOrder) {
    ClearOrderLines();
  } else {
    // The caller lookup may have worked by DQD1R, so the order-number tag is selected again before
    // the seek by OrderNo.
    Day.setOrderByName(QStringLiteral("DQD1Q"));
    if (Day.seek(OrderNo)) {
      LoadOrderLines();
    } else {
      // The loaded customer stays; only the order turns into a new one with empty lines, and the
      // notice tells the user why.
      LoadNotice = OrderGoneMessage();
      NewOrder = true;
      ClearOrderLines();
    }
  }
  CheckWedding();
  // 9. Focus.
  FocusTarget = NewCustomer ? QStringLiteral("KVM01") : QStringLiteral("CODE1");
  // 10. The caller's number into a free telephone field.
  if (addPrefillToPhone && !PrefillText.isEmpty() && PrefillText.at(0).isDigit()) {
    // This is a text comparison: an empty field, a blank one and the "01" given to new customers
    // all sort before "010" and count as free, while "010-1234-5678" does not and is kept.
    if (field("KVM12") < QLatin1String("010") && PrefillText.startsWith(QLatin1String("01"))) {
      Fields["KVM12"] = PrefillText;
      PrefilledField = QStringLiteral("KVM12");
    } else {
      for (const char* f : {"KVM34", "KVM27", "KVM28", "KVM35"}) {
        const QString name = QString::fromLatin1(f);
        // Blank or empty text sorts before "0", so a field that already starts with a digit is not
        // overwritten. The first free field takes the number and the loop stops.
        if (field(name) < QLatin1String("0")) {
          Fields[name] = PrefillText;
          PrefilledField = name;
          break;
        }
      }
    }
  }
  // 11. The phone field that holds the caller's number.
  if (!xIsBlank(CallerTel)) {
    // Only digits are compared, so "010-1234-5678" matches "01012345678". This runs after the
    // prefill, so a number just filled in can be the match.
    const QString digits = xDigitsOnly(CallerTel);
    for (const QString& f : PhoneFields()) {
      if (xDigitsOnly(field(f)) == digits) {
        MatchedField = f;
        break;
      }
    }
  }
}

void OrderDraft::loadNewCustomer() {
  // No stored record stands behind a new customer, so the record kept from an earlier load is
  // dropped.
  LoadedCustomer.forget();
  CustomerNo = xNextNumberAfterHighest(Guests, QStringLiteral("KVM05"), QStringLiteral("KVM05"), 10);
  for (const QString& f : CustomerFields()) Fields[f] = QStringLiteral(" ");
  Fields["KVM05"] = CustomerNo;
  // Only the start of a mobile number; LoadOrder's prefill still treats this value as free.
  Fields["KVM12"] = QStringLiteral("01");
  Fields["DQM01"] = xToday().toString(QStringLiteral("yyyy.MM.dd"));
  Fields["DQM16"] = QStringLiteral("0");
  Fields["DQM20"] = QStringLiteral("0");
  Fields["DQM02"] = QStringLiteral("0");
  Fields["DQM03"] = QStringLiteral("0");
  Fields["DQM18"] = QStringLiteral("0");
  RoadName = false;
  Memo.clear();
  History.clear();
  if (!Set.ASSOFF && !PrefillText.isEmpty()) {
    const QChar c = PrefillText.at(0);
    // Text that does not begin with a digit is taken as the delivery place. A number beginning
    // with "01" goes to the mobile field and any other number to KVM34.
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
      Fields["DQM07"] = PrefillText;
    } else if (PrefillText.startsWith(QLatin1String("01"))) {
      Fields["KVM12"] = xFormatTelNo(PrefillText);
    } else {
      Fields["KVM34"] = xFormatTelNo(PrefillText);
    }
  }
}

void OrderDraft::loadKnownCustomer() {
  // Customer numbers are right-aligned in 10 columns: "42" becomes eight blanks and "42". Without
  // the padding the seek below would look for a different key.
  CustomerNo = xPadLeft(xTrim(CustomerNo), 10);
  // Emptied before the seek, so a customer number that is not found shows blank fields and not
  // those of the customer loaded before.
  for (const QString& f : CustomerFields()) Fields[f] = QString();
  Fields["KVM05"] = CustomerNo;
  RoadName = false;
  Memo.clear();
  ShowSalesHistory();
  Guests.setOrderByName(QStringLiteral("KVM05"));
  LoadedCustomer.forget();
  if (Guests.seek(CustomerNo)) {
    static const xLoadedRecord::Titles titles = {
        {"DQM01", "등록일자"}, {"KVM01", "고객성명"}, {"DQM11", "고객정보"}, {"DQM07", "배달장소"},
        {"DQM10", "배달장소"}, {"KVM34", "전화번호"}, {"KVM12", "휴대폰"},   {"KVM27", "기타전화"},
        {"KVM28", "기타전화"}, {"KVM35", "기타전화"}, {"KVM31", "고객주소"}, {"KVM32", "고객주소"},
        {"KVM33", "고객주소"}, {"DQM16", "회원구분"}, {"DQM17", "가입일자"}, {"DQM12", "카드번호"},
        {"DQM04", "결혼기념"}, {"DQM05", "생일기념"}, {"DQM06", "양음"}};
    LoadedCustomer.load(Guests, QStringLiteral("고객 ") + xTrim(Guests.fieldText(QStringLiteral("KVM01"))), titles,
                        xLoadedRecord::Compare::Titled);
    static const QStringList trimmed{"KVM01", "KVM27", "KVM28", "KVM35", "KVM32", "KVM33",
                                     "KVM34", "DQM07", "DQM10", "DQM11", "DQM12", "DQM16"};
    static const QStringList numbers{"DQM02", "DQM03", "DQM18", "DQM20"};
    for (const QString& f : CustomerFields()) {
      // KVM05 keeps the padded number set above.
      if (f == QLatin1String("KVM05")) continue;
      // Number columns go through wholeText so that they show without decimals.
      if (numbers.contains(f))
        Fields[f] = wholeText(Guests.table().number(f.toStdString()));
      else if (trimmed.contains(f))
        Fields[f] = xTrim(Guests.fieldText(f));
      else
        Fields[f] = Guests.fieldText(f);
    }
    RoadName = xYes(Guests.fieldText(QStringLiteral("KVM80")));
    const QString path = xCustomerMemoPath(CustomerNo);
    // Without a memo path Memo stays empty, as cleared above.
    if (!path.isEmpty()) Memo = xReadMemoLines(path).join(QLatin1Char('\n'));
  }
}

// Resets the order part only; the customer's fields stay, so this also serves when an existing
// order is gone.
void OrderDraft::ClearOrderLines() {
  LoadedOrder.forget();
  Fields["DQD1E"] = QString();
  Fields["DQD1T"] = QString();
  for (const char* f : {"DQD09", "DQD1A", "DQD08", "DQD10", "DQD1M", "DQD1N"}) Fields[QString::fromLatin1(f)] = "0";
  Fields["DQD1D"] = xSession().userName;
  for (int i = 1; i <= kMenuLines; ++i) {
    Lines.Codes[i] = QString();
    Lines.Names[i] = QString();
    Lines.Prices[i] = 0;
    // One, not zero as in ClearRow: FillLineFromProduct does not set the quantity, so the first
    // product entered on a fresh line counts once.
    Lines.Quantities[i] = 1;
    Lines.Amounts[i] = 0;
  }
  RecordSum = 0;
}

// Needs the wanted order as the day table's current record, and the customer already loaded
// because the birthday marks are worked out at the end.
void OrderDraft::LoadOrderLines() {
  xbase::Table& t = Day.table();
  static const xLoadedRecord::Titles titles = [] {
    xLoadedRecord::Titles l = {{"DQD1E", "특기사항"},  {"DQD1D", "접수자"},   {"DQD1T", "예약시간"},
                               {"DQDK1", "결제"},      {"DQD08", "합계금액"}, {"DQD09", "할인율"},
                               {"DQD1A", "할인액"},    {"DQD10", "할인후"},   {"DQD1M", "적립포인트"},
                               {"DQD1N", "공제포인트"}};
    // Five columns for each of the fourteen lines add 70 entries, all under one title. The list is
    // static and is built on the first call only.
    for (int i = 1; i <= kMenuLines; ++i)
      for (int digit = 1; digit <= 5; ++digit) l.push_back({xMenuSlotField(i, digit), QStringLiteral("주문내역")});
    return l;
  }();
  LoadedOrder.load(Day, QStringLiteral("주문 ") + xTrim(Day.fieldText(QStringLiteral("DQD1Q"))), titles,
                   xLoadedRecord::Compare::Titled);
  Fields["DQD1E"] = xTrim(Day.fieldText(QStringLiteral("DQD1E")));
  Fields["DQD1D"] = xTrim(Day.fieldText(QStringLiteral("DQD1D")));
  for (const char* f : {"DQD09", "DQD1A", "DQD08", "DQD10", "DQD1M", "DQD1N"})
    Fields[QString::fromLatin1(f)] = wholeText(t.number(f));
  // Taken from the record before ComputeAmounts replaces DQD10 in Fields, so the stored sale
  // remains known after the lines change.
  LoadedSale = static_cast<qint64>(std::llround(t.number("DQD10")));
  Fields["DQD1T"] = Day.fieldText(QStringLiteral("DQD1T"));
  const QString pay = Day.fieldText(QStringLiteral("DQDK1"));
  // Any other stored payment leaves DQDK1 in Fields at its earlier value.
  if (pay == QStringLiteral("현금") || pay == QStringLiteral("카드") || pay == QStringLiteral("신용"))
    Fields["DQDK1"] = pay;
  for (int i = 1; i <= kMenuLines; ++i) {
    // Texts are padded back to their column widths, 4 for codes and kinds and 16 for names, the
    // same form FillLineFromProduct gives them.
    Lines.Codes[i] = xPadRight(Day.fieldText(xMenuSlotField(i, 1)), 4);
    Lines.Prices[i] = static_cast<int>(t.number(xMenuSlotField(i, 2).toStdString()));
    Lines.Quantities[i] = static_cast<int>(t.number(xMenuSlotField(i, 3).toStdString()));
    Lines.Names[i] = xPadRight(Day.fieldText(xMenuSlotField(i, 4)), 16);
    Lines.Kinds[i] = xPadRight(Day.fieldText(xMenuSlotField(i, 5)), 4);
  }
  // Comes after DQD09 and DQD1A are in Fields, because the totals are computed from those two
  // texts.
  ComputeAmounts();
  ShowBirthdayLunar();
}

void OrderDraft::ShowSalesHistory() {
  History.clear();
  if (!Sales.active()) return;
  bool ok = false;
  // The index and the raw field hold code page bytes, so the number is converted first; if that
  // fails the history stays empty.
  const QByteArray number = xToCP949(xPadLeft(xTrim(CustomerNo), 10), &ok);
  if (!ok) return;
  xDataSetState keep(Sales);
  if (!Sales.hasTag(QStringLiteral("DQH02"))) return;
  Sales.setOrderByName(QStringLiteral("DQH02"));
  xbase::Table& t = Sales.table();
  // Seek just past the customer's last key, then walk his rows backwards:
  // the newest first, never the rest of the table.
  std::string past(number.constData(), static_cast<size_t>(number.size()));
  // The byte FF makes the search key greater than every key that is exactly this customer's
  // number, so the seek stops behind his last row.
  past.push_back('\xff');
  Sales.index()->seek(past, true);
  // At the end of the table no greater key exists, so his rows, if there are any, are the last
  // ones. Otherwise the seek stands on the next customer's row and one step back is needed.
  if (t.eof())
    t.goBottom();
  else
    t.skip(-1);
  const int f02 = t.fieldIndex("DQH02");
  // Raw bytes are compared, which ends the walk at the first row of another customer, or at once
  // if he has none.
  const std::string key = number.toStdString();
  int n = 0;
  for (; !t.bof() && !t.eof() && t.rawField(f02) == key; t.skip(-1)) {
    // Point rows are neither listed nor counted, so they do not use up the limits below.
    if (xTrim(Sales.fieldText(QStringLiteral("DQH05"))) == QStringLiteral("포인트")) continue;
    ++n;
    // With HISON set the ninth row is replaced by the note, leaving eight rows shown.
    if (Set.HISON && n > 8) {
      History << HistoryShortNote();
      break;
    }
    // The 1000th row gives way to the note, so the three-digit counter ends at 999.
    if (n == 1000) {
      History << HistoryLimitNote();
      break;
    }
    History << xIntPadLeft(n, 3) + " " + xPadRight(Sales.fieldText(QStringLiteral("DQH01")), 10) + "  " +
                   xPadRight(Sales.fieldText(QStringLiteral("DQH04")), 4) + " / " +
                   xPadRight(Sales.fieldText(QStringLiteral("DQH05")), 16) + "  " +
                   xFormatIntMask(static_cast<qint64>(t.number("DQH06")), QStringLiteral("999,999")) + "  " +
                   xFormatIntMask(static_cast<qint64>(t.number("DQH10")), QStringLiteral("99,999,999"));
  }
}

// ---- lines ------------------------------------------------------------------------------------

bool OrderDraft::HasProduct(const QString& code) {
  if (!Products.active()) return false;
  Products.setOrderByName(QStringLiteral("DQG01"));
  // On success the product stays the current record, and FillLineFromProduct reads its columns
  // from there. A record marked deleted counts as not found.
  return Products.seek(xPadRight(code, 4)) && !Products.table().deleted();
}

OrderDraft::CodeEnter OrderDraft::EnterCode(int row, const QString& typed, QString& pickerText) {
  const QString code = xPadRight(typed, 4);
  pickerText.clear();
  // With INPOK set an unknown code is accepted as typed and the line keeps its name and price; the
  // picker then opens only for a blank code.
  if (Set.INPOK && !xIsBlank(code)) {
    Lines.Codes[row] = code;
    if (HasProduct(code)) FillLineFromProduct(row, code);
    return CodeEnter::MoveOn;
  }
  if (xIsBlank(code)) return CodeEnter::Picker;
  if (HasProduct(code)) {
    FillLineFromProduct(row, code);
    return CodeEnter::MoveOn;
  }
  // The picker gets the unknown code as its starting text; for a blank code it stays empty.
  pickerText = code;
  return CodeEnter::Picker;
}

void OrderDraft::FillLineFromProduct(int row, const QString& code) {
  // Seeks again even when EnterCode has just done so, so the method also works when called on its
  // own. An unknown code leaves "NONE" and the rest of the line as it was.
  if (!HasProduct(code)) {
    Lines.Codes[row] = QStringLiteral("NONE");
    return;
  }
  xbase::Table& t = Products.table();
  Lines.Codes[row] = xPadRight(Products.fieldText(QStringLiteral("DQG01")), 4);
  Lines.Names[row] = xPadRight(Products.fieldText(QStringLiteral("DQG02")), 16);
  TDQProductPrices p;
  p.price = static_cast<qint64>(t.number("DQG03"));
  p.eventPrice = static_cast<qint64>(t.number("DQG11"));
  p.member1 = static_cast<qint64>(t.number("DQG06"));
  p.member2 = static_cast<qint64>(t.number("DQG07"));
  p.member3 = static_cast<qint64>(t.number("DQG08"));
  p.kind = xPadRight(Products.fieldText(QStringLiteral("DQG05")), 4);
  Lines.Kinds[row] = p.kind;
  // The price depends on the customer's DQM16 at this moment, so the customer must be loaded
  // before products are entered.
  Lines.Prices[row] = static_cast<int>(TDQPriceRule::UnitPrice(p, Set, field(QStringLiteral("DQM16"))));
  ComputeAmounts();
}

// The emptied row stays in its place and later rows do not move up; the totals are renewed without
// it.
void OrderDraft::ClearRow(int row) {
  Lines.Codes[row] = QString();
  Lines.Names[row] = QString();
  Lines.Kinds[row] = QString();
  Lines.Prices[row] = 0;
  Lines.Quantities[row] = 0;
  Lines.Amounts[row] = 0;
  ComputeAmounts();
}

void OrderDraft::ComputeAmounts() {
  std::array<QString, kMenuLines> names, kinds;
  std::array<qint64, kMenuLines> prices{}, quantities{}, amounts{};
  // Lines count from 1 and the price rule's arrays from 0, hence the shift by one here and on the
  // way back.
  for (int i = 1; i <= kMenuLines; ++i) {
    names[i - 1] = Lines.Names[i];
    kinds[i - 1] = Lines.Kinds[i];
    prices[i - 1] = Lines.Prices[i];
    quantities[i - 1] = Lines.Quantities[i];
  }
  const TDQOrderTotals totals = TDQPriceRule::ComputeAmounts(names, kinds, prices, quantities, amounts,
                                                             xStrToInt(field("DQD09")), xStrToInt(field("DQD1A")), Set);
  for (int i = 1; i <= kMenuLines; ++i) Lines.Amounts[i] = static_cast<int>(amounts[i - 1]);
  Fields["DQD08"] = QString::number(totals.total);
  Fields["DQD10"] = QString::number(totals.afterDiscount);
  RecordSum = totals.recordSum;
  // When the rule sets no points, the value already in DQD1M stays, whether loaded or entered.
  if (totals.pointsSet) Fields["DQD1M"] = QString::number(totals.points);
}

QString OrderDraft::OrderSummaryText() const {
  QStringList parts;
  for (int i = 1; i <= kMenuLines; ++i) {
    const QString name = xTrim(Lines.Names[i]);
    const int q = Lines.Quantities[i];
    // Lines without a name or with a quantity below 1 are left out; two roses and one card give
    // "Rose(2),Card(1)".
    if (!name.isEmpty() && q >= 1) parts << name + "(" + QString::number(q) + ")";
  }
  return parts.join(QLatin1Char(','));
}

// ---- anniversaries --------------------------------------------------------------------------------

void OrderDraft::CheckWedding() {
  // Compares month and day only: "1998.05.21" gives "05.21", which matches an order dated
  // 2024.05.21.
  WeddingHighlight = field("DQM04").mid(5, 5) == OrderDate.date().toString(QStringLiteral("MM.dd"));
}

void OrderDraft::ShowBirthdayLunar() {
  BirthdayHighlight = false;
  OtherCalendarDate.clear();
  const QString birthday = field("DQM05");
  // Both results were reset above, so a customer without a birthday does not keep the marks of the
  // one before.
  if (emptyDate(birthday)) return;
  const QString kind = field("DQM06");
  bool leap = false;
  // A solar birthday ("양") is shown with its lunar date and a lunar one ("음") with its solar date;
  // for any other kind the date stays empty.
  if (kind == QStringLiteral("양")) {
    OtherCalendarCaption = QStringLiteral("음력생일");
    OtherCalendarDate = xLunarConvert(birthday, leap, QStringLiteral("N"));
  } else if (kind == QStringLiteral("음")) {
    OtherCalendarCaption = QStringLiteral("양력생일");
    OtherCalendarDate = xLunarConvert(birthday, leap, QStringLiteral("L"));
  }
  const QString md = birthday.mid(5, 5);
  if (kind == QStringLiteral("양")) {
    BirthdayHighlight = md == OrderDate.date().toString(QStringLiteral("MM.dd"));
  } else if (kind == QStringLiteral("음")) {
    // A lunar birthday falls on a different solar day each year, so the order date is converted to
    // the lunar calendar and compared there.
    bool l = false;
    const QString lunarToday = xLunarConvert(OrderDate.date().toString(QStringLiteral("yyyy.MM.dd")), l, "N");
    BirthdayHighlight = md == lunarToday.mid(5, 5);
  }
}

// ---- duplicate check --------------------------------------------------------------------------------

QString OrderDraft::DuplicateText(const QString& f, const QString& typed) const {
  // The result is the text to search for, and an empty one means no search. Known customers are
  // not checked.
  if (!NewCustomer) return QString();
  if (f == QLatin1String("KVM01")) {
    if (!Set.DupeOn) return QString();
    const QString t = noBlanksNoDash(typed);
    return t;
  }
  if (PhoneFields().contains(f)) {
    if (!Set.DupeOn) return QString();
    const QString t = noBlanksNoDash(typed);
    // At least seven characters must remain without blanks and dashes: "010-123" leaves six and
    // starts no search.
    return t.size() > 6 ? t : QString();
  }
  if (f == QLatin1String("DQM07") || f == QLatin1String("DQM10")) {
    if (!Set.DupeOn2) return QString();
    // Place texts lose only their blanks; a dash stays part of the search text, unlike in names
    // and numbers.
    return noBlanks(typed);
  }
  return QString();
}

QList<uint32_t> OrderDraft::DuplicateMatches(const QString& text) {
  if (!Guests.active()) return {};
  return xSearchTextMatches(Guests, text);
}

void OrderDraft::ChooseCustomer(uint32_t recno, bool addPrefillToPhone) {
  // A new order is only the starting assumption: LoadOrder switches to the caller's live order,
  // and to that order's customer, if there is one.
  NewOrder = true;
  NewCustomer = false;
  Guests.table().goTo(recno);
  // The number is read from the record just selected and must be in CustomerNo before LoadOrder,
  // which finds the customer by it.
  CustomerNo = xPadLeft(xTrim(Guests.fieldText(QStringLiteral("KVM05"))), 10);
  LoadOrder(addPrefillToPhone);
}
