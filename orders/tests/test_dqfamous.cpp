// Frequent delivery places: FindPlace, the consonant keys, the keypad, the
// writes, and the window driven by keys.
#include <gtest/gtest.h>

#include <QComboBox>
#include <deque>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "foundation/tests/FoundationTestSupport.h"
#include "MenusTestSupport.h"
#include "shell/xSideDialogs.h"
#include "tables/xTableModel.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "entry/uDQFamousMenu.h"
#include "entry/uMenuScreens.h"
#include "widgets/xEdit.h"
#include "testsupport/RowElsewhere.h"
#include "testsupport/TestPaths.h"

namespace {

// The \r characters are part of the text. The window test compares the whole message, so they must
// match too.
const QString kNotFound = QStringLiteral("해당 자료를 찾을수가 없습니다.\r확인후 다시 작업바랍니다.");

// Titles in tag order (byte order of CP949): letters and digits, then 똠
// (8C 63), then the syllables.
std::vector<mtest::Place> shopPlaces() {
  // The rows are deliberately unsorted; the tag puts them in order. By first byte the quoted title
  // (22) leads, then 1번지상가 (31), ABC빌딩 (41), 똠얌식당 (8C), 가람병원 (B0) and the other syllables up to
  // 행복아파트. The expected landings below follow that order.
  return {{"한빛아파트", "서울 중구 한빛로 1", "한빛아파트"},
          {"ABC빌딩", "서울 종로구", "ABC빌딩"},
          {"1번지상가", "서울 마포구", "1번지상가"},
          {"똠얌식당", "서울 강남구", "똠얌식당"},
          {"가람병원", "서울 서초구 가람로 5", "가람병원 본관"},
          {"까치마을", "서울 노원구", "까치마을"},
          {"나래호텔", "서울 중구", "나래호텔"},
          {"행복아파트", "서울 중구 행복로 9", "행복아파트 101동"},
          {"\"큰\"문빌딩", "서울 용산구", "큰문빌딩"}};
}

// Reads the record the table stands on, so it shows where FindPlace has left the table.
QString titleOf(xDataSet& ds) { return ds.fieldText("DQF01"); }

}  // namespace

TEST(FamousPlaces, ConsonantKeysAndSyllables) {
  EXPECT_EQ(FamousPlaces::ConsonantKeys().size(), 14);
  EXPECT_EQ(FamousPlaces::SyllableOfKey(1), QStringLiteral("가"));
  EXPECT_EQ(FamousPlaces::SyllableOfKey(8), QStringLiteral("아"));
  EXPECT_EQ(FamousPlaces::SyllableOfKey(14), QStringLiteral("하"));
  // Tags run from 1 to 14; one past the end gives an empty string, not a syllable.
  EXPECT_EQ(FamousPlaces::SyllableOfKey(15), QString());
  // 똠 lies outside the block where 가 is B0 A1. With 8C as its first byte it sorts before 가, which
  // is why no consonant key reaches it.
  EXPECT_EQ(xToCP949(QStringLiteral("똠")), QByteArray("\x8c\x63"));
}

