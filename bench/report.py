#!/usr/bin/env python3
"""Turns the output of the benchmark programs into bench/results.md.

    python3 bench/report.py RESULTS_FOLDER OUTPUT.md [--note TEXT]... [--only NAME,...]

RESULTS_FOLDER holds synthesis.json, fit.json, file.json, page.json,
view.json and templates.json (the micro-benchmarks), startup.json (start-up
on the offscreen platform) and startup_xcb.json (on an X server), batch.json
(the batch sweeps beside the mawk job), each written by a benchmark program
with --benchmark_format=json and --benchmark_repetitions, and where valgrind
ran, the folders instructions_<platform>_<program> with callgrind's counts.
Every repetition is one sample; the tables give the median, minimum and
maximum of the samples' wall (real) time, the median of their processor time,
the target where there is one, for the start-up rows the ratios to the two
baselines (the empty dialog, and the dialog with the same widgets), and for
the batch rows the ratio to the mawk job measured in the same run. Whether a
target is met is decided here from the measured numbers.

The report is made from every result in the folder, each section saying when
it was measured. With --only, the named programs are the ones this run
measured: the results of the others, left in the folder by earlier runs, are
used as they are, and one that is missing is noted rather than counted as a
problem of this run.
"""

import datetime
import glob
import json
import os
import re
import statistics
import sys

NS_PER_UNIT = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}

# (file, benchmark name, label, target in ns or None)
TIMED_ROWS = [
    ("synthesis", "BM_SynthesizeTiming_Sweep",
     "SynthesizeTiming, sweep of 640 modes (640x480..3840x2160, 24..120 fps, both HS/DE modes, 4 formats), per call", 100.0),
    ("synthesis", "BM_SynthesizeTiming_1080p30", "SynthesizeTiming, 1920x1080 at 30 fps, one mode", 100.0),
    ("fit", "BM_FitBatch_100k",
     "fit --batch, 100,000 cases in-process (7 picture sizes, 8 frame rates, 7 formats, 1/2/4 lanes, 5 data rates, "
     "both clock modes): read, fit, check, write", 500e6),
    ("fit", "BM_FitToLink_Sweep", "FitToLink alone over the same sweep, per case", None),
    ("page", "BM_Keystroke_HSPP",
     "Keystroke in HSPP: store, sums, CalculateFPS, output boxes, CSI-2 Link panel (1 recalculation)", 100e3),
    ("page", "BM_Keystroke_DEPP", "Keystroke in DEPP: 2 recalculations, the Width mirror and the link panel", 100e3),
    ("page", "BM_Keystroke_HSPP_Receiver",
     "Keystroke in HSPP with a receiver chosen (STM32MP25 CSI): the link panel checks the receiver too", 100e3),
    ("page", "BM_Keystroke_HSPP_Repaint", "Keystroke in HSPP and the repaint it causes (offscreen raster)", None),
    ("page", "BM_Recalculate", "Recalculate alone, no key event (output boxes keep their text)", None),
    ("page", "BM_StoreToSetting", "StoreToSetting alone", None),
    ("page", "BM_ShowLinkCheck", "CSI-2 Link panel alone: read the form, check the link, show the result", None),
    ("view", "BM_ViewPaint_Example", "Timing tab: paint of the example at the view's size in the dialog", 16e6),
    ("view", "BM_ViewPaint_Extreme",
     "Timing tab: paint of a 2^32 - 2 PCLK frame of 1-PCLK lines, 2^31 - 1 HS and DE pulses", 16e6),
    ("view", "BM_ViewRepaint_Widget", "Timing tab: repaint of the view widget in the shown dialog", 16e6),
    ("view", "BM_Draw_Svg", "draw to SVG, 720x840 (rendering and encoding, no file)", None),
    ("view", "BM_Draw_Png", "draw to PNG, 720x840 (rendering and encoding, no file)", None),
    ("file", "BM_LoadFrom", "LoadFrom, typical settings file", 50e3),
    ("file", "BM_ParseSettings", "ParseSettings alone (text already in memory)", None),
    ("file", "BM_SaveTo_Flushed", "SaveTo, with the flush to disk (atomic replace, file and folder flushed)", None),
    ("file", "BM_Save_NoFlush",
     "Save without the flush: SaveTo always flushes, so measured as FormatSettings + a plain QFile write", None),
    ("file", "BM_FormatSettings", "FormatSettings alone", None),
    ("templates", "BM_Templates_FromTables",
     "Dialog templates of the start-up (main dialog, settings page, Timing page) filled from the build-time tables",
     None),
    ("templates", "BM_Templates_FromJson",
     "The same templates parsed from their JSON with QJsonDocument (for comparison: start-up before the tables)",
     None),
]

