// LPR (RFC 1179): receive a job for the queue, then its control file and its data file, each
// command and each file answered by the server with a zero byte.
#include "jobmanager/core/lpr_job.h"
#include "jobmanager/delivery/net_stream.h"
#include "jobmanager/delivery/senders.h"

namespace runhaven {

namespace {

// One step of the exchange as its failures are told: the server's answer did not come
// ("LPR control file: <why>"), or it refused ("the LPR server refused the control file").
struct StepCODES {
    const char* unanswered;
    const char* refused;
};
const StepCODES kQueueStep = {"lpr-queue-unanswered", "lpr-refused-queue"};
const StepCODES kControlStep = {"lpr-control-unanswered", "lpr-refused-control"};
const StepCODES kControlDataStep = {"lpr-control-data-unanswered", "lpr-refused-control-data"};
const StepCODES kDataStep = {"lpr-data-unanswered", "lpr-refused-data-file"};

bool Acknowledged(NetStream& stream, const StepCODES& step, std::string* error, jobmanager::FailureREASON* failure) {
    unsigned char answer = 0xFF;
    if (!stream.ReadByte(&answer, error)) {
        jobmanager::WrapFailure(error, failure, step.unanswered, {});
        return false;
    }
    if (answer != 0) {
        jobmanager::SetFailure(error, failure, step.refused, {std::to_string(answer)});
        return false;
    }
    return true;
}

bool Command(NetStream& stream, const std::string& command, const StepCODES& step, std::string* error,
             jobmanager::FailureREASON* failure) {
    return stream.SendAll(command.data(), command.size(), error) && Acknowledged(stream, step, error, failure);
}

std::string MachineName() {
    char name[MAX_COMPUTERNAME_LENGTH + 1] = "";
    DWORD size = sizeof name;
    return GetComputerNameA(name, &size) ? name : "";
}

}  // namespace

bool SendLpr(const jobmanager::DestinationDATA& destination, const DeliveryJOB& job, const DeliveryOPTIONS& options,
             std::string* error, std::string* note) {
    using namespace jobmanager;
    if (!LprQueueValid(destination.queue)) {
        SetFailure(error, options.failure, "lpr-bad-queue", {destination.name, EscapeText(destination.queue)});
        return false;
    }
    if (job.record.size == 0) {
        // An LPR server takes no empty data file: there is nothing to print.
        *note = "empty job: nothing sent";
        return true;
    }
    LprJobDATA lpr;
    lpr.host = MachineName();
    lpr.user = LocalUserName();
    lpr.jobName = job.record.names.document.empty() ? job.record.file : job.record.names.document;
    lpr.fileName = job.record.names.document;
    lpr.number = job.number;
    std::string control = LprControlFile(lpr);

    NetStream stream(options.socketSlot, options.failure);
    if (!stream.Connect(destination.address, destination.port, options.connectTimeout, options.ioTimeout, error))
        return false;
    FailureREASON* failure = options.failure;
    if (!Command(stream, LprReceiveJob(destination.queue), kQueueStep, error, failure)) return false;
    if (!Command(stream, LprReceiveControlFile(control.size(), lpr), kControlStep, error, failure)) return false;
    if (!Command(stream, control + std::string(1, '\0'), kControlDataStep, error, failure)) return false;
    if (!Command(stream, LprReceiveDataFile(job.record.size, lpr), kDataStep, error, failure)) return false;
    auto send = [&stream](const BYTE* data, DWORD size, std::string* e) { return stream.SendAll(data, size, e); };
    if (!StreamDataFile(job, send, error, options.cancel, options.failure)) return false;
    if (!stream.SendAll("", 1, error)) return false;
    if (options.streamEnded) options.streamEnded();
    // The whole data file and its end went out: a server that refuses it says so; one that
    // says nothing in time has still been sent the job, which is not sent again.
    unsigned char answer = 0xFF;
    std::string quiet;
    if (!stream.ReadByte(&answer, &quiet)) {
        *note = "all bytes sent, but the LPR server did not confirm the data file: " + quiet;
        return true;
    }
    if (answer != 0) {
        jobmanager::SetFailure(error, options.failure, "lpr-refused-data", {std::to_string(answer)});
        return false;
    }
    return true;
}

}  // namespace runhaven
