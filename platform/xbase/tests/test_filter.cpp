// Queries on a table: the screens' filter expressions over a small fixture,
// in the current order, with the filter's record count and hidden deleted
// records; typed text reaches a filter only as a safe literal.
#include <gtest/gtest.h>

#include <iconv.h>

#include <string>
#include <vector>

#include "Filter.h"
#include "Index.h"
#include "Table.h"
#include "testsupport/TestHome.h"

using namespace xbase;

namespace {

std::string filterCp(const std::string& utf8) {
  iconv_t cd = iconv_open("CP949", "UTF-8");
  std::string out(utf8.size() * 2 + 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size(), outLeft = out.size();
  char* o = out.data();
  iconv(cd, &in, &inLeft, &o, &outLeft);
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}

struct Row {
  const char* date;
  const char* cust;
  const char* search;  // UTF-8
  const char* state;   // UTF-8
  const char* mark;
  bool deleted;
};

// Sales-like rows: date, customer, search text, a state word and a mark.
const Row kRows[] = {
    {"2024.02.28", "         1", "홍길동01012345678서울시", "연동예정", "0001", false},  // 1
    {"2024.03.01", "         2", "김철수0212345678부산시", "수정예정", "1234", false},   // 2
    {"2024.03.15", "         1", "홍길동01012345678서울시", "수정예정", "0001", false},  // 3
    {"2024.03.31", "         3", "이영희01099998888대구시", "연동완료", "1234", false},  // 4
    {"2024.04.01", "         2", "김철수0212345678부산시", "연동예정", "1234", false},   // 5
    {"2024.03.10", "         4", "박\"따옴표'씨", "연동예정", "0001", true},             // 6 deleted
    {"2024.03.20", "         5", "it's ] .or. [x]", "수정예정", "1234", false},          // 7
};

class FilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path = odtest::home() + "/DQH.DBF";
    Table::create(path, {{"DQH01", 'C', 10},
                         {"DQH02", 'C', 10},
                         {"KVM65", 'C', 60},
                         {"KVTAX29", 'C', 10},
                         {"KVTAX99", 'C', 4},
                         {"DQH10", 'N', 9}});
    Table w;
    w.open(path, OpenOptions{true, {}, false});
    for (const Row& r : kRows) {
      w.appendBlank();
      w.replace("DQH01", r.date);
      w.replace("DQH02", r.cust);
      w.replace("KVM65", filterCp(r.search));
      w.replace("KVTAX29", filterCp(r.state));
      w.replace("KVTAX99", r.mark);
      w.replace("DQH10", static_cast<double>(w.recNo() * 100));
      if (r.deleted) w.deleteRecord();
      w.commit();
    }
    w.close();
    openIndexed(t, idx, path, {{"DQH01", "DQH01+DQH02"}, {"DQH02", "DQH02+DQH01"}});
  }

  std::vector<uint32_t> rows(const std::string& utf8Filter) {
    setQuery(t, filterCp(utf8Filter));
    std::vector<uint32_t> out;
    for (t.goTop(); !t.eof(); t.skip()) out.push_back(t.recNo());
    EXPECT_EQ(visibleCount(t), out.size()) << utf8Filter;
    return out;
  }

  std::string path;
  Table t;
  Index idx{t};
};

using V = std::vector<uint32_t>;

