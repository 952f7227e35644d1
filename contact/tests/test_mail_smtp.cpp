// One mail: its bytes, and one SMTP conversation against the test peer.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QTimeZone>
#include <QRegularExpression>
#include <QStringDecoder>

#include "MailMessage.h"
#include "MailTestSupport.h"
#include "SmtpSender.h"
#include "testsupport/SmtpTestPeer.h"
#include "testsupport/TestHome.h"
#include "text/xClock.h"
#include "text/xCodePage.h"

using testsupport::SmtpTestPeer;

namespace {

// Peers and certificates get their own subfolders below this one, so two peers in a test don't
// share files.
QString mailSmtpHome() { return QString::fromStdString(odtest::home()); }

// Skips the first blank line (CR LF CR LF, hence + 4) and decodes the rest. fromBase64 passes over
// the line breaks inside the wrapped text, so the body needs no joining first.
QByteArray bodyOf(const QByteArray& message) {
  return QByteArray::fromBase64(message.mid(message.indexOf("\r\n\r\n") + 4));
}

// The overrides are set through free functions and outlive a test body, so TearDown clears them
// even when a test changed them halfway. The first two values are time-outs, the third is the CA
// file, and an optional fourth names the port that counts as the TLS port.
class SmtpTest : public ::testing::Test {
 protected:
  void SetUp() override { xSetSmtpTestOverrides(1000, 2000, QString()); }
  void TearDown() override { xClearSmtpTestOverrides(); }
  // Tls keeps its default here. Tests whose peer has no account clear User, so that the TLS
  // handling alone decides the result.
  SmtpSettings settings(int port) {
    SmtpSettings s;
    s.Site = "127.0.0.1";
    s.Port = port;
    s.User = "shop";
    s.Pass = "AbC1&secret";
    return s;
  }
};

}  // namespace

TEST(MailMessageBytes, HeadersCharsetAndBody) {
  // Must exist before Build(), which takes the Date header from the clock. The offset of 9 * 3600
  // seconds comes out as "+0900".
  xFixedClock clock(QDateTime(QDate(2026, 3, 1), QTime(12, 30), QTimeZone(9 * 3600)));
  MailMessage m;
  m.FromAddress = "me@example.com";
  m.ToAddress = "kim@example.com";
  m.ToName = QStringLiteral("김철수");
  m.Subject = QStringLiteral("3월 행사 & 할인 안내");
  m.Html = QStringLiteral("<p>안녕하세요</p>\n<b>할인</b>");
  QString charset;
  const QByteArray bytes = m.Build(&charset);
  // All syllables of the name, subject and body fit EUC-KR, so Build() picks it and reports the
  // choice through the pointer.
  EXPECT_EQ(charset, "euc-kr");
  EXPECT_EQ(mailtest::header(bytes, "Date"), "Sun, 01 Mar 2026 12:30:00 +0900");
  EXPECT_EQ(mailtest::header(bytes, "From"), "<me@example.com>");
  // Korean header text travels as encoded words, so it is decoded before the comparison.
  EXPECT_EQ(mailtest::decodeWords(mailtest::header(bytes, "To")), QStringLiteral("김철수 <kim@example.com>"));
  EXPECT_EQ(mailtest::decodeWords(mailtest::header(bytes, "Subject")), QStringLiteral("3월 행사 & 할인 안내"));
  EXPECT_EQ(mailtest::header(bytes, "Content-Type"), "text/html; charset=euc-kr");
  EXPECT_EQ(mailtest::header(bytes, "MIME-Version"), "1.0");
  EXPECT_TRUE(mailtest::header(bytes, "Message-ID").endsWith("@example.com>"));
  // The single LF in Html arrives as CR LF. CP949 contains all of EUC-KR, so its decoder reads
  // this body.
  EXPECT_EQ(xFromCP949(bodyOf(bytes)), QStringLiteral("<p>안녕하세요</p>\r\n<b>할인</b>"));
  // Every line ends with CR LF and none is longer than 78 characters.
  for (const QByteArray& line : bytes.split('\n')) {
    // Splitting at LF leaves an empty piece after the final line end, which has no CR to check.
    if (line.isEmpty()) continue;
    EXPECT_TRUE(line.endsWith('\r'));
    // The CR is still on the piece: 78 characters + 1 = 79.
    EXPECT_LE(line.size(), 79);
  }
}

