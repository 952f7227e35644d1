/*
 * Creates, opens and filters the tables of the bank, lent and card books, stores their entries and
 * keeps the bank book's running balance. xStoreBookEntry checks an entry and writes it to a new
 * row or to the one the xDataSet stands on, so callers must position the set first. BankBook
 * builds on it: with AutoBalance set, a store or delete is followed by a BankBalance walk over the
 * same set, by account or from a date on, as PerAccount says. Account names and balance marks are
 * compared as CP949 bytes without outer blanks.
 */
#include "books/MoneyBook.h"

#include <QDir>
#include <QFileInfo>
#include <map>
#include <memory>

#include "platform/xbase/Expression.h"
#include "platform/xbase/Filter.h"
#include "platform/xbase/RecordBatch.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "tables/xLoadedRecord.h"
#include "tables/xScheduleLines.h"
#include "tables/xUniqueKeys.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "text/xYesNo.h"

namespace {

// An empty data root stands for the server path; the functions here that take one accept it empty.
QString rootOr(const QString& dataRoot) { return dataRoot.isEmpty() ? xServerPath() : dataRoot; }

// Cuts blanks at both ends and zero bytes at the end. The result points into the argument's bytes,
// so it must not outlive them.
std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return s;
}

struct TBookTables {
  const char* book;
  const char* master;
};
// Each code serves as the file name without .DBF and as the table code for xCreateTable. Card
// leaves the switch for the last return, so the function has a result for every value.
TBookTables tablesOf(TBookKind kind) {
  switch (kind) {
    case TBookKind::Bank:
      return {"KVBANK", "KVG"};
    case TBookKind::Lent:
      return {"KVLENT", "KVL"};
    case TBookKind::Card:
      break;
  }
  return {"KVCARD", "KVD"};
}

// The description that marks a row as a counted balance, in the bytes the table stores. It is
// converted once and then reused for each row of a walk.
const std::string& balanceCheckBytes() {
  static const std::string b = xToCP949(QStringLiteral("잔액실사")).toStdString();
  return b;
}

}  // namespace

// ---- settings -----------------------------------------------------------------------

QString xBankIniPath(const QString& dataRoot) {
  const QString log = xResolvePath(QStringLiteral("LOG"), rootOr(dataRoot));
  // The folder is created here, so reading a setting also creates it when it does not exist yet.
  QDir().mkpath(log);
  return xResolvePath(QStringLiteral("KVBANK.INI"), log);
}

bool ReadBankStat(const QString& dataRoot) {
  // A missing setting counts as "1", which is true; any other value, such as the "2" that
  // WriteBankStat writes, gives false.
  return xIniRead(xBankIniPath(dataRoot), QStringLiteral("SET"), QStringLiteral("BANKSTAT"), QStringLiteral("1"))
             .trimmed() == QLatin1String("1");
}

bool ReadBankAuto(const QString& dataRoot) {
  return xYes(xIniRead(xBankIniPath(dataRoot), QStringLiteral("SET"), QStringLiteral("BANKAUTO"), QStringLiteral("Y"))
                  .trimmed());
}

bool WriteBankStat(bool perAccount, bool autoBalance, const QString& dataRoot) {
  xIniFile ini(xBankIniPath(dataRoot));
  // The file is saved only if both values were set; the first failure ends the chain and gives
  // false.
  return ini.setValue(QStringLiteral("SET"), QStringLiteral("BANKSTAT"),
                      perAccount ? QStringLiteral("1") : QStringLiteral("2")) &&
         ini.setValue(QStringLiteral("SET"), QStringLiteral("BANKAUTO"), xYN(autoBalance)) && ini.save();
}

// ---- tables -------------------------------------------------------------------------

QStringList xEnsureBookTables(TBookKind kind, const QString& dataRoot) {
  const QString root = rootOr(dataRoot);
  const TBookTables t = tablesOf(kind);
  QStringList made;
  for (const char* code : {t.book, t.master}) {
    const QString path = xResolvePath(QString::fromLatin1(code) + QStringLiteral(".DBF"), root);
    // An existing table is left as it is, so calling this again does no harm to data.
    if (QFileInfo::exists(path)) continue;
    xDataSet ds;
    // Only tables really created are listed; a failed creation shows only by its path not being in
    // the result.
    if (xCreateTable(ds, path, code)) made << path;
  }
  return made;
}

void xOpenBook(TBookKind kind, const QString& dataRoot, xDataSet& ds, bool fullCommit) {
  const QString root = rootOr(dataRoot);
  switch (kind) {
    case TBookKind::Bank:
      return OpenKVBANK(root, ds, fullCommit);
    case TBookKind::Lent:
      return OpenKVLENT(root, ds, fullCommit);
    case TBookKind::Card:
      return OpenKVCARD(root, ds, fullCommit);
  }
}