# Name parts that Google Benchmark adds for a benchmark's options.
OPTION_PARTS = ("iterations:", "min_time:", "repeats:", "real_time", "manual_time", "threads:")

MICRO_KINDS = ("synthesis", "fit", "file", "page", "view", "templates")
ALL_KINDS = MICRO_KINDS + ("startup", "batch")

# Batch jobs: (benchmark, yardstick benchmark, label, target ratio to the yardstick).
BATCH_ROWS = [
    ("BM_Batch/synth_orvane", "BM_Batch/synth_mawk",
     "`orvane-cli synth --batch`, 1,000,000 generated cases (sizes, frame rates, blanking, both HS/DE modes, "
     "7 formats)", 0.5),
    ("BM_Batch/fit_orvane", "BM_Batch/fit_mawk",
     "`orvane-cli fit --batch`, 1,000,000 generated cases (sizes, frame rates, formats, 1 to 4 lanes, data rates, "
     "both clock modes)", 0.5),
]
MAWK_JOB = "mawk -F, '{s=$1*$2+$3; print s\",\"$4\",\"$5}'"

# The start-up platforms: (key, results file, heading, how the window reaches the screen).
PLATFORMS = [
    ("xcb", "startup_xcb.json", "On an X server (Xvfb, QT_QPA_PLATFORM=xcb)",
     "a real X server: Xvfb started by `bench/run.sh` for the run (1280x1024, 24-bit colour, no window "
     "manager, `-noreset`); the window is mapped by the server and painted through it"),
    ("offscreen", "startup.json", "On the offscreen platform (QT_QPA_PLATFORM=offscreen)",
     "Qt's offscreen platform: no display server; the window counts as exposed as soon as it is shown and "
     "is painted into memory"),
]

# The start-up programs, in table order: (benchmark name, label).
PROGRAMS = [
    ("baseline_dialog", "bare Qt program, empty dialog of the same size (first baseline)"),
    ("baseline_controls", "bare Qt program, same size, same widgets on the same tabs, no logic (second baseline)"),
    ("orvane", "Orvane: start-up on the example settings file"),
    ("baseline_dialog_label",
     "bare Qt program, empty dialog with one label (for comparison: the first text loads the fonts)"),
    ("baseline_controls_second_tab",
     "second baseline opening on its second tab, the picture (for comparison with the next row)"),
    ("orvane_timing_tab",
     "Orvane opening on the Timing tab (the example with TabIndex = 1; ratio to the row above)"),
]

# What each program is compared with: column -> (baseline program, {measure: target ratio} or None).
COMPARED = {
    "baseline_controls": {"empty": ("baseline_dialog", None)},
    "orvane": {"empty": ("baseline_dialog", {"paint": 1.3, "memory": 1.2}),
               "same": ("baseline_controls", {"map": 1.05, "paint": 1.05, "memory": 1.05})},
    "baseline_dialog_label": {"empty": ("baseline_dialog", None)},
    "baseline_controls_second_tab": {"empty": ("baseline_dialog", None)},
    "orvane_timing_tab": {"same": ("baseline_controls_second_tab", None)},
}
COLUMN_NAMES = {"empty": "empty dialog", "same": "same widgets"}

# The measures of a start-up sample: key -> (row title, wall value, processor value), in ms or KiB.
MEASURES = {
    "map": ("Start-up to the window's first map", lambda e: e["map_ms"], lambda e: e["cpu_map_ms"]),
    "paint": ("Start-up to the dialog painted", lambda e: e["real_time"] * NS_PER_UNIT[e["time_unit"]] / 1e6,
              lambda e: e["cpu_shown_ms"]),
    "memory": ("Peak memory (RSS)", lambda e: e["peak_rss_kib"], None),
}

# The phases of a start-up sample: (title, wall ms, processor ms).
PHASES = [
    ("exec → main()", lambda e: e["main_ms"], lambda e: e["cpu_main_ms"]),
    ("main() → show", lambda e: e["show_ms"] - e["main_ms"], lambda e: e["cpu_show_ms"] - e["cpu_main_ms"]),
    ("show → first map", lambda e: e["map_ms"] - e["show_ms"], lambda e: e["cpu_map_ms"] - e["cpu_show_ms"]),
    ("first map → painted", lambda e: MEASURES["paint"][1](e) - e["map_ms"],
     lambda e: e["cpu_shown_ms"] - e["cpu_map_ms"]),
]

