#include "wire/bounded_parse.h"

#include <cmath>
#include <cstdint>
#include <unordered_set>
#include <utility>

namespace tessary {
namespace {

// Builds the tree from SAX events. nlohmann's parser drives these events
// from a loop with a heap stack, so deep input cannot overflow ours; we stop
// it at the depth cap before the tree gets deep.
class BoundedBuilder {
 public:
  using string_t = InputJson::string_t;
  using binary_t = InputJson::binary_t;

  explicit BoundedBuilder(std::size_t max_depth) : max_depth_(max_depth) {}

  bool null() { return add(InputJson(nullptr)); }
  bool boolean(bool v) { return add(InputJson(v)); }
  bool number_integer(std::int64_t v) { return add(InputJson(v)); }
  bool number_unsigned(std::uint64_t v) { return add(InputJson(v)); }
  bool number_float(double v, const string_t& /*raw*/) {
    // Literals beyond the double range come back as infinities; no sender
    // means them as numbers.
    if (!std::isfinite(v)) return fail("number out of range");
    return add(InputJson(v));
  }
  bool string(string_t& v) { return add(InputJson(std::move(v))); }
  bool binary(binary_t& /*v*/) { return fail("unexpected binary value"); }

  bool start_object(std::size_t /*size*/) { return open(InputJson::object()); }
  bool start_array(std::size_t /*size*/) { return open(InputJson::array()); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool key(string_t& k) {
    if (skip_depth_ > 0) return true;
    Frame& top = stack_.back();
    if (top.node->contains(k)) {
      InputJson::json_pointer where = pointer_to_top() / k;
      if (reported_.insert(where.to_string()).second) repeated_.push_back(std::move(where));
      skip_next_ = true;
    }
    top.key = std::move(k);
    return true;
  }

  bool parse_error(std::size_t position, const std::string& /*token*/,
                   const nlohmann::detail::exception& /*ex*/) {
    if (error_.empty()) error_ = "not valid JSON at byte " + std::to_string(position);
    return false;
  }

  std::expected<ParsedJson, std::string> finish(bool ok) {
    if (!ok || !error_.empty()) {
      return std::unexpected(error_.empty() ? std::string("not valid JSON") : error_);
    }
    return ParsedJson{std::move(root_), std::move(repeated_)};
  }

 private:
  struct Frame {
    InputJson* node;
    std::string key;  // the member being read, when node is an object
  };

  std::size_t depth() const { return stack_.size() + skip_depth_; }

  bool fail(std::string why) {
    if (error_.empty()) error_ = std::move(why);
    return false;
  }

  // Places a finished scalar, or an empty container about to be filled.
  // Returns where it went, or nullptr when it is the value of a repeated key.
  InputJson* place(InputJson value) {
    if (stack_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    InputJson& parent = *stack_.back().node;
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    if (skip_next_) {
      skip_next_ = false;
      return nullptr;
    }
    return &(parent[stack_.back().key] = std::move(value));
  }

  bool add(InputJson value) {
    if (skip_depth_ == 0) place(std::move(value));
    return true;
  }

  bool open(InputJson empty) {
    if (depth() >= max_depth_) {
      return fail("nested deeper than " + std::to_string(max_depth_) + " levels");
    }
    if (skip_depth_ > 0) {
      ++skip_depth_;
      return true;
    }
    InputJson* node = place(std::move(empty));
    if (node == nullptr) {
      skip_depth_ = 1;  // the value of a repeated key: read past it
    } else {
      stack_.push_back(Frame{node, {}});
    }
    return true;
  }

  bool close() {
    if (skip_depth_ > 0) {
      --skip_depth_;
    } else {
      stack_.pop_back();
    }
    return true;
  }

  // Location of the innermost open container.
  InputJson::json_pointer pointer_to_top() const {
    InputJson::json_pointer where;
    for (std::size_t i = 0; i + 1 < stack_.size(); ++i) {
      const InputJson& node = *stack_[i].node;
      where /= node.is_array() ? std::to_string(node.size() - 1) : stack_[i].key;
    }
    return where;
  }

  std::size_t max_depth_;
  InputJson root_;
  // Open containers. A child lives inside its parent, which gets no new
  // members while the child is open, so these pointers stay valid.
  std::vector<Frame> stack_;
  std::size_t skip_depth_ = 0;  // > 0 while inside the value of a repeated key
  bool skip_next_ = false;      // the next value belongs to a repeated key
  std::vector<InputJson::json_pointer> repeated_;
  std::unordered_set<std::string> reported_;
  std::string error_;
};

}  // namespace

std::expected<ParsedJson, std::string> parse_bounded_json(std::string_view text, std::size_t max_depth) {
  BoundedBuilder builder(max_depth);
  const bool ok = InputJson::sax_parse(text.begin(), text.end(), &builder);
  return builder.finish(ok);
}

}  // namespace tessary
