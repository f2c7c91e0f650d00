#ifndef MACSHELL_STRING_CONVERSIONS_MAC_H_
#define MACSHELL_STRING_CONVERSIONS_MAC_H_

#import <Foundation/Foundation.h>

#include <string>
#include <string_view>

// UTF-8 bytes to a string; nil when the bytes are not valid UTF-8.
NSString* ToNSString(std::string_view text);

// A string as UTF-8 bytes (embedded NUL characters included); empty for nil
// or for a string that has no UTF-8 form (a lone surrogate).
std::string ToStdString(NSString* text);

#endif  // MACSHELL_STRING_CONVERSIONS_MAC_H_
