// morvane-samplegen: writes a date folder of synthetic logger data with its ground truth.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "samplegen.hpp"

// Runs the generator from the command line: the arguments after the program name go to parse_args,
// which also validates them, and the resulting options go to generate_day. "--help" or "-h" is
// only recognised as the first argument and prints usage without validating anything. Any
// std::exception thrown while parsing or generating is printed to stderr with the program name as
// prefix and ends the run with status 1.
int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    std::printf(
        "usage: morvane-samplegen --out ROOT [--date YYYY-MM-DD[_text]] [--logs N] [--minutes M]\n"
        "                         [--rate-imu HZ] [--seed S] [--vehicle car|motorcycle] [--version 1..6]\n"
        "                         [--dbc-dir DIR] [--laps N] [--lap-variation F] [--lap-loss LAP,SECONDS] [--ev]\n"
        "                         [--gps-outage START_S,LENGTH_S]\n"
        "                         [--imu-mount ROLL,PITCH,YAW]\n"
        "Writes ROOT/DATE/LOGnn.qdl (versions 1-5: LOGnn.TXT), ROOT/DATE/EventLog01.qel, the DBC file\n"
        "(default ROOT/../dbc) and ROOT/truth.json. --ev adds a motor controller, a high-voltage battery\n"
        "and battery-management CAN frames (with their DBC file).\n");
    return 0;
  }
  try {
    const auto opts = mv::samplegen::parse_args(args);
    mv::samplegen::generate_day(opts);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "morvane-samplegen: %s\n", e.what());
    return 1;
  }
}
