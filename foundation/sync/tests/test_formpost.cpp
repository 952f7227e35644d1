// The one form post of every HTTP peer, against the fake server.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "testsupport/HttpTestServer.h"
#include "testsupport/TestHome.h"
#include "sync/xHttpPost.h"
#include "text/xCodePage.h"

using testsupport::HttpReply;
using testsupport::HttpTestServer;

// The expected body shows three rules. Pairs keep the order given (b before a), a pair with an
// empty value is left out, and values are encoded from their CP949 bytes: the space becomes a plus
// and 홍&1 becomes %c8%ab%261.
TEST(FormPost, OrderedPairsEncodedWithTheAgentAndAnswerReadAsCp949) {
  HttpTestServer s;
  s.answer("/p", HttpReply::ok(xToCP949(QStringLiteral("1|성공")).toStdString()));
  // The base ends in a slash and the path starts with one; the server must still see "/p", not
  // "//p".
  const xFormAnswer a = xFormPost(QString::fromStdString(s.baseUrl()) + "/", "/p",
                                  {{"b", "x y"}, {"empty", ""}, {"a", QStringLiteral("홍&1")}});
  ASSERT_TRUE(a.answered) << a.error.toStdString();
  EXPECT_EQ(a.text, QStringLiteral("1|성공"));
  ASSERT_EQ(s.requestCount(), 1u);
  const auto r = s.requests().front();
  EXPECT_EQ(r.path, "/p");
  EXPECT_EQ(r.body, "b=x+y&a=%c8%ab%261");
  EXPECT_EQ(r.header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(r.header("User-Agent"),
            "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0; .NET CLR 2.0.50727; .NET CLR 1.1.4322)");
}

// Extra header lines go after the content type; a line that would smuggle
// another header in (CR or LF) is not sent. A time-out is told apart.
TEST(FormPost, ExtraHeadersAndTimeOut) {
  HttpTestServer s;
  s.answer("/soap", HttpReply::ok("<r/>"));
  const QString url = QString::fromStdString(s.baseUrl()) + "/soap";
  // The second extra line holds a CR LF. It must be dropped whole, so neither its first half nor
  // the header after the break may arrive.
  const xHttpResult r = xHttpPost(url, "<x/>", "text/xml; charset=utf-8", "agent",
                                  {"SOAPAction: \"urn:a/Op\"", "X-Bad: 1\r\nX-Injected: 2"});
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  EXPECT_FALSE(r.timedOut);
  const auto req = s.requests().at(0);
  EXPECT_EQ(req.header("SOAPAction"), "\"urn:a/Op\"");
  EXPECT_EQ(req.header("Content-Type"), "text/xml; charset=utf-8");
  EXPECT_FALSE(req.hasHeader("X-Bad"));
  EXPECT_FALSE(req.hasHeader("X-Injected"));
  EXPECT_EQ(req.body, "<x/>");

  const xHttpTimeouts saved = xHttpPostTimeouts();
  // The time-outs are process-wide, so they are shortened just for this one post and put back
  // before the checks below.
  xSetHttpPostTimeouts({500, 700});
  s.answer("/slow", HttpReply::silence());
  const xHttpResult slow = xHttpPost(QString::fromStdString(s.baseUrl()) + "/slow", "", "text/xml", "agent");
  xSetHttpPostTimeouts(saved);
  EXPECT_FALSE(slow.ok);
  EXPECT_TRUE(slow.timedOut);
  // No status line ever arrived, so the status stays 0, unlike the 500 of a server that did
  // answer.
  EXPECT_EQ(slow.status, 0);
}

TEST(FormPost, FailuresAreToldApartFromAnswers) {
  HttpTestServer s;
  s.answer("/err", HttpReply::withStatus(500, "oops"));
  const QString base = QString::fromStdString(s.baseUrl());
  // A blank address fails at once, without any network call.
  EXPECT_FALSE(xFormPost("  ", "/p", {{"a", "1"}}).answered);
  EXPECT_TRUE(xPeerUrl("", "/p").isEmpty());
  // Text CP949 cannot hold is never sent.
  EXPECT_FALSE(xFormPost(base, "/p", {{"a", QStringLiteral("😀")}}).answered);
  // The post with the emoji had a usable address, so a count of 0 shows that it was stopped before
  // anything went out.
  EXPECT_EQ(s.requestCount(), 0u);
  const xFormAnswer e = xFormPost(base, "/err", {{"a", "1"}});
  EXPECT_FALSE(e.answered);
  // The status survives for the caller, but the body "oops" is not handed on as answer text.
  EXPECT_EQ(e.status, 500);
  EXPECT_TRUE(e.text.isEmpty());
  // An empty answer is still an answer.
  s.answer("/empty", HttpReply::ok(""));
  EXPECT_TRUE(xFormPost(base, "/empty", {}).answered);
}

TEST(FormPost, FilePartCarriesNameTypeAndBytes) {
  HttpTestServer s;
  s.answer("/up", HttpReply::ok("1|m/abc.jpg"));
  const QString path = QString::fromStdString(odtest::home()) + "/photo.jpg";
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The explicit length keeps the bytes after \x00, where a constructor without one would stop.
  // The 14 are the 13 written out plus the literal's closing NUL. The line break and "--" imitate
  // the start of a multipart boundary, which must pass through as plain data.
  const QByteArray bytes("\xff\xd8\x00\x01jpeg\r\n--x", 14);
  f.write(bytes);
  f.close();
  const xFormAnswer a =
      xFilePost(QString::fromStdString(s.baseUrl()), "/up", "FILE", path, "26030112303030.jpg", "application/unknown");
  ASSERT_TRUE(a.answered) << a.error.toStdString();
  EXPECT_EQ(a.text, "1|m/abc.jpg");
  const auto r = s.requests().front();
  EXPECT_NE(r.header("Content-Type").find("multipart/form-data; boundary="), std::string::npos);
  EXPECT_NE(r.body.find("Content-Disposition: form-data; name=\"FILE\"; filename=\"26030112303030.jpg\""),
            std::string::npos);
  // The blank line ends the part's headers, so this one search proves both the type and that the
  // file's bytes follow it unchanged.
  EXPECT_NE(r.body.find("Content-Type: application/unknown\r\n\r\n" + bytes.toStdString()), std::string::npos);
  EXPECT_FALSE(
      xFilePost(QString::fromStdString(s.baseUrl()), "/up", "FILE", path + ".gone", "x.jpg", "application/unknown")
          .answered);
  // Still the one request of the first upload: a file that cannot be found fails without
  // contacting the server.
  EXPECT_EQ(s.requestCount(), 1u);
}
