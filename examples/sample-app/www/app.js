// The sample app's script: handshake, the example extension, window
// commands, media from the app scheme, and a readiness report.
"use strict";

const hasHost = typeof n6_linux_cef_sendmessage === "function";
const pending = new Map();  // asyncId -> resolve function
let nextAsyncId = 1;
let ticking = false;

function log(text) {
  const pre = document.getElementById("log");
  pre.textContent += text + "\n";
  pre.scrollTop = pre.scrollHeight;
}

function send(message) {
  if (!hasHost) {
    log("no host: " + JSON.stringify(message));
    return;
  }
  n6_linux_cef_sendmessage(JSON.stringify(message));
}

function callExtension(messageId, params) {
  const asyncId = nextAsyncId++;
  return new Promise((resolve) => {
    pending.set(asyncId, resolve);
    send({type: "extension-message", componentId: "example", messageId,
          asyncId, params});
  });
}

function tellExtension(messageId, params) {
  send({type: "extension-message", componentId: "example", messageId,
        params});
}

// Checks that must settle before the page reports that it is ready.
const checks = {};
const checkNames = {
  image: "image shown",
  font: "font loaded",
  handshake: "handshake lists \"example\"",
  hello: "greeting from the extension's OnHostReady",
  extension: "example extension adds 2 + 3",
  tick: "message from the extension's own thread",
  sound: "sound plays",
  video: "video plays",
};

function settle(name, ok, detail) {
  if (name in checks)
    return;
  checks[name] = ok;
  const item = document.createElement("li");
  item.className = ok ? "ok" : "failed";
  item.textContent = checkNames[name] + (detail ? " (" + detail + ")" : "");
  document.getElementById("checks").appendChild(item);
  if (Object.keys(checks).length === Object.keys(checkNames).length)
    reportReady();
}

let reported = false;
function reportReady() {
  if (reported)
    return;
  reported = true;
  const summary = Object.keys(checkNames)
      .map((name) => name + "=" + (checks[name] ? "ok" : "failed"))
      .join(" ");
  log("ready: " + summary);
  tellExtension("ready", [summary]);
  document.title = "Sample App \u2014 ready";
}

function onHostMessage(text) {
  const message = JSON.parse(text);
  if (message.type === "wrapper-init-response") {
    const ids = message.registeredComponentIds;
    log("components: " + ids.join(", "));
    settle("handshake", ids.includes("example"), ids.join(", "));
    return;
  }
  if (message.type !== "extension-message")
    return;
  const params = message.params;
  if (message.messageId === "hello") {
    settle("hello", true);
  } else if (message.messageId === "tick") {
    settle("tick", true, "tick " + params.n);
    log("tick " + params.n);
  } else if (message.messageId !== "echo") {
    log(message.messageId + ": " + JSON.stringify(params));
  }
  const resolve = pending.get(message.asyncId);
  if (resolve) {
    pending.delete(message.asyncId);
    resolve(message);
  }
  if (message.messageId === "echo")
    log("echo: " + JSON.stringify(params));
}

function checkImage() {
  const image = document.getElementById("badge");
  const done = () => settle("image", image.naturalWidth === 96,
                            image.naturalWidth + "px");
  if (image.complete)
    done();
  else
    image.addEventListener("load", done), image.addEventListener("error", done);
}

function checkFont() {
  document.fonts.load("18px SampleSerif").then(
      (faces) => settle("font", faces.length > 0),
      () => settle("font", false));
}

function checkSound() {
  const audio = document.getElementById("chime");
  audio.addEventListener("ended", () => settle("sound", true));
  audio.addEventListener("error", () =>
      settle("sound", false, "error " + (audio.error && audio.error.code)));
  audio.play().catch((error) => settle("sound", false, error.name));
}

function checkVideo() {
  const video = document.getElementById("clip");
  video.addEventListener("timeupdate", () => {
    if (video.currentTime > 0.2)
      settle("video", true);
  });
  video.addEventListener("error", () =>
      settle("video", false, "error " + (video.error && video.error.code)));
  video.play().catch((error) => settle("video", false, error.name));
}

function wireButtons() {
  let fullscreen = false;
  let big = false;
  const on = (id, action) =>
      document.getElementById(id).addEventListener("click", action);
  on("fullscreen", () => {
    fullscreen = !fullscreen;
    send({type: "set-fullscreen", fullscreen});
  });
  on("move", () => send({type: "set-window-position", windowX: 40,
                         windowY: 40}));
  on("resize", () => {
    big = !big;
    send({type: "set-window-size", windowWidth: big ? 1100 : 900,
          windowHeight: big ? 760 : 640});
  });
  on("add", () => callExtension("add", [2, 3]).then(
      (reply) => log("2 + 3 = " + reply.params.sum)));
  on("echo", () => callExtension("echo", [true, 42, "h\u00e9llo", null]));
  on("count", () => callExtension("count", []).then(
      (reply) => log("count = " + reply.params.count)));
  on("ticks", () => {
    ticking = !ticking;
    tellExtension("ticks", [ticking]);
  });
  on("play-sound", () => document.getElementById("chime").play());
  on("play-video", () => document.getElementById("clip").play());
}

function start() {
  wireButtons();
  checkImage();
  checkFont();
  checkSound();
  checkVideo();
  if (!hasHost) {
    for (const name of ["handshake", "hello", "extension", "tick"])
      settle(name, false, "not inside linux-shell");
    return;
  }
  n6_linux_cef_set_message_callback(onHostMessage);
  send({type: "wrapper-init"});
  callExtension("add", [2, 3]).then((reply) =>
      settle("extension", reply.params.sum === 5, "sum " + reply.params.sum));
  ticking = true;
  tellExtension("ticks", [true]);
  // Whatever has not happened by then counts as failed.
  setTimeout(() => {
    for (const name of Object.keys(checkNames))
      settle(name, false, "timed out");
  }, 15000);
}

start();
