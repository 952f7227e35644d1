#pragma once
// xBase expressions: index keys and filters over one record.
//
// Supported: field names (case-insensitive, optional "FIELD->" or
// "alias->" prefix), text literals in "..", '..' or [..], numbers, .T./.F.,
// + - * / % ** ^, comparisons = == <> != # < <= > >=, $ (contained in),
// .AND. .OR. .NOT. ! in any letter case, parentheses and the functions
// UPPER LOWER SUBSTR LEFT RIGHT TRIM RTRIM LTRIM ALLTRIM STR STRZERO VAL
// IIF/IF DELETED RECNO DTOS LEN EMPTY AT SPACE REPLICATE PADL PADR PADC
// CHR ASC ABS INT ROUND MIN MAX (function names may be cut to four letters).
//
// Text is CP949 bytes; positions and lengths count bytes, comparisons are
// unsigned byte comparisons. "=" and the ordering operators compare text
// the dBASE way (SET EXACT OFF): only up to the length of the right-hand
// side, so a blank right-hand side matches everything; "==" is exact.
//
// Values never enter an expression as raw text: build literals with
// quoteLiteral() or whole conditions with Condition.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Record.h"

namespace xbase {

enum class ValueType : uint8_t { Char, Number, Logical };

namespace expr_detail {
struct Node;
struct Program;
}  // namespace expr_detail

class Expression {
 public:
  // What the expression is for; it decides the error text of a bad one:
  // Key: "Invalid index expression [text]"; Query: "Invalid Query
  // Expression [text]" (a query must also give a logical value).
  enum class Purpose : uint8_t { Key, Query };

  Expression();
  // Parses and checks the expression against the table's fields; throws
  // xbase::Error naming the expression when it cannot be used.
  Expression(std::string_view text, const std::vector<Field>& fields, Purpose purpose);
  ~Expression();
  Expression(const Expression&);
  Expression& operator=(const Expression&);
  Expression(Expression&&) noexcept;
  Expression& operator=(Expression&&) noexcept;

  bool empty() const { return !m_root; }
  const std::string& text() const { return m_text; }
  ValueType type() const;
  // Bytes of a key built by appendKey(): the largest text the expression can
  // give (blank-padded to it), 8 for numbers, 1 for logical values.
  int keyLength() const;

  // Evaluation never throws. The result views stay valid until the next
  // evaluation of this expression or until the record moves. Not for use by
  // two threads at once.
  bool isTrue(const RecordView& rec) const;            // Logical
  std::string_view text(const RecordView& rec) const;  // Char
  double number(const RecordView& rec) const;          // Number
  // Appends the key of the record: Char blank-padded/cut to keyLength(),
  // numbers as 8 bytes that sort like the numbers, logical "T"/"F".
  void appendKey(const RecordView& rec, std::string& out) const;
  // The same key written to `out`, which holds keyLength() bytes.
  void writeKey(const RecordView& rec, char* out) const;

  // For a query: the range the first bytes of an index key (built by `key`)
  // lie in whenever this condition holds, each end compared over its own
  // length as a tag's key range. It comes from comparisons with constants,
  // joined by .AND., of the field the key begins with (the key is that
  // field, or that field + ...). False when the condition implies none.
  struct KeyRange {
    bool hasLow = false, hasHigh = false;
    std::string low, high;
  };
  bool keyRange(const Expression& key, KeyRange& out) const;

  // The fields the value is made of (their indexes, ascending; -1 stands
  // for the deletion mark): two records alike in these give the same value
  // (RECNO() aside).
  const std::vector<int>& fieldsUsed() const { return m_used; }

 private:
  std::vector<int> m_used;
  std::string m_text;
  std::shared_ptr<expr_detail::Node> m_root;
  int m_keyLength = 0;
  // A condition of the common shapes (fields and slices of them compared
  // with constants, "$" of a constant, DELETED(), .AND./.OR./.NOT. of
  // those) worked out on the record's bytes in place; null otherwise.
  std::shared_ptr<const expr_detail::Program> m_program;
};

// The key bytes of a number (8 bytes, byte order = numeric order).
void appendNumberKey(double value, std::string& out);

// A literal that reads back as exactly `text`, whatever it holds: the text in
// the quote it lacks, or, when it holds both kinds, a parenthesised
// concatenation of quoted pieces. Typed text never becomes syntax.
std::string quoteLiteral(std::string_view text);

// Filter conditions built by code, without writing expression text by hand.
// text() gives the equivalent expression (values quoted by quoteLiteral), so
// a condition can be stored, shown and joined like any filter text.
class Condition {
 public:
  enum class Op { Eq, ExactEq, Ne, Lt, Le, Gt, Ge };

  static Condition all();                                                    // .T.
  static Condition contains(std::string_view field, std::string_view text);  // text $ FIELD
  static Condition compare(std::string_view field, Op op, std::string_view text);
  static Condition compare(std::string_view field, Op op, double number);
  static Condition equals(std::string_view field, std::string_view text) { return compare(field, Op::Eq, text); }
  // FIELD >= from .and. FIELD <= to
  static Condition between(std::string_view field, std::string_view from, std::string_view to);
  static Condition notDeleted();

  Condition operator&&(const Condition& other) const;
  Condition operator||(const Condition& other) const;
  Condition operator!() const;

  const std::string& text() const { return m_text; }

 private:
  explicit Condition(std::string text) : m_text(std::move(text)) {}
  std::string m_text;
};

// CP949 helpers shared with the index: `needle` occurs in `hay` starting on
// a character boundary (a two-byte character is never split).
bool containsText(std::string_view hay, std::string_view needle);
// The first place (0-based) of needle's bytes in hay, whatever characters
// they fall in, or npos (an empty needle is found nowhere).
size_t findBytes(std::string_view hay, std::string_view needle);

}  // namespace xbase
