#!/usr/bin/env python3
"""Cuts what each real print server received back into the jobs runhaven.exe delivered to it.

Each RAW or LPR server appends job after job to one output file (SERVERS/raw.out,
SERVERS/lpr.out). The output is cut into the delivered jobs that runhaven recorded for that
destination, each slice checked against the SHA-256 in the job's record. The IPP printer
(ippeveprinter) keeps each job as SERVERS/ipp-demo/<job-id>-<name>.<ext>, found by the printer's
job id in the record (its remote= line); the CUPS queue q1 holds its last job in SERVERS/cups/out/q1.out. An IPP
job must also be one the printer reported printed. Then each document is checked against what it
must be: the sample (by its SHA-256), or a PostScript job titled with its document name.

Usage: check_received.py SPOOL SERVERS EXPECTED_JOBS SAMPLE_SHA256 [KIND=DESTINATION ...] [--postscript DOCUMENT]
  KIND is raw, lpr, ipp or cups; DESTINATION the name runhaven delivered to.
Exits 1 when a server holds anything but exactly its jobs, or a job is not what was printed."""
import glob
import hashlib
import os
import sys
import time


def records_of(spool):
    records = []
    for path in sorted(glob.glob(os.path.join(spool, "job-*.txt"))):
        text = open(path, newline="").read()
        records.append(dict(line.split("=", 1) for line in text.replace("\r\n", "\n").split("\n") if "=" in line))
    return records


def printer_job(record):
    """The job id the IPP printer gave the job: the record's remote= line (member, id, state,
    separated by tabs), or the ipp_job= line of records written by older versions."""
    remote = record.get("remote", "").split("\t")
    return remote[1] if len(remote) >= 2 else record.get("ipp_job", "")


def document_check(found, piece, postscript, sample_sum):
    if found["document"] == postscript:
        good = piece.startswith(b"%!PS") and f"%%Title: {postscript}".encode() in piece and b"%%EOF" in piece
        return good, "PostScript, titled with its document" if good else "NOT the PostScript printed"
    good = found["sha256"] == sample_sum
    return good, "the sample's sha256" if good else "DIFFERS from the sample"


def show(server, found, piece, check):
    doc = '"' + found["document"] + '"'
    print(f"{server:6} {found['file']:13} {doc:28} {len(piece):9}  {found['sha256']} {check}")


# IPP: each job where the printer keeps it, and the printer's word that it printed.
def check_ipp(server, mine, servers, postscript, sample_sum):
    ok = True
    if server == "cups":
        # The queue's file holds its last job only.
        mine = sorted(mine, key=lambda r: int(printer_job(r) or "0"))[-1:]
    for r in mine:
        confirmed = "the printer reported it printed" in r.get("error", "")
        if server == "ipp":
            paths = [p for p in glob.glob(os.path.join(servers, "ipp-demo", (printer_job(r) or "-") + "-*"))
                     if not p.endswith(".prn")]
            piece = open(paths[0], "rb").read() if len(paths) == 1 else b""
        else:
            path = os.path.join(servers, "cups", "out", "q1.out")
            piece = open(path, "rb").read() if os.path.exists(path) else b""
        same = hashlib.sha256(piece).hexdigest() == r["sha256"]
        good, check = document_check(r, piece, postscript, sample_sum)
        good = good and same and confirmed
        check += ", printed (job " + (printer_job(r) or "?") + ")" if confirmed else ", NOT CONFIRMED printed"
        if not same:
            check = "NOT what was sent"
        show(server, r, piece, check)
        ok = ok and good
    return ok


def main(argv):
    postscript = None
    if "--postscript" in argv:
        i = argv.index("--postscript")
        postscript = argv[i + 1]
        argv = argv[:i] + argv[i + 2:]
    spool, servers, expected, sample_sum = argv[:4]
    pairs = [a.split("=", 1) for a in argv[4:]]
    records = records_of(spool)
    ok = len(records) == int(expected)
    if not ok:
        print(f"runhaven.exe recorded {len(records)} jobs, {expected} were printed", file=sys.stderr)
    print(f"{'server':6} {'job':13} {'document':28} {'bytes':>9}  {'sha256':64} check")
    for server, name in pairs:
        mine = [r for r in records if r.get("state") == "delivered" and r.get("delivered_to") == name]
        if server in ("ipp", "cups"):
            ok = check_ipp(server, mine, servers, postscript, sample_sum) and ok
            continue
        out = os.path.join(servers, server + ".out")
        want = sum(int(r["size"]) for r in mine)
        for _ in range(100):  # the server may still be writing the last job
            if os.path.exists(out) and os.path.getsize(out) >= want:
                break
            time.sleep(0.1)
        data = open(out, "rb").read() if os.path.exists(out) else b""
        offset = 0
        while mine and offset < len(data):
            found = None
            for r in mine:
                piece = data[offset:offset + int(r["size"])]
                if len(piece) == int(r["size"]) and hashlib.sha256(piece).hexdigest() == r["sha256"]:
                    found = r
                    break
            if not found:
                print(f"{server} holds bytes at {offset} that are no job delivered to it", file=sys.stderr)
                ok = False
                break
            mine.remove(found)
            piece = data[offset:offset + int(found["size"])]
            offset += len(piece)
            good, check = document_check(found, piece, postscript, sample_sum)
            ok = ok and good
            show(server, found, piece, check)
        if mine or offset != len(data):
            print(f"{server} did not receive exactly its jobs ({len(mine)} missing, "
                  f"{len(data) - offset} bytes beyond them)", file=sys.stderr)
            ok = False
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
