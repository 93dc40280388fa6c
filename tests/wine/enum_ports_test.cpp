// EnumPorts of the built monitor, loaded as the Windows 9x spooler loads it, against the real
// registry: the caller's buffer byte for byte at both levels, with the description from the
// English language module that lies beside the program.
#include "wine_check.h"
#include "core/registry_layout.h"

#include "monitor/monitor_table.h"

#include <string>
#include <vector>

typedef BOOL(WINAPI* InitializeFn)(LPSTR, LPMONITOR);

static const char* kRoot = MONITOR_KEY;
static const unsigned char kFill = 0xCC;

static std::string PortsKey() {
    return std::string(kRoot) + "\\" PORTS_SUBKEY;
}

static void CreateKey(const std::string& path) {
    HKEY key;
    CHECK_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, path.c_str(), &key), ERROR_SUCCESS);
    RegCloseKey(key);
}

// Removes the monitor's key with its ports (the registry here removes only keys without
// subkeys).
static void RemoveMonitorKey() {
    HKEY ports;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, PortsKey().c_str(), 0, KEY_ALL_ACCESS, &ports) == ERROR_SUCCESS) {
        char name[300];
        while (RegEnumKeyA(ports, 0, name, sizeof name) == ERROR_SUCCESS)
            if (RegDeleteKeyA(ports, name) != ERROR_SUCCESS) break;
        RegCloseKey(ports);
    }
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, PortsKey().c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kRoot);
}

// The expected buffer: `size` bytes of kFill with `text` (and its NUL) at `offset`.
static void Put(std::vector<unsigned char>& image, size_t offset, const char* text) {
    memcpy(image.data() + offset, text, strlen(text) + 1);
}
static void PutPointer(std::vector<unsigned char>& image, size_t at, const std::vector<unsigned char>& buffer,
                       size_t offset) {
    const unsigned char* p = buffer.data() + offset;
    memcpy(image.data() + at, &p, sizeof p);
}

static bool SameBytes(const std::vector<unsigned char>& got, const std::vector<unsigned char>& want) {
    if (got == want) return true;
    for (size_t i = 0; i < got.size() && i < want.size(); ++i)
        if (got[i] != want[i]) {
            printf("first difference at byte %u: %02x, expected %02x\n", (unsigned)i, got[i], want[i]);
            break;
        }
    return false;
}

