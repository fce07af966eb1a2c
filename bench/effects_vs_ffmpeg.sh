#!/usr/bin/env bash
# Every video effect at 800 × 600 against FFmpeg's nearest filter, in the same run on the same machine, each
# side on one thread pinned to one core. FFmpeg's cost is the time of its filter over a looped still frame
# minus the time of the same chain without the filter (so frame making and format conversion do not count
# against it); ours is the effect's Process call (bench_effects).
#   bench/effects_vs_ffmpeg.sh [BUILD_DIR]
set -euo pipefail
build="${1:-$(dirname "$0")/../build}"
bench="$build/bench/bench_effects"
[ -x "$bench" ] || { echo "build $bench first (scripts/build.sh)"; exit 1; }
command -v ffmpeg >/dev/null || { echo "ffmpeg is not installed"; exit 1; }
pin=()
if command -v taskset >/dev/null; then pin=(taskset -c 0); fi
ours=$(mktemp)
trap 'rm -f "$ours"' EXIT
"${pin[@]}" "$bench" --threads=1 --benchmark_format=json >"$ours" 2>/dev/null
PIN="${pin[*]}" python3 - "$ours" <<'PY'
import json, os, re, subprocess, sys

FRAMES = 300
PIXELS = 800 * 600
pin = os.environ.get("PIN", "").split()

def ffmpeg_seconds(chain):
    graph = f"testsrc2=s=800x600:r=25:d=0.04,{chain}"
    out = subprocess.run(pin + ["ffmpeg", "-hide_banner", "-nostats", "-filter_threads", "1", "-threads", "1",
                          "-f", "lavfi", "-i", graph, "-benchmark", "-f", "null", "-"],
                         capture_output=True, text=True).stderr
    times = re.findall(r"rtime=([0-9.]+)s", out)
    if not times:
        sys.exit("ffmpeg failed on " + chain + ":\n" + out[-800:])
    return float(times[-1])

cache = {}
def peer_mpps(fmt, filt):
    if (fmt, filt) not in cache:
        loop = f"format={fmt},loop=loop={FRAMES - 1}:size=1"
        best = None
        for _ in range(2):  # the faster of two runs on each side of the difference
            base = min(ffmpeg_seconds(loop), ffmpeg_seconds(loop))
            with_filter = ffmpeg_seconds(f"{loop},{filt}")
            t = with_filter - base
            best = t if best is None else min(best, t)
        # A filter that costs nothing measurable (vflip only turns the row pitch around) has no rate.
        cache[(fmt, filt)] = FRAMES * PIXELS / best / 1e6 if best > 0.005 else float("inf")
    return cache[(fmt, filt)]

COLORKEY = ("bgra", "colorkey=0x10E020:0.1", "colorkey")
CHROMAKEY = ("yuva444p", "chromakey=0x10E020:0.1", "chromakey")
MIXER = ("bgra", "colorchannelmixer=rr=0.5:gg=0.8:aa=0.7", "colorchannelmixer")
def boxblur(r): return ("gbrap", f"boxblur=lr={r}:lp=1:cr={r}:cp=1:ar={r}:ap=1", f"boxblur r={r}")
peers = {103: MIXER, 106: MIXER, 111: ("bgra", "lutrgb=r=negval:g=negval:b=negval", "lutrgb"),
         182: ("bgra", "lutrgb=r=negval:g=negval:b=negval", "lutrgb"),
         300: ("bgra", "hflip", "hflip"), 301: ("bgra", "vflip", "vflip"),
         29: CHROMAKEY, 131: CHROMAKEY, 72: None, 149: None, 78: None,
         439: ("bgra", "scroll=h=0.01", "scroll"), 440: ("bgra", "scroll=v=0.01", "scroll"),
         443: ("bgra", "scroll=h=0.01", "scroll"), 449: ("bgra", "scroll=v=0.01", "scroll"),
         282: ("bgra", "fade=t=in:st=0:d=1000:alpha=1", "fade alpha"),
         266: ("bgra", "rotate=0.5236", "rotate"),
         297: ("bgra", "lenscorrection=k1=0.2", "lenscorrection"), 419: ("bgra", "lenscorrection=k1=0.2", "lenscorrection"),
         676: ("bgra", "drawbox=t=10:c=black", "drawbox"), 679: ("bgra", "drawbox=t=10:c=gray", "drawbox")}
SHAPE_AND_BRIGHTNESS_KEYS = {28, 130, 546, 547, 30, 288, 548, 549, 31, 289, 247, 248, 181, 241, 244, 243}
ADJUST_WITH = {252, 253, 254, 255, 550, 551, 290, 291, 552, 553, 292, 293, 260, 261, 256, 257, 258, 259}

rows = []
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    m = re.match(r"BM_Effect/(\d+)(?:/window:(\d+))?", b["name"])
    kind, window = int(m.group(1)), int(m.group(2) or 0)
    if kind in (149, 78):
        peer = boxblur(window // 2)
    elif kind == 72:
        peer = ("gbrp", "edgedetect=mode=colormix", "edgedetect")
    elif kind in SHAPE_AND_BRIGHTNESS_KEYS:
        peer = COLORKEY
    elif kind in ADJUST_WITH:
        peer = MIXER
    else:
        peer = peers[kind]
    theirs = peer_mpps(peer[0], peer[1])
    rows.append((kind, b.get("label", ""), window, b["mpps"], peer[2], theirs))

print(f"{'type':>5} {'effect':<26} {'window':>6} {'corvex MP/s':>12}  {'ffmpeg filter':<18} {'MP/s':>8} {'ratio':>7}")
for kind, name, window, mine, peer, theirs in rows:
    if theirs == float("inf"):
        print(f"{kind:>5} {name[:26]:<26} {window or '':>6} {mine:12.0f}  {peer:<18} {'free':>8} {'-':>7}")
    else:
        print(f"{kind:>5} {name[:26]:<26} {window or '':>6} {mine:12.0f}  {peer:<18} {theirs:8.0f} {mine / theirs:6.1f}x")

colorkey = peer_mpps(COLORKEY[0], COLORKEY[1])
keys = [r for r in rows if r[0] in SHAPE_AND_BRIGHTNESS_KEYS | {29, 131}]
print()
print(f"slowest per-pixel key: {min(r[3] for r in keys):.0f} MP/s = {min(r[3] for r in keys) / colorkey:.1f} x colorkey (aim 2)")
for kind in (111, 266):
    r = next(r for r in rows if r[0] == kind)
    print(f"{r[1]}: {r[3] / r[5]:.1f} x {r[4]} (aim 1)")
for kind in (149, 72):
    mine = [r for r in rows if r[0] == kind]
    print(f"{mine[0][1]}: at least {min(r[3] / r[5] for r in mine):.1f} x {mine[0][4].split()[0]} at every window (aim 3); "
          f"33 x 33 takes {mine[0][3] / mine[-1][3]:.2f} x the time of 3 x 3 (aim 1.5)")
PY
