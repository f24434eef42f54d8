// The program under test as a user runs it: started with arguments, its standard output read as
// it comes or collected at the end, its JSON reports read back.
#pragma once

#include "TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#ifndef VYX_TERMINAL_EXE
#error "VYX_TERMINAL_EXE names the program under test (set by app/CMakeLists.txt)"
#endif

namespace {

// Just enough JSON to read the report back: objects, arrays, strings (with \uXXXX below 0x80),
// numbers, true, false, null.
struct Json {
    enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<Json> items;
    std::map<std::string, Json> fields;
    const Json& operator[](const std::string& key) const {
        static const Json none;
        auto it = fields.find(key);
        return it == fields.end() ? none : it->second;
    }
};

class JsonReader {
public:
    explicit JsonReader(const std::string& s) : s(s) {}
    bool read(Json& out) {
        if (!value(out)) return false;
        space();
        return pos == s.size();
    }

private:
    void space() {
        while (pos < s.size() && std::isspace((unsigned char)s[pos]))
            ++pos;
    }
    bool literal(const char* word) {
        const std::string w(word);
        if (s.compare(pos, w.size(), w) != 0) return false;
        pos += w.size();
        return true;
    }
    bool string(std::string& out) {
        if (s[pos] != '"') return false;
        for (++pos; pos < s.size(); ++pos) {
            char c = s[pos];
            if (c == '"') {
                ++pos;
                return true;
            }
            if ((unsigned char)c < 0x20) return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (++pos >= s.size()) return false;
            switch (s[pos]) {
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    const long code = std::strtol(s.substr(pos + 1, 4).c_str(), nullptr, 16);
                    if (code >= 0x80) return false;
                    out += char(code);
                    pos += 4;
                    break;
                }
                default:
                    out += s[pos];
            }
        }
        return false;
    }
    bool value(Json& out) {
        space();
        if (pos >= s.size()) return false;
        const char c = s[pos];
        if (c == '{') {
            out.kind = Json::Object;
            ++pos;
            space();
            if (s[pos] == '}') return ++pos, true;
            for (;;) {
                space();
                std::string key;
                if (!string(key)) return false;
                space();
                if (s[pos++] != ':' || !value(out.fields[key])) return false;
                space();
                if (s[pos] == '}') return ++pos, true;
                if (s[pos++] != ',') return false;
            }
        }
        if (c == '[') {
            out.kind = Json::Array;
            ++pos;
            space();
            if (s[pos] == ']') return ++pos, true;
            for (;;) {
                out.items.emplace_back();
                if (!value(out.items.back())) return false;
                space();
                if (s[pos] == ']') return ++pos, true;
                if (s[pos++] != ',') return false;
            }
        }
        if (c == '"') return out.kind = Json::String, string(out.text);
        if (literal("true")) return out.kind = Json::Bool, out.boolean = true, true;
        if (literal("false")) return out.kind = Json::Bool, true;
        if (literal("null")) return true;
        char* end = nullptr;
        out.number = std::strtod(s.c_str() + pos, &end);
        if (end == s.c_str() + pos) return false;
        out.kind = Json::Number;
        pos = size_t(end - s.c_str());
        return true;
    }
    const std::string& s;
    size_t pos = 0;
};

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// The program started with its standard output on a pipe, which the test reads as it comes.
class RunningProgram {
public:
    explicit RunningProgram(const std::vector<std::string>& args) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        std::vector<std::string> words = {VYX_TERMINAL_EXE};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(&w[0]);
        argv.push_back(nullptr);
        pid = ::fork();
        if (pid == 0) {
            const int none = ::open("/dev/null", O_RDWR);
            ::dup2(none, 0);
            ::dup2(fds[1], 1);
            ::dup2(none, 2);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        out = fds[0];
    }
    ~RunningProgram() {
        if (pid > 0 && !reaped) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (out >= 0) ::close(out);
    }
    // What the program has written, once it holds count line feeds; less when timeoutMs passed or
    // the output ended first.
    std::string readLines(int count, int timeoutMs) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::count(text.begin(), text.end(), '\n') < count) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p = {out, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0) break;
            char chunk[4096];
            const ssize_t n = ::read(out, chunk, sizeof chunk);
            if (n <= 0) break;
            text.append(chunk, size_t(n));
        }
        return text;
    }
    bool running() {
        if (reaped) return false;
        reaped = ::waitpid(pid, nullptr, WNOHANG) == pid;
        return !reaped;
    }
    // Ends the program as a user's kill does, and gives all it wrote.
    std::string terminate() {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        reaped = true;
        return readLines(1 << 20, 2000);
    }
    // Ends the program as Ctrl+C does and waits up to timeoutMs for its end: its exit code, -1 when
    // it did not end in time or died of the signal.
    int interrupt(int timeoutMs) {
        ::kill(pid, SIGINT);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        int status = 0;
        while (::waitpid(pid, &status, WNOHANG) != pid) {
            if (std::chrono::steady_clock::now() > deadline) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        reaped = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid = -1;
    int out = -1;
    bool reaped = false;
    std::string text;
};

// The lines of a text, without their line feeds.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// Runs the program with args (each passed as one word) and collects what it wrote, in dir.
Outcome runProgram(TempDir& dir, const std::vector<std::string>& args) {
    std::string command = "'" VYX_TERMINAL_EXE "'";
    for (const std::string& a : args)
        command += " '" + a + "'";
    command += " >'" + dir.file("out") + "' 2>'" + dir.file("err") + "' </dev/null";
    Outcome r;
    const int status = std::system(command.c_str());
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = dir.read("out");
    r.err = dir.read("err");
    return r;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace
