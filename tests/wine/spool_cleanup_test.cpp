// What an uninstall may take from a spool folder: runhaven marks a folder it makes (and the
// parents it made for it); CleanSpoolFolder removes only runhaven's files, by job number, keeps
// undelivered jobs unless told, and removes a folder only when runhaven made it and it is empty.
#include "spool_folder.h"
#include "wine_check.h"

#include "jobmanager/win32/spool_cleanup.h"
#include "jobmanager/win32/spool_files.h"

#include <string>
#include <vector>

static void Put(const std::string& path, const std::string& text) { runhaven::WriteTextFile(path, text, false); }
static bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

static std::string Record(const char* file, const char* state) {
    return std::string("file=") + file + "\r\nport=VOLAX1\r\nstate=" + state + "\r\n";
}

// A folder of the user's with files of its own beside runhaven's.
static void FillUsersFolder(const std::string& f) {
    Put(f + "\\notes.log", "mine\r\n");
    Put(f + "\\job-ideas.docx", "mine\r\n");
    Put(f + "\\job-5.txt", Record("job-00005.prn", "delivered"));  // not a name runhaven gives
    Put(f + "\\job-00001.txt", Record("job-00001.prn", "delivered"));
    Put(f + "\\job-00001.prn", "data");
    Put(f + "\\job-00002.txt", Record("..\\beside.txt", "delivered"));  // names a file outside: no job's, left alone
    Put(f + "\\job-00003.txt", Record("job-00003.prn", "queued"));
    Put(f + "\\job-00003.prn", "data");
    Put(f + "\\job-00004.txt", Record("job-00004.prn", "failed"));
    Put(f + "\\job-00004.prn", "data");
    Put(f + "\\job-00006.prn", "cut off");  // a job runhaven was killed in, never recorded
    Put(f + "\\job-00009.prn", "a number runhaven never gave");
    Put(f + "\\next-job.txt", "8\r\n");
    Put(f + "\\jobs.log", "log\r\n");
    Put(f + "\\delivery.log", "log\r\n");
    Put(f + "\\destinations.txt", "name=RAW1\r\n");
}

int main() {
    std::string base = spool::PrivateFolder("volax-cleanup-");
    CreateDirectoryA(base.c_str(), NULL);
    Put(base + "\\beside.txt", "beside\r\n");

    // A folder of the user's: runhaven's finished jobs go, the waiting ones, the user's files and
    // the folder stay.
    std::string users = base + "\\users";
    CreateDirectoryA(users.c_str(), NULL);
    CHECK(runhaven::MakeSpoolFolder(users));
    CHECK(!Exists(users + "\\" + runhaven::kFolderMark));  // it was there: not runhaven's
    FillUsersFolder(users);
    std::vector<std::string> waiting;
    CHECK_EQ(runhaven::UndeliveredJobs(users, &waiting), 2u);
    runhaven::SpoolCLEANUP c = runhaven::CleanSpoolFolder(users, false);
    CHECK(c.exists && !c.madeByRunhaven);
    CHECK_EQ(c.kept.size(), 2u);
    struct { const char* name; bool stays; } keep[] = {
        {"notes.log", true},       {"job-ideas.docx", true}, {"job-5.txt", true},      {"job-00001.txt", false},
        {"job-00001.prn", false},  {"job-00002.txt", true}, {"job-00003.txt", true},  {"job-00003.prn", true},
        {"job-00004.txt", true},   {"job-00004.prn", true},  {"job-00006.prn", false}, {"job-00009.prn", true},
        {"next-job.txt", true},    {"jobs.log", true},       {"delivery.log", true},
    };
    for (const auto& k : keep) {
        bool stays = Exists(users + "\\" + k.name);
        if (stays != k.stays) printf("  %s: %s\n", k.name, stays ? "stays" : "gone");
        CHECK(stays == k.stays);
    }
    CHECK(Exists(base + "\\beside.txt"));
    // --all: the waiting jobs and runhaven's logs and state go; the user's files and the folder stay.
    c = runhaven::CleanSpoolFolder(users, true);
    CHECK(c.kept.empty() && c.removedFolders.empty() && c.failed.empty());
    for (const char* gone : {"job-00003.txt", "job-00003.prn", "job-00004.prn", "next-job.txt", "jobs.log", "delivery.log",
                             "destinations.txt"})
        CHECK(!Exists(users + "\\" + gone));
    for (const char* stays : {"notes.log", "job-ideas.docx", "job-5.txt", "job-00009.prn"}) CHECK(Exists(users + "\\" + stays));
    CHECK(Exists(users) && Exists(base + "\\beside.txt"));

    // A folder runhaven made, with two parents it made for it: all three go once empty, the
    // folder above them (there before) stays.
    std::string top = base + "\\made", spoolDir = top + "\\a\\spool";
    CHECK(runhaven::MakeSpoolFolder(spoolDir));
    std::vector<std::string> made = runhaven::FoldersRunhavenMade(spoolDir);
    CHECK_EQ(made.size(), 3u);
    Put(spoolDir + "\\job-00001.txt", Record("job-00001.prn", "delivered"));
    Put(spoolDir + "\\jobs.log", "log\r\n");
    c = runhaven::CleanSpoolFolder(spoolDir, false);
    CHECK(c.madeByRunhaven);
    CHECK_EQ(c.removedFolders.size(), 3u);
    CHECK(!Exists(top) && Exists(base));

    // Made by runhaven, but holding a file of someone else's: the file and the folder stay.
    CHECK(runhaven::MakeSpoolFolder(spoolDir));
    Put(spoolDir + "\\report.pdf", "theirs");
    c = runhaven::CleanSpoolFolder(spoolDir, true);
    CHECK(c.removedFolders.empty() && Exists(spoolDir + "\\report.pdf"));
    CHECK(c.others.size() == 1 && c.others[0] == "report.pdf");

    // A mark that names folders the spool folder does not lie in is no mark of this folder's.
    std::string other = base + "\\other";
    CreateDirectoryA(other.c_str(), NULL);
    Put(other + "\\" + runhaven::kFolderMark, "made=" + base + "\\elsewhere\r\n");
    CHECK(runhaven::FoldersRunhavenMade(other).empty());
    Put(other + "\\" + runhaven::kFolderMark, "made=" + other + "\r\nmade=" + base + "\\elsewhere\r\n");
    CHECK_EQ(runhaven::FoldersRunhavenMade(other).size(), 1u);

    spool::DeleteFolder(spoolDir);
    RemoveDirectoryA((top + "\\a").c_str());
    RemoveDirectoryA(top.c_str());
    spool::DeleteFolder(users);
    spool::DeleteFolder(other);
    spool::DeleteFolder(base);
    return winecheck::Finish("spool_cleanup_test");
}
