/*
 * Parses an xBase expression into a tree of nodes and evaluates it on a record as a truth value,
 * text, number or index key. The lexer feeds the parser, which settles types and text widths while
 * it builds, so evaluation can rely on them. A query's tree is also compiled into a list of terms
 * that read field bytes in place and fall back to tree nodes elsewhere; keyRange reads the same
 * terms to bound an index search. Conditions built in code are written as expression text. Both
 * ways of evaluating share the text search, text comparison and number parsing, which keeps their
 * answers equal.
 */
#include "Expression.h"
#include "TextCompare.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace xbase {

namespace {

#if defined(__x86_64__)
// Where both the needle's first and last bytes stand, 32 places at a time;
// each such place is then compared whole. A search text of a field (some
// 10-200 bytes) is done in a few steps, where memmem first sets up a table
// of the needle's bytes at every call.
[[gnu::target("avx2")]] size_t findBytesAvx2(std::string_view hay, std::string_view needle) {
  // Needs a needle of at least 2 bytes that is no longer than hay: m - 2 and hay.size() - m would
  // wrap otherwise. findBytes sees to both.
  const size_t m = needle.size(), last = hay.size() - m;  // the last place the needle fits
  const char* h = hay.data();
  const __m256i first = _mm256_set1_epi8(needle[0]), final = _mm256_set1_epi8(needle[m - 1]);
  size_t i = 0;
  // A round loads 32 bytes at h + i and 32 at h + i + m - 1. With i + 31 <= last the second load
  // ends no later than the final byte of hay. For 100 bytes and a needle of 5, last is 95 and the
  // rounds start at 0, 32 and 64.
  for (; i + 32 <= last + 1; i += 32) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(h + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(h + i + m - 1));
    auto mask = static_cast<uint32_t>(
        _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(a, first), _mm256_cmpeq_epi8(b, final))));
    while (mask) {
      // The lowest set bit is taken first, so the place returned is the leftmost one. The line
      // that clears a bit drops just this candidate.
      const size_t k = i + static_cast<size_t>(__builtin_ctz(mask));
      if (std::memcmp(h + k + 1, needle.data() + 1, m - 2) == 0) return k;
      mask &= mask - 1;
    }
  }
  // Fewer than 32 places are left; a full load could read past the end of hay, so they are tried
  // one by one.
  for (; i <= last; ++i)
    if (h[i] == needle[0] && h[i + m - 1] == needle[m - 1] && std::memcmp(h + i + 1, needle.data() + 1, m - 2) == 0)
      return i;
  return std::string_view::npos;
}

// Set during static initialization and zero before it, so a search made from an earlier
// initializer takes the memmem way and finds the same place.
const bool kHasAvx2 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();
#endif

}  // namespace

size_t findBytes(std::string_view hay, std::string_view needle) {
  const size_t m = needle.size();
  // An empty needle counts as not found, unlike with std::string_view::find. containsText and AT()
  // inherit this.
  if (m == 0 || m > hay.size()) return std::string_view::npos;
  const char* h = hay.data();
  // A single byte has no separate first and last byte, which findBytesAvx2 relies on.
  if (m == 1) {
    const void* p = std::memchr(h, needle[0], hay.size());
    return p ? static_cast<size_t>(static_cast<const char*>(p) - h) : std::string_view::npos;
  }
  // A long needle: memmem's setup pays, and it stays linear where many
  // places share the needle's first and last bytes.
#if defined(__x86_64__)
  if (kHasAvx2 && m <= 64) return findBytesAvx2(hay, needle);
#endif
  const void* p = ::memmem(h, hay.size(), needle.data(), m);
  return p ? static_cast<size_t>(static_cast<const char*>(p) - h) : std::string_view::npos;
}

// The right side's length decides, so the order of the arguments matters. compareText("ABCD",
// "AB") is 0 because the left side merely goes on, while compareText("AB", "ABCD") is -1. Bytes
// compare as unsigned, so Korean characters sort after ASCII.
int compareText(std::string_view a, std::string_view b) {
  const size_t m = std::min(a.size(), b.size());
  if (m) {
    const int r = std::memcmp(a.data(), b.data(), m);
    if (r) return r < 0 ? -1 : 1;
  }
  return b.size() > a.size() ? -1 : 0;
}

namespace {

constexpr int kMaxDepth = 600;      // nesting of the parser
constexpr int kMaxText = 65535;     // longest text a node may declare
constexpr int kMaxKeyLength = 256;  // longest key an index tag can hold

// The range of first bytes of a two-byte character in code page 949.
inline bool isLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
inline bool isBlank(char c) { return c == ' '; }

// Thrown while parsing; turned into the engine's error by the constructor.
struct Bad {};

std::string upperAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return r;
}

// A numeric field's text: optional blanks, sign, digits, point, digits.
// Anything unreadable (blank, overflow stars) counts as 0.
double parseNumber(std::string_view s, bool stopAtBad) {
  // stopAtBad decides what follows from trailing characters: "12AB" gives 12 when it is set, as
  // for VAL(), and 0 when it is not, as for a field. Trailing blanks do no harm either way.
  size_t i = 0, n = s.size();
  while (i < n && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool neg = false;
  if (i < n && (s[i] == '-' || s[i] == '+')) {
    neg = s[i] == '-';
    ++i;
  }
  // Digits gather in an integer and are scaled once at the end, so "2.35"
  // gives the same double as the literal 2.35.
  uint64_t mant = 0;
  int digits = 0, scale = 0, extra = 0;
  bool any = false;
  while (i < n && s[i] >= '0' && s[i] <= '9') {
    // At most 18 significant digits are gathered, which stays below 10^18 and fits 64 bits.
    // Leading zeros leave mant at 0 and are not counted. Whole digits beyond the 18 are counted in
    // extra and come back as a power of ten.
    if (digits < 18) {
      mant = mant * 10 + static_cast<uint64_t>(s[i] - '0');
      if (mant) ++digits;
    } else {
      ++extra;
    }
    ++i;
    any = true;
  }
  if (i < n && s[i] == '.') {
    ++i;
    // Each fraction digit taken raises scale; those beyond 18 significant digits drop out. "0.05"
    // ends with mant 5 and scale 2, so 5 / 100.
    while (i < n && s[i] >= '0' && s[i] <= '9') {
      if (digits < 18) {
        mant = mant * 10 + static_cast<uint64_t>(s[i] - '0');
        if (mant) ++digits;
        ++scale;
      }
      ++i;
      any = true;
    }
  }
  // A lone sign or point has no digit and gives 0.
  if (!any) return 0;
  if (!stopAtBad) {
    while (i < n && s[i] == ' ') ++i;
    if (i != n) return 0;
  }
  double v = static_cast<double>(mant);
  if (extra) v *= std::pow(10.0, extra);
  if (scale) v /= std::pow(10.0, scale);
  return neg ? -v : v;
}

// STR()/STRZERO(): right-aligned in `len`, `dec` decimals, stars when the
// number does not fit.
void formatNumber(double v, int len, int dec, bool zeros, std::string& out) {
  out.clear();
  if (len <= 0) return;
  if (dec < 0) dec = 0;
  if (!std::isfinite(v)) {
    out.assign(static_cast<size_t>(len), '*');
    return;
  }
  // Large enough for the largest double: 309 whole digits, a sign, a point and 30 decimals make
  // 341 characters.
  char buf[400];
  int n = std::snprintf(buf, sizeof buf, "%.*f", std::min(dec, 30), v);
  // Stars fill the whole width, so the result keeps its length: 12345 in 4 places gives four
  // stars.
  if (n < 0 || n > len) {
    out.assign(static_cast<size_t>(len), '*');
    return;
  }
  if (std::strcmp(buf, "-0") == 0 || (dec == 0 && n == 2 && buf[0] == '-' && buf[1] == '0')) {
    buf[0] = '0';
    buf[1] = 0;
    n = 1;
  }
  if (zeros) {
    bool neg = buf[0] == '-';
    out.assign(static_cast<size_t>(len - n), '0');
    // The sign goes before the zeros: -5 in 4 places is printed as "-5", gets two zeros in front
    // and ends as "-005".
    if (neg) {
      out.insert(out.begin(), '-');
      out.append(buf + 1, static_cast<size_t>(n - 1));
    } else {
      out.append(buf, static_cast<size_t>(n));
    }
  } else {
    out.assign(static_cast<size_t>(len - n), ' ');
    out.append(buf, static_cast<size_t>(n));
  }
}

// Byte position (0-based) of needle in hay on a character boundary, or npos.
size_t findText(std::string_view hay, std::string_view needle) {
  if (needle.empty() || needle.size() > hay.size()) return std::string_view::npos;
  // A byte hit may begin inside a two-byte character. boundary steps from character to character
  // until it reaches or passes the hit, and it moves forward only, so hay is walked once however
  // many hits there are. In the bytes B0 A1 B0 A1 the needle A1 B0 is hit at 1, but characters
  // start at 0 and 2, so that hit is dropped and the search goes on from 2.
  size_t from = 0, boundary = 0;
  for (;;) {
    const size_t hit = from < hay.size() ? findBytes(hay.substr(from), needle) : std::string_view::npos;
    if (hit == std::string_view::npos) return std::string_view::npos;
    size_t p = from + hit;
    while (boundary < p) {
      // A lead byte that is the last byte of hay counts as one, so boundary can't step past the
      // end.
      boundary += (isLead(static_cast<unsigned char>(hay[boundary])) && boundary + 1 < hay.size()) ? 2 : 1;
    }
    if (boundary == p) return p;
    from = p + 1;
  }
}

}  // namespace

