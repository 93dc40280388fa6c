// Each port's destination list in the registry: the default value of the port's key, of type
// REG_MULTI_SZ, holding the names of the destination ports (each with its NUL) and one more NUL;
// an empty list is a single NUL. In memory a list is a selection: indices into one catalogue.
#pragma once

#include "admin/port_list.h"
#include "core/stored_list.h"

// Reads the port's stored list as a selection: for each of the first 256 stored names, the index
// of the first catalogue entry of exactly that name (case counts); a name without one is dropped.
// The selection is emptied first. TRUE when the stored value could be read; FALSE with the code
// of ReadStoredList when the key, its information or its default value cannot be read, or no
// memory can be had (the selection is then empty). The array comes from the process heap; release it with HeapFree.
BOOL ReadDestinationList(LPCSTR portName, int count, const PORT_INFO_2A* ports, int* selectedCount,
                         int** selected);

// Appends to the catalogue, in stored order and once each, the names of the port's stored list
// that no catalogue entry bears exactly (a RAW destination briefly without its address, the port
// of a printer being reinstalled), so that the dialog shows them, ticked, rather than dropping
// them. Returns how many were appended: the catalogue's last entries. 0 when the port stores
// none or its list cannot be read; the catalogue is then as it was, as it is when no memory can
// be had. The thread's last error is left alone.
int AppendStoredMissing(EnumPortDATA* catalogue, LPCSTR portName);

// Builds the stored layout of a selection in a block of DESTINATION_BLOCK_SIZE bytes and gives
// its length. Null (length 0) when the block cannot be allocated, or when the names would not fit
// in it: such a list is refused whole, with ERROR_INSUFFICIENT_BUFFER, rather than cut.
// Release the block with ReleaseDestinationList (WriteDestinationList does so itself).
LPBYTE BuildDestinationList(const PORT_INFO_2A* ports, int selectedCount, const int* selected, int* length);
void ReleaseDestinationList(LPBYTE block);

// Stores the block as the port's list, creating the port's key when it is missing. Takes the
// block over and releases it in every case. TRUE when the value was written; when it was not,
// FALSE with the registry's code (ERROR_INVALID_PARAMETER for a block of no stored layout,
// ERROR_INVALID_NAME for a name that is no port's), and a key that this call created is
// removed again.
BOOL WriteDestinationList(LPCSTR portName, LPBYTE block, int length);

// Stores the block as the list of an existing port; creates nothing. The block stays the
// caller's. FALSE with ERROR_FILE_NOT_FOUND when the port has no key, otherwise as
// WriteDestinationList.
BOOL UpdateDestinationList(LPCSTR portName, const BYTE* block, int length);

// Creates the port's key below the monitor's key and, when a block is given, stores it as the
// port's list; the block stays the caller's. Forgets the cached port name first, whatever
// follows. TRUE when the key was created and the list, if any, written. A key of that name
// that exists already (in any letter case) is left as it is: FALSE with ERROR_ALREADY_EXISTS.
// When the key cannot be created or the list not written, FALSE with the registry's code, and a
// key that this call created is removed again.
BOOL CreatePortKey(LPCSTR portName, const BYTE* block, int length);
