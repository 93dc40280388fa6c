// The files of the spool folder, by subject: plain text files and the logs
// (spool_text_files.h), how a file is replaced whole (spool_replace.h), the job records
// (spool_records.h), the next job's number (spool_numbers.h) and the janitor (spool_janitor.h).
// Include the one a file needs; this header gives them all.
#pragma once

#include "jobmanager/win32/spool_janitor.h"
#include "jobmanager/win32/spool_numbers.h"
#include "jobmanager/win32/spool_records.h"
#include "jobmanager/win32/spool_replace.h"
#include "jobmanager/win32/spool_text_files.h"
