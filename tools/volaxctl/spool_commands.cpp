// spool show and spool clean: the job manager's spool folder as runhaven.exe uses it, for an
// uninstall that must know what waits there and remove only what runhaven made.
#include "commands.h"
#include "manager_commands.h"
#include "report.h"
#include "text_ids.h"
#include "texts.h"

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
    // A path given on the command line goes before the monitor's setting, so the command also
    // works when the registry no longer leads to the job manager.
    if (args.Has("--job-manager")) {
        std::string exe = args.Value("--job-manager");
        // The settings are loaded by folder, so the program's name is cut off:
        // C:\Haven\runhaven.exe gives C:\Haven, and a bare runhaven.exe gives ".", the current
        // folder.
        size_t slash = exe.find_last_of("\\/");
        *folder = runhaven::LoadSettingsFor(false, slash == std::string::npos ? std::string(".") : exe.substr(0, slash))
                      .spoolFolder;
        return true;
    }
    if (SpoolFolder(args.root, folder, &why)) return true;
    ReportError(Say(IDS_CTL_GIVE_JOB_MANAGER, {args.command, why}));
    return false;
}

bool IsFolder(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    // The failure value has all its bits set and would pass the directory test, so it is ruled out
    // first.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Shows at most `most` names and adds the full count if some were left out: with 10 names and a
// limit of 8, the text has the first 8 and the number 10.
std::string Joined(const std::vector<std::string>& names, size_t most) {
    std::string text;
    for (size_t i = 0; i < names.size() && i < most; ++i) text += (i ? ", " : "") + names[i];
    if (names.size() > most) text = Say(IDS_CTL_IN_ALL, {text, std::to_string(names.size())});
    return text;
}

}  // namespace

int SpoolShowCommand(const CommandARGS& args) {
    std::string folder;
    if (!FolderOf(args, &folder)) return kExitFailed;
    bool exists = IsFolder(folder);
    std::vector<std::string> waiting;
    // A missing folder is not searched; it counts as 0 undelivered jobs and is still a successful
    // answer.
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
    // A running job manager may be using the folder, so nothing is removed while its window
    // exists.
    if (FindWindowA(MANAGER_WINDOW_CLASS, NULL)) {
        ReportError(Say(IDS_CTL_SPOOL_MANAGER_RUNS, {args.command, folder}));
        return kExitFailed;
    }
    runhaven::SpoolCLEANUP c = runhaven::CleanSpoolFolder(folder, args.Has("--all"));
    // Nothing to clean is a success, so the command can be repeated without failing.
    if (!c.exists) {
        SayLine(IDS_CTL_SPOOL_NOTHING, {folder});
        return kExitDone;
    }
    SayLine(IDS_CTL_SPOOL_FOLDER, {folder});
    SayLine(args.Has("--all") ? IDS_CTL_SPOOL_REMOVED_ALL : IDS_CTL_SPOOL_REMOVED_JOBS, {std::to_string(c.removedJobs)});
    for (const std::string& job : c.kept) SayLine(IDS_CTL_SPOOL_KEPT_JOB, {job});
    if (c.kept.empty() && c.failed.empty()) SayLine(IDS_CTL_SPOOL_REMOVED_LOGS);
    for (const std::string& removed : c.removedFolders) SayLine(IDS_CTL_SPOOL_REMOVED_FOLDER, {removed});
    // When no folder was removed, at most one reason is given, the first that applies: jobs that
    // were kept, then a folder runhaven did not make, then files of others in it.
    if (c.removedFolders.empty()) {
        if (!c.kept.empty()) SayLine(IDS_CTL_SPOOL_STAYS_JOBS);
        else if (!c.madeByRunhaven) SayLine(IDS_CTL_SPOOL_STAYS_NOT_MADE);
        else if (!c.others.empty()) SayLine(IDS_CTL_SPOOL_STAYS_OTHERS);
    }
    if (!c.others.empty()) SayLine(IDS_CTL_SPOOL_OTHERS, {Joined(c.others, 8)});
    // What was removed has been reported by now; anything left in failed still makes the whole
    // command fail.
    if (!c.failed.empty()) {
        ReportError(Say(IDS_CTL_SPOOL_NOT_REMOVED, {args.command, Joined(c.failed, 8), folder}));
        return kExitFailed;
    }
    return kExitDone;
}
