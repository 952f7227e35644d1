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
#include "tables/xTableSwap.h"

#include <functional>
#include <memory>

namespace {

using wtest::root;

// The rows are added in the order 135080, 137070, 135090, 138160, which differs from POST order,
// so a test can tell a record number from a position in the sorted grid.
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
      // UP takes the address from its third word on, so "서울 강남구 역삼동" gives "역삼동". The district 강남구
      // therefore stands in ADDR and ETC but not in UP.
      const QString post = r[0], addr = QString::fromUtf8(r[4]), dcode = r[3];
      // ETC joins postcode, address and terminal code with commas, as in "135080,서울 강남구 역삼동,A01".
      // The export test relies on that comma to recognise this column.
      ftest::appendRow(ds, {{"POST", post},
                            {"TCODE", r[1]},
                            {"TNAME", QString::fromUtf8(r[2])},
                            {"DCODE", dcode},
                            {"SIDO", "서울"},
                            {"UP", addr.section(' ', 2)},
                            {"ADDR", addr},
                            {"ETC", post + "," + addr + "," + dcode}});
    }
    ds.close();
  }
  ftest::RecordingMessages msgs;
};

void typeSearch(TFormKVSongHD& f, const QString& text) {
  QTest::keyClick(&f, Qt::Key_F10);
  // Focus is checked only when the window is active, because a platform that refuses activation
  // gives no widget the focus.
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
  // The screen stands on the last record here, so reaching 135080 shows that a new search does not
  // merely continue downwards from the current row. The blanks around the word must not spoil the
  // match.
  typeSearch(f, " 강남구 ");
  EXPECT_EQ(f.table().fieldText("POST"), "135080");
  EXPECT_EQ(f.LabelCount->text(), "1 / 4");
  QTest::keyClick(&f, Qt::Key_F11);
  EXPECT_EQ(f.table().fieldText("POST"), "135090");
  // 135090 is second in POST order but was appended third, so "3 / 4" shows that the counter gives
  // the record number and not the grid position.
  EXPECT_EQ(f.LabelCount->text(), "3 / 4");
  EXPECT_TRUE(msgs.texts.isEmpty());
  // No further match: the message, and the grid stays where the search started.
  QTest::keyClick(&f, Qt::Key_F11);
  EXPECT_EQ(msgs.messages, QStringList{"해당 자료를 찾을수가 없습니다.\r확인후 다시 작업바랍니다."});
  EXPECT_EQ(f.table().fieldText("POST"), "135090");
  EXPECT_EQ(f.LabelCount->text(), "3 / 4");
  // A quote in the text is just a character.
  typeSearch(f, "강남\" .or. .T.");
  // If the quote ended a string inside an expression, the ".or. .T." after it would match every
  // row and move the cursor. A second "not found" message and an unchanged counter show that it
  // was searched for as plain text.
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
  // The driver must exist before the click: the dialog is modal and runs inside click(), so no
  // later line could fill it in. Closing it at the end lets click() return.
  ftest::ModalPoller<TFormDBF2Excel> driver([&](TFormDBF2Excel& d) {
    d.OutputFile = out;
    d.Save();
    d.close();
  });
  f.ButtonExport->click();
  QString error;
  const TxXlsRows back = xlstest::readFreeXL(out, &error);
  // One title row and the four fixture rows. This is an ASSERT because the rows are indexed below.
  ASSERT_EQ(back.size(), 5) << error.toStdString();
  EXPECT_EQ(back[0], (QStringList{"우편번호", "우편번호앞", "우편번호뒤", "터미널코드", "도착지코드", "터미널명",
                                  "시도", "시군구", "구", "읍면동", "빌딩리", "시작번지", "끝번지", "전체주소",
                                  "배달주기", "배달점소명"}));
  EXPECT_EQ(back[1][0], "135080");
  EXPECT_EQ(back[1][13], "서울 강남구 역삼동");
  // The bare postcode is legitimate in the first column, so the check looks for it with the comma
  // that follows it in ETC.
  for (const QStringList& row : back) EXPECT_FALSE(row.join("|").contains("135080,")) << row.join("|").toStdString();
  f.close();
}

TEST_F(KVSongScreen, ImportNeedsTheAdministratorRight) {
  // Just the fourth flag differs from the sign-in of the import test further down, which may
  // import; it is the one this refusal depends on.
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
  // The screen may close itself after show() has returned, so the test waits for it instead of
  // checking at once.
  OD_WAIT_TRUE(!f.isVisible());
  ASSERT_EQ(msgs.messages.size(), 1);
  EXPECT_TRUE(msgs.messages[0].contains("KVSONGHD.DBF", Qt::CaseInsensitive));
}

