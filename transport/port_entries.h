// The port handle entries, face-neutral: plain functions that return the code of their
// failure (ERROR_SUCCESS when there is none), which both faces hand to their spooler through
// thin tables; and the one piece of state that all ports share here, the name of the port
// whose key OpenPort found last.
#pragma once

#include "core/monitor_key.h"

// OpenPort: the port's key must exist below the ports key (the one found last is not looked up
// again); a name ending in ".TPL" is looked up with ":" in its place. The new record's handle
// goes to *handle. ERROR_INVALID_PARAMETER for a null name or place, ERROR_INVALID_NAME for a
// name that is no port of this monitor, the registry's code when the key cannot be opened,
// ERROR_NOT_ENOUGH_MEMORY.
DWORD OpenPortJob(LPCSTR name, PHANDLE handle);
// StartDocPort: starts a job on the handle (closing a channel an unfinished one left) with the
// printer's name (null: empty) and the document's (null: "Noname"), each cut to its field.
// `spoolerPrinter` (the printer opened by the face, or null) and `jobId` (the spooler's id, or
// 0) let EndPortJob look at the job's status; the record owns and closes the printer handle.
// ERROR_INVALID_HANDLE for a handle that leads to no record (the printer is closed).
DWORD StartPortJob(HANDLE port, LPCSTR printerName, LPCSTR documentName, HANDLE spoolerPrinter, DWORD jobId);
// WritePort: hands `size` bytes to the job manager as one packet, after connecting and sending
// the job header on the job's first write; all or nothing. *written is `size` on success, 0
// otherwise. ERROR_INVALID_HANDLE (also outside a job: before StartDocPort, after EndDocPort,
// and nothing is sent or kept), ERROR_INVALID_PARAMETER (no bytes but a size),
// ERROR_PRINT_CANCELLED (the job failed: refused, a message unanswered, bytes lost), or why the
// job manager could not be reached.
DWORD WritePortJob(HANDLE port, const BYTE* data, DWORD size, LPDWORD written);
// ReadPort: a port of this monitor has nothing to read; waits 10 ms and gives 0 bytes.
// ERROR_INVALID_HANDLE for a handle that leads to no record.
DWORD ReadPortJob(HANDLE port, LPDWORD read);
// EndDocPort: ends the job at the job manager (EndJob, unless it failed) and closes its channel;
// a job the spooler is deleting, has deleted or restarts is aborted there instead (success:
// the user asked for it), and a spooler service is told of a job sent whole.
// ERROR_INVALID_HANDLE; ERROR_PRINT_CANCELLED when EndJob went unanswered (the job is aborted).
DWORD EndPortJob(HANDLE port);
// ClosePort: frees the record; a channel still held by an unfinished job is not closed. A handle
// that is no open port handle (closed already, stale, invented) is left alone:
// ERROR_INVALID_HANDLE.
DWORD ClosePortJob(HANDLE port);

// OpenPort skips the registry for the name it found last. Guarded by the module lock.
struct TransportSTATE {
    char lastPortName[PORT_NAME_SIZE];
    DWORD generation;  // counts ForgetPortName calls, so that a look-up they overtook caches nothing
};

extern TransportSTATE transportState;

// Empties the cache, so that the next OpenPort looks in the registry again: after a port key
// was deleted or created, and when the monitor's key changes. An OpenPort that looked its key
// up before this call does not fill the cache afterwards.
void ForgetPortName();
