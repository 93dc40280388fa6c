// Adding, configuring and deleting a port through volaxctl, the real DLL and the real port
// dialog from VOLAX.ENU, worked by the scripted user (dialog_user.exe); then a job printed to the
// new port reaches runhaven.exe and goes to the port's destination.
#include "program_runner.h"
#include "core/registry_layout.h"
#include "spool_folder.h"
#include "wine_check.h"

#include "admin/catalogue.h"
#include "monitor/monitor_table.h"
#include "tests/module_reset.h"

#include <string>
#include <vector>

static const char* kRoot = MONITORS_KEY "\\Port Admin Test Port";
static const char* kSettings = MANAGER_SETTINGS_KEY;
static const char* kDestinations[2] = {"Admin Test Archive", "Admin Test Front"};

static std::string Root() { return std::string("--root \"") + kRoot + "\" "; }
static std::string PortKey(const std::string& port) { return std::string(kRoot) + "\\" PORTS_SUBKEY "\\" + port; }
static std::string UserPortKey(const char* name) { return std::string(MANAGER_KEY) + "\\" CATEGORY_USER "\\" + name; }

static bool ReadDefault(const std::string& path, std::string* data, DWORD* type) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    char buffer[512];
    DWORD size = sizeof buffer;
    LONG r = RegQueryValueExA(key, NULL, NULL, type, (LPBYTE)buffer, &size);
    RegCloseKey(key);
    if (r != ERROR_SUCCESS) return false;
    data->assign(buffer, size);
    return true;
}

static void SetString(const char* path, const char* name, const std::string& value) {
    HKEY key;
    if (RegCreateKeyA(HKEY_LOCAL_MACHINE, path, &key) != ERROR_SUCCESS) return;
    RegSetValueExA(key, name, 0, REG_SZ, (const BYTE*)value.c_str(), (DWORD)value.size() + 1);
    RegCloseKey(key);
}

// The catalogue indices of the two test destinations, as the dialog will list them: the test's
// own code gathers the same catalogue the monitor does.
static std::string TickArgument() {
    EnumPortDATA catalogue;
    std::string ticks;
    if (!GatherDestinations(&catalogue)) return "";
    for (const char* wanted : kDestinations)
        for (int i = 0; i < catalogue.count; ++i)
            if (lstrcmpA(catalogue.ports[i].pPortName, wanted) == 0)
                ticks += (ticks.empty() ? "" : ",") + std::to_string(i);
    return ticks;
}

// Runs volaxctl with the scripted user working its dialog; `exitCode` is what volaxctl must
// end with (dialog_user passes it on): 0 after OK, 1 after Cancel (the entry returns FALSE).
static std::string Dialog(const std::string& userArguments, const std::string& volaxctlArguments, DWORD exitCode = 0) {
    char dir[MAX_PATH];
    ProgramDirectory(dir, sizeof dir);
    RunRESULT r = RunProgram("dialog_user.exe", "--timeout 30000 " + userArguments + " -- \"" + dir + "volaxctl.exe\" " +
                                                    Root() + volaxctlArguments);
    CHECK_EQ(r.exitCode, exitCode);
    if (r.exitCode != exitCode) printf("  output was: %s\n", r.output.c_str());
    return r.output;
}

static void StopJobManager() { CHECK(spool::StopJobManager(MANAGER_WINDOW_CLASS)); }

// Prints one job through the real DLL to `port`; returns the bytes written.
static std::string PrintJob(const std::string& dllPath, const char* port) {
    HMODULE dll = LoadLibraryA(dllPath.c_str());
    CHECK(dll != NULL);
    if (!dll) return "";
    typedef BOOL(WINAPI * InitFn)(LPSTR, LPMONITOR);
    InitFn init = (InitFn)GetProcAddress(dll, "InitializeMonitorEx");
    MONITOR table;
    CHECK(init && init((LPSTR)kRoot, &table));
    std::string data;
    for (int i = 0; i < 100000; ++i) data += (char)('A' + (i * 31) % 26);
    HANDLE h = NULL;
    CHECK(table.pfnOpenPort((LPSTR)port, &h));
    DOC_INFO_1A info = {(LPSTR) "Admin test job", NULL, NULL};
    CHECK(table.pfnStartDocPort(h, (LPSTR) "Admin test printer", 1, 1, (LPBYTE)&info));
    DWORD written = 0;
    CHECK(table.pfnWritePort(h, (LPBYTE)&data[0], (DWORD)data.size(), &written));
    CHECK_EQ(written, (DWORD)data.size());
    CHECK(table.pfnEndDocPort(h));
    CHECK(table.pfnClosePort(h));
    FreeLibrary(dll);
    return data;
}

