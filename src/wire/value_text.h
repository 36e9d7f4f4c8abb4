#pragma once
// How decoding messages show the value they were given, in the wording the
// page has always received: `invalid type: <value text>, expected <what>`.

#include <string>
#include <string_view>

#include "wire/bounded_parse.h"

namespace tessary {

// The value as a decoding message names it: null → "null", true →
// "boolean `true`", 5 / -5 → "integer `5`" / "integer `-5`", 1.5 →
// "floating point `1.5`", "abc" → `string "abc"`, [..] → "sequence",
// {..} → "map".
std::string unexpected_text(const InputJson& value);

// "invalid type: <unexpected_text(value)>, expected <expected>".
std::string invalid_type_text(const InputJson& value, std::string_view expected);

// Shortest round-trip decimal of a double, always with a decimal point or
// an exponent: 1 → "1.0", 1e20 → "1e20", 1.5e-7 → "1.5e-7", 0.001 →
// "0.001", 1e-6 → "1e-6", -0 → "-0.0". Non-finite: "NaN", "inf", "-inf".
std::string float_text(double value);

// The text between double quotes with quotes, backslashes, \t \r \n \0
// escaped, and control, format, separator, private-use and combining
// characters written as \u{hex}. Input is valid UTF-8.
std::string debug_quoted(std::string_view text);

}  // namespace tessary
