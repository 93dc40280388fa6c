/*
 * Builds the byte strings that carry one LPR job, filtering the names of the job on the way, so
 * that the commands and the control file agree for the same LprJobDATA.
 */
#include "jobmanager/core/lpr_job.h"

#include <stdio.h>

namespace jobmanager {

std::string LprSafeText(const std::string& text, size_t limit) {
    std::string out;
    for (unsigned char c : text) {
        if (out.size() >= limit) break;
        if (c < 0x20 || c == 0x7F) continue;
        out += c >= 0x80 ? '?' : (char)c;
    }
    return out;
}

std::string LprSafeHost(const std::string& host) {
    std::string out;
    for (unsigned char c : host) {
        if (out.size() >= 31) break;
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (keep) out += (char)c;
    }
    return out.empty() ? "localhost" : out;
}

bool LprQueueValid(const std::string& queue) {
    if (queue.empty() || queue.size() > 255) return false;
    for (unsigned char c : queue)
        if (c <= 0x20 || c >= 0x7F) return false;
    return true;
}

static std::string FileName(const char* prefix, const LprJobDATA& job) {
    char number[8];
    // Modulo 1000 keeps the field at three digits: 7 gives "007", 1234 gives "234".
    snprintf(number, sizeof number, "%03u", job.number % 1000);
    return std::string(prefix) + number + LprSafeHost(job.host);
}

std::string LprControlFileName(const LprJobDATA& job) { return FileName("cfA", job); }
std::string LprDataFileName(const LprJobDATA& job) { return FileName("dfA", job); }

std::string LprControlFile(const LprJobDATA& job) {
    // The l and U lines must name the file exactly as the LprReceiveDataFile command does, so both
    // take it from LprDataFileName.
    std::string data = LprDataFileName(job);
    std::string user = LprSafeText(job.user, 31);
    std::string out;
    out += "H" + LprSafeHost(job.host) + "\n";
    out += "P" + (user.empty() ? std::string("nobody") : user) + "\n";
    out += "J" + LprSafeText(job.jobName, 99) + "\n";
    out += "N" + LprSafeText(job.fileName, 131) + "\n";
    out += "l" + data + "\n";
    out += "U" + data + "\n";
    return out;
}

// The queue goes in unfiltered, so check it with LprQueueValid first: a line end inside it would
// end the command early.
std::string LprReceiveJob(const std::string& queue) { return "\x02" + queue + "\n"; }

std::string LprReceiveControlFile(unsigned long long size, const LprJobDATA& job) {
    return "\x02" + std::to_string(size) + " " + LprControlFileName(job) + "\n";
}

std::string LprReceiveDataFile(unsigned long long size, const LprJobDATA& job) {
    return "\x03" + std::to_string(size) + " " + LprDataFileName(job) + "\n";
}

}  // namespace jobmanager
