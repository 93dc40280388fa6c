// HTTP responses as IPP servers frame them: each framing fed whole and byte by byte, interim
// answers, a response followed by the next one's bytes, and the bounds that keep a server
// from making the reader grow without end.
#include <gtest/gtest.h>

#include "jobmanager/core/http_message.h"

#include <string>

namespace {

using jobmanager::http::ResponseReader;

// Feeds `wire` in pieces of `piece` bytes (0: whole), then the close when `close`.
size_t FeedAll(ResponseReader* r, const std::string& wire, size_t piece, bool close) {
    size_t used = 0;
    // Zero becomes the whole length, or one for an empty wire, so the step is never zero. An empty
    // wire feeds nothing, and Closed alone then decides the outcome.
    if (piece == 0) piece = wire.size() ? wire.size() : 1;
    for (size_t at = 0; at < wire.size() && !r->Done() && !r->Failed(); at += piece) {
        std::string part = wire.substr(at, piece);
        size_t n = r->Feed(part.data(), part.size());
        used += n;
        // A Feed that takes less than it was given has come to the end of its response or has
        // failed; what is left over is not part of it.
        if (n < part.size()) break;
    }
    // The close comes after the bytes: it completes a body that has no length and turns a
    // half-read answer into a failure.
    if (close) r->Closed();
    return used;
}

TEST(HttpResponse, EachFramingGivesTheSameBodyWholeOrByteByByte) {
    // The length is given because the text holds zero bytes, at which a string made from the
    // pointer alone would end.
    const std::string ipp = std::string("\x02\x00\x00\x00\x00\x00\x00\x01\x03", 9);
    // HTTP/1.1 keeps the connection unless told to close, HTTP/1.0 closes unless told to keep it.
    // A body that runs until the close rules out reuse, since the close is its end. The first
    // chunked row cuts the nine bytes into four and five.
    struct Case {
        const char* what;
        std::string wire;
        bool close;
        bool keepAlive;
    } cases[] = {
        {"content-length", "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: 9\r\n\r\n" + ipp, false, true},
        {"chunked with an extension and trailer",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4;x=y\r\n" + ipp.substr(0, 4) + "\r\n5\r\n" + ipp.substr(4) +
             "\r\n0\r\nX-Trailer: 1\r\n\r\n",
         false, true},
        {"chunked in upper-case hex", "HTTP/1.1 200 OK\r\ntransfer-encoding: Chunked\r\n\r\n9\r\n" + ipp + "\r\n0\r\n\r\n", false, true},
        {"until close", "HTTP/1.0 200 OK\r\nContent-Type: application/ipp\r\n\r\n" + ipp, true, false},
        {"bare LF lines", "HTTP/1.1 200 OK\nContent-Length: 9\n\n" + ipp, false, true},
        {"connection close", "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 9\r\n\r\n" + ipp, false, false},
        {"HTTP/1.0 keep-alive", "HTTP/1.0 200 OK\r\nConnection: Keep-Alive\r\nContent-Length: 9\r\n\r\n" + ipp, false, true},
    };
    for (const Case& c : cases) {
        // Single bytes split line ends and chunk sizes between calls, and sevens cut at other
        // places, so what the reader remembers from call to call is tried as well.
        for (size_t piece : {(size_t)0, (size_t)1, (size_t)7}) {
            ResponseReader r;
            size_t used = FeedAll(&r, c.wire, piece, c.close);
            ASSERT_TRUE(r.Done()) << c.what << " piece " << piece << ": " << r.Error();
            // The trailer and the last blank line count as used too; left over, they would be
            // taken for the start of the next response.
            EXPECT_EQ(used, c.wire.size()) << c.what;
            EXPECT_EQ(r.Status(), 200) << c.what;
            EXPECT_EQ(r.Body(), ipp) << c.what << " piece " << piece;
            EXPECT_EQ(r.KeepAlive(), c.keepAlive) << c.what;
        }
    }
}

TEST(HttpResponse, StopsAtTheEndOfItsResponse) {
    std::string first = "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc";
    std::string wire = first + "HTTP/1.1 200 OK\r\n";
    ResponseReader r;
    // Of the 58 bytes 41 belong to the first response, 38 of head and 3 of body. The 17 after them
    // stay with the caller.
    EXPECT_EQ(r.Feed(wire.data(), wire.size()), first.size());
    EXPECT_TRUE(r.Done());
    EXPECT_EQ(r.Body(), "abc");
}

TEST(HttpResponse, InterimAnswersArePassedOverAndNoted) {
    std::string wire = "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
    ResponseReader r;
    ResponseReader interimOnly;
    std::string interim = "HTTP/1.1 100 Continue\r\n\r\n";
    interimOnly.Feed(interim.data(), interim.size());
    // After an interim answer alone the reader still waits for the real head. Continued is the
    // sign that a sender held back by Expect may go on.
    EXPECT_TRUE(interimOnly.Continued());
    EXPECT_FALSE(interimOnly.Done());
    EXPECT_FALSE(interimOnly.HaveHead());
    FeedAll(&r, wire, 1, false);
    ASSERT_TRUE(r.Done()) << r.Error();
    EXPECT_TRUE(r.Continued());
    EXPECT_EQ(r.Status(), 404);
    EXPECT_EQ(r.Reason(), "Not Found");
    EXPECT_EQ(r.Body(), "");
}

// A server that repeats interim answers or trailers without end makes the reader fail once
// there are more than any server sends, rather than read for ever; as many as the limit are
// still a good answer.
TEST(HttpResponse, EndlessInterimAnswersOrTrailersFail) {
    const size_t most = jobmanager::http::kMaxHeaders;
    std::string final = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
    std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n";
    std::string interims, trailers;
    // Both strings hold exactly the limit, so each failing row needs a single one more. chunked
    // stops after the size line of its last chunk to let trailers follow.
    for (size_t i = 0; i < most; ++i) interims += "HTTP/1.1 100 Continue\r\n\r\n", trailers += "X-T: 1\r\n";
    struct Case {
        std::string wire;
        bool done;
        const char* error;
    } cases[] = {
        {interims + final, true, ""},
        {interims + "HTTP/1.1 100 Continue\r\n\r\n" + final, false, "interim"},
        {chunked + trailers + "\r\n", true, ""},
        {chunked + trailers + "X-T: 1\r\n\r\n", false, "trailer"},
    };
    for (const Case& c : cases) {
        for (size_t piece : {(size_t)0, (size_t)1}) {
            ResponseReader r;
            FeedAll(&r, c.wire, piece, false);
            EXPECT_EQ(r.Done(), c.done) << c.wire.size() << " bytes, piece " << piece << ": " << r.Error();
            if (c.done) EXPECT_EQ(r.Body(), "ok");
            else EXPECT_NE(r.Error().find(c.error), std::string::npos) << r.Error();
        }
    }
}

TEST(HttpResponse, HeadersWithoutCaseAndRepeatedOnesJoined) {
    std::string wire = "HTTP/1.1 200 OK\r\nX-A: 1\r\nx-a:  2 \r\nContent-Length: 0\r\n\r\n";
    ResponseReader r;
    FeedAll(&r, wire, 0, false);
    ASSERT_TRUE(r.Done());
    // Values are joined by a comma and a space in order of arrival, with the blanks around the 2
    // taken off.
    EXPECT_EQ(r.Header("X-A"), "1, 2");
    EXPECT_EQ(r.Header("content-LENGTH"), "0");
    EXPECT_EQ(r.Header("Missing"), "");
}

TEST(HttpResponse, BrokenAnswersFailWithAReason) {
    // One byte over the limit, and its row has no line end after it, so the reader must fail while
    // the line is still open.
    std::string longLine(jobmanager::http::kMaxLine + 1, 'a');
    std::string manyHeaders = "HTTP/1.1 200 OK\r\n";
    for (size_t i = 0; i <= jobmanager::http::kMaxHeaders; ++i) manyHeaders += "X: 1\r\n";
    // The two rows above the bound fail on the announced size, with no body byte sent.
    // FFFFFFFFFFFF is 48 bits wide, so it must not be cut to a smaller number before it is
    // compared. In the row with chunk size 1 the reader takes a and finds b where the line end
    // belongs.
    struct Case {
        const char* what;
        std::string wire;
        bool close;
        const char* reason;
    } cases[] = {
        {"not HTTP", "SSH-2.0-OpenSSH\r\n", false, "not HTTP"},
        {"status of two digits", "HTTP/1.1 20 OK\r\n", false, "not HTTP"},
        {"header without a colon", "HTTP/1.1 200 OK\r\nbroken\r\n", false, "without a name"},
        {"long line", "HTTP/1.1 200 OK\r\n" + longLine, false, "longer than"},
        {"many headers", manyHeaders, false, "more than"},
        {"length no number", "HTTP/1.1 200 OK\r\nContent-Length: 1x\r\n\r\n", false, "no number"},
        {"length above the bound", "HTTP/1.1 200 OK\r\nContent-Length: 2000000\r\n\r\n", false, "longer"},
        {"chunk size no number", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false, "chunk size"},
        {"chunk size above the bound", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFFFFFFF\r\n", false, "longer"},
        {"chunk longer than its size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nab\r\n", false, "did not end"},
        {"closed before the body's end", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nab", true, "middle of its answer"},
        {"closed in a chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab", true, "middle of its answer"},
        {"closed in the head", "HTTP/1.1 200 OK\r\nContent-", true, "head"},
        {"closed at once", "", true, "without an answer"},
    };
    for (const Case& c : cases) {
        ResponseReader r;
        FeedAll(&r, c.wire, 0, c.close);
        EXPECT_TRUE(r.Failed()) << c.what;
        EXPECT_NE(r.Error().find(c.reason), std::string::npos) << c.what << ": " << r.Error();
    }
}

TEST(HttpResponse, ABodyUntilCloseIsBoundedToo) {
    // The body of 17 bytes has no length that could be refused beforehand, so the bound of 16 must
    // be checked as bytes arrive. The close that follows must not turn the failure into a finished
    // answer.
    ResponseReader r(16);
    std::string wire = "HTTP/1.0 200 OK\r\n\r\n" + std::string(17, 'x');
    FeedAll(&r, wire, 5, true);
    EXPECT_TRUE(r.Failed());
    EXPECT_NE(r.Error().find("longer"), std::string::npos) << r.Error();
}

TEST(HttpRequest, PostHeadForEachFraming) {
    using namespace jobmanager::http;
    EXPECT_EQ(PostHead("h", 631, "/ipp/print", 12, false),
              "POST /ipp/print HTTP/1.1\r\nHost: h:631\r\nContent-Type: application/ipp\r\nContent-Length: 12\r\n\r\n");
    // kChunked in place of a length selects the chunked header, and the last argument adds the
    // Expect line.
    EXPECT_EQ(PostHead("h", 8000, "/", kChunked, true),
              "POST / HTTP/1.1\r\nHost: h:8000\r\nContent-Type: application/ipp\r\nTransfer-Encoding: chunked\r\n"
              "Expect: 100-continue\r\n\r\n");
    EXPECT_EQ(ChunkStart(0x1abc), "1abc\r\n");
    // A chunked body written with these helpers reads back whole.
    std::string wire = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + ChunkStart(3) + "abc" + kChunkEnd +
                       ChunkStart(2) + "de" + kChunkEnd + kLastChunk;
    ResponseReader r;
    // No close is needed here, as kLastChunk ends the body.
    r.Feed(wire.data(), wire.size());
    ASSERT_TRUE(r.Done()) << r.Error();
    EXPECT_EQ(r.Body(), "abcde");
}

}  // namespace
