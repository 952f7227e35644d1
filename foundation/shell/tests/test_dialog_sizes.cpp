// Every dialog built so far, shown with no stored position on a 1366 x 768
// screen: it opens at its design size and wholly inside the screen.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <functional>
#include <memory>

#include "tests/FoundationTestSupport.h"
#include "testsupport/TestHome.h"
#include "print/uPrtBoard.h"
#include "print/uPrtPageSetUp.h"
#include "print/uPrtStat.h"
#include "print/xPrtOn.h"
#include "settings/xSettings.h"
#include "shell/uKVServer.h"
#include "tables/uKVEvent.h"
#include "tables/uLibDQ.h"
#include "tables/uLibKV.h"
#include "tables/uLibProcChange.h"
#include "tables/xFirstStart.h"
#include "users/uKVPass21.h"
#include "users/uSignIn.h"
#include "widgets/uFontChange.h"
#include "widgets/xMessage.h"
#include "widgets/xProgress.h"

namespace {

struct DialogCase {
  const char* name;
  std::function<QDialog*()> make;
  bool sizesItself = false;  // the message boxes measure their text at show
};


class DialogSizes : public ::testing::Test {
 protected:
  void SetUp() override {
    root = xServerPath();
    QDir().mkpath(root);
    xLayOutDataRoot(root);
    xEnsureLogFolder();  // a LOG folder without any stored position
    ASSERT_FALSE(QFile::exists(xLogFile("KVPOSITION.INI")));
  }
  QString root;
  ftest::RecordingMessages messages{false};
};

}  // namespace

TEST_F(DialogSizes, OpenAtTheirDesignSizeInsideTheScreen) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  ASSERT_EQ(screen.size(), QSize(1366, 768));

  xDataSet users;
  xOpenUserTable(root, users);
  xDataSet customers;
  OpenDQMTable(root, customers, false);
  TxPrtOn job;
  TxPageSetupModel pageModel;
  pageModel.load(job, QStringLiteral("DQPRT#C1"));

  const std::vector<DialogCase> cases = {
      {"range", [] { return new TFormKVScope92; }},
      {"change log", [] { return new TFormKVEvent; }},
      {"renumber", [&] { return new TFormChangeNo(&customers, "KVM05", "        42"); }},
      {"renumber auto", [] { return new TFormChangeNoAuto("        42"); }},
      {"users", [] { return new TFormKVPass21; }},
      {"sign-in", [&] { return new TFormSignIn(&users); }},
      {"settings", [] { return new TFormKVServer; }},
      {"colour table", [] { return new TFormColorTable; }},
      {"preview", [] { return new TFormPrtBoard; }},
      {"page set-up", [&] { return new TFormPrtPageSetUp(pageModel); }},
      {"print progress", [] { return new TFormPrtStat("DQPRT#C1"); }},
      {"font", [] { return new TFormFontChange; }},
      {"progress term", [] { return new TFormProgressTerm; }},
      {"progress", [] { return new TFormProgress; }},
      {"message", [] { return new TFormKVMessage; }, true},
      {"yes/no", [] { return new TFormKVMessageYN; }, true},
  };
  for (const DialogCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<QDialog> d(c.make());
    // The design size: the size its constructor gave it, else the one its
    // layout asks for once it is shown. A window made to fill the screen
    // (the preview) only has to fit.
    const bool sized = d->testAttribute(Qt::WA_Resized);
    const QSize constructed = d->size();
    d->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
    if (!c.sizesItself && !(d->windowState() & Qt::WindowMaximized)) {
      const QSize design = sized ? constructed : d->sizeHint().expandedTo(d->minimumSizeHint());
      EXPECT_EQ(d->size(), design.boundedTo(screen.size()));
    }
    EXPECT_TRUE(screen.contains(d->frameGeometry()))
        << d->frameGeometry().x() << "," << d->frameGeometry().y() << " " << d->frameGeometry().width() << "x"
        << d->frameGeometry().height();
    if (QString(c.name) == "range" || QString(c.name) == "page set-up") {
      const QString dir = QString::fromStdString(odtest::artefactDir());
      QDir().mkpath(dir);
      d->grab().save(dir + "/dialog-" + QString(c.name).replace(' ', '-') + ".png");
    }
    d->close();
  }
}
