/*
 * Folds digit runs too long for wholeOfDigits' eight-byte loads into one integer.
 */
#include "numbers/number_form.h"

namespace talverin {

std::uint64_t wholeOfManyDigits(const char* run, std::size_t length) {
    std::uint64_t whole = 0;
    for (std::size_t i = 0; i < length; ++i) {
        // A point leaves the value unscaled: "1.25" gives 1, 1, 12, 125.
        whole = run[i] == '.' ? whole : whole * 10 + static_cast<unsigned>(run[i] - '0');
    }
    return whole;
}

} // namespace talverin
