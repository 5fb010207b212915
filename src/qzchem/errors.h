#pragma once
// The error model (see qzchem/qzchem.h): the global error handler and the capture that
// collects a thread's messages.

#include "system/error_capture.h"
#include "system/error_handler.h"
