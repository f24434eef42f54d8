/*
 * Tests the page's Dexmode terminal: how judged answers, comments and clears are written into the
 * page's output script, how typed lines and lists reach a simulated device, and how connection
 * failures, device faults and overlong answers are reported. sendOne fills the one-line input and
 * triggers the send command. The tests then read outputs(), the lines the simulator received, and
 * the dexmode_info status element. Each exchange opens the port and must close it again, which is
 * why the tests check isOpen() and why a following command can start fresh.
 */
#include "DieSeiteFixture.h"
#include "EventLoop.h"
#include "PortSession.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

class DieSeiteTerminal : public DieSeiteFixture {
protected:
    // Sends one line as the page's send button does.
    void sendOne(const std::string& line) {
        // The value must be in place before navigating, because the send command reads the input
        // when it runs.
        page.setValue("dexmode_cmdOne", line.c_str());
        EXPECT_TRUE(navigate("vyx:dexmode:send"));
    }
    // How "{00}OK" is shown. Several tests compare the last output piece with it to prove a later
    // command worked.
    const std::string okZero =
        "<div class=dexmode_answerOK>OK<font class=dexmode_answerStatus>&nbsp;(status 00=OK)</font></div>";
    const std::string error01 = "<font class='msgError'>Fehler beim Senden der Daten.</font>";
};

}  // namespace

// How a judged answer is shown (what it says is Dexmode's, see test_Dexmode.cpp): its block by
// OK or ERROR, its code with the code's text, line breaks, and the mark of one that did not end.
TEST_F(DieSeiteTerminal, AnswersAreShownByTheirJudgement) {
    const std::string status = "<font class=dexmode_answerStatus>&nbsp;(status ";
    // whole is false for an answer that did not end. The page then adds " TIMEOUT ERROR" after the
    // text. A code without a text ({1F}) shows only the code. An answer without a code gets no
    // status part, and its angle brackets are HTML-encoded.
    struct Case {
        const char* answer;
        bool whole;
        std::string shown;
    } cases[] = {
        {"{00}OK", true, okZero},
        {"line1\r{00}OK", true, "<div class=dexmode_answerOK>line1<br>OK" + status + "00=OK)</font></div>"},
        {"{1F} NACK ERROR", true, "<div class=dexmode_answerERROR> NACK ERROR" + status + "1F)</font></div>"},
        {"{20} NACK ERROR", true,
         "<div class=dexmode_answerERROR> NACK ERROR" + status +
             "20=TWI-Adresse nicht best\xE4tigt (Schreiben))</font></div>"},
        {"value <ERROR>", true, "<div class=dexmode_answerERROR>value &lt;ERROR&gt;</div>"},
        {"{01} UNKN", false,
         "<div class=dexmode_answerERROR> UNKN TIMEOUT ERROR" + status +
             "01=Unbekannter Befehl)</font></div>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        seite.outputWriteAnswer(Dexmode::judge(c.answer, c.whole));
        // Each judged answer becomes exactly one output piece.
        EXPECT_EQ(outputs(), std::vector<std::string>{c.shown});
    }
}

TEST_F(DieSeiteTerminal, NoTextCanEndTheOutputScript) {
    struct Case {
        const char* html;
        const char* shown;
    } cases[] = {
        {"it's", "it\xB4s"},
        {"a\\b\\'c",
         "a\\b\\\xB4"
         "c"},
        {"x');alert(1);//", "x\xB4);alert(1);//"},
        {"</script><b>\"q\"", "</script><b>\"q\""},
        {"l1\r\nl2\n", "l1l2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.html);
        seite.outputWrite(c.html);
        std::vector<std::string> scripts = takeScripts();
        ASSERT_EQ(scripts.size(), 1u);
        // No "</" may appear inside the script, so no text can close the surrounding script
        // element.
        EXPECT_EQ(scripts[0].find("</"), std::string::npos);
        // The call is "output('" (8 characters) plus the encoded text plus "');" (3 characters),
        // so size - 11 is the length of the text alone.
        ASSERT_EQ(scripts[0].compare(0, 8, "output('"), 0);
        // After decoding, a single quote is shown as byte 0xB4, backslashes and tags are kept, and
        // CR and LF are dropped.
        EXPECT_EQ(decodeJs(scripts[0].substr(8, scripts[0].size() - 11)), c.shown);
    }
    // When running the script fails, outputWrite traces an error line that contains the script.
    // The traceLines() call before the write discards older trace lines.
    page.failScripts = true;
    traceLines();
    seite.outputWrite("x");
    std::vector<std::string> lines = traceLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "FEHLER: DieSeite::outputWrite(..) win.execScript('output('x');')");
}

TEST_F(DieSeiteTerminal, CommentsAndClearRunInThePageAndOnlyCommandsReachTheDevice) {
    startSim();
    // Lines that start with "#" and empty lines are skipped, and leading spaces are trimmed.
    // "!echo" becomes a comment block and "!cls" clears the output; neither is sent. An unknown
    // "!x" is sent like any command.
    typeList("# set up\n\n  !echo Start\r\n!cls\n!echo it's <b>bold</b>\nm:main\n!x\n#m:set");
    EXPECT_TRUE(navigate("vyx:dexmode:sendList"));
    EXPECT_EQ(outputs(),
              (std::vector<std::string>{
                  "<div class=dexmode_comment>Start</div>",
                  "<clear>",
                  "<div class=dexmode_comment>it\xB4s <b>bold</b></div>",
                  "<font class=dexmode_cmd>m:main</font><br>",
                  okZero,
                  "<font class=dexmode_cmd>!x</font><br>",
                  "<div class=dexmode_answerERROR>!x?<br> UNKNOWN CMD ERROR<font class=dexmode_answerStatus>"
                  "&nbsp;(status 01=Unbekannter Befehl)</font></div>",
              }));
    // Only the two command lines reached the device.
    EXPECT_EQ(sim->takeLines(), (std::vector<std::string>{"m:main", "!x"}));
    // The status after a successful list is the OK class with empty text.
    EXPECT_EQ(html("dexmode_info"), "<font class='msgOK'><b></font>");
    EXPECT_FALSE(seite.isOpen());
}

TEST_F(DieSeiteTerminal, DegreeSignIsACarriageReturnInsideOneLine) {
    startSim();
    sendOne("m:main\xB0mode mm");
    // The degree sign becomes a CR inside the single line sent.
    EXPECT_EQ(sim->takeLines(), std::vector<std::string>{"m:main\rmode mm"});
    std::vector<std::string> shown = outputs();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0],
              "<font class=dexmode_cmd>m:main<font style=\"font-family:Symbol;\">\xBF&nbsp;</font>mode "
              "mm</font><br>");
    // The one-line input is emptied after sending.
    EXPECT_EQ(value("dexmode_cmdOne"), "");
}

