#ifndef MACSHELL_VIEW_CONTROLLER_MAC_H_
#define MACSHELL_VIEW_CONTROLLER_MAC_H_

#import <Cocoa/Cocoa.h>
#import <WebKit/WebKit.h>

// Shows the packaged app in the window's one web view: reads package.json,
// sizes and reveals the window, serves app:// URLs from www/ in the bundle's
// resources, keeps the page's navigation inside the app and carries messages
// between the page and the host. The decisions are made by the portable core
// (macshell_core); this class only applies them. Every call arrives on the
// main thread.
@interface ViewController : NSViewController <WKScriptMessageHandler,
                                              WKURLSchemeHandler,
                                              WKNavigationDelegate,
                                              WKUIDelegate,
                                              NSWindowDelegate>

// Makes the window fully opaque (2.0 seconds after it appeared, unless the
// page said "ready" earlier).
- (void)loadTimerFired:(NSTimer*)timer;

// Hands |message| to the page's N6WrapperOnMessage, if the page defined one.
- (void)sendJavaScriptMessage:(NSString*)message;

// Runs a modal critical alert; |informativeText| may be nil.
- (void)showAlert:(NSString*)message informativeText:(NSString*)informativeText;

@end

#endif  // MACSHELL_VIEW_CONTROLLER_MAC_H_