TEST(FamousPlaces, FindPlaceTable) {
  mtest::writePlaces(shopPlaces());
  xDataSet ds;
  OpenDQFTable(xServerPath(), ds, false);
  struct Case {
    const char* text;
    bool fromTop;
    FamousPlaces::Mode mode;
    const char* startAt;  // title of the current record before (nullptr: first)
    const char* lands;    // nullptr: not found, record stays
  };
  using M = FamousPlaces::Mode;
  // Initial takes the first title at or after the syllable, so 다 passes 나래호텔 and lands on 한빛아파트.
  // Containment looks inside titles: 빌딩 from the top meets the quoted title first, and with
  // fromTop false it goes on behind the current record to ABC빌딩, then finds nothing. The .OR. row
  // shows that quotes and operators in the search text are taken as plain characters.
  const std::vector<Case> cases = {
      {"가", true, M::Initial, nullptr, "가람병원"},
      {"나", true, M::Initial, nullptr, "나래호텔"},
      {"다", true, M::Initial, nullptr, "한빛아파트"},  // nothing of ㄷ: the next title after
      {"하", true, M::Initial, nullptr, "한빛아파트"},
      {"파", true, M::Initial, "가람병원", "한빛아파트"},
      {"빌딩", true, M::Containment, nullptr, "\"큰\"문빌딩"},
      {"빌딩", false, M::Containment, "\"큰\"문빌딩", "ABC빌딩"},
      {"빌딩", false, M::Containment, "ABC빌딩", nullptr},
      {"\"큰\"", true, M::Containment, nullptr, "\"큰\"문빌딩"},
      {"\" .OR. \"", true, M::Containment, "나래호텔", nullptr},
      {"아파트", true, M::Containment, nullptr, "한빛아파트"},
      {"아파트", false, M::Containment, "한빛아파트", "행복아파트"},
      {"까치", true, M::Containment, nullptr, "까치마을"},
  };
  for (const Case& c : cases) {
    // All cases share one table, so each starts from the top before moving to its own start
    // record.
    ds.table().goTop();
    if (c.startAt)
      while (!ds.table().eof() && titleOf(ds) != QString::fromUtf8(c.startAt)) ds.table().skip(1);
    // Taken after the move to startAt, so a search that fails has to bring the table back to that
    // record and not just to the top.
    const QString before = titleOf(ds);
    const bool found = FamousPlaces::FindPlace(ds.table(), QString::fromUtf8(c.text), c.fromTop, c.mode);
    EXPECT_EQ(found, c.lands != nullptr) << c.text;
    EXPECT_EQ(titleOf(ds), c.lands ? QString::fromUtf8(c.lands) : before) << c.text;
  }
  // ㅎ with nothing at or after 하: not found, the record stays.
  ds.close();
  mtest::writePlaces({{"가게", "a", "b"}, {"ABC", "a", "b"}, {"똠", "a", "b"}});
  OpenDQFTable(xServerPath(), ds, false);
  ds.table().goTop();
  // The order is ABC, 똠, 가게, so this stands on 똠. From the first record, a failed search that left
  // the table at the top would go unnoticed.
  ds.table().skip(1);
  const QString before = titleOf(ds);
  EXPECT_FALSE(FamousPlaces::FindPlace(ds.table(), QStringLiteral("하"), true, M::Initial));
  EXPECT_EQ(titleOf(ds), before);
}

TEST(FamousPlaces, LettersDigitsAndTtomAreNeverReachedByAConsonantKey) {
  // Each of these titles begins with a byte below B0, the first byte of 가: 41, 31, 8C and 7A. A
  // search for a title at or after any key's syllable therefore finds none.
  mtest::writePlaces({{"ABC", "a", "b"}, {"123", "a", "b"}, {"똠양", "a", "b"}, {"zeta", "a", "b"}});
  xDataSet ds;
  OpenDQFTable(xServerPath(), ds, false);
  for (int tag = 1; tag <= 14; ++tag) {
    ds.table().goTop();
    EXPECT_FALSE(
        FamousPlaces::FindPlace(ds.table(), FamousPlaces::SyllableOfKey(tag), true, FamousPlaces::Mode::Initial))
        << tag;
  }
}

TEST(FamousPlaces, KeypadBuildsTheSuffix) {
  QString s;
  // The suffix grows as 1, 10, 102; B takes off the last character, giving 10, and the final 1
  // makes 101.
  for (const char* k : {"1", "0", "2", "B", "1"}) s = FamousPlaces::PressKey(s, QString::fromLatin1(k));
  EXPECT_EQ(s, QStringLiteral("101"));
  // The suffix is joined to the place with one space, even where the place already ends in a
  // number of its own.
  EXPECT_EQ(FamousPlaces::ResultPlace2(QStringLiteral("행복아파트 101동"), s), QStringLiteral("행복아파트 101동 101"));
  EXPECT_EQ(FamousPlaces::PressKey(s, QStringLiteral("C")), QString());
  // B on an empty suffix leaves it empty.
  EXPECT_EQ(FamousPlaces::PressKey(QString(), QStringLiteral("B")), QString());
  EXPECT_EQ(FamousPlaces::PickItem(QStringLiteral("1"), QStringLiteral("가")), QStringLiteral("1가"));
  EXPECT_EQ(FamousPlaces::PickItem(QStringLiteral("1"), QString()), QStringLiteral("1"));
  // With both parts empty there is no joining space left over.
  EXPECT_EQ(FamousPlaces::ResultPlace2(QString(), QString()), QString());
  QString full(32, QLatin1Char('9'));
  EXPECT_EQ(FamousPlaces::PressKey(full, QStringLiteral("1")), full);  // 32 bytes at most
}

