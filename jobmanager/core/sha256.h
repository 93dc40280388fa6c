// SHA-256 (FIPS 180-4), for the digests the job manager records of each job's data.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

namespace jobmanager {

class Sha256 {
public:
    Sha256();
    void Update(const void* data, size_t size);
    // The digest in lower-case hex. Ends the computation: call Update no more afterwards.
    std::string HexDigest();

private:
    void Block(const uint8_t* block);
    uint32_t state_[8];
    uint8_t buffer_[64];
    size_t buffered_ = 0;
    uint64_t length_ = 0;  // in bytes
};

}  // namespace jobmanager
