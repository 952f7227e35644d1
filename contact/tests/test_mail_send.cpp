// The e-mail window and its send loop against the SMTP test peer.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QTableView>
#include <QPushButton>
#include <QTest>
#include <QUrlQuery>

#include "foundation/tests/FoundationTestSupport.h"
#include "MailBulk.h"
#include "MailTestSupport.h"
#include "SmtpSender.h"
#include "testsupport/SmtpTestPeer.h"
#include "testsupport/TestHome.h"
#include "excel/uExcel2DBF.h"
#include "excel/xXlsReader.h"
#include "excel/xXlsWriter.h"
#include "settings/xSettings.h"
#include "shell/xHandOff.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "SmsMemo.h"
#include "tables/xTableModel.h"
#include "uKVMailHelp.h"
#include "uKVMailMessage.h"
#include "uKVMailMsgGet.h"
#include "uKVMailSend.h"
#include "widgets/xEdit.h"

using testsupport::SmtpTestPeer;

namespace {

// Drives the bulk-mail window, its settings and template dialogs and the MailBulk send loop end to
// end, with a local SMTP peer standing in for the mail server. A test that sends starts a peer and
// writes its port into the ini file, after which MailSettings::Load() or the window picks it up.
// Results are then read from the peer's recorded envelopes and messages, the grid model, the
// failure list and the DBF tables. Message boxes and opened URLs are recorded instead of shown, so
// the tests run unattended. The grid keeps the row number in column 0, the address in column 1 and
// the name in column 2.
QString home() { return QString::fromStdString(odtest::home()); }

QByteArray headerOf(const QByteArray& message, const QByteArray& name) { return mailtest::header(message, name); }
QString decodedWord(const QByteArray& value) { return mailtest::decodeWords(value); }

// Shared ground for the tests here: shortened SMTP waits, the log folder, and a URL opener that
// collects into opened. SetUp() installs process-wide overrides, so TearDown() has to undo them
// for whatever test runs next.
class MailSendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xSetSmtpTestOverrides(1000, 2000, QString());
    xEnsureLogFolder();
    // Returning true tells the caller that the URL was opened, so no desktop program starts and
    // the test can look at the exact QUrl afterwards.
    xSetUrlOpener([this](const QUrl& u) {
      opened << u;
      return true;
    });
  }
  void TearDown() override {
    xClearSmtpTestOverrides();
    // The installed lambda captures this. It has to go before the fixture is destroyed, or a later
    // open would write into a dead list.
    xSetUrlOpener({});
  }
  // Writes the Mail section of KVUSER.INI for a server on the loopback address. It takes a port
  // from a running peer, so start the peer first, and call it again when a test switches to a
  // second peer.
  void settings(int port, const QString& pass = "pw") {
    const QString ini = xLogFile("KVUSER.INI");
    xIniWrite(ini, "Mail", "Site", "127.0.0.1");
    xIniWrite(ini, "Mail", "Port", QString::number(port));
    xIniWrite(ini, "Mail", "User", "shop");
    xIniWrite(ini, "Mail", "Pass", pass);
    xIniWrite(ini, "Mail", "Addr", "me@example.com");
  }
  QList<QUrl> opened;
};

}  // namespace

