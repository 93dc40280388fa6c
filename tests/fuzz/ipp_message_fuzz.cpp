// An IPP answer and its HTTP framing as any server might send them: the first byte splits the
// rest into an HTTP stream fed in pieces of its choosing and an IPP message decoded on its own.
//
// What must hold whatever the bytes:
// - the HTTP reader takes no more bytes than it was given, keeps its body within the bound it
//   was made with, and ends either done or failed once the peer closes;
// - the IPP decoder reads only the bytes given (AddressSanitizer sees each input in a buffer of
//   exactly its size), reports a length within them, and a message it read encodes to bytes
//   that decode to the same attributes.
#include "fuzz_support.h"

#include "jobmanager/core/http_message.h"
#include "jobmanager/core/ipp_message.h"

namespace {

void CheckHttp(const std::vector<unsigned char>& wire, unsigned piece) {
    const size_t bound = 4096;
    jobmanager::http::ResponseReader reader(bound);
    size_t at = 0;
    while (at < wire.size() && !reader.Done() && !reader.Failed()) {
        size_t n = wire.size() - at < piece ? wire.size() - at : piece;
        std::vector<char> part(wire.begin() + at, wire.begin() + at + n);
        size_t used = reader.Feed(part.data(), part.size());
        FUZZ_CHECK(used <= n);
        FUZZ_CHECK(reader.Body().size() <= bound);
        at += n;
        if (used < n) FUZZ_CHECK(reader.Done() || reader.Failed());
    }
    reader.Closed();
    FUZZ_CHECK(reader.Done() || reader.Failed());
    FUZZ_CHECK(reader.Failed() == !reader.Error().empty());
}

void CheckIpp(const std::vector<unsigned char>& data) {
    using namespace jobmanager::ipp;
    std::vector<uint8_t> copy(data.begin(), data.end());
    Message message;
    size_t used = 0;
    std::string error;
    DecodeResult result = Decode(copy.data(), copy.size(), &message, &used, &error);
    if (result == DecodeResult::kMalformed) FUZZ_CHECK(!error.empty());
    if (result != DecodeResult::kOk) return;
    FUZZ_CHECK(used >= 9 && used <= copy.size());
    std::string wire = Encode(message);
    std::vector<uint8_t> again(wire.begin(), wire.end());
    Message back;
    size_t usedAgain = 0;
    FUZZ_CHECK(Decode(again.data(), again.size(), &back, &usedAgain, &error) == DecodeResult::kOk);
    FUZZ_CHECK(usedAgain == again.size());
    FUZZ_CHECK(back.code == message.code && back.requestId == message.requestId);
    FUZZ_CHECK(back.attributes.size() == message.attributes.size());
    for (size_t i = 0; i < back.attributes.size(); ++i) {
        FUZZ_CHECK(back.attributes[i].name == message.attributes[i].name);
        FUZZ_CHECK(back.attributes[i].group == message.attributes[i].group);
        FUZZ_CHECK(back.attributes[i].values.size() == message.attributes[i].values.size());
        for (size_t v = 0; v < back.attributes[i].values.size(); ++v)
            FUZZ_CHECK(back.attributes[i].values[v].bytes == message.attributes[i].values[v].bytes);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    fuzz::Input in(bytes, size);
    const uint8_t choice = in.Byte();
    std::vector<unsigned char> rest = in.Rest();
    if (choice & 0x80) CheckHttp(rest, 1u + (choice & 0x3F));
    else CheckIpp(rest);
    return 0;
}
