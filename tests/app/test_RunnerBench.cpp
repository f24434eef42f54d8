// "zyntra-terminal --run --port COM3,COM4,..." and "--port all": the program itself on a bench of
// simulators, each on its own pseudo-terminal behind its own port name, with the report read back
// line by line (no line of one port may break into another's).
#include "RunnerProgram.h"
#include "TempDir.h"

#ifdef VYX_HAVE_SIM
#include "ZyntraSim.h"
#endif

#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace {

class RunnerBenchTest : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1); }
    void TearDown() override {
        unmapAll();
        ::unsetenv("XDG_CONFIG_HOME");
    }

    Outcome run(const std::vector<std::string>& args) { return runProgram(dir, args); }
    std::string script(const std::string& text) { return dir.write("script.txt", text); }

    void map(const std::string& port, const std::string& path) {
        ::setenv(("VYX_PORT_" + port).c_str(), path.c_str(), 1);
        mapped.push_back(port);
    }
    void unmapAll() {
        for (const std::string& port : mapped)
            ::unsetenv(("VYX_PORT_" + port).c_str());
        mapped.clear();
    }
#ifdef VYX_HAVE_SIM
    ZyntraSim& simOn(const std::string& port, const ZyntraSimOptions& options = ZyntraSimOptions()) {
        sims[port].reset(new ZyntraSim(options));
        EXPECT_TRUE(sims[port]->start()) << sims[port]->lastError();
        map(port, sims[port]->slavePath());
        return *sims[port];
    }
    std::map<std::string, std::unique_ptr<ZyntraSim>> sims;
#endif

    TempDir dir;
    std::vector<std::string> mapped;
};

// The text report of a bench read back. Every line is "COMn> command", "COMn< OK: ..." or
// "COMn< ERROR: ...", right after its command's line, or a port's summary "COMn# ...", and the
// last line is the total "# ..."; anything else is a broken line.
struct BenchReport {
    struct Port {
        int commands = 0, ok = 0, error = 0;
        std::string summary;
    };
    std::map<std::string, Port> ports;
    std::string total;
    std::string broken;  // the first line that breaks the form, "" when none
};

BenchReport readBench(const std::string& out) {
    static const std::regex line("(COM[0-9]+)(> |< OK: |< ERROR: |# )(.*)");
    BenchReport report;
    const std::vector<std::string> lines = linesOf(out);
    std::string waiting;  // the port whose command line wants its answer line next
    for (size_t i = 0; i < lines.size() && report.broken.empty(); ++i) {
        std::smatch m;
        if (i + 1 == lines.size() && lines[i].compare(0, 2, "# ") == 0 && waiting.empty()) {
            report.total = lines[i];
            break;
        }
        if (!std::regex_match(lines[i], m, line)) {
            report.broken = lines[i];
            break;
        }
        const std::string port = m[1], kind = m[2];
        BenchReport::Port& p = report.ports[port];
        if (kind == "> " && waiting.empty()) {
            waiting = port;
            ++p.commands;
        } else if (kind[0] == '<' && waiting == port) {
            waiting.clear();
            ++(kind == "< OK: " ? p.ok : p.error);
        } else if (kind == "# " && waiting.empty() && p.summary.empty()) {
            p.summary = m[3];
        } else {
            report.broken = lines[i];
        }
    }
    if (report.broken.empty() && report.total.empty()) report.broken = "(no total line)";
    return report;
}

}  // namespace

TEST_F(RunnerBenchTest, PortListsThatMakeNoSenseGive64) {
    const std::string file = script("m:main\n");
    for (const char* ports : {"COM3,,COM4", "COM3,", "COM3,com3", "all,COM3", ","}) {
        const Outcome r = run({"--run", file, "--port", ports});
        EXPECT_EQ(r.exitCode, 64) << ports;
        EXPECT_TRUE(contains(r.err, "usage: zyntra-terminal --run SCRIPT --port COMn")) << ports << r.err;
        EXPECT_EQ(r.out, "") << ports;
    }
    const Outcome help = run({"--help"});
    EXPECT_TRUE(contains(help.out, "--port all")) << help.out;
    EXPECT_TRUE(contains(help.out, "[--stop-on-error]")) << help.out;
}

#ifdef VYX_HAVE_SIM
namespace {

// Forty commands; every fourth reads 255 EEPROM bytes, so long lines of several ports are written
// at the same time.
std::string benchScript() {
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += i % 4 == 3 ? "m:main\xB0mode mm\xB0m:twi\xB0r 50 FF\n" : i % 2 ? "mode\n" : "m:main\n";
    return text;
}

}  // namespace

