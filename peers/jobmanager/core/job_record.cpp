/*
 * Turns job records and channel faults into text: a block of key=value lines for a record, and a
 * single line each for the job log and for a fault. Names and messages go through EscapeText
 * first, so a line break inside a document name cannot start a new line in the output.
 */
#include "peers/jobmanager/core/job_record.h"

#include <stdio.h>

namespace jobmanager {

// The backslash is escaped as well, so an escape can't be confused with literal text: a tab
// becomes \x09 and a backslash \x5C. The loop variable is unsigned so that bytes from 0x80 up
// don't compare as negative and get escaped; they pass unchanged.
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
    // The line is left out when there is no fault, so its presence alone marks a faulty job.
    if (!record.fault.empty()) out += "fault=" + EscapeText(record.fault) + "\r\n";
    return out;
}

std::string FormatLogLine(const JobRecord& record) {
    return EscapeText(record.file) + " " + EscapeText(record.names.port) + " -> " +
           (record.destination.empty() ? std::string("(no destination)") : EscapeText(record.destination)) + " " +
           std::to_string(record.size) + " bytes \"" + EscapeText(record.names.document) + "\"\r\n";
}

std::string FormatFaultLine(const FaultEvent& event, const std::string& file) {
    char numbers[96];
    snprintf(numbers, sizeof numbers, " channel=%u received=%lu answer=0x%08lX", (unsigned)event.channel,
             (unsigned long)event.received, (unsigned long)event.answer);
    std::string out = std::string("fault=") + FaultName(event.fault) + " message=" + EscapeText(event.message) + numbers;
    // The abrupt flag is reported for restarts only; other faults get no exit field.
    if (event.fault == Fault::kRestart) out += event.abrupt ? " exit=abrupt" : " exit=clean";
    out += " job=" + (file.empty() ? std::string("-") : EscapeText(file));
    // The names are used only once the event is marked started; before that the field is written
    // as an empty pair of quotes.
    out += " document=\"" + (event.started ? EscapeText(event.names.document) : std::string()) + "\"\r\n";
    return out;
}

}  // namespace jobmanager
