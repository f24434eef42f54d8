#pragma once

#include "SString.h"
#include "Zyntra.h"

// The port held for one command. The constructor opens it (with Dexmode's connection start when
// asked: a Zyntra must answer and switch into Dexmode), the port guard is held for the session's
// life, and on every way out (a failed start at once, otherwise the destructor) the port is purged
// and closed with the line it had before.
//
//   PortSession session(device, "COM3", PortSession::dexmodeStart);
//   if (!session) return show(session.failure());
//   Dexmode::exchange(device, "m:main", 800);
class PortSession {
public:
    enum Start { plainStart, dexmodeStart };
    // Why a session is not open; the program names each in its own words.
    enum Failure { noFailure, portNotOpened, noZyntra, noDexmode };

    // An empty portName is no port chosen: nothing is opened and the session fails as a port that
    // did not open.
    PortSession(Zyntra& device, const SString& portName, Start start = plainStart);
    ~PortSession();
    PortSession(const PortSession&) = delete;
    PortSession& operator=(const PortSession&) = delete;

    // The port is open and, for a Dexmode start, the device is in Dexmode.
    bool isOpen() const { return ready; }
    explicit operator bool() const { return ready; }
    // Why the session is not open (the port did not open, no Zyntra answered, it did not switch to
    // Dexmode); noFailure when it is.
    Failure failure() const { return why; }

private:
    void end();

    Zyntra& device;
    Zyntra::Guard guard;
    bool ready = false;
    Failure why = noFailure;
};
