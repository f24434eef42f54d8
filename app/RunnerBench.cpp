#include "RunnerBench.h"

#include "EndRequests.h"
#include "EventLoop.h"
#include "PortSession.h"
#include "SComPortMap.h"
#include "SFile.h"
#include "Zyntra.h"

#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

namespace {

// Standard output and standard error of all workers: one lock around each write and its flush, so
// a line of one port never breaks into a line of another.
class LineWriter {
public:
    LineWriter(std::FILE* out, std::FILE* err) : out(out), err(err) {}
    void toOut(const std::string& text) { write(out, text); }
    void toErr(const std::string& text) { write(err, text); }

private:
    void write(std::FILE* to, const std::string& text) {
        std::lock_guard<std::mutex> hold(lock);
        std::fwrite(text.data(), 1, text.size(), to);
        std::fflush(to);
    }
    std::mutex lock;
    std::FILE* out;
    std::FILE* err;
};

// One port's share of the report. Its lines go straight to the writer; on a bench its summary
// waits for the end, and its JSON document goes to a temporary file until the devices array is
// written, so memory stays flat however long the script is (without a temporary file it is held).
class PortShare : public ScriptRunner::Output {
public:
    PortShare(LineWriter& lines, const ScriptRunner& runner, const SString& port)
        : lines(lines),
          runner(runner),
          inDocument(runner.bench() && runner.report == ScriptRunner::reportJson) {
        outcome.port = port;
        if (inDocument) file = std::tmpfile();
    }
    ~PortShare() override {
        if (file != nullptr) std::fclose(file);
    }
    PortShare(const PortShare&) = delete;
    PortShare& operator=(const PortShare&) = delete;

    void write(const std::string& text) override {
        if (!inDocument)
            lines.toOut(text);
        else if (file != nullptr)
            std::fwrite(text.data(), 1, text.size(), file);
        else
            held += text;
    }
    void finish(const std::string& text, const ScriptRunner::PortOutcome& result) override {
        outcome = result;
        finished = true;
        if (!runner.bench())
            lines.toOut(text);
        else if (inDocument)
            write(text.substr(0, text.size() - (!text.empty() && text.back() == '\n' ? 1 : 0)));
        else
            summary = text;
    }
    void problem(const std::string& line) override { lines.toErr(line); }

    // A run that ended before its report began (the script file went away meanwhile; its line is
    // on standard error): a summary all the same.
    void standIn() {
        if (runner.report == ScriptRunner::reportText) {
            summary = ScriptRunner::shown(outcome.port) + "# not run\n";
            return;
        }
        const std::string object = "{\"port\":" + ScriptRunner::jsonText(outcome.port) +
                                   ",\"connected\":false,\"exitCode\":" + std::to_string(outcome.exitCode) +
                                   "}";
        if (inDocument)
            write(object);
        else
            summary = object + "\n";
    }

    // The port's JSON document into to.
    void copyDocument(std::FILE* to) {
        std::fputs(held.c_str(), to);
        if (file == nullptr) return;
        std::rewind(file);
        char chunk[8192];
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
            std::fwrite(chunk, 1, n, to);
    }

    ScriptRunner::PortOutcome outcome;
    bool finished = false;
    std::string summary;

private:
    LineWriter& lines;
    const ScriptRunner& runner;
    const bool inDocument;
    std::FILE* file = nullptr;
    std::string held;
};

// Exit codes by weight: an unreadable script over a missing device over a failed answer.
int weight(int exitCode) {
    switch (exitCode) {
        case ScriptRunner::exitUsage:
            return 3;
        case ScriptRunner::exitNoDevice:
            return 2;
        case ScriptRunner::exitFailed:
            return 1;
        default:
            return 0;
    }
}

// Counts of the devices and their commands, and the total line and fields they make.
struct Totals {
    int devices = 0, passed = 0, failed = 0, notConnected = 0, interrupted = 0;
    int commands = 0, okCount = 0;
    std::string failedPorts, notConnectedPorts;
    int exitCode = ScriptRunner::exitOk;

    void add(const ScriptRunner::PortOutcome& o) {
        ++devices;
        commands += o.commands;
        okCount += o.okCount;
        const std::string name = ScriptRunner::shown(o.port);
        if (o.exitCode == ScriptRunner::exitOk)
            ++passed;
        else if (o.exitCode == ScriptRunner::exitInterrupted)
            ++interrupted;
        else if (o.exitCode == ScriptRunner::exitNoDevice)
            ++notConnected, notConnectedPorts += (notConnectedPorts.empty() ? "" : ", ") + name;
        else
            ++failed, failedPorts += (failedPorts.empty() ? "" : ", ") + name;
        if (weight(o.exitCode) > weight(exitCode)) exitCode = o.exitCode;
    }
    std::string line(bool stopped) const {
        std::string text = "# " + std::to_string(devices) + " device(s): " + std::to_string(passed) +
                           " passed, " + std::to_string(failed) + " failed" + named(failedPorts) + ", " +
                           std::to_string(notConnected) + " not connected" + named(notConnectedPorts);
        if (interrupted > 0) text += ", " + std::to_string(interrupted) + " interrupted";
        text += "; " + std::to_string(commands) + " command(s): " + std::to_string(okCount) + " OK, " +
                std::to_string(commands - okCount) + " ERROR";
        return text + (stopped ? "; ended by Ctrl+C\n" : "\n");
    }
    std::string fields() const {
        return "\"deviceCount\":" + std::to_string(devices) + ",\"passed\":" + std::to_string(passed) +
               ",\"failed\":" + std::to_string(failed) + ",\"notConnected\":" + std::to_string(notConnected) +
               ",\"okCount\":" + std::to_string(okCount) +
               ",\"errorCount\":" + std::to_string(commands - okCount);
    }
    static std::string named(const std::string& ports) { return ports.empty() ? "" : " (" + ports + ")"; }
};

// Runs body on one thread per item with a loop of its own, while this thread keeps dispatching
// its loop (where Ctrl+C arrives); returns once every one is done. An item whose thread cannot
// start runs on this thread instead.
template <typename Body>
void onThreads(size_t count, Body body) {
    std::atomic<size_t> running{0};
    std::vector<std::thread> threads;
    for (size_t i = 0; i < count; ++i) {
        ++running;
        try {
            threads.emplace_back([&running, &body, i] {
                {
                    EventLoop::ThreadLoop loop;
                    body(i);
                }
                --running;
                EventLoop::wake();
            });
        } catch (const std::system_error&) {
            --running;
            body(i);
        }
    }
    while (running.load() > 0)
        EventLoop::waitUntil(1000, [&running] { return running.load() == 0; });
    for (std::thread& t : threads)
        t.join();
}

}  // namespace

