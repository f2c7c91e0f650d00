// shell-bridge.mjs: the page side of linux-shell's message bridge, as
// promises and events. No dependencies; copy it into www/ or import it from
// here. See README.md beside it for the rules.
//
// Everything runs on the page's script thread; the host delivers its texts
// between script tasks, never while page script is running.

const DEFAULT_TIMEOUT_MS = 10000;
// setTimeout fires at once for delays beyond a signed 32-bit count of ms.
const MAX_TIMER_MS = 2147483647;
// Every copy of this module in a document shares one state, so that two
// copies (say "./shell-bridge.mjs" and "./shell-bridge.mjs?v=2") neither hand
// out the same asyncId nor take each other's replies.
const STATE_KEY = Symbol.for("linux-shell.shell-bridge");

function reportHandlerError(error) {
  // A throwing handler must not keep the message from the other handlers.
  if (typeof globalThis.reportError === "function")
    globalThis.reportError(error);
  else
    console.error(error);
}

function isObject(value) {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function matches(filter, id) {
  return filter === "*" || filter === id;
}

class BridgeState {
  constructor(global) {
    // The bridge functions as the shell installed them; the page may replace
    // its globals later without affecting the module.
    this.sendmessage_ = global.n6_linux_cef_sendmessage;
    const setCallback = global.n6_linux_cef_set_message_callback;
    this.available_ = typeof this.sendmessage_ === "function" &&
                      typeof setCallback === "function";
    this.pending_ = new Map();  // asyncId -> {resolve, timer}
    this.subscriptions_ = [];   // {componentId, messageId, handler, active}
    this.handshake_ = null;     // {promise, resolve} once ready() was called
    this.pageCallback_ = null;  // registered by the page after the import
    // Ids start at a random point, so that a reply meant for the previous
    // document (the host sends to whatever document is loaded) is unlikely
    // to match a call of this one after a reload.
    this.lastAsyncId_ = Math.floor(Math.random() * 0x40000000);
    if (!this.available_)
      return;

    // The shell keeps one callback per document. The module takes it, and
    // from now on the page's own registrations are kept beside it: each host
    // text reaches the module first, then, unchanged, the page's callback.
    const state = this;
    global.n6_linux_cef_set_message_callback =
        function n6_linux_cef_set_message_callback(callback) {
          if (arguments.length !== 1 || typeof callback !== "function")
            return false;
          state.pageCallback_ = callback;
          return true;
        };
    setCallback((text) => {
      this.receive_(text);
      const pageCallback = this.pageCallback_;
      if (pageCallback)
        pageCallback(text);
    });
  }

  send_(message) {
    if (!this.sendmessage_(JSON.stringify(message)))
      throw new Error("shell-bridge: the shell refused the message");
  }

  nextAsyncId_() {
    do {
      this.lastAsyncId_ = this.lastAsyncId_ >= Number.MAX_SAFE_INTEGER
                              ? 1
                              : this.lastAsyncId_ + 1;
    } while (this.pending_.has(this.lastAsyncId_));
    return this.lastAsyncId_;
  }

  receive_(text) {
    let message;
    try {
      message = JSON.parse(text);
    } catch {
      return;
    }
    if (!isObject(message))
      return;
    if (message.type === "wrapper-init-response") {
      if (this.handshake_) {
        const ids = Array.isArray(message.registeredComponentIds)
                        ? message.registeredComponentIds.filter(
                              (id) => typeof id === "string")
                        : [];
        // Settling twice is a no-op: later answers change nothing.
        this.handshake_.resolve({registeredComponentIds: ids});
      }
      return;
    }
    if (message.type !== "extension-message")
      return;
    const params = isObject(message.params) ? message.params : {};
    // The asyncId alone ties a reply to its call: an extension answers under
    // the component id it registered last, which need not be the one called.
    const call = typeof message.asyncId === "number"
                     ? this.pending_.get(message.asyncId)
                     : undefined;
    if (call) {
      this.pending_.delete(message.asyncId);
      if (call.timer !== null)
        globalThis.clearTimeout(call.timer);
      call.resolve(params);
      return;
    }
    const event = {
      componentId: typeof message.componentId === "string"
                       ? message.componentId : "",
      messageId: typeof message.messageId === "string" ? message.messageId : "",
      asyncId: typeof message.asyncId === "number" ? message.asyncId : -1,
      params,
    };
    // A copy: handlers may unsubscribe, or subscribe others, while it runs.
    for (const subscription of this.subscriptions_.slice()) {
      if (!subscription.active ||
          !matches(subscription.componentId, event.componentId) ||
          !matches(subscription.messageId, event.messageId))
        continue;
      try {
        subscription.handler(params, event);
      } catch (error) {
        reportHandlerError(error);
      }
    }
  }

  ready() {
    if (!this.available_)
      return Promise.reject(notInShell("ready()"));
    if (!this.handshake_) {
      let resolve;
      const promise = new Promise((r) => { resolve = r; });
      this.handshake_ = {promise, resolve};
      try {
        this.send_({type: "wrapper-init"});
      } catch (error) {
        this.handshake_ = null;
        return Promise.reject(error);
      }
    }
    return this.handshake_.promise;
  }

  call(componentId, messageId, params, options) {
    const what = describe("call", componentId, messageId);
    checkIds(componentId, messageId, what);
    if (!Array.isArray(params))
      throw new TypeError(`shell-bridge: ${what}: params must be an array`);
    let timeoutMs = DEFAULT_TIMEOUT_MS;
    if (options !== undefined && options !== null &&
        options.timeoutMs !== undefined) {
      timeoutMs = options.timeoutMs;
      if (typeof timeoutMs !== "number" || !(timeoutMs >= 0))
        throw new TypeError(
            `shell-bridge: ${what}: timeoutMs must be a number >= 0`);
    }
    if (!this.available_)
      throw notInShell(what);
    // A value that JSON cannot carry (a cycle, a BigInt) throws here, before
    // anything is pending.
    const asyncId = this.nextAsyncId_();
    const text = JSON.stringify(
        {type: "extension-message", componentId, messageId, asyncId, params});
    return new Promise((resolve, reject) => {
      const call = {resolve, timer: null};
      if (timeoutMs > 0) {
        call.timer = globalThis.setTimeout(() => {
          this.pending_.delete(asyncId);
          reject(new Error(`shell-bridge: no reply from "${componentId}" to ` +
                           `"${messageId}" within ${timeoutMs} ms`));
        }, Math.min(timeoutMs, MAX_TIMER_MS));
      }
      this.pending_.set(asyncId, call);
      if (!this.sendmessage_(text)) {
        this.pending_.delete(asyncId);
        if (call.timer !== null)
          globalThis.clearTimeout(call.timer);
        reject(new Error(`shell-bridge: ${what}: the shell refused the message`));
      }
    });
  }

  notify(componentId, messageId, params) {
    const what = describe("notify", componentId, messageId);
    checkIds(componentId, messageId, what);
    if (!Array.isArray(params))
      throw new TypeError(`shell-bridge: ${what}: params must be an array`);
    if (this.available_)
      this.send_({type: "extension-message", componentId, messageId, params});
  }

  on(componentId, messageId, handler) {
    if (typeof componentId !== "string" || typeof messageId !== "string")
      throw new TypeError("shell-bridge: on(): ids must be strings");
    if (typeof handler !== "function")
      throw new TypeError("shell-bridge: on(): handler must be a function");
    const subscription = {componentId, messageId, handler, active: true};
    this.subscriptions_.push(subscription);
    return () => {
      if (!subscription.active)
        return;
      subscription.active = false;
      this.subscriptions_.splice(this.subscriptions_.indexOf(subscription), 1);
    };
  }

  windowCommand(message) {
    if (this.available_)
      this.send_(message);
  }
}

function notInShell(what) {
  return new Error(`shell-bridge: ${what}: not running inside linux-shell ` +
                   "(n6_linux_cef_sendmessage is missing)");
}

function describe(name, componentId, messageId) {
  return `${name}("${String(componentId)}", "${String(messageId)}")`;
}

function checkIds(componentId, messageId, what) {
  if (typeof componentId !== "string" || componentId === "" ||
      typeof messageId !== "string" || messageId === "")
    throw new TypeError(
        `shell-bridge: ${what}: ids must be non-empty strings`);
}

function checkNumbers(what, ...values) {
  for (const value of values) {
    if (typeof value !== "number" || !Number.isFinite(value))
      throw new TypeError(`shell-bridge: ${what}: expects finite numbers`);
  }
}

function state() {
  let current = globalThis[STATE_KEY];
  if (!current) {
    current = new BridgeState(globalThis);
    Object.defineProperty(globalThis, STATE_KEY,
                          {value: current, configurable: true});
  }
  return current;
}

// Taken at import, so that the module's callback is in place before any
// host text can arrive.
const bridge = state();

/** True inside linux-shell; false in an ordinary browser. */
export function available() {
  return bridge.available_;
}

/** Sends "wrapper-init" once; resolves with the handshake's answer. */
export function ready() {
  return bridge.ready();
}

/** Sends an extension message and resolves with the params of its reply. */
export function call(componentId, messageId, params = [], options = {}) {
  try {
    return bridge.call(componentId, messageId, params, options);
  } catch (error) {
    return Promise.reject(error);
  }
}

/** Sends an extension message that expects no reply (asyncId -1). */
export function notify(componentId, messageId, params = []) {
  bridge.notify(componentId, messageId, params);
}

/** Receives extension messages that answer no pending call. */
export function on(componentId, messageId, handler) {
  return bridge.on(componentId, messageId, handler);
}

export function setFullscreen(fullscreen) {
  bridge.windowCommand({type: "set-fullscreen", fullscreen: !!fullscreen});
}

export function setWindowPosition(x, y) {
  checkNumbers("setWindowPosition()", x, y);
  bridge.windowCommand({type: "set-window-position", windowX: x, windowY: y});
}

export function setWindowSize(width, height) {
  checkNumbers("setWindowSize()", width, height);
  bridge.windowCommand(
      {type: "set-window-size", windowWidth: width, windowHeight: height});
}
