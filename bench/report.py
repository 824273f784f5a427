#!/usr/bin/env python3
"""Turns the JSON output of the benchmark programs into bench/results.md.

    python3 bench/report.py RESULTS_FOLDER OUTPUT.md [--only NAME,...] [--note TEXT]...

RESULTS_FOLDER holds synthesis.json, fit.json, file.json, page.json, view.json,
templates.json, startup.json and batch.json, each written by a benchmark program with
--benchmark_format=json and --benchmark_repetitions. Every repetition is one
sample; the table gives the median, minimum and maximum of the samples' wall
(real) time, the median of their processor time, the target where there is
one, and for the start-up rows the ratios to the two baselines (the empty
dialog, and the dialog with the same controls). Whether a target is met is
decided here from the measured numbers. The batch rows give each batch job's
ratio to the mawk job over the same input, measured in the same run.

With --only, only the named programs' JSON files are read, and OUTPUT.md, as
an earlier run wrote it, keeps every other row: the rows of the named programs
are replaced, and a note says when they were measured.
"""

import json
import os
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

# The two start-up baselines: (key, benchmark, name in the target and result cells).
BASELINES = [
    ("empty", "BM_Startup/baseline_dialog", "empty dialog"),
    ("controls", "BM_Startup/baseline_controls", "same controls"),
]
STARTUP_ROWS = [
    # (benchmark, label, {baseline key compared with: (time-ratio target, memory-ratio target) or None})
    ("BM_Startup/baseline_dialog", "bare Qt program, empty dialog of the same size (baseline)", {}),
    ("BM_Startup/baseline_controls",
     "bare Qt program, same size, same controls on the same tabs, no logic (second baseline)", {"empty": None}),
    ("BM_Startup/orvane", "Orvane: start-up on the example settings file",
     {"empty": (1.3, 1.2), "controls": (1.05, 1.05)}),
    ("BM_Startup/baseline_dialog_label",
     "bare Qt program, empty dialog with one label (for comparison: the first text loads the fonts)",
     {"empty": None}),
]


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
BATCH_BEGIN = "<!-- batch rows -->"
BATCH_END = "<!-- end of batch rows -->"
ALL_KINDS = ("synthesis", "fit", "file", "page", "view", "templates", "startup", "batch")


