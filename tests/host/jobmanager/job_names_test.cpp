// The names of a job's files come from its number alone: a record whose "file=" line names a
// path, another job's file or a look-alike is not that job's record.
#include <gtest/gtest.h>

#include "jobmanager/core/job_names.h"

namespace {

using namespace jobmanager;

TEST(JobNamesTest, NamesAreMadeFromTheNumber) {
    EXPECT_EQ(JobDataName(7), "job-00007.prn");
    EXPECT_EQ(JobRecordName(7), "job-00007.txt");
    EXPECT_EQ(JobName(123456), "job-123456");
    EXPECT_EQ(JobName(4294967295u), "job-4294967295");
}

TEST(JobNamesTest, OnlyTheExactNameOfANumberHasOne) {
    struct Case {
        const char* name;
        unsigned number;
    } cases[] = {
        {"job-00007.prn", 7},
        {"job-123456.prn", 123456},
        {"job-4294967295.prn", 4294967295u},
        {"job-4294967296.prn", 0},  // past 32 bits: would wrap to another job's number
        {"job-00000.prn", 0},
        {"job-7.prn", 0},           // the same number, spelt otherwise
        {"job-000007.prn", 0},
        {"job-+0007.prn", 0},
        {"job- 0007.prn", 0},
        {"job-00007.txt", 0},       // the other extension
        {"job-00007.prn.txt", 0},
        {"job-00007.PRN", 0},
        {"JOB-00007.prn", 0},
        {"job-00007", 0},
        {"", 0},
        {"..\\victim1.doc", 0},
        {"..\\job-00007.prn", 0},
        {"C:\\job-00007.prn", 0},
        {"job-00007.prn\\..\\..\\victim.txt", 0},
        {"sub\\job-00007.prn", 0},
        {"job-0000a.prn", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(JobNumberOf(c.name, ".prn"), c.number) << c.name;
    EXPECT_EQ(JobNumberOf("job-00007.txt", ".txt"), 7u);
}

TEST(JobNamesTest, ARecordNamingAnythingButItsOwnDataFileIsRefused) {
    struct Case {
        const char* file;
        unsigned number;
        bool own;
    } cases[] = {
        {"job-00012.prn", 12, true},
        {"job-00013.prn", 12, false},  // another job's data
        {"..\\victim1.doc", 12, false},
        {"..\\..\\victim2.txt", 12, false},
        {"C:\\Windows\\win.ini", 12, false},
        {"\\\\server\\share\\x.prn", 12, false},
        {"job-00012.prn", 0, false},
        {"", 12, false},
    };
    for (const Case& c : cases) {
        JobRecord r;
        r.file = c.file;
        std::string why;
        EXPECT_EQ(RecordNamesOwnData(r, c.number, &why), c.own) << c.file;
        if (!c.own) {
            EXPECT_NE(why.find(JobRecordName(c.number)), std::string::npos) << why;
            EXPECT_NE(why.find("left alone"), std::string::npos) << why;
        }
    }
    // A control character in the name is shown escaped, so the log line stays one line.
    JobRecord r;
    r.file = "x\r\ny";
    std::string why;
    EXPECT_FALSE(RecordNamesOwnData(r, 3, &why));
    EXPECT_EQ(why.find('\n'), std::string::npos);
}

}  // namespace
