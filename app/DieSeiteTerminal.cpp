// The Dexmode terminal: the connection start, the script runner, the send command of the page and
// the output area with its command, comment and answer blocks.
#include "DieSeite.h"

#include "Dexmode.h"
#include "Messages.h"
#include "PortSession.h"

#include "SDebug.h"
#include "SStringList.h"

// Newlines are dropped and apostrophes swapped for the byte "\xB4" before quoting. The script then
// runs through the document's parent window, and a failure is only traced, so the user sees
// nothing of it.
void DieSeite::outputWrite(const SString& html) {
    SString text;
    text.append(html);
    text.replace("\n", "");
    text.replace("\r", "");
    text.replace("'", "\xB4");
    // jsString escapes what is left (backslashes, quotes, "<"), so no text can end the string.
    SString script("output(");
    script.append(SIEControl::jsString(text));
    script.append(");");
    SHtmlWindow2 win;
    IHTMLWindow2* found = nullptr;
    getDocument().getParentWindow(&found);
    win.take(found);
    SVariant result;
    if (!win.execScript(script, "javascript", result))
        traceWith("FEHLER: DieSeite::outputWrite(..) win.execScript('", script.append("')"));
}

// The page area and both logs are emptied together, so a later save holds only what was shown
// after the clear.
void DieSeite::outputClear() {
    sendJS("outputClear();");
    outputLogHtml.clear();
    outputLogText.clear();
}

// The time stamp leads the block. The log's text line gets the "> " mark and the bare html, and
// outputLogAdd finds the stamp in the block and puts it in front again.
void DieSeite::outputWriteCmd(const SString& html) {
    SString block(outputTimeHtml());
    block.append("<font class=dexmode_cmd>");
    block.append(html);
    block.append("</font><br>");
    outputWrite(block);
    outputLogAdd(block, "> ", html);
}

// Comment blocks carry no time stamp. Each "\r" becomes "<br>", which blockText turns into "\xB0"
// in the text log.
void DieSeite::outputWriteComment(const SString& text) {
    SString block("<div class=dexmode_comment>");
    SString withBreaks;
    withBreaks.append(text);
    withBreaks.replace("\r", "<br>");
    block.append(withBreaks);
    block.append("</div>");
    outputWrite(block);
    outputLogAdd(block, "# ", withBreaks);
}

// The block's class follows answer.error, not the outcome, while a timeout or an incomplete answer
// only adds its word to the text.
void DieSeite::outputWriteAnswer(const Dexmode::Answer& answer) {
    SString shown;
    shown.append(answer.text);
    shown.htmlEncode();
    shown.replace("\r", "<br>");
    // What came of an answer that never ended, or that lost bytes, is shown, but never as a success.
    if (answer.outcome == Dexmode::timedOut) shown.append(" TIMEOUT ERROR");
    if (answer.outcome == Dexmode::incomplete) shown.append(" INCOMPLETE ERROR");
    traceWith("DieSeite::outputWriteAnswer(..) ", shown);
    SString status;
    if (!answer.code.isEmpty()) {
        // The status texts are loaded on the first answer that carries a code and kept for later
        // ones. A code with no text is shown without the "=" part.
        if (twiStatusTexts.getCount() == 0) Dexmode::loadStatusTexts(twiStatusTexts);
        SString text;
        twiStatusTexts.lookup(answer.code, text);
        status = "<font class=dexmode_answerStatus>&nbsp;(status ";
        status.append(answer.code);
        if (!text.isEmpty()) status.append("=").append(text);
        status.append(")</font>");
    }
    SString block(answer.error ? "<div class=dexmode_answerERROR>" : "<div class=dexmode_answerOK>");
    block.append(outputTimeHtml());
    block.append(shown);
    block.append(status);
    block.append("</div>");
    outputWrite(block);
    // The status is added to shown only after the block is built, so the text log line carries it
    // as well.
    shown.append(status);
    outputLogAdd(block, "< ", shown);
}

// Lines are split on "\n" only, and each "!" line other than an echo is skipped. answers is only
// ever appended to, so a caller that wants one exchange's answers must empty it first. The first
// answer that is not whole ends the loop, and purge() then runs.
int DieSeite::sendDexmodeScript(const SString& script, SString& answers) {
    int ok = 1;
    SStringList lines;
    lines.split(script, "\n");
    for (int i = 0; i < lines.getCount() && ok; ++i) {
        SString line;
        line.append(lines[i]);
        const Dexmode::LineKind kind = Dexmode::lineKind(line);
        if (kind == Dexmode::lineEcho) answers.append(line.mid(6));
        // Scripts skip every other "!" line, "!cls" included.
        if (kind != Dexmode::lineCommand || line.startsWith("!")) continue;
        const Dexmode::Answer answer = Dexmode::exchange(*this, line, scriptLineTimeout);
        ok = answer.whole();
        answers.append(answer.raw);
    }
    if (!ok) {
        globalDebug().trace("#### FEHLER in DieSeite::sendDexmodeScript(..)");
        purge();
    }
    return ok;
}

// A "\r" inside a line is shown as the Symbol return mark, and blockText writes that mark as
// "\xB0" in the text log. A line that was never written gets no answer block.
int DieSeite::dexmodeSendLine(const SString& commandLine) {
    SString shown;
    shown.append(commandLine);
    shown.htmlEncode();
    shown.replace("\r", "<font style=\"font-family:Symbol;\">\xBF&nbsp;</font>");
    // The command is shown once it is written, while its answer is still on the way.
    const Dexmode::Answer answer =
        Dexmode::exchange(*this, commandLine, sendLineTimeout, [&] { outputWriteCmd(shown); });
    if (answer.outcome != Dexmode::notWritten) outputWriteAnswer(answer);
    return answer.whole();
}

// The one-line input is emptied and put in the history before anything is sent. A "\xB0" in the
// text becomes "\r", so a return mark sends as a carriage return inside one command. A clear line
// empties the output and the logs in the middle of a run.
int DieSeite::dexmodeSend(bool wholeList) {
    setStatus("dexmode_info", Status::none, "");
    PortSession session(*this, chosenPort(), PortSession::dexmodeStart);
    int ok = session.isOpen();
    setStatus("dexmode_info", ok ? Status::ok : Status::error, sessionText(session));
    if (ok) {
        SString text;
        if (wholeList) {
            text.append(getElementText("dexmode_cmdList"));
        } else {
            text.append(getElementValue("dexmode_cmdOne"));
            setElementValue("dexmode_cmdOne", "");
            historyAdd(text);
        }
        text.replace("\xB0", "\r");
        SStringList lines;
        lines.split(text, "\n");
        for (int i = 0; i < lines.getCount() && ok; ++i) {
            SString line;
            line.append(lines[i]);
            switch (Dexmode::lineKind(line)) {
                case Dexmode::lineSkip:
                    break;
                case Dexmode::lineClear:
                    outputClear();
                    break;
                case Dexmode::lineEcho:
                    outputWriteComment(line.mid(6));
                    break;
                case Dexmode::lineCommand:
                    ok = dexmodeSendLine(line);
                    break;
            }
        }
        // A command that was not written or not answered whole stops the list; the status line
        // says so.
        if (!ok) setStatus("dexmode_info", Status::error, exchangeFailedText(*this));
    }
    return ok;
}
