// Deterministic synthetic numbers as the event and results files write them, shared by the input
// generator and the micro-benchmarks. The same seed always gives the same sequence, on any machine:
// the generator is our own integer arithmetic, with no library distribution in between.
#pragma once

#include <cstdint>
#include <string>

namespace bench {

// SplitMix64: small, fast, and well spread even for neighbouring seeds.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // A whole number from `low` to `high`, both included.
    int between(int low, int high) {
        const auto span = static_cast<std::uint64_t>(high - low + 1);
        return low + static_cast<int>(next() % span);
    }
    // True in about `percent` cases out of a hundred.
    bool chance(int percent) { return between(0, 99) < percent; }

private:
    std::uint64_t state_;
};

// How a number is written: `digits` significant digits, the first of which stands for
// 10^`magnitude`; in fixed form (2310.25, 0.0512, 5234000) or in exponent form (2.31025e+03).
struct NumberShape {
    int digits = 6;
    int magnitude = 3;
    bool negative = false;
    bool exponentForm = false;
};

// Random significant digits in the given shape. Exponent forms vary as files written by different
// programs do: e or E, with or without a plus sign, one or two exponent digits.
inline std::string numberText(Random& random, const NumberShape& shape) {
    std::string digits;
    digits += static_cast<char>('1' + random.between(0, 8));
    for (int i = 1; i < shape.digits; ++i) {
        digits += static_cast<char>('0' + random.between(0, 9));
    }
    std::string text = shape.negative ? "-" : "";
    if (shape.exponentForm) {
        text += digits[0];
        if (digits.size() > 1) {
            text += '.';
            text += digits.substr(1);
        }
        text += random.chance(80) ? 'e' : 'E';
        int exponent = shape.magnitude;
        if (exponent < 0) {
            text += '-';
            exponent = -exponent;
        } else if (random.chance(70)) {
            text += '+';
        }
        if (exponent < 10 && random.chance(70)) {
            text += '0';
        }
        text += std::to_string(exponent);
    } else if (shape.magnitude >= shape.digits - 1) {
        text +=
            digits + std::string(static_cast<std::size_t>(shape.magnitude - shape.digits + 1), '0');
    } else if (shape.magnitude >= 0) {
        const auto whole = static_cast<std::size_t>(shape.magnitude + 1);
        text += digits.substr(0, whole) + "." + digits.substr(whole);
    } else {
        text += "0." + std::string(static_cast<std::size_t>(-shape.magnitude - 1), '0') + digits;
    }
    return text;
}

// How often a coordinate takes each of the less common forms, in percent, and the range of its
// magnitude in the common form.
struct CoordinateMix {
    int lowestMagnitude = 2;
    int highestMagnitude = 4;
    int negativePercent = 5;
    int exponentPercent = 5;
    int millionPercent = 0; // seven-digit values, such as UTM northings
};

// A coordinate of 3 to 7 significant digits, mostly in fixed form.
inline std::string coordinateText(Random& random, const CoordinateMix& mix) {
    NumberShape shape;
    shape.digits = random.between(3, 7);
    shape.magnitude = random.chance(mix.millionPercent)
                          ? 6
                          : random.between(mix.lowestMagnitude, mix.highestMagnitude);
    shape.negative = random.chance(mix.negativePercent);
    shape.exponentForm = random.chance(mix.exponentPercent);
    return numberText(random, shape);
}

} // namespace bench
