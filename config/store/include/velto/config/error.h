#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace velto::config {

// Kinds of failure of the configuration store. The numbers are part of the
// contract with callers, who compare against the enumerators, never against
// message texts. 3 is deliberately unassigned.
enum class ErrorCode : std::int32_t {
  InvalidOwner = 0,
  InvalidRoot = 1,
  UserRootUnavailable = 2,
  InvalidCollection = 4,
  InvalidObjectId = 5,
  InvalidJson = 6,
  UnsupportedVersion = 7,
  CorruptObject = 8,
  NotFound = 9,
  Conflict = 10,
  PermissionDenied = 11,
  UnsafeStorage = 12,
  SystemFailure = 13,
  TooLarge = 14,
  InvalidInput = 15,
  InUse = 16,
  ReferenceCheckRequired = 17,
  Locked = 18,
  WrongSession = 19,
};

// A failure: its kind and a fixed English message that callers show unchanged.
struct Error {
  ErrorCode code;
  std::string message;
};

inline Error makeError(ErrorCode code, std::string_view message) {
  return Error{code, std::string(message)};
}

// Exactly one of a value or an Error. Every store operation returns one; an
// operation with nothing to return gives Result<bool> holding true.
// Asking a Result for the alternative it does not hold is a programming error
// (std::bad_variant_access).
template <typename T>
class [[nodiscard]] Result {
public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const noexcept { return state_.index() == 0; }
  explicit operator bool() const noexcept { return ok(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }

  const Error& error() const& { return std::get<1>(state_); }
  Error&& error() && { return std::get<1>(std::move(state_)); }

  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

private:
  std::variant<T, Error> state_;
};

}  // namespace velto::config
