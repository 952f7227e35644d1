/*
 * Connects the order screens with the tables, the settings in DQTYPE.INI and the registered print
 * and picker classes. A print function reads the layout number, maps it to a class name, fills
 * TDQPrtInputs and runs the class through the registry; the Printable questions use the same maps,
 * so both agree on what can be printed. The fillers copy table rows into records, mostly from the
 * record the caller's table stands on, so its position matters. Removal of a customer's linked
 * rows is first gathered in a journal action and carried out when that action runs.
 */
#include "orderlib/uLibDQPrt.h"

#include <QDialog>
#include <QFile>
#include <QHash>
#include <QPointer>
#include <cmath>
#include <memory>

#include "platform/xbase/Expression.h"
#include "orderlib/uDQPrtRegistry.h"
#include "orderlib/xAutoDays.h"
#include "text/xClock.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "tables/uLibDQ.h"
#include "tables/uLibKV.h"
#include "tables/xActionJournal.h"
#include "tables/xMemoFiles.h"
#include "text/xCodePage.h"
#include "text/xText.h"

// ---- order lines -------------------------------------------------------------------

QString xMenuSlot(int line) {
  if (line < 1 || line > kMenuLines) return QString();
  return QString(QLatin1Char(kMenuSlotLetters[static_cast<size_t>(line - 1)]));
}

