// Memo and list files: CP949 with CR LF, the empty memo that writes
// nothing, text the code page cannot hold, and file-name keys.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>

#include "tests/FoundationTestSupport.h"
#include "testsupport/TestHome.h"
#include "text/xCodePage.h"
#include "tables/xMemoFiles.h"
#include "widgets/xMessageSeam.h"
#include "settings/xSettings.h"

namespace {

// rec takes down the messages the memo functions show, so a test can check that a refusal was told
// and that a normal run stayed silent.
class MemoFiles : public ::testing::Test {
 protected:
  QString home() const { return QString::fromStdString(odtest::home()); }
  ftest::RecordingMessages rec;
};

}  // namespace

TEST_F(MemoFiles, SaveWritesCp949LinesAndCreatesTheFolder) {
  QPlainTextEdit memo;
  memo.setPlainText("첫째 줄 똠\n\n셋째 줄 햏");
  const QString path = home() + "/MEMO/DQM-12.TXT";
  ASSERT_TRUE(xSaveMemo(&memo, path));
  // Each line ends in CR LF, the last one too, though the memo text has no line end there. The
  // blank middle line shows up as two CR LF pairs in a row.
  EXPECT_EQ(ftest::readFile(path), xToCP949("첫째 줄 똠\r\n\r\n셋째 줄 햏\r\n"));

  QPlainTextEdit back;
  back.setPlainText("old");
  EXPECT_TRUE(xLoadMemo(&back, path));
  // The line end after the last line must not come back as an extra empty line, or a memo would
  // grow with each load and save.
  EXPECT_EQ(back.toPlainText(), memo.toPlainText());
  EXPECT_TRUE(rec.messages.isEmpty());
}

TEST_F(MemoFiles, EmptyMemoLeavesTheFileAlone) {
  const QString path = home() + "/MEMO/DQM-12.TXT";
  ftest::writeFile(path, "keep\r\n");
  QPlainTextEdit memo;
  EXPECT_FALSE(xSaveMemo(&memo, path));
  EXPECT_EQ(ftest::readFile(path), "keep\r\n");
  EXPECT_FALSE(xSaveMemo(&memo, home() + "/MEMO/NEW.TXT"));
  EXPECT_FALSE(QFile::exists(home() + "/MEMO/NEW.TXT"));
}

TEST_F(MemoFiles, TextOutsideTheCodePageIsRefusedAndNothingIsLost) {
  const QString path = home() + "/MEMO/DQM-7.TXT";
  ftest::writeFile(path, "keep\r\n");
  QPlainTextEdit memo;
  // Written as UTF-8 bytes: Korean text that CP949 holds, then one character it does not. One such
  // character refuses the whole memo.
  memo.setPlainText(QString::fromUtf8("배달 \xF0\x9F\x98\x80"));
  EXPECT_FALSE(xSaveMemo(&memo, path));
  EXPECT_EQ(ftest::readFile(path), "keep\r\n");
  ASSERT_EQ(rec.messages.size(), 1);
  EXPECT_TRUE(rec.messages[0].startsWith("메모에 저장할 수 없는 문자가 있습니다"));
}

TEST_F(MemoFiles, LoadOfMissingFileEmptiesAndBadBytesAreReported) {
  QPlainTextEdit memo;
  memo.setPlainText("stale");
  // A missing file is no failure: the load answers true and clears what the box showed before.
  EXPECT_TRUE(xLoadMemo(&memo, home() + "/MEMO/NONE.TXT"));
  EXPECT_TRUE(memo.toPlainText().isEmpty());

  // LF-only and CR-only line ends read as lines too; a lone lead byte is no text.
  const QString path = home() + "/MEMO/ODD.TXT";
  // The lead byte 0x81 needs a second byte, and a space cannot be one. The load still succeeds and
  // the space survives, which the check on the ending shows.
  ftest::writeFile(path, QByteArray("a\nb\rc\r\n\x81 d\r\n"));
  EXPECT_TRUE(xLoadMemo(&memo, path));
  EXPECT_TRUE(memo.toPlainText().startsWith("a\nb\nc\n")) << memo.toPlainText().toStdString();
  EXPECT_TRUE(memo.toPlainText().endsWith(" d"));
  EXPECT_EQ(rec.messages.size(), 1);
}

