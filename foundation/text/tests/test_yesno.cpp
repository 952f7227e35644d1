#include "text/xYesNo.h"

#include <gtest/gtest.h>

#include <string>

// Every reader of a stored flag asks the same two questions; the texts a
// person may leave in a settings file or a table are neither yes nor no,
// so a flag read as "on unless N" stays on for them and one read as "on
// only for Y" stays off.
TEST(YesNo, OnlyTheCapitalLettersAnswer) {
  struct Case {
    const char* text;
    bool yes, no;
  };
  const Case cases[] = {
      {"Y", true, false},  {"N", false, true},   {"", false, false},   {" ", false, false},  {"y", false, false},
      {"n", false, false}, {" y", false, false}, {"Y ", false, false}, {" N", false, false}, {"YES", false, false},
      {"1", false, false}, {"0", false, false},  {"T", false, false},  {"_", false, false},
  };
  for (const Case& c : cases) {
    const QString q = QString::fromLatin1(c.text);
    const std::string s = c.text;
    EXPECT_EQ(xYes(q), c.yes) << '"' << c.text << '"';
    EXPECT_EQ(xNo(q), c.no) << '"' << c.text << '"';
    EXPECT_EQ(xYes(std::string_view(s)), c.yes) << '"' << c.text << '"';
    EXPECT_EQ(xNo(std::string_view(s)), c.no) << '"' << c.text << '"';
    EXPECT_EQ(xYes(c.text), c.yes) << '"' << c.text << '"';
    EXPECT_EQ(xNo(c.text), c.no) << '"' << c.text << '"';
  }
  EXPECT_FALSE(xYes(static_cast<const char*>(nullptr)));
  EXPECT_FALSE(xNo(static_cast<const char*>(nullptr)));
  EXPECT_FALSE(xYes(QString()));
}

TEST(YesNo, AFlagWrittenReadsBackAsItWas) {
  EXPECT_EQ(xYN(true), QStringLiteral("Y"));
  EXPECT_EQ(xYN(false), QStringLiteral("N"));
  for (bool on : {true, false}) {
    EXPECT_EQ(xYes(xYN(on)), on);
    EXPECT_EQ(xNo(xYN(on)), !on);
  }
}
