// Port test, port search and the firmware check of a found device. A port name reaches a device
// through the port map (USB serial adapters are found there), so these functions only ever speak
// of "COM1" ... "COM19".
#include "DieSeite.h"
#include "Messages.h"
#include "SApplication.h"

#include "Dialogs.h"
#include "PortSession.h"
#include "SComPortMap.h"
#include "SDebug.h"
#include "SRegExp.h"
#include "SStringList.h"

namespace {

const char* const infoId = "zyntra_info";

// Said instead of the plain "could not open" when the device is there but this user may not open
// it: the usual cause on Linux, and one the user can put right.
SString noPermissionText(const SString& portName) {
    SString text(
        messageText(Message::noPermission));
    text.append(" (");
    text.append(portName);
    text.append(": ");
    text.append(SComPortMap::resolve(portName));
    return text.append(")");
}

}  // namespace

int DieSeite::testPort(const SString& portNameText, int showMessages) {
    // The busy pointer for the whole test; the search's tests nest inside one another's count.
    SWaitCursor waitCursor;
    SString name;
    name.append(portNameText);
    traceWith("DieSeite::testPort(..) suche an Port ", name);
    int result = 0;
    if (!name.startsWith("COM")) {
        if (showMessages) setStatus(infoId, Status::error, messageText(Message::portChoice));
    } else {
        PortSession session(*this, name);
        const bool denied = !session && openWasDenied();
        traceWith("DieSeite::testPort(..) 0 ", settings.port);
        if (!session) {
            if (denied && portDenied.isEmpty()) portDenied.append(name);
            if (showMessages)
                setStatus(infoId, Status::error,
                          denied ? noPermissionText(name) : SString(messageText(Message::portNotOpened)));
        } else {
            const SString version = getVersion();
            traceWith("DieSeite::testPort(..) ver ", version);
            // Only a Zyntra names itself so; another device or the bytes of an unfinished answer
            // do not make the port the Zyntra's.
            if (version.find("Zyntra") < 0) {
                if (showMessages) setStatus(infoId, Status::error, messageText(Message::notFoundOnPort));
            } else {
                traceWith("DieSeite::testPort(..) 1 ", name);
                SString shown;
                shown.append(version).htmlEncode();
                setStatus(infoId, Status::ok, shown);
                result = 1;
                traceWith("DieSeite::testPort(..) 2 ", name);
                sendCmd("p");
                traceWith("DieSeite::testPort(..) 3 ", name);
                checkFirmware(name, version);
            }
        }
        traceWith("DieSeite::testPort(..) 9 ", name);
    }
    return result;
}

void DieSeite::portSearch() {
    portDenied = "";
    int found = 0;
    SString name;
    for (int i = 1; !found && i <= 19; ++i) {
        name.format("COM%d", i);
        found = testPort(name, 0);
    }
    if (found) {
        setElementValue("port", name);
    } else {
        SString text(
            messageText(Message::noZyntra));
        if (!portDenied.isEmpty()) text.append(" ").append(noPermissionText(portDenied));
        setStatus(infoId, Status::error, text);
    }
}

int DieSeite::checkFirmware(const SString& portName, const SString& version) {
    // The last "V" followed by digits, a dot and digits; major and minor compare as numbers, so
    // V2.10 is newer than V2.5.
    SRegExp expression;
    SStringList groups;
    if (expression.findAll(version, "/.*V(\\d+)\\.(\\d+)/", groups) <= 0 || groups.getCount() < 3) return 1;
    SString line("DieSeite::testPort(..) gefunden an Port ");
    line.append(portName).append(" Version ");
    line.append(groups[1]).append(groups[2]);
    globalDebug().trace(line);
    const int major = groups[1].toInt();
    const int minor = groups[2].toInt();
    const int lowestMajor = minFirmwareVersion / 10;
    const int lowestMinor = minFirmwareVersion % 10;
    if (major > lowestMajor || (major == lowestMajor && minor >= lowestMinor)) return 1;
    dialogs().messageBox(
        messageText(Message::firmwareOld),
        "Alte Firmware", MB_ICONERROR);
    return 0;
}
