// Matching a name against a pattern of * and ?: name and pattern are walked together, and on a
// mismatch the last * met takes one character more and the rest of the pattern tries again after
// it; no earlier * needs to be tried again, so a match takes at most the product of the lengths.
#include "textstream/name_pattern.h"

#include <cstddef>

namespace talverin {
namespace {

bool isHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// How many UTF-16 units the character at `at` takes: two for a surrogate pair.
std::size_t unitsOfCharacterAt(std::u16string_view text, std::size_t at) {
    const bool pair =
        at + 1 < text.size() && isHighSurrogate(text[at]) && isLowSurrogate(text[at + 1]);
    return pair ? 2 : 1;
}

} // namespace

bool matchesNamePattern(std::u16string_view name, std::u16string_view pattern,
                        SameNameCharacter same) {
    if (name.starts_with(u'.') && !pattern.starts_with(u'.')) {
        return false;
    }
    constexpr std::size_t kNoStar = std::u16string_view::npos;
    std::size_t atName = 0;
    std::size_t atPattern = 0;
    std::size_t afterStar = kNoStar; // in the pattern, after the last * met
    std::size_t starTakes = 0;       // in the name, where the run that * takes ends
    while (atName < name.size()) {
        const std::size_t units = unitsOfCharacterAt(name, atName);
        if (atPattern < pattern.size() && pattern[atPattern] == u'*') {
            afterStar = ++atPattern;
            starTakes = atName;
            continue;
        }
        if (atPattern < pattern.size()) {
            const std::size_t patternUnits = unitsOfCharacterAt(pattern, atPattern);
            if (pattern[atPattern] == u'?' ||
                same(name.substr(atName, units), pattern.substr(atPattern, patternUnits))) {
                atName += units;
                atPattern += patternUnits;
                continue;
            }
        }
        if (afterStar == kNoStar) {
            return false;
        }
        // The last * takes one character more, and the rest of the pattern tries again after it.
        starTakes += unitsOfCharacterAt(name, starTakes);
        atName = starTakes;
        atPattern = afterStar;
    }
    while (atPattern < pattern.size() && pattern[atPattern] == u'*') {
        ++atPattern;
    }
    return atPattern == pattern.size();
}

} // namespace talverin
