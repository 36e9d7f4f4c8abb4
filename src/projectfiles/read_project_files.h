#pragma once
// The manifests that tell how a project loads its env files (which packages
// it uses, which env files a compose service names), read for the page: in
// the project's folder and in each folder above it up to the scanned folder,
// since a package of a monorepo inherits its tools from a manifest higher up.

#include <array>
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "guard/app_state.h"
#include "wire/app_error.h"
#include "wire/json.h"

namespace tessary {

// The only names read, byte for byte: the manifests that name packages, the
// compose files, and the files that name a language.
inline constexpr std::array<std::string_view, 14> kManifestNames = {
    "package.json",       "composer.json",       "Gemfile",        "compose.yaml",     "compose.yml",
    "docker-compose.yml", "docker-compose.yaml", "go.mod",         "pyproject.toml",   "requirements.txt",
    "setup.py",           "Pipfile",             "Cargo.toml",     "pom.xml"};

// A manifest larger than this is not read (its entry is a TooLarge error).
inline constexpr std::size_t kMaxManifestSize = 1024 * 1024;

struct ManifestFile {
  std::string name;
  // The text (valid UTF-8), or why it could not be read.
  std::expected<std::string, AppError> text;
};

struct ManifestFolder {
  std::string path;  // canonical, raw bytes
  std::vector<ManifestFile> files;
};

// `root_path` must be a folder inside the last completed scan's root (the
// root itself included). Answers that folder and each one above it up to the
// root, nearest first, each with the manifests present directly in it, in
// the order of kManifestNames. Nothing is followed through a symbolic link:
// each folder is opened without following any, and a manifest that is a
// link, or no regular file, is listed with an error instead of its text.
// Errors: InvalidRootPath (no scan yet); IoError (the path cannot be
// resolved, or a folder cannot be opened, with its path); PathNotAllowed
// (outside the scanned folder).
std::expected<std::vector<ManifestFolder>, AppError> read_project_files(AppState& state, std::string_view root_path);

// [{"path", "files": [{"name", "text"} or {"name", "error"}]}].
Json manifest_folders_json(const std::vector<ManifestFolder>& folders);

}  // namespace tessary
