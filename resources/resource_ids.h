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
#define IDS_LIST_BROKEN 412       // 256: format with one %s, the port: its stored list is no list
#define IDS_NAMES_DROPPED 413     // 256: format with %d (how many), %s (the port), %s (their names)
#define IDS_LIST_TOO_LONG 414     // 256: OK with more ticked than a port's list holds

#define RES_SHORT_TEXT 64
#define RES_LONG_TEXT 256

// runhaven.exe's window. Strings: loaded into RES_LONG_TEXT; column headings separated by '|'.
#define IDS_RH_TITLE 600           // the window's caption
#define IDS_RH_JOB_COLUMNS 601     // job|document|port|state|destination|size|attempts|time|last error
#define IDS_RH_MEMBER_COLUMNS 602  // name|kind|where|state|current job|delivered|last error
#define IDS_RH_TIP 603             // wsprintfA format: jobs queued, printing, failed (three %u); 63 characters
#define IDS_RH_NO_JOB 604          // an action found no such job
#define IDS_RH_NOT_NOW 605         // the job's state does not allow the action
#define IDS_RH_NO_DESTINATION 606  // no such destination
#define IDS_RH_JOB_STATES 608      // queued|printing|delivered|failed|cancelled|unconfirmed
#define IDS_RH_MEMBER_STATES 609   // idle|printing|down|not tried yet
#define IDS_RH_PAUSED 610          // after a destination's state when it is paused: ", paused"
#define IDS_RH_KINDS 611           // printer port|network printer (RAW)|(LPR)|IPP printer|device|user port|extended port
#define IDS_RH_SIZE_UNITS 612      // bytes|KB|MB|GB|TB
#define IDS_RH_DECIMAL 613         // the decimal separator of sizes, one character
#define IDS_RH_CANCEL_ASK 614      // wsprintfA format: the number of jobs to cancel (one %u)
// Why runhaven cannot start, shown to a person who started it (wsprintfA formats).
#define IDS_RH_NO_FOLDER 615       // %s the spool folder, %lu the system's error code
#define IDS_RH_NO_THREAD 616       // %lu the system's error code
#define IDS_RH_NO_WINDOW 617       // %lu the system's error code
#define IDS_RH_ABOUT_TITLE 618     // the caption of the About box
#define IDS_RH_ABOUT 619           // wsprintfA format of the About box's text: the version (%s)
#define IDS_RH_SERVICE_DOWN 640    // the caption while the job manager's service cannot be reached; 63 characters
#define IDS_RH_ADMINS_ONLY 641     // the service refused an action of a user who is no administrator
// Menus: the jobs list's, the destinations list's and the notification icon's, each one popup.
#define IDM_RH_JOB_MENU 620
#define IDM_RH_MEMBER_MENU 621
#define IDM_RH_TRAY_MENU 622
// Their commands.
#define IDC_RH_RETRY 650
#define IDC_RH_CANCEL 651
#define IDC_RH_PAUSE 652
#define IDC_RH_RESUME 653
#define IDC_RH_OPEN 654
#define IDC_RH_PAUSE_ALL 655
#define IDC_RH_EXIT 656
#define IDC_RH_ABOUT 657
// The window's two list views.
#define IDC_RH_JOBS 660
#define IDC_RH_MEMBERS 661