// Runs one list twice. The first peer refuses a single recipient, which must lead to a failure
// list on disk that is opened. The second accepts all four, which must lead to a message box
// instead.
TEST_F(MailSendTest, SendLoopFailureListAndSummary) {
  SmtpTestPeer peer(home() + "/peer", {"--user", "shop", "--password", "pw", "--refuse", "lee@example.com"});
  ASSERT_TRUE(peer.running());
  settings(peer.port());
  ftest::RecordingMessages messages;
  TFormKVMailSend w;
  w.show();
  EXPECT_EQ(w.Model->rowCount(), 998);
  // Four filled rows in a grid of 998 leave 994 blank ones, the figure expected in the summary.
  // The second address has blanks around it and must reach the peer trimmed.
  w.SetRows({{"kim@example.com", QStringLiteral("김철수")},
             {" park@example.com ", QStringLiteral("박영수")},
             {"choi@example.com", QStringLiteral("최민호")},
             {"lee@example.com", QStringLiteral("이영희")}});
  w.xEditTitle->setText(QStringLiteral("3월 행사 & 할인 안내"));
  const QString html = QStringLiteral("<p>안녕하세요</p>\n<p>3월 한 달 <b>10%</b> 할인합니다.</p>");
  w.MemoMail->setPlainText(html);
  const MailSendSummary s = w.SendAll();
  EXPECT_EQ(s.ok, 3);
  EXPECT_EQ(s.failed, 1);
  EXPECT_EQ(s.blank, 994);
  // One connection per addressed row: the refused recipient still costs a connection, while blank
  // rows cost none.
  EXPECT_EQ(peer.connections(), 4);
  const auto mails = peer.messages();
  // The refused row leaves no message behind, so the three stored messages line up by index with
  // names and addresses. ASSERT stops here on a mismatch, since the loop below indexes into the
  // list.
  ASSERT_EQ(mails.size(), 3);
  const QStringList names = {QStringLiteral("김철수"), QStringLiteral("박영수"), QStringLiteral("최민호")};
  const QStringList addresses = {"kim@example.com", "park@example.com", "choi@example.com"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(peer.envelopes()[i].startsWith("FROM me@example.com\n"));
    const QByteArray to = headerOf(mails[i], "To");
    // The To header is an encoded name followed by the address in angle brackets. Only the part
    // before the bracket is an encoded word, so it is cut off there before decoding.
    EXPECT_EQ(decodedWord(to.left(to.indexOf(" <"))), names[i]);
    EXPECT_TRUE(to.endsWith("<" + addresses[i].toLatin1() + ">"));
    EXPECT_EQ(decodedWord(headerOf(mails[i], "Subject")), QStringLiteral("3월 행사 & 할인 안내"));
    EXPECT_EQ(headerOf(mails[i], "Content-Type"), "text/html; charset=euc-kr");
    // The body starts after the blank line that ends the headers; the 4 skips its two CR LF pairs.
    // The decoded bytes are CP949, with the editor's bare line feeds turned into CR LF.
    const QByteArray body = QByteArray::fromBase64(mails[i].mid(mails[i].indexOf("\r\n\r\n") + 4));
    EXPECT_EQ(xFromCP949(body), QString(html).replace("\n", "\r\n"));
  }
  // The failure list is compared byte for byte in CP949: one line with the grid row number, name
  // and address, then the summary. The refused address sat in the fourth row, hence the 4.
  EXPECT_EQ(ftest::readFile(MailBulk::FailureListPath()),
            xToCP949(QStringLiteral("[실패]     4 이영희 - lee@example.com\r\n\r\n"
                                    "3명에게 성공적으로 메일을 보냈습니다\r\n실패 : 1\r\n공백 : 994\r\n\r\n")));
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0], QUrl::fromLocalFile(MailBulk::FailureListPath()));
  EXPECT_TRUE(messages.texts.isEmpty());

  // Every address accepted: the summary in a message box, the list rewritten.
  SmtpTestPeer all(home() + "/all", {"--user", "shop", "--password", "pw"});
  settings(all.port());
  w.close();
  w.show();
  w.SetRows({{"kim@example.com", "a"}, {"park@example.com", "b"}, {"choi@example.com", "c"}, {"lee@example.com", "d"}});
  w.SendAll();
  // The recorder has been alive since the first run, so a count of one also proves that the run
  // with a failure showed no box.
  ASSERT_EQ(messages.messages.size(), 1);
  EXPECT_TRUE(messages.messages[0].startsWith(QStringLiteral("4명에게 성공적으로 메일을 보냈습니다")));
  EXPECT_TRUE(messages.messages[0].contains(QStringLiteral("공백 : 994")));
  EXPECT_FALSE(messages.messages[0].contains(QStringLiteral("실패")));
}

