/*
 * Carries bytes over one TCP connection on a non-blocking socket, waiting with select() before
 * each send and receive so that time-outs and stops from another thread take effect. Connect comes
 * first and sets the peer, the I/O time-out and the slot; sending and reading then go through
 * WaitLimit and Wait, and Finish ends the sending side and waits for the peer to close. The slot
 * is shared with whichever thread calls Abort: 0 in it means stop. Failures become a code with
 * details, written as text to the caller's string and, when given, to a FailureREASON.
 */
#include "jobmanager/delivery/net_stream.h"

#include <stdio.h>

namespace runhaven {

void NetStream::Abort(volatile LONG* slot) {
    if (!slot) return;
    // The slot says "aborted" (0) to the stream's own waits, which look at it between their
    // slices: a select() for reading is not ended by a shutdown from another thread everywhere
    // (Wine's is not).
    SOCKET s = (SOCKET)(ULONG_PTR)(DWORD)InterlockedExchange(slot, 0);
    // Only a shutdown, not a close: the handle still belongs to the stream, whose Close releases
    // it. INVALID_SOCKET means that no connection is in the slot.
    if (s != INVALID_SOCKET && s != 0) shutdown(s, SD_BOTH);
}

// Host and port always lead the details, with `more` after them, so Connect must have set both
// before this is called.
void NetStream::Fail(std::string* error, const char* code, std::initializer_list<std::string> more) {
    std::vector<std::string> details = {host_, std::to_string(port_)};
    details.insert(details.end(), more.begin(), more.end());
    jobmanager::FailureREASON reason;
    reason.code = code;
    reason.details = details;
    *error = jobmanager::FailureText(reason);
    if (failure_) *failure_ = reason;
}

// Exchanging 0 for 0 changes nothing and serves as an atomic read. A stream without a slot can't
// be aborted.
bool NetStream::Aborted() const { return slot_ && InterlockedCompareExchange(slot_, 0, 0) == 0; }

bool StartWinsock(std::string* error, jobmanager::FailureREASON* failure) {
    // -1 is not tried yet, 0 failed, 1 started; the outcome of the first call holds for later
    // ones.
    static int started = -1;
    if (started < 0) {
        WSADATA data;
        // Windows Sockets 1.1 (WSOCK32.dll) is in every Windows 95; runhaven uses nothing newer.
        int r = WSAStartup(MAKEWORD(1, 1), &data);
        started = r == 0 ? 1 : 0;
        if (r != 0 && error) jobmanager::SetFailure(error, failure, "winsock-start", {SocketError(r)});
    }
    return started == 1;
}

// The system's line end and full stop are cut so that the text fits inside a longer sentence:
// "Refused.\r\n" becomes "error 10061: Refused". A code the system has no text for gives the
// number alone.
std::string SocketError(int code) {
    char text[256] = "";
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL, (DWORD)code, 0, text,
                             sizeof text, NULL);
    while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == ' ' || text[n - 1] == '.')) text[--n] = 0;
    char out[320];
    snprintf(out, sizeof out, n ? "error %d: %s" : "error %d", code, text);
    return out;
}

