#import "macshell/view_controller_mac.h"

#include <optional>
#include <string>
#include <string_view>

#include "macshell/app_settings.h"
#include "macshell/app_url.h"
#include "macshell/navigation_policy.h"
#include "macshell/scheme_response.h"
#include "macshell/script_bridge.h"
#import "macshell/string_conversions_mac.h"
#include "macshell/window_geometry.h"

namespace {

constexpr NSTimeInterval kRevealDelaySeconds = 2.0;

std::optional<std::string_view> BytesOf(NSData* data) {
  if (!data) {
    return std::nullopt;
  }
  return std::string_view(static_cast<const char*>(data.bytes), data.length);
}

WKNavigationActionPolicy ApplyNavigationDecision(
    macshell::NavigationDecision decision,
    NSURL* url) {
  switch (decision) {
    case macshell::NavigationDecision::kAllow:
      return WKNavigationActionPolicyAllow;
    case macshell::NavigationDecision::kOpenOutsideAndCancel:
      if (url) {
        [[NSWorkspace sharedWorkspace] openURL:url];
      }
      return WKNavigationActionPolicyCancel;
    case macshell::NavigationDecision::kCancel:
      return WKNavigationActionPolicyCancel;
  }
  return WKNavigationActionPolicyCancel;
}

}  // namespace

@implementation ViewController {
  // All fields are touched on the main thread only.
  WKWebView* webView;     // Owned; the controller's view holds it too.
  NSURL* webResourceUrl;  // The bundle's Resources folder.
  NSString* appBaseUrl;   // app://app.localhost/
  NSTimer* loadTimer;     // The reveal timer; the run loop retains it.
  NSString* pkgAppName;
  NSString* pkgMainUrl;
  NSString* pkgWindowTitle;
  int32_t pkgWindowWidth;
  int32_t pkgWindowHeight;
  BOOL pkgUseThemeColor;
  NSColor* pkgThemeColor;
  macshell::AppSettings settings_;  // What package.json said.
  // viewWillAppear and viewDidAppear run again whenever the window comes back
  // on screen (after being minimised, for instance); the window is sized,
  // hidden and timed only the first time.
  BOOL hasAppeared_;
}

#pragma mark - NSViewController

- (void)loadView {
  // No nib holds the view: make it here, at the window's initial size.
  self.view = [[NSView alloc]
      initWithFrame:NSMakeRect(0, 0, macshell::kInitialContentWidth,
                               macshell::kInitialContentHeight)];

  webResourceUrl = [NSBundle mainBundle].resourceURL;
  appBaseUrl = ToNSString(macshell::AppBaseUrl());

  NSURL* packageUrl =
      [webResourceUrl URLByAppendingPathComponent:@"package.json"];
  NSData* packageBytes = [NSData dataWithContentsOfURL:packageUrl
                                               options:0
                                                 error:nil];
  macshell::SettingsOutcome outcome =
      macshell::ReadAppSettings(BytesOf(packageBytes));
  if (outcome.failure != macshell::SettingsFailure::kNone) {
    macshell::AlertText alert = macshell::AlertForFailure(outcome.failure);
    [self showAlert:ToNSString(alert.message)
        informativeText:ToNSString(alert.informative_text)];
    [NSApp terminate:self];
    return;
  }

  settings_ = outcome.settings;
  pkgAppName = settings_.app_name ? ToNSString(*settings_.app_name) : nil;
  pkgMainUrl = settings_.main_url ? ToNSString(*settings_.main_url) : nil;
  pkgWindowTitle = ToNSString(macshell::InitialWindowTitle(settings_));
  pkgWindowWidth = settings_.window_width;
  pkgWindowHeight = settings_.window_height;
  pkgUseThemeColor = settings_.use_theme_color;
  if (pkgUseThemeColor) {
    const macshell::ThemeColor& color = settings_.theme_color;
    pkgThemeColor = [NSColor colorWithDeviceRed:color.red
                                          green:color.green
                                           blue:color.blue
                                          alpha:color.alpha];
  }

  WKWebViewConfiguration* configuration = [[WKWebViewConfiguration alloc] init];
  configuration.mediaTypesRequiringUserActionForPlayback =
      WKAudiovisualMediaTypeNone;
  configuration.preferences.javaScriptCanOpenWindowsAutomatically = YES;
  // The content controller keeps the controller (its message handler) alive;
  // both live as long as the program.
  WKUserContentController* contentController =
      [[WKUserContentController alloc] init];
  [contentController
      addScriptMessageHandler:self
                         name:ToNSString(macshell::kScriptMessageHandlerName)];
  configuration.userContentController = contentController;
  [configuration setURLSchemeHandler:self
                        forURLScheme:ToNSString(macshell::kAppScheme)];

  WKWebView* view = [[WKWebView alloc] initWithFrame:self.view.frame
                                       configuration:configuration];
  view.navigationDelegate = self;
  view.UIDelegate = self;
  view.allowsMagnification = NO;
  view.allowsLinkPreview = NO;
  view.allowsBackForwardNavigationGestures = NO;
  view.autoresizingMask = NSViewWidthSizable | NSViewHeightSizable;
  // The window's (theme) colour shows through until the page paints.
  [view setValue:@NO forKey:@"drawsBackground"];
  [self.view addSubview:view];
  webView = view;
}

