// The catalogue of candidate destination ports that the port dialog offers: the spooler's
// printer ports less those that cannot be destinations, then the job manager's ports.
#pragma once

#include "admin/manager_lists.h"
#include "admin/port_list.h"

// Fills an empty list with the catalogue: the printer ports that pass FilterPrinterPorts, in the
// spooler's order, then the job manager's ports. TRUE when the printer ports could be listed
// (the list may still be empty). When the spooler needs 0 bytes, fails or lists no port, the
// list stays empty, ShowNoDestinationsMessage shows its notice and the result is FALSE with
// ERROR_NO_MORE_ITEMS. When a block cannot be allocated the list stays empty, the last error is
// ERROR_NOT_ENOUGH_MEMORY and the result is FALSE, without the notice.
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
