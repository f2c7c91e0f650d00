// The window commands of shell-bridge.mjs, notify(), and the module in an
// ordinary browser, where the shell's functions do not exist.
import assert from "node:assert/strict";
import {readFileSync} from "node:fs";
import {afterEach, beforeEach, describe, it} from "node:test";

import {FakeShell, importBridge, resetGlobals} from "./fake_bridge.mjs";

afterEach(resetGlobals);

describe("inside the shell", () => {
  let shell;
  let bridge;

  beforeEach(async () => {
    resetGlobals();
    shell = new FakeShell();
    bridge = await importBridge();
  });

  it("is available", () => {
    assert.equal(bridge.available(), true);
  });

  it("exports the functions its declarations declare, and no others", () => {
    const declarations = readFileSync(
        new URL("../../sdk/js/shell-bridge.d.ts", import.meta.url), "utf8");
    const declared = [...declarations.matchAll(/^export function (\w+)/gm)]
                         .map((match) => match[1]);
    assert.deepEqual(Object.keys(bridge).sort(), declared.sort());
    for (const name of declared)
      assert.equal(typeof bridge[name], "function", name);
  });

  it("sends the window commands and notifications as the shell reads them",
     () => {
    const cases = [
      [() => bridge.setFullscreen(true),
       {type: "set-fullscreen", fullscreen: true}],
      [() => bridge.setFullscreen(false),
       {type: "set-fullscreen", fullscreen: false}],
      // The shell counts only a JSON boolean as true.
      [() => bridge.setFullscreen(1),
       {type: "set-fullscreen", fullscreen: true}],
      [() => bridge.setWindowPosition(-100, 50),
       {type: "set-window-position", windowX: -100, windowY: 50}],
      [() => bridge.setWindowPosition(0, 0),
       {type: "set-window-position", windowX: 0, windowY: 0}],
      [() => bridge.setWindowSize(800, 600),
       {type: "set-window-size", windowWidth: 800, windowHeight: 600}],
      [() => bridge.notify("example", "ticks", [true]),
       {type: "extension-message", componentId: "example",
        messageId: "ticks", params: [true]}],
      [() => bridge.notify("example", "ready"),
       {type: "extension-message", componentId: "example",
        messageId: "ready", params: []}],
    ];
    for (const [action, expected] of cases) {
      shell.sent.length = 0;
      assert.equal(action(), undefined);
      assert.deepEqual(shell.sent, [expected]);
    }
  });

  it("refuses numbers the shell would read as 0, sending nothing", () => {
    const cases = [
      () => bridge.setWindowPosition(NaN, 0),
      () => bridge.setWindowPosition(10),
      () => bridge.setWindowPosition("10", "20"),
      () => bridge.setWindowSize(Infinity, 600),
      () => bridge.setWindowSize(800, null),
      () => bridge.notify("", "ticks"),
      () => bridge.notify("example", "ticks", "on"),
    ];
    for (const action of cases)
      assert.throws(action, TypeError, String(action));
    assert.deepEqual(shell.sent, []);
  });
});

describe("outside the shell", () => {
  const partial = {
    "neither function": [],
    "only n6_linux_cef_sendmessage": ["n6_linux_cef_sendmessage"],
    "only n6_linux_cef_set_message_callback":
        ["n6_linux_cef_set_message_callback"],
  };
  for (const [name, present] of Object.entries(partial)) {
    it(`with ${name}: unavailable, calls reject, the rest does nothing`,
       async () => {
      resetGlobals();
      const sent = [];
      for (const fn of present)
        globalThis[fn] = (value) => { sent.push(value); return true; };
      const bridge = await importBridge();
      assert.equal(bridge.available(), false);
      for (const promise of [bridge.ready(), bridge.ready(),
                             bridge.call("example", "add", [2, 3])]) {
        await assert.rejects(promise, (error) =>
            error instanceof Error && /not running inside linux-shell/.test(
                error.message));
      }
      bridge.setFullscreen(true);
      bridge.setWindowPosition(1, 2);
      bridge.setWindowSize(3, 4);
      bridge.notify("example", "ticks", [true]);
      const stop = bridge.on("example", "tick", () => {});
      assert.equal(typeof stop, "function");
      stop();
      assert.deepEqual(sent, []);
      // Wrong arguments are still wrong.
      assert.throws(() => bridge.setWindowSize(NaN, 1), TypeError);
      await assert.rejects(bridge.call("", "add"), TypeError);
    });
  }
});
