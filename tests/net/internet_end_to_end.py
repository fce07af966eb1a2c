#!/usr/bin/env python3
"""Imports from addresses and the update check through the program, against a local server on 127.0.0.1.

usage: internet_end_to_end.py CORVEX
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

CORVEX = sys.argv[1]
SERVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "local_server.py")
failures = 0


def check(condition, what):
    global failures
    if not condition:
        failures += 1
        print("FAILED:", what)


def main():
    work = tempfile.mkdtemp(prefix="corvex-net-")
    served = os.path.join(work, "served")
    os.makedirs(served)
    env = dict(os.environ)
    # Nothing may leave the machine, and the run keeps its settings and pages to itself.
    for name in ("http_proxy", "https_proxy", "ftp_proxy", "all_proxy", "HTTPS_PROXY", "FTP_PROXY", "ALL_PROXY"):
        env.pop(name, None)
    env["no_proxy"] = "*"
    env["XDG_CONFIG_HOME"] = os.path.join(work, "config")
    env["XDG_CACHE_HOME"] = os.path.join(work, "cache")
    env["TMPDIR"] = work
    env["QT_QPA_PLATFORM"] = "offscreen"
    server = subprocess.Popen([sys.executable, SERVER, served], stdout=subprocess.PIPE, text=True)
    try:
        port = int(server.stdout.readline())
        base = f"http://127.0.0.1:{port}"

        def run(*args, **extra):
            return subprocess.run([CORVEX, *args], capture_output=True, text=True, env={**env, **extra})

        subprocess.run(["ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=2",
                        "-ac", "2", "-c:a", "pcm_s16le", os.path.join(served, "tone.wav")], check=True)
        subprocess.run(["ffmpeg", "-v", "error", "-f", "lavfi", "-i", "color=red:s=64x48", "-frames:v", "1",
                        os.path.join(served, "still.png")], check=True)

        # A sound and a picture from addresses, one with its prefix in capitals.
        project = os.path.join(work, "net.tap")
        made = run("--edit", project, "--do", f"import={base}/tone.wav", "--do", "time=2000",
                   "--do", f"import=HTTP://127.0.0.1:{port}/still.png")
        check(made.returncode == 0, f"import from addresses: {made.stderr}")
        listed = run("--info", project)
        check(listed.returncode == 0, f"--info: {listed.stderr}")
        names = re.findall(r'"([^"]*)"', listed.stdout)[1:]
        check(names == ["tone.wav", "still.png"], f"imported clips {names}")
        # --info opens the media again, downloading it from the addresses the clips keep.
        check(re.search(r'"tone\.wav" .*media=sound', listed.stdout), f"the sound clip: {listed.stdout}")
        check(re.search(r'"still\.png" .*media=picture', listed.stdout), f"the picture clip: {listed.stdout}")

        # A missing file is a failed step with the server's answer, and nothing is saved.
        before = os.path.getmtime(project)
        missing = run("--edit", project, "--do", f"import={base}/gone.png")
        check(missing.returncode == 1, f"import of a missing file exits 1, not {missing.returncode}")
        check("404" in missing.stderr, f"the reason names the status: {missing.stderr}")
        check(os.path.getmtime(project) == before, "nothing saved after a failed import")
        # Downloads stay in the run's private folder, which goes with the run.
        check(not [n for n in os.listdir(work) if n.startswith("corvex-downloads-")], "download folders removed")

        # The update check.
        version_file = os.path.join(served, "version.ini")
        for text, code, out in [("[Version]\nbig=2\nsmall=22\n", 0, "Your Corvex is up-to-date.\n"),
                                ("[Version]\nbig=2\nsmall=23\n", 0, "Upgrade to Version 2.23?\n"),
                                ("[Version]\nbig=3\nsmall=0\n", 0, "Upgrade to Version 3.00?\n"),
                                ("[Version]\nsmall=40\n", 1, "")]:
            with open(version_file, "w") as f:
                f.write(text)
            result = run("--check-update", CORVEX_UPDATE_URL=f"{base}/version.ini")
            check(result.returncode == code, f"{text!r}: exit {result.returncode}")
            check(result.stdout == out, f"{text!r}: printed {result.stdout!r}")
            if code:
                check(result.stderr.count("\n") == 1 and "big" in result.stderr, f"one-line reason: {result.stderr!r}")
        gone = run("--check-update", CORVEX_UPDATE_URL=f"{base}/nothing/version.ini")
        check(gone.returncode == 1 and gone.stdout == "" and gone.stderr.count("\n") == 1, f"missing file: {gone}")
        refused = run("--check-update", CORVEX_UPDATE_URL="http://127.0.0.1:1/version.ini")
        check(refused.returncode == 1 and refused.stderr.count("\n") == 1, f"no server: {refused}")
        malformed = run("--check-update", "extra.tap")
        check(malformed.returncode == 2, f"a word beside --check-update exits 2, not {malformed.returncode}")

        # Without the server the clips go without their media and name the addresses they keep.
        server.terminate()
        server.wait()
        offline = run("--info", project)
        check(f"{base}/tone.wav cannot be opened" in offline.stderr, f"the address is kept: {offline.stderr}")
        check(re.search(r'"still\.png" .*media=missing', offline.stdout), f"offline picture: {offline.stdout}")
    finally:
        server.terminate()
        server.wait()
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        sys.exit(1)
    print("all internet cases passed")


if __name__ == "__main__":
    main()