// The exit code sums up every device; the others run to the end whatever one of them does.
TEST_F(RunnerBenchTest, ExitCodeFollowsEveryDevice) {
    ZyntraSimOptions refusing;
    refusing.misbehaviour = ZyntraSimMisbehaviour::Refusal;
    refusing.misbehaviourScope = ZyntraSimScope::Lines;
    refusing.misbehaveAfter = 5;
    struct Device {
        const char* port;
        enum { Normal, Refusing, Absent } kind;
        int sent;             // lines the device got
        const char* summary;  // its summary line after "COMn# " (the start of it)
    };
    struct Case {
        const char* name;
        std::vector<Device> devices;
        bool stopOnError;
        int exitCode;
        const char* total;
        const char* onError;  // a part of standard error, "" for none
    } cases[] = {
        {"all pass",
         {{"COM3", Device::Normal, 40, "40 command(s): 40 OK, 0 ERROR"},
          {"COM4", Device::Normal, 40, "40 command(s): 40 OK, 0 ERROR"},
          {"COM12", Device::Normal, 40, "40 command(s): 40 OK, 0 ERROR"}},
         false,
         0,
         "# 3 device(s): 3 passed, 0 failed, 0 not connected; 120 command(s): 120 OK, 0 ERROR",
         ""},
        {"one device answers ERROR",
         {{"COM3", Device::Normal, 40, "40 command(s): 40 OK, 0 ERROR"},
          {"COM4", Device::Refusing, 40, "40 command(s): 5 OK, 35 ERROR"},
          {"COM12", Device::Normal, 40, "40 command(s): 40 OK, 0 ERROR"}},
         false,
         1,
         "# 3 device(s): 2 passed, 1 failed (COM4), 0 not connected; 120 command(s): 85 OK, 35 ERROR",
         ""},
        {"--stop-on-error stops that device alone",
         {{"COM3", Device::Normal, 40, "40 command(s): 40 OK, 0 ERROR"},
          {"COM4", Device::Refusing, 6, "6 command(s): 5 OK, 1 ERROR (stopped at the first ERROR)"},
          {"COM12", Device::Normal, 40, "40 command(s): 40 OK, 0 ERROR"}},
         true,
         1,
         "# 3 device(s): 2 passed, 1 failed (COM4), 0 not connected; 86 command(s): 85 OK, 1 ERROR",
         ""},
        {"a port without a device outweighs an ERROR",
         {{"COM3", Device::Normal, 40, "40 command(s): 40 OK, 0 ERROR"},
          {"COM4", Device::Refusing, 40, "40 command(s): 5 OK, 35 ERROR"},
          {"COM12", Device::Absent, 0, "not connected: "}},
         false,
         2,
         "# 3 device(s): 1 passed, 1 failed (COM4), 1 not connected (COM12); 80 command(s): 45 OK, 35 ERROR",
         "zyntra-terminal: COM12: "},
    };
    const std::string file = script(benchScript());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string ports;
        for (const Device& d : c.devices) {
            ports += std::string(ports.empty() ? "" : ",") + d.port;
            if (d.kind == Device::Absent)
                map(d.port, dir.file("no-such-device"));
            else
                simOn(d.port, d.kind == Device::Refusing ? refusing : ZyntraSimOptions());
        }
        std::vector<std::string> args = {"--run", file, "--port", ports};
        if (c.stopOnError) args.push_back("--stop-on-error");
        const Outcome r = run(args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        BenchReport report = readBench(r.out);
        EXPECT_EQ(report.broken, "") << r.out;
        EXPECT_EQ(report.total, c.total);
        for (const Device& d : c.devices) {
            const BenchReport::Port& p = report.ports[d.port];
            EXPECT_EQ(p.summary.substr(0, std::strlen(d.summary)), d.summary) << d.port;
            EXPECT_EQ(p.commands, d.sent) << d.port;
            if (d.kind != Device::Absent) {
                EXPECT_EQ(sims[d.port]->takeLines().size(), size_t(d.sent)) << d.port;
            }
        }
        if (c.onError[0] == '\0')
            EXPECT_EQ(r.err, "");
        else
            EXPECT_TRUE(contains(r.err, c.onError)) << r.err;
        sims.clear();
        unmapAll();
    }
}

