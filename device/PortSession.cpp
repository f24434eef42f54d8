#include "PortSession.h"

#include "Dexmode.h"
#include "SDebug.h"

PortSession::PortSession(Zyntra& device, const SString& portName, Start start)
    : device(device), guard(device) {
    if (portName.isEmpty() || !device.open(portName)) {
        why = portNotOpened;
    } else if (start == dexmodeStart) {
        const SString version = device.getVersion();
        if (version.find("Zyntra") < 0)
            why = noZyntra;
        else if (!device.sendCmd("m"))
            why = noDexmode;
        device.purge();
    }
    ready = why == noFailure;
    SString line("PortSession::PortSession(..) ");
    line.append(portName, portName.getLength());
    line.appendFormat(" ready=%d", ready ? 1 : 0);
    globalDebug().trace(line);
    if (!ready) end();
}

PortSession::~PortSession() {
    end();
}

void PortSession::end() {
    device.close(0);
    // Last, with the reader stopped: what it still took in while the port closed is gone too, so
    // the next session starts on an empty receive buffer.
    device.purge();
}