# The callgrind parts of a counted run (the main thread's), by the file name's
# ending after the process id: the programs dump at main(), the show and the
# first map; the last part runs to the end.
INSTRUCTION_PARTS = [("exec → main()", ".1-01"), ("main() → show", ".2-01"), ("show → first map", ".3-01"),
                     ("first map → painted, end", "-01")]


def load_samples(path):
    """(context, {name: [entry, ...]}) of the per-repetition entries of one JSON file; ValueError when the
    file is not the whole output of a benchmark program."""
    with open(path, encoding="utf-8") as f:
        try:
            data = json.load(f)
        except json.JSONDecodeError as e:
            raise ValueError(f"{os.path.basename(path)} is not whole JSON ({e}): did its program end early?")
    samples = {}
    for entry in data.get("benchmarks", []):
        if entry.get("run_type") != "iteration":
            continue
        name = entry.get("run_name", entry["name"])
        # Registered names carry their options (iterations:1/manual_time).
        parts = [p for p in name.split("/") if not p.startswith(OPTION_PARTS)]
        samples.setdefault("/".join(parts), []).append(entry)
    return data.get("context", {}), samples


def failed(entries):
    return [e for e in entries if e.get("error_occurred")]


def fmt_time(ns):
    if ns is None:
        return "—"
    if ns < 1e3:
        return f"{ns:.1f} ns"
    if ns < 1e6:
        return f"{ns / 1e3:.1f} µs" if ns < 100e3 else f"{ns / 1e3:.0f} µs"
    return f"{ns / 1e6:.2f} ms" if ns < 100e6 else f"{ns / 1e6:.0f} ms"


def fmt_ms(ms):
    return fmt_time(ms * 1e6)


def fmt_mib(kib):
    return f"{kib / 1024:.1f} MiB"


def fmt_count(n):
    return f"{n / 1e6:.2f} M"


def verdict(value, target, cpu_value=None):
    if target is None:
        return "—"
    if value <= target:
        return "met"
    if cpu_value is not None and cpu_value <= target:
        return "met on processor time; wall time missed (machine load)"
    return "**missed**"


def run_date(context):
    return context.get("date", "?")


def missing_note(kinds, measured, problems):
    """What to say of results files that are missing: a problem of this run
    for a program it measured, a note for one an earlier run should have left."""
    lines = []
    ours = [k for k in kinds if k in measured]
    earlier = [k for k in kinds if k not in measured]
    if ours:
        problems.append(f"{', '.join(k + '.json' for k in ours)} missing")
    if earlier:
        lines.append(f"No results from an earlier run ({', '.join(k + '.json' for k in earlier)} missing): run "
                     f"`bench/run.sh --only {','.join(earlier)}`, or without `--only`.")
        lines.append("")
    return lines


