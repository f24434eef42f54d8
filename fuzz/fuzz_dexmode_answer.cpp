// Dexmode::judge on the bytes an answer line can hold (no line feed, a NUL arrives as 0xFF,
// trimmed) against the rule written as a regular expression: "{XX}" at the start or behind a
// carriage return, then exactly "OK" or text without tabs, line or page feeds ending in "ERROR"
// (anything of that kind for an answer that did not end); the last such place counts.
#include "Dexmode.h"
#include "FuzzInput.h"
#include "SLanguage.h"
#include "SRegExp.h"
#include "SilentDialogs.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

SString bytes(const std::string& s) {
    return SString().setRaw(s.data(), int(s.size()));
}

std::string str(const SString& s) {
    return std::string(s.getChars(), size_t(s.getLength()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SilentDialogs::install();
    globalLanguage().clear();
    FuzzInput input(data, size);
    const bool whole = (input.byte() & 1) != 0;
    std::string line = input.rest();
    line = line.substr(0, line.find('\n'));
    for (char& c : line)
        if (c == '\0') c = '\xFF';
    SString answer = bytes(line);
    answer.trim();

    const Dexmode::Answer judged = Dexmode::judge(answer, whole);

    SRegExp expression;
    SStringList groups;
    const char* pattern =
        whole ? "\xA7\\A(?:[\\s\\S]*\\r)?\\{([0-9A-F]{2})\\}(?:[^\\x09-\\x0c]+ERROR|OK)\\z\xA7"
              : "\xA7\\A(?:[\\s\\S]*\\r)?\\{([0-9A-F]{2})\\}[^\\x09-\\x0c]*\\z\xA7";
    std::string code;
    if (expression.findAll(answer, pattern, groups) > 0) code = str(groups[1]);
    // The expression's engine gives up on some long inputs (its match limit): nothing to compare.
    if (expression.getMatchCount() < -1) return 0;
    if (str(judged.code) != code) __builtin_trap();

    std::string text = str(answer);
    if (!code.empty()) {
        const std::string braced = "{" + code + "}";
        std::string rest;
        size_t from = 0;
        for (size_t at = text.find(braced); at != std::string::npos; at = text.find(braced, from)) {
            rest += text.substr(from, at - from);
            from = at + braced.size();
        }
        text = rest + text.substr(from);
    }
    if (str(judged.text) != text) __builtin_trap();
    if (str(judged.raw) != str(answer)) __builtin_trap();
    if (judged.error != (!whole || text.find("ERROR") != std::string::npos)) __builtin_trap();
    if (judged.whole() != whole) __builtin_trap();
    return 0;
}
