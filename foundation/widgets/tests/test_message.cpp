// The information and yes/no boxes: sizing arithmetic, texts, keys, and the
// stock messages that go through them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "tests/FoundationTestSupport.h"
#include "platform/xbase/Record.h"
#include "settings/xSettings.h"
#include "text/xCodePage.h"
#include "widgets/xMessage.h"
#include "widgets/xSaveAsking.h"
#include "widgets/xMessageSeam.h"

// Checks the message boxes at three levels: the size worked out for a text, the real dialogs
// driven by keys and clicks, and the texts callers send. Tests of the real dialogs register a
// callback with ftest::whenModal and then open the box, since the opening call returns once the
// callback has closed it. The others put an ftest::RecordingMessages on the stack, which collects
// messages and questions in two lists and supplies the answer. The engine error tests also look
// for the English text in ENGINE.LOG.
struct SizeCase {
  const char* text;
  bool yesNo;
  int width, height, first, second;  // first: OK or yes left; second: no left
};

TEST(MessageBoxSize, FollowsTheArithmetic) {
  // With n the bytes of the longest line, the width is 290 + 5n for the OK box and 340 + 5n for
  // yes/no, and the height is 120 + 12 per line. OK stands at 90 + 5n/2, yes at 32 + 5n/2 and no
  // 128 further right. For 가나다 n is 6, so the width is 320 and OK is at 105.
  const SizeCase cases[] = {
      {"12345678901234567890", false, 390, 132, 140, 0},  // 20 bytes, one line
      {"a\rb\rc", false, 295, 156, 92, 0},                // three lines; 5/2 = 2.5 -> 2
      {"abc", false, 305, 132, 98, 0},                    // 15/2 = 7.5 -> 8
      {"가나다\r12", false, 320, 144, 105, 0},            // Korean counts 2 bytes each
      {"12345678901234567890", true, 440, 132, 82, 210},  // yes/no box
      {"a\nb", true, 355, 132, 40, 168},                  // LF is no separator
      {"", false, 290, 132, 90, 0},
  };
  for (const SizeCase& c : cases) {
    const xMessageBoxGeometry g = xMessageBoxSize(QString::fromUtf8(c.text), c.yesNo);
    SCOPED_TRACE(c.text);
    EXPECT_EQ(g.width, c.width);
    EXPECT_EQ(g.height, c.height);
    if (c.yesNo) {
      EXPECT_EQ(g.yesLeft, c.first);
      EXPECT_EQ(g.noLeft, c.second);
    } else {
      EXPECT_EQ(g.okLeft, c.first);
    }
  }
}

TEST(Message, BackslashesShowAsSlashesOnlyInTheInformationBox) {
  ftest::RecordingMessages r(false);
  r.answer = true;
  EXPECT_TRUE(xMessage("C:\\DATA\\DQM.DBF"));
  EXPECT_TRUE(xMessageYN("C:\\DATA\\DQM.DBF"));
  ASSERT_EQ(r.messages.size(), 1);
  EXPECT_EQ(r.messages[0], "C:/DATA/DQM.DBF");
  EXPECT_EQ(r.questions[0], "C:\\DATA\\DQM.DBF");
}

TEST(Message, RealInformationBoxIsSizedAndClosesOnEsc) {
  bool checked = false;
  // Registered before the box opens, since xRunMessageBox blocks until the box is closed.
  ftest::whenModal<QWidget>([&](QWidget* w) {
    auto* box = qobject_cast<TFormKVMessage*>(w);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), " 확인");
    EXPECT_EQ(box->size(), QSize(390, 132));
    EXPECT_EQ(box->AdvSmoothButtonOK->x(), 140);
    // The two leading line breaks are not counted as lines: the height above is still 120 + 12 =
    // 132.
    EXPECT_EQ(box->LabelMessage->text(), "\n\n12345678901234567890");
    EXPECT_TRUE(box->windowFlags() & Qt::WindowStaysOnTopHint);
    // A failed ASSERT leaves the callback alone, not the test, so this flag tells whether the
    // checks ran to the end.
    checked = true;
    QTest::keyClick(box, Qt::Key_Escape);
  });
  xRunMessageBox("12345678901234567890");  // returns once Esc closed it
  EXPECT_TRUE(checked);
}