TEST_F(FilterTest, TheScreensFiltersInTheCurrentOrder) {
  idx.setOrder(0);  // record order
  EXPECT_EQ(rows("\"홍길동\" $ KVM65"), (V{1, 3}));
  EXPECT_EQ(rows("\"0212345678\" $ KVM65"), (V{2, 5}));
  EXPECT_EQ(rows("\"없는사람\" $ KVM65"), (V{}));
  // Date ranges on "YYYY.MM.DD" text, as the report dialogs build them.
  EXPECT_EQ(rows("DQH01 >= \"2024.03.01\" .and. DQH01 <= \"2024.03.31\""), (V{2, 3, 4, 7}));
  EXPECT_EQ(rows("( DQH01 >= \"2024.03.01\" ) .and. ( DQH01 <= \"2024.03.31\" ) .and. ( DQH02 = \"         1\" )"),
            (V{3}));
  EXPECT_EQ(rows("substr(DQH01,1,7) = \"2024.03\""), (V{2, 3, 4, 7}));
  EXPECT_EQ(rows("DQH01 = \"2024.03.15\""), (V{3}));
  // A comparison with an empty text lets every row pass.
  EXPECT_EQ(rows("( DQH01 >= \"2024.03.01\" ) .and. ( DQH02 = \"\" )"), (V{2, 3, 4, 5, 7}));
  // .and. binds tighter than .or.: every "연동예정" row, but only the marked
  // "수정예정" rows.
  EXPECT_EQ(rows("( KVTAX29 = \"연동예정\" ) .or. ( KVTAX29 = \"수정예정\" ) .and. ( KVTAX99 = \"1234\" )"),
            (V{1, 2, 5, 7}));
  EXPECT_EQ(rows("KVTAX29 <> \"연동완료\" .and. !deleted()"), (V{1, 2, 3, 5, 7}));
  EXPECT_EQ(rows(".T."), (V{1, 2, 3, 4, 5, 7}));
  EXPECT_EQ(rows("DQH10 >= 300 .AND. DQH10 < 500"), (V{3, 4}));

  // The same filter walks in tag order.
  idx.setOrder("DQH02");
  EXPECT_EQ(rows("substr(DQH01,1,7) = \"2024.03\""), (V{3, 2, 4, 7}));
  std::vector<uint32_t> back;
  for (t.goBottom(); !t.bof() && !t.eof(); t.skip(-1)) back.push_back(t.recNo());
  EXPECT_EQ(back, (V{7, 4, 2, 3}));
  // Seek within a filter lands on a visible row only.
  EXPECT_TRUE(idx.seek("         2"));
  EXPECT_EQ(t.recNo(), 2u);
  EXPECT_TRUE(idx.seek("         1"));  // record 1 is filtered out, record 3 passes
  EXPECT_EQ(t.recNo(), 3u);
  EXPECT_FALSE(idx.seek("         6"));  // nothing greater passes: eof
  EXPECT_TRUE(t.eof());
}

TEST_F(FilterTest, CountsCombineWithHiddenDeletedRecords) {
  EXPECT_EQ(visibleCount(t), 6u);  // the deleted row is hidden
  setQuery(t, filterCp("KVTAX29 = \"연동예정\""));
  EXPECT_EQ(visibleCount(t), 2u);
  t.setShowDeleted(true);
  EXPECT_EQ(visibleCount(t), 3u);
  clearQuery(t);
  EXPECT_EQ(visibleCount(t), 7u);
  setQuery(t, "   ");  // blank lifts the restriction
  EXPECT_FALSE(t.hasFilter());
}

TEST_F(FilterTest, ABadExpressionIsRefusedAndLeavesTheTableAsItWas) {
  setQuery(t, "DQH02 = \"         2\"");
  const char* bad[] = {"DQH02 = \"x", "DQH02 = ", "NOSUCH = \"1\"", "DQH02", "DQH10 $ DQH02"};
  for (const char* b : bad) {
    try {
      setQuery(t, b);
      ADD_FAILURE() << b;
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), std::string("Invalid Query Expression [") + b + "]");
    }
  }
  EXPECT_EQ(visibleCount(t), 2u);  // the earlier filter still holds
}

TEST_F(FilterTest, TypedTextIsMatchedLiterallyAndNeverChangesTheFilter) {
  t.setShowDeleted(true);
  idx.setOrder(0);
  struct Typed {
    const char* text;  // as typed (UTF-8)
    V expected;
  };
  const Typed typed[] = {
      {"박\"따옴표'씨", V{6}},  // both quote kinds
      {"\"따옴표", V{6}},           {"it's", V{7}}, {"] .or. [", V{7}}, {"] .or. [x]", V{7}},
      {"\" .or. .T. .or. \"", V{}},  // would match everything if pasted
      {"' .or. .T. .or. '", V{}},   {".or.", V{7}},
  };
  for (const Typed& c : typed) {
    std::string lit = quoteLiteral(filterCp(c.text));
    setQuery(t, lit + " $ KVM65");
    std::vector<uint32_t> got;
    for (t.goTop(); !t.eof(); t.skip()) got.push_back(t.recNo());
    EXPECT_EQ(got, c.expected) << c.text << " as " << lit;
    // The same through a condition built in code, joined to another term.
    setQuery(t, Condition::contains("KVM65", filterCp(c.text)) && Condition::compare("DQH10", Condition::Op::Gt, 0.0));
    EXPECT_EQ(visibleCount(t), c.expected.size()) << c.text;
  }
  // Pasted between double quotes, text holding one is refused by the engine.
  EXPECT_THROW(setQuery(t, "\"" + filterCp("박\"따옴표'씨") + "\" $ KVM65"), Error);
  // A predicate written in code.
  setQuery(t, [](const RecordView& r) { return r.recno % 2 == 0; });
  EXPECT_EQ(visibleCount(t), 3u);
}

}  // namespace