// False for an empty needle.
bool containsText(std::string_view hay, std::string_view needle) {
  return findText(hay, needle) != std::string_view::npos;
}

namespace {
// The 8 bytes of a number's key at `out`.
void writeNumberKey(double value, char* out) {
  if (value == 0 || std::isnan(value)) value = 0;  // one key for -0, +0 and NaN
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  // Turns the bits so that comparing keys as bytes gives the numeric order. A positive number gets
  // its top bit set; a negative one has its bits inverted, which puts larger magnitudes first. In
  // hex, -2 starts with 3FFF, -1 with 400F, 0 with 8000 and 1 with BFF0.
  if (bits & 0x8000000000000000ULL) {
    bits = ~bits;
  } else {
    bits ^= 0x8000000000000000ULL;
  }
  // Highest byte first, whatever the byte order of the machine, so a byte comparison meets the
  // sign and exponent before the rest.
  for (int i = 7; i >= 0; --i) out[7 - i] = static_cast<char>((bits >> (i * 8)) & 0xFF);
}
}  // namespace

void appendNumberKey(double value, std::string& out) {
  char k[8];
  writeNumberKey(value, k);
  out.append(k, 8);
}

namespace expr_detail {

// One step of an expression, to be asked through the method that matches its type; the other
// methods keep these neutral answers. A view from str() may point into the record, a literal or a
// node's buffer, so use it before the record's bytes change or the same node is evaluated again.
// Evaluation writes to those buffers, so one tree serves one thread at a time.
struct Node {
  ValueType type = ValueType::Logical;
  // An upper bound, not the length of a given result. Key lengths are taken from it, so a node
  // that declares too little would have its keys cut.
  int width = 0;          // Char: the longest text the node can give
  // Such a node may be evaluated with an empty RecordView, which the parser and the compiler do to
  // get its value.
  bool constant = false;  // a literal (or made only of literals)
  virtual ~Node() = default;
  virtual std::string_view str(const RecordView&) { return {}; }
  virtual double num(const RecordView&) { return 0; }
  virtual bool log(const RecordView&) { return false; }
};

}  // namespace expr_detail

namespace {

using expr_detail::Node;
using NodeP = std::unique_ptr<Node>;

// ---- leaves ---------------------------------------------------------------

struct CharField : Node {
  // sliceOf and leadingField recognise a bare field by this class. index is the field's position
  // in the list given to the parser.
  size_t index;
  CharField(size_t i, int w) : index(i) {
    type = ValueType::Char;
    width = w;
  }
  std::string_view str(const RecordView& r) override { return r.raw(index); }
};

struct NumField : Node {
  // function() looks for this class to take the defaults of STR() from the field, and compileTerm
  // to read the field's bytes directly.
  size_t index;
  explicit NumField(size_t i) : index(i) { type = ValueType::Number; }
  double num(const RecordView& r) override { return parseNumber(r.raw(index), false); }
};

struct CharLit : Node {
  std::string value;
  explicit CharLit(std::string v) : value(std::move(v)) {
    type = ValueType::Char;
    width = static_cast<int>(value.size());
    constant = true;
  }
  std::string_view str(const RecordView&) override { return value; }
};

struct NumLit : Node {
  double value;
  explicit NumLit(double v) : value(v) {
    type = ValueType::Number;
    constant = true;
  }
  double num(const RecordView&) override { return value; }
};

struct BoolLit : Node {
  bool value;
  explicit BoolLit(bool v) : value(v) {
    type = ValueType::Logical;
    constant = true;
  }
  bool log(const RecordView&) override { return value; }
};

// ---- operators ------------------------------------------------------------

struct Concat : Node {
  // a and b are separate nodes with buffers of their own, so a's text can be copied before b is
  // asked. The result lives in buf until the next call.
  NodeP a, b;
  std::string buf;
  Concat(NodeP x, NodeP y) : a(std::move(x)), b(std::move(y)) {
    type = ValueType::Char;
    width = std::min(kMaxText + 1, a->width + b->width);
    constant = a->constant && b->constant;
  }
  std::string_view str(const RecordView& r) override {
    std::string_view x = a->str(r);
    buf.assign(x.data(), x.size());
    std::string_view y = b->str(r);
    buf.append(y.data(), y.size());
    return buf;
  }
};

// Text minus text: the left side's trailing blanks move to the end.
struct ConcatTrim : Node {
  NodeP a, b;
  std::string buf;
  ConcatTrim(NodeP x, NodeP y) : a(std::move(x)), b(std::move(y)) {
    type = ValueType::Char;
    width = std::min(kMaxText + 1, a->width + b->width);
    constant = a->constant && b->constant;
  }
  std::string_view str(const RecordView& r) override {
    std::string_view x = a->str(r);
    // keep is the left length without its trailing blanks. "AB" with 3 blanks minus "CD" keeps 2,
    // gives "ABCD" and then the 3 blanks: 7 bytes, the same length as with a plus sign.
    size_t keep = x.size();
    while (keep && x[keep - 1] == ' ') --keep;
    buf.assign(x.data(), keep);
    std::string_view y = b->str(r);
    buf.append(y.data(), y.size());
    buf.append(x.size() - keep, ' ');
    return buf;
  }
};

enum class Arith { Add, Sub, Mul, Div, Mod, Pow };

struct ArithNode : Node {
  Arith op;
  NodeP a, b;
  ArithNode(Arith o, NodeP x, NodeP y) : op(o), a(std::move(x)), b(std::move(y)) {
    type = ValueType::Number;
    constant = a->constant && b->constant;
  }
  double num(const RecordView& r) override {
    double x = a->num(r), y = b->num(r);
    switch (op) {
      case Arith::Add:
        return x + y;
      case Arith::Sub:
        return x - y;
      case Arith::Mul:
        return x * y;
      case Arith::Div:
        // Division by zero gives 0 instead of infinity, and so does the remainder below.
        return y == 0 ? 0 : x / y;
      case Arith::Mod:
        // fmod takes the sign of the left side: -7 % 3 is -1.
        return y == 0 ? 0 : std::fmod(x, y);
      case Arith::Pow:
        return std::pow(x, y);
    }
    return 0;
  }
};

struct Negate : Node {
  NodeP a;
  explicit Negate(NodeP x) : a(std::move(x)) {
    type = ValueType::Number;
    constant = a->constant;
  }
  double num(const RecordView& r) override { return -a->num(r); }
};

enum class Rel { Eq, ExactEq, Ne, Lt, Le, Gt, Ge };

// Turns a three-way result (below, equal to or above 0) into the answer for op. ExactEq is the
// same as Eq here, because the text comparisons settle it before they call: for them 0 may also
// mean that the right side is just the beginning of the left.
inline bool relHolds(Rel op, int c) {
  switch (op) {
    case Rel::Eq:
    case Rel::ExactEq:
      return c == 0;
    case Rel::Ne:
      return c != 0;
    case Rel::Lt:
      return c < 0;
    case Rel::Le:
      return c <= 0;
    case Rel::Gt:
      return c > 0;
    case Rel::Ge:
      return c >= 0;
  }
  return false;
}

// NAME = "KIM" holds for a name that merely begins with KIM, while == compares the lengths too,
// trailing blanks included. The <> operator is the opposite of = and so is false for KIMCHI.
struct CompareText : Node {
  Rel op;
  NodeP a, b;
  CompareText(Rel o, NodeP x, NodeP y) : op(o), a(std::move(x)), b(std::move(y)) {
    constant = a->constant && b->constant;
  }
  bool log(const RecordView& r) override {
    std::string_view x = a->str(r);
    std::string_view y = b->str(r);
    if (op == Rel::ExactEq) return x == y;
    return relHolds(op, compareText(x, y));
  }
};

struct CompareNum : Node {
  Rel op;
  NodeP a, b;
  CompareNum(Rel o, NodeP x, NodeP y) : op(o), a(std::move(x)), b(std::move(y)) {
    constant = a->constant && b->constant;
  }
  bool log(const RecordView& r) override {
    double x = a->num(r), y = b->num(r);
    return relHolds(op, x < y ? -1 : (x > y ? 1 : 0));
  }
};

// True counts as 1 and false as 0. The parser lets through just the equality operators, so the
// sign of the difference has no bearing on a result.
struct CompareBool : Node {
  Rel op;
  NodeP a, b;
  CompareBool(Rel o, NodeP x, NodeP y) : op(o), a(std::move(x)), b(std::move(y)) {
    constant = a->constant && b->constant;
  }
  bool log(const RecordView& r) override {
    int x = a->log(r), y = b->log(r);
    return relHolds(op, x - y);
  }
};

// The left side is the text looked for, the right side the text searched. The parser uses this
// node when the left side can change from record to record.
struct Contains : Node {
  NodeP a, b;
  Contains(NodeP x, NodeP y) : a(std::move(x)), b(std::move(y)) { constant = a->constant && b->constant; }
  bool log(const RecordView& r) override {
    std::string_view needle = a->str(r);
    return containsText(b->str(r), needle);
  }
};

// "literal" $ expression: the common text search, with the needle fixed.
struct ContainsLiteral : Node {
  std::string needle;
  NodeP b;
  ContainsLiteral(std::string n, NodeP y) : needle(std::move(n)), b(std::move(y)) {}
  bool log(const RecordView& r) override { return containsText(b->str(r), needle); }
};

// The right side is not asked when the left one is false. Evaluating a node changes nothing but
// buffers, so the skipped call can't be noticed.
struct AndNode : Node {
  NodeP a, b;
  AndNode(NodeP x, NodeP y) : a(std::move(x)), b(std::move(y)) { constant = a->constant && b->constant; }
  bool log(const RecordView& r) override { return a->log(r) && b->log(r); }
};

struct OrNode : Node {
  NodeP a, b;
  OrNode(NodeP x, NodeP y) : a(std::move(x)), b(std::move(y)) { constant = a->constant && b->constant; }
  bool log(const RecordView& r) override { return a->log(r) || b->log(r); }
};

struct NotNode : Node {
  NodeP a;
  explicit NotNode(NodeP x) : a(std::move(x)) { constant = a->constant; }
  bool log(const RecordView& r) override { return !a->log(r); }
};

// ---- functions ------------------------------------------------------------

enum class Fn {
  Upper,
  Lower,
  Substr,
  Left,
  Right,
  RTrim,
  LTrim,
  AllTrim,
  Str,
  StrZero,
  Val,
  Iif,
  Deleted,
  Recno,
  Dtos,
  Len,
  Empty,
  At,
  Space,
  Replicate,
  PadL,
  PadR,
  PadC,
  Chr,
  Asc,
  Abs,
  Int,
  Round,
  Min,
  Max
};

struct FnSpec {
  const char* name;
  Fn fn;
  int minArgs, maxArgs;
};

// One Fn value may stand under two names, as with TRIM and RTRIM. The order counts for shortened
// names, where the first entry that fits is taken.
const FnSpec kFunctions[] = {
    {"UPPER", Fn::Upper, 1, 1},     {"LOWER", Fn::Lower, 1, 1},
    {"SUBSTR", Fn::Substr, 2, 3},   {"LEFT", Fn::Left, 2, 2},
    {"RIGHT", Fn::Right, 2, 2},     {"TRIM", Fn::RTrim, 1, 1},
    {"RTRIM", Fn::RTrim, 1, 1},     {"LTRIM", Fn::LTrim, 1, 1},
    {"ALLTRIM", Fn::AllTrim, 1, 1}, {"STR", Fn::Str, 1, 3},
    {"STRZERO", Fn::StrZero, 1, 3}, {"VAL", Fn::Val, 1, 1},
    {"IIF", Fn::Iif, 3, 3},         {"IF", Fn::Iif, 3, 3},
    {"DELETED", Fn::Deleted, 0, 0}, {"RECNO", Fn::Recno, 0, 0},
    {"DTOS", Fn::Dtos, 1, 1},       {"LEN", Fn::Len, 1, 1},
    {"EMPTY", Fn::Empty, 1, 1},     {"AT", Fn::At, 2, 2},
    {"SPACE", Fn::Space, 1, 1},     {"REPLICATE", Fn::Replicate, 2, 2},
    {"PADL", Fn::PadL, 2, 3},       {"PADR", Fn::PadR, 2, 3},
    {"PADC", Fn::PadC, 2, 3},       {"CHR", Fn::Chr, 1, 1},
    {"ASC", Fn::Asc, 1, 1},         {"ABS", Fn::Abs, 1, 1},
    {"INT", Fn::Int, 1, 1},         {"ROUND", Fn::Round, 2, 2},
    {"MIN", Fn::Min, 2, 2},         {"MAX", Fn::Max, 2, 2},
};

// Full name, or (xBase style) at least its first four letters.
const FnSpec* findFunction(const std::string& upperName) {
  // Full names go first. After that SUBS finds SUBSTR and STRZ finds STRZERO, but PAD is too
  // short, and SUBSTRING is longer than the name in the table and finds nothing.
  for (const FnSpec& f : kFunctions) {
    if (upperName == f.name) return &f;
  }
  if (upperName.size() >= 4) {
    for (const FnSpec& f : kFunctions) {
      std::string_view full(f.name);
      if (full.size() > upperName.size() && full.substr(0, upperName.size()) == upperName) return &f;
    }
  }
  return nullptr;
}

int clampInt(double v, int lo, int hi) {
  // The range is tested before the cast, because converting a double that does not fit an int is
  // undefined. The fraction is cut off: 2.9 gives 2.
  if (!(v >= lo)) return lo;  // also NaN
  if (v > hi) return hi;
  return static_cast<int>(v);
}

void changeCase(std::string_view s, bool upper, std::string& out) {
  out.assign(s.data(), s.size());
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    // In code page 949 the second byte may have the value of an ASCII letter. Changing it would
    // turn the character into another one, so both bytes are stepped over.
    if (isLead(c)) {
      ++i;  // the second byte of a Korean character is never a letter
      continue;
    }
    if (upper && c >= 'a' && c <= 'z') out[i] = static_cast<char>(c - 32);
    if (!upper && c >= 'A' && c <= 'Z') out[i] = static_cast<char>(c + 32);
  }
}

