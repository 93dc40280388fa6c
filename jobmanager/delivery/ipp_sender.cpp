// IPP: the printer's state first (a stopped printer or one that takes no jobs is not sent to),
// then Print-Job with the job's bytes as the application wrote them, then Get-Job-Attributes
// at growing intervals until the printer says the job completed. Only that counts as
// delivered: aborted or canceled is a failed attempt, and a job the printer keeps longer than
// confirmTimeout is left with it, reported, and not sent again.
#include "jobmanager/delivery/ipp_client.h"
#include "jobmanager/delivery/net_stream.h"
#include "jobmanager/delivery/senders.h"

namespace runhaven {

namespace {

using namespace jobmanager;

const DWORD kFirstPoll = 10;   // ms before the first Get-Job-Attributes; doubling from there
// The waits run 10, 20, 40 and so on to 1280, then stay at 2000, so a short job is confirmed
// quickly and a long one costs a request every two seconds.
const DWORD kLongestPoll = 2000;

// The job's name as IPP names are: UTF-8 of at most 255 bytes. Windows programs name their
// documents in the ANSI code page.
std::string Utf8Name(const std::string& ansi) {
    std::string out;
    if (ansi.empty()) return out;
    // The first call only counts the characters. If the conversion fails, `wide` stays empty and
    // so does the result, which Print replaces with the job's file name.
    int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), (int)ansi.size(), NULL, 0);
    std::wstring wide(n > 0 ? (size_t)n : 0, L'\0');
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, ansi.data(), (int)ansi.size(), &wide[0], n);
    for (size_t i = 0; i < wide.size(); ++i) {
        // Joins a UTF-16 surrogate pair into one character: D83D DE00 gives 0x10000 + (0x3D << 10)
        // + 0x200 = 0x1F600. `++i` steps over the second half. Half a pair on its own has no UTF-8
        // form and becomes the replacement character U+FFFD.
        unsigned c = (unsigned)wide[i] & 0xFFFF;
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < wide.size() && ((unsigned)wide[i + 1] & 0xFC00) == 0xDC00)
            c = 0x10000 + ((c - 0xD800) << 10) + (((unsigned)wide[++i] & 0xFFFF) - 0xDC00);
        else if (c >= 0xD800 && c < 0xE000)
            c = 0xFFFD;
        // One to four bytes by the size of `c`: 0xE9 takes the two-byte form, 0xC0 | 3 and 0x80 |
        // 0x29, which is C3 A9.
        char bytes[4];
        size_t k;
        if (c < 0x80) bytes[0] = (char)c, k = 1;
        else if (c < 0x800) bytes[0] = (char)(0xC0 | (c >> 6)), bytes[1] = (char)(0x80 | (c & 0x3F)), k = 2;
        else if (c < 0x10000)
            bytes[0] = (char)(0xE0 | (c >> 12)), bytes[1] = (char)(0x80 | ((c >> 6) & 0x3F)), bytes[2] = (char)(0x80 | (c & 0x3F)), k = 3;
        else
            bytes[0] = (char)(0xF0 | (c >> 18)), bytes[1] = (char)(0x80 | ((c >> 12) & 0x3F)),
            bytes[2] = (char)(0x80 | ((c >> 6) & 0x3F)), bytes[3] = (char)(0x80 | (c & 0x3F)), k = 4;
        if (out.size() + k > 255) break;  // whole characters only
        // Control characters are dropped, so a name made up of them comes out empty.
        if (c < 0x20 || c == 0x7F) continue;
        out.append(bytes, k);
    }
    return out;
}

// A missing attribute and the keyword "none" both give "", so callers can leave out the brackets
// around the reasons.
std::string Reasons(const ipp::Message& m, const char* name) {
    const ipp::Attribute* a = m.Find(name);
    std::string reasons = a ? a->Texts() : std::string();
    return reasons == "none" ? std::string() : reasons;
}

// Sleeps `ms` in short steps; false when the delivery is to stop (cancelled, or runhaven ending).
bool SleepUnlessStopped(DWORD ms, volatile LONG* cancel) {
    DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
        if (cancel && *cancel) return false;
        DWORD left = ms - (GetTickCount() - start);
        Sleep(left < 50 ? left : 50);
    }
    return !(cancel && *cancel);
}

class IppDelivery {
public:
    IppDelivery(const DestinationDATA& d, const DeliveryJOB& job, const DeliveryOPTIONS& options)
        : d_(d), job_(job), options_(options), client_(d, options),
          user_(d.user.empty() ? LocalUserName() : d.user) {
        if (user_.empty()) user_ = "runhaven";
        // Without a record from the caller the object uses its own, so the other methods need no
        // null test; the job's id is then lost with the object. Don't copy an IppDelivery: the
        // copy would point to the first one's record.
        if (!options_.remote) options_.remote = &ownRemote_;
    }

