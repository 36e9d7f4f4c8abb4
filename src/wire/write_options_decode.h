#pragma once
// Decoding of the `options` argument of write_env_file, with the messages the
// page has always been given for each wrong shape.

#include <expected>
#include <string>

#include "wire/bounded_parse.h"
#include "wire/records.h"

namespace tessary {

// Object form: {"createBackup": bool, "keepHistory": bool, "versionsKept":
// 1..1000, "replaceReadOnly": bool}, each optional but createBackup, which
// may be left out only when keepHistory is given; other keys ignored. Array
// form: one boolean, [true] (createBackup). Failures, as texts:
//   "invalid type: <value>, expected struct WriteOptions" (neither form),
//   "missing field `createBackup`", "duplicate field `createBackup`",
//   "invalid type: <value>, expected a boolean",
//   "invalid length 0, expected struct WriteOptions with 1 element",
//   "invalid length N, expected fewer elements in array",
//   "invalid type: <value>, expected an integer",
//   "invalid value: <value>, expected 1 to 1000 versions".
// `create_backup_repeated`: the object named createBackup more than once (a
// parsed object keeps only the first). The first occurrence is judged first,
// as a reader going through the text in order would.
std::expected<WriteOptions, std::string> decode_write_options(const InputJson& value,
                                                              bool create_backup_repeated);

}  // namespace tessary
