// SPI speed of the programmer: trying every value of a setting against the target, and fixing it.
// The device keeps two settings, "Speed" (spiSpeed, 0..7, clock 8 MHz / 2^v) and "Slow" (spiSlow,
// 1..254, clock 500 kHz / n); for both the clock falls as the value rises.
#include "DieSeite.h"

#include "Dexmode.h"
#include "Messages.h"
#include "PortSession.h"

#include "SDebug.h"
#include "SRegExp.h"
#include "SStringList.h"

namespace {

// What depends on the kind. "Speed" picks the command and the values, "Slow" the start index
// and the value of a device that has none yet; any other text behaves as the other kind.
struct SpiKind {
    explicit SpiKind(const SString& kind) {
        const bool speed = kind == "Speed";
        const bool slow = kind == "Slow";
        setting = speed ? "m:main\rmode mm\rm:set\rspiSpeed" : "m:main\rmode mm\rm:set\rspiSlow";
        first = speed ? 0 : 1;
        last = speed ? 7 : 254;
        unset = slow ? 10 : 7;
        readSignature = "m:main\rmode mm\rrst 00\rpwr 01\rm:spi\rstart ";
        readSignature.append(slow ? "01" : "00");
        // Programming Enable, then Read Signature Byte for the addresses 2, 1 and 0.
        readSignature.append(
            "\rrst 01\rsend AC530000\rsend 30000200\rsend 30000100\rsend 30000000\rrst 00\rend");
        outputId = "spiSpeedAusgabe";
        outputId.append(kind);
        partId = "spiPart";
        partId.append(kind);
    }
    SString withValue(int value) const {
        SString command;
        command.append(setting);
        return command.appendFormat(" %02X", value);
    }

    SString setting;
    SString readSignature;
    int first;
    int last;
    int unset;
    SString outputId;
    SString partId;
};

// Signatures of common AVR parts.
const struct {
    const char* signature;
    const char* name;
} knownParts[] = {
    {"1E9307", "ATmega8"},     {"1E9205", "ATmega48"},   {"1E930A", "ATmega88"},   {"1E9406", "ATmega168"},
    {"1E950F", "ATmega328P"},  {"1E9403", "ATmega16"},   {"1E9502", "ATmega32"},   {"1E960A", "ATmega644P"},
    {"1E9705", "ATmega1284P"}, {"1E9801", "ATmega2560"}, {"1E9007", "ATtiny13"},   {"1E9108", "ATtiny25"},
    {"1E9206", "ATtiny45"},    {"1E930B", "ATtiny85"},   {"1E910A", "ATtiny2313"},
};

}  // namespace

SString DieSeite::spiSignature(const SString& answers) {
    // Each "send" answers the four bytes shifted in and "!"; the fourth byte of a Read Signature
    // Byte instruction is the data. The list holds whole match and byte per answer: entries 3, 5
    // and 7 are the bytes of the addresses 2, 1 and 0.
    SRegExp expression;
    SStringList found;
    SString pid;
    if (expression.findAll(answers, "/(?:[0-9a-f]{6})([0-9a-f]{2})!/i", found) > 0)
        traceWith("DieSeite::spiSpeedTest(..)", found.join(","));
    if (found.getCount() > 7) {
        pid.append(found[7]);
        pid.append(found[5]);
        pid.append(found[3]);
    }
    return pid;
}

SString DieSeite::spiPartText(const SString& signature, bool working) {
    // The page puts its label for the recognised part in front of this line.
    SString text;
    if (working) {
        for (const auto& part : knownParts) {
            if (signature == part.signature) {
                text.append(part.name);
                return text.append(" (").append(signature).append(")");
            }
        }
        text = messageText(Message::spiPartUnknown);
        return text.append(" (").append(signature).append(")");
    }
    if (signature == "000000") return SString(messageText(Message::spiPartZero));
    if (signature == "FFFFFF") return SString(messageText(Message::spiPartFF));
    text = messageText(Message::spiPartNone);
    if (!signature.isEmpty()) text.append(" (").append(signature).append(")");
    return text;
}

