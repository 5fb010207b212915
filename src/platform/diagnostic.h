#pragma once

// Where the platform layer's diagnostic lines go: the gzip streams' reports of
// damaged input and of zlib failures ("qzigzstream crc error", ...), one line
// of text each, without a level prefix.
//
// The platform layer sits below the error handler and cannot call it, so the
// layer above registers a sink at load: the system layer's hands each line to
// the global error handler at level Info (printed as the text alone), so that
// the calling thread's threshold and a QZErrorCapture on the thread apply to
// it. Without a sink (before that registration runs) a line is written to
// qzstderr, followed by qzendl.

#include <string>

namespace QZPlatform {

// Takes one line (no line break at its end). It may be called from any thread,
// at any time, also during static initialisation and at exit.
using QZDiagnosticSink = void (*)(const std::string& line);

// Installs sink for the whole process (null restores the default, qzstderr) and
// answers the sink it replaces.
QZDiagnosticSink QZSetDiagnosticSink(QZDiagnosticSink sink) noexcept;

// Reports one diagnostic line through the installed sink.
void QZDiagnostic(const std::string& line);

}  // namespace QZPlatform
