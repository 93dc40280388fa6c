// The catalogue of candidate destination ports, and the job manager's port lists it draws on.
#pragma once

#include "winapi.h"
#include "core/registry_layout.h"

static_assert(sizeof(PORT_INFO_2A) == 20, "a port list entry has the spooler's level-2 layout");

// A list of port names in one heap block: `count` entries in PORT_INFO_2 layout at its start,
// the names they point to packed downward from its end. Only pPortName of an entry is meant to
// be read. An empty list is count 0 and ports null. The list owns its block: destroying it, or
// ReleasePortList, frees it with every name.
struct EnumPortDATA;
void ReleasePortList(EnumPortDATA* list);

// TRUE when an entry of `ports` bears `name`, compared without case.
BOOL PortListHoldsName(const PORT_INFO_2A* ports, int count, LPCSTR name);

// The bytes that the spooler's level-2 port list needs. The probe fails by design with
// ERROR_INSUFFICIENT_BUFFER; that code is not the caller's result, so its last error is kept.
DWORD SpoolerPortListSize();
// The spooler's whole level-2 port list (every monitor's ports, unfiltered) in a zero-filled
// global block, locked; `*count` entries. Null when no memory can be had (last error
// ERROR_NOT_ENOUGH_MEMORY) or when the spooler cannot list them (its error is kept).
// Release it with ReleasePrinterPorts.
PORT_INFO_2A* LockPrinterPorts(HGLOBAL* block, DWORD* count);
void ReleasePrinterPorts(HGLOBAL block);

struct EnumPortDATA {
    int count;
    PORT_INFO_2A* ports;

    EnumPortDATA() : count(0), ports(NULL) {}
    ~EnumPortDATA() { ReleasePortList(this); }
    EnumPortDATA(const EnumPortDATA&) = delete;
    EnumPortDATA& operator=(const EnumPortDATA&) = delete;
};

// ---- The job manager's port lists ----

// The job manager's key below HKEY_LOCAL_MACHINE; each category key is this path followed
// directly by the category's suffix, and each of its subkeys is one port.
#define MANAGER_CATEGORY_COUNT 5
#define MANAGER_NAME_SIZE 256  // a subkey name with its NUL

struct ManagerCategoryDATA {
    LPCSTR suffix;
    BOOL needsAddress;  // a port is accepted only with a value "Tcp/Ip address"
};
extern const ManagerCategoryDATA managerCategories[MANAGER_CATEGORY_COUNT];

// A cursor over one category's subkeys.
struct ManagerScanDATA {
    HKEY listKey;
    DWORD nextIndex;  // enumeration index of the next subkey
    DWORD category;
};

// Opens (creating it when missing) the key of `category`; FALSE for a category of 5 or more or
// when the key can be neither opened nor created.
BOOL OpenManagerList(ManagerScanDATA* scan, DWORD category);
// Enumerates up to the next accepted subkey and gives its name in `name` (`*size` characters,
// the NUL included, on entry; the name's length without its NUL on return). A subkey that
// cannot be opened, or lacks its category's address value, is passed over, and so is a name
// longer than the buffer. FALSE at the end of the category, or when the enumeration fails.
BOOL NextManagerPort(ManagerScanDATA* scan, LPSTR name, LPDWORD size);
void CloseManagerList(ManagerScanDATA* scan);

// The accepted ports of all five categories as one scan found them: `count` names, each with
// its NUL, one after the other in a heap block of `size` bytes, `used` of them taken. The
// catalogue sizes its block from this and fills it from it, so the registry is scanned once.
#define MANAGER_FIRST_NAMES_SIZE 4096  // the block's first size; it doubles as needed
struct ManagerNamesDATA;
void ReleaseManagerNames(ManagerNamesDATA* names);

struct ManagerNamesDATA {
    int count;
    DWORD used;
    DWORD size;
    LPSTR names;  // null while empty

    ManagerNamesDATA() : count(0), used(0), size(0), names(NULL) {}
    ~ManagerNamesDATA() { ReleaseManagerNames(this); }
    ManagerNamesDATA(const ManagerNamesDATA&) = delete;
    ManagerNamesDATA& operator=(const ManagerNamesDATA&) = delete;
};

// Scans categories 0 to 4, each from its first subkey, and appends the names of the accepted
// ports to the empty `names`. A category whose key can be neither opened nor created adds
// nothing. FALSE when no memory can be had for the names (they are then released).
BOOL ScanManagerPorts(ManagerNamesDATA* names);
// Bytes that the names need in a list block: one entry and the name with its NUL for each.
int ManagerNamesBytes(const ManagerNamesDATA* names);
// Appends the names, in their order, as entries from entry `count` upward and names packed
// downward from `nameEnd`. It writes only into the gap between the last entry and `nameEnd`:
// when a name does not fit there, it and every one after it are left out. Raises `count` and
// returns the number of entries added.
int AppendManagerPorts(EnumPortDATA* list, LPSTR nameEnd, const ManagerNamesDATA* names);
// Fills an empty list with the job manager's ports alone, in a block of exactly the size they
// need. Returns the number of entries; 0 (ports stays null) when there are none or no memory.
int GatherManagerPorts(EnumPortDATA* list);

// ---- The catalogue of candidate destinations ----

// Fills an empty list with the catalogue: the printer ports that pass FilterPrinterPorts, in the
// spooler's order, then the job manager's ports. TRUE when the printer ports could be listed
// (the list may still be empty). When the spooler needs 0 bytes, fails or lists no port, the
// list stays empty, ShowNoDestinationsMessage shows its notice and the result is FALSE. When a
// block cannot be allocated the list stays empty, the last error is ERROR_NOT_ENOUGH_MEMORY and
// the result is FALSE, without the notice.
BOOL GatherDestinations(EnumPortDATA* list);
// Drops, in place and keeping the order, the entries of a level-2 spooler list that cannot be
// destinations: no monitor name or description, the ports of the TCP/IP monitor, of this
// monitor and of "Velmora Prexa Port", and FILE:.
void FilterPrinterPorts(EnumPortDATA* list);
// Scans the job manager's ports once, moves the filtered printer ports' names into a new block
// of the spooler block's size (`oldSize` bytes) plus what the job manager's ports need,
// releases the spooler's block and appends the job manager's ports. Returns the number of job
// manager entries added, or -1 when no memory can be had (the list is then as it was). A list
// left with no entry is released.
int MergeManagerPorts(EnumPortDATA* list, DWORD oldSize);
// The notice that no destination port could be listed: string 411 with caption 401 from the
// resource module, an information box without an owner.
void ShowNoDestinationsMessage();

// ---- Port name check ----

// TRUE when the check could be made, and then *taken says whether a printer port (of any
// monitor, unfiltered), a key below the monitor's ports key or a job manager port bears `name`,
// compared without case. FALSE for an
// empty name, when no memory can be had (last error ERROR_NOT_ENOUGH_MEMORY) or when the spooler
// cannot list its ports; *taken is then left as it was.
BOOL PortNameExists(LPCSTR name, BOOL* taken);
