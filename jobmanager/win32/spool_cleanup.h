// What of a spool folder is runhaven's own, for an uninstall: the folder itself only when
// runhaven made it (it leaves a mark in a folder it made), and inside it only the files runhaven
// names by job number (job-NNNNN.txt, job-NNNNN.prn) and its own logs and state files. Whatever
// else the folder holds is someone else's and stays, and so does the folder with it.
#pragma once

#include <string>
#include <vector>

namespace runhaven {

// The mark runhaven leaves in a spool folder it made: a short text saying so, and one line
// "made=PATH" per folder it made for it, the spool folder first, then any parents it made.
const char kFolderMark[] = "made-by-runhaven.txt";

// Makes `folder` (and any missing parents) when it is missing and marks it as runhaven's; a
// folder that is there already is used as it is. false when it cannot be made.
bool MakeSpoolFolder(const std::string& folder);

// The folders the mark of `folder` says runhaven made (the folder itself first); empty when
// the folder has no mark. Only `folder` and folders above it are taken from the mark.
std::vector<std::string> FoldersRunhavenMade(const std::string& folder);

struct SpoolCLEANUP {
    bool exists = false;            // the folder was there
    bool madeByRunhaven = false;    // it bore runhaven's mark
    unsigned removedJobs = 0;       // jobs whose record (and data) went
    std::vector<std::string> kept;  // undelivered jobs that stay: "job-00004.prn (queued, port VOLAX4)"
    std::vector<std::string> removedFolders;  // in the order removed
    std::vector<std::string> others;  // names of files and folders that are not runhaven's (the first few)
    std::vector<std::string> failed;  // runhaven's files that could not be removed
};

// Jobs not delivered yet (queued, printing, failed, unconfirmed) as the records of `folder` say.
unsigned UndeliveredJobs(const std::string& folder, std::vector<std::string>* names);

// Removes runhaven's own files from `folder`: the record and data of every finished job
// (delivered, cancelled) and, with `all`, of every job. When no job is left, also its logs,
// its state files and its mark, and then the folders it made, each only when empty.
SpoolCLEANUP CleanSpoolFolder(const std::string& folder, bool all);

}  // namespace runhaven
