// Shell routines of the common unit: web pages, COM registration, the start
// of CallDesk, the system check's table registry and the screen registry.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QWidget>

#include "tests/FoundationTestSupport.h"
#include "testsupport/TestHome.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "shell/xHandOff.h"
#include "shell/xScreenLater.h"
#include "widgets/xMessageSeam.h"

namespace {

QString handoffHome() { return QString::fromStdString(odtest::home()); }

}  // namespace

void setSupportSite(const QString& site) {
  xEnsureLogFolder();
  xIniWrite(xLogFile("KVUSER.INI"), "SUPPORT", "SiteAddress", site);
}

TEST(WebPage, AddressesOfBothKinds) {
  setSupportSite("help.example.com/");
  EXPECT_EQ(xSupportSiteBase(), "http://help.example.com");
  EXPECT_EQ(xSupportSiteHost(), "help.example.com");
  EXPECT_EQ(xWebPageUrl("/guide.htm", "h").toString(), "http://help.example.com/manualRoom/guide.htm");
  EXPECT_EQ(xWebPageUrl("u_cow102", "u").toString(), "http://help.example.com/rozaVedu/upgrade/co/u_cow102.htm");
  setSupportSite("https://help.example.com");
  EXPECT_EQ(xWebPageUrl("u_cow102", "u").toString(), "https://help.example.com/rozaVedu/upgrade/co/u_cow102.htm");
}

TEST(WebPage, FailureIsReported) {
  setSupportSite("help.example.com");
  ftest::RecordingMessages r(false);
  xSetUrlOpener([](const QUrl&) { return false; });
  EXPECT_TRUE(xOpenWebPage("u_cow102", "u"));
  xSetUrlOpener(nullptr);
  ASSERT_EQ(r.messages.size(), 1);
  EXPECT_EQ(r.messages[0],
            "인터넷을 통한 도움말자료실에 연결이 안됩니다.\r\r홈페이지(help.example.com)의 "
            "컴퓨터활용팁을 참조하십시오.");
}

// A new PC has no support addresses: nothing is opened, and the message
// says where to set one. No invented address is ever used.
TEST(WebPage, NoSupportSiteOpensNothing) {
  ftest::RecordingMessages r(false);
  int opened = 0;
  xSetUrlOpener([&](const QUrl&) { return ++opened, true; });
  EXPECT_TRUE(xWebPageUrl("u_cow102", "u").isEmpty());
  EXPECT_TRUE(xOpenWebPage("u_cow102", "u"));
  xSetUrlOpener(nullptr);
  EXPECT_EQ(opened, 0);
  ASSERT_EQ(r.messages.size(), 1);
  EXPECT_TRUE(r.messages[0].contains("KVUSER.INI [SUPPORT] SiteAddress"));
  EXPECT_TRUE(xSupportTelephone().isEmpty());
  EXPECT_FALSE(xCallDeskMissingText().contains("☏"));
}

TEST(RegisterServer, NeverReportsSuccess) {
  ftest::RecordingMessages r(false);
  const QString missing = handoffHome() + "/NAMOO.DLL";
  EXPECT_FALSE(xRegisterServer(missing));
  QFile f(handoffHome() + "/SUREM.DLL");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("MZ");
  f.close();
  EXPECT_FALSE(xRegisterServer(f.fileName()));
  ASSERT_EQ(r.messages.size(), 2);
  EXPECT_EQ(r.messages[0],
            missing + "을 찾을수가 없습니다\r프로그램이 설치된 폴더안에 반드시 이 파일이 있어야만 합니다");
  EXPECT_EQ(r.messages[1], f.fileName() + "를 레지스터에 등록할 수 없습니다.");
}

TEST(CallDesk, MissingProgramGivesTheInstallMessage) {
  ftest::RecordingMessages r(false);
  EXPECT_FALSE(xStartCallDesk(handoffHome()));
  ASSERT_EQ(r.messages.size(), 1);
  EXPECT_EQ(r.messages[0], xCallDeskMissingText());
  EXPECT_EQ(r.messages[0], "발신자표시 프로그램 CallDesk.EXE\"를 별도로 설치하셔야 합니다");
  // With the support telephone set, the message gives it.
  xEnsureLogFolder();
  xIniWrite(xLogFile("KVUSER.INI"), "SUPPORT", "Telephone", "02-000-0000");
  EXPECT_EQ(xCallDeskMissingText(),
            "발신자표시 프로그램 CallDesk.EXE\"를 별도로 설치하셔야 합니다\r고객지원실 문의 ☏02-000-0000");
}

TEST(CallDesk, StartedFromTheGivenFolderWithTheArgumentOne) {
  ftest::RecordingMessages r(false);
  const QString dir = handoffHome() + "/bin";
  QDir().mkpath(dir);
  const QString out = handoffHome() + "/args.txt";
  QFile script(dir + "/CallDesk");  // letter case of the file name does not matter
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  script.write(("#!/bin/sh\necho \"$@\" > '" + out + "'\n").toUtf8());
  script.close();
  script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_TRUE(xStartCallDesk(dir));
  EXPECT_TRUE(r.messages.isEmpty());
  QElapsedTimer t;
  t.start();
  while (!QFile::exists(out) && t.elapsed() < 5000) QThread::msleep(20);
  QThread::msleep(50);
  QFile f(out);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll().trimmed(), "1");
}

