#include "destination_checks.h"
#include "text_ids.h"
#include "texts.h"

#include "report.h"

#include "jobmanager/delivery/net_stream.h"

#include <stdio.h>

namespace {

// A RAW or LPR printer answers a connection within this time, or is taken to be away.
const DWORD kAnswerTimeout = 2000;

bool IsIpv4Literal(const std::string& host) { return inet_addr(host.c_str()) != INADDR_NONE; }

}  // namespace

void CheckNetworkPrinter(const std::string& host, unsigned port, FindingsDATA* findings) {
    std::string error;
    if (!runhaven::StartWinsock(&error)) {
        findings->warnings.push_back(Say(IDS_CTL_NOT_ASKED, {error}));
        return;
    }
    if (!IsIpv4Literal(host)) {
        hostent* found = gethostbyname(host.c_str());
        if (!found || found->h_addrtype != AF_INET || !found->h_addr_list[0]) {
            findings->warnings.push_back(Say(IDS_CTL_NO_RESOLVE, {host, runhaven::SocketError(WSAGetLastError())}));
            return;
        }
        in_addr address;
        memcpy(&address, found->h_addr_list[0], sizeof address);
        findings->found.push_back(Say(IDS_CTL_RESOLVES, {host, inet_ntoa(address)}));
    }
    runhaven::NetStream stream;
    if (!stream.Connect(host, port, kAnswerTimeout, kAnswerTimeout, &error)) {
        findings->warnings.push_back(Say(IDS_CTL_NO_ANSWER, {host, std::to_string(port), error}));
        return;
    }
    stream.Close();
    findings->found.push_back(Say(IDS_CTL_ANSWERS, {host, std::to_string(port)}));
}

bool CheckDevice(const std::string& device, FindingsDATA* findings) {
    HANDLE probe = CreateFileA(device.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, NULL);
    if (probe != INVALID_HANDLE_VALUE) {
        DWORD type = GetFileType(probe);
        CloseHandle(probe);
        if (type == FILE_TYPE_DISK) findings->found.push_back(Say(IDS_CTL_FILE_EXISTS, {device}));
        else if (device.compare(0, 2, "\\\\") == 0) findings->found.push_back(Say(IDS_CTL_SHARE_OPENS, {device}));
        else findings->found.push_back(Say(IDS_CTL_DEVICE_OPENS, {device}));
        return true;
    }
    DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND && device.find('\\') != std::string::npos && device.compare(0, 2, "\\\\") != 0) {
        findings->found.push_back(Say(IDS_CTL_FILE_NEW, {device}));
        return true;
    }
    findings->warnings.push_back(Say(IDS_CTL_DEVICE_CLOSED, {device, ErrorCode(code), ErrorText(code)}));
    return code != ERROR_FILE_NOT_FOUND || device.find('\\') != std::string::npos;
}

void ReportFindings(const FindingsDATA& findings) {
    for (const std::string& line : findings.found) printf("  %s\n", line.c_str());
    fflush(stdout);
    for (const std::string& line : findings.warnings) ReportError(Say(IDS_CTL_WARNING, {line}));
}