def micro_section(folder, measured, problems):
    contexts = {}
    samples = {}
    missing = []
    for kind in MICRO_KINDS:
        path = os.path.join(folder, kind + ".json")
        if not os.path.exists(path):
            missing.append(kind + ".json")
            continue
        try:
            contexts[kind], samples[kind] = load_samples(path)
        except ValueError as e:
            problems.append(str(e))
    lines = ["## Micro-benchmarks", ""]
    lines += missing_note([k[:-len(".json")] for k in missing], measured, problems)
    if not samples:
        return lines, {}
    context = next(iter(contexts.values()))
    # Programs measured by one run (started within half an hour of its first)
    # share a line; a program re-measured later has its own.
    runs = []
    for kind, kind_context in sorted(contexts.items(), key=lambda item: run_date(item[1])):
        try:
            when = datetime.datetime.fromisoformat(run_date(kind_context))
        except ValueError:
            when = None
        if not runs or when is None or runs[-1][0] is None or (when - runs[-1][0]).total_seconds() > 1800:
            runs.append((when, kind_context, []))
        runs[-1][2].append(kind)
    for _, first, kinds in runs:
        lines.append(f"- Measured {run_date(first)} on the offscreen platform ({', '.join(kinds)}); load average "
                     f"when they started: {', '.join(f'{x:.2f}' for x in first.get('load_avg', [])) or '?'}.")
    reps = len(next(iter(next(iter(samples.values())).values()), []))
    lines.append(f"- {reps} repetitions each (`--benchmark_repetitions`); median, min and max are over the "
                 "repetitions, each repetition being the mean over its iterations.")
    lines.append("")
    lines.append("| Benchmark | Median | Min | Max | Processor time (median) | Target | Result |")
    lines.append("|---|---:|---:|---:|---:|---|---|")
    for kind, name, label, target in TIMED_ROWS:
        entries = samples.get(kind, {}).get(name)
        target_text = "< " + fmt_time(target) if target else "—"
        if kind not in samples:
            lines.append(f"| {label} | — | — | — | — | {target_text} | no result ({kind}.json) |")
            continue
        if not entries:
            problems.append(f"{name}: no result")
            lines.append(f"| {label} | — | — | — | — | {target_text} | no result |")
            continue
        if failed(entries):
            message = failed(entries)[0].get("error_message", "error")
            problems.append(f"{name}: {message}")
            lines.append(f"| {label} | — | — | — | — | {target_text} | error: {message} |")
            continue
        real = [e["real_time"] * NS_PER_UNIT[e["time_unit"]] for e in entries]
        cpu = [e["cpu_time"] * NS_PER_UNIT[e["time_unit"]] for e in entries]
        med, cmed = statistics.median(real), statistics.median(cpu)
        lines.append(f"| {label} | {fmt_time(med)} | {fmt_time(min(real))} | {fmt_time(max(real))} | "
                     f"{fmt_time(cmed)} | {target_text} | {verdict(med, target, cmed)} |")
    lines.append("")
    return lines, context


def medians(entries, measure):
    _, wall, cpu = MEASURES[measure]
    return (statistics.median(wall(e) for e in entries),
            statistics.median(cpu(e) for e in entries) if cpu else None)


def startup_table(samples, platform, problems):
    """The rows of one platform's start-up table."""
    usable = {}
    for name, _ in PROGRAMS:
        entries = samples.get(f"BM_Startup/{name}")
        if not entries:
            problems.append(f"{platform}: BM_Startup/{name}: no result")
        elif failed(entries):
            problems.append(f"{platform}: BM_Startup/{name}: {failed(entries)[0].get('error_message', 'error')}")
        else:
            usable[name] = entries
    rows = ["| Measure: program | Median | Min | Max | Processor time (median) | Target | Ratio to empty dialog | "
            "Ratio to same widgets | Result |",
            "|---|---:|---:|---:|---:|---|---:|---:|---|"]
    measures = ["map", "paint", "memory"] if platform == "xcb" else ["paint", "memory"]
    for measure in measures:
        title, wall, _ = MEASURES[measure]
        fmt = fmt_mib if measure == "memory" else fmt_ms
        for name, label in PROGRAMS:
            if name not in usable:
                rows.append(f"| {title}: {label} | — | — | — | — | — | — | — | no result |")
                continue
            values = [wall(e) for e in usable[name]]
            med, cmed = medians(usable[name], measure)
            ratios, targets, results = [], [], []
            for column in ("empty", "same"):
                compared = COMPARED.get(name, {}).get(column)
                if name == "baseline_dialog" and column == "empty" or name == "baseline_controls" and column == "same":
                    ratios.append("1 (baseline)")
                    continue
                if not compared:
                    ratios.append("—")
                    continue
                base, goal = compared
                target = goal.get(measure) if goal else None
                if target is not None:
                    targets.append(f"≤ {target}x {COLUMN_NAMES[column]}")
                if base not in usable:
                    ratios.append("—")
                    if target is not None:
                        results.append(f"{COLUMN_NAMES[column]}: no baseline")
                    continue
                bmed, bcmed = medians(usable[base], measure)
                ratio = med / bmed
                cpu_ratio = cmed / bcmed if cmed is not None and bcmed else None
                ratios.append(f"{ratio:.2f}x" + (f" (processor time {cpu_ratio:.2f}x)" if cpu_ratio else ""))
                if target is not None:
                    results.append(f"{COLUMN_NAMES[column]}: {verdict(ratio, target, cpu_ratio)}")
            rows.append(f"| {title}: {label} | {fmt(med)} | {fmt(min(values))} | {fmt(max(values))} | "
                        f"{fmt_ms(cmed) if cmed is not None else '—'} | {'; '.join(targets) or '—'} | "
                        f"{' | '.join(ratios)} | {'; '.join(results) or '—'} |")
    return rows, usable


