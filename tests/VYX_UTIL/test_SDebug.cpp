/*
 * Tests SDebug's line handling through a recording STraceOutput instead of a network. The channel
 * stays off until setOutput; every line then gets CR LF, formatted lines are cut at 4999
 * characters, and a refused first line leaves the state FAILED for later lines too. parseSetting's
 * reading of the trace setting value is checked case by case.
 */
#include "SDebug.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Keeps every line it is given; refuses them all when told to, as a monitor that does not answer.
class RecordedOutput : public STraceOutput {
public:
    // Holds lines by reference, so the vector must outlive the output that setOutput takes.
    explicit RecordedOutput(std::vector<std::string>& lines, bool refuse = false)
        : lines(lines), refuse(refuse) {}
    // Returning false stands for a monitor that does not answer; a line passed in already ends in
    // CR LF, as the expected vectors show.
    bool writeLine(const SString& line) override {
        if (refuse) return false;
        // Copies getLength() bytes rather than stopping at the first zero byte.
        lines.emplace_back(line.getChars(), size_t(line.getLength()));
        return true;
    }

private:
    std::vector<std::string>& lines;
    bool refuse;
};

}  // namespace

TEST(SDebugTest, OffUntilGivenAnOutputThenEveryLineArrivesWithCrLf) {
    std::vector<std::string> lines;
    SDebug debug;
    debug.trace("vorher");
    EXPECT_FALSE(debug.isEnabled());
    EXPECT_EQ(debug.getConnectionState(), SDebug::NOT_TRIED);

    debug.setOutput(std::make_unique<RecordedOutput>(lines));
    debug.trace("SComPort::open(..) eins");
    debug.traceFormat("DieSeite::spiSpeedTest(..) Setze altes=%d", 7);
    debug.trace("");
    // The empty trace still yields a line of just CR LF.
    EXPECT_EQ(lines, (std::vector<std::string>{"SComPort::open(..) eins\r\n",
                                               "DieSeite::spiSpeedTest(..) Setze altes=7\r\n", "\r\n"}));
    EXPECT_EQ(debug.getConnectionState(), SDebug::CONNECTED);
}

TEST(SDebugTest, FormattedLinesAreCutAt4999Characters) {
    std::vector<std::string> lines;
    SDebug debug;
    debug.setOutput(std::make_unique<RecordedOutput>(lines));
    debug.traceFormat("%s|", std::string(6000, 'x').c_str());
    EXPECT_EQ(lines, std::vector<std::string>{std::string(4999, 'x') + "\r\n"});
}

TEST(SDebugTest, ARefusedFirstLineSilencesTheChannel) {
    std::vector<std::string> lines;
    SDebug debug;
    debug.setOutput(std::make_unique<RecordedOutput>(lines, true));
    debug.trace("niemand hoert zu");
    EXPECT_EQ(debug.getConnectionState(), SDebug::FAILED);
    // The state stays FAILED after a second line; with refuse set, nothing is ever recorded.
    debug.trace("zweite Zeile");
    EXPECT_EQ(debug.getConnectionState(), SDebug::FAILED);
    EXPECT_TRUE(lines.empty());
}

// "1" alone means localhost:5001; host:port needs a host before the colon and a port of digits
// only from 1 to 65535, so "0", a bare host, ":5001", "monitor:", 0, 65536, "50x" and "+50" are
// all refused. Null and empty mean off.
TEST(SDebugTest, TraceSettingValues) {
    struct Case {
        const char* value;
        bool on;
        const char* host;
        int port;
    } cases[] = {
        {nullptr, false, "", 0},
        {"", false, "", 0},
        {"1", true, "localhost", 5001},
        {"monitor.local:6000", true, "monitor.local", 6000},
        {"127.0.0.1:65535", true, "127.0.0.1", 65535},
        {"0", false, "", 0},
        {"monitor", false, "", 0},
        {":5001", false, "", 0},
        {"monitor:", false, "", 0},
        {"monitor:0", false, "", 0},
        {"monitor:65536", false, "", 0},
        {"monitor:50x", false, "", 0},
        {"monitor:+50", false, "", 0},
    };
    for (const Case& c : cases) {
        SString host;
        int port = 0;
        EXPECT_EQ(SDebug::parseSetting(c.value, host, port), c.on) << (c.value ? c.value : "(unset)");
        // For refused values host and port are not checked, so what parseSetting leaves in them
        // then is not relied on.
        if (!c.on) continue;
        EXPECT_EQ(host, c.host);
        EXPECT_EQ(port, c.port);
    }
}
