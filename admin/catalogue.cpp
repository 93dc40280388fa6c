// The catalogue of candidate destination ports: the spooler's printer ports less those that
// cannot be destinations, then the job manager's ports, all in one heap block.
#include "admin/catalogue.h"

#include "resources/res_str.h"
#include "resources/resource_ids.h"
#include "core/registry_layout.h"

static const char* const kDroppedMonitors[] = {
    "tcpmon.dll",             // the system's TCP/IP ports: the job manager lists its own
    MONITOR_NAME,  // this monitor's own ports
    "Velmora Prexa Port",
};

static BOOL NotADestination(const PORT_INFO_2A& entry) {
    if (!entry.pPortName || !entry.pMonitorName || !entry.pDescription) return TRUE;
    for (LPCSTR monitor : kDroppedMonitors)
        if (lstrcmpiA(entry.pMonitorName, monitor) == 0) return TRUE;
    return lstrcmpiA(entry.pPortName, "FILE:") == 0;
}

void FilterPrinterPorts(EnumPortDATA* list) {
    // The kept entries move down over the dropped ones in one walk, keeping their order.
    int kept = 0;
    for (int i = 0; i < list->count; ++i) {
        if (NotADestination(list->ports[i])) continue;
        if (kept != i) list->ports[kept] = list->ports[i];
        ++kept;
    }
    list->count = kept;
}

int MergeManagerPorts(EnumPortDATA* list, DWORD oldSize) {
    ManagerNamesDATA managerNames;
    if (!ScanManagerPorts(&managerNames)) return -1;
    int extra = ManagerNamesBytes(&managerNames);
    // The spooler's block held the surviving entries and their names; sizing by what they take
    // as well keeps the copy inside the new block whatever the spooler reported.
    DWORD printerBytes = 0;
    for (int i = 0; i < list->count; ++i)
        printerBytes += sizeof(PORT_INFO_2A) + (DWORD)lstrlenA(list->ports[i].pPortName) + 1;
    DWORD size = (oldSize > printerBytes ? oldSize : printerBytes) + (DWORD)extra;

    PORT_INFO_2A* entries = (PORT_INFO_2A*)HeapAlloc(GetProcessHeap(), 0, size);
    if (!entries) return -1;
    LPSTR nameEnd = (LPSTR)entries + size;
    for (int i = 0; i < list->count; ++i) {
        nameEnd -= lstrlenA(list->ports[i].pPortName) + 1;
        lstrcpyA(nameEnd, list->ports[i].pPortName);
        entries[i].pPortName = nameEnd;
        entries[i].pMonitorName = NULL;
        entries[i].pDescription = NULL;
        entries[i].fPortType = 0;
        entries[i].Reserved = 0;
    }
    HeapFree(GetProcessHeap(), 0, list->ports);
    list->ports = entries;

    int added = AppendManagerPorts(list, nameEnd, &managerNames);
    if (list->count == 0) ReleasePortList(list);
    return added;
}

void ShowNoDestinationsMessage() {
    ResSTR text(IDS_NO_DESTINATIONS, RES_LONG_TEXT);
    ResSTR caption(IDS_MESSAGE_CAPTION, RES_SHORT_TEXT);
    MessageBoxA(NULL, text.text, caption.text, MB_ICONINFORMATION);
}

static BOOL NoDestinations(EnumPortDATA* list) {
    list->count = 0;
    list->ports = NULL;
    ShowNoDestinationsMessage();
    SetLastError(ERROR_NO_MORE_ITEMS);  // after the box, which may leave a code of its own
    return FALSE;
}

// Empties the list (after releasing `block`, the one this gathering allocated, if any).
static BOOL OutOfMemory(EnumPortDATA* list, LPVOID block) {
    if (block) HeapFree(GetProcessHeap(), 0, block);
    list->count = 0;
    list->ports = NULL;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
}

BOOL GatherDestinations(EnumPortDATA* list) {
    DWORD needed = SpoolerPortListSize(), returned = 0;
    if (needed == 0) return NoDestinations(list);

    DWORD blockSize = needed;
    LPBYTE block = (LPBYTE)HeapAlloc(GetProcessHeap(), 0, blockSize);
    if (!block) return OutOfMemory(list, NULL);
    if (!EnumPortsA(NULL, 2, block, blockSize, &needed, &returned) || returned == 0) {
        HeapFree(GetProcessHeap(), 0, block);
        return NoDestinations(list);
    }
    list->count = (int)returned;
    list->ports = (PORT_INFO_2A*)block;

    FilterPrinterPorts(list);
    if (MergeManagerPorts(list, blockSize) < 0) return OutOfMemory(list, list->ports);
    return TRUE;
}
