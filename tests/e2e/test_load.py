"""The app scheme and the dispatcher under load and faults: 1,000 random byte
ranges of bundle and www/ files fetched at once, every byte checked; files
truncated or deleted while they are being sent; a burst of 10,000 invalid
page messages. One run of the program serves the whole group."""

import json
import os
import random
import struct
import unittest

from harness import STEP_TIMEOUT, ShellTestCase, page, wait_until

PACKAGE = {"name": "Load", "id": "e2e-load"}
SEED = 20261216
# Sizes that straddle WebKit's 8 KiB pieces and the handler's reads.
SMALL_SIZES = (1, 1000, 8192, 65543, 300000, 1500000)
# Big files are sparse (zeros, no disk): long enough to still be in flight
# when the fault hits (the program reads them at 20-30 MB/s here).
BIG_SIZE = 64 << 20
# How much the program must have read of a big file before the fault.
IN_FLIGHT = 4 << 20
RANGES = 1000
MAX_RANGE = 256 << 10

# FNV-1a (32 bits) of every body, so only checksums cross back.
CHECKSUM_JS = """
const fnv = (bytes) => {
  let h = 0x811c9dc5;
  for (let i = 0; i < bytes.length; i++) {
    h ^= bytes[i];
    h = Math.imul(h, 0x01000193);
  }
  return h >>> 0;
};
"""

FETCH_RANGES = CHECKSUM_JS + """
const requests = %s;
return await Promise.all(requests.map(async ([path, range]) => {
  try {
    const r = await fetch(path, {headers: {Range: range}, cache: 'no-store'});
    const body = new Uint8Array(await r.arrayBuffer());
    return [r.status, r.headers.get('content-range'), body.length, fnv(body)];
  } catch (e) {
    return [String(e)];
  }
}));
"""

# Reads a file as a stream and keeps how far it got in window.progress;
# window.pull(path) resolves to what happened.
PULL_JS = """
window.progress = window.progress || {};
window.pull = window.pull || (async (path) => {
  let received = 0, ended = 'done', status = 0;
  progress[path] = 0;
  try {
    const r = await fetch(path, {cache: 'no-store'});
    status = r.status;
    const reader = r.body.getReader();
    for (;;) {
      const {done, value} = await reader.read();
      if (done)
        break;
      received += value.length;
      progress[path] = received;
    }
  } catch (e) {
    ended = 'error';
  }
  return {path, status, received, ended, at: performance.now()};
});
"""


def fnv(data):
    h = 0x811c9dc5
    for b in data:
        h = ((h ^ b) * 0x01000193) & 0xffffffff
    return h


def write_bundle(path, files, big_name, big_size):
    """Writes an assets.dat with the directory first and the blob last, the
    small files at the blob's start and a sparse big entry at its end (the
    bundle tool would write the zeros out). Returns the absolute offset at
    which the big entry starts."""
    names = sorted(files)
    entries = b""
    offset = 0
    for name, size in [(n, len(files[n])) for n in names] + [
            (big_name, big_size)]:
        raw = name.encode()
        entries += struct.pack(">IIQQQBI", 0, 0, offset, size, 0, 0,
                               len(raw)) + raw
        offset += size
    fdir = struct.pack(">I", len(names) + 1) + entries
    with open(path, "wb") as f:
        f.write(b"n6ab" + struct.pack(">III", 0, 16, 0))
        f.write(b"fdir" + struct.pack(">Q", len(fdir)) + fdir)
        f.write(b"blob" + struct.pack(">Q", offset))
        blob_start = f.tell()
        for name in names:
            f.write(files[name])
        big_start = f.tell()
        f.truncate(blob_start + offset)
    return big_start


def expected_range(rng, size):
    """A random Range value of one of the three forms and its (first, last)."""
    form = rng.randrange(3)
    length = rng.randint(1, min(size, MAX_RANGE))
    if form == 0:
        first = rng.randrange(size - length + 1)
        return "bytes=%d-%d" % (first, first + length - 1), first, \
            first + length - 1
    if form == 1:
        first = rng.randrange(max(1, size - MAX_RANGE), size) \
            if size > 1 else 0
        return "bytes=%d-" % first, first, size - 1
    return "bytes=-%d" % length, size - length, size - 1


