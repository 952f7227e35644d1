// The cash-receipt list's row operations without a window: the issue
// lists' range, the interactive cancel against a real local approval
// server, and deleting a row.
#include <gtest/gtest.h>

#include <QProcess>

#include "CashTestSupport.h"
#include "rcptauth/tests/FakeApprovalServer.h"
#include "platform/xbase/Filter.h"
#include "testsupport/TestHome.h"
#include "cash/CashReceiptAuthorizer.h"
#include "cash/ECashAuthorization.h"
#include "cash/ECashListOps.h"
#include "cash/uKVECashCancel.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "testsupport/TestPaths.h"

namespace {

using cashtest::addReceipt;
using cashtest::CashTable;
using cashtest::recnoOf;

using cashtest::answer;
using cashtest::cp;

// ---- issue-list ranges ------------------------------------------------------------

class CashIssueRange : public ::testing::Test {
 protected:
  CashTable t;

  void SetUp() override {
    // The trailing numbers are the record numbers the expected lists use; rows are added in this
    // order to keep them true. Near misses are built in: 11 has one digit more than the identity
    // of 1, 4 has customer 151 beside 15, and 3 and 12 have an item shorter and longer than that
    // of 2.
    struct Row {
      const char* date;
      const char* month;
      const char* state;
      const char* identity;
      const char* item;
      const char* customer;
    } rows[] = {
        {"2025.03.01", "2025.03", "승인완료", "010-1234-5678", "세트", "        15"},              // 1
        {"2025.03.08", "2025.03", "승인완료", "010-1234-5678", "O'Neil 세트", "        15"},       // 2
        {"2025.03.08", "2025.03", "승인실패", "010-9999-0000", "O'Neil", "        16"},            // 3
        {"2025.03.15", "2025.03", "승인완료", "123-45-67891", "세트", "       151"},               // 4
        {"2025.03.16", "2025.03", "승인취소", "010-1234-5678", "세트", "        15"},              // 5
        {"2025.03.31", "2025.03", "승인완료", "010-5555-5555", "세트", ""},                        // 6
        {"2025.04.01", "2025.04", "승인완료", "010-1234-5678", "O'Neil 세트", "        15"},       // 7
        {"2025.02.28", "2025.02", "승인완료", "010-1234-5678", "세트", "        15"},              // 8
        {"", "2025.05", "", "010-1234-5678", "세트", "        15"},                                // 9, unsent
        {"", "2025.05", "", "010-1234-5678", "O'Neil 세트", "        15"},                         // 10, unsent
        {"2025.03.08", "2025.03", "승인완료", "010-1234-56789", "세트", "        17"},             // 11
        {"2025.03.09", "2025.03", "승인완료", "010-7777-7777", "O'Neil 세트 특대", "        18"},  // 12
    };
    int n = 0;
    for (const Row& r : rows)
      addReceipt(t.ds, {{"KVEC18", QStringLiteral("1000-%1").arg(++n, 5, 10, QLatin1Char('0'))},
                        {"KVEC01", QString::fromUtf8(r.date)},
                        {"KVEC02", QString::fromUtf8(r.month)},
                        {"KVEC10", QString::fromUtf8(r.state)},
                        {"KVEC04", QString::fromUtf8(r.identity)},
                        {"KVEC17", QString::fromUtf8(r.item)},
                        {"KVEC14", QString::fromUtf8(r.customer)}});
  }

