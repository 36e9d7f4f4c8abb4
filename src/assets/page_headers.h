#pragma once
// The security headers that every response carrying the page sends, in both
// hosts (the app's page scheme and the devhost), so the page runs under one
// policy wherever it is loaded. Header-only: both hosts already link the
// assets library.

#include <array>
#include <string_view>

namespace tessary::assets {

// Scripts and style sheets come only from the page's own origin and never
// inline; the page may not be framed and may not frame anything. Styles also
// allow inline: the toast and dialog widgets add <style> elements at run
// time. The page talks to its host only through the bridge or, under the
// devhost, through requests to its own origin (connect-src 'self').
inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data:; font-src 'self'; connect-src 'self'; object-src 'none'; "
    "base-uri 'none'; form-action 'none'; frame-src 'none'; frame-ancestors 'none'";

struct HeaderField {
  std::string_view name;
  std::string_view value;
};

// Sent with every response for the page, its assets and its errors alike.
// Content-Type is not among them: each response names its own.
inline constexpr std::array<HeaderField, 3> kPageSecurityHeaders{{
    {"Content-Security-Policy", kContentSecurityPolicy},
    {"X-Content-Type-Options", "nosniff"},
    {"Referrer-Policy", "no-referrer"},
}};

}  // namespace tessary::assets