TEST(TableRegistry, MainWindowTablesInOrderAndAtMost99) {
  xTableRegistry reg;
  xAppendMainWindowTables(reg);
  ASSERT_EQ(reg.count(), 8);
  const char* names[] = {"DQG.DBF", "DQH.DBF", "DQM.DBF/SMT", "DQS.DBF",
                         "DQP.DBF", "DQA.DBF", "DQB.DBF",     "DQF.DBF/SMT"};
  for (int i = 1; i <= 8; ++i) {
    EXPECT_EQ(reg.at(i).name, names[i - 1]);
    EXPECT_NE(reg.at(i).opener, nullptr);
  }
  for (int i = 9; i <= 99; ++i) EXPECT_TRUE(reg.add("X.DBF", reg.at(1).opener));
  EXPECT_FALSE(reg.add("ONE.TOO.MANY", reg.at(1).opener));
  EXPECT_EQ(reg.count(), 99);
}

TEST(ScreenRegistry, FactoriesInstancesAndActions) {
  xClearScreenRegistry();
  EXPECT_FALSE(xScreenRegistered("TFormDqAnal"));
  EXPECT_EQ(xCreateScreen("TFormDqAnal", nullptr), nullptr);
  xRegisterScreen("TFormDqAnal", [](QWidget* owner) { return new QWidget(owner); });
  QWidget owner;
  QWidget* w = xCreateScreen("TFormDqAnal", &owner);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->parentWidget(), &owner);
  {
    QWidget screen;
    xSetScreenInstance("FormDQGuest", &screen);
    EXPECT_EQ(xScreenInstance("FormDQGuest"), &screen);
  }
  EXPECT_EQ(xScreenInstance("FormDQGuest"), nullptr);  // a freed screen is gone
  int runs = 0;
  xRegisterAction("TxSMS.SendFree", [&](QWidget*) { return ++runs > 0; });
  EXPECT_TRUE(xRunAction("TxSMS.SendFree", nullptr));
  EXPECT_FALSE(xRunAction("Unknown", nullptr));
  EXPECT_EQ(runs, 1);
  xClearScreenRegistry();
  EXPECT_FALSE(xActionRegistered("TxSMS.SendFree"));
}

// A deferred screen is made once, at the first ask, and only then; a screen
// that names itself as the instance while it is made (as the order board
// does) is not made twice; a deferral withdrawn or cleared makes nothing.
TEST(ScreenRegistry, ADeferredScreenIsMadeAtItsFirstAsk) {
  xClearScreenRegistry();
  QWidget owner;
  int made = 0;
  xDeferScreenInstance("FormDQGuest", [&] {
    ++made;
    auto* w = new QWidget(&owner);
    xSetScreenInstance("FormDQGuest", w);  // as a screen may do in its constructor
    EXPECT_EQ(xScreenInstance("FormDQGuest"), w);
    return w;
  });
  EXPECT_TRUE(xHasScreenInstance("FormDQGuest"));
  EXPECT_EQ(xMadeScreenInstance("FormDQGuest"), nullptr);
  EXPECT_EQ(made, 0);
  QWidget* w = xScreenInstance("FormDQGuest");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(xScreenInstance("FormDQGuest"), w);
  EXPECT_EQ(xMadeScreenInstance("FormDQGuest"), w);
  EXPECT_EQ(made, 1);
  delete w;  // a freed screen is gone and not made again
  EXPECT_FALSE(xHasScreenInstance("FormDQGuest"));
  EXPECT_EQ(xScreenInstance("FormDQGuest"), nullptr);
  EXPECT_EQ(made, 1);

  // A factory that makes nothing leaves no instance.
  xDeferScreenInstance("FormKVImage", [] { return nullptr; });
  EXPECT_EQ(xScreenInstance("FormKVImage"), nullptr);
  EXPECT_FALSE(xHasScreenInstance("FormKVImage"));

  // Withdrawn three ways: an empty maker, a null instance, the clear.
  const auto never = [] {
    ADD_FAILURE() << "a withdrawn screen was made";
    return nullptr;
  };
  xDeferScreenInstance("FormA", never);
  xDeferScreenInstance("FormA", {});
  xDeferScreenInstance("FormB", never);
  xSetScreenInstance("FormB", nullptr);
  xDeferScreenInstance("FormC", never);
  xClearScreenRegistry();
  for (const char* form : {"FormA", "FormB", "FormC"}) {
    EXPECT_FALSE(xHasScreenInstance(form)) << form;
    EXPECT_EQ(xScreenInstance(form), nullptr) << form;
  }
}

TEST(ScreenRegistry, OrderWindowsAreFoundAgainByTheirNameOnly) {
  QWidget owner;
  xRegisterOrderWindow([](QWidget* o, const TOrderWindowArgs&) { return new QWidget(o, Qt::Window); });
  TOrderWindowArgs args;
  args.WindowName = "Formc250308101010123";
  QPointer<QWidget> made = xCreateOrderWindow(&owner, args);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->objectName(), "Formc250308101010123");
  EXPECT_FALSE(made->isVisible());
  EXPECT_EQ(xBringWindowForward("Formc250308101010123"), made.data());
  EXPECT_TRUE(made->isVisible());
  EXPECT_EQ(xBringWindowForward("Formc999"), nullptr);

  // Another top-level window that bears a name is none of the order windows.
  QWidget stranger;
  stranger.setObjectName("Formc999");
  EXPECT_EQ(xBringWindowForward("Formc999"), nullptr);
  EXPECT_FALSE(stranger.isVisible());

  // A window without a name is kept nowhere; a freed one is found no more.
  QPointer<QWidget> unnamed = xCreateOrderWindow(&owner, TOrderWindowArgs());
  ASSERT_NE(unnamed, nullptr);
  EXPECT_TRUE(unnamed->objectName().isEmpty());
  delete made.data();
  EXPECT_EQ(xBringWindowForward("Formc250308101010123"), nullptr);
  xRegisterOrderWindow({});
}
