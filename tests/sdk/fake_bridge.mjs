// A stand-in for linux-shell's page bridge under Node: the two global
// functions the shell installs, a record of the texts the page sent, and
// delivery of host texts in the shell's own format, in a later task as the
// shell delivers them.
import {setImmediate as nextTask} from "node:timers/promises";

const STATE_KEY = Symbol.for("linux-shell.shell-bridge");
const MODULE_URL = new URL("../../sdk/js/shell-bridge.mjs", import.meta.url);
let instance = 0;

// The host's number form: integral values keep a ".0" (7 is written 7.0).
function hostNumber(value) {
  return Number.isInteger(value) ? value.toFixed(1) : String(value);
}

function hostValue(value) {
  return typeof value === "number" ? hostNumber(value) : JSON.stringify(value);
}

// An "extension-message" as the host writes it: compact, keys in order.
export function extensionText({componentId, messageId, asyncId = -1,
                               params = {}}) {
  const members = Object.keys(params).sort().map(
      (name) => JSON.stringify(name) + ":" + hostValue(params[name]));
  return `{"asyncId":${hostNumber(asyncId)},` +
         `"componentId":${JSON.stringify(componentId)},` +
         `"messageId":${JSON.stringify(messageId)},` +
         `"params":{${members.join(",")}},"type":"extension-message"}`;
}

export function handshakeText(ids) {
  return `{"registeredComponentIds":${JSON.stringify(ids)},` +
         `"type":"wrapper-init-response"}`;
}

export class FakeShell {
  constructor() {
    this.sent = [];          // texts the page sent, parsed
    this.callback = null;    // the callback registered with the shell
    this.registrations = 0;  // successful registrations with the shell
    this.onSend = null;      // called with each parsed text the page sends
    const shell = this;
    globalThis.n6_linux_cef_sendmessage = function(text) {
      if (arguments.length !== 1 || typeof text !== "string")
        return false;
      const message = JSON.parse(text);
      shell.sent.push(message);
      if (shell.onSend)
        shell.onSend(message);
      return true;
    };
    globalThis.n6_linux_cef_set_message_callback = function(callback) {
      if (arguments.length !== 1 || typeof callback !== "function")
        return false;
      shell.callback = callback;
      shell.registrations++;
      return true;
    };
  }

  // Hands one host text to the registered callback, now.
  deliverNow(text) {
    if (this.callback)
      this.callback(text);
  }

  // Hands host texts over in a later task and waits until they are.
  async deliver(...texts) {
    await nextTask();
    for (const text of texts)
      this.deliverNow(text);
    await nextTask();
  }

  // Answers every extension message of the page as an adding extension that
  // registered "example" and then "example-v2" would: under "example-v2".
  answerAdds() {
    this.onSend = (message) => {
      if (message.type !== "extension-message" || message.messageId !== "add")
        return;
      const sum = message.params.reduce((a, b) => a + b, 0);
      nextTask().then(() => this.deliverNow(extensionText({
          componentId: "example-v2", messageId: "add-result",
          asyncId: message.asyncId, params: {sum}})));
    };
  }
}

// Removes whatever an earlier test installed on the global object.
export function resetGlobals() {
  delete globalThis.n6_linux_cef_sendmessage;
  delete globalThis.n6_linux_cef_set_message_callback;
  delete globalThis[STATE_KEY];
}

// A fresh copy of the module, which takes the current globals at import.
// Copies loaded without resetGlobals() in between share one state, as two
// copies in one document do.
export function importBridge() {
  return import(MODULE_URL.href + "?copy=" + ++instance);
}
