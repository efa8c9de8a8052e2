#!/usr/bin/env python3
"""Reads sortbench's exports back with real readers and checks them against
one another and against the numbers they were made from.

  check_reports.py exports JSON CSV MARKDOWN SCHEMA
      the JSON against the schema, its statistics against its own samples;
      the CSV parsed back and the Markdown rendered (cmark-gfm), both against
      the JSON's figures
  check_reports.py chart SVG JSON WORK_DIR
      the SVG's bars, whiskers and CPU marks against its axis and the JSON's
      net times, then the bars measured in pictures of it drawn by librsvg
      and by Chromium
"""
import csv
import html.parser
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import xml.etree.ElementTree as ET

import jsonschema

BAR_RGB = (0x4A, 0x7F, 0xB5)
SVG = "{http://www.w3.org/2000/svg}"


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def check(condition, message):
    if not condition:
        fail(message)


def ms(seconds):
    return "%.3f" % (seconds * 1e3)


def check_json(document, schema):
    jsonschema.validate(document, schema, cls=jsonschema.Draft202012Validator)
    runs = document["context"]["runs"]
    for entry in document["entries"]:
        name = entry["label"]
        wall, cpu, s = entry["wall_s"], entry["cpu_s"], entry["statistics"]
        check(len(wall) == runs and len(cpu) == runs, f"{name}: {len(wall)} samples, not {runs}")
        check(s["median_s"] == statistics.median(wall), f"{name}: the median is not its samples'")
        check(s["min_s"] == min(wall) and s["max_s"] == max(wall), f"{name}: min or max")
        check(abs(s["cpu_median_s"] - statistics.median(cpu)) <= 1e-15, f"{name}: CPU median")
        mad = statistics.median(abs(x - s["median_s"]) for x in wall)
        check(abs(s["mad_s"] - mad) <= 1e-15, f"{name}: MAD {s['mad_s']} is not {mad}")
    baseline = [e for e in document["entries"] if e["baseline"]]
    check(len(baseline) == 1, "not one baseline entry")
    # An exchange is two writes; the baseline does nothing.
    for entry in document["entries"]:
        c = entry["counts"]
        check(c is not None, f"{entry['label']}: no counts")
        check(c["writes"] >= 2 * c["exchanges"], f"{entry['label']}: fewer writes than exchanges")
        check((c["comparisons"] == 0) == entry["baseline"], f"{entry['label']}: comparisons")
    base = baseline[0]["statistics"]["median_s"]
    for entry in document["entries"]:
        if not entry["baseline"]:
            s = entry["statistics"]
            # Each sample less its own baseline where it has one; else less
            # the baseline entry's median.
            own = entry.get("own_baseline_wall_s")
            net = (statistics.median(w - b for w, b in zip(entry["wall_s"], own)) if own
                   else s["median_s"] - base)
            check(abs(s["net_s"] - net) <= 1e-15, f"{entry['label']}: net")


def check_csv(path, document):
    with open(path, newline="") as file:
        rows = list(csv.DictReader(file))
    check(len(rows) == len(document["entries"]), f"{len(rows)} CSV rows")
    for row, entry in zip(rows, document["entries"]):
        s = entry["statistics"]
        check(int(row["number"]) == entry["number"] and row["label"] == entry["label"],
              f"CSV row {row['number']}: {row['label']}")
        check(row["baseline"] == ("true" if entry["baseline"] else "false"), "CSV baseline")
        check(int(row["runs"]) == len(entry["wall_s"]), "CSV runs")
        for key in ("median_s", "min_s", "max_s", "mad_s", "mad_percent", "cpu_median_s",
                    "net_s", "net_uncertainty_s", "ns_per_element"):
            check(float(row[key]) == s[key], f"CSV {entry['label']} {key}: {row[key]} != {s[key]}")
        ratio = s["ratio_to_fastest"]
        check((row["ratio_to_fastest"] == "") == (ratio is None), "CSV ratio missing or extra")
        if ratio is not None:
            check(float(row["ratio_to_fastest"]) == ratio, "CSV ratio")
        check(int(row["groups"]) == s["groups"], "CSV groups")
        calls = document["context"]["repeat_count"]
        for key in ("comparisons", "exchanges", "writes"):
            check(float(row[key + "_per_call"]) == entry["counts"][key] / calls,
                  f"CSV {entry['label']} {key}_per_call")
        check(int(row["working_bytes"]) == entry["counts"]["working_bytes"], "CSV working_bytes")