// One class stands for every function. Parser::function has checked the number and types of the
// arguments and set the result type, so the cases index args freely and test the size for optional
// ones alone. Which of str, num and log gets called follows from that type.
struct FnNode : Node {
  Fn fn;
  std::vector<NodeP> args;
  // Holds texts that have to be built. SUBSTR, LEFT, RIGHT and the trims return a view into their
  // argument instead, and sliceOf depends on the first three doing so.
  std::string buf;
  int defLen = 10, defDec = 0;  // STR() defaults (a numeric field's own width)

  std::string_view arg(size_t i, const RecordView& r) { return args[i]->str(r); }

  std::string_view str(const RecordView& r) override {
    switch (fn) {
      case Fn::Upper:
      case Fn::Lower:
        changeCase(arg(0, r), fn == Fn::Upper, buf);
        return buf;
      case Fn::Substr: {
        std::string_view s = arg(0, r);
        long n = static_cast<long>(s.size());
        long start = static_cast<long>(clampInt(args[1]->num(r), -kMaxText, kMaxText + 1));
        // A negative start counts from the end. For "ABCDE", n is 5 and a start of -2 becomes 5 -
        // 2 + 1 = 4, which gives "DE". A start before the beginning, such as -9, is raised to 1,
        // and 0 becomes 1 as well.
        if (start < 0) start = std::max(1L, n + start + 1);
        if (start == 0) start = 1;
        if (start > n) return {};
        long len = n - start + 1;
        // The length is cut to what is left after start; a negative one is clamped to 0 and gives
        // an empty text.
        if (args.size() > 2) len = std::min(len, static_cast<long>(clampInt(args[2]->num(r), 0, kMaxText)));
        return s.substr(static_cast<size_t>(start - 1), static_cast<size_t>(len));
      }
      case Fn::Left: {
        std::string_view s = arg(0, r);
        return s.substr(0, static_cast<size_t>(clampInt(args[1]->num(r), 0, kMaxText)));
      }
      case Fn::Right: {
        std::string_view s = arg(0, r);
        // Without the min, s.size() - k would wrap when more bytes are asked for than there are.
        size_t k = std::min(s.size(), static_cast<size_t>(clampInt(args[1]->num(r), 0, kMaxText)));
        return s.substr(s.size() - k);
      }
      case Fn::RTrim: {
        std::string_view s = arg(0, r);
        while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
        return s;
      }
      case Fn::LTrim: {
        std::string_view s = arg(0, r);
        while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
        return s;
      }
      case Fn::AllTrim: {
        std::string_view s = arg(0, r);
        while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
        while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
        return s;
      }
      case Fn::Str:
      case Fn::StrZero: {
        int len = args.size() > 1 ? clampInt(args[1]->num(r), 0, 255) : defLen;
        // Without a length the defaults apply; with a length but no decimals there are none. For a
        // numeric field of width 8 with 2 decimals, STR(F) gives 8 places and 2 decimals, STR(F,
        // 6) gives 6 places and none.
        int dec = args.size() > 2 ? clampInt(args[2]->num(r), 0, 30) : (args.size() > 1 ? 0 : defDec);
        formatNumber(args[0]->num(r), len, dec, fn == Fn::StrZero, buf);
        return buf;
      }
      case Fn::Iif:
        // The branch not chosen is not evaluated.
        return args[0]->log(r) ? args[1]->str(r) : args[2]->str(r);
      case Fn::Dtos: {
        std::string_view s = arg(0, r);
        buf.clear();
        for (char c : s) {
          // Keeps the first eight digits and drops separators: "2024-01-31" becomes "20240131".
          if (c >= '0' && c <= '9' && buf.size() < 8) buf.push_back(c);
        }
        if (buf.size() < 8) buf.assign(8, ' ');  // an empty or partial date
        return buf;
      }
      case Fn::Space:
        buf.assign(static_cast<size_t>(clampInt(args[0]->num(r), 0, kMaxText)), ' ');
        return buf;
      case Fn::Replicate: {
        std::string_view s = arg(0, r);
        int times = clampInt(args[1]->num(r), 0, kMaxText);
        buf.clear();
        // Adds whole copies and stops before the text would grow beyond kMaxText, the most the
        // parser ever declares for it.
        for (int i = 0; i < times && buf.size() + s.size() <= static_cast<size_t>(kMaxText); ++i) {
          buf.append(s.data(), s.size());
        }
        return buf;
      }
      case Fn::PadL:
      case Fn::PadR:
      case Fn::PadC: {
        std::string_view s = arg(0, r);
        size_t w = static_cast<size_t>(clampInt(args[1]->num(r), 0, kMaxText));
        char fill = ' ';
        if (args.size() > 2) {
          std::string_view f = arg(2, r);
          // An empty fill text leaves the blank in place; of a longer one the first byte is taken.
          if (!f.empty()) fill = f[0];
        }
        if (s.size() >= w) {
          // PADL drops bytes on the left, the side it would have filled: PADL("12345", 3) gives
          // "345". PADR and PADC keep the beginning, "123".
          if (fn == Fn::PadL) return s.substr(s.size() - w);
          return s.substr(0, w);
        }
        size_t pad = w - s.size();
        // PADC puts the odd byte on the right: "ABC" in 6 places has a pad of 3, so 1 before and 2
        // after.
        size_t left = fn == Fn::PadL ? pad : (fn == Fn::PadC ? pad / 2 : 0);
        buf.assign(left, fill);
        buf.append(s.data(), s.size());
        buf.append(pad - left, fill);
        return buf;
      }
      case Fn::Chr:
        buf.assign(1, static_cast<char>(clampInt(args[0]->num(r), 0, 255)));
        return buf;
      // Functions that give no text. The type set by the parser keeps callers from asking them
      // here.
      default:
        return {};
    }
  }

