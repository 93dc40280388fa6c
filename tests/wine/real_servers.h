// The real print servers of the delivery tests, driven from a Wine test program: the Unix
// script real_servers (beside the test programs) starts p910nd, LPRng's lpd, ippeveprinter and
// cupsd on free local ports and stops them by their PIDs; p910nd and lpd append every byte
// they receive to one file, which the test reads through Wine's Z: drive and splits back into
// the jobs it sent; ippeveprinter keeps each job in a file of its own, and each cupsd queue
// writes its last job to its file.
#pragma once

#include <windows.h>

#include "spool_folder.h"
#include "wine_check.h"

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

class RealServers {
public:
    // `name` makes the servers' folder below /tmp unique to the run.
    explicit RealServers(const std::string& name) : unixDir_("/tmp/volax-servers-" + name) {
        winDir_ = "Z:" + unixDir_;
        for (char& c : winDir_)
            if (c == '/') c = '\\';
        char dir[MAX_PATH];
        ProgramDirectory(dir, sizeof dir);
        script_ = UnixPath(std::string(dir) + "real_servers");
    }
    ~RealServers() { Remove(); }
    bool StopAll() { return Run("stop", "all"); }
    // Stops both servers and removes their folder with all they wrote.
    bool Remove() {
        if (GetFileAttributesA(winDir_.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
        std::string line = "/bin/bash \"" + script_ + "\" remove " + unixDir_;
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process = {};
        if (!CreateProcessA(NULL, &line[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) return false;
        if (process.hProcess) CloseHandle(process.hProcess);
        if (process.hThread) CloseHandle(process.hThread);
        for (int i = 0; i < 600 && GetFileAttributesA(winDir_.c_str()) != INVALID_FILE_ATTRIBUTES; ++i) Sleep(50);
        return GetFileAttributesA(winDir_.c_str()) == INVALID_FILE_ATTRIBUTES;
    }

    bool StartRaw(unsigned port = 0) { return Run("raw", port ? std::to_string(port) : "") && (rawPort_ = ReadNumber("raw.port")); }
    bool StartLpr(unsigned port = 0) {
        if (!Run("lpr", port ? std::to_string(port) : "")) return false;
        lprPort_ = ReadNumber("lpr.port");
        std::string q;
        spool::ReadWhole(winDir_ + "\\lpr.queue", &q);
        queue_ = q.substr(0, q.find_first_of("\r\n"));
        return lprPort_ != 0 && !queue_.empty();
    }
    // An IPP printer whose jobs complete ("true"), abort ("false"), or take 4 s ("slow").
    bool StartIpp(const std::string& name, const char* outcome) {
        return Run("ipp", name + " " + outcome) && ReadNumber(("ipp-" + name + ".port").c_str()) != 0;
    }
    bool StartCups() { return Run("cups", "") && (cupsPort_ = ReadNumber("cups.port")) != 0; }
    unsigned IppPort(const std::string& name) { return ReadNumber(("ipp-" + name + ".port").c_str()); }
    // The folder where the IPP printer `name` keeps its jobs, as <job-id>-<job-name>.<ext>.
    std::string IppKept(const std::string& name) const { return winDir_ + "\\ipp-" + name; }
    unsigned CupsPort() const { return cupsPort_; }
    // The file of the CUPS queue `queue` (q1, q2): its last job.
    std::string CupsOutput(const std::string& queue) const { return winDir_ + "\\cups\\out\\" + queue + ".out"; }
    bool StopRaw() { return Run("stop", "raw"); }
    bool StopLpr() { return Run("stop", "lpr"); }

    unsigned RawPort() const { return rawPort_; }
    unsigned LprPort() const { return lprPort_; }
    const std::string& LprQueue() const { return queue_; }
    std::string RawOutput() const { return winDir_ + "\\raw.out"; }
    std::string LprOutput() const { return winDir_ + "\\lpr.out"; }
    const std::string& Folder() const { return winDir_; }

    static std::string UnixPath(const std::string& windowsPath) {
        typedef char*(CDECL * UnixNameFn)(LPCWSTR);
        UnixNameFn unixName = (UnixNameFn)GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name");
        if (!unixName) return "";
        WCHAR wide[MAX_PATH];
        MultiByteToWideChar(CP_ACP, 0, windowsPath.c_str(), -1, wide, MAX_PATH);
        char* name = unixName(wide);
        std::string out = name ? name : "";
        if (name) HeapFree(GetProcessHeap(), 0, name);
        return out;
    }

private:
    // Runs the script as a Unix program (Wine starts it; no process handle comes back) and
    // waits for the "done" file it writes at its end.
    bool Run(const char* command, const std::string& argument) {
        std::string done = winDir_ + "\\done";
        DeleteFileA(done.c_str());
        std::string line = "/bin/bash \"" + script_ + "\" " + command + " " + unixDir_ + " " + argument;
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process = {};
        if (!CreateProcessA(NULL, &line[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) {
            printf("  cannot run %s\n", line.c_str());
            return false;
        }
        if (process.hProcess) CloseHandle(process.hProcess);
        if (process.hThread) CloseHandle(process.hThread);
        std::string status;
        // As long as the script may take: an LPR server waits up to 60 s for the machine's lpd and
        // retries its start for 60 s more. A run that gave up sooner left the script going on,
        // whose lpd then held the machine's lpd with no one to stop it, failing every later run.
        for (int i = 0; i < 3000; ++i) {  // 150 s
            if (spool::ReadWhole(done, &status) && !status.empty() && status.back() == '\n') break;
            status.clear();
            Sleep(50);
        }
        bool ok = status == "ok\n";
        if (!ok) printf("  real_servers %s %s: %s\n", command, argument.c_str(), status.empty() ? "no answer" : status.c_str());
        return ok;
    }
    unsigned ReadNumber(const char* file) {
        std::string text;
        return spool::ReadWhole(winDir_ + "\\" + file, &text) ? (unsigned)strtoul(text.c_str(), NULL, 10) : 0;
    }

    std::string unixDir_, winDir_, script_, queue_;
    unsigned rawPort_ = 0, lprPort_ = 0, cupsPort_ = 0;
};

// Splits what a server wrote, from `from` on, into whole jobs of `jobs` (each tried at every
// position, longest first), in the order they came. -1 in the result marks bytes that begin
// no job; a job may come more than once.
inline std::vector<int> SplitIntoJobs(const std::string& stream, size_t from, const std::vector<const std::string*>& jobs) {
    std::vector<int> order;
    size_t at = from;
    while (at < stream.size()) {
        int found = -1;
        for (size_t j = 0; j < jobs.size(); ++j) {
            const std::string& d = *jobs[j];
            if (d.empty() || d.size() > stream.size() - at || memcmp(stream.data() + at, d.data(), d.size()) != 0) continue;
            if (found < 0 || d.size() > jobs[found]->size()) found = (int)j;
        }
        order.push_back(found);
        if (found < 0) break;
        at += jobs[found]->size();
    }
    return order;
}
