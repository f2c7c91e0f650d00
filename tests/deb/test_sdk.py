"""The SDK package as a game developer and a player meet it.

The developer installs the SDK with apt-get and, with no build tree, packs
the sample app for every architecture the SDK holds, then publishes it to a
signed apt repository. The player adds that repository (the keyring in
/etc/apt/keyrings/, the sources entry in /etc/apt/sources.list.d/), installs
the app and runs it, and gets the next version with apt-get upgrade, saved
data kept. A repository whose index was changed after signing, or that
another key signed, is refused.

Needs root: run it through scripts/test-sdk.sh, which builds the SDK package
first (SDK_DEB names it; E2E_XTOOL the e2e helper that closes a window as a
window manager would). apt reads only the test's sources entry and keeps its
lists in the test's folder, so the machine's own sources and lists are left
alone; everything added to apt's configuration is removed at the end.
"""

import contextlib
import gzip
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "e2e"))
from harness import XServer, die_with_parent, free_port, wait_until  # noqa

SDK = "linux-shell-sdk"
SDK_LIB = "/usr/lib/" + SDK
SDK_DOC = "/usr/share/doc/" + SDK
APP = "sample-app"
START_TIMEOUT = 90
APT_ENV = {"DEBIAN_FRONTEND": "noninteractive"}

NGINX_CONF = """
daemon off; worker_processes 1; pid %(work)s/nginx.pid;
error_log %(work)s/nginx-error.log;
events { worker_connections 64; }
http {
  access_log off;
  client_body_temp_path %(work)s; proxy_temp_path %(work)s;
  fastcgi_temp_path %(work)s; uwsgi_temp_path %(work)s;
  scgi_temp_path %(work)s;
  server { listen 127.0.0.1:%(port)d; root %(root)s; }
}
"""


def run(args, check=True, **kwargs):
    env = dict(os.environ, **APT_ENV)
    env.update(kwargs.pop("env", {}))
    result = subprocess.run(args, capture_output=True, text=True, timeout=600,
                            env=env, **kwargs)
    if check and result.returncode != 0:
        raise AssertionError("%s failed (%d):\n%s%s" % (
            " ".join(args), result.returncode, result.stdout, result.stderr))
    return result


def remove_path(path):
    with contextlib.suppress(FileNotFoundError):
        os.remove(path)


class SdkTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.sdk_deb = os.environ.get("SDK_DEB", "")
        if not os.path.exists(cls.sdk_deb):
            raise unittest.SkipTest("SDK_DEB names no package")
        if os.geteuid() != 0:
            raise unittest.SkipTest("installing a package needs root")
        cls.root = tempfile.mkdtemp(prefix="sdk-test-")
        # nginx's worker and apt's downloader run as other users.
        os.chmod(cls.root, 0o755)
        cls.addClassCleanup(shutil.rmtree, cls.root, True)
        cls.addClassCleanup(run, ["apt-get", "purge", "-y", "-qq", SDK],
                            check=False)
        run(["apt-get", "install", "-y", "-qq",
             os.path.abspath(cls.sdk_deb)])
        cls.host_arch = run(["dpkg", "--print-architecture"]).stdout.strip()
        cls.held = sorted(a for a in os.listdir(SDK_LIB) if os.path.isfile(
            os.path.join(SDK_LIB, a, "linux-shell")))

        # The sample app from the SDK's examples, with the font the build
        # would add: page, media and shell-bridge, no extension.
        cls.app = os.path.join(cls.root, "app")
        shutil.copytree(os.path.join(SDK_DOC, "examples", APP), cls.app)
        fonts = os.path.join(cls.app, "www", "fonts")
        os.makedirs(fonts)
        shutil.copy("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", fonts)

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="work-", dir=self.root)
        os.chmod(self.work, 0o755)

    def apppack(self, *args, check=True):
        """apppack from PATH, run from a folder of its own."""
        return run(["apppack"] + list(args), check=check, cwd=self.work)

    def test_packs_the_sample_app_for_every_architecture_it_holds(self):
        self.assertEqual(shutil.which("apppack"), "/usr/bin/apppack")
        self.assertEqual(shutil.which("assetpack"), "/usr/bin/assetpack")
        self.assertIn(self.host_arch, self.held)
        sdk_version = run(["dpkg-deb", "--field", self.sdk_deb,
                           "Version"]).stdout.strip()
        self.assertEqual(self.apppack("--version").stdout,
                         "apppack %s\n" % sdk_version)

        arch_args = []
        for arch in self.held:
            arch_args += ["--arch", arch]
        made = self.apppack("--deb", "--tar", *arch_args, self.app).stdout
        debs = sorted(line for line in made.split() if line.endswith(".deb"))
        self.assertEqual(debs, sorted(
            "./%s_1.0.0_%s.deb" % (APP, arch) for arch in self.held), made)
        for arch in self.held:
            with self.subTest(arch=arch):
                deb = os.path.join(self.work, "%s_1.0.0_%s.deb" % (APP, arch))
                info = run(["dpkg-deb", "--info", deb]).stdout
                self.assertIn(" Architecture: %s\n" % arch, info)
                unpacked = os.path.join(self.work, "unpacked-" + arch)
                run(["dpkg-deb", "-x", deb, unpacked])
                # The SDK's own program for that architecture.
                for name in ("linux-shell", "webext/shell_webext.so"):
                    with open(os.path.join(SDK_LIB, arch, name), "rb") as f:
                        expected = f.read()
                    with open(os.path.join(unpacked, "opt", APP, name),
                              "rb") as f:
                        self.assertEqual(f.read(), expected, name)
                self.assertTrue(os.path.exists(os.path.join(
                    self.work, "%s-1.0.0-%s.tar.gz" % (APP, arch))))

        # An architecture the SDK lacks: the error names those it holds.
        result = self.apppack("--deb", "--arch", "riscv64", self.app,
                              check=False)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn("no program for riscv64", result.stderr)
        self.assertIn("it holds " + self.held[0], result.stderr)
        for arch in self.held:
            self.assertIn(arch, result.stderr.splitlines()[-1])

    # The player's side.

    def make_key(self, name):
        """A throwaway signing key in the test's GNUPGHOME; its
        fingerprint."""
        run(["gpg", "--batch", "--passphrase", "", "--quick-gen-key",
             "%s <%s@example.invalid>" % (name, name.lower()), "ed25519",
             "sign", "never"], env=self.gpg_env)
        listing = run(["gpg", "--batch", "--with-colons",
                       "--list-secret-keys",
                       name.lower() + "@example.invalid"],
                      env=self.gpg_env).stdout
        return [line.split(":")[9] for line in listing.splitlines()
                if line.startswith("fpr:")][0]

    def pack(self, version, *extra):
        """The app at |version| with the example extension built from the
        SDK's header, packed for this machine; the .deb's path."""
        app = os.path.join(self.work, "app-" + version)
        if not os.path.exists(app):
            shutil.copytree(self.app, app)
            with open(os.path.join(app, "package.json")) as f:
                manifest = json.load(f)
            manifest["version"] = version
            with open(os.path.join(app, "package.json"), "w") as f:
                json.dump(manifest, f)
            run(["g++", "-std=c++17", "-O2", "-shared", "-fPIC",
                 "-fvisibility=hidden", "-pthread", "-I/usr/include/" + SDK,
                 os.path.join(SDK_DOC, "examples", "extension",
                              "example_extension.cc"),
                 "-o", os.path.join(app, "example.ext.so")])
        out = os.path.join(self.work, "out-" + version)
        os.makedirs(out, exist_ok=True)
        run(["apppack", "--deb", "--arch", self.host_arch, "--output", out]
            + list(extra) + [app], cwd=self.work, env=self.gpg_env)
        return os.path.join(out, "%s_%s_%s.deb" % (APP, version,
                                                  self.host_arch))

    def publish(self, repo, key, *debs, check=True):
        return run(["apppack", "--publish", repo, "--key", key, "--url",
                    self.url] + list(debs), check=check, cwd=self.work,
                   env=self.gpg_env)

    def serve(self, repo):
        """nginx serves a fresh copy of |repo| (new modification times)."""
        shutil.rmtree(self.served, ignore_errors=True)
        shutil.copytree(repo, self.served, copy_function=shutil.copy)

    def start_nginx(self):
        port = free_port()
        self.url = "http://127.0.0.1:%d/" % port
        conf = os.path.join(self.work, "nginx.conf")
        with open(conf, "w") as f:
            f.write(NGINX_CONF % {"work": self.work, "root": self.served,
                                  "port": port})
        proc = subprocess.Popen(
            ["nginx", "-c", conf, "-p", self.work, "-e",
             os.path.join(self.work, "nginx-error.log")],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=die_with_parent)

        def stop():
            with contextlib.suppress(ProcessLookupError):
                os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()
        self.addCleanup(stop)

        def listening():
            if proc.poll() is not None:
                raise AssertionError("nginx ended")
            with contextlib.suppress(OSError):
                socket.create_connection(("127.0.0.1", port), 0.2).close()
                return True
            return False
        wait_until(listening, 20, "nginx to listen")

    def apt(self, *args, fresh_lists=False):
        """apt-get with the repository's sources entry as its only source
        and lists of the test's own."""
        if fresh_lists:
            shutil.rmtree(self.lists, ignore_errors=True)
        for folder in (self.lists + "/partial", self.archives + "/partial",
                       self.no_parts):
            os.makedirs(folder, exist_ok=True)
        options = [
            "-o", "Dir::Etc::sourcelist=" + self.sources_path,
            "-o", "Dir::Etc::sourceparts=" + self.no_parts,
            "-o", "Dir::State::Lists=" + self.lists,
            "-o", "Dir::Cache::Archives=" + self.archives,
            "-o", "Dir::Cache::pkgcache=", "-o", "Dir::Cache::srcpkgcache=",
        ]
        return run(["apt-get", "-y", "-q"] + options + list(args),
                   check=False)

    def installed_version(self):
        result = run(["dpkg-query", "-W", "-f", "${Status} ${Version}", APP],
                     check=False)
        if not result.stdout.startswith("install ok installed"):
            return None
        return result.stdout.split()[-1]

    def run_app(self):
        """Starts the installed app by its launcher under Xvfb, waits for
        its ready report, closes it; the report's checks."""
        x = XServer(window_manager=True)
        self.addCleanup(x.stop)
        ready = os.path.join(self.work, "ready")
        remove_path(ready)
        stderr_path = os.path.join(self.work, "app-stderr")
        env = x.env()
        env.update({"HOME": self.home, "EXAMPLE_READY_FILE": ready})
        env.pop("XDG_DATA_HOME", None)
        with open(stderr_path, "wb") as err:
            proc = subprocess.Popen(
                # The launcher as the menu entry starts it: games are in
                # /usr/games, which root's PATH may lack.
                ["/usr/games/" + APP], cwd=self.home, env=env,
                stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL, stderr=err,
                preexec_fn=die_with_parent)

        def kill():
            if proc.poll() is None:
                os.killpg(proc.pid, signal.SIGKILL)
                proc.wait()
        self.addCleanup(kill)

        def read_ready():
            if proc.poll() is not None:
                with open(stderr_path, errors="replace") as f:
                    raise AssertionError("the app ended (%s): %s"
                                         % (proc.returncode, f.read()))
            if not os.path.exists(ready):
                return None
            with open(ready) as f:
                return f.read().strip()
        summary = wait_until(read_ready, START_TIMEOUT,
                             "the installed app to report ready")
        windows = x.run(["xdotool", "search", "--all", "--pid",
                         str(proc.pid), "--onlyvisible", "--name", ""],
                        check=False).split()
        for window in windows:
            subprocess.run([os.environ["E2E_XTOOL"], "close", window],
                           env=x.env(), capture_output=True, timeout=10)
        self.assertEqual(proc.wait(30), 0)
        x.stop()
        return dict(item.split("=") for item in summary.split())

    def assert_ready(self, checks, starts):
        self.assertEqual(checks.pop("starts"), str(starts))
        self.assertEqual([k for k, v in checks.items() if v != "ok"], [],
                         checks)

    def test_player_installs_and_upgrades_from_the_signed_repository(self):
        self.gpg_env = {"GNUPGHOME": os.path.join(self.work, "gnupg")}
        os.makedirs(self.gpg_env["GNUPGHOME"], mode=0o700)
        self.addCleanup(run, ["gpgconf", "--kill", "all"], check=False,
                        env=self.gpg_env)
        self.home = os.path.join(self.work, "home")
        os.makedirs(self.home)
        self.lists = os.path.join(self.work, "lists")
        self.archives = os.path.join(self.work, "archives")
        self.no_parts = os.path.join(self.work, "no-sources-parts")
        self.served = os.path.join(self.work, "served")
        os.makedirs(self.served)
        self.start_nginx()
        key = self.make_key("Publisher")
        repo = os.path.join(self.work, "repo")

        # Version 1.0.0, published and added as a player adds it.
        deb_100 = self.pack("1.0.0")
        self.publish(repo, key, deb_100)
        for name in ("pool/%s_1.0.0_%s.deb" % (APP, self.host_arch),
                     "Packages", "Packages.gz", "Release", "Release.gpg",
                     "InRelease", APP + "-archive-keyring.gpg",
                     APP + ".sources"):
            self.assertTrue(os.path.isfile(os.path.join(repo, name)), name)
        with open(os.path.join(repo, APP + ".sources")) as f:
            sources = f.read()
        self.assertEqual(sources, "Types: deb\nURIs: %s\nSuites: ./\n"
                         "Signed-By: /etc/apt/keyrings/%s-archive-keyring.gpg"
                         "\n" % (self.url, APP))
        self.serve(repo)

        keyring_path = "/etc/apt/keyrings/%s-archive-keyring.gpg" % APP
        self.sources_path = "/etc/apt/sources.list.d/%s.sources" % APP
        self.assertFalse(os.path.exists(keyring_path))
        self.assertFalse(os.path.exists(self.sources_path))
        made_keyrings = not os.path.isdir("/etc/apt/keyrings")
        os.makedirs("/etc/apt/keyrings", mode=0o755, exist_ok=True)
        if made_keyrings:
            self.addCleanup(os.rmdir, "/etc/apt/keyrings")
        self.addCleanup(remove_path, keyring_path)
        self.addCleanup(remove_path, self.sources_path)
        self.addCleanup(run, ["apt-get", "purge", "-y", "-qq", APP],
                        check=False)
        shutil.copy(os.path.join(repo, APP + "-archive-keyring.gpg"),
                    keyring_path)
        shutil.copy(os.path.join(repo, APP + ".sources"), self.sources_path)
        os.chmod(keyring_path, 0o644)
        os.chmod(self.sources_path, 0o644)

        result = self.apt("update")
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        result = self.apt("install", APP)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(self.installed_version(), "1.0.0")
        self.assert_ready(self.run_app(), starts=1)

        # 1.0.1 brings its repository itself; both versions are published.
        deb_101 = self.pack("1.0.1", "--with-sources", "--key", key, "--url",
                            self.url)
        self.publish(repo, key, deb_101)
        with gzip.open(os.path.join(repo, "Packages.gz"), "rt") as f:
            versions = sorted(line.split()[1] for line in f
                              if line.startswith("Version: "))
        self.assertEqual(versions, ["1.0.0", "1.0.1"])
        self.serve(repo)
        result = self.apt("update")
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        result = self.apt("upgrade")
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(self.installed_version(), "1.0.1")
        self.assert_ready(self.run_app(), starts=2)
        packaged_keyring = "/usr/share/keyrings/%s-archive-keyring.gpg" % APP
        with open(packaged_keyring, "rb") as f, \
                open(keyring_path, "rb") as g:
            self.assertEqual(f.read(), g.read())
        with open(self.sources_path) as f:
            self.assertEqual(f.read(), sources.replace(
                keyring_path, packaged_keyring))

        # 1.0.2 never reaches the player by a forged index...
        deb_102 = self.pack("1.0.2")
        forged = os.path.join(self.work, "forged")
        shutil.copytree(repo, forged)
        shutil.copy(deb_102, os.path.join(forged, "pool"))
        packages = run(["apt-ftparchive", "packages", "pool"],
                       cwd=forged).stdout
        self.assertIn("Version: 1.0.2\n", packages)
        with open(os.path.join(forged, "Packages"), "w") as f:
            f.write(packages)
        with gzip.open(os.path.join(forged, "Packages.gz"), "wt") as f:
            f.write(packages)
        # ... nor by a repository signed with another key.
        other_key = self.make_key("Intruder")
        refused = self.publish(repo, other_key, deb_102, check=False)
        self.assertEqual(refused.returncode, 1)
        self.assertIn("holds another key", refused.stderr)
        foreign = os.path.join(self.work, "foreign")
        self.publish(foreign, other_key, deb_100, deb_101, deb_102)
        for case, tree, reason in (
                ("changed after signing", forged,
                 "Failed to fetch %s./Packages.gz" % self.url),
                ("signed by another key", foreign, "NO_PUBKEY")):
            with self.subTest(case):
                self.serve(tree)
                # As a player who adds the repository now: nothing old
                # to fall back on.
                result = self.apt("update", fresh_lists=True)
                self.assertNotEqual(result.returncode, 0, result.stdout)
                self.assertIn(reason, result.stdout + result.stderr)
                self.assertEqual(self.apt("upgrade").returncode, 0)
                self.assertNotEqual(self.apt("install", APP + "=1.0.2")
                                    .returncode, 0)
                self.assertEqual(self.installed_version(), "1.0.1")

        # Removing the app takes its repository away; the saves stay.
        run(["apt-get", "remove", "-y", "-qq", APP])
        self.assertFalse(os.path.exists(self.sources_path))
        self.assertFalse(os.path.exists(packaged_keyring))
        data = os.path.join(self.home, ".local", "share", APP)
        self.assertNotEqual(os.listdir(data), [])


if __name__ == "__main__":
    unittest.main()
