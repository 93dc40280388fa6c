// The NT face's front door: InitializePrintMonitor2 and the MONITOR2 table.
#include "ntface/nt_monitor.h"

#include "core/face_rules.h"
#include "core/monitor_key.h"
#include "core/record_sizes.h"
#include "core/trace.h"
#include "transport/spooler_entries.h"
#include "ntface/failure_log.h"
#include "ntface/service_pipe.h"
#include "transport/port_job.h"

#include <stddef.h>

// The Windows 2000 table that the monitor hands the spooler: the size word and the eighteen
// entries before the bidirectional one, padding included. The system's headers count it as a
// word and eighteen pointers (MONITOR2_SIZE_WIN2K), which on 64-bit Windows leaves out the
// padding after the word: a spooler that copies that many bytes of the table (Wine's does) gets
// the last entry, pfnShutdown, cut in half, and crashes when it calls it.
static const DWORD kTableSize = offsetof(MONITOR2, pfnSendRecvBidiDataFromPort);
static_assert(kTableSize == SIZE_MONITOR2_WIN2K, "the Windows 2000 MONITOR2: a size word and 18 entries");

// The handle the spooler gives back with every monitor-wide call. The monitor keeps no state of
// its own between calls (the spooler may unload it after each one), so it stands for nothing.
static DWORD monitorHandle;

static MONITOR2 monitorTable;

// Nothing outlives a call: no thread, no open key, no memory.
static VOID WINAPI NtShutdown(HANDLE) {}

extern "C" LPMONITOR2 WINAPI InitializePrintMonitor2(PMONITORINIT pMonitorInit, PHANDLE phMonitor) {
    if (!pMonitorInit || !phMonitor) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    // A clustered spooler keeps its monitors' keys elsewhere, reachable only through
    // pMonitorReg; the core reads and writes the local machine's key by name.
    if (!pMonitorInit->bLocal) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return NULL;
    }
    // The NT spooler keeps the monitor's key by its name. Its own registry handle is not kept:
    // Wine closes it right after initialisation, and the core opens its keys by name.
    SetMonitorRoot(MONITOR_KEY);
    ReadTraceSwitch();
    TraceText("InitializePrintMonitor2", MONITOR_KEY);
    // The spooler is a service: nobody sees its windows, so failures go to the logs.
    faceRules.serviceSpooler = TRUE;
    faceRules.reportFailure = ReportToAdministrator;
    // The spooler writes a few KiB at a time (Wine's 4 KiB); a packet each would cost a round
    // trip to the job manager per write.
    faceRules.packetSize = GATHERED_PACKET_SIZE;
    // The job manager is a service here, reached over its pipe: no window messages.
    UseServicePipe();

    MONITOR2* table = &monitorTable;
    ZeroMemory(table, sizeof *table);
    table->cbSize = kTableSize;
    table->pfnEnumPorts = NtEnumPorts;
    table->pfnOpenPort = NtOpenPort;
    table->pfnStartDocPort = NtStartDocPort;
    table->pfnWritePort = SharedWritePort;
    table->pfnReadPort = SharedReadPort;
    table->pfnEndDocPort = SharedEndDocPort;
    table->pfnClosePort = SharedClosePort;
    // Ports are added, configured and deleted by the UI module through Xcv.
    table->pfnAddPort = NULL;
    table->pfnConfigurePort = NULL;
    table->pfnDeletePort = NULL;
    table->pfnSetPortTimeOuts = SharedSetPortTimeOuts;
    table->pfnXcvOpenPort = NtXcvOpenPort;
    table->pfnXcvDataPort = NtXcvDataPort;
    table->pfnXcvClosePort = NtXcvClosePort;
    table->pfnShutdown = NtShutdown;
    *phMonitor = (HANDLE)&monitorHandle;
    return table;
}
