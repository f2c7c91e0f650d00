#ifndef MACSHELL_MAIN_MENU_MAC_H_
#define MACSHELL_MAIN_MENU_MAC_H_

#import <Cocoa/Cocoa.h>

// The menu bar a nib would otherwise supply: the application menu (About,
// Hide, Quit), Edit (so that text fields in the page get the usual copy and
// paste keys), View (full screen) and Window. |app_name| titles the items.
NSMenu* CreateMainMenu(NSString* app_name);

#endif  // MACSHELL_MAIN_MENU_MAC_H_
