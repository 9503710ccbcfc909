/*
 * Gives the fuzz targets their surroundings and their yardsticks. One part reports a broken
 * invariant, silences standard output and keeps a scratch folder for the life of the process. The
 * other splits text into lines and measures numbers byte by byte, in plain code whose results the
 * targets compare with those of the code under test.
 */
#include "fuzz/support/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace talverin::fuzzing {

// Writes to stderr, which still works after silenceStandardOutput, and aborts so that the fuzzer
// sees a crash and keeps the input.
void invariantBroken(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "fuzz invariant broken at %s:%d: %s\n", file, line, condition);
    std::abort();
}

void silenceStandardOutput() {
    if (std::freopen("/dev/null", "w", stdout) == nullptr) {
        std::fputs("cannot send standard output to /dev/null\n", stderr);
        std::abort();
    }
}

ScratchFiles& ScratchFiles::instance() {
    static ScratchFiles files;
    return files;
}

ScratchFiles::ScratchFiles() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "talverin-fuzz-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real folder name only after this
    // call.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a scratch folder");
    }
    folder_ = pattern;
    // The exit handler cannot capture, and the instance is destroyed before it runs, so it needs
    // its own copy of the name. This static is complete before the handler is registered and
    // therefore outlives it.
    static const std::string removed = folder_;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(removed, ignored);
    });
}

std::string ScratchFiles::path(std::string_view name) const {
    return folder_ + "/" + std::string(name);
}

void ScratchFiles::write(std::string_view name, std::string_view bytes) const {
    std::FILE* file = std::fopen(path(name).c_str(), "wb");
    FUZZ_CHECK(file != nullptr);
    FUZZ_CHECK(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
    // Buffered bytes may reach the disk only at the close, so a failed write can first show here.
    FUZZ_CHECK(std::fclose(file) == 0);
}

std::string ScratchFiles::read(std::string_view name) const {
    std::FILE* file = std::fopen(path(name).c_str(), "rb");
    FUZZ_CHECK(file != nullptr);
    std::string bytes;
    char block[65536];
    for (std::size_t count; (count = std::fread(block, 1, sizeof block, file)) > 0;) {
        bytes.append(block, count);
    }
    // fread returns 0 at the end of the file and on an error alike; this tells them apart.
    FUZZ_CHECK(std::ferror(file) == 0);
    std::fclose(file);
    return bytes;
}

void ScratchFiles::remove(std::string_view name) const {
    std::error_code ignored;
    std::filesystem::remove(path(name), ignored);
}

// The lines are views into the given bytes, which must outlive them. "a\r\n\nb" gives "a", an
// empty line and "b", the last one not ended. One carriage return goes with each line feed; any
// other stays in the text.
std::vector<TextLine> textModeLines(std::string_view bytes) {
    bytes = bytes.substr(0, bytes.find('\x1a'));
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3); // a UTF-8 byte-order mark before the text is no part of it
    }
    std::vector<TextLine> lines;
    while (!bytes.empty()) {
        const std::size_t lineFeed = bytes.find('\n');
        if (lineFeed == std::string_view::npos) {
            lines.push_back({bytes, false});
            break;
        }
        std::string_view text = bytes.substr(0, lineFeed);
        if (text.ends_with('\r')) {
            text.remove_suffix(1);
        }
        lines.push_back({text, true});
        bytes.remove_prefix(lineFeed + 1);
    }
    return lines;
}

bool isCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

namespace {

bool isDecimalDigit(std::string_view text, std::size_t at) {
    return at < text.size() && text[at] >= '0' && text[at] <= '9';
}

std::size_t digitsFrom(std::string_view text, std::size_t at) {
    std::size_t end = at;
    while (isDecimalDigit(text, end)) {
        ++end;
    }
    return end - at;
}

} // namespace

// Returns 0 when no number begins the text. For "-1.5e+x" the sign, digit, point and digit make 4;
// the exponent has no digits, so the result stays 4. "5." and ".5" both give 2, a lone "." gives
// 0.
std::size_t numberFormLength(std::string_view text) {
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        ++at;
    }
    const std::size_t wholeDigits = digitsFrom(text, at);
    at += wholeDigits;
    std::size_t fractionDigits = 0;
    if (at < text.size() && text[at] == '.') {
        fractionDigits = digitsFrom(text, at + 1);
        if (wholeDigits + fractionDigits > 0) {
            at += 1 + fractionDigits;
        }
    }
    if (wholeDigits + fractionDigits == 0) {
        return 0;
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        // Looks ahead on a separate index, so that a mark without digits is not counted.
        std::size_t exponent = at + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) {
            ++exponent;
        }
        if (const std::size_t exponentDigits = digitsFrom(text, exponent); exponentDigits > 0) {
            at = exponent + exponentDigits;
        }
    }
    return at;
}

// An empty input counts as settings 0 with an empty file, and data is not read. Otherwise the file
// is a view into data.
SplitInput splitSettings(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return {0, {}};
    }
    return {data[0], {reinterpret_cast<const char*>(data) + 1, size - 1}};
}

} // namespace talverin::fuzzing
