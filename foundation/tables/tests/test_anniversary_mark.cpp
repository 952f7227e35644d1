// The yearly mark of an anniversary row (KVMS05) as it lies in KVMS.DBF:
// the customer's anniversaries, their list, the yearly events list and the
// planner all ask xKVMSYearly, through the field's text or its raw bytes.
#include <gtest/gtest.h>

#include <QDir>

#include "tables/uLibKV.h"
#include "testsupport/TestHome.h"

TEST(AnniversaryMark, OnlyNMarksAOneTimeDateWhetherReadAsTextOrRaw) {
  const QString root = QString::fromStdString(odtest::home()) + "/kvms-mark";
  QDir().mkpath(root);
  xDataSet kvms;
  ASSERT_TRUE(xCreateTable(kvms, root + "/KVMS.DBF", "KVMS"));
  OpenKVMS(root, kvms, false);
  struct Case {
    const char* stored;
    bool yearly;
  };
  // A blank mark is what a row of an older edition holds.
  const Case cases[] = {{"Y", true}, {"N", false}, {"", true}, {" ", true}, {"y", true}, {"n", true}};
  xbase::Table& t = kvms.table();
  const int field = t.fieldIndex("KVMS05");
  ASSERT_GE(field, 0);
  for (const Case& c : cases) {
    t.appendBlank();
    kvms.setFieldText(QStringLiteral("KVMS05"), QString::fromLatin1(c.stored));
    t.commit();
    EXPECT_EQ(xKVMSYearly(kvms.fieldText(QStringLiteral("KVMS05"))), c.yearly) << '"' << c.stored << '"';
    EXPECT_EQ(xKVMSYearly(t.rawField(field)), c.yearly) << '"' << c.stored << '"';
  }
}
