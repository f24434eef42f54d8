#include "Dexmode.h"
#include "PtyDevice.h"
#include "TestText.h"
#include "Zyntra.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

SString bytes(const std::string& s) {
    return SString().setRaw(s.data(), int(s.size()));
}

}  // namespace

// What an answer says, judged on its bytes as they came: the code stands at the start of the
// answer or of a line, carriage returns stay in the text.
TEST(Dexmode, AnswersAreJudgedByTheirStatusCode) {
    struct Case {
        const char* answer;
        bool whole;
        const char* text;
        const char* code;
        bool error;
    } cases[] = {
        {"{00}OK", true, "OK", "00", false},
        {"line1\r{00}OK", true, "line1\rOK", "00", false},
        {"PING {00}OK", true, "PING {00}OK", "", false},  // not at the start of a line
        {"{1F} NACK ERROR", true, " NACK ERROR", "1F", true},
        {"value ERROR", true, "value ERROR", "", true},
        {"{1f}OK", true, "{1f}OK", "", false},  // lower-case digits are no code
        {"{00}OK\r{01} UNKNOWN CMD ERROR", true, "{00}OK\r UNKNOWN CMD ERROR", "01", true},
        {"{00}OKAY", true, "{00}OKAY", "", false},
        {"{00}", true, "{00}", "", false},
        {"{04} RANGE ERROR {04}", true, "{04} RANGE ERROR {04}", "", true},  // ERROR not at the end
        // Error text runs over carriage returns, never over a tab; every copy of the code goes.
        {"{01} x\rfoo ERROR", true, " x\rfoo ERROR", "01", true},
        {"{01} x\tfoo ERROR", true, "{01} x\tfoo ERROR", "", true},
        {"{02}{02} ERROR", true, " ERROR", "02", true},
        // The text "<br>" from the device is text, not a line break.
        {"a<br>{00}OK", true, "a<br>{00}OK", "", false},
        // What came of an answer that did not end is an ERROR, its code taken as an error's.
        {"{00}OK", false, "OK", "00", true},
        {"{01} UNKN", false, " UNKN", "01", true},
        {"{01}", false, "", "01", true},
        {"", false, "", "", true},
        {"PING {00}OK", false, "PING {00}OK", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.answer) + (c.whole ? "" : " (not whole)"));
        const Dexmode::Answer a = Dexmode::judge(bytes(c.answer), c.whole);
        EXPECT_EQ(str(a.raw), c.answer);
        EXPECT_EQ(str(a.text), c.text);
        EXPECT_EQ(str(a.code), c.code);
        EXPECT_EQ(a.error, c.error);
        EXPECT_EQ(a.whole(), c.whole);
        EXPECT_EQ(a.ok(), c.whole && !c.error);
    }
}

namespace {

// The test plays the device on a pseudo-terminal behind COM8.
class DexmodeExchange : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(device.ok());
        ASSERT_EQ(zyntra.open("COM8"), 1) << zyntra.lastError.getChars();
    }
    void TearDown() override {
        if (responder.joinable()) responder.join();
        zyntra.close(0);
    }
    // The device takes the line and answers reply (a line feed included when it is whole).
    void answer(const std::string& line, const std::string& reply) {
        responder = std::thread([this, line, reply] {
            received = device.receive(line.size() + 1);
            if (!reply.empty()) device.send(reply);
        });
    }
    PtyDevice device{"COM8"};
    Zyntra zyntra;
    std::thread responder;
    std::string received;
};

}  // namespace

TEST_F(DexmodeExchange, SendsTheLineAndJudgesItsAnswer) {
    struct Case {
        const char* line;
        const char* reply;
        Dexmode::Outcome outcome;
        const char* raw;
        const char* code;
    } cases[] = {
        {"m:main\rmode mm", "  {00}OK\r\n", Dexmode::answered, "{00}OK", "00"},
        {"r 50 01", "1F!\r{00}OK\n", Dexmode::answered, "1F!\r{00}OK", "00"},
        {"m:nope", "m:nope?\r{04} RANGE", Dexmode::timedOut, "m:nope?\r{04} RANGE", "04"},
        {"v", "", Dexmode::timedOut, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        answer(c.line, c.reply);
        int written = 0;
        const Dexmode::Answer a = Dexmode::exchange(zyntra, bytes(c.line), 300, [&] { ++written; });
        responder.join();
        EXPECT_EQ(received, std::string(c.line) + "\n");
        EXPECT_EQ(written, 1);
        EXPECT_EQ(a.outcome, c.outcome);
        EXPECT_EQ(str(a.raw), c.raw);
        EXPECT_EQ(str(a.code), c.code);
        EXPECT_EQ(a.lost, 0);
        zyntra.purge();
    }
}

TEST_F(DexmodeExchange, AnAnswerThatLostBytesIsIncomplete) {
    // More than the receive buffer holds comes before the answer is read.
    device.send(std::string(SComPort::receiveBufferSize + 1000, 'F') + "\n");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (zyntra.receiveBuffer.getOverflowCount() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const Dexmode::Answer a = Dexmode::exchange(zyntra, "r 50 FF", 2000);
    EXPECT_EQ(a.outcome, Dexmode::incomplete);
    EXPECT_GT(a.lost, 0);
    EXPECT_TRUE(a.error);
}

TEST(DexmodeExchangeClosed, ALineThatIsNotWrittenWaitsForNothing) {
    Zyntra closed;
    int written = 0;
    const Dexmode::Answer a = Dexmode::exchange(closed, "m:main", 60000, [&] { ++written; });
    EXPECT_EQ(a.outcome, Dexmode::notWritten);
    EXPECT_EQ(written, 1);
    EXPECT_TRUE(a.error);
    EXPECT_FALSE(a.ok());
}