// No recorder stands here, so xMessage opens the real box and the slashes are seen in its label.
TEST(Message, DefaultHandlerShowsTheSystemBoxWithSlashes) {
  QString shown;
  ftest::whenModal<QWidget>([&](QWidget* w) {
    auto* box = qobject_cast<TFormKVMessage*>(w);
    ASSERT_NE(box, nullptr);
    shown = box->LabelMessage->text();
    box->AdvSmoothButtonOK->click();
  });
  xMessage("C:\\DATA\\DQM.DBF");
  EXPECT_EQ(shown, "\n\nC:/DATA/DQM.DBF");
}

TEST(Message, YesNoBoxAnswersByKeys) {
  struct KeyCase {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    bool expected;
  };
  const KeyCase cases[] = {{Qt::Key_Y, Qt::NoModifier, true},
                           {Qt::Key_N, Qt::NoModifier, false},
                           {Qt::Key_Y, Qt::AltModifier, true},
                           {Qt::Key_Escape, Qt::NoModifier, false}};
  for (const KeyCase& c : cases) {
    // Each pass puts its callback in place before its box opens; c can be captured by reference
    // because the box closes within the same pass.
    ftest::whenModal<QWidget>([&](QWidget* w) {
      auto* box = qobject_cast<TFormKVMessageYN*>(w);
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->size(), QSize(355, 156));  // three lines of 3 bytes
      EXPECT_EQ(box->AdvSmoothButtonNo->x() - box->AdvSmoothButtonYes->x(), 128);
      QTest::keyClick(box, c.key, c.mods);
    });
    EXPECT_EQ(xRunMessageBoxYN("abc\rdef\rghi"), c.expected) << c.key;
  }
  ftest::whenModal<QWidget>([](QWidget* w) { w->close(); });  // the close box counts as no
  EXPECT_FALSE(xRunMessageBoxYN("abc"));
}

TEST(Message, DamagedTableMessage) {
  ftest::RecordingMessages r(false);
  // With false the text is shown as a message and the result is true. With true, below, it goes
  // out as a question and the result is the opposite of the answer.
  EXPECT_TRUE(xDbfErrorMessage(false));
  ASSERT_EQ(r.messages.size(), 1);
  EXPECT_TRUE(r.messages[0].startsWith("데이타베이스파일의 조작에 문제가 발생하였습니다.\r\r"));
  // No support site is set on a new PC: the text names none.
  EXPECT_TRUE(r.messages[0].contains("고객지원팀에\r"));
  EXPECT_FALSE(r.messages[0].contains("홈페이지("));
  EXPECT_TRUE(r.messages[0].endsWith("보내주시면 신속한 문제해결이 가능합니다.\r\r"));

  r.answer = true;  // go on despite the problem
  EXPECT_FALSE(xDbfErrorMessage(true));
  r.answer = false;
  EXPECT_TRUE(xDbfErrorMessage(true));
  ASSERT_EQ(r.questions.size(), 2);
  EXPECT_TRUE(r.questions[0].endsWith("\r\r문제발생을 무시하고 계속작업을 하시겠습니까 ?"));
}

