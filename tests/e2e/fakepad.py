"""A game controller without hardware, for the end-to-end tests.

umockdev presents a hand-written Xbox 360 pad to every process that preloads
its library and names the test bed in UMOCKDEV_DIR: a udev entry with
ID_INPUT_JOYSTICK=1, the evdev ioctls that libevdev asks when it opens the
node, and the node itself, a pseudo-terminal whose other end the test writes
input events into. libmanette in linux-shell then finds it as it finds a
real pad.

The test bed lives in a helper process (this file run as a program) that
itself runs under the preload, because umockdev sends its uevents through
libudev, which must see the test bed's /sys. The harness talks to it over a
pipe, one command a line, each answered with "ok".
"""

import ctypes
import fcntl
import os
import struct
import subprocess
import sys
import termios
import time

PRELOAD = "libumockdev-preload.so.0"

# Each plug-in makes a new node, as the kernel does: umockdev cannot make one
# again under a name it already used.
FIRST_NUMBER = 90
NAME = "Microsoft X-Box 360 pad"
# USB, Microsoft, Xbox 360 pad, version 1.10: an id libmanette's mapping
# database knows.
IDS = (0x03, 0x045E, 0x028E, 0x0110)

EV_SYN, EV_KEY, EV_REL, EV_ABS = 0x00, 0x01, 0x02, 0x03
EV_MSC, EV_SW, EV_LED, EV_SND, EV_FF = 0x04, 0x05, 0x11, 0x12, 0x15
BTN_SOUTH, BTN_EAST, BTN_NORTH, BTN_WEST = 0x130, 0x131, 0x133, 0x134
BTN_TL, BTN_TR = 0x136, 0x137
BTN_SELECT, BTN_START, BTN_MODE = 0x13A, 0x13B, 0x13C
BTN_THUMBL, BTN_THUMBR = 0x13D, 0x13E
ABS_X, ABS_Y, ABS_Z, ABS_RX, ABS_RY, ABS_RZ = range(6)
ABS_HAT0X, ABS_HAT0Y = 0x10, 0x11

# What the kernel's xpad driver announces for this pad.
KEYS = (BTN_SOUTH, BTN_EAST, BTN_NORTH, BTN_WEST, BTN_TL, BTN_TR, BTN_SELECT,
        BTN_START, BTN_MODE, BTN_THUMBL, BTN_THUMBR)
STICK = (-32768, 32767, 16, 128)  # minimum, maximum, fuzz, flat
TRIGGER = (0, 255, 0, 0)
HAT = (-1, 1, 0, 0)
AXES = {ABS_X: STICK, ABS_Y: STICK, ABS_Z: TRIGGER, ABS_RX: STICK,
        ABS_RY: STICK, ABS_RZ: TRIGGER, ABS_HAT0X: HAT, ABS_HAT0Y: HAT}

# Number of codes of each event type (linux/input-event-codes.h); libevdev
# asks for each type's bits in longs.
CODE_COUNTS = {EV_SYN: 0x20, EV_KEY: 0x300, EV_REL: 0x10, EV_ABS: 0x40,
               EV_MSC: 0x08, EV_SW: 0x11, EV_LED: 0x10, EV_SND: 0x08,
               EV_FF: 0x80}
# WebKit's sandbox binds these folders of /sys into it, and bubblewrap,
# preloaded too, looks for them in the test bed first.
SANDBOX_SYS = ("block", "bus", "class", "dev", "devices")
LONG_BITS = 8 * ctypes.sizeof(ctypes.c_long)


