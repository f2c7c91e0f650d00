// Test resources. Pages report through compat_send(text), which the
// browser side prints as "page: <text>" on standard output.

#include "tests/compat/compat_test_pages.h"

namespace {

// Awaits each request before the next, so the lines come in a fixed order, and a failed fetch is
// reported without stopping the rest. Given the generated data.bin, a full answer has len=1000
// first=0 last=246, and an honoured range of 100-199 has len=100 first=100 last=199.
const char kFetchPage[] = R"(<html><head><title>fetch</title></head><body>
<script>
async function report(label, url, headers) {
  try {
    const r = await fetch(url, {headers: headers || {}});
    const b = new Uint8Array(await r.arrayBuffer());
    compat_send(label + ' status=' + r.status + ' type=' +
      r.headers.get('content-type') + ' range=' +
      r.headers.get('content-range') + ' cache=' +
      r.headers.get('cache-control') + ' len=' + b.length + ' first=' +
      (b.length ? b[0] : -1) + ' last=' + (b.length ? b[b.length - 1] : -1));
  } catch (e) { compat_send(label + ' error=' + e); }
}
(async () => {
  await report('full', 'test://app/data.bin');
  await report('range', 'test://app/data.bin', {Range: 'bytes=100-199'});
  await report('missing', 'test://app/missing.txt');
  await report('slow', 'test://app/slow.bin');
  await report('current full', 'test://app/current/data.bin');
  await report('current range', 'test://app/current/data.bin',
               {Range: 'bytes=100-199'});
  compat_send('done');
})();
</script></body></html>)";

// Runs twice, using sessionStorage, which survives a reload, to tell the loads apart. The first
// load sets its callback before sending, and the echo of "second" starts the reload 300 ms later.
// The second load sends "reloaded" with no callback set, then installs one after 500 ms and sends
// "again", which should come back as "callback2 echo:again".
const char kBridgePage[] = R"(<html><head><title>bridge</title></head><body>
<iframe src="test://app/frame.html"></iframe>
<script>
if (sessionStorage.getItem('loaded')) {
  // After the reload: a new document starts without a callback.
  compat_send('reloaded');
  setTimeout(() => {
    compat_set_callback(t => compat_send('callback2 ' + t));
    compat_send('again');
  }, 500);
} else {
sessionStorage.setItem('loaded', '1');
compat_set_callback(function (text) {
  compat_send('callback ' + text);
  if (text === 'echo:second') {
    compat_send('done');
    setTimeout(() => location.reload(), 300);
  }
});
compat_send('hello');
compat_send('second');
compat_send('types ' + typeof compat_send + ' ' +
            compat_set_callback('not a function'));
}
</script></body></html>)";

const char kFramePage[] = R"(<html><body><script>
parent.compat_send('iframe sees ' + typeof window.compat_send);
</script></body></html>)";

// The tick in the title takes a non-ASCII character through OnTitleChange to the window, and
// "ready" starts the commands.
const char kWindowPage[] = R"(<html><head><title>Window Title ✓</title></head>
<body><script>
compat_set_callback(function (text) { compat_send('ack ' + text); });
compat_send('ready');
</script></body></html>)";

// Muted, so that playback may start without a user gesture. The seeked flag is needed because
// "playing" can fire again after the jump to 2.0 seconds, which would otherwise seek over and
// over.
const char kMediaPage[] = R"(<html><head><title>media</title></head><body>
<video id="v" muted src="test://app/media/clip.ogv"></video>
<script>
compat_send('start');
const v = document.getElementById('v');
let seeked = false;
v.addEventListener('error', () => compat_send('media error ' +
  (v.error ? v.error.code : '?')));
v.addEventListener('loadedmetadata', () =>
  compat_send('metadata duration=' + v.duration.toFixed(1)));
v.addEventListener('playing', () => {
  compat_send('playing');
  if (!seeked) { seeked = true; v.currentTime = 2.0; }
});
v.addEventListener('seeked', () =>
  compat_send('seeked at=' + v.currentTime.toFixed(1)));
v.addEventListener('ended', () => compat_send('ended'));
v.play().catch(e => compat_send('play rejected ' + e));
</script></body></html>)";

// Nothing is expected to listen on the iframe's port, so its load fails and OnLoadError puts a
// data: URL in the frame. The page checks the frame's src every 100 ms until it sees that.
const char kFrameErrorPage[] = R"(<html><head><title>frames</title></head>
<body><iframe src="http://127.0.0.1:59999/refused"></iframe><script>
const f = document.querySelector('iframe');
const timer = setInterval(() => {
  if (f.src.startsWith('data:')) {
    clearInterval(timer);
    compat_send('iframe now ' + f.src);
  }
}, 100);
compat_send('ready');
</script></body></html>)";

// Runs one step every 400 ms. The first three click the same link, plain and then with Ctrl and
// Shift, so the printed dispositions can be compared. The two empty steps put the "still here
// after" check 1200 ms behind the cancel-late navigation, well past the 500 ms that OnBeforeBrowse
// sleeps. The last step is the only popup whose URL contains "allow".
const char kPopupPage[] = R"(<html><head><title>popups</title></head><body>
<a id="blank" target="_blank" href="https://example.com/blank">blank</a>
<a id="plain" href="https://example.com/plain">plain</a>
<iframe id="f" src="about:blank"></iframe>
<script>
const click = (id, init) =>
  document.getElementById(id).dispatchEvent(new MouseEvent('click',
      Object.assign({bubbles: true, cancelable: true}, init)));
