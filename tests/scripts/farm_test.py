#!/usr/bin/env python3
"""corvex-farm with the local engine against one `corvex --make`: the lossless movie frame for frame and its
sound sample for sample, an H.264 movie with the same frames and duration within the codec's error of
`corvex --frame`, a failing segment named by its number and finished by --resume, and the command line's
errors.

Usage: farm_test.py CORVEX FARM PROJECT
"""
import os
import shutil
import stat
import subprocess
import sys
import tempfile

CORVEX, FARM, PROJECT = sys.argv[1:4]
failures = []


def check(what, ok):
    print(("ok: " if ok else "FAIL: ") + what)
    if not ok:
        failures.append(what)


def run(*args, **kw):
    return subprocess.run(args, capture_output=True, **kw)


def probe(path, entries):
    out = run("ffprobe", "-v", "error", "-show_entries", entries, "-of", "csv=p=0", path, text=True).stdout
    return out.split()


def frames_md5(path):
    return run("ffmpeg", "-v", "error", "-i", path, "-map", "0:v", "-f", "framemd5", "-").stdout


def sound_md5(path):
    return run("ffmpeg", "-v", "error", "-i", path, "-map", "0:a", "-f", "md5", "-").stdout


def picture(path, width, height, index=None):
    """The pixels of one picture as bytes (bgra): a still file, or frame `index` of a movie."""
    args = ["ffmpeg", "-v", "error", "-i", path]
    if index is not None:
        args += ["-vf", "select=eq(n\\,%d)" % index, "-vsync", "0"]
    args += ["-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "bgra", "-s", "%dx%d" % (width, height), "-"]
    return run(*args).stdout


def farm(work, *args, corvex=CORVEX):
    return run(sys.executable, FARM, PROJECT, "--corvex", corvex, *args, cwd=work, text=True)


def main():
    work = tempfile.mkdtemp()
    try:
        count = run(CORVEX, "--make", PROJECT, "--writer", "Lossless FFV1/FLAC", "--output", "x.mkv", "--count",
                    text=True).stdout
        fields = dict(p.split("=") for p in count.split())
        frames, start, duration = int(fields["frames"]), int(fields["start"]), int(fields["duration"])

        # Lossless: the joined movie is the one run's, frame for frame and sample for sample.
        one = os.path.join(work, "one.mkv")
        run(CORVEX, "--make", PROJECT, "--writer", "Lossless FFV1/FLAC", "--output", one)
        made = farm(work, "--writer", "Lossless FFV1/FLAC", "--output", "farm.mkv", "--segments", "4", "--jobs", "2")
        farmed = os.path.join(work, "farm.mkv")
        check("the lossless farm ends with 0 (%s)" % made.stderr.strip(), made.returncode == 0)
        check("its frames and their times are the one run's", frames_md5(farmed) == frames_md5(one) != b"")
        check("its sound is the one run's", sound_md5(farmed) == sound_md5(one) != b"")
        check("its duration is the one run's", probe(farmed, "format=duration") == probe(one, "format=duration"))
        check("the work folder is gone", not any(n.endswith(".farm") for n in os.listdir(work)))

        # H.264: the same number of frames and duration, each frame close to the composed one.
        one_mp4 = os.path.join(work, "one.mp4")
        run(CORVEX, "--make", PROJECT, "--writer", "MPEG-4 H.264/AAC", "--output", one_mp4)
        made = farm(work, "--writer", "MPEG-4 H.264/AAC", "--output", "farm.mp4", "--segments", "3")
        farmed_mp4 = os.path.join(work, "farm.mp4")
        check("the H.264 farm ends with 0 (%s)" % made.stderr.strip(), made.returncode == 0)
        packets = lambda p: len(run("ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                    "packet=pts_time", "-of", "csv=p=0", p, text=True).stdout.split())
        check("as many frames as one run (%d)" % frames, packets(farmed_mp4) == packets(one_mp4) == frames)
        d_farm = float(probe(farmed_mp4, "format=duration")[0])
        d_one = float(probe(one_mp4, "format=duration")[0])
        check("the same duration (%.3f s and %.3f s)" % (d_farm, d_one), abs(d_farm - d_one) < 0.05)
        size = probe(farmed_mp4, "stream=width,height")[0].split(",")
        width, height = int(size[0]), int(size[1])
        for i in (0, frames // 3, frames // 2 + 1, frames - 1):
            t = start + duration * i // frames
            bmp = os.path.join(work, "frame%d.bmp" % i)
            run(CORVEX, "--frame", PROJECT, "--time", str(t), "--output", bmp)
            want = picture(bmp, width, height)
            got = picture(farmed_mp4, width, height, index=i)
            error = sum(abs(a - b) for a, b in zip(got, want)) / max(len(want), 1)
            check("frame %d is --frame at %d ms within the codec's error (%.2f)" % (i, t, error),
                  len(got) == len(want) > 0 and error < 4.0)

        # A segment that fails: the command names it, makes nothing, and --resume makes only what is missing.
        wrapper = os.path.join(work, "failing-corvex")
        with open(wrapper, "w") as f:
            f.write("#!/bin/sh\ncase \"$*\" in *\"--frames %d:%d\"*) echo 'the media went away' >&2; exit 1;; esac\n"
                    "exec '%s' \"$@\"\n" % (frames // 4, frames // 2, CORVEX))
        os.chmod(wrapper, os.stat(wrapper).st_mode | stat.S_IEXEC)
        made = farm(work, "--writer", "Lossless FFV1/FLAC", "--output", "again.mkv", "--segments", "4", corvex=wrapper)
        again = os.path.join(work, "again.mkv")
        check("a failed segment fails the farm with exit 1", made.returncode == 1)
        check("naming segment 2 of 4 and the reason (%s)" % made.stderr.strip(),
              "segment 2 of 4" in made.stderr and "the media went away" in made.stderr)
        check("and leaves no file", not os.path.exists(again))
        pieces = os.path.join(work, ".again.mkv.farm")
        kept = sorted(os.listdir(pieces)) if os.path.isdir(pieces) else []
        check("the pieces made are kept (%s)" % kept, "segment-0001.mkv" in kept and "segment-0002.mkv" not in kept)
        made = farm(work, "--writer", "Lossless FFV1/FLAC", "--output", "again.mkv", "--segments", "4", "--resume")
        check("--resume finishes it (%s)" % made.stderr.strip(), made.returncode == 0)
        check("into the one run's movie", frames_md5(again) == frames_md5(one) and sound_md5(again) == sound_md5(one))

        # The command line.
        for bad in ([], ["--writer", "Lossless FFV1/FLAC"], ["--writer", "x", "--output", "y.mkv", "--jobs", "0"]):
            r = run(sys.executable, FARM, *bad, cwd=work, text=True)
            check("corvex-farm %s: usage, exit 2" % " ".join(bad), r.returncode == 2 and "usage" in r.stderr)
        r = farm(work, "--writer", "WAV PCM", "--output", "x.wav")
        check("a writer without joinable pictures: exit 1 with the reason", r.returncode == 1 and "join" in r.stderr)
        r = farm(work, "--writer", "Lossless FFV1/FLAC", "--output", "s.mkv", "--engine", "slurm")
        check("the cluster engine says it is not written yet: exit 2", r.returncode == 2 and "not written" in r.stderr)
        r = run(sys.executable, FARM, "--unwritten", text=True)
        check("and --unwritten lists it", r.stdout.split("\n")[0] == "engine slurm")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print("%d checks failed" % len(failures))
        sys.exit(1)


if __name__ == "__main__":
    main()
