#include "jobmanager/win32/spool_numbers.h"

#include "jobmanager/win32/spool_records.h"
#include "jobmanager/win32/spool_text_files.h"

#include <stdlib.h>

namespace runhaven {

unsigned LoadNextJobNumber(const std::string& folder) {
    std::string text;
    if (ReadTextFile(folder + "\\next-job.txt", &text)) {
        unsigned long n = strtoul(text.c_str(), NULL, 10);
        if (n > 0) return (unsigned)n;
    }
    unsigned highest = 0;
    for (const char* extension : {".txt", ".prn"})
        for (const JobFILE& f : JobFiles(folder, extension))
            if (f.number > highest) highest = f.number;
    return highest + 1;
}

bool StoreNextJobNumber(const std::string& folder, unsigned next) {
    return WriteTextFile(folder + "\\next-job.txt", std::to_string(next) + "\r\n", false);
}

}  // namespace runhaven
