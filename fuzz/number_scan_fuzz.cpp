// Fuzz target: the number reader and the field scanners on arbitrary text, as the readers scan one
// field after another.
//
// A number's form (number_scan.h): an optional sign, digits with an optional decimal point (at
// least one digit), then an optional exponent (e or E, an optional sign and at least one digit).
// The invariants, from each place where the previous field ended:
//   - scanFloat and skipFloat skip C white space and then take exactly the longest number of that
//     form, or nothing but the white space when no number begins there;
//   - the value is the C library's strtof of exactly that text, bit for bit, and a number that
//     strtof makes infinite is reported as too large for single precision instead;
//   - skipWholeNumber takes an optional sign and every digit after it, skipWord every character up
//     to the next white space, each after the white space;
//   - no scanner steps past the end of the text.
// Each check runs on the text alone, character by character, and on a copy of it that lies in a
// larger buffer, as a line lies in the reader's block, both character by character and through a
// window over its masks (masked_fields.h), which must give the same.
#include "fuzz/support/fuzz_support.h"
#include "numbers/char_source.h"
#include "numbers/masked_fields.h"
#include "numbers/number_scan.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using namespace talverin;
using namespace talverin::fuzzing;

// The text under test, and where the bytes that may be loaded end (its own end when alone).
struct ScannedText {
    std::string_view text;
    const char* readableEnd;
    bool windowed = false; // read through a window as well

    StringSource sourceFrom(std::size_t at) const {
        return StringSource(text.substr(at), readableEnd);
    }
};

using Window = MaskedFields<4>;

// How far a source over `text` has got.
std::size_t consumed(const StringSource& source, std::string_view text) {
    const std::size_t left = source.atHand().size();
    FUZZ_CHECK(left <= text.size()); // never past the end
    return text.size() - left;
}

std::size_t whiteSpaceLength(std::string_view text) {
    std::size_t length = 0;
    while (length < text.size() && isCSpace(text[length])) {
        ++length;
    }
    return length;
}

// Scans numbers one after another; false once no number begins.
bool checkNumberAt(const ScannedText& scannedText, std::size_t& at) {
    const std::string_view rest = scannedText.text.substr(at);
    const std::size_t blank = whiteSpaceLength(rest);
    const std::size_t length = numberFormLength(rest.substr(blank));

    StringSource scanned = scannedText.sourceFrom(at);
    const ScannedFloat number = scanFloat(scanned);
    StringSource skipped = scannedText.sourceFrom(at);
    const bool skippedNumber = skipFloat(skipped);
    if (scannedText.windowed) {
        Window window(scannedText.sourceFrom(at));
        const ScannedFloat windowNumber = window.scanNumber();
        FUZZ_CHECK(windowNumber.status == number.status);
        FUZZ_CHECK(std::memcmp(&windowNumber.value, &number.value, sizeof number.value) == 0);
        FUZZ_CHECK(consumed(window.source(), rest) == consumed(scanned, rest));
        Window windowSkipped(scannedText.sourceFrom(at));
        FUZZ_CHECK(windowSkipped.skipNumber() == skippedNumber);
        FUZZ_CHECK(consumed(windowSkipped.source(), rest) == consumed(skipped, rest));
    }

    if (length == 0) {
        FUZZ_CHECK(number.status == NumberStatus::NoNumber);
        FUZZ_CHECK(!skippedNumber);
        FUZZ_CHECK(consumed(scanned, rest) == blank && consumed(skipped, rest) == blank);
        return false;
    }
    const std::string form(rest.substr(blank, length));
    char* formEnd = nullptr;
    const float reference = std::strtof(form.c_str(), &formEnd);
    FUZZ_CHECK(formEnd == form.c_str() + form.size());
    if (std::isinf(reference)) {
        FUZZ_CHECK(number.status == NumberStatus::Overflow);
    } else {
        FUZZ_CHECK(number.status == NumberStatus::Value);
        FUZZ_CHECK(std::memcmp(&number.value, &reference, sizeof reference) == 0);
    }
    FUZZ_CHECK(skippedNumber);
    FUZZ_CHECK(consumed(scanned, rest) == blank + length);
    FUZZ_CHECK(consumed(skipped, rest) == blank + length);
    at += blank + length;
    return true;
}

bool checkWholeNumberAt(const ScannedText& scannedText, std::size_t& at) {
    const std::string_view rest = scannedText.text.substr(at);
    const std::size_t blank = whiteSpaceLength(rest);
    std::size_t length = blank;
    if (length < rest.size() && (rest[length] == '+' || rest[length] == '-')) {
        ++length;
    }
    const std::size_t digitsStart = length;
    while (length < rest.size() && rest[length] >= '0' && rest[length] <= '9') {
        ++length;
    }
    StringSource source = scannedText.sourceFrom(at);
    const bool found = skipWholeNumber(source);
    if (scannedText.windowed) {
        Window window(scannedText.sourceFrom(at));
        FUZZ_CHECK(window.skipWholeNumber() == found);
        FUZZ_CHECK(consumed(window.source(), rest) == consumed(source, rest));
    }
    FUZZ_CHECK(found == (length > digitsStart));
    FUZZ_CHECK(consumed(source, rest) == (found ? length : blank));
    at += found ? length : blank;
    return found;
}

bool checkWordAt(const ScannedText& scannedText, std::size_t& at) {
    const std::string_view rest = scannedText.text.substr(at);
    const std::size_t blank = whiteSpaceLength(rest);
    std::size_t length = blank;
    while (length < rest.size() && !isCSpace(rest[length])) {
        ++length;
    }
    StringSource source = scannedText.sourceFrom(at);
    const bool found = skipWord(source);
    if (scannedText.windowed) {
        Window window(scannedText.sourceFrom(at));
        FUZZ_CHECK(window.skipWord() == found);
        FUZZ_CHECK(consumed(window.source(), rest) == consumed(source, rest));
    }
    FUZZ_CHECK(found == (length > blank));
    FUZZ_CHECK(consumed(source, rest) == length);
    at += length;
    return found;
}

void checkEach(const ScannedText& text, bool (*check)(const ScannedText&, std::size_t&)) {
    std::size_t at = 0;
    while (check(text, at)) {
        FUZZ_CHECK(at <= text.text.size());
    }
}

void checkAll(const ScannedText& text) {
    checkEach(text, checkNumberAt);
    checkEach(text, checkWholeNumberAt);
    checkEach(text, checkWordAt);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkAll({text, text.data() + text.size()});
    // Digits, points, signs and exponent marks behind the text: read past its end, they would
    // change a result.
    std::string buffer(text);
    while (buffer.size() < size + Window::kLoad) {
        buffer += "7.5e+9-1";
    }
    checkAll({std::string_view(buffer).substr(0, size), buffer.data() + buffer.size(), true});
    return 0;
}