def _bitmask(codes, count):
    size = (count + LONG_BITS - 1) // LONG_BITS * LONG_BITS // 8
    mask = bytearray(size)
    for code in codes:
        mask[code // 8] |= 1 << (code % 8)
    return bytes(mask)


def paths(number):
    """(device node, sysfs path of the event device) of plug-in number."""
    return ("/dev/input/event%d" % number,
            "/sys/devices/virtual/input/input%d/event%d" % (number, number))


def description(number):
    """The pad's udev entries in umockdev's format."""
    return ("P: /devices/virtual/input/input{n}/event{n}\n"
            "N: input/event{n}\nE: DEVNAME=/dev/input/event{n}\n"
            "E: SUBSYSTEM=input\nE: MAJOR=13\nE: MINOR={n}\n"
            "E: ID_INPUT=1\nE: ID_INPUT_JOYSTICK=1\nA: dev=13:{n}\n\n"
            "P: /devices/virtual/input/input{n}\nE: SUBSYSTEM=input\n"
            "E: NAME=\"{name}\"\nE: PRODUCT={ids}\nE: ID_INPUT=1\n"
            "E: ID_INPUT_JOYSTICK=1\nA: name={name}\n").format(
                n=number, name=NAME, ids="/".join("%x" % i for i in IDS))


def ioctls():
    """The answers to libevdev's ioctls in umockdev's ioctl record format:
    name, return value, the bytes copied out in hex."""
    lines = []

    def answer(name, result, data):
        lines.append("%s %d %s" % (name, result, data.hex().upper()))

    answer("EVIOCGVERSION", 0, struct.pack("=i", 0x010001))
    answer("EVIOCGID", 0, struct.pack("=4H", *IDS))
    answer("EVIOCGNAME(0)", len(NAME) + 1, NAME.encode().ljust(255, b"\0"))
    answer("EVIOCGPROP(0)", 0, _bitmask((), 0x20))
    present = {EV_SYN: (), EV_KEY: KEYS, EV_ABS: tuple(AXES)}
    for event_type, count in CODE_COUNTS.items():
        codes = (tuple(present) if event_type == EV_SYN
                 else present.get(event_type, ()))
        mask = _bitmask(codes, count)
        answer("EVIOCGBIT(%d)" % event_type, len(mask), mask)
    # Nothing is held down when the pad is opened.
    for name, event_type in (("EVIOCGKEY", EV_KEY), ("EVIOCGLED", EV_LED),
                             ("EVIOCGSW", EV_SW)):
        mask = _bitmask((), CODE_COUNTS[event_type])
        answer(name + "(0)", len(mask), mask)
    for code, (low, high, fuzz, flat) in AXES.items():
        answer("EVIOCGABS(%d)" % code, 0,
               struct.pack("=6i", 0, low, high, fuzz, flat, 0))
    return "\n".join(lines) + "\n"


class FakePad:
    """The helper process and the test bed it holds; the pad is plugged in
    from the start."""

    def __init__(self, folder, preexec_fn=None):
        os.makedirs(folder, exist_ok=True)
        env = dict(os.environ, LD_PRELOAD=PRELOAD, TMPDIR=folder)
        env.pop("UMOCKDEV_DIR", None)
        self.proc = subprocess.Popen(
            [sys.executable, os.path.abspath(__file__), folder],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, env=env,
            preexec_fn=preexec_fn)
        self.bed = self.proc.stdout.readline().strip()
        self.number = FIRST_NUMBER
        if not self.bed:
            self.stop()
            raise RuntimeError("the umockdev helper did not start (are the "
                               "umockdev packages installed?)")

    def env(self):
        """(environment, working folder or None) for a program that is to
        see the pad."""
        # With umockdev_fork_fix.cc, without which a fork can hang.
        env = {"LD_PRELOAD": PRELOAD + " " +
               os.environ["E2E_UMOCKDEV_FORK_FIX"], "UMOCKDEV_DIR": self.bed}
        # For a sanitized program: its runtime does not come first. And
        # before any library is set up it makes the folders of its log_path
        # with mkdir(), which then is the preload's, not yet able to call
        # libc: the program dies there. Started in that folder with a
        # log_path without one, it writes the same files.
        folder = None
        options = ["verify_asan_link_order=0"]
        for option in os.environ.get("ASAN_OPTIONS", "").split(":"):
            name, _, value = option.partition("=")
            if name == "log_path" and os.sep in value:
                folder, base = os.path.split(value)
                option = "log_path=" + base
            if option:
                options.append(option)
        env["ASAN_OPTIONS"] = ":".join(options)
        return env, folder

    def command(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        answer = self.proc.stdout.readline().strip()
        if answer != "ok":
            raise RuntimeError("umockdev helper: %r for %r" % (answer, line))

    def send(self, event_type, code, value):
        """One input event and its report."""
        self.command("event %d %d %d" % (event_type, code, value))

    def press(self, button):
        self.send(EV_KEY, button, 1)

    def release(self, button):
        self.send(EV_KEY, button, 0)

    def move(self, axis, value):
        self.send(EV_ABS, axis, value)

    def wait_read(self, timeout=20):
        """Returns once the program has read every event sent so far."""
        # The node is a link to a pseudo-terminal; what still waits at its
        # reading end is what the program has not read yet. (Asked from here,
        # outside the preload, which would take the ioctl for the pad's.)
        node = self.bed + paths(self.number)[0]
        reader = os.open(os.readlink(node),
                         os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
        try:
            waiting = ctypes.c_int(1)
            deadline = time.time() + timeout
            while True:
                fcntl.ioctl(reader, termios.FIONREAD, waiting)
                if not waiting.value:
                    return
                if time.time() > deadline:
                    raise AssertionError("the pad's events were not read")
                time.sleep(0.02)
        finally:
            os.close(reader)

    def unplug(self):
        self.command("unplug")

    def plug(self):
        self.command("plug")
        self.number += 1

    def stop(self):
        if self.proc.poll() is None:
            self.proc.stdin.close()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.proc.stdout.close()


class _Bed:
    """The helper's side: the umockdev test bed and the pad in it."""

    def __init__(self, folder):
        self.lib = ctypes.CDLL("libumockdev.so.0")
        ptr, text, flag = ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int
        for name, restype, argtypes in (
                ("new", ptr, []),
                ("get_root_dir", text, [ptr]),
                ("add_from_string", flag, [ptr, text, ptr]),
                ("load_ioctl", flag, [ptr, text, text, ptr]),
                ("get_dev_fd", ctypes.c_int, [ptr, text]),
                ("uevent", None, [ptr, text, text]),
                ("remove_device", None, [ptr, text])):
            function = getattr(self.lib, "umockdev_testbed_" + name)
            function.restype, function.argtypes = restype, argtypes
        self.bed = self.lib.umockdev_testbed_new()
        self.root = self.lib.umockdev_testbed_get_root_dir(self.bed).decode()
        for name in SANDBOX_SYS:
            os.makedirs(os.path.join(self.root, "sys", name), exist_ok=True)
        self.record = os.path.join(folder, "pad.ioctl")
        with open(self.record, "w") as f:
            f.write(ioctls())
        self.number = FIRST_NUMBER - 1
        self.plugged = False

    def plug(self):
        if self.plugged:
            return False
        self.number += 1
        node, event_path = paths(self.number)
        self.plugged = bool(
            self.lib.umockdev_testbed_add_from_string(
                self.bed, description(self.number).encode(), None) and
            self.lib.umockdev_testbed_load_ioctl(
                self.bed, node.encode(), self.record.encode(), None))
        if self.plugged:
            self.lib.umockdev_testbed_uevent(self.bed, event_path.encode(),
                                             b"add")
        return self.plugged

    def unplug(self):
        if not self.plugged:
            return False
        event_path = paths(self.number)[1].encode()
        self.lib.umockdev_testbed_uevent(self.bed, event_path, b"remove")
        self.lib.umockdev_testbed_remove_device(self.bed, event_path)
        self.plugged = False
        return True

    def event(self, event_type, code, value):
        fd = self.lib.umockdev_testbed_get_dev_fd(
            self.bed, paths(self.number)[0].encode())
        if not self.plugged or fd < 0:
            return False
        now = time.time()
        sec, usec = int(now), int(now % 1 * 1e6)
        # The event and its report in one write, as the kernel hands them
        # over.
        data = (struct.pack("@llHHi", sec, usec, event_type, code, value) +
                struct.pack("@llHHi", sec, usec, EV_SYN, 0, 0))
        return os.write(fd, data) == len(data)

    def close(self):
        gobject = ctypes.CDLL("libgobject-2.0.so.0")
        gobject.g_object_unref.argtypes = [ctypes.c_void_p]
        gobject.g_object_unref(self.bed)


def _serve(folder):
    """The helper: makes the test bed, plugs the pad in, then follows the
    commands on standard input until it ends."""
    bed = _Bed(folder)
    print(bed.root if bed.plug() else "", flush=True)
    for line in sys.stdin:
        words = line.split()
        if words[0] == "event":
            done = bed.event(*(int(w) for w in words[1:]))
        elif words[0] in ("plug", "unplug"):
            done = getattr(bed, words[0])()
        else:
            done = False
        print("ok" if done else "failed", flush=True)
    bed.close()


if __name__ == "__main__":
    _serve(sys.argv[1])
