// The two postal-table screens driven by keys: the prefill of
// "자동입력기능", the move of "자동수정기능", saving a row (search text and
// area code by the screen's rule), delete, the rebuild, the sort dialog,
// the rights of the rebuild and the imports, and screenshots.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <deque>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include "testsupport/ForkedChild.h"
#include "testsupport/TestHome.h"
#include "address/tests/ZipFixtures.h"
#include "address/uPostMain.h"
#include "address/uZipMain.h"
#include "address/uZipSort.h"
#include "settings/xSettings.h"
#include "widgets/xEdit.h"

using namespace zipfix;

namespace {

void fillPost() {
  makeTables();
  xDataSet post;
  OpenPostCode(home(), post, false);
  addPost(post, "135-080", "서울", "강남구", "역삼동");
  addPost(post, "135-090", "서울", "강남구", "삼성동");
  addPost(post, "612-020", "부산", "해운대구", "우동", "051");
}

void fillRoad() {
  xDataSet road;
  OpenZipCode(home(), road, false);
  addRoad(road, {"135-080", "서울특별시", "강남구", "", "테헤란로", "강남파이낸스센터", "역삼동"});
  addRoad(road, {"445-893", "경기도", "화성시", "봉담읍", "동화길", "", "동화리", "031"});
  addRoad(road, {"135-081", "서울특별시", "강남구", "", "역삼로", "", "역삼동"});
}

void key(QWidget* w, Qt::Key k) { QTest::keyClick(w, k); }

// The POSTCODE rows as "ZIPCODE|DDD|ETC" in record order.
QStringList postRows() {
  xDataSet ds;
  OpenPostCode(home(), ds, false);
  QStringList out;
  ds.setOrder(0);
  for (ds.table().goTop(); !ds.table().eof(); ds.table().skip())
    out << ds.fieldText("ZIPCODE") + "|" + ds.fieldText("DDD") + "|" + ds.fieldText("ETC");
  return out;
}

class PostalScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    xSetSession(xSessionInfo{});
    fillPost();
    fillRoad();
  }
  ftest::RecordingMessages msgs;
};

}  // namespace

TEST_F(PostalScreens, AutoFillPrefillsThePostcodeAndSelectsItsBlanks) {
  xWriteFound("POSTAUTO", 1);
  TFormPostMain f;
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  EXPECT_TRUE(f.CheckBoxAutoEdit->isChecked());
  EXPECT_EQ(f.Mode(), "자료조회");
  EXPECT_EQ(f.xEditCODE->text(), "135-080");
  key(&f, Qt::Key_F2);
  EXPECT_EQ(f.Mode(), "신규입력");
  EXPECT_EQ(f.xEditCODE->text(), "135-   ");
  EXPECT_TRUE(f.xEditCODE->hasFocus());
  EXPECT_EQ(f.xEditCODE->selectionStart(), 4);
  EXPECT_EQ(f.xEditCODE->selectedText(), "   ");
  EXPECT_EQ(f.xEditSIDO->text(), "서울");
  EXPECT_EQ(f.xEditDONG->text(), "역삼동");
  EXPECT_EQ(f.xEditDDD->text(), "02 ");
  // Typed into the blanks, F12 stores the new row with its search text.
  QTest::keyClicks(f.xEditCODE, "777");
  EXPECT_EQ(f.xEditCODE->text(), "135-777");
  f.xEditDONG->setText("논현동");
  key(&f, Qt::Key_F12);
  EXPECT_EQ(f.Mode(), "자료조회");
  EXPECT_EQ(postRows().last(), "135-777|02|서울 강남구 논현동")
      << postRows().join(" / ").toStdString() << msgs.texts.join(" / ").toStdString();

  // Without the prefill: blanks, the postcode kept and selected.
  f.CheckBoxAutoEdit->setChecked(false);
  key(&f, Qt::Key_F2);
  EXPECT_EQ(f.xEditSIDO->text(), "    ");
  for (TxEdit* e : {f.xEditGUGUN, f.xEditDONG, f.xEditBUNJI, f.xEditDDD}) EXPECT_EQ(e->text(), " ");
  EXPECT_EQ(f.xEditCODE->selectedText(), f.xEditCODE->text());
  key(&f, Qt::Key_Escape);
  EXPECT_EQ(f.Mode(), "자료조회");
  f.close();
  EXPECT_EQ(xReadFound("POSTAUTO"), 0);
}

