// jobs: the job manager's queue as its spool folder records it: queued, delivered and failed
// jobs with their destination, size, attempts and last error. While the job manager's service
// runs they are asked of it over its pipe (its spool folder may be no user's to read); else read
// from the folder.
#include "commands.h"
#include "job_service.h"
#include "manager_commands.h"
#include "monitor_code.h"
#include "report.h"
#include "text_ids.h"
#include "texts.h"

#include "jobmanager/core/job_record.h"
#include "jobmanager/win32/pipe_client.h"
#include "jobmanager/win32/settings.h"
#include "jobmanager/win32/spool_files.h"

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>

#include <string>
#include <vector>
#include "core/job_pipe.h"
#include "core/registry_layout.h"

namespace {

// `most` must be at least 3, because `most - 3` is unsigned and would wrap. The dots count towards
// the limit: 20 characters with `most` 16 become the first 13 and "...", 16 in all.
std::string Shortened(const std::string& text, size_t most) {
    return text.size() <= most ? text : text.substr(0, most - 3) + "...";
}

std::string OneLine(const std::string& text) { return jobmanager::EscapeControls(text); }

}  // namespace

bool SpoolFolder(const std::string& root, std::string* folder, std::string* why) {
    std::string exe = JobManagerProgram(root);
    size_t slash = exe.find_last_of("\\/");
    runhaven::Settings settings =
        runhaven::LoadSettingsFor(false, slash == std::string::npos ? std::string(".") : exe.substr(0, slash));
    if (exe.empty() && !settings.spoolFolderSet) {
        *why = Say(IDS_CTL_NO_SPOOL_SETTING);
        return false;
    }
    *folder = settings.spoolFolder;
    return true;
}

namespace {

void PrintJobs(const std::vector<jobmanager::JobRecord>& records, const std::vector<std::string>& refused,
               const std::vector<std::string>& unreadable) {
    std::vector<std::string> h = Headings(IDS_CTL_JOBS_HEADINGS, 7);
    // The state column is as wide as the longest word it shows, in this language.
    int stateWidth = 9;
    for (const jobmanager::JobRecord& r : records)
        stateWidth = std::max(stateWidth, (int)jobmanager::JobStateName(r, ShownWords()).size());
    printf("%-14s %-*s %-10s %-16s %12s %8s  %s\n", h[0].c_str(), stateWidth, h[1].c_str(), h[2].c_str(), h[3].c_str(),
           h[4].c_str(), h[5].c_str(), h[6].c_str());
    unsigned queued = 0, printing = 0, delivered = 0, failed = 0, cancelled = 0, unconfirmed = 0;
    for (const jobmanager::JobRecord& r : records) {
        using jobmanager::JobState;
        // The state and the place as runhaven's window shows them.
        std::string destination = jobmanager::JobWhere(r);
        JobState state = jobmanager::ShownState(r);
        printf("%-14s %-*s %-10s %-16s %12llu %8u  \"%s\"%s%s\n", r.file.c_str(), stateWidth,
               jobmanager::JobStateName(r, ShownWords()).c_str(),
               OneLine(Shortened(r.names.port, 10)).c_str(),
               OneLine(Shortened(destination.empty() ? "-" : destination, 16)).c_str(), r.size, r.attempts,
               OneLine(Shortened(r.names.document, 40)).c_str(), r.error.empty() ? "" : ": ",
               OneLine(jobmanager::JobErrorName(r, ShownWords())).c_str());
        queued += state == JobState::kQueued;
        printing += state == JobState::kPrinting;
        delivered += state == JobState::kDelivered;
        failed += state == JobState::kFailed;
        cancelled += state == JobState::kCancelled;
        unconfirmed += state == JobState::kUnconfirmed;
    }
    std::string counts = Say(IDS_CTL_JOBS_COUNTS, {std::to_string(queued), std::to_string(printing), std::to_string(delivered),
                                                   std::to_string(failed), std::to_string(cancelled)});
    // Only when there are: jobs an IPP printer kept past ConfirmTimeout.
    if (unconfirmed) counts += Say(IDS_CTL_JOBS_UNCONFIRMED, {std::to_string(unconfirmed)});
    if (!unreadable.empty()) counts += Say(IDS_CTL_JOBS_UNREADABLE, {std::to_string(unreadable.size())});
    printf("%s\n", counts.c_str());
    // Records that are no job's: runhaven leaves them alone too, so they are the administrator's.
    for (const std::string& why : refused) SayLine(IDS_CTL_NOT_A_JOB, {why});
    for (const std::string& name : unreadable) SayLine(IDS_CTL_UNREADABLE_RECORD, {OneLine(name)});
}

}  // namespace

int JobsCommand(const CommandARGS& options) {
    std::string folder, why;
    if (options.operands.empty() && JobServiceState() == "running") {
        jobmanager::PoolSTATE state;
        if (runhaven::PipeQueryState(0, 0, &state, &why)) {
            std::vector<jobmanager::JobRecord> records;
            for (const jobmanager::StateRECORD& r : state.records) records.push_back(r.record);
            SayLine(IDS_CTL_JOBS_OF_SERVICE, {JOB_SERVICE_NAME});
            PrintJobs(records, {}, {});
            return kExitDone;
        }
        ReportError(Say(IDS_CTL_SERVICE_TOLD_NO_JOBS, {why}));
        why.clear();
    }
    if (!options.operands.empty()) folder = options.operands[0];
    else if (!SpoolFolder(options.root, &folder, &why)) {
        ReportError("jobs: " + why);
        return kExitFailed;
    }
    while (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    DWORD attributes = GetFileAttributesA(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ReportError(Say(IDS_CTL_JOBS_NO_FOLDER, {folder}));
        return kExitFailed;
    }

    std::vector<std::string> refused, unreadable;
    std::vector<jobmanager::JobRecord> records = runhaven::LoadAllRecords(folder, &refused, &unreadable);

    SayLine(IDS_CTL_SPOOL_FOLDER, {folder});
    PrintJobs(records, refused, unreadable);
    return kExitDone;
}
