"""The media formats web games ship, played from assets.dat as a player's
board would with the decoders app packages bring: each file, made here with
ffmpeg (one second, 64x48), plays to its end; videos show decoded pictures;
canPlayType answers for each."""

import json
import os
import shutil
import subprocess
import tempfile
import unittest

from harness import ShellTestCase, env_path, page

PACKAGE = {"name": "Media", "id": "e2e-media-formats"}

VIDEO = ["-f", "lavfi", "-i", "testsrc2=size=64x48:rate=10:duration=1"]
AUDIO = ["-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=1"]

# (file, element, type for canPlayType, ffmpeg's arguments)
FORMATS = [
    ("h264-aac.mp4", "video", 'video/mp4; codecs="avc1.42E01E, mp4a.40.2"',
     VIDEO + AUDIO + ["-c:v", "libx264", "-profile:v", "baseline",
                      "-pix_fmt", "yuv420p", "-c:a", "aac",
                      "-movflags", "+faststart"]),
    ("aac.m4a", "audio", 'audio/mp4; codecs="mp4a.40.2"',
     AUDIO + ["-c:a", "aac"]),
    ("sound.mp3", "audio", "audio/mpeg", AUDIO + ["-c:a", "libmp3lame"]),
    ("vorbis.ogg", "audio", 'audio/ogg; codecs="vorbis"',
     AUDIO + ["-c:a", "libvorbis"]),
    ("opus.ogg", "audio", 'audio/ogg; codecs="opus"',
     AUDIO + ["-c:a", "libopus"]),
    ("vp8.webm", "video", 'video/webm; codecs="vp8, vorbis"',
     VIDEO + AUDIO + ["-c:v", "libvpx", "-c:a", "libvorbis"]),
    ("vp9.webm", "video", 'video/webm; codecs="vp9, opus"',
     VIDEO + AUDIO + ["-c:v", "libvpx-vp9", "-c:a", "libopus"]),
    ("av1.webm", "video", 'video/webm; codecs="av01.0.00M.08"',
     VIDEO + ["-c:v", "libaom-av1", "-cpu-used", "8", "-pix_fmt",
              "yuv420p"]),
]

# Plays one file and reports what a game would see: how it ended (or the
# error), the decoded size, and whether the last picture drawn onto a canvas
# has colour (the test pattern has; a blank or undecoded one has not).
PLAY = """
const [tag, src, type] = %s;
const el = document.createElement(tag);
el.muted = tag === 'video';
const answer = el.canPlayType(type);
document.body.appendChild(el);
const outcome = await new Promise((resolve) => {
  el.addEventListener('ended', () => resolve('ended'));
  el.addEventListener('error', () =>
      resolve('error ' + (el.error && el.error.code)));
  el.src = src;
  el.play().catch((e) => resolve(e.name));
  setTimeout(() => resolve('timeout at ' + el.currentTime), 20000);
});
let colour = null;
if (tag === 'video') {
  const canvas = document.createElement('canvas');
  canvas.width = 16;
  canvas.height = 12;
  const context = canvas.getContext('2d');
  context.drawImage(el, 0, 0, 16, 12);
  const data = context.getImageData(0, 0, 16, 12).data;
  colour = data.some((v, i) => i %% 4 !== 3 && v > 40);
}
const result = {answer, outcome, currentTime: el.currentTime > 0.5,
                size: tag === 'video' ? [el.videoWidth, el.videoHeight] : null,
                colour};
el.remove();
return result;
"""


class MediaFormatsTest(ShellTestCase):

    @classmethod
    def setUpClass(cls):
        ffmpeg = shutil.which("ffmpeg")
        if not ffmpeg:
            raise unittest.SkipTest("ffmpeg is not installed")
        if not env_path("E2E_ASSETPACK"):
            raise unittest.SkipTest("assetpack is not built")
        super().setUpClass()
        media = tempfile.mkdtemp(prefix="e2e-media-files-")
        cls.addClassCleanup(shutil.rmtree, media, True)
        files = {}
        for name, _, _, args in FORMATS:
            path = os.path.join(media, name)
            subprocess.run([ffmpeg, "-v", "error", "-y"] + args + [path],
                           check=True, capture_output=True, timeout=120)
            with open(path, "rb") as f:
                files[name] = f.read()
        # The media from the bundle; the page, the agent and its commands
        # from www/.
        cls.app = cls.start_class_app("e2e-media-formats-", PACKAGE,
                                      www={"index.html": page()},
                                      bundle=files)
        cls.app.start(cls.x)
        cls.app.wait_loaded()

    def test_each_format_plays_to_its_end_from_the_bundle(self):
        for name, tag, content_type, _ in FORMATS:
            with self.subTest(name):
                result = self.app.js(PLAY % json.dumps([tag, name, content_type]),
                                     timeout=40)
                self.assertIn(result["answer"], ("maybe", "probably"))
                self.assertEqual(result["outcome"], "ended")
                self.assertTrue(result["currentTime"])
                if tag == "video":
                    self.assertEqual(result["size"], [64, 48])
                    self.assertTrue(result["colour"])


if __name__ == "__main__":
    unittest.main()
