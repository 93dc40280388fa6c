// runhaven's window on a German system (this program runs with LC_ALL=de_DE.UTF-8, see
// runhaven_language_test.env): without /LANG its caption, headings and words are German, as the
// port monitor's dialog is; /LANG=ENU makes them English whatever the system's language.
#include "registry_values.h"
#include "spool_folder.h"
#include "wine_check.h"

#include "core/registry_layout.h"
#include "resources/resource_ids.h"

#include <commctrl.h>

#include <string.h>

#include <string>

static std::string bin;

// What runhaven's window shows: its caption, the first heading of the jobs list, and the state
// and last error of its first row.
struct ShownTEXTS {
    std::string caption, heading, state, error;
};

// Text `column` of row 0 of the list view `list` of `process`, read through memory of that
// process, as LVM_GETITEMTEXT takes a pointer.
static std::string ItemText(HANDLE process, char* memory, HWND list, int column) {
    LVITEMA item = {};
    item.iSubItem = column;
    item.pszText = memory + 1024;
    item.cchTextMax = 1024;
    SIZE_T n = 0;
    char got[1024] = "";
    if (!WriteProcessMemory(process, memory, &item, sizeof item, &n) ||
        SendMessageA(list, LVM_GETITEMTEXTA, 0, (LPARAM)memory) <= 0 ||
        !ReadProcessMemory(process, memory + 1024, got, sizeof got, &n))
        return "";
    got[sizeof got - 1] = 0;
    return got;
}

// What the window of a runhaven started with `arguments` shows.
static void ReadWindow(const char* arguments, ShownTEXTS* shown) {
    std::string* caption = &shown->caption;
    std::string* heading = &shown->heading;
    std::string line = "\"" + bin + "runhaven.exe\"" + arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    CHECK(CreateProcessA(NULL, &line[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process));
    HWND view = NULL;
    for (int i = 0; i < 200 && !view; ++i) {
        view = FindWindowA(MANAGER_VIEW_CLASS, NULL);
        if (!view) Sleep(50);
    }
    CHECK(view != NULL);
    if (view) {
        // The counts join the caption once the folder's records are read, a moment after it
        // shows: they are the rows' from the start.
        char text[256] = "";
        for (int i = 0; i < 200; ++i) {
            GetWindowTextA(view, text, sizeof text);
            if (strchr(text, ',')) break;
            Sleep(50);
        }
        *caption = text;
        // HDM_GETITEM takes a pointer: the heading is read through memory of runhaven's process.
        HWND header = (HWND)SendMessageA(GetDlgItem(view, IDC_RH_JOBS), LVM_GETHEADER, 0, 0);
        HANDLE target = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, process.dwProcessId);
        char* memory = target ? (char*)VirtualAllocEx(target, NULL, 4096, MEM_COMMIT, PAGE_READWRITE) : NULL;
        if (memory) {
            HWND jobs = GetDlgItem(view, IDC_RH_JOBS);
            shown->state = ItemText(target, memory, jobs, 3);
            shown->error = ItemText(target, memory, jobs, 8);
        }
        if (header && memory) {
            HDITEMA item = {};
            item.mask = HDI_TEXT;
            item.pszText = memory + 512;
            item.cchTextMax = 256;
            SIZE_T n = 0;
            char got[256] = "";
            if (WriteProcessMemory(target, memory, &item, sizeof item, &n) &&
                SendMessageA(header, HDM_GETITEMA, 0, (LPARAM)memory) &&
                ReadProcessMemory(target, memory + 512, got, sizeof got, &n)) {
                got[sizeof got - 1] = 0;
                *heading = got;
            }
        }
        if (memory) VirtualFreeEx(target, memory, 0, MEM_RELEASE);
        if (target) CloseHandle(target);
        PostMessageA(view, WM_CLOSE, 0, 0);
    }
    CHECK(WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

int main() {
    char language[16] = "";
    GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_SABBREVLANGNAME, language, sizeof language);
    CHECK_STREQ(language, "DEU");
    char dir[MAX_PATH];
    ProgramDirectory(dir, sizeof dir);
    bin = dir;
    std::string folder = spool::PrivateFolder("volax-language-");
    spool::StopJobManager(MANAGER_WINDOW_CLASS);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, MANAGER_VIEW_KEY);
    SetString(MANAGER_SETTINGS_KEY, SETTING_SPOOL_FOLDER, folder);
    // A job that failed, as runhaven records one: the reason as codes beside its English text.
    CreateDirectoryA(folder.c_str(), NULL);
    const std::string data = "%!PS\n";
    CHECK(spool::WriteWhole(folder + "\\job-00001.prn", data));
    CHECK(spool::WriteWhole(folder + "\\job-00001.txt",
                            "file=job-00001.prn\r\nport=VOLAX1\r\nprinter=P\r\ndocument=Report\r\nsize=" +
                                std::to_string(data.size()) +
                                "\r\ndestination=Front\r\nstate=failed\r\nattempts=3\r\nrounds=3\r\n"
                                "error=Front: cannot connect to 10.0.0.5 port 9100: error 10061: refused\r\n"
                                "reason=on-member\tFront\r\nreason=cannot-connect\t10.0.0.5\t9100\terror 10061: refused\r\n"));

    ShownTEXTS shown;
    ReadWindow("", &shown);
    if (shown.caption.find("wartend") == std::string::npos) printf("  caption: %s\n", shown.caption.c_str());
    CHECK(shown.caption.find("0 wartend, 0 im Druck, 1 Fehler") != std::string::npos);
    CHECK(shown.heading == "Auftrag");
    CHECK_STREQ(shown.state.c_str(), "fehlgeschlagen");
    CHECK_STREQ(shown.error.c_str(), "Front: keine Verbindung zu 10.0.0.5 Port 9100: error 10061: refused");

    shown = ShownTEXTS();
    ReadWindow(" /LANG=ENU", &shown);
    CHECK(shown.caption.find("0 queued, 0 printing, 1 failed") != std::string::npos);
    CHECK(shown.heading == "Job");
    CHECK_STREQ(shown.state.c_str(), "failed");
    CHECK_STREQ(shown.error.c_str(), "Front: cannot connect to 10.0.0.5 port 9100: error 10061: refused");

    RegDeleteKeyA(HKEY_LOCAL_MACHINE, MANAGER_SETTINGS_KEY);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, MANAGER_VIEW_KEY);
    spool::DeleteFolder(folder);
    return winecheck::Finish("runhaven_language_test");
}
