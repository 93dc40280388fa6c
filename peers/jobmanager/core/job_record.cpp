#include "peers/jobmanager/core/job_record.h"

#include <stdio.h>

namespace jobmanager {

std::string EscapeText(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F || c == '\\') {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += (char)c;
        }
    }
    return out;
}

std::string FormatJobRecord(const JobRecord& record) {
    std::string out;
    out += "file=" + EscapeText(record.file) + "\r\n";
    out += "port=" + EscapeText(record.names.port) + "\r\n";
    out += "printer=" + EscapeText(record.names.printer) + "\r\n";
    out += "document=" + EscapeText(record.names.document) + "\r\n";
    out += "size=" + std::to_string(record.size) + "\r\n";
    out += "destination=" + EscapeText(record.destination) + "\r\n";
    out += "sha256=" + record.sha256 + "\r\n";
    return out;
}

std::string FormatLogLine(const JobRecord& record) {
    return EscapeText(record.file) + " " + EscapeText(record.names.port) + " -> " +
           (record.destination.empty() ? std::string("(no destination)") : EscapeText(record.destination)) + " " +
           std::to_string(record.size) + " bytes \"" + EscapeText(record.names.document) + "\"\r\n";
}

}  // namespace jobmanager