int main() {
    char dir[MAX_PATH];
    ProgramDirectory(dir, sizeof dir);
    std::string bin = dir;
    std::string spoolFolder = spool::PrivateFolder("volax-admin-spool-");
    StopJobManager();

    // Installed as a person would: volaxctl install, the job manager's two user ports.
    RunRESULT r = RunProgram("volaxctl.exe", Root() + "install --job-manager \"" + bin + "runhaven.exe\"");
    CHECK_EQ(r.exitCode, 0u);
    for (const char* d : kDestinations) SetString(UserPortKey(d).c_str(), NULL, "");
    SetString(kSettings, "SpoolFolder", spoolFolder);
    SetString(kSettings, "MonitorRoot", kRoot);  // where runhaven finds the ports' destinations

    // The monitor's code in this program reads the same registry, for the catalogue indices.
    ResetModuleState();
    MONITOR own;
    InitializeMonitorEx((LPSTR)kRoot, &own);
    std::string ticks = TickArgument();
    CHECK(ticks.find(',') != std::string::npos);

    // Add: both destinations ticked, OK.
    std::string out = Dialog("--tick " + ticks, "add");
    CHECK(out.find("port VOLAX1 added") != std::string::npos);
    std::string stored;
    DWORD type = 0;
    CHECK(ReadDefault(PortKey("VOLAX1"), &stored, &type));
    CHECK_EQ(type, (DWORD)REG_MULTI_SZ);
    std::string expected = std::string(kDestinations[0]) + '\0' + kDestinations[1] + '\0' + '\0';
    CHECK(stored == expected);

    // EnumPorts of the real DLL lists it.
    r = RunProgram("volaxctl.exe", Root() + "enum 2");
    CHECK_EQ(r.exitCode, 0u);
    CHECK(OutputHas(r, "VOLAX1"));
    CHECK(OutputHas(r, MONITOR_NAME));

    // Wine's spooler does not list this monitor's ports: the new port's name must still be free
    // of the monitor's own keys. A typed "volax1" is refused in the dialog (its message box is
    // closed and the dialog cancelled); the proposal is VOLAX2. VOLAX1 keeps its list.
    out = Dialog("--name volax1", "add", 1);
    CHECK(out.find("closing the message box") != std::string::npos);
    CHECK(out.find("volaxctl: cancelled: no port added") != std::string::npos);
    out = Dialog("", "add");
    CHECK(out.find("port VOLAX2 added") != std::string::npos);
    CHECK(ReadDefault(PortKey("VOLAX1"), &stored, &type));
    CHECK(stored == expected);
    CHECK(ReadDefault(PortKey("VOLAX2"), &stored, &type));
    CHECK(stored == std::string(1, '\0'));

    // Configure of a port that does not exist is refused before any dialog, and creates nothing.
    r = RunProgram("volaxctl.exe", Root() + "configure NOPE");
    CHECK_EQ(r.exitCode, 1u);
    CHECK(OutputHas(r, "volaxctl: port NOPE does not exist"));
    CHECK(!ReadDefault(PortKey("NOPE"), &stored, &type));

    // Configure: the second destination unticked (the dialog shows both ticked), OK.
    std::string second = ticks.substr(ticks.find(',') + 1);
    Dialog("--tick " + second, "configure VOLAX1");
    CHECK(ReadDefault(PortKey("VOLAX1"), &stored, &type));
    CHECK(stored == std::string(kDestinations[0]) + '\0' + '\0');

    // Cancel changes nothing, and says so.
    out = Dialog("--tick " + second + " --cancel", "configure VOLAX1", 1);
    CHECK(out.find("volaxctl: cancelled: port VOLAX1 unchanged") != std::string::npos);
    CHECK(ReadDefault(PortKey("VOLAX1"), &stored, &type));
    CHECK(stored == std::string(kDestinations[0]) + '\0' + '\0');

    // A job printed to the port reaches runhaven.exe, which the monitor starts, and goes to the
    // port's one destination.
    std::string data = PrintJob(bin + "volaxmon.dll", "VOLAX1");
    std::string record, spooled;
    for (int i = 0; i < 200 && !spool::ReadWhole(spoolFolder + "\\job-00001.txt", &record); ++i) Sleep(50);
    CHECK(record.find("port=VOLAX1\r\n") != std::string::npos);
    CHECK(record.find(std::string("destination=") + kDestinations[0] + "\r\n") != std::string::npos);
    CHECK(spool::ReadWhole(spoolFolder + "\\job-00001.prn", &spooled));
    CHECK(spooled == data);
    StopJobManager();

    // Delete: the key goes; a second delete is told that the port is gone.
    r = RunProgram("volaxctl.exe", Root() + "delete VOLAX1");
    CHECK_EQ(r.exitCode, 0u);
    CHECK(!ReadDefault(PortKey("VOLAX1"), &stored, &type));
    r = RunProgram("volaxctl.exe", Root() + "delete VOLAX1");
    CHECK_EQ(r.exitCode, 1u);
    CHECK(OutputHas(r, "volaxctl: port VOLAX1 does not exist"));

    // Clean up what this test wrote.
    RunProgram("volaxctl.exe", Root() + "uninstall");
    for (const char* d : kDestinations) RegDeleteKeyA(HKEY_LOCAL_MACHINE, UserPortKey(d).c_str());
    spool::DeleteFolder(spoolFolder);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kSettings);
    return winecheck::Finish("port_admin_test");
}
