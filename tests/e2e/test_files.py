"""App files as the page's fetch() sees them: bundle first, then www/;
200/206/404/416 with exact bodies and headers; decoding; confinement; media
played from the app scheme; large files."""

import json
import os
import shutil

from harness import ShellTestCase, env_path, page

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLE_MEDIA = os.path.join(HERE, "..", "..", "examples", "sample-app", "www",
                            "media")

NOT_FOUND = ("<h1>404 Not Found</h1><p>The following file path was not "
             "found: ")
RANGE_PAGE = ("<h1>416 Range Not Satisfiable</h1><p>An invalid range "
              "request was made.</p>")
PACKAGE = {"name": "Files", "id": "e2e-files"}
DATA = bytes(i % 251 for i in range(1000))
BUNDLE_DATA = bytes((i * 7) % 256 for i in range(1000))
BIG_OFFSET = (1 << 31) + 100
BIG_TAIL = b"0123456789"

FETCH = """
const results = [];
for (const [path, range] of %s) {
  const headers = range === null ? {} : {Range: range};
  try {
    const r = await fetch(path, {headers, cache: 'no-store'});
    const body = new Uint8Array(await r.arrayBuffer());
    const pick = (n) => r.headers.get(n);
    results.push({status: r.status, statusText: r.statusText,
                  type: pick('content-type'), cache: pick('cache-control'),
                  ranges: pick('accept-ranges'), range: pick('content-range'),
                  body: Array.from(body, (b) => b.toString(16).padStart(2, '0'))
                            .join('')});
  } catch (e) {
    results.push({error: String(e)});
  }
}
return results;
"""


def content_type(mime):
    text = mime.startswith("text/") or mime in (
        "application/javascript", "application/json")
    return mime + ("; charset=utf-8" if text else "")