TEST(Message, EveryOtherFailureInEnglishIsSaidInKoreanAndLogged) {
  const QString fault = QStringLiteral(
      "자료를 처리하는 중에 프로그램 오류가 발생하여 작업을 마치지 못하였습니다.\r"
      "자세한 내용은 LOG 폴더의 ENGINE.LOG 파일에 기록하였습니다.");
  const QString io = QStringLiteral(
      "파일을 읽거나 쓰지 못하였습니다.\r데이터 폴더에 연결되어 있는지, 쓸 수 있는 권한이 있는지 확인한 뒤 다시 "
      "하십시오.");
  // These errors carry text alone, so the message must come from the English wording and the path
  // in it. "No space left on device" gets the disk text although it is a write failure,
  // DB202612.DBF gets its table name despite the digits, and 1-0.UND gets no name in front. Korean
  // letters in a folder name do not make the text count as Korean.
  const QList<std::pair<const char*, QString>> cases = {
      {"Invalid index expression [KVM05+]", fault},
      {"Cannot perform this operation on a closed table", fault},
      {"Field KVX99 not found in /data/DQM.DBF", QStringLiteral("고객(DQM.DBF) ") + fault},
      {"std::bad_alloc", fault},
      {"Cannot write table /data/COIN/DB202612.DBF: No space left on device",
       QStringLiteral("디스크에 빈 공간이 없어 금전출납부(DB202612.DBF) 자료를 저장하지 못하였습니다.\r"
                      "빈 공간을 만든 뒤 다시 하십시오.")},
      {"Cannot read table /data/KVC.DBF: Input/output error", QStringLiteral("거래처(KVC.DBF) ") + io},
      {"Lock error on /data/KVM.NSX: Permission denied", QStringLiteral("거래처 직원(KVM.NSX) ") + io},
      {"Cannot write /data/ACTION/1-0.UND: Read-only file system", io},
      {"Cannot open table /home/홍길동/DQM.DBF: Permission denied", QStringLiteral("고객(DQM.DBF) ") + io},
      {"Invalid password for table /data/KVPASS21.DBF",
       QStringLiteral("사용자(KVPASS21.DBF) 파일의 암호가 맞지 않아 열 수 없습니다.")},
  };
  for (const auto& [english, korean] : cases) {
    SCOPED_TRACE(english);
    ftest::RecordingMessages r(false);
    // The std:: text goes in as a standard exception and the rest as xbase::Error, so both types
    // are covered.
    if (QByteArray(english).startsWith("std::"))
      xEngineErrorMessage(std::runtime_error(english));
    else
      xEngineErrorMessage(xbase::Error(english));
    ASSERT_EQ(r.messages.size(), 1);
    EXPECT_EQ(r.messages[0], korean);
    QFile log(xLogFile(QStringLiteral("ENGINE.LOG")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // Decoding from CP949 matters for the case with Korean letters in its path.
    EXPECT_TRUE(xFromCP949(log.readAll()).contains(QString::fromUtf8(english)));
  }
  // A text of our own in Korean stands as it is (a path in it is no English).
  ftest::RecordingMessages r(false);
  xEngineErrorMessage(std::runtime_error("영수증프린터를 열 수 없습니다 : COM1"));
  xEngineErrorMessage(std::runtime_error("'/data/홍길동' 폴더를 만들 수 없습니다"));
  EXPECT_EQ(r.messages, QStringList({QStringLiteral("영수증프린터를 열 수 없습니다 : COM1"),
                                     QStringLiteral("'/data/홍길동' 폴더를 만들 수 없습니다")}));
}

TEST(Message, EngineFailuresOfTheKindsStaffMeetAreShownInKorean) {
  struct Case {
    xbase::ErrorKind kind;
    const char* file;
    const char* english;
    const char* field;
    const char* korean;  // what the message begins with
  };
  // Here kind, file and field are handed over separately. An index or memo file takes the name of
  // its table, while KVZZ.DBF appears as the bare file name. FieldValue has two wordings, one for
  // a number too large and one for a value that is not a number. DQD20 has no caption in force, so
  // the field name itself is shown.
  const Case cases[] = {
      {xbase::ErrorKind::TableDamaged, "/data/DQM.DBF", "Damaged table", "",
       "고객(DQM.DBF) 파일이 손상되어 사용할 수 없습니다."},
      {xbase::ErrorKind::MemoDamaged, "/data/KVC.SMT", "Damaged memo", "", "거래처(KVC.SMT) 메모 파일이 손상되어"},
      {xbase::ErrorKind::IndexDamaged, "/data/KVM.NSX", "Damaged index", "",
       "거래처 직원(KVM.NSX) 인덱스 파일이 손상되었습니다."},
      {xbase::ErrorKind::InUse, "/data/KVM.DBF", "In use", "",
       "거래처 직원(KVM.DBF) 파일을 다른 사용자가 사용하고 있어"},
      {xbase::ErrorKind::LockTimeout, "/data/KVZZ.DBF", "Lock time-out", "",
       "KVZZ.DBF 자료를 다른 사용자가 사용하고 있습니다."},
      {xbase::ErrorKind::FieldValue, "/data/COIN/DB202612.DBF", "Numeric overflow in field KVB12 of DB202612.DBF",
       "KVB12", "금전출납부(DB202612.DBF) 자료의 '지 출' 칸에 넣기에는 숫자가 너무 커서"},
      {xbase::ErrorKind::FieldValue, "/data/DATA/P261216.DBF", "Numeric overflow in field DQD20 of P261216.DBF",
       "DQD20", "일일주문(P261216.DBF) 자료의 'DQD20' 칸에 넣기에는 숫자가 너무 커서"},
      {xbase::ErrorKind::FieldValue, "/data/KVBANK.DBF", "Data type mismatch: [x] for field KVB11 of KVBANK.DBF",
       "KVB11", "예금출납부(KVBANK.DBF) 자료의 '수 입' 칸에는 숫자만 넣을 수 있어"},
      {xbase::ErrorKind::DiskFull, "/data/DQM.NSW", "Cannot write /data/DQM.NSW: No space left on device", "",
       "디스크에 빈 공간이 없어 고객(DQM.NSW) 자료를 저장하지 못하였습니다."},
      {xbase::ErrorKind::Io, "/data/DQM.DBF", "Cannot read table /data/DQM.DBF: Input/output error", "",
       "고객(DQM.DBF) 파일을 읽거나 쓰지 못하였습니다."},
  };
  // The captions of the screen or import that runs.
  xFieldCaptionScope outer(QList<std::pair<QString, QString>>{{"KVB12", "바깥"}, {"KVB11", "수 입"}});
  // The inner scope wins for KVB12, so the message must say 지 출 and not 바깥; KVB11, which it lacks,
  // is still found in the outer one.
  xFieldCaptionScope inner(QList<std::pair<QString, QString>>{{"KVB12", "지 출"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ftest::RecordingMessages r(false);
    xEngineErrorMessage(xbase::Error(c.english, c.kind, c.file, c.field));
    ASSERT_EQ(r.messages.size(), 1);
    EXPECT_TRUE(r.messages[0].startsWith(QString::fromUtf8(c.korean))) << r.messages[0].toStdString();
    // No English reaches the clerk; it is in the log.
    EXPECT_FALSE(r.messages[0].contains(QString::fromUtf8(c.english))) << r.messages[0].toStdString();
    QFile log(xLogFile(QStringLiteral("ENGINE.LOG")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains(c.english));
  }
}

TEST(Message, FieldCaptionsHoldWhileTheirScopeLasts) {
  EXPECT_EQ(xFieldCaption("KVB12"), QString());
  {
    xFieldCaptionScope scope(QList<std::pair<QString, QString>>{{"KVB12", "지 출"}});
    // The lookup ignores case: the caption was given for KVB12.
    EXPECT_EQ(xFieldCaption("kvb12"), QStringLiteral("지 출"));
  }
  EXPECT_EQ(xFieldCaption("KVB12"), QString());
}

TEST(Message, WindowsColoursConvert) {
  // A Windows colour keeps red in its lowest byte: 8454143 is 0x80FFFF, so blue is 128 and green
  // and red are 255.
  EXPECT_EQ(xQColor(8454143), QColor(255, 255, 128));
  EXPECT_EQ(xWinColor(QColor(255, 255, 128)), 8454143u);
  // 16105118 is 0xF5BE9E, three different bytes, so swapping two channels in one direction alone
  // would change the result.
  EXPECT_EQ(xWinColor(xQColor(16105118)), 16105118u);
}

TEST(Message, AnEngineErrorInAHandlerIsShownAndEndsOnlyThatOperation) {
  ftest::RecordingMessages r(false);
  // The return type is spelled out because a lambda that just throws would be deduced as void. The
  // guard turns the exception into a message and false.
  EXPECT_FALSE(
      xDeliverGuarded([]() -> bool { throw xbase::Error("Cannot perform this operation on a closed table"); }));
  EXPECT_TRUE(xDeliverGuarded([] { return true; }));
  ASSERT_EQ(r.messages.size(), 1);
  EXPECT_TRUE(r.messages[0].startsWith(QStringLiteral("자료를 처리하는 중에 프로그램 오류가 발생하여")))
      << r.messages[0].toStdString();
}

// A writer's save run for a screen: the question it answers is asked once
// and a yes saves again agreed; refusals are shown, a declined question is
// not shown again, an engine error ends it.
TEST(Message, ASaveThatAnswersAQuestionIsAskedOnceAndSavedAgainOnAYes) {
  const QString question = QStringLiteral("번호가 중복되었습니다. 새 번호로 저장하겠습니까 ?");
  const QString refusal = QStringLiteral("저장할 수 없습니다.");
  // An empty xSaveAnswer stands for a save that went through, a text alone for a refusal, and a
  // text with true for a question.
  struct Case {
    const char* what;
    std::vector<xSaveAnswer> answers;  // by call
    bool yes;
    // True even after a refusal or a no; false is expected just for the engine error further down.
    bool result;
    QStringList calls;  // "n" a first save, "a" an agreed one
    QStringList questions, messages;
  } cases[] = {
      {"saved at once", {{}}, true, true, {"n"}, {}, {}},
      {"refused at once", {{refusal}}, true, true, {"n"}, {}, {refusal}},
      {"asked, yes", {{question, true}, {}}, true, true, {"n", "a"}, {question}, {}},
      {"asked, no", {{question, true}}, false, true, {"n"}, {question}, {}},
      {"asked, yes, then refused", {{question, true}, {refusal}}, true, true, {"n", "a"}, {question}, {refusal}},
      {"asked again when agreed: not asked twice",
       {{question, true}, {question, true}},
       true,
       true,
       {"n", "a"},
       {question},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ftest::RecordingMessages shown(c.yes);
    QStringList calls;
    const bool result = xSaveAsking([&](bool agreed) {
      // Recorded first, so the number of calls less one is the index of this call's answer; at()
      // throws if more saves are tried than the case plans.
      calls << (agreed ? "a" : "n");
      return c.answers.at(size_t(calls.size() - 1));
    });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(calls, c.calls);
    // If the agreed save returns the question again, it still stands here once and no message is
    // added.
    EXPECT_EQ(shown.questions, c.questions);
    EXPECT_EQ(shown.messages, c.messages);
  }
  ftest::RecordingMessages shown;
  int calls = 0;
  EXPECT_FALSE(xSaveAsking([&](bool) -> xSaveAnswer {
    ++calls;
    throw xbase::Error("lock time-out", xbase::ErrorKind::LockTimeout, "/data/KVC.DBF");
  }));
  EXPECT_EQ(calls, 1);
  ASSERT_EQ(shown.messages.size(), 1);
  EXPECT_TRUE(shown.messages[0].startsWith(QStringLiteral("거래처(KVC.DBF) 자료를 다른 사용자가 사용하고 있습니다.")));
  EXPECT_TRUE(shown.questions.isEmpty());
}
