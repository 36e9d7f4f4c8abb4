#pragma once
// Decoding of the `options` argument of write_env_file, with the messages the
// page has always been given for each wrong shape.

#include <expected>
#include <string>

#include "wire/bounded_parse.h"
#include "wire/records.h"

namespace tessary {

// Object form: {"createBackup": bool}, other keys ignored. Array form: one
// boolean, [true]. Failures, as texts:
//   "invalid type: <value>, expected struct WriteOptions" (neither form),
//   "missing field `createBackup`", "duplicate field `createBackup`",
//   "invalid type: <value>, expected a boolean",
//   "invalid length 0, expected struct WriteOptions with 1 element",
//   "invalid length N, expected fewer elements in array".
// `create_backup_repeated`: the object named createBackup more than once (a
// parsed object keeps only the first). The first occurrence is judged first,
// as a reader going through the text in order would.
std::expected<WriteOptions, std::string> decode_write_options(const InputJson& value,
                                                              bool create_backup_repeated);

}  // namespace tessary
