/*
 * Keeps a whole settings file in memory as one text whose lines end in CR LF, and answers reads
 * and writes by searching it for "[section]" headers and "key=" lines. open loads the file,
 * undoing the content mask of a file that starts with the '+' marker. The write methods edit the
 * text and set modified, and save writes it back in one step through fsReplaceFile, masking again.
 * open first saves pending changes of the file already open, and the destructor saves them when no
 * error text is left.
 */
#include "SFileIni.h"

#include "FileSystemSeam.h"
#include "RawText.h"
#include "SDebug.h"
#include "SError.h"
#include "SStringList.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

const int kMarkerLength = 16;  // the marker and its '+' or '-'
const int kHeaderLength = 22;  // bytes that are never masked

// Lines typed with a Linux editor end in a bare line feed; the searches know only CR LF, so such
// lines get their CR in memory and are written back with it.
void completeLineEnds(std::string& bytes) {
    // Counted first, so a text without bare line feeds is left untouched and the copy is allocated
    // once; "a\nb\r\n" becomes "a\r\nb\r\n".
    size_t bare = 0;
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) ++bare;
    if (bare == 0) return;
    std::string out;
    out.reserve(bytes.size() + bare);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) out += '\r';
        out += bytes[i];
    }
    bytes.swap(out);
}

SString withCompleteLineEnds(const SString& text) {
    std::string bytes(text.getChars(), size_t(text.getLength()));
    completeLineEnds(bytes);
    return rawText(bytes.data(), int(bytes.size()));
}

// A value is one line: a line break in it would end the line, and what follows would be read as
// a line of its own (a key, or a section header).
SString firstLine(const SString& text) {
    const char* chars = text.getChars();
    int n = 0;
    while (n < text.getLength() && chars[n] != '\r' && chars[n] != '\n')
        ++n;
    return text.left(n);
}

bool endsWithLineEnd(const SString& text) {
    return rawBytesAt(text, text.getLength() - 2, "\r\n", 2);
}

SString joined(const char* a, const SString& b, const char* c) {
    SString text(a);
    text.append(b);
    text.append(c);
    return text;
}

// A pattern is "*" (every name), "*suffix", "prefix*" or an exact name, compared byte for byte:
// "Port*" matches "Port2" but not "port2".
bool nameMatches(const SString& name, const SString& pattern) {
    if (pattern.getLength() == 1 && pattern.getChars()[0] == '*') return true;
    if (pattern.getLength() > 0 && pattern.getChars()[0] == '*') return rawEndsWith(name, pattern.mid(1));
    if (pattern.getLength() > 0 && pattern.getChars()[pattern.getLength() - 1] == '*')
        return rawStartsWith(name, pattern.left(pattern.getLength() - 1));
    return name.getLength() == pattern.getLength() &&
           std::memcmp(name.getChars(), pattern.getChars(), size_t(name.getLength())) == 0;
}

}  // namespace

SFileIni::SFileIni() : modified(false) {}

SFileIni::~SFileIni() {
    if (modified && errorText.isEmpty()) save();
}

// The mask is up to six header bytes after the marker, read as a number, less maskOffset, kept to
// its low eight bits. A text shorter than the header reads only the bytes it has, and one no
// longer than the marker counts as number 0.
int SFileIni::maskFor(const char* text, int length) {
    int n = length < kHeaderLength ? length - kMarkerLength : kHeaderLength - kMarkerLength;
    if (n <= 0) return (0 - maskOffset) & 0xFF;
    int number = SString(std::string(text + kMarkerLength, size_t(n)).c_str()).toInt();
    return (number - maskOffset) & 0xFF;
}

bool SFileIni::open(const SString& name, bool create) {
    // Pending changes belong to the file that is open; without one there is nowhere to save them.
    if (modified && isOpen() && !save()) return false;
    errorText = "";
    FILE* stream = fsOpenStream(name, "rb");
    // Only a missing file is created, as an empty one; any other failure to open is reported.
    if (stream == nullptr && create && fsLastError() == ENOENT) stream = fsOpenStream(name, "w+b");
    std::string bytes;
    int error = stream == nullptr ? fsLastError() : 0;
    if (stream != nullptr) {
        char chunk[4096];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, stream)) > 0)
            bytes.append(chunk, n);
        // A read error fails the whole open rather than loading a cut text.
        if (std::ferror(stream)) error = fsLastError();
        std::fclose(stream);
    }
    if (stream == nullptr || error != 0) {
        errorText = SError::systemText(error);
        // With no file name, save refuses until a later open succeeds.
        fileName = "";
        globalDebug().trace(joined("SFileIni::open(..) ", name, " ") + errorText);
        return false;
    }
    // The 22 header bytes stay plain, so the same mask can be worked out again on saving; the '-'
    // marker in memory tells save to mask.
    if (bytes.compare(0, kMarkerLength, "[vyxContentMask+") == 0) {
        const char mask = char(maskFor(bytes.data(), int(bytes.size())));
        for (size_t i = kHeaderLength; i < bytes.size(); ++i)
            bytes[i] ^= mask;
        bytes[kMarkerLength - 1] = '-';
    }
    // Runs after unmasking, since a masked byte is not yet a line feed.
    completeLineEnds(bytes);
    fileName = name;
    content = rawText(bytes.data(), int(bytes.size()));
    modified = false;
    // After this the content always ends with CR LF, so an appended line starts a line of its own.
    if (!endsWithLineEnd(content)) content.append("\r\n");
    return true;
}

