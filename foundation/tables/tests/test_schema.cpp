// The record layouts: the day table's 102 fields in order, the per-period
// tables, and consistency of every layout with the tags built on it.
#include <gtest/gtest.h>

#include <set>

#include "tables/uLibKV.h"
#include "tables/xSchema.h"

namespace {

// Copies the field names out in layout order, so a test can compare them by position. Index 0 is
// the first field of the record.
std::vector<std::string> names(const xTableSchema& s) {
  std::vector<std::string> out;
  for (const auto& f : s.fields) out.push_back(f.name);
  return out;
}

}  // namespace

TEST(Schema, DayTableHas102FieldsInOrder) {
  const xTableSchema& day = xSchema("DAY");
  // This stops the test on a wrong count, because the checks below index the name list up to 101
  // without testing its size.
  ASSERT_EQ(day.fields.size(), 102u);
  const auto n = names(day);
  const std::vector<std::string> head = {"DQD00", "DQD01", "DQD02", "DQD03", "DQD04", "DQD05", "DQD06", "DQD07",
                                         "DQD08", "DQD09", "DQD10", "DQD1A", "DQD1B", "DQD1C", "DQD1D", "DQD1E",
                                         "DQD1F", "DQD1G", "DQD1H", "DQD1I", "DQD1J", "DQD1K", "DQD1L", "DQD1M",
                                         "DQD1N", "DQD1Q", "DQD1R", "DQD1S", "DQD1T"};
  // The index counts from 0 but the failure message counts from 1, so a mismatch at index 11 is
  // reported as field 12, DQD1A.
  for (size_t i = 0; i < head.size(); ++i) EXPECT_EQ(n[i], head[i]) << "field " << i + 1;
  // 14 slotChars "1".."9","A".."E" of five fields each: fields 30..99.
  const std::string slotChars = "123456789ABCDE";
  for (size_t s = 0; s < slotChars.size(); ++s)
    for (int k = 1; k <= 5; ++k) {
      // The 29 head fields take indexes 0 to 28 and each slot takes the next five. Slot "A" is at
      // s = 9, so DQDA3 is expected at 29 + 45 + 2 = 76, which is field 77.
      const size_t idx = 29 + s * 5 + (k - 1);
      EXPECT_EQ(n[idx], std::string("DQD") + slotChars[s] + char('0' + k)) << "field " << idx + 1;
    }
  EXPECT_EQ(n[99], "DQDJ1");
  EXPECT_EQ(n[100], "DQDK1");
  EXPECT_EQ(n[101], "DQDK3");
  EXPECT_EQ(day.indexOf("DQD01"), 1);
  EXPECT_EQ(day.indexOf("DQD0F"), -1);  // there is no slot "0" ...
  EXPECT_EQ(day.indexOf("DQDF1"), -1);  // ... and no slot "F"
}

TEST(Schema, DayTableTypesAndWidths) {
  const xTableSchema& day = xSchema("DAY");
  struct Case {
    const char* name;
    char type;
    int width;
  };
  // Slot "1" supplies the first four fields of a slot and slot "E" the fifth, so together the
  // samples cover each of the five slot widths once.
  const Case cases[] = {{"DQD00", 'N', 3},  {"DQD01", 'C', 10}, {"DQD03", 'C', 50}, {"DQD08", 'N', 8},
                        {"DQD09", 'N', 2},  {"DQD1A", 'N', 6},  {"DQD1E", 'C', 46}, {"DQD1Q", 'C', 11},
                        {"DQD1R", 'C', 24}, {"DQD1T", 'C', 5},  {"DQD11", 'C', 4},  {"DQD12", 'N', 7},
                        {"DQD13", 'N', 6},  {"DQD14", 'C', 16}, {"DQDE5", 'C', 4},  {"DQDJ1", 'N', 1},
                        {"DQDK1", 'C', 4},  {"DQDK3", 'C', 1}};
  for (const Case& c : cases) {
    const int i = day.indexOf(c.name);
    // A missing name gives -1, which must not reach the subscripts below. The assertion ends the
    // whole test, so later cases then go unchecked.
    ASSERT_GE(i, 0) << c.name;
    EXPECT_EQ(day.fields[i].type, c.type) << c.name;
    EXPECT_EQ(day.fields[i].width, c.width) << c.name;
  }
  // 29 head fields (3+10+38+50+5+5+38+10+8+2+8+6+8+4+10+46+14+12+16+40+40+14+14+8+8+11+24+8+5)
  // + 14 slotChars of 4+7+6+16+4 + 1 + 4 + 1, plus the deletion mark.
  EXPECT_EQ(day.recordLength(), 1 + 465 + 14 * 37 + 6);  // 990
  // A dBASE header is a 32-byte block, one 32-byte descriptor for each field and a terminator
  // byte, here 3297 bytes.
  EXPECT_EQ(day.headerLength(), 32 + 102 * 32 + 1);
  EXPECT_FALSE(day.hasMemo());
}

