#ifndef CEFWRAPPER_SCREEN_SAVER_H_
#define CEFWRAPPER_SCREEN_SAVER_H_

// Suspends the display's screen saver and power management while a window
// is fullscreen: a game played with a gamepad makes no keyboard or mouse
// input that would keep the screen on. Each call with true must be matched
// by one with false (the display server counts them per client).
// UI thread (screen_saver_linux.cc).
void SuspendScreenSaver(bool suspend);

#endif  // CEFWRAPPER_SCREEN_SAVER_H_
