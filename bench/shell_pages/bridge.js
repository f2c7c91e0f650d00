// The page's end of the benchmark: messages to the bench extension (which
// prints them for the benchmark with the time they reached the host) and
// the commands the benchmark sends back through it.
"use strict";
const bench = (() => {
  const handlers = {};
  function send(messageId, ...params) {
    n6_linux_cef_sendmessage(JSON.stringify(
        {type: "extension-message", componentId: "bench", messageId, params}));
  }
  n6_linux_cef_set_message_callback(text => {
    const message = JSON.parse(text);
    const handler = handlers[message.componentId + "/" + message.messageId];
    if (handler)
      handler(message);
  });
  // Runs fn(message) for each host message from componentId/messageId.
  function on(componentId, messageId, fn) {
    handlers[componentId + "/" + messageId] = fn;
  }
  function fail(error) {
    send("error", String(error && error.stack || error));
  }
  return {send, on, fail};
})();
