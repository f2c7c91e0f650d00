#import "macshell/app_delegate_mac.h"

#import "macshell/main_menu_mac.h"
#import "macshell/view_controller_mac.h"

#include "macshell/window_geometry.h"

@implementation AppDelegate

- (void)applicationWillFinishLaunching:(NSNotification*)notification {
  NSString* name = [NSProcessInfo processInfo].processName;
  NSApp.mainMenu = CreateMainMenu(name);
}

- (void)applicationDidFinishLaunching:(NSNotification*)notification {
  NSWindowStyleMask style =
      NSWindowStyleMaskTitled | NSWindowStyleMaskClosable |
      NSWindowStyleMaskMiniaturizable | NSWindowStyleMaskResizable;
  NSWindow* window = [[NSWindow alloc]
      initWithContentRect:NSMakeRect(0, 0, macshell::kInitialContentWidth,
                                     macshell::kInitialContentHeight)
                styleMask:style
                  backing:NSBackingStoreBuffered
                    defer:NO];
  window.releasedWhenClosed = NO;
  window.collectionBehavior = NSWindowCollectionBehaviorFullScreenPrimary;
  self.window = window;

  // Setting the content controller loads its view (loadView, viewDidLoad);
  // ordering the window in makes it appear (viewWillAppear, viewDidAppear),
  // which sizes it and keeps it transparent until the page is ready.
  window.contentViewController = [[ViewController alloc] init];
  [window makeKeyAndOrderFront:nil];
  // Centre once, at the final size, while the window is still invisible.
  [window center];
  [NSApp activateIgnoringOtherApps:YES];
}

- (BOOL)applicationShouldTerminateAfterLastWindowClosed:(NSApplication*)sender {
  return YES;
}

@end
