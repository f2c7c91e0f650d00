// The sample app's script: handshake, the example extension, window
// commands, media from the app scheme, and a readiness report. It talks to
// the shell through shell-bridge.mjs, which the build copies here from
// sdk/js/.
import {available, call, notify, on, ready, setFullscreen, setWindowPosition,
        setWindowSize} from "./shell-bridge.mjs";

let ticking = false;

function log(text) {
  const pre = document.getElementById("log");
  pre.textContent += text + "\n";
  pre.scrollTop = pre.scrollHeight;
}

// Logs what a call brings back, or why it failed.
function logCall(promise, describe) {
  promise.then((params) => log(describe(params)),
               (error) => log(error.message));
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

// How many times the app has started with this profile, kept in
// localStorage: the count shows that saved data outlives a run, an upgrade
// and a reinstall.
function countStart() {
  const starts = Number(localStorage.getItem("starts") || 0) + 1;
  localStorage.setItem("starts", String(starts));
  return starts;
}
const starts = countStart();

let reported = false;
function reportReady() {
  if (reported)
    return;
  reported = true;
  const summary = Object.keys(checkNames)
      .map((name) => name + "=" + (checks[name] ? "ok" : "failed"))
      .concat(["starts=" + starts])
      .join(" ");
  log("ready: " + summary);
  notify("example", "ready", [summary]);
  document.title = "Sample App \u2014 ready";
}

// Messages the extension sends on its own. Subscribed while the module is
// first evaluated, so that those the shell kept for the page (the greeting
// from OnHostReady) find their handler.
on("example", "hello", () => settle("hello", true));
on("example", "tick", (params) => {
  settle("tick", true, "tick " + params.n);
  log("tick " + params.n);
});
on("*", "*", (params, message) => {
  if (message.messageId !== "hello" && message.messageId !== "tick")
    log(message.messageId + ": " + JSON.stringify(params));
});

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
  const button = (id, action) =>
      document.getElementById(id).addEventListener("click", action);
  button("fullscreen", () => {
    fullscreen = !fullscreen;
    setFullscreen(fullscreen);
  });
  button("move", () => setWindowPosition(40, 40));
  button("resize", () => {
    big = !big;
    setWindowSize(big ? 1100 : 900, big ? 760 : 640);
  });
  button("add", () => logCall(call("example", "add", [2, 3]),
                              (params) => "2 + 3 = " + params.sum));
  button("echo", () => logCall(
      call("example", "echo", [true, 42, "h\u00e9llo", null]),
      (params) => "echo: " + JSON.stringify(params)));
  button("count", () => logCall(call("example", "count"),
                                (params) => "count = " + params.count));
  button("ticks", () => {
    ticking = !ticking;
    notify("example", "ticks", [ticking]);
  });
  button("play-sound", () => document.getElementById("chime").play());
  button("play-video", () => document.getElementById("clip").play());
}

function start() {
  wireButtons();
  checkImage();
  checkFont();
  checkSound();
  checkVideo();
  if (!available()) {
    for (const name of ["handshake", "hello", "extension", "tick"])
      settle(name, false, "not inside linux-shell");
    return;
  }
  ready().then(({registeredComponentIds: ids}) => {
    log("components: " + ids.join(", "));
    settle("handshake", ids.includes("example"), ids.join(", "));
  });
  call("example", "add", [2, 3]).then(
      (params) => settle("extension", params.sum === 5, "sum " + params.sum),
      (error) => settle("extension", false, error.message));
  ticking = true;
  notify("example", "ticks", [true]);
  // Whatever has not happened by then counts as failed.
  setTimeout(() => {
    for (const name of Object.keys(checkNames))
      settle(name, false, "timed out");
  }, 15000);
}

start();
