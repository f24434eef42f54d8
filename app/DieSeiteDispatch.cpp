// Page commands: every "vyx:<command>:<arguments>" navigation of the page is cancelled here and
// its command run. Commands that talk to the device hold the port for their whole run; one that
// arrives while another still waits for the device is refused with a busy text, never nested.
#include "DieSeite.h"

#include "Dialogs.h"
#include "PortSession.h"
#include "SDebug.h"
#include "SNumList.h"

bool DieSeite::eepromHexText(const SString& dataText, SString& hex) {
    SNumList numbers;
    SString rejected;
    // On a syntax error the box shows the rejected token and hex is left untouched.
    if (!numbers.parse(dataText, true, &rejected)) {
        SString text("Syntaxfehler in den Daten bei:\n");
        text.append(rejected);
        dialogs().messageBox(text, "Info", MB_ICONINFORMATION);
        return false;
    }
    for (int i = 0; i < numbers.getCount(); ++i) {
        const int value = numbers.getAt(i);
        // Each value in 0..255 adds two hex characters: 16 and 255 give "10FF".
        if (value >= 0 && value <= 255) {
            hex.appendFormat("%2X", value);
            continue;
        }
        // A value out of range is only reported in a box and skipped; the result stays true, so
        // the remaining bytes are still written.
        SString text("Ung\xFCltge Zahl in den Daten (0-255):\n");
        text.append(SString::fromInt(value, true, 10));
        dialogs().messageBox(text, "Info", MB_ICONINFORMATION);
    }
    return true;
}

int DieSeite::onBeforeNavigate2(IDispatch* /*browser*/, const SString& url, const SString& /*targetFrame*/,
                                VARIANT* /*postData*/, const SString& /*headers*/) {
    SString line("DieSeite::onBeforeNavigate2(..) url:");
    globalDebug().trace(line.append(url));
    int ok = 1;
    int cancel = 0;

    // Only "vyx:" URLs are cancelled; any other navigation goes ahead, with ok and cancel left at
    // 1 and 0 for the closing trace.
    if (url.startsWith("vyx:")) {
        line = "DieSeite::onBeforeNavigate2(..): ";
        globalDebug().trace(line.append(url));
        cancel = 1;
        // The port name is read here for testPort; the other commands look it up themselves.
        const SString port = getElementValue("port");
        SString arg;
        arg.append(url);
        // The first split drops "vyx" and the second takes the command, so
        // "vyx:spispeedset:Speed:3" leaves cmd "spispeedset" and arg "Speed:3".
        arg.splitOff(":");
        const SString cmd = arg.splitOff(":");

        // The status element of a command that talks to the device; empty for the others.
        SString statusId;
        // Only commands given a status element talk to the device; that element receives the busy
        // text when they are refused.
        if (cmd == "testPort" || cmd == "portSearch" || cmd == "modus" || cmd == "smartcmd")
            statusId = "zyntra_info";
        else if (cmd == "spispeedtest" || cmd == "spispeedset") {
            SString kind;
            // A copy is split so that arg keeps "Speed:3" for spiSpeedSet; the status element
            // becomes "spiSpeedAusgabeSpeed".
            kind.append(arg);
            statusId = SString("spiSpeedAusgabe") + kind.splitOff(":");
        } else if (cmd.startsWith("vexo_"))
            statusId = "vexo_info";
        else if (cmd == "dexmode" && arg.startsWith("send"))
            statusId = "dexmode_info";

        // A refused command is still cancelled (cancel is 1); only ok drops to 0.
        if (!statusId.isEmpty() && isPortBusy()) {
            showBusy(statusId, url);
            ok = 0;
        } else {
            // The port is held only for device commands and is released when this block ends;
            // setLang and the output and script file commands run without holding it.
            Guard use(*this, !statusId.isEmpty());
            if (cmd == "setLang") {
                setLanguage(arg);
            } else if (cmd == "testPort") {
                testPort(port, 1);
            } else if (cmd == "portSearch") {
                portSearch();
            } else if (cmd == "modus" || cmd == "smartcmd") {
                PortSession session(*this, chosenPort());
                // ok is 0 when the chosen port cannot be opened, and otherwise is sendCmd's result
                // for the rest of the URL.
                ok = session && sendCmd(arg);
            } else if (cmd == "spispeedtest") {
                spiSpeedTest(arg);
            } else if (cmd == "spispeedset") {
                const SString kind = arg.splitOff(":");
                spiSpeedSet(kind, arg.toInt());
            } else if (cmd == "vexo_setTime") {
                vexoSetTime(arg);
            } else if (cmd == "vexo_setTemp") {
                vexoSetTemp();
            } else if (cmd == "vexo_startTemp") {
                vexoStartTemp();
            } else if (cmd == "vexo_readEeprom") {
                // Address and count come from the page's input fields, not from the URL.
                const int address = getElementValue("vexoEepromReadAdr").toInt();
                const int count = getElementValue("vexoEepromReadAnz").toInt();
                SString trace;
                trace.format("DieSeite::onBeforeNavigate2(..) vexo_readEeprom adr=%d anz=%d", address, count);
                globalDebug().trace(trace);
                vexoReadEeprom(address, count, 1);
            } else if (cmd == "vexo_writeEeprom") {
                const SString address = getElementValue("vexoEepromWriteAdr");
                SString hex;
                // The EEPROM is written only when the data text parsed; the address is also taken
                // from the page.
                if (eepromHexText(getElementValue("vexoEepromWriteData"), hex))
                    vexoWriteEeprom(address.toInt(), hex);
            } else if (cmd == "dexmode") {
                if (arg == "output_clear")
                    outputClear();
                else if (arg == "scriptload")
                    scriptLoad();
                else if (arg == "scriptsave")
                    scriptSave();
                else if (arg == "outputsave")
                    outputSave();
                else if (arg.startsWith("send"))
                    ok = dexmodeSend(arg == "sendList");
            }
        }
    }

    // ok only reaches this trace line; the browser gets cancel alone.
    line = " DieSeite::onBeforeNavigate2(..)(";
    line.append(url);
    line.appendFormat(") ENDE: ok=%d, cancel=%d", ok, cancel);
    globalDebug().trace(line);
    return cancel;
}