void xOpenBookMaster(TBookKind kind, const QString& dataRoot, xDataSet& ds, bool fullCommit) {
  const QString root = rootOr(dataRoot);
  switch (kind) {
    case TBookKind::Bank:
      return OpenKVG(root, ds, fullCommit);
    case TBookKind::Lent:
      return OpenKVL(root, ds, fullCommit);
    case TBookKind::Card:
      return OpenKVD(root, ds, fullCommit);
  }
}

// ---- conditions ---------------------------------------------------------------------

bool xAccountMatches(std::string_view storedKVB03, const QString& name) {
  const std::string want = xToCP949(name).toStdString();
  return trimBlanks(storedKVB03) == trimBlanks(want);
}

namespace {
// The account test of a walk: the name's bytes are made once.
std::function<bool(const xbase::RecordView&)> accountTest(const xbase::Table& t, const QString& name) {
  // The view points into a temporary that lasts to the end of this statement; building a
  // std::string from it copies the bytes in time.
  const std::string want(trimBlanks(xToCP949(name).toStdString()));
  // Looked up once and kept in the test, which therefore fits only tables with KVB03 at the same
  // position.
  const size_t field = static_cast<size_t>(t.fieldIndex("KVB03"));
  return [want, field](const xbase::RecordView& r) { return trimBlanks(r.raw(field)) == want; };
}
}  // namespace

void xSetAccountFilter(xDataSet& ds, const QString& name) {
  xbase::Table& t = ds.table();
  // A blank name means all accounts, so the query is removed instead of looking for rows with an
  // empty account.
  if (name.trimmed().isEmpty()) {
    xbase::clearQuery(t);
    return;
  }
  xbase::setQuery(t, accountTest(t, name));
}

// Kind 1 is a day and 2 a month, both shown with s.from alone; any other kind is a period and
// shows both ends.
QString xBookReportTitle(const TBookScope& s, const QString& words) {
  switch (s.kind) {
    case 1:
      return QStringLiteral("일별 ") + words + QStringLiteral(" ( ") + s.from + QStringLiteral(" )");
    case 2:
      return QStringLiteral("월별 ") + words + QStringLiteral(" ( ") + s.from + QStringLiteral(" )");
    default:
      return QStringLiteral("기간별 ") + words + QStringLiteral(" ( ") + s.from + QStringLiteral(" ~ ") + s.to +
             QStringLiteral(" )");
  }
}

std::function<bool(const xbase::RecordView&)> xBookReportQuery(const xbase::Table& t, const TBookScope& s,
                                                               const QString& account) {
  using xbase::Condition;
  // The limits are converted to CP949 because the condition is compared with the bytes of the
  // table.
  const std::string from = xToCP949(s.from).toStdString();
  const std::string to = xToCP949(s.to).toStdString();
  Condition c = Condition::all();
  switch (s.kind) {
    case 1:
      c = Condition::equals("KVB01", from);
      break;
    case 2:
      // SUBSTR(KVB01,1,7) = month: the first seven bytes compared up to the
      // month's length; a longer month text never matches seven bytes.
      c = from.size() <= 7 ? Condition::equals("KVB01", from) : !Condition::all();
      break;
    default:
      c = Condition::between("KVB01", from, to);
      break;
  }
  // A blank description sets no condition; otherwise it narrows the dates already chosen.
  if (!s.description.trimmed().isEmpty()) c = c && Condition::equals("KVB02", xToCP949(s.description).toStdString());
  // std::function must be copyable, so the parsed expression is shared: copies of the test use the
  // same one and it lives as long as the last of them.
  auto expr = std::make_shared<xbase::Expression>(c.text(), t.fields(), xbase::Expression::Purpose::Query);
  // An empty function stands for every account. The name is tested outside the expression because
  // accountTest ignores blanks on both sides.
  const std::function<bool(const xbase::RecordView&)> ofAccount =
      account.trimmed().isEmpty() ? nullptr : accountTest(t, account);
  return [expr, ofAccount](const xbase::RecordView& r) { return expr->isTrue(r) && (!ofAccount || ofAccount(r)); };
}

// ---- entries --------------------------------------------------------------------------

