// Test controls of the host layer's spooler: the printer ports that EnumPortsA lists, the port
// monitors whose own ports it lists after them, and the ways it can fail.
// Only tests and test peers include this header.
#pragma once

#include "tests/host/win32/windows_host.h"

#include <optional>
#include <string>

namespace host {

// A port monitor's EnumPorts entry, as the MONITOR table holds it.
typedef BOOL(WINAPI* MonitorEnumPortsFn)(LPSTR name, DWORD level, LPBYTE ports, DWORD size, LPDWORD needed,
                                         LPDWORD returned);

// Adds a printer port to the spooler's own list. A monitor name or description given as
// std::nullopt is listed as a null pointer.
void AddPrinterPort(const std::string& portName,
                    std::optional<std::string> monitorName = std::string("Local Port"),
                    std::optional<std::string> description = std::string("Local Port"),
                    DWORD portType = PORT_TYPE_WRITE);

// Makes `enumPorts` a loaded port monitor of the spooler. As the real spooler does, every
// EnumPortsA then calls it (at the caller's level, with a null server name: once for the size,
// once with a buffer the layer allocates through HeapAlloc) and lists its entries, as the
// monitor filled them, after the printer ports and the monitors loaded before it. A monitor whose
// EnumPorts fails is left out of the list. Loading a name again replaces its entry.
void LoadPortMonitor(const std::string& monitorName, MonitorEnumPortsFn enumPorts);
void UnloadPortMonitor(const std::string& monitorName);

enum class SpoolerMode {
    Lists,         // lists the printer ports and the loaded monitors' ports (the default)
    ListsNothing,  // succeeds with no port at all, 0 bytes needed
    Fails,         // every call fails with the error given, 0 bytes needed
};
void SetSpoolerMode(SpoolerMode mode, DWORD error = 1722);
// The n-th EnumPortsA call from now (1 = the next one) fails with `error`, 0 bytes needed.
// 0 disarms.
void FailSpoolerCall(unsigned n, DWORD error);
// EnumPortsA calls since the last Reset.
unsigned SpoolerCallCount();

}  // namespace host