TEST_F(PostalScreens, SejongRowStartsWithSejongsiAndNoDoubleBlanks) {
  TFormPostMain f;
  f.show();
  key(&f, Qt::Key_F2);
  f.xEditCODE->setText("339-012");
  f.xEditSIDO->setText("세종");
  f.xEditGUGUN->setText(" ");
  f.xEditDONG->setText("조치원읍");
  f.xEditBUNJI->setText("");
  f.xEditDDD->setText("044");
  key(&f, Qt::Key_F12);
  EXPECT_EQ(postRows().last(), "339-012|044|세종시 조치원읍");
  f.close();
}

TEST_F(PostalScreens, AutoModiMovesOnAndStaysOnTheLastRow) {
  xWriteFound("POSTMODI", 1);
  TFormPostMain f;
  f.show();
  EXPECT_TRUE(f.CheckBoxAutoModi->isChecked());
  // Zip order: 135-080, 135-090, 612-020.
  key(&f, Qt::Key_F3);
  EXPECT_EQ(f.Mode(), "자료수정");
  f.xEditBUNJI->setText("1-10");
  key(&f, Qt::Key_F12);
  EXPECT_EQ(f.xEditCODE->text(), "135-090");
  EXPECT_EQ(postRows()[0], "135-080|02|서울 강남구 역삼동 1-10");
  key(&f, Qt::Key_F3);
  key(&f, Qt::Key_F12);
  EXPECT_EQ(f.xEditCODE->text(), "612-020");
  key(&f, Qt::Key_F3);
  f.xEditBUNJI->setText("9");
  key(&f, Qt::Key_F12);
  EXPECT_EQ(f.xEditCODE->text(), "612-020") << "the last row stays";
  EXPECT_EQ(postRows()[2], "612-020|051|부산 해운대구 우동 9");
  // Without it the screen stays on the changed row.
  f.CheckBoxAutoModi->setChecked(false);
  f.NavFirst->click();
  key(&f, Qt::Key_F3);
  key(&f, Qt::Key_F12);
  EXPECT_EQ(f.xEditCODE->text(), "135-080");
  f.close();
}

TEST_F(PostalScreens, DeleteAsksAndAnEmptyTableSaysSo) {
  {
    TFormPostMain f;
    f.show();
    msgs.answers = {true};
    key(&f, Qt::Key_F4);
    ASSERT_EQ(msgs.questions.size(), 1);
    EXPECT_EQ(msgs.questions[0], "135-080\r\r서울 강남구 역삼동\r\r확실히 삭제하겠습니까?");
    EXPECT_EQ(f.xEditCODE->text(), "135-090");
    f.close();
  }
  QFile::remove(home() + "/POSTCODE.DBF");
  QFile::remove(home() + "/POSTCODE.NSX");
  xDataSet ds;
  ASSERT_TRUE(xCreateTable(ds, home() + "/POSTCODE.DBF", "POSTCODE"));
  msgs.texts.clear();
  TFormPostMain f;
  f.show();
  key(&f, Qt::Key_F4);
  EXPECT_EQ(msgs.texts, QStringList{"삭제할 자료가 없습니다.\r\r확인 후 다시 작업바랍니다."});
  f.close();
}

