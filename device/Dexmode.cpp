/*
 * Reads command-list lines and judges device answers for the Dexmode exchange. exchange writes one
 * line, reads one answer line and hands the trimmed text to judge; judge uses codePlace to find
 * the status code, strips it from the text and sets the error flag, and exchange then corrects the
 * outcome from what the port reported. loadStatusTexts separately fills a code-to-text map from a
 * resource.
 */
#include "Dexmode.h"

#include "SComPort.h"
#include "SDebug.h"
#include "SFile.h"
#include "SResources.h"
#include "SStringList.h"

#include <cstring>

// The trim comes before the tests, so an indented "#" comment is still skipped, and the caller
// keeps the trimmed text.
Dexmode::LineKind Dexmode::lineKind(SString& line) {
    line.trim();
    if (line.isEmpty() || line.startsWith("#")) return lineSkip;
    if (line.startsWith("!cls")) return lineClear;
    if (line.startsWith("!echo")) return lineEcho;
    return lineCommand;
}

namespace {

// Only upper-case hex digits count, so "{0a}" is never a code.
bool isCodeDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// Where the answer's "{XX}" starts, -1 when it has none. Status text may run over carriage
// returns (the page once saw them as "<br>"), never over a tab, line feed or page feed.
int codePlace(const SString& answer, bool whole) {
    const char* chars = answer.getChars();
    const int length = answer.getLength();
    int lastBreak = -1;
    for (int i = 0; i < length; ++i)
        if (chars[i] >= '\t' && chars[i] <= '\f') lastBreak = i;
    // Scanning back from the end makes the last valid place win; length-4 is the last start with
    // room for four characters, so an answer shorter than four gives no code.
    for (int p = length - 4; p >= 0; --p) {
        if (p > 0 && chars[p - 1] != '\r') continue;
        if (chars[p] != '{' || !isCodeDigit(chars[p + 1]) || !isCodeDigit(chars[p + 2]) ||
            chars[p + 3] != '}')
            continue;
        const int rest = p + 4;
        const int restLength = length - rest;
        // An exact "OK" tail is accepted before the break test; e.g. "{0A}OK" returns 0.
        if (whole && restLength == 2 && chars[rest] == 'O' && chars[rest + 1] == 'K') return p;
        if (lastBreak >= rest) continue;
        // restLength > 5 asks for at least one character before "ERROR", so "{1F}ERROR" gives no
        // code while "{1F} bad ERROR" gives 0; an answer that did not come whole accepts any tail
        // free of breaks.
        if (!whole || (restLength > 5 && std::memcmp(chars + length - 5, "ERROR", 5) == 0)) return p;
    }
    return -1;
}

}  // namespace

Dexmode::Answer Dexmode::judge(const SString& answerText, bool whole) {
    Answer answer;
    answer.raw.append(answerText, answerText.getLength());
    answer.text.append(answerText, answerText.getLength());
    const int place = codePlace(answer.raw, whole);
    if (place >= 0) {
        answer.code = answer.raw.mid(place + 1, 2);
        SString braced("{");
        braced.append(answer.code, answer.code.getLength());
        braced.append("}");
        answer.text.replace(braced, "");
    }
    answer.outcome = whole ? answered : timedOut;
    // The ERROR test runs on text after the code was removed.
    answer.error = !whole || answer.text.find("ERROR") >= 0;
    return answer;
}

Dexmode::Answer Dexmode::exchange(SComPort& port, const SString& line, int timeoutMs,
                                  const std::function<void()>& written) {
    SString bytes;
    bytes.append(line, line.getLength());
    bytes.append("\n");
    const bool sent = port.write(bytes) != 0;
    // The callback runs even when the write failed, and then no read is tried.
    if (written) written();
    SString received;
    const bool came = sent && port.readUntil(received, timeoutMs, "\n") != 0;
    SString trace("Dexmode::exchange(..) ");
    trace.append(line, line.getLength());
    trace.append(" -> ");
    trace.append(received, received.getLength());
    globalDebug().trace(trace);
    received.trim();
    Answer answer = judge(received, came);
    answer.lost = port.droppedInLastRead();
    // judge only knows whole or not, so the outcome is refined here: a failed write wins, and an
    // answer that did not end counts as incomplete when the port dropped bytes, otherwise as timed
    // out.
    if (!sent)
        answer.outcome = notWritten;
    else if (!came)
        answer.outcome = answer.lost > 0 ? incomplete : timedOut;
    return answer;
}

void Dexmode::loadStatusTexts(SMapStringToString& texts) {
    // Cleared first, so a missing resource leaves the map empty instead of holding old texts.
    texts.clear();
    const SString path = globalResources().getFile("twiStatus.txt");
    if (path.isEmpty()) return;
    texts.parse(SFile::readTextFile(path), "\r\n", "=");
}
