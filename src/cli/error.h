// Failures are values: an operation returns `Status`, which is empty on
// success and otherwise holds the one error with its complete message.
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <utility>

namespace mnem::cli {

class Error {
 public:
  enum class Kind {
    kMessage,        // an ordinary failure; the caller reports it
    kHelpRequested,  // not a failure: the command asks for its help text
    kReported,       // already reported where it arose; only the exit status is left
  };

  explicit Error(std::string message, Kind kind = Kind::kMessage)
      : message_(std::move(message)), kind_(kind) {}

  static Error helpRequested() { return Error(std::string(), Kind::kHelpRequested); }

  [[nodiscard]] const std::string& message() const { return message_; }
  // The message, moved out of a spent error.
  [[nodiscard]] std::string takeMessage() && { return std::move(message_); }
  [[nodiscard]] Kind kind() const { return kind_; }
  [[nodiscard]] bool isHelpRequested() const { return kind_ == Kind::kHelpRequested; }

 private:
  std::string message_;
  Kind kind_;
};

// Success, or the one error. It cannot be dropped unread: a caller checks
// it, passes it on, or says `(void)` where a failure has nowhere to go.
class [[nodiscard]] Status : public std::optional<Error> {
 public:
  using std::optional<Error>::optional;
  Status(std::optional<Error> error) : std::optional<Error>(std::move(error)) {}  // NOLINT
};

// Runs a function of a command's author; what it throws becomes an error.
// The frame itself throws nothing and is built without exceptions; this is
// compiled where the author's code is.
template <typename Call>
Status guarded(Call&& call) {
#if __cpp_exceptions
  try {
    return call();
  } catch (const std::exception& failure) {
    return Error(failure.what());
  } catch (...) {
    return Error("unknown exception");
  }
#else
  return call();
#endif
}

}  // namespace mnem::cli
