// Runs a program that lies beside the running test program and collects what it prints.
#pragma once

#include <windows.h>

#include <string>

#include "wine_check.h"

struct RunRESULT {
    DWORD exitCode;      // 0xFFFFFFFF when it did not end in time or could not start
    std::string output;  // stdout and stderr together
};

// `program` is a file name beside this test program; `arguments` follow it on the command line.
inline RunRESULT RunProgram(const char* program, const std::string& arguments) {
    RunRESULT result = {0xFFFFFFFF, ""};
    char dir[MAX_PATH];
    ProgramDirectory(dir, sizeof dir);
    std::string line = std::string("\"") + dir + program + "\" " + arguments;

    SECURITY_ATTRIBUTES inherit = {sizeof inherit, NULL, TRUE};
    HANDLE readEnd, writeEnd;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return result;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION process;
    BOOL started = CreateProcessA(NULL, &line[0], NULL, NULL, TRUE, 0, NULL, NULL, &startup, &process);
    CloseHandle(writeEnd);
    if (started) {
        char buffer[4096];
        DWORD got;
        while (ReadFile(readEnd, buffer, sizeof buffer, &got, NULL) && got > 0) result.output.append(buffer, got);
        if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0)
            GetExitCodeProcess(process.hProcess, &result.exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    } else {
        result.output = std::string(program) + " could not be started";
    }
    CloseHandle(readEnd);
    return result;
}

// Whether the output holds `text`; prints the output when it does not.
inline bool OutputHas(const RunRESULT& r, const std::string& text) {
    bool found = r.output.find(text) != std::string::npos;
    if (!found) printf("  output was: %s\n", r.output.c_str());
    return found;
}
