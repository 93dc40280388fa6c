// The monitor's choice of language module under a German system language (this program runs
// with LC_ALL=de_DE.UTF-8, see language_choice_test.env): VOLAX.DEU when it lies beside the job
// manager, VOLAX.ENU when only that one does. The loader code is compiled into this program and
// runs against the real kernel and registry.
#include "program_runner.h"
#include "wine_check.h"
#include "core/registry_layout.h"

#include "monitor/monitor_table.h"
#include "tests/module_reset.h"
#include "resources/res_str.h"
#include "resources/resource_ids.h"

#include <string>

static const char* kRoot = MONITOR_KEY;

static void SetExePath(const std::string& path) {
    HKEY key;
    CHECK_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, kRoot, &key), ERROR_SUCCESS);
    RegSetValueExA(key, MONITOR_VALUE_EXE_PATH, 0, REG_SZ, (const BYTE*)path.c_str(), (DWORD)path.size() + 1);
    RegCloseKey(key);
}

// volaxctl follows the same choice: the system's language (German here), or the one /LANG names.
static void CheckVolaxctlLanguage() {
    struct {
        const char* arguments;
        const char* says;
    } cases[] = {
        {"port show NOPORT", "Den Anschluss NOPORT gibt es nicht (anlegen mit 'volaxctl port add NOPORT --destinations ...')"},
        {"destination delete Nobody", "destination delete: es gibt kein Ziel \"Nobody\""},
        {"port add --destinations PL1 --policy random", "port add: die Verteilung ist round robin, failover oder copies, nicht 'random'"},
        {"/LANG=ENU port show NOPORT", "port NOPORT does not exist (add it with"},
        {"port show NOPORT /lang enu", "port NOPORT does not exist"},
        {"/LANG=E port show NOPORT", "Den Anschluss NOPORT gibt es nicht"},  // no language: passed over
        {"frobnicate", "unbekannter Befehl 'frobnicate'"},
        {"port delete A B", "port delete: unerwartetes Argument 'B'"},
        {"enum --colour", "unbekannte Option '--colour'"},
        {"printer", "printer: braucht add, delete, remove-driver oder print"},
    };
    for (auto& c : cases) {
        RunRESULT r = RunProgram("volaxctl.exe", std::string("--root \"") + kRoot + "\" " + c.arguments);
        CHECK(r.exitCode == 1 || r.exitCode == 2);
        CHECK(OutputHas(r, c.says));
    }
    // The German help hint of a usage error, and a German word with an umlaut in Windows-1252.
    RunRESULT r = RunProgram("volaxctl.exe", "port add X --destinations A,,B");
    CHECK(OutputHas(r, "enth\xE4lt einen leeren Namen"));
    CHECK(OutputHas(r, "siehe 'volaxctl port add --help'"));

    // The help: the program's list of commands and one command's text and options, in German,
    // and in English again under /LANG=ENU.
    r = RunProgram("volaxctl.exe", "--help");
    CHECK_EQ(r.exitCode, 0u);
    CHECK(OutputHas(r, "Aufruf: volaxctl [GLOBALE OPTIONEN] BEFEHL [ARGUMENTE]"));
    CHECK(OutputHas(r, "einen Auftrag abbrechen"));
    CHECK(OutputHas(r, "R\xFC" "ckgabewerte: 0 erledigt"));
    r = RunProgram("volaxctl.exe", "help uninstall");
    CHECK_EQ(r.exitCode, 0u);
    CHECK(OutputHas(r, "Beendet die laufende Auftragsverwaltung (runhaven.exe)"));
    CHECK(OutputHas(r, "--force  die Drucker an den Anschl\xFCssen l\xF6schen"));
    CHECK(OutputHas(r, "Globale Option: --root KEY"));
    r = RunProgram("volaxctl.exe", "/LANG=ENU help uninstall");
    CHECK(OutputHas(r, "Ends the running job manager (runhaven.exe)"));

    // jobs: its headings and counts over a folder without jobs, and its refusal of a missing one.
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    std::string folder = temp;
    if (!folder.empty() && folder.back() == '\\') folder.pop_back();  // no \" for the command line
    r = RunProgram("volaxctl.exe", "jobs \"" + folder + "\"");
    CHECK_EQ(r.exitCode, 0u);
    CHECK(OutputHas(r, "Spool-Ordner: "));
    CHECK(OutputHas(r, "Auftrag        Status    Anschluss  Ziel"));
    CHECK(OutputHas(r, "0 wartend, 0 im Druck, 0 geliefert, 0 fehlgeschlagen, 0 abgebrochen"));
    r = RunProgram("volaxctl.exe", "jobs C:\\no-such-spool-folder");
    CHECK_EQ(r.exitCode, 1u);
    CHECK(OutputHas(r, "jobs: den Spool-Ordner C:\\no-such-spool-folder gibt es nicht"));

    // uninstall (of this key, the last step here): what it keeps and how to remove it, in German.
    r = RunProgram("volaxctl.exe", std::string("uninstall --root \"") + kRoot + "\"");
    CHECK_EQ(r.exitCode, 0u);
    CHECK(OutputHas(r, std::string("behalten: die Ziele und Einstellungen der Auftragsverwaltung (HKEY_LOCAL_MACHINE\\") +
                           MANAGER_KEY + ")"));
    CHECK(OutputHas(r, "  zum Entfernen: 'volaxctl destination delete NAME' f\xFCr jedes Ziel"));
}

// The file name of the module that LoadResourceModule chose, "" when none.
static std::string ChosenModule(std::string* description) {
    LoadResourceModule();
    std::string chosen;
    if (ResourceModule() != moduleState.ownInstance) {
        char path[MAX_PATH];
        GetModuleFileNameA(ResourceModule(), path, sizeof path);
        const char* slash = strrchr(path, '\\');
        chosen = slash ? slash + 1 : path;
    }
    ResSTR text(IDS_PORT_DESCRIPTION, RES_SHORT_TEXT);
    *description = text.text;
    FreeResourceModule();
    CHECK(ResourceModule() == moduleState.ownInstance);
    return chosen;
}

int main() {
    char language[16] = "";
    GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_SABBREVLANGNAME, language, sizeof language);
    CHECK_STREQ(language, "DEU");

    ResetModuleState();
    DllEntryPoint(GetModuleHandleA(NULL), DLL_PROCESS_ATTACH, NULL);
    MONITOR table;
    CHECK(InitializeMonitorEx((LPSTR)kRoot, &table));

    char dir[MAX_PATH];
    ProgramDirectory(dir, sizeof dir);
    std::string german, english;

    // Both modules beside the job manager: the system language's one.
    SetExePath(std::string(dir) + "runhaven.exe");
    CHECK_STREQ(ChosenModule(&german).c_str(), "VOLAX.DEU");
    CHECK(strchr(german.c_str(), '\xE4') != NULL);  // the German description, in Windows-1252

    // Only the English module there: it is taken instead.
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    std::string only = std::string(temp) + "volax_enu_only\\";
    CreateDirectoryA(only.c_str(), NULL);
    CHECK(CopyFileA((std::string(dir) + "VOLAX.ENU").c_str(), (only + "VOLAX.ENU").c_str(), FALSE));
    SetExePath(only + "runhaven.exe");
    CHECK_STREQ(ChosenModule(&english).c_str(), "VOLAX.ENU");
    CHECK(!english.empty() && english != german);

    DeleteFileA((only + "VOLAX.ENU").c_str());
    RemoveDirectoryA(only.c_str());
    CheckVolaxctlLanguage();
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kRoot);
    return winecheck::Finish("language_choice_test");
}
