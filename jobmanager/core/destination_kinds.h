// What a destination name stands for, looked up in the job manager's own port lists below
// "Software\Velmora\Velmora Runhaven" (one subkey per port in each category); a name found in
// none of them is taken for one of the machine's printer ports (LPT1:, COM1:, other monitors'
// ports), which is reached through the spooler.
#pragma once

#include "winapi.h"

#include <string>
#include "core/registry_layout.h"

namespace jobmanager {

const char kManagerKey[] = MANAGER_KEY;

enum class DestinationKind {
    kPrinterPort,  // through the spooler, to a printer that uses the port
    kRaw,          // "TcpIp RAW Port": the bytes over one TCP connection
    kLpr,          // "LPR Port": the LPR protocol
    kIpp,          // "IPP Port": IPP over HTTP, confirmed by the printer's job state
    kDevice,       // "Device Ports": the bytes written to what CreateFileA opens
    kUser,         // "UserPorts": no delivery of its own
    kExtend,       // "Extend Ports": no delivery of its own
};

const unsigned short kDefaultRawPort = 9100;
const unsigned short kDefaultLprPort = 515;
const char kDefaultLprQueue[] = "lp";

struct DestinationDATA {
    std::string name;
    DestinationKind kind = DestinationKind::kPrinterPort;
    std::string address;  // RAW, LPR: "Tcp/Ip address", a host name or IPv4 address
    unsigned port = 0;    // RAW, LPR: "Port Number"
    std::string queue;    // LPR: "Queue"
    std::string device;   // Device Ports: "Device"; default: the name
    std::string uri;      // IPP: "URI" as written; address, port and path are taken from it
    std::string path;     // IPP: the URI's path
    std::string user;     // IPP: "User"; "" for runhaven's own user
    std::string problem;  // set when the entry cannot be used: why
};

namespace ipp {
struct Address;
}
// Parses an IPP destination's URI, and refuses what runhaven cannot reach (ipps://: no TLS).
bool IppAddressUsable(const std::string& uri, ipp::Address* address, std::string* error);

// The category key of each kind below kManagerKey ("TcpIp RAW Port", ...); "" for a printer port.
const char* CategoryName(DestinationKind kind);

// Looks `name` up in the categories, in the order the port dialog lists them (RAW, LPR, IPP,
// Device, User, Extend), and reads its values with their defaults. A RAW or LPR entry without
// an address, or with a port number outside 1 to 65535, and an IPP entry without a URI that
// runhaven can use (ipps:// needs TLS, which it lacks), are returned with `problem` set.
DestinationDATA ResolveDestination(const std::string& name);

// Whether a printer's port list, as the spooler gives it (names separated by commas, with or
// without spaces; one name on the Windows 9x family), holds `port`, in any letter case.
bool PortListHas(const char* ports, const std::string& port);

}  // namespace jobmanager
