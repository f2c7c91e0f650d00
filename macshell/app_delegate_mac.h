#ifndef MACSHELL_APP_DELEGATE_MAC_H_
#define MACSHELL_APP_DELEGATE_MAC_H_

#import <Cocoa/Cocoa.h>

// The application's delegate. The program has no nib: on launch it builds the
// menu bar and the one window with its ViewController, as a main interface
// file would. Called on the main thread only.
@interface AppDelegate : NSObject <NSApplicationDelegate>

// The program's one window; owned here for the life of the program.
@property(strong, nonatomic) NSWindow* window;

@end

#endif  // MACSHELL_APP_DELEGATE_MAC_H_
