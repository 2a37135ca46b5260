// voskdata: a game's universe as text and back, and a consistency check.
#include <iostream>
#include <string>
#include <vector>

#include "voskdata/clock_machine.hpp"
#include "voskdata/voskdata.hpp"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  vosk::voskdata::ClockMachine machine;
  return vosk::voskdata::RunVoskdata(args, machine, std::cout, std::cerr);
}
