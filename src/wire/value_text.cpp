/*
 * Puts a JSON value into words for the message that it has the wrong type. The value's type picks
 * the wording; floats go through float_text and strings through debug_quoted. A finite float
 * always shows a decimal point or an exponent, so it cannot be taken for an integer, and
 * characters that would not be seen in a string are escaped. Arrays and objects are named by kind
 * only, so their contents never reach the message.
 */
#include "wire/value_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace tessary {
namespace {

// Code points that are not shown as themselves: controls (Cc), format
// characters (Cf), separators other than the plain space (Zs, Zl, Zp),
// private use (Co), noncharacters, and the common combining-mark blocks
// (which would otherwise attach to the quote or backslash before them).
constexpr std::array<std::pair<char32_t, char32_t>, 45> kEscapedRanges{{
    {0x0000, 0x001F},   {0x007F, 0x009F},   {0x00A0, 0x00A0},   {0x00AD, 0x00AD},
    {0x0300, 0x036F},   {0x0483, 0x0489},   {0x0591, 0x05BD},   {0x0600, 0x0605},
    {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x0890, 0x0891},
    {0x08E2, 0x08E2},   {0x1680, 0x1680},   {0x180E, 0x180E},   {0x1AB0, 0x1AFF},
    {0x1DC0, 0x1DFF},   {0x2000, 0x200F},   {0x2028, 0x202F},   {0x205F, 0x2064},
    {0x2066, 0x206F},   {0x20D0, 0x20FF},   {0x3000, 0x3000},   {0x3099, 0x309A},
    {0xD800, 0xF8FF},   {0xFDD0, 0xFDEF},   {0xFE00, 0xFE0F},   {0xFE20, 0xFE2F},
    {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0xFFFE, 0xFFFF},   {0x110BD, 0x110BD},
    {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
    {0x1FFFE, 0x1FFFF}, {0x2FFFE, 0x2FFFF}, {0xE0000, 0xE0FFF}, {0xEFFFE, 0xEFFFF},
    {0xF0000, 0xFFFFF}, {0x100000, 0x10FFFF}, {0x3FFFE, 0x3FFFF}, {0x4FFFE, 0x4FFFF},
    {0x5FFFE, 0x5FFFF},
}};

// Bounds are inclusive. The table's last entries are out of order, so a binary search would miss
// some ranges; the scan does not depend on order.
bool shown_escaped(char32_t c) {
  for (const auto& [lo, hi] : kEscapedRanges) {
    if (c >= lo && c <= hi) return true;
  }
  return false;
}

// Decodes one code point of valid UTF-8 at `i`, advancing `i`.
char32_t next_code_point(std::string_view s, std::size_t& i) {
  const auto b = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[k])); };
  const char32_t b0 = b(i);
  std::size_t extra = 0;
  char32_t c = b0;
  // The mask keeps the lead byte's payload, and each later byte adds six bits: E2 82 AC goes 0x2,
  // 0x82, 0x20AC.
  if (b0 >= 0xF0) {
    extra = 3, c = b0 & 0x07;
  } else if (b0 >= 0xE0) {
    extra = 2, c = b0 & 0x0F;
  } else if (b0 >= 0xC0) {
    extra = 1, c = b0 & 0x1F;
  }
  ++i;
  // The size test keeps a sequence cut short at the end from reading past the text.
  for (std::size_t k = 0; k < extra && i < s.size(); ++k, ++i) c = (c << 6) | (b(i) & 0x3F);
  return c;
}

std::string hex_escape(char32_t c) {
  std::array<char, 16> buf{};
  const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), static_cast<std::uint32_t>(c), 16);
  return "\\u{" + std::string(buf.data(), res.ptr) + "}";
}

}  // namespace

