#include "jobmanager/win32/settings.h"

#include "jobmanager/core/destinations.h"

#include <windows.h>

namespace runhaven {

namespace {

bool ReadString(HKEY key, const char* name, std::string* out, std::vector<std::string>* problems) {
    char buffer[1024];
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
// Anything else is reported and the default stays.
bool ReadDword(HKEY key, const char* name, DWORD* out, std::vector<std::string>* problems) {
    BYTE data[64];
    DWORD type = 0, size = sizeof data - 1;
    LONG r = RegQueryValueExA(key, name, NULL, &type, data, &size);
    if (r == ERROR_FILE_NOT_FOUND) return false;
    if (r == ERROR_SUCCESS && type == REG_DWORD && size == sizeof(DWORD)) {
        memcpy(out, data, sizeof(DWORD));
        return true;
    }
    if (r == ERROR_SUCCESS && type == REG_SZ) {
        data[size] = 0;
        const char* p = (const char*)data;
        unsigned long long n = 0;
        bool digits = *p != 0;
        for (; *p && digits; ++p) {
            digits = *p >= '0' && *p <= '9';
            n = n * 10 + (unsigned)(*p - '0');
            if (n > 0xFFFFFFFFull) digits = false;
        }
        if (digits) {
            *out = (DWORD)n;
            return true;
        }
        problems->push_back(std::string("the setting ") + name + " is \"" + (const char*)data +
                            "\", not a number; it is ignored");
        return false;
    }
    problems->push_back(std::string("the setting ") + name + " is not a number (REG_DWORD); it is ignored");
    return false;
}

}  // namespace

std::string ProgramFolder() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(NULL, path, sizeof path);
    if (n == 0 || n >= sizeof path) return ".";
    while (n > 0 && path[n - 1] != '\\') --n;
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
        ReadDword(key, SETTING_RETRY_PAUSE, &s.retry.firstPause, p);
        ReadDword(key, SETTING_RETRY_PAUSE_MAX, &s.retry.maxPause, p);
        ReadDword(key, SETTING_BUSY_LIMIT, &s.retry.busyLimit, p);
        DWORD limit = s.retry.limit, keep = 0, trace = 0;
        if (ReadDword(key, SETTING_RETRY_LIMIT, &limit, p)) s.retry.limit = limit ? (unsigned)limit : 1;
        if (ReadDword(key, SETTING_KEEP_DELIVERED, &keep, p)) s.keepDelivered = keep != 0;
        ReadDword(key, SETTING_CONNECT_TIMEOUT, &s.connectTimeout, p);
        ReadDword(key, SETTING_IO_TIMEOUT, &s.ioTimeout, p);
        ReadDword(key, SETTING_MAX_DELIVERIES, &s.maxDeliveries, p);
        ReadDword(key, SETTING_CONFIRM_TIMEOUT, &s.confirmTimeout, p);
        ReadDword(key, SETTING_KEEP_RECORDS, &s.keepRecords, p);
        ReadDword(key, SETTING_KEEP_DAYS, &s.keepDays, p);
        ReadDword(key, SETTING_FIRST_JOB_NUMBER, &s.firstJobNumber, p);
        if (ReadDword(key, SETTING_TRACE, &trace, p)) s.trace = trace != 0;
        if (s.retry.maxPause < s.retry.firstPause) s.retry.maxPause = s.retry.firstPause;
        if (s.maxDeliveries > kMostDeliveries) s.maxDeliveries = kMostDeliveries;
        if (faults) {
            DWORD seed = 0;
            if (ReadDword(key, "FaultSeed", &seed, p)) s.faults.seed = seed;
            // The rates count in this order and together cover at most every job.
            unsigned* rates[] = {&s.faults.refuseJob, &s.faults.wrongAck, &s.faults.wrongCount, &s.faults.restart};
            const char* names[] = {"FaultRefuseJob", "FaultWrongAck", "FaultWrongCount", "FaultRestart"};
            unsigned left = 1000;
            for (int i = 0; i < 4; ++i) {
                DWORD rate = 0;
                ReadDword(key, names[i], &rate, p);
                if (rate > 1000) rate = 1000;
                *rates[i] = rate < left ? (unsigned)rate : left;
                left -= *rates[i];
            }
        }
        RegCloseKey(key);
    }
    while (s.spoolFolder.size() > 3 && s.spoolFolder.back() == '\\') s.spoolFolder.pop_back();
    return s;
}

void StoreFaultSeed(DWORD seed) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSettingsKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    RegSetValueExA(key, "FaultSeed", 0, REG_DWORD, (const BYTE*)&seed, sizeof seed);
    RegCloseKey(key);
}

bool MakeFolders(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    size_t slash = path.find_last_of("\\/");
    if (slash != std::string::npos && slash > 0 && path[slash - 1] != ':' && !MakeFolders(path.substr(0, slash)))
        return false;
    return CreateDirectoryA(path.c_str(), NULL) || GetLastError() == ERROR_ALREADY_EXISTS;
}

}  // namespace runhaven
