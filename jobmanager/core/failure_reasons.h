// Why a delivery failed, as a code with its details (host, port, the printer's own status word,
// the system's error number and message) beside the English text that the logs keep. A job's
// record holds both: runhaven's window and volaxctl show the code in their language, the logs
// and older records the English text. The peer's and the system's own words are details: they
// are shown as they came.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace jobmanager {

struct FailureREASON {
    std::string code;                  // one of the table's (failure_reasons.cpp); "" for a text of its own
    std::vector<std::string> details;  // the format's %1, %2, ...; with code "" the text itself
    // The reason its last placeholder says, when it wraps one ("LPR control file: %1" around why
    // the server's answer did not come); empty for a reason said by its details alone.
    std::vector<FailureREASON> inner;
};

// A failure as it is said: outer first, each reason's last placeholder taking the text of the
// one after it ("%1: %2" with the member's name, then why it failed there).
typedef std::vector<FailureREASON> FailureCHAIN;

// A reason that is nothing but `text`.
FailureREASON PlainReason(const std::string& text);

// `*error` becomes the English text of `code` with `details`; `*reason`, when not NULL, the code
// and the details.
void SetFailure(std::string* error, FailureREASON* reason, const char* code, std::initializer_list<std::string> details);

// `*error` becomes the English text of `code` with `details` and the former `*error` as its last
// placeholder; `*reason`, when not NULL, that code wrapping the former reason (or the former text
// as it is, when the reason no longer says it).
void WrapFailure(std::string* error, FailureREASON* reason, const char* code, std::initializer_list<std::string> details);

// A reason and the ones it wraps, outer first, each without its inner.
FailureCHAIN Unwrapped(const FailureREASON& reason);

// The chain's text with `formats` (FailureFormats), English where one is empty or missing.
std::string FailureText(const FailureCHAIN& chain, const std::vector<std::string>& formats = {});
std::string FailureText(const FailureREASON& reason);

// The formats of the table's codes in a language module, read with `text` (the string of a
// resource id, "" when the module lacks it), in the table's order.
std::vector<std::string> FailureFormats(const std::function<std::string(unsigned)>& text);

// Each code of the table with its string id and English format, for the checks of the modules.
struct ReasonTEXT {
    const char* code;
    unsigned id;
    const char* english;
};
const std::vector<ReasonTEXT>& ReasonTexts();

// A reason as one line of a record ("code<TAB>detail<TAB>..."; control characters as \xHH) and
// back; false for a line of an unknown code, which is then left out.
std::string FormatReason(const FailureREASON& reason);
bool ParseReason(const std::string& line, FailureREASON* reason);

}  // namespace jobmanager