int main() {
    char dir[MAX_PATH];
    ProgramDirectory(dir, sizeof dir);
    std::string exePath = std::string(dir) + "runhaven.exe";

    // The description the monitor should give: string 400 of the English module beside us.
    char description[64] = "";
    HMODULE english = LoadLibraryA((std::string(dir) + "VOLAX.ENU").c_str());
    CHECK(english != NULL);
    CHECK(LoadStringA(english, 400, description, sizeof description) > 0);
    if (english) FreeLibrary(english);

    RemoveMonitorKey();
    CreateKey(kRoot);
    HKEY root;
    CHECK_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRoot, 0, KEY_ALL_ACCESS, &root), ERROR_SUCCESS);
    RegSetValueExA(root, MONITOR_VALUE_EXE_PATH, 0, REG_SZ, (const BYTE*)exePath.c_str(), (DWORD)exePath.size() + 1);
    RegCloseKey(root);
    // Created out of order: this registry lists subkeys sorted by name.
    CreateKey(PortsKey() + "\\VOLAX2");
    CreateKey(PortsKey() + "\\VOLAX1");

    HMODULE dll = LoadLibraryA((std::string(dir) + "volaxmon.dll").c_str());
    CHECK(dll != NULL);
    InitializeFn init = dll ? (InitializeFn)GetProcAddress(dll, "InitializeMonitorEx") : NULL;
    CHECK(init != NULL);
    MONITOR table;
    if (!init || !init((LPSTR)kRoot, &table)) {
        CHECK(!"InitializeMonitorEx");
        return winecheck::Finish("enum_ports_test");
    }

    DWORD needed = 77, returned = 77;
    // The failures first: a server name, a level the monitor does not serve, no buffer.
    SetLastError(4321);
    CHECK(!table.pfnEnumPorts((LPSTR) "\\\\server", 1, NULL, 0, &needed, &returned));
    CHECK_EQ(GetLastError(), (DWORD)ERROR_NOT_SUPPORTED);
    CHECK(needed == 0 && returned == 0);
    CHECK(!table.pfnEnumPorts(NULL, 3, NULL, 0, &needed, &returned));
    CHECK_EQ(GetLastError(), (DWORD)ERROR_INVALID_LEVEL);
    CHECK(!table.pfnEnumPorts(NULL, 1, NULL, 0, &needed, &returned));
    CHECK_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
    CHECK_EQ(needed, 22u);

    // Level 1 in a buffer 8 bytes larger than needed.
    {
        std::vector<unsigned char> buffer(30, kFill), image(30, kFill);
        Put(image, 23, "VOLAX1");
        Put(image, 16, "VOLAX2");
        PutPointer(image, 0, buffer, 23);
        PutPointer(image, 4, buffer, 16);
        CHECK(table.pfnEnumPorts(NULL, 1, buffer.data(), (DWORD)buffer.size(), &needed, &returned));
        CHECK_EQ(needed, 22u);
        CHECK_EQ(returned, 2u);
        CHECK(SameBytes(buffer, image));
    }

    // Level 2: per port 20 bytes of entry, the name, the monitor name and the description.
    {
        const char* monitorName = MONITOR_NAME;
        size_t d = strlen(description) + 1, m = strlen(monitorName) + 1;
        size_t perPort = 20 + 7 + m + d;
        std::vector<unsigned char> buffer(2 * perPort + 8, kFill), image(buffer.size(), kFill);
        size_t end = buffer.size();
        size_t name1 = end - 7, monitor1 = name1 - m, description1 = monitor1 - d;
        size_t name2 = description1 - 7, monitor2 = name2 - m, description2 = monitor2 - d;
        Put(image, name1, "VOLAX1");
        Put(image, monitor1, monitorName);
        Put(image, description1, description);
        Put(image, name2, "VOLAX2");
        Put(image, monitor2, monitorName);
        Put(image, description2, description);
        size_t pointers[2][3] = {{name1, monitor1, description1}, {name2, monitor2, description2}};
        for (int e = 0; e < 2; ++e) {
            for (int f = 0; f < 3; ++f) PutPointer(image, 20 * e + 4 * f, buffer, pointers[e][f]);
            DWORD type = 1, reserved = 0;
            memcpy(image.data() + 20 * e + 12, &type, 4);
            memcpy(image.data() + 20 * e + 16, &reserved, 4);
        }
        CHECK(table.pfnEnumPorts(NULL, 2, buffer.data(), (DWORD)buffer.size(), &needed, &returned));
        CHECK_EQ(needed, (DWORD)(2 * perPort));
        CHECK_EQ(returned, 2u);
        CHECK(SameBytes(buffer, image));
        CHECK(strlen(description) > 0);
    }

    // A name of 64 characters does not fit the monitor's name buffer: RegEnumKeyA refuses it
    // here too, and the monitor passes over it to the ports after it.
    {
        std::string tooLong = "VOLAX1" + std::string(58, 'x');
        CreateKey(PortsKey() + "\\" + tooLong);
        std::vector<unsigned char> buffer(64, kFill);
        CHECK(table.pfnEnumPorts(NULL, 1, buffer.data(), (DWORD)buffer.size(), &needed, &returned));
        CHECK_EQ(needed, 22u);
        CHECK_EQ(returned, 2u);
        LPSTR names[2];
        memcpy(names, buffer.data(), sizeof names);
        CHECK_STREQ(names[0], "VOLAX1");
        CHECK_STREQ(names[1], "VOLAX2");
    }

    // No ports key at all: nothing to list, and success.
    RemoveMonitorKey();
    needed = returned = 77;
    CHECK(table.pfnEnumPorts(NULL, 2, NULL, 0, &needed, &returned));
    CHECK(needed == 0 && returned == 0);

    CHECK(FreeLibrary(dll));
    return winecheck::Finish("enum_ports_test");
}