  double num(const RecordView& r) override {
    switch (fn) {
      case Fn::Val:
        // With true, reading stops at the first character that does not belong to the number, and
        // what came before counts.
        return parseNumber(arg(0, r), true);
      case Fn::Iif:
        return args[0]->log(r) ? args[1]->num(r) : args[2]->num(r);
      case Fn::Recno:
        return r.recno;
      case Fn::Len:
        return static_cast<double>(arg(0, r).size());
      case Fn::At: {
        std::string_view needle = arg(0, r);
        size_t p = findText(arg(1, r), needle);
        // Positions start at 1 and count bytes, so a match right after one Korean character is at
        // 3. 0 means not found.
        return p == std::string_view::npos ? 0 : static_cast<double>(p + 1);
      }
      case Fn::Asc: {
        std::string_view s = arg(0, r);
        return s.empty() ? 0 : static_cast<unsigned char>(s[0]);
      }
      case Fn::Abs:
        return std::fabs(args[0]->num(r));
      case Fn::Int:
        return std::trunc(args[0]->num(r));
      case Fn::Round: {
        double v = args[0]->num(r);
        // Negative digits round to the left of the point: -2 gives the factor 0.01, so 1234
        // becomes 12.34, then 12, and comes back as 1200.
        int d = clampInt(args[1]->num(r), -15, 15);
        double f = std::pow(10.0, d);
        double x = std::fabs(v) * f;
        double whole = std::floor(x);
        // A half that binary fractions cannot hold exactly (2.345) still
        // rounds up, as the decimal text says.
        double up = (x - whole >= 0.5 - 1e-9 * std::max(1.0, x)) ? whole + 1 : whole;
        // The steps above work on the magnitude. The sign comes back here, so -2.5 mirrors 2.5 and
        // gives -3.
        return std::copysign(up / f, v);
      }
      case Fn::Min:
        return std::min(args[0]->num(r), args[1]->num(r));
      case Fn::Max:
        return std::max(args[0]->num(r), args[1]->num(r));
      default:
        return 0;
    }
  }

