// SHA-256 (FIPS 180-4), for the digests the job manager records of each job's data.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

namespace jobmanager {

// The 64 round constants.
extern const uint32_t kSha256Round[64];

// The compression of `count` 64-byte blocks into `state`: in portable code, and with the
// processor's SHA instructions. The second does nothing and returns false where the processor
// lacks them or the system does not keep their registers; Sha256 takes it wherever it can.
void Sha256PortableBlocks(uint32_t state[8], const uint8_t* blocks, size_t count);
bool Sha256InstructionBlocks(uint32_t state[8], const uint8_t* blocks, size_t count);

class Sha256 {
public:
    Sha256();
    void Update(const void* data, size_t size);
    // The digest in lower-case hex. Ends the computation: call Update no more afterwards.
    std::string HexDigest();
    // The digest's 32 bytes, first byte first. Ends the computation, as HexDigest does.
    void Finish(uint8_t digest[32]);

private:
    void Blocks(const uint8_t* blocks, size_t count);
    uint32_t state_[8];
    uint8_t buffer_[64];
    size_t buffered_ = 0;
    uint64_t length_ = 0;  // in bytes
};

// 32 digest bytes in lower-case hex.
std::string Sha256Hex(const uint8_t digest[32]);

}  // namespace jobmanager
