// The customer screen opened on a customer table that has lost its index
// (after a restore): it stands at once on the customer its kept order ends
// on while the index is made behind it, and what needs the index waits for
// the making, then goes on as with the index.
#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <future>

#include "CustomersTestSupport.h"
#include "master/uDQGuest.h"
#include "platform/xbase/Table.h"
#include "settings/xSettings.h"
#include "tables/xIndexBuild.h"
#include "widgets/xEdit.h"

using ctest::addCustomer;
using ctest::no;

namespace {

// Customers 1-5 appended out of their numbers' order, and a deleted one (6)
// that would end either order if it showed.
void layOutCustomers() {
  ctest::Tables t;
  const struct {
    int number;
    const char* amount;
    bool deleted;
  } rows[] = {{3, "900", false}, {5, "800", false}, {6, "100", true},
              {1, "300", false}, {4, "700", false}, {2, "500", false}};
  for (const auto& r : rows)
    addCustomer(t.dqm, r.number, {{"KVM01", QStringLiteral("고객%1").arg(r.number)}, {"DQM03", r.amount}}, r.deleted);
}

QString indexPath() { return xServerPath() + "/DQM.NSX"; }

bool indexWindowShown() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("FormIndexBuild") && w->isVisible()) return true;
  return false;
}

// Processes events until the screen's making has ended (a minute at most,
// which only a hung making needs).
void waitForIndex(TFormDQGuest& f) {
  const QDeadlineTimer limit(60000);
  while (f.indexBeingMade() && !limit.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

}  // namespace

TEST(ScreenWithoutIndex, StandsOnTheLastCustomerOfItsOrderAndWhatNeedsTheIndexWaitsForIt) {
  ftest::RecordingMessages messages;
  layOutCustomers();
  // What ends the wait for the making: a key on the screen, another opener
  // of the table in the program, the screen's close.
  enum class Then { PageUp, OtherOpener, Close };
  const struct Case {
    const char* sort;
    const char* sortName;
    int last, before;  // the order's last customer and the one before it
    Then then;
  } cases[] = {{"1", "관리번호순", 5, 4, Then::PageUp},
               {"9", "누적금액순", 1, 2, Then::PageUp},
               {"9", "누적금액순", 1, 2, Then::OtherOpener},
               {"1", "관리번호순", 5, 4, Then::Close}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sort) + " then " + std::to_string(int(c.then)));
    ASSERT_TRUE(QFile::remove(indexPath()));
    xWriteString("DQGuest", "SORT", c.sort);
    // The making waits until the test lets it go.
    std::promise<void> let;
    const std::shared_future<void> go = let.get_future().share();
    xSetIndexBuildRunner([go](const QString&, uint32_t, const xIndexBuildWork& build) {
      go.wait();
      build({});
    });
    TFormDQGuest f;
    f.show();
    ASSERT_TRUE(f.indexBeingMade());
    EXPECT_EQ(f.edit("KVM05")->text(), no(c.last));
    EXPECT_EQ(f.edit("KVM01")->text(), QStringLiteral("고객%1").arg(c.last));
    EXPECT_EQ(f.LabelPosition->text(), "5 / 5");
    EXPECT_EQ(f.LabelSortName->text(), QString::fromUtf8(c.sortName));
    EXPECT_EQ(f.GroupBoxBasic->title(), "조회");
    // No other user opens the table before its index is whole.
    {
      xbase::Table other;
      try {
        other.open((xServerPath() + "/DQM.DBF").toStdString());
        ADD_FAILURE() << "the table opened while its index was being made";
      } catch (const xbase::Error& e) {
        EXPECT_EQ(e.kind(), xbase::ErrorKind::InUse) << e.what();
      }
    }
    // The making is let go from the wait's loop; what the screen shows then
    // is still the first customer.
    QString shownAtRelease;
    bool windowAtRelease = false;
    QTimer::singleShot(0, [&] {
      shownAtRelease = f.edit("KVM05")->text();
      windowAtRelease = indexWindowShown();
      let.set_value();
    });
    switch (c.then) {
      case Then::PageUp:
        QTest::keyClick(&f, Qt::Key_PageUp);
        EXPECT_FALSE(f.indexBeingMade());
        EXPECT_EQ(f.edit("KVM05")->text(), no(c.before));
        EXPECT_EQ(f.LabelPosition->text(), "4 / 5");
        QTest::keyClick(&f, Qt::Key_PageDown);
        EXPECT_EQ(f.edit("KVM05")->text(), no(c.last));
        EXPECT_EQ(f.LabelPosition->text(), "5 / 5");
        break;
      case Then::OtherOpener: {
        xDataSet other;
        OpenDQMTable(xServerPath(), other, false);
        ASSERT_TRUE(other.active());
        EXPECT_EQ(other.tagNames().size(), 15);
        other.setOrderByName("DQM03");
        other.table().goBottom();
        EXPECT_EQ(other.fieldText("KVM05"), no(c.last));
        waitForIndex(f);
        EXPECT_FALSE(f.indexBeingMade());
        EXPECT_EQ(f.edit("KVM05")->text(), no(c.last));
        EXPECT_EQ(f.LabelPosition->text(), "5 / 5");
        QTest::keyClick(&f, Qt::Key_PageUp);
        EXPECT_EQ(f.edit("KVM05")->text(), no(c.before));
        break;
      }
      case Then::Close:
        QTest::keyClick(&f, Qt::Key_Escape);
        EXPECT_FALSE(f.isVisible());
        EXPECT_FALSE(f.indexBeingMade());
        EXPECT_EQ(xReadString("DQGuest", "SORT", ""), c.sort);
        break;
    }
    EXPECT_EQ(shownAtRelease, no(c.last));
    EXPECT_TRUE(windowAtRelease);
    f.close();
    xSetIndexBuildRunner({});
    // The index made behind the screen is whole: an opener uses it as it stands.
    xDataSet after;
    OpenDQMTable(xServerPath(), after, false);
    EXPECT_EQ(after.indexProblem(), QString());
    after.setOrderByName("KVM05");
    after.table().goBottom();
    EXPECT_EQ(after.fieldText("KVM05"), no(5));
  }
  EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join("|").toStdString();
}
