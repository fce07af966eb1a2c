#!/usr/bin/env python3
"""Makes of a whole project through the program and its writer plug-ins, checked with ffprobe and ffmpeg.

usage: make_end_to_end.py CORVEX PROJECT.tap CASE
CASE: wav, mkv, mp4, webm, segments, rm, ra, noengine
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

CORVEX, PROJECT, CASE = sys.argv[1], sys.argv[2], sys.argv[3]
START, END, FPS = 0, 2000, 15  # the example project makes at 15 frames per second
FRAMES = FPS * (END - START) // 1000
WIDTH, HEIGHT = 320, 240
# RealVideo 2.0 at the default audience (56K) keeps the pictures recognisable, not exact.
RM_ERROR = 12.0


def frame_time(i, frames=FRAMES):
    """The project time of frame i of the make, in whole ms, as the make computes it."""
    return START + (END - START) * i // frames


def run(*args, **kw):
    result = subprocess.run(list(args), capture_output=True, **kw)
    if result.returncode != 0:
        sys.exit("FAIL: %s exited %d: %s" % (" ".join(args), result.returncode, result.stderr.decode(errors="replace")))
    return result.stdout


def make(writer, output, *extra):
    run(CORVEX, "--make", PROJECT, "--writer", writer, "--output", output, "--start", str(START), "--end", str(END),
        *extra)


def probe(path):
    return json.loads(run("ffprobe", "-v", "error", "-count_frames", "-show_streams", "-show_format", "-of", "json",
                          path))


def decoded(path, pix_fmt="rgb24"):
    """Every decoded picture of the file's video, as one byte string per frame."""
    raw = run("ffmpeg", "-v", "error", "-i", path, "-map", "0:v:0", "-f", "rawvideo", "-pix_fmt", pix_fmt, "-")
    size = WIDTH * HEIGHT * (3 if pix_fmt == "rgb24" else 4)
    return [raw[k:k + size] for k in range(0, len(raw), size)]


def composed(t, work):
    """The frame at project time t as `corvex --frame` composes it, top row first, R G B."""
    bmp = os.path.join(work, "frame%d.bmp" % t)
    run(CORVEX, "--frame", PROJECT, "--time", str(t), "--output", bmp)
    data = open(bmp, "rb").read()
    offset = int.from_bytes(data[10:14], "little")
    width = int.from_bytes(data[18:22], "little")
    height = int.from_bytes(data[22:26], "little", signed=True)
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(abs(height)):
        row = data[offset + (abs(height) - 1 - y if height > 0 else y) * stride:][:width * 3]
        rows.append(bytes(b for k in range(0, len(row), 3) for b in (row[k + 2], row[k + 1], row[k])))
    return b"".join(rows)


def check(what, ok):
    print(("ok: " if ok else "FAIL: ") + what)
    if not ok:
        sys.exit(1)


def video_stream(info):
    return next(s for s in info["streams"] if s["codec_type"] == "video")


def audio_stream(info):
    return next(s for s in info["streams"] if s["codec_type"] == "audio")


def checks_movie(path, codec, audio_codec):
    info = probe(path)
    v = video_stream(info)
    check("%s: %s %dx%d" % (path, codec, WIDTH, HEIGHT), (v["codec_name"], v["width"], v["height"]) ==
          (codec, WIDTH, HEIGHT))
    check("%s: %d frames" % (path, FRAMES), int(v["nb_read_frames"]) == FRAMES)
    check("%s: %d frames per second (%s)" % (path, FPS, v["r_frame_rate"]), v["r_frame_rate"] == "%d/1" % FPS)
    duration = float(info["format"]["duration"])
    check("%s: lasts its make range (%.3f s)" % (path, duration), abs(duration - (END - START) / 1000) <= 1.0 / FPS)
    a = audio_stream(info)
    check("%s: sound %s stereo" % (path, audio_codec), (a["codec_name"], a["channels"]) == (audio_codec, 2))


def wav_samples(path):
    data = open(path, "rb").read()
    at = data.index(b"data", 12)
    size = int.from_bytes(data[at + 4:at + 8], "little")
    return data[at + 8:at + 8 + size]


