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

// The caption and the first heading of the jobs list of a runhaven started with `arguments`.
static void ReadWindow(const char* arguments, std::string* caption, std::string* heading) {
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
        // The counts join the caption at the window's first refresh, a moment after it shows.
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

    std::string caption, heading;
    ReadWindow("", &caption, &heading);
    if (caption.find("wartend") == std::string::npos) printf("  caption: %s\n", caption.c_str());
    CHECK(caption.find("0 wartend, 0 im Druck, 0 Fehler") != std::string::npos);
    CHECK(heading == "Auftrag");

    caption.clear();
    heading.clear();
    ReadWindow(" /LANG=ENU", &caption, &heading);
    CHECK(caption.find("0 queued, 0 printing, 0 failed") != std::string::npos);
    CHECK(heading == "Job");

    RegDeleteKeyA(HKEY_LOCAL_MACHINE, MANAGER_SETTINGS_KEY);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, MANAGER_VIEW_KEY);
    spool::DeleteFolder(folder);
    return winecheck::Finish("runhaven_language_test");
}