// One syllable outside EUC-KR moves the whole mail to UTF-8. The same mail carries line breaks in
// the name and subject, which must not start new header lines.
TEST(MailMessageBytes, ExtensionSyllablesGoAsUtf8AndNoHeaderCanBeAdded) {
  MailMessage m;
  m.FromAddress = "me@example.com";
  m.ToAddress = "x@example.com";
  m.ToName = QStringLiteral("김\r\nBcc: x@example.com");
  m.Subject = "Hello\r\nX-Evil: 1";
  m.Html = QStringLiteral("똠양꿍");
  QString charset;
  const QByteArray bytes = m.Build(&charset);
  EXPECT_EQ(charset, "UTF-8");
  EXPECT_EQ(mailtest::header(bytes, "Content-Type"), "text/html; charset=UTF-8");
  EXPECT_EQ(QString::fromUtf8(bodyOf(bytes)), QStringLiteral("똠양꿍"));
  const QByteArray head = bytes.left(bytes.indexOf("\r\n\r\n"));
  // Looks for the line break together with the name, because the words "Bcc:" may still appear
  // inside the To value.
  EXPECT_FALSE(head.contains("\nBcc:"));
  EXPECT_FALSE(head.contains("\nX-Evil:"));
  // CR and LF each become a space, which gives the two spaces before "Bcc:". The real address
  // still follows in angle brackets.
  EXPECT_EQ(mailtest::decodeWords(mailtest::header(bytes, "To")),
            QStringLiteral("김  Bcc: x@example.com <x@example.com>"));
  EXPECT_FALSE(MailMessage::FitsEucKr(QStringLiteral("똠")));
  EXPECT_TRUE(MailMessage::FitsEucKr(QStringLiteral("한글 ABC")));
  // One case for each rule: a space, angle brackets, a line break, and a missing @.
  for (const char* bad : {"a b@x.com", "<a@x.com>", "a@x.com\r\nRCPT", "nobody"})
    EXPECT_FALSE(MailMessage::AddressUsable(bad)) << bad;
  EXPECT_TRUE(MailMessage::AddressUsable("lee@example.com"));
}

TEST_F(SmtpTest, PlainWithAuthDeliversTheMessage) {
  // The account matches the one in settings(), so the login succeeds.
  SmtpTestPeer peer(mailSmtpHome() + "/peer", {"--user", "shop", "--password", "AbC1&secret"});
  ASSERT_TRUE(peer.running());
  MailMessage m;
  m.FromAddress = "me@example.com";
  m.ToAddress = "kim@example.com";
  m.Subject = "hi";
  m.Html = "<p>x</p>";
  const SmtpResult r = xSmtpSend(settings(peer.port()), "me@example.com", "kim@example.com", m.Build());
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  ASSERT_EQ(peer.messages().size(), 1);
  // The envelope comes from the two address arguments of xSmtpSend, which is given the built mail
  // separately as bytes.
  EXPECT_EQ(peer.envelopes()[0], "FROM me@example.com\nTO kim@example.com\n");
  EXPECT_EQ(peer.connections(), 1);
}