// The language table translates literals of the program only: a line typed in the page that
// starts like one ("\xB3\xB3key\xB3\xB3default") reaches the device, the output and the device's
// answer byte for byte.
TEST_F(DieSeiteTerminal, TypedTextThatLooksLikeALiteralIsSentAsTyped) {
    const std::string typed =
        "\xB3\xB3"
        "Error01\xB3\xB3x";
    struct Case {
        const char* from;
        const char* command;
    } cases[] = {{"one-line input", "vyx:dexmode:send"}, {"command list", "vyx:dexmode:sendList"}};
    startSim();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        page.setValue("dexmode_cmdOne", rawText(typed.data(), int(typed.size())));
        // Both inputs hold the same text, so each command sends the identical line.
        typeList(typed);
        EXPECT_TRUE(navigate(c.command));
        EXPECT_EQ(sim->takeLines(), std::vector<std::string>{typed});
        const std::vector<std::string> shown = outputs();
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[0], "<font class=dexmode_cmd>" + typed + "</font><br>");
        // The device echoes the unknown line with "?", unchanged.
        EXPECT_EQ(shown[1].find("<div class=dexmode_answerERROR>" + typed + "?<br> UNKNOWN CMD ERROR"), 0u)
            << shown[1];
    }
}

TEST_F(DieSeiteTerminal, DeviceTextIsEncodedBeforeItIsShown) {
    startSim();
    sendOne("<b>'x'</b>");
    std::vector<std::string> shown = outputs();
    ASSERT_EQ(shown.size(), 2u);
    // Markup in the typed command and in the device's echo is shown encoded, never as a live tag.
    EXPECT_EQ(shown[0].find("<b>"), std::string::npos) << shown[0];
    EXPECT_EQ(shown[1].find("<b>"), std::string::npos) << shown[1];
}

