// The NT face's route to the job manager: its service's named pipe (see service_pipe.cpp).
#pragma once

#include "transport/port_job.h"

// Sends every job of this module over the pipe from now on.
void UseServicePipe();
// Lets a job's connection go (a job not ended is dropped at the job manager).
void PipeRelease(PortJobDATA* job);
