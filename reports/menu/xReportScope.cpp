/*
 * Derives from one date scope what a report needs, a filter clause, a key range and a title, and
 * builds comparisons of stored text in two forms. The scope functions switch on the kind and read
 * only the strings of that kind, so the others may hold leftovers. Typed text enters a clause as
 * CP949 bytes, through xRepLiteral() or add(). TRepFieldCondition collects its clauses first;
 * condition() and predicate() then read the same list.
 */
#include "menu/xReportScope.h"

#include <algorithm>
#include <cstring>

#include "platform/xbase/Expression.h"
#include "platform/xbase/Table.h"
#include "platform/xbase/TextCompare.h"
#include "tables/xScope.h"
#include "text/xCodePage.h"

std::string xRepLiteral(const QString& text) {
  const QByteArray bytes = xToCP949(text);
  return xbase::quoteLiteral(std::string_view(bytes.constData(), size_t(bytes.size())));
}

// Both ends of a period are included: 2024.05.01 to 2024.05.31 on field F, parenthesised, gives (F
// >= "2024.05.01") .and. (F <= "2024.05.31").
std::string xRepDateClause(const TRepScope& scope, const char* field, bool parenthesised) {
  const std::string f(field);
  auto wrap = [parenthesised](const std::string& c) { return parenthesised ? "(" + c + ")" : c; };
  switch (scope.kind) {
    case TRepScopeKind::Day:
      return wrap(f + " = " + xRepLiteral(scope.day));
    case TRepScopeKind::Month:
      return wrap("substr(" + f + ",1,7) = " + xRepLiteral(scope.month));
    case TRepScopeKind::Period:
      return wrap(f + " >= " + xRepLiteral(scope.from)) + " .and. " + wrap(f + " <= " + xRepLiteral(scope.to));
    case TRepScopeKind::All:
      break;
  }
  return {};
}

void xRepScopeDates(xDataSet& ds, const TRepScope& scope) {
  switch (scope.kind) {
    case TRepScopeKind::Day:
      xSetScope(ds, scope.day, scope.day);
      break;
    case TRepScopeKind::Month:
      // The seven-character month serves as both ends, so the range depends on date keys being
      // matched by their beginning.
      xSetScope(ds, scope.month, scope.month);
      break;
    case TRepScopeKind::Period:
      xSetScope(ds, scope.from, scope.to);
      break;
    case TRepScopeKind::All:
      break;
  }
}

std::string xRepAnd(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return a + " .and. " + b;
}

QString xRepScopeTitle(const TRepScope& scope) {
  switch (scope.kind) {
    case TRepScopeKind::Day:
      return QStringLiteral("일별: ") + scope.day;
    case TRepScopeKind::Month:
      return QStringLiteral("월별: ") + scope.month;
    case TRepScopeKind::Period:
      return QStringLiteral("기간별: ") + scope.from + QStringLiteral(" ~ ") + scope.to;
    case TRepScopeKind::All:
      break;
  }
  return {};
}

TRepFieldCondition& TRepFieldCondition::add(const char* field, Op op, const QString& text) {
  const QByteArray bytes = xToCP949(text);
  m_clauses.push_back({field, op, std::string(bytes.constData(), size_t(bytes.size()))});
  return *this;
}

xbase::Condition TRepFieldCondition::condition() const {
  xbase::Condition c = xbase::Condition::all();
  for (size_t i = 0; i < m_clauses.size(); ++i) {
    const xbase::Condition one = xbase::Condition::compare(m_clauses[i].field, m_clauses[i].op, m_clauses[i].text);
    // The first clause replaces all() instead of being joined to it; without clauses all()
    // remains.
    c = i ? (c && one) : one;
  }
  return c;
}

namespace {
bool holds(xbase::Condition::Op op, std::string_view a, std::string_view b) {
  using Op = xbase::Condition::Op;
  // ExactEq also needs equal length, so it is settled before compareText(). The stored field goes
  // first and the wanted text second: stored "ABCD" is Eq to "AB" but not ExactEq.
  if (op == Op::ExactEq) return a == b;
  const int c = xbase::compareText(a, b);
  switch (op) {
    case Op::Eq:
      return c == 0;
    case Op::Ne:
      return c != 0;
    case Op::Lt:
      return c < 0;
    case Op::Le:
      return c <= 0;
    case Op::Gt:
      return c > 0;
    case Op::Ge:
      return c >= 0;
    case Op::ExactEq:
      break;
  }
  return false;
}
}  // namespace

// Field names are resolved once, so judging a record needs only indexes. The returned function
// owns its tests and may outlive this object, but it fits only tables with the same field
// positions. An empty list accepts every record.
std::function<bool(const xbase::RecordView&)> TRepFieldCondition::predicate(const xbase::Table& table) const {
  struct Test {
    size_t field;
    xbase::Condition::Op op;
    std::string text;
  };
  std::vector<Test> tests;
  for (const Clause& c : m_clauses) {
    const int i = table.fieldIndex(c.field);
    if (i < 0) throw xbase::Error("Invalid Query Expression [" + condition().text() + "]");
    tests.push_back({size_t(i), c.op, c.text});
  }
  return [tests = std::move(tests)](const xbase::RecordView& r) {
    for (const Test& t : tests)
      if (!holds(t.op, r.raw(t.field), t.text)) return false;
    return true;
  };
}
