#include "AuthEngine.h"
#include "FakeApprovalServer.h"
#include "RcptTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <regex>
#include <sstream>

using namespace rcptauth;
using rtest::cp;

namespace {

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

TEST(RcptLog, OneApprovalLoggedMaskedWithNoSecrets)
{
    rtest::FakeApprovalServer server("K9x7Q2w8"); // the key of the settings below
    rtest::Behaviour b;
    b.message = cp("정상승인");
    server.script({b});
    rtest::writeFile(odtest::home() + "/rcptauth.ini",
                     "[Dialup]\nPassword=Sesame-4711\n[Encrypt]\nKey=K9x7Q2w8\n");
    for (bool enciphered : {false, true}) {
        SCOPED_TRACE(enciphered);
        AuthEngine e(odtest::home());
        const std::string path = odtest::home() + "/logs/deep/" + (enciphered ? "enc.log" : "plain.log");
        ASSERT_EQ(e.setLogFile(1, path), 1);
        e.setServer("127.0.0.1", server.port());
        e.setEncrypt(enciphered ? "Y" : "N");
        e.setBussinessCode("1234567890");
        e.setCorpNum("420");
        const RequestArgs a = rtest::goldenArgs();
        char result[kApprovalResultSize];
        e.setPointJumin("X001011234568"); // a keyed identity refuses a numeric point identity
        ASSERT_EQ(e.userRequest(result, false, a, "", "", ""), 0);
        EXPECT_EQ(std::string(result + 29, 4), "0000");

        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        const std::string log = readAll(path);
        ASSERT_FALSE(log.empty());
        ASSERT_EQ(log.substr(log.size() - 2), "\r\n");
        // Every entry starts with its stamp and ends in CR LF.
        std::size_t pos = 0;
        int lines = 0;
        const std::regex stamp(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] )");
        while (pos < log.size()) {
            const auto end = log.find("\r\n", pos);
            ASSERT_NE(end, std::string::npos);
            const std::string line = log.substr(pos, end - pos);
            EXPECT_TRUE(std::regex_search(line, stamp)) << line;
            EXPECT_EQ(line.find('\n'), std::string::npos);
            pos = end + 2;
            ++lines;
        }
        EXPECT_GT(lines, 8);
        EXPECT_EQ(log.find("01098765432"), std::string::npos);
        EXPECT_NE(log.find("*******5432"), std::string::npos);
        EXPECT_EQ(log.find("001011234568"), std::string::npos);
        EXPECT_NE(log.find("X********4568"), std::string::npos);
        EXPECT_EQ(log.find("Sesame-4711"), std::string::npos);
        EXPECT_EQ(log.find("K9x7Q2w8"), std::string::npos);
        EXPECT_EQ(log.find("quietfrog"), std::string::npos);
        EXPECT_NE(log.find(cp("서버 연결 성공")), std::string::npos);
        EXPECT_NE(log.find(cp("정상승인")), std::string::npos);
    }
}

TEST(RcptLog, PathRules)
{
    AuthEngine e(odtest::home());
    const std::string first = odtest::home() + "/a/first.log";
    const std::string second = odtest::home() + "\\b\\second.log";
    EXPECT_EQ(e.setLogFile(0, first), 1);
    EXPECT_FALSE(exists(odtest::home() + "/a"));
    ASSERT_EQ(e.setLogFile(1, first), 1);
    e.setServer("127.0.0.1", 1);
    char result[kApprovalResultSize];
    e.setEncrypt("N");
    e.setBussinessCode("1234567890");
    e.setCorpNum("420");
    e.userRequest(result, false, rtest::goldenArgs(), "", "", "");
    const std::size_t firstSize = readAll(first).size();
    EXPECT_GT(firstSize, 0u);
    // "\" separators, and only the second file grows afterwards.
    ASSERT_EQ(e.setLogFile(1, second), 1);
    e.userRequest(result, false, rtest::goldenArgs(), "", "", "");
    EXPECT_EQ(readAll(first).size(), firstSize);
    EXPECT_GT(readAll(odtest::home() + "/b/second.log").size(), 0u);

    rtest::writeFile(odtest::home() + "/plainfile", "x");
    EXPECT_EQ(e.setLogFile(1, odtest::home() + "/plainfile/sub/x.log"), -1);
    EXPECT_EQ(e.setLogFile(1, "C:\\TEST.TXT"), -1);
    EXPECT_EQ(e.setLogFile(1, "TEST.TXT"), -1);
    EXPECT_FALSE(e.log().isOpen());
    EXPECT_FALSE(exists("TEST.TXT"));
}

TEST(RcptLog, MaskKeepsTheLastFourDigits)
{
    std::string f(190, ' ');
    f.replace(91, 11, "01098765432");
    f.replace(140, 13, "9001011234568");
    const std::string m = maskFrame(f);
    EXPECT_EQ(m.substr(91, 20), "*******5432" + std::string(9, ' '));
    EXPECT_EQ(m.substr(140, 13), "*********4568");
    EXPECT_EQ(maskFrame("0190"), "0190");
}

} // namespace
