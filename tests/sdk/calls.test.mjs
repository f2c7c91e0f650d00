// call() and ready() of shell-bridge.mjs against a fake shell: what is sent,
// how replies are matched, timeouts, late and duplicate replies.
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

// Collects what on("*", "*") receives: messages that answered no call.
function unmatched() {
  const seen = [];
  bridge.on("*", "*", (params, message) => seen.push(message));
  return seen;
}

describe("call", () => {
  it("sends one extension message with a fresh positive asyncId", () => {
    // No reply comes; timeoutMs 0 leaves no timer behind.
    const forever = {timeoutMs: 0};
    bridge.call("example", "add", [2, 3], forever);
    bridge.call("example", "echo", [true, "h\u00e9", null, 1.5], forever);
    bridge.call("example", "count", [], forever);
    assert.equal(shell.sent.length, 3);
    const ids = shell.sent.map((m) => m.asyncId);
    for (const id of ids)
      assert.ok(Number.isSafeInteger(id) && id > 0, `asyncId ${id}`);
    assert.equal(new Set(ids).size, 3);
    assert.deepEqual(shell.sent.map(({asyncId, ...rest}) => rest), [
      {type: "extension-message", componentId: "example", messageId: "add",
       params: [2, 3]},
      {type: "extension-message", componentId: "example", messageId: "echo",
       params: [true, "h\u00e9", null, 1.5]},
      {type: "extension-message", componentId: "example", messageId: "count",
       params: []},
    ]);
  });

  it("resolves with the params of the reply matched on asyncId alone",
     async () => {
    const seen = unmatched();
    const pending = bridge.call("example", "add", [2, 3]);
    const {asyncId} = shell.sent[0];
    // Another asyncId first, then the reply under the id the extension
    // registered last and its own message id.
    await shell.deliver(
        extensionText({componentId: "example", messageId: "add-result",
                       asyncId: asyncId + 1, params: {sum: 99}}),
        extensionText({componentId: "example-v2", messageId: "add-result",
                       asyncId, params: {sum: 5}}));
    assert.deepEqual(await pending, {sum: 5});
    assert.deepEqual(seen.map((m) => m.params), [{sum: 99}]);
  });

  it("gives each of 1,000 concurrent calls its own reply", async () => {
    shell.answerAdds();
    const calls = [];
    for (let i = 0; i < 1000; i++)
      calls.push(bridge.call("example", "add", [i, 1000]));
    assert.equal(new Set(shell.sent.map((m) => m.asyncId)).size, 1000);
    const replies = await Promise.all(calls);
    assert.deepEqual(replies.map((r) => r.sum),
                     Array.from({length: 1000}, (_, i) => i + 1000));
  });

  it("matches replies that arrive in another order than the calls",
     async () => {
    const calls = [0, 1, 2, 3, 4].map(
        (i) => bridge.call("example", "echo", [i]));
    const order = [3, 0, 4, 2, 1];
    await shell.deliver(...order.map((i) => extensionText({
        componentId: "example", messageId: "echo",
        asyncId: shell.sent[i].asyncId, params: {value0: i}})));
    assert.deepEqual((await Promise.all(calls)).map((r) => r.value0),
                     [0, 1, 2, 3, 4]);
  });

  it("hands duplicate and late replies to on() and resolves nothing twice",
     async () => {
    const seen = unmatched();
    const answered = bridge.call("example", "add", [1, 1]);
    const late = bridge.call("example", "add", [2, 2], {timeoutMs: 5});
    const [first, second] = shell.sent.map((m) => m.asyncId);
    await assert.rejects(late, /no reply/);
    const reply = (asyncId, sum) => extensionText(
        {componentId: "example", messageId: "add-result", asyncId,
         params: {sum}});
    await shell.deliver(reply(first, 2), reply(first, 3), reply(second, 4));
    assert.deepEqual(await answered, {sum: 2});
    assert.deepEqual(seen.map((m) => [m.asyncId, m.params.sum]),
                     [[first, 3], [second, 4]]);
  });

  it("rejects after timeoutMs with an error naming component and message",
     async () => {
    const error = await bridge.call("nobody", "ping", [], {timeoutMs: 5})
                      .then(() => null, (e) => e);
    assert.ok(error instanceof Error);
    assert.match(error.message, /"nobody"/);
    assert.match(error.message, /"ping"/);
  });

  it("waits 10 s by default and forever with timeoutMs 0", async (t) => {
    const delays = [];
    const realSetTimeout = globalThis.setTimeout;
    t.after(() => { globalThis.setTimeout = realSetTimeout; });
    globalThis.setTimeout = (fn, ms) => {
      delays.push(ms);
      return realSetTimeout(() => {}, 0);
    };
    bridge.call("example", "a").catch(() => {});
    bridge.call("example", "b", [], {}).catch(() => {});
    bridge.call("example", "c", [], {timeoutMs: 250}).catch(() => {});
    bridge.call("example", "d", [], {timeoutMs: 1e12}).catch(() => {});
    const forever = bridge.call("example", "e", [], {timeoutMs: 0});
    globalThis.setTimeout = realSetTimeout;
    // Beyond what a timer can hold, the longest timer is used (a larger
    // value would fire at once).
    assert.deepEqual(delays, [10000, 10000, 250, 2147483647]);
    await shell.deliver(extensionText({componentId: "example",
                                       messageId: "e",
                                       asyncId: shell.sent[4].asyncId,
                                       params: {ok: true}}));
    assert.deepEqual(await forever, {ok: true});
  });

  it("rejects bad arguments without sending anything", async () => {
    const cycle = [];
    cycle.push(cycle);
    const cases = [
      [["", "add"], TypeError],
      [["example", ""], TypeError],
      [[5, "add"], TypeError],
      [["example", "add", {a: 1}], TypeError],
      [["example", "add", [], {timeoutMs: -1}], TypeError],
      [["example", "add", [], {timeoutMs: NaN}], TypeError],
      [["example", "add", [], {timeoutMs: "5"}], TypeError],
      [["example", "add", [1n]], TypeError],
      [["example", "add", cycle], TypeError],
    ];
    for (const [number, [args, type]] of cases.entries())
      await assert.rejects(bridge.call(...args), type, `case ${number}`);
    assert.deepEqual(shell.sent, []);
    // Nothing stayed pending: a reply to the next id is the next call's.
    const next = bridge.call("example", "add", [1]);
    await shell.deliver(extensionText({componentId: "example",
                                       messageId: "add-result",
                                       asyncId: shell.sent[0].asyncId,
                                       params: {sum: 1}}));
    assert.deepEqual(await next, {sum: 1});
  });
});

