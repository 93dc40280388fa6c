// One version everywhere: every shipped binary's version resource, read back as Explorer's
// properties read it, holds the product's version (its fixed part and its texts, with the file's
// own name); volaxctl --version says it; runhaven's About box shows it.
#include "program_runner.h"
#include "registry_values.h"
#include "spool_folder.h"
#include "wine_check.h"

#include "core/registry_layout.h"
#include "product_version.h"
#include "resources/resource_ids.h"

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

// Compares the compiled-in VOLAX_VERSION with what the built binaries report, through their
// version resources, a command line's output and a window's text. main fills bin first, because
// CheckVersionResource and AboutText append file names straight to it, so it must end in a path
// separator. The About check runs last: it needs any running instance stopped and the spool folder
// setting written before it starts its own.
static std::string bin;

// The version as the fixed part of a version resource holds it: MAJOR.MINOR in the high word,
// PATCH.0 in the low.
static void ExpectedFixed(DWORD* ms, DWORD* ls) {
    unsigned major = 0, minor = 0, patch = 0;
    // A part that sscanf cannot read stays 0. MAKELONG takes the low word first, so "2.5.1" gives
    // ms 0x00020005 and ls 0x00010000.
    sscanf(VOLAX_VERSION, "%u.%u.%u", &major, &minor, &patch);
    *ms = MAKELONG(minor, major);
    *ls = MAKELONG(0, patch);
}

static std::string StringValue(const std::vector<BYTE>& block, const char* translation, const char* name) {
    char path[128];
    snprintf(path, sizeof path, "\\StringFileInfo\\%s\\%s", translation, name);
    LPVOID value = NULL;
    UINT size = 0;
    // A missing or empty value becomes "", so the caller's comparison fails instead of reading a
    // null pointer. The value points into block, hence the copy.
    if (!VerQueryValueA(block.data(), path, &value, &size) || !value || !size) return "";
    return std::string((const char*)value);
}

static void CheckVersionResource(const char* file) {
    std::string path = bin + file;
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    std::vector<BYTE> block(size ? size : 1);
    // A size of 0 means there is no resource to read, and the && then skips the call.
    bool read = size && GetFileVersionInfoA(path.c_str(), 0, size, block.data());
    if (!read) printf("  %s: no version resource (error %lu)\n", file, GetLastError());
    CHECK(read);
    if (!read) return;
    VS_FIXEDFILEINFO* fixed = NULL;
    UINT n = 0;
    DWORD ms = 0, ls = 0;
    ExpectedFixed(&ms, &ls);
    bool hasFixed = VerQueryValueA(block.data(), "\\", (LPVOID*)&fixed, &n) && fixed && n >= sizeof *fixed;
    CHECK(hasFixed);
    if (hasFixed) {
        CHECK_EQ(fixed->dwFileVersionMS, ms);
        CHECK_EQ(fixed->dwFileVersionLS, ls);
        CHECK_EQ(fixed->dwProductVersionMS, ms);
        CHECK_EQ(fixed->dwProductVersionLS, ls);
    }
    // The Translation value is an array of these pairs; only the first is used, and the size check
    // below makes sure that one is complete.
    struct LangCODEPAGE {
        WORD language, codePage;
    }* translation = NULL;
    bool hasTranslation = VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", (LPVOID*)&translation, &n) &&
                          translation && n >= sizeof *translation;
    CHECK(hasTranslation);
    if (!hasTranslation) return;
    char key[16];
    // The string table is named by language and code page in hex, four digits each: 0x0409 and
    // 0x04b0 give "040904b0".
    snprintf(key, sizeof key, "%04x%04x", translation->language, translation->codePage);
    std::string product = StringValue(block, key, "ProductVersion"), fileVersion = StringValue(block, key, "FileVersion");
    std::string original = StringValue(block, key, "OriginalFilename");
    if (product != VOLAX_VERSION || fileVersion != VOLAX_VERSION || original != file)
        printf("  %s: ProductVersion \"%s\", FileVersion \"%s\", OriginalFilename \"%s\"\n", file, product.c_str(),
               fileVersion.c_str(), original.c_str());
    CHECK(product == VOLAX_VERSION);
    CHECK(fileVersion == VOLAX_VERSION);
    CHECK(original == file);
    CHECK(StringValue(block, key, "ProductName") == MONITOR_NAME);
}