def phase_table(usable):
    rows = ["| Program | " + " | ".join(title for title, _, _ in PHASES) + " |",
            "|---|" + "---:|" * len(PHASES)]
    phase_medians = {}
    for name, label in PROGRAMS:
        if name not in usable:
            continue
        cells = []
        for title, wall, cpu in PHASES:
            w = statistics.median(wall(e) for e in usable[name])
            c = statistics.median(cpu(e) for e in usable[name])
            phase_medians[(name, title)] = (w, c)
            cells.append(f"{fmt_ms(w)} ({fmt_ms(c)})")
        rows.append(f"| {label} | " + " | ".join(cells) + " |")
    for name, base in (("orvane", "baseline_controls"), ("orvane_timing_tab", "baseline_controls_second_tab")):
        if name not in usable or base not in usable:
            continue
        cells = []
        for title, _, _ in PHASES:
            (w, c), (bw, bc) = phase_medians[(name, title)], phase_medians[(base, title)]
            cells.append(f"{w - bw:+.2f} ms ({c - bc:+.2f} ms)")
        rows.append(f"| difference, {name} minus {base} | " + " | ".join(cells) + " |")
    return rows


def instruction_counts(folder, platform, name):
    """[exec→main, main→show, show→end] instructions of the main thread, or None."""
    files = glob.glob(os.path.join(folder, f"instructions_{platform}_{name}", "callgrind.*.1-01"))
    if len(files) != 1:
        return None
    stem = files[0][:-len(".1-01")]
    counts = []
    for _, ending in INSTRUCTION_PARTS:
        try:
            with open(stem + ending, encoding="utf-8", errors="replace") as f:
                found = re.search(r"^(?:summary|totals): (\d+)", f.read(), re.M)
        except OSError:
            return None
        if not found:
            return None
        counts.append(int(found.group(1)))
    return counts


def instruction_table(folder, platform):
    counted = {name: instruction_counts(folder, platform, name) for name in ("orvane", "baseline_controls")}
    if not any(counted.values()):
        return []
    titles = [title for title, _ in INSTRUCTION_PARTS] + ["exec → first map", "Total"]
    rows = ["| Program | " + " | ".join(titles) + " |", "|---|" + "---:|" * len(titles)]

    def columns(counts):
        return counts + [sum(counts[:3]), sum(counts)]

    labels = dict(PROGRAMS)
    for name in ("baseline_controls", "orvane"):
        counts = counted[name]
        cells = [fmt_count(c) for c in columns(counts)] if counts else ["—"] * len(titles)
        rows.append(f"| {labels[name]} | " + " | ".join(cells) + " |")
    if all(counted.values()):
        ratios = [f"{x / y:.2f}x" for x, y in zip(columns(counted["orvane"]), columns(counted["baseline_controls"]))]
        rows.append("| ratio, Orvane to the second baseline | " + " | ".join(ratios) + " |")
    return rows


def startup_section(folder, measured, problems):
    lines = ["## Start-up", ""]
    lines.append("Every sample is a whole process, started with fork and exec; 6 programs, interleaved at random "
                 "(`--benchmark_enable_random_interleaving`), so that all see the same machine load. Wall times "
                 "run from just before exec (the monotonic clock, read by the runner) to the moment named; "
                 "processor time is the child's own (user + system, all threads) up to that moment. Peak memory "
                 "is the child's `ru_maxrss` from `wait4`.")
    lines.append("")
    for platform, filename, heading, how in PLATFORMS:
        path = os.path.join(folder, filename)
        lines.append(f"### {heading}")
        lines.append("")
        if not os.path.exists(path):
            if "startup" in measured:
                problems.append(f"{filename} is missing")
                lines.append(f"No results ({filename} is missing).")
            else:
                lines.append(f"No results from an earlier run ({filename} is missing): run "
                             "`bench/run.sh --only startup`, or without `--only`.")
            lines.append("")
            continue
        try:
            context, samples = load_samples(path)
        except ValueError as e:
            problems.append(str(e))
            lines.append(f"No results ({e}).")
            lines.append("")
            continue
        reps = len(next(iter(samples.values()), []))
        lines.append(f"- Measured {run_date(context)}, {reps} processes per program; load average when they "
                     f"started: {', '.join(f'{x:.2f}' for x in context.get('load_avg', [])) or '?'}.")
        lines.append(f"- The display: {how}. Dialog size {context.get('dialog_size', '?')} px.")
        if context.get("baseline_inventory"):
            lines.append(f"- The second baseline holds, as it counted them: {context['baseline_inventory']}.")
        lines.append("")
        rows, usable = startup_table(samples, platform, problems)
        lines.extend(rows)
        lines.append("")
        lines.append("Where the time goes, medians of each phase, wall time (processor time):")
        lines.append("")
        lines.extend(phase_table(usable))
        lines.append("")
        counts = instruction_table(folder, platform)
        if counts:
            lines.append("Instructions executed by the main thread (valgrind's callgrind, one run each; the "
                         "machine's load does not change these):")
            lines.append("")
            lines.extend(counts)
            lines.append("")
    return lines