// ---- window -----------------------------------------------------------------------------

TEST(FamousMenu, ConsonantKeyAndNextAndTheirMessages) {
  ftest::RecordingMessages messages;
  mtest::writePlaces(shopPlaces());
  TFormDQFamousMenu f;
  f.show();
  EXPECT_EQ(f.windowTitle(), QStringLiteral(" 배달장소를 등록 및 선택합니다"));
  EXPECT_EQ(f.modeCaption(), QStringLiteral("자료조회"));
  // The buttons count from 0 and the tags from 1, so index 13 is tag 14.
  f.ConsonantButtons[13]->click();  // ㅎ
  EXPECT_EQ(f.EditTitle->text(), QStringLiteral("한빛아파트"));
  EXPECT_EQ(f.ResultPlace2->text(), QStringLiteral("한빛아파트"));
  EXPECT_TRUE(messages.texts.isEmpty());

  QTest::keyClick(&f, Qt::Key_F8);
  f.EditSearch->setText(QStringLiteral("아파트"));
  QTest::keyClick(f.EditSearch, Qt::Key_Return);
  // The window already stood on 한빛아파트, and Return finds it again: this search starts at the top.
  // The Next button starts behind the current record instead.
  EXPECT_EQ(f.EditTitle->text(), QStringLiteral("한빛아파트"));
  f.ButtonNext->click();
  EXPECT_EQ(f.EditTitle->text(), QStringLiteral("행복아파트"));
  f.ButtonNext->click();  // after the last match
  EXPECT_EQ(messages.messages, QStringList{kNotFound});
  EXPECT_EQ(f.EditTitle->text(), QStringLiteral("행복아파트"));
  // The failed search must leave the grid's current row in step with the edit fields, so both are
  // checked.
  EXPECT_EQ(f.model()->index(f.model()->currentRow(), 0).data().toString(), QStringLiteral("행복아파트"));
}

TEST(FamousMenu, KeypadResultAndSelect) {
  ftest::RecordingMessages messages;
  mtest::writePlaces({{"행복아파트", "서울 중구 행복로 9", "행복아파트 101동", "정문으로 오세요"}});
  TFormDQFamousMenu f;
  f.show();
  for (const char* k : {"1", "0", "2", "B", "1"}) f.keypadButton(QString::fromLatin1(k))->click();
  EXPECT_EQ(f.EditSuffix->text(), QStringLiteral("101"));
  EXPECT_EQ(f.ResultPlace2->text(), QStringLiteral("행복아파트 101동 101"));
  f.ComboSuffix->setCurrentIndex(6);
  // setCurrentIndex does not emit activated, which Qt sends for a choice made by the user, so the
  // test emits it itself.
  emit f.ComboSuffix->activated(6);  // "가"
  // The picked item is added straight to the keypad digits, 101 and 가, with no space between them.
  EXPECT_EQ(f.ResultPlace2->text(), QStringLiteral("행복아파트 101동 101가"));
  // The key goes to the grid and not to the window, so F12 must also work while the grid has the
  // focus.
  QTest::keyClick(f.Grid, Qt::Key_F12);
  EXPECT_EQ(f.result(), QDialog::Accepted);
  EXPECT_EQ(f.Result.Title, QStringLiteral("행복아파트"));
  EXPECT_EQ(f.Result.Place1, QStringLiteral("서울 중구 행복로 9"));
  // The result carries the second place as composed with the suffix; title, first place and memo
  // come back as stored.
  EXPECT_EQ(f.Result.Place2, QStringLiteral("행복아파트 101동 101가"));
  EXPECT_EQ(f.Result.Memo, QStringLiteral("정문으로 오세요"));
}

TEST(FamousMenu, MovingShowsTheNewPlaceWithoutTheSuffix) {
  ftest::RecordingMessages messages;
  mtest::writePlaces({{"가", "p1", "가동"}, {"나", "p1", "나동"}});
  TFormDQFamousMenu f;
  f.show();
  f.keypadButton("7")->click();
  EXPECT_EQ(f.ResultPlace2->text(), QStringLiteral("가동 7"));
  f.Grid->setFocus();
  f.NavNext->click();
  EXPECT_EQ(f.ResultPlace2->text(), QStringLiteral("나동"));
  // Moving keeps the typed suffix in its field but leaves it out of the result. The next key adds
  // to it, 7 and then 0, so the result becomes 나동 70 and not 나동 0.
  EXPECT_EQ(f.EditSuffix->text(), QStringLiteral("7"));
  f.keypadButton("0")->click();
  EXPECT_EQ(f.ResultPlace2->text(), QStringLiteral("나동 70"));
}

