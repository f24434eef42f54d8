#include "RunnerBench.h"

#include "EndRequests.h"
#include "EventLoop.h"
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
// written, so memory stays flat however long the script is.
class PortShare : public ScriptRunner::Output {
public:
    PortShare(LineWriter& lines, const ScriptRunner& runner) : lines(lines), runner(runner) {
        if (runner.bench() && runner.report == ScriptRunner::reportJson) document = std::tmpfile();
    }
    ~PortShare() override {
        if (document != nullptr) std::fclose(document);
    }
    PortShare(const PortShare&) = delete;
    PortShare& operator=(const PortShare&) = delete;

    bool ready() const { return !runner.bench() || runner.report != ScriptRunner::reportJson || document; }

    void write(const std::string& text) override {
        if (document != nullptr)
            std::fwrite(text.data(), 1, text.size(), document);
        else
            lines.toOut(text);
    }
    void finish(const std::string& text, const ScriptRunner::PortOutcome& result) override {
        outcome = result;
        finished = true;
        if (!runner.bench())
            lines.toOut(text);
        else if (document != nullptr)
            write(text.substr(0, text.size() - (!text.empty() && text.back() == '\n' ? 1 : 0)));
        else
            summary = text;
    }
    void problem(const std::string& line) override { lines.toErr(line); }

    // The port's JSON document into out.
    void copyDocument(std::FILE* to) {
        if (document == nullptr) return;
        std::rewind(document);
        char chunk[8192];
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, document)) > 0;)
            std::fwrite(chunk, 1, n, to);
    }

    ScriptRunner::PortOutcome outcome;
    bool finished = false;
    std::string summary;

private:
    LineWriter& lines;
    const ScriptRunner& runner;
    std::FILE* document = nullptr;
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
        std::string text = "# " + std::to_string(devices) + " device(s): " + std::to_string(passed) + " passed, " +
                           std::to_string(failed) + " failed" + named(failedPorts) + ", " +
                           std::to_string(notConnected) + " not connected" + named(notConnectedPorts);
        if (interrupted > 0) text += ", " + std::to_string(interrupted) + " interrupted";
        text += "; " + std::to_string(commands) + " command(s): " + std::to_string(okCount) + " OK, " +
                std::to_string(commands - okCount) + " ERROR";
        return text + (stopped ? "; ended by Ctrl+C\n" : "\n");
    }
    std::string fields() const {
        return "\"deviceCount\":" + std::to_string(devices) + ",\"passed\":" + std::to_string(passed) +
               ",\"failed\":" + std::to_string(failed) + ",\"notConnected\":" + std::to_string(notConnected) +
               ",\"okCount\":" + std::to_string(okCount) + ",\"errorCount\":" + std::to_string(commands - okCount);
    }
    static std::string named(const std::string& ports) { return ports.empty() ? "" : " (" + ports + ")"; }
};

// Runs body on one thread per item with a loop of its own, while this thread keeps dispatching
// its loop (where Ctrl+C arrives); returns once every one is done. False for an item whose thread
// could not start.
template <typename Body>
std::vector<bool> onThreads(size_t count, Body body) {
    std::atomic<size_t> running{0};
    std::vector<std::thread> threads;
    std::vector<bool> started(count, false);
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
            started[i] = true;
        } catch (const std::system_error&) {
            --running;
        }
    }
    while (running.load() > 0)
        EventLoop::waitUntil(1000, [&running] { return running.load() == 0; });
    for (std::thread& t : threads)
        t.join();
    return started;
}

}  // namespace

