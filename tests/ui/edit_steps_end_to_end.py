#!/usr/bin/env python3
"""The --edit steps run through the program on a small project, each case read back with --info.

usage: edit_steps_end_to_end.py CORVEX
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

CORVEX = sys.argv[1]
failures = 0


def run(*args):
    return subprocess.run([CORVEX, *args], capture_output=True, text=True)


def info(project):
    """The root and its clips as dictionaries of the --info fields, the root first."""
    result = run("--info", project)
    assert result.returncode == 0, result.stderr
    clips = []
    for line in result.stdout.splitlines():
        fields = {"depth": (len(line) - len(line.lstrip(" "))) // 2, "name": re.search(r'"([^"]*)"', line).group(1)}
        for key, value in re.findall(r' (\w+)=(\[[^\]]*\]|\S+)', line):
            fields[key] = value
        vars_text = fields.get("vars", "[]")[1:-1]
        fields["vars"] = {k: int(v) for k, v in (pair.split(":") for pair in vars_text.split(",") if pair)}
        for key in ("start", "length", "offset", "track", "audio_master"):
            if key in fields:
                fields[key] = int(fields[key])
        if "locators" in fields:
            fields["locators"] = [int(x) for x in fields["locators"][1:-1].split(",")]
        clips.append(fields)
    return clips[0], [c for c in clips[1:] if c["depth"] == 1]


def lanes(clips):
    return [c["track"] for c in clips]


def main():
    global failures
    work = tempfile.mkdtemp(prefix="corvex-edit-")
    try:
        subprocess.run(["ffmpeg", "-v", "error", "-f", "lavfi", "-i", "color=red:s=64x48", "-frames:v", "1",
                        os.path.join(work, "a.png")], check=True)
        shutil.copy(os.path.join(work, "a.png"), os.path.join(work, "c.png"))
        subprocess.run(["ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=3",
                        "-ac", "2", "-c:a", "pcm_s16le", os.path.join(work, "tone.wav")], check=True)
        base = os.path.join(work, "base.tap")
        # a.png at 0 … 10000, tone.wav at 2000 … 5000, c.png at 4000 … 14000; each import on lane 0 pushes
        # the others down, so the lanes are 2, 1, 0.
        made = run("--edit", base, "--do", "import=" + os.path.join(work, "a.png"), "--do", "time=2000",
                   "--do", "import=" + os.path.join(work, "tone.wav"), "--do", "time=4000",
                   "--do", "import=" + os.path.join(work, "c.png"))
        assert made.returncode == 0, made.stderr
        root, clips = info(base)
        assert lanes(clips) == [2, 1, 0], clips

        # (steps, exit code, check of (root, clips) after, what)
        cases = [
            (["select=2", "cmd=4"], 1, None, "Top on lane 0 is not offered"),
            (["select=0", "cmd=2"], 0, lambda r, c: lanes(c) == [1, 2, 0], "Up from lane 2"),
            (["select=2", "cmd=5"], 0, lambda r, c: lanes(c) == [1, 0, 2], "Bottom, then compaction"),
            # Down puts c.png on a new lane below tone.wav; the compaction then lifts tone.wav to the empty lane
            # 0, and the others follow.
            (["select=2", "cmd=3"], 0, lambda r, c: lanes(c) == [2, 0, 1], "Down from lane 0"),
            (["select=1,2", "cmd=8"], 0, lambda r, c: [x["name"] for x in c] == ["a.png"], "Delete the selection"),
            (["select=", "cmd=8"], 0, lambda r, c: [x["name"] for x in c] == ["tone.wav", "c.png"],
             "an empty selection leaves the first clip current and selected"),
            (["select=9"], 1, None, "a clip that is not there"),
            (["select=0", "time=4000", "cmd=228"], 0,
             lambda r, c: [(x["name"], x["start"], x["length"], x["offset"], x["track"]) for x in c] ==
             [("a.png", 0, 4000, 0, 2), ("tone.wav", 2000, 3000, 0, 1), ("c.png", 4000, 10000, 0, 0),
              ("a.png", 4000, 6000, 4000, 2)], "Split at the current time"),
            (["select=0", "time=0", "cmd=228"], 0, lambda r, c: len(c) == 3, "a split at the clip's start"),
            (["select=1", "cmd=227"], 0,
             lambda r, c: [(x["name"], x["track"]) for x in c] ==
             [("a.png", 3), ("tone.wav", 2), ("c.png", 0), ("tone.wav", 1)], "Duplicate keeps the lane"),
            (["select=1", "cmd=219"], 0, lambda r, c: r["audio_master"] == 1, "the sound becomes the audio master"),
            (["select=0", "cmd=219"], 1, None, "a picture cannot be the audio master"),
            (["select=0", "cmd=369"], 0, lambda r, c: c[0]["mute"] == "-V", "Mute Video"),
            (["select=0", "cmd=368"], 1, None, "a picture has no sound to mute"),
            (["select=1", "cmd=368"], 0, lambda r, c: c[1]["mute"] == "A-", "Mute Audio"),
            (["time=1500", "locator=3:set", "time=0", "locator=3:goto", "locator=5:set"], 0,
             lambda r, c: r["locators"][3] == 1500 and r["locators"][5] == 1500, "locators set and gone to"),
            (["locator=8:set"], 1, None, "there are eight locators"),
            # The clip then starts at 3000, a second after the tone; the arrangement moves all to start at 0.
            (["select=0", "time=3000", "offset=current"], 0,
             lambda r, c: (c[0]["start"] - c[1]["start"], c[0]["offset"], c[0]["length"]) == (1000, 3000, 7000),
             "the offset set to the current time"),
            (["select=0", "offset=reset"], 1, None, "an offset of 0 has nothing to reset"),
            (["select=0", "time=1000", "rect=57"], 0,
             lambda r, c: all(c[0]["vars"][k] == 1 for k in ("IDS_SRC_L", "IDS_SRC_T", "IDS_SRC_R", "IDS_SRC_B")),
             "Reset Rectangle keys the four source edges"),
            (["select=0", "rect=222"], 1, None, "Paste with an empty clipboard"),
            (["select=0", "time=1000", "rect=57", "time=6000", "rect=64", "cmd=175", "select=2", "var=45",
              "cmd=176"], 0, lambda r, c: c[2]["vars"]["IDS_SRC_L"] >= 1,
             "keys go through the envelope from one clip's variable to another's"),
            (["cmd=174"], 1, None, "Invert needs keys in the envelope"),
            (["release=177:1000"], 1, None, "a release needs keys in the envelope"),
            (["select=0", "time=1000", "rect=57", "cmd=175", "release=179:1000", "cmd=174", "cmd=180"], 0, None,
             "releases, Invert and Full Range on keys"),
            (["select=1", "cmd=173", "select=0", "var=45", "cmd=176"], 0, lambda r, c: c[0]["vars"]["IDS_SRC_L"] > 10,
             "the sound's envelope copied into a variable"),
            (["select=0", "var=999"], 1, None, "a variable the clip does not have"),
            (["cmd=340"], 0, lambda r, c: r["length"] == 14000, "Auto Adjust Make Strip"),
            (["cmd=42"], 1, None, "a command no step runs"),
        ]
        for steps, code, check, what in cases:
            project = os.path.join(work, "case.tap")
            shutil.copy(base, project)
            before = open(project, "rb").read()
            args = ["--edit", project]
            for step in steps:
                args += ["--do", step]
            result = run(*args)
            ok = result.returncode == code
            if ok and code != 0:
                ok = open(project, "rb").read() == before and result.stderr.strip().splitlines()[-1].startswith(
                    "corvex: --do ")
            if ok and check:
                ok = check(*info(project))
            print(("ok: " if ok else "FAIL: ") + what + " (" + " ".join(steps) + ")")
            if not ok:
                failures += 1
                print("  exit %d: %s" % (result.returncode, result.stderr.strip()))
                print("  " + run("--info", project).stdout.replace("\n", "\n  ")[:2000])
    finally:
        shutil.rmtree(work, ignore_errors=True)
    sys.exit(1 if failures else 0)


main()
