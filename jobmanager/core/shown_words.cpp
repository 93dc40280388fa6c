/*
 * Builds the table of display words and looks words up in it. WordsFrom splits a module's strings
 * into lists and passes them through CompleteWords, which fills the gaps from EnglishWords; the
 * name functions then index those lists by state. The order of words in a list is therefore part
 * of its meaning, in the module's strings as well as here.
 */
#include "jobmanager/core/shown_words.h"

#include "resources/resource_ids.h"

namespace jobmanager {

RowWORDS EnglishWords() {
    RowWORDS w;
    w.jobStates = {"queued", "printing", "delivered", "failed", "cancelled", "unconfirmed"};
    w.memberStates = {"idle", "printing", "down", "not tried yet"};
    w.paused = ", paused";
    w.kinds = {"printer port", "network printer (RAW)", "network printer (LPR)", "IPP printer",
               "device",       "user port",             "extended port"};
    w.sizeUnits = {"bytes", "KB", "MB", "GB", "TB"};
    w.decimal = '.';
    return w;
}

// The English lists set the lengths: surplus words are cut off and missing ones filled in. A
// memberStates of "a", "", "c" becomes "a", "printing", "c", "not tried yet". The reasons are
// copied as they are, gaps included.
RowWORDS CompleteWords(const RowWORDS& words) {
    RowWORDS english = EnglishWords(), out = words;
    auto complete = [](std::vector<std::string>& list, const std::vector<std::string>& fallback) {
        list.resize(fallback.size());
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].empty()) list[i] = fallback[i];
    };
    complete(out.jobStates, english.jobStates);
    complete(out.memberStates, english.memberStates);
    complete(out.kinds, english.kinds);
    complete(out.sizeUnits, english.sizeUnits);
    if (out.paused.empty()) out.paused = english.paused;
    if (!out.decimal) out.decimal = english.decimal;
    return out;
}

RowWORDS WordsFrom(const std::function<std::string(unsigned)>& text) {
    auto list = [&](unsigned id) {
        std::vector<std::string> parts;
        std::string all = text(id);
        size_t start = 0;
        // An empty part between two bars is kept, so later words hold their positions. An empty
        // string gives one empty part.
        for (;;) {
            size_t bar = all.find('|', start);
            parts.push_back(all.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
            if (bar == std::string::npos) break;
            start = bar + 1;
        }
        return parts;
    };
    RowWORDS w;
    w.jobStates = list(IDS_RH_JOB_STATES);
    w.memberStates = list(IDS_RH_MEMBER_STATES);
    w.paused = text(IDS_RH_PAUSED);
    w.kinds = list(IDS_RH_KINDS);
    w.sizeUnits = list(IDS_RH_SIZE_UNITS);
    std::string decimal = text(IDS_RH_DECIMAL);
    // 0 stands for "no usable separator", for an empty string as for one of several bytes;
    // CompleteWords then puts the English one in.
    w.decimal = decimal.size() == 1 ? decimal[0] : 0;
    w.reasons = FailureFormats(text);
    return CompleteWords(w);
}

// An index past the end gives "", which the callers take as the sign to use their English
// fallback. A table that never went through CompleteWords thus works too.
static std::string Word(const std::vector<std::string>& list, size_t index) {
    return index < list.size() ? list[index] : std::string();
}

std::string JobStateName(const JobRecord& record, const RowWORDS& words) {
    std::string word = Word(words.jobStates, (size_t)ShownState(record));
    return word.empty() ? JobStateWord(record) : word;
}

std::string JobErrorName(const JobRecord& record, const RowWORDS& words) { return JobErrorText(record, words.reasons); }

std::string MemberErrorName(const MemberSTATUS& m, const RowWORDS& words) {
    // The reason is used only while its own text equals the error. If the two differ, the reason
    // belongs to some other failure, and the error is shown untranslated.
    if (!m.reason.empty() && FailureText(m.reason) == m.error) return FailureText(m.reason, words.reasons);
    return m.error;
}

std::string MemberStateName(const DestinationSTATE& d, const RowWORDS& words) {
    // 3 is the place of "not tried yet", right after the three MemberState values 0 to 2.
    size_t index = d.tried ? (size_t)d.status.state : 3;
    std::string word = Word(words.memberStates, index);
    return word.empty() ? Word(EnglishWords().memberStates, index) : word;
}

}  // namespace jobmanager
