// Where everything this product keeps in the registry lives, and the names the monitor and the
// job manager find each other by: every key path, value name, destination category and window
// class, once. Plain string literals, so that the monitor (no C runtime) and the job manager
// (C++) can both paste them together at compile time.
//
// Below HKEY_LOCAL_MACHINE:
//   System\CurrentControlSet\Control\Print\Monitors\<MONITOR_NAME>     the monitor's key
//       Ports\<port>              one key per port; its default value is the destination list
//   Software\Velmora\Velmora Runhaven                                  the job manager's key
//       <category>\<name>         one key per destination, in its category
//       Settings                  the job manager's settings
//       Ports\<port>              the job manager's own values for a port of the monitor
//       Window                    the size and column widths of the job manager's window
//       Kept Ports\<port>         the monitor's ports as an uninstall that kept undelivered
//                                 jobs found them; the next install puts them back
#pragma once

// ---- The port monitor ----

// The monitor's name, as the spooler registers it and every level-2 port entry shows it.
#define MONITOR_NAME "Velmora Fanweave Port"
// The spooler's key of all monitors, and this monitor's key below it.
#define MONITORS_KEY "System\\CurrentControlSet\\Control\\Print\\Monitors"
#define MONITOR_KEY MONITORS_KEY "\\" MONITOR_NAME
// The subkey of the monitor's key that holds one key per port.
#define PORTS_SUBKEY "Ports"
// Values of the monitor's key.
#define MONITOR_VALUE_DRIVER "Driver"                  // the DLL the spooler loads
#define MONITOR_VALUE_EXE_PATH "ExePath"               // the job manager's program
#define MONITOR_VALUE_MANAGER_TIMEOUT "ManagerTimeout" // ms one message to the job manager may take
#define MONITOR_VALUE_TRACE "Trace"                    // REG_DWORD, not 0: trace lines (OutputDebugStringA)
// The NT face's administration handle, as OpenPrinter takes it.
#define XCV_MONITOR_NAME ",XcvMonitor " MONITOR_NAME

// ---- The job manager ----

// The job manager's key; each destination category is a subkey of it, each destination a
// subkey of its category.
#define MANAGER_KEY "Software\\Velmora\\Velmora Runhaven"
#define MANAGER_SETTINGS_KEY MANAGER_KEY "\\Settings"
// The job manager's folder of jobs and logs (REG_SZ of its settings); without it, the folder
// MANAGER_SPOOL_DEFAULT beside the job manager's program.
#define MANAGER_VALUE_SPOOL_FOLDER "SpoolFolder"
#define MANAGER_SPOOL_DEFAULT "spool"
// The log in that folder where the monitor of a spooler service writes why a job failed.
#define MONITOR_LOG_FILE "monitor.log"
// The event source of the monitor's lines in the Application event log.
#define MONITOR_EVENT_SOURCE MONITOR_NAME
// The class (and title stem) of the job manager's window, which the monitor finds it by.
#define MANAGER_WINDOW_CLASS "Velmora Runhaven"
// The job manager's own key of each port of the monitor, and its values.
#define MANAGER_PORTS_KEY MANAGER_KEY "\\Ports"
#define MANAGER_PORT_VALUE_POLICY "Policy"  // REG_SZ "round robin" (default), "failover" or "copies"
// The monitor's port keys (each with its values) kept by an uninstall for the jobs it left
// queued, and put back below the monitor's key by the next install.
#define MANAGER_KEPT_PORTS_KEY MANAGER_KEY "\\Kept Ports"
// Values of the settings key.
#define SETTING_SPOOL_FOLDER "SpoolFolder"
#define SETTING_MONITOR_ROOT "MonitorRoot"
#define SETTING_RETRY_PAUSE "RetryPause"
#define SETTING_RETRY_PAUSE_MAX "RetryPauseMax"
#define SETTING_RETRY_LIMIT "RetryLimit"
#define SETTING_KEEP_DELIVERED "KeepDelivered"
#define SETTING_CONNECT_TIMEOUT "ConnectTimeout"
#define SETTING_IO_TIMEOUT "IoTimeout"
#define SETTING_MAX_DELIVERIES "MaxDeliveries"  // deliveries at once; 0: one per destination
#define SETTING_KEEP_RECORDS "KeepRecords"      // records of finished jobs kept, newest first
#define SETTING_KEEP_DAYS "KeepDays"            // days a finished job's record is kept
#define SETTING_FIRST_JOB_NUMBER "FirstJobNumber"  // the lowest number a new job takes
#define SETTING_TRACE "Trace"                   // 1: runhaven logs each event to runhaven.log
#define SETTING_CONFIRM_TIMEOUT "ConfirmTimeout"  // ms an IPP printer may keep a job unfinished
#define SETTING_BUSY_LIMIT "BusyLimit"          // ms a job may be answered busy in a row before it fails
// runhaven's own window (the queue and the pool), its key and values: "Placement" REG_SZ
// "left top width height", "JobColumns" and "DestinationColumns" REG_SZ widths in pixels
// separated by spaces.
#define MANAGER_VIEW_CLASS "Velmora Runhaven Queue"
#define MANAGER_VIEW_KEY MANAGER_KEY "\\Window"
#define VIEW_VALUE_PLACEMENT "Placement"
#define VIEW_VALUE_JOB_COLUMNS "JobColumns"
#define VIEW_VALUE_MEMBER_COLUMNS "DestinationColumns"
// The mutex that keeps one job manager running per machine.
#define MANAGER_MUTEX_NAME "Velmora Runhaven single instance"

// The destination categories, in the order the port dialog lists them and the job manager
// looks a name up.
#define CATEGORY_RAW "TcpIp RAW Port"
#define CATEGORY_LPR "LPR Port"
#define CATEGORY_IPP "IPP Port"
#define CATEGORY_DEVICE "Device Ports"
#define CATEGORY_USER "UserPorts"
#define CATEGORY_EXTEND "Extend Ports"

// Values of a destination's key.
#define DEST_VALUE_ADDRESS "Tcp/Ip address"  // RAW, LPR: host name or IPv4 address
#define DEST_VALUE_PORT "Port Number"        // RAW, LPR: REG_DWORD or digits
#define DEST_VALUE_QUEUE "Queue"             // LPR
#define DEST_VALUE_DEVICE "Device"           // Device Ports
#define DEST_VALUE_URI "URI"                 // IPP: ipp://host[:port]/path
#define DEST_VALUE_USER "User"               // IPP: the requesting user name (optional)
