#!/usr/bin/env python3
"""A slow RAW printer of the tests' own: listens on a free port of 127.0.0.1 and takes one
connection at a time, reading at most RATE bytes a second; each connection's bytes go to
DIR/NAME.N.bin and their SHA-256 to DIR/NAME.N.sha (written when the connection ends).

  slow_sink.py DIR NAME sink RATE         a working printer
  slow_sink.py DIR NAME dead              a listener whose accept queue is full: connects time out
  slow_sink.py DIR NAME stall RATE BYTES  reads BYTES of each job, then stops reading for good
  slow_sink.py DIR NAME noclose RATE SECS reads each job whole, but closes SECS after its end
  slow_sink.py DIR NAME chatty RATE       reads each job whole, then sends a status byte every
                                          0.3 s and never closes
  slow_sink.py DIR NAME http HOW SECS     an IPP printer that never finishes an answer: it reads
                                          each request and answers "100 Continue" again and again
                                          (HOW continues), a chunked answer whose trailers never
                                          end (trailers), or an answer one byte every SECS
                                          seconds (trickle)
  slow_sink.py DIR NAME ippbusy           an IPP printer (HTTP, one request a connection) that
                                          says it is idle and accepting, and answers every
                                          other request server-error-busy; the count of
                                          answers goes to DIR/NAME.busy

It writes its port to DIR/NAME.port and its PID to DIR/NAME.pid once it listens; the tests
stop it by that PID."""
import hashlib
import os
import socket
import struct
import sys
import threading
import time


def drain(conn):
    """Reads what the client sends until it closes, so that its sends never wait on us."""
    try:
        while conn.recv(65536):
            pass
    except OSError:
        pass


def endless_answer(conn, how, every):
    """Reads a request's head, then answers without ever finishing, until the client goes."""
    head = b""
    while b"\r\n\r\n" not in head:
        data = conn.recv(4096)
        if not data:
            return
        head += data
    threading.Thread(target=drain, args=(conn,), daemon=True).start()
    if how == "continues":
        pieces, pause = [b"HTTP/1.1 100 Continue\r\n\r\n"], 0.2
    elif how == "trailers":
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n")
        pieces, pause = [b"X-More: 1\r\n"], 0.2
    else:
        answer = b"HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: 100\r\n\r\n" + b"\0" * 100
        pieces, pause = [answer[i:i + 1] for i in range(len(answer))], every
    try:
        while True:
            for piece in pieces:
                conn.sendall(piece)
                time.sleep(pause)
    except OSError:
        pass


def ipp_attribute(tag, name, value):
    return struct.pack(">BH", tag, len(name)) + name + struct.pack(">H", len(value)) + value


def ipp_busy(conn):
    """Reads one HTTP POST and answers it as a printer busy with another job would."""
    data = b""
    while b"\r\n\r\n" not in data:
        piece = conn.recv(4096)
        if not piece:
            return False
        data += piece
    head, body = data.split(b"\r\n\r\n", 1)
    length = 0
    for line in head.split(b"\r\n")[1:]:
        key, _, value = line.partition(b":")
        if key.strip().lower() == b"content-length":
            length = int(value.strip())
        if key.strip().lower() == b"expect":
            conn.sendall(b"HTTP/1.1 100 Continue\r\n\r\n")
    while len(body) < min(length, 8):
        piece = conn.recv(4096)
        if not piece:
            return False
        body += piece
    operation, request = struct.unpack(">HI", body[2:8])
    answer = b""
    if operation == 0x000B:  # Get-Printer-Attributes: idle, accepting jobs
        status = 0x0000
        answer = (b"\x04" + ipp_attribute(0x23, b"printer-state", struct.pack(">i", 3)) +
                  ipp_attribute(0x22, b"printer-is-accepting-jobs", b"\x01"))
    else:
        status = 0x0507  # server-error-busy
    reply = (struct.pack(">BBHI", 1, 1, status, request) + b"\x01" +
             ipp_attribute(0x47, b"attributes-charset", b"utf-8") +
             ipp_attribute(0x48, b"attributes-natural-language", b"en") + answer + b"\x03")
    # The rest of the request (the document) is read before the answer, as printers do.
    got = len(body)
    while got < length:
        piece = conn.recv(65536)
        if not piece:
            break
        got += len(piece)
    conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: %d\r\n"
                 b"Connection: close\r\n\r\n" % len(reply) + reply)
    return status != 0


def main():
    folder, name, mode = sys.argv[1], sys.argv[2], sys.argv[3]
    rate = int(sys.argv[4]) if len(sys.argv) > 4 and mode != "http" else 0
    stall_at = int(sys.argv[5]) if len(sys.argv) > 5 and mode != "http" else 0
    os.makedirs(folder, exist_ok=True)
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 16384)
    listener.bind(("127.0.0.1", 0))
    listener.listen(0 if mode == "dead" else 1)
    port = listener.getsockname()[1]
    keep = []
    if mode == "dead":
        # Fill the accept queue with connections of our own that nobody accepts: the kernel then
        # drops every further connection request, as a printer that hangs does.
        for _ in range(8):
            s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            s.setblocking(False)
            try:
                s.connect(("127.0.0.1", port))
            except BlockingIOError:
                pass
            keep.append(s)
        time.sleep(0.5)
    with open(os.path.join(folder, name + ".pid"), "w") as f:
        f.write("%d\n" % os.getpid())
    with open(os.path.join(folder, name + ".port.new"), "w") as f:
        f.write("%d\n" % port)
    os.rename(os.path.join(folder, name + ".port.new"), os.path.join(folder, name + ".port"))
    if mode == "dead":
        while True:
            time.sleep(3600)
    number = 0
    busy = 0
    while mode == "ippbusy":
        conn, _ = listener.accept()
        try:
            if ipp_busy(conn):
                busy += 1
                with open(os.path.join(folder, name + ".busy"), "w") as f:
                    f.write("%d\n" % busy)
        except (OSError, struct.error, ValueError):
            pass
        conn.close()
    while True:
        conn, _ = listener.accept()
        number += 1
        if mode == "http":
            threading.Thread(target=endless_answer, args=(conn, sys.argv[4], float(sys.argv[5])), daemon=True).start()
            continue
        digest = hashlib.sha256()
        path = os.path.join(folder, "%s.%d" % (name, number))
        started = time.time()
        got = 0
        with open(path + ".bin", "wb") as out:
            while True:
                if mode == "stall" and got >= stall_at:
                    time.sleep(600)  # stops reading: the sender's time-out is what ends it
                    break
                want = 16384 if mode != "stall" else max(1, min(16384, stall_at - got))
                try:
                    data = conn.recv(want)
                except OSError:
                    break
                if not data:
                    if mode == "noclose":
                        time.sleep(stall_at)
                    if mode == "chatty":
                        # The job is whole: say so, then keep talking and never close.
                        with open(path + ".sha.new", "w") as f:
                            f.write("%s %d\n" % (digest.hexdigest(), got))
                        os.rename(path + ".sha.new", path + ".sha")
                        try:
                            while True:
                                conn.sendall(b"\x00")
                                time.sleep(0.3)
                        except OSError:
                            pass
                    break
                out.write(data)
                digest.update(data)
                got += len(data)
                if rate:
                    ahead = got / rate - (time.time() - started)
                    if ahead > 0:
                        time.sleep(ahead)
        conn.close()
        if mode == "chatty":
            continue
        with open(path + ".sha.new", "w") as f:
            f.write("%s %d\n" % (digest.hexdigest(), got))
        os.rename(path + ".sha.new", path + ".sha")


if __name__ == "__main__":
    main()
