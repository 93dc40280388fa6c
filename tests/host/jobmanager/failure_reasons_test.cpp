// Why a job failed, as a code with its details beside the English text: the record keeps both,
// the window and volaxctl say the code in their language, and a record whose reason is missing,
// unknown or no longer the failure its text says is shown by its text.
#include <gtest/gtest.h>

#include "jobmanager/core/failure_reasons.h"
#include "jobmanager/core/job_record.h"
#include "jobmanager/core/pool.h"
#include "jobmanager/core/shown_words.h"
#include "resources/resource_ids.h"

#include <map>

namespace {

using namespace jobmanager;

// Makes one link and leaves inner empty, so a chain is written as a flat list, outermost reason
// first.
FailureREASON Reason(const char* code, std::vector<std::string> details) {
    FailureREASON r;
    r.code = code;
    r.details = details;
    return r;
}

// German formats for a few codes, as a language module would hold them.
std::vector<std::string> German() {
    // The table holds some codes but not all: host-unknown and lpr-data-unanswered have no entry,
    // and cases below count on that. The busy text is split after \xE4 because the f that follows
    // is a hex digit and would be read into the escape.
    std::map<unsigned, std::string> german = {
        {IDS_RH_REASON_ON_MEMBER, "%1: %2"},
        {IDS_RH_REASON_REFUSED_BY, "%1 hat den Auftrag abgelehnt: %2"},
        {IDS_RH_REASON_CANNOT_CONNECT, "keine Verbindung zu %1 Port %2: %3"},
        {IDS_RH_REASON_NO_PRINTER_ON_PORT, "kein Drucker verwendet den Anschluss %1"},
        {IDS_RH_REASON_MEMBER_BUSY, "besch\xE4" "ftigt: %1"},
        {IDS_RH_REASON_LPR_CONTROL_UNANSWERED, "LPR-Steuerdatei: %1"},
        {IDS_RH_REASON_PEER_CLOSED, "%1 Port %2 hat die Verbindung geschlossen"},
        {IDS_RH_REASON_SEND_FAILED, "das Senden an %1 Port %2 ist fehlgeschlagen: %3"},
        {IDS_RH_REASON_WAIT_SENT_NOTHING, "%1 Port %2 hat %3 ms lang nichts angenommen"},
        {IDS_RH_REASON_MANAGER_ENDING, "runhaven.exe wird beendet"},
        {IDS_RH_REASON_JOB_CANCELLED, "der Auftrag wurde abgebrochen"},
        {IDS_RH_REASON_DESTINATION_UNUSABLE, "%1 (%2) kann nicht verwendet werden: %3"},
        {IDS_RH_REASON_NO_DELIVERY_KIND, "%1: f\xfc" "r diese Art von Anschluss gibt es keine Zustellung (%2)"},
    };
    // A missing id yields an empty string, which stands for no format and makes that code fall
    // back to English.
    return FailureFormats([&german](unsigned id) { return german.count(id) ? german[id] : std::string(); });
}

// Each chain is put into words twice, without formats and with the German ones. A reason's details
// fill its placeholders in order, and where one is left open it takes the text of the reasons
// after it. send-failed with h and 9100 fills %1 and %2 of its format, and %3 becomes the
// wait-sent-nothing text, whose own three details are h, 9100 and 5000.
TEST(FailureReasonsTest, EachChainSaysTheEnglishTheLogsKeptAndTheLanguageOfItsFormats) {
    // An on-member link can also end a chain: in the refused-by row it has two details of its own,
    // so %2 comes from them and no further reason is needed.
    struct Case {
        FailureCHAIN chain;
        const char* english;
        const char* german;
    } cases[] = {
        {{Reason("on-member", {"Lab"}), Reason("cannot-connect", {"10.0.0.5", "9100", "error 10061: refused"})},
         "Lab: cannot connect to 10.0.0.5 port 9100: error 10061: refused",
         "Lab: keine Verbindung zu 10.0.0.5 Port 9100: error 10061: refused"},
        {{Reason("refused-by", {"Ipp"}), Reason("on-member", {"ipp://h/q", "client-error-document-format-not-supported"})},
         "Ipp refused the job: ipp://h/q: client-error-document-format-not-supported",
         "Ipp hat den Auftrag abgelehnt: ipp://h/q: client-error-document-format-not-supported"},
        // A text without a code is said as it is, in every language.
        {{Reason("on-member", {"Lab"}), PlainReason("LPR control file: Lab closed")}, "Lab: LPR control file: Lab closed",
         "Lab: LPR control file: Lab closed"},
        // A code the formats lack is said in English.
        {{Reason("host-unknown", {"no.such.host", "error 11001"})}, "cannot find the host no.such.host (error 11001)",
         "cannot find the host no.such.host (error 11001)"},
        {{Reason("no-printer-on-port", {"Dead"})}, "no printer uses the port Dead", "kein Drucker verwendet den Anschluss Dead"},
        // A wrapper's own last placeholder is the reason after it.
        {{Reason("lpr-control-unanswered", {}), Reason("peer-closed", {"h", "515"})},
         "LPR control file: h port 515 closed the connection", "LPR-Steuerdatei: h Port 515 hat die Verbindung geschlossen"},
        {{Reason("send-failed", {"h", "9100"}), Reason("wait-sent-nothing", {"h", "9100", "5000"})},
         "sending to h port 9100 failed: h port 9100 took nothing for 5000 ms",
         "das Senden an h Port 9100 ist fehlgeschlagen: h Port 9100 hat 5000 ms lang nichts angenommen"},
        {{Reason("on-member", {"Lab"}), Reason("manager-ending", {})}, "Lab: runhaven.exe is ending",
         "Lab: runhaven.exe wird beendet"},
        {{Reason("job-cancelled", {})}, "the job was cancelled", "der Auftrag wurde abgebrochen"},
        {{Reason("destination-unusable", {"Lab", "network printer (RAW)", "no address"})},
         "Lab (network printer (RAW)) cannot be used: no address",
         "Lab (network printer (RAW)) kann nicht verwendet werden: no address"},
        {{Reason("no-delivery-kind", {"U", "user port"})}, "U: no delivery for this kind of port (user port)",
         "U: f\xfc" "r diese Art von Anschluss gibt es keine Zustellung (user port)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FailureText(c.chain), c.english);
        EXPECT_EQ(FailureText(c.chain, German()), c.german);
    }
}

// A sender that puts its own words around the failure of a step below it ("LPR control file:
// <why>") keeps the step's code inside its own, the texts as they were without codes; around a
// text without a code, or one its reason no longer says, that text.
TEST(FailureReasonsTest, AWrapperKeepsTheCodeOfTheFailureItWraps) {
    struct Case {
        FailureREASON before;  // what the step below left
        std::string error;     // and its text
        std::vector<std::string> codes;  // the chain afterwards, outer first
    } cases[] = {
        {Reason("peer-closed", {"h", "515"}), "h port 515 closed the connection", {"lpr-control-unanswered", "peer-closed"}},
        {FailureREASON(), "an uncoded text", {"lpr-control-unanswered", ""}},
        {Reason("peer-closed", {"h", "515"}), "a text said since", {"lpr-control-unanswered", ""}},
    };
    for (const Case& c : cases) {
        std::string error = c.error;
        FailureREASON reason = c.before;
        // WrapFailure rewrites the text and the reason together. In the third row the reason would
        // say that h port 515 closed the connection while the text says something else, so the
        // code is dropped and the text goes in as a plain reason under the new wrapper.
        WrapFailure(&error, &reason, "lpr-control-unanswered", {});
        EXPECT_EQ(error, "LPR control file: " + c.error);
        // The nested reason must reproduce the wrapped text exactly; a later comparison of the
        // two, in another wrapper or in the record, would otherwise drop the codes.
        EXPECT_EQ(FailureText(reason), error);
        FailureCHAIN chain = Unwrapped(reason);
        std::vector<std::string> codes;
        for (const FailureREASON& r : chain) codes.push_back(r.code);
        EXPECT_EQ(codes, c.codes) << c.error;
        EXPECT_EQ(FailureText(chain), error);
        // A plain reason has an empty code and the whole text as its one detail, so nothing the
        // step said is lost when its code is.
        if (c.codes.back().empty()) EXPECT_EQ(chain.back().details, std::vector<std::string>{c.error}) << "the text as it was";
    }
    // Wrapped twice: each wrapper keeps the one inside it.
    std::string error = "h port 515 took nothing for 10 ms";
    // The innermost failure comes first and each call wraps what the last one left, so the chain
    // lists them in reverse: lpr-data-unanswered, then send-failed, then wait-sent-nothing, three
    // links in all.
    FailureREASON reason = Reason("wait-sent-nothing", {"h", "515", "10"});
    WrapFailure(&error, &reason, "send-failed", {"h", "515"});
    WrapFailure(&error, &reason, "lpr-data-unanswered", {});
    EXPECT_EQ(error, "LPR data file: sending to h port 515 failed: h port 515 took nothing for 10 ms");
    EXPECT_EQ(Unwrapped(reason).size(), 3u);
    EXPECT_EQ(FailureText(Unwrapped(reason), German()),
              "LPR data file: das Senden an h Port 515 ist fehlgeschlagen: h Port 515 hat 10 ms lang nichts angenommen")
        << "a code the formats lack is said in English, the others in German";
}

TEST(FailureReasonsTest, TheRecordKeepsTheReasonAndShowsItsTextOnlyWhileItIsTheRecordedFailure) {
    JobRecord r;
    r.file = "job-00001.prn";
    // In the record file a reason line holds the code and its details parted by tabs. A raw tab in
    // Lab\tA would split one detail into two, and a raw line end would cut the line short, so
    // neither may be written as it is.
    SetJobError(&r, {Reason("on-member", {"Lab\tA"}), Reason("cannot-connect", {"h", "9100", "error 1:\nx"})});
    JobRecord back;
    ASSERT_TRUE(ParseJobRecord(FormatJobRecord(r), &back));
    // The English text must come back exactly as well, since JobErrorText uses the codes just
    // while they still say what error says.
    EXPECT_EQ(back.error, r.error);
    ASSERT_EQ(back.reason.size(), 2u);
    EXPECT_EQ(back.reason[0].details, r.reason[0].details) << "tabs and line ends in the details come back";
    EXPECT_EQ(back.reason[1].details, r.reason[1].details);
    EXPECT_EQ(JobErrorText(back, German()), "Lab\tA: keine Verbindung zu h Port 9100: error 1:\nx");

    struct Case {
        const char* what;
        std::string text;  // the record as a file
    } cases[] = {
        {"an earlier version's record, with no reason", "file=j\r\nerror=Lab: cannot connect to h port 9100: e\r\n"},
        {"a reason of a code this version does not know",
         "file=j\r\nerror=Lab: cannot connect to h port 9100: e\r\nreason=on-member\tLab\r\nreason=newer-code\tx\r\n"},
        {"a reason that is not the failure the text says (the text was changed since)",
         "file=j\r\nerror=Lab: cannot connect to h port 9100: e\r\nreason=no-printer-on-port\tDead\r\n"},
    };
    // German formats are given, yet each record is shown by its English text. In the second,
    // on-member is known and has a German format, but one unknown code puts the whole chain aside
    // rather than giving a half-translated text. In the third the code says that no printer uses
    // the port Dead, which is not what error says.
    for (const Case& c : cases) {
        JobRecord old;
        ASSERT_TRUE(ParseJobRecord(c.text, &old)) << c.what;
        EXPECT_EQ(JobErrorText(old, German()), "Lab: cannot connect to h port 9100: e") << c.what;
    }

    ClearJobError(&r);
    EXPECT_EQ(FormatJobRecord(r).find("reason="), std::string::npos) << "a cleared failure leaves no reason";
    SetJobError(&r, {PlainReason("a note")});
    EXPECT_EQ(FormatJobRecord(r).find("reason="), std::string::npos) << "a text without a code says nothing more";
    EXPECT_EQ(r.error, "a note");
}

// Job `n` of port P for member A, added to the pool at `now` and handed out at once.
static bool TakeJob(Pool& pool, unsigned n, Ticks now, const Pool::Plans& plan, ASSIGNMENT* a) {
    // The file name is what tells the jobs apart: j1 and j2 are for the same port and the same
    // destination.
    JobRecord r;
    r.file = "j" + std::to_string(n);
    r.names.port = "P";
    r.destination = "A";
    r.size = 10;
    pool.Add(r, now);
    DWORD wait = 0;
    return pool.Next(now, 1000, plan, a, &wait);
}

TEST(FailureReasonsTest, ThePoolPutsTheSendersCodeUnderItsOwnWords) {
    RetrySETTINGS retry;
    retry.limit = 3;
    Pool pool;
    pool.SetRetry(retry);
    std::map<std::string, PortPLAN> plans;
    plans["P"].members = {"A"};
    Pool::Plans plan = [&plans](const std::string& port) { return plans[port]; };
    FailureREASON cause = Reason("cannot-connect", {"h", "9100", "e"});
    FailureREASON wrapped = Reason("lpr-control-unanswered", {});
    wrapped.inner.push_back(Reason("peer-closed", {"h", "515"}));
    // cause and reason reach Finish separately, and the codes are kept when the cause's text
    // equals the reason. In the third row the sender put LPR control file: before the text but the
    // cause lacks that wrapper, so the reason is kept as plain text with an empty code. In the
    // fourth the cause has the wrapper inside it too, and both codes stay.
    struct Case {
        Outcome outcome;
        FailureREASON cause;
        std::string reason;  // what the sender said
        const char* outer;   // the pool's words around it
        std::vector<std::string> codes;  // below the pool's: the cause's when its text is the reason
    } cases[] = {
        {Outcome::kFailed, cause, FailureText(cause), "on-member", {"cannot-connect"}},
        {Outcome::kRefused, cause, FailureText(cause), "refused-by", {"cannot-connect"}},
        {Outcome::kFailed, cause, "LPR control file: " + FailureText(cause), "on-member", {""}},
        {Outcome::kFailed, wrapped, "LPR control file: h port 515 closed the connection", "on-member",
         {"lpr-control-unanswered", "peer-closed"}},
    };
    unsigned n = 0;
    for (const Case& c : cases) {
        // One pool serves all rows, so what a row leaves behind is there in the next. The clock
        // moves on by 1000000 for each row, to 4000000 in the fourth.
        Ticks now = 1000000 * ++n;
        ASSIGNMENT a;
        ASSERT_TRUE(TakeJob(pool, n, now, plan, &a));
        std::vector<JobRecord> changed = pool.Finish(a, c.outcome, c.reason, now, 2000, plan, &c.cause);
        ASSERT_FALSE(changed.empty());
        const JobRecord& got = changed[0];
        ASSERT_EQ(got.reason.size(), 1 + c.codes.size()) << c.reason;
        EXPECT_EQ(got.reason[0].code, c.outer);
        EXPECT_EQ(got.reason[0].details, std::vector<std::string>{"A"});
        for (size_t k = 0; k < c.codes.size(); ++k) EXPECT_EQ(got.reason[1 + k].code, c.codes[k]) << c.reason;
        JobRecord back;
        ASSERT_TRUE(ParseJobRecord(FormatJobRecord(got), &back));
        EXPECT_EQ(JobErrorText(back, German()), JobErrorText(got, German())) << "the record file keeps the whole chain";
        EXPECT_EQ(FailureText(got.reason), got.error) << "the text is what it was without codes";
        // For the first row this is "A: cannot connect to h port 9100: e", and for the refusal "A
        // refused the job: cannot connect to h port 9100: e".
        EXPECT_EQ(got.error, std::string("A") + (c.outcome == Outcome::kRefused ? " refused the job: " : ": ") + c.reason);
    }
}

// A destination's last error: the same codes, kept in the pool's state file and said in the
// window's language; cleared when it delivers again.
TEST(FailureReasonsTest, ADestinationKeepsItsLastFailureAsCodesToo) {
    RetrySETTINGS retry;
    retry.limit = 3;
    Pool pool;
    pool.SetRetry(retry);
    std::map<std::string, PortPLAN> plans;
    plans["P"].members = {"A"};
    Pool::Plans plan = [&plans](const std::string& port) { return plans[port]; };
    FailureREASON cause = Reason("cannot-connect", {"h", "9100", "e"});
    auto member = [&pool]() {
        for (const MemberSTATUS& m : pool.Members())
            if (m.name == "A") return m;
        return MemberSTATUS();
    };
    std::vector<std::string> german = German();
    // The rows build on each other in this order: the delivery in the last must clear the error
    // that the busy row left, and moved to the front it would have nothing to clear.
    struct Case {
        Outcome outcome;
        const char* english;  // the destination's error afterwards
        const char* shown;    // in German
    } cases[] = {
        {Outcome::kFailed, "cannot connect to h port 9100: e", "keine Verbindung zu h Port 9100: e"},
        {Outcome::kBusy, "busy: cannot connect to h port 9100: e", "besch\xE4" "ftigt: keine Verbindung zu h Port 9100: e"},
        {Outcome::kTaken, "", ""},
    };
    unsigned n = 0;
    for (const Case& c : cases) {
        Ticks now = 1000000 * ++n;
        ASSIGNMENT a;
        ASSERT_TRUE(TakeJob(pool, n, now, plan, &a));
        // The failure text and its cause are passed in for the successful outcome too. The outcome
        // decides, so kTaken must leave the error empty in spite of them.
        pool.Finish(a, c.outcome, FailureText(cause), now, 2000, plan, &cause);
        MemberSTATUS m = member();
        EXPECT_EQ(m.error, c.english);
        // Going through the state file's text makes sure that the German comes from codes that
        // were saved, not from those still in memory.
        std::vector<MemberSTATUS> back = ParsePoolState(FormatPoolState({m}));
        ASSERT_EQ(back.size(), 1u);
        RowWORDS words = EnglishWords();
        words.reasons = german;
        EXPECT_EQ(MemberErrorName(back[0], words), c.shown) << c.english;
    }
    MemberSTATUS old;
    old.error = "cannot connect to h port 9100: e";
    RowWORDS words = EnglishWords();
    words.reasons = german;
    EXPECT_EQ(MemberErrorName(old, words), old.error) << "a state file of an earlier version";
}

TEST(FailureReasonsTest, TheWordsOfAModuleCarryItsFormats) {
    // The lookup answers for a single id and gives an empty string for the rest, so WordsFrom has
    // to read the failure formats along with its other words and get by with missing ones.
    RowWORDS words = WordsFrom([](unsigned id) {
        return id == IDS_RH_REASON_NO_PRINTER_ON_PORT ? std::string("kein Drucker verwendet den Anschluss %1") : std::string();
    });
    JobRecord r;
    SetJobError(&r, {Reason("no-printer-on-port", {"Dead"})});
    EXPECT_EQ(JobErrorName(r, words), "kein Drucker verwendet den Anschluss Dead");
    EXPECT_EQ(JobErrorName(r, EnglishWords()), "no printer uses the port Dead");
}

}  // namespace
