#include "transport/job_failure.h"

#include "core/face_rules.h"

// Appends `text` to the NUL-terminated `line` of `size` bytes, cutting what does not fit.
static void AppendCut(LPSTR line, int size, LPCSTR text) {
    int length = lstrlenA(line);
    if (length < size - 1) lstrcpynA(line + length, text, size - length);
}

void ReportJobFailure(const PortJobDATA* job, DWORD code, LPCSTR why) {
    if (!faceRules.reportFailure) return;
    char line[FAILURE_TEXT_SIZE];
    line[0] = 0;
    AppendCut(line, sizeof line, "job \"");
    AppendCut(line, sizeof line, job->header.documentName);
    AppendCut(line, sizeof line, "\" on port ");
    AppendCut(line, sizeof line, job->header.portName);
    AppendCut(line, sizeof line, " failed: ");
    AppendCut(line, sizeof line, why);
    faceRules.reportFailure(code, line);
}