TEST(Schema, PerPeriodTables) {
  struct Case {
    const char* code;
    size_t count;
    const char* first;
    const char* last;
    bool memo;
  };
  const Case cases[] = {{"COIN", 10, "KVB01", "KVB14", true},      {"TIME", 65, "DATE", "T30", true},
                        {"BILL", 24, "BCMS01", "BCMS55", false},   {"DOCPAY", 11, "DPAY01", "DPAY13", false},
                        {"DOCMEM", 13, "DMEM01", "DMEM14", false}, {"DOCAUT", 12, "DAUT01", "DAUT22", false}};
  for (const Case& c : cases) {
    const xTableSchema& s = xSchema(c.code);
    EXPECT_EQ(s.fields.size(), c.count) << c.code;
    EXPECT_EQ(s.fields.front().name, c.first) << c.code;
    EXPECT_EQ(s.fields.back().name, c.last) << c.code;
    EXPECT_EQ(s.hasMemo(), c.memo) << c.code;
  }
  const xTableSchema& time = xSchema("TIME");
  // Five fields come first, then H01 to H30 at indexes 5 to 34 and T01 to T30 at 35 to 64, which
  // gives the 65 fields counted above. Only the ends of the two runs are pinned.
  EXPECT_EQ(time.fields[4].name, "MEMO1");
  EXPECT_EQ(time.fields[5].name, "H01");
  EXPECT_EQ(time.fields[34].name, "H30");
  EXPECT_EQ(time.fields[35].name, "T01");
  EXPECT_EQ(time.fields[35].width, 40);
  const xTableSchema& coin = xSchema("COIN");
  EXPECT_EQ(coin.fields[coin.indexOf("KVB09")].type, 'M');
  EXPECT_EQ(coin.fields[coin.indexOf("KVB14")].width, 8);
}

TEST(Schema, BoundWidthsOfSharedTables) {
  struct Case {
    const char* table;
    const char* field;
    char type;
    int width;
  };
  // A field name alone does not fix a width: KVM65 is 180 wide in DQM but 170 in KVC, so each case
  // names its table too.
  const Case cases[] = {
      {"DQM", "KVM05", 'C', 10},      {"DQM", "KVM65", 'C', 180},        {"DQM", "DQM07", 'C', 38},
      {"DQM", "DQM84", 'C', 14},      {"DQM", "DQM61", 'C', 4},          {"DQM", "DQM18", 'N', 12},
      {"KVC", "KVM64", 'C', 100},     {"KVC", "KVM65", 'C', 170},        {"KVM", "KVM67", 'C', 200},
      {"KVCIDT", "CIDSNUM", 'C', 24}, {"KVEVENT", "KVEVENT07", 'C', 14}, {"DQB", "KVM88", 'M', 10},
      {"DQF", "DQF01", 'C', 32},      {"EJDOC", "EJDOC88", 'M', 10},     {"KVMS", "KVMS02M", 'C', 5},
      {"ZIPCODE", "ETC", 'C', 70},    {"POSTCODE", "DONG", 'C', 52},     {"KVWITH", "KVLST03", 'C', 52},
      {"KVSONG", "KVSONG44", 'N', 5}};
  for (const Case& c : cases) {
    const xTableSchema* s = xFindSchema(c.table);
    ASSERT_NE(s, nullptr) << c.table;
    const int i = s->indexOf(c.field);
    ASSERT_GE(i, 0) << c.table << "." << c.field;
    EXPECT_EQ(s->fields[i].type, c.type) << c.table << "." << c.field;
    EXPECT_EQ(s->fields[i].width, c.width) << c.table << "." << c.field;
  }
  EXPECT_EQ(xSchema("KVSONG").fields.size(), 33u);
  EXPECT_EQ(xSchema("KVSYNC").fields.size(), 54u);
}

