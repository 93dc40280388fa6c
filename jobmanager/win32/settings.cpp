#include "jobmanager/win32/settings.h"

#include "jobmanager/core/destinations.h"
#include "jobmanager/core/setting_rules.h"

#include <windows.h>

namespace runhaven {

namespace {

// False means that *out is untouched: the value is absent, empty or unusable. Only the unusable
// case is reported.
bool ReadString(HKEY key, const char* name, std::string* out, std::vector<std::string>* problems) {
    char buffer[1024];
    // One byte is held back for the terminator added below, since registry text may be stored
    // without one.
    DWORD type = 0, size = sizeof buffer - 1;
    LONG r = RegQueryValueExA(key, name, NULL, &type, (BYTE*)buffer, &size);
    if (r == ERROR_FILE_NOT_FOUND) return false;
    if (r != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
        problems->push_back(std::string("the setting ") + name + " is not a text (REG_SZ); it is ignored");
        return false;
    }
    buffer[size] = 0;
    std::string text(buffer);
    if (text.empty()) return false;
    if (type == REG_EXPAND_SZ) {
        char expanded[1024];
        DWORD n = ExpandEnvironmentStringsA(text.c_str(), expanded, sizeof expanded);
        // The returned length counts the terminator; a length above the buffer size means that the
        // text did not fit.
        if (n == 0 || n > sizeof expanded) {
            problems->push_back(std::string("the setting ") + name + " cannot be expanded; it is ignored");
            return false;
        }
        text = expanded;
    }
    *out = text;
    return true;
}

// A number: a REG_DWORD, or (as people type it into regedit) decimal digits in a REG_SZ.
jobmanager::NumberFOUND FindNumber(HKEY key, const char* name) {
    jobmanager::NumberFOUND found;
    BYTE data[64];
    DWORD type = 0, size = sizeof data - 1;
    LONG r = RegQueryValueExA(key, name, NULL, &type, data, &size);
    if (r == ERROR_FILE_NOT_FOUND) return found;
    found.kind = jobmanager::NumberFOUND::kOtherType;
    if (r == ERROR_SUCCESS && type == REG_DWORD && size == sizeof(DWORD)) {
        found.kind = jobmanager::NumberFOUND::kNumber;
        memcpy(&found.number, data, sizeof(DWORD));
    } else if (r == ERROR_SUCCESS && type == REG_SZ) {
        data[size] = 0;
        const char* p = (const char*)data;
        unsigned long long n = 0;
        bool digits = *p != 0;
        for (; *p && digits; ++p) {
            digits = *p >= '0' && *p <= '9';
            n = n * 10 + (unsigned)(*p - '0');
            if (n > 0xFFFFFFFFull) digits = false;
        }
        found.kind = digits ? jobmanager::NumberFOUND::kNumber : jobmanager::NumberFOUND::kText;
        found.number = (DWORD)n;
        found.text = (const char*)data;
    }
    return found;
}

// Every number setting: its rule (name, default, range), whether a change applies while
// runhaven runs (read again before each dispatch), and where it is kept.
struct NumberSETTING {
    jobmanager::NumberRULE rule;
    bool reloaded;
    DWORD* (*field)(Settings& s);
};

const DWORD kDay = 86400000;
const NumberSETTING kNumbers[] = {
    {{SETTING_RETRY_PAUSE, 10000, 10, kDay}, true, [](Settings& s) { return &s.retry.firstPause; }},
    {{SETTING_RETRY_PAUSE_MAX, 600000, 10, kDay}, true, [](Settings& s) { return &s.retry.maxPause; }},
    {{SETTING_RETRY_LIMIT, 20, 1, 1000000}, true, [](Settings& s) { return &s.retry.limit; }},
    {{SETTING_BUSY_LIMIT, kDay, 1000, 30 * kDay}, true, [](Settings& s) { return &s.retry.busyLimit; }},
    {{SETTING_KEEP_DELIVERED, 0, 0, 1}, true, [](Settings& s) { return &s.keepDelivered; }},
    {{SETTING_CONNECT_TIMEOUT, 10000, 100, 600000}, true, [](Settings& s) { return &s.connectTimeout; }},
    {{SETTING_IO_TIMEOUT, 60000, 100, 3600000}, true, [](Settings& s) { return &s.ioTimeout; }},
    {{SETTING_MAX_DELIVERIES, 0, 0, kMostDeliveries}, true, [](Settings& s) { return &s.maxDeliveries; }},
    {{SETTING_CONFIRM_TIMEOUT, 900000, 0, 7 * kDay}, true, [](Settings& s) { return &s.confirmTimeout; }},
    {{SETTING_KEEP_RECORDS, 1000, 0, 100000000}, true, [](Settings& s) { return &s.keepRecords; }},
    {{SETTING_KEEP_DAYS, 30, 0, 36500}, true, [](Settings& s) { return &s.keepDays; }},
    {{SETTING_FIRST_JOB_NUMBER, 1, 1, 999999999}, false, [](Settings& s) { return &s.firstJobNumber; }},
    {{SETTING_TRACE, 0, 0, 1}, true, [](Settings& s) { return &s.trace; }},
};

}  // namespace

std::string ProgramFolder() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(NULL, path, sizeof path);
    // A length that fills the buffer means a truncated path, so the current directory stands in.
    if (n == 0 || n >= sizeof path) return ".";
    while (n > 0 && path[n - 1] != '\\') --n;
    // Drops the backslash too: C:\rh\runhaven.exe gives C:\rh.
    if (n > 0) --n;
    return std::string(path, n);
}