  // Returns the record numbers a condition lets through. Order 0 walks the table in record order,
  // so the result can be compared with an ascending list, and the query is cleared afterwards so
  // the next case starts from the whole table.
  std::vector<uint32_t> selected(const xbase::Condition& c) {
    xbase::Table& tb = t.ds.table();
    t.ds.setOrder(0);
    xbase::setQuery(tb, c);
    std::vector<uint32_t> out;
    for (tb.goTop(); !tb.eof(); tb.skip(1)) out.push_back(tb.recNo());
    xbase::clearQuery(tb);
    return out;
  }
};

TEST_F(CashIssueRange, TitlesAndRowsOfEveryRange) {
  auto day = [](const char* d) {
    TECashScope46 s;
    s.DateMode = 1;
    s.Day = QString::fromUtf8(d);
    return s;
  };
  // DateMode is 1 for a day, 2 for a month and 3 for a period. By default nothing narrows the
  // month: Scope 0 needs no value and Option A takes both approved and other receipts.
  auto month = [](const char* m, int scope = 0, const char* value = "", char option = 'A') {
    TECashScope46 s;
    s.DateMode = 2;
    s.Month = QString::fromUtf8(m);
    s.Scope = scope;
    s.Value = QString::fromUtf8(value);
    s.Option = QLatin1Char(option);
    return s;
  };
  auto period = [](const char* from, const char* to) {
    TECashScope46 s;
    s.DateMode = 3;
    s.From = QString::fromUtf8(from);
    s.To = QString::fromUtf8(to);
    return s;
  };
  // Expected rows are easiest to check by what stays out. The identity case drops row 11, the item
  // case drops 3 and 12, and customer 15 drops 4, so values are compared whole. Y leaves out the
  // failed 3 and the cancelled 5, and N keeps just those two.
  struct Case {
    const char* name;
    TECashScope46 scope;
    const char* title;
    // The unsent rows 9 and 10 have the month 2025.05 but no issue date, so a period over that May
    // selects nothing: the period goes by KVEC01, not KVEC02.
    std::vector<uint32_t> rows;
  } cases[] = {
      {"day", day("2025.03.08"), "기간별 발행내역서 ( 일별: 2025.03.08 )", {2, 3, 11}},
      {"month", month("2025.03"), "기간별 발행내역서 ( 월별: 2025.03 )", {1, 2, 3, 4, 5, 6, 11, 12}},
      {"period",
       period("2025.03.01", "2025.03.15"),
       "기간별 발행내역서 ( 기간: 2025.03.01 ~ 2025.03.15 )",
       {1, 2, 3, 4, 11, 12}},
      {"identity", month("2025.03", 1, "010-1234-5678"), "기간별 발행내역서 ( 월별: 2025.03 )", {1, 2, 5}},
      {"item", month("2025.03", 2, "O'Neil 세트"), "기간별 발행내역서 ( 월별: 2025.03 )", {2}},
      {"customer", month("2025.03", 3, "15"), "기간별 발행내역서 ( 월별: 2025.03 )", {1, 2, 5}},
      {"approved", month("2025.03", 0, "", 'Y'), "기간별 발행내역서 ( 월별: 2025.03 )", {1, 2, 4, 6, 11, 12}},
      {"not approved", month("2025.03", 0, "", 'N'), "기간별 발행내역서 ( 월별: 2025.03 )", {3, 5}},
      {"all", month("2025.03", 0, "", 'A'), "기간별 발행내역서 ( 월별: 2025.03 )", {1, 2, 3, 4, 5, 6, 11, 12}},
      {"only unsent", period("2025.05.01", "2025.05.31"), "기간별 발행내역서 ( 기간: 2025.05.01 ~ 2025.05.31 )", {}},
  };
  for (const Case& c : cases) {
    QString title;
    xbase::Condition cond = xbase::Condition::all();
    ASSERT_TRUE(ECashIssueRange::Build(c.scope, ECashIssueRange::List::Period, title, cond)) << c.name;
    EXPECT_EQ(title, QString::fromUtf8(c.title)) << c.name;
    EXPECT_EQ(selected(cond), c.rows) << c.name << ": " << cond.text();
  }
  QString title;
  xbase::Condition cond = xbase::Condition::all();
  ASSERT_TRUE(ECashIssueRange::Build(day("2025.03.08"), ECashIssueRange::List::Customer, title, cond));
  EXPECT_EQ(title, "고객별 발행내역서 ( 일별: 2025.03.08 )");

  // No range, and a text the code page cannot hold, give no list.
  EXPECT_FALSE(ECashIssueRange::Build(TECashScope46(), ECashIssueRange::List::Period, title, cond));
  EXPECT_FALSE(ECashIssueRange::Build(month("2025.03", 2, "세트 😀"), ECashIssueRange::List::Period, title, cond));
}

// ---- interactive cancel --------------------------------------------------------------

class CashCancel : public ::testing::Test {
 protected:
  rtest::FakeApprovalServer server;
  CashTable t;
  ftest::RecordingMessages messages;
  xFixedClock clock{QDateTime(QDate(2025, 3, 8), QTime(9, 5, 3))};
  std::unique_ptr<CashReceiptAuthorizer> library = xRcptAuthLibrary();
  int reasonsAsked = 0;

  void SetUp() override { cashtest::useApprovalServer(server.port()); }