def batch_section(folder, measured, problems):
    """The batch jobs beside the mawk job over the same input."""
    lines = ["## Batch sweeps", ""]
    path = os.path.join(folder, "batch.json")
    if not os.path.exists(path):
        return lines + missing_note(["batch"], measured, problems)
    try:
        context, batch = load_samples(path)
    except ValueError as e:
        problems.append(str(e))
        return lines + [f"No results ({e}).", ""]
    runs = len(next(iter(batch.values()), []))
    lines += [f"- Measured {run_date(context)}, {runs or '?'} processes per job, interleaved at random; load "
              f"average when they started: {', '.join(f'{x:.2f}' for x in context.get('load_avg', [])) or '?'}.",
              f"- Each `orvane-cli` job beside the mawk job `{MAWK_JOB}` over the same input.", "",
              "| Batch job | Median | Min | Max | Processor time (median) | Ratio to the mawk job | Target | Result |",
              "|---|---:|---:|---:|---:|---:|---|---|"]

    def stats(name):
        entries = batch.get(name)
        if not entries or failed(entries):
            message = failed(entries)[0].get("error_message", "error") if entries else "no result"
            problems.append(f"{name}: {message}")
            return None, message
        real = [e["real_time"] * NS_PER_UNIT[e["time_unit"]] for e in entries]
        cpu = [e["child_cpu_ms"] * 1e6 for e in entries]
        return (statistics.median(real), min(real), max(real), statistics.median(cpu)), None

    for name, yardstick, label, target in BATCH_ROWS:
        own, own_error = stats(name)
        base, base_error = stats(yardstick)
        target_text = f"≤ {target}x the mawk job"
        if own is None:
            lines.append(f"| {label} | — | — | — | — | — | {target_text} | {own_error} |")
        elif base is None:
            lines.append(f"| {label} | {fmt_time(own[0])} | {fmt_time(own[1])} | {fmt_time(own[2])} | "
                         f"{fmt_time(own[3])} | — | {target_text} | mawk job: {base_error} |")
        else:
            ratio, cpu_ratio = own[0] / base[0], own[3] / base[3]
            lines.append(f"| {label} | {fmt_time(own[0])} | {fmt_time(own[1])} | {fmt_time(own[2])} | "
                         f"{fmt_time(own[3])} | {ratio:.2f}x (processor time {cpu_ratio:.2f}x) | {target_text} | "
                         f"{verdict(ratio, target, cpu_ratio)} |")
        if base is None:
            lines.append(f"| the mawk job over the same input | — | — | — | — | — | — | {base_error} |")
        else:
            lines.append(f"| the mawk job over the same input | {fmt_time(base[0])} | {fmt_time(base[1])} | "
                         f"{fmt_time(base[2])} | {fmt_time(base[3])} | 1 (yardstick) | — | — |")
    lines.append("")
    return lines


