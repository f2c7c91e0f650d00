// Move-only (OnceCallback) and copyable (RepeatingCallback) callbacks.
#ifndef CEF_INCLUDE_BASE_CEF_CALLBACK_H_
#define CEF_INCLUDE_BASE_CEF_CALLBACK_H_
#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace base {

// Wraps std::function in two callback types with different ownership: the once form owns its
// function alone and gives it up when run, the repeating form shares it among copies. A repeating
// callback converts to a once callback, not the reverse. Both must be non-null when run.
template <typename Signature>
class OnceCallback;
template <typename Signature>
class RepeatingCallback;

template <typename R, typename... Args>
class OnceCallback<R(Args...)> {
 public:
  OnceCallback() = default;
  OnceCallback(std::nullptr_t) {}
  explicit OnceCallback(std::function<R(Args...)> f)
      : f_(std::make_unique<std::function<R(Args...)>>(std::move(f))) {}
  OnceCallback(RepeatingCallback<R(Args...)> other);
  OnceCallback(OnceCallback&&) noexcept = default;
  OnceCallback& operator=(OnceCallback&&) noexcept = default;
  OnceCallback(const OnceCallback&) = delete;
  OnceCallback& operator=(const OnceCallback&) = delete;

  // Null covers both no holder and a holder around an empty std::function.
  bool is_null() const { return !f_ || !*f_; }
  explicit operator bool() const { return !is_null(); }
  void Reset() { f_.reset(); }

  R Run(Args... args) && {
    // Taking the function out first makes this callback null before the call starts, and frees the
    // bound state when the call ends.
    std::unique_ptr<std::function<R(Args...)>> f = std::move(f_);
    return (*f)(std::forward<Args>(args)...);
  }

 private:
  std::unique_ptr<std::function<R(Args...)>> f_;
};

template <typename R, typename... Args>
class RepeatingCallback<R(Args...)> {
 public:
  RepeatingCallback() = default;
  RepeatingCallback(std::nullptr_t) {}
  explicit RepeatingCallback(std::function<R(Args...)> f)
      : f_(std::make_shared<std::function<R(Args...)>>(std::move(f))) {}

  bool is_null() const { return !f_ || !*f_; }
  explicit operator bool() const { return !is_null(); }
  void Reset() { f_.reset(); }

  R Run(Args... args) const& { return (*f_)(std::forward<Args>(args)...); }
  // On an rvalue the reference is given up as well; other copies still keep the function alive.
  R Run(Args... args) && {
    std::shared_ptr<std::function<R(Args...)>> f = std::move(f_);
    return (*f)(std::forward<Args>(args)...);
  }

  // Requires a non-null callback, since the holder is dereferenced unchecked.
  const std::function<R(Args...)>& function() const { return *f_; }

 private:
  std::shared_ptr<std::function<R(Args...)>> f_;
};

// Defined here because it needs the complete RepeatingCallback. It copies the function, leaving
// the source usable; a null source gives a null result.
template <typename R, typename... Args>
OnceCallback<R(Args...)>::OnceCallback(RepeatingCallback<R(Args...)> other) {
  if (other) {
    f_ = std::make_unique<std::function<R(Args...)>>(other.function());
  }
}

using OnceClosure = OnceCallback<void()>;
using RepeatingClosure = RepeatingCallback<void()>;

}  // namespace base

#endif  // CEF_INCLUDE_BASE_CEF_CALLBACK_H_
