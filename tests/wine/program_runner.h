// Runs a program that lies beside the running test program and collects what it prints.
#pragma once

#include <windows.h>

#include <string>

#include "wine_check.h"

struct RunRESULT {
    DWORD exitCode;      // 0xFFFFFFFF when it did not end in time or could not start
    std::string output;  // stdout and stderr together
};

// Starts `line` (through `start`, which calls CreateProcessA or CreateProcessW) with its
// standard output and error into one pipe and collects what it prints.
template <typename StartFN>
inline RunRESULT RunWithPipe(const char* program, StartFN start) {
    RunRESULT result = {0xFFFFFFFF, ""};
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, NULL, TRUE};
    HANDLE readEnd, writeEnd;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return result;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    PROCESS_INFORMATION process;
    BOOL started = start(writeEnd, &process);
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

// `program` is a file name beside this test program; `arguments` follow it on the command line.
inline RunRESULT RunProgram(const char* program, const std::string& arguments) {
    char dir[MAX_PATH];
    ProgramDirectory(dir, sizeof dir);
    std::string line = std::string("\"") + dir + program + "\" " + arguments;
    return RunWithPipe(program, [&](HANDLE out, PROCESS_INFORMATION* process) {
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = out;
        startup.hStdError = out;
        return CreateProcessA(NULL, &line[0], NULL, NULL, TRUE, 0, NULL, NULL, &startup, process);
    });
}

// The same with a Unicode command line, for arguments the ANSI code page cannot hold.
inline RunRESULT RunProgramW(const char* program, const std::wstring& arguments) {
    char dir[MAX_PATH];
    ProgramDirectory(dir, sizeof dir);
    std::string path = std::string(dir) + program;
    std::wstring line = L"\"" + std::wstring(path.begin(), path.end()) + L"\" " + arguments;
    return RunWithPipe(program, [&](HANDLE out, PROCESS_INFORMATION* process) {
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = out;
        startup.hStdError = out;
        return CreateProcessW(NULL, &line[0], NULL, NULL, TRUE, 0, NULL, NULL, &startup, process);
    });
}

// Whether the output holds `text`; prints the output when it does not.
inline bool OutputHas(const RunRESULT& r, const std::string& text) {
    bool found = r.output.find(text) != std::string::npos;
    if (!found) printf("  output was: %s\n", r.output.c_str());
    return found;
}
