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

// Random significant digits in the given shape, written in any of the ways that the "%g" input
// conversion reads: a leading plus sign, leading zeros, a point before the first digit or
// after the last, trailing zeros, the exponent marker e or E, an exponent with or without its sign
// and with one to three digits (1.5e3, 15e+02, .15E4, 150.e1, 0015.00, 1.500E+003).
inline std::string variedNumberText(Random& random, const NumberShape& shape) {
    std::string digits;
    digits += static_cast<char>('1' + random.between(0, 8));
    for (int i = 1; i < shape.digits; ++i) {
        digits += static_cast<char>('0' + random.between(0, 9));
    }
    const int count = shape.digits;
    // The digits before the point: the first digit stands for 10^(before - 1 + exponent).
    int before = shape.magnitude + 1;
    if (shape.exponentForm) {
        const int pick = random.between(0, 9);
        before = pick < 6 ? 1 : pick < 8 ? count : random.between(0, count);
    }
    const int exponent = shape.magnitude + 1 - before;
    std::string text = shape.negative ? "-" : random.chance(3) ? "+" : "";
    if (before > 0 && random.chance(5)) {
        text += random.chance(50) ? "0" : "00";
    }
    if (before <= 0) {
        text += random.chance(60) ? "0." : ".";
        text += std::string(static_cast<std::size_t>(-before), '0') + digits;
    } else if (before >= count) {
        text += digits + std::string(static_cast<std::size_t>(before - count), '0');
        if (random.chance(10)) {
            text += '.';
        }
    } else {
        const auto whole = static_cast<std::size_t>(before);
        text += digits.substr(0, whole) + "." + digits.substr(whole);
    }
    if (text.find('.') != std::string::npos && random.chance(8)) {
        text += random.chance(50) ? "0" : "00";
    }
    if (!shape.exponentForm) {
        return text;
    }
    text += random.chance(70) ? 'e' : 'E';
    if (exponent < 0) {
        text += '-';
    } else if (random.chance(60)) {
        text += '+';
    }
    std::string power = std::to_string(exponent < 0 ? -exponent : exponent);
    const auto width = static_cast<std::size_t>(random.between(1, 3));
    if (power.size() < width) {
        power.insert(0, width - power.size(), '0');
    }
    return text + power;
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

// The shape of a coordinate of `fewestDigits` to `mostDigits` significant digits, mostly in fixed
// form.
inline NumberShape coordinateShape(Random& random, const CoordinateMix& mix, int fewestDigits = 3,
                                   int mostDigits = 7) {
    NumberShape shape;
    shape.digits = random.between(fewestDigits, mostDigits);
    shape.magnitude = random.chance(mix.millionPercent)
                          ? 6
                          : random.between(mix.lowestMagnitude, mix.highestMagnitude);
    shape.negative = random.chance(mix.negativePercent);
    shape.exponentForm = random.chance(mix.exponentPercent);
    return shape;
}

// A coordinate of 3 to 7 significant digits, mostly in fixed form.
inline std::string coordinateText(Random& random, const CoordinateMix& mix) {
    return numberText(random, coordinateShape(random, mix));
}

} // namespace bench
