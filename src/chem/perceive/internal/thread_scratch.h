#pragma once
// Perception's name for the per-thread work buffers.

#include "platform/thread_scratch.h"

namespace QZChem::Perceive {

using QZPlatform::ThreadScratch;

}  // namespace QZChem::Perceive