    SendResult Run(std::string* error, std::string* note) {
        RemoteJOB& remote = *options_.remote;
        remote.confirmed = false;
        if (remote.id != 0 && remote.destination == d_.name) return Wait(remote.id, error, note);
        if (remote.id != 0) Forget();  // the job goes to this printer instead: a new job here
        if (!PrinterReady(error)) return SendResult::kFailed;
        unsigned id = 0;
        SendResult refusal = SendResult::kFailed;
        if (!Print(&id, &refusal, error)) return refusal;
        remote.destination = d_.name;
        remote.id = id;
        remote.state = "accepted";
        Changed();
        return Wait(id, error, note);
    }

private:
    void Changed() {
        if (options_.remoteChanged) options_.remoteChanged();
    }
    void Forget() {
        // An id of 0 is what Run takes as "no job at the printer", so the next attempt prints
        // anew.
        options_.remote->destination.clear();
        options_.remote->id = 0;
        Changed();
    }

    // A stopped printer, or one that takes no jobs, is passed over like a member that is down.
    bool PrinterReady(std::string* error) {
        IppPrinterSTATE s;
        if (!client_.PrinterState(user_, &s, error)) return false;
        if (s.state == ipp::kPrinterStopped) {
            jobmanager::SetFailure(error, options_.failure, "ipp-stopped",
                                   {d_.uri, (s.reasons.empty() ? "" : " (" + s.reasons + ")") + (s.message.empty() ? "" : ": " + s.message)});
            return false;
        }
        if (!s.accepting) {
            jobmanager::SetFailure(error, options_.failure, "ipp-not-accepting",
                                   {d_.uri, s.reasons.empty() ? "" : " (" + s.reasons + ")"});
            return false;
        }
        return true;
    }

    // false with `*refusal` kBusy (another job is printing), kRefused (not this job) or
    // kFailed (the printer is not working).
    bool Print(unsigned* id, SendResult* refusal, std::string* error) {
        ipp::Message request = client_.Request(ipp::kPrintJob, user_);
        std::string name = Utf8Name(job_.record.names.document.empty() ? job_.record.file : job_.record.names.document);
        if (name.empty()) name = job_.record.file;
        request.Add(ipp::kOperationGroup, ipp::kName, "job-name", name);
        request.Add(ipp::kOperationGroup, ipp::kMimeMediaType, "document-format", "application/octet-stream");
        ipp::Message answer;
        IppClient::DocumentSender send = [this](NetStream& stream, std::string* e) {
            auto piece = [&stream](const BYTE* data, DWORD size, std::string* pe) { return stream.SendAll(data, size, pe); };
            return StreamDataFile(job_, piece, e, options_.cancel, options_.failure);
        };
        if (!client_.Call(request, &answer, error, &send, job_.record.size)) return false;
        if (answer.code == ipp::kServerErrorBusy) {
            *refusal = SendResult::kBusy;
            jobmanager::SetFailure(error, options_.failure, "ipp-busy", {d_.uri, IppStatusText(answer)});
            return false;
        }
        if (answer.code >= 0x0100) {
            bool content = ipp::RefusesTheJob(answer.code);
            if (content) *refusal = SendResult::kRefused;  // the pool says "refused the job"
            jobmanager::SetFailure(error, options_.failure, content ? "on-member" : "refused-by", {d_.uri, IppStatusText(answer)});
            return false;
        }
        int32_t n = 0;
        const ipp::Attribute* jobId = answer.Find("job-id", ipp::kJobGroup);
        if (!jobId || !jobId->Integer(&n) || n <= 0) {
            jobmanager::SetFailure(error, options_.failure, "ipp-no-job-id", {d_.uri});
            return false;
        }
        *id = (unsigned)n;
        return true;
    }

    // Cancel-Job for a job the administrator cancelled, on a connection of its own that no
    // cancel cuts short (bounded by the time-outs). Returns what became of it, for the
    // record; the printer holds the job no more unless it refused or did not answer.
    std::string CancelAtPrinter(unsigned id) {
        DeliveryOPTIONS own = options_;
        own.cancel = NULL;
        own.socketSlot = NULL;
        IppClient client(d_, own);
        ipp::Message request = client.Request(ipp::kCancelJob, user_);
        request.AddInteger(ipp::kOperationGroup, ipp::kInteger, "job-id", (int32_t)id);
        ipp::Message answer;
        std::string problem;
        if (!client.Call(request, &answer, &problem)) return "Cancel-Job for job " + std::to_string(id) + " failed: " + problem;
        if (answer.code >= 0x0100 && answer.code != ipp::kClientErrorNotFound)
            return d_.uri + " refused Cancel-Job for job " + std::to_string(id) + ": " + IppStatusText(answer);
        Forget();
        return "job " + std::to_string(id) + " cancelled at " + d_.uri;
    }

