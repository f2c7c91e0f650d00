// Entry point of mac-shell.

#import <Cocoa/Cocoa.h>

#import "macshell/app_delegate_mac.h"

int main(int argc, const char* argv[]) {
  // The application holds its delegate weakly, and there is no nib to own
  // one: this reference keeps it alive for the whole run.
  static AppDelegate* g_app_delegate = nil;
  @autoreleasepool {
    [NSApplication sharedApplication];
    g_app_delegate = [[AppDelegate alloc] init];
    NSApp.delegate = g_app_delegate;
  }
  return NSApplicationMain(argc, argv);
}
