#pragma once

#include "SString.h"
#include "ScriptRunner.h"

#include <atomic>
#include <cstdio>
#include <vector>

// A bench of devices: the script runner on one port or on many at the same time. Each port gets a
// worker thread with a loop of its own and its own port object, and runs the whole script there
// (ScriptRunner::runPort). Report lines of all workers go to one writer that writes each line
// whole and flushes it, in the order the answers come; the summary of each port and a total line
// follow once every worker is done (text and jsonl). The JSON report is one document whose
// devices array holds each port's document, kept in a temporary file while its port runs.
//
// Ctrl+C (SIGINT) calls off every worker: its current wait ends, its port is closed with the line
// restored, and the summaries say what was done; the exit code is then 130. A single port reports
// as it always did, without a port in front of its lines and without a total.
class RunnerBench {
public:
    explicit RunnerBench(const ScriptRunner& runner) : runner(runner) {}
    virtual ~RunnerBench() = default;
    virtual const char* getClassName() const { return "RunnerBench"; }

    // Runs the script on every port the runner names and writes the report; returns the exit code.
    int run(std::FILE* out, std::FILE* err);

    // The ports from COM1 to COM19 where a Zyntra answers, found as the page's port search finds
    // them (the device's version names it), all tried at once; ports the port map has no device
    // for are not opened. Empty once stop is true.
    static std::vector<SString> findZyntras(const std::atomic<bool>* stop);

    static const int firstPort = 1;
    static const int lastPort = 19;

private:
    const ScriptRunner& runner;
};
