// The system check dialog under the offscreen platform: the approval code,
// the change-log viewer with its undelete, and pictures of the three pages.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "foundation/tests/FoundationTestSupport.h"
#include "check/uKVSystem.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "tables/uKVEvent.h"
#include "tables/uLibDQ.h"
#include "tables/xFirstStart.h"
#include "testsupport/TestPaths.h"

namespace {

// The folder comes from TEST_BINARY_DIR, or from the executable's own directory when that variable
// is unset. It is created here because saving an image does not create missing folders.
QString ukvsystemShotPath(const QString& name) {
  const QString dir = qEnvironmentVariable("TEST_BINARY_DIR", QCoreApplication::applicationDirPath()) + "/screenshots";
  QDir().mkpath(dir);
  return dir + "/" + name;
}

void ukvsystemLayOut() {
  xFirstStartOptions o;
  o.templatesFolder = QString(MAINTENANCE_TEMPLATES);
  xLayOutDataRoot(xServerPath(), o);
}

}  // namespace

// Each case gets a fresh dialog, since the button never turns off again once a code has matched.
// The second and third rows belong together: the code accepted while the setting is empty is
// refused as soon as a shop code is stored.
TEST(KVSystemDialog, OnlyTheApprovalCodeOfTheSettingEnablesDeleteAll) {
  struct Case {
    QString setting;  // empty: none stored
    QString typed;
    bool enabled;
  };
  const std::vector<Case> cases = {
      {"", "1234", false},
      {"", "90817263", true},
      {"shop-code-1", "90817263", false},
      {"shop-code-1", "shop-code-1", true},
  };
  for (const Case& c : cases) {
    xIniWrite(xLogFile("KVUSER.INI"), "PASS", "ClearCode", c.setting);
    TFormKVSystem f;
    f.show();
    // The page is chosen after show(), because showEvent switches back to TabSheet1.
    f.PageControl->setCurrentWidget(f.TabSheetClear);
    EXPECT_FALSE(f.BitBtnClearOk->isEnabled());
    // keyClicks sends one character at a time, so EditPassWordChange judges every prefix on the
    // way, such as "1", "12" and "123" before "1234".
    QTest::keyClicks(f.EditPassWord, c.typed);
    EXPECT_EQ(f.BitBtnClearOk->isEnabled(), c.enabled) << c.setting.toStdString() << " / " << c.typed.toStdString();
    EXPECT_EQ(f.EditPassWord->echoMode(), QLineEdit::Password);
  }
}

TEST(KVSystemDialog, TheChangeLogButtonOpensTheViewerAndF2BringsADeletedCustomerBack) {
  ukvsystemLayOut();
  const QString root = xServerPath();
  // A customer deleted earlier, with its row in the change log.
  {
    xDataSet dqm;
    OpenDQMTable(root, dqm, false);
    ftest::appendRow(dqm, {{"KVM05", "      1004"}, {"KVM01", QStringLiteral("홍길동")}}, true);
    xDataSet ev;
    OpenKVEVENT(root, ev, false);
    WriteEvent("DQM", QStringLiteral("삭제"), "      1004", QString(), ev);
  }
  QStringList asked;
  TFormKVSystem f;
  f.setDataRoot(root);
  // Stands in for the main window's undelete. It records its arguments, then walks the table for a
  // deleted row whose trimmed KVM05 equals the trimmed number, so padding makes no difference.
  f.setRestoreDeletedRecord([&](const QString& number, const QString& code) {
    asked << number + "|" + code;
    xDataSet dqm;
    OpenDQMTable(root, dqm, false);
    xbase::Table& t = dqm.table();
    // Without this the walk would pass over deleted rows and t.deleted() could not find the
    // customer.
    t.setShowDeleted(true);
    for (t.goTop(); !t.eof(); t.skip()) {
      if (t.deleted() && dqm.fieldText("KVM05").trimmed() == number.trimmed()) {
        // The record number is kept so that lock and unlock name the same record; the recall is
        // committed before the lock is released.
        const uint32_t r = t.recNo();
        t.lockRecord(r);
        t.recall();
        t.commit();
        t.unlockRecord(r);
        return true;
      }
    }
    return false;
  });
  f.show();
  f.PageControl->setCurrentWidget(f.TabSheet3);
  bool seen = false;
  // Registered before the click, because the click does not return until the viewer's exec() ends.
  // The reject() at the end is what lets it return.
  ftest::whenModal<TFormKVEvent>([&](TFormKVEvent* v) {
    seen = true;
    v->Grid->setFocus();
    QTest::keyClick(v->Grid, Qt::Key_F2);
    v->reject();
  });
  ftest::RecordingMessages box;
  QTest::mouseClick(f.BitBtnEvents, Qt::LeftButton);
  EXPECT_TRUE(seen);
  ASSERT_EQ(asked.size(), 1);
  EXPECT_TRUE(asked[0].endsWith("|DQM"));
  // A newly opened data set checks what reached the table, independent of the one used in the
  // callback.
  xDataSet dqm;
  OpenDQMTable(root, dqm, false);
  dqm.setOrderByName("KVM05");
  EXPECT_TRUE(dqm.seek("      1004"));
  EXPECT_FALSE(dqm.table().deleted());
}

TEST(KVSystemDialog, PicturesOfTheThreePages) {
  TFormKVSystem f;
  f.resize(560, 420);
  f.show();
  const char* names[] = {"kvsystem-1-check.png", "kvsystem-2-history.png", "kvsystem-3-clear.png"};
  QWidget* pages[] = {f.TabSheet1, f.TabSheet3, f.TabSheetClear};
  for (int i = 0; i < 3; ++i) {
    f.PageControl->setCurrentWidget(pages[i]);
    // Lets pending layout and paint events run so the grab shows the page just selected.
    QApplication::processEvents();
    EXPECT_TRUE(f.grab().save(ukvsystemShotPath(QString::fromLatin1(names[i]))));
  }
  // The general check runs from its button and closes the dialog with OK.
  ukvsystemLayOut();
  // Must exist before the click, as the handler shows its closing message before it returns.
  ftest::RecordingMessages box;
  f.PageControl->setCurrentWidget(f.TabSheet1);
  QTest::mouseClick(f.BitBtnNormal, Qt::LeftButton);
  EXPECT_EQ(f.result(), QDialog::Accepted);
  ASSERT_EQ(box.messages.size(), 1);
  EXPECT_TRUE(box.messages[0].startsWith(QStringLiteral("시스템점검을 완료하였습니다.")));
}
