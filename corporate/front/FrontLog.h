#pragma once
// The consultation log's work on KVFRONT.DBF without a window: the status
// filters and the stored filter, the same-customer and same-telephone
// selections, the multi-condition selection and its settings, the quick
// search, the bulk delete by consultation date and the 3-second refresh.
// Every filter is a predicate (conditions are built with xbase::Condition,
// the memo test reads the memo itself); no typed text becomes expression
// syntax.
#include <QString>
#include <functional>
#include <optional>

#include "platform/xbase/Expression.h"
#include "tables/uLibKV.h"

using FrontFilter = std::function<bool(const xbase::RecordView&)>;

// A predicate of a condition compiled against the table's fields.
FrontFilter xFrontConditionFilter(xbase::Table& t, const xbase::Condition& c);
// Rows whose memo KVFRONT88 holds `text` (CP949 bytes, whole characters).
// Text CP949 cannot hold matches nothing.
FrontFilter xFrontMemoContains(xbase::Table& t, const QString& text);
// Both (either may be empty, meaning "every row").
FrontFilter xFrontAnd(const FrontFilter& a, const FrontFilter& b);

// The nine conditions of the multi-condition dialog, in KVFRONT.INI
// [KVFront] (CF01/FF01/TF01 ...). Order: 01, 03, 04, 05, 06, 11, 88, 07, 09.
struct TFrontScope {
  static constexpr int kCount = 9;
  static const char* code(int i);  // "01", "03", ... "09"
  static bool isRange(int i);      // the two date conditions
  static bool isMemo(int i) { return i == 6; }
  static bool beginsWith(int i);  // consultant and handler
  bool on[kCount] = {};
  QString from[kCount];
  QString to[kCount];

  static QString iniPath();  // KVFRONT.INI in the LOG folder
  static TFrontScope Load();
  void Save() const;  // dates as typed, other texts trimmed
  // The selection: every condition that is on, joined by "and". With none
  // on every row passes (an empty filter).
  FrontFilter Filter(xbase::Table& t) const;
  // The condition text of the non-memo conditions (".T." when none).
  QString ConditionText() const;
};

// The quick search of scope 1-4 ("고객정보+전화번호+상담제목", "상담일자",
// "상 담 자", "상담내용") for a typed text; empty when the trimmed text is
// blank. `handed` is joined with "and".
FrontFilter xFrontSeekFilter(xbase::Table& t, int scope, const QString& typed, const FrontFilter& handed);

// The log's filters on its data set.
class FrontLog {
 public:
  enum class Status { All, Open, Done };
  explicit FrontLog(xDataSet& ds) : m_ds(ds) {}

  // Show: the known count is the physical count, no stored filter.
  void Begin();
  // The three status buttons: the filter, the stored filter and its count;
  // the table goes to the last row.
  void ApplyStatus(Status s);
  Status status() const { return m_status; }
  // "동일한 고객번호" / "동일한 전화번호": true when more than one row
  // matches (the filter stays, on the last row); otherwise `message` is the
  // text to show and the log is back on all rows at the same record.
  bool SameCustomer(const QString& customerNo, QString& message);
  bool SameTelephone(const QString& tel, const QString& mobile, QString& message);
  // The multi-condition selection: all rows first, then the filter; the
  // count of the rows it keeps.
  int ApplyScope(const FrontFilter& filter);
  // Back to every row, keeping the current record (the fall back).
  void AllRowsAtSameRecord();

  const FrontFilter& storedFilter() const { return m_stored; }
  int storedCount() const { return m_storedCount; }
  uint32_t knownCount() const { return m_known; }
  void setKnownCount(uint32_t n) { m_known = n; }
  // The timer's refresh: when the physical count differs from the known
  // one, the last row and the new count; true when it moved.
  bool Tick();
  // "n / count", or the stored filter's count alone.
  QString PositionText(int row) const;

 private:
  void apply(const FrontFilter& f);
  xDataSet& m_ds;
  Status m_status = Status::All;
  FrontFilter m_stored;
  int m_storedCount = 0;
  uint32_t m_known = 0;
};

// The bulk delete: rows of the current filter whose KVFRONT01 lies in
// from..to, walked on tag KVFRONT01 from a seek of `from`; the tag comes
// back. A blank or reversed range deletes nothing. Returns the count.
int xFrontBulkDelete(xDataSet& ds, const QString& from, const QString& to);

// The report layout of KVFRONT.INI [KVFRONT] RFORM ("1" unless "2"... as
// stored) and the width.
QString xFrontReadRForm();
void xFrontWriteRForm(const QString& value);