class FilesTest(ShellTestCase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        www = {
            "index.html": page(),
            "data.bin": DATA,
            "my song.txt": "song",
            "empty.txt": "",
            "both.txt": "from www",
            "page.json": "{\"k\": \"\u00e9\"}",
            "sub/inner.css": "p{}",
            "folder/keep.txt": "x",
        }
        cls.has_bundle = bool(env_path("E2E_ASSETPACK"))
        bundle = {"bundle-only.txt": "in bundle", "both.txt": "from bundle",
                  "bdata.bin": BUNDLE_DATA} if cls.has_bundle else None
        cls.app = cls.start_class_app("e2e-files-", PACKAGE, www=www, bundle=bundle)
        with open(os.path.join(cls.app.www, "big.dat"), "wb") as f:
            f.seek(BIG_OFFSET)
            f.write(BIG_TAIL)
        cls.app.start(cls.x)
        cls.app.wait_loaded()

    def fetch(self, requests, timeout=30):
        return self.app.js(FETCH % json.dumps(requests), timeout)

    def check(self, cases):
        results = self.fetch([[path, rng] for path, rng, *_ in cases])
        for (path, rng, status, body, content_range, mime), result in zip(
                cases, results):
            with self.subTest(path=path, range=rng):
                self.assertNotIn("error", result)
                self.assertEqual(result["status"], status)
                self.assertEqual(result["statusText"], {
                    200: "OK", 206: "Partial Content", 404: "Not Found",
                    416: "Range Not Satisfiable"}[status])
                self.assertEqual(bytes.fromhex(result["body"]),
                                 body if isinstance(body, bytes)
                                 else body.encode())
                self.assertEqual(result["range"], content_range)
                self.assertEqual(result["cache"], "no-store")
                self.assertEqual(result["ranges"], "bytes")
                self.assertEqual((result["type"] or "").lower(),
                                 content_type(mime).lower())

    def test_whole_files_from_www(self):
        self.check([
            ("data.bin", None, 200, DATA, None, "application/octet-stream"),
            ("my%20song.txt", None, 200, "song", None, "text/plain"),
            ("empty.txt", None, 200, "", None, "text/plain"),
            ("page.json", None, 200, "{\"k\": \"\u00e9\"}", None,
             "application/json"),
            ("sub/inner.css", None, 200, "p{}", None, "text/css"),
            ("app://localhost/data.bin", None, 200, DATA, None,
             "application/octet-stream"),
        ])

    def test_single_ranges(self):
        self.check([
            ("data.bin", "bytes=0-99", 206, DATA[:100], "bytes 0-99/1000",
             "application/octet-stream"),
            ("data.bin", "bytes=900-", 206, DATA[900:], "bytes 900-999/1000",
             "application/octet-stream"),
            ("data.bin", "bytes=-100", 206, DATA[900:], "bytes 900-999/1000",
             "application/octet-stream"),
            ("data.bin", "bytes=0-0", 206, DATA[:1], "bytes 0-0/1000",
             "application/octet-stream"),
            ("data.bin", "bytes=10-19", 206, DATA[10:20], "bytes 10-19/1000",
             "application/octet-stream"),
            ("data.bin", "bytes=0-99,200-299", 206, DATA[:100],
             "bytes 0-99/1000", "application/octet-stream"),
            ("my%20song.txt", "bytes=1-2", 206, "on", "bytes 1-2/4",
             "text/plain"),
        ])

    def test_bad_ranges_get_416(self):
        ranges = ["bytes=0-1000", "bytes=1000-", "bytes=-1001", "bytes=5-3",
                  "Bytes=0-9", "bytes 0-9", "bytes=x-", "bytes=-", "bytes="]
        self.check([("data.bin", r, 416, RANGE_PAGE, None, "text/html")
                    for r in ranges] +
                   [("empty.txt", "bytes=0-0", 416, RANGE_PAGE, None,
                     "text/html")])

    def test_missing_files_get_404_naming_the_decoded_path(self):
        self.check([
            ("missing.js", None, 404, NOT_FOUND + "missing.js", None,
             "text/html"),
            ("missing.js?v=2", None, 404, NOT_FOUND + "missing.js?v=2", None,
             "text/html"),
            ("no%20such%20file.txt", None, 404,
             NOT_FOUND + "no such file.txt", None, "text/html"),
            ("missing.js", "bytes=0-1", 404, NOT_FOUND + "missing.js", None,
             "text/html"),
        ])

    def test_paths_that_leave_www_are_not_served(self):
        paths = ["%2E%2E/package.json", "..%2Fpackage.json",
                 "%2E%2E%2Fpackage.json", "sub/..%2F..%2Fpackage.json",
                 "sub/%2E%2E%2F%2E%2E%2Fpackage.json",
                 "%2Fetc%2Fhostname", "%2F%2Fetc%2Fhostname"]
        results = self.fetch([[p, None] for p in paths])
        with open(os.path.join(self.app.dir, "package.json"), "rb") as f:
            package = f.read()
        for path, result in zip(paths, results):
            with self.subTest(path=path):
                self.assertEqual(result.get("status"), 404)
                body = bytes.fromhex(result["body"])
                self.assertTrue(body.startswith(NOT_FOUND.encode()), body)
                self.assertNotIn(package, body)

    def test_bundle_first_then_www(self):
        if not self.has_bundle:
            self.skipTest("assetpack is not built")
        self.check([
            ("bundle-only.txt", None, 200, "in bundle", None, "text/plain"),
            ("both.txt", None, 200, "from bundle", None, "text/plain"),
            ("bdata.bin", "bytes=100-199", 206, BUNDLE_DATA[100:200],
             "bytes 100-199/1000", "application/octet-stream"),
            ("bdata.bin", "bytes=-1", 206, BUNDLE_DATA[-1:],
             "bytes 999-999/1000", "application/octet-stream"),
            ("bdata.bin", "bytes=1000-", 416, RANGE_PAGE, None, "text/html"),
            ("data.bin", "bytes=0-9", 206, DATA[:10], "bytes 0-9/1000",
             "application/octet-stream"),
        ])

    def test_files_of_2_gib_and_more_answer_ranges(self):
        size = BIG_OFFSET + len(BIG_TAIL)
        first, last = BIG_OFFSET + 2, BIG_OFFSET + 5
        self.check([
            ("big.dat", "bytes=%d-%d" % (first, last), 206, BIG_TAIL[2:6],
             "bytes %d-%d/%d" % (first, last, size),
             "application/octet-stream"),
            ("big.dat", "bytes=-3", 206, BIG_TAIL[-3:],
             "bytes %d-%d/%d" % (size - 3, size - 1, size),
             "application/octet-stream"),
        ])

    def test_a_folder_path_ends_the_response(self):
        # The size query and the open succeed on a folder, the read fails:
        # the page must get an answer, not wait for ever.
        result = self.app.js("""
            const outcome = fetch('folder').then(
                async (r) => ({status: r.status,
                               length: (await r.arrayBuffer()).byteLength}),
                (e) => ({failed: String(e)}));
            const timeout = new Promise(
                (r) => setTimeout(() => r({hung: true}), 8000));
            return await Promise.race([outcome, timeout]);""")
        self.assertNotIn("hung", result)


class MediaTest(ShellTestCase):
    """Sound and video from the app scheme (GStreamer reads them through
    the program's own lookup), in a run of its own."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.app = cls.start_class_app("e2e-media-", PACKAGE,
                                      www={"index.html": page()})
        for name in ("chime.ogg", "ball.webm"):
            shutil.copy(os.path.join(SAMPLE_MEDIA, name), cls.app.www)
        cls.app.start(cls.x)
        cls.app.wait_loaded()

    def test_media_plays_from_the_app_scheme(self):
        result = self.app.js("""
            const play = (tag, src, done) => new Promise((resolve) => {
              const el = document.createElement(tag);
              el.muted = tag === 'video';
              el.src = src;
              document.body.appendChild(el);
              el.addEventListener('error', () =>
                  resolve('error ' + (el.error && el.error.code)));
              done(el, resolve);
              el.play().catch((e) => resolve(e.name));
              setTimeout(() => resolve('timeout at ' + el.currentTime), 15000);
            });
            const sound = await play('audio', 'chime.ogg',
                (el, ok) => el.addEventListener('ended', () => ok('ended')));
            const video = await play('video', 'ball.webm',
                (el, ok) => el.addEventListener('timeupdate', () => {
                  if (el.currentTime > 0.3) ok('playing'); }));
            return [sound, video];""", timeout=40)
        self.assertEqual(result, ["ended", "playing"])
