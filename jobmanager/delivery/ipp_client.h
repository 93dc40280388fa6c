// One IPP request and its answer over HTTP/1.1: a connection of its own for each request (a
// print server may close an idle one at any moment), the request's attributes and, for
// Print-Job, the job's data file after them; the answer read in whatever framing the server
// chose, and decoded.
#pragma once

#include "jobmanager/core/ipp_message.h"
#include "jobmanager/delivery/senders.h"

#include <string>

namespace runhaven {

class IppClient {
public:
    IppClient(const jobmanager::DestinationDATA& destination, const DeliveryOPTIONS& options)
        : destination_(destination), options_(options) {}

    // A request with the attributes every operation starts with (charset, language, the
    // printer's URI, the requesting user) and the next request id.
    jobmanager::ipp::Message Request(uint16_t operation, const std::string& user);

    // Sends `request` (and the job's data after it when `document` is set) and reads the
    // answer into `response`. false, with the reason, when no IPP answer came: the connection
    // failed, the server answered with an HTTP error (an unknown path says so), or the answer
    // is no IPP message. The answer's IPP status is the caller's to check.
    bool Call(const jobmanager::ipp::Message& request, const DeliveryJOB* document,
              jobmanager::ipp::Message* response, std::string* error);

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
