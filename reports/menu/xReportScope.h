#pragma once
// The date scope of the report windows without a window: one day, one month
// or a period (or every date), the filter clause it puts on a date field
// and the piece of the title that names it.
//
// Dates go into the clause as they were typed (the windows do not check
// them); they enter the expression only as safe literals, so a typed quote
// can never change what the filter does. An unfilled edit ("    .  .  ")
// matches no stored date and so selects nothing.
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "platform/xbase/Expression.h"

class xDataSet;
namespace xbase {
class Table;
}

enum class TRepScopeKind { Day, Month, Period, All };

struct TRepScope {
  TRepScopeKind kind = TRepScopeKind::Day;
  QString day;    // "YYYY.MM.DD"
  QString month;  // "YYYY.MM"
  QString from;   // "YYYY.MM.DD"
  QString to;     // "YYYY.MM.DD"
};

// A text as an xBase literal (CP949 bytes inside).
std::string xRepLiteral(const QString& text);
// The field's clause: FIELD = "day", substr(FIELD,1,7) = "month" or
// FIELD >= "from" .and. FIELD <= "to"; `parenthesised` puts each comparison
// in parentheses. Empty for TRepScopeKind::All.
std::string xRepDateClause(const TRepScope& scope, const char* field, bool parenthesised = false);
// Narrows the walk of a table in its date tag (first key part the date) to
// the scope's keys: the day, the month's days, or from-to; every date
// leaves the table as it is. The filter still decides which rows print.
void xRepScopeDates(xDataSet& ds, const TRepScope& scope);

// Joins two clauses with " .and. " (either may be empty).
std::string xRepAnd(const std::string& a, const std::string& b);
// "일별: day", "월별: month", "기간별: from ~ to"; empty for All.
QString xRepScopeTitle(const TRepScope& scope);

// Comparisons of stored text fields with texts, all of which must hold, the
// way a filter compares them ("=" and the orderings look only up to the
// text's length). condition() gives them as an engine Condition (safe
// literals); predicate() judges a record on its stored bytes without any
// expression, for passes over every record of a large table.
class TRepFieldCondition {
 public:
  using Op = xbase::Condition::Op;
  TRepFieldCondition& add(const char* field, Op op, const QString& text);
  bool empty() const { return m_clauses.empty(); }
  xbase::Condition condition() const;
  // For a table with these fields; throws xbase::Error naming a field it
  // lacks. Deleted records are the table's business, not the predicate's.
  std::function<bool(const xbase::RecordView&)> predicate(const xbase::Table& table) const;

 private:
  struct Clause {
    std::string field;
    Op op;
    std::string text;  // CP949 bytes
  };
  std::vector<Clause> m_clauses;
};
