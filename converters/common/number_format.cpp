#include "converters/common/number_format.h"

#include <charconv>

namespace talverin {

char* formatNumber(char* out, float value) {
    // The standard defines this as printf's "%.6g", which is "%g".
    return std::to_chars(out, out + kMaxFormattedLength, static_cast<double>(value),
                         std::chars_format::general, 6)
        .ptr;
}

} // namespace talverin
