// The job manager's port lists, which the catalogue offers beside the printer ports: six
// category keys below the job manager's key, one subkey per port. The monitor only reads them:
// every key is opened for reading, and a category without a key simply has no ports, so the
// lists can be read by a program without administrator rights.
#pragma once

#include "admin/port_list.h"

#define MANAGER_CATEGORY_COUNT 6
#define MANAGER_NAME_SIZE 256  // a subkey name with its NUL

// Each category key is the job manager's key followed directly by the category's suffix.
struct ManagerCategoryDATA {
    LPCSTR suffix;
    LPCSTR requiredValue;  // a port is accepted only with this value ("Tcp/Ip address", "URI"); NULL: any
};
extern const ManagerCategoryDATA managerCategories[MANAGER_CATEGORY_COUNT];

// A cursor over one category's subkeys.
struct ManagerScanDATA {
    HKEY listKey;
    DWORD nextIndex;  // enumeration index of the next subkey
    DWORD category;
};

// Opens the key of `category` for reading. FALSE for a category of 6 or more, or when the key
// is missing or cannot be opened; nothing is created.
BOOL OpenManagerList(ManagerScanDATA* scan, DWORD category);
// Enumerates up to the next accepted subkey and gives its name in `name` (`*size` characters,
// the NUL included, on entry; the name's length without its NUL on return). A subkey that
// cannot be opened, or lacks its category's required value, is passed over, and so is a name
// longer than the buffer. FALSE at the end of the category, or when the enumeration fails.
BOOL NextManagerPort(ManagerScanDATA* scan, LPSTR name, LPDWORD size);
void CloseManagerList(ManagerScanDATA* scan);

// The accepted ports of all six categories as one scan found them: `count` names, each with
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
// ports to the empty `names`. A category whose key is missing or cannot be opened adds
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