TEST(Schema, LookupByFileNameAndCase) {
  // These compare pointers, not contents: both spellings must lead to the same layout object.
  EXPECT_EQ(xFindSchema("dqm.dbf"), xFindSchema("DQM"));
  EXPECT_EQ(xFindSchema("ZIPJJ.DBF"), xFindSchema("ZIPAREA"));
  // The two lookups treat an unknown name differently: xFindSchema returns null, while xSchema
  // throws.
  EXPECT_EQ(xFindSchema("NOSUCH"), nullptr);
  EXPECT_THROW(xSchema("NOSUCH"), std::logic_error);
  EXPECT_EQ(xZipAreaTables().size(), 16u);
}

// Every layout is a table dBASE can hold: names of at most 10 characters,
// unique, upper case; C at most 254, N at most 20; no empty table.
TEST(Schema, EveryLayoutIsValidDbase) {
  for (const xTableSchema& s : xAllSchemas()) {
    ASSERT_FALSE(s.fields.empty()) << s.code;
    // The set starts afresh for each layout, since a name may recur in different tables but not
    // within one.
    std::set<std::string> seen;
    for (const xFieldDef& f : s.fields) {
      EXPECT_TRUE(seen.insert(f.name).second) << s.code << " duplicates " << f.name;
      EXPECT_LE(f.name.size(), 10u) << s.code << "." << f.name;
      for (char ch : f.name) EXPECT_FALSE(ch >= 'a' && ch <= 'z') << s.code << "." << f.name;
      switch (f.type) {
        case 'C':
          EXPECT_TRUE(f.width >= 1 && f.width <= 254) << s.code << "." << f.name;
          break;
        case 'N':
          EXPECT_TRUE(f.width >= 1 && f.width <= 20) << s.code << "." << f.name;
          break;
        case 'M':
          // A dBASE memo field holds a ten-character block number in the record, and the text
          // itself lies in the memo file.
          EXPECT_EQ(f.width, 10) << s.code << "." << f.name;
          break;
        // Only C, N and M are accepted, so a layout that brings in another type must get its own
        // width rule here.
        default:
          ADD_FAILURE() << s.code << "." << f.name << " has type " << f.type;
      }
    }
  }
}

// Every field a tag key names exists in the opener's table layout.
TEST(Schema, EveryTagKeyNamesFieldsOfItsTable) {
  for (const xOpenerDef& d : xOpenerMembers()) {
    const xTableSchema* s = xFindSchema(d.schema);
    ASSERT_NE(s, nullptr) << d.name << " has no layout " << d.schema;
    for (const xTagDef& t : d.tags) {
      std::string key = t.key;
      size_t start = 0;
      // Splits the key at each plus sign: "AAA+BB" gives "AAA" with start moving to 4, then "BB".
      // Because the bound includes the key's size, an empty key or a trailing plus still yields an
      // empty name to look up. Each part is looked up as it stands, so a key holding a function
      // call would fail.
      while (start <= key.size()) {
        size_t plus = key.find('+', start);
        const std::string field = key.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        EXPECT_GE(s->indexOf(field), 0) << d.name << " tag " << t.name << " names " << field;
        // The last part has to leave here, since npos + 1 wraps to 0 and the loop would start over
        // without end.
        if (plus == std::string::npos) break;
        start = plus + 1;
      }
    }
  }
}
