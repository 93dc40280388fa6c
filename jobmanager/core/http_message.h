// The HTTP/1.1 an IPP client needs: the head of a POST, the chunked framing of a body, and a
// reader of responses in any framing a server may choose (Content-Length, chunked, or ended by
// the close of the connection), fed with whatever bytes arrive. Lines, headers and bodies are
// bounded, so a server that sends without end cannot make the reader grow without end.
#pragma once

#include <stddef.h>

#include <string>
#include <vector>

namespace jobmanager {
namespace http {

const unsigned long long kChunked = ~0ULL;

// "POST path HTTP/1.1" with Host, Content-Type application/ipp, and either Content-Length
// (`length`) or Transfer-Encoding chunked (`length` == kChunked), and Expect: 100-continue
// when `expectContinue`.
std::string PostHead(const std::string& host, unsigned port, const std::string& path, unsigned long long length,
                     bool expectContinue);
// The line before a chunk of `size` bytes (size > 0), and the end of a chunked body.
std::string ChunkStart(size_t size);
const char kChunkEnd[] = "\r\n";
const char kLastChunk[] = "0\r\n\r\n";

const size_t kMaxLine = 8192;
const size_t kMaxHeaders = 100;

class ResponseReader {
public:
    explicit ResponseReader(size_t maxBody = 1 << 20) : maxBody_(maxBody) {}

    // Takes bytes as they arrive and returns how many of them belong to this response (the
    // rest, after its end, belong to the next one). Interim (1xx) responses are read and
    // passed over; Continued() says one came. More than kMaxHeaders interim responses, or
    // trailer lines, fail the response.
    size_t Feed(const char* data, size_t size);
    // The server closed the connection: ends a body that runs to the close; any other
    // response not complete by now has failed.
    void Closed();

    bool Done() const { return state_ == kDone; }
    bool Failed() const { return state_ == kFailed; }
    // True once the head of the final response has been read (status and headers known).
    bool HaveHead() const { return state_ == kBody || state_ == kDone; }
    bool Continued() const { return continued_; }
    const std::string& Error() const { return error_; }

    int Status() const { return status_; }
    const std::string& Reason() const { return reason_; }
    const std::string& Body() const { return body_; }
    // The value of header `name` (without case), "" when absent; repeated headers are joined
    // with ", ".
    std::string Header(const std::string& name) const;
    // Whether the connection may carry another request after this response.
    bool KeepAlive() const;

private:
    enum State { kStatusLine, kHeaders, kBody, kDone, kFailed };
    enum Framing { kLength, kChunks, kUntilClose, kNone };
    enum ChunkPart { kSizeLine, kData, kDataEnd, kTrailers };

    bool Fail(const std::string& why);
    bool TakeLine(const char* data, size_t size, size_t* at, std::string* line, bool* complete);
    bool StatusLine(const std::string& line);
    bool HeaderLine(const std::string& line);
    bool StartBody();
    bool AddBody(const char* data, size_t n);
    size_t FeedBody(const char* data, size_t size);

    size_t maxBody_;
    State state_ = kStatusLine;
    Framing framing_ = kNone;
    ChunkPart chunk_ = kSizeLine;
    unsigned long long remaining_ = 0;
    std::string line_;
    bool continued_ = false;
    int status_ = 0;
    int minor_ = 1;
    std::string reason_;
    std::vector<std::pair<std::string, std::string>> headers_;  // names in lower case
    size_t interims_ = 0, trailers_ = 0;  // each bounded by kMaxHeaders
    std::string body_;
    std::string error_;
};

}  // namespace http
}  // namespace jobmanager
