// The engine's repairs reach the user and the change log: a table whose
// header lost count of its records, and one cut in the middle of a record.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

#include "tests/FoundationTestSupport.h"
#include "session/xSession.h"
#include "settings/xSettings.h"
#include "tables/uKVEvent.h"
#include "tables/xTableRepairs.h"
#include "text/xCodePage.h"

namespace {

// A table of five records; `damage` then works on its bytes.
std::string damagedTable(const QString& root, const char* name, const std::function<void(QByteArray&)>& damage) {
  const std::string p = (root + "/" + name + ".DBF").toStdString();
  xbase::Table::create(p, {{"NAME", 'C', 8}});
  {
    xbase::Table t;
    t.open(p, {.exclusive = true});
    for (int i = 1; i <= 5; ++i) {
      t.appendBlank();
      t.replace("NAME", "n" + std::to_string(i));
      t.commit();
    }
  }
  QByteArray bytes = ftest::readFile(QString::fromStdString(p));
  damage(bytes);
  ftest::writeFile(QString::fromStdString(p), bytes);
  return p;
}

struct Case {
  const char* table;
  std::function<void(QByteArray&)> damage;
  const char* kind;
  bool cut;
};

}  // namespace

TEST(TableRepairs, AreShownNamingTheTableAndWrittenToTheChangeLog) {
  xClearSession();
  const QString root = xServerPath();
  QDir().mkpath(root);
  xDataSet created;
  ASSERT_TRUE(xCreateTable(created, root + "/KVEVENT.DBF", "KVEVENT"));
  xInstallTableRepairReports();
  const Case cases[] = {
      {"DQM", [](QByteArray& b) { b[4] = 2; }, "건수수정", false},  // header says 2, the file holds 5
      {"KVC",
       [](QByteArray& b) {
         b.chop(1);
         b += " n6 ";
       },
       "잘림보관", true},  // a sixth record cut short
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    ftest::RecordingMessages rec;
    const std::string p = damagedTable(root, c.table, c.damage);
    {
      xbase::Table t;
      t.open(p, {.exclusive = true});
      EXPECT_EQ(t.recCount(), 5u);
      EXPECT_TRUE(rec.texts.isEmpty());  // not while the engine holds the table
    }
    QCoreApplication::processEvents();
    ASSERT_EQ(rec.messages.size(), 1);
    const QString text = rec.messages[0];
    EXPECT_TRUE(text.contains(QString::fromStdString(p))) << text.toStdString();
    EXPECT_EQ(text.contains(".cut-"), c.cut) << text.toStdString();

    xDataSet ev;
    OpenKVEVENT(root, ev, true);
    xbase::Table& t = ev.table();
    t.goBottom();
    ASSERT_FALSE(t.eof());
    auto raw = [&](const char* f) { return xFromCP949(QByteArray::fromStdString(t.text(f))); };
    EXPECT_EQ(raw("KVEVENT03"), QString(c.table));
    EXPECT_EQ(raw("KVEVENT04"), "복구");
    EXPECT_EQ(raw("KVEVENT05"), QString(c.table));
    EXPECT_EQ(raw("KVEVENT06"), QString(c.kind));
    ev.close();
  }
  xbase::setRepairHandler(nullptr);
}
