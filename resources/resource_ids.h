// Identifiers of the resources that the language modules provide. Plain macros, so that the
// modules' .rc sources include this same file.
#pragma once

// Dialog template of the port dialog, and its controls.
#define IDD_PORT_DIALOG 1
#define IDC_PORT_NAME 101     // edit field: the port's name
#define IDC_MONITOR_NAME 201  // static text: the monitor's name
#define IDC_PORT_LIST 501     // owner-drawn list box without strings, unsorted: the check list

// Strings, with the size of the buffer each is loaded into.
#define IDS_PORT_DESCRIPTION 400  // 64: description of every port at EnumPorts level 2
#define IDS_MESSAGE_CAPTION 401   // 64: caption of the dialog's message boxes
#define IDS_NAME_TAKEN 403        // 256: format with one %s, the typed port name
#define IDS_NAME_UNUSABLE 405     // 256: format with one %s, a typed name with \ or ,
#define IDS_NAME_EMPTY 406        // 256: OK with an empty name field
#define IDS_NOT_FOUND 407         // 64: after a stored destination that no port bears now
#define IDS_NEEDS_ADMINISTRATOR 408  // 256: the spooler refused administration of the ports
#define IDS_MONITOR_UNREACHABLE 409  // 256: format with one %lu, the spooler's code
#define IDS_ADD_TITLE 404         // 64: dialog caption when a port is added
#define IDS_CONFIGURE_TITLE 410   // 64: dialog caption when a port is configured
#define IDS_NO_DESTINATIONS 411   // 256: no printer port could be found as a destination

#define RES_SHORT_TEXT 64
#define RES_LONG_TEXT 256