std::string float_text(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // signbit and not a comparison with 0, so that negative zero comes out as "-0.0".
  std::string out = std::signbit(value) ? "-" : "";
  if (value == 0) return out + "0.0";

  // Shortest round-trip digits, then laid out positionally for moderate
  // exponents and in scientific form otherwise.
  std::array<char, 64> buf{};
  // The sign is already in `out`, hence fabs. Given no precision, to_chars writes the fewest
  // digits that read back as the same double, which fit the buffer with room to spare.
  const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(value),
                                 std::chars_format::scientific);
  const std::string_view sci(buf.data(), static_cast<std::size_t>(res.ptr - buf.data()));
  const std::size_t e_pos = sci.find('e');
  std::string digits;
  for (char ch : sci.substr(0, e_pos)) {
    if (ch != '.') digits.push_back(ch);
  }
  // strtol needs an ended string, hence the copy, and accepts the plus sign in "e+03".
  const long exponent = std::strtol(std::string(sci.substr(e_pos + 1)).c_str(), nullptr, 10);
  const long length = static_cast<long>(digits.size());
  // The number of digits before the decimal point, zero or negative for values below 0.1 or 1:
  // 1234.5 is "1.2345e+03", so digits are "12345", kk is 4 and k is -1.
  const long kk = exponent + 1;  // 10^(kk-1) <= value < 10^kk
  const long k = kk - length;

  // A whole number: 1500 has digits "15", kk 4 and k 2, so two zeros are added for "1500.0". 1e16
  // has kk 17 and takes the scientific form.
  if (k >= 0 && kk <= 16) {
    out += digits;
    out.append(static_cast<std::size_t>(kk - length), '0');
    out += ".0";
  } else if (kk > 0 && kk <= 16) {
    // k is negative here, so the point falls inside the digits: 1234.5 splits after four.
    out += digits.substr(0, static_cast<std::size_t>(kk));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(kk));
  } else if (kk > -5 && kk <= 0) {
    // 0.00012 has kk -3, so three zeros go between the point and "12". The last value laid out
    // this way has kk -4; 0.0000012 becomes "1.2e-6".
    out += "0.";
    out.append(static_cast<std::size_t>(-kk), '0');
    out += digits;
  } else {
    out += digits[0];
    if (length > 1) {
      out += '.';
      out += digits.substr(1);
    }
    // Rebuilt from the number, so the exponent has no plus sign or padding: "e-07" turns into
    // "e-7".
    out += 'e';
    out += std::to_string(kk - 1);
  }
  return out;
}

std::string debug_quoted(std::string_view text) {
  std::string out = "\"";
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t start = i;
    const char32_t c = next_code_point(text, i);
    switch (c) {
      case U'\0': out += "\\0"; break;
      case U'\t': out += "\\t"; break;
      case U'\r': out += "\\r"; break;
      case U'\n': out += "\\n"; break;
      case U'\\': out += "\\\\"; break;
      case U'"': out += "\\\""; break;
      default:
        if (shown_escaped(c)) {
          out += hex_escape(c);
        } else {
          // Copies the original bytes from `start`, so a shown character need not be encoded
          // again.
          out.append(text.substr(start, i - start));
        }
    }
  }
  out += '"';
  return out;
}

std::string unexpected_text(const InputJson& value) {
  switch (value.type()) {
    case InputJson::value_t::null: return "null";
    case InputJson::value_t::boolean: return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    // Unsigned and signed are read apart, so that values above the signed 64-bit maximum keep
    // their digits.
    case InputJson::value_t::number_unsigned:
      return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case InputJson::value_t::number_integer:
      return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case InputJson::value_t::number_float: return "floating point `" + float_text(value.get<double>()) + "`";
    case InputJson::value_t::string: return "string " + debug_quoted(value.get_ref<const std::string&>());
    case InputJson::value_t::array: return "sequence";
    case InputJson::value_t::object: return "map";
    // Named instead of left to a default, so a compiler that warns of unhandled enumerators points
    // here when a type is added.
    case InputJson::value_t::binary:
    case InputJson::value_t::discarded: break;
  }
  return "unknown value";
}

std::string invalid_type_text(const InputJson& value, std::string_view expected) {
  return "invalid type: " + unexpected_text(value) + ", expected " + std::string(expected);
}

}  // namespace tessary