TEST(FamousMenu, NewPlaceWithA600ByteMemoReadsBackAfterReopening) {
  ftest::RecordingMessages messages;
  mtest::writePlaces({});
  QString memo;
  // Each line takes 20 bytes in CP949, so 20 lines make 400, and 399 once the last line break is
  // cut. The loop below adds 201 single-byte letters to reach 600.
  for (int i = 0; i < 20; ++i) memo += QStringLiteral("정문옆 골목으로 %1번\n").arg(i % 10);
  memo = memo.left(memo.size() - 1);
  ASSERT_GE(xCP949Length(memo), 300);
  while (xCP949Length(memo) < 600) memo += QLatin1Char('x');
  // The loop can only lengthen the memo, so this also catches a text that was too long from the
  // start.
  ASSERT_EQ(xCP949Length(memo), 600);
  {
    // The inner block destroys the first window, so the second one has to load the memo from the
    // table.
    TFormDQFamousMenu f;
    f.show();
    QTest::keyClick(&f, Qt::Key_F2);
    EXPECT_EQ(f.modeCaption(), QStringLiteral("신규입력"));
    EXPECT_FALSE(f.ButtonSelect->isEnabled());
    QTest::keyClicks(f.EditTitle, QStringLiteral("abc"));
    EXPECT_EQ(f.EditTitle->text(), QStringLiteral("ABC"));  // upper case
    f.EditPlace1->setText(QStringLiteral("서울 중구"));
    f.EditPlace2->setText(QStringLiteral("ABC빌딩"));
    f.EditMemo->setPlainText(memo);
    // F12 depends on the mode: during an entry it saves and returns to viewing, while in viewing
    // mode it selects the place and closes.
    QTest::keyClick(&f, Qt::Key_F12);
    EXPECT_EQ(f.modeCaption(), QStringLiteral("자료조회"));
    EXPECT_EQ(f.model()->rowCount(), 1);
    // Back in viewing mode, Escape closes the window. During a change it would just cancel the
    // entry.
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_EQ(f.result(), QDialog::Rejected);
  }
  TFormDQFamousMenu g;
  g.show();
  EXPECT_EQ(g.EditTitle->text(), QStringLiteral("ABC"));
  EXPECT_EQ(g.EditMemo->toPlainText(), memo);
  EXPECT_TRUE(messages.texts.isEmpty());
}

TEST(FamousMenu, ChangeCancelDeleteAndAnEmptyTitle) {
  ftest::RecordingMessages messages;
  mtest::writePlaces({{"가람병원", "p1", "p2"}, {"나래호텔", "q1", "q2"}});
  TFormDQFamousMenu f;
  f.show();
  QTest::keyClick(&f, Qt::Key_F3);
  EXPECT_EQ(f.modeCaption(), QStringLiteral("자료수정"));
  f.EditPlace2->setText(QStringLiteral("바뀐곳"));
  QTest::keyClick(&f, Qt::Key_Escape);  // cancels the edit, the window stays
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(f.EditPlace2->text(), QStringLiteral("p2"));
  QTest::keyClick(&f, Qt::Key_F3);
  f.EditPlace2->setText(QStringLiteral("바뀐곳"));
  QTest::keyClick(&f, Qt::Key_F12);
  EXPECT_EQ(f.EditPlace2->text(), QStringLiteral("바뀐곳"));

  // One refusal is queued, for the first F4. The second F4 finds no queued answer and the row is
  // deleted, so an unanswered question counts as yes here.
  messages.answers = {false};
  QTest::keyClick(&f, Qt::Key_F4);
  EXPECT_EQ(messages.questions.value(0), QStringLiteral("가람병원  p1\r\r확실히 삭제하겠습니까?"));
  EXPECT_EQ(f.model()->rowCount(), 2);
  QTest::keyClick(&f, Qt::Key_F4);
  EXPECT_EQ(f.model()->rowCount(), 1);
  // After the deletion the window shows the remaining place, not the fields of the deleted one.
  EXPECT_EQ(f.EditTitle->text(), QStringLiteral("나래호텔"));
  EXPECT_EQ(f.modeCaption(), QStringLiteral("자료조회"));

  QTest::keyClick(&f, Qt::Key_F2);  // an empty title still appends
  QTest::keyClick(&f, Qt::Key_F12);
  EXPECT_EQ(f.model()->rowCount(), 2);
}