bool SFileIni::save() {
    errorText = "";
    if (fileName.isEmpty()) return false;
    std::string bytes(content.getChars(), size_t(content.getLength()));
    // Only the bytes written are masked; content keeps its plain text and '-' marker, so reads and
    // writes go on after a save.
    if (rawBytesAt(content, 0, "[vyxContentMask-", kMarkerLength)) {
        const char mask = char(maskFor(bytes.data(), int(bytes.size())));
        for (size_t i = kHeaderLength; i < bytes.size(); ++i)
            bytes[i] ^= mask;
        bytes[kMarkerLength - 1] = '+';
    }
    // On failure modified stays true, but errorText is set, so the destructor does not try again.
    if (!fsReplaceFile(fileName, bytes.data(), int(bytes.size()))) {
        errorText = SError::systemText(fsLastError());
        globalDebug().trace(joined("SFileIni::save(..) ", fileName, " ") + errorText);
        return false;
    }
    modified = false;
    return true;
}

// Finds the first "[section]" at the start or right after a CR LF. The body starts past blanks and
// the line end after "]", and ends after the CR LF before the next line starting with '['.
// Example: in "[a]\r\nk=1\r\n[b]" the body runs from 5 to 10, just before "[b]".
bool SFileIni::locateSection(const SString& section, int& bodyStart, int& bodyEnd) const {
    const SString header = joined("[", section, "]");
    int start = 0;
    if (!rawStartsWith(content, header)) {
        int hit = rawFind(content, joined("\r\n", header, ""), 0);
        if (hit < 0) return false;
        start = hit + 2;
    }
    const char* chars = content.getChars();
    const int length = content.getLength();
    int pos = start + header.getLength();
    while (pos < length && (chars[pos] == ' ' || chars[pos] == '\t'))
        ++pos;
    if (pos < length && chars[pos] == '\r') ++pos;
    if (pos < length && chars[pos] == '\n') ++pos;
    bodyStart = pos;
    if (pos < length && chars[pos] == '[') {
        bodyEnd = pos;
    } else {
        int next = rawFind(content, SString("\r\n["), pos);
        bodyEnd = next < 0 ? length : next + 2;
    }
    return true;
}

// Matches "\r\nkey=" exactly, so "key = 1" or "Key=1" is not found. The search starts two bytes
// before the body, so a key on its first line is seen through the header's line end; only the
// first match inside the body counts.
bool SFileIni::locateKey(const SString& key, int bodyStart, int bodyEnd, int& lineStart,
                         int& valueStart) const {
    const SString line = joined("\r\n", key, "=");
    int hit = rawFind(content, line, bodyStart - 2);
    if (hit < 0 || hit + 2 < bodyStart || hit + 2 >= bodyEnd) return false;
    lineStart = hit + 2;
    valueStart = hit + line.getLength();
    return true;
}

SString SFileIni::readString(const SString& section, const SString& key, const SString& defaultValue) const {
    int bodyStart, bodyEnd, lineStart, valueStart;
    if (!locateSection(section, bodyStart, bodyEnd) ||
        !locateKey(key, bodyStart, bodyEnd, lineStart, valueStart))
        return defaultValue;
    int end = content.findChar('\r', valueStart);
    if (end < 0) end = content.getLength();
    return content.mid(valueStart, end - valueStart);
}

void SFileIni::insertLine(int pos, const SString& text) {
    // Content that was never loaded may end without a line end; a new line must not join the last.
    if (pos > 0 && !rawBytesAt(content, pos - 2, "\r\n", 2)) {
        content.insert(pos, SString("\r\n"));
        pos += 2;
    }
    content.insert(pos, text);
}

// The value is cut at its first line break. A missing section is appended after an empty line. A
// missing key is inserted at bodyEnd, before the next header. An empty value removes the key's
// line with its CR LF, and any other value replaces the old one in place.
void SFileIni::writeString(const SString& givenSection, const SString& givenKey, const SString& givenValue) {
    modified = true;
    // The content never holds a bare line feed, so what is saved reads back the same.
    const SString section = withCompleteLineEnds(givenSection);
    const SString key = withCompleteLineEnds(givenKey);
    const SString value = firstLine(givenValue);
    SString line(key);
    line.append('=');
    line.append(value);
    line.append("\r\n");
    int bodyStart, bodyEnd, lineStart, valueStart;
    if (!locateSection(section, bodyStart, bodyEnd)) {
        if (!content.isEmpty() && !endsWithLineEnd(content)) content.append("\r\n");
        content.append("\r\n[");
        content.append(section);
        content.append("]\r\n");
        content.append(line);
        return;
    }
    if (!locateKey(key, bodyStart, bodyEnd, lineStart, valueStart)) {
        insertLine(bodyEnd, line);
        return;
    }
    // Example: writing "" for k on "[a]\r\nk=1\r\n" leaves "[a]\r\n".
    if (value.isEmpty()) {
        int end = rawFind(content, SString("\r\n"), valueStart);
        content.remove(lineStart, end < 0 ? -1 : end + 2 - lineStart);
        return;
    }
    int end = content.findChar('\r', valueStart);
    if (end < 0) end = content.getLength();
    content.remove(valueStart, end - valueStart);
    content.insert(valueStart, value);
}