int xMenuLineOfSlot(const QString& slot) {
  if (slot.size() != 1) return 0;
  // toLatin1 gives 0 for a character outside Latin-1; the next step then skips the search and the
  // result is 0, no line.
  const char c = slot.at(0).toUpper().toLatin1();
  const size_t at = c ? kMenuSlotLetters.find(c) : std::string_view::npos;
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

QString xMenuSlotField(int line, int digit) { return QStringLiteral("DQD") + xMenuSlot(line) + QString::number(digit); }

static int intField(const xDataSet& ds, const QString& field) {
  // Rounds instead of cutting off, so a stored 1500 that arrives as 1499.9999 still becomes 1500.
  return static_cast<int>(std::llround(ds.table().number(field.toStdString())));
}

TLibMenuRecord xMenuRecordOfDayRow(const xDataSet& day) {
  TLibMenuRecord r;
  for (int i = 1; i <= kMenuLines; ++i) {
    r.Codes[i] = day.fieldText(xMenuSlotField(i, 1));
    r.Prices[i] = intField(day, xMenuSlotField(i, 2));
    r.Quantities[i] = intField(day, xMenuSlotField(i, 3));
    r.Names[i] = day.fieldText(xMenuSlotField(i, 4));
    // Four blanks are a kind of their own (plain price): keep the field whole.
    r.Kinds[i] = xPadRight(day.fieldText(xMenuSlotField(i, 5)), 4);
  }
  return r;
}

TDQGRec xMenuLine(const TLibMenuRecord& rec, int line) {
  // The values are given by position, so their order must follow the members of TDQGRec. The line
  // has to be within 1 to kMenuLines, as the record's elements throw outside it.
  return TDQGRec{rec.Codes[line],      rec.Names[line],   rec.Prices[line],
                 rec.Quantities[line], rec.Amounts[line], rec.Kinds[line]};
}

// ---- TSGSet ------------------------------------------------------------------------

namespace {

// Built once on first use. The keys must be written in upper case because memberOf folds what it
// is asked for; a mixed-case entry would never be found. The numbers 32 and 35 to 42 have no key.
const QHash<QString, int>& sgsMembers() {
  static const QHash<QString, int> members = [] {
    const std::pair<const char*, int> list[] = {
        {"SGS_FRNO", 1},      {"SGS_FRNOJONG", 2}, {"SGS_FRCOMP", 3},    {"SGS_FRNAME", 4},    {"SGS_FRADDR1", 5},
        {"SGS_FRADDR2", 6},   {"SGS_FRUP", 7},     {"SGS_FRJONG", 8},    {"SGS_FRCONTACT", 9}, {"SGS_FRMOBILE", 10},
        {"SGS_FREMAIL", 11},  {"SGS_HANNAME", 12}, {"SGS_HANSPEC", 13},  {"SGS_SFORM", 14},    {"SGS_GFORM", 15},
        {"SGS_PERMODE", 16},  {"SGS_NODANS", 17},  {"SGS_ZEROHIDE", 18}, {"SGS_ZEROBUGA", 19}, {"SGS_ORGDAN", 20},
        {"SGS_NEWDAN", 21},   {"SGS_GDATE", 22},   {"SGS_DANOK", 23},    {"SGS_SEQOK", 24},    {"SGS_SLINEOK", 25},
        {"SGS_SLINE", 26},    {"SGS_GLINEOK", 27}, {"SGS_GLINE", 28},    {"SGS_BUGAOK", 29},   {"SGS_BUGAPER", 30},
        {"SGS_CHANGENO", 31}, {"SGS_DETOK", 33},   {"SGS_FRTEL1", 34},   {"SGS_GMISMODE", 43}, {"SGS_GSPCOK", 44},
        {"SGS_SSPCOK", 45},   {"SGS_GTRMOK", 46},
    };
    QHash<QString, int> h;
    for (const auto& [key, member] : list) h.insert(QString::fromLatin1(key), member);
    return h;
  }();
  return members;
}

}  // namespace

// Blanks around the key and its case do not matter: " sgs_gline " gives 28. Zero stands for an
// unknown key, so no key may be given member 0.
int TSGSet::memberOf(const QString& key) { return sgsMembers().value(key.trimmed().toUpper(), 0); }

QString TSGSet::value(const QString& key) const {
  const int m = memberOf(key);
  // An unknown key and a member holding an empty text look the same here; memberOf tells them
  // apart.
  return m ? m_members[m] : QString();
}

bool TSGSet::setValue(const QString& key, const QString& value) {
  const int m = memberOf(key);
  if (!m) return false;
  m_members[m] = value;
  return true;
}

// ---- DQTYPE.INI ------------------------------------------------------------------

QString xDQTypeIniPath() { return xLogFile(QStringLiteral("DQTYPE.INI")); }

// The result is trimmed because the layout maps compare whole texts: "2 " would match no class.
// Defaults are taken as UTF-8, section and key as Latin-1.
static QString readLayout(const char* section, const char* key, const char* def) {
  xEnsureLogFolder();
  return xTrim(
      xIniRead(xDQTypeIniPath(), QString::fromLatin1(section), QString::fromLatin1(key), QString::fromUtf8(def)));
}

// The default "2" selects TDQPrtC3, because the delivery classes count from 1 while their layouts
// count from 0.
QString ReadCFormSetting() { return readLayout("SET", "DQS_CFORM", "2"); }
QString ReadDFormSetting() { return readLayout("SET", "DQS_DFORM", "2"); }
// This is the layout of the customer card. The statement has its own, SGS_GFORM in the section
// SGS.
QString ReadGFormSetting() { return readLayout("FORM", "GFORM", "0"); }

// Reads thirteen keys; the remaining members stay as a new TSGSet has them. A key added here must
// also be known to sgsMembers, otherwise setValue drops its value.
TSGSet ReadStatementSettings() {
  const std::pair<const char*, const char*> keys[] = {
      {"SGS_FRNO", "000-00-00000"},
      {"SGS_FRCOMP", "좋은회사(주)"},
      {"SGS_FRNAME", kSampleRepresentative},
      {"SGS_FRADDR1", kSampleAddress},
      {"SGS_FRADDR2", "_"},
      {"SGS_FRUP", "서비스"},
      {"SGS_FRJONG", "소프트웨어개발"},
      {"SGS_GFORM", "0"},
      {"SGS_GDATE", "N"},
      {"SGS_PERMODE", "0"},
      {"SGS_GLINE", "_"},
      {"SGS_GLINEOK", "N"},
      {"SGS_GMISMODE", "0"},
  };
  xIniFile ini(xDQTypeIniPath());
  TSGSet set;
  for (const auto& [key, def] : keys) {
    const QString k = QString::fromLatin1(key);
    set.setValue(k, xTrim(ini.value(QStringLiteral("SGS"), k, QString::fromUtf8(def))));
  }
  return set;
}

// ---- fillers -----------------------------------------------------------------------

aDMRecord FillDMRecord(xDataSet& guests, const QString& key) {
  aDMRecord r;
  // Set before the search so that a customer who is not found, or whose row is deleted, still gets
  // "0" in these two; a row that is found replaces them with KVM39 and KVM49.
  r[16] = QStringLiteral("0");
  r[17] = QStringLiteral("0");
  // A blank key would match the first customer of any index.
  if (xIsBlank(key) || !guests.seek(key) || guests.table().deleted()) return r;
  r[1] = guests.fieldText("KVM01");
  r[2] = guests.fieldText("KVM03");
  r[4] = guests.fieldText("KVM34");
  r[5] = guests.fieldText("KVM12");
  r[13] = guests.fieldText("KVM31");
  r[14] = guests.fieldText("KVM32");
  r[15] = guests.fieldText("KVM33");
  r[16] = guests.fieldText("KVM39");
  r[17] = guests.fieldText("KVM49");
  return r;
}

// Seeks `key` in the selected tag: true when a live row begins with it. A
// blank key is never sought (it would match the first row of any tag); the
// callers check that the row found holds exactly their key, since a seek
// also matches longer keys that begin with the text sought.
static bool seekLive(xDataSet& ds, const QString& key) {
  // The order matters: the blank test prevents the seek, and the deletion mark is that of the row
  // the seek has just landed on.
  return !xIsBlank(key) && ds.seek(key) && !ds.table().deleted();
}

// Starts from the current day row and looks its customer up in a table opened here, so no customer
// table of the caller is moved. Without a matching customer, elements 10 to 17 keep their initial
// values.
aSongRecord FillSongRecord(xDataSet& day) {
  aSongRecord r;
  const QString customerNo = day.fieldText("DQD01");
  r.Text[1] = customerNo;
  r.Text[2] = day.fieldText("DQD1H");
  r.Text[7] = xDateToStr(xToday());
  r.Text[23] = day.fieldText("DQD03");
  r.Quantity = 1;
  const xSplitResult messages = xSplitWidth(day.fieldText("DQD1E"), 1, 23);
  r.Text[33] = messages.part;
  r.Text[34] = messages.rest;

  xDataSet guests;
  OpenDQMTable(xServerPath(), guests, false);
  // The order has to be selected before seekLive, which searches in whatever order is in force.
  guests.setOrderByName(QStringLiteral("KVM05"));
  // A seek for "12" may stop at "123"; comparing the whole field keeps another customer's data out
  // of the record.
  if (seekLive(guests, customerNo) && guests.fieldText("KVM05") == xTrimRight(customerNo)) {
    r.Text[10] = guests.fieldText("KVM01");
    r.Text[11] = guests.fieldText("DQM11");
    r.Text[13] = guests.fieldText("KVM12");
    r.Text[14] = guests.fieldText("KVM34");
    r.Text[15] = guests.fieldText("KVM31");
    r.Text[16] = guests.fieldText("KVM32");
    r.Text[17] = guests.fieldText("KVM33");
  }
  guests.close();
  return r;
}

bool StoreWaybillNo(xDataSet& day, const QString& waybillNo, const QString& /*shippingDate*/) {
  xbase::Table& t = day.table();
  // At the end of the table there is no row to write to.
  if (t.eof()) return false;
  // Refused before the write starts, so a number that CP949 cannot hold leaves the row as it was.
  if (!xCanEncodeCP949(waybillNo)) return false;
  // FillSongRecord reads this same field back as element 2.
  xLockedWrite(t, [&] { day.setFieldText(QStringLiteral("DQD1H"), waybillNo); });
  return true;
}

// ---- reminders ---------------------------------------------------------------------

// Days from now to the due date's midnight, to the nearest whole day with
// halves to the even neighbour (the default rounding of nearbyint).
int xAutoDaysLeft(const QString& dueDate, const QDateTime& now) {
  // The part of today already gone is taken off as a fraction of the 86400000 milliseconds of a
  // day. Due in three days and now 18:00 gives 3 - 0.75 = 2.25, so 2. At noon, due tomorrow gives
  // 0.5 and so 0, while due in two days gives 1.5 and so 2. A past date gives a negative number.
  const double days = now.date().daysTo(xStrToDate(dueDate)) - now.time().msecsSinceStartOfDay() / 86400000.0;
  return static_cast<int>(std::nearbyint(days));
}

TLibAutoData ReadGuestAuto(xDataSet& dqa, const QString& customerNo) {
  TLibAutoData a;
  // The table must be in customer number order. With no live row for exactly this customer, the
  // record is returned as it was made.
  if (!seekLive(dqa, customerNo) || dqa.fieldText("DQA01") != xTrimRight(customerNo)) return a;
  // Dates are compared as text, which works because YYYY.MM.DD sorts in calendar order. An empty
  // date sorts before this one.
  const QString noDate = QStringLiteral("0000.00.00");
  for (int s = 1; s <= 5; ++s) {
    // The reminder number comes before the field digit: reminder 2 is read from DQA21 to DQA27.
    // DQA01 is the customer number and belongs to no reminder.
    const QString p = QStringLiteral("DQA") + QString::number(s);
    a.Codes[s] = dqa.fieldText(p + "1");
    a.Names[s] = xTrim(dqa.fieldText(p + "2"));
    a.Cycles[s] = xStrToInt(dqa.fieldText(p + "3"));
    a.Earlier1[s] = dqa.fieldText(p + "4");
    a.Earlier2[s] = dqa.fieldText(p + "5");
    a.LastDates[s] = dqa.fieldText(p + "6");
    a.DueDates[s] = dqa.fieldText(p + "7");
    // Without a last date or a positive cycle there is nothing to count and the result is 0. Since
    // 0 also means due about now, it should not be read alone.
    a.DaysLeft[s] = (a.LastDates[s] > noDate && a.Cycles[s] > 0) ? xAutoDaysLeft(a.DueDates[s], xNow()) : 0;
    // A due date of exactly "0000.00.00" still counts as active; an empty one does not.
    a.Active[s] = !xIsBlank(a.Names[s]) && !(a.DueDates[s] < noDate);
  }
  return a;
}

// ---- linked rows ---------------------------------------------------------------------

namespace {

// Every live row from where `seek` puts the table on while `same` holds,
// and that `take` accepts, becomes a deletion of the action.
void takeRows(xDataSet& ds, bool found, const std::function<bool()>& same, xJournalAction& action,
              const std::function<bool()>& take = {}) {
  // After a failed seek the table stands on no row of this key, so nothing may be taken.
  if (!found) return;
  xbase::Table& t = ds.table();
  // Rows with equal keys lie together in the index, so the first row where `same` fails ends the
  // walk. A row refused by `take` is only stepped over, as is one already deleted.
  for (; !t.eof() && same(); t.skip(1))
    if (!t.deleted() && (!take || take())) action.takeDelete(t);
}

}  // namespace

// Only collects the work in the action; the caller decides when it runs and may add further steps
// of its own. Each table lives in a block of its own and is gone before the next one is opened.
void xTakeGuestLinksDeletion(const QString& root, const QString& customerNo, xJournalAction& action) {
  // A blank number would be the beginning of every owner's key.
  if (xIsBlank(customerNo)) return;
  // Only trailing blanks go. Leading ones belong to the number, which may be stored right-aligned.
  const QString number = xTrimRight(customerNo);
  {
    xDataSet ms;
    OpenKVMS(root, ms, false);
    ms.setOrderByName(QStringLiteral("KVMS01"));
    // The whole field is compared with the key on every step, so customer "12" does not take the
    // rows of "M123".
    const QString key = QStringLiteral("M") + number;
    takeRows(
        ms, ms.seek(key), [&] { return ms.fieldText("KVMS01") == key; }, action);
  }
  {
    xDataSet doc;
    OpenEJDOC(root, doc, false);
    doc.setOrderByName(QStringLiteral("EJDOC01"));
    // The number is padded to ten characters so that the "M" lands in the eleventh place of the
    // key. The walk goes on while the number is the same, and the last test leaves out that
    // customer's rows whose EJDOC35 is not "M".
    const QString key = xPadRight(number, 10) + QStringLiteral("M");
    takeRows(
        doc, doc.seek(key), [&] { return doc.fieldText("EJDOC01") == number; }, action,
        [&] { return doc.fieldText("EJDOC35") == QLatin1String("M"); });
  }
  {
    xDataSet docSlots;
    OpenKVDOC(root, docSlots, false);
    docSlots.setOrderByName(QStringLiteral("KVDOC01"));
    const QString key = QStringLiteral("M") + number;
    takeRows(
        docSlots, docSlots.seek(key), [&] { return docSlots.fieldText("KVDOC01") == key; }, action);
  }
  // An empty path: the number cannot be part of a file name.
  const QString picture = xCustomerPicturePath(customerNo);
  // The picture becomes a step of the action instead of being deleted here, so it goes when the
  // rows go.
  if (!picture.isEmpty() && QFile::exists(picture)) action.add(xActionRemove(root, picture));
}

// Does the removal as an action of its own, for callers with nothing to add to it. The result is
// the number of Delete writes the action holds; a blank customer number collects none.
int DeleteGuestLinks(const QString& customerNo) {
  xJournalAction action(xServerPath(), QStringLiteral("guestlinks"));
  action.setSubject(QStringLiteral("고객 ") + customerNo.trimmed());
  xTakeGuestLinksDeletion(xServerPath(), customerNo, action);
  action.run({});
  int deleted = 0;
  for (const xActionWrite& w : action.writes())
    if (w.kind == xActionWrite::Kind::Delete) ++deleted;
  return deleted;
}

// ---- dispatchers -----------------------------------------------------------------

namespace {

QString boardDateText(const QDate& d) { return xDateToStr(d); }

// Narrows a table's restriction for a while: the restriction and the
// record in force are put back when it goes, also after an error.
class RestrictionGuard {
 public:
  // xBase records count from 1, so 0 can stand for a table that was at its end.
  explicit RestrictionGuard(xbase::Table& t) : m_t(t), m_filter(t.filter()), m_recno(t.eof() ? 0 : t.recNo()) {}
  // The restriction comes back first, since visibility is judged by it. If the old record is no
  // longer visible, or the table was at its end, it goes to the first row. Errors are held back
  // because leaving a destructor by exception during another error would end the program.
  ~RestrictionGuard() {
    m_t.setFilter(m_filter);
    try {
      if (m_recno) {
        m_t.goTo(m_recno);
        if (!m_t.eof() && m_t.isVisible(m_t.current())) return;
      }
      m_t.goTop();
    } catch (...) {
      // The restriction is back; a table that cannot be read any more
      // reports that to whoever reads it next.
    }
  }
  RestrictionGuard(const RestrictionGuard&) = delete;
  RestrictionGuard& operator=(const RestrictionGuard&) = delete;

  // The restriction in force and `also`.
  void narrow(std::function<bool(const xbase::RecordView&)> also) {
    // The new condition keeps its own copy of the old one, because setFilter replaces the
    // original. An unset restriction needs its own branch: calling an empty function would throw.
    auto before = m_filter;
    if (before)
      m_t.setFilter([before, also](const xbase::RecordView& r) { return before(r) && also(r); });
    else
      m_t.setFilter(std::move(also));
    // The current record may fail the narrower condition, so the table moves to the first row that
    // passes.
    m_t.goTop();
  }

 private:
  xbase::Table& m_t;
  std::function<bool(const xbase::RecordView&)> m_filter;
  uint32_t m_recno;
};

// Tells the controls of the day table to stop and to go on again.
class ControlsOff {
 public:
  explicit ControlsOff(const TxControlsSwitch& s) : m_s(s) {
    if (m_s) m_s(false);
  }
  ~ControlsOff() {
    if (m_s) m_s(true);
  }

 private:
  // Held by reference, so the switch must live longer than this object. It may be empty, and then
  // nothing is called.
  const TxControlsSwitch& m_s;
};

// DQD07 compared with the name as the xBase "=" compares it (the name is a
// literal, never syntax). A name CP949 cannot hold matches no row.
std::function<bool(const xbase::RecordView&)> delivererIs(const xbase::Table& day, const QString& name) {
  bool ok = false;
  const QByteArray bytes = xToCP949(name, &ok);
  // Matching nothing gives an empty list; leaving the condition out would print every deliverer.
  if (!ok) return [](const xbase::RecordView&) { return false; };
  const auto cond = xbase::Condition::equals("DQD07", std::string_view(bytes.constData(), size_t(bytes.size())));
  // Parsed once and shared, because std::function needs a copyable callable and narrow copies the
  // condition.
  const auto expr = std::make_shared<xbase::Expression>(cond.text(), day.fields(), xbase::Expression::Purpose::Query);
  return [expr](const xbase::RecordView& r) { return expr->isTrue(r); };
}

// The class number is one above the layout: "2" gives TDQPrtC3. An unknown layout gives null,
// which the print functions take as nothing to print.
const char* deliveryClass(const QString& layout) {
  if (layout == QLatin1String("0")) return "TDQPrtC1";
  if (layout == QLatin1String("1")) return "TDQPrtC2";
  if (layout == QLatin1String("2")) return "TDQPrtC3";
  if (layout == QLatin1String("3")) return "TDQPrtC4";
  return nullptr;
}

const char* orderClass(const QString& layout) {
  static const char* const names[] = {"TDQPrtD0", "TDQPrtD1", "TDQPrtD2", "TDQPrtD3", "TDQPrtD4"};
  // Here layout and class number are equal. The text must match exactly, so "02" or an empty
  // setting finds no class.
  for (int i = 0; i < 5; ++i)
    if (layout == QString::number(i)) return names[i];
  return nullptr;
}

const char* cardClass(const QString& layout) {
  if (layout == QLatin1String("0")) return "TDQPrtE0";
  if (layout == QLatin1String("1")) return "TDQPrtE1";
  return nullptr;
}

const char* statementClass(const QString& layout) {
  // Two layouts share this class; the settings passed along with the job still hold which of them
  // was chosen.
  if (layout == QLatin1String("0") || layout == QLatin1String("1")) return "TDQPrtG0";
  if (layout == QLatin1String("2")) return "TDQPrtG1";
  return nullptr;
}

// Null from the maps above means an unknown layout and counts as not registered.
bool registered(const char* className) { return className && xOrderLibRegistered(QString::fromLatin1(className)); }

const QString kDayBillName = QStringLiteral("TFormDQDayBill");

// A job of the serial list printers (kind 2 delivery list, 3 order list).
TDQDayBillJob serialJob(xDataSet& day, bool printer1, int kind, bool printer2) {
  // The scope members and the title keep their defaults; the delivery list sets them afterwards,
  // the order list sends the job as it is.
  TDQDayBillJob job;
  job.DayTable = &day;
  job.Printer1 = printer1;
  job.Kind = kind;
  job.Printer2 = printer2;
  return job;
}

}  // namespace

QString xDeliveryListTitle(const QDate& boardDate) {
  return QStringLiteral("금일 배달내역서 ( ") + boardDateText(boardDate) + QStringLiteral(" )");
}

QString xOrderListTitle(const QDate& boardDate) {
  return QStringLiteral("금일 주문내역서 ( ") + boardDateText(boardDate) + QStringLiteral(" )");
}

void PrintDeliveryList(xDataSet& guests, xDataSet& day, bool printer1Direct, const QDate& boardDate,
                       bool printer2Direct, const TxControlsSwitch& controls) {
  TDQScope31Result scope;
  // Asked before anything is switched off or narrowed, so a cancelled or unregistered dialog
  // leaves the table and its controls alone.
  if (!xRunDQScope31(scope)) return;
  const bool all = xIsBlank(scope.Deliverer);

  // Must be declared before the guard: destruction runs in reverse, so the controls go on again
  // only after the restriction and the record are back.
  ControlsOff off(controls);
  RestrictionGuard guard(day.table());
  if (!all) guard.narrow(delivererIs(day.table(), scope.Deliverer));

  const QString layout = ReadCFormSetting();
  const QString title = xDeliveryListTitle(boardDate);
  // Either flag sends the job to the serial printers, and the layout setting then plays no part.
  if (printer1Direct || printer2Direct) {
    TDQDayBillJob job = serialJob(day, printer1Direct, 2, printer2Direct);
    job.AllDeliverers = all;
    job.SumOK = scope.SumOK;
    job.SpcOK = scope.SpcOK;
    job.Title = title;
    xRunDQDayBill(job);
    return;
  }
  const char* cls = deliveryClass(layout);
  if (!cls) return;
  TDQPrtInputs in;
  in.DayTable = &day;
  in.AllDeliverers = all;
  // Layout 3 works from the day table alone and takes the two options of the dialog; the other
  // layouts get the customer master and RangeFree instead.
  if (layout == QLatin1String("3")) {
    in.SumOK = scope.SumOK;
    in.SpcOK = scope.SpcOK;
  } else {
    in.GuestTable = &guests;
    in.RangeFree = true;
  }
  xRunDQPrt(QString::fromLatin1(cls), in, title);
}

// There is no scope dialog here: the list covers the rows that the restriction in force lets
// through.
void PrintOrderList(xDataSet& guests, xDataSet& day, bool printer1Direct, const QDate& boardDate, bool printer2Direct) {
  const QString layout = ReadDFormSetting();
  if (printer1Direct || printer2Direct) {
    xRunDQDayBill(serialJob(day, printer1Direct, 3, printer2Direct));
    return;
  }
  const char* cls = orderClass(layout);
  if (!cls) return;
  TDQPrtInputs in;
  in.DayTable = &day;
  // Layouts 1 to 3 also get the customer master; 0 and 4 have only the day table.
  if (layout == QLatin1String("1") || layout == QLatin1String("2") || layout == QLatin1String("3")) {
    in.GuestTable = &guests;
    in.RangeFree = true;
  }
  xRunDQPrt(QString::fromLatin1(cls), in, xOrderListTitle(boardDate));
}

// The result is true on every path, also with an unknown layout or an unregistered class. Whether
// a card can be printed is answered beforehand by xGuestCardPrintable.
bool PrintGuestCard(bool rangeFree, bool fromStart, xDataSet& guests) {
  const char* cls = cardClass(ReadGFormSetting());
  if (!cls) return true;
  TDQPrtInputs in;
  in.GuestTable = &guests;
  in.RangeFree = rangeFree;
  in.FromStart = fromStart;
  xRunDQPrt(QString::fromLatin1(cls), in, QStringLiteral("고객카드 인쇄"));
  return true;
}

bool PrintStatement(bool rangeFree, const QString& title, const QString& dateText, xDataSet& day) {
  TDQPrtInputs in;
  // Read once, so the layout that picks the class and the settings the class receives come from
  // the same reading.
  in.Settings = ReadStatementSettings();
  const char* cls = statementClass(in.Settings.value(QStringLiteral("SGS_GFORM")));
  if (!cls) return true;
  in.DateText = dateText;
  in.DayTable = &day;
  in.RangeFree = rangeFree;
  xRunDQPrt(QString::fromLatin1(cls), in, title);
  return true;
}

bool xDeliveryListPrintable(bool printer1Direct, bool printer2Direct) {
  // The scope dialog comes first on both ways of printing, so without it neither the serial
  // printers nor a report class can be reached.
  if (!xOrderLibRegistered(QStringLiteral("TxDQScope31"))) return false;
  if (printer1Direct || printer2Direct) return xOrderLibRegistered(kDayBillName);
  return registered(deliveryClass(ReadCFormSetting()));
}

bool xOrderListPrintable(bool printer1Direct, bool printer2Direct) {
  if (printer1Direct || printer2Direct) return xOrderLibRegistered(kDayBillName);
  return registered(orderClass(ReadDFormSetting()));
}

bool xGuestCardPrintable() { return registered(cardClass(ReadGFormSetting())); }

bool xStatementPrintable() {
  return registered(statementClass(ReadStatementSettings().value(QStringLiteral("SGS_GFORM"))));
}

// ---- pickers -----------------------------------------------------------------------

namespace {

// Makes the registered dialog; it is freed when the holder goes.
template <typename Interface>
std::pair<std::unique_ptr<QDialog>, Interface*> makePicker(const char* className, QWidget* owner) {
  std::unique_ptr<QDialog> dialog(xCreateDQDialog(QString::fromLatin1(className), owner));
  // The interface is no base of QDialog, so only a dynamic cast gets from one to the other. It
  // gives null for a missing dialog and for one without the interface; the dialog is then freed,
  // so the caller receives both or neither.
  Interface* picker = dynamic_cast<Interface*>(dialog.get());
  if (!picker) dialog.reset();
  return {std::move(dialog), picker};
}

}  // namespace

bool PickProduct(const QString& filter, TDQItemPick& out, QWidget* owner) {
  auto [dialog, picker] = makePicker<IxDQDayItem>("TFormDQDayItem", owner);
  if (!picker) return false;
  picker->setFilterText(filter);
  picker->setPriceHighlight(false);
  // exec runs an event loop in which the owner may be destroyed and take the dialog with it;
  // QPointer turns null when that happens.
  QPointer<QDialog> alive(dialog.get());
  const bool ok = dialog->exec() == QDialog::Accepted;
  // The holder has to let go of the pointer or it would free the dialog a second time. The
  // interface pointer is dead as well, so nothing may be read from it.
  if (!alive) {  // freed by someone else while it ran
    (void)dialog.release();
    return false;
  }
  // After a cancel `out` keeps what the caller had in it.
  if (!ok) return false;
  out.Name = xTrim(picker->chosenName());
  out.Code = xTrim(picker->chosenCode());
  out.Price = picker->chosenPrice();
  out.Quantity = 1;
  // With a quantity of 1 the amount is the price itself: 7000 gives 7000.
  out.Amount = out.Price;
  return true;
}

// Every way out without a choice sets RecNo to 0, so the caller can rely on either the result or
// the record number.
bool SeekGuestQuick(int filterMode, const QString& filter, TGuestSeekResult& out, QWidget* owner) {
  auto [dialog, seek] = makePicker<IxDQGuestSeek>("TFormDQGuestSeek", owner);
  if (!seek) {
    out.RecNo = 0;
    return false;
  }
  // With a mode of 0 or below the condition is dropped, so a leftover text cannot narrow the
  // search.
  seek->setFilter(filterMode, filterMode > 0 ? filter : QString());
  QPointer<QDialog> alive(dialog.get());
  const bool ok = dialog->exec() == QDialog::Accepted;
  if (!alive) {
    (void)dialog.release();
    out.RecNo = 0;
    return false;
  }
  if (!ok) {
    out.RecNo = 0;
    return false;
  }
  // Read before the holder frees the dialog at the end of the function.
  out = seek->chosenGuest();
  out.Spare.clear();
  // An OK close with no row chosen also counts as nothing found.
  return out.RecNo != 0;
}
