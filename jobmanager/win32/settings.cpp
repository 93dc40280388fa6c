#include "jobmanager/win32/settings.h"

#include "jobmanager/core/destinations.h"

#include <windows.h>

namespace runhaven {

namespace {

bool ReadString(HKEY key, const char* name, std::string* out) {
    char buffer[1024];
    DWORD type = 0, size = sizeof buffer - 1;
    if (RegQueryValueExA(key, name, NULL, &type, (BYTE*)buffer, &size) != ERROR_SUCCESS) return false;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
    buffer[size] = 0;
    std::string text(buffer);
    if (text.empty()) return false;
    if (type == REG_EXPAND_SZ) {
        char expanded[1024];
        DWORD n = ExpandEnvironmentStringsA(text.c_str(), expanded, sizeof expanded);
        if (n == 0 || n > sizeof expanded) return false;
        text = expanded;
    }
    *out = text;
    return true;
}

unsigned ReadRate(HKEY key, const char* name) {
    DWORD value = 0, type = 0, size = sizeof value;
    if (RegQueryValueExA(key, name, NULL, &type, (BYTE*)&value, &size) != ERROR_SUCCESS || type != REG_DWORD ||
        size != sizeof value)
        return 0;
    return value > 1000 ? 1000 : (unsigned)value;
}

bool ReadDword(HKEY key, const char* name, DWORD* out) {
    DWORD value = 0, type = 0, size = sizeof value;
    if (RegQueryValueExA(key, name, NULL, &type, (BYTE*)&value, &size) != ERROR_SUCCESS || type != REG_DWORD ||
        size != sizeof value)
        return false;
    *out = value;
    return true;
}

std::string ProgramFolder() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(NULL, path, sizeof path);
    if (n == 0 || n >= sizeof path) return ".";
    while (n > 0 && path[n - 1] != '\\') --n;
    if (n > 0) --n;
    return std::string(path, n);
}

}  // namespace

Settings LoadSettings() {
    Settings s;
    s.spoolFolder = ProgramFolder() + "\\spool";
    s.monitorRoot = jobmanager::kDefaultMonitorRoot;
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSettingsKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        ReadString(key, "SpoolFolder", &s.spoolFolder);
        ReadString(key, "MonitorRoot", &s.monitorRoot);
        DWORD seed = 0, type = 0, size = sizeof seed;
        if (RegQueryValueExA(key, "FaultSeed", NULL, &type, (BYTE*)&seed, &size) == ERROR_SUCCESS && type == REG_DWORD &&
            size == sizeof seed)
            s.faults.seed = seed;
        ReadDword(key, "RetryPause", &s.retry.firstPause);
        ReadDword(key, "RetryPauseMax", &s.retry.maxPause);
        DWORD limit = s.retry.limit, keep = 0;
        if (ReadDword(key, "RetryLimit", &limit)) s.retry.limit = limit ? (unsigned)limit : 1;
        if (ReadDword(key, "KeepDelivered", &keep)) s.keepDelivered = keep != 0;
        ReadDword(key, "ConnectTimeout", &s.connectTimeout);
        ReadDword(key, "IoTimeout", &s.ioTimeout);
        ReadDword(key, "ConfirmTimeout", &s.confirmTimeout);
        if (s.retry.maxPause < s.retry.firstPause) s.retry.maxPause = s.retry.firstPause;
        // The rates count in this order and together cover at most every job.
        unsigned* rates[] = {&s.faults.refuseJob, &s.faults.wrongAck, &s.faults.wrongCount, &s.faults.restart};
        const char* names[] = {"FaultRefuseJob", "FaultWrongAck", "FaultWrongCount", "FaultRestart"};
        unsigned left = 1000;
        for (int i = 0; i < 4; ++i) {
            unsigned rate = ReadRate(key, names[i]);
            *rates[i] = rate < left ? rate : left;
            left -= *rates[i];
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
