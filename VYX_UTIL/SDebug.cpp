/*
 * Carries trace lines to the installed STraceOutput under one mutex and records whether the first
 * line written since the last setOutput was taken. A refused first line makes every later trace
 * and traceFormat return early until a new output is set. parseSetting turns a VYX_TRACE value
 * into host and port without touching the channel.
 */
#include "SDebug.h"

#include "RawText.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

SDebug::SDebug() : connectionState(NOT_TRIED) {}

SDebug::~SDebug() = default;

void SDebug::setOutput(std::unique_ptr<STraceOutput> newOutput) {
    std::lock_guard<std::mutex> hold(lineLock);
    output = std::move(newOutput);
    connectionState = NOT_TRIED;
}

void SDebug::trace(const SString& text) {
    std::lock_guard<std::mutex> hold(lineLock);
    if (!output || connectionState == FAILED) return;
    SString line(text);
    line.append("\r\n");
    const bool taken = output->writeLine(line);
    // Only the first line decides; a later refusal by a CONNECTED output leaves the state as it
    // is.
    if (connectionState == NOT_TRIED) connectionState = taken ? CONNECTED : FAILED;
}

void SDebug::traceFormat(const char* fmt, ...) {
    {
        std::lock_guard<std::mutex> hold(lineLock);
        if (!output || connectionState == FAILED) return;  // no formatting for a silent channel
    }
    char buffer[5000];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    trace(SString(buffer));
}

bool SDebug::parseSetting(const char* value, SString& host, int& port) {
    if (value == nullptr || value[0] == 0) return false;
    if (std::strcmp(value, "1") == 0) {
        host = "localhost";
        port = 5001;
        return true;
    }
    // The last colon splits, so "a:b:7000" gives host "a:b". An empty host or port, a sign,
    // trailing text or a port outside 1..65535 is refused.
    const char* colon = std::strrchr(value, ':');
    if (colon == nullptr || colon == value || colon[1] == 0) return false;
    char* end = nullptr;
    long number = std::strtol(colon + 1, &end, 10);
    if (*end != 0 || number < 1 || number > 65535 || colon[1] == '-' || colon[1] == '+') return false;
    host = rawText(value, int(colon - value));
    port = int(number);
    return true;
}

SDebug& globalDebug() {
    static SDebug* debug = new SDebug();  // never destroyed: objects trace until the very end
    return *debug;
}
