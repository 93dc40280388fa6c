#include "jobmanager/delivery/ipp_client.h"

#include "jobmanager/core/http_message.h"
#include "jobmanager/delivery/net_stream.h"

#include <set>

namespace runhaven {

namespace {

using namespace jobmanager;

// How long a document's sender waits for "100 Continue" before it sends the document anyway
// (a server that does not know Expect never answers it).
const DWORD kContinueWait = 1000;

// Whether each server (by URI) answers Expect: 100-continue, as its first document showed: one
// that does not is sent its later documents without it, so as not to wait each time.
class ContinueMemory {
public:
    ContinueMemory() { InitializeCriticalSection(&lock_); }
    ~ContinueMemory() { DeleteCriticalSection(&lock_); }
    bool Ignored(const std::string& uri) {
        EnterCriticalSection(&lock_);
        bool ignored = ignored_.count(uri) != 0;
        LeaveCriticalSection(&lock_);
        return ignored;
    }
    void Note(const std::string& uri, bool answered) {
        EnterCriticalSection(&lock_);
        if (answered) ignored_.erase(uri);
        else ignored_.insert(uri);
        LeaveCriticalSection(&lock_);
    }

private:
    CRITICAL_SECTION lock_;
    std::set<std::string> ignored_;
};
ContinueMemory continueMemory;

void HttpFailure(const http::ResponseReader& answer, const DestinationDATA& d, std::string* error,
                 jobmanager::FailureREASON* failure) {
    std::string where = d.address + ":" + std::to_string(d.port);
    std::string status = "HTTP " + std::to_string(answer.Status()) + (answer.Reason().empty() ? "" : " " + answer.Reason());
    switch (answer.Status()) {
    case 404: jobmanager::SetFailure(error, failure, "http-no-printer", {where, d.path, status}); break;
    case 401:
    case 403: jobmanager::SetFailure(error, failure, "http-password", {where, d.path, status}); break;
    case 426: jobmanager::SetFailure(error, failure, "http-tls", {where, status}); break;
    default: jobmanager::SetFailure(error, failure, "http-status", {where, status}); break;
    }
}

DWORD AnswerDeadline(DWORD ioTimeout) { return ioTimeout < 0x7FFFFFFFUL ? 2 * ioTimeout : 0xFFFFFFFEUL; }

// Reads until the answer is whole, the server closes, or a read fails or times out.
bool ReadAnswer(NetStream& stream, http::ResponseReader* answer, std::string* error, jobmanager::FailureREASON* failure) {
    char buffer[4096];
    while (!answer->Done() && !answer->Failed()) {
        int n = stream.Receive(buffer, sizeof buffer, error);
        if (n < 0) return false;
        if (n == 0) answer->Closed();
        else answer->Feed(buffer, (size_t)n);
    }
    if (answer->Failed()) {
        jobmanager::SetFailure(error, failure, "http-unreadable", {stream.Peer(), answer->Error()});
        return false;
    }
    return true;
}

}  // namespace

std::string LocalUserName() {
    char name[257] = "";
    DWORD size = sizeof name;
    return GetUserNameA(name, &size) ? name : "";
}

ipp::Message IppClient::Request(uint16_t operation, const std::string& user) {
    ipp::Message m;
    m.major = 1;  // IPP/1.1: what every printer and print server takes
    m.minor = 1;
    m.code = operation;
    m.requestId = nextId_++;
    m.Add(ipp::kOperationGroup, ipp::kCharset, "attributes-charset", "utf-8");
    m.Add(ipp::kOperationGroup, ipp::kNaturalLanguage, "attributes-natural-language", "en");
    m.Add(ipp::kOperationGroup, ipp::kUri, "printer-uri", destination_.uri);
    m.Add(ipp::kOperationGroup, ipp::kName, "requesting-user-name", user);
    return m;
}

bool IppClient::Call(const ipp::Message& request, ipp::Message* response, std::string* error,
                     const DocumentSender* document, unsigned long long documentSize) {
    NetStream stream(options_.socketSlot, options_.failure);
    if (!stream.Connect(destination_.address, destination_.port, options_.connectTimeout, options_.ioTimeout, error))
        return false;
    // A connect may take its whole time-out: a stop or cancel asked for meanwhile is seen here,
    // before a request goes out.
    if (options_.cancel && *options_.cancel) {
        jobmanager::SetFailure(error, options_.failure,
                               *options_.cancel == kCancelledByUser ? "job-cancelled" : "manager-ending", {});
        return false;
    }
    std::string attributes = ipp::Encode(request);
    unsigned long long length = attributes.size() + (document ? documentSize : 0);
    bool expect = document != NULL && !continueMemory.Ignored(destination_.uri);
    std::string head = http::PostHead(destination_.address, destination_.port, destination_.path, length, expect);
    http::ResponseReader answer;
    continueSeen_ = false;
    bool sent = stream.SendAll(head.data(), head.size(), error);
    if (sent && expect) {
        // The server may refuse the request on its head alone (an unknown path, a password):
        // then the document is not sent at all. The wait is kContinueWait in all, however the
        // server trickles its bytes.
        DWORD wait = stream.IoTimeout() < kContinueWait ? stream.IoTimeout() : kContinueWait, begun = GetTickCount();
        while (!answer.HaveHead() && !answer.Failed() && !answer.Continued()) {
            DWORD passed = GetTickCount() - begun;
            if (passed >= wait || !stream.WaitReadable(wait - passed)) break;
            char buffer[1024];
            int n = stream.Receive(buffer, sizeof buffer, error);
            if (n <= 0) {
                if (n == 0) answer.Closed();
                break;
            }
            answer.Feed(buffer, (size_t)n);
        }
        continueSeen_ = answer.Continued();
        if (answer.HaveHead() || answer.Failed()) sent = false;
        else continueMemory.Note(destination_.uri, continueSeen_);
    }
    if (sent) sent = stream.SendAll(attributes.data(), attributes.size(), error);
    if (sent && document) sent = (*document)(stream, error);
    // The answer, also when a send failed: a server that refuses a job may answer and close
    // before it has read it all, and its answer says more than the broken send.
    std::string sendError = *error;
    jobmanager::FailureREASON sendFailure = options_.failure ? *options_.failure : jobmanager::FailureREASON();
    auto sendFailed = [&]() {
        *error = sendError;
        if (options_.failure) *options_.failure = sendFailure;
    };
    // The whole answer within two IoTimeouts: one for the server to answer, one for its bytes.
    // A server that repeats "100 Continue", sends trailers without end or a byte just within
    // each IoTimeout holds the delivery no longer.
    stream.SetDeadline(AnswerDeadline(stream.IoTimeout()), "late-answer");
    if (!ReadAnswer(stream, &answer, error, options_.failure)) {
        if (!sent && !sendError.empty()) sendFailed();
        return false;
    }
    if (answer.Status() != 200) {
        HttpFailure(answer, destination_, error, options_.failure);
        return false;
    }
    if (!sent) {
        // Answered with success before it had the whole document: no use of it.
        if (sendError.empty()) jobmanager::SetFailure(error, options_.failure, "ipp-early-answer", {});
        else sendFailed();
        return false;
    }
    const std::string& body = answer.Body();
    size_t used = 0;
    std::string why;
    ipp::DecodeResult r = ipp::Decode((const uint8_t*)body.data(), body.size(), response, &used, &why);
    if (r != ipp::DecodeResult::kOk) {
        if (r == ipp::DecodeResult::kTruncated) jobmanager::SetFailure(error, options_.failure, "ipp-truncated", {stream.Peer()});
        else jobmanager::SetFailure(error, options_.failure, "ipp-undecodable", {stream.Peer(), why});
        return false;
    }
    if (response->requestId != request.requestId) {
        jobmanager::SetFailure(error, options_.failure, "ipp-wrong-request",
                               {stream.Peer(), std::to_string(response->requestId), std::to_string(request.requestId)});
        return false;
    }
    return true;
}

bool IppClient::PrinterState(const std::string& user, IppPrinterSTATE* out, std::string* error) {
    ipp::Message request = Request(ipp::kGetPrinterAttributes, user);
    request.Add(ipp::kOperationGroup, ipp::kKeyword, "requested-attributes", "printer-state");
    request.AddValue(ipp::kKeyword, "printer-state-reasons");
    request.AddValue(ipp::kKeyword, "printer-state-message");
    request.AddValue(ipp::kKeyword, "printer-is-accepting-jobs");
    ipp::Message answer;
    if (!Call(request, &answer, error)) return false;
    if (answer.code >= 0x0100) {
        jobmanager::SetFailure(error, options_.failure, "ipp-state-unreadable", {destination_.uri, IppStatusText(answer)});
        return false;
    }
    IppPrinterSTATE s;
    const ipp::Attribute* a = answer.Find("printer-state");
    if (a) a->Integer(&s.state);
    if ((a = answer.Find("printer-state-reasons")) != NULL) s.reasons = a->Texts();
    if (s.reasons == "none") s.reasons.clear();
    if ((a = answer.Find("printer-state-message")) != NULL) s.message = a->Text();
    a = answer.Find("printer-is-accepting-jobs");
    if (a && !a->values.empty() && a->values[0].tag == ipp::kBoolean && a->values[0].bytes == std::string(1, '\0'))
        s.accepting = false;
    *out = s;
    return true;
}

std::string IppStatusText(const ipp::Message& response) {
    std::string name = ipp::StatusName(response.code);
    const ipp::Attribute* message = response.Find("status-message", ipp::kOperationGroup);
    if (message && !message->Text().empty()) return name + ": " + message->Text();
    return name;
}

}  // namespace runhaven
