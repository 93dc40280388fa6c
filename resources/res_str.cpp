// The language resource module: found beside the job manager, loaded for one spooler call.
#include "resources/res_str.h"

#include "core/monitor_key.h"

static const char kModulePrefix[] = "VOLAX.";
static const char kFallbackModule[] = "VOLAX.ENU";

// Puts `fileName` after the directory part (`directoryLength` bytes) of `path` and loads it.
// A name that does not fit the buffer is not tried.
static HINSTANCE LoadFromDirectory(char* path, int directoryLength, int pathSize, const char* fileName) {
    if (directoryLength + lstrlenA(fileName) + 1 > pathSize) return NULL;
    lstrcpyA(path + directoryLength, fileName);
    return LoadLibraryA(path);
}

ResourceSTATE resourceState;

// Loads the language module from the folder of "ExePath"; null when there is none.
static HINSTANCE LoadLanguageModule() {
    char path[320];
    path[0] = 0;
    if (!ReadMonitorString("ExePath", path, sizeof path)) return NULL;

    int directoryLength = -1;
    for (int i = 0; path[i]; ++i)
        if (path[i] == '\\') directoryLength = i + 1;
    if (directoryLength < 0) return NULL;

    char language[16];
    if (GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_SABBREVLANGNAME, language, sizeof language) <= 0)
        language[0] = 0;
    language[sizeof language - 1] = 0;

    char fileName[sizeof kModulePrefix + sizeof language];
    lstrcpyA(fileName, kModulePrefix);
    lstrcatA(fileName, language);

    HINSTANCE module = LoadFromDirectory(path, directoryLength, sizeof path, fileName);
    if (!module) module = LoadFromDirectory(path, directoryLength, sizeof path, kFallbackModule);
    return module;
}

HINSTANCE ResourceModule() {
    LockModuleState();
    HINSTANCE module = resourceState.holders > 0 ? resourceState.loadedModule : moduleState.ownInstance;
    UnlockModuleState();
    return module;
}

BOOL LoadResourceModule() {
    LockModuleState();
    BOOL held = TRUE;
    if (resourceState.holders == 0) {
        HINSTANCE module = LoadLanguageModule();
        if (module)
            resourceState.loadedModule = module;
        else
            held = FALSE;
    }
    if (held) ++resourceState.holders;
    UnlockModuleState();
    return held;
}

void FreeResourceModule() {
    LockModuleState();
    if (resourceState.holders > 0 && --resourceState.holders == 0) {
        FreeLibrary(resourceState.loadedModule);
        resourceState.loadedModule = NULL;
    }
    UnlockModuleState();
}

static char emptyText[1];

ResSTR::ResSTR(UINT id, int size) : text(emptyText) {
    if (size <= 0) return;
    char* buffer = (char*)HeapAlloc(GetProcessHeap(), 0, (SIZE_T)size);
    if (!buffer) return;
    buffer[0] = 0;
    if (LoadStringA(ResourceModule(), id, buffer, size) <= 0) buffer[0] = 0;
    buffer[size - 1] = 0;
    text = buffer;
}

ResSTR::~ResSTR() {
    if (text != emptyText) HeapFree(GetProcessHeap(), 0, text);
}
