#!/usr/bin/env python3
"""Reads a growth run's exports back with real readers and checks them
against one another and against a fit of this script's own.

  check_growth.py exports JSON CSV SCHEMA
      the JSON against its schema; each point's median against its blocks;
      the stops against the budget; every fit redone here from the points;
      the CSV parsed back against the JSON
  check_growth.py chart SVG JSON WORK_DIR
      every point of the SVG against its axes' ticks and the JSON's numbers,
      the reference slopes, the labels at the lines' ends; then the points
      found in pictures of it drawn by librsvg and by Chromium
"""
import csv
import json
import math
import os
import re
import shutil
import statistics
import subprocess
import sys
import xml.etree.ElementTree as ET

import jsonschema

SVG = "{http://www.w3.org/2000/svg}"
LAWS = {"n": lambda n: n, "n lg n": lambda n: n * math.log2(n),
        "n^1.5": lambda n: n ** 1.5, "n^2": lambda n: n * n}


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def check(condition, message):
    if not condition:
        fail(message)


def close(a, b, relative=1e-9):
    return abs(a - b) <= relative * max(abs(a), abs(b), 1e-300)


def own_fit(points):
    """Least squares through the origin for each law, as the program should."""
    if len(points) < 2 or not sum(y for _, y in points) > 0:
        return None
    mean = sum(y for _, y in points) / len(points)
    fits = []
    for law, f in LAWS.items():
        c = sum(y * f(n) for n, y in points) / sum(f(n) ** 2 for n, _ in points)
        rms = math.sqrt(sum((y - c * f(n)) ** 2 for n, y in points) / len(points))
        fits.append((100 * rms / mean, law, c))
    return min(fits)


def check_fit(name, which, fit, points):
    mine = own_fit(points)
    if mine is None:
        check(fit is None, f"{name}: a {which} fit from nothing")
        return
    check(fit is not None, f"{name}: no {which} fit")
    rms, law, c = mine
    best = fit["best"]
    check(best["law"] == law, f"{name}: the {which} fit's best law is {best['law']}, not {law}")
    check(close(best["coefficient"], c, 1e-6) and abs(best["rms_percent"] - rms) < 1e-6,
          f"{name}: the {which} fit {best} is not {c} ({rms} %)")


def check_json(document, schema):
    jsonschema.validate(document, schema, cls=jsonschema.Draft202012Validator)
    context = document["context"]
    sizes, budget = context["sizes"], context["budget_s"]
    check(sizes == sorted(sizes), f"the sizes are not ascending: {sizes}")
    for routine in document["routines"]:
        name, points = routine["label"], routine["points"]
        ns = [p["n"] for p in points]
        check(ns == sizes[:len(ns)], f"{name}: measured {ns}, not the first of {sizes}")
        for p in points:
            check(len(p["block_s"]) == context["blocks"], f"{name} {p['n']}: blocks")
            check(p["median_s"] == statistics.median(p["block_s"]), f"{name} {p['n']}: median")
            check(close(p["ns_per_element"], p["median_s"] / p["n"] * 1e9), f"{name}: ns/element")
        stopped = routine["stopped"]
        over = [p["n"] for p in points[:-1] if p["median_s"] > budget]
        check(not over, f"{name}: went on after {over} was over the budget")
        if stopped is None:
            check(len(points) == len(sizes), f"{name}: stopped at {len(points)} sizes without a reason")
        elif stopped["reason"] == "budget":
            check(points[-1]["n"] == stopped["n"] and points[-1]["median_s"] > budget and
                  stopped["n"] != sizes[-1], f"{name}: a stop for the budget at {stopped}")
        fits = routine["fits"]
        check_fit(name, "times", fits["times"], [(p["n"], p["median_s"]) for p in points])
        counted = [p for p in points if p["counts"] is not None]
        operations = [(p["n"], sum(p["counts"][k] for k in ("comparisons", "exchanges", "writes")))
                      if p["counts"] else (p["n"], 0) for p in points]
        check_fit(name, "counts", fits["counts"] if counted else None,
                  operations if counted else [])
        tail = [(math.log(n), math.log(y)) for n, y in
                sorted(((p["n"], p["median_s"]) for p in points), reverse=True)[:4]]
        if len(tail) >= 2:
            mx = sum(x for x, _ in tail) / len(tail)
            my = sum(y for _, y in tail) / len(tail)
            slope = sum((x - mx) * (y - my) for x, y in tail) / sum((x - mx) ** 2 for x, _ in tail)
            check(abs(fits["exponent"] - slope) < 1e-9, f"{name}: exponent {fits['exponent']}, not {slope}")
        differ = bool(fits["counts"] and fits["times"] and
                      fits["counts"]["best"]["law"] != fits["times"]["best"]["law"])
        check(fits["laws_differ"] == differ, f"{name}: laws_differ")