// jsonl: each command names its port, a summary object per port, the total last; json: one
// document with a devices array holding each port's report.
TEST_F(RunnerBenchTest, JsonReportsNameTheDevices) {
    ZyntraSimOptions refusing;
    refusing.misbehaviour = ZyntraSimMisbehaviour::Refusal;
    refusing.misbehaviourScope = ZyntraSimScope::Lines;
    refusing.misbehaveAfter = 1;
    simOn("COM3");
    simOn("COM4", refusing);
    const std::string file = script("m:main\nmode\nm:main\xB0mode mm\n");

    const Outcome lines = run({"--run", file, "--port", "COM3,COM4", "--report", "jsonl"});
    EXPECT_EQ(lines.exitCode, 1) << lines.err;
    std::vector<Json> objects;
    for (const std::string& line : linesOf(lines.out)) {
        objects.emplace_back();
        ASSERT_TRUE(JsonReader(line).read(objects.back())) << line;
    }
    ASSERT_EQ(objects.size(), 6u + 2u + 1u) << lines.out;
    std::map<std::string, int> ok, errors;
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(objects[i]["command"].kind, Json::String) << i;
        (objects[i]["ok"].boolean ? ok : errors)[objects[i]["port"].text]++;
    }
    EXPECT_EQ(ok, (std::map<std::string, int>{{"COM3", 3}, {"COM4", 1}}));
    EXPECT_EQ(errors, (std::map<std::string, int>{{"COM4", 2}}));
    EXPECT_EQ(objects[6]["port"].text, "COM3");
    EXPECT_EQ(objects[6]["exitCode"].number, 0);
    EXPECT_EQ(objects[7]["port"].text, "COM4");
    EXPECT_EQ(objects[7]["exitCode"].number, 1);
    EXPECT_EQ(objects[7]["errorCount"].number, 2);
    EXPECT_FALSE(objects[7]["interrupted"].boolean);
    const Json& total = objects[8];
    ASSERT_EQ(total["ports"].items.size(), 2u);
    EXPECT_EQ(total["ports"].items[1].text, "COM4");
    EXPECT_EQ(total["exitCode"].number, 1);
    EXPECT_EQ(total["passed"].number, 1);
    EXPECT_EQ(total["failed"].number, 1);
    EXPECT_EQ(total["okCount"].number, 4);
    EXPECT_EQ(total["errorCount"].number, 2);

    const Outcome document = run({"--run", file, "--port", "COM3,COM4", "--report", "json"});
    EXPECT_EQ(document.exitCode, 1) << document.err;
    Json report;
    ASSERT_TRUE(JsonReader(document.out).read(report)) << document.out;
    EXPECT_EQ(report["exitCode"].number, 1);
    EXPECT_EQ(report["deviceCount"].number, 2);
    const Json& devices = report["devices"];
    ASSERT_EQ(devices.items.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(devices.items[i]["port"].text, i == 0 ? "COM3" : "COM4");
        EXPECT_TRUE(devices.items[i]["connected"].boolean);
        ASSERT_EQ(devices.items[i]["commands"].items.size(), 3u);
        EXPECT_EQ(devices.items[i]["commands"].items[2]["command"].text, "m:main\rmode mm");
        EXPECT_EQ(devices.items[i]["exitCode"].number, double(i));
    }
    EXPECT_FALSE(devices.items[1]["commands"].items[1]["ok"].boolean);
    EXPECT_EQ(devices.items[1]["commands"].items[1]["status"].text, "04");
}