TEST(FamousMenu, OtherSubsystemsPickThroughTheRegistry) {
  ftest::RecordingMessages messages;
  mtest::writePlaces(shopPlaces());
  // Must come before xPickDeliveryPlace, which reaches the window through what is registered here.
  RegisterMenuScreens();
  // Set up before the pick, because the modal window blocks the caller until it is closed; the
  // handler presses F12 from inside.
  ftest::whenModal<TFormDQFamousMenu>([](TFormDQFamousMenu* d) {
    EXPECT_EQ(d->EditSearch->text(), QStringLiteral("나래"));
    QTest::keyClick(d, Qt::Key_F12);
  });
  TDeliveryPlace place;
  EXPECT_TRUE(xPickDeliveryPlace(nullptr, QStringLiteral("나래"), place));
  // 나래호텔 is not the first title in tag order, so the window must have searched for the given text
  // before F12 selected the record.
  EXPECT_EQ(place.Title, QStringLiteral("나래호텔"));
}

// A place being changed is deleted or changed by another PC before F12:
// told in Korean, naming it; a refusal keeps the typed entry and leaves
// DQF.DBF byte for byte as the other PC left it; a place gone can be saved
// as a new one, a change written over.
TEST(FamousMenu, APlaceDeletedOrChangedElsewhereIsNeverWrittenUnasked) {
  ftest::RecordingMessages messages;
  const struct {
    const char* name;
    // Given to the other process: either "delete" or a field name followed by its new value.
    QStringList peer;
    // Answers are used in the order asked. A single true accepts the first question; two false
    // values decline two in a row.
    std::deque<bool> answers;
    const char* asked;
    bool refused;
  } cases[] = {
      {"deleted, kept", {"delete"}, {false}, "다른 컴퓨터에서 삭제된 배달장소 가람병원입니다.", true},
      {"deleted, saved as new", {"delete"}, {true}, "다른 컴퓨터에서 삭제된 배달장소 가람병원입니다.", false},
      {"changed, kept",
       {"DQF02", "딴곳"},
       {false, false},
       "다른 컴퓨터에서 바뀐 배달장소 가람병원입니다 (장소1).",
       true},
      {"changed, written over",
       {"DQF02", "딴곳"},
       {true},
       "다른 컴퓨터에서 바뀐 배달장소 가람병원입니다 (장소1).",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mtest::writePlaces({{"가람병원", "p1", "p2"}});
    TFormDQFamousMenu f;
    f.show();
    const uint32_t recNo = 1;
    QTest::keyClick(&f, Qt::Key_F3);
    ASSERT_EQ(f.modeCaption(), QStringLiteral("자료수정"));
    f.EditPlace2->setText(QStringLiteral("바뀐곳"));
    // The other process writes after F3 and after the typing, so the window is still holding the
    // values it loaded earlier.
    odtest::rowElsewhere(ORDERS_PEER, xServerPath(), "DQF.DBF", recNo, c.peer);
    // Read after the other process has written, so the comparison below shows that this window
    // added nothing of its own.
    const QByteArray before = ftest::readFile(xServerPath() + "/DQF.DBF");
    messages.restart(c.answers);
    QTest::keyClick(&f, Qt::Key_F12);
    EXPECT_TRUE(messages.firstShown(QString::fromUtf8(c.asked)));
    if (c.refused) {
      EXPECT_EQ(f.modeCaption(), QStringLiteral("자료수정"));
      EXPECT_EQ(f.EditPlace2->text(), QStringLiteral("바뀐곳"));
      EXPECT_EQ(ftest::readFile(xServerPath() + "/DQF.DBF"), before);
    } else {
      EXPECT_EQ(f.modeCaption(), QStringLiteral("자료조회"));
      xDataSet dqf;
      OpenDQFTable(xServerPath(), dqf, false);
      QStringList places;
      // Counts the rows as well as checking the text: a place saved as new and one written over
      // must both leave a single row. The field is trimmed before it is compared.
      for (dqf.table().goTop(); !dqf.table().eof(); dqf.table().skip(1)) places << xTrim(dqf.fieldText("DQF03"));
      EXPECT_EQ(places, QStringList{QStringLiteral("바뀐곳")});
    }
    f.close();
  }
}
