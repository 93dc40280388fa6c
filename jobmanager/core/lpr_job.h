// The LPR protocol's side of a job (RFC 1179): the commands that send a job to a queue, its
// control file, and the names in them made safe: a control file is lines of text, so no name
// taken from a job may carry a line end or any other control character into it.
#pragma once

#include <string>

namespace jobmanager {

struct LprJobDATA {
    std::string host;      // this machine's name
    std::string user;      // who printed
    std::string jobName;   // the document
    std::string fileName;  // the source file name shown by the queue
    unsigned number = 0;   // job number, 0 to 999
};

// Text for one control file line: control characters dropped, characters beyond ASCII
// replaced by '?', cut to `limit` characters (the RFC's field lengths).
std::string LprSafeText(const std::string& text, size_t limit);
// A host name for the control file and the file names: letters, digits, '-' and '.', at most
// 31 characters; "localhost" when nothing is left.
std::string LprSafeHost(const std::string& host);
// true when a queue name can be sent: 1 to 255 printable ASCII characters, no space.
bool LprQueueValid(const std::string& queue);

// "cfA" or "dfA", the job number in three digits, and the safe host name.
std::string LprControlFileName(const LprJobDATA& job);
std::string LprDataFileName(const LprJobDATA& job);
// The control file: H host, P user, J job name, N file name, l (print the data file as it is,
// control characters included) and U (remove it afterwards).
std::string LprControlFile(const LprJobDATA& job);

// The commands: "\2queue\n" (receive a job), "\2count cfA...\n" (receive its control file) and
// "\3count dfA...\n" (receive its data file).
std::string LprReceiveJob(const std::string& queue);
std::string LprReceiveControlFile(unsigned long long size, const LprJobDATA& job);
std::string LprReceiveDataFile(unsigned long long size, const LprJobDATA& job);

}  // namespace jobmanager