bool xStoreBookEntry(xDataSet& ds, const TBookEntry& e, bool isNew, QString* refused, xLoadedRecord* loaded) {
  // All values are joined so that one check covers the whole entry: a single character that CP949
  // lacks refuses it before anything is written.
  QString all;
  for (auto it = e.begin(); it != e.end(); ++it) all += it.value();
  const QString bad = xCP949Unencodable(all);
  if (!bad.isEmpty()) {
    if (refused) *refused = QStringLiteral("저장할 수 없는 문자가 있습니다 : ") + bad;
    return false;
  }
  xbase::Table& t = ds.table();
  // A name the book lacks is the caller's fault: it raises the engine's
  // error, as the one field writer does, before anything is written.
  for (auto it = e.begin(); it != e.end(); ++it)
    if (t.fieldIndex(it.key().toStdString()) < 0)
      throw xbase::Error(("Field " + it.key() + " does not exist in " + ds.filePath()).toStdString());
  // Made only after the checks of text and names, so an entry stopped there leaves the loaded
  // record as it was. From here on each way out passes through this guard; a new entry gives it
  // null.
  xLoadedRelease release(isNew ? nullptr : loaded);
  if (!isNew && loaded && loaded->loaded()) {
    // The row as the screen loaded it, live: its lock stays for the write.
    if (loaded->check(ds) != xLoadedRecord::State::Same) {
      if (refused) *refused = loaded->message();
      return false;
    }
  } else if (!isNew && (t.eof() || t.deleted())) {
    // Without a loaded record there is nothing to compare with, so only a row that is past the end
    // or deleted is refused.
    if (refused) *refused = xLoadedRecord::deletedMessage(QString());
    return false;
  }
  xLockedWrite(t, isNew ? xWriteTo::NewRecord : xWriteTo::Current, [&] {
    for (auto it = e.begin(); it != e.end(); ++it) {
      // Cannot be negative: the names were all checked before the write began.
      const int i = t.fieldIndex(it.key().toStdString());
      if (t.fields().at(static_cast<size_t>(i)).type == 'N')
        t.replace(i, static_cast<double>(xStrToInt(it.value())));
      else
        ds.setFieldText(it.key(), it.value());
    }
  });
  return true;
}

// The counterpart of xStoreBookEntry: it turns the current row into texts under the field names.
// With no open table or no current row the entry is empty.
TBookEntry xBookEntryOfRow(xDataSet& ds) {
  TBookEntry e;
  xbase::Table& t = ds.table();
  if (!ds.active() || t.eof()) return e;
  for (size_t i = 0; i < t.fields().size(); ++i) {
    const xbase::Field& f = t.fields()[i];
    const QString name = QString::fromLatin1(f.name.c_str());
    // The cast cuts off decimals, so a stored 1500.9 would give "1500".
    if (f.type == 'N')
      e[name] = QString::number(static_cast<qint64>(t.number(static_cast<int>(i))));
    else if (f.type == 'M')
      e[name] = xFromCP949(QByteArray::fromStdString(t.memo(static_cast<int>(i))));
    else
      e[name] = ds.fieldText(name);
  }
  return e;
}

// ---- bank balances ----------------------------------------------------------------------

int BankBalance::RecalcAccountBalance(const QString& account) {
  // The empty date makes the walk start at the top, where the account's balance begins at 0.
  return write(accountTest(m_ds.table(), account), QString());
}

int BankBalance::RecalcBankBalance(const QString& date) { return write(nullptr, date); }

// Walks the rows in order 1, works out the running balance and writes only the rows whose stored
// balance differs. With rowOfRun it covers the rows that pass the test, from the top; otherwise
// all rows from the date on, or from the top when the date is empty.
int BankBalance::write(const std::function<bool(const xbase::RecordView&)>& rowOfRun, const QString& date) {
  xbase::Table& t = m_ds.table();
  xDataSetState keep(m_ds);  // the screen's order, filter and record come back
  // Declared after the saved state, so it is destroyed first: the lock goes before order, filter
  // and record are put back.
  xAppendLock lock(t);
  // The seek below looks up a date, so it depends on this order.
  m_ds.setOrder(1);
  const int description = t.fieldIndex("KVB02");
  const int deposit = t.fieldIndex("KVB11");
  const int withdrawal = t.fieldIndex("KVB12");
  const int balance = t.fieldIndex("KVB13");
  qint64 run = 0;
  // A walk over one account cannot begin at a date, because the row before it may belong to
  // another account and its balance would be the wrong start.
  if (rowOfRun || date.isEmpty()) {
    t.goTop();
  } else {
    m_ds.seek(date);
    if (t.eof()) return 0;
    // One step back reaches the row whose balance the run continues from.
    t.skip(-1);
    // The row found is the first of the book, so there is no earlier balance: the run stays 0 and
    // the walk starts at the top.
    if (t.bof()) {
      t.goTop();
    } else {
      // The earlier balance is taken as stored, so rows before the date must already be right.
      run = static_cast<qint64>(t.number(balance));
      t.skip(1);
    }
  }
  // Differences are gathered first and written after the walk, so no record changes while the
  // table is being read.
  std::map<uint32_t, qint64> changed;
  for (; !t.eof(); t.skip(1)) {
    const xbase::RecordView r = t.current();
    // Rows of other accounts are passed over and leave the run as it is.
    if (rowOfRun && !rowOfRun(r)) continue;
    const qint64 amount = static_cast<qint64>(t.number(deposit)) - static_cast<qint64>(t.number(withdrawal));
    // A counted balance replaces the run, other rows add to it. With a run of 120000 and a deposit
    // of 50000, an ordinary row gives 170000, a row marked as counted gives 50000.
    run = trimBlanks(r.raw(static_cast<size_t>(description))) == balanceCheckBytes() ? amount : run + amount;
    const std::string_view stored = r.raw(static_cast<size_t>(balance));
    // A blank balance is written even if it reads as the same number, so that a run of 0 is stored
    // as a figure.
    if (static_cast<qint64>(t.number(balance)) != run || trimBlanks(stored).empty()) changed[t.recNo()] = run;
  }
  if (changed.empty()) return 0;
  std::vector<uint32_t> records;
  records.reserve(changed.size());
  // The map is sorted by key, so the batch gets the record numbers in ascending order.
  for (const auto& [recno, v] : changed) records.push_back(recno);
  xbase::RecordBatch batch(t);
  return static_cast<int>(batch.run(records, [&](xbase::RecordEdit& r) {
    r.replace(balance, static_cast<double>(changed.at(r.recno())));
    return true;
  }));
}