def check_csv(path, document):
    with open(path, newline="") as file:
        rows = list(csv.DictReader(file))
    points = [(r, p) for r in document["routines"] for p in r["points"]]
    check(len(rows) == len(points), f"{len(rows)} CSV rows for {len(points)} points")
    for row, (routine, p) in zip(rows, points):
        where = f"CSV {routine['label']} {p['n']}"
        check(row["label"] == routine["label"] and int(row["n"]) == p["n"], where)
        check(float(row["median_s"]) == p["median_s"], f"{where}: median")
        check(int(row["sorts_per_block"]) == p["sorts_per_block"], f"{where}: sorts per block")
        for key in ("comparisons", "exchanges", "writes", "working_bytes"):
            want = "" if p["counts"] is None else str(p["counts"][key])
            check(row[key] == want, f"{where}: {key} {row[key]!r}, not {want!r}")


def chart_points(svg_path, document):
    """The points as the SVG places them, checked against its axes and the
    JSON: [(cx, cy, fill)] in document order."""
    root = ET.parse(svg_path).getroot()
    lines = list(root.iter(SVG + "line"))
    n_ticks = [(math.log2(float(t.get("data-n"))), float(t.get("x1"))) for t in lines
               if t.get("class") == "tick-n"]
    ns_ticks = [(math.log10(float(t.get("data-ns"))), float(t.get("y1"))) for t in lines
                if t.get("class") == "tick-ns"]
    check(len(n_ticks) >= 2 and len(ns_ticks) >= 2, "too few ticks")
    (a0, x0), (a1, x1) = n_ticks[0], n_ticks[-1]
    (b0, y0), (b1, y1) = ns_ticks[0], ns_ticks[-1]
    x_of = lambda n: x0 + (math.log2(n) - a0) * (x1 - x0) / (a1 - a0)
    y_of = lambda ns: y0 + (math.log10(ns) - b0) * (y1 - y0) / (b1 - b0)
    wanted = {(r["number"], p["n"]): p["ns_per_element"] for r in document["routines"]
              for p in r["points"] if p["ns_per_element"] > 0}
    circles = [c for c in root.iter(SVG + "circle") if c.get("class") == "point"]
    seen = set()
    marks = []
    for c in circles:
        key = (int(c.get("data-routine")), int(c.get("data-n")))
        check(key in wanted and key not in seen, f"a point the JSON does not have once: {key}")
        seen.add(key)
        cx, cy = float(c.get("cx")), float(c.get("cy"))
        ex, ey = x_of(key[1]), y_of(wanted[key])
        check(abs(cx - ex) <= 1 and abs(cy - ey) <= 1,
              f"point {key} at {cx},{cy}; its numbers put it at {ex:.1f},{ey:.1f}")
        marks.append((cx, cy, c.get("fill")))
    check(seen == set(wanted), f"points missing from the chart: {sorted(set(wanted) - seen)}")
    # Each line's label starts just right of its last point, in its colour.
    labels = {int(t.get("data-routine")): t for t in root.iter(SVG + "text") if t.get("class") == "label"}
    for r in document["routines"]:
        if not r["points"]:
            continue
        last = r["points"][-1]
        label = labels.get(r["number"])
        check(label is not None and label.text.startswith(r["label"]), f"{r['label']}: no label")
        lx, ly = float(label.get("x")), float(label.get("y"))
        check(abs(lx - (x_of(last["n"]) + 8)) <= 1 and abs(ly - 4 - y_of(last["ns_per_element"])) <= 40,
              f"{r['label']}: its label at {lx},{ly} is not at its line's end")
    # The dashed slopes: per element, n^2 grows as n and n log n as log n.
    references = {p.get("data-law"): [tuple(map(float, xy.split(","))) for xy in p.get("points").split()]
                  for p in root.iter(SVG + "polyline") if p.get("class") == "reference"}
    check(set(references) == {"n-log-n", "n-squared"}, f"reference slopes {sorted(references)}")
    for law, per_element in (("n-squared", lambda n: n), ("n-log-n", math.log2)):
        line = references[law]
        check(len(line) >= 2, f"{law}: {len(line)} points")
        (ax, ay), (bx, by) = line[0], line[-1]
        n_a = 2 ** (a0 + (ax - x0) * (a1 - a0) / (x1 - x0))
        n_b = 2 ** (a0 + (bx - x0) * (a1 - a0) / (x1 - x0))
        ns_ratio = 10 ** ((by - ay) * (b1 - b0) / (y1 - y0))
        check(abs(ns_ratio / (per_element(n_b) / per_element(n_a)) - 1) < 0.02,
              f"{law}: the dashed line rises {ns_ratio:.3f} times from n={n_a:.0f} to {n_b:.0f}")
    return marks, int(root.get("width")), int(root.get("height"))