TEST_F(KVSongScreen, RegisteredAndScreenshot) {
  RegisterWaybillScreens();
  for (const char* name : {"TFormKVSongCJ", "TFormKVSongHD", "TFormKVSongLG"}) EXPECT_TRUE(xScreenRegistered(name));
  // No parent is given, so the unique_ptr is what deletes the screen.
  std::unique_ptr<QWidget> w(xCreateScreen("TFormKVSongHD", nullptr));
  auto* f = qobject_cast<TFormKVSongHD*>(w.get());
  ASSERT_NE(f, nullptr);
  f->resize(1000, 420);
  f->show();
  QTest::qWait(50);
  const QString dir = QString::fromStdString(odtest::artefactDir());
  EXPECT_TRUE(f->grab().save(dir + "/waybills-kvsonghd.png"));
  f->close();
  // The registry outlives this test, so it is emptied to keep the entries away from later tests in
  // the same process.
  xClearScreenRegistry();
}

}  // namespace

// ---- "init" and the "skip" after it, in one screen, for every courier -----------------

#include "excel/xXlsWriter.h"
#include "text/xText.h"

namespace {

// The key column of every row, in record order.
QStringList keys(TKVSongKind kind) {
  xDataSet ds;
  xOpenKVSongTable(kind, root(), ds, false);
  const QString field = kind == TKVSongKind::CJ ? "KVCJ_A" : "POST";
  QStringList out;
  // Order 0 switches the index off. Rows then come as they were appended, which lets the test see
  // where an import put them.
  ds.setOrder(0);
  for (ds.table().goTop(); !ds.table().eof(); ds.table().skip(1)) out << xTrim(ds.fieldText(field));
  return out;
}

}  // namespace

TEST(KVSongImportScreen, InitReplacesTheRowsAndSkipWorksAfterIt) {
  ftest::RecordingMessages msgs;
  ftest::signIn({true, true, true, true});
  struct Case {
    TKVSongKind kind;
    std::function<std::unique_ptr<TxKVSongCodeForm>()> make;
  };
  // The screens are made through functions because each one must be built after its own table has
  // been created and filled inside the loop.
  const Case cases[] = {
      {TKVSongKind::CJ, [] { return std::make_unique<TFormKVSongCJ>(); }},
      {TKVSongKind::HD, [] { return std::make_unique<TFormKVSongHD>(); }},
      {TKVSongKind::LG, [] { return std::make_unique<TFormKVSongLG>(); }},
  };
  for (const Case& c : cases) {
    const TKVSongTableDef& def = xKVSongTable(c.kind);
    SCOPED_TRACE(def.table.toStdString());
    // Cuts the four characters of the extension, so KVSONGHD.DBF becomes KVSONGHD, the form
    // makeTable is given above.
    wtest::makeTable(def.table.left(def.table.size() - 4).toStdString());
    {
      xDataSet ds;
      xOpenKVSongTable(c.kind, root(), ds, false);
      for (const char* old : {"111111", "222222", "333333"})
        ftest::appendRow(ds, {{def.cellFields[0], old}, {def.cellFields[1], "옛"}});
    }
    const QString sheet = QString::fromStdString(odtest::home()) + "/" + def.table + ".XLS";
    {
      TxXlsWriter w;
      // The first row holds titles, so this sheet carries two records, the number the success
      // message must name.
      ASSERT_TRUE(w.Write(sheet, {{"키", "값"}, {"444444", "새"}, {"555555", "새"}}));
    }
    const QString again = QString::fromStdString(odtest::home()) + "/AGAIN.XLS";
    {
      TxXlsWriter w;
      ASSERT_TRUE(w.Write(again, {{"키", "값"}, {"555555", "또"}, {"666666", "또"}}));
    }
    auto screen = c.make();
    screen->show();
    QTest::qWait(20);
    // Only texts is emptied; messages still holds those of earlier couriers, which is why the
    // check below reads the last one.
    msgs.texts.clear();
    {
      ftest::ExcelImportDriver drive(sheet, "init");
      screen->ButtonImport->click();
    }
    for (const QString& t : msgs.texts) EXPECT_FALSE(t.contains("No index tag")) << t.toStdString();
    ASSERT_FALSE(msgs.messages.isEmpty());
    EXPECT_TRUE(msgs.messages.last().contains("정상적으로 2개의 자료가 처리되었습니다"))
        << msgs.messages.last().toStdString();
    // Had "init" appended instead of replacing, the three old keys would stand in front of these
    // two.
    EXPECT_EQ(keys(c.kind), (QStringList{"444444", "555555"}));
    // "skip" in the same screen: 555555 stays once for the couriers that
    // look keys up (the CJ table and LG's "skip" append or leave as they always have).
    msgs.texts.clear();
    {
      // The screen is deliberately not reopened: its table has just been replaced by "init", and
      // the second import must work on the new one with its index tags.
      ftest::ExcelImportDriver drive(again, "skip");
      screen->ButtonImport->click();
    }
    for (const QString& t : msgs.texts) EXPECT_FALSE(t.contains("No index tag")) << t.toStdString();
    const QStringList after = keys(c.kind);
    if (c.kind == TKVSongKind::CJ)
      EXPECT_EQ(after, (QStringList{"444444", "555555", "555555", "666666"}));
    else
      EXPECT_EQ(after, (QStringList{"444444", "555555", "666666"}));
    // The work file of the table swap must not be left behind after either import.
    EXPECT_FALSE(QFileInfo::exists(root() + "/" + xTableSwapWorkName()));
    screen->close();
  }
}
