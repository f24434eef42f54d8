#pragma once

#include "SString.h"

#include <memory>
#include <mutex>

// Where the trace channel's lines go. The program installs the TCP stream to a monitor
// (STraceStreamTcp) at its start; tests may install an output of their own.
class STraceOutput {
public:
    virtual ~STraceOutput() = default;
    // Takes one line, CR LF included. false when the output cannot take lines at all (the monitor
    // did not answer); the channel is then silent for good.
    virtual bool writeLine(const SString& line) = 0;
};

// The trace channel: sends text lines (each followed by CR LF) to the output it is given. It is
// off until it has one. An output that refuses the first line silences the channel for good,
// without any message. Trace lines name class and method: "SComPort::open(..) ...".
// Calls come from the user-interface thread and from the script runner's device threads: one lock
// keeps each line whole and the first line's verdict taken once.
class SDebug {
public:
    enum ConnectionState { NOT_TRIED = 0, CONNECTED = 1, FAILED = 2 };

    SDebug();
    virtual ~SDebug();
    virtual const char* getClassName() const { return "SDebug"; }

    void trace(const SString& text);
    // Formats into 5000 characters at most (longer output is cut) and traces the result.
    void traceFormat(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

    // Switches tracing on towards output (nullptr: off); the output is tried at the next line.
    void setOutput(std::unique_ptr<STraceOutput> output);
    bool isEnabled() const { return output != nullptr; }
    // NOT_TRIED until the output took or refused its first line, then CONNECTED or FAILED.
    int getConnectionState() const { return connectionState; }

    // Reads a VYX_TRACE value: "1" is the monitor at localhost:5001, "host:port" that monitor.
    // false (tracing stays off) for an unset or empty value and anything else.
    static bool parseSetting(const char* value, SString& host, int& port);

private:
    std::unique_ptr<STraceOutput> output;
    int connectionState;
    std::mutex lineLock;
};

// The program's trace channel; off until the program gives it an output.
SDebug& globalDebug();
