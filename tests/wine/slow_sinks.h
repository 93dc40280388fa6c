// Slow RAW printers of the tests' own (slow_sink.py beside the test programs), started on
// free local ports and stopped by their PIDs: each connection's bytes and SHA-256 land in a
// file of their own below /tmp, which the test reads through Wine's Z: drive.
#pragma once

#include <windows.h>

#include "real_servers.h"
#include "spool_folder.h"

#include <stdlib.h>

#include <map>
#include <string>
#include <vector>

class SlowSinks {
public:
    explicit SlowSinks(const std::string& name) : unixDir_("/tmp/volax-sinks-" + name) {
        winDir_ = "Z:" + unixDir_;
        for (char& c : winDir_)
            if (c == '/') c = '\\';
        char dir[MAX_PATH];
        ProgramDirectory(dir, sizeof dir);
        script_ = RealServers::UnixPath(std::string(dir) + "slow_sink.py");
    }
    ~SlowSinks() { StopAll(); }

    // A mode of slow_sink.py ("sink RATE", "dead", "stall RATE BYTES", "chatty RATE", "http HOW
    // SECS", ...): the port it listens on, 0 when it did not start.
    unsigned Start(const std::string& name, const std::string& mode) {
        Unix("/usr/bin/python3 \"" + script_ + "\" " + unixDir_ + " " + name + " " + mode);
        std::string text;
        for (int i = 0; i < 200; ++i) {  // 10 s
            if (spool::ReadWhole(winDir_ + "\\" + name + ".port", &text) && !text.empty()) break;
            Sleep(50);
        }
        unsigned port = (unsigned)strtoul(text.c_str(), NULL, 10);
        if (port) names_.push_back(name);
        return port;
    }
    void Stop(const std::string& name) {
        std::string pid;
        if (spool::ReadWhole(winDir_ + "\\" + name + ".pid", &pid) && atoi(pid.c_str()) > 0)
            Unix("/bin/kill " + std::to_string(atoi(pid.c_str())));
    }
    void StopAll() {
        for (const std::string& n : names_) Stop(n);
        names_.clear();
        Sleep(200);
        Unix("/bin/rm -rf " + unixDir_);
    }
    // The SHA-256 of every connection that ended at sink `name`, with its size ("hex size").
    std::vector<std::string> Connections(const std::string& name) const {
        std::vector<std::string> out;
        for (int n = 1;; ++n) {
            std::string text;
            if (!spool::ReadWhole(winDir_ + "\\" + name + "." + std::to_string(n) + ".sha", &text)) {
                // A connection still open has its .bin and no .sha yet: look further.
                if (GetFileAttributesA((winDir_ + "\\" + name + "." + std::to_string(n) + ".bin").c_str()) ==
                    INVALID_FILE_ATTRIBUTES)
                    break;
                continue;
            }
            out.push_back(text.substr(0, text.find_first_of("\r\n")));
        }
        return out;
    }

private:
    static void Unix(std::string line) {
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process = {};
        if (!CreateProcessA(NULL, &line[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) return;
        if (process.hProcess) CloseHandle(process.hProcess);
        if (process.hThread) CloseHandle(process.hThread);
    }
    std::string unixDir_, winDir_, script_;
    std::vector<std::string> names_;
};
