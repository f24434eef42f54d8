/*
 * Runs a command script on serial ports from the command line. main checks the arguments
 * (parseArguments, then readPorts to split the port list), loads the resources and hands over to
 * run, which lets the bench drive runPort once per port. runPort reads the script a line at a
 * time, sends each command through the device session, judges the answer and passes it to a
 * Report. The Report turns each answer at once into text, jsonl or JSON pieces on the port's
 * Output, then ends with a summary and the port's outcome. The helpers in the anonymous namespace
 * convert the program's Windows-1252 text to UTF-8 before it is printed or quoted.
 */
#include "ScriptRunner.h"

#include "CodePage.h"
#include "Dexmode.h"
#include "Messages.h"
#include "PortSession.h"
#include "RunnerBench.h"
#include "SDebug.h"
#include "SFile.h"
#include "SMapStringToString.h"
#include "SResources.h"
#include "Zyntra.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// The program's text is Windows-1252; what it prints goes to a terminal or a file as UTF-8.
std::string utf8(const SString& text) {
    return codepage::cp1252ToUtf8(text.getChars(), text.getLength());
}

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                // The cast keeps bytes above 0x7F non-negative where char is signed, so UTF-8
                // bytes are not taken for control characters.
                if ((unsigned char)c < 0x20) {
                    char escaped[8];
                    // Eight bytes hold the six characters of the escape plus the terminator.
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", (unsigned char)c);
                    out += escaped;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

std::string jsonString(const SString& text) {
    return jsonString(utf8(text));
}

void setText(SString& to, const std::string& text) {
    to.setRaw(text.c_str(), int(text.size()));
}

// A localisable text or a system text, resolved and ready for standard error.
std::string plain(const SString& text) {
    SString resolved;
    resolved.append(text);
    // Line breaks become spaces, so a multi-line system message still fits the one-line problem
    // reports.
    resolved.replace("\r\n", " ");
    return utf8(resolved);
}

// One command with its judged answer and the status code's text.
struct Exchange {
    SString command;  // as sent, carriage returns included
    Dexmode::Answer answer;
    SString statusText;
};

// One command as the JSON reports give it.
std::string commandJson(const Exchange& e) {
    const Dexmode::Answer& a = e.answer;
    // A whole answer goes in "answer" and "partial" stays empty. Otherwise "answer" is null and
    // whatever did arrive goes in "partial", so a reader can tell a broken answer from an empty
    // one.
    return "{\"command\":" + jsonString(e.command) +
           ",\"answer\":" + (a.whole() ? jsonString(a.text) : std::string("null")) +
           ",\"partial\":" + jsonString(a.whole() ? SString() : a.text) +
           ",\"ok\":" + (a.ok() ? "true" : "false") + ",\"status\":" + jsonString(a.code) +
           ",\"statusText\":" + jsonString(e.statusText) + ",\"lostBytes\":" + std::to_string(a.lost) + "}";
}

// One command as the text report gives it: "> command", "< OK: answer (status ..)".
std::string commandText(const Exchange& e) {
    const Dexmode::Answer& a = e.answer;
    SString command;
    command.append(e.command);
    // Carriage returns are shown with the same sign the script uses for them, so each command and
    // each answer stays on one report line.
    command.replace("\r", "\xB0");
    SString answer;
    answer.append(a.text);
    answer.replace("\r", "\xB0");
    std::string line = "> " + utf8(command) + "\n< " + (a.ok() ? "OK: " : "ERROR: ") + utf8(answer);
    // Without this gap, an empty answer would leave a double space after "ERROR: " before the
    // note.
    const std::string gap = answer.isEmpty() ? "" : " ";
    // When bytes were lost, only that note is given. Otherwise an answer that is not whole is
    // marked as no answer.
    if (a.lost > 0)
        line += gap + "(incomplete answer: " + std::to_string(a.lost) + " bytes lost)";
    else if (!a.whole())
        line += gap + "(no answer)";
    // The status is shown only when the answer carried a code, and its text only when the status
    // table had one, e.g. "(status 00=OK)".
    if (!a.code.isEmpty()) {
        line += " (status " + utf8(a.code);
        if (!e.statusText.isEmpty()) line += "=" + utf8(e.statusText);
        line += ")";
    }
    return line + "\n";
}

// Writes the report as the run goes: each command as soon as its answer is judged, flushed, so a
// long script shows its progress, a killed run has printed what it did, and nothing piles up. On a
// bench each line of the text report starts with the port and each jsonl command names it.
class Report {
public:
    // The tag is empty on a single port, and much depends on it: text lines get no prefix, jsonl
    // commands get no "port" field, and the summary leaves out stoppedAtError and interrupted.
    Report(ScriptRunner::Output& out, const ScriptRunner& runner, const SString& port)
        : out(out), runner(runner), port(port), tag(runner.bench() ? utf8(port) : std::string()) {}

    // For json this opens the document and its commands array, and finish closes both. So start
    // must come once, before any command.
    void start(bool connectedToDevice) {
        connected = connectedToDevice;
        if (runner.report == ScriptRunner::reportJson) print("{" + headFields() + ",\"commands\":[");
    }
    void command(const Exchange& e) {
        ++count;
        okCount += e.answer.ok() ? 1 : 0;
        if (runner.report == ScriptRunner::reportText)
            print(tagged(commandText(e)));
        else if (runner.report == ScriptRunner::reportJsonl)
            print(tag.empty() ? commandJson(e) + "\n"
                              : "{\"port\":" + jsonString(tag) + "," + commandJson(e).substr(1) + "\n");
        else
            print((count > 1 ? "," : "") + commandJson(e));
    }
    void finish(ScriptRunner::PortOutcome& outcome) {
        outcome.port = port;
        outcome.connected = connected;
        outcome.commands = count;
        outcome.okCount = okCount;
        const std::string& problem = outcome.problem;
        // The tail closes the summary. For json, "]," ends the commands array and the tail ends
        // the document. For jsonl, the tail completes a separate summary object that repeats the
        // head fields.
        std::string tail = "\"exitCode\":" + std::to_string(outcome.exitCode) +
                           ",\"error\":" + (problem.empty() ? std::string("null") : jsonString(problem)) +
                           ",\"okCount\":" + std::to_string(okCount) +
                           ",\"errorCount\":" + std::to_string(count - okCount);
        if (!tag.empty())
            tail += std::string(",\"stoppedAtError\":") + (outcome.stoppedAtError ? "true" : "false") +
                    ",\"interrupted\":" + (outcome.interrupted ? "true" : "false");
        tail += "}\n";
        std::string text;
        if (runner.report == ScriptRunner::reportJson)
            text = "]," + tail;
        else if (runner.report == ScriptRunner::reportJsonl)
            text = "{" + headFields() + "," + tail;
        else if (connected)
            text = tagged("# " + std::to_string(count) + " command(s): " + std::to_string(okCount) + " OK, " +
                          std::to_string(count - okCount) + " ERROR" +
                          (outcome.interrupted      ? " (interrupted)"
                           : outcome.stoppedAtError ? " (stopped at the first ERROR)"
                                                    : "") +
                          (tag.empty() || problem.empty() ? "" : "; " + problem) + "\n");
        else if (!tag.empty())
            text = tagged("# not connected: " + problem + "\n");
        // The Output is finished in every format, even when the text is empty, so it always
        // receives the outcome.
        out.finish(text, outcome);
    }

private:
    // On a bench every line starts with the port: "COM4> command", "COM4< OK: answer".
    std::string tagged(const std::string& lines) const {
        if (tag.empty()) return lines;
        std::string text;
        // Puts the tag before each line ending in a line feed; anything after the last line feed
        // is dropped. Example: "> a\n< OK: b\n" with the tag COM4 becomes "COM4> a\nCOM4< OK:
        // b\n".
        for (size_t start = 0, end; (end = lines.find('\n', start)) != std::string::npos; start = end + 1)
            text += tag + lines.substr(start, end + 1 - start);
        return text;
    }
    std::string headFields() const {
        // Reads connected, so start must have set it first.
        return "\"port\":" + jsonString(port) + ",\"script\":" + jsonString(runner.scriptPath) +
               ",\"timeoutMs\":" + std::to_string(runner.timeoutMs) +
               ",\"connected\":" + (connected ? "true" : "false");
    }
    void print(const std::string& text) { out.write(text); }

    ScriptRunner::Output& out;
    const ScriptRunner& runner;
    const SString port;
    const std::string tag;  // the port on a bench, "" on a single port
    bool connected = false;
    int count = 0;
    int okCount = 0;
};

}  // namespace