bool NetStream::Connect(const std::string& address, unsigned port, DWORD connectTimeout, DWORD ioTimeout,
                        std::string* error) {
    Close();
    if (!StartWinsock(error, failure_)) return false;
    char where[300];
    snprintf(where, sizeof where, "%s port %u", address.c_str(), port);
    peer_ = where;
    host_ = address;
    port_ = port;

    sockaddr_in target = {};
    target.sin_family = AF_INET;
    target.sin_port = htons((u_short)port);
    // A dotted address is taken as it is; only what inet_addr cannot parse goes to a name lookup.
    // That lookup blocks and is not counted in connectTimeout.
    target.sin_addr.s_addr = inet_addr(address.c_str());
    if (target.sin_addr.s_addr == INADDR_NONE) {
        hostent* host = gethostbyname(address.c_str());
        if (!host || host->h_addrtype != AF_INET || !host->h_addr_list[0]) {
            jobmanager::SetFailure(error, failure_, "host-unknown", {address, SocketError(WSAGetLastError())});
            return false;
        }
        memcpy(&target.sin_addr, host->h_addr_list[0], sizeof target.sin_addr);
    }

    socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (socket_ == INVALID_SOCKET) {
        jobmanager::SetFailure(error, failure_, "no-socket", {SocketError(WSAGetLastError())});
        return false;
    }
    // Set before connect(), which then returns at once with WSAEWOULDBLOCK while the connection is
    // being made, leaving the select() below to apply connectTimeout.
    u_long nonBlocking = 1;
    if (ioctlsocket(socket_, FIONBIO, &nonBlocking) != 0) {
        jobmanager::SetFailure(error, failure_, "no-timed-socket", {SocketError(WSAGetLastError())});
        Close();
        return false;
    }
    if (connect(socket_, (sockaddr*)&target, sizeof target) != 0 && WSAGetLastError() != WSAEWOULDBLOCK) {
        Fail(error, "cannot-connect", {SocketError(WSAGetLastError())});
        Close();
        return false;
    }
    fd_set writable, failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(socket_, &writable);
    FD_SET(socket_, &failed);
    // Whole seconds and the rest in microseconds: 2500 ms is 2 s and 500000 us.
    timeval wait = {(long)(connectTimeout / 1000), (long)(connectTimeout % 1000) * 1000};
    int ready = select(0, NULL, &writable, &failed, &wait);
    int code = 0;
    int size = sizeof code;
    // Winsock reports a failed non-blocking connect in the exception set, not the writable one;
    // SO_ERROR holds its cause.
    if (ready > 0) getsockopt(socket_, SOL_SOCKET, SO_ERROR, (char*)&code, &size);
    if (ready <= 0 || FD_ISSET(socket_, &failed) || code != 0) {
        if (ready == 0) Fail(error, "connect-timeout", {std::to_string(connectTimeout)});
        else Fail(error, "cannot-connect", {SocketError(code ? code : WSAGetLastError())});
        Close();
        return false;
    }
    // The socket stays non-blocking: every send and read waits first with select(), which
    // bounds it on every Winsock (Windows Sockets 1.1 has no SO_RCVTIMEO or SO_SNDTIMEO).
    ioTimeout_ = ioTimeout ? ioTimeout : kDefaultIoTimeout;  // 0 is no time-out to wait for
    // A deadline left from an earlier connection does not carry over to this one.
    deadlineSpan_ = 0;
    // From here Abort can reach the socket.
    if (slot_) InterlockedExchange(slot_, (LONG)socket_);
    return true;
}

// Bounds all following waits together, where ioTimeout_ bounds each one alone. A span of 0 means
// no deadline, so 0 ms is stored as 1.
void NetStream::SetDeadline(DWORD ms, const char* late) {
    deadlineStart_ = GetTickCount();
    deadlineSpan_ = ms ? ms : 1;
    deadlineCode_ = late;
}

// The shorter of the I/O time-out and what is left of the deadline: with 5000 ms set, 4200 passed
// and an I/O time-out of 3000, it is 800. 0 means that the deadline has passed, and callers then
// skip the wait.
DWORD NetStream::WaitLimit() const {
    if (!deadlineSpan_) return ioTimeout_;
    DWORD passed = GetTickCount() - deadlineStart_;  // modulo 2^32: right across the wrap
    DWORD left = passed >= deadlineSpan_ ? 0 : deadlineSpan_ - passed;
    return left < ioTimeout_ ? left : ioTimeout_;
}

// Once the deadline has passed, its own code and whole span are reported, not the length of the
// last wait.
jobmanager::FailureREASON NetStream::Late(DWORD waited, bool write) const {
    jobmanager::FailureREASON r;
    bool deadline = deadlineSpan_ && WaitLimit() == 0;
    r.code = deadline ? deadlineCode_ : write ? "wait-sent-nothing" : "connect-timeout";
    r.details = {host_, std::to_string(port_), std::to_string(deadline ? deadlineSpan_ : waited)};
    return r;
}

void NetStream::Say(std::string* error, const jobmanager::FailureREASON& reason) {
    *error = jobmanager::FailureText(reason);
    if (failure_) *failure_ = reason;
}

// Above 0 when ready, 0 when time ran out, kAborted on a stop, else select()'s error. A wait of
// 250 ms runs as slices of 100, 100 and 50, and the slot is looked at around each.
int NetStream::Wait(bool write, DWORD ms) {
    const DWORD kSlice = 100;  // how soon an Abort from another thread is seen
    DWORD begun = GetTickCount();
    for (;;) {
        if (Aborted()) return kAborted;
        DWORD passed = GetTickCount() - begun, step = ms - (passed < ms ? passed : ms);
        if (step > kSlice) step = kSlice;
        fd_set set;
        FD_ZERO(&set);
        FD_SET(socket_, &set);
        timeval wait = {(long)(step / 1000), (long)(step % 1000) * 1000};
        int ready = select(0, write ? NULL : &set, write ? &set : NULL, NULL, &wait);
        if (ready != 0 || GetTickCount() - begun >= ms) return Aborted() ? kAborted : ready;
    }
}

