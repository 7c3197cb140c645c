"""Shared pieces of the tests of the installed korvane program."""
import json
import os
import subprocess

PREFIX = os.environ.get("KORVANE_PREFIX", "")
BUILD = os.environ.get("KORVANE_BUILD", "")
SOURCE = os.environ.get("KORVANE_SOURCE", "")
KORVANE = os.path.join(PREFIX, "bin", "korvane")
SCHEMA = os.path.join(SOURCE, "docs", "run-summary.schema.json")
COUNT_NAMES = ["ok", "koGeometry", "koTopology", "degenerated", "unsupported",
               "unsupportedChild", "outOfModelSize", "invalid"]


def korvane(*args, stdin=None, cwd=None):
    """Runs the installed program; gives the completed process (bytes out and err)."""
    return subprocess.run([KORVANE, *args], input=stdin, capture_output=True, cwd=cwd,
                          timeout=120)


def counts(*values):
    return dict(zip(COUNT_NAMES, values))


def columns(c):
    """The report table's six columns of eight counts."""
    return [c["ok"], c["koGeometry"] + c["koTopology"], c["unsupported"] + c["unsupportedChild"],
            c["outOfModelSize"], c["degenerated"], c["invalid"]]


def summary(types, input_name="/data/model.stp", report_path="/logs/model.rpt", join=None,
            statuses=None, errors=None):
    """A run summary of schema version 1 with the given {type: counts} (in order)."""
    totals = counts(*([0] * 8))
    for c in types.values():
        for k in COUNT_NAMES:
            totals[k] += c[k]
    st = {"conversion": 1, "global": -1, "GVP": -1, "AVP": -1, "TVP": -1, "UDA": -1, "COMP": -1}
    st.update(statuses or {})
    return {
        "format": "korvane-run-summary", "schemaVersion": 1, "reportPath": report_path,
        "input": input_name, "output": "/out/model.QENPart",
        "startTime": "2026-12-25T07:00:00.000Z", "endTime": "2026-12-25T07:00:01.500Z",
        "elapsedSeconds": 1.5,
        "types": [{"type": t, "counts": c} for t, c in types.items()],
        "totals": totals, "join": join, "statuses": st, "largestErrors": errors or [],
        "memoryWarning": False, "statistics": None,
    }


def write_json(path, value):
    with open(path, "w", encoding="utf-8") as f:
        json.dump(value, f, indent=2)
    return path


def load_schema():
    with open(SCHEMA, encoding="utf-8") as f:
        return json.load(f)