const steps = [
  () => click('blank', {}),
  () => click('blank', {ctrlKey: true}),
  () => click('blank', {shiftKey: true}),
  () => window.open('https://example.com/open'),
  () => window.open('https://example.com/sized', '', 'width=300,height=200'),
  () => { document.getElementById('f').src = 'data:text/html,inner';
          compat_send('iframe navigated'); },
  () => click('plain', {}),
  () => compat_send('still here ' + location.href),
  () => { location.href = 'http://127.0.0.1:59999/cancel-late'; },
  () => {},
  () => {},
  () => compat_send('still here after ' + location.href),
  () => navigator.geolocation.getCurrentPosition(
            () => compat_send('geolocation ok'),
            e => compat_send('geolocation error ' + e.code)),
  () => window.open('test://app/close.html?allow'),
];
let i = 0;
const next = () => { if (i < steps.length) { steps[i++](); setTimeout(next, 400); } };
compat_send('ready');
next();
</script></body></html>)";

// Fixed positions and a zero margin put the links at known places for mouse input: a click at
// (150, 100) hits the new-window link and one at (150, 300) the plain link.
const char kLinksPage[] = R"(<html><head><title>links</title></head>
<body style="margin:0"><a target="_blank" href="https://example.com/link"
style="position:fixed;left:0;top:0;width:300px;height:200px;display:block;
background:#ccc">link</a><a href="https://example.com/plain-link"
style="position:fixed;left:0;top:250px;width:300px;height:100px;
display:block;background:#aaa">plain</a>
<script>compat_send('ready');</script></body></html>)";

// Reports only once the load event has fired, when the document and its resources are complete.
const char kStartupPage[] = R"(<html><head><title>startup</title></head>
<body><script>
window.addEventListener('load', () => compat_send('loaded'));
</script></body></html>)";

// Shows whether storage outlives the process. The first run on an empty profile prints "stored
// null" and saves v1; the next run with the same data prints "stored v1" and saves v2.
const char kStoragePage[] = R"(<html><head><title>storage</title></head>
<body><script>
compat_send('stored ' + localStorage.getItem('k'));
localStorage.setItem('k', 'v' + (Number((localStorage.getItem('k') || 'v0')
    .slice(1)) + 1));
compat_send('ready');
</script></body></html>)";

// The renderer's view of loading and of the session history: while the
// first document loads, after it has, on the next document and back again.
// The history state follows a navigation from the browser process: it is
// awaited, and reported as stuck if it never comes.
const char kHistoryPage[] = R"(<html><head><title>history</title></head><body>
<script>
compat_send('loading ' + compat_browser_state());
function report(label, expected, then, tries = 0) {
  const state = compat_browser_state();
  if (state === expected || tries === 200) {
    compat_send(label + (state === expected ? ' ' : ' stuck ') + state);
    if (then) then();
  } else {
    setTimeout(() => report(label, expected, then, tries + 1), 50);
  }
}
window.addEventListener('pageshow', () => setTimeout(() => {
  if (location.search === '?next') {
    report('next', 'loading=0 back=1 forward=0', () => history.back());
  } else if (sessionStorage.getItem('went')) {
    report('back', 'loading=0 back=0 forward=1');
  } else {
    report('first', 'loading=0 back=0 forward=0', () => {
      sessionStorage.setItem('went', '1');
      location.href = 'test://app/history.html?next';
    });
  }
}, 0));
</script></body></html>)";

// Also opened as a popup by the popup page. Its "ready" reaches the shared client there too, and
// so schedules the commands again.
const char kClosePage[] = R"(<html><head><title>close</title></head><body>
<script>compat_send('ready');</script></body></html>)";

}  // namespace

// Looks up a page or generates binary data by exact path. A query string counts as part of the
// path, so only the listed forms match: "close.html?allow" is found, "fetch.html?x" is not. For an
// unknown path the body is left untouched, but the type has already been set to text/html.
bool FindTestResource(const std::string& path,
                      std::string* body,
                      std::string* mime) {
  *mime = "text/html";
  if (path == "fetch.html") {
    *body = kFetchPage;
  } else if (path == "bridge.html") {
    *body = kBridgePage;
  } else if (path == "frame.html") {
    *body = kFramePage;
  } else if (path == "window.html") {
    *body = kWindowPage;
  } else if (path == "media.html") {
    *body = kMediaPage;
  } else if (path == "frame-error.html") {
    *body = kFrameErrorPage;
  } else if (path == "storage.html") {
    *body = kStoragePage;
  } else if (path == "startup.html") {
    *body = kStartupPage;
  } else if (path == "links.html") {
    *body = kLinksPage;
  } else if (path == "popups.html") {
    *body = kPopupPage;
  } else if (path == "history.html" || path == "history.html?next") {
    *body = kHistoryPage;
  } else if (path == "close.html" || path == "close.html?allow") {
    *body = kClosePage;
  } else if (path == "data.bin" || path == "slow.bin") {
    *mime = "application/octet-stream";
    // Both names give the same bytes; nothing here slows down slow.bin.
    body->resize(1000);
    // The pattern repeats every 251 bytes, not at a power of two, so data shifted by a whole
    // 256-byte block shows: offset 44 holds 44, but offset 300 holds 49.
    for (size_t i = 0; i < body->size(); ++i) {
      (*body)[i] = static_cast<char>(i % 251);
    }
  } else {
    return false;
  }
  return true;
}
