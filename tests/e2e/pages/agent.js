// Test agent loaded by every end-to-end page. It reports to the recorder
// extension (component "recorder"), forwards every host text it receives,
// and runs the commands the harness drops into www/_cmd/<n>.js.
"use strict";
(function () {
  const bridge = typeof n6_linux_cef_sendmessage === "function";
  const send = bridge ? n6_linux_cef_sendmessage : () => false;

  function tell(messageId, params) {
    send(JSON.stringify({type: "extension-message", componentId: "recorder",
                         messageId, params}));
  }
  window.tell = tell;
  window.hostTexts = [];

  function onHost(text) {
    hostTexts.push(text);
    tell("host", [text]);
  }
  window.onHostText = onHost;

  // A page may delay the callback (window.AGENT_CALLBACK_DELAY, in ms) to
  // test messages that arrive before it is registered.
  const delay = window.AGENT_CALLBACK_DELAY || 0;
  function register() {
    if (bridge && !window.AGENT_NO_CALLBACK)
      n6_linux_cef_set_message_callback(onHost);
  }
  if (delay)
    setTimeout(register, delay);
  else
    register();

  const AsyncFunction = Object.getPrototypeOf(async function () {}).constructor;
  let seq = 1;
  async function poll() {
    let code = null;
    try {
      const response = await fetch("_cmd/" + seq + ".js", {cache: "no-store"});
      if (response.ok)
        code = await response.text();
    } catch (e) {
    }
    if (code === null) {
      setTimeout(poll, 100);
      return;
    }
    let outcome;
    try {
      outcome = {value: await new AsyncFunction(code)()};
    } catch (e) {
      outcome = {error: String(e && e.stack || e)};
    }
    tell("result", [seq, JSON.stringify(outcome === undefined ? null : outcome)]);
    seq++;
    setTimeout(poll, 0);
  }
  window.addEventListener("load", () => {
    tell("loaded", [location.href, bridge]);
    poll();
  });
})();
