#pragma once
// xbtool: a look into a table folder from the command line.
//   xbtool info TABLE   header and field list
//   xbtool dump TABLE   every record as UTF-8 text (deleted ones marked), with memos
//   xbtool locktest FOLDER --hold|--probe   (XbToolLockTest.h)
// An enciphered table takes its password from the environment variable
// XBTOOL_PASSWORD (never from the command line, where others could read it).
#include <ostream>
#include <string>
#include <vector>

namespace xbtool {

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// CP949 bytes as UTF-8; bytes that are not CP949 become \xNN.
std::string toUtf8(const std::string& cp949);

}  // namespace xbtool
