#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli/StopSignals.h"
#include "cli/TessorPak.h"

int main(int argc, char** argv) {
  const tessor::cli::StopSignals stopSignals;
  const std::vector<std::string> args(argv + 1, argv + argc);
  const tessor::cli::Terminals terminals{::isatty(1) == 1, ::isatty(2) == 1};
  const int status = tessor::cli::RunTessorPak(args, std::cin, std::cout, std::cerr, terminals);
  std::cout.flush();
  return std::cout ? status : 2;
}