std::vector<SString> RunnerBench::findZyntras(const std::atomic<bool>* stop) {
    std::vector<SString> candidates;
    for (int i = firstPort; i <= lastPort; ++i) {
        SString name;
        name.format("COM%d", i);
        if (!SComPortMap::resolve(name).isEmpty()) candidates.push_back(name);
    }
    std::vector<char> zyntra(candidates.size(), 0);  // each thread writes its own element
    onThreads(candidates.size(), [&](size_t i) {
        Zyntra device;
        device.stopFlag = stop;
        PortSession session(device, candidates[i]);
        if (session) zyntra[i] = device.getVersion().find("Zyntra") >= 0;
    });
    std::vector<SString> found;
    for (size_t i = 0; i < candidates.size(); ++i)
        if (zyntra[i] && !(stop != nullptr && stop->load())) found.push_back(candidates[i]);
    return found;
}

int RunnerBench::run(std::FILE* out, std::FILE* err) {
    LineWriter lines(out, err);
    std::atomic<bool> stop{false};
    EndRequests::watchInterrupt([&stop] { stop = true; });
    struct Unwatch {
        ~Unwatch() { EndRequests::watchInterrupt(nullptr); }
    } unwatch;

    // A script that cannot be read fails before any port is touched, once for all of them.
    {
        SFile file;
        SString first;
        if (!(file.open(runner.scriptPath, "rb", true) && file.readLine(first)) &&
            !file.getErrorText().isEmpty()) {
            lines.toErr(runner.unreadableScript(file));
            return ScriptRunner::exitUsage;
        }
    }

    std::vector<SString> ports = runner.allPorts ? findZyntras(&stop) : runner.ports;
    std::string problem;
    if (runner.allPorts && ports.empty() && !stop.load()) {
        char text[80];
        std::snprintf(text, sizeof text, "no Zyntra found on COM%d to COM%d", firstPort, lastPort);
        problem = text;
        lines.toErr("zyntra-terminal: all: " + problem + "\n");
    }

    std::vector<std::unique_ptr<PortShare>> shares;
    for (const SString& port : ports)
        shares.emplace_back(new PortShare(lines, runner, port));
    onThreads(ports.size(),
              [&](size_t i) { shares[i]->outcome.exitCode = runner.runPort(ports[i], *shares[i], &stop); });

    Totals totals;
    for (const auto& share : shares) {
        if (!share->finished) share->standIn();
        totals.add(share->outcome);
    }
    const bool stopped = stop.load();
    int exitCode = stopped         ? int(ScriptRunner::exitInterrupted)
                   : ports.empty() ? int(ScriptRunner::exitNoDevice)
                                   : totals.exitCode;
    if (stopped) lines.toErr("zyntra-terminal: ended by Ctrl+C; every port is closed\n");
    if (!runner.bench()) return exitCode;

    // The summaries, in the order the ports were named, then the total.
    std::string portList;
    for (const SString& port : ports)
        portList += (portList.empty() ? "" : ",") + ScriptRunner::jsonText(port);
    const std::string head = "\"ports\":[" + portList +
                             "],\"script\":" + ScriptRunner::jsonText(runner.scriptPath) +
                             ",\"timeoutMs\":" + std::to_string(runner.timeoutMs);
    const std::string tail =
        ",\"exitCode\":" + std::to_string(exitCode) +
        ",\"error\":" + (problem.empty() ? "null" : ScriptRunner::jsonText(SString(problem.c_str()))) + "," +
        totals.fields() + ",\"interrupted\":" + (stopped ? "true" : "false") + "}\n";
    if (runner.report == ScriptRunner::reportJson) {
        // The workers are done: nobody else writes now.
        std::fputs(("{" + head + ",\"devices\":[").c_str(), out);
        for (size_t i = 0; i < ports.size(); ++i) {
            if (i > 0) std::fputc(',', out);
            shares[i]->copyDocument(out);
        }
        std::fputs(("]" + tail).c_str(), out);
        std::fflush(out);
    } else {
        for (const auto& share : shares)
            lines.toOut(share->summary);
        lines.toOut(runner.report == ScriptRunner::reportJsonl ? "{" + head + tail
                    : problem.empty()                          ? totals.line(stopped)
                                                               : "# " + problem + "\n");
    }
    return exitCode;
}