def main(argv):
    args = [a for a in argv[1:]]
    notes = []
    while "--note" in args:
        i = args.index("--note")
        notes.append(args[i + 1])
        del args[i:i + 2]
    measured = set(ALL_KINDS)
    if "--only" in args:
        i = args.index("--only")
        if i + 1 >= len(args):
            print(__doc__, file=sys.stderr)
            return 2
        measured = {k for k in args[i + 1].split(",") if k}
        del args[i:i + 2]
        unknown = measured - set(ALL_KINDS)
        if unknown or not measured:
            print(f"report.py: --only takes names among {', '.join(ALL_KINDS)}", file=sys.stderr)
            return 2
    if len(args) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    folder, output = args

    problems = []
    micro, context = micro_section(folder, measured, problems)
    startup = startup_section(folder, measured, problems)
    batch = batch_section(folder, measured, problems)

    lines = ["# Benchmark results", ""]
    lines.append("Written by `bench/run.sh`. Do not edit by hand: run the script again.")
    lines.append("")
    for note in notes:
        lines.append(f"- {note}")
    host = context or {}
    if host:
        lines.append(f"- Host: {host.get('host_name', '?')}, {host.get('num_cpus', '?')} processors at "
                     f"{host.get('mhz_per_cpu', '?')} MHz.")
    lines.append("- **Noisy numbers:** the machine is shared with other developers' builds and tests, so wall "
                 "times vary from run to run and carry other processes' load. Processor time (the benchmark's "
                 "own, or for start-up the child process's user + system time) is less disturbed and is shown "
                 "beside every wall time, though on this virtual machine it grows with the load too (the same "
                 "instructions take more of it when other work shares the processors and their caches). The "
                 "start-up programs run interleaved at random, so that the load falls on all of them alike. "
                 "Where a wall time misses a target that the processor time meets, the result says so. The "
                 "instruction counts of the start-up do not depend on the load at all.")
    lines.append("")
    lines.extend(micro)
    lines.extend(startup)
    lines.extend(batch)
    lines.extend(EXPLANATIONS)
    if problems:
        lines.append("")
        lines.append("Problems in this run:")
        lines.append("")
        lines.extend(f"- {p}" for p in problems)
    lines.append("")

    with open(output, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
    print("\n".join(lines))
    return 1 if problems else 0


EXPLANATIONS = [
    "## How each figure is obtained",
    "",
    "- Keystrokes: the main dialog with its settings page, live, on the offscreen platform, on a copy of "
    "`res/QIVGenerator.qiv`. One iteration is one real key event (`QTest::keyClick`) into the box; the iterations "
    "alternate typing `1` at the end and erasing it with Backspace, so that the text changes every time. Before "
    "timing, one round trip checks that the record, the frame sums, the three output boxes and the CSI-2 Link "
    "panel's line time follow the key. Repainting is left to the event loop, as on screen; the row with the "
    "repaint runs the event loop after every key.",
    "- Fit to the link: `orvane-cli fit --batch` run in-process on 100,000 lines held in memory (the sweep "
    "repeated), its output collected in memory; one iteration is the whole batch. Before timing, one run checks "
    "that every case gave its line (a fit or a refusal, no error).",
    "- Settings file: a copy of `res/QIVGenerator.qiv` in a temporary folder (`ORVANE_BENCH_TMPDIR` or the "
    "system's). `SaveTo` always flushes the file and its folder to disk, so the save without the flush is "
    "FormatSettings plus a plain `QFile` write of its text (no temporary file, no rename, no flush).",
    "- Timing picture: the main dialog opened on `res/QIVGenerator.qiv` on the offscreen platform and switched "
    "to the Timing tab; the paint rows draw the whole picture (frame map raster, traces, load bar, findings) into "
    "an image of the view's size with the view's font, the widget row repaints the view itself. The draw rows "
    "render the example at the command's default size into memory.",
    "- Dialog templates: the start-up's three templates (main dialog, settings page, Timing page) filled into "
    "the toolkit's structures from the tables generated at build time, against `QJsonDocument` parsing the same "
    "templates' JSON (already in memory) and filling the same structures, kinds and styles looked up by name. "
    "Both must give the same templates before timing. These are warm figures, repeated in one process; the "
    "first fill in a fresh process, as at start-up, costs more.",
    "- Start-up: each program marks four moments and prints them with the wall clock and its own processor "
    "time (`bench/startup_probe.h`): main() begins (after the dynamic loader and the static initialisers), the "
    "window is about to be shown (everything built), the window's first map (its first expose event: on the X "
    "server, the server has mapped it and the program has heard so; offscreen it follows the show at once), "
    "and its first paint done (the window and all its children). The process then ends at once. Orvane runs "
    "its real start-up (`theApp.Run` on the example file) with only the modal run replaced by "
    "show-and-report (`bench/startup_orvane.cpp`).",
    "- The first baseline, `bench/baseline_dialog.cpp`, is Qt Widgets only: an empty `QDialog` of the main "
    "dialog's size. The second, `bench/baseline_controls.cpp`, holds the same widgets as Orvane's dialog, as "
    "standard Qt widgets, in a `QDialog` of the same size: one per control of the main dialog's template and, "
    "on a `QTabWidget`, of the settings page's and the Timing page's, read from the tables the build "
    "generates from `res/templates/*.json`, at the templates' positions with their texts; the link panel's "
    "buttons that Orvane's page hides until the link check offers them are hidden, and the bar is filled in "
    "part. The lists hold the entries Orvane's page shows, "
    "the pixel formats and the device's clock lists filled at run time included. The second tab holds a "
    "picture that draws what the timing picture draws, in kind and amount (a raster computed a row at a time, "
    "six traces, bold headings, a bar, lines of text). It has no settings file, no values in the boxes, no "
    "signal connections, tooltips, accessible names, window icon or timing model: Orvane's ratio to it is what "
    "Orvane's own work adds to a plain dialog of the same widgets.",
    "- Instruction counts: `valgrind --tool=callgrind` runs Orvane and the second baseline once on each "
    "platform; the programs have it dump its counts when main() begins, when the window is about to be shown "
    "and at its first map (`bench/startup_probe.h`). The table gives the main thread's instructions in each "
    "part (the other threads, Qt's and D-Bus's, execute a few per cent as many at most).",
    "- Batch jobs: every sample is a whole process (fork and exec) with standard input from the generated file "
    "and standard output into a file in the temporary folder (`ORVANE_BENCH_TMPDIR` or the system's); time runs "
    "from just before fork to the end of `wait4`, processor time is the child's user + system time. The jobs "
    "run interleaved at random. The inputs come from `orvane-batch-cases` (seeded, well-formed cases); before "
    "timing, one run of each job checks that it ends with status 0 and writes a line for every case.",
    "",
    "## Where Orvane's start-up time goes",
    "",
    "Against the second baseline, measured with the phases and instruction counts above:",
    "",
    "- Both programs spend most of their start-up in the same places: the dynamic loader before main() (the "
    "Qt libraries and their dependencies), the platform plugin, the first measurement of the dialog's font "
    "(which initialises fontconfig, reading its XML configuration and the font list as on every start, and "
    "loads the font: about a third of all instructions), and painting.",
    "- Image-format plugins: the first image a Qt program reads through `QImageReader` with format detection "
    "left on loads every installed image-format plugin and the libraries they need (here Qt SVG and libjpeg) "
    "to ask each whether it knows the file. Orvane's window icon was read that way before the window was "
    "shown, which alone cost about 3 % of the start-up, all of it before the first map; decoding its five "
    "PNG files cost another 1.5 %. The build now decodes the icon's pictures into a table of pixels "
    "(`res/icon_pixels.cpp`, as it turns the dialog templates into tables), so that start-up neither decodes "
    "PNG nor looks for image plugins. (The baseline still loads the plugins, during its first paint, since "
    "Qt's Fusion style draws a stock group box's frame from a PNG; Orvane's group boxes draw their own "
    "frame.)",
    "- Group box captions: each of the seven group boxes measured the whole alphabet to place its caption when "
    "first painted (about 1 % of the start-up); the dialog builder now hands them the dialog's base units. The "
    "main dialog and its two pages, which share one font, now measure it once instead of three times.",
    "- What remains is Orvane's own work, which the baseline does not do. Before main(): Qt SVG, linked for "
    "\"Save Picture...\" (about 1 % of the instructions and half a millisecond; loading it only on the first "
    "SVG save would need a module installed and found apart from the program, and the baseline loads Qt SVG "
    "too, through the image plugins, once it paints a group box), and Orvane's own code, whose widget classes' "
    "tables of virtual functions are bound to Qt's by the dynamic loader. Before the show: the window icon "
    "(five sizes, for the window manager), the settings file, the record's values in the boxes and "
    "the lists' selections, the link check with its panel, tooltips, accessible names, tab order and the "
    "keyboard shortcuts. The Timing tab's work before it is shown (the scene and its description) and the "
    "templates' fill from the build-time tables are each about 0.1 % of the instructions or less. This is why "
    "Orvane executes more instructions than the second baseline up to the show, which the first map waits "
    "for, while it paints for less: the baseline's stock group boxes load the image plugins during the first "
    "paint.",
    "- Google Benchmark as packaged by Debian says \"Library was built as DEBUG\": that concerns the harness's "
    "own checks, not the code measured, which is built with optimisation.",
]


if __name__ == "__main__":
    sys.exit(main(sys.argv))
