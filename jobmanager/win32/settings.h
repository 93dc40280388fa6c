// runhaven.exe's settings, from its own registry key below HKEY_LOCAL_MACHINE.
#pragma once

#include "jobmanager/core/delivery_queue.h"
#include "jobmanager/core/faults.h"

#include <string>
#include "core/registry_layout.h"

namespace runhaven {

// The key of the settings. The port monitor reads only the category keys beside it.
const char kSettingsKey[] = MANAGER_SETTINGS_KEY;

struct Settings {
    std::string spoolFolder;  // "SpoolFolder"; default: the folder "spool" beside runhaven.exe
    std::string monitorRoot;  // "MonitorRoot"; default: the port monitor's key
    // Fault injection, for soak tests; off unless a rate is set (REG_DWORD values "FaultSeed",
    // "FaultRefuseJob", "FaultWrongAck", "FaultWrongCount", "FaultRestart", rates in jobs per
    // thousand).
    jobmanager::FaultRates faults;
    // Delivery (REG_DWORD values): "RetryPause" ms after the first round in which every
    // destination failed, doubling up to "RetryPauseMax" ms; "RetryLimit" failed rounds, after
    // which a job is marked failed; "KeepDelivered" 1 keeps a delivered job's data file;
    // "ConnectTimeout" and "IoTimeout" in ms for network destinations; "ConfirmTimeout" ms an
    // IPP printer may keep a job before it reports it completed (after that the job is
    // reported unconfirmed and left with the printer).
    jobmanager::RetrySETTINGS retry;
    bool keepDelivered = false;
    DWORD connectTimeout = 10000;
    DWORD ioTimeout = 60000;
    DWORD confirmTimeout = 900000;
};

Settings LoadSettings();
// Stores the seed the next start takes ("FaultSeed").
void StoreFaultSeed(DWORD seed);
// Creates the folder and any missing parents; false when it cannot be made.
bool MakeFolders(const std::string& path);

}  // namespace runhaven
