// The digest in hex, apart from the computation, which the NT face (linked without a C++
// runtime) shares.
#include "jobmanager/core/sha256.h"

namespace jobmanager {

std::string Sha256::HexDigest() {
    uint8_t digest[32];
    Finish(digest);
    return Sha256Hex(digest);
}

std::string Sha256Hex(const uint8_t digest[32]) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < 32; ++i) {
        out += digits[digest[i] >> 4];
        out += digits[digest[i] & 0xF];
    }
    return out;
}

}  // namespace jobmanager