// Why a job failed, shown in runhaven's window and by volaxctl jobs (jobmanager/core/
// failure_reasons.cpp holds each code's English). Formats: %1 ... %9 are the details.
#define IDS_RH_REASON_ON_MEMBER 1400
#define IDS_RH_REASON_REFUSED_BY 1401
#define IDS_RH_REASON_BUSY_MINUTES 1402
#define IDS_RH_REASON_BUSY_SECONDS 1403
#define IDS_RH_REASON_COPY_REFUSED 1404
#define IDS_RH_REASON_NO_DESTINATIONS 1405
#define IDS_RH_REASON_HOST_UNKNOWN 1406
#define IDS_RH_REASON_CANNOT_CONNECT 1407
#define IDS_RH_REASON_CONNECT_TIMEOUT 1408
#define IDS_RH_REASON_SEND_FAILED 1409
#define IDS_RH_REASON_NO_ANSWER 1410
#define IDS_RH_REASON_PEER_CLOSED 1411
#define IDS_RH_REASON_END_FAILED 1412
#define IDS_RH_REASON_SPOOLER_NO_LIST 1413
#define IDS_RH_REASON_NO_PRINTER_ON_PORT 1414
#define IDS_RH_REASON_PRINTER_CANNOT_OPEN 1415
#define IDS_RH_REASON_PRINTER_NO_RAW 1416
#define IDS_RH_REASON_PRINTER_WRITE 1417
#define IDS_RH_REASON_PRINTER_NO_END 1418
#define IDS_RH_REASON_DEVICE_CANNOT_OPEN 1419
#define IDS_RH_REASON_DEVICE_NO_END 1420
#define IDS_RH_REASON_DATA_UNREADABLE 1421
#define IDS_RH_REASON_DATA_READ_FAILED 1422
#define IDS_RH_REASON_DATA_SIZE 1423
#define IDS_RH_REASON_FILE_PORT 1424
#define IDS_RH_REASON_OWN_PORT 1425
#define IDS_RH_REASON_LPR_REFUSED_DATA 1426
#define IDS_RH_REASON_IPP_STOPPED 1427
#define IDS_RH_REASON_IPP_NOT_ACCEPTING 1428
#define IDS_RH_REASON_IPP_BUSY 1429
#define IDS_RH_REASON_MEMBER_BUSY 1430
#define IDS_RH_REASON_WAIT_SENT_NOTHING 1431
#define IDS_RH_REASON_LATE_ANSWER 1432
#define IDS_RH_REASON_LATE_CLOSE 1433
#define IDS_RH_REASON_DELIVERY_STOPPED 1434
#define IDS_RH_REASON_LPR_QUEUE_UNANSWERED 1435
#define IDS_RH_REASON_LPR_CONTROL_UNANSWERED 1436
#define IDS_RH_REASON_LPR_CONTROL_DATA_UNANSWERED 1437
#define IDS_RH_REASON_LPR_DATA_UNANSWERED 1438
#define IDS_RH_REASON_LPR_REFUSED_QUEUE 1439
#define IDS_RH_REASON_LPR_REFUSED_CONTROL 1440
#define IDS_RH_REASON_LPR_REFUSED_CONTROL_DATA 1441
#define IDS_RH_REASON_LPR_REFUSED_DATA_FILE 1442
#define IDS_RH_REASON_LPR_BAD_QUEUE 1443
#define IDS_RH_REASON_HTTP_NO_PRINTER 1444
#define IDS_RH_REASON_HTTP_PASSWORD 1445
#define IDS_RH_REASON_HTTP_TLS 1446
#define IDS_RH_REASON_HTTP_STATUS 1447
#define IDS_RH_REASON_HTTP_UNREADABLE 1448
#define IDS_RH_REASON_IPP_EARLY_ANSWER 1449
#define IDS_RH_REASON_IPP_TRUNCATED 1450
#define IDS_RH_REASON_IPP_UNDECODABLE 1451
#define IDS_RH_REASON_IPP_WRONG_REQUEST 1452
#define IDS_RH_REASON_IPP_STATE_UNREADABLE 1453
#define IDS_RH_REASON_IPP_NO_JOB_ID 1454
#define IDS_RH_REASON_IPP_JOB_FORGOTTEN 1455
#define IDS_RH_REASON_IPP_JOB_ABORTED 1456
#define IDS_RH_REASON_IPP_JOB_CANCELED 1457
#define IDS_RH_REASON_WINSOCK_START 1458
#define IDS_RH_REASON_NO_SOCKET 1459
#define IDS_RH_REASON_NO_TIMED_SOCKET 1460
#define IDS_RH_REASON_MANAGER_ENDING 1461
#define IDS_RH_REASON_JOB_CANCELLED 1462
#define IDS_RH_REASON_DESTINATION_UNUSABLE 1463
#define IDS_RH_REASON_NO_DELIVERY_KIND 1464
