// Graphics part of the host layer. Declarations are added as the check list's painting needs them.
#pragma once

#include "platform/win_types.h"
