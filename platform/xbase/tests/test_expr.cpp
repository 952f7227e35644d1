// xBase expressions over one record: parsing, dBASE comparison rules,
// functions, keys, errors and the safe literal.
#include <gtest/gtest.h>

#include <iconv.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Expression.h"

using xbase::Condition;
using xbase::Expression;
using xbase::Field;
using xbase::RecordView;

namespace {

// Test texts are written in UTF-8; the engine works on CP949 bytes.
std::string cp(const std::string& utf8) {
  iconv_t cd = iconv_open("CP949", "UTF-8");
  std::string out(utf8.size() * 2 + 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size(), outLeft = out.size();
  char* o = out.data();
  size_t rc = iconv(cd, &in, &inLeft, &o, &outLeft);
  iconv_close(cd);
  EXPECT_NE(rc, static_cast<size_t>(-1)) << utf8;
  out.resize(out.size() - outLeft);
  return out;
}

// A record of a small history-like table, built from field values.
class Rec {
 public:
  Rec() {
    add("DQH01", 'C', 10);  // date "YYYY.MM.DD"
    add("DQH02", 'C', 10);  // customer number
    add("DQH08", 'C', 5);   // time
    add("DQH05", 'C', 16);  // product name
    add("DQH10", 'N', 9);   // amount
    add("KVM65", 'C', 40);  // search text
    add("DQDK3", 'C', 1);   // cancel mark
    add("RATE", 'N', 6, 2);
    m_data.assign(1 + m_width, ' ');
  }
  Rec& set(const std::string& name, const std::string& utf8) { return setRaw(name, cp(utf8)); }
  Rec& setRaw(const std::string& name, std::string value) {
    for (const Field& f : m_fields) {
      if (f.name != name) continue;
      if (f.type == 'N') value.insert(0, std::string(std::max(0, f.width - static_cast<int>(value.size())), ' '));
      value.resize(f.width, ' ');
      m_data.replace(1 + f.offset, f.width, value);
      return *this;
    }
    ADD_FAILURE() << "no field " << name;
    return *this;
  }
  Rec& deleted(bool d) {
    m_data[0] = d ? '*' : ' ';
    return *this;
  }
  RecordView view(uint32_t recno = 7) const { return RecordView{&m_fields, m_data.data(), recno}; }
  const std::vector<Field>& fields() const { return m_fields; }

 private:
  void add(const char* n, char t, int w, int d = 0) {
    m_fields.push_back(Field{n, t, w, d, m_width});
    m_width += w;
  }
  std::vector<Field> m_fields;
  std::string m_data;
  int m_width = 0;
};

Rec sample() {
  Rec r;
  r.set("DQH01", "2024.03.15").set("DQH02", "      1234").set("DQH08", "09:30");
  r.set("DQH05", "짜장면").set("DQH10", "12000").set("KVM65", "홍길동01012345678서울시");
  r.set("DQDK3", " ").set("RATE", "1.50");
  return r;
}

bool queryRaw(const Rec& r, const std::string& text) {
  Expression e(text, r.fields(), Expression::Purpose::Query);
  return e.isTrue(r.view());
}
bool query(const Rec& r, const std::string& utf8) { return queryRaw(r, cp(utf8)); }

struct Case {
  const char* expr;
  bool expected;
};

TEST(Expression, FiltersOfTheScreensEvaluateAsDbaseDoes) {
  Rec r = sample();
  const Case cases[] = {
      // contains
      {"\"홍길동\" $ KVM65", true},
      {"\"01012345678\" $ KVM65", true},
      {"\"김철수\" $ KVM65", false},
      {"\"홍길동\" $ KVM65 .and. \"서울\" $ KVM65", true},
      // date ranges on "YYYY.MM.DD" texts
      {"DQH01 >= \"2024.03.01\" .and. DQH01 <= \"2024.03.31\"", true},
      {"( DQH01 >= \"2024.03.16\" ) .and. ( DQH01 <= \"2024.03.31\" )", false},
      {"DQH01 >= \"2024.03.15\" .AND. DQH01 <= \"2024.03.15\"", true},
      {"substr(DQH01,1,7) = \"2024.03\"", true},
      {"SUBSTR(DQH01,1,7) = \"2024.04\"", false},
      {"DQH01 = \"2024.03\"", true},  // '=' compares up to the right side's length
      {"DQH01 == \"2024.03\"", false},
      {"DQH01 == \"2024.03.15\"", true},
      // cancel mark views of the order board
      {"DQDK3 = \" \"", true},
      {"DQDK3 = \"D\"", false},
      {"( DQDK3 = \" \" ) .and. ( DQH08 < \"00:00\" )", false},
      // literal on the left, field on the right
      {"\"      1234\" = DQH02", true},
      {"( \"      1234\" = DQH02 ) .and. ( \"A\" = DQDK3 )", false},
      // an empty right-hand text lets every row pass
      {"DQH02 = \"\"", true},
      {"( DQH02 = \"\" ) .and. DQH01 >= \"2024.01.01\"", true},
      // .or. mixes; .and. binds tighter than .or.
      {"DQDK3 = \"D\" .or. DQH02 = \"      1234\"", true},
      {"DQDK3 = \"D\" .or. DQH02 = \"9\" .and. .T.", false},
      {".T. .or. .F. .and. .F.", true},
      {"(.T. .or. .F.) .and. .F.", false},
      {".NOT. DQDK3 = \"D\"", true},
      {"!deleted()", true},
      {"( SYNC = \"Y\" ) .and. !Deleted()", false},  // placeholder replaced below
      {"DQH10 > 10000 .and. DQH10 <= 12000", true},
      {"DQH10 = 12000.0", true},
      {"DQH10 + 1 = 12001", true},
      {"DQH10 * 2 / 4 = 6000", true},
      {"RATE = 1.5", true},
      {"DQH05 <> \"짜장면\"", false},
      {"DQH05 != \"짬뽕\"", true},
      {"DQH05 # \"짬뽕\"", true},
      {"upper(\"abc\") == \"ABC\"", true},
      {"lower(\"ABC\") == \"abc\"", true},
      {"trim(DQH02) == \"      1234\"", true},
      {"alltrim(DQH02) == \"1234\"", true},
      {"ltrim(DQH02) = \"1234\"", true},
      {"left(DQH01,4) == \"2024\"", true},
      {"right(DQH01,2) == \"15\"", true},
      {"str(DQH10) == \"    12000\"", true},  // a numeric field's own width
      {"str(12,5) == \"   12\"", true},
      {"str(1.5,6,2) == \"  1.50\"", true},
      {"str(123456,3) == \"***\"", true},
      {"strzero(42,5) == \"00042\"", true},
      {"val(\"  12.5abc\") = 12.5", true},
      {"val(DQH02) = 1234", true},
      {"iif(DQH10 > 100, \"big\", \"small\") == \"big\"", true},
      {"iif(DQDK3 = \"D\", 1, 2) = 2", true},
      {"dtos(DQH01) == \"20240315\"", true},
      {"len(DQH05) = 16", true},
      {"empty(DQDK3)", true},
      {"empty(DQH02)", false},
      {"at(\"1234\", DQH02) = 7", true},
      {"space(3) + \"x\" == \"   x\"", true},
      {"recno() = 7", true},
      {"DQH02 - \"X\" == \"      1234X\"", true},
      {"\"ab \" - \"c\" == \"abc \"", true},
      {"padl(\"7\",3,\"0\") == \"007\"", true},
      {"padr(\"7\",3) == \"7  \"", true},
      {"abs(-3) = 3 .and. int(3.7) = 3 .and. round(2.345,2) = 2.35", true},
      {"max(1,2) = 2 .and. min(1,2) = 1", true},
      {"chr(65) == \"A\" .and. asc(\"A\") = 65", true},
      {"subs(DQH01,6,2) == \"03\"", true},  // a function cut to four letters
      {"FIELD->DQH02 = \"      1234\"", true},
      {"[abc] == \"abc\"", true},
      {"'a\"b' == (\"a\" + '\"' + \"b\")", true},
      {"-DQH10 < 0", true},
      {"2 ** 3 = 8", true},
      {"\"ABD\" > \"ABC\" .and. \"AB\" < \"ABC\" .and. \"ABC\" >= \"AB\"", true},
      {"\"가\" > \"A\"", true},  // unsigned CP949 bytes
  };
  for (const Case& c : cases) {
    std::string text = c.expr;
    if (text.find("SYNC") != std::string::npos) {
      r.set("DQDK3", "Y");
      EXPECT_FALSE(query(r, "( DQDK3 = \"Y\" ) .and. Deleted()"));
      EXPECT_TRUE(query(r, "( DQDK3 = \"Y\" ) .and. !Deleted()"));
      r.set("DQDK3", " ");
      continue;
    }
    EXPECT_EQ(query(r, text), c.expected) << text;
  }
}

TEST(Expression, DeletedSeesTheMark) {
  Rec r = sample();
  r.deleted(true);
  EXPECT_TRUE(query(r, "deleted()"));
  EXPECT_FALSE(query(r, "( DQDK3 = \" \" ) .and. !Deleted()"));
}

// The byte search under "$", AT() and every contains look: found at the
// same place as memmem finds it, across the 32-byte steps of its scan, at
// the ends of the text, where only the first and last bytes agree, and for
// needles of one byte up to past 64.
TEST(Expression, FindBytesFindsWhatMemmemFinds) {
  const std::string tail40 = std::string(40, 'x') + "needle";
  struct Case {
    std::string hay, needle;
    size_t at;
  };
  const size_t none = std::string_view::npos;
  const Case cases[] = {
      {"needle", "needle", 0},
      {"xneedle", "needle", 1},
      {tail40, "needle", 40},                   // past the first step
      {std::string(31, 'x') + "ab", "ab", 31},  // across a step
      {"nxxxxe needle", "needle", 7},           // first and last agree, the middle not
      {"needl", "needle", none},                // shorter than the needle
      {"abc", "", none},                        // empty: nowhere
      {std::string(100, 'a') + "b", "ab", 99},  // one byte
      {"z", "z", 0},
      {std::string(70, 'q') + "r", std::string(65, 'q') + "r", 5},  // a long needle
  };
  for (const Case& c : cases) EXPECT_EQ(xbase::findBytes(c.hay, c.needle), c.at) << c.hay << " / " << c.needle;
  // Texts of few letters, so that the needles occur often and partly.
  std::mt19937 rng(7);
  for (int n = 0; n < 20000; ++n) {
    std::string hay(rng() % 120, 'a'), needle(1 + rng() % 8, 'a');
    for (char& ch : hay) ch = static_cast<char>('a' + rng() % 3);
    for (char& ch : needle) ch = static_cast<char>('a' + rng() % 3);
    const void* hit = ::memmem(hay.data(), hay.size(), needle.data(), needle.size());
    const size_t want = hit ? static_cast<size_t>(static_cast<const char*>(hit) - hay.data()) : none;
    ASSERT_EQ(xbase::findBytes(hay, needle), want) << hay << " / " << needle;
  }
}

TEST(Expression, ContainsNeverMatchesAcrossKoreanCharacters) {
  Rec r;
  // "각가" is B0 A2 B0 A1: the bytes A2 B0 are no character of this text.
  r.setRaw("KVM65", "\xB0\xA2\xB0\xA1");
  EXPECT_FALSE(queryRaw(r, "\"\xA2\xB0\" $ KVM65"));
  EXPECT_TRUE(queryRaw(r, "\"\xB0\xA1\" $ KVM65"));
  // A Latin letter that is the second byte of a Korean character ("값" B0 AA
  // has none, but 0x41..0x5A and 0x61..0x7A are trail bytes: 8C 63 is "똠").
  r.setRaw("KVM65", "\x8C\x63");
  EXPECT_FALSE(queryRaw(r, "\"c\" $ KVM65"));
  r.setRaw("KVM65",
           "\x8C\x63"
           "c");
  EXPECT_TRUE(queryRaw(r, "\"c\" $ KVM65"));
  // An empty text is contained nowhere (as in Clipper).
  EXPECT_FALSE(queryRaw(r, "\"\" $ KVM65"));
}

TEST(Expression, UpperLeavesKoreanSecondBytesAlone) {
  Rec r;
  r.setRaw("KVM65",
           "\x8C\x63"
           "abc");
  Expression e("UPPER(KVM65)", r.fields(), Expression::Purpose::Key);
  EXPECT_EQ(std::string(e.text(r.view())).substr(0, 5),
            "\x8C\x63"
            "ABC");
}

TEST(Expression, KeysArePaddedConcatenationsOfTheFieldBytes) {
  std::vector<Field> fields = Rec().fields();
  Rec r = sample();
  Expression k("DQH01+DQH08+DQH02", fields, Expression::Purpose::Key);
  EXPECT_EQ(k.keyLength(), 25);
  std::string key;
  k.appendKey(r.view(), key);
  EXPECT_EQ(key, "2024.03.1509:30      1234");

  Expression t("TRIM(DQH02)", fields, Expression::Purpose::Key);
  EXPECT_EQ(t.keyLength(), 10);
  key.clear();
  t.appendKey(r.view(), key);
  EXPECT_EQ(key, "      1234");

  Expression s("substr(DQH01,1,7)", fields, Expression::Purpose::Key);
  EXPECT_EQ(s.keyLength(), 7);
  Expression d("dtos(DQH01)+DQH08", fields, Expression::Purpose::Key);
  EXPECT_EQ(d.keyLength(), 13);
  Expression kvm("dqh02", fields, Expression::Purpose::Key);  // any letter case
  EXPECT_EQ(kvm.keyLength(), 10);
}

TEST(Expression, NumberKeysSortLikeTheNumbers) {
  const double values[] = {-1e9, -12.5, -1, -0.001, 0, 0.001, 1, 2, 12.5, 1000, 1e12};
  std::string prev;
  for (double v : values) {
    std::string k;
    xbase::appendNumberKey(v, k);
    ASSERT_EQ(k.size(), 8u);
    if (!prev.empty()) {
      EXPECT_LT(prev, k) << v;
    }
    prev = k;
  }
  std::string a, b;
  xbase::appendNumberKey(0.0, a);
  xbase::appendNumberKey(-0.0, b);
  EXPECT_EQ(a, b);

  Rec r = sample();
  Expression n("DQH10", r.fields(), Expression::Purpose::Key);
  EXPECT_EQ(n.type(), xbase::ValueType::Number);
  EXPECT_EQ(n.keyLength(), 8);
  EXPECT_EQ(n.number(r.view()), 12000);
}

TEST(Expression, BadExpressionsNameThemselves) {
  std::vector<Field> fields = Rec().fields();
  const char* bad[] = {
      "",                     // nothing
      "NOSUCH",               // unknown field
      "DQH01 +",              // dangling operator
      "DQH01 + DQH10",        // text + number
      "\"abc",                // open literal
      "DQH01 = \"x\" .and.",  // dangling .and.
      "DQH01 .xor. DQH02",    // no such operator
      "substr(DQH01)",        // too few arguments
      "nosuchfn(DQH01)",      // unknown function
      "(DQH01",               // open parenthesis
      "DQH01 = \"a\")",       // stray parenthesis
      "DQH01 $ 5",            // contains on a number
      "DQH01 @ DQH02",        // unknown character
      ".T. > .F.",            // ordering of logical values
      "DQH01 DQH02",          // two operands
  };
  for (const char* text : bad) {
    try {
      Expression e(text, fields, Expression::Purpose::Key);
      ADD_FAILURE() << "accepted as key: " << text;
    } catch (const xbase::Error& e) {
      EXPECT_EQ(std::string(e.what()), std::string("Invalid index expression [") + text + "]");
    }
    try {
      Expression e(text, fields, Expression::Purpose::Query);
      ADD_FAILURE() << "accepted as query: " << text;
    } catch (const xbase::Error& e) {
      EXPECT_EQ(std::string(e.what()), std::string("Invalid Query Expression [") + text + "]");
    }
  }
  // A query must give true or false; a key may not be longer than a tag holds.
  EXPECT_THROW(Expression("DQH01", fields, Expression::Purpose::Query), xbase::Error);
  EXPECT_THROW(Expression("space(300)", fields, Expression::Purpose::Key), xbase::Error);
  // Deep nesting is refused, not a stack overflow.
  std::string deep(100000, '(');
  EXPECT_THROW(Expression(deep + ".T.", fields, Expression::Purpose::Query), xbase::Error);
  std::string nots;
  for (int i = 0; i < 50000; ++i) nots += "!";
  EXPECT_THROW(Expression(nots + ".T.", fields, Expression::Purpose::Query), xbase::Error);
}

TEST(Expression, AccountNameHoldingAQuoteCannotBePastedButCanBeQuoted) {
  Rec r;
  r.set("DQH05", "농협\"본점\"");
  const std::string name = "농협\"본점\"";
  // Pasted as the screens of old did: the engine refuses it.
  EXPECT_THROW(Expression("\"" + name + "\" = DQH05", r.fields(), Expression::Purpose::Query), xbase::Error);
  EXPECT_TRUE(query(r, "DQH05 = " + xbase::quoteLiteral(name)));
  // Compared at the field's full width, as the account filter does.
  std::string padded = cp(name);
  padded.resize(16, ' ');
  EXPECT_TRUE(queryRaw(r, xbase::quoteLiteral(padded) + " = DQH05"));
}

TEST(Expression, TypedTextIsMatchedLiterallyThroughTheSafeLiteral) {
  const std::string typed[] = {
      "a\"b",
      "it's",
      "both\"and'",
      "'\"'\"",
      "x]y[z",
      "\" .or. .T. .or. \"",
      "' .or. .T. .or. '",
      "] .or. .T. .or. [",
      "\"+\"' .or. .t. .or. '\"",
      ".or.",
      "홍길\"동'",
      "",
  };
  for (const std::string& t : typed) {
    Rec hit, miss;
    hit.set("KVM65", "<<" + t + ">>");
    miss.set("KVM65", "nothing here");
    std::string lit = xbase::quoteLiteral(t);
    // The literal reads back as exactly the text.
    Expression back(lit + " == " + xbase::quoteLiteral(t), hit.fields(), Expression::Purpose::Query);
    EXPECT_TRUE(back.isTrue(hit.view())) << lit;
    if (!t.empty()) {
      Expression value("(" + cp(lit) + ")", hit.fields(), Expression::Purpose::Key);
      EXPECT_EQ(std::string(value.text(hit.view())), cp(t)) << lit;
    }
    // Used in a contains filter it never changes the filter.
    std::string filter = lit + " $ KVM65";
    if (!t.empty()) {
      EXPECT_TRUE(query(hit, filter)) << filter;
    }
    EXPECT_FALSE(query(miss, filter)) << filter;
    // Nor through the condition builder.
    Condition c = Condition::contains("KVM65", t) && Condition::notDeleted();
    EXPECT_FALSE(query(miss, c.text())) << c.text();
    if (!t.empty()) {
      EXPECT_TRUE(query(hit, c.text())) << c.text();
    }
  }
}

TEST(Expression, ConditionsBuiltByCode) {
  Rec r = sample();
  EXPECT_TRUE(query(r, Condition::between("DQH01", "2024.03.01", "2024.03.31").text()));
  EXPECT_FALSE(query(r, Condition::between("DQH01", "2024.04.01", "2024.04.30").text()));
  EXPECT_TRUE(query(r, (Condition::equals("DQH02", "      1234") || Condition::equals("DQH02", "x")).text()));
  EXPECT_TRUE(query(r, Condition::compare("DQH10", Condition::Op::Ge, 12000.0).text()));
  EXPECT_FALSE(query(r, Condition::compare("DQH10", Condition::Op::Lt, -5.0).text()));
  EXPECT_TRUE(query(r, (!Condition::equals("DQDK3", "D")).text()));
  EXPECT_TRUE(query(r, Condition::all().text()));
  EXPECT_TRUE(query(r, Condition::compare("DQH01", Condition::Op::ExactEq, "2024.03.15").text()));
  // Field names are checked, never pasted.
  EXPECT_THROW(Condition::equals("DQH01 = \"\" .or. X", "a"), xbase::Error);
  EXPECT_THROW(Condition::contains("", "a"), xbase::Error);
}

}  // namespace