bool ScriptRunner::wanted(int argc, char* argv[]) {
    // Only detects "--run" in any position; every other argument is checked by parseArguments.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--run") == 0) return true;
    return false;
}

const char* ScriptRunner::usage() {
    return "  --run SCRIPT --port COMn [--timeout-ms N] [--report text|json|jsonl] [--stop-on-error]\n"
           "        runs the command list in the file SCRIPT on the Zyntra at port COMn without a\n"
           "        window and prints each command with its answer as soon as it came; N: time\n"
           "        limit of one answer in milliseconds (default 800). --report json prints one\n"
           "        JSON document, jsonl one JSON object per command and a summary object last.\n"
           "        --port COM3,COM4,COM7 runs the script on each of these ports at the same\n"
           "        time, --port all on every port from COM1 to COM19 where a Zyntra answers;\n"
           "        each report line then starts with its port, and a summary line per port\n"
           "        and a total line follow. --stop-on-error: a device whose answer says ERROR\n"
           "        stops its own list. Ctrl+C stops every device and closes its port.\n"
           "        Exit status: 0 every answer OK, 1 an answer said ERROR, did not\n"
           "        come or did not come whole, 2 a port did not open or no Zyntra answered\n"
           "        on it (or none was found for all), 64 bad arguments or an unreadable\n"
           "        script file, 130 ended by Ctrl+C.\n";
}

