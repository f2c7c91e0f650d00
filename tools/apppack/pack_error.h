#ifndef TOOLS_APPPACK_PACK_ERROR_H_
#define TOOLS_APPPACK_PACK_ERROR_H_

#include <stdexcept>
#include <string>

// A failure that ends apppack: its text is the whole one-line message after
// the "apppack: " prefix.
class PackError : public std::runtime_error {
 public:
  explicit PackError(const std::string& message)
      : std::runtime_error(message) {}
};

#endif  // TOOLS_APPPACK_PACK_ERROR_H_
