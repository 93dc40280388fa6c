// The shipped programs on the Windows 9x family, as far as Wine can play it: with Wine's version
// set to Windows 98 for volaxctl.exe and runhaven.exe, the 9x path works end to end (volaxctl
// playing the spooler prints through volaxmon.dll to runhaven.exe, which delivers the job to a
// device and keeps its record with the 9x way of replacing a file), and the commands that need
// the NT family's spooler refuse in words instead of failing halfway.
#include "program_runner.h"
#include "registry_values.h"
#include "spool_folder.h"
#include "wine_check.h"

#include "core/registry_layout.h"

#include <string>

static const char kRoot[] = MONITORS_KEY "\\Old Windows Port";
static const char kAppDefaults[] = "Software\\Wine\\AppDefaults\\";

static RunRESULT Volaxctl(const std::string& arguments) { return RunProgram("volaxctl.exe", arguments); }

// Wine reports the given Windows version to `program` alone ("" puts the prefix's back).
static void SetVersionFor(const char* program, const char* version) {
    std::string key = std::string(kAppDefaults) + program;
    if (*version) {
        HKEY k;
        if (RegCreateKeyA(HKEY_CURRENT_USER, key.c_str(), &k) != ERROR_SUCCESS) return;
        RegSetValueExA(k, "Version", 0, REG_SZ, (const BYTE*)version, (DWORD)strlen(version) + 1);
        RegCloseKey(k);
    } else {
        RegDeleteKeyA(HKEY_CURRENT_USER, key.c_str());
    }
}

static bool KeyExists(const char* path) {
    HKEY k;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    RegCloseKey(k);
    return true;
}

static void CheckNtCommandsRefuse() {
    struct {
        const char* arguments;
        const char* what;
    } commands[] = {
        {"install --nt --job-manager C:\\nowhere\\runhaven.exe", "install --nt"},
        {"add --nt", "add --nt"},
        {"printer add Old --port VOLAX1", "printer add"},
    };
    for (const auto& c : commands) {
        RunRESULT r = Volaxctl(c.arguments);
        printf("  %s on Windows 98: exit %lu\n", c.what, (unsigned long)r.exitCode);
        CHECK_EQ(r.exitCode, 1u);
        CHECK(OutputHas(r, "this needs Windows 2000 or later"));
    }
    // Refused before it touched anything.
    CHECK(!KeyExists(MONITOR_KEY "\\" PORTS_SUBKEY "\\VOLAX1"));
}

static void CheckPrintAndDelivery() {
    char dir[MAX_PATH];
    ProgramDirectory(dir, sizeof dir);
    std::string folder = spool::PrivateFolder("volax-old-windows-");
    std::string spoolFolder = folder + "\\spool";
    CreateDirectoryA(folder.c_str(), NULL);
    CreateDirectoryA(spoolFolder.c_str(), NULL);
    std::string device = folder + "\\printed.prn";
    std::string sample = folder + "\\sample.prn";
    std::string bytes;
    for (int i = 0; i < 20000; ++i) bytes += "line " + std::to_string(i) + " of a job printed on Windows 98\r\n";
    HANDLE f = CreateFileA(sample.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    DWORD n = 0;
    WriteFile(f, bytes.data(), (DWORD)bytes.size(), &n, NULL);
    CloseHandle(f);

    SetString(MANAGER_SETTINGS_KEY, "SpoolFolder", spoolFolder);
    SetString(MANAGER_SETTINGS_KEY, "MonitorRoot", kRoot);
    RunRESULT r = Volaxctl(std::string("--root \"") + kRoot + "\" install --job-manager \"" + dir + "runhaven.exe\"");
    CHECK_EQ(r.exitCode, 0u);
    r = Volaxctl("destination add device Old98 \"" + device + "\"");
    CHECK_EQ(r.exitCode, 0u);
    SetMultiString(std::string(kRoot) + "\\" PORTS_SUBKEY "\\VOLAX1", NULL, std::string("Old98\0", 7));

    r = Volaxctl(std::string("--root \"") + kRoot + "\" print VOLAX1 \"" + sample + "\" --document \"Old report\"");
    CHECK_EQ(r.exitCode, 0u);
    CHECK(OutputHas(r, "printed " + std::to_string(bytes.size()) + " bytes"));

    // Delivered to the device, byte for byte, and the record says so.
    std::string printed;
    std::vector<spool::Record> records;
    for (int i = 0; i < 200; ++i) {
        records = spool::ReadRecords(spoolFolder);
        if (records.size() == 1 && records[0]["state"] == "delivered") break;
        Sleep(50);
    }
    CHECK_EQ(records.size(), (size_t)1);
    if (!records.empty()) {
        if (records[0]["state"] != "delivered") printf("  record: %s, error %s\n", records[0]["state"].c_str(), records[0]["error"].c_str());
        CHECK(records[0]["state"] == "delivered");
        CHECK(records[0]["document"] == "Old report");
        CHECK(records[0]["delivered_to"] == "Old98");
    }
    CHECK(spool::ReadWhole(device, &printed) && printed == bytes);
    // Every record replacement finished: no fresh copy left beside a record.
    CHECK(spool::FileNames(spoolFolder, "*.new").empty());

    CHECK(spool::StopJobManager(MANAGER_WINDOW_CLASS));
    Volaxctl("destination delete Old98");
    Volaxctl(std::string("--root \"") + kRoot + "\" uninstall");
    DeleteValue(MANAGER_SETTINGS_KEY, "SpoolFolder");
    DeleteValue(MANAGER_SETTINGS_KEY, "MonitorRoot");
    spool::DeleteFolder(spoolFolder);
    spool::DeleteFolder(folder);
}

int main() {
    spool::StopJobManager(MANAGER_WINDOW_CLASS);
    SetVersionFor("volaxctl.exe", "win98");
    SetVersionFor("runhaven.exe", "win98");
    CheckNtCommandsRefuse();
    CheckPrintAndDelivery();
    SetVersionFor("volaxctl.exe", "");
    SetVersionFor("runhaven.exe", "");
    return winecheck::Finish("old_windows_test");
}