bool BankBook::StoreEntry(const TBookEntry& e, bool isNew, QString* refused, xLoadedRecord* loaded) {
  xbase::Table& t = m_ds.table();
  // Holds the loaded record until the balances are done as well, not just until the row is
  // written.
  xLoadedRelease release(isNew ? nullptr : loaded);
  if (!isNew && loaded && loaded->loaded() && loaded->check(m_ds) != xLoadedRecord::State::Same) {
    if (refused) *refused = loaded->message();
    return false;
  }
  // The account and date the row leaves, as it stands now (under the
  // check's lock).
  QString oldAccount, oldDate;
  if (!isNew && !t.eof()) {
    // Must be read before the write: afterwards the row shows only its new account and date.
    oldAccount = m_ds.fieldText(QStringLiteral("KVB03"));
    oldDate = m_ds.fieldText(QStringLiteral("KVB01"));
  }
  // The loaded record is not passed on, since it was checked above; its release stays with the
  // guard of this method.
  if (!xStoreBookEntry(m_ds, e, isNew, refused)) return false;
  if (!AutoBalance) return true;
  BankBalance b(m_ds);
  const QString account = e.value(QStringLiteral("KVB03")).trimmed();
  if (PerAccount) {
    b.RecalcAccountBalance(account);
    // A row moved from one account to another changes both, so the account it left is worked out
    // again too.
    if (!isNew && oldAccount.trimmed() != account) b.RecalcAccountBalance(oldAccount);
  } else {
    const QString date = xCP949Left(e.value(QStringLiteral("KVB01")), 10);
    // Starts at the earlier of the two dates. An entry moved from the 5th to the 20th needs the
    // balances from the 5th on; moved the other way, from its new date.
    b.RecalcBankBalance(!oldDate.isEmpty() && oldDate < date ? oldDate : date);
  }
  return true;
}

bool BankBook::DeleteCurrent() {
  xbase::Table& t = m_ds.table();
  if (!m_ds.active() || t.eof()) return false;
  // Account and date are read before the delete, because the record pointer then moves to another
  // row.
  const QString account = m_ds.fieldText(QStringLiteral("KVB03"));
  const QString date = m_ds.fieldText(QStringLiteral("KVB01"));
  xLockedWrite(t, [&] { t.deleteRecord(); });
  // Leaves the deleted row for the next one, or for the last one if it was at the end. The balance
  // walk later returns to this position.
  t.skip(1);
  if (t.eof()) t.goBottom();
  if (!AutoBalance) return true;
  BankBalance b(m_ds);
  if (PerAccount)
    b.RecalcAccountBalance(account);
  else
    b.RecalcBankBalance(date);
  return true;
}

int BankBook::Recalc() {
  BankBalance b(m_ds);
  // Without PerAccount the whole book is one run, so no current row is needed.
  if (!PerAccount) return b.RecalcBankBalance();
  // Per account, the current row says which account to work out; without one there is nothing to
  // do.
  if (!m_ds.active() || m_ds.table().eof()) return 0;
  return b.RecalcAccountBalance(m_ds.fieldText(QStringLiteral("KVB03")));
}
