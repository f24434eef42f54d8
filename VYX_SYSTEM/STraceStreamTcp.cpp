/*
 * Sends trace lines to a TCP monitor. It connects on the first line and keeps the outcome, so a
 * connection is tried only once.
 */
#include "STraceStreamTcp.h"

#include <cstdlib>

STraceStreamTcp::STraceStreamTcp(const SString& host, int port) : host(host), port(port) {}

bool STraceStreamTcp::writeLine(const SString& line) {
    if (state == SDebug::NOT_TRIED)
        state = stream.createClient(nullptr, port, host) ? SDebug::CONNECTED : SDebug::FAILED;
    if (state != SDebug::CONNECTED) return false;
    stream.send(line);
    return true;
}

void STraceStreamTcp::install(SDebug& debug, const SString& host, int port) {
    debug.setOutput(std::make_unique<STraceStreamTcp>(host, port));
}

bool STraceStreamTcp::installFromEnvironment() {
    SString host;
    int port = 0;
    // Without a setting that parseSetting accepts, the global channel stays as it is.
    if (!SDebug::parseSetting(std::getenv("VYX_TRACE"), host, port)) return false;
    install(globalDebug(), host, port);
    return true;
}