describe("ready", () => {
  it("sends wrapper-init once and resolves every caller with the ids",
     async () => {
    const first = bridge.ready();
    const second = bridge.ready();
    assert.deepEqual(shell.sent, [{type: "wrapper-init"}]);
    await shell.deliver(handshakeText(["example", "recorder"]));
    const third = bridge.ready();
    for (const answer of await Promise.all([first, second, third]))
      assert.deepEqual(answer, {registeredComponentIds: ["example",
                                                          "recorder"]});
    assert.deepEqual(shell.sent, [{type: "wrapper-init"}]);
  });

  it("resolves with an empty list when no extension registered", async () => {
    const answer = bridge.ready();
    await shell.deliver(handshakeText([]));
    assert.deepEqual(await answer, {registeredComponentIds: []});
  });

  it("ignores answers that arrived before it was called", async () => {
    await shell.deliver(handshakeText(["stale"]));
    const answer = bridge.ready();
    await shell.deliver(handshakeText(["fresh"]));
    assert.deepEqual(await answer, {registeredComponentIds: ["fresh"]});
  });
});

describe("host texts that are not messages", () => {
  it("are ignored without disturbing pending calls", async () => {
    const seen = unmatched();
    const pending = bridge.call("example", "add", [2, 3]);
    const asyncId = shell.sent[0].asyncId;
    await shell.deliver("", "{", "[1,2]", "42", "null",
                        `{"type":"something-else","asyncId":${asyncId}.0}`,
                        `{"asyncId":${asyncId}.0,"params":{"sum":1.0}}`);
    await shell.deliver(extensionText({componentId: "example",
                                       messageId: "add-result", asyncId,
                                       params: {sum: 5}}));
    assert.deepEqual(await pending, {sum: 5});
    assert.deepEqual(seen, []);
  });
});
