// spool show and spool clean: the job manager's spool folder as runhaven.exe uses it, for an
// uninstall that must know what waits there and remove only what runhaven made.
#include "commands.h"
#include "manager_commands.h"
#include "report.h"

#include "core/registry_layout.h"
#include "jobmanager/win32/settings.h"
#include "jobmanager/win32/spool_cleanup.h"

#include <stdio.h>

#include <string>
#include <vector>

namespace {

// The folder the job manager at --job-manager PATH uses, or the one the monitor's "ExePath"
// names; both read as runhaven.exe reads its settings.
bool FolderOf(const CommandARGS& args, std::string* folder) {
    std::string why;
    if (args.Has("--job-manager")) {
        std::string exe = args.Value("--job-manager");
        size_t slash = exe.find_last_of("\\/");
        *folder = runhaven::LoadSettingsFor(false, slash == std::string::npos ? std::string(".") : exe.substr(0, slash))
                      .spoolFolder;
        return true;
    }
    if (SpoolFolder(args.root, folder, &why)) return true;
    ReportError(args.command + ": " + why + "; give --job-manager PATH");
    return false;
}

bool IsFolder(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string Joined(const std::vector<std::string>& names, size_t most) {
    std::string text;
    for (size_t i = 0; i < names.size() && i < most; ++i) text += (i ? ", " : "") + names[i];
    if (names.size() > most) text += ", ... (" + std::to_string(names.size()) + " in all)";
    return text;
}

}  // namespace

int SpoolShowCommand(const CommandARGS& args) {
    std::string folder;
    if (!FolderOf(args, &folder)) return kExitFailed;
    bool exists = IsFolder(folder);
    std::vector<std::string> waiting;
    unsigned undelivered = exists ? runhaven::UndeliveredJobs(folder, &waiting) : 0;
    // The first lines are fixed, for scripts (the uninstaller reads them).
    printf("spool folder: %s\n", folder.c_str());
    printf("exists: %s\n", exists ? "yes" : "no");
    printf("made by runhaven: %s\n", exists && !runhaven::FoldersRunhavenMade(folder).empty() ? "yes" : "no");
    printf("undelivered jobs: %u\n", undelivered);
    for (const std::string& job : waiting) printf("  %s\n", job.c_str());
    return kExitDone;
}

int SpoolCleanCommand(const CommandARGS& args) {
    std::string folder;
    if (!FolderOf(args, &folder)) return kExitFailed;
    if (FindWindowA(MANAGER_WINDOW_CLASS, NULL)) {
        ReportError(args.command + ": the job manager is running and writes to " + folder +
                    "; end it first ('volaxctl manager stop')");
        return kExitFailed;
    }
    runhaven::SpoolCLEANUP c = runhaven::CleanSpoolFolder(folder, args.Has("--all"));
    if (!c.exists) {
        printf("spool folder: %s does not exist; nothing to remove\n", folder.c_str());
        return kExitDone;
    }
    printf("spool folder: %s\n", folder.c_str());
    printf("removed %u finished job(s)%s\n", c.removedJobs, args.Has("--all") ? " and every job not delivered" : "");
    for (const std::string& job : c.kept) printf("kept job %s, not yet delivered\n", job.c_str());
    if (c.kept.empty() && c.failed.empty()) printf("removed runhaven's logs and state files\n");
    for (const std::string& removed : c.removedFolders) printf("removed the folder %s\n", removed.c_str());
    if (c.removedFolders.empty()) {
        if (!c.kept.empty()) printf("the folder stays with the jobs it keeps\n");
        else if (!c.madeByRunhaven) printf("the folder stays: runhaven did not make it\n");
        else if (!c.others.empty()) printf("the folder stays: it holds files that are not runhaven's\n");
    }
    if (!c.others.empty()) printf("not runhaven's, left as they are: %s\n", Joined(c.others, 8).c_str());
    if (!c.failed.empty()) {
        ReportError(args.command + ": could not remove " + Joined(c.failed, 8) + " in " + folder);
        return kExitFailed;
    }
    return kExitDone;
}