- (void)viewDidLoad {
  [super viewDidLoad];
  if (!webView) {
    return;  // package.json failed; the program is ending.
  }
  NSURL* startUrl =
      [NSURL URLWithString:ToNSString(macshell::StartUrl(settings_))];
  if (startUrl) {
    [webView loadRequest:[NSURLRequest requestWithURL:startUrl]];
  }
}

- (void)viewWillAppear {
  [super viewWillAppear];
  if (hasAppeared_) {
    return;
  }
  NSWindow* window = self.view.window;
  NSRect content = [window contentRectForFrameRect:window.frame];
  macshell::Rect sized =
      macshell::ContentRectForSize({content.origin.x, content.origin.y,
                                    content.size.width, content.size.height},
                                   pkgWindowWidth, pkgWindowHeight);
  NSRect frame =
      [window frameRectForContentRect:NSMakeRect(sized.x, sized.y, sized.width,
                                                 sized.height)];
  [window setFrame:frame display:YES animate:NO];
  if (pkgWindowTitle) {
    window.title = pkgWindowTitle;
  }
  if (pkgUseThemeColor) {
    window.backgroundColor = pkgThemeColor;
  }
  window.alphaValue = 0.0;
}

- (void)viewDidAppear {
  [super viewDidAppear];
  if (hasAppeared_) {
    return;
  }
  hasAppeared_ = YES;
  self.view.window.delegate = self;
  loadTimer = [NSTimer scheduledTimerWithTimeInterval:kRevealDelaySeconds
                                               target:self
                                             selector:@selector(loadTimerFired:)
                                             userInfo:nil
                                              repeats:NO];
}

- (void)loadTimerFired:(NSTimer*)timer {
  loadTimer = nil;
  self.view.window.alphaValue = 1.0;
}

- (void)keyDown:(NSEvent*)event {
  // Swallowed on purpose: passing it on would only sound the system beep.
}

- (void)showAlert:(NSString*)message
    informativeText:(NSString*)informativeText {
  NSAlert* alert = [[NSAlert alloc] init];
  alert.alertStyle = NSAlertStyleCritical;
  alert.messageText = message ?: @"";
  if (informativeText) {
    alert.informativeText = informativeText;
  }
  [alert runModal];
}

- (void)sendJavaScriptMessage:(NSString*)message {
  NSString* script =
      ToNSString(macshell::PageMessageScript(ToStdString(message)));
  if (script) {
    [webView evaluateJavaScript:script completionHandler:nil];
  }
}

#pragma mark - WKURLSchemeHandler

- (void)webView:(WKWebView*)view startURLSchemeTask:(id<WKURLSchemeTask>)task {
  // Served whole, synchronously: the task is finished before this returns.
  NSURL* url = task.request.URL;
  const std::string urlText = ToStdString(url.absoluteString);
  std::optional<std::string> file =
      macshell::FileForUrl(ToStdString(webResourceUrl.path), urlText);
  NSString* filePath = file ? ToNSString(*file) : nil;
  NSData* fileBytes = filePath ? [NSData dataWithContentsOfFile:filePath
                                                        options:0
                                                          error:nil]
                               : nil;

  macshell::SchemeResponse response = macshell::ResponseForReadOutcome(
      urlText, BytesOf(fileBytes), settings_.cross_origin_isolated);
  NSMutableDictionary<NSString*, NSString*>* headers =
      [NSMutableDictionary dictionary];
  for (const auto& [name, value] : response.headers) {
    headers[ToNSString(name)] = ToNSString(value);
  }
  NSHTTPURLResponse* httpResponse =
      [[NSHTTPURLResponse alloc] initWithURL:url
                                  statusCode:response.status_code
                                 HTTPVersion:ToNSString(response.http_version)
                                headerFields:headers];
  // The body is the file itself when it was read, else the error text.
  NSData* body = fileBytes
                     ?: [NSData dataWithBytes:response.body.data()
                                       length:response.body.size()];
  [task didReceiveResponse:httpResponse];
  [task didReceiveData:body];
  [task didFinish];
}

