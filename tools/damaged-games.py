#!/usr/bin/env python3
"""Runs damaged copies of the end-to-end tests' game files through the runner programs.

    tools/damaged-games.py collect [--build build/test] [--games FOLDER]
    tools/damaged-games.py run [--build build/test] [--games FOLDER] [--minutes 10] [--workers N]
                              [--out FOLDER] [--timeout 20]

collect runs the end-to-end tests of app_tests with RUNNER_KEEP_GAME_FILES set, so every game
file a test gives a program with -game is kept in the games folder (with its arguments); the game
loader's fuzzing seeds (each form of the game file) join them, run headless by the runner.

run takes a kept game at random, damages a copy (bytes set at random, 32-bit fields set to
values at the edges, the file cut short, a block copied over another, a bit flipped), and runs
the program the test ran it with, with the test's arguments, in a fresh folder, under the test
build's sanitizers and one X server of its own. A run that ends by a signal or prints a
sanitizer's report is a finding: the damaged file and what the program printed are kept in the
out folder. A game that runs on for the whole timeout is only counted: damaged code or rooms
can make a game that never ends (a loop in its code, an instance that no longer draws).
Games that wait for a debugger or for input are left out.
"""
import argparse
import hashlib
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import time
from multiprocessing import Pool

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EDGES = [0, 1, 2, 3, 4, 7, 8, 15, 16, 31, 32, 63, 64, 127, 128, 255, 256, 0x7FFF, 0x8000, 0xFFFF,
         0x10000, 0x40000000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF]
# Arguments of runs that wait for something outside the game.
WAITING = {"-debuggerwait", "-playback", "-record"}
LEAKS_OUTSIDE = "leak:libdbus\nleak:libX11\nleak:libfontconfig\nleak:swrast_dri\nleak:libLLVM\nleak:libSDL2\n"


def collect(args):
    os.makedirs(args.games, exist_ok=True)
    tests = os.path.join(args.build, "tests", "app_tests")
    # The tests start the X servers their windowed runs need, as under CI.
    env = dict(os.environ, RUNNER_KEEP_GAME_FILES=os.path.abspath(args.games))
    env.pop("DISPLAY", None)
    command = [tests, "--gtest_brief=1", "--gtest_filter=Runner*:*EndToEnd*"]
    subprocess.run(command, env=env, check=False)
    # The loader's seed files (each form of the game file) run headless in the runner too.
    seeds = os.path.join(ROOT, "fuzz", "corpus", "gamefile_load")
    for name in sorted(os.listdir(seeds)) if os.path.isdir(seeds) else []:
        kept = os.path.join(args.games, "runner.seed_" + os.path.splitext(name)[0])
        shutil.copy(os.path.join(seeds, name), kept + ".win")
        open(kept + ".args", "w").write("-headless\n-game\ngame.win\n")
    # Games that do not end by themselves (they wait for input) would only ever reach the timeout.
    display = ":%d" % (90 + os.getpid() % 100)
    server = subprocess.Popen(["Xvfb", display, "-screen", "0", "1024x768x24"], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    time.sleep(1)
    try:
        for program, path, arguments in Games(args.games):
            folder = tempfile.mkdtemp(prefix="damaged_game_")
            try:
                game = arguments[arguments.index("-game") + 1]
                os.makedirs(os.path.join(folder, os.path.dirname(game)), exist_ok=True)
                shutil.copy(path, os.path.join(folder, game))
                run_env = dict(os.environ, DISPLAY=display, ALSOFT_DRIVERS="null", ASAN_OPTIONS="detect_leaks=0",
                               XDG_DATA_HOME=os.path.join(folder, "data"))
                subprocess.run([os.path.join(args.build, program)] + arguments, cwd=folder, env=run_env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=args.timeout)
            except (subprocess.TimeoutExpired, ValueError, OSError):
                os.remove(path)
                os.remove(path[:-4] + ".args")
            finally:
                shutil.rmtree(folder, ignore_errors=True)
    finally:
        server.terminate()
    print("%d game files in %s" % (len(Games(args.games)), args.games))


def Games(folder):
    games = []
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".win"):
            continue
        listed = os.path.join(folder, name[:-4] + ".args")
        if not os.path.exists(listed):
            continue
        arguments = open(listed).read().split("\n")[:-1]
        if WAITING & set(arguments):
            continue
        games.append((name.split(".")[0], os.path.join(folder, name), arguments))
    return games