TEST_F(PostalScreens, RebuildRecomputesEveryRow) {
  {
    xDataSet post;
    OpenPostCode(home(), post, false);
    addPost(post, "712-010", "경북", "경산시 하양읍", "", "000");
    addPost(post, "339-700", "세종", "", "조치원읍", "000");
  }
  TFormPostMain f;
  f.show();
  msgs.answers = {true};
  key(&f, Qt::Key_F7);
  EXPECT_EQ(msgs.questions.size(), 1);
  EXPECT_EQ(f.Mode(), "자료조회");
  EXPECT_EQ(postRows(), (QStringList{"135-080|02|서울 강남구 역삼동", "135-090|02|서울 강남구 삼성동",
                                     "612-020|051|부산 해운대구 우동", "712-010|053|경북 경산시 하양읍",
                                     "339-700|044|세종시 조치원읍"}));
  f.close();
}

TEST_F(PostalScreens, WithoutTheAdministratorRightRebuildAndImportsAreRefused) {
  ftest::signIn({true, true, true, false});
  TFormPostMain f;
  f.show();
  EXPECT_FALSE(f.SpeedButtonAll->isEnabled());
  key(&f, Qt::Key_F7);
  EXPECT_TRUE(msgs.texts.isEmpty()) << "F7 presses only an enabled button";
  f.Rebuild();
  TFormZipMain z;
  z.show();
  ftest::ModalPoller<QFileDialog> noFolder([](QFileDialog& d) { d.reject(); });
  z.ImportPostal();
  z.ImportMatching();
  EXPECT_EQ(noFolder.seen, 0);
  EXPECT_EQ(msgs.texts, QStringList(3, xNoAdminMessageText()));
  f.close();
  z.close();
}

TEST_F(PostalScreens, RoadNameScreenSavesSortsAndImportsFromTheChosenFolder) {
  TFormZipMain f;
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  EXPECT_EQ(f.Table.orderName(), "ZIPCODE");
  EXPECT_NE(f.DBGrid1->itemDelegateForColumn(0), nullptr);  // the active tag's column
  EXPECT_EQ(f.DBGrid1->itemDelegateForColumn(1), nullptr);
  // New keeps the current row's values as the starting point.
  key(&f, Qt::Key_F2);
  EXPECT_EQ(f.xEditGugun->text(), "강남구");
  f.xEditZipCode->setText("135-082");
  f.xEditDName->setText("논현로");
  key(&f, Qt::Key_F12);
  EXPECT_EQ(f.Table.fieldText("ETC"), "강남구 논현로");
  EXPECT_EQ(f.xEditZipCode->text(), "135-082");
  // The sort dialog: "2" picks the address order and closes.
  ftest::ModalPoller<TFormZipSort> sort([](TFormZipSort& d) {
    EXPECT_TRUE(d.RadioZip->isChecked());
    key(&d, Qt::Key_2);
  });
  key(&f, Qt::Key_F6);
  EXPECT_EQ(sort.seen, 1);
  EXPECT_EQ(f.Table.orderName(), "ETC");
  EXPECT_EQ(f.DBGrid1->itemDelegateForColumn(0), nullptr);
  EXPECT_NE(f.DBGrid1->itemDelegateForColumn(1), nullptr);
  // The folder dialog starts in the program's ZIPCODE folder; a folder
  // without the files leaves the table as it was.
  QString start;
  ftest::ModalPoller<QFileDialog> folder([&](QFileDialog& d) {
    start = d.directory().absolutePath();
    d.selectFile(home());
    static_cast<QDialog&>(d).accept();
  });
  msgs.answers = {true};
  f.ImportPostal();
  EXPECT_EQ(start, QDir(zipFolder()).absolutePath());
  EXPECT_TRUE(msgs.texts.last().startsWith("파일누락 : ")) << msgs.texts.last().toStdString();
  EXPECT_TRUE(f.Table.active());
  EXPECT_EQ(f.Table.table().recCount(), 4u);
  EXPECT_EQ(f.Mode(), "자료조회");
  f.close();
}

