// Shell routines of the common unit: web pages, COM registration, the start
// of CallDesk, the system check's table registry and the screen registry.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QWidget>

#include "FoundationTestSupport.h"
#include "TestHome.h"
#include "shell/xHandOff.h"
#include "widgets/xMessageSeam.h"

namespace {

QString home() { return QString::fromStdString(odtest::home()); }

}  // namespace

TEST(WebPage, AddressesOfBothKinds) {
  EXPECT_EQ(xWebPageUrl("/guide.htm", "h").toString(), xSupportSiteBase() + "/manualRoom/guide.htm");
  EXPECT_EQ(xWebPageUrl("u_cow102", "u").toString(), xSupportSiteBase() + "/rozaVedu/upgrade/co/u_cow102.htm");
}

TEST(WebPage, FailureIsReported) {
  ftest::RecordingMessages r(false);
  xSetUrlOpener([](const QUrl&) { return false; });
  EXPECT_TRUE(xOpenWebPage("u_cow102", "u"));
  xSetUrlOpener(nullptr);
  ASSERT_EQ(r.messages.size(), 1);
  EXPECT_EQ(r.messages[0], "인터넷을 통한 도움말자료실에 연결이 안됩니다.\r\r홈페이지(" + xSupportSiteHost() +
                               ")의 컴퓨터활용팁을 참조하십시오.");
}

TEST(RegisterServer, NeverReportsSuccess) {
  ftest::RecordingMessages r(false);
  const QString missing = home() + "/NAMOO.DLL";
  EXPECT_FALSE(xRegisterServer(missing));
  QFile f(home() + "/SUREM.DLL");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("MZ");
  f.close();
  EXPECT_FALSE(xRegisterServer(f.fileName()));
  ASSERT_EQ(r.messages.size(), 2);
  EXPECT_EQ(r.messages[0], missing + "을 찾을수가 없습니다\r프로그램이 설치된 폴더안에 반드시 이 파일이 있어야만 합니다");
  EXPECT_EQ(r.messages[1], f.fileName() + "를 레지스터에 등록할 수 없습니다.");
}

TEST(CallDesk, MissingProgramGivesTheInstallMessage) {
  ftest::RecordingMessages r(false);
  EXPECT_FALSE(xStartCallDesk(home()));
  ASSERT_EQ(r.messages.size(), 1);
  EXPECT_EQ(r.messages[0], xCallDeskMissingText());
  EXPECT_TRUE(r.messages[0].startsWith("발신자표시 프로그램 CallDesk.EXE\"를 별도로 설치하셔야 합니다\r고객지원실 문의 ☏"));
}

TEST(CallDesk, StartedFromTheGivenFolderWithTheArgumentOne) {
  ftest::RecordingMessages r(false);
  const QString dir = home() + "/bin";
  QDir().mkpath(dir);
  const QString out = home() + "/args.txt";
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
                         "DQP.DBF", "DQA.DBF", "DQB.DBF", "DQF.DBF/SMT"};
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
