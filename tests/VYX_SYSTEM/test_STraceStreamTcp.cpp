/*
 * Tests that an SDebug channel, once STraceStreamTcp::install points it at a TCP monitor, sends
 * each traced line ending in CR LF, cuts formatted lines at 4999 characters, and never retries
 * after a failed first connection. A LoopbackListener plays the monitor. Each test but the last
 * uses its own SDebug; the last switches on the global channel through VYX_TRACE.
 */
#include "LoopbackListener.h"
#include "STraceStreamTcp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

TEST(STraceStreamTcp, OffUntilEnabledThenEveryLineArrivesWithCrLf) {
    LoopbackListener monitor;
    ASSERT_TRUE(monitor.ok());
    SDebug debug;
    debug.trace("vorher");
    // Before install, a trace does not try to connect, so no connection waits at the listener and
    // the state stays NOT_TRIED.
    EXPECT_FALSE(monitor.connectionPending(0));
    EXPECT_EQ(debug.getConnectionState(), SDebug::NOT_TRIED);

    STraceStreamTcp::install(debug, "localhost", monitor.port());
    debug.trace("SComPort::open(..) eins");
    debug.traceFormat("DieSeite::spiSpeedTest(..) Setze altes=%d", 7);
    debug.trace("");
    ASSERT_TRUE(monitor.acceptOne());
    // The empty trace still sends a bare CR LF, so the three lines arrive as one stream of
    // want.size() bytes.
    std::string want = "SComPort::open(..) eins\r\nDieSeite::spiSpeedTest(..) Setze altes=7\r\n\r\n";
    EXPECT_EQ(monitor.read(want.size()), want);
    EXPECT_EQ(debug.getConnectionState(), SDebug::CONNECTED);
}

TEST(STraceStreamTcp, FormattedLinesAreCutAt4999Characters) {
    LoopbackListener monitor;
    SDebug debug;
    STraceStreamTcp::install(debug, "127.0.0.1", monitor.port());
    debug.traceFormat("%s|", std::string(6000, 'x').c_str());
    ASSERT_TRUE(monitor.acceptOne());
    // The 6000 x's plus "|" make 6001 characters; the cut keeps 4999, so the "|" never arrives and
    // CR LF follows: 5001 bytes.
    EXPECT_EQ(monitor.read(5001), std::string(4999, 'x') + "\r\n");
}

TEST(STraceStreamTcp, FailedConnectionIsNeverRetried) {
    // No listener is on this port yet, so the first trace's connection fails.
    int port = LoopbackListener::freePort();
    SDebug debug;
    STraceStreamTcp::install(debug, "127.0.0.1", port);
    debug.trace("niemand hoert zu");
    EXPECT_EQ(debug.getConnectionState(), SDebug::FAILED);

    // A listener now on the same port shows whether a later trace tries again.
    LoopbackListener lateMonitor(port);
    ASSERT_TRUE(lateMonitor.ok());
    debug.trace("zweite Zeile");
    debug.traceFormat("dritte %s", "Zeile");
    // A connection attempt would already wait in the listener's queue when trace returns.
    EXPECT_FALSE(lateMonitor.connectionPending(100));
    EXPECT_EQ(debug.getConnectionState(), SDebug::FAILED);
}

// The only test here that touches the global channel: the program's start reads VYX_TRACE.
TEST(STraceStreamTcp, GlobalChannelIsSwitchedOnByVyxTrace) {
    LoopbackListener monitor;
    std::string setting = "127.0.0.1:" + std::to_string(monitor.port());
    setenv("VYX_TRACE", setting.c_str(), 1);
    EXPECT_TRUE(STraceStreamTcp::installFromEnvironment());
    globalDebug().trace("global");
    unsetenv("VYX_TRACE");
    ASSERT_TRUE(monitor.acceptOne());
    EXPECT_EQ(monitor.read(8), "global\r\n");
    EXPECT_TRUE(globalDebug().isEnabled());
}
