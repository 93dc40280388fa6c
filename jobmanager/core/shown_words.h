// The words jobs and destinations are shown in, by runhaven's window and by volaxctl alike: the
// states of jobs and of destinations, the kinds of destinations, the units of sizes. One table
// for both, from the language module they chose (its window strings), with the English words
// built in for any the module lacks. The logs keep the English state names of job_record.h.
#pragma once

#include "jobmanager/core/destination_states.h"
#include "jobmanager/core/job_record.h"

#include <functional>
#include <string>
#include <vector>

namespace jobmanager {

struct RowWORDS {
    std::vector<std::string> jobStates;     // by JobState: queued, printing, delivered, failed, cancelled, unconfirmed
    std::vector<std::string> memberStates;  // idle, printing, down, not tried yet
    std::string paused;                     // after a member's state: ", paused"
    std::vector<std::string> kinds;         // by DestinationKind: printer port, network printer (RAW), ...
    std::vector<std::string> sizeUnits;     // bytes, KB, MB, GB, TB
    char decimal = '.';                     // the decimal separator of sizes
    std::vector<std::string> reasons;       // the formats of failures' codes (FailureFormats); English where empty
};
RowWORDS EnglishWords();
// `words` with each missing or empty word taken from EnglishWords().
RowWORDS CompleteWords(const RowWORDS& words);
// The words of a language module, read with `text` (the string of a resource id, "" when the
// module lacks it), completed.
RowWORDS WordsFrom(const std::function<std::string(unsigned)>& text);

// The last failure of a job, in these words (JobErrorText).
std::string JobErrorName(const JobRecord& record, const RowWORDS& words);
// The last failure of a destination, in these words: its reason while that is the failure
// `error` says, else `error` as it is.
std::string MemberErrorName(const MemberSTATUS& member, const RowWORDS& words);
// The word of the state a job is shown in (ShownState).
std::string JobStateName(const JobRecord& record, const RowWORDS& words);
// The word of a destination's state ("not tried yet" before any job went to it), without ", paused".
std::string MemberStateName(const DestinationSTATE& destination, const RowWORDS& words);

}  // namespace jobmanager
