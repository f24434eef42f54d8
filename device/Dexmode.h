#pragma once

#include "SMapStringToString.h"
#include "SString.h"

#include <functional>

class SComPort;

// The Dexmode rules shared by the page's terminal and the command-line script runner: how a
// command list line is read, how one line is sent and what its answer says. The connection start
// is PortSession's.
class Dexmode {
public:
    // What a line of a command list is, after trimming: empty lines and "#" comments are skipped,
    // "!cls" empties the output, "!echo" carries a comment from index 6 on, anything else (also
    // other "!" lines) is a device command.
    enum LineKind { lineSkip, lineClear, lineEcho, lineCommand };
    // Trims line in place and tells its kind.
    static LineKind lineKind(SString& line);

    // What became of one line sent: answered (a whole answer line came), notWritten, timedOut (no
    // whole line within the time limit) or incomplete (bytes of the answer were lost to a full
    // receive buffer).
    enum Outcome { answered, notWritten, timedOut, incomplete };

    // A device answer read apart, on its bytes as they came (carriage returns stay carriage
    // returns). A status code "{XX}" (two upper-case hex digits) at the start of the answer or
    // right behind a carriage return, followed by exactly "OK" or by text without tabs, line or page
    // feeds that ends in "ERROR", is the answer's code; the last such place counts, and every
    // "{XX}" of that code is taken out of the text. An answer that did not come whole is an ERROR
    // whatever it says, and its code stands anywhere such text follows it.
    struct Answer {
        SString raw;         // the answer trimmed, code included; what came of it when it did not come whole
        SString text;        // raw without its "{XX}"
        SString code;        // "" when the answer carries none
        bool error = false;  // "ERROR" stands in text, or the answer did not come whole
        Outcome outcome = answered;
        int lost = 0;  // bytes of the answer the full receive buffer dropped
        bool whole() const { return outcome == answered; }
        bool ok() const { return whole() && !error; }
    };
    // Judges a trimmed answer; whole false: what came of one that did not end in time.
    static Answer judge(const SString& answer, bool whole = true);

    // The one Dexmode exchange: writes line and a line feed, calls written (when given) once the
    // write is done or has failed, waits up to timeoutMs for the answer line and judges it.
    static Answer exchange(SComPort& port, const SString& line, int timeoutMs,
                           const std::function<void()>& written = nullptr);

    // Fills texts from the resource "twiStatus.txt" (code=text lines); empty when it is missing.
    static void loadStatusTexts(SMapStringToString& texts);
};