// Calls MailBulk::SendAll() without a window, to show that a failing row is counted and the next
// one is still tried, both for a rejected login and for a server that never answers.
TEST_F(MailSendTest, FailingRowsDoNotStopTheLoop) {
  // A wrong password fails every row.
  SmtpTestPeer peer(home() + "/peer", {"--user", "shop", "--password", "other", "--require-auth"});
  settings(peer.port(), "pw");
  MailSendSummary s = MailBulk::SendAll({{"a@example.com", "a"}, {"b@example.com", "b"}, {"bad address@x.com", "c"}},
                                        MailSettings::Load(), "t", "x");
  EXPECT_EQ(s.failed, 3);
  EXPECT_EQ(peer.messages().size(), 0);
  EXPECT_EQ(peer.connections(), 2);  // the address with a blank is refused before any connection
  // A silent peer fails each row after the time-out, and the loop goes on.
  SmtpTestPeer silent(home() + "/silent", {"--silent"});
  settings(silent.port());
  // Replaces the waits from SetUp() with shorter ones, because each of the two rows has to run
  // into the time-out.
  xSetSmtpTestOverrides(300, 600, QString());
  QElapsedTimer t;
  t.start();
  s = MailBulk::SendAll({{"a@example.com", "a"}, {"b@example.com", "b"}}, MailSettings::Load(), "t", "x");
  EXPECT_EQ(s.failed, 2);
  EXPECT_EQ(silent.connections(), 2);
  // An upper bound on the whole run: two rows with shortened waits stay far below it, while a
  // fallback to long waits would break it.
  EXPECT_LT(t.elapsed(), 5000);
}

// Opens the same window in three modes. A reads addresses from a table, N starts with an empty
// list, and P takes its two strings as the name and address of a single recipient.
TEST_F(MailSendTest, ModesFillTheGrid) {
  xDataSet ds;
  ASSERT_TRUE(xCreateTable(ds, xServerPath() + "/DQM.DBF", "DQM"));
  ds.setDatabaseName(xServerPath());
  ds.setTableName("DQM.DBF");
  ds.open();
  xbase::Table& t = ds.table();
  for (int i = 0; i < 1200; ++i) {
    t.appendBlank();
    t.replace("KVM01", "n" + std::to_string(i));
    // Every twelfth record gets text without an address: i = 11, 23 and so on, 100 of the 1200.
    // The list must skip them, leaving 1100 rows.
    t.replace("KVM33", i % 12 == 11 ? std::string("no address") : "c" + std::to_string(i) + "@example.com");
    t.replace("KVM99", "1234");
    t.commit();
    t.unlockRecord(t.recNo());
  }
  TFormKVMailSend w;
  // In this mode the second and third arguments are field names, name first and address second,
  // and the data set must stay open while the window reads it.
  w.setMailRequest("A", "KVM01", "KVM33", &ds);
  w.showMailWindow();
  ASSERT_EQ(w.Model->rowCount(), 1100);
  EXPECT_EQ(w.Model->item(0, 0)->text(), "    1");
  EXPECT_EQ(w.Model->item(1099, 0)->text(), " 1100");
  // Each block of twelve records yields eleven addresses, so the 1100th comes from the last block:
  // 99 * 12 + 10 = 1198. A list that only cut off at 1100 would end on another record.
  EXPECT_EQ(w.Model->item(1099, 1)->text(), "c1198@example.com");
  w.close();
  // The window is reused, so the checks below also show that the 1100 rows of the previous mode
  // are gone and the grid is back to 998.
  w.setMailRequest("N", QString(), QString(), nullptr);
  w.showMailWindow();
  ASSERT_EQ(w.Model->rowCount(), 998);
  EXPECT_EQ(w.Model->item(997, 0)->text(), "  998");
  EXPECT_EQ(w.Model->item(0, 1)->text(), "");
  w.close();
  w.setMailRequest("P", QStringLiteral("한빛상사"), "hb@example.com", nullptr);
  w.showMailWindow();
  EXPECT_EQ(w.Model->item(0, 1)->text(), "hb@example.com");
  EXPECT_EQ(w.Model->item(0, 2)->text(), QStringLiteral("한빛상사"));
  EXPECT_EQ(w.Model->rowCount(), 998);
}

