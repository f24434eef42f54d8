#pragma once

#include "SString.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

class SFile;

// The command-line script runner: "zyntra-terminal --run SCRIPT --port COM3 [--timeout-ms N]
// [--report text|json|jsonl] [--stop-on-error]". It opens the port as the page's terminal does,
// runs the script's lines with the command list's rules ("#" comments, "!echo" and "!cls" have
// nothing to send, "\xB0" is a carriage return), and prints each command with its answer, OK or
// ERROR, and the status text as soon as the answer is judged. The script is read as it runs and
// nothing is kept of a command once it is printed, so memory stays the same however long the
// script is. No window and no display: it runs before any of the window system is touched.
//
// --port also takes a list ("COM3,COM4,COM7") or "all": the same script then runs on every port at
// once (RunnerBench), and each line of the report names its port.
//
// Exit codes: exitOk every answer OK; exitFailed an answer said ERROR, did not come or did not
// come whole; exitNoDevice the port did not open or no Zyntra answered on it; exitUsage bad
// arguments or an unreadable script file; exitInterrupted Ctrl+C ended the run. What went wrong
// with the port or the device is one line on standard error.
class ScriptRunner {
public:
    virtual ~ScriptRunner() = default;
    virtual const char* getClassName() const { return "ScriptRunner"; }

    enum ExitCode { exitOk = 0, exitFailed = 1, exitNoDevice = 2, exitUsage = 64, exitInterrupted = 130 };

    SString scriptPath;
    SString portName;  // as given: one port, a list or "all"
    int timeoutMs = 800;
    // A device whose answer says ERROR stops its own list; the other devices go on.
    bool stopOnError = false;
    // text: lines for people; json: one document; jsonl: one object per command, then a summary.
    enum ReportFormat { reportText, reportJson, reportJsonl };
    ReportFormat report = reportText;
    // portName read apart: the ports named, or allPorts for "all".
    std::vector<SString> ports;
    bool allPorts = false;
    // The report of a bench (several ports, or "all") names each line's port, and each device's
    // summary says whether its list was cut short.
    bool bench() const { return allPorts || ports.size() > 1; }

    // What the run on one port came to.
    struct PortOutcome {
        SString port;
        bool connected = false;
        int commands = 0;
        int okCount = 0;
        int exitCode = exitOk;
        std::string problem;  // UTF-8, "" when none
        bool stoppedAtError = false;
        bool interrupted = false;
    };
    // Where the run on one port writes.
    class Output {
    public:
        virtual ~Output() = default;
        // The report as it grows: whole lines of the text and jsonl reports, pieces of the JSON one.
        virtual void write(const std::string& text) = 0;
        // The report's last part (the port's summary) and what the run came to.
        virtual void finish(const std::string& text, const PortOutcome& outcome) = 0;
        // A whole line for standard error.
        virtual void problem(const std::string& line) = 0;
    };

    // True when argv asks for the runner ("--run" anywhere).
    static bool wanted(int argc, char* argv[]);
    // Reads the runner's arguments; false with the reason in error.
    bool parseArguments(int argc, char* argv[], SString& error);
    // Reads portName apart into ports or allPorts; false with the reason in error.
    bool readPorts(SString& error);
    // The usage lines of the runner's options.
    static const char* usage();
    // Runs the script file on every port asked for and writes the report to out; returns the exit
    // code.
    int run(std::FILE* out, std::FILE* err);
    // Runs the script file on one port: opens it, sends each line, judges its answer, closes it.
    // Ends early, the port closed, once stop is true. Returns the port's exit code.
    int runPort(const SString& port, Output& output, const std::atomic<bool>* stop) const;
    // The standard error line of a script file that cannot be read.
    std::string unreadableScript(const SFile& file) const;
    // JSON string and UTF-8 text of the program's Windows-1252 text, for the bench's summaries.
    static std::string jsonText(const SString& text);
    static std::string shown(const SString& text);
    // Arguments, run and report: the whole of "zyntra-terminal --run ...".
    static int main(int argc, char* argv[]);
};
