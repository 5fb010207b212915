#pragma once
// The RapidJSON text writer behind every JSON text this folder writes: compact output
// into a growing UTF-8 buffer (256 bytes at first), NaN and the infinities as bare words.

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace QZChem {

using QZJSONTextBuffer = rapidjson::StringBuffer;
using QZJSONTextWriter = rapidjson::Writer<QZJSONTextBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>,
                                           rapidjson::CrtAllocator, rapidjson::kWriteNanAndInfFlag>;

}  // namespace QZChem