def Damage(rng, data):
    data = bytearray(data)
    size = len(data)
    kind = rng.randrange(6)
    if kind == 0:
        for _ in range(rng.randint(1, 16)):
            data[rng.randrange(size)] = rng.randrange(256)
    elif kind == 1:
        for _ in range(rng.randint(1, 4)):
            at = rng.randrange(0, size - 4) & ~3
            value = rng.choice(EDGES)
            if rng.random() < 0.3:
                value = (struct.unpack_from("<I", data, at)[0] + rng.randint(-8, 8)) & 0xFFFFFFFF
            struct.pack_into("<I", data, at, value)
    elif kind == 2:
        data = data[:rng.randrange(8, size)]
    elif kind == 3:
        to, at, length = rng.randrange(size), rng.randrange(size), rng.randint(1, 64)
        data[to:to + length] = data[at:at + length]
    elif kind == 4:
        at = rng.randrange(0, size - 4) & ~3
        struct.pack_into("<I", data, at, struct.unpack_from("<I", data, at)[0] ^ (1 << rng.randrange(32)))
    else:
        for _ in range(rng.randint(1, 3)):
            at = rng.randrange(0, size - 2)
            struct.pack_into("<H", data, at, rng.choice([0, 1, 0x7FFF, 0x8000, 0xFFFF, rng.randrange(65536)]))
    return bytes(data)


def Worker(job):
    number, args, display, suppressions = job
    rng = random.Random(number * 7919 + int(time.time()))
    games = Games(args.games)
    env = dict(os.environ, DISPLAY=display, ALSOFT_DRIVERS="null",
               ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:allocator_may_return_null=1",
               UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1",
               LSAN_OPTIONS="suppressions=%s:print_suppressions=0" % suppressions)
    runs = findings = endless = unstarted = 0
    end = time.time() + args.minutes * 60
    while time.time() < end:
        program, path, arguments = rng.choice(games)
        data = Damage(rng, open(path, "rb").read())
        folder = tempfile.mkdtemp(prefix="damaged_game_")
        try:
            given = list(arguments)
            at = given.index("-game") + 1
            if os.path.isabs(given[at]) or ".." in given[at].split("/"):
                given[at] = os.path.basename(given[at])
            game = given[at]
            os.makedirs(os.path.join(folder, os.path.dirname(game)), exist_ok=True)
            open(os.path.join(folder, game), "wb").write(data)
            run_env = dict(env, XDG_DATA_HOME=os.path.join(folder, "data"))
            try:
                done = subprocess.run([os.path.join(args.build, program)] + given, cwd=folder, env=run_env,
                                      stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=args.timeout)
                printed, status = done.stdout.decode("latin-1"), done.returncode
            except subprocess.TimeoutExpired:
                endless += 1
                runs += 1
                continue
            except OSError:
                # The program could not be started (the build is relinking it, say): no run.
                unstarted += 1
                continue
            runs += 1
            if status < 0 or "Sanitizer" in printed or "runtime error:" in printed:
                findings += 1
                name = "%s_%s" % (program, hashlib.md5(data).hexdigest()[:12])
                open(os.path.join(args.out, name + ".win"), "wb").write(data)
                with open(os.path.join(args.out, name + ".txt"), "w") as report:
                    report.write("%s %s\nfrom %s\nexit %d\n\n%s" % (program, " ".join(given), path, status,
                                                                   printed[-8000:]))
        finally:
            shutil.rmtree(folder, ignore_errors=True)
    return runs, findings, endless, unstarted


def run(args):
    if not Games(args.games):
        sys.exit("no game files in %s: run collect first" % args.games)
    os.makedirs(args.out, exist_ok=True)
    suppressions = os.path.join(args.out, "lsan.supp")
    open(suppressions, "w").write(LEAKS_OUTSIDE)
    display = ":%d" % (90 + os.getpid() % 100)
    server = subprocess.Popen(["Xvfb", display, "-screen", "0", "1024x768x24"], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    time.sleep(1)
    try:
        with Pool(args.workers) as pool:
            results = pool.map(Worker, [(n, args, display, suppressions) for n in range(args.workers)])
    finally:
        server.terminate()
    runs, findings, endless, unstarted = (sum(r[i] for r in results) for i in range(4))
    print("%d runs, %d findings (in %s), %d ran to the timeout, %d could not be started" %
          (runs, findings, args.out, endless, unstarted))
    sys.exit(1 if findings or (unstarted and not runs) else 0)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("what", choices=["collect", "run"])
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "test"))
    parser.add_argument("--games", default=None)
    parser.add_argument("--out", default=None)
    parser.add_argument("--minutes", type=float, default=10)
    parser.add_argument("--workers", type=int, default=max(1, (os.cpu_count() or 2) - 1))
    parser.add_argument("--timeout", type=float, default=20)
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    args.games = os.path.abspath(args.games or os.path.join(args.build, "damaged-games", "games"))
    args.out = os.path.abspath(args.out or os.path.join(args.build, "damaged-games", "findings"))
    collect(args) if args.what == "collect" else run(args)


if __name__ == "__main__":
    main()
