// The HD code-table screen: search keys, the record counter, export,
// import rights, and a screenshot with Korean rows.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "testsupport/QtWait.h"
#include "WaybillTestSupport.h"
#include "excel/tests/xls_readback.h"
#include "excel/uDBF2Excel.h"
#include "session/xRights.h"
#include "shell/xHandOff.h"
#include "uKVSongCodeForm.h"
#include "uWaybillScreens.h"
#include "widgets/xEdit.h"

namespace {

using wtest::root;

class KVSongScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    wtest::makeTable("KVSONGHD");
    xDataSet ds;
    xOpenKVSongTable(TKVSongKind::HD, root(), ds, false);
    const char* rows[][5] = {{"135080", "11", "강남", "A01", "서울 강남구 역삼동"},
                             {"137070", "21", "서초", "B01", "서울 서초구 서초동"},
                             {"135090", "12", "삼성", "A02", "서울 강남구 삼성동"},
                             {"138160", "31", "송파", "C01", "서울 송파구 가락동"}};
    for (auto& r : rows) {
      const QString post = r[0], addr = QString::fromUtf8(r[4]), dcode = r[3];
      ftest::appendRow(ds, {{"POST", post}, {"TCODE", r[1]}, {"TNAME", QString::fromUtf8(r[2])}, {"DCODE", dcode},
                            {"SIDO", "서울"}, {"UP", addr.section(' ', 2)}, {"ADDR", addr},
                            {"ETC", post + "," + addr + "," + dcode}});
    }
    ds.close();
  }
  ftest::RecordingMessages msgs;
};

void typeSearch(TFormKVSongHD& f, const QString& text) {
  QTest::keyClick(&f, Qt::Key_F10);
  EXPECT_TRUE(f.EditSearch->hasFocus() || !f.isActiveWindow());
  f.EditSearch->setText(text);
  QTest::keyClick(f.EditSearch, Qt::Key_Return);
}

TEST_F(KVSongScreen, SearchKeysAndCounter) {
  TFormKVSongHD f;
  f.show();
  QApplication::setActiveWindow(&f);
  QTest::qWait(20);
  EXPECT_EQ(f.windowTitle(), " 현대택배 일반 도착지터미널 코드관리");
  // Shown at the last record (tag 1, POST order: 138160 is last).
  EXPECT_EQ(f.LabelCount->text(), "4 / 4");
  typeSearch(f, " 강남구 ");
  EXPECT_EQ(f.table().fieldText("POST"), "135080");
  EXPECT_EQ(f.LabelCount->text(), "1 / 4");
  QTest::keyClick(&f, Qt::Key_F11);
  EXPECT_EQ(f.table().fieldText("POST"), "135090");
  EXPECT_EQ(f.LabelCount->text(), "3 / 4");
  EXPECT_TRUE(msgs.texts.isEmpty());
  // No further match: the message, and the grid stays where the search started.
  QTest::keyClick(&f, Qt::Key_F11);
  EXPECT_EQ(msgs.messages, QStringList{"해당 자료를 찾을수가 없습니다.\r확인후 다시 작업바랍니다."});
  EXPECT_EQ(f.table().fieldText("POST"), "135090");
  EXPECT_EQ(f.LabelCount->text(), "3 / 4");
  // A quote in the text is just a character.
  typeSearch(f, "강남\" .or. .T.");
  EXPECT_EQ(msgs.messages.size(), 2);
  EXPECT_EQ(f.LabelCount->text(), "3 / 4");
  QTest::keyClick(&f, Qt::Key_Escape);
  EXPECT_FALSE(f.isVisible());
}

TEST_F(KVSongScreen, ExportHasTheTitlesAndNoSearchText) {
  const QString out = QString::fromStdString(odtest::home()) + "/HD-OUT.XLS";
  TFormKVSongHD f;
  f.show();
  QTest::qWait(20);
  ftest::ModalPoller<TFormDBF2Excel> driver([&](TFormDBF2Excel& d) {
    d.OutputFile = out;
    d.Save();
    d.close();
  });
  f.ButtonExport->click();
  QString error;
  const TxXlsRows back = xlstest::readFreeXL(out, &error);
  ASSERT_EQ(back.size(), 5) << error.toStdString();
  EXPECT_EQ(back[0], (QStringList{"우편번호", "우편번호앞", "우편번호뒤", "터미널코드", "도착지코드", "터미널명",
                                  "시도", "시군구", "구", "읍면동", "빌딩리", "시작번지", "끝번지", "전체주소",
                                  "배달주기", "배달점소명"}));
  EXPECT_EQ(back[1][0], "135080");
  EXPECT_EQ(back[1][13], "서울 강남구 역삼동");
  for (const QStringList& row : back) EXPECT_FALSE(row.join("|").contains("135080,")) << row.join("|").toStdString();
  f.close();
}

TEST_F(KVSongScreen, ImportNeedsTheAdministratorRight) {
  ftest::signIn({true, true, true, false});
  TFormKVSongHD f;
  f.show();
  QTest::qWait(20);
  f.ButtonImport->click();
  EXPECT_EQ(msgs.messages, QStringList{xNoAdminMessageText()});
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  f.close();
}

TEST_F(KVSongScreen, MissingTableClosesTheScreen) {
  QFile::remove(root() + "/KVSONGHD.DBF");
  TFormKVSongHD f;
  f.show();
  OD_WAIT_TRUE(!f.isVisible());
  ASSERT_EQ(msgs.messages.size(), 1);
  EXPECT_TRUE(msgs.messages[0].contains("KVSONGHD.DBF", Qt::CaseInsensitive));
}

TEST_F(KVSongScreen, RegisteredAndScreenshot) {
  RegisterWaybillScreens();
  for (const char* name : {"TFormKVSongCJ", "TFormKVSongHD", "TFormKVSongLG"}) EXPECT_TRUE(xScreenRegistered(name));
  std::unique_ptr<QWidget> w(xCreateScreen("TFormKVSongHD", nullptr));
  auto* f = qobject_cast<TFormKVSongHD*>(w.get());
  ASSERT_NE(f, nullptr);
  f->resize(1000, 420);
  f->show();
  QTest::qWait(50);
  const QString dir = QString::fromStdString(odtest::artefactDir());
  EXPECT_TRUE(f->grab().save(dir + "/waybills-kvsonghd.png"));
  f->close();
  xClearScreenRegistry();
}

}  // namespace
