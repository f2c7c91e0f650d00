// base::BindOnce / base::BindRepeating for fully bound calls: free
// functions, captureless lambdas and member functions on (ref-counted or
// Unretained) objects. Bound arguments are stored by value.
#ifndef CEF_INCLUDE_BASE_CEF_BIND_H_
#define CEF_INCLUDE_BASE_CEF_BIND_H_
#pragma once

#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

#include "include/base/cef_callback.h"

namespace base {

// Packs a callable and its arguments into a closure that takes nothing and returns nothing.
// Binding stores decayed copies in a shared state; running unwraps each stored argument and
// invokes the callable with them. A pointer wrapped as unretained is stored without ownership, so
// its object must outlive each run of the closure.
template <typename T>
class UnretainedWrapper {
 public:
  explicit UnretainedWrapper(T* o) : ptr_(o) {}
  T& operator*() const { return *ptr_; }
  T* get() const { return ptr_; }

 private:
  T* ptr_;
};

template <typename T>
UnretainedWrapper<T> Unretained(T* o) {
  return UnretainedWrapper<T>(o);
}

namespace cef_internal {

template <typename T>
T& Unwrap(T& v) {
  return v;
}
// Being more specialized, this overload wins for wrapped pointers, so the callable receives a
// plain T*.
template <typename T>
T* Unwrap(UnretainedWrapper<T>& v) {
  return v.get();
}

template <typename F, typename Tuple, size_t... I>
decltype(auto) ApplyBound(F& f, Tuple& t, std::index_sequence<I...>) {
  // std::invoke also accepts a member function pointer, with a raw or smart pointer as the first
  // argument. Arguments are passed as lvalues of the stored copies.
  return std::invoke(f, Unwrap(std::get<I>(t))...);
}

}  // namespace cef_internal

template <typename Functor, typename... Args>
OnceClosure BindOnce(Functor&& functor, Args&&... args) {
  // std::function requires a copyable target; holding the state through a shared_ptr lets
  // move-only arguments be bound too.
  auto state = std::make_shared<
      std::pair<std::decay_t<Functor>, std::tuple<std::decay_t<Args>...>>>(
      std::forward<Functor>(functor),
      std::tuple<std::decay_t<Args>...>(std::forward<Args>(args)...));
  return OnceClosure(std::function<void()>([state]() {
    cef_internal::ApplyBound(state->first, state->second,
                             std::index_sequence_for<Args...>());
  }));
}

template <typename Functor, typename... Args>
RepeatingClosure BindRepeating(Functor&& functor, Args&&... args) {
  // Copies of the closure share this state, so a change the callable makes to a bound argument is
  // seen by later runs.
  auto state = std::make_shared<
      std::pair<std::decay_t<Functor>, std::tuple<std::decay_t<Args>...>>>(
      std::forward<Functor>(functor),
      std::tuple<std::decay_t<Args>...>(std::forward<Args>(args)...));
  return RepeatingClosure(std::function<void()>([state]() {
    cef_internal::ApplyBound(state->first, state->second,
                             std::index_sequence_for<Args...>());
  }));
}

}  // namespace base

#endif  // CEF_INCLUDE_BASE_CEF_BIND_H_