int SFileIni::readInt(const SString& section, const SString& key, int defaultValue) const {
    // The default goes through text, so a missing key and a stored number are both parsed by
    // toInt.
    return readString(section, key, SString::fromInt(defaultValue)).toInt();
}

void SFileIni::writeInt(const SString& section, const SString& key, int value) {
    writeString(section, key, SString::fromInt(value));
}

// Collects each non-empty trimmed body line, skipping lines starting with ';' when asked. With
// values, a line splits at its first '=' ("a = 1" gives "a" and "1"); a line without '=' gives an
// empty value. A missing section gives 0 and empty lists.
int SFileIni::readSection(const SString& section, SStringList& keys, SStringList* values,
                          bool skipComments) const {
    keys.clear();
    if (values != nullptr) values->clear();
    int bodyStart, bodyEnd;
    if (!locateSection(section, bodyStart, bodyEnd)) return 0;
    const SString body = content.mid(bodyStart, bodyEnd - bodyStart);
    const SString lineEnd("\r\n");
    int taken = 0;
    for (int pos = 0; pos < body.getLength();) {
        int end = rawFind(body, lineEnd, pos);
        if (end < 0) end = body.getLength();
        SString line = body.mid(pos, end - pos);
        pos = end + 2;
        line.trim();
        if (line.isEmpty() || (skipComments && line.getChars()[0] == ';')) continue;
        if (values != nullptr) {
            int equals = line.findChar('=');
            SString name = equals < 0 ? line : line.left(equals);
            SString value = equals < 0 ? SString() : line.mid(equals + 1);
            keys.add(name.trim());
            values->add(value.trim());
        } else {
            keys.add(line);
        }
        ++taken;
    }
    return taken;
}

// Replaces everything between the header line and the next header with text ending in CR LF; a
// missing section is appended after two line ends.
void SFileIni::writeSection(const SString& givenSection, const SString& text) {
    modified = true;
    const SString section = withCompleteLineEnds(givenSection);
    SString body = withCompleteLineEnds(text);
    if (!endsWithLineEnd(body)) body.append("\r\n");
    int bodyStart, bodyEnd;
    if (locateSection(section, bodyStart, bodyEnd)) {
        content.remove(bodyStart, bodyEnd - bodyStart);
        insertLine(bodyStart, body);
        return;
    }
    if (!content.isEmpty() && !endsWithLineEnd(content)) content.append("\r\n");
    content.append("\r\n\r\n[");
    content.append(section);
    content.append("]\r\n");
    content.append(body);
}

// Splits patterns at '|' ("Port*|Main" gives two) and walks the lines, taking each header whose
// name matches one. names is not cleared; a name already in it is skipped, and the count is only
// of names added. bodies gets the trimmed body of the first section with that name.
int SFileIni::getSectionNames(const SString& patterns, SStringList& names, SStringList* bodies) const {
    SStringList list;
    SString rest;
    rest.append(patterns);
    do {
        list.add(rest.splitOff("|"));
    } while (!rest.isEmpty());

    int added = 0;
    const char* chars = content.getChars();
    const SString lineEnd("\r\n");
    for (int pos = 0; pos < content.getLength();) {
        int next = rawFind(content, lineEnd, pos);
        int end = next < 0 ? content.getLength() : next;
        if (chars[pos] == '[') {
            // The name runs to the "]" on the same line; a line without one is no header.
            const char* close =
                static_cast<const char*>(std::memchr(chars + pos + 1, ']', size_t(end - pos - 1)));
            if (close != nullptr) {
                SString name = content.mid(pos + 1, int(close - chars) - pos - 1);
                bool wanted = false;
                for (int i = 0; i < list.getCount() && !wanted; ++i)
                    wanted = nameMatches(name, list.getAt(i));
                if (wanted && names.find(name) < 0) {
                    names.add(name);
                    if (bodies != nullptr) {
                        int bodyStart = 0, bodyEnd = 0;
                        locateSection(name, bodyStart, bodyEnd);
                        bodies->add(content.mid(bodyStart, bodyEnd - bodyStart).trim());
                    }
                    ++added;
                }
            }
        }
        if (next < 0) break;
        pos = next + 2;
    }
    return added;
}
