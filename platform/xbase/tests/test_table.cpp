// Records: create, append, replace, navigate, delete/recall, zap/pack and
// the round trip of text, numbers and memos through close and reopen.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Table.h"
#include "TestHome.h"

using namespace xbase;

namespace {

std::vector<Field> sampleFields() {
  return {{"KVM01", 'C', 20}, {"KVM02", 'N', 10}, {"KVM03", 'N', 12, 2}, {"KVM04", 'M', 10}};
}

std::string dir() { return odtest::home(); }

void put(Table& t, const std::string& name, long amount, const std::string& memo = {}) {
  t.appendBlank();
  t.lockRecord(t.recNo());
  t.replace("KVM01", name);
  t.replace("KVM02", amount);
  if (!memo.empty()) t.replace("KVM04", memo);
  t.commit();
  t.unlockRecord(t.recNo());
}

}  // namespace

TEST(Table, CreateAppendReopenAndNavigate) {
  const std::string p = dir() + "/KVM.DBF";
  Table::create(p, sampleFields());
  {
    Table t;
    t.open(p);
    EXPECT_TRUE(t.eof());
    EXPECT_TRUE(t.bof());
    EXPECT_EQ(t.recCount(), 0u);
    put(t, "alpha", 1);
    put(t, "beta", 2);
    put(t, "gamma", 3);
    t.close();
  }
  Table t;
  t.open(p);
  EXPECT_EQ(t.recCount(), 3u);
  EXPECT_EQ(t.fieldIndex("kvm02"), 1);
  EXPECT_EQ(t.fieldIndex("NOPE"), -1);
  std::vector<std::string> seen;
  for (t.goTop(); !t.eof(); t.skip()) seen.push_back(t.text("KVM01"));
  EXPECT_EQ(seen, (std::vector<std::string>{"alpha", "beta", "gamma"}));
  EXPECT_EQ(t.recNo(), 4u);
  t.skip(-1);
  EXPECT_EQ(t.recNo(), 3u);
  EXPECT_FALSE(t.eof());
  t.goBottom();
  EXPECT_EQ(t.text("KVM01"), "gamma");
  t.skip(-5);
  EXPECT_TRUE(t.bof());
  EXPECT_EQ(t.recNo(), 1u);
  t.goTo(2);
  EXPECT_EQ(t.number("KVM02"), 2);
  EXPECT_EQ(t.rawField(0), std::string("beta") + std::string(16, ' '));
  t.goTo(99);
  EXPECT_TRUE(t.eof());
}