std::vector<SString> RunnerBench::findZyntras(const std::atomic<bool>* stop) {
    std::vector<SString> candidates;
    for (int i = firstPort; i <= lastPort; ++i) {
        SString name;
        name.format("COM%d", i);
        if (!SComPortMap::resolve(name).isEmpty()) candidates.push_back(name);
    }
    std::unique_ptr<std::atomic<bool>[]> zyntra(new std::atomic<bool>[candidates.size()]);
    onThreads(candidates.size(), [&](size_t i) {
        zyntra[i] = false;
        Zyntra device;
        device.stopFlag = stop;
        if (device.open(candidates[i])) zyntra[i] = device.getVersion().find("Zyntra") >= 0;
        device.close(0);
    });
    std::vector<SString> found;
    for (size_t i = 0; i < candidates.size(); ++i)
        if (zyntra[i].load() && !(stop != nullptr && stop->load())) found.push_back(candidates[i]);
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
    for (size_t i = 0; i < ports.size(); ++i)
        shares.emplace_back(new PortShare(lines, runner));
    const std::vector<bool> started = onThreads(ports.size(), [&](size_t i) {
        if (shares[i]->ready()) {
            shares[i]->outcome.exitCode = runner.runPort(ports[i], *shares[i], &stop);
        } else {
            shares[i]->outcome.exitCode = ScriptRunner::exitNoDevice;
            shares[i]->outcome.problem = "no temporary file for its report";
        }
    });

    Totals totals;
    for (size_t i = 0; i < ports.size(); ++i) {
        ScriptRunner::PortOutcome& outcome = shares[i]->outcome;
        outcome.port = ports[i];
        if (!started[i]) {
            outcome.exitCode = ScriptRunner::exitNoDevice;
            outcome.problem = "no thread could be started for it";
        }
        // A port whose run did not get as far as its report (its thread or its report file was
        // missing, the script went away): its line on standard error and a summary all the same.
        if (!shares[i]->finished) {
            const std::string name = ScriptRunner::shown(ports[i]);
            if (outcome.problem.empty()) outcome.problem = "not run";
            if (!started[i] || !shares[i]->ready())
                lines.toErr("zyntra-terminal: " + name + ": " + outcome.problem + "\n");
            shares[i]->summary = runner.report == ScriptRunner::reportJsonl
                                     ? "{\"port\":" + ScriptRunner::jsonText(ports[i]) +
                                           ",\"connected\":false,\"exitCode\":" + std::to_string(outcome.exitCode) +
                                           ",\"error\":" + ScriptRunner::jsonText(SString(outcome.problem.c_str())) + "}\n"
                                     : name + "# not run: " + outcome.problem + "\n";
        }
        totals.add(outcome);
    }
    const bool stopped = stop.load();
    int exitCode = stopped ? int(ScriptRunner::exitInterrupted)
                   : ports.empty() ? int(ScriptRunner::exitNoDevice)
                                   : totals.exitCode;
    if (stopped) lines.toErr("zyntra-terminal: ended by Ctrl+C; every port is closed\n");
    if (!runner.bench()) return exitCode;

    // The summaries, in the order the ports were named, then the total.
    std::string portList;
    for (const SString& port : ports)
        portList += (portList.empty() ? "" : ",") + ScriptRunner::jsonText(port);
    const std::string head = "\"ports\":[" + portList + "],\"script\":" + ScriptRunner::jsonText(runner.scriptPath) +
                             ",\"timeoutMs\":" + std::to_string(runner.timeoutMs);
    const std::string tail = ",\"exitCode\":" + std::to_string(exitCode) +
                             ",\"error\":" + (problem.empty() ? "null" : ScriptRunner::jsonText(SString(problem.c_str()))) + "," +
                             totals.fields() + ",\"interrupted\":" + (stopped ? "true" : "false") + "}\n";
    if (runner.report == ScriptRunner::reportJson) {
        // The workers are done: nobody else writes now.
        std::fputs(("{" + head + ",\"devices\":[").c_str(), out);
        for (size_t i = 0; i < ports.size(); ++i) {
            if (i > 0) std::fputc(',', out);
            if (shares[i]->finished)
                shares[i]->copyDocument(out);
            else
                std::fputs(("{\"port\":" + ScriptRunner::jsonText(ports[i]) + ",\"connected\":false,\"exitCode\":" +
                            std::to_string(shares[i]->outcome.exitCode) + "}")
                               .c_str(),
                           out);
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
