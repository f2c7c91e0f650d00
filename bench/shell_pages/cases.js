// The throughput cases, run against the document's own origin: the app
// scheme in throughput.html, nginx in frame.html. Each resolves to the
// milliseconds it took.
"use strict";
const MiB = 1 << 20;
const now = () => performance.now();

async function timed(fn) {
  const t = now();
  await fn();
  return now() - t;
}

function check(condition, what) {
  if (!condition)
    throw new Error(what);
}

async function readStream(url) {
  const reader = (await fetch(url, {cache: "no-store"})).body.getReader();
  let n = 0;
  for (;;) {
    const {done, value} = await reader.read();
    if (done)
      return n;
    n += value.length;
  }
}

function xhrArrayBuffer(url) {
  return new Promise((resolve, reject) => {
    const x = new XMLHttpRequest();
    x.open("GET", url);
    x.responseType = "arraybuffer";
    x.onload = () => resolve(x.response.byteLength);
    x.onerror = () => reject(new Error("xhr failed"));
    x.send();
  });
}

// Resolves on the element's event |name|; rejects on a media error.
function once(element, name) {
  return new Promise((resolve, reject) => {
    const onError = () => reject(
        new Error("media error " + (element.error && element.error.code)));
    element.addEventListener(name, () => {
      element.removeEventListener("error", onError);
      resolve();
    }, {once: true});
    element.addEventListener("error", onError, {once: true});
  });
}

// The same positions for the same seed, in [0, 29) seconds.
function positions(seed, count) {
  let state = seed >>> 0;
  const result = [];
  for (let i = 0; i < count; i++) {
    state = (Math.imul(state, 1103515245) + 12345) >>> 0;
    result.push((state / 4294967296) * 29);
  }
  return result;
}

const CASES = {
  async small100() {
    return timed(async () => {
      const all = [];
      for (let i = 0; i < 100; i++) {
        all.push(fetch("small/" + i + ".bin", {cache: "no-store"})
                     .then(r => r.arrayBuffer()));
      }
      const bodies = await Promise.all(all);
      check(bodies.every(b => b.byteLength === 1024), "bad small file");
    });
  },
  async ranges200() {
    return timed(async () => {
      for (let i = 0; i < 200; i++) {
        const first = i * 65536;
        const r = await fetch("ranges.bin", {
          cache: "no-store",
          headers: {Range: "bytes=" + first + "-" + (first + 65535)},
        });
        const b = await r.arrayBuffer();
        check(r.status === 206 && b.byteLength === 65536,
              "bad range " + r.status);
      }
    });
  },
  async big_arraybuffer() {
    return timed(async () => {
      const response = await fetch("big.bin", {cache: "no-store"});
      const b = await response.arrayBuffer();
      check(b.byteLength === 64 * MiB, "bad arrayBuffer " + b.byteLength);
    });
  },
  async big_stream() {
    return timed(async () => {
      const n = await readStream("big.bin");
      check(n === 64 * MiB, "bad stream " + n);
    });
  },
  async big_xhr() {
    return timed(async () => {
      const n = await xhrArrayBuffer("big.bin");
      check(n === 64 * MiB, "bad xhr " + n);
    });
  },
  // Ten seeks of a loaded 30 s video; the sum of the times to "seeked".
  async video_seek10(seed) {
    const video = document.createElement("video");
    video.muted = true;
    video.preload = "auto";
    video.src = "video.ogg";
    document.body.appendChild(video);
    try {
      await once(video, "canplay");
      let total = 0;
      for (const position of positions(seed, 10)) {
        const t = now();
        const seeked = once(video, "seeked");
        video.currentTime = position;
        await seeked;
        total += now() - t;
      }
      return total;
    } finally {
      video.removeAttribute("src");
      video.load();
      video.remove();
    }
  },
};

// Runs one case; fails after |limit| ms instead of hanging the benchmark.
function runCase(name, seed, limit = 120000) {
  return Promise.race([
    CASES[name](seed),
    new Promise((_, reject) =>
        setTimeout(() => reject(new Error(name + " timed out")), limit)),
  ]);
}
