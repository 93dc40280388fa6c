// SHA-256 with the processor's SHA instructions (with SSSE3 and SSE4.1 beside them): about ten
// times the portable code's speed, which matters because the job manager digests every byte
// of every job while the monitor waits for the packet's answer. Taken only where the processor
// has the instructions and the system saves their registers at each thread switch.
#include "jobmanager/core/sha256.h"

#if defined(__i386__) || defined(__x86_64__)

#include <cpuid.h>
#include <immintrin.h>

#ifdef _WIN32
#include <windows.h>
#endif

namespace jobmanager {

namespace {

// The SSE registers survive thread switches: on the NT family where it says so (Windows 2000
// and later, through IsProcessorFeaturePresent, looked up since older systems lack it); never
// assumed on Windows 9x. Linux, where the host tests run, always saves them.
bool SystemKeepsSseRegisters() {
#ifdef _WIN32
    if (GetVersion() & 0x80000000UL) return false;
    typedef BOOL(WINAPI * FeatureFn)(DWORD);
    FeatureFn present = (FeatureFn)(void*)GetProcAddress(GetModuleHandleA("kernel32.dll"), "IsProcessorFeaturePresent");
    const DWORD kSse2Available = 10;  // PF_XMMI64_INSTRUCTIONS_AVAILABLE
    return present && present(kSse2Available);
#else
    return true;
#endif
}

bool ProcessorHasShaInstructions() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(0, &a, &b, &c, &d) || a < 7) return false;
    __get_cpuid(1, &a, &b, &c, &d);
    bool ssse3 = (c & (1u << 9)) != 0, sse41 = (c & (1u << 19)) != 0;
    __cpuid_count(7, 0, a, b, c, d);
    bool sha = (b & (1u << 29)) != 0;
    return ssse3 && sse41 && sha;
}

// 0: not yet looked at; 1: usable; 2: not usable. Threads that look at once find the same.
volatile int usable = 0;

// The stack is realigned on entry: 32-bit Windows keeps it only 4-byte aligned, and the compiler
// spills SSE registers with aligned stores.
__attribute__((target("sha,sse4.1,ssse3"), force_align_arg_pointer)) void InstructionBlocks(uint32_t state[8], const uint8_t* p, size_t count) {
    const __m128i byteOrder = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    // The state as the instructions take it: ABEF in one register, CDGH in the other.
    __m128i dcba = _mm_loadu_si128((const __m128i*)&state[0]);
    __m128i hgfe = _mm_loadu_si128((const __m128i*)&state[4]);
    __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
    __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
    __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);

    for (; count > 0; --count, p += 64) {
        const __m128i abefBefore = abef, cdghBefore = cdgh;
        __m128i w[4];  // the message schedule, four words at a time: group g in w[g % 4]
        for (int g = 0; g < 16; ++g) {
            __m128i words;
            if (g < 4) {
                words = _mm_shuffle_epi8(_mm_loadu_si128((const __m128i*)(p + 16 * g)), byteOrder);
            } else {
                __m128i t = _mm_sha256msg1_epu32(w[g % 4], w[(g + 1) % 4]);
                t = _mm_add_epi32(t, _mm_alignr_epi8(w[(g + 3) % 4], w[(g + 2) % 4], 4));
                words = _mm_sha256msg2_epu32(t, w[(g + 3) % 4]);
            }
            w[g % 4] = words;
            __m128i k = _mm_add_epi32(words, _mm_loadu_si128((const __m128i*)&kSha256Round[4 * g]));
            cdgh = _mm_sha256rnds2_epu32(cdgh, abef, k);
            abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_shuffle_epi32(k, 0x0E));
        }
        abef = _mm_add_epi32(abef, abefBefore);
        cdgh = _mm_add_epi32(cdgh, cdghBefore);
    }

    __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    _mm_storeu_si128((__m128i*)&state[0], _mm_blend_epi16(feba, dchg, 0xF0));
    _mm_storeu_si128((__m128i*)&state[4], _mm_alignr_epi8(dchg, feba, 8));
}

}  // namespace

bool Sha256InstructionBlocks(uint32_t state[8], const uint8_t* blocks, size_t count) {
    if (usable == 0) usable = ProcessorHasShaInstructions() && SystemKeepsSseRegisters() ? 1 : 2;
    if (usable != 1) return false;
    InstructionBlocks(state, blocks, count);
    return true;
}

}  // namespace jobmanager

#else

namespace jobmanager {

bool Sha256InstructionBlocks(uint32_t*, const uint8_t*, size_t) { return false; }

}  // namespace jobmanager

#endif
