#pragma once
// Fixtures of the bank, loan and card book tests: rows written straight
// into the test's data root, balances read back in date order.
#include <QString>
#include <utility>
#include <vector>

#include "cashbook/tests/CashTestSupport.h"
#include "books/MoneyBook.h"
#include "testsupport/RowElsewhere.h"
#include "testsupport/TestPaths.h"

namespace btest {

using ptest::Row;

// Appends rows to a book; the tables are laid out first when the data
// root lacks them.
inline void addRows(TBookKind kind, const std::vector<Row>& rows) {
  xEnsureBookTables(kind);
  xDataSet ds;
  xOpenBook(kind, xServerPath(), ds, false);
  ptest::appendRows(ds, rows);
}

inline Row bank(const QString& date, const QString& description, const QString& account, qint64 deposit,
                qint64 withdrawal, qint64 balance = 0) {
  return {{"KVB01", date},
          {"KVB02", description},
          {"KVB03", account},
          {"KVB11", QString::number(deposit)},
          {"KVB12", QString::number(withdrawal)},
          {"KVB13", QString::number(balance)}};
}

// (account, balance) of every live bank row in date order.
inline std::vector<std::pair<QString, qint64>> bankBalances() {
  xDataSet ds;
  xOpenBook(TBookKind::Bank, xServerPath(), ds, false);
  std::vector<std::pair<QString, qint64>> out;
  for (ds.table().goTop(); !ds.table().eof(); ds.table().skip(1))
    out.emplace_back(ds.fieldText("KVB03"), static_cast<qint64>(ds.table().number("KVB13")));
  return out;
}

// Balances of one account's rows in date order.
inline std::vector<qint64> balancesOf(const QString& account) {
  std::vector<qint64> out;
  for (const auto& [a, b] : bankBalances())
    if (a == account) out.push_back(b);
  return out;
}

// Another PC's screen on row `recNo` of a table of the data root
// (orders_peer row): {"delete"} deletes it, {field, text} writes a field.
inline void rowElsewhere(const QString& table, uint32_t recNo, const QStringList& what) {
  odtest::rowElsewhere(ORDERS_PEER, xServerPath(), table, recNo, what);
}

// Compares with a committed golden file of the books' fixtures.
inline void expectGolden(const QString& path, const QString& golden) {
  ptest::expectGolden(path, golden, QString(BOOKS_FIXTURES));
}

}  // namespace btest