// Hands the mail to the desktop mail program through a mailto URL; no SMTP peer is needed, and the
// port in the settings is only a filler.
TEST_F(MailSendTest, MailtoCarriesEveryPartEncoded) {
  settings(25);
  TFormKVMailSend w;
  w.show();
  std::vector<MailRow> rows;
  for (int i = 1; i <= 120; ++i) rows.push_back({QString("u%1@example.com").arg(i), "n"});
  w.SetRows(rows);
  // The characters #, & and ? have a meaning of their own in a URL. Left unencoded, they would cut
  // the subject short or start a new query item.
  w.xEditTitle->setText(QStringLiteral("할인 #1 & 행사?"));
  w.MemoMail->setPlainText(QStringLiteral("<p>50% 할인 & 사은품 #2</p>\n둘째 줄"));
  w.HandToMailProgram();
  ASSERT_EQ(opened.size(), 1);
  const QUrl u = opened[0];
  EXPECT_EQ(u.scheme(), "mailto");
  EXPECT_EQ(u.path(), "me@example.com");
  // The query is taken in encoded form and decoded item by item. Decoding it first would turn the
  // & inside the subject into a separator.
  const QUrlQuery q(u.query(QUrl::FullyEncoded));
  EXPECT_EQ(q.queryItemValue("subject", QUrl::FullyDecoded), QStringLiteral("할인 #1 & 행사?"));
  EXPECT_EQ(q.queryItemValue("Body", QUrl::FullyDecoded), QStringLiteral("<p>50% 할인 & 사은품 #2</p>\r\n둘째 줄"));
  const QStringList bcc = q.queryItemValue("bcc", QUrl::FullyDecoded).split(';', Qt::SkipEmptyParts);
  // Of the 120 addresses only the first 90 go into bcc, in list order, so the last one is u90.
  ASSERT_EQ(bcc.size(), 90);
  EXPECT_EQ(bcc.first(), "u1@example.com");
  EXPECT_EQ(bcc.last(), "u90@example.com");
}