  bool log(const RecordView& r) override {
    switch (fn) {
      case Fn::Iif:
        return args[0]->log(r) ? args[1]->log(r) : args[2]->log(r);
      case Fn::Deleted:
        return r.deleted();
      case Fn::Empty: {
        const Node& a = *args[0];
        // What counts as empty depends on the argument's type: blank text, the number 0, or false.
        // A numeric field left blank is read as 0 and is therefore empty too.
        if (a.type == ValueType::Char) {
          std::string_view s = args[0]->str(r);
          return std::all_of(s.begin(), s.end(),
                             [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
        }
        if (a.type == ValueType::Number) return args[0]->num(r) == 0;
        return !args[0]->log(r);
      }
      default:
        return false;
    }
  }
};

// ---- lexer ----------------------------------------------------------------

enum class Tok {
  End,
  Ident,
  Num,
  Str,
  True,
  False,
  And,
  Or,
  Not,
  LParen,
  RParen,
  Comma,
  Plus,
  Minus,
  Star,
  Slash,
  Percent,
  Pow,
  Eq,
  EqEq,
  Ne,
  Lt,
  Le,
  Gt,
  Ge,
  Dollar,
  Arrow
};

struct Token {
  Tok kind = Tok::End;
  std::string text;  // identifier (upper case) or literal bytes
  double number = 0;
};

// Gives out one token per call, and End again and again once the text is used up. A character or
// word it does not know raises Bad, which the constructor of Expression turns into an error.
class Lexer {
 public:
  explicit Lexer(std::string_view s) : m_s(s) {}

  Token next() {
    while (m_pos < m_s.size() && (m_s[m_pos] == ' ' || m_s[m_pos] == '\t' || m_s[m_pos] == '\r' || m_s[m_pos] == '\n'))
      ++m_pos;
    Token t;
    if (m_pos >= m_s.size()) return t;
    char c = m_s[m_pos];
    auto one = [&](Tok k, size_t len = 1) {
      t.kind = k;
      m_pos += len;
      return t;
    };
    auto peek = [&](size_t k) -> char { return m_pos + k < m_s.size() ? m_s[m_pos + k] : '\0'; };
    if (c == '"' || c == '\'' || c == '[') {
      // Three ways to quote, with no escape inside: the text runs to the next closing sign.
      // quoteLiteral has to work around this.
      char close = c == '[' ? ']' : c;
      size_t end = m_s.find(close, m_pos + 1);
      if (end == std::string_view::npos) throw Bad{};
      t.kind = Tok::Str;
      t.text.assign(m_s.substr(m_pos + 1, end - m_pos - 1));
      m_pos = end + 1;
      return t;
    }
    if ((c >= '0' && c <= '9') || (c == '.' && peek(1) >= '0' && peek(1) <= '9')) {
      size_t start = m_pos;
      while (m_pos < m_s.size() && m_s[m_pos] >= '0' && m_s[m_pos] <= '9') ++m_pos;
      // A point belongs to the number when a digit follows it. In 5.AND. the number ends at 5, and
      // .AND. is left to be read as an operator.
      if (m_pos < m_s.size() && m_s[m_pos] == '.' && m_pos + 1 < m_s.size() && m_s[m_pos + 1] >= '0' &&
          m_s[m_pos + 1] <= '9') {
        ++m_pos;
        while (m_pos < m_s.size() && m_s[m_pos] >= '0' && m_s[m_pos] <= '9') ++m_pos;
      }
      if (m_pos - start > 40) throw Bad{};
      t.kind = Tok::Num;
      t.number = parseNumber(m_s.substr(start, m_pos - start), true);
      return t;
    }
    if (c == '.') {
      size_t end = m_pos + 1;
      while (end < m_s.size() && isalpha(static_cast<unsigned char>(m_s[end]))) ++end;
      // A point that starts no number must open a word closed by a second point, as in .T. or
      // .NOT., so a stray one is refused.
      if (end >= m_s.size() || m_s[end] != '.') throw Bad{};
      std::string w = upperAscii(m_s.substr(m_pos + 1, end - m_pos - 1));
      m_pos = end + 1;
      if (w == "T" || w == "Y")
        t.kind = Tok::True;
      else if (w == "F" || w == "N")
        t.kind = Tok::False;
      else if (w == "AND")
        t.kind = Tok::And;
      else if (w == "OR")
        t.kind = Tok::Or;
      else if (w == "NOT")
        t.kind = Tok::Not;
      else
        throw Bad{};
      return t;
    }
    if (isalpha(static_cast<unsigned char>(c)) || c == '_') {
      size_t start = m_pos;
      while (m_pos < m_s.size() && (isalnum(static_cast<unsigned char>(m_s[m_pos])) || m_s[m_pos] == '_')) ++m_pos;
      t.kind = Tok::Ident;
      // Upper case from here on, so function names and field names match however they were typed.
      t.text = upperAscii(m_s.substr(start, m_pos - start));
      return t;
    }
    switch (c) {
      case '(':
        return one(Tok::LParen);
      case ')':
        return one(Tok::RParen);
      case ',':
        return one(Tok::Comma);
      case '+':
        return one(Tok::Plus);
      case '-':
        // The two signs written together are read as an arrow, whatever comes after them.
        return peek(1) == '>' ? one(Tok::Arrow, 2) : one(Tok::Minus);
      case '*':
        return peek(1) == '*' ? one(Tok::Pow, 2) : one(Tok::Star);
      case '^':
        return one(Tok::Pow);
      case '/':
        return one(Tok::Slash);
      case '%':
        return one(Tok::Percent);
      case '$':
        return one(Tok::Dollar);
      case '#':
        return one(Tok::Ne);
      case '=':
        return peek(1) == '=' ? one(Tok::EqEq, 2) : one(Tok::Eq);
      case '!':
        return peek(1) == '=' ? one(Tok::Ne, 2) : one(Tok::Not);
      case '<':
        if (peek(1) == '=') return one(Tok::Le, 2);
        if (peek(1) == '>') return one(Tok::Ne, 2);
        return one(Tok::Lt);
      case '>':
        return peek(1) == '=' ? one(Tok::Ge, 2) : one(Tok::Gt);
      default:
        throw Bad{};
    }
  }

 private:
  std::string_view m_s;
  size_t m_pos = 0;
};

// ---- parser ---------------------------------------------------------------

class Parser {
 public:
  // Reads the first token at once, because the parsing methods expect the current token in m_tok.
  // The field list is held by reference and has to outlive the parser.
  Parser(std::string_view text, const std::vector<Field>& fields) : m_lex(text), m_fields(fields) { advance(); }

  // The methods below follow the precedence, from the loosest to the tightest: .OR., .AND., .NOT.,
  // comparisons and $, adding, multiplying, powers, signs. Each level calls the next tighter one
  // for its operands. A token left over after the whole expression makes the text invalid, as in
  // "A B".
  NodeP parseAll() {
    NodeP n = orExpr();
    if (m_tok.kind != Tok::End) throw Bad{};
    return n;
  }

  // Filled in the order the fields are met, with repeats; the constructor of Expression sorts it
  // and drops them.
  std::vector<int> used;  // fields read (-1: the deletion mark)

 private:
  void advance() { m_tok = m_lex.next(); }
  bool accept(Tok k) {
    if (m_tok.kind != k) return false;
    advance();
    return true;
  }
  void expect(Tok k) {
    if (!accept(k)) throw Bad{};
  }

  // Counts the nesting of calls and counts back when the scope ends. One pair of parentheses
  // passes orExpr, notExpr and unary and so costs 3, which lets 199 pairs through: 3 * 200 = 600
  // with the outermost level.
  struct Depth {
    int& d;
    explicit Depth(int& x) : d(x) {
      if (++d > kMaxDepth) throw Bad{};
    }
    ~Depth() { --d; }
  };

  static void need(const NodeP& n, ValueType t) {
    if (n->type != t) throw Bad{};
  }

  // Groups to the left: A .OR. B .OR. C is (A .OR. B) .OR. C. Types are checked just when an
  // operator turns up, because numbers and texts pass through here as well, for instance as
  // function arguments.
  NodeP orExpr() {
    Depth guard(m_depth);
    NodeP a = andExpr();
    while (accept(Tok::Or)) {
      NodeP b = andExpr();
      need(a, ValueType::Logical);
      need(b, ValueType::Logical);
      a = std::make_unique<OrNode>(std::move(a), std::move(b));
    }
    return a;
  }

  NodeP andExpr() {
    NodeP a = notExpr();
    while (accept(Tok::And)) {
      NodeP b = notExpr();
      need(a, ValueType::Logical);
      need(b, ValueType::Logical);
      a = std::make_unique<AndNode>(std::move(a), std::move(b));
    }
    return a;
  }

  NodeP notExpr() {
    Depth guard(m_depth);
    // Takes a whole comparison as its operand, so .NOT. A = 1 is the opposite of A = 1. Several in
    // a row nest.
    if (accept(Tok::Not)) {
      NodeP a = notExpr();
      need(a, ValueType::Logical);
      return std::make_unique<NotNode>(std::move(a));
    }
    return relExpr();
  }

  NodeP relExpr() {
    NodeP a = addExpr();
    // Comparisons may follow one another and group to the left: A = B = .T. compares the answer of
    // A = B with .T., a logical value with a logical value.
    for (;;) {
      Tok k = m_tok.kind;
      Rel op;
      switch (k) {
        case Tok::Eq:
          op = Rel::Eq;
          break;
        case Tok::EqEq:
          op = Rel::ExactEq;
          break;
        case Tok::Ne:
          op = Rel::Ne;
          break;
        case Tok::Lt:
          op = Rel::Lt;
          break;
        case Tok::Le:
          op = Rel::Le;
          break;
        case Tok::Gt:
          op = Rel::Gt;
          break;
        case Tok::Ge:
          op = Rel::Ge;
          break;
        case Tok::Dollar:
          // Given a value just to have one: the $ branch below leaves before op is used.
          op = Rel::Eq;
          break;
        default:
          return a;
      }
      advance();
      NodeP b = addExpr();
      if (k == Tok::Dollar) {
        need(a, ValueType::Char);
        need(b, ValueType::Char);
        // The needle is worked out once, here. This also covers one joined from several literals,
        // as quoteLiteral writes it, because a Concat of constants is constant.
        if (a->constant) {
          std::string needle(a->str(RecordView{}));
          a = std::make_unique<ContainsLiteral>(std::move(needle), std::move(b));
        } else {
          a = std::make_unique<Contains>(std::move(a), std::move(b));
        }
        a->type = ValueType::Logical;
        continue;
      }
      // There is no conversion between types: comparing a text with a number makes the expression
      // invalid.
      if (a->type != b->type) throw Bad{};
      if (a->type == ValueType::Char) {
        a = std::make_unique<CompareText>(op, std::move(a), std::move(b));
      } else if (a->type == ValueType::Number) {
        a = std::make_unique<CompareNum>(op, std::move(a), std::move(b));
      } else {
        // Logical values have no order, so <, <=, > and >= are refused.
        if (op != Rel::Eq && op != Rel::ExactEq && op != Rel::Ne) throw Bad{};
        a = std::make_unique<CompareBool>(op, std::move(a), std::move(b));
      }
      a->type = ValueType::Logical;
    }
  }

  NodeP addExpr() {
    NodeP a = mulExpr();
    for (;;) {
      bool plus = m_tok.kind == Tok::Plus;
      if (!plus && m_tok.kind != Tok::Minus) return a;
      advance();
      NodeP b = mulExpr();
      if (a->type != b->type || a->type == ValueType::Logical) throw Bad{};
      if (a->type == ValueType::Char) {
        // Declared widths are added before the node is built, so a joined text can't grow beyond
        // kMaxText, however many parts it has.
        if (a->width + b->width > kMaxText) throw Bad{};
        if (plus)
          a = std::make_unique<Concat>(std::move(a), std::move(b));
        else
          a = std::make_unique<ConcatTrim>(std::move(a), std::move(b));
      } else {
        a = std::make_unique<ArithNode>(plus ? Arith::Add : Arith::Sub, std::move(a), std::move(b));
      }
    }
  }

  NodeP mulExpr() {
    NodeP a = powExpr();
    for (;;) {
      Arith op;
      if (m_tok.kind == Tok::Star)
        op = Arith::Mul;
      else if (m_tok.kind == Tok::Slash)
        op = Arith::Div;
      else if (m_tok.kind == Tok::Percent)
        op = Arith::Mod;
      else
        return a;
      advance();
      NodeP b = powExpr();
      need(a, ValueType::Number);
      need(b, ValueType::Number);
      a = std::make_unique<ArithNode>(op, std::move(a), std::move(b));
    }
  }

  NodeP powExpr() {
    NodeP a = unary();
    // Groups to the left, and a sign binds tighter than the power: 2 ^ 3 ^ 2 is 64, and -2 ^ 2 is
    // 4.
    while (accept(Tok::Pow)) {
      NodeP b = unary();
      need(a, ValueType::Number);
      need(b, ValueType::Number);
      a = std::make_unique<ArithNode>(Arith::Pow, std::move(a), std::move(b));
    }
    return a;
  }

  NodeP unary() {
    Depth guard(m_depth);
    if (accept(Tok::Minus)) {
      NodeP a = unary();
      need(a, ValueType::Number);
      return std::make_unique<Negate>(std::move(a));
    }
    // A plus sign leaves no node behind, so STR(+F) still sees the bare field and takes its width.
    if (accept(Tok::Plus)) {
      NodeP a = unary();
      need(a, ValueType::Number);
      return a;
    }
    return primary();
  }

  NodeP primary() {
    // A copy, because advance() overwrites m_tok.
    Token t = m_tok;
    switch (t.kind) {
      case Tok::Str:
        advance();
        if (t.text.size() > static_cast<size_t>(kMaxText)) throw Bad{};
        return std::make_unique<CharLit>(std::move(t.text));
      case Tok::Num:
        advance();
        return std::make_unique<NumLit>(t.number);
      case Tok::True:
        advance();
        return std::make_unique<BoolLit>(true);
      case Tok::False:
        advance();
        return std::make_unique<BoolLit>(false);
      case Tok::LParen: {
        advance();
        NodeP n = orExpr();
        expect(Tok::RParen);
        return n;
      }
      case Tok::Ident: {
        advance();
        // The parenthesis decides between a function and a field, so a field may be named LEN as
        // long as none follows it.
        if (m_tok.kind == Tok::LParen) return function(t.text);
        std::string name = t.text;
        if (accept(Tok::Arrow)) {  // FIELD->NAME or alias->NAME
          if (m_tok.kind != Tok::Ident) throw Bad{};
          // The name before the arrow is not looked at: CUST->NAME reads NAME from the fields
          // given to this parser.
          name = m_tok.text;
          advance();
        }
        return field(name);
      }
      default:
        throw Bad{};
    }
  }

  // Finds the field by its full name; unlike function names, field names can't be shortened. Its
  // position in the list is what the node, the used list and the compiled terms refer to. A type
  // other than C, N or F makes the expression invalid, and so does a name that is not in the list.
  NodeP field(const std::string& name) {
    for (size_t i = 0; i < m_fields.size(); ++i) {
      const Field& f = m_fields[i];
      if (f.name.size() != name.size() || upperAscii(f.name) != name) continue;
      if (f.type == 'C' || f.type == 'N' || f.type == 'F') used.push_back(static_cast<int>(i));
      if (f.type == 'C') return std::make_unique<CharField>(i, f.width);
      if (f.type == 'N' || f.type == 'F') return std::make_unique<NumField>(i);
      throw Bad{};  // memo fields hold no value of their own here
    }
    throw Bad{};
  }

  // Gives the value of a constant number clamped to lo..hi, or -1 when it is not known before a
  // record is read. Callers pass a lo of 0 or 1, so -1 can't be mistaken for a value.
  static int constInt(const NodeP& n, int lo, int hi) {
    if (!n->constant || n->type != ValueType::Number) return -1;
    return clampInt(n->num(RecordView{}), lo, hi);
  }

  // Called with m_tok on the opening parenthesis. It parses the arguments, checks their number,
  // and then per function checks their types and sets the result's type, width and constant flag.
  // Without the right type the node would be asked through the wrong method; without a width that
  // covers the longest result, keys would be cut.
  NodeP function(const std::string& name) {
    Depth guard(m_depth);
    const FnSpec* spec = findFunction(name);
    if (!spec) throw Bad{};
    expect(Tok::LParen);
    auto node = std::make_unique<FnNode>();
    node->fn = spec->fn;
    if (spec->fn == Fn::Deleted) used.push_back(-1);
    if (m_tok.kind != Tok::RParen) {
      do {
        node->args.push_back(orExpr());
      } while (accept(Tok::Comma));
    }
    expect(Tok::RParen);
    auto& a = node->args;
    int n = static_cast<int>(a.size());
    if (n < spec->minArgs || n > spec->maxArgs) throw Bad{};
    auto argIs = [&](int i, ValueType t) { need(a[static_cast<size_t>(i)], t); };
    // A call on constants is constant itself. DELETED() and RECNO() have no arguments and would
    // pass this test although they read the record, so their cases below clear the flag.
    bool allConst = true;
    for (auto& x : a) allConst = allConst && x->constant;
    Node& out = *node;
    switch (spec->fn) {
      case Fn::Upper:
      case Fn::Lower:
      case Fn::RTrim:
      case Fn::LTrim:
      case Fn::AllTrim:
        argIs(0, ValueType::Char);
        out.type = ValueType::Char;
        out.width = a[0]->width;
        break;
      case Fn::Substr: {
        argIs(0, ValueType::Char);
        argIs(1, ValueType::Number);
        if (n > 2) argIs(2, ValueType::Number);
        out.type = ValueType::Char;
        int w = a[0]->width;
        // constInt raises a negative or zero start to 1, which leaves the argument's full width.
        // That is still an upper bound for a start counted from the end. For a width of 10,
        // SUBSTR(F, 3) gets 10 - 3 + 1 = 8, and SUBSTR(F, 3, 4) gets 4.
        int start = constInt(a[1], 1, kMaxText + 1);
        if (start >= 1) w = std::max(0, w - start + 1);
        if (n > 2) {
          int len = constInt(a[2], 0, kMaxText);
          if (len >= 0) w = std::min(w, len);
        }
        out.width = w;
        break;
      }
      case Fn::Left:
      case Fn::Right: {
        argIs(0, ValueType::Char);
        argIs(1, ValueType::Number);
        out.type = ValueType::Char;
        int len = constInt(a[1], 0, kMaxText);
        // A length known beforehand can't make the text longer than its argument; an unknown one
        // leaves the argument's width.
        out.width = len >= 0 ? std::min(len, a[0]->width) : a[0]->width;
        break;
      }
      case Fn::Str:
      case Fn::StrZero: {
        argIs(0, ValueType::Number);
        for (int i = 1; i < n; ++i) argIs(i, ValueType::Number);
        out.type = ValueType::Char;
        // This works for a bare field. STR(F * 1) is an ArithNode and keeps the defaults of 10
        // places and no decimals.
        if (auto* nf = dynamic_cast<NumField*>(a[0].get())) {
          node->defLen = m_fields[nf->index].width;
          node->defDec = m_fields[nf->index].decimals;
        }
        int len = n > 1 ? constInt(a[1], 0, 255) : node->defLen;
        // FnNode::str clamps the length to 255, so that is the bound when it is not constant.
        out.width = len >= 0 ? len : 255;
        break;
      }
      case Fn::Val:
      case Fn::Len:
      case Fn::Asc:
        argIs(0, ValueType::Char);
        out.type = ValueType::Number;
        break;
      case Fn::Iif: {
        argIs(0, ValueType::Logical);
        // Both branches need the same type, because the node has one type for all records.
        if (a[1]->type != a[2]->type) throw Bad{};
        out.type = a[1]->type;
        // Either branch may be taken, so the wider one counts.
        out.width = std::max(a[1]->width, a[2]->width);
        break;
      }
      case Fn::Deleted:
        out.type = ValueType::Logical;
        allConst = false;
        break;
      case Fn::Recno:
        out.type = ValueType::Number;
        allConst = false;
        break;
      case Fn::Dtos:
        argIs(0, ValueType::Char);
        out.type = ValueType::Char;
        out.width = 8;
        break;
      case Fn::Empty:
        // No type check on the argument: FnNode::log handles text, numbers and logical values.
        out.type = ValueType::Logical;
        break;
      case Fn::At:
        argIs(0, ValueType::Char);
        argIs(1, ValueType::Char);
        out.type = ValueType::Number;
        break;
      case Fn::Space: {
        argIs(0, ValueType::Number);
        out.type = ValueType::Char;
        int len = constInt(a[0], 0, kMaxText);
        // With a length that is not constant the bound is the longest text, so such a call can't
        // be an index key, which ends at 256 bytes.
        out.width = len >= 0 ? len : kMaxText;
        break;
      }
      case Fn::Replicate: {
        argIs(0, ValueType::Char);
        argIs(1, ValueType::Number);
        out.type = ValueType::Char;
        int times = constInt(a[1], 0, kMaxText);
        // Worked out as long, because 65535 times a large width does not fit an int; the result is
        // then cut to kMaxText.
        long w = times >= 0 ? static_cast<long>(times) * a[0]->width : kMaxText;
        out.width = static_cast<int>(std::min<long>(w, kMaxText));
        break;
      }
      case Fn::PadL:
      case Fn::PadR:
      case Fn::PadC: {
        argIs(0, ValueType::Char);
        argIs(1, ValueType::Number);
        if (n > 2) argIs(2, ValueType::Char);
        out.type = ValueType::Char;
        int len = constInt(a[1], 0, kMaxText);
        out.width = len >= 0 ? len : kMaxText;
        break;
      }
      case Fn::Chr:
        argIs(0, ValueType::Number);
        out.type = ValueType::Char;
        out.width = 1;
        break;
      case Fn::Abs:
      case Fn::Int:
        argIs(0, ValueType::Number);
        out.type = ValueType::Number;
        break;
      case Fn::Round:
      case Fn::Min:
      case Fn::Max:
        argIs(0, ValueType::Number);
        argIs(1, ValueType::Number);
        out.type = ValueType::Number;
        break;
    }
    out.constant = allConst;
    return node;
  }

  Lexer m_lex;
  const std::vector<Field>& m_fields;
  Token m_tok;
  int m_depth = 0;
};

[[noreturn]] void fail(std::string_view text, Expression::Purpose purpose) {
  if (purpose == Expression::Purpose::Key) {
    throw Error("Invalid index expression [" + std::string(text) + "]");
  }
  throw Error("Invalid Query Expression [" + std::string(text) + "]");
}

}  // namespace

// The compiled form of a condition (at the end of this file).
std::shared_ptr<const expr_detail::Program> compileCondition(Node& root, const std::vector<Field>& fields);
bool runCondition(const expr_detail::Program& program, const RecordView& rec);

// Copies share one tree and one compiled program. Because evaluation writes to the nodes' buffers,
// two threads need expressions parsed separately, not copies of one.
Expression::Expression() = default;
Expression::~Expression() = default;
Expression::Expression(const Expression&) = default;
Expression& Expression::operator=(const Expression&) = default;
Expression::Expression(Expression&&) noexcept = default;
Expression& Expression::operator=(Expression&&) noexcept = default;

Expression::Expression(std::string_view text, const std::vector<Field>& fields, Purpose purpose) : m_text(text) {
  NodeP root;
  try {
    Parser p(text, fields);
    root = p.parseAll();
    // Sorted and without repeats: F + F leaves one entry, and the -1 of the deletion mark comes
    // first.
    std::sort(p.used.begin(), p.used.end());
    p.used.erase(std::unique(p.used.begin(), p.used.end()), p.used.end());
    m_used = std::move(p.used);
  } catch (const Bad&) {
    fail(text, purpose);
  }
  if (purpose == Purpose::Query) {
    // A text or a number can't serve as a condition, so NAME alone is refused as a query.
    if (root->type != ValueType::Logical) fail(text, purpose);
  } else {
    switch (root->type) {
      case ValueType::Char:
        // The length is fixed for the whole index: the declared width for text, 8 bytes for a
        // number, 1 for a logical value. A width of 0, as from SPACE(0), is refused below.
        m_keyLength = root->width;
        break;
      case ValueType::Number:
        m_keyLength = 8;
        break;
      case ValueType::Logical:
        m_keyLength = 1;
        break;
    }
    if (m_keyLength <= 0 || m_keyLength > kMaxKeyLength) fail(text, purpose);
  }
  m_root = std::shared_ptr<expr_detail::Node>(std::move(root));
  // Runs after m_root is set, since terms of the kind Tree point to nodes that m_root keeps alive.
  // Key expressions get no program and are evaluated on the tree.
  if (purpose == Purpose::Query) m_program = compileCondition(*m_root, fields);
}

ValueType Expression::type() const { return m_root ? m_root->type : ValueType::Logical; }

int Expression::keyLength() const { return m_keyLength; }

bool Expression::isTrue(const RecordView& rec) const {
  // An empty expression sets no condition, so a record passes.
  if (!m_root) return true;
  // The compiled form is preferred. It is null when compiling would have brought nothing, and then
  // the tree answers.
  if (m_program) return runCondition(*m_program, rec);
  return m_root->type == ValueType::Logical && m_root->log(rec);
}

std::string_view Expression::text(const RecordView& rec) const {
  // Another type gives an empty text rather than an error; number() gives 0 in the same way.
  if (!m_root || m_root->type != ValueType::Char) return {};
  return m_root->str(rec);
}

double Expression::number(const RecordView& rec) const {
  if (!m_root || m_root->type != ValueType::Number) return 0;
  return m_root->num(rec);
}

void Expression::appendKey(const RecordView& rec, std::string& out) const {
  if (!m_root) return;
  // What out held before stays in front. The string is lengthened first, and the key is then
  // written straight into the new part.
  const size_t at = out.size();
  out.resize(at + static_cast<size_t>(m_keyLength));
  writeKey(rec, out.data() + at);
}

void Expression::writeKey(const RecordView& rec, char* out) const {
  // Writes exactly m_keyLength bytes, so out needs that much room. m_root has to be set; appendKey
  // tests it before calling, a direct caller has to know.
  const size_t len = static_cast<size_t>(m_keyLength);
  switch (m_root->type) {
    case ValueType::Char: {
      const std::string_view s = m_root->str(rec);
      // A longer text is cut and a shorter one filled with blanks, so keys have one length: "KIM"
      // under a length of 5 gets two blanks.
      const size_t n = std::min(s.size(), len);
      std::memcpy(out, s.data(), n);
      std::memset(out + n, ' ', len - n);
      break;
    }
    case ValueType::Number:
      writeNumberKey(m_root->num(rec), out);
      break;
    case ValueType::Logical:
      *out = m_root->log(rec) ? 'T' : 'F';
      break;
  }
}

// ---- literals and conditions ------------------------------------------------

std::string quoteLiteral(std::string_view text) {
  // The lexer has no escape sign, so the kind of quote that the text does not contain is used.
  if (text.find('"') == std::string_view::npos) return "\"" + std::string(text) + "\"";
  if (text.find('\'') == std::string_view::npos) return "'" + std::string(text) + "'";
  // Both quote kinds: runs without '"' go in double quotes, each '"' in
  // single quotes, joined with +.
  std::string out = "(";
  // The bytes a"b'c give three parts: "a", then '"', then "b'c". The joined parts are constant for
  // the parser, so the result is searched and compared like a plain literal.
  size_t i = 0;
  bool first = true;
  while (i < text.size()) {
    if (!first) out += " + ";
    first = false;
    if (text[i] == '"') {
      size_t j = i;
      while (j < text.size() && text[j] == '"') ++j;
      out += "'" + std::string(text.substr(i, j - i)) + "'";
      i = j;
    } else {
      size_t j = text.find('"', i);
      if (j == std::string_view::npos) j = text.size();
      out += "\"" + std::string(text.substr(i, j - i)) + "\"";
      i = j;
    }
  }
  out += ")";
  return out;
}

namespace {

// The name goes into the expression text without quotes, so nothing but letters, digits and
// underscores may pass; a blank or a sign would be read as part of the expression.
std::string checkedField(std::string_view field) {
  if (field.empty() || field.size() > 32) throw Error("Invalid field name [" + std::string(field) + "]");
  for (char c : field) {
    if (!(isalnum(static_cast<unsigned char>(c)) || c == '_')) {
      throw Error("Invalid field name [" + std::string(field) + "]");
    }
  }
  // The lexer takes a leading digit as the start of a number.
  if (!isalpha(static_cast<unsigned char>(field[0]))) throw Error("Invalid field name [" + std::string(field) + "]");
  return std::string(field);
}

const char* opText(Condition::Op op) {
  switch (op) {
    case Condition::Op::Eq:
      return " = ";
    case Condition::Op::ExactEq:
      return " == ";
    case Condition::Op::Ne:
      return " <> ";
    case Condition::Op::Lt:
      return " < ";
    case Condition::Op::Le:
      return " <= ";
    case Condition::Op::Gt:
      return " > ";
    case Condition::Op::Ge:
      return " >= ";
  }
  return " = ";
}

std::string numberText(double v) {
  if (!std::isfinite(v)) throw Error("Invalid number in a condition");
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.10g", std::fabs(v));
  std::string s(buf);
  // The lexer reads no exponents: in 1e+12 it would see the number 1 and then a name. Such a value
  // is printed again as plain digits.
  if (s.find_first_of("eE") != std::string::npos) {
    std::snprintf(buf, sizeof buf, "%.6f", std::fabs(v));
    s = buf;
  }
  // The magnitude was printed without a sign, which is put in front here and read back by
  // Parser::unary: -5 becomes (-5).
  return v < 0 ? "(-" + s + ")" : s;
}

}  // namespace

// Compiles to a single Constant term, so no field is read.
Condition Condition::all() { return Condition(".T."); }

// Builds text, not nodes; an Expression has to parse it later, and an unknown field shows up then.
// An empty text matches no record, because containsText finds nothing for it.
Condition Condition::contains(std::string_view field, std::string_view text) {
  return Condition("(" + quoteLiteral(text) + " $ " + checkedField(field) + ")");
}

Condition Condition::compare(std::string_view field, Op op, std::string_view text) {
  return Condition("(" + checkedField(field) + opText(op) + quoteLiteral(text) + ")");
}

Condition Condition::compare(std::string_view field, Op op, double number) {
  return Condition("(" + checkedField(field) + opText(op) + numberText(number) + ")");
}

// Both ends belong to the range, and the upper one covers what begins with it: between "A" and "B"
// also takes "BZZ", because comparing that with "B" gives 0.
Condition Condition::between(std::string_view field, std::string_view from, std::string_view to) {
  return compare(field, Op::Ge, from) && compare(field, Op::Le, to);
}

Condition Condition::notDeleted() { return Condition("(.NOT. DELETED())"); }

Condition Condition::operator&&(const Condition& o) const {
  // The parentheses keep the grouping when conditions are combined: (A .OR. B) .AND. C stays as it
  // is, although .AND. binds tighter than .OR.
  return Condition("(" + m_text + " .AND. " + o.m_text + ")");
}
Condition Condition::operator||(const Condition& o) const {
  return Condition("(" + m_text + " .OR. " + o.m_text + ")");
}
Condition Condition::operator!() const { return Condition("(.NOT. " + m_text + ")"); }

// ---- conditions worked out on the record's bytes ------------------------------

// A query runs once per record over whole tables, so the common shapes of
// a condition are compiled once into terms that read the field's bytes in
// place: a field, or a fixed slice of it (SUBSTR/LEFT/RIGHT with constant
// positions), compared with a constant; a constant "$" a field; DELETED();
// a numeric field compared with a constant number; .AND., .OR., .NOT. and
// constants. Any other part stays a node of the tree and is asked as
// before, so every condition gives the same answer either way.
namespace expr_detail {

// Terms refer to each other by index, since pointers would go stale when the vector grows.
// Children are added before their parent, so the root is the last term. The program must not
// outlive the tree that its Tree terms point into.
struct Program {
  enum class Kind : uint8_t { Text, Contains, Deleted, Number, And, Or, Not, Constant, Tree };
  struct Term {
    Kind kind = Kind::Tree;
    Rel op = Rel::Eq;
    bool literalLeft = false;  // Text: the constant stands on the left
    bool value = false;        // Constant
    // The byte at data + 0 is the deletion mark, so the first field begins at 1.
    uint32_t at = 0, len = 0;  // the slice: bytes at data + at
    // Stays -1 for a part cut out of a field, which keeps such a term out of collectRange.
    int field = -1;            // Text: the slice is this whole field
    std::string literal;       // Text, Contains
    double number = 0;         // Number
    int a = -1, b = -1;        // And, Or, Not
    Node* node = nullptr;      // Tree (owned by the expression's tree)
  };
  std::vector<Term> terms;
  int root = -1;
};

}  // namespace expr_detail

namespace {

using expr_detail::Program;

// The bytes of the record a Char node always gives (a field or a fixed
// slice of one): its place in the record; false for anything else.
bool sliceOf(Node& n, const std::vector<Field>& fields, uint32_t& at, uint32_t& len) {
  if (auto* f = dynamic_cast<CharField*>(&n)) {
    if (f->index >= fields.size()) return false;
    // The field's offset counts from behind the deletion mark, hence the 1.
    at = static_cast<uint32_t>(1 + fields[f->index].offset);
    len = static_cast<uint32_t>(fields[f->index].width);
    return true;
  }
  auto* fn = dynamic_cast<FnNode*>(&n);
  if (!fn || (fn->fn != Fn::Substr && fn->fn != Fn::Left && fn->fn != Fn::Right) || fn->args.empty()) return false;
  uint32_t innerAt = 0, innerLen = 0;
  // Works from the inside out, so LEFT(SUBSTR(F, 3), 2) is a slice too. A trim is not, because its
  // length depends on the record.
  if (!sliceOf(*fn->args[0], fields, innerAt, innerLen)) return false;
  for (size_t i = 1; i < fn->args.size(); ++i)
    if (!fn->args[i]->constant) return false;
  // The positions are constants: ask the node over a record of blanks and
  // see which bytes of it came back.
  size_t recLen = 1;
  for (const Field& f : fields) recLen = std::max(recLen, static_cast<size_t>(1 + f.offset + f.width));
  std::string blank(recLen, ' ');
  // Running the node itself avoids a second copy of the rules for start and length. For SUBSTR(F,
  // 3, 4) on a field that begins at byte 1, the view starts at byte 3 and has 4 bytes, so at is 3
  // and len is 4.
  RecordView v{&fields, blank.data(), 0};
  std::string_view got = fn->str(v);
  // An empty view may point nowhere, as when SUBSTR starts past the end, so it is settled before
  // the pointers are compared.
  if (got.empty()) {
    at = innerAt;
    len = 0;
    return true;
  }
  // Accepts just a view into the blank record. A text built in a buffer has no fixed place in a
  // record.
  if (got.data() < blank.data() || got.data() + got.size() > blank.data() + blank.size()) return false;
  at = static_cast<uint32_t>(got.data() - blank.data());
  len = static_cast<uint32_t>(got.size());
  return at >= innerAt && at + len <= innerAt + innerLen;
}

int addTerm(Program& p, Program::Term t) {
  p.terms.push_back(std::move(t));
  return static_cast<int>(p.terms.size() - 1);
}

// Adds the terms for one node and its parts and returns the index of the topmost. The shapes are
// tried in turn, and what fits none ends as a Tree term, so compiling can't fail and just the odd
// parts of a condition keep the slower way.
int compileTerm(Program& p, Node& n, const std::vector<Field>& fields) {
  Program::Term t;
  // Tested first: a constant needs no record, so a comparison of two literals is answered here,
  // once.
  if (n.constant && n.type == ValueType::Logical) {
    t.kind = Program::Kind::Constant;
    t.value = n.log(RecordView{});
    return addTerm(p, std::move(t));
  }
  if (auto* x = dynamic_cast<AndNode*>(&n)) {
    t.kind = Program::Kind::And;
    // The parts are added before t itself. t is a local value, so it does not matter that these
    // calls move the vector's contents.
    t.a = compileTerm(p, *x->a, fields);
    t.b = compileTerm(p, *x->b, fields);
    return addTerm(p, std::move(t));
  }
  if (auto* x = dynamic_cast<OrNode*>(&n)) {
    t.kind = Program::Kind::Or;
    t.a = compileTerm(p, *x->a, fields);
    t.b = compileTerm(p, *x->b, fields);
    return addTerm(p, std::move(t));
  }
  if (auto* x = dynamic_cast<NotNode*>(&n)) {
    t.kind = Program::Kind::Not;
    t.a = compileTerm(p, *x->a, fields);
    return addTerm(p, std::move(t));
  }
  if (auto* x = dynamic_cast<CompareText*>(&n)) {
    const bool leftConst = x->a->constant, rightConst = x->b->constant;
    // Exactly one side has to be constant. If both were, the node would be constant and already
    // dealt with above.
    if (leftConst != rightConst && sliceOf(leftConst ? *x->b : *x->a, fields, t.at, t.len)) {
      t.kind = Program::Kind::Text;
      t.op = x->op;
      // The side is kept because compareText goes by the length of its right argument: "AB" = F
      // and F = "AB" are different questions.
      t.literalLeft = leftConst;
      // Set for a bare field alone; a slice such as LEFT(F, 3) leaves -1.
      if (auto* f = dynamic_cast<CharField*>((leftConst ? x->b : x->a).get())) t.field = static_cast<int>(f->index);
      t.literal = std::string((leftConst ? x->a : x->b)->str(RecordView{}));
      return addTerm(p, std::move(t));
    }
  }
  if (auto* x = dynamic_cast<ContainsLiteral*>(&n)) {
    if (sliceOf(*x->b, fields, t.at, t.len)) {
      t.kind = Program::Kind::Contains;
      t.literal = x->needle;
      return addTerm(p, std::move(t));
    }
  }
  if (auto* x = dynamic_cast<CompareNum*>(&n)) {
    const bool leftConst = x->a->constant, rightConst = x->b->constant;
    auto* f = dynamic_cast<NumField*>(leftConst ? x->b.get() : x->a.get());
    // Needs a bare numeric field opposite the constant. F * 2 > 10 has none and becomes a Tree
    // term.
    if (leftConst != rightConst && f && f->index < fields.size()) {
      t.kind = Program::Kind::Number;
      t.op = x->op;
      t.literalLeft = leftConst;
      t.at = static_cast<uint32_t>(1 + fields[f->index].offset);
      t.len = static_cast<uint32_t>(fields[f->index].width);
      t.number = (leftConst ? x->a : x->b)->num(RecordView{});
      return addTerm(p, std::move(t));
    }
  }
  if (auto* x = dynamic_cast<FnNode*>(&n); x && x->fn == Fn::Deleted) {
    t.kind = Program::Kind::Deleted;
    return addTerm(p, std::move(t));
  }
  t.kind = Program::Kind::Tree;
  // A plain pointer into the expression's tree, which stays the owner.
  t.node = &n;
  return addTerm(p, std::move(t));
}

bool runTerm(const Program& p, int i, const RecordView& r) {
  // Answers one term by recursion from the root. It uses the same helpers as the tree nodes, so a
  // change to a comparison rule in one of them reaches both ways of evaluating.
  const Program::Term& t = p.terms[static_cast<size_t>(i)];
  switch (t.kind) {
    case Program::Kind::Text: {
      const std::string_view field(r.data + t.at, t.len);
      const std::string_view lit(t.literal);
      // The constant goes back to the side where it was written.
      const std::string_view x = t.literalLeft ? lit : field, y = t.literalLeft ? field : lit;
      if (t.op == Rel::ExactEq) return x == y;
      return relHolds(t.op, compareText(x, y));
    }
    case Program::Kind::Contains:
      return containsText(std::string_view(r.data + t.at, t.len), t.literal);
    case Program::Kind::Deleted:
      return r.deleted();
    case Program::Kind::Number: {
      // The same reading as in NumField, where an unreadable field counts as 0.
      const double v = parseNumber(std::string_view(r.data + t.at, t.len), false);
      const double x = t.literalLeft ? t.number : v, y = t.literalLeft ? v : t.number;
      return relHolds(t.op, x < y ? -1 : (x > y ? 1 : 0));
    }
    case Program::Kind::And:
      // Stops at the first part that settles the answer, as AndNode does.
      return runTerm(p, t.a, r) && runTerm(p, t.b, r);
    case Program::Kind::Or:
      return runTerm(p, t.a, r) || runTerm(p, t.b, r);
    case Program::Kind::Not:
      return !runTerm(p, t.a, r);
    case Program::Kind::Constant:
      return t.value;
    case Program::Kind::Tree:
      return t.node->log(r);
  }
  return false;
}

}  // namespace

std::shared_ptr<const expr_detail::Program> compileCondition(Node& root, const std::vector<Field>& fields) {
  if (root.type != ValueType::Logical) return nullptr;
  auto p = std::make_shared<Program>();
  p->root = compileTerm(*p, root, fields);
  // Nothing gained when the whole condition stays one node of the tree.
  if (p->terms.size() == 1 && p->terms[0].kind == Program::Kind::Tree) return nullptr;
  return p;
}

bool runCondition(const expr_detail::Program& program, const RecordView& rec) {
  return runTerm(program, program.root, rec);
}

// ---- the key range a condition implies ---------------------------------------------

namespace {

// The field a key begins with (the key is the field, or the field + ...).
const CharField* leadingField(const Node& n) {
  if (auto* f = dynamic_cast<const CharField*>(&n)) return f;
  // In a joined key the first part stands at the front at its full width, and so on down the left
  // side. ConcatTrim does not qualify: it pulls the next text forward over the field's trailing
  // blanks.
  if (auto* c = dynamic_cast<const Concat*>(&n)) return leadingField(*c->a);
  return nullptr;
}

// Which of two bounds (each over its own length) lets fewer keys through.
bool tighter(const std::string& a, const std::string& b, bool low) {
  // The common length decides first: for a lower bound the higher one is tighter, for an upper
  // bound the lower one. If one merely continues the other, the longer is tighter: keys that begin
  // with "AB" are fewer than those that begin with "A".
  const int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
  if (c != 0) return low ? c > 0 : c < 0;
  return a.size() > b.size();
}

// A key's leading field F of width w against a constant A (cut to w): with
// the dBASE rule (only up to the right side's length), F >= A, F > A and
// F = A need F's first bytes >= A; F <= A, F < A and F = A need them <= A;
// F == A needs F to be A. Each is a key range over A's length.
void collectRange(const Program& p, int i, int field, Expression::KeyRange& out) {
  const Program::Term& t = p.terms[static_cast<size_t>(i)];
  // Both sides of .AND. must hold, so either may narrow the range. An .OR. or a .NOT. is passed
  // over, which leaves the range wider but loses no key. Records found in the range still have to
  // be tested with isTrue.
  if (t.kind == Program::Kind::And) {
    collectRange(p, t.a, field, out);
    collectRange(p, t.b, field, out);
    return;
  }
  // With the constant on the left, the comparison goes by the field's length instead, so the rule
  // above does not hold. Terms on other fields say nothing about how the key begins.
  if (t.kind != Program::Kind::Text || t.literalLeft || t.field != field) return;
  // A key holds no more of the field than its width, so a longer constant is cut to that.
  const std::string bound = t.literal.substr(0, t.len);
  const bool low = t.op == Rel::Eq || t.op == Rel::ExactEq || t.op == Rel::Ge || t.op == Rel::Gt;
  const bool high = t.op == Rel::Eq || t.op == Rel::ExactEq || t.op == Rel::Le || t.op == Rel::Lt;
  // Of several bounds the tightest stays: F >= "A" .AND. F >= "AB" ends with "AB". Equality sets
  // both ends, so F = "KIM" takes the keys that begin with KIM.
  if (low && (!out.hasLow || tighter(bound, out.low, true))) {
    out.hasLow = true;
    out.low = bound;
  }
  if (high && (!out.hasHigh || tighter(bound, out.high, false))) {
    out.hasHigh = true;
    out.high = bound;
  }
}

}  // namespace

bool Expression::keyRange(const Expression& key, KeyRange& out) const {
  out = KeyRange{};
  // Without a compiled condition or a text key there is nothing to work from. False means that no
  // bound was found, and out is then empty.
  if (!m_program || !key.m_root || key.m_root->type != ValueType::Char) return false;
  const CharField* f = leadingField(*key.m_root);
  if (!f) return false;
  // Fields are matched by their index, so the condition and the key have to be parsed against the
  // same field list.
  collectRange(*m_program, m_program->root, static_cast<int>(f->index), out);
  return out.hasLow || out.hasHigh;
}

}  // namespace xbase
