// DM labels from the customer ledger: the ledger's DM button reaches the
// label window of the contact subsystem through the foundation's DM
// request, and the marked customers print on label paper L35 to a PDF.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "customers/tests/CustomersTestSupport.h"
#include "contact/DMLabelEngine.h"
#include "testsupport/TestHome.h"
#include "print/xPageSetupSeam.h"
#include "settings/xIniFile.h"
#include "shell/xDM.h"
#include "customers/ledger/uDQGuestRep.h"
#include "contact/uKVDM.h"
#include "grids/uListGrid.h"

namespace {

QString run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

TEST(DMFromLedger, SevenMarkedCustomersPrintOnOnePdfPageOfL35) {
  ctest::Tables t;
  const char* districts[] = {"강남구", "서초구", "송파구", "마포구", "종로구", "중구", "용산구", "성북구", "노원구"};
  for (int n = 1; n <= 9; ++n)
    ctest::addCustomer(t.dqm, n,
                       {{"KVM01", QStringLiteral("고객%1").arg(n)},
                        {"KVM39", "1"},
                        {"KVM31", QStringLiteral("13%1-08%1").arg(n)},
                        {"KVM32", QStringLiteral("서울 ") + QString::fromUtf8(districts[n - 1])},
                        {"KVM33", QStringLiteral("상세%1").arg(n)}});
  t.dqm.close();
  xEnsureLogFolder();
  xIniWrite(xDMIniPath(), "SET", "PAPERNO", "6");  // L35
  // An earlier start of the program in this process may have registered
  // the label window.
  xRegisterDMWindow({});
  {
    TFormDQGuestRep f;
    f.show();
    EXPECT_FALSE(f.BitBtnPrtDM->isEnabled()) << "no label window registered yet";
    f.close();
  }
  RegisterDMLabelScreens();
  TFormDQGuestRep f;
  f.show();
  ASSERT_TRUE(f.BitBtnPrtDM->isEnabled());
  QTest::keyClick(f.Grid, Qt::Key_F12);  // a new mark
  f.guests().setOrderByName("KVM05");
  f.guests().table().goTop();
  f.Grid->refresh();
  // Customers 1, 2, 4, 5, 6, 8 and 9 (Space marks and moves down).
  for (int key : {Qt::Key_Space, Qt::Key_Space, Qt::Key_Down, Qt::Key_Space, Qt::Key_Space, Qt::Key_Space, Qt::Key_Down,
                  Qt::Key_Space, Qt::Key_Space})
    QTest::keyClick(f.Grid, key);
  ASSERT_EQ(f.markedCount(), 7);
  const QString pdf = QDir(QString::fromStdString(odtest::home())).filePath("ledger-labels.pdf");
  TxPageSetupChoice choice;
  choice.mode = "PRT";
  choice.pdfFile = pdf;
  xPushPageSetupChoice(choice);
  bool shown = false;
  ftest::whenModal<TFormKVDM>([&](TFormKVDM* w) {
    shown = true;
    EXPECT_EQ(w->paper().Code, "L35");
    QTest::keyClick(w, Qt::Key_F9);
    w->reject();
  });
  f.BitBtnPrtDM->click();
  xRegisterDMWindow({});
  xClearPageSetupChoices();
  EXPECT_TRUE(shown);
  ASSERT_TRUE(QFileInfo::exists(pdf));
  EXPECT_TRUE(run("pdfinfo", {pdf}).contains(QRegularExpression("Pages:\\s+1\\n")));
  QStringList lines;
  for (const QString& l : run("pdftotext", {"-layout", pdf, "-"}).split('\n'))
    if (!l.trimmed().isEmpty()) lines << l.simplified();
  ASSERT_EQ(lines.size(), 12) << lines.join("\n").toStdString();
  EXPECT_EQ(lines[0], "서울 강남구 서울 서초구 서울 마포구");
  EXPECT_EQ(lines[3], "1 3 1 - 0 8 1 1 3 2 - 0 8 2 1 3 4 - 0 8 4");
  EXPECT_EQ(lines[4], "서울 종로구 서울 중구 서울 성북구");
  EXPECT_EQ(lines[10], "고객9 귀하");
  // The ledger shows every customer again.
  EXPECT_EQ(xbase::visibleCount(f.guests().table()), 9u);
  f.close();
}