void DieSeite::spiSpeedTest(const SString& kindText) {
    SString kind;
    kind.append(kindText);
    const SpiKind spi(kind);
    setElementHtml(spi.outputId, "");
    setElementHtml(spi.partId, "");
    PortSession session(*this, chosenPort(), PortSession::dexmodeStart);
    int ok = session.isOpen();
    SString shown = setStatus(spi.outputId, ok ? Status::ok : Status::error, sessionText(session), true);
    SString answer;
    int old = 255;
    if (ok) {
        ok = sendDexmodeScript(spi.setting, answer);
        if (ok && answer.find("?") >= 0) {
            ok = 0;
        } else if (ok) {
            traceWith("DieSeite::spiSpeedTest(..) oldSpeed-output=", answer);
            SRegExp expression;
            SStringList found;
            if (expression.findAll(answer, "/([0-9a-f]{2})!/i", found) <= 0) {
                ok = 0;
            } else {
                traceWith("DieSeite::spiSpeedTest(..)", found.join(","));
                if (found.getCount() > 1) {
                    SString hex("0x");
                    old = hex.append(found[1]).toInt();
                } else {
                    ok = 0;
                }
            }
        }
        if (old == 255) old = spi.unset;  // the device has no value yet
        if (!ok) shown = setStatus(spi.outputId, Status::error, messageText(Message::spiQueryFailed), true);

        const int queried = ok;
        SString html;
        // The signature at the first value that worked (the fastest clock the target follows), else
        // the one at the last value (the slowest clock).
        SString partSignature;
        bool working = false;
        for (int v = spi.first; v <= spi.last && ok; ++v) {
            // answer still holds the answers before; only a "?" matters in it.
            ok = sendDexmodeScript(spi.withValue(v), answer);
            if (!ok) {
                shown = setStatus(spi.outputId, Status::error, exchangeFailedText(*this), true);
            } else if (answer.find("?") >= 0) {
                shown = setStatus(spi.outputId, Status::error, messageText(Message::spiSetFailed), true);
                ok = 0;
            }
            bool valid = false;
            SString pid;
            if (ok) {
                answer = "";
                ok = sendDexmodeScript(spi.readSignature, answer);
                if (!ok) {
                    shown = setStatus(spi.outputId, Status::error, exchangeFailedText(*this), true);
                } else {
                    pid = spiSignature(answer);
                    valid = pid.startsWith("1E");
                    traceWith("DieSeite::spiSpeedTest(..) pid=", pid);
                }
            }
            if (ok) {
                SString line;
                line.format("DieSeite::spiSpeedTest(..) Setze altes=%d", old);
                globalDebug().trace(line);
                if (!working) {
                    partSignature = "";
                    partSignature.append(pid);
                    working = valid;
                }
                const SString value = SString::fromInt(v);
                html.append(valid ? "<font class='spiSpeedOk'" : "<font class='spiSpeedError'");
                html.append(v == old ? " style='border-width:3px' title='"
                                     : " style='border-width:0px' title='");
                html.append(messageText(Message::spiSetTo));
                html.append(".'>&nbsp;<a href='vyx:spispeedset:");
                html.append(kind).append(":");
                html.append(value).append("'>");
                html.append(value).append("</a>&nbsp;</font> ");
                setElementHtml(spi.outputId, shown = html);
            }
        }

        if (ok) {
            setElementHtml(spi.partId, spiPartText(partSignature, working));
            ok = sendDexmodeScript(spi.withValue(old), answer);
            if (!ok)
                setStatus(spi.outputId, Status::error, exchangeFailedText(*this), true);
            else if (answer.find("?") >= 0)
                setStatus(spi.outputId, Status::error, messageText(Message::spiSetBackFailed), true);
        } else if (queried) {
            // A run that stopped half-way has left some tried value in the device: put the one
            // found at the start back, and say so when that fails too.
            SString back;
            if (!sendDexmodeScript(spi.withValue(old), back) || back.find("?") >= 0)
                setElementHtml(spi.outputId,
                               shown.append("<br>").append(
                                   statusHtml(Status::error, messageText(Message::spiSetBackFailed), true)));
        }
    }
}

void DieSeite::spiSpeedSet(const SString& kindText, int value) {
    SString kind;
    kind.append(kindText);
    const SpiKind spi(kind);
    setElementHtml(spi.outputId, "");
    PortSession session(*this, chosenPort(), PortSession::dexmodeStart);
    int ok = session.isOpen();
    setStatus(spi.outputId, ok ? Status::ok : Status::error, sessionText(session), true);
    if (ok) {
        SString answer;
        ok = sendDexmodeScript(spi.withValue(value), answer);
        if (!ok) {
            setStatus(spi.outputId, Status::error, exchangeFailedText(*this), true);
        } else if (answer.find("?") >= 0) {
            setStatus(spi.outputId, Status::error, messageText(Message::spiSetFailed), true);
            ok = 0;
        } else {
            SString text(messageText(Message::spiSetDone));
            setStatus(spi.outputId, Status::ok, text.append(SString::fromInt(value)), true);
        }
    }
}
