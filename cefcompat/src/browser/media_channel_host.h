// The browser process's end of the media channels (see
// media_channel_wire.h): each channel's requests are answered on the IO
// thread through FetchMediaRange, one after the other, a piece at a time.
#ifndef CEFCOMPAT_SRC_BROWSER_MEDIA_CHANNEL_HOST_H_
#define CEFCOMPAT_SRC_BROWSER_MEDIA_CHANNEL_HOST_H_

#include <webkit2/webkit2.h>

namespace cefcompat {

// Makes a channel and returns the web process's end (a socket the caller
// owns), or -1 (also when kMaxMediaChannels are open). The browser's end is
// served on the IO thread until the other end closes. UI thread.
int OpenMediaChannel();

// Answers |message| (a media channel request) with a new channel's socket.
// UI thread.
void HandleMediaChannelRequest(WebKitUserMessage* message);

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_BROWSER_MEDIA_CHANNEL_HOST_H_
