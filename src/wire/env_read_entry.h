#pragma once
// One file's answer in a read of many files: its text, or why it has none.
// Kept apart from the single-file records since only the batch read makes
// it.

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "wire/json.h"
#include "wire/records.h"

namespace tessary {

// A file as the batch read answers it: what the page's index needs and no
// more. One string in place of a record per line makes the answer about the
// files' size instead of three times it, and cheap to write and to parse.
struct EnvFileText {
  EnvFileRef file;
  // The text of the lines read_env_file would give, joined by single line
  // feeds: the file's text with the carriage returns at each line's end
  // dropped and a line of white space only made empty (a file's text
  // exactly, when it has neither).
  std::string text;
  std::string content_hash;  // as read_env_file's: the digest of the bytes read
  friend bool operator==(const EnvFileText&, const EnvFileText&) = default;
};

// Why a batch read left a file that the guard admitted unread because of
// the size of its answer; the page acts on this, never on the error's words.
enum class NotRead {
  no,     // read, or failed for a reason of its own (the error says which)
  later,  // the call's answer was full: read it in a later call
  alone,  // an answer holding it alone would pass what one call answers:
          // read it on its own (read_env_file)
};

struct EnvReadEntry {
  std::string path;  // exactly as the page sent it (bytes; text only in JSON)
  std::expected<EnvFileText, AppError> outcome;
  NotRead not_read = NotRead::no;  // other than `no` only with an error
  friend bool operator==(const EnvReadEntry&, const EnvReadEntry&) = default;
};

// {"path", "file", "text", "contentHash"} when the file was read, {"path",
// "error"} when not, and "notRead": "later" or "alone" after the error when
// the answer's size left it unread; the file record and the error as their
// own to_json writes them.
void to_json(Json& out, const EnvReadEntry& entry);

// The length of the JSON text of `entry` as env_read_entries_json writes it
// (the same code counts instead of writing, the strings a table look-up a
// byte). An answer of n entries is 2 + (n - 1) + the sum of theirs. Costs a
// pass over the text, no copy (about 2 ms for the search bench's 2,000
// files, 5 MB).
std::size_t env_read_entry_json_size(const EnvReadEntry& entry);

// No byte of `text` is 0x80 or above, so it is UTF-8 without checking each
// sequence: env files mostly are ASCII, and this takes eight bytes at a time.
bool is_ascii(std::string_view text);

// The JSON text of `entries`, byte for byte what json_text(Json(entries))
// writes, without the tree in between: the texts, megabytes in all, are
// copied once with only the characters JSON needs escaped, where the tree
// copies each and then writes it a byte at a time, and the file records are
// written field by field (on the search bench's 2,000 files: 14 ms, with
// the count, instead of 39 through the tree). Text that is not valid UTF-8
// is written as json_text writes it. The text is allocated once, at its
// size, counted first.
std::string env_read_entries_json(const std::vector<EnvReadEntry>& entries);
// The same, letting go of each file's text once it is written, so that the
// texts and the answer are not all held at once.
std::string env_read_entries_json(std::vector<EnvReadEntry>&& entries);

}  // namespace tessary