TEST_F(MailSendTest, ExcelExportImport) {
  // The export name carries the current date, so the clock is held at 1 March 2026 to get
  // 26-03-01.
  xFixedClock clock(QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
  EXPECT_TRUE(MailBulk::ExportPath().endsWith("/DOC/MAIL--26-03-01.XLS")) << MailBulk::ExportPath().toStdString();
  EXPECT_TRUE(MailBulk::ExportPath().startsWith(xProgramFolder()));
  TFormKVMailSend w;
  w.show();
  w.SetRows({{"kim@example.com", QStringLiteral("김철수")}, {"lee@example.com", QStringLiteral("이영희")}});
  const QString path = home() + "/MAIL.XLS";
  ASSERT_TRUE(w.ExportTo(path));
  TxXlsReader r;
  TxXlsRows sheet;
  ASSERT_TRUE(r.Read(path, sheet)) << r.Error().toStdString();
  // The export writes the grid's blank rows too, and no heading, so row 0 of the sheet is already
  // the first recipient.
  ASSERT_GE(sheet.size(), 998);
  EXPECT_EQ(sheet[0], QStringList({"    1", "kim@example.com", QStringLiteral("김철수")}));
  EXPECT_EQ(sheet[1][2], QStringLiteral("이영희"));
  // Emptied first, so that the values checked after the import can only come from the file.
  w.SetRows({});
  ASSERT_TRUE(w.ImportFrom(path));
  EXPECT_EQ(w.Model->item(1, 1)->text(), "lee@example.com");
  EXPECT_EQ(w.Model->item(1, 2)->text(), QStringLiteral("이영희"));
  ftest::RecordingMessages messages;
  // The first 700 bytes of a good workbook make a damaged one. Reading it must fail with one
  // message and leave the imported list in place.
  ftest::writeFile(home() + "/CUT.XLS", ftest::readFile(path).left(700));
  EXPECT_FALSE(w.ImportFrom(home() + "/CUT.XLS"));
  ASSERT_EQ(messages.messages.size(), 1);
  EXPECT_TRUE(messages.messages[0].startsWith(xExcelOpenFailedMessage(home() + "/CUT.XLS", QString())))
      << messages.messages[0].toStdString();
  EXPECT_FALSE(messages.messages[0].contains(QStringLiteral("설치"))) << messages.messages[0].toStdString();
  EXPECT_EQ(w.Model->item(1, 1)->text(), "lee@example.com");
}

// Import is all or nothing: one bad address in row 3 refuses the good rows around it as well, and
// the message names the row, the column and the reason.
TEST_F(MailSendTest, ASheetWithACellThatIsNoAddressIsRefusedWhole) {
  TFormKVMailSend w;
  w.show();
  w.SetRows({{"old@example.com", QStringLiteral("전")}});
  const QString path = home() + "/BAD.XLS";
  struct Case {
    QString cell;
    QString why;
  };
  // 250 letters plus the 6 characters of the domain part make 256 bytes, just over the limit of
  // 254. The message quotes only the first 20 characters of a long cell, followed by an ellipsis.
  const QString longAddress = QString(250, 'a') + "@x.com";
  for (const Case& c : {Case{"kim example.com", "전자우편 주소가 아닙니다 (kim example.com)"},
                        Case{"kim.example.com", "전자우편 주소가 아닙니다 (kim.example.com)"},
                        Case{"kim@@example.com", "전자우편 주소가 아닙니다 (kim@@example.com)"},
                        Case{"@example.com", "전자우편 주소가 아닙니다 (@example.com)"},
                        Case{"kim@", "전자우편 주소가 아닙니다 (kim@)"},
                        Case{"a@example.com;b@example.com", "전자우편 주소가 아닙니다 (a@example.com;b@exam…)"},
                        Case{longAddress, "254바이트를 넘습니다 (aaaaaaaaaaaaaaaaaaaa…)"}}) {
    SCOPED_TRACE(c.cell.toStdString());
    TxXlsWriter writer;
    ASSERT_TRUE(writer.Write(path, {{"1", "a@example.com", QStringLiteral("가")},
                                    {"2", "b@example.com", QStringLiteral("나")},
                                    {"3", c.cell, QStringLiteral("다")},
                                    {"4", "d@example.com", QStringLiteral("라")}}));
    ftest::RecordingMessages messages;
    EXPECT_FALSE(w.ImportFrom(path));
    EXPECT_EQ(messages.messages,
              QStringList({QStringLiteral("저장할 수 없는 자료가 있어 아무 자료도 저장하지 않았습니다.\r"
                                          "다음 행을 고친 뒤 다시 저장하십시오.\r\r3행 '이메일' 칸: ") +
                           c.why}));
    // Checked after each case, so a partial import would show up at the case that caused it.
    EXPECT_EQ(w.Model->item(0, 1)->text(), "old@example.com") << "the list stays as it was";
  }
  // A heading in row 1 and rows without an address are taken as they stand.
  TxXlsWriter writer;
  ASSERT_TRUE(writer.Write(path, {{QStringLiteral(" 순번"), QStringLiteral("이메일"), QStringLiteral("이름")},
                                  {"1", " kim@example.com ", QStringLiteral("김")},
                                  {"2", "", QStringLiteral("빈칸")}}));
  ftest::RecordingMessages messages;
  ASSERT_TRUE(w.ImportFrom(path));
  EXPECT_TRUE(messages.messages.isEmpty());
  // The heading takes grid row 0, so the first recipient is in row 1. Blanks around an address
  // pass the check and are kept in the grid; trimming happens when the mail is sent.
  EXPECT_EQ(w.Model->item(1, 1)->text(), " kim@example.com ");
  EXPECT_EQ(w.Model->item(2, 2)->text(), QStringLiteral("빈칸"));
}

// Follows the settings dialog from its initial values through typed input and a test mail to the
// saved ini file, then a failing login and the address filled in from the user name.
TEST_F(MailSendTest, SettingsWindowSavesAndSendsTheTestMail) {
  SmtpTestPeer peer(home() + "/peer", {"--user", "shop", "--password", "AbC1"});
  TFormKVMailHelp help;
  help.show();
  EXPECT_EQ(help.xEditMail_Port->text(), "25");
  EXPECT_EQ(help.xEditMail_Pass->text(), "4720");
  EXPECT_EQ(help.xEditMail_Pass->echoMode(), QLineEdit::Password);
  help.xEditMail_Site->setText("127.0.0.1");
  help.xEditMail_Port->setText(QString::number(peer.port()));
  help.xEditMail_User->setText("shop");
  help.xEditMail_Pass->clear();
  help.xEditMail_Pass->setFocus();
  // Typed key by key instead of set, so the edit's own key handling is exercised: the mixed case
  // must survive, since the peer expects exactly this password.
  QTest::keyClicks(help.xEditMail_Pass, "AbC1");
  EXPECT_EQ(help.xEditMail_Pass->text(), "AbC1");
  help.xEditMail_Addr->setText("me@example.com");
  ftest::RecordingMessages messages;
  EXPECT_EQ(help.SendTestMail(), QStringLiteral("성공적으로 메일을 보냈습니다"));
  ASSERT_EQ(peer.messages().size(), 1);
  const QByteArray mail = peer.messages()[0];
  EXPECT_EQ(headerOf(mail, "Content-Type"), "text/html; charset=UTF-8");
  EXPECT_EQ(decodedWord(headerOf(mail, "Subject")), TFormKVMailHelp::TestSubject());
  // The test mail goes from the configured address to that same address.
  EXPECT_EQ(peer.envelopes()[0], "FROM me@example.com\nTO me@example.com\n");
  QTest::keyClick(&help, Qt::Key_Escape);
  // Escape closes this dialog as accepted, not cancelled, and the ini file read below holds the
  // values entered.
  EXPECT_EQ(help.result(), QDialog::Accepted);
  const QString ini = xLogFile("KVUSER.INI");
  EXPECT_EQ(xIniRead(ini, "Mail", "Pass", ""), "AbC1");
  EXPECT_EQ(xIniRead(ini, "Mail", "Site", ""), "127.0.0.1");
  EXPECT_EQ(xIniRead(ini, "Mail", "Addr", ""), "me@example.com");
  // A wrong password: the failure text without the password.
  help.xEditMail_Pass->setText("Wrong9");
  const QString failed = help.SendTestMail();
  EXPECT_TRUE(failed.startsWith(QStringLiteral("실패 : ")));
  EXPECT_FALSE(failed.contains("Wrong9"));
  // The user-name rule of the default provider.
  help.xEditMail_Site->setText("smtp.example.com");
  // Emptied so that the address found afterwards can only have been copied from the user name by
  // UserLeft().
  help.xEditMail_Addr->clear();
  help.xEditMail_User->setText("kim@example.com");
  help.UserLeft();
  EXPECT_EQ(help.xEditMail_Addr->text(), "kim@example.com");
}

// Checks the buttons under restricted rights first, then saving a template to KVMAIL.DBF with
// those restrictions lifted.
TEST_F(MailSendTest, RightsAndTemplates) {
  // Adding and deleting are granted here while rep and sup are withheld, and that is enough to
  // disable sending, settings and saving.
  ftest::signIn({.add = true, .rep = false, .del = true, .sup = false});
  {
    TFormKVMailSend w;
    w.show();
    EXPECT_FALSE(w.SpeedButtonSend->isEnabled());
    EXPECT_FALSE(w.SpeedButtonHelp->isEnabled());
    EXPECT_FALSE(w.SpeedButtonSave->isEnabled());
  }
  xClearSession();
  xDataSet ds;
  ASSERT_TRUE(xCreateTable(ds, xServerPath() + "/KVMAIL.DBF", "KVMAIL"));
  OpenKVMAIL(xServerPath(), ds, false);
  ftest::appendRow(ds, {{"MAILGRP", QStringLiteral("행사")}, {"MAILMSG", "a"}});
  ds.close();
  TFormKVMailSend w;
  w.show();
  ftest::RecordingMessages messages;
  // Blanks alone count as empty text, so saving is refused with a message and no record is
  // expected from this attempt.
  w.MemoMail->setPlainText("  ");
  EXPECT_FALSE(w.SaveTemplate());
  EXPECT_EQ(messages.messages, QStringList({QStringLiteral("메모창의 내용이 비워있으므로 저장이 안됩니다.")}));
  w.xEditTitle->setText("z title");
  w.MemoMail->setPlainText("<p>x</p>\nline");
  EXPECT_TRUE(w.SaveTemplate());
  OpenKVMAIL(xServerPath(), ds, false);
  // The saved template has a blank group, which sorts ahead of the grouped row added earlier, so
  // the top record is the new one although it was written last.
  ds.table().goTop();
  EXPECT_EQ(ds.fieldText("MAILGRP"), "");
  EXPECT_EQ(ds.fieldText("MAILMSG"), "z title");
  const std::string memo = ds.table().memo("MAILMEM");
  // The memo field stores CR LF where the editor held a bare line feed.
  EXPECT_EQ(memo, "<p>x</p>\r\nline");
}

TEST_F(MailSendTest, TemplateListOrderChoiceAndEsc) {
  xDataSet ds;
  ASSERT_TRUE(xCreateTable(ds, xServerPath() + "/KVMAIL.DBF", "KVMAIL"));
  ftest::RecordingMessages messages;
  {
    // Delete on an empty table.
    TFormKVMailMessage list;
    list.show();
    QTest::keyClick(&list, Qt::Key_F4);
    EXPECT_EQ(messages.messages,
              QStringList({QStringLiteral("삭제할 자료가 없습니다.\r\r확인 후 다시 작업바랍니다.")}));
  }
  // A grouped template entered in the list, then one saved from the sending window.
  {
    TFormKVMailMessage list;
    list.show();
    // The poller has to exist before F2 is sent: the key opens a modal dialog that blocks until
    // something inside it, here F12, closes it.
    ftest::ModalPoller<TFormKVMailMsgGet> entry([](TFormKVMailMsgGet& d) {
      d.xEditGroup->setText(QStringLiteral("행사"));
      d.xEditTitle->setText(QStringLiteral("봄 행사"));
      d.MemoMessage->setText("<p>spring</p>");
      QTest::keyClick(&d, Qt::Key_F12);
    });
    QTest::keyClick(&list, Qt::Key_F2);
    EXPECT_EQ(entry.seen, 1);
  }
  TFormKVMailSend w;
  w.show();
  w.xEditTitle->setText("plain");
  w.MemoMail->setPlainText("<p>plain</p>");
  ASSERT_TRUE(w.SaveTemplate());
  TFormKVMailMessage list;
  list.show();
  EXPECT_EQ(list.StaticTextRec->text(), "2 / 2");  // the blank group lists first
  EXPECT_EQ(list.Previews[0]->toPlainText(), "<p>plain</p>");
  QTest::keyClick(&list, Qt::Key_Escape);
  // Leaving with Escape hands nothing back; a caller sees empty strings and can keep its own text.
  EXPECT_TRUE(list.ChosenText.isEmpty());
  EXPECT_TRUE(list.ChosenTitle.isEmpty());
  // Picking through the sending window: F12 hands back title and text.
  w.MemoMail->clear();
  ftest::ModalPoller<TFormKVMailMessage> pick([](TFormKVMailMessage& l) {
    // Row 0 is the ungrouped template, so row 1 is the grouped one entered through the dialog. Its
    // title differs from the one still in the window, which shows that LoadTemplate() replaced it.
    l.Grid->setCurrentIndex(l.Model->index(1, 0));
    QTest::keyClick(&l, Qt::Key_F12);
  });
  EXPECT_TRUE(w.LoadTemplate());
  EXPECT_EQ(w.xEditTitle->text(), QStringLiteral("봄 행사"));
  EXPECT_EQ(w.MemoMail->toPlainText(), "<p>spring</p>");
}
