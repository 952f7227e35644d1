// Query conditions of the common shapes are compiled to terms that read the
// record's bytes in place. Every condition must give exactly the answer of
// the expression tree: each one below is checked over a set of records
// against the same condition wrapped in IIF(), which the compiler leaves to
// the tree whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Expression.h"

using xbase::Expression;
using xbase::Field;
using xbase::RecordView;

namespace {

// Fields are laid end to end behind the one-byte deletion mark, which is why length starts at 1.
// Offsets leave that mark out: the first field has offset 0 but begins at byte 1 of the record.
struct Layout {
  std::vector<Field> fields;
  int length = 1;
  void add(const char* name, char type, int width, int decimals = 0) {
    fields.push_back({name, type, width, decimals, length - 1});
    length += width;
  }
};

// Built once and kept for the whole run, since each RecordView holds a pointer to this field list.
// The widths 10, 4, 10 and 8 give offsets 0, 10, 14 and 24 and a record of 33 bytes.
const Layout& layout() {
  static const Layout l = [] {
    Layout x;
    x.add("NAME", 'C', 10);
    x.add("CODE", 'C', 4);
    x.add("DAY", 'C', 10);
    x.add("QTY", 'N', 8, 2);
    return x;
  }();
  return l;
}

// Starts from an all-blank record and lays the values over it, so a short value stays padded on
// the right: "P1" becomes "P1" and two blanks in CODE. Numbers are not aligned here; the caller
// passes QTY with its leading blanks.
std::string record(bool deleted, const std::string& name, const std::string& code, const std::string& day,
                   const std::string& qty) {
  std::string r(static_cast<size_t>(layout().length), ' ');
  r[0] = deleted ? '*' : ' ';
  auto put = [&](size_t field, const std::string& v) {
    const Field& f = layout().fields[field];
    // The count replaced and the text put in are both cut to the field's width, so the record
    // keeps its length and no value spills into the next field. The added 1 steps over the
    // deletion mark: QTY, at offset 24, fills bytes 25 to 32.
    r.replace(static_cast<size_t>(1 + f.offset), std::min<size_t>(v.size(), static_cast<size_t>(f.width)),
              v.substr(0, static_cast<size_t>(f.width)));
  };
  // The numbers are positions in layout(), so they must follow the order of its add calls.
  put(0, name);
  put(1, code);
  put(2, day);
  put(3, qty);
  return r;
}

}  // namespace

TEST(CompiledCondition, GivesTheTreesAnswerForEveryShapeAndRecord) {
  const std::string kim = "\xB1\xE8";  // a two-byte character
  // The set includes a record left wholly blank, a QTY that is no number, amounts on both sides of
  // zero and of 10, and names where the two-byte character comes first or last.
  const std::vector<std::string> records = {
      record(false, "Kim", "P1", "2023.01.01", "   10.00"),
      record(true, "Kim", "P1", "2024.12.31", "   -3.50"),
      record(false, "Kimchi", "P02", "2024.03.15", "    0.00"),
      record(false, "", "", "", ""),
      record(false, kim + "abc", "X", "2022.12.31", "  **** "),
      record(false, "Lee" + kim, "P1  ", "2024.03.01", "  999.99"),
      record(true, "abcdefghij", "Q9", "2025.01.01", "   10.01"),
  };
  // A new shape needs only its text here, as the expected answer comes from the tree for each
  // record.
  const char* conditions[] = {
      "NAME = 'Kim'",
      "NAME == 'Kim       '",
      "NAME == 'Kim'",
      "'Kim' = NAME",
      "'Kim' == NAME",
      "NAME <> 'Kim'",
      "NAME # 'Kim'",
      "NAME != 'Kim'",
      "NAME < 'L'",
      "NAME <= 'Kim'",
      "NAME > 'Kim123456789'",  // longer than the field
      "NAME >= ''",
      "NAME = ''",
      "'' = NAME",
      "'K' < NAME",
      "DAY >= '2023.01.01' .and. DAY <= '2024.12.31'",
      "(DAY >= '2023.01.01') .AND. (DAY <= '2024.12.31') .and. CODE = 'P1'",
      "SUBSTR(DAY,1,7) = '2024.03'",
      "SUBSTR(DAY,6,2) >= '03'",
      "SUBSTR(DAY,6) = '03.15'",
      "SUBSTR(DAY,20,2) = ''",
      "SUBSTR(DAY,-5,2) = '03'",
      "SUBSTR(SUBSTR(DAY,1,7),6,2) == '12'",
      "LEFT(CODE,1) = 'P'",
      "LEFT(CODE,0) == ''",
      "RIGHT(NAME,3) = '   '",
      "'Kim' $ NAME",
      "'' $ NAME",
      "'\xB1\xE8' $ NAME",
      "'\xE8' $ NAME",  // half a character never matches
      "'P' $ CODE .or. 'X' $ CODE",
      "NAME $ 'Kimchi and more'",  // a field as needle: left to the tree
      "QTY > 10",
      "QTY >= 10",
      "10 > QTY",
      "QTY = 0",
      "QTY <> 0 .and. QTY < 100",
      "-3.5 = QTY",
      "DELETED()",
      ".NOT. DELETED()",
      "!DELETED() .and. NAME = 'Kim'",
      "DELETED() .or. CODE = 'X'",
      "NAME < 'L' .and. .not. (QTY >= 5)",
      "UPPER(NAME) = 'KIM'",
      "TRIM(NAME) == 'Kim' .and. DAY > '2023'",
      ".T.",
      ".F. .or. CODE = 'P1'",
      "'A' = 'A' .and. CODE = 'P02'",
      "RECNO() > 3 .or. NAME = 'Lee'",
      "IIF(QTY > 5, NAME = 'Kim', CODE = 'X')",
  };
  for (const char* text : conditions) {
    const Expression compiled(text, layout().fields, Expression::Purpose::Query);
    const Expression tree(std::string("IIF(") + text + ", .T., .F.)", layout().fields, Expression::Purpose::Query);
    for (size_t i = 0; i < records.size(); ++i) {
      // Record numbers count from 1, so RECNO() > 3 holds from the fourth record on.
      const RecordView v{&layout().fields, records[i].data(), static_cast<uint32_t>(i + 1)};
      EXPECT_EQ(compiled.isTrue(v), tree.isTrue(v)) << text << " on record " << i + 1;
    }
  }
}

// Comparing two evaluations cannot show a mistake that both share, so here the answers are written
// out by hand.
TEST(CompiledCondition, KnownAnswersOfTheCommonShapes) {
  const std::string r = record(false, "Kim", "P1", "2024.03.15", "   12.50");
  const RecordView v{&layout().fields, r.data(), 1};
  struct Case {
    const char* text;
    bool want;
  };
  const Case cases[] = {
      {"DAY >= '2023.01.01' .and. DAY <= '2024.12.31'", true},
      {"DAY >= '2024.03.16'", false},
      {"SUBSTR(DAY,1,7) = '2024.03'", true},
      {"'im' $ NAME", true},
      {"'mK' $ NAME", false},
      {"NAME = 'Ki'", true},    // only up to the right side's length
      {"NAME == 'Ki'", false},  // exact
      {"QTY > 12.4 .and. QTY < 12.6", true},
      {"DELETED()", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Expression(c.text, layout().fields, Expression::Purpose::Query).isTrue(v), c.want) << c.text;
}