    // Polls the job until it ends or confirmTimeout passes. A poll that fails (the printer
    // restarting, a connection refused) is tried again at the next interval.
    SendResult Wait(unsigned id, std::string* error, std::string* note) {
        RemoteJOB& remote = *options_.remote;
        DWORD start = GetTickCount(), interval = kFirstPoll;
        std::string lastProblem;
        for (;;) {
            if (!SleepUnlessStopped(interval, options_.cancel)) {
                if (*options_.cancel != kCancelledByUser) {
                    // The printer keeps it: waited for at the next start.
                    jobmanager::SetFailure(error, options_.failure, "manager-ending", {});
                    return SendResult::kFailed;
                }
                jobmanager::SetFailure(error, options_.failure, "job-cancelled", {});
                *note = CancelAtPrinter(id);
                return SendResult::kFailed;
            }
            interval = interval * 2 < kLongestPoll ? interval * 2 : kLongestPoll;
            ipp::Message request = client_.Request(ipp::kGetJobAttributes, user_);
            request.AddInteger(ipp::kOperationGroup, ipp::kInteger, "job-id", (int32_t)id);
            request.Add(ipp::kOperationGroup, ipp::kKeyword, "requested-attributes", "job-state");
            request.AddValue(ipp::kKeyword, "job-state-reasons");
            request.AddValue(ipp::kKeyword, "job-state-message");
            ipp::Message answer;
            std::string problem;
            int32_t state = 0;
            if (!client_.Call(request, &answer, &problem)) {
                lastProblem = problem;
            } else if (answer.code == ipp::kClientErrorNotFound) {
                jobmanager::SetFailure(error, options_.failure, "ipp-job-forgotten",
                                       {d_.uri, std::to_string(id), IppStatusText(answer)});
                Forget();
                return SendResult::kFailed;
            } else if (answer.code >= 0x0100) {
                lastProblem = "the job's state cannot be read: " + IppStatusText(answer);
            } else if (!answer.Find("job-state") || !answer.Find("job-state")->Integer(&state)) {
                lastProblem = "the printer's answer holds no job-state";
            } else {
                std::string reasons = Reasons(answer, "job-state-reasons");
                remote.state = ipp::JobStateName(state) + (reasons.empty() ? "" : " (" + reasons + ")");
                if (state == ipp::kJobCompleted) {
                    remote.confirmed = true;
                    *note = "the printer reported it printed: job " + std::to_string(id) + " " + remote.state;
                    return SendResult::kDelivered;
                }
                if (state == ipp::kJobAborted || state == ipp::kJobCanceled) {
                    const ipp::Attribute* message = answer.Find("job-state-message");
                    jobmanager::SetFailure(error, options_.failure, state == ipp::kJobAborted ? "ipp-job-aborted" : "ipp-job-canceled",
                                           {d_.uri, std::to_string(id),
                                            (reasons.empty() ? "" : " (" + reasons + ")") +
                                                (message && !message->Text().empty() ? ": " + message->Text() : "")});
                    Forget();
                    return SendResult::kFailed;
                }
                lastProblem.clear();
            }
            if (GetTickCount() - start >= options_.confirmTimeout) {
                // Left with the printer, not sent again: it may still print it.
                *note = "sent as job " + std::to_string(id) + "; the printer still reports it " +
                        (remote.state.empty() ? std::string("unknown") : remote.state) + " after " +
                        std::to_string(options_.confirmTimeout / 1000) + " s: not confirmed printed" +
                        (lastProblem.empty() ? "" : " (last poll: " + lastProblem + ")");
                return SendResult::kDelivered;
            }
        }
    }

    // The destination and the job are references and must outlive the object; the options are a
    // copy because the constructor may change `remote`.
    const DestinationDATA& d_;
    const DeliveryJOB& job_;
    DeliveryOPTIONS options_;
    IppClient client_;
    std::string user_;
    RemoteJOB ownRemote_;
};

}  // namespace

SendResult SendIpp(const DestinationDATA& destination, const DeliveryJOB& job, const DeliveryOPTIONS& options,
                   std::string* error, std::string* note) {
    // Lives for this one attempt; later attempts learn of the job through the caller's
    // `options.remote`.
    IppDelivery delivery(destination, job, options);
    return delivery.Run(error, note);
}

}  // namespace runhaven