TEST_F(DieSeiteTerminal, ScriptRunnerCollectsEchoAndAnswers) {
    startSim();
    SString answers;
    {
        // The session opens the port in Dexmode and closes it when this scope ends.
        PortSession session(seite, seite.chosenPort(), PortSession::dexmodeStart);
        ASSERT_TRUE(session.isOpen());
        EXPECT_EQ(seite.sendDexmodeScript("!echo X\n!cls\n  # c\nm:main\nm:nope\n", answers), 1);
    }
    // The collected text joins the echo text and each answer without separators of its own; the
    // comment and "!cls" add nothing.
    EXPECT_EQ(str(answers), "X{00}OKm:nope?\r{04} RANGE ERROR");
    EXPECT_EQ(sim->takeLines(), (std::vector<std::string>{"m:main", "m:nope"}));
}

TEST_F(DieSeiteTerminal, AListStopsAtTheFirstUnansweredLine) {
    ZyntraSimOptions options;
    options.misbehaviour = ZyntraSimMisbehaviour::NoAnswer;
    options.misbehaviourScope = ZyntraSimScope::Lines;
    // The first line is answered and the second is not, so the third is never sent.
    options.misbehaveAfter = 1;
    startSim(options);
    typeList("m:main\nm:set\nm:spi");
    EXPECT_TRUE(navigate("vyx:dexmode:sendList"));
    EXPECT_EQ(sim->takeLines(), (std::vector<std::string>{"m:main", "m:set"}));
    std::vector<std::string> shown = outputs();
    // The four pieces are command, OK, command and the timeout for the unanswered one.
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[1], okZero);
    EXPECT_EQ(shown[3], "<div class=dexmode_answerERROR> TIMEOUT ERROR</div>");
    EXPECT_EQ(html("dexmode_info"), error01);
    EXPECT_FALSE(seite.isOpen());
}