// The About box's text: runhaven started hidden, its icon menu's About asked for, the box read
// from outside and closed.
static std::string AboutText() {
    std::string line = "\"" + bin + "runhaven.exe\" -h";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(NULL, &line[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) return "(no start)";
    CloseHandle(process.hThread);
    HWND view = NULL;
    // Up to 200 tries 50 ms apart, so about ten seconds for the window to appear.
    for (int i = 0; i < 200 && !view; ++i) {
        view = FindWindowA(MANAGER_VIEW_CLASS, NULL);
        if (!view) Sleep(50);
    }
    std::string text = "(no window)";
    if (view) {
        // Posted rather than sent, so this returns at once and the loop below can look for the box
        // while the handler may still be showing it.
        PostMessageA(view, WM_COMMAND, IDC_RH_ABOUT, 0);
        HWND box = NULL;
        for (int i = 0; i < 200 && !box; ++i) {
            box = FindWindowA("#32770", "About Velmora Runhaven");
            if (!box) Sleep(50);
        }
        text = "(no box)";
        // Each Static control with text overwrites the one before, so the last in window order is
        // returned. With no box the loop does not run and "(no box)" stays.
        for (HWND child = box ? GetWindow(box, GW_CHILD) : NULL; child; child = GetWindow(child, GW_HWNDNEXT)) {
            char name[16] = "", words[512] = "";
            GetClassNameA(child, name, sizeof name);
            GetWindowTextA(child, words, sizeof words);
            if (lstrcmpiA(name, "Static") == 0 && words[0]) text = words;
        }
        if (box) PostMessageA(box, WM_COMMAND, IDOK, 0);
    }
    spool::StopJobManager(MANAGER_WINDOW_CLASS);
    // StopJobManager returns at once when it finds no window, so the process itself is also waited
    // for, 20 seconds at most.
    WaitForSingleObject(process.hProcess, 20000);
    CloseHandle(process.hProcess);
    return text;
}

int main() {
    char dir[MAX_PATH];
    ProgramDirectory(dir, sizeof dir);
    bin = dir;

    // Each name is used both to find the file and as the exact, case-sensitive OriginalFilename
    // expected in it.
    for (const char* file :
         {"volaxmon.dll", "volaxnt.dll", "volaxui.dll", "runhaven.exe", "volaxctl.exe", "VOLAX.ENU", "VOLAX.DEU"})
        CheckVersionResource(file);

    RunRESULT r = RunProgram("volaxctl.exe", "--version");
    CHECK_EQ(r.exitCode, 0u);
    CHECK(r.output == std::string("volaxctl " VOLAX_VERSION " (" MONITOR_NAME ")\r\n") ||
          r.output == std::string("volaxctl " VOLAX_VERSION " (" MONITOR_NAME ")\n"));
    // Among the program's options in its help.
    CHECK(OutputHas(RunProgram("volaxctl.exe", "--help"), "--version"));

    std::string folder = spool::PrivateFolder("volax-version-");
    // An instance left running could have its window found by AboutText in place of the new one's.
    spool::StopJobManager(MANAGER_WINDOW_CLASS);
    SetString(MANAGER_SETTINGS_KEY, MANAGER_VALUE_SPOOL_FOLDER, folder);
    std::string about = AboutText();
    printf("  About box: %s\n", about.c_str());
    // The placeholders AboutText returns on failure, such as "(no box)", do not contain this text,
    // so they fail here too.
    CHECK(about.find("Version " VOLAX_VERSION) != std::string::npos);
    DeleteValue(MANAGER_SETTINGS_KEY, MANAGER_VALUE_SPOOL_FOLDER);
    spool::DeleteFolder(folder);
    return winecheck::Finish("version_test");
}
