// The names of new ports: whether a name is already borne by a printer port, by one of this
// monitor's port keys or by a job manager port; and the free-name search of AddPort, the lowest
// of VOLAX1 … VOLAX1023 that none of them bear.
//
// The search reads each list once: every name of the form VOLAX<n> marks its number as taken,
// and the lowest number left unmarked is the answer. Trying each candidate against every list
// instead would grow with the square of the taken names.
#include "admin/port_names.h"

#include "admin/manager_lists.h"
#include "core/monitor_key.h"

// TRUE when a key below the ports key bears `name`; the registry compares key names without
// case. A key that exists but may not be opened counts as well. The spooler of Windows 9x lists
// these ports among its printer ports, other spoolers do not.
static BOOL IsOwnPortKey(LPCSTR name) {
    if (!IsPortKeyName(name)) return FALSE;
    HKEY ports;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, moduleState.portsKey, 0, KEY_READ, &ports) != ERROR_SUCCESS) return FALSE;
    HKEY port;
    LONG result = RegOpenKeyExA(ports, name, 0, KEY_READ, &port);
    if (result == ERROR_SUCCESS) RegCloseKey(port);
    RegCloseKey(ports);
    return result == ERROR_SUCCESS || result == ERROR_ACCESS_DENIED;
}

BOOL PortNameExists(LPCSTR name, BOOL* taken) {
    if (!name || !name[0] || !taken) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }

    HGLOBAL block;
    DWORD count;
    const PORT_INFO_2A* printers = LockPrinterPorts(&block, &count);
    if (!printers) return FALSE;
    // The spooler's whole list counts, this monitor's own ports and FILE: included.
    BOOL found = PortListHoldsName(printers, (int)count, name);
    ReleasePrinterPorts(block);

    if (!found) found = IsOwnPortKey(name);
    if (!found) {
        EnumPortDATA managerPorts;
        int managerCount = GatherManagerPorts(&managerPorts);
        found = PortListHoldsName(managerPorts.ports, managerCount, name);
    }
    *taken = found;
    return TRUE;
}

static const char kPortPrefix[] = "VOLAX";  // the names AddPort proposes: "VOLAX%d"

// Bytes enough for any subkey name with its NUL.
static const DWORD kKeyNameSize = 256;

struct TakenNumbersDATA {
    BYTE taken[LAST_PORT_NUMBER + 1];  // taken[n] is 1 when VOLAX<n> is borne; [0] is unused
};

// The n of a name that equals "VOLAX<n>" as wsprintfA writes it for a candidate (the prefix in
// any letter case, n from 1 to 1023 in decimal without leading zeros); 0 for any other name.
static int CandidateNumber(LPCSTR name) {
    if (!name) return 0;
    for (int i = 0; kPortPrefix[i]; ++i) {
        char c = name[i];
        if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
        if (c != kPortPrefix[i]) return 0;
    }
    LPCSTR digits = name + sizeof kPortPrefix - 1;
    if (digits[0] < '1' || digits[0] > '9') return 0;
    int n = 0;
    for (int i = 0; digits[i]; ++i) {
        if (digits[i] < '0' || digits[i] > '9' || n > LAST_PORT_NUMBER) return 0;
        n = n * 10 + (digits[i] - '0');
    }
    return n >= FIRST_PORT_NUMBER && n <= LAST_PORT_NUMBER ? n : 0;
}

static void MarkList(TakenNumbersDATA* numbers, const PORT_INFO_2A* ports, int count) {
    for (int i = 0; i < count; ++i) numbers->taken[CandidateNumber(ports[i].pPortName)] = 1;
}

// The monitor's own ports are the keys below the ports key. The spooler of Windows 9x lists
// them among its printer ports, but other spoolers (and a program that loads the monitor by
// itself) do not, so they are read here as well. A key that cannot be enumerated is passed
// over; any other failure ends the scan (CreatePortKey still refuses a key that exists).
static void MarkPortKeys(TakenNumbersDATA* numbers) {
    HKEY ports;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, moduleState.portsKey, 0, KEY_READ, &ports) != ERROR_SUCCESS) return;
    char name[kKeyNameSize];
    for (DWORD i = 0;; ++i) {
        LONG result = RegEnumKeyA(ports, i, name, sizeof name);
        if (result == ERROR_MORE_DATA) continue;
        if (result != ERROR_SUCCESS) break;
        numbers->taken[CandidateNumber(name)] = 1;
    }
    RegCloseKey(ports);
}

BOOL FindFreePortName(const PORT_INFO_2A* printers, int printerCount, const PORT_INFO_2A* managerPorts,
                      int managerCount, LPSTR name) {
    TakenNumbersDATA numbers;
    for (int n = 0; n <= LAST_PORT_NUMBER; ++n) numbers.taken[n] = 0;
    MarkList(&numbers, printers, printerCount);
    MarkList(&numbers, managerPorts, managerCount);
    MarkPortKeys(&numbers);
    for (int n = FIRST_PORT_NUMBER; n <= LAST_PORT_NUMBER; ++n) {
        if (!numbers.taken[n]) {
            wsprintfA(name, "VOLAX%d", n);
            return TRUE;
        }
    }
    name[0] = 0;
    return FALSE;
}

BOOL ProposePortName(LPSTR name) {
    name[0] = 0;
    // The machine's printer ports, every monitor's, unfiltered.
    HGLOBAL block;
    DWORD returned;
    PORT_INFO_2A* printers = LockPrinterPorts(&block, &returned);
    if (!printers) return FALSE;

    EnumPortDATA managerPorts;
    int managerCount = GatherManagerPorts(&managerPorts);
    BOOL found = FindFreePortName(printers, (int)returned, managerPorts.ports, managerCount, name);
    ReleasePrinterPorts(block);
    if (!found) SetLastError(ERROR_NO_MORE_ITEMS);  // VOLAX1 … VOLAX1023 all taken
    return found;
}
