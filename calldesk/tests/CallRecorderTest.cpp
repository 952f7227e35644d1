/*
 * Records calls and text messages into a real log table and checks the rows written, the notices
 * given to the sink, and the rules for repeated keys and several writers. Recording ties the parts
 * together: it opens the log, gives the recorder a customer lookup that counts its calls, and
 * keeps what the recorder reports in a RecordingSink. Each test sends events to a recorder and
 * reads the rows back. The last two tests put two recorders on one log, first within one process
 * and then in two.
 */
#include <QRegularExpression>
#include <QFile>
#include <QSet>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "CallDeskFixture.h"
#include "CallRecorder.h"
#include "platform/xbase/Filter.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "testsupport/TestPaths.h"

using namespace cdtest;

namespace {

// Removes the log of the previous case.
void freshLog() {
  // QFile::remove just returns false for a file that is not there, so the first case may call this
  // too.
  for (const char* f : {"/KVCIDT.DBF", "/KVCIDT.NSX"}) QFile::remove(root() + f);
}

// Members are initialised in the order they are declared, and the recorder comes last because it
// is made from the log, settings, sink and keys above it. Its lambda also uses lookup and lookups
// through this, so a Recording must stay where it was made.
struct Recording {
  // The comma expression runs prepareRoot() for its effect and yields 0. It stands first so that
  // the root is ready before lookup is made on it.
  int ready = (prepareRoot(), 0);
  xDataSet log;
  CallerLookup lookup{root()};
  CallerSettings settings = CallerSettings::load(CallerReader::CallLog);
  RecordingSink sink;
  // A fixed seed gives the same draws on every run; SameDrawOnTwoPCsGivesTwoKeys uses the same
  // seed again for its second key maker.
  CallerKeyMaker keys{1234};
  int lookups = 0;
  CallRecorder recorder{log, settings,
                        [this](const QString& n, const QString& mode, TCallerData& d) {
                          // Counting here tells a lookup that was skipped from one that found
                          // nobody; the row looks the same in both cases.
                          ++lookups;
                          lookup.LookupCallerCustomer(n, mode, d);
                        },
                        &sink, keys};
  // The log is opened only here, after the recorder was made on it, so nothing can be recorded
  // before this body has run.
  Recording() {
    OpenKVCIDT(root(), log, false);
    lookup.setOptions(true, true);
  }
  uint32_t rows() { return log.table().recCount(); }
  // Moves the current record of the very table the recorder writes through. Record numbers start
  // at 1.
  QString at(uint32_t recno, const char* field) {
    log.table().goTo(recno);
    return log.fieldText(QLatin1String(field));
  }
};

TEST(CallRecorder, IncomingCalls) {
  // The search text holds 7654321 as well as 88887777, so the empty name in the 7 digit cases
  // comes from the skipped lookup and not from a number nobody has.
  addCustomer({{{"KVM05", "       201"},
                {"KVM01", "최단골"},
                {"KVM65", "88887777 7654321"},
                {"KVM32", "부산시"},
                {"KVM33", "3번지"}}});
  // Generated keys take their digits from this time: 2026-12-13 12:30:01.002 gives
  // c261213-123001002- and five more digits.
  xFixedClock clock(QDateTime(QDate(2026, 12, 13), QTime(12, 30, 1, 2)));
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> settings;
    int port, line;
    const char* label;
    const char* number;
    const char* buff;
    bool appended;
    bool lookedUp;
    const char* shown;
    const char* info;  // "" none; "*" the customer's lines
    const char* lineName;
    const char* headline;
    // Whether at least one window option is to be carried out. It is false for the missed call
    // although its settings turn four of them on.
    bool options;
  } cases[] = {
      {"7 digits not looked up",
       {{"SPMON", "N"}},
       1,
       1,
       "",
       "7654321",
       "",
       true,
       false,
       "7654321",
       "",
       "회선1x1",
       " 수신번호 : 7654321",
       true},
      {"7 digits marked as spam",
       {{"SPMON", "Y"}},
       1,
       1,
       "",
       "7654321",
       "",
       true,
       false,
       "7654321",
       "스팸",
       "회선1x1",
       " 수신번호 : 7654321",
       true},
      {"8 digits looked up",
       {{"SPMON", "Y"}},
       2,
       3,
       "",
       "88887777",
       "",
       true,
       true,
       "88887777",
       "*",
       "카운터",
       " 수신번호 : 88887777",
       true},
      {"2 digits dropped with NOLEN", {{"NOLEN", "Y"}}, 1, 1, "", "12", "", false, false, "", "", "", "", false},
      {"2 digits kept without NOLEN",
       {{"NOLEN", "N"}, {"SPMON", "N"}},
       1,
       1,
       "",
       "12",
       "",
       true,
       false,
       "12",
       "",
       "회선1x1",
       " 수신번호 : 12",
       true},
      {"? recorded",
       {{"NOBAL", "N"}},
       0,
       12,
       "",
       "?",
       "",
       true,
       false,
       "?",
       "",
       "회선12",
       " 발신자표시제한 : ---------",
       true},
      {"? dropped with NOBAL", {{"NOBAL", "Y"}}, 1, 1, "", "?", "", false, false, "", "", "", "", false},
      {"no number",
       {{"NOBAL", "N"}},
       1,
       25,
       "",
       "  ",
       "",
       true,
       false,
       "발신자표시제한",
       "",
       "회선1x25",
       " 발신자표시제한 : ---------",
       true},
      {"missed call",
       {{"SCRON", "Y"}, {"BIGON", "Y"}, {"OKCALL", "Y"}, {"TOPON", "Y"}},
       0,
       0,
       "LG01",
       "021234567",
       "B",
       true,
       true,
       "02  -123-4567",
       "",
       "LG01",
       " 수신번호 : 02  -123-4567",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshLog();
    Recording r;
    r.settings.set("CIDN23", "카운터");
    for (const auto& [k, v] : c.settings) r.settings.set(k, QString::fromUtf8(v));
    const auto result = r.recorder.RecordIncomingCall(c.port, c.line, QString::fromUtf8(c.label), "2026.12.13 12:30",
                                                      QString::fromUtf8(c.number), c.buff, "");
    // Stands before the branch because a dropped call must leave the recorder free as well.
    EXPECT_FALSE(r.recorder.busy());
    EXPECT_EQ(r.lookups, c.lookedUp ? 1 : 0);
    if (!c.appended) {
      EXPECT_EQ(result, CallRecorder::Result::Dropped);
      EXPECT_EQ(r.rows(), 0u);
      EXPECT_EQ(r.sink.calls(), 0);
      continue;
    }
    ASSERT_EQ(result, CallRecorder::Result::Appended);
    ASSERT_EQ(r.rows(), 1u);
    ASSERT_EQ(r.sink.appended.size(), 1u);
    ASSERT_EQ(r.sink.notices.size(), 1u);
    EXPECT_EQ(r.sink.appended[0].recno, 1u);
    EXPECT_EQ(r.recorder.knownCount(), 1u);
    const bool customer = QString::fromUtf8(c.info) == "*";
    EXPECT_EQ(r.at(1, "CIDDATE"), "2026.12.13");
    EXPECT_EQ(r.at(1, "CIDTIME"), "12:30");
    EXPECT_EQ(r.at(1, "CIDTELE"), QString::fromUtf8(c.shown));
    // CIDDATA keeps the number as it came, only trimmed, while CIDTELE holds the form shown: two
    // blanks give an empty CIDDATA beside 발신자표시제한 in CIDTELE.
    EXPECT_EQ(r.at(1, "CIDDATA"), QString::fromUtf8(c.number).trimmed());
    EXPECT_EQ(r.at(1, "CIDLINE"), QString::fromUtf8(c.lineName));
    EXPECT_EQ(r.at(1, "CIDBUFF"), c.buff);
    EXPECT_EQ(r.at(1, "CIDSTAT"), "T");
    EXPECT_EQ(r.at(1, "CIDMODE"), "P");
    EXPECT_EQ(r.at(1, "CIDSERI"), customer ? "       201" : "");
    EXPECT_EQ(r.at(1, "CIDNAME"), customer ? "최단골" : "");
    EXPECT_EQ(r.at(1, "CIDADDR"), customer ? "부산시 3번지" : "");
    const QString memo = r.at(1, "CIDMEMO");
    if (customer)
      EXPECT_TRUE(memo.startsWith(" 관리번호 : 201\r\n 고객성명 : 최단골")) << memo.toStdString();
    else
      EXPECT_EQ(memo, QString::fromUtf8(c.info));
    EXPECT_TRUE(QRegularExpression("^c\\d{6}-\\d{9}-\\d{5}$").match(r.at(1, "CIDSNUM")).hasMatch());
    EXPECT_TRUE(r.at(1, "CIDSNUM").startsWith("c261213-123001002-"));
    const CallNotice& n = r.sink.notices[0];
    EXPECT_EQ(n.headline, QString::fromUtf8(c.headline));
    EXPECT_EQ(n.row.key, r.at(1, "CIDSNUM"));
    EXPECT_TRUE(n.moveCurrentToOther);
    const bool anyOption =
        n.restoreWindow || n.alternateColour || n.autoClose || n.bigDisplay || n.awaySms || n.topButton;
    EXPECT_EQ(anyOption, c.options);
  }
}

TEST(CallRecorder, KnownKeyOnlyChangesTheBufferMark) {
  Recording r;
  // 0212345 has seven digits, so with SPMON on its row gets the spam text in CIDMEMO. That text
  // must still be there after the update.
  r.settings.set("SPMON", "Y");
  ASSERT_EQ(r.recorder.RecordIncomingCall(0, 0, "QN", "2026.12.13 09:00", "0212345", "", "q1001"),
            CallRecorder::Result::Appended);
  ASSERT_EQ(r.recorder.RecordIncomingCall(0, 0, "QN", "2026.12.13 09:05", "0212345", "", "q1002"),
            CallRecorder::Result::Appended);
  xbase::Table& t = r.log.table();
  std::string before;
  ASSERT_TRUE(t.readRecord(1, before));
  // Emptied so that the counts below belong to the second event of q1001 alone.
  r.sink = RecordingSink();
  // A second event of the same call: nothing but CIDBUFF changes.
  EXPECT_EQ(r.recorder.RecordIncomingCall(0, 0, "other", "2026.12.14 10:00", "999", "B", "q1001"),
            CallRecorder::Result::Updated);
  EXPECT_EQ(r.rows(), 2u);
  EXPECT_TRUE(r.sink.notices.empty());
  EXPECT_TRUE(r.sink.appended.empty());
  ASSERT_EQ(r.sink.updated.size(), 1u);
  EXPECT_EQ(r.sink.updated[0].first, 1u);
  EXPECT_EQ(r.sink.updated[0].second, "B");
  std::string after;
  ASSERT_TRUE(t.readRecord(1, after));
  const xbase::Field& buff = t.fields()[size_t(t.fieldIndex("CIDBUFF"))];
  for (size_t i = 0; i < before.size(); ++i) {
    // A raw record begins with its one-byte deletion mark, hence the 1 added to the field's
    // offset. Every byte outside CIDBUFF, the mark included, must be unchanged.
    if (i < size_t(1 + buff.offset) || i >= size_t(1 + buff.offset + buff.width)) {
      ASSERT_EQ(before[i], after[i]) << "byte " << i;
    }
  }
  EXPECT_EQ(r.at(1, "CIDBUFF"), "B");
  EXPECT_EQ(r.at(1, "CIDMEMO"), "스팸");
  EXPECT_EQ(r.at(2, "CIDBUFF"), "");
  // A key that only begins like a known one is a new call.
  EXPECT_EQ(r.recorder.RecordIncomingCall(0, 0, "QN", "2026.12.13 09:09", "0212345", "", "q100"),
            CallRecorder::Result::Appended);
  EXPECT_EQ(r.rows(), 3u);
  EXPECT_EQ(r.at(3, "CIDSNUM"), "q100");
}

TEST(CallRecorder, TextMessages) {
  addCustomer({{{"KVM05", "       301"}, {"KVM01", "문자손님"}, {"KVM65", "01033334444"}}});
  Recording r;
  ASSERT_EQ(r.recorder.RecordIncomingSms("QN", "2026.12.13 08:15", "01033334444", "첫줄\n둘째\r\n셋째\n", "q77"),
            CallRecorder::Result::Appended);
  EXPECT_EQ(r.lookups, 1);
  // A lone line feed becomes CR LF and an existing CR LF is not doubled. The customer's name goes
  // on a line of its own above the message.
  EXPECT_EQ(r.at(1, "CIDMEMO"), " 고 객 명: 문자손님\r\n\r\n첫줄\r\n둘째\r\n셋째\r\n");
  EXPECT_EQ(r.at(1, "CIDSTAT"), "S");
  EXPECT_EQ(r.at(1, "CIDSNUM"), "q77");
  EXPECT_EQ(r.at(1, "CIDTELE"), "010-3333-4444");
  EXPECT_EQ(r.at(1, "CIDSERI"), "       301");
  ASSERT_EQ(r.sink.notices.size(), 1u);
  const CallNotice& n = r.sink.notices[0];
  EXPECT_EQ(n.headline, " 문자수신 : 010-3333-4444");
  EXPECT_TRUE(n.text.endsWith("셋째\r\n"));
  EXPECT_FALSE(n.restoreWindow || n.topButton || n.alternateColour);

  // A short sender is looked up too; a long message is cut on a character
  // boundary to the 254 bytes of CIDMEMO; characters CP949 lacks are left out.
  QString longText;
  // 67 one-byte letters and 133 two-byte syllables make 333 bytes in CP949, well past the field's
  // 254.
  for (int i = 0; i < 200; ++i) longText += (i % 3 == 0) ? QStringLiteral("a") : QStringLiteral("가");
  ASSERT_EQ(r.recorder.RecordIncomingSms("QN", "2026.12.13 08:16", "114", longText + "😀", "q78"),
            CallRecorder::Result::Appended);
  EXPECT_EQ(r.lookups, 2);
  const QString memo = r.at(2, "CIDMEMO");
  const QByteArray bytes = xToCP949(memo);
  EXPECT_LE(bytes.size(), 254);
  // A two-byte syllable that no longer fits is left out whole, so one byte of the field may stay
  // unused.
  EXPECT_GE(bytes.size(), 253);
  EXPECT_TRUE(memo.startsWith(" 고 객 명: \r\n\r\na가가a"));
  EXPECT_TRUE(longText.startsWith(memo.mid(QStringLiteral(" 고 객 명: \r\n\r\n").size())));
}

// Two PCs whose key makers draw the same digits in the same millisecond
// still give their rows keys of their own.
TEST(CallRecorder, SameDrawOnTwoPCsGivesTwoKeys) {
  xFixedClock clock(QDateTime(QDate(2026, 12, 13), QTime(12, 30, 1, 2)));
  Recording r;
  xDataSet otherLog;
  OpenKVCIDT(root(), otherLog, false);
  CallerKeyMaker otherKeys{1234};  // the same draws as the first PC's
  // Given neither a lookup nor a sink, this recorder must append its row all the same.
  CallRecorder other(otherLog, r.settings, nullptr, nullptr, otherKeys);
  ASSERT_EQ(r.recorder.RecordIncomingCall(1, 1, "", "2026.12.13 12:30", "0212345678", "", ""),
            CallRecorder::Result::Appended);
  ASSERT_EQ(other.RecordIncomingCall(1, 1, "", "2026.12.13 12:30", "0212345678", "", ""),
            CallRecorder::Result::Appended);
  ASSERT_EQ(r.rows(), 2u);
  const QString first = r.at(1, "CIDSNUM"), second = r.at(2, "CIDSNUM");
  EXPECT_TRUE(first.startsWith("c261213-123001002-")) << first.toStdString();
  EXPECT_TRUE(second.startsWith("c261213-123001002-")) << second.toStdString();
  // One letter, 6, 9 and 5 digits and two dashes make 23: the second key differs in its last five
  // digits and is not made longer.
  EXPECT_EQ(second.size(), 23);
  EXPECT_NE(first, second);
  // Nobody keeps the append lock.
  otherLog.table().setLockTimeoutMs(100);
  otherLog.table().lockAppend();
  otherLog.table().unlockAppend();
}

// Two processes record into one log at the same time.
TEST(CallRecorder, TwoProcessesShareTheLog) {
  prepareRoot();
  {
    // The log is made and goes out of scope before the fork, so the children do not race to create
    // it and inherit no handle on it.
    xDataSet create;
    OpenKVCIDT(root(), create, false);
  }
  pid_t kids[2];
  for (pid_t& kid : kids) {
    kid = fork();
    ASSERT_GE(kid, 0);
    if (kid == 0) {
      // A failed expectation in a child would not reach the parent's test result, so the exit code
      // carries it: 1 for an exception, 2 for a call that was not appended.
      int code = 0;
      try {
        xDataSet log;
        OpenKVCIDT(root(), log, false);
        const CallerSettings settings = CallerSettings::load(CallerReader::CallLog);
        CallerKeyMaker keys;
        CallRecorder rec(log, settings, nullptr, nullptr, keys);
        for (int i = 0; i < 200; ++i)
          if (rec.RecordIncomingCall(1, 1, "", "2026.12.13 10:00", "0212345678", "", "") !=
              CallRecorder::Result::Appended)
            code = 2;
      } catch (...) {
        code = 1;
      }
      // _exit ends the child without returning into its copy of the test runner and without
      // flushing output buffers inherited from the parent.
      _exit(code);
    }
  }
  for (pid_t kid : kids) {
    int status = 0;
    ASSERT_EQ(waitpid(kid, &status, 0), kid);
    // False for a child ended by a signal, in which case there is no exit code to read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  xDataSet log;
  OpenKVCIDT(root(), log, false);
  xbase::Table& t = log.table();
  ASSERT_EQ(t.recCount(), 400u);
  QSet<QString> keys;
  for (uint32_t i = 1; i <= 400; ++i) {
    t.goTo(i);
    keys.insert(log.fieldText("CIDSNUM"));
  }
  // The set folds equal keys together, so 400 entries for 400 rows prove that no key was given
  // twice.
  EXPECT_EQ(keys.size(), 400);
  log.close();
  const std::string cmd =
      std::string(XBTOOL_PATH) + " check '" + root().toStdString() + "/KVCIDT.DBF' > /dev/null 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
}

}  // namespace
