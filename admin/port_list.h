// Lists of port names: the spooler's printer port list as the administration reads it, and the
// one-block lists the catalogue and the job manager's port lists are made of.
#pragma once

#include "winapi.h"
#include "core/record_sizes.h"

static_assert(sizeof(PORT_INFO_2A) == SIZE_PORT_INFO_2, "a port list entry has the spooler's level-2 layout");

// A list of port names in one heap block: `count` entries in PORT_INFO_2 layout at its start,
// the names they point to packed downward from its end. Only pPortName of an entry is meant to
// be read. An empty list is count 0 and ports null. The list owns its block: destroying it, or
// ReleasePortList, frees it with every name.
struct EnumPortDATA;
void ReleasePortList(EnumPortDATA* list);

struct EnumPortDATA {
    int count;
    PORT_INFO_2A* ports;

    EnumPortDATA() : count(0), ports(NULL) {}
    ~EnumPortDATA() { ReleasePortList(this); }
    EnumPortDATA(const EnumPortDATA&) = delete;
    EnumPortDATA& operator=(const EnumPortDATA&) = delete;
};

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
