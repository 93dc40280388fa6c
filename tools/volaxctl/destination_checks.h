// What destination add finds of a destination before it is added: whether its host name
// resolves and its printer answers, whether its device can be opened. Every kind is checked
// alike and added all the same when the printer is away (it may be switched off); what was
// found is said, and what is wrong is a warning.
#pragma once

#include <string>
#include <vector>

struct FindingsDATA {
    std::vector<std::string> found;     // what was found, a line each
    std::vector<std::string> warnings;  // what will keep jobs from the printer, a line each
};

// A RAW or LPR printer at `host` (a host name or IPv4 address) and `port`: the name resolved,
// then one TCP connection opened and closed again, without a byte sent.
void CheckNetworkPrinter(const std::string& host, unsigned port, FindingsDATA* findings);

// What the device sender would open: a device, a printer share, an existing file, or a file it
// would make. Opened for no access, so that nothing is written or created. False when nothing
// of that name exists to be opened (and no folder holds it as a new file).
bool CheckDevice(const std::string& device, FindingsDATA* findings);

// Prints the findings: each found line on stdout, each warning as "volaxctl: warning: ..." on
// stderr, after the line that says what was added.
void ReportFindings(const FindingsDATA& findings);