def batch_block(samples, problems):
    """The lines of the batch table and how it is measured, between markers."""
    batch = samples.get("batch", {})
    lines = [BATCH_BEGIN, "",
             "Batch sweeps: each `orvane-cli` job beside the mawk job `" + MAWK_JOB + "` over the same "
             "input, interleaved in one run.", "",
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
    runs = len(next(iter(batch.values()), []))
    lines += ["",
              f"- Batch jobs: {runs or '?'} processes per job, interleaved at random. Every sample is a whole "
              "process (fork and exec) with standard input from the generated file and standard output into a "
              "file in the temporary folder (`ORVANE_BENCH_TMPDIR` or the system's); time runs from just before "
              "fork to the end of `wait4`, processor time is the child's user + system time. The inputs come "
              "from `orvane-batch-cases` (seeded, well-formed cases); before timing, one run of each job checks "
              "that it ends with status 0 and writes a line for every case.",
              "", BATCH_END]
    return lines


def row_label(line):
    """The first cell of a table row, or None for a line that is not a row."""
    if not line.startswith("| "):
        return None
    return line[2:].split(" | ", 1)[0]


def patch(old_text, measured_rows, block, note):
    """OUTPUT.md of an earlier run with the measured rows (and the batch block)
    put in place of theirs, and `note` at the head of the notes."""
    lines = old_text.split("\n")
    replacements = {row_label(r): r for r in measured_rows}
    placed = set()
    for i, line in enumerate(lines):
        label = row_label(line)
        if label in replacements:
            lines[i] = replacements[label]
            placed.add(label)
    # A row the earlier run did not have goes after the row before it in
    # this run, or else at the end of the first table.
    previous = None
    for row in measured_rows:
        label = row_label(row)
        if label not in placed:
            labels = [row_label(line) for line in lines]
            if previous in labels:
                at = labels.index(previous) + 1
            else:
                at = next((i for i, l in enumerate(labels) if l == "Benchmark"), len(lines) - 1) + 1
                while at < len(lines) and lines[at].startswith("|"):
                    at += 1
            lines.insert(at, row)
            placed.add(label)
        previous = label
    if block is not None:
        if BATCH_BEGIN in lines and BATCH_END in lines:
            start, stop = lines.index(BATCH_BEGIN), lines.index(BATCH_END)
            lines[start:stop + 1] = block
        else:
            at = lines.index("How each figure is obtained:") if "How each figure is obtained:" in lines else len(lines)
            lines[at:at] = block + [""]
    # The note replaces an earlier note of a run of the same programs.
    prefix = note.split(":", 1)[0] + ":"
    lines = [line for line in lines if not line.startswith(prefix)]
    host = next((i for i, line in enumerate(lines) if line.startswith("- Host:")), None)
    if host is None:
        host = next((i for i, line in enumerate(lines) if line.startswith("- ")), len(lines))
    lines.insert(host, note)
    return "\n".join(lines)


def load_samples(path):
    """{name: [entry, ...]} of the per-repetition entries of one JSON file."""
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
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


def fmt_mib(kib):
    return f"{kib / 1024:.1f} MiB"


def verdict(value, target, cpu_value=None):
    if target is None:
        return "—"
    if value <= target:
        return "met"
    if cpu_value is not None and cpu_value <= target:
        return "met on processor time; wall time missed (machine load)"
    return "**missed**"


def main(argv):
    args = [a for a in argv[1:]]
    notes = []
    while "--note" in args:
        i = args.index("--note")
        notes.append(args[i + 1])
        del args[i:i + 2]
    only = None
    if "--only" in args:
        i = args.index("--only")
        only = [k for k in args[i + 1].split(",") if k]
        del args[i:i + 2]
        unknown = [k for k in only if k not in ALL_KINDS]
        if unknown or not only:
            print(f"report.py: --only takes names among {', '.join(ALL_KINDS)}", file=sys.stderr)
            return 2
    if len(args) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    folder, output = args
    kinds = only or list(ALL_KINDS)

    contexts = {}
    samples = {}
    problems = []
    for kind in kinds:
        path = os.path.join(folder, kind + ".json")
        if not os.path.exists(path):
            problems.append(f"{kind}.json is missing")
            continue
        contexts[kind], samples[kind] = load_samples(path)

    rows = []
    header = ("| Benchmark | Median | Min | Max | Processor time (median) | Target | "
              "Ratio to empty dialog | Ratio to same controls | Result |")
    rows.append(header)
    rows.append("|---|---:|---:|---:|---:|---|---:|---:|---|")

    def add_timed(kind, name, label, target):
        entries = samples.get(kind, {}).get(name)
        if not entries:
            problems.append(f"{name}: no result")
            rows.append(f"| {label} | — | — | — | — | {'< ' + fmt_time(target) if target else '—'} | — | — | no result |")
            return
        if failed(entries):
            message = failed(entries)[0].get("error_message", "error")
            problems.append(f"{name}: {message}")
            rows.append(f"| {label} | — | — | — | — | — | — | — | error: {message} |")
            return
        real = [e["real_time"] * NS_PER_UNIT[e["time_unit"]] for e in entries]
        cpu = [e["cpu_time"] * NS_PER_UNIT[e["time_unit"]] for e in entries]
        med, cmed = statistics.median(real), statistics.median(cpu)
        rows.append(
            f"| {label} | {fmt_time(med)} | {fmt_time(min(real))} | {fmt_time(max(real))} | {fmt_time(cmed)} | "
            f"{'< ' + fmt_time(target) if target else '—'} | — | — | {verdict(med, target, cmed)} |")

    for kind, name, label, target in TIMED_ROWS:
        if kind in kinds:
            add_timed(kind, name, label, target)

    startup = samples.get("startup", {})

    def medians(entries):
        """(wall ns, child processor ns, peak RSS KiB) medians of start-up samples."""
        return (statistics.median(e["real_time"] * NS_PER_UNIT[e["time_unit"]] for e in entries),
                statistics.median(e["child_cpu_ms"] * 1e6 for e in entries),
                statistics.median(e["peak_rss_kib"] for e in entries))

    base = {}
    for key, name, _ in BASELINES:
        entries = startup.get(name)
        if entries and not failed(entries):
            base[key] = medians(entries)

    memory_rows = []
    for name, label, compared in (STARTUP_ROWS if "startup" in kinds else []):
        entries = startup.get(name)
        if not entries or failed(entries):
            message = failed(entries)[0].get("error_message", "error") if entries else "no result"
            problems.append(f"{name}: {message}")
            rows.append(f"| Start-up to the dialog shown: {label} | — | — | — | — | — | — | — | {message} |")
            memory_rows.append(f"| Peak memory (RSS): {label} | — | — | — | — | — | — | — | {message} |")
            continue
        real = [e["real_time"] * NS_PER_UNIT[e["time_unit"]] for e in entries]
        rss = [e["peak_rss_kib"] for e in entries]
        med, cmed, rmed = medians(entries)
        time_ratios, rss_ratios = [], []
        time_targets, rss_targets, time_results, rss_results = [], [], [], []
        for key, base_name, base_label in BASELINES:
            if name == base_name:
                time_ratios.append("1 (baseline)")
                rss_ratios.append("1 (baseline)")
                continue
            if key not in compared:
                time_ratios.append("—")
                rss_ratios.append("—")
                continue
            targets = compared[key]
            if targets is not None:
                time_targets.append(f"≤ {targets[0]}x {base_label}")
                rss_targets.append(f"≤ {targets[1]}x {base_label}")
            if key not in base:
                problems.append(f"{name}: no ratio to the {base_label} baseline, which has no result")
                time_ratios.append("—")
                rss_ratios.append("—")
                if targets is not None:
                    time_results.append(f"{base_label}: no baseline")
                    rss_results.append(f"{base_label}: no baseline")
                continue
            btime, bcpu, brss = base[key]
            ratio, cpu_ratio, rss_ratio = med / btime, cmed / bcpu, rmed / brss
            time_ratios.append(f"{ratio:.2f}x (processor time {cpu_ratio:.2f}x)")
            rss_ratios.append(f"{rss_ratio:.2f}x")
            if targets is not None:
                time_results.append(f"{base_label}: {verdict(ratio, targets[0], cpu_ratio)}")
                rss_results.append(f"{base_label}: {verdict(rss_ratio, targets[1])}")
        rows.append(
            f"| Start-up to the dialog shown: {label} | {fmt_time(med)} | {fmt_time(min(real))} | "
            f"{fmt_time(max(real))} | {fmt_time(cmed)} | {'; '.join(time_targets) or '—'} | "
            f"{' | '.join(time_ratios)} | {'; '.join(time_results) or '—'} |")
        memory_rows.append(
            f"| Peak memory (RSS): {label} | {fmt_mib(rmed)} | {fmt_mib(min(rss))} | {fmt_mib(max(rss))} | — | "
            f"{'; '.join(rss_targets) or '—'} | {' | '.join(rss_ratios)} | {'; '.join(rss_results) or '—'} |")
    rows.extend(memory_rows)
    block = batch_block(samples, problems) if "batch" in kinds else None

    if only is not None:
        # Only some programs ran: their rows go into the earlier results.
        if not os.path.exists(output):
            print(f"report.py: --only needs the results of an earlier run in {output}", file=sys.stderr)
            return 2
        with open(output, encoding="utf-8") as f:
            old_text = f.read()
        note = (f"- Re-measured ({', '.join(only)}; `bench/run.sh --only`): " + " ".join(notes) +
                " Every other row is from the run above.")
        old_text = old_text.split("\nProblems in the re-measured rows:", 1)[0]
        text = patch(old_text, rows[2:], block, note)
        if problems:
            text = text.rstrip("\n") + "\n\nProblems in the re-measured rows:\n\n" + \
                "\n".join(f"- {p}" for p in problems) + "\n"
        with open(output, "w", encoding="utf-8") as f:
            f.write(text)
        print("\n".join(rows[2:] + (block or [])))
        return 1 if problems else 0

    context = next(iter(contexts.values()), {})
    startup_context = contexts.get("startup", {})
    repetitions = {k: len(next(iter(v.values()), [])) for k, v in samples.items()}

    lines = ["# Benchmark results", ""]
    lines.append("Written by `bench/run.sh`; each figure comes from one run of it. "
                 "Do not edit by hand: run the script again.")
    lines.append("")
    for note in notes:
        lines.append(f"- {note}")
    lines.append(f"- Host: {context.get('host_name', '?')}, {context.get('num_cpus', '?')} processors at "
                 f"{context.get('mhz_per_cpu', '?')} MHz; load average when the micro-benchmarks started: "
                 f"{', '.join(f'{x:.2f}' for x in context.get('load_avg', [])) or '?'}.")
    lines.append("- **Noisy numbers:** the machine is shared with other developers' builds and tests, so wall "
                 "times vary from run to run and carry other processes' load. Processor time (the benchmark's "
                 "own, or for start-up the child process's user + system time) is less disturbed and is shown "
                 "beside the median. Where a wall time misses a target that the processor time meets, the "
                 "result says so.")
    lines.append(f"- Samples: micro-benchmarks {repetitions.get('synthesis', '?')} repetitions each "
                 f"(`--benchmark_repetitions`), start-up {repetitions.get('startup', '?')} processes per "
                 "program, interleaved at random. Median, min and max are over the repetitions; each "
                 "micro-benchmark repetition is the mean over its iterations.")
    lines.append("")
    lines.extend(rows)
    lines.append("")
    if block is not None:
        lines.extend(block)
        lines.append("")
    lines.append("How each figure is obtained:")
    lines.append("")
    lines.append("- Keystrokes: the main dialog with its settings page, live, on the offscreen platform, "
                 "on a copy of `res/QIVGenerator.qiv`. One iteration is one real key event (`QTest::keyClick`) "
                 "into the box; the iterations alternate typing `1` at the end and erasing it with Backspace, "
                 "so that the text changes every time. Before timing, one round trip checks that the record, "
                 "the frame sums, the three output boxes and the CSI-2 Link panel's line time follow the key. Repainting is left to the event "
                 "loop, as on screen; the row with the repaint runs the event loop after every key.")
    lines.append("- Fit to the link: `orvane-cli fit --batch` run in-process on 100,000 lines held in memory "
                 "(the sweep repeated), its output collected in memory; one iteration is the whole batch. "
                 "Before timing, one run checks that every case gave its line (a fit or a refusal, no error).")
    lines.append("- Settings file: a copy of `res/QIVGenerator.qiv` in a temporary folder "
                 "(`ORVANE_BENCH_TMPDIR` or the system's). `SaveTo` always flushes the file and its folder "
                 "to disk, so the save without the flush is FormatSettings plus a plain `QFile` write of its "
                 "text (no temporary file, no rename, no flush).")
    lines.append("- Timing picture: the main dialog opened on `res/QIVGenerator.qiv` on the offscreen platform "
                 "and switched to the Timing tab; the paint rows draw the whole picture (frame map raster, "
                 "traces, load bar, findings) into an image of the view's size with the view's font, the "
                 "widget row repaints the view itself. The draw rows render the example at the command's "
                 "default size into memory.")
    lines.append("- Start-up: every sample is a whole process started with fork and exec on the offscreen "
                 "platform. Time runs from just before exec to the moment the child has painted its dialog "
                 "once (both read the monotonic clock); the child then ends at once. Peak memory is the "
                 "child's `ru_maxrss` from `wait4`. Orvane runs its real start-up (`theApp.Run` on the example "
                 "file) with only the modal run replaced by show-and-report. The first baseline is "
                 "`bench/baseline_dialog.cpp`: Qt Widgets only, an empty `QDialog` of the main dialog's size"
                 + (f" ({startup_context['dialog_size']} px)" if startup_context.get("dialog_size") else "")
                 + ". The second, `bench/baseline_controls.cpp`, is Qt Widgets only as well: a `QDialog` of "
                 "the same size holding what Orvane's dialog opens with, one standard widget per control of "
                 "the main dialog's template and, on a `QTabWidget`, of the settings page's and the Timing "
                 "page's (`QLineEdit`, `QComboBox` with the template's entries, `QCheckBox`, `QPushButton`, "
                 "`QLabel`, `QGroupBox`, a `QProgressBar` without text for the link-load bar, one plain "
                 "`QWidget` for the timing picture), at the templates' positions with their texts, read from "
                 "the tables the build generates from `res/templates/*.json`. It has no settings file, no "
                 "values in the boxes, no signal connections, tooltips, icon or picture: Orvane's ratio to it "
                 "is what Orvane's own work adds to a plain dialog of the same controls.")
    lines.append("- Dialog templates: the start-up's three templates (main dialog, settings page, Timing page) "
                 "filled into the toolkit's structures from the tables generated at build time, against "
                 "`QJsonDocument` parsing the same templates' JSON (already in memory) and filling the same "
                 "structures, kinds and styles looked up by name. Both must give the same templates before "
                 "timing. These are warm figures, repeated in one process; the first fill in a fresh "
                 "process, as at start-up, costs more.")
    lines.append("- Google Benchmark as packaged by Debian says \"Library was built as DEBUG\": that concerns "
                 "the harness's own checks, not the code measured, which is built with optimisation.")
    if problems:
        lines.append("")
        lines.append("Problems in this run:")
        lines.append("")
        lines.extend(f"- {p}" for p in problems)
    lines.append("")

    with open(output, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
    print("\n".join(rows))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