TEST_F(PostalScreens, ScreenshotsOfBothScreens) {
  const QString dir = QString::fromStdString(odtest::artefactDir());
  TFormPostMain p;
  p.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&p));
  QTest::qWait(50);
  EXPECT_TRUE(p.grab().save(dir + "/postmain.png"));
  p.close();
  TFormZipMain z;
  z.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&z));
  QTest::qWait(50);
  EXPECT_TRUE(z.grab().save(dir + "/zipmain.png"));
  z.close();
}

// A postal row being changed is deleted or changed by another program
// before F12 (a forked process writing the table as another PC would):
// told in Korean, naming the postcode; a refusal keeps the typed entry and
// leaves POSTCODE.DBF byte for byte as the other one left it; a row gone
// can be saved as a new one, a change written over.
TEST_F(PostalScreens, ARowDeletedOrChangedElsewhereIsNeverWrittenUnasked) {
  const struct {
    const char* name;
    bool deleteIt;  // else DONG (and the search text) becomes "대치동"
    std::deque<bool> answers;
    const char* asked;
    bool refused;
    const char* dong;  // the live 135-080 row's DONG afterwards ("" when none)
  } cases[] = {
      {"deleted, kept", true, {false}, "다른 컴퓨터에서 삭제된 우편번호 135-080입니다.", true, ""},
      {"deleted, saved as new", true, {true}, "다른 컴퓨터에서 삭제된 우편번호 135-080입니다.", false, "개포동"},
      {"changed, kept", false, {false, false}, "다른 컴퓨터에서 바뀐 우편번호 135-080입니다 (동).", true, "대치동"},
      {"changed, written over", false, {true}, "다른 컴퓨터에서 바뀐 우편번호 135-080입니다 (동).", false, "개포동"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const QString& f : QDir(home()).entryList({"POSTCODE.*"}, QDir::Files)) QFile::remove(home() + "/" + f);
    QDir(zipFolder()).removeRecursively();
    fillPost();
    TFormPostMain f;
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    ASSERT_EQ(f.xEditCODE->text(), "135-080");
    const uint32_t recNo = f.Table.table().recNo();
    key(&f, Qt::Key_F3);
    ASSERT_EQ(f.Mode(), "자료수정");
    f.xEditDONG->setText("개포동");
    {
      odtest::ForkedChild other([&](int ready) {
        {
          xDataSet ds;
          OpenPostCode(home(), ds, false);
          ds.table().goTo(recNo);
          xLockedWrite(ds.table(), [&] {
            if (c.deleteIt)
              ds.table().deleteRecord();
            else {
              ds.setFieldText("DONG", "대치동");
              ds.setFieldText("ETC", "서울 강남구 대치동");
            }
          });
        }  // closed before the test goes on
        odtest::ForkedChild::say(ready, "y");
        return 0;
      });
      ASSERT_EQ(other.read(1), "y");
    }
    const QByteArray before = ftest::readFile(home() + "/POSTCODE.DBF");
    msgs.restart(c.answers);
    key(&f, Qt::Key_F12);
    EXPECT_TRUE(msgs.firstShown(QString::fromUtf8(c.asked)));
    QStringList dongs;
    for (const QString& r : postRows())
      if (r.startsWith("135-080|")) dongs << r.section(' ', -1);
    EXPECT_EQ(dongs, *c.dong ? QStringList{QString::fromUtf8(c.dong)} : QStringList{})
        << postRows().join(" / ").toStdString();
    if (c.refused) {
      EXPECT_EQ(f.Mode(), "자료수정");
      EXPECT_EQ(f.xEditDONG->text().trimmed(), "개포동");
      EXPECT_EQ(ftest::readFile(home() + "/POSTCODE.DBF"), before);
    } else {
      EXPECT_EQ(f.Mode(), "자료조회");
    }
    f.close();
  }
}
