"""A game controller reaches the page: a pad that umockdev fakes for
linux-shell alone (see fakepad.py), found by libmanette as a real one. Its
input goes only to a window with the focus, which the window takes itself
without a window manager."""

import json
import os
import shutil
import subprocess
import tempfile

from fakepad import (ABS_HAT0Y, ABS_RY, ABS_X, ABS_Z, BTN_EAST, BTN_SOUTH,
                     BTN_START, BTN_TL, EV_ABS, EV_KEY, NAME, FakePad)
from harness import (STEP_TIMEOUT, ShellTestCase, die_with_parent,
                     page, wait_until)

PACKAGE = {"name": "Pad", "id": "e2e-pad"}

# The page keeps the gamepad events, and every state of the first pad it
# sees, with whether it had the focus then.
PAGE = page("""
window.padEvents = [];
for (const type of ['gamepadconnected', 'gamepaddisconnected']) {
  addEventListener(type, (e) => padEvents.push({
    type, index: e.gamepad.index, id: e.gamepad.id,
    mapping: e.gamepad.mapping, buttons: e.gamepad.buttons.length,
    axes: e.gamepad.axes.length}));
}
const round = (v) => Math.round(v * 100) / 100;
window.padState = () => {
  const pad = navigator.getGamepads().find(Boolean);
  return pad && {axes: pad.axes.map(round),
                 buttons: pad.buttons.map((b) => round(b.value))};
};
window.padLog = [];
let last = '';
setInterval(() => {
  const state = JSON.stringify(padState());
  if (state !== last) {
    last = state;
    padLog.push({focus: document.hasFocus(), state: JSON.parse(state)});
  }
}, 10);
""")

# Evdev input of an Xbox 360 pad and where the page sees it in the standard
# layout, which libmanette's mapping for the pad gives: (event type, code,
# value, "buttons" or "axes", index, value seen). Value 0 is the control at
# rest. Trigger and d-pad come as axes and reach the page as buttons only
# through the mapping. (X and Y are left out: WebKitGTK 2.50 with libmanette
# 0.2 shows the pad's X at index 3 and Y at 2, as libmanette reports the left
# button as BTN_WEST, which is BTN_Y, and WebKit takes BTN_Y for Y.)
INPUTS = [
    (EV_KEY, BTN_SOUTH, 1, "buttons", 0, 1),
    (EV_KEY, BTN_EAST, 1, "buttons", 1, 1),
    (EV_KEY, BTN_TL, 1, "buttons", 4, 1),
    (EV_KEY, BTN_START, 1, "buttons", 9, 1),
    (EV_ABS, ABS_Z, 255, "buttons", 6, 1),          # left trigger
    (EV_ABS, ABS_HAT0Y, -1, "buttons", 12, 1),      # d-pad up
    (EV_ABS, ABS_X, 32767, "axes", 0, 1),           # left stick right
    (EV_ABS, ABS_RY, -32768, "axes", 3, -1),        # right stick up
]
REST = {"axes": [0] * 4, "buttons": [0] * 17}


def state_with(kind, index, value):
    state = {k: list(v) for k, v in REST.items()}
    state[kind][index] = value
    return state


