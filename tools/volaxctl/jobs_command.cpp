// jobs: the job manager's queue as its spool folder records it: queued, delivered and failed
// jobs with their destination, size, attempts and last error.
#include "commands.h"
#include "manager_commands.h"
#include "report.h"

#include "jobmanager/core/job_record.h"

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>
#include "core/registry_layout.h"

namespace {

const char kSettingsKey[] = MANAGER_SETTINGS_KEY;

bool ReadString(const std::string& path, const char* name, std::string* out) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    char buffer[1024];
    DWORD type = 0, size = sizeof buffer - 1;
    LONG r = RegQueryValueExA(key, name, NULL, &type, (BYTE*)buffer, &size);
    RegCloseKey(key);
    if (r != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ) || size == 0) return false;
    buffer[size] = 0;
    std::string text = buffer;
    if (type == REG_EXPAND_SZ) {
        char expanded[1024];
        DWORD n = ExpandEnvironmentStringsA(buffer, expanded, sizeof expanded);
        if (n == 0 || n > sizeof expanded) return false;
        text = expanded;
    }
    if (text.empty()) return false;
    *out = text;
    return true;
}

std::string Shortened(const std::string& text, size_t most) {
    return text.size() <= most ? text : text.substr(0, most - 3) + "...";
}

// A text for one line of the listing: control characters as \xHH, so that each job stays one
// line, and everything else as it is, so that paths (a device, a printer port such as
// C:\out\job.prn) read as they were given.
std::string OneLine(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F) {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += (char)c;
        }
    }
    return out;
}

}  // namespace

bool SpoolFolder(const std::string& root, std::string* folder, std::string* why) {
    if (ReadString(kSettingsKey, "SpoolFolder", folder)) return true;
    std::string exe;
    if (!ReadString(root, "ExePath", &exe)) {
        *why = "neither the job manager's \"SpoolFolder\" setting nor the monitor's \"ExePath\" is set";
        return false;
    }
    size_t slash = exe.find_last_of("\\/");
    *folder = (slash == std::string::npos ? std::string(".") : exe.substr(0, slash)) + "\\spool";
    return true;
}

int JobsCommand(const OptionsDATA& options) {
    if (!options.operands.empty() && (options.operands[0] == "retry" || options.operands[0] == "cancel"))
        return JobsSteerCommand(options);
    if (options.operands.size() > 1) {
        ReportError("jobs: unexpected argument '" + options.operands[1] + "'");
        return kExitUsage;
    }
    std::string folder, why;
    if (!options.operands.empty()) folder = options.operands[0];
    else if (!SpoolFolder(options.root, &folder, &why)) {
        ReportError("jobs: " + why);
        return kExitFailed;
    }
    while (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    DWORD attributes = GetFileAttributesA(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ReportError("jobs: the spool folder " + folder + " does not exist (no job was received yet?)");
        return kExitFailed;
    }

    std::vector<jobmanager::JobRecord> records;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "\\job-*.txt").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            HANDLE f = CreateFileA((folder + "\\" + found.cFileName).c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL, OPEN_EXISTING, 0, NULL);
            if (f == INVALID_HANDLE_VALUE) continue;
            char buffer[8192];
            DWORD n = 0;
            BOOL read = ReadFile(f, buffer, sizeof buffer, &n, NULL);
            CloseHandle(f);
            jobmanager::JobRecord record;
            if (read && jobmanager::ParseJobRecord(std::string(buffer, n), &record)) records.push_back(record);
        } while (FindNextFileA(find, &found));
        FindClose(find);
    }
    std::sort(records.begin(), records.end(),
              [](const jobmanager::JobRecord& a, const jobmanager::JobRecord& b) {
                  return strtoul(a.file.c_str() + 4, NULL, 10) < strtoul(b.file.c_str() + 4, NULL, 10);
              });

    printf("spool folder: %s\n", folder.c_str());
    printf("%-14s %-9s %-10s %-16s %12s %8s  %s\n", "job", "state", "port", "destination", "bytes", "attempts",
           "document / last error");
    unsigned queued = 0, printing = 0, delivered = 0, failed = 0, cancelled = 0, unconfirmed = 0;
    for (const jobmanager::JobRecord& r : records) {
        using jobmanager::JobState;
        std::string destination = r.state == JobState::kDelivered || r.state == JobState::kUnconfirmed ? r.deliveredTo
                                  : r.state == JobState::kPrinting ? r.member : r.destination;
        printf("%-14s %-9s %-10s %-16s %12llu %8u  \"%s\"%s%s\n", r.file.c_str(), jobmanager::JobStateText(r.state),
               OneLine(Shortened(r.names.port, 10)).c_str(),
               OneLine(Shortened(destination.empty() ? "-" : destination, 16)).c_str(), r.size, r.attempts,
               OneLine(Shortened(r.names.document, 40)).c_str(), r.error.empty() ? "" : ": ", OneLine(r.error).c_str());
        queued += r.state == JobState::kQueued;
        printing += r.state == JobState::kPrinting;
        delivered += r.state == JobState::kDelivered;
        failed += r.state == JobState::kFailed;
        cancelled += r.state == JobState::kCancelled;
        unconfirmed += r.state == JobState::kUnconfirmed;
    }
    printf("%u queued, %u printing, %u delivered, %u failed, %u cancelled", queued, printing, delivered, failed,
           cancelled);
    // Only when there are: jobs an IPP printer kept past ConfirmTimeout.
    if (unconfirmed) printf(", %u not confirmed printed", unconfirmed);
    printf("\n");
    return kExitDone;
}