class LoadTest(ShellTestCase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        rng = random.Random(SEED)
        cls.www_files = {"w%d.bin" % i: rng.randbytes(size)
                         for i, size in enumerate(SMALL_SIZES)}
        cls.bundle_files = {"b%d.bin" % i: rng.randbytes(size)
                            for i, size in enumerate(reversed(SMALL_SIZES))}
        www = dict(cls.www_files)
        www["index.html"] = page()
        cls.app = cls.start_class_app("e2e-load-", PACKAGE, www=www)
        for name in ("big-truncated.bin", "big-deleted.bin", "big-kept.bin",
                     "big-second.bin"):
            with open(os.path.join(cls.app.www, name), "wb") as f:
                f.truncate(BIG_SIZE)
        cls.bundle = os.path.join(cls.app.dir, "assets.dat")
        cls.big_bundle_start = write_bundle(cls.bundle, cls.bundle_files,
                                            "big-bundle.bin", BIG_SIZE)
        cls.app.start(cls.x)
        cls.app.wait_loaded()

    def check_random_ranges(self, seed):
        """Fetches RANGES random ranges of the small files at once and
        compares every answer with the file's bytes."""
        rng = random.Random(seed)
        files = list(self.www_files.items()) + list(self.bundle_files.items())
        requests, expected = [], []
        for _ in range(RANGES):
            name, data = rng.choice(files)
            value, first, last = expected_range(rng, len(data))
            requests.append([name, value])
            expected.append([206, "bytes %d-%d/%d" % (first, last, len(data)),
                             last - first + 1, fnv(data[first:last + 1])])
        results = self.app.js(FETCH_RANGES % json.dumps(requests), timeout=120)
        self.assertEqual(len(results), RANGES)
        wrong = [(req, exp, got) for req, exp, got in
                 zip(requests, expected, results) if exp != got]
        self.assertEqual(wrong[:5], [], "%d of %d ranges wrong (seed %d)" %
                         (len(wrong), RANGES, seed))

    def test_concurrent_random_ranges_are_exact(self):
        self.check_random_ranges(SEED + 1)

    def post(self, code):
        """Hands code to the page without waiting for its result (which
        comes back through the recorder later)."""
        app = self.app
        app.command_seq += 1
        folder = os.path.join(app.www, "_cmd")
        os.makedirs(folder, exist_ok=True)
        temp = os.path.join(folder, "tmp%d" % app.command_seq)
        with open(temp, "w", encoding="utf-8") as f:
            f.write(code)
        os.rename(temp, os.path.join(folder, "%d.js" % app.command_seq))

    def bytes_read(self):
        """What the program has read from files and sockets so far."""
        with open("/proc/%d/io" % self.app.proc.pid) as f:
            for line in f:
                if line.startswith("rchar:"):
                    return int(line.split()[1])
        return 0

    def has_open(self, path):
        path = os.path.realpath(path)
        folder = "/proc/%d/fd" % self.app.proc.pid
        for fd in os.listdir(folder):
            try:
                if os.readlink(os.path.join(folder, fd)) == path:
                    return True
            except OSError:
                pass
        return False

    def test_files_cut_during_transfers_end_only_their_response(self):
        www = self.app.www
        bundle_start = self.big_bundle_start
        # name, file the handler keeps open (None for the shared bundle
        # stream), the fault, and whether the response still completes.
        cases = [
            # Reads past the new end find nothing: the response ends early.
            ("big-bundle.bin", None,
             lambda: os.truncate(self.bundle, bundle_start), False),
            ("big-truncated.bin", os.path.join(www, "big-truncated.bin"),
             lambda: os.truncate(os.path.join(www, "big-truncated.bin"), 0),
             False),
            # An open file outlives its name: that response completes.
            ("big-deleted.bin", os.path.join(www, "big-deleted.bin"),
             lambda: os.unlink(os.path.join(www, "big-deleted.bin")), True),
        ]
        self.app.js(PULL_JS)
        for name, open_file, fault, completes in cases:
            with self.subTest(file=name):
                before = self.bytes_read()
                # A second file follows: the program goes on serving.
                self.post("window.pulls = [pull(%s), pull('big-kept.bin')];"
                          "return true;" % json.dumps(name))
                wait_until(lambda: self.bytes_read() - before >= IN_FLIGHT and
                           (open_file is None or self.has_open(open_file)),
                           STEP_TIMEOUT, "the transfer of " + name)
                fault()
                cut, kept = self.app.js(
                    "return await Promise.all(window.pulls);", timeout=120)
                self.assertEqual(cut["status"], 200)
                if completes:
                    self.assertEqual(cut["received"], BIG_SIZE)
                    self.assertEqual(cut["ended"], "done")
                else:
                    self.assertLess(cut["received"], BIG_SIZE)
                self.assertEqual(kept["status"], 200)
                self.assertEqual(kept["received"], BIG_SIZE)
                self.assertEqual(kept["ended"], "done")

        # Every small file is still served exactly, those of the cut bundle
        # too; new requests see the cut files as they are now.
        self.check_random_ranges(SEED + 2)
        after = self.app.js(
            "return await Promise.all(%s.map(async (p) => {"
            "  const r = await fetch(p, {cache: 'no-store'});"
            "  return [r.status, (await r.arrayBuffer()).byteLength];}));"
            % json.dumps(["big-deleted.bin", "big-truncated.bin"]))
        self.assertEqual(after[0][0], 404)
        self.assertEqual(after[1], [200, 0])

    def test_requests_and_messages_go_through_during_a_big_transfer(self):
        self.app.js(PULL_JS)
        timing = self.app.js("""
const big = pull('big-kept.bin');
while ((progress['big-kept.bin'] || 0) < (1 << 20))
  await new Promise((r) => setTimeout(r, 10));
await (await fetch('w1.bin', {cache: 'no-store'})).arrayBuffer();
const small = performance.now();
hostTexts.length = 0;
n6_linux_cef_sendmessage('{"type":"wrapper-init"}');
while (!hostTexts.some((t) => t.includes('wrapper-init-response')))
  await new Promise((r) => setTimeout(r, 5));
const answer = performance.now();
const second = pull('big-second.bin');
while ((progress['big-second.bin'] || 0) < (1 << 20))
  await new Promise((r) => setTimeout(r, 10));
const both = performance.now();
return {small, answer, both, big: (await big).at,
        second: (await second).received};
""", timeout=120)
        # Neither the small file, nor the answer to a page message, nor a
        # second big file waits for the first big file to end.
        self.assertLess(timing["small"], timing["big"])
        self.assertLess(timing["answer"], timing["big"])
        self.assertLess(timing["both"], timing["big"])
        self.assertEqual(timing["second"], BIG_SIZE)

    def test_burst_of_invalid_messages_gives_one_line_each(self):
        count = 10000
        self.app.js(
            "hostTexts.length = 0;"
            "for (let i = 0; i < %d; i++)"
            "  n6_linux_cef_sendmessage(i %% 2 ? 'bad ' + i :"
            "      JSON.stringify({type: 'bogus-' + i}));"
            "n6_linux_cef_sendmessage('{\"type\":\"wrapper-init\"}');"
            "while (!hostTexts.some((t) => t.includes('wrapper-init-response')))"
            "  await new Promise((r) => setTimeout(r, 20));" % count,
            timeout=120)
        # The answer came after every message of the burst was handled.
        invalid = "Error: received invalid message from JavaScript: bad "
        unexpected = 'Error: unexpected JavaScript message type: "bogus-'
        seen = []
        for line in self.app.stderr().splitlines():
            if line.startswith(invalid):
                seen.append(int(line[len(invalid):]))
            elif line.startswith(unexpected) and line.endswith('"'):
                seen.append(int(line[len(unexpected):-1]))
        self.assertEqual(len(seen), count)
        self.assertEqual(sorted(seen), list(range(count)))
        # Sent in order, reported in order.
        self.assertEqual(seen, list(range(count)))
