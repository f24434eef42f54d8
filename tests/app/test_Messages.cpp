/*
 * Checks that every message text opens with a key between two markers, that no two messages share
 * a key, and that each language file defines every key; keyOf pulls the key from a message and
 * fileText reads a whole file.
 */
#include "Messages.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace {

std::string keyOf(const char* text) {
    const std::string literal(text);
    // The search starts at 2 so the opening marker is not taken as the closing one.
    const size_t end = literal.find("\xB3\xB3", 2);
    // A text without both markers gives "", which the test reports as a message with no key.
    return literal.rfind("\xB3\xB3", 0) == 0 && end != std::string::npos ? literal.substr(2, end - 2) : "";
}

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that does not open reads as "", which the assertion below rejects.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// A key named twice could carry two defaults again; a key a language file lacks shows the German
// default in every language.
TEST(Messages, EveryKeyIsNamedOnceAndEveryLanguageFileHasIt) {
    const std::string files[] = {fileText(VYX_PAGE_DIR "/terminal_de.lng"),
                                 fileText(VYX_PAGE_DIR "/terminal_en.lng")};
    for (const std::string& file : files) ASSERT_FALSE(file.empty());
    std::set<std::string> keys;
    for (int i = 0; i < int(Message::count); ++i) {
        const std::string key = keyOf(messageText(Message(i)));
        SCOPED_TRACE(key);
        ASSERT_FALSE(key.empty()) << "message " << i << " has no key";
        EXPECT_TRUE(keys.insert(key).second) << "named twice";
        // The leading newline and the trailing "=" make a key match only a whole key at the start
        // of a line.
        for (const std::string& file : files) EXPECT_NE(file.find("\n" + key + "="), std::string::npos);
    }
}