jobmanager::FailureREASON NetStream::WaitFailure(int ready, DWORD waited, bool write) const {
    if (ready != kAborted) return Late(waited, write);
    jobmanager::FailureREASON r;
    r.code = "delivery-stopped";
    r.details = {host_, std::to_string(port_)};
    return r;
}

bool NetStream::SendReady(std::string* error) {
    DWORD limit = WaitLimit();
    int ready = limit ? Wait(true, limit) : 0;
    if (ready > 0) return true;
    if (ready < 0 && ready != kAborted) {
        Fail(error, "send-failed", {SocketError(WSAGetLastError())});
    } else {
        Say(error, WaitFailure(ready, limit, true));
        // Wraps the reason that Say has just stored, so the order matters.
        jobmanager::WrapFailure(error, failure_, "send-failed", {host_, std::to_string(port_)});
    }
    return false;
}

// send() may take only part of a chunk, so the pointer moves by what it took. Each round waits
// anew: without a deadline, a slow peer that keeps taking bytes is not timed out.
bool NetStream::SendAll(const void* data, size_t size, std::string* error) {
    const char* p = (const char*)data;
    while (size > 0) {
        if (!SendReady(error)) return false;
        int chunk = size > 1048576 ? 1048576 : (int)size;
        int n = send(socket_, p, chunk, 0);
        if (n < 0 && WSAGetLastError() == WSAEWOULDBLOCK) continue;
        if (n <= 0) {
            Fail(error, "send-failed", {SocketError(WSAGetLastError())});
            return false;
        }
        p += n;
        size -= (size_t)n;
    }
    return true;
}

// Returns the bytes received, possibly fewer than `size`, 0 when the peer closed, or -1 with the
// error set.
int NetStream::Read(char* buffer, int size, std::string* error) {
    for (;;) {
        DWORD limit = WaitLimit();
        int ready = limit ? Wait(false, limit) : 0;
        if (ready <= 0) {
            if (ready < 0 && ready != kAborted) Fail(error, "no-answer", {SocketError(WSAGetLastError())});
            else Say(error, WaitFailure(ready, limit, false));
            return -1;
        }
        int n = recv(socket_, buffer, size, 0);
        if (n >= 0) return n;
        // Readiness can be gone by the time of recv(); that is no failure, so it waits again.
        if (WSAGetLastError() == WSAEWOULDBLOCK) continue;
        Fail(error, "no-answer", {SocketError(WSAGetLastError())});
        return -1;
    }
}

bool NetStream::ReadByte(unsigned char* byte, std::string* error) {
    int n = Read((char*)byte, 1, error);
    if (n == 1) return true;
    if (n == 0) Fail(error, "peer-closed");
    return false;
}

int NetStream::Receive(char* buffer, int size, std::string* error) { return Read(buffer, size, error); }

bool NetStream::WaitReadable(DWORD ms) {
    DWORD limit = WaitLimit();
    return Wait(false, ms < limit ? ms : limit) > 0;
}

// False only when the sending side could not be ended. After that the result is true even if the
// peer's close is never seen; `unconfirmed` then says why and `error` is left alone.
bool NetStream::Finish(std::string* error, std::string* unconfirmed, const std::function<void()>& ended) {
    if (shutdown(socket_, SD_SEND) != 0) {
        Fail(error, "end-failed", {SocketError(WSAGetLastError())});
        return false;
    }
    if (ended) ended();
    // The close is awaited for IoTimeout in all: a printer that keeps sending status bytes and
    // never closes does not hold the delivery longer than one that says nothing.
    SetDeadline(ioTimeout_, "late-close");
    char sink[512];
    std::string why;
    for (;;) {
        int n = Read(sink, sizeof sink, &why);
        if (n == 0) return true;
        if (n < 0) {
            *unconfirmed = "all bytes sent, but the close of " + peer_ + " was not seen: " + why;
            return true;
        }
    }
}

void NetStream::Close() {
    // Cleared only if it still holds this socket, so the 0 of an Abort stays; and before
    // closesocket, as Winsock may give the handle's number to a new socket.
    if (slot_) InterlockedCompareExchange(slot_, (LONG)INVALID_SOCKET, (LONG)socket_);
    if (socket_ != INVALID_SOCKET) closesocket(socket_);
    socket_ = INVALID_SOCKET;
}

}  // namespace runhaven