// "all" tries COM1 to COM19 as the port search does: the ports where a Zyntra answers run the
// script, another device or a port that does not open is passed over; none at all gives 2.
TEST_F(RunnerBenchTest, AllRunsOnEveryZyntraFound) {
    ZyntraSimOptions foreign;
    foreign.misbehaviour = ZyntraSimMisbehaviour::ForeignDevice;
    simOn("COM3");
    simOn("COM5", foreign);
    map("COM6", dir.file("no-such-device"));
    simOn("COM9");
    const std::string file = script("m:main\nmode\n");

    const Outcome r = run({"--run", file, "--port", "all"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    BenchReport report = readBench(r.out);
    EXPECT_EQ(report.broken, "") << r.out;
    ASSERT_EQ(report.ports.size(), 2u) << r.out;
    EXPECT_EQ(report.ports["COM3"].summary, "2 command(s): 2 OK, 0 ERROR");
    EXPECT_EQ(report.ports["COM9"].summary, "2 command(s): 2 OK, 0 ERROR");
    EXPECT_EQ(report.total,
              "# 2 device(s): 2 passed, 0 failed, 0 not connected; 4 command(s): 4 OK, 0 ERROR");
    EXPECT_TRUE(sims["COM5"]->takeLines().empty());

    // Their names go with them: another program's pseudo-terminal may take a freed number.
    for (const char* port : {"COM3", "COM9"}) {
        ::unsetenv((std::string("VYX_PORT_") + port).c_str());
        sims.erase(port);
    }
    for (const char* format : {"text", "json"}) {
        const Outcome none = run({"--run", file, "--port", "all", "--report", format});
        EXPECT_EQ(none.exitCode, 2) << format;
        EXPECT_EQ(none.err, "zyntra-terminal: all: no Zyntra found on COM1 to COM19\n") << format;
        if (std::string(format) == "text") {
            EXPECT_EQ(none.out, "# no Zyntra found on COM1 to COM19\n");
            continue;
        }
        Json parsed;
        ASSERT_TRUE(JsonReader(none.out).read(parsed)) << none.out;
        EXPECT_TRUE(parsed["devices"].items.empty());
        EXPECT_EQ(parsed["error"].text, "no Zyntra found on COM1 to COM19");
        EXPECT_EQ(parsed["exitCode"].number, 2);
    }
}

// Ctrl+C in the middle of a late answer: every port is closed with its line as it was found, the
// summaries say what was done, and the exit code is 130; on one port and on a bench alike.
TEST_F(RunnerBenchTest, CtrlCEndsEveryPortCleanly) {
    ZyntraSimOptions late;
    late.misbehaviour = ZyntraSimMisbehaviour::LateAnswer;
    late.misbehaviourScope = ZyntraSimScope::Lines;
    late.misbehaveAfter = 2;
    late.lateAnswerMs = 60000;  // far beyond the test: only Ctrl+C ends the wait
    const struct {
        std::vector<std::string> ports;
        std::vector<std::string> summaries;  // "" ends the list
    } cases[] = {
        {{"COM3"}, {"# 2 command(s): 2 OK, 0 ERROR (interrupted)"}},
        {{"COM3", "COM4", "COM8"},
         {"COM3# 2 command(s): 2 OK, 0 ERROR (interrupted)",
          "COM4# 2 command(s): 2 OK, 0 ERROR (interrupted)",
          "COM8# 2 command(s): 2 OK, 0 ERROR (interrupted)",
          "# 3 device(s): 0 passed, 0 failed, 0 not connected, 3 interrupted; 6 command(s): 6 OK, 0 ERROR; "
          "ended by Ctrl+C"}},
    };
    const std::string file = script("m:main\nmode\nm:main\nmode\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ports.size());
        std::string ports;
        std::vector<int> lines;  // the device side of each port, opened before the program
        std::vector<termios> before(c.ports.size());
        for (size_t i = 0; i < c.ports.size(); ++i) {
            ports += (i > 0 ? "," : "") + c.ports[i];
            lines.push_back(
                ::open(simOn(c.ports[i], late).slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK));
            // A line unlike the device's, so that the program's setting and its undoing show.
            termios other{};
            ASSERT_EQ(::tcgetattr(lines.back(), &other), 0);
            ::cfsetspeed(&other, B9600);
            ASSERT_EQ(::tcsetattr(lines.back(), TCSANOW, &other), 0);
            ASSERT_EQ(::tcgetattr(lines.back(), &before[i]), 0);
        }
        RunningProgram runner({"--run", file, "--port", ports, "--timeout-ms", "120000"});
        const int reported = int(c.ports.size()) * 2 * 2;  // two commands of two lines each
        const std::string first = runner.readLines(reported, 30000);
        ASSERT_EQ(std::count(first.begin(), first.end(), '\n'), reported) << first;
        for (size_t i = 0; i < c.ports.size(); ++i) {
            // The third command has reached the device, whose answer is late.
            size_t received = 0;
            for (int wait = 0; wait < 3000 && received < 3; wait += 10) {
                received += sims[c.ports[i]]->takeLines().size();
                if (received < 3) ::usleep(10000);
            }
            EXPECT_EQ(received, 3u) << "the third was sent, the fourth not";
            termios during{};
            ASSERT_EQ(::tcgetattr(lines[i], &during), 0);
            EXPECT_NE(cfgetospeed(&during), cfgetospeed(&before[i])) << "the program has set the line";
        }

        EXPECT_EQ(runner.interrupt(10000), 130);
        const std::vector<std::string> all = linesOf(runner.readLines(1 << 20, 2000));
        ASSERT_EQ(all.size(), size_t(reported) + c.summaries.size());
        for (size_t i = 0; i < c.summaries.size(); ++i)
            EXPECT_EQ(all[size_t(reported) + i], c.summaries[i]);
        for (size_t i = 0; i < c.ports.size(); ++i) {
            termios after{};
            ASSERT_EQ(::tcgetattr(lines[i], &after), 0);
            EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before[i])) << c.ports[i];
            EXPECT_EQ(after.c_cflag, before[i].c_cflag) << c.ports[i];
            EXPECT_EQ(after.c_iflag, before[i].c_iflag) << c.ports[i];
            EXPECT_EQ(after.c_lflag, before[i].c_lflag) << c.ports[i];
            EXPECT_TRUE(sims[c.ports[i]]->takeLines().empty()) << "nothing sent after Ctrl+C";
            ::close(lines[i]);
        }
        sims.clear();
        unmapAll();
    }
}
#endif
