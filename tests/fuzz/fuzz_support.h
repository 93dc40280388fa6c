// Shared by the fuzz targets: a reader that turns the fuzzer's bytes into choices, and a freshly
// loaded monitor on a reset host layer for every input.
#pragma once

#include "monitor/monitor_table.h"
#include "core/registry_layout.h"
#include "tests/module_reset.h"
#include "tests/host/win32/host_control.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace fuzz {

constexpr const char* kRoot = MONITOR_KEY;

// Takes values from the front of the input; once it is used up every value is 0 (or empty).
class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool Empty() const { return position_ >= size_; }
    size_t Left() const { return Empty() ? 0 : size_ - position_; }

    uint8_t Byte() { return Empty() ? 0 : data_[position_++]; }
    bool Bit() { return Byte() & 1; }
    uint16_t Word() { return (uint16_t)(Byte() | Byte() << 8); }
    uint32_t Dword() {
        uint32_t low = Word();
        return low | (uint32_t)Word() << 16;
    }
    // A number below `limit` (which must not be 0).
    unsigned Below(unsigned limit) { return (limit <= 256 ? Byte() : Word()) % limit; }

    // Up to `maxLength` bytes, ended by the byte `end` (not included) or by the input's end.
    // Bytes in `drop` are left out, so the text can never hold them.
    std::string Text(size_t maxLength, uint8_t end = 0, const char* drop = "") {
        std::string s;
        while (!Empty()) {
            uint8_t c = data_[position_++];
            if (c == end) break;
            if (c == 0 || strchr(drop, c)) continue;
            if (s.size() < maxLength) s.push_back((char)c);
        }
        return s;
    }
    // Exactly `n` bytes, fewer when the input ends first.
    std::vector<unsigned char> Bytes(size_t n) {
        size_t take = n < Left() ? n : Left();
        std::vector<unsigned char> v(data_ + position_, data_ + position_ + take);
        position_ += take;
        return v;
    }
    std::vector<unsigned char> Rest() { return Bytes(Left()); }

private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
};

// A fresh host layer and a freshly loaded monitor, as the spooler loads it.
inline MONITOR LoadMonitor() {
    host::Reset();
    ResetModuleState();
    DllEntryPoint(host::OwnModuleHandle(), DLL_PROCESS_ATTACH, NULL);
    MONITOR table;
    memset(&table, 0, sizeof table);
    if (!InitializeMonitorEx(const_cast<LPSTR>(kRoot), &table)) abort();
    return table;
}

inline std::string PortsKey() {
    return std::string(kRoot) + "\\" PORTS_SUBKEY;
}

// Stops the run with a message: libFuzzer keeps the input that got here.
[[noreturn]] inline void Fail(const char* what) {
    fprintf(stderr, "invariant broken: %s\n", what);
    abort();
}
#define FUZZ_CHECK(condition) \
    do {                      \
        if (!(condition)) ::fuzz::Fail(#condition); \
    } while (0)

}  // namespace fuzz
