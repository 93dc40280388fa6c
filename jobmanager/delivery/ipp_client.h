// One IPP request and its answer over HTTP/1.1: a connection of its own for each request (a
// print server may close an idle one at any moment), the request's attributes and, for
// Print-Job, the job's data file after them; the answer read in whatever framing the server
// chose, and decoded.
#pragma once

#include "jobmanager/core/ipp_message.h"
#include "jobmanager/delivery/senders.h"

#include <functional>
#include <string>

namespace runhaven {

class NetStream;

// What Get-Printer-Attributes says of a printer.
struct IppPrinterSTATE {
    int32_t state = 0;        // printer-state: idle 3, processing 4, stopped 5; 0 when not said
    std::string reasons;      // printer-state-reasons, "" for none
    std::string message;      // printer-state-message
    bool accepting = true;    // printer-is-accepting-jobs
};

class IppClient {
public:
    IppClient(const jobmanager::DestinationDATA& destination, const DeliveryOPTIONS& options)
        : destination_(destination), options_(options) {}

    // A request with the attributes every operation starts with (charset, language, the
    // printer's URI, the requesting user) and the next request id.
    jobmanager::ipp::Message Request(uint16_t operation, const std::string& user);

    // Sends `request` and reads the answer into `response`. With `sendDocument`, a document
    // of `documentSize` bytes follows the request's attributes, sent by that function after
    // the server's "100 Continue" (or a second's wait for it; a server that did not answer it
    // once is not asked again while runhaven runs). false, with the reason, when no
    // IPP answer came: the connection failed, the server answered with an HTTP error (an
    // unknown path says so), or the answer is no IPP message. The answer's IPP status is the
    // caller's to check.
    typedef std::function<bool(NetStream& stream, std::string* error)> DocumentSender;
    bool Call(const jobmanager::ipp::Message& request, jobmanager::ipp::Message* response, std::string* error,
              const DocumentSender* sendDocument = NULL, unsigned long long documentSize = 0);

    // Get-Printer-Attributes: the printer's state. false, with the reason, when it cannot be
    // read (no answer, an HTTP error, or an IPP error status).
    bool PrinterState(const std::string& user, IppPrinterSTATE* state, std::string* error);

    // Whether the server answered the last document's Expect: 100-continue.
    bool ContinueSeen() const { return continueSeen_; }

private:
    jobmanager::DestinationDATA destination_;
    DeliveryOPTIONS options_;
    uint32_t nextId_ = 1;
    bool continueSeen_ = false;
};

// The printer's status message of an answer ("status-message", else the status's name).
std::string IppStatusText(const jobmanager::ipp::Message& response);

}  // namespace runhaven
