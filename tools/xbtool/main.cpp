/*
 * Hands the arguments after the program name to xbtool::run and exits with its result.
 */
#include <iostream>

#include "XbTool.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return xbtool::run(args, std::cout, std::cerr);
}
