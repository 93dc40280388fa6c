// How a file of the spool folder is replaced whole, so that a kill at any moment leaves either
// the old file or the new one, never half of one: the new text is written beside it
// ("<path>.new") and flushed, then moved over it. What a kill leaves of that is put right by
// runhaven alone, at its start; readers only read.
#pragma once

#include <string>

namespace runhaven {

// Puts `fresh` in the place of `path`: in one step on the NT family; on Windows 9x, which
// has no such move, the old file is removed first.
bool ReplaceWith(const std::string& fresh, const std::string& path);
// Replaces `path` whole with `text`, as above. A reader holding the file open can delay the
// move for a second; then the file is written in place.
bool ReplaceTextFile(const std::string& path, const std::string& text);
// What a replacement of a record cut short left in `folder`, put right; for runhaven alone, at
// its start, before it reads the records (a reader that did it would move a record runhaven is
// replacing). A "job-NNNNN.txt.new" becomes the record when the record is gone and the job's
// data file is there (Windows 9x replaces in two steps); any other is removed. Returns how many
// were taken back.
unsigned TakeBackHalfReplaced(const std::string& folder);

}  // namespace runhaven
