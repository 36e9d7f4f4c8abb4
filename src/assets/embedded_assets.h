#pragma once
// The page, built into the program: a table generated at build time from the
// page's production build (tools/pack_assets). No file on disk is read at run
// time.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace tessary::assets {

struct Asset {
  std::string_view path;          // "/index.html" or "/assets/<name>"
  std::string_view content_type;  // e.g. "text/html; charset=utf-8"
  std::span<const std::uint8_t> brotli;  // the file, Brotli-compressed
};

// Every served asset: the entry document, the script and the style sheet.
std::span<const Asset> table();

// The asset served under `path`, or nullptr.
const Asset* find(std::string_view path);

// The asset's plain bytes; an error text if the stored stream is corrupt.
std::expected<std::string, std::string> decompress(const Asset& asset);

// Host-side scripts built with the page (not served), by file name, e.g.
// "shell-page-world.js"; empty when no such script was built.
std::string_view host_script(std::string_view name);

}  // namespace tessary::assets
