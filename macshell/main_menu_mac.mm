#import "macshell/main_menu_mac.h"

namespace {

NSMenuItem* AddItem(NSMenu* menu,
                    NSString* title,
                    SEL action,
                    NSString* key,
                    NSEventModifierFlags modifiers) {
  NSMenuItem* item = [menu addItemWithTitle:title
                                     action:action
                              keyEquivalent:key];
  item.keyEquivalentModifierMask = modifiers;
  return item;
}

NSMenu* AddSubmenu(NSMenu* bar, NSString* title) {
  NSMenuItem* holder = [bar addItemWithTitle:title
                                      action:nil
                               keyEquivalent:@""];
  NSMenu* menu = [[NSMenu alloc] initWithTitle:title];
  holder.submenu = menu;
  return menu;
}

}  // namespace

NSMenu* CreateMainMenu(NSString* app_name) {
  const NSEventModifierFlags command = NSEventModifierFlagCommand;
  NSMenu* bar = [[NSMenu alloc] initWithTitle:@""];

  NSMenu* app = AddSubmenu(bar, app_name);
  AddItem(app, [@"About " stringByAppendingString:app_name],
          @selector(orderFrontStandardAboutPanel:), @"", 0);
  [app addItem:[NSMenuItem separatorItem]];
  AddItem(app, [@"Hide " stringByAppendingString:app_name], @selector(hide:),
          @"h", command);
  AddItem(app, @"Hide Others", @selector(hideOtherApplications:), @"h",
          command | NSEventModifierFlagOption);
  AddItem(app, @"Show All", @selector(unhideAllApplications:), @"", 0);
  [app addItem:[NSMenuItem separatorItem]];
  AddItem(app, [@"Quit " stringByAppendingString:app_name],
          @selector(terminate:), @"q", command);

  NSMenu* edit = AddSubmenu(bar, @"Edit");
  AddItem(edit, @"Undo", @selector(undo:), @"z", command);
  AddItem(edit, @"Redo", @selector(redo:), @"z",
          command | NSEventModifierFlagShift);
  [edit addItem:[NSMenuItem separatorItem]];
  AddItem(edit, @"Cut", @selector(cut:), @"x", command);
  AddItem(edit, @"Copy", @selector(copy:), @"c", command);
  AddItem(edit, @"Paste", @selector(paste:), @"v", command);
  AddItem(edit, @"Select All", @selector(selectAll:), @"a", command);

  NSMenu* view = AddSubmenu(bar, @"View");
  AddItem(view, @"Enter Full Screen", @selector(toggleFullScreen:), @"f",
          command | NSEventModifierFlagControl);

  NSMenu* window = AddSubmenu(bar, @"Window");
  AddItem(window, @"Minimize", @selector(performMiniaturize:), @"m", command);
  AddItem(window, @"Zoom", @selector(performZoom:), @"", 0);
  [window addItem:[NSMenuItem separatorItem]];
  AddItem(window, @"Close", @selector(performClose:), @"w", command);
  [NSApp setWindowsMenu:window];

  return bar;
}
