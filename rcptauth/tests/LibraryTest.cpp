#include "RcptTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>

namespace {

std::string run(const std::string& cmd, int* status)
{
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    *status = pclose(p);
    return out;
}

std::set<std::string> exportedNames()
{
    int status = 0;
    const std::string out = run(std::string("nm -D --defined-only ") + RCPTAUTH_SO, &status);
    EXPECT_EQ(status, 0);
    std::set<std::string> names;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string addr, type, name;
        f >> addr >> type >> name;
        if (name.empty())
            continue;
        if (const auto at = name.find('@'); at != std::string::npos)
            name.resize(at);
        if (type == "A")
            continue; // the version node itself
        names.insert(name);
    }
    return names;
}

TEST(RcptLibrary, ExportsExactlyTheCFunctions)
{
    std::set<std::string> want;
    for (const char* n : {"SetServer", "SetTimeout", "SetDelayTime", "SetSwShowMsg",
                          "SetAutoCancelCounter", "SetBussinessCode", "GetVer", "SetPos",
                          "SetCorpNum", "SetEncrypt", "SetModem", "SetProtocol", "FindComPort",
                          "SetPointJumin", "SetRasLogin", "SetTelNum", "SetLimitAmt",
                          "SetAmtCheck", "SetJumCode", "MakeOpenReq", "MakeAuthReq",
                          "MakeAuthCancel", "GetRetData"}) {
        want.insert(n);
        want.insert(std::string(n) + "A");
    }
    EXPECT_EQ(exportedNames(), want);
}

TEST(RcptLibrary, AC99ProgramBuildsTheGoldenFrame)
{
    int status = 0;
    const std::string out = run("RCPTAUTH_CONF_DIR=" + odtest::home() + " " + RCPTAUTH_C_CHECK + " 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, "OK\n");
}

} // namespace
