#include "EnvVar.h"
#include "PortSession.h"
#include "PtyDevice.h"
#include "TempDir.h"
#include "TestText.h"
#include "Zyntra.h"

#include <gtest/gtest.h>

#include <termios.h>

#include <string>

// Every way out of a session leaves the port closed, its line as it was and the port guard free.

namespace {

// A line the device's own (19200 8N1) is not, so a restored line shows.
bool setSlowLine(PtyDevice& device) {
    termios t;
    if (!device.lineSettings(t)) return false;
    cfsetispeed(&t, B2400);
    cfsetospeed(&t, B2400);
    return device.setLineSettings(t);
}

speed_t lineSpeed(PtyDevice& device) {
    termios t;
    return device.lineSettings(t) ? cfgetospeed(&t) : speed_t(0);
}

// Ends early from inside the session, as a command does that has nothing left to do.
bool sendUnlessOpen(Zyntra& device, bool& wasOpen, bool& wasHeld) {
    PortSession session(device, "COM12");
    wasOpen = device.isOpen();
    wasHeld = device.isHeld();
    if (session) return false;
    return device.write("never") != 0;
}

}  // namespace

TEST(PortSession, APlainSessionClosesWithTheLineRestored) {
    PtyDevice device("COM12");
    ASSERT_TRUE(device.ok());
    ASSERT_TRUE(setSlowLine(device));
    Zyntra zyntra;
    {
        PortSession session(zyntra, "COM12");
        ASSERT_TRUE(session.isOpen()) << zyntra.lastError.getChars();
        EXPECT_EQ(session.failure(), PortSession::noFailure);
        EXPECT_TRUE(zyntra.isOpen());
        EXPECT_TRUE(zyntra.isHeld());
        EXPECT_EQ(lineSpeed(device), speed_t(B19200));
    }
    EXPECT_FALSE(zyntra.isOpen());
    EXPECT_FALSE(zyntra.isHeld());
    EXPECT_EQ(lineSpeed(device), speed_t(B2400));
}

TEST(PortSession, AnEarlyReturnClosesThePort) {
    PtyDevice device("COM12");
    ASSERT_TRUE(device.ok());
    ASSERT_TRUE(setSlowLine(device));
    Zyntra zyntra;
    bool wasOpen = false, wasHeld = false;
    EXPECT_FALSE(sendUnlessOpen(zyntra, wasOpen, wasHeld));
    EXPECT_TRUE(wasOpen);
    EXPECT_TRUE(wasHeld);
    EXPECT_FALSE(zyntra.isOpen());
    EXPECT_FALSE(zyntra.isHeld());
    EXPECT_EQ(lineSpeed(device), speed_t(B2400));
}

TEST(PortSession, APortThatDoesNotOpenFailsAsNotOpened) {
    TempDir dir;
    // A plain file opens but has no line to set: Zyntra::open closes it again itself.
    const std::string notALine = dir.write("not-a-line", "");
    EnvVar plainFile("VYX_PORT_COM13", notALine.c_str());
    EnvVar nothing("VYX_PORT_COM14", dir.file("missing").c_str());
    struct Case {
        const char* name;
        const char* port;
    } cases[] = {{"no port chosen", ""}, {"no device", "COM14"}, {"the line cannot be set", "COM13"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Zyntra zyntra;
        PortSession session(zyntra, c.port, PortSession::dexmodeStart);
        EXPECT_FALSE(session.isOpen());
        EXPECT_EQ(session.failure(), PortSession::portNotOpened);
        EXPECT_FALSE(zyntra.isOpen());
    }
    Zyntra zyntra;
    EXPECT_EQ(zyntra.open("COM13"), 0);
    EXPECT_FALSE(zyntra.isOpen());
    EXPECT_FALSE(zyntra.lastError.isEmpty());
}

#ifdef VYX_HAVE_SIM
#include "ZyntraSim.h"

TEST(PortSession, ADexmodeStartFailsClosedOrSucceedsInDexmode) {
    struct Case {
        const char* name;
        ZyntraSimMisbehaviour misbehaviour;
        int after;  // frames answered before the misbehaviour starts
        PortSession::Failure failure;
    } cases[] = {
        {"a Zyntra", ZyntraSimMisbehaviour::None, 0, PortSession::noFailure},
        {"a foreign device", ZyntraSimMisbehaviour::ForeignDevice, 0, PortSession::noZyntra},
        {"no switch to Dexmode", ZyntraSimMisbehaviour::NoAnswer, 1, PortSession::noDexmode},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZyntraSimOptions options;
        options.misbehaviour = c.misbehaviour;
        options.misbehaviourScope = ZyntraSimScope::Frames;
        options.misbehaveAfter = c.after;
        ZyntraSim sim(options);
        ASSERT_TRUE(sim.start()) << sim.lastError();
        EnvVar port("VYX_PORT_COM15", sim.slavePath().c_str());
        Zyntra zyntra;
        {
            PortSession session(zyntra, "COM15", PortSession::dexmodeStart);
            EXPECT_EQ(session.failure(), c.failure);
            EXPECT_EQ(session.isOpen(), c.failure == PortSession::noFailure);
            // A failed start is closed at once, before the caller shows why.
            EXPECT_EQ(zyntra.isOpen(), session.isOpen());
            if (session) {
                EXPECT_EQ(sim.state().mode, 'm');
            }
        }
        EXPECT_FALSE(zyntra.isOpen());
        EXPECT_FALSE(zyntra.isHeld());
    }
}
#endif