class PadTestCase(ShellTestCase):

    def start(self):
        """The pad, plugged in, and the app started with it in view."""
        folder = tempfile.mkdtemp(prefix="e2e-pad-")
        self.addCleanup(shutil.rmtree, folder, True)
        pad = FakePad(folder, preexec_fn=die_with_parent)
        self.addCleanup(pad.stop)
        app = self.make_app(PACKAGE, www={"index.html": PAGE})
        env, cwd = pad.env()
        app.start(self.x, env_update=env, cwd=cwd)
        app.wait_loaded()
        return pad, app

    def wait_page(self, app, condition, value, what):
        """Waits in the page until condition holds, then returns value."""
        outcome = app.js(
            "const end = Date.now() + %d;"
            "return await new Promise((done) => {"
            " (function check() {"
            "  if (%s) done({value: %s});"
            "  else if (Date.now() > end) done({state: padState()});"
            "  else setTimeout(check, 10);"
            " })();"
            "});" % (STEP_TIMEOUT * 1000 // 2, condition, value),
            timeout=STEP_TIMEOUT)
        if "value" not in outcome:
            raise AssertionError("the page did not see %s; the pad there: %s"
                                 % (what, outcome["state"]))
        return outcome["value"]

    def wait_state(self, app, state, what):
        self.wait_page(app, "JSON.stringify(padState()) === %s"
                       % json.dumps(json.dumps(state, separators=(",", ":"))),
                       "true", what)

    def wait_event(self, app, count):
        """The page's count-th gamepad event."""
        return self.wait_page(app, "padEvents.length >= %d" % count,
                              "padEvents[%d]" % (count - 1),
                              "gamepad event %d" % count)


class GamepadTest(PadTestCase):

    def test_pad_shows_after_a_press_and_goes_when_unplugged(self):
        pad, app = self.start()
        # None before a button press, though the pad is plugged in.
        self.assertEqual(app.js("return [navigator.getGamepads()"
                                ".filter(Boolean).length, padEvents.length];"),
                         [0, 0])
        pad.press(BTN_SOUTH)
        self.assertEqual(self.wait_event(app, 1), {
            "type": "gamepadconnected", "index": 0, "id": NAME,
            "mapping": "standard", "buttons": 17, "axes": 4})
        self.wait_state(app, state_with("buttons", 0, 1), "the first press")
        pad.release(BTN_SOUTH)
        self.wait_state(app, REST, "the pad at rest")

        for event_type, code, value, kind, index, seen in INPUTS:
            pad.send(event_type, code, value)
            self.wait_state(app, state_with(kind, index, seen),
                            "code %#x at %s[%d]" % (code, kind, index))
            pad.send(event_type, code, 0)
            self.wait_state(app, REST, "code %#x back at rest" % code)

        pad.unplug()
        self.assertEqual(self.wait_event(app, 2), {
            "type": "gamepaddisconnected", "index": 0, "id": NAME,
            "mapping": "standard", "buttons": 17, "axes": 4})
        self.assertIsNone(app.js("return padState();"))
        # Plugged in again: the page has had pads, so it hears of it at once.
        pad.plug()
        self.assertEqual(self.wait_event(app, 3)["type"], "gamepadconnected")
        pad.press(BTN_EAST)
        self.wait_state(app, state_with("buttons", 1, 1),
                        "a press on the pad plugged in again")


class FocusTest(PadTestCase):
    """WebKit passes pad input only to a window with the focus. Without a
    window manager the window takes the focus itself, and X's input focus
    is moved directly."""

    def focused_window(self):
        out = self.x.run(["xdotool", "getwindowfocus", "-f"]).strip()
        return int(out) if out else None

    def give_focus(self, window):
        self.x.run(["xdotool", "windowfocus", "--sync", str(window)])

    def focus(self, app, window, focused):
        self.give_focus(window)
        wait_until(lambda: self.focused_window() == window, 10,
                   "the focus to move to %d" % window)
        self.wait_page(app, "document.hasFocus() === %s"
                       % json.dumps(focused), "true",
                       "document.hasFocus() become %s" % focused)

    def test_input_waits_while_another_window_has_the_focus(self):
        pad, app = self.start()
        window = app.window_id(self.x)
        # The window has the focus from the start, in X, GTK and the page.
        wait_until(lambda: self.focused_window() == window, 10,
                   "the window to have the focus")
        self.wait_page(app, "document.hasFocus()", "true",
                       "document.hasFocus()")
        pad.press(BTN_SOUTH)
        self.wait_state(app, state_with("buttons", 0, 1), "the first press")

        other = subprocess.Popen(["xmessage", "-name", "e2e-other", "other"],
                                 env=self.x.env(), stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL,
                                 preexec_fn=die_with_parent)
        self.addCleanup(other.wait)
        self.addCleanup(other.kill)
        other_window = int(wait_until(lambda: self.x.run(
            ["xdotool", "search", "--onlyvisible", "--classname",
             "e2e-other"], check=False).split(), 10, "xmessage")[0])
        self.focus(app, other_window, False)
        pad.release(BTN_SOUTH)
        pad.move(ABS_X, -32768)
        pad.wait_read()
        # Round trips through the program's main loop, which passes the
        # pad's input on too: still the state from before.
        for _ in range(3):
            self.assertEqual(app.js("return padState();"),
                             state_with("buttons", 0, 1))

        # Back in focus, the next input brings the whole state, with what
        # changed meanwhile.
        self.focus(app, window, True)
        pad.press(BTN_EAST)
        expected = state_with("buttons", 1, 1)
        expected["axes"][0] = -1
        self.wait_state(app, expected, "the state after the focus came back")
        self.assertEqual([e for e in app.js("return padLog;")
                          if not e["focus"]], [])


class FocusUnderWindowManagerTest(FocusTest):
    """The same on a desktop: openbox hands the focus on."""

    window_manager = True

    def focused_window(self):
        return int(self.x.run([os.environ["E2E_XTOOL"], "active"]).strip())

    def give_focus(self, window):
        self.x.run(["xdotool", "windowactivate", "--sync", str(window)],
                   check=False)
