#pragma once

#include "SDebug.h"
#include "SNetworkStreamTcp.h"

// The trace channel's output to a monitor program over TCP: the connection is made with the first
// line and kept; a monitor that does not answer then refuses every line (SDebug falls silent).
class STraceStreamTcp : public STraceOutput {
public:
    STraceStreamTcp(const SString& host, int port);
    bool writeLine(const SString& line) override;

    // Switches debug on towards the monitor at host:port.
    static void install(SDebug& debug, const SString& host, int port);
    // The program's start: switches the global channel on when the environment variable
    // VYX_TRACE names a monitor (SDebug::parseSetting); true when it did.
    static bool installFromEnvironment();

private:
    SNetworkStreamTcp stream;
    SString host;
    int port;
    int state = SDebug::NOT_TRIED;
};
