#import "macshell/string_conversions_mac.h"

NSString* ToNSString(std::string_view text) {
  return [[NSString alloc] initWithBytes:text.data()
                                  length:text.size()
                                encoding:NSUTF8StringEncoding];
}

std::string ToStdString(NSString* text) {
  NSData* bytes = [text dataUsingEncoding:NSUTF8StringEncoding];
  if (!bytes) {
    return std::string();
  }
  return std::string(static_cast<const char*>(bytes.bytes), bytes.length);
}