Settings LoadSettings(bool faults) { return LoadSettingsFor(faults, ProgramFolder()); }

Settings LoadSettingsFor(bool faults, const std::string& programFolder) {
    Settings s;
    s.spoolFolder = programFolder + "\\spool";
    s.monitorRoot = jobmanager::kDefaultMonitorRoot;
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSettingsKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        std::vector<std::string>* p = &s.problems;
        s.spoolFolderSet = ReadString(key, SETTING_SPOOL_FOLDER, &s.spoolFolder, p);
        ReadString(key, SETTING_MONITOR_ROOT, &s.monitorRoot, p);
        for (const NumberSETTING& n : kNumbers) {
            std::string problem;
            *n.field(s) = jobmanager::CheckNumber(n.rule, FindNumber(key, n.rule.name), &problem);
            if (!problem.empty()) p->push_back(problem);
        }
        if (s.retry.maxPause < s.retry.firstPause) {
            p->push_back(std::string("the setting " SETTING_RETRY_PAUSE_MAX " is ") + std::to_string(s.retry.maxPause) +
                         ", less than " SETTING_RETRY_PAUSE " (" + std::to_string(s.retry.firstPause) + "); " +
                         std::to_string(s.retry.firstPause) + " is used");
            s.retry.maxPause = s.retry.firstPause;
        }
        if (faults) {
            std::string problem;
            jobmanager::NumberRULE seedRule = {"FaultSeed", 0, 0, 0xFFFFFFFFu};
            jobmanager::NumberFOUND seed = FindNumber(key, seedRule.name);
            if (seed.kind != jobmanager::NumberFOUND::kMissing) s.faults.seed = jobmanager::CheckNumber(seedRule, seed, &problem);
            if (!problem.empty()) p->push_back(problem);
            // The rates count in this order and together cover at most every job.
            unsigned* rates[] = {&s.faults.refuseJob, &s.faults.wrongAck, &s.faults.wrongCount, &s.faults.restart};
            const char* names[] = {"FaultRefuseJob", "FaultWrongAck", "FaultWrongCount", "FaultRestart"};
            unsigned left = 1000;
            for (int i = 0; i < 4; ++i) {
                jobmanager::NumberRULE rule = {names[i], 0, 0, 1000};
                DWORD rate = jobmanager::CheckNumber(rule, FindNumber(key, names[i]), &problem);
                if (!problem.empty()) p->push_back(problem);
                *rates[i] = rate < left ? (unsigned)rate : left;
                left -= *rates[i];
            }
        }
        RegCloseKey(key);
    }
    while (s.spoolFolder.size() > 3 && s.spoolFolder.back() == '\\') s.spoolFolder.pop_back();
    return s;
}

void TakeReloaded(Settings* settings, const Settings& fresh) {
    Settings from = fresh;
    for (const NumberSETTING& n : kNumbers)
        if (n.reloaded) *n.field(*settings) = *n.field(from);
}

// Opens the key without creating it; if that fails, the seed is silently not stored.
void StoreFaultSeed(DWORD seed) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSettingsKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    RegSetValueExA(key, "FaultSeed", 0, REG_DWORD, (const BYTE*)&seed, sizeof seed);
    RegCloseKey(key);
}

// Works from the deepest folder up, creating parents first; an existing file of that name gives
// false.
bool MakeFolders(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    size_t slash = path.find_last_of("\\/");
    // The recursion stops below a drive root: for C:\a\b it creates C:\a, then b, and never tries
    // C: itself.
    if (slash != std::string::npos && slash > 0 && path[slash - 1] != ':' && !MakeFolders(path.substr(0, slash)))
        return false;
    // The folder may have appeared since the check above, which counts as success.
    return CreateDirectoryA(path.c_str(), NULL) || GetLastError() == ERROR_ALREADY_EXISTS;
}

}  // namespace runhaven
