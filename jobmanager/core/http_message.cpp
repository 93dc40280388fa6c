/*
 * Writes the head of an HTTP POST and reads an answer piece by piece, in whatever portions the
 * connection delivers. Feed runs a state machine: status line, headers, then a body whose framing
 * StartBody picks from the headers and FeedBody follows. An unfinished line waits in line_ between
 * calls, so a portion may be cut anywhere. Feed returns the number of bytes it used and stops at
 * the end of the answer or at the first failure. The end of the connection must be reported
 * through Closed, since some bodies end in no other way.
 */
#include "jobmanager/core/http_message.h"

#include "jobmanager/core/names.h"

#include <ctype.h>
#include <stdio.h>

namespace jobmanager {
namespace http {

namespace {

std::string Trim(const std::string& text) {
    size_t a = 0, b = text.size();
    while (a < b && (text[a] == ' ' || text[a] == '\t')) ++a;
    while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t')) --b;
    return text.substr(a, b - a);
}

// Whether the comma-separated list `value` holds `token` (without case).
bool ListHas(const std::string& value, const char* token) {
    std::string v = Lower(value);
    size_t start = 0;
    while (start <= v.size()) {
        size_t comma = v.find(',', start);
        if (comma == std::string::npos) comma = v.size();
        if (Trim(v.substr(start, comma - start)) == token) return true;
        start = comma + 1;
    }
    return false;
}

}  // namespace

std::string PostHead(const std::string& host, unsigned port, const std::string& path, unsigned long long length,
                     bool expectContinue) {
    std::string head = "POST " + path + " HTTP/1.1\r\n";
    head += "Host: " + host + ":" + std::to_string(port) + "\r\n";
    head += "Content-Type: application/ipp\r\n";
    // A length not known beforehand is given as kChunked; the body must then be sent in chunks,
    // each begun with ChunkStart.
    if (length == kChunked) head += "Transfer-Encoding: chunked\r\n";
    else head += "Content-Length: " + std::to_string(length) + "\r\n";
    if (expectContinue) head += "Expect: 100-continue\r\n";
    head += "\r\n";
    return head;
}

std::string ChunkStart(size_t size) {
    char line[32];
    // The size is written in hexadecimal: 4096 gives "1000" and CRLF. The CRLF that HTTP wants
    // after the chunk's data is left to the caller.
    snprintf(line, sizeof line, "%lx\r\n", (unsigned long)size);
    return line;
}

bool ResponseReader::Fail(const std::string& why) {
    // The first failure's text is kept when another follows. The false returned lets callers fail
    // and return in one statement.
    if (state_ != kFailed) error_ = why;
    state_ = kFailed;
    return false;
}

// Collects one CRLF- (or LF-) ended line in line_, across calls; `complete` once it ended.
bool ResponseReader::TakeLine(const char* data, size_t size, size_t* at, std::string* line, bool* complete) {
    *complete = false;
    while (*at < size) {
        char c = data[(*at)++];
        if (c == '\n') {
            // The CR may have come with an earlier call, so it is looked for in line_ and not in
            // `data`.
            if (!line_.empty() && line_.back() == '\r') line_.pop_back();
            *line = line_;
            line_.clear();
            *complete = true;
            return true;
        }
        // Without a limit, a server that never ends its line would make line_ grow without end. A
        // CR before the LF counts towards it.
        if (line_.size() >= kMaxLine) return Fail("the server sent a line longer than " + std::to_string(kMaxLine) + " bytes");
        line_ += c;
    }
    return true;
}

bool ResponseReader::StatusLine(const std::string& line) {
    // "HTTP/1.x NNN reason"
    if (line.size() < 12 || line.compare(0, 7, "HTTP/1.") != 0 || !isdigit((unsigned char)line[7]) || line[8] != ' ' ||
        !isdigit((unsigned char)line[9]) || !isdigit((unsigned char)line[10]) || !isdigit((unsigned char)line[11]) ||
        (line.size() > 12 && line[12] != ' '))
        return Fail("the server's answer is not HTTP: \"" + line.substr(0, 80) + "\"");
    minor_ = line[7] - '0';
    status_ = (line[9] - '0') * 100 + (line[10] - '0') * 10 + (line[11] - '0');
    reason_ = line.size() > 13 ? line.substr(13) : std::string();
    // The headers of an interim answer must not mix with those of the final answer that follows
    // it.
    headers_.clear();
    state_ = kHeaders;
    return true;
}

bool ResponseReader::HeaderLine(const std::string& line) {
    size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0) return Fail("the server sent a header without a name: \"" + line.substr(0, 80) + "\"");
    if (headers_.size() >= kMaxHeaders) return Fail("the server sent more than " + std::to_string(kMaxHeaders) + " headers");
    headers_.push_back(std::make_pair(Lower(Trim(line.substr(0, colon))), Trim(line.substr(colon + 1))));
    return true;
}

std::string ResponseReader::Header(const std::string& name) const {
    std::string key = Lower(name), out;
    // Repeated headers are joined in the order they came, so two Content-Length lines of 12 give
    // "12, 12", which StartBody refuses as no number.
    for (const auto& h : headers_)
        if (h.first == key) out += (out.empty() ? "" : ", ") + h.second;
    return out;
}

bool ResponseReader::KeepAlive() const {
    std::string connection = Header("Connection");
    if (ListHas(connection, "close")) return false;
    // A body that ends with the connection leaves none to use again. Otherwise HTTP/1.1 keeps it
    // open by default, and HTTP/1.0 only when the server says so.
    if (framing_ == kUntilClose) return false;
    return minor_ >= 1 || ListHas(connection, "keep-alive");
}

bool ResponseReader::StartBody() {
    if (status_ >= 100 && status_ < 200) {
        // An interim answer (100 Continue): the final one follows. A server does not send
        // more than a few; one that sends them without end is not answering.
        if (++interims_ > kMaxHeaders) return Fail("the server sent more than " + std::to_string(kMaxHeaders) + " interim answers");
        continued_ = true;
        state_ = kStatusLine;
        return true;
    }
    // Transfer-Encoding is looked at first below, so it wins over a Content-Length sent with it,
    // as HTTP/1.1 demands.
    std::string coding = Header("Transfer-Encoding"), length = Header("Content-Length");
    state_ = kBody;
    if (status_ == 204 || status_ == 304) {
        framing_ = kNone;
    } else if (!coding.empty()) {
        // chunked must be the last coding; any other coding leaves the body to the close.
        std::string last = Lower(Trim(coding.substr(coding.rfind(',') == std::string::npos ? 0 : coding.rfind(',') + 1)));
        if (last == "chunked") {
            framing_ = kChunks;
            chunk_ = kSizeLine;
        } else {
            framing_ = kUntilClose;
        }
    } else if (!length.empty()) {
        unsigned long long n = 0;
        for (char c : length) {
            // The size is tested before the multiplication, so `n` stays near ten times
            // 1000000000000 at most and cannot overflow 64 bits.
            if (c < '0' || c > '9' || n > 1000000000000ULL) return Fail("the server sent a Content-Length that is no number: \"" + length + "\"");
            n = n * 10 + (unsigned)(c - '0');
        }
        if (n > maxBody_) return Fail("the server's answer is longer (" + length + " bytes) than the " + std::to_string(maxBody_) + " taken");
        framing_ = kLength;
        remaining_ = n;
    } else {
        framing_ = kUntilClose;
    }
    // An empty body is finished now; staying in kBody would take one more byte to notice it, which
    // may never come.
    if (framing_ == kNone || (framing_ == kLength && remaining_ == 0)) state_ = kDone;
    return true;
}

bool ResponseReader::AddBody(const char* data, size_t n) {
    if (body_.size() + n > maxBody_) return Fail("the server's answer is longer than the " + std::to_string(maxBody_) + " bytes taken");
    body_.append(data, n);
    return true;
}

size_t ResponseReader::FeedBody(const char* data, size_t size) {
    size_t at = 0;
    while (at < size && state_ == kBody) {
        if (framing_ == kUntilClose) {
            if (!AddBody(data + at, size - at)) return at;
            return size;
        }
        if (framing_ == kLength || (framing_ == kChunks && chunk_ == kData)) {
            size_t n = size - at;
            // Bytes past the end of this body or chunk are not touched. With 10 remaining and 25
            // at hand, 10 are taken and 15 stay for the next chunk step or, after the body's end,
            // for the caller.
            if ((unsigned long long)n > remaining_) n = (size_t)remaining_;
            if (!AddBody(data + at, n)) return at;
            at += n;
            remaining_ -= n;
            if (remaining_ == 0) {
                if (framing_ == kLength) state_ = kDone;
                else chunk_ = kDataEnd;
            }
            continue;
        }
        std::string line;
        bool complete = false;
        if (!TakeLine(data, size, &at, &line, &complete)) return at;
        if (!complete) return at;
        if (chunk_ == kDataEnd) {
            if (!line.empty()) {
                Fail("the server's chunk did not end where its size said");
                return at;
            }
            chunk_ = kSizeLine;
        } else if (chunk_ == kSizeLine) {
            std::string digits = Trim(line.substr(0, line.find(';')));
            unsigned long long n = 0;
            // Fifteen hex digits are at most 60 bits, so `n` cannot overflow. An extension after a
            // semicolon is cut off: "1f;x" gives 1 * 16 + 15 = 31.
            bool ok = !digits.empty() && digits.size() <= 15;
            for (char c : digits) {
                if (!isxdigit((unsigned char)c)) ok = false;
                else n = n * 16 + (unsigned)(isdigit((unsigned char)c) ? c - '0' : tolower((unsigned char)c) - 'a' + 10);
            }
            if (!ok) {
                Fail("the server sent a chunk size that is no number: \"" + line.substr(0, 40) + "\"");
                return at;
            }
            // AddBody never lets body_ grow past maxBody_, so the subtraction cannot wrap.
            if (n > maxBody_ - body_.size()) {
                Fail("the server's answer is longer than the " + std::to_string(maxBody_) + " bytes taken");
                return at;
            }
            remaining_ = n;
            // Size 0 marks the last chunk, after which come trailer lines, whose contents are
            // dropped, and an empty line.
            chunk_ = n == 0 ? kTrailers : kData;
        } else if (line.empty()) {  // kTrailers: an empty line ends them and the body
            state_ = kDone;
        } else if (++trailers_ > kMaxHeaders) {
            Fail("the server sent more than " + std::to_string(kMaxHeaders) + " trailer lines");
            return at;
        }
    }
    return at;
}

size_t ResponseReader::Feed(const char* data, size_t size) {
    size_t at = 0;
    while (at < size && state_ != kDone && state_ != kFailed) {
        if (state_ == kBody) {
            at += FeedBody(data + at, size - at);
            continue;
        }
        std::string line;
        bool complete = false;
        // Either the line failed or the portion ran out in its middle; in that case TakeLine has
        // kept the beginning for the next call.
        if (!TakeLine(data, size, &at, &line, &complete) || !complete) break;
        if (state_ == kStatusLine) {
            if (line.empty()) continue;  // a stray CRLF between answers
            StatusLine(line);
        } else if (line.empty()) {
            StartBody();
        } else {
            HeaderLine(line);
        }
    }
    return at;
}

void ResponseReader::Closed() {
    // For a body without a stated length the close is its regular end, so this is the one case in
    // which closing completes an answer.
    if (state_ == kBody && framing_ == kUntilClose) {
        state_ = kDone;
        return;
    }
    if (state_ == kDone || state_ == kFailed) return;
    if (state_ == kBody) Fail("the server closed the connection in the middle of its answer");
    else Fail(status_ == 0 && line_.empty() ? "the server closed the connection without an answer"
                                            : "the server closed the connection in the middle of its answer's head");
}

}  // namespace http
}  // namespace jobmanager