TEST_F(DieSeiteTerminal, NoConnectionShowsWhyAndSendsNothing) {
    struct Case {
        const char* name;
        const char* port;
        ZyntraSimMisbehaviour misbehaviour;
        // With Frames scope, after counts frames. In the last case only the version frame is
        // answered, so the switch into Dexmode is not.
        int after;  // frames answered before the misbehaviour starts
        std::string info;
    } cases[] = {
        {"no port chosen", "nix", ZyntraSimMisbehaviour::None, 0,
         "<font class='msgError'>Der COM-Port konnte nicht ge\xF6"
         "ffnet werden.</font>"},
        {"no device behind the name", "COM3", ZyntraSimMisbehaviour::None, 0,
         "<font class='msgError'>Der COM-Port konnte nicht ge\xF6"
         "ffnet werden.</font>"},
        {"a foreign device", "COM7", ZyntraSimMisbehaviour::ForeignDevice, 0,
         "<font class='msgError'>Es wurde kein Zyntra gefunden.</font>"},
        {"the version answered, the mode switch not", "COM7", ZyntraSimMisbehaviour::NoAnswer, 1,
         "<font class='msgError'>Der Zyntra hat nicht in den Dexmode gewechselt.</font>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZyntraSimOptions options;
        options.misbehaviour = c.misbehaviour;
        options.misbehaviourScope = ZyntraSimScope::Frames;
        options.misbehaveAfter = c.after;
        startSim(options);
        page.setValue("port", c.port);
        sendOne("m:main");
        EXPECT_EQ(html("dexmode_info"), c.info);
        EXPECT_TRUE(sim->takeLines().empty());
        EXPECT_TRUE(outputs().empty());
        EXPECT_FALSE(seite.isOpen());
        // In every case the simulator records no client opening, and nothing is sent or shown.
        EXPECT_EQ(sim->state().clientOpens, 0);
    }
}

TEST_F(DieSeiteTerminal, OldFirmwareStillTalksDexmode) {
    ZyntraSimOptions options;
    options.misbehaviour = ZyntraSimMisbehaviour::OldFirmware;
    startSim(options);
    sendOne("m:main");
    EXPECT_EQ(outputs().back(), okZero);
    // Old firmware raises no dialog box.
    EXPECT_TRUE(dialogs.boxes.empty());
}

// Each fault of the device: the page keeps running during the wait, the status line says what
// happened, the port is closed, and the next command works.
TEST_F(DieSeiteTerminal, DeviceFaultsLeaveTheTerminalUsable) {
    struct Case {
        const char* name;
        ZyntraSimMisbehaviour misbehaviour;
        bool answered;  // a whole line came, however strange
    } cases[] = {
        {"silent", ZyntraSimMisbehaviour::NoAnswer, false},
        {"late", ZyntraSimMisbehaviour::LateAnswer, false},
        {"garbage", ZyntraSimMisbehaviour::Garbage, true},
        {"flood", ZyntraSimMisbehaviour::Flood, true},
        {"nul", ZyntraSimMisbehaviour::NulBytes, true},
        {"hang-up", ZyntraSimMisbehaviour::HangUp, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZyntraSimOptions options;
        options.misbehaviour = c.misbehaviour;
        options.misbehaviourScope = ZyntraSimScope::Lines;
        // This limit is used by the flood case only.
        options.floodBytes = 5000;
        startSim(options);
        int ticks = 0;
        // The timer counts event-loop ticks while a command waits. A missing answer forces a wait,
        // so those cases must see ticks.
        const unsigned timer = EventLoop::setTimer(20, [&](unsigned, unsigned) { ++ticks; });
        sendOne("m:main");
        EventLoop::killTimer(timer);
        if (!c.answered) {
            EXPECT_GT(ticks, 0) << "the loop did not run during the wait";
        }
        EXPECT_FALSE(seite.isOpen());
        std::vector<std::string> shown = outputs();
        ASSERT_EQ(shown.size(), 2u);
        for (const std::string& piece : shown) {
            // Device text must not carry the marker string or a NUL byte into a shown piece.
            EXPECT_EQ(piece.find("<UNESCAPED QUOTE>"), std::string::npos);
            EXPECT_EQ(piece.find('\0'), std::string::npos);
        }
        // A strange but whole answer still counts as an exchange, so the status stays OK.
        if (c.answered) {
            EXPECT_EQ(html("dexmode_info"), "<font class='msgOK'><b></font>");
        } else {
            EXPECT_EQ(html("dexmode_info"), error01);
            EXPECT_NE(shown[1].find("dexmode_answerERROR"), std::string::npos) << shown[1];
        }
        // The next command, on a device that behaves again (a hung-up one is plugged in anew).
        if (c.misbehaviour == ZyntraSimMisbehaviour::HangUp)
            startSim();
        else
            sim->setMisbehaviour(ZyntraSimMisbehaviour::None);
        sendOne("m:main");
        EXPECT_EQ(outputs().back(), okZero);
        EXPECT_EQ(html("dexmode_info"), "<font class='msgOK'><b></font>");
        EXPECT_FALSE(seite.isOpen());
    }
}

// An answer of any length the device can give arrives whole; one that lost bytes on the way (the
// page was busy while a flood came) is a failure that says so, never a shortened success.
TEST_F(DieSeiteTerminal, LongAnswersComeWholeOrFailWithAClearText) {
    startSim();
    // Reading 0xFF bytes gives 255 bytes, shown as 510 hex digits.
    sendOne("m:main\xB0mode mm\xB0m:twi\xB0r 50 FF");  // the whole EEPROM but its last byte
    std::vector<std::string> shown = outputs();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], "<div class=dexmode_answerOK>" + std::string(510, 'F') + "!<br>OK" +
                            "<font class=dexmode_answerStatus>&nbsp;(status 00=OK)</font></div>");
    EXPECT_EQ(html("dexmode_info"), "<font class='msgOK'><b></font>");

    ZyntraSimOptions flood;
    flood.misbehaviour = ZyntraSimMisbehaviour::Flood;
    flood.misbehaviourScope = ZyntraSimScope::Lines;
    flood.floodBytes = 1 << 20;
    sim->setOptions(flood);
    // The page is slow to show the command while the flood comes, so the receive buffer fills.
    page.scriptHandler = [this](MemoryPage&, const SString& code, const SString&) {
        if (str(code).find("dexmode_cmd") != std::string::npos) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (seite.receiveBuffer.getOverflowCount() == 0 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return S_OK;
    };
    sendOne("m:main");
    page.scriptHandler = nullptr;
    shown = outputs();
    ASSERT_EQ(shown.size(), 2u);
    // The lost bytes give an INCOMPLETE error rather than a shortened OK, and the port is closed
    // afterwards.
    EXPECT_EQ(shown[1], "<div class=dexmode_answerERROR> INCOMPLETE ERROR</div>");
    EXPECT_EQ(html("dexmode_info"),
              "<font class='msgError'>Die Antwort kam nicht vollst\xE4ndig an: Der Empfangspuffer war "
              "voll.</font>");
    EXPECT_FALSE(seite.isOpen());

    sim->setMisbehaviour(ZyntraSimMisbehaviour::None);
    // The terminal works again once the flood stops.
    sendOne("m:main");
    EXPECT_EQ(outputs().back(), okZero);
    EXPECT_EQ(html("dexmode_info"), "<font class='msgOK'><b></font>");
}
