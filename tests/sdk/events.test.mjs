// on() of shell-bridge.mjs, the page's own callback beside the module, and
// two copies of the module in one document, against a fake shell.
import assert from "node:assert/strict";
import {afterEach, beforeEach, describe, it} from "node:test";

import {FakeShell, extensionText, handshakeText, importBridge,
        resetGlobals} from "./fake_bridge.mjs";

let shell;
let bridge;

beforeEach(async () => {
  resetGlobals();
  shell = new FakeShell();
  bridge = await importBridge();
});

afterEach(resetGlobals);

const tick = (n, componentId = "example") => extensionText(
    {componentId, messageId: "tick", params: {n}});
const hello = extensionText({componentId: "other", messageId: "hello",
                             params: {text: "hi"}});

describe("on", () => {
  it("delivers by component and message id, with * for any", async () => {
    const seen = [];
    const subscribe = (componentId, messageId) => bridge.on(
        componentId, messageId,
        (params, message) => seen.push([componentId + "/" + messageId,
                                        message.messageId]));
    subscribe("example", "tick");
    subscribe("example", "*");
    subscribe("*", "hello");
    subscribe("*", "*");
    subscribe("example", "hello");
    subscribe("Example", "tick");
    await shell.deliver(tick(1), hello);
    assert.deepEqual(seen, [
      ["example/tick", "tick"], ["example/*", "tick"], ["*/*", "tick"],
      ["*/hello", "hello"], ["*/*", "hello"],
    ]);
  });

  it("hands the handler the params and the whole message", async () => {
    const seen = [];
    bridge.on("example", "tick", (params, message) => seen.push(
        [params, message]));
    await shell.deliver(extensionText({componentId: "example",
                                       messageId: "tick", asyncId: 12,
                                       params: {n: 1, ok: true, s: "\u00e9",
                                                z: null}}));
    const params = {n: 1, ok: true, s: "\u00e9", z: null};
    assert.deepEqual(seen, [[params, {componentId: "example",
                                      messageId: "tick", asyncId: 12,
                                      params}]]);
  });

  it("does not hand replies to pending calls to handlers", async () => {
    const seen = [];
    bridge.on("*", "*", (params) => seen.push(params));
    const pending = bridge.call("example", "add", [2, 3]);
    await shell.deliver(extensionText({componentId: "example",
                                       messageId: "add-result",
                                       asyncId: shell.sent[0].asyncId,
                                       params: {sum: 5}}));
    assert.deepEqual(await pending, {sum: 5});
    assert.deepEqual(seen, []);
  });

  it("stops delivering once unsubscribed, also from inside a handler",
     async () => {
    const seen = [];
    const stopA = bridge.on("example", "tick", (p) => seen.push("a" + p.n));
    let stopB;
    stopB = bridge.on("example", "tick", (p) => {
      seen.push("b" + p.n);
      stopB();
      stopC();  // a later handler, unsubscribed before its turn
    });
    const stopC = bridge.on("example", "tick", (p) => seen.push("c" + p.n));
    await shell.deliver(tick(1));
    stopA();
    stopA();  // a second call changes nothing
    await shell.deliver(tick(2));
    const stopD = bridge.on("example", "tick", (p) => seen.push("d" + p.n));
    await shell.deliver(tick(3));
    stopD();
    assert.deepEqual(seen, ["a1", "b1", "d3"]);
  });

  it("keeps calling the other handlers when one throws", async (t) => {
    const reported = [];
    const realReportError = globalThis.reportError;
    globalThis.reportError = (error) => reported.push(error.message);
    t.after(() => { globalThis.reportError = realReportError; });
    const seen = [];
    bridge.on("example", "tick", () => { throw new Error("broken"); });
    bridge.on("example", "tick", (p) => seen.push(p.n));
    await shell.deliver(tick(1), tick(2));
    assert.deepEqual(seen, [1, 2]);
    assert.deepEqual(reported, ["broken", "broken"]);
  });

  it("refuses bad arguments", () => {
    for (const args of [["example", "tick"], ["example", "tick", "fn"],
                        [null, "tick", () => {}], ["example", 1, () => {}]])
      assert.throws(() => bridge.on(...args), TypeError, String(args));
  });
});

describe("the page's own callback", () => {
  it("receives every host text unchanged, after the module", async () => {
    const order = [];
    const texts = [];
    bridge.on("example", "tick", () => order.push("module"));
    const callback = (text) => { order.push("page"); texts.push(text); };
    assert.equal(n6_linux_cef_set_message_callback(callback), true);
    const sent = [tick(1), handshakeText(["example"]), "not json"];
    await shell.deliver(...sent);
    assert.deepEqual(texts, sent);
    assert.deepEqual(order, ["module", "page", "page", "page"]);
    // The shell itself was asked once, by the module.
    assert.equal(shell.registrations, 1);
  });

  it("follows the shell's rules for registering", async () => {
    const texts = [];
    const first = (text) => texts.push("first");
    const second = (text) => texts.push("second");
    const set = n6_linux_cef_set_message_callback;
    assert.deepEqual([set(first), set("x"), set(), set(first, second)],
                     [true, false, false, false]);
    await shell.deliver(tick(1));
    assert.equal(set(second), true);
    await shell.deliver(tick(2));
    assert.deepEqual(texts, ["first", "second"]);
  });

  it("does not keep the module's calls from resolving when it throws",
     async () => {
    n6_linux_cef_set_message_callback(() => { throw new Error("page"); });
    const pending = bridge.call("example", "add", [2, 3]);
    assert.throws(() => shell.deliverNow(extensionText(
        {componentId: "example", messageId: "add-result",
         asyncId: shell.sent[0].asyncId, params: {sum: 5}})), /page/);
    assert.deepEqual(await pending, {sum: 5});
  });
});

describe("two copies of the module in one document", () => {
  it("share ids, replies, subscriptions and the handshake", async () => {
    const other = await importBridge();
    assert.notEqual(other, bridge);
    shell.answerAdds();
    const calls = [];
    for (let i = 0; i < 10; i++) {
      calls.push(bridge.call("example", "add", [i]));
      calls.push(other.call("example", "add", [100 + i]));
    }
    assert.equal(new Set(shell.sent.map((m) => m.asyncId)).size, 20);
    const sums = (await Promise.all(calls)).map((r) => r.sum);
    assert.deepEqual(sums, Array.from({length: 20},
                                      (_, i) => (i % 2 ? 100 : 0) + (i >> 1)));
    const answers = [bridge.ready(), other.ready()];
    assert.equal(shell.sent.filter((m) => m.type === "wrapper-init").length,
                 1);
    await shell.deliver(handshakeText(["example"]));
    assert.deepEqual(await answers[0], await answers[1]);
    assert.equal(shell.registrations, 1);
  });
});