std::string ScriptRunner::jsonText(const SString& text) {
    return jsonString(text);
}

std::string ScriptRunner::shown(const SString& text) {
    return utf8(text);
}

// Splits portName on commas, trims each name and compares the names upper-cased, so "com3,COM3" is
// a duplicate and "All" means all. "COM3, COM4" gives COM3 and COM4. An empty piece, as in
// "COM3,,COM4" or a trailing comma, fails.
bool ScriptRunner::readPorts(SString& error) {
    ports.clear();
    allPorts = false;
    const std::string given(portName.getChars(), size_t(portName.getLength()));
    for (size_t start = 0;;) {
        const size_t comma = given.find(',', start);
        SString name;
        setText(name, given.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        name.trim();
        SString upper(name);
        upper.toUpper();
        if (name.isEmpty()) {
            setText(error, "--port has an empty name in: " + given);
            return false;
        }
        for (const SString& earlier : ports) {
            SString other(earlier);
            if (other.toUpper() == upper) {
                setText(error, "--port names " + std::string(name.getChars(), size_t(name.getLength())) + " twice");
                return false;
            }
        }
        if (upper == "ALL") allPorts = true;
        ports.push_back(name);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (allPorts && ports.size() > 1) {
        setText(error, "--port all stands alone, not in a list: " + given);
        return false;
    }
    // With all, the list is emptied, so bench() rests on allPorts alone.
    if (allPorts) ports.clear();
    return true;
}

bool ScriptRunner::parseArguments(int argc, char* argv[], SString& error) {
    bool haveTimeout = false;
    bool haveReport = false;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--stop-on-error") {
            stopOnError = true;
            continue;
        }
        const bool takesValue =
            name == "--run" || name == "--port" || name == "--timeout-ms" || name == "--report";
        if (!takesValue) {
            setText(error, "unknown argument: " + name);
            return false;
        }
        // An empty string given as the value counts as a missing value.
        if (i + 1 >= argc || argv[i + 1][0] == '\0') {
            const std::string text = name + " needs a value";
            setText(error, text);
            return false;
        }
        const char* value = argv[++i];
        // The script path and the port share the given-twice check through target, which works
        // because each starts out empty; the timeout and the report use their have flags instead.
        SString* target = name == "--run" ? &scriptPath : name == "--port" ? &portName : nullptr;
        if (target != nullptr) {
            if (!target->isEmpty()) {
                const std::string text = name + " given twice";
                setText(error, text);
                return false;
            }
            target->setRaw(value, int(std::strlen(value)));
        } else if (name == "--timeout-ms") {
            char* end = nullptr;
            const long ms = std::strtol(value, &end, 10);
            // strtol must use up the whole value, so "800ms" fails at end. The range is checked
            // before narrowing to int.
            if (haveTimeout || end == value || *end != '\0' || ms < 1 || ms > 600000) {
                const std::string text = std::string(
                                             "--timeout-ms wants a number of milliseconds from 1 to "
                                             "600000, not: ") +
                                         value;
                setText(error, text);
                return false;
            }
            timeoutMs = int(ms);
            haveTimeout = true;
        } else {
            const std::string format = value;
            if (haveReport || (format != "text" && format != "json" && format != "jsonl")) {
                setText(error, "--report wants text, json or jsonl, not: " + format);
                return false;
            }
            report = format == "json" ? reportJson : format == "jsonl" ? reportJsonl : reportText;
            haveReport = true;
        }
    }
    // Checked after the loop because options may come in any order.
    if (scriptPath.isEmpty() || portName.isEmpty()) {
        setText(error, "--run SCRIPT and --port COMn are both needed");
        return false;
    }
    return readPorts(error);
}