// Each block starts its own peer, which ends with the block. Overrides carry over from one block
// to the next, so a block that depends on them sets them again.
TEST_F(SmtpTest, SecurityTable) {
  const QString certs = mailSmtpHome() + "/certs";
  ASSERT_TRUE(SmtpTestPeer::makeCertificate(certs));
  const QString cert = certs + "/cert.pem", key = certs + "/key.pem";
  const QByteArray mail = "Subject: t\r\n\r\nx\r\n";
  // A wrong password fails, and the error never shows it.
  {
    // The peer expects "other" while settings() sends "AbC1&secret", so the login is refused.
    SmtpTestPeer peer(mailSmtpHome() + "/p1", {"--user", "shop", "--password", "other", "--require-auth"});
    const SmtpResult r = xSmtpSend(settings(peer.port()), "me@example.com", "kim@example.com", mail);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_FALSE(r.error.contains("AbC1&secret"));
    EXPECT_TRUE(peer.messages().isEmpty());
  }
  // STARTTLS required by the peer: verified with the test's CA, refused without it.
  {
    SmtpTestPeer peer(mailSmtpHome() + "/p2", {"--starttls", cert, key, "--require-starttls"});
    SmtpSettings s = settings(peer.port());
    s.User.clear();
    xSetSmtpTestOverrides(1000, 3000, cert);
    EXPECT_TRUE(xSmtpSend(s, "me@example.com", "kim@example.com", mail).ok);
    // No such file is made, so the peer's certificate can't be verified and the mail must not go
    // out.
    xSetSmtpTestOverrides(1000, 3000, certs + "/none.pem");
    const SmtpResult r = xSmtpSend(s, "me@example.com", "kim@example.com", mail);
    EXPECT_FALSE(r.ok);
    // Still the one mail from the first send; the refused one added nothing.
    EXPECT_EQ(peer.messages().size(), 1);
    // "N": plain text only, which this peer refuses.
    s.Tls = "N";
    // The right CA is back, so the failure below comes from Tls "N" and not from the certificate.
    xSetSmtpTestOverrides(1000, 3000, cert);
    EXPECT_FALSE(xSmtpSend(s, "me@example.com", "kim@example.com", mail).ok);
  }
  // Port 465 speaks TLS from the first byte.
  {
    SmtpTestPeer peer(mailSmtpHome() + "/p3", {"--tls", cert, key});
    SmtpSettings s = settings(peer.port());
    s.User.clear();
    EXPECT_EQ(xSmtpUrl(s), QString("smtp://127.0.0.1:%1").arg(peer.port()));
    EXPECT_FALSE(xSmtpSend(s, "me@example.com", "kim@example.com", mail).ok);  // not the TLS port: no TLS
    // Makes the peer's port count as the TLS port. The settings stay the same, yet the URL changes
    // from smtp to smtps.
    xSetSmtpTestOverrides(1000, 3000, cert, peer.port());
    EXPECT_EQ(xSmtpUrl(s), QString("smtps://127.0.0.1:%1").arg(peer.port()));
    const SmtpResult r = xSmtpSend(s, "me@example.com", "kim@example.com", mail);
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(peer.messages().size(), 1);
    SmtpSettings real = s;
    real.Port = 465;
    // With the overrides gone, the built-in TLS port 465 applies again. Just the URL is checked;
    // nothing is sent.
    xClearSmtpTestOverrides();
    EXPECT_EQ(xSmtpUrl(real), "smtps://127.0.0.1:465");
  }
  // A silent peer fails after the time-out.
  {
    SmtpTestPeer peer(mailSmtpHome() + "/p4", {"--silent"});
    xSetSmtpTestOverrides(500, 1000, QString());
    QElapsedTimer t;
    t.start();
    const SmtpResult r = xSmtpSend(settings(peer.port()), "me@example.com", "kim@example.com", mail);
    EXPECT_FALSE(r.ok);
    // A wide limit above the 500 and 1000 set here: it proves that the send ends, not exactly
    // when.
    EXPECT_LT(t.elapsed(), 5000);
  }
}

// TLS "N" on the TLS port: a peer that waits for TLS (or never speaks) gets
// no plain greeting, and the failure says the port expects TLS; a plain
// peer on that port still takes the mail.
TEST_F(SmtpTest, PlainTextOnTheTlsPortSaysThePortExpectsTls) {
  const QString certs = mailSmtpHome() + "/certs";
  ASSERT_TRUE(SmtpTestPeer::makeCertificate(certs));
  const QByteArray mail = "Subject: t\r\n\r\nx\r\n";
  // The delivered flag drives all three checks below: the result, the error text and the number of
  // mails at the peer.
  struct Case {
    const char* name;
    QStringList options;
    bool delivered;
  };
  const Case cases[] = {{"tls", {"--tls", certs + "/cert.pem", certs + "/key.pem"}, false},
                        {"silent", {"--silent"}, false},
                        {"plain", {}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmtpTestPeer peer(mailSmtpHome() + "/" + c.name, c.options);
    ASSERT_TRUE(peer.running());
    xSetSmtpTestOverrides(500, 1500, certs + "/cert.pem", peer.port());
    SmtpSettings s = settings(peer.port());
    s.User.clear();
    s.Tls = "N";
    // Tls "N" wins over the port: the URL stays smtp although this is the TLS port.
    EXPECT_EQ(xSmtpUrl(s), QString("smtp://127.0.0.1:%1").arg(peer.port()));
    const SmtpResult r = xSmtpSend(s, "me@example.com", "kim@example.com", mail);
    EXPECT_EQ(r.ok, c.delivered) << r.error.toStdString();
    // Compares two booleans, so the text must start the error of a failed send and must not start
    // that of a delivered one.
    EXPECT_EQ(r.error.startsWith(xSmtpTlsPortText(peer.port())), !c.delivered) << r.error.toStdString();
    EXPECT_EQ(peer.messages().size(), c.delivered ? 1 : 0);
  }
  EXPECT_TRUE(xSmtpTlsPortText(465).contains("465"));
  // On another port the same silence is only a time-out.
  SmtpTestPeer silent(mailSmtpHome() + "/other", {"--silent"});
  // Without the fourth argument the peer's port is an ordinary one, so its silence must not be
  // blamed on TLS.
  xSetSmtpTestOverrides(500, 1000, QString());
  SmtpSettings s = settings(silent.port());
  s.Tls = "N";
  const SmtpResult r = xSmtpSend(s, "me@example.com", "kim@example.com", mail);
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.error.contains("TLS")) << r.error.toStdString();
}