def main():
    work = tempfile.mkdtemp(prefix="corvex-make-")
    try:
        if CASE == "wav":
            # A project of one 16-bit stereo 44,100 Hz sound gives the sound back, sample for sample.
            tone = os.path.join(work, "tone.wav")
            run("ffmpeg", "-v", "error", "-f", "lavfi", "-i",
                "aevalsrc=sin(440*2*PI*t)*0.5|sin(523*2*PI*t)*0.4:s=44100:d=3.3", "-c:a", "pcm_s16le", tone)
            project = os.path.join(work, "tone.tap")
            run(CORVEX, "--edit", project, "--do", "import=" + tone)
            made = os.path.join(work, "made.wav")
            run(CORVEX, "--make", project, "--writer", "wav pcm", "--output", made, "--audio-only")
            ours, source = wav_samples(made), wav_samples(tone)
            check("the sound lasts the clip (%d bytes)" % len(ours), len(ours) == len(source))
            check("every sample is the clip's", ours == source)
            info = probe(made)
            a = audio_stream(info)
            check("pcm_s16le stereo 44,100 Hz", (a["codec_name"], a["channels"], a["sample_rate"]) ==
                  ("pcm_s16le", 2, "44100"))
        elif CASE == "mkv":
            made = os.path.join(work, "made.mkv")
            make("Lossless FFV1/FLAC", made)
            checks_movie(made, "ffv1", "flac")
            frames = decoded(made)
            check("%d decoded frames" % FRAMES, len(frames) == FRAMES)
            for i, picture in enumerate(frames):
                check("frame %d equals --frame at %d ms" % (i, frame_time(i)), picture == composed(frame_time(i), work))
        elif CASE in ("mp4", "webm"):
            made = os.path.join(work, "made." + CASE)
            make("MPEG-4 H.264/AAC" if CASE == "mp4" else "WebM VP9/Opus", made)
            checks_movie(made, "h264" if CASE == "mp4" else "vp9", "aac" if CASE == "mp4" else "opus")
            frames = decoded(made)
            for i in (0, FRAMES // 2, FRAMES - 1):
                want = composed(frame_time(i), work)
                error = sum(abs(a - b) for a, b in zip(frames[i], want)) / len(want)
                check("frame %d is --frame at %d ms within the codec's error (%.2f)" % (i, frame_time(i), error),
                      error < 4.0)
        elif CASE == "segments":
            whole = os.path.join(work, "whole.mkv")
            make("Lossless FFV1/FLAC", whole)
            cuts = [0, 7, 15, 22, FRAMES]
            listing = []
            for k in range(4):
                part = os.path.join(work, "part%d.mkv" % k)
                make("Lossless FFV1/FLAC", part, "--frames", "%d:%d" % (cuts[k], cuts[k + 1]))
                seconds = (frame_time(cuts[k + 1]) - frame_time(cuts[k])) / 1000
                listing += ["file '%s'" % part, "duration %.3f" % seconds]
            open(os.path.join(work, "parts.txt"), "w").write("\n".join(listing) + "\n")
            joined = os.path.join(work, "joined.mkv")
            run("ffmpeg", "-v", "error", "-f", "concat", "-safe", "0", "-i", os.path.join(work, "parts.txt"),
                "-map", "0:v", "-c", "copy", joined)

            def times(path):
                out = run("ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", "packet=pts_time",
                          "-of", "csv=p=0", path).decode().split()
                return [round(float(t), 3) for t in out]
            check("the joined file has the one run's frame times", times(joined) == times(whole))
            check("and its frames, bit for bit", decoded(joined, "bgra") == decoded(whole, "bgra"))
            # The sound made in four pieces joins into the one run's sound, sample for sample.
            whole_wav = os.path.join(work, "whole.wav")
            make("WAV PCM", whole_wav, "--audio-only")
            pieces = b""
            for k in range(4):
                part = os.path.join(work, "part%d.wav" % k)
                make("WAV PCM", part, "--audio-only", "--frames", "%d:%d" % (cuts[k], cuts[k + 1]))
                pieces += wav_samples(part)
            check("the sound pieces join into the one run's sound", pieces == wav_samples(whole_wav))
        elif CASE == "rm":
            made = os.path.join(work, "made.rm")
            make("RealMedia(tm)", made)
            info = probe(made)
            check("a RealMedia file (%s)" % info["format"]["format_name"], info["format"]["format_name"] == "rm")
            checks_movie(made, "rv20", "ac3")
            a = audio_stream(info)
            check("AC-3 at 44,100 Hz", a["sample_rate"] == "44100")
            v = video_stream(info)
            check("the pictures last the make range (%s s)" % v["duration"], abs(float(v["duration"]) - 2.0) < 1e-6)
            comment = info["format"].get("tags", {}).get("comment", "")
            check("the default comment (%s)" % comment, comment.startswith("made with Corvex by "))
            frames = decoded(made)
            for i in (0, FRAMES // 2, FRAMES - 1):
                want = composed(frame_time(i), work)
                error = sum(abs(a - b) for a, b in zip(frames[i], want)) / len(want)
                check("frame %d is --frame at %d ms within the codec's error (%.2f)" % (i, frame_time(i), error),
                      error < RM_ERROR)
        elif CASE == "ra":
            made = os.path.join(work, "made.ra")
            make("RealMedia(tm)", made, "--audio-only")
            info = probe(made)
            check("a RealMedia file", info["format"]["format_name"] == "rm")
            check("with one stream", len(info["streams"]) == 1)
            a = audio_stream(info)
            check("of AC-3 stereo at 44,100 Hz", (a["codec_name"], a["channels"], a["sample_rate"]) ==
                  ("ac3", 2, "44100"))
            duration = float(info["format"]["duration"])
            # The last AC-3 frame of 1,536 samples is filled up with silence.
            check("lasting the make range (%.3f s)" % duration, 2.0 <= duration <= 2.0 + 1536 / 44100 + 1e-3)
        elif CASE == "noengine":
            # The program and its RealMedia plug-in without the engine library: the writer is not offered.
            program = os.path.join(work, "corvex")
            shutil.copy(CORVEX, program)
            os.mkdir(os.path.join(work, "plugins"))
            here = os.path.dirname(os.path.abspath(CORVEX))
            for name in ("rmwriter.so", "wavpcm.so"):
                shutil.copy(os.path.join(here, "plugins", name), os.path.join(work, "plugins", name))
            listed = run(program, "--writers").decode()
            check("the other writers are listed", "WAV PCM" in listed)
            check("RealMedia is not", "RealMedia" not in listed)
            shutil.copy(os.path.join(here, "RMBE3260.so"), work)
            check("with the engine beside the program it is", "RealMedia(tm)" in run(program, "--writers").decode())
        else:
            sys.exit("unknown case " + CASE)
    finally:
        shutil.rmtree(work, ignore_errors=True)


main()