std::string ScriptRunner::unreadableScript(const SFile& file) const {
    return "zyntra-terminal: the script file " + utf8(scriptPath) +
           " cannot be read: " + plain(file.getErrorText()) + "\n";
}

int ScriptRunner::run(std::FILE* out, std::FILE* err) {
    return RunnerBench(*this).run(out, err);
}

int ScriptRunner::runPort(const SString& portName, Output& output, const std::atomic<bool>* stop) const {
    // The script is read line by line as the run goes; its first line before the device is touched,
    // so a file that cannot be read fails first.
    SFile file;
    SString line;
    // The read is tried only if the open succeeded. An empty script leaves more false; the device
    // is still connected and reported with zero commands.
    bool more = file.open(scriptPath, "rb", true) && file.readLine(line);
    // The error text is tested, not more, so an empty script passes while an unreadable one
    // returns exitUsage before the port is touched and with no report.
    if (!file.getErrorText().isEmpty()) {
        output.problem(unreadableScript(file));
        return exitUsage;
    }
    // A null stop means nothing can call the run off.
    auto stopped = [stop] { return stop != nullptr && stop->load(); };

    Zyntra device;
    // The device gets the same flag, so its own waits can end on Ctrl+C.
    device.stopFlag = stop;
    int result = exitOk;
    PortOutcome outcome;
    std::string& problem = outcome.problem;
    Report report(output, *this, portName);
    PortSession session(device, portName, PortSession::dexmodeStart);
    // The report's connected flag comes from isOpen, while the session's truth value chooses the
    // path below.
    const bool connected = session.isOpen();
    report.start(connected);
    if (!session) {
        result = exitNoDevice;
        problem = plain(sessionText(session));
        if (!device.lastError.isEmpty()) problem += " (" + plain(device.lastError) + ")";
    } else {
        SMapStringToString statusTexts;
        {
            // The resources note what is used in folder mode: one port at a time asks them.
            static std::mutex resourcesLock;
            // The mutex is static and so shared by every thread, so bench workers load the status
            // texts one at a time.
            std::lock_guard<std::mutex> hold(resourcesLock);
            Dexmode::loadStatusTexts(statusTexts);
        }
        for (; more; more = file.readLine(line)) {
            if (stopped()) {
                outcome.interrupted = true;
                break;
            }
            // The script marks carriage returns with this sign; they become real carriage returns
            // before sending.
            line.replace("\xB0", "\r");
            // Comments and lines with nothing to send are skipped without being counted or
            // reported.
            if (Dexmode::lineKind(line) != Dexmode::lineCommand) continue;
            Exchange exchange;
            exchange.command.append(line);
            exchange.answer = Dexmode::exchange(device, line, timeoutMs);
            const Dexmode::Answer& answer = exchange.answer;
            // A failed write, a broken answer or a timeout each sets problem. Since the loop ends
            // after any answer that is not whole, at most one of these is kept.
            if (answer.outcome == Dexmode::notWritten) {
                problem = "writing to " + utf8(portName) + " failed";
                if (!device.lastError.isEmpty()) problem += ": " + plain(device.lastError);
            } else if (answer.outcome == Dexmode::incomplete) {
                problem = "the answer to: " + utf8(exchange.command) +
                          " did not arrive whole: " + std::to_string(answer.lost) +
                          " bytes were lost, the receive buffer was full";
            } else if (answer.outcome == Dexmode::timedOut) {
                problem = "no answer from " + utf8(portName) + " within " + std::to_string(timeoutMs) +
                          " ms to: " + utf8(exchange.command);
            }
            // Called off by Ctrl+C: the answer was not judged, so it is not reported.
            if (!answer.whole() && stopped()) {
                outcome.interrupted = true;
                break;
            }
            // An unknown code leaves statusText empty.
            if (!answer.code.isEmpty()) statusTexts.lookup(answer.code, exchange.statusText);
            // A later exitUsage or exitInterrupted overrides this.
            if (!answer.ok()) result = exitFailed;
            report.command(exchange);
            // A command that went unanswered, or whose answer lost bytes, leaves the device's state
            // unknown: the rest is not sent.
            if (!answer.whole()) break;
            if (stopOnError && !answer.ok()) {
                outcome.stoppedAtError = true;
                break;
            }
        }
        // A read error in the middle of the script overrides exitFailed with exitUsage.
        if (!file.getErrorText().isEmpty()) {
            result = exitUsage;
            problem =
                "the script file " + utf8(scriptPath) + " cannot be read: " + plain(file.getErrorText());
        }
    }
    // A connection start that failed while Ctrl+C called it off says nothing about the device.
    if (!connected && stopped()) outcome.interrupted = true;
    // Interruption overrides every other result and clears the problem, so no line goes to
    // standard error.
    if (outcome.interrupted) {
        result = exitInterrupted;
        problem.clear();
    }
    outcome.exitCode = result;
    report.finish(outcome);
    // The problem line is written after the summary, with the port in front.
    if (!problem.empty()) output.problem("zyntra-terminal: " + utf8(portName) + ": " + problem + "\n");
    return result;
}

int ScriptRunner::main(int argc, char* argv[]) {
    ScriptRunner runner;
    SString error;
    // On bad arguments, the reason and the usage go straight to stderr, before any resources or
    // ports are touched.
    if (!runner.parseArguments(argc, argv, error)) {
        std::fprintf(stderr,
                     "zyntra-terminal: %s\nusage: zyntra-terminal --run SCRIPT --port COMn [--timeout-ms N] "
                     "[--report text|json|jsonl] [--stop-on-error]\n%s",
                     utf8(error).c_str(), usage());
        return exitUsage;
    }
    // The status texts come from the program's resources; without them answers have no texts.
    globalResources().init();
    return runner.run(stdout, stderr);
}