- (void)webView:(WKWebView*)view stopURLSchemeTask:(id<WKURLSchemeTask>)task {
  // Nothing to stop: every task was finished when it started.
}

#pragma mark - WKNavigationDelegate

- (void)webView:(WKWebView*)view
    decidePolicyForNavigationAction:(WKNavigationAction*)action
                    decisionHandler:
                        (void (^)(WKNavigationActionPolicy))decisionHandler {
  macshell::TargetFrame target = macshell::TargetFrame::kNone;
  if (action.targetFrame) {
    target = action.targetFrame.mainFrame ? macshell::TargetFrame::kMainFrame
                                          : macshell::TargetFrame::kOtherFrame;
  }
  NSURL* url = action.request.URL;
  decisionHandler(ApplyNavigationDecision(
      macshell::DecideNavigation(target, ToStdString(url.absoluteString)),
      url));
}

- (void)webView:(WKWebView*)view didFinishNavigation:(WKNavigation*)navigation {
  NSWindow* window = self.view.window;
  NSString* title = ToNSString(macshell::WindowTitleAfterNavigation(
      ToStdString(webView.title), ToStdString(window.title)));
  if (title) {
    window.title = title;
  }
}

#pragma mark - WKUIDelegate

// window.open() asks here rather than through the navigation policy: the
// request gets the decision for a navigation without a target frame, and no
// web view is ever created for it.
- (WKWebView*)webView:(WKWebView*)view
    createWebViewWithConfiguration:(WKWebViewConfiguration*)configuration
               forNavigationAction:(WKNavigationAction*)action
                    windowFeatures:(WKWindowFeatures*)windowFeatures {
  NSURL* url = action.request.URL;
  ApplyNavigationDecision(
      macshell::DecideNavigation(macshell::TargetFrame::kNone,
                                 ToStdString(url.absoluteString)),
      url);
  return nil;
}

- (void)webViewDidClose:(WKWebView*)view {
  [NSApp terminate:self];
}

#pragma mark - WKScriptMessageHandler

- (void)userContentController:(WKUserContentController*)controller
      didReceiveScriptMessage:(WKScriptMessage*)message {
  // Only the app's own pages may command the window, and only with texts.
  WKSecurityOrigin* origin = message.frameInfo.securityOrigin;
  if (!macshell::IsAppOrigin(ToStdString(origin.protocol),
                             ToStdString(origin.host))) {
    return;
  }
  if (![message.body isKindOfClass:[NSString class]]) {
    return;
  }

  macshell::ScriptMessageAction action =
      macshell::ReadScriptMessage(ToStdString(message.body));
  NSWindow* window = self.view.window;
  switch (action.kind) {
    case macshell::ScriptMessageAction::Kind::kShowWindow:
      window.alphaValue = 1.0;
      break;
    case macshell::ScriptMessageAction::Kind::kSetFullScreen: {
      bool isFullScreen = (window.styleMask & NSWindowStyleMaskFullScreen) != 0;
      if (macshell::NeedsFullScreenToggle(action, isFullScreen)) {
        [window toggleFullScreen:nil];
      }
      break;
    }
    case macshell::ScriptMessageAction::Kind::kNothing:
      break;
  }
}

#pragma mark - NSWindowDelegate

- (void)windowDidEnterFullScreen:(NSNotification*)notification {
  [self sendJavaScriptMessage:ToNSString(macshell::kEnteredFullScreenMessage)];
}

- (void)windowDidExitFullScreen:(NSNotification*)notification {
  [self sendJavaScriptMessage:ToNSString(macshell::kExitedFullScreenMessage)];
}

@end
