/*
 * Turns a report scope into the forms a report needs: a filter expression, a range set on a data
 * set, and a title. Scope dates are texts such as 2024.03.05 and months such as 2024.03, so
 * comparing them as text follows the calendar.
 */
#include "xReportScope.h"

#include "Expression.h"
#include "tables/xScope.h"
#include "text/xCodePage.h"

std::string xRepLiteral(const QString& text) {
  const QByteArray bytes = xToCP949(text);
  return xbase::quoteLiteral(std::string_view(bytes.constData(), size_t(bytes.size())));
}

std::string xRepDateClause(const TRepScope& scope, const char* field, bool parenthesised) {
  const std::string f(field);
  auto wrap = [parenthesised](const std::string& c) { return parenthesised ? "(" + c + ")" : c; };
  switch (scope.kind) {
    case TRepScopeKind::Day:
      return wrap(f + " = " + xRepLiteral(scope.day));
    case TRepScopeKind::Month:
      // The first seven characters of 2024.03.05 are 2024.03, the form scope.month has.
      return wrap("substr(" + f + ",1,7) = " + xRepLiteral(scope.month));
    case TRepScopeKind::Period:
      // Each comparison gets its own parentheses, not the pair as a whole.
      return wrap(f + " >= " + xRepLiteral(scope.from)) + " .and. " + wrap(f + " <= " + xRepLiteral(scope.to));
    case TRepScopeKind::All:
      break;
  }
  // All gives an empty clause, which xRepAnd drops.
  return {};
}

void xRepScopeDates(xDataSet& ds, const TRepScope& scope) {
  switch (scope.kind) {
    case TRepScopeKind::Day:
      xSetScope(ds, scope.day, scope.day);
      break;
    case TRepScopeKind::Month:
      xSetScope(ds, scope.month, scope.month);
      break;
    case TRepScopeKind::Period:
      xSetScope(ds, scope.from, scope.to);
      break;
    case TRepScopeKind::All:
      break;
  }
}

// Adds no parentheses, so a part containing .or. must bring its own.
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