TEST_F(MemoFiles, LoadListTellsWhetherThereIsALine) {
  QStringList list{"stale"};
  // A missing file and an empty one both answer false, and either way the old entries are gone
  // from the list.
  EXPECT_FALSE(xLoadList(list, home() + "/none.txt"));
  EXPECT_TRUE(list.isEmpty());
  ftest::writeFile(home() + "/empty.txt", "");
  list = {"stale"};
  EXPECT_FALSE(xLoadList(list, home() + "/empty.txt"));
  EXPECT_TRUE(list.isEmpty());
  ftest::writeFile(home() + "/two.txt", xToCP949("하나\r\n둘\r\n"));
  EXPECT_TRUE(xLoadList(list, home() + "/two.txt"));
  EXPECT_EQ(list, (QStringList{"하나", "둘"}));
}

TEST_F(MemoFiles, FileNameKeys) {
  // A string holding one NUL character, which is not the same as an empty string. Padded numbers
  // pass, but blanks alone, a path separator, two dots or a NUL at either end do not.
  const QString nul(QChar(0));
  struct Case {
    QString key;
    bool safe;
  } cases[] = {{"      1234", true}, {"A-0099", true},    {"a.b", true},       {"", false},
               {"   ", false},       {"../X", false},     {"a/b", false},      {"a\\b", false},
               {"..", false},        {"12" + nul, false}, {nul + "12", false}, {nul, false}};
  for (const Case& c : cases) EXPECT_EQ(xIsSafeFileKey(c.key), c.safe) << c.key.toStdString();

  QDir().mkpath(xServerPath() + "/memo");
  // The padding is trimmed before the name is built, so a key of eight blanks and 12 gives
  // DQM-12.TXT.
  EXPECT_EQ(xCustomerMemoPath("        12"), xServerPath() + "/memo/DQM-12.TXT");  // existing folder's case
  EXPECT_EQ(xCorpPicturePath("5"), xServerPath() + "/IMAGE/MC5.OLE");
  EXPECT_EQ(xCustomerMemoPath("../../etc"), QString());
}

// A master record's entry is refused before anything is written: the number
// first, then the memo, then the other texts; the message names what CP949
// cannot hold.
TEST_F(MemoFiles, AnEntryIsRefusedForItsNumberOrTextsItCannotStore) {
  const QString refused = QStringLiteral("번호가 안됩니다");
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
  struct Case {
    const char* name;
    QString number, memo;
    QHash<QString, QString> texts;
    QString startsWith;  // empty: written
  } cases[] = {
      {"all storable", "  12", "메모\n둘째 줄", {{"KVM01", "홍길동"}}, QString()},
      {"blank number", "", "", {}, QString()},
      {"number naming a folder", "a/b", "", {}, refused},
      {"number and memo both bad", "..", emoji, {}, refused},
      {"memo", "12", "웃음" + emoji, {}, QStringLiteral("메모에 저장할 수 없는 문자가 있습니다 : ") + emoji},
      {"a text", "12", "", {{"KVM01", "a" + emoji}}, QStringLiteral("저장할 수 없는 문자가 있습니다 : ") + emoji},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A blank number passes here, though as a file key it would be refused.
    const QString r = xEntryRefusal(c.number, refused, c.memo, c.texts);
    // Every string starts with the empty string, so the case of no refusal needs a check of its
    // own.
    if (c.startsWith.isEmpty())
      EXPECT_TRUE(r.isEmpty()) << r.toStdString();
    else
      EXPECT_TRUE(r.startsWith(c.startsWith)) << r.toStdString();
  }
}

TEST_F(MemoFiles, AMemoBoxTextIsSavedAsItsLines) {
  const QString path = xServerPath() + "/MEMO/DQM-7.TXT";
  // CR LF, a bare LF and a last line without an end are handled alike, giving three lines.
  xSaveMemoText(QStringLiteral("첫 줄\r\n둘째 줄\n셋째"), path);
  EXPECT_EQ(xReadMemoLines(path), (QStringList{"첫 줄", "둘째 줄", "셋째"}));
  xSaveMemoText(QString(), path);  // an empty box leaves the file as it was
  EXPECT_EQ(xReadMemoLines(path).size(), 3);
  xSaveMemoText(QStringLiteral("x"), QString());  // no path, nothing written
}