def pixels(png):
    ppm = subprocess.run(["convert", png, "-alpha", "remove", "-depth", "8", "ppm:-"],
                         capture_output=True, timeout=60, check=True).stdout
    header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", ppm)
    check(header is not None, f"{png}: not an 8-bit PPM")
    width, height = int(header.group(1)), int(header.group(2))
    data = ppm[header.end():]
    return width, height, lambda x, y: tuple(data[3 * (y * width + x):3 * (y * width + x) + 3])


def rgb(hex_colour):
    return tuple(int(hex_colour[i:i + 2], 16) for i in (1, 3, 5))


def check_picture(png, marks, size, who):
    width, height, at = pixels(png)
    check((width, height) == size, f"{who}: the picture is {width}x{height}, not {size}")
    shown = 0
    for k, (cx, cy, fill) in enumerate(marks):
        # A point that one drawn after it covers, even in part, is not looked for.
        if any(math.hypot(m[0] - cx, m[1] - cy) < 4 for m in marks[k + 1:]):
            continue
        seen = at(int(cx), int(cy))
        check(all(abs(a - b) <= 40 for a, b in zip(seen, rgb(fill))),
              f"{who}: the point at {cx},{cy} is drawn {seen}, not {fill}")
        shown += 1
    check(shown >= len(marks) // 2, f"{who}: only {shown} of {len(marks)} points stand clear")
    print(f"{who}: {shown} points in the colours of their lines where the JSON puts them")


def chart(svg, json_path, work):
    with open(json_path) as file:
        document = json.load(file)
    marks, width, height = chart_points(svg, document)
    os.makedirs(work, exist_ok=True)
    rsvg = os.path.join(work, "rsvg.png")
    subprocess.run(["rsvg-convert", svg, "-o", rsvg], timeout=60, check=True)
    check_picture(rsvg, marks, (width, height), "rsvg-convert")
    profile = os.path.join(work, "chromium-profile")
    shutil.rmtree(profile, ignore_errors=True)
    shot = os.path.join(work, "chromium.png")
    if os.path.exists(shot):
        os.remove(shot)
    as_root = ["--no-sandbox"] if hasattr(os, "geteuid") and os.geteuid() == 0 else []
    subprocess.run(["chromium", "--headless", *as_root, "--disable-gpu", "--disable-quic",
                    "--no-first-run", "--disable-background-networking",
                    "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile,
                    "--hide-scrollbars", "--force-device-scale-factor=1",
                    f"--window-size={width},{height}", "--screenshot=" + shot,
                    "file://" + os.path.abspath(svg)],
                   timeout=120, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    check(os.path.exists(shot), "Chromium took no screenshot")
    check_picture(shot, marks, (width, height), "Chromium")


def main():
    if len(sys.argv) == 5 and sys.argv[1] == "exports":
        _, _, json_path, csv_path, schema_path = sys.argv
        with open(json_path) as file:
            document = json.load(file)
        with open(schema_path) as file:
            schema = json.load(file)
        check_json(document, schema)
        check_csv(csv_path, document)
        print("exports: the JSON fits its schema and its own points; the CSV holds them")
    elif len(sys.argv) == 5 and sys.argv[1] == "chart":
        chart(*sys.argv[2:])
    else:
        fail(__doc__)


if __name__ == "__main__":
    main()