class Table(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.rows, self.cell = [], None

    def handle_starttag(self, tag, attrs):
        if tag == "tr":
            self.rows.append([])
        elif tag in ("td", "th"):
            self.cell = ""

    def handle_endtag(self, tag):
        if tag in ("td", "th"):
            self.rows[-1].append(self.cell.strip())
            self.cell = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data


def check_markdown(path, document):
    rendered = subprocess.run(["cmark-gfm", "-e", "table", path], capture_output=True,
                              text=True, timeout=60, check=True).stdout
    table = Table()
    table.feed(rendered)
    check(len(table.rows) == len(document["entries"]) + 1,
          f"the Markdown renders {len(table.rows)} table rows:\n{rendered}")
    header = table.rows[0]
    columns = ["#", "Entry", "Median [ms]", "Min [ms]", "Max [ms]", "Spread", "CPU median [ms]",
               "Net [ms]", "ns/element", "Ratio", "Comparisons", "Exchanges", "Writes",
               "Working bytes", "Note"]
    check(header == columns, f"Markdown header {header}")
    for cells, entry in zip(table.rows[1:], document["entries"]):
        s = entry["statistics"]
        base = entry["baseline"]
        ratio = s["ratio_to_fastest"]
        counts = entry.get("counts")
        calls = document["context"]["repeat_count"]

        def per_sort(kind):
            return "" if base or counts is None else "%.1f" % (counts[kind] / calls)

        expected = {
            "#": str(entry["number"]),
            "Entry": entry["label"],
            "Median [ms]": ms(s["median_s"]),
            "Min [ms]": ms(s["min_s"]),
            "Max [ms]": ms(s["max_s"]),
            "Spread": "%.1f %%" % s["mad_percent"],
            "CPU median [ms]": ms(s["cpu_median_s"]),
            "Net [ms]": "baseline" if base else ms(s["net_s"]) + " ± " + ms(s["net_uncertainty_s"]),
            "ns/element": "" if base else "%.2f" % s["ns_per_element"],
            "Ratio": "" if ratio is None else "%.2f" % ratio,
            "Comparisons": per_sort("comparisons"),
            "Exchanges": per_sort("exchanges"),
            "Writes": per_sort("writes"),
            "Working bytes": "" if base or counts is None else str(counts["working_bytes"]),
            "Note": "%d separate groups" % s["groups"] if s["groups"] > 1 else "",
        }
        # Each cell under its own header, the empty ones too.
        shown = dict(zip(header, cells))
        check(len(cells) == len(columns), f"Markdown {entry['label']}: {len(cells)} cells")
        for column in columns:
            check(shown[column] == expected[column],
                  f"Markdown {entry['label']}, {column}: {shown[column]!r} != {expected[column]!r}")


def bars_of(svg_path, document):
    """The bars as the SVG draws them, checked against its own axis and the
    numbers of the export: [(label, x, y, width, height)]."""
    root = ET.parse(svg_path).getroot()
    ticks = [(float(t.get("data-value-s")), float(t.get("x1"))) for t in root.iter(SVG + "line")
             if t.get("class") == "tick"]
    check(len(ticks) >= 3, f"{len(ticks)} ticks")
    (v0, x0), (v1, x1) = ticks[0], ticks[-1]
    per_second = (x1 - x0) / (v1 - v0)
    zero_x = x0 - v0 * per_second
    nets = {e["number"]: e["statistics"]["net_s"] for e in document["entries"]}
    labels = {e["number"]: e["label"] for e in document["entries"]}
    bars = []
    for rect in root.iter(SVG + "rect"):
        if rect.get("class") != "bar":
            continue
        number = int(rect.get("data-entry"))
        x, width = float(rect.get("x")), float(rect.get("width"))
        end = zero_x + nets[number] * per_second
        left, right = min(zero_x, end), max(zero_x, end)
        check(abs(x - left) <= 1 and abs(x + width - right) <= 1,
              f"bar of {labels[number]}: {x}..{x + width}, its time puts it at {left:.1f}..{right:.1f}")
        bars.append((labels[number], x, float(rect.get("y")), width, float(rect.get("height"))))
    check(sorted(b[0] for b in bars) == sorted(labels.values()), "not one bar per entry")
    order = [b[0] for b in sorted(bars, key=lambda b: b[2])]
    check(order == [e["label"] for e in document["entries"]], f"bars out of table order: {order}")
    check_whiskers_and_marks(root, document, sorted(bars, key=lambda b: b[2]),
                             lambda seconds: zero_x + seconds * per_second)
    return bars, int(root.get("width")), int(root.get("height"))


def check_whiskers_and_marks(root, document, bars, x_of):
    """Each row's whisker runs from its fastest to its slowest sample and its
    CPU mark points at its CPU median, all less the baseline, as the export
    has them; rows are told apart by height, bars in table order."""
    whiskers = {}
    for group in root.iter(SVG + "g"):
        if group.get("class") != "whisker":
            continue
        line = next(group.iter(SVG + "line"))
        whiskers[float(line.get("y1"))] = (float(line.get("x1")), float(line.get("x2")))
    marks = {}
    for path in root.iter(SVG + "path"):
        if path.get("class") != "cpu":
            continue
        # "M x y l 10 0 l -5 8 z": a triangle whose tip is 5 across, 8 down.
        move = re.match(r"M ([-0-9.]+) ([-0-9.]+) l 10 0 l -5 8 z$", path.get("d"))
        check(move is not None, f"a CPU mark of another shape: {path.get('d')}")
        marks[float(move.group(2)) + 8] = float(move.group(1)) + 5
    check(len(whiskers) == len(bars) and len(marks) == len(bars),
          f"{len(whiskers)} whiskers and {len(marks)} CPU marks for {len(bars)} bars")
    for (label, _, y, _, height), entry in zip(bars, document["entries"]):
        s = entry["statistics"]
        middle = y + height // 2
        check(middle in whiskers, f"{label}: no whisker through the middle of its bar")
        low, high = whiskers[middle]
        check(abs(low - x_of(s["net_min_s"])) <= 1 and abs(high - x_of(s["net_max_s"])) <= 1,
              f"{label}: the whisker runs {low}..{high}, its fastest and slowest runs put it at "
              f"{x_of(s['net_min_s']):.1f}..{x_of(s['net_max_s']):.1f}")
        check(y in marks, f"{label}: no CPU mark standing on its bar")
        check(abs(marks[y] - x_of(s["net_cpu_s"])) <= 1,
              f"{label}: the CPU mark points at {marks[y]}, its CPU median at "
              f"{x_of(s['net_cpu_s']):.1f}")


def pixels(png):
    """The picture as rows of (r, g, b), through ImageMagick's plain PPM."""
    ppm = subprocess.run(["convert", png, "-alpha", "remove", "-depth", "8", "ppm:-"],
                         capture_output=True, timeout=60, check=True).stdout
    header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", ppm)
    check(header is not None, f"{png}: not an 8-bit PPM")
    width, height = int(header.group(1)), int(header.group(2))
    data = ppm[header.end():]
    return width, height, lambda x, y: tuple(data[3 * (y * width + x):3 * (y * width + x) + 3])


def is_bar(rgb):
    return all(abs(a - b) <= 24 for a, b in zip(rgb, BAR_RGB))


def check_picture(png, bars, size, who):
    width, height, at = pixels(png)
    check((width, height) == size, f"{who}: the picture is {width}x{height}, not {size}")
    for label, x, y, w, h in bars:
        # Low in the bar, below its whisker and clear of the CPU mark above it.
        row = int(y + h - 3)
        lit = [px for px in range(max(0, int(x) - 6), min(width, int(x + w) + 7)) if is_bar(at(px, row))]
        if w < 1:
            check(len(lit) <= 1, f"{who}: {label} should have no bar, has {len(lit)} px")
            continue
        check(lit and abs(lit[0] - x) <= 1 and abs(lit[-1] + 1 - (x + w)) <= 1 and
              len(lit) >= w - 2,
              f"{who}: {label}'s bar is drawn over {lit[:1]}..{lit[-1:]}, not {x}..{x + w}")
        # Its label stands to the left of the axis, in dark text.
        dark = sum(1 for px in range(10, 180) for py in range(int(y - 4), int(y + h + 4))
                   if sum(at(px, py)) < 250)
        check(dark > 40, f"{who}: {label}'s label is not drawn ({dark} dark pixels)")


def chart(svg, json_path, work):
    with open(json_path) as file:
        document = json.load(file)
    bars, width, height = bars_of(svg, document)
    os.makedirs(work, exist_ok=True)
    rsvg = os.path.join(work, "rsvg.png")
    subprocess.run(["rsvg-convert", svg, "-o", rsvg], timeout=60, check=True)
    check_picture(rsvg, bars, (width, height), "rsvg-convert")
    profile = os.path.join(work, "chromium-profile")
    shutil.rmtree(profile, ignore_errors=True)
    shot = os.path.join(work, "chromium.png")
    if os.path.exists(shot):
        os.remove(shot)
    # Chromium will not start as root with its sandbox on; any other user keeps it.
    as_root = ["--no-sandbox"] if hasattr(os, "geteuid") and os.geteuid() == 0 else []
    subprocess.run(["chromium", "--headless", *as_root, "--disable-gpu", "--disable-quic",
                    "--no-first-run", "--disable-background-networking",
                    "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile,
                    "--hide-scrollbars", "--force-device-scale-factor=1",
                    f"--window-size={width},{height}", "--screenshot=" + shot,
                    "file://" + os.path.abspath(svg)],
                   timeout=120, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    check(os.path.exists(shot), "Chromium took no screenshot")
    check_picture(shot, bars, (width, height), "Chromium")
    print(f"chart: {len(bars)} bars match their times in the SVG, in librsvg and in Chromium")


def main():
    if len(sys.argv) == 6 and sys.argv[1] == "exports":
        _, _, json_path, csv_path, markdown_path, schema_path = sys.argv
        with open(json_path) as file:
            document = json.load(file)
        with open(schema_path) as file:
            schema = json.load(file)
        check_json(document, schema)
        check_csv(csv_path, document)
        check_markdown(markdown_path, document)
        print("exports: the JSON fits its schema; the CSV and the Markdown hold its figures")
    elif len(sys.argv) == 5 and sys.argv[1] == "chart":
        chart(*sys.argv[2:])
    else:
        fail(__doc__)


if __name__ == "__main__":
    main()