  // An approved receipt of 2025.03.01 in which just the number and the state vary, so a refusal
  // can be put down to the state.
  void row(const QString& number, const QString& state) {
    addReceipt(t.ds, {{"KVEC18", number},
                      {"KVEC10", state},
                      {"KVEC05", "123456789"},
                      {"KVEC01", "2025.03.01"},
                      {"KVEC04", "010-1234-5678"},
                      {"KVEC03", "개인"},
                      {"KVEC06", "10000"},
                      {"KVEC07", "1000"},
                      {"KVEC09", "11000"},
                      {"KVEC13", "정상승인"}});
  }
  // Stands on the receipt and cancels it. Use cancelHere() instead when the table is to stay where
  // it is, as with an empty table or a row another process has changed.
  CancelECashApproval::Outcome cancel(const QString& number) {
    t.ds.table().goTo(recnoOf(t.ds, number));
    return cancelHere();
  }
  // Runs the cancel with its two outside steps supplied as callbacks: one sends the request
  // through the real authorisation code, the other answers the reason question and counts that it
  // was asked. The callbacks refer to the local `auth`, so Run has to finish before this returns.
  CancelECashApproval::Outcome cancelHere() {
    ECashAuthorization auth(*library);
    CancelECashApproval c(
        t.ds,
        [&](const TECashCancelArgs& a) {
          return auth.RequestCashReceiptCancel(a.approvalNo, a.issueDate, a.identity, a.kind, a.supply, a.vat,
                                               a.reason);
        },
        [&](QString& reason) {
          ++reasonsAsked;
          reason = QStringLiteral("거래취소");
          return true;
        });
    return c.Run();
  }
  QString field(const QString& number, const char* name) {
    t.ds.table().goTo(recnoOf(t.ds, number));
    return t.ds.fieldText(name);
  }
};

TEST_F(CashCancel, ApprovedReceiptIsCancelledOnTheServerAndInItsRow) {
  row("1000-00001", "승인완료");
  server.script({answer("0000", "987654321", "취소승인")});
  EXPECT_EQ(cancel("1000-00001"), CancelECashApproval::Outcome::Cancelled);
  ASSERT_EQ(server.connections().size(), 1u);
  // Fixed offsets in the request: at 171 stands the original approval number from KVEC05, and at
  // 180 the issue date without century and dots, 2025.03.01 giving 250301.
  const std::string body = server.connections()[0].frame;
  EXPECT_EQ(body.substr(0, 4), "0200");
  EXPECT_EQ(body.substr(90, 1), "1");
  EXPECT_EQ(body.substr(171, 9), "123456789");
  EXPECT_EQ(body.substr(180, 6), "250301");
  // A cancel fills KVEC21 from the clock, KVEC22 with the server's new number, KVEC23 with the
  // reason and KVEC13 with the server's message. KVEC05 has to keep the original approval number.
  const std::pair<const char*, const char*> expected[] = {
      {"KVEC10", "승인취소"}, {"KVEC21", "2025.03.08"}, {"KVEC22", "987654321"},
      {"KVEC23", "거래취소"}, {"KVEC13", "취소승인"},   {"KVEC05", "123456789"},
  };
  for (const auto& [f, v] : expected) EXPECT_EQ(field("1000-00001", f), QString::fromUtf8(v)) << f;
}

TEST_F(CashCancel, RefusalWritesOnlyTheMessage) {
  // 취소예정 is the other state the guard lets through. The server's refusal text goes to KVEC23,
  // where a successful cancel would put the reason, and the state stays so that the cancel can be
  // tried again.
  row("1000-00001", "취소예정");
  server.script({answer("9999", "000000000", "원거래없음")});
  EXPECT_EQ(cancel("1000-00001"), CancelECashApproval::Outcome::Declined);
  EXPECT_EQ(server.connections().size(), 1u);
  EXPECT_EQ(field("1000-00001", "KVEC23"), "원거래없음");
  EXPECT_EQ(field("1000-00001", "KVEC10"), "취소예정");
  EXPECT_EQ(field("1000-00001", "KVEC13"), "정상승인");
  EXPECT_EQ(field("1000-00001", "KVEC21"), "");
  EXPECT_EQ(field("1000-00001", "KVEC22"), "");
}

TEST_F(CashCancel, OtherStatesAndAnEmptyTableAreRefusedWithoutAFrame) {
  EXPECT_EQ(cancelHere(), CancelECashApproval::Outcome::Refused);  // nothing in the table
  int i = 0;
  for (const char* state : {"", "승인실패", "승인취소"}) {
    const QString n = QStringLiteral("2000-%1").arg(++i);
    row(n, QString::fromUtf8(state));
    EXPECT_EQ(cancel(n), CancelECashApproval::Outcome::Refused) << state;
  }
  // Four refusals: the empty table and the three states. The state is checked before the reason is
  // asked for, hence no question and no connection.
  EXPECT_EQ(messages.messages,
            QStringList(4, QStringLiteral("승인완료 또는 취소예정인 자료에 한해서 승인취소가 가능합니다")));
  EXPECT_EQ(reasonsAsked, 0);
  EXPECT_TRUE(server.connections().empty());
}

// The list loaded the row; another PC cancelled it meanwhile. The second
// cancel never reaches the server, and the other PC's writes stay.
TEST_F(CashCancel, RowCancelledByAnotherPCAfterLoadingSendsNothing) {
  row("1000-00001", "승인완료");
  server.script({answer("0000", "555555555", "취소승인")});
  t.ds.table().goTo(recnoOf(t.ds, "1000-00001"));
  ASSERT_EQ(t.ds.fieldText("KVEC10"), "승인완료");  // what the screen shows
  QProcess peer;
  peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // A separate process cancels the same receipt, so the change arrives from outside this table
  // object. The single scripted answer goes to it.
  peer.start(TAXDOCS_PEER, {"cash-cancel", "1000-00001", "오류발급취소"});
  ASSERT_TRUE(peer.waitForFinished(30000));
  ASSERT_EQ(peer.exitCode(), 0);
  ASSERT_EQ(server.connections().size(), 1u);

  // cancelHere() keeps the stale position, so the refusal has to come from reading the row again.
  // One connection, the peer's, is still the count.
  EXPECT_EQ(cancelHere(), CancelECashApproval::Outcome::Refused);
  EXPECT_EQ(server.connections().size(), 1u);
  EXPECT_EQ(messages.messages, QStringList{CancelECashApproval::GuardMessage()});
  EXPECT_EQ(field("1000-00001", "KVEC10"), "승인취소");
  EXPECT_EQ(field("1000-00001", "KVEC22"), "555555555");
  EXPECT_EQ(field("1000-00001", "KVEC23"), "오류발급취소");
}

TEST_F(CashCancel, ALockHeldElsewhereEndsTheCancelBeforeAnythingIsSent) {
  row("1000-00001", "승인완료");
  // Shortens the wait for a held lock to 200 ms, so the attempt below fails quickly.
  t.ds.table().setLockTimeoutMs(200);
  {
    ftest::RecordHolder other(t.ds.filePath(), recnoOf(t.ds, "1000-00001"));
    EXPECT_ANY_THROW(cancel("1000-00001"));
  }
  // The lock comes before the request. In the other order the server could cancel a receipt whose
  // row could then not be written.
  EXPECT_TRUE(server.connections().empty());
  EXPECT_EQ(field("1000-00001", "KVEC10"), "승인완료");
  EXPECT_EQ(field("1000-00001", "KVEC23"), "");
  // The row was unlocked again: the next cancel goes through.
  server.script({answer("0000", "987654321", "취소승인")});
  EXPECT_EQ(cancel("1000-00001"), CancelECashApproval::Outcome::Cancelled);
}

// Length is measured after trimming. In CP949 a Korean syllable takes two bytes, so 취소 has exactly
// four and passes, while 취 has two, abc three, and ab without its blanks two.
TEST(CashCancelReason, AcceptedFromFourBytes) {
  struct Case {
    const char* reason;
    bool accepted;
  } cases[] = {{"취소", true},    {"abcd", true}, {"x", false}, {"abc", false},
               {"  ab  ", false}, {"", false},    {"취", false}};
  for (const Case& c : cases) EXPECT_EQ(ECashReasonAccepted(QString::fromUtf8(c.reason)), c.accepted) << c.reason;
}

// ---- delete ---------------------------------------------------------------------------------

TEST(CashDelete, AskedThenLockedDeletedAndCommitted) {
  CashTable t;
  // false makes the recorder answer no to questions until the test sets `answer` to true.
  ftest::RecordingMessages messages(false);
  EXPECT_FALSE(DeleteECashReceipt(t.ds));
  EXPECT_EQ(messages.messages, QStringList{"삭제할 자료가 없습니다.\r\r확인 후 다시 작업바랍니다."});
  addReceipt(t.ds, {{"KVEC18", "1000-00001"}, {"KVEC10", "승인완료"}});
  t.ds.table().goTop();
  EXPECT_FALSE(DeleteECashReceipt(t.ds));  // answered no
  EXPECT_EQ(messages.questions, QStringList{"확실히 삭제하겠습니까 ?\r\r삭제를 할 경우 발행정보도 모두 삭제됩니다.\r"
                                            "삭제를 하더라도 승인완료된 자료가 승인취소가 되는것은 아닙니다"});
  EXPECT_EQ(xbase::visibleCount(t.ds.table()), 1u);

  messages.answer = true;
  t.ds.table().setLockTimeoutMs(200);
  {
    ftest::RecordHolder other(t.ds.filePath(), 1);
    // Unlike a no, which returns false, a lock that cannot be had throws. The table opened next
    // checks that the row is still there for others and not just in this object.
    EXPECT_ANY_THROW(DeleteECashReceipt(t.ds));
  }
  CashTable again;
  EXPECT_EQ(xbase::visibleCount(again.ds.table()), 1u);
  t.ds.table().goTop();
  EXPECT_TRUE(DeleteECashReceipt(t.ds));
  CashTable after;  // another PC sees it gone
  EXPECT_EQ(xbase::visibleCount(after.ds.table()), 0u);
}

}  // namespace
