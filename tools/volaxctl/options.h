// The command line of volaxctl: global options, the command and its own options and operands.
#pragma once

#include <string>
#include <vector>

struct OptionsDATA {
    std::string dll;         // --dll PATH: the monitor DLL; empty: volaxmon.dll beside volaxctl
    std::string root;        // --root KEY: the monitor's key below HKEY_LOCAL_MACHINE
    std::string command;     // the first operand
    std::vector<std::string> operands;  // the operands after the command
    bool help = false;       // --help or -h anywhere, or the command "help"
    bool nt = false;         // --nt: the NT face (volaxnt.dll, volaxui.dll) through the system's spooler

    // Options of single commands, with whether they were given.
    std::string printer, document, jobManager;
    unsigned long chunk = 64 * 1024;
    bool printerGiven = false, documentGiven = false, chunkGiven = false, jobManagerGiven = false;
    // Of printer add: --port PORT, --driver NAME, --default.
    std::string port, driver;
    bool portGiven = false, driverGiven = false, makeDefault = false;
    // Of destination add ipp: --user NAME.
    std::string user;
    bool userGiven = false;
};

// The registry root the Windows 9x spooler gives this monitor.
extern const char* const kDefaultRoot;

// Largest chunk that print hands to WritePort in one call.
const unsigned long kMaxChunk = 16ul * 1024 * 1024;

// Splits the arguments (without the program name) into `options`. On bad usage it returns
// false with a message in `error`; the caller then prints the usage hint.
bool ParseOptions(int argc, char** argv, OptionsDATA* options, std::string* error);

// Checks that the command exists and got the operands and options it takes.
bool CheckCommand(const OptionsDATA& options, std::string* error);

// Reads a byte count: decimal digits with an optional K or M (KiB, MiB) after them.
bool ParseByteCount(const std::string& text, unsigned long* value);
