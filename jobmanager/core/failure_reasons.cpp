/*
 * Turns failure codes and their details into text and into record lines, driven by the kReasons
 * table. SetFailure makes a reason, WrapFailure puts an outer one around it, and Unwrapped
 * flattens the nesting into a chain. FailureText fills that chain from the innermost reason
 * outwards, in English or with formats that FailureFormats has read. FormatReason and ParseReason
 * carry a single link to a line and back. A code missing from the table is shown by its first
 * detail, but refused when parsed unless it is empty.
 */
#include "jobmanager/core/failure_reasons.h"

#include "jobmanager/core/job_record.h"
#include "resources/resource_ids.h"

namespace jobmanager {

namespace {

// Each English format is the text the logs have always held for that failure: records, logs
// and the tools that read them stay as they were.
const std::vector<ReasonTEXT> kReasons = {
    {"on-member", IDS_RH_REASON_ON_MEMBER, "%1: %2"},
    {"refused-by", IDS_RH_REASON_REFUSED_BY, "%1 refused the job: %2"},
    {"busy-minutes", IDS_RH_REASON_BUSY_MINUTES, "%1: busy with other jobs for more than %2 minutes (BusyLimit): %3"},
    {"busy-seconds", IDS_RH_REASON_BUSY_SECONDS, "%1: busy with other jobs for more than %2 s (BusyLimit): %3"},
    {"copy-refused", IDS_RH_REASON_COPY_REFUSED, "%1 refused its copy; the others took theirs"},
    {"no-destinations", IDS_RH_REASON_NO_DESTINATIONS, "the port %1 has no destinations"},
    {"host-unknown", IDS_RH_REASON_HOST_UNKNOWN, "cannot find the host %1 (%2)"},
    {"cannot-connect", IDS_RH_REASON_CANNOT_CONNECT, "cannot connect to %1 port %2: %3"},
    {"connect-timeout", IDS_RH_REASON_CONNECT_TIMEOUT, "no answer from %1 port %2 within %3 ms"},
    {"send-failed", IDS_RH_REASON_SEND_FAILED, "sending to %1 port %2 failed: %3"},
    {"no-answer", IDS_RH_REASON_NO_ANSWER, "no answer from %1 port %2: %3"},
    {"peer-closed", IDS_RH_REASON_PEER_CLOSED, "%1 port %2 closed the connection"},
    {"end-failed", IDS_RH_REASON_END_FAILED, "ending the stream to %1 port %2 failed: %3"},
    {"spooler-no-list", IDS_RH_REASON_SPOOLER_NO_LIST, "the spooler cannot list its printers (error %1)"},
    {"no-printer-on-port", IDS_RH_REASON_NO_PRINTER_ON_PORT, "no printer uses the port %1"},
    {"printer-cannot-open", IDS_RH_REASON_PRINTER_CANNOT_OPEN, "the spooler cannot open the printer \"%1\" (error %2)"},
    {"printer-no-raw", IDS_RH_REASON_PRINTER_NO_RAW, "the printer \"%1\" takes no RAW document (error %2)"},
    {"printer-write", IDS_RH_REASON_PRINTER_WRITE, "writing to the printer \"%1\" failed (error %2)"},
    {"printer-no-end", IDS_RH_REASON_PRINTER_NO_END, "the printer \"%1\" did not take the end of the document (error %2)"},
    {"device-cannot-open", IDS_RH_REASON_DEVICE_CANNOT_OPEN, "cannot open the device %1 (error %2)"},
    {"device-no-end", IDS_RH_REASON_DEVICE_NO_END, "the device %1 did not take the end of the job (error %2)"},
    {"data-unreadable", IDS_RH_REASON_DATA_UNREADABLE, "the job's data file %1 cannot be read (error %2)"},
    {"data-read-failed", IDS_RH_REASON_DATA_READ_FAILED, "reading the job's data file failed (error %1)"},
    {"data-size", IDS_RH_REASON_DATA_SIZE, "the job's data file holds %1 bytes, its record says %2"},
    {"file-port", IDS_RH_REASON_FILE_PORT,
     "a printer on FILE: asks for a file name for every job; use a device destination to print to a file"},
    {"own-port", IDS_RH_REASON_OWN_PORT, "%1 is a port of this monitor; a job sent there would come back"},
    {"lpr-refused-data", IDS_RH_REASON_LPR_REFUSED_DATA, "the LPR server refused the data file's contents (answer %1)"},
    {"ipp-stopped", IDS_RH_REASON_IPP_STOPPED, "%1: the printer is stopped%2"},
    {"ipp-not-accepting", IDS_RH_REASON_IPP_NOT_ACCEPTING, "%1: the printer is not accepting jobs%2"},
    {"ipp-busy", IDS_RH_REASON_IPP_BUSY, "%1: the printer is busy with another job (%2)"},
    {"member-busy", IDS_RH_REASON_MEMBER_BUSY, "busy: %1"},
    {"wait-sent-nothing", IDS_RH_REASON_WAIT_SENT_NOTHING, "%1 port %2 took nothing for %3 ms"},
    {"late-answer", IDS_RH_REASON_LATE_ANSWER, "%1 port %2 did not finish its answer within %3 ms"},
    {"late-close", IDS_RH_REASON_LATE_CLOSE, "%1 port %2 did not finish its close within %3 ms"},
    {"delivery-stopped", IDS_RH_REASON_DELIVERY_STOPPED, "the delivery to %1 port %2 was stopped"},
    {"lpr-queue-unanswered", IDS_RH_REASON_LPR_QUEUE_UNANSWERED, "LPR job for its queue: %1"},
    {"lpr-control-unanswered", IDS_RH_REASON_LPR_CONTROL_UNANSWERED, "LPR control file: %1"},
    {"lpr-control-data-unanswered", IDS_RH_REASON_LPR_CONTROL_DATA_UNANSWERED, "LPR control file's contents: %1"},
    {"lpr-data-unanswered", IDS_RH_REASON_LPR_DATA_UNANSWERED, "LPR data file: %1"},
    {"lpr-refused-queue", IDS_RH_REASON_LPR_REFUSED_QUEUE, "the LPR server refused the job for its queue (answer %1)"},
    {"lpr-refused-control", IDS_RH_REASON_LPR_REFUSED_CONTROL, "the LPR server refused the control file (answer %1)"},
    {"lpr-refused-control-data", IDS_RH_REASON_LPR_REFUSED_CONTROL_DATA, "the LPR server refused the control file's contents (answer %1)"},
    {"lpr-refused-data-file", IDS_RH_REASON_LPR_REFUSED_DATA_FILE, "the LPR server refused the data file (answer %1)"},
    {"lpr-bad-queue", IDS_RH_REASON_LPR_BAD_QUEUE, "%1: the queue name \"%2\" is not one LPR can send (printable characters, no spaces)"},
    {"http-no-printer", IDS_RH_REASON_HTTP_NO_PRINTER, "the server at %1 has no printer at %2 (%3)"},
    {"http-password", IDS_RH_REASON_HTTP_PASSWORD, "the server at %1 asks for a password for %2, which runhaven cannot give (%3)"},
    {"http-tls", IDS_RH_REASON_HTTP_TLS, "the server at %1 wants TLS (ipps://), which runhaven has not (%2)"},
    {"http-status", IDS_RH_REASON_HTTP_STATUS, "the server at %1 answered %2"},
    {"http-unreadable", IDS_RH_REASON_HTTP_UNREADABLE, "%1: %2"},
    {"ipp-early-answer", IDS_RH_REASON_IPP_EARLY_ANSWER, "the server answered before it had the whole job"},
    {"ipp-truncated", IDS_RH_REASON_IPP_TRUNCATED, "%1 sent no IPP answer: it ends before its end-of-attributes tag"},
    {"ipp-undecodable", IDS_RH_REASON_IPP_UNDECODABLE, "%1 sent no IPP answer: %2"},
    {"ipp-wrong-request", IDS_RH_REASON_IPP_WRONG_REQUEST, "%1 answered request %2 to request %3"},
    {"ipp-state-unreadable", IDS_RH_REASON_IPP_STATE_UNREADABLE, "%1: the printer's state cannot be read: %2"},
    {"ipp-no-job-id", IDS_RH_REASON_IPP_NO_JOB_ID, "%1 took the job but gave it no job-id"},
    {"ipp-job-forgotten", IDS_RH_REASON_IPP_JOB_FORGOTTEN, "%1 no longer knows job %2 (%3)"},
    {"ipp-job-aborted", IDS_RH_REASON_IPP_JOB_ABORTED, "%1: the printer aborted job %2%3"},
    {"ipp-job-canceled", IDS_RH_REASON_IPP_JOB_CANCELED, "%1: the printer canceled job %2%3"},
    {"winsock-start", IDS_RH_REASON_WINSOCK_START, "Winsock cannot start: %1"},
    {"no-socket", IDS_RH_REASON_NO_SOCKET, "no socket: %1"},
    {"no-timed-socket", IDS_RH_REASON_NO_TIMED_SOCKET, "no socket that waits with a time-out: %1"},
    {"manager-ending", IDS_RH_REASON_MANAGER_ENDING, "runhaven.exe is ending"},
    {"job-cancelled", IDS_RH_REASON_JOB_CANCELLED, "the job was cancelled"},
    {"destination-unusable", IDS_RH_REASON_DESTINATION_UNUSABLE, "%1 (%2) cannot be used: %3"},
    {"no-delivery-kind", IDS_RH_REASON_NO_DELIVERY_KIND, "%1: no delivery for this kind of port (%2)"},
};

// The result also serves as the index into the lists that FailureFormats makes, which is why both
// keep the table's order. The empty code matches no row, so a plain text gives -1.
long IndexOf(const std::string& code) {
    for (size_t i = 0; i < kReasons.size(); ++i)
        if (code == kReasons[i].code) return (long)i;
    return -1;
}

// `format` with %1 ... %9 replaced by `values`; a placeholder without a value stays.
std::string Fill(const std::string& format, const std::vector<std::string>& values) {
    std::string text;
    for (size_t i = 0; i < format.size(); ++i) {
        char next = i + 1 < format.size() ? format[i + 1] : 0;
        // One digit is read, and the inserted value is not scanned again, so a detail holding "%1"
        // comes out unchanged. With two values, "%3" fails the size test (2 < 2) and stays in the
        // text.
        if (format[i] == '%' && next >= '1' && next <= '9' && (size_t)(next - '1') < values.size()) {
            text += values[next - '1'];
            ++i;
        } else {
            text += format[i];
        }
    }
    return text;
}

}  // namespace

const std::vector<ReasonTEXT>& ReasonTexts() { return kReasons; }

// With an empty code the text goes into the first detail, where FailureText finds it and takes it
// without any placeholder handling.
FailureREASON PlainReason(const std::string& text) {
    FailureREASON r;
    r.details.push_back(text);
    return r;
}

void SetFailure(std::string* error, FailureREASON* reason, const char* code, std::initializer_list<std::string> details) {
    FailureREASON r;
    r.code = code;
    r.details = details;
    *error = FailureText(r);
    // The reason is replaced whole, so an `inner` left from an earlier failure goes too.
    if (reason) *reason = r;
}

std::string FailureText(const FailureCHAIN& chain, const std::vector<std::string>& formats) {
    std::string text;
    // Goes from the innermost reason to the outermost, so that `text` already holds the finished
    // wording of the following link when a link needs it.
    for (size_t k = chain.size(); k-- > 0;) {
        const FailureREASON& r = chain[k];
        long index = IndexOf(r.code);
        // A plain text or an unknown code is said by its first detail; whatever the links inside
        // it produced is dropped.
        if (index < 0) {
            text = r.details.empty() ? std::string() : r.details[0];
            continue;
        }
        std::vector<std::string> values = r.details;
        // The inner text becomes the value after the link's own details. "lpr-control-unanswered"
        // has none here, so around "peer-closed" with prn1 and 515 its %1 gives "LPR control file:
        // prn1 port 515 closed the connection".
        if (k + 1 < chain.size()) values.push_back(text);
        // `formats` may be shorter than the table or hold empty strings. Both lead to the English
        // format for that link alone, so one text can mix languages.
        const std::string& own = (size_t)index < formats.size() ? formats[index] : std::string();
        text = Fill(own.empty() ? kReasons[index].english : own, values);
    }
    return text;
}

std::string FailureText(const FailureREASON& reason) { return FailureText(Unwrapped(reason)); }

FailureCHAIN Unwrapped(const FailureREASON& reason) {
    FailureCHAIN chain;
    // Follows the first element of `inner` and ignores others; WrapFailure stores just one. The
    // copies leave `inner` out, so the chain holds each reason once.
    for (const FailureREASON* r = &reason; r; r = r->inner.empty() ? nullptr : &r->inner[0]) {
        FailureREASON flat;
        flat.code = r->code;
        flat.details = r->details;
        chain.push_back(flat);
    }
    return chain;
}

void WrapFailure(std::string* error, FailureREASON* reason, const char* code, std::initializer_list<std::string> details) {
    FailureREASON outer;
    outer.code = code;
    outer.details = details;
    // The reason is kept only while its English text still equals `*error`. If the text was
    // changed since, or the reason never filled, the text is wrapped as a plain reason, so that
    // codes and wording cannot disagree. This must run before `*error` is overwritten.
    outer.inner.push_back(reason && FailureText(*reason) == *error ? *reason : PlainReason(*error));
    *error = FailureText(outer);
    if (reason) *reason = outer;
}

std::vector<std::string> FailureFormats(const std::function<std::string(unsigned)>& text) {
    std::vector<std::string> formats;
    // A missing string must be stored as an empty one and not skipped: FailureText finds a format
    // by its table index, and a gap would shift the later ones.
    for (const ReasonTEXT& r : kReasons) formats.push_back(text(r.id));
    return formats;
}

std::string FormatReason(const FailureREASON& reason) {
    std::string line = reason.code;
    // `inner` is not written, so a wrapped reason needs one line for each link that Unwrapped
    // gives. Escaping keeps a tab inside a detail from being read as a separator. A plain text
    // gives a line that starts with a tab.
    for (const std::string& d : reason.details) line += "\t" + EscapeText(d);
    return line;
}

// Parses into a local first, so `*reason` keeps its old value when the line is refused.
bool ParseReason(const std::string& line, FailureREASON* reason) {
    size_t tab = line.find('\t');
    FailureREASON r;
    // Without a tab, `tab` is npos and the whole line is the code, as for "manager-ending", which
    // has no details.
    r.code = line.substr(0, tab);
    if (!r.code.empty() && IndexOf(r.code) < 0) return false;
    // Two tabs in a row give an empty detail, and a tab at the end gives a last empty one, so the
    // later details keep their positions.
    while (tab != std::string::npos) {
        size_t next = line.find('\t', tab + 1);
        r.details.push_back(UnescapeText(line.substr(tab + 1, next == std::string::npos ? std::string::npos : next - tab - 1)));
        tab = next;
    }
    *reason = r;
    return true;
}

}  // namespace jobmanager
