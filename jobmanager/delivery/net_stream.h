// One TCP connection for a delivery, over Winsock: a connect that gives up after a time-out,
// sends and reads that each wait at most IoTimeout (with select(), which every Winsock has),
// an optional deadline for a whole exchange, and errors as text for the job record. runhaven
// links WSOCK32.dll, so only the calls of Windows Sockets 1.1 link (the declarations come from
// winsock2.h, whose names for those calls are the same).
#pragma once

#include <winsock2.h>

#include <functional>
#include <initializer_list>
#include <string>

#include "jobmanager/core/failure_reasons.h"

namespace runhaven {

// What one send or read waits at most when the time-out given is 0.
const DWORD kDefaultIoTimeout = 60000;

// Starts Winsock once for the process; false (with the reason) when it cannot.
bool StartWinsock(std::string* error, jobmanager::FailureREASON* failure = NULL);

class NetStream {
public:
    // `abortSlot`, when given, holds the socket while it is connected, so that another thread
    // can end the delivery with Abort (a cancel, or runhaven ending).
    // `failure`, when given, gets the code and details of each failure it reports.
    explicit NetStream(volatile LONG* abortSlot = NULL, jobmanager::FailureREASON* failure = NULL)
        : slot_(abortSlot), failure_(failure) {}
    ~NetStream() { Close(); }
    NetStream(const NetStream&) = delete;
    NetStream& operator=(const NetStream&) = delete;

    // `address` is a host name or an IPv4 address.
    bool Connect(const std::string& address, unsigned port, DWORD connectTimeout, DWORD ioTimeout, std::string* error);
    bool SendAll(const void* data, size_t size, std::string* error);
    // From now on the sends and reads together end `ms` after this call, whatever the peer
    // sends meanwhile; a wait cut short by it fails with "<peer> did not finish its answer (its
    // close) within N ms". A server that answers a byte at a time, just within IoTimeout, or without end,
    // thus holds the delivery for `ms` at most. Until it is set, only IoTimeout bounds a wait.
    // `late` is the reason's code when it passes ("late-answer": the peer did not finish its
    // answer in time).
    void SetDeadline(DWORD ms, const char* late);
    // Reads one byte; false when the peer closes or the time-out passes.
    bool ReadByte(unsigned char* byte, std::string* error);
    // Reads what has arrived, up to `size` bytes: the count, 0 when the peer closed, -1 (with
    // the reason) on an error or when the time-out passes.
    int Receive(char* buffer, int size, std::string* error);
    // Waits up to `ms` (and no longer than the deadline) for bytes to read (or the peer's
    // close); false when none came.
    bool WaitReadable(DWORD ms);
    const std::string& Peer() const { return peer_; }
    // What one send or read waits at most, in ms.
    DWORD IoTimeout() const { return ioTimeout_; }
    // Ends our side of the stream (false when that fails) and waits for the peer to close its
    // side, which confirms that a server that writes as it reads has taken everything; what
    // the peer sends meanwhile is passed over. Once the end went out every byte has, so a
    // close that is not seen within IoTimeout in all (or a reset) does not fail the delivery:
    // `*unconfirmed` then says so.
    bool Finish(std::string* error, std::string* unconfirmed, const std::function<void()>& ended = nullptr);
    void Close();
    // Ends the stream held in `slot` from another thread: its blocked send or read returns at
    // once with an error.
    static void Abort(volatile LONG* slot);

private:
    // `*error` and failure_ for `code`, whose details begin with the host and the port.
    void Fail(std::string* error, const char* code, std::initializer_list<std::string> more = {});
    // How long the next wait may last: IoTimeout, or less when the deadline is nearer.
    DWORD WaitLimit() const;
    // select() on the socket for reading or writing, in slices that look for an Abort: > 0
    // ready, 0 timed out, kAborted, other < 0 an error.
    static const int kAborted = -2;
    int Wait(bool write, DWORD ms);
    bool Aborted() const;
    // The reason for a Wait that ended with `ready` 0 (timed out) or kAborted after `waited` ms
    // at most.
    jobmanager::FailureREASON WaitFailure(int ready, DWORD waited, bool write) const;
    // Waits until a send can go; false with why not ("sending to ... failed: ...").
    bool SendReady(std::string* error);
    int Read(char* buffer, int size, std::string* error);
    // Why a wait of `waited` ms (to send when `write`) ended without the peer: the deadline or
    // IoTimeout.
    jobmanager::FailureREASON Late(DWORD waited, bool write) const;
    // `*error` and failure_ for `reason`.
    void Say(std::string* error, const jobmanager::FailureREASON& reason);

    volatile LONG* slot_ = NULL;
    SOCKET socket_ = INVALID_SOCKET;
    std::string peer_;
    DWORD ioTimeout_ = kDefaultIoTimeout;
    DWORD deadlineStart_ = 0, deadlineSpan_ = 0;  // span 0: no deadline
    std::string deadlineCode_;
    jobmanager::FailureREASON* failure_ = NULL;
    std::string host_;
    unsigned port_ = 0;
};

// "error N: text" for a Winsock error code.
std::string SocketError(int code);

}  // namespace runhaven
