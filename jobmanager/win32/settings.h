// runhaven.exe's settings, from its own registry key below HKEY_LOCAL_MACHINE. They are read
// at the start and again before each dispatch, so a change applies without a restart (the
// spool folder and the monitor's key only at the start).
#pragma once

#include "winapi.h"
#include "jobmanager/core/fault_rates.h"
#include "jobmanager/core/pool.h"

#include <string>
#include <vector>
#include "core/registry_layout.h"

namespace runhaven {

// The key of the settings. The port monitor reads only the category keys beside it.
const char kSettingsKey[] = MANAGER_SETTINGS_KEY;

struct Settings {
    std::string spoolFolder;  // "SpoolFolder"; default: the folder "spool" beside runhaven.exe
    bool spoolFolderSet = false;  // whether "SpoolFolder" gave it
    std::string monitorRoot;  // "MonitorRoot"; default: the port monitor's key
    // Fault injection, for soak tests; read only by the fault build of runhaven (REG_DWORD
    // values "FaultSeed", "FaultRefuseJob", "FaultWrongAck", "FaultWrongCount", "FaultRestart",
    // rates in jobs per thousand).
    jobmanager::FaultRates faults;
    // Delivery (REG_DWORD values): "RetryPause" ms after a member's first failure (and a job's
    // first round with every member down), doubling up to "RetryPauseMax" ms; "RetryLimit"
    // such rounds, after which a job is marked failed; "BusyLimit" ms a job may be answered
    // busy in a row before it is marked failed; "KeepDelivered" 1 keeps a delivered
    // job's data file; "ConnectTimeout" and "IoTimeout" in ms for network destinations;
    // "MaxDeliveries" at once (0: one per destination), at most kMostDeliveries;
    // "ConfirmTimeout" ms an IPP printer may keep a job before it reports it completed (then
    // the job is reported unconfirmed, left with the printer and not sent again).
    jobmanager::RetrySETTINGS retry;
    DWORD keepDelivered = 0;
    DWORD connectTimeout = 10000;
    DWORD ioTimeout = 60000;
    DWORD maxDeliveries = 0;
    DWORD confirmTimeout = 900000;
    // The records of finished (delivered, cancelled) jobs: the newest "KeepRecords" are kept,
    // none older than "KeepDays".
    DWORD keepRecords = 1000;
    DWORD keepDays = 30;
    DWORD firstJobNumber = 1;  // "FirstJobNumber": no new job gets a lower number
    DWORD trace = 0;           // "Trace" 1: every event of runhaven in its log
    // Values that are set but could not be used as they are (a word where a number belongs, a
    // number out of its range, ...), each as a sentence for runhaven's log that says what is
    // used instead.
    std::vector<std::string> problems;
};
// The ranges and defaults are in one table (settings.cpp), which also says which settings
// apply while runhaven runs: TakeReloaded copies those from `fresh`.
void TakeReloaded(Settings* settings, const Settings& fresh);

const DWORD kMostDeliveries = 16;

// `faults` reads the fault values (the fault build only).
Settings LoadSettings(bool faults = false);
// The settings of a job manager whose program lies in `programFolder` (another program, such
// as volaxctl, asking what runhaven.exe there uses).
Settings LoadSettingsFor(bool faults, const std::string& programFolder);
// Stores the seed the next start takes ("FaultSeed").
void StoreFaultSeed(DWORD seed);
// Creates the folder and any missing parents; false when it cannot be made.
bool MakeFolders(const std::string& path);
// The folder runhaven.exe lies in.
std::string ProgramFolder();

}  // namespace runhaven
