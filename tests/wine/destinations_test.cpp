// The destination catalogue and the destination list store against the real registry and the
// real spooler's EnumPortsA.
#include "wine_check.h"
#include "core/registry_layout.h"

#include "admin/catalogue.h"
#include "admin/port_names.h"
#include "admin/destination_store.h"
#include "monitor/monitor_table.h"
#include "tests/module_reset.h"

#include <string>
#include <vector>

static const char* kRoot = MONITOR_KEY;

// Deletes a key with everything below it (the registry here refuses keys that have subkeys).
static void DeleteTree(HKEY parent, const char* path) {
    HKEY key;
    if (RegOpenKeyExA(parent, path, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
    char name[256];
    while (RegEnumKeyA(key, 0, name, sizeof name) == ERROR_SUCCESS) DeleteTree(key, name);
    RegCloseKey(key);
    RegDeleteKeyA(parent, path);
}

static void SetValue(const std::string& path, const char* name, DWORD type, const void* data, DWORD size) {
    HKEY key;
    CHECK_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, path.c_str(), &key), ERROR_SUCCESS);
    RegSetValueExA(key, name, 0, type, (const BYTE*)data, size);
    RegCloseKey(key);
}

// The default value of a port's key, or "missing".
static std::string StoredList(const char* port, DWORD* type) {
    std::string path = std::string(kRoot) + "\\" PORTS_SUBKEY "\\" + port;
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return "no key";
    char data[64];
    DWORD size = sizeof data;
    LONG r = RegQueryValueExA(key, NULL, NULL, type, (LPBYTE)data, &size);
    RegCloseKey(key);
    return r == ERROR_SUCCESS ? std::string(data, size) : "missing";
}

static void CheckStore() {
    PORT_INFO_2A catalogue[3] = {};
    catalogue[0].pPortName = (LPSTR) "LPT1:";
    catalogue[1].pPortName = (LPSTR) "COM2:";
    catalogue[2].pPortName = (LPSTR) "RAW1";

    int selection[2] = {0, 1};
    int length = 0;
    LPBYTE block = BuildDestinationList(catalogue, 2, selection, &length);
    CHECK_EQ(length, 13);
    CHECK(CreatePortKey("VOLAXW1", block, length));
    DWORD type = 0;
    CHECK(StoredList("VOLAXW1", &type) == std::string("LPT1:\0COM2:\0\0", 13));
    CHECK_EQ(type, (DWORD)REG_MULTI_SZ);
    ReleaseDestinationList(block);

    CHECK(CreatePortKey("VOLAXW2", NULL, 0));
    CHECK(StoredList("VOLAXW2", &type) == "missing");
    CHECK(!CreatePortKey("VOLAXW1\\inner", NULL, 0));

    // Read back, with a longer value beside the list sizing the read buffer.
    std::string port1 = std::string(kRoot) + "\\" PORTS_SUBKEY "\\VOLAXW1";
    std::string other(100, 'x');
    SetValue(port1, "Other", REG_SZ, other.c_str(), (DWORD)other.size() + 1);
    int count = 0;
    int* selected = NULL;
    CHECK(ReadDestinationList("VOLAXW1", 3, catalogue, &count, &selected));
    CHECK(count == 2 && selected && selected[0] == 0 && selected[1] == 1);
    HeapFree(GetProcessHeap(), 0, selected);

    SetValue(port1, NULL, REG_SZ, "RAW1", 5);
    CHECK(ReadDestinationList("VOLAXW1", 3, catalogue, &count, &selected));
    CHECK(count == 1 && selected && selected[0] == 2);
    HeapFree(GetProcessHeap(), 0, selected);

    CHECK(!ReadDestinationList("VOLAXW2", 3, catalogue, &count, &selected));  // key without a list
    CHECK(count == 0 && selected == NULL);

    // An empty selection, written to a key that is missing.
    block = BuildDestinationList(catalogue, 0, NULL, &length);
    CHECK(WriteDestinationList("VOLAXW3", block, length));
    CHECK(StoredList("VOLAXW3", &type) == std::string("\0", 1));
    CHECK(ReadDestinationList("VOLAXW3", 3, catalogue, &count, &selected));
    CHECK(count == 0);
    HeapFree(GetProcessHeap(), 0, selected);
}

static std::vector<std::string> Names(const EnumPortDATA& list) {
    std::vector<std::string> names;
    for (int i = 0; i < list.count; ++i) names.push_back(list.ports[i].pPortName);
    return names;
}

static void CheckCatalogue() {
    std::string manager = MANAGER_KEY;
    DeleteTree(HKEY_LOCAL_MACHINE, "Software\\Velmora");
    // This registry enumerates subkeys by name, so the names are given in that order.
    SetValue(manager + "\\" CATEGORY_RAW "\\RAW1", DEST_VALUE_ADDRESS, REG_SZ, "10.0.0.1", 9);
    HKEY key;
    RegCreateKeyA(HKEY_LOCAL_MACHINE, (manager + "\\" CATEGORY_RAW "\\RAW2").c_str(), &key);
    RegCloseKey(key);
    SetValue(manager + "\\" CATEGORY_RAW "\\RAW3", DEST_VALUE_ADDRESS, REG_SZ, "10.0.0.3", 9);
    RegCreateKeyA(HKEY_LOCAL_MACHINE, (manager + "\\" CATEGORY_USER "\\USER1").c_str(), &key);
    RegCloseKey(key);

    // RAW2 has no address: it is passed over, and RAW3 after it is listed.
    EnumPortDATA managerPorts;
    CHECK_EQ(GatherManagerPorts(&managerPorts), 3);
    CHECK(Names(managerPorts) == (std::vector<std::string>{"RAW1", "RAW3", "USER1"}));
    // Reading creates nothing: the missing category stays missing.
    CHECK(RegOpenKeyExA(HKEY_LOCAL_MACHINE, (manager + "\\" CATEGORY_LPR).c_str(), 0, KEY_READ, &key) ==
          ERROR_FILE_NOT_FOUND);

    // The real spooler lists LPT1: and FILE: among its local ports.
    EnumPortDATA catalogue;
    CHECK(GatherDestinations(&catalogue));
    std::vector<std::string> names = Names(catalogue);
    bool lpt1 = false, file = false;
    for (const std::string& n : names) {
        lpt1 = lpt1 || n == "LPT1:";
        file = file || lstrcmpiA(n.c_str(), "FILE:") == 0;
    }
    CHECK(lpt1);
    CHECK(!file);
    CHECK(names.size() >= 4 && names[names.size() - 3] == "RAW1" && names[names.size() - 2] == "RAW3" &&
          names.back() == "USER1");

    BOOL taken = 77;
    CHECK(PortNameExists("lpt1:", &taken) && taken == TRUE);
    CHECK(PortNameExists("user1", &taken) && taken == TRUE);
    CHECK(PortNameExists("VOLAXW9", &taken) && taken == FALSE);
    taken = 77;
    CHECK(!PortNameExists("", &taken) && taken == 77);
    DeleteTree(HKEY_LOCAL_MACHINE, "Software\\Velmora");
}

int main() {
    ResetModuleState();
    MONITOR table;
    CHECK(InitializeMonitorEx((LPSTR)kRoot, &table));
    HKEY key;
    CHECK_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, kRoot, &key), ERROR_SUCCESS);
    RegCloseKey(key);

    CheckStore();
    CheckCatalogue();

    DeleteTree(HKEY_LOCAL_MACHINE, kRoot);
    return winecheck::Finish("destinations_test");
}
