#include "destination_checks.h"

#include "report.h"

#include "jobmanager/delivery/net_stream.h"

#include <stdio.h>

namespace {

// A RAW or LPR printer answers a connection within this time, or is taken to be away.
const DWORD kAnswerTimeout = 2000;

const char kAddedAnyway[] = "it is added all the same; check the address, and that the printer is on";

bool IsIpv4Literal(const std::string& host) { return inet_addr(host.c_str()) != INADDR_NONE; }

}  // namespace

void CheckNetworkPrinter(const std::string& host, unsigned port, FindingsDATA* findings) {
    std::string error;
    if (!runhaven::StartWinsock(&error)) {
        findings->warnings.push_back("the printer was not asked: " + error);
        return;
    }
    std::string where = host + " port " + std::to_string(port);
    if (!IsIpv4Literal(host)) {
        hostent* found = gethostbyname(host.c_str());
        if (!found || found->h_addrtype != AF_INET || !found->h_addr_list[0]) {
            findings->warnings.push_back("the host name " + host + " does not resolve (" +
                                         runhaven::SocketError(WSAGetLastError()) + "); " + kAddedAnyway);
            return;
        }
        in_addr address;
        memcpy(&address, found->h_addr_list[0], sizeof address);
        findings->found.push_back(host + " resolves to " + inet_ntoa(address));
    }
    runhaven::NetStream stream;
    if (!stream.Connect(host, port, kAnswerTimeout, kAnswerTimeout, &error)) {
        findings->warnings.push_back("no printer answers at " + where + " (" + error + "); " + kAddedAnyway);
        return;
    }
    stream.Close();
    findings->found.push_back("a printer answers at " + where);
}

bool CheckDevice(const std::string& device, FindingsDATA* findings) {
    HANDLE probe = CreateFileA(device.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, NULL);
    if (probe != INVALID_HANDLE_VALUE) {
        DWORD type = GetFileType(probe);
        CloseHandle(probe);
        if (type == FILE_TYPE_DISK) findings->found.push_back("the file " + device + " exists; each job replaces it");
        else if (device.compare(0, 2, "\\\\") == 0) findings->found.push_back("the printer share " + device + " opens");
        else findings->found.push_back("the device " + device + " opens");
        return true;
    }
    DWORD code = GetLastError();
    std::string why = "error " + ErrorCode(code) + ": " + ErrorText(code);
    if (code == ERROR_FILE_NOT_FOUND && device.find('\\') != std::string::npos && device.compare(0, 2, "\\\\") != 0) {
        findings->found.push_back("the file " + device + " does not exist yet; the first job makes it");
        return true;
    }
    findings->warnings.push_back(device + " cannot be opened now (" + why + "); it is added all the same");
    return code != ERROR_FILE_NOT_FOUND || device.find('\\') != std::string::npos;
}

void ReportFindings(const FindingsDATA& findings) {
    for (const std::string& line : findings.found) printf("  %s\n", line.c_str());
    fflush(stdout);
    for (const std::string& line : findings.warnings) ReportError("warning: " + line);
}
