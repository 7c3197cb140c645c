"""Every korvane subcommand through the installed program, beside the peer tools that check it:
sha256sum -c (and the other coreutils checkers), uuidgen --sha1, unzip -l, xsltproc, and the run
summary's JSON Schema; the bad-input paths give a clear message, the documented exit status and
no partial output file."""
import csv
import io
import json
import os
import random
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from korvane_testlib import (BUILD, KORVANE, SOURCE, columns, counts, korvane, load_schema,  # noqa: E402
                             summary, write_json)

try:
    import jsonschema
except ImportError:  # python3-jsonschema is one of scripts/deps' packages
    jsonschema = None

COMMANDS = ["uuid5", "ifcguid", "digest", "sort", "ini", "xslt", "zip", "unzip", "report", "batch"]


class Base(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="korvane-cli-")
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)

    def path(self, *parts):
        return os.path.join(self.dir, *parts)

    def write(self, name, data):
        p = self.path(name)
        with open(p, "wb") as f:
            f.write(data if isinstance(data, bytes) else data.encode())
        return p

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def ok(self, *args, stdin=None):
        r = korvane(*args, stdin=stdin)
        self.assertEqual(r.returncode, 0, f"korvane {args}: {r.stderr.decode(errors='replace')}")
        return r.stdout.decode()

    def fails(self, status, message, *args, stdin=None):
        r = korvane(*args, stdin=stdin)
        err = r.stderr.decode(errors="replace")
        self.assertEqual(r.returncode, status, f"korvane {args}: {err}")
        self.assertIn(message, err, f"korvane {args}")
        return r


class Installed(Base):
    def test_installed_into_bin_and_runs_from_the_prefix(self):
        self.assertTrue(os.access(KORVANE, os.X_OK), KORVANE)
        dynamic = subprocess.run(["readelf", "-d", KORVANE], capture_output=True).stdout.decode()
        self.assertIn("$ORIGIN", dynamic, "the library is found relative to the program")
        self.assertNotIn(os.path.join(BUILD, "libKorvaneServices"), dynamic)

    def test_help_of_every_subcommand_and_usage_errors(self):
        self.assertIn("Commands:", self.ok("--help"))
        for c in COMMANDS:
            out = self.ok(c, "--help")
            self.assertTrue(out.startswith("usage: korvane " + c), c)
        self.fails(2, "unknown command", "frobnicate")
        self.assertEqual(korvane().returncode, 2)
        for args in (["uuid5", "dns"], ["ifcguid", "a", "b"], ["digest", "x"],
                     ["digest", "--sha256"], ["sort", "extra"], ["ini"], ["ini", "put", "f", "s", "k"],
                     ["xslt", "a"], ["zip", "a.zip"], ["unzip", "a.zip"], ["report", "pdf", "x"],
                     ["batch"], ["batch", "--csv", "--json", "x.json"]):
            r = korvane(*args)
            self.assertEqual(r.returncode, 2, f"{args}: {r.stderr}")
            self.assertTrue(r.stderr.startswith(b"korvane "), args)
            self.assertEqual(r.stdout, b"", args)


class Identifiers(Base):
    def test_uuid5_equals_uuidgen_in_the_named_and_given_namespaces(self):
        names = ["www.example.com", "", "été/ü", "a b"]
        for ns in ("dns", "url", "oid", "x500"):
            for name in names:
                want = subprocess.run(["uuidgen", "--sha1", "--namespace", "@" + ns, "--name", name],
                                      capture_output=True, check=True).stdout.decode().strip()
                self.assertEqual(self.ok("uuid5", ns, name).strip(), want, (ns, name))
        ns = "0f8fad5b-d9cb-469f-a165-70867728950e"
        want = subprocess.run(["uuidgen", "--sha1", "--namespace", ns, "--name", "part-17"],
                              capture_output=True, check=True).stdout.decode().strip()
        self.assertEqual(self.ok("uuid5", ns.upper(), "part-17").strip(), want)

    def test_bad_namespaces(self):
        for ns in ("DNS", "0f8fad5b-d9cb-469f-a165-70867728950", "0f8fad5b-d9cb-469f-a165_70867728950e",
                   "xyz", ""):
            self.fails(2, "is neither a UUID nor", "uuid5", ns, "n")

    def test_ifcguid_round_trip_random_and_bad_input(self):
        uuid = "0f8fad5b-d9cb-469f-a165-70867728950e"
        guid = self.ok("ifcguid", uuid).strip()
        self.assertRegex(guid, r"^[0-3][0-9A-Za-z_$]{21}$")
        self.assertEqual(self.ok("ifcguid", "--decode", guid).strip(), uuid)
        randoms = {self.ok("ifcguid").strip() for _ in range(5)}
        self.assertEqual(len(randoms), 5)
        for g in randoms:
            decoded = self.ok("ifcguid", "--decode", g).strip()
            self.assertEqual(decoded[14], "4", "a random UUID is version 4")
            self.assertEqual(self.ok("ifcguid", decoded).strip(), g)
        for bad in ("4hfxWGdQqHqO2q0C1Fr338", "1hfxWGdQqHqO2q0C1Fr33", "1hfxWGdQqHqO2q0C1Fr33!", ""):
            self.fails(2, "is not a GlobalId", "ifcguid", "--decode", bad)
        self.fails(2, "is not a UUID", "ifcguid", "not-a-uuid")


class Digest(Base):
    CHECKERS = {"--md5": "md5sum", "--sha1": "sha1sum", "--sha256": "sha256sum",
                "--sha512": "sha512sum"}

    def test_checked_by_the_coreutils_checkers(self):
        data = random.Random(7).randbytes(3 * 65536 + 17)
        files = [self.write("empty", b""), self.write("data.bin", data),
                 self.write("with space.txt", b"x\n"), self.write("back\\slash", b"b"),
                 self.write("line\nfeed", b"n")]
        for option, checker in self.CHECKERS.items():
            out = self.ok("digest", option, *files)
            self.assertEqual(len(out.splitlines()), len(files))
            want = subprocess.run([checker, *files], capture_output=True, check=True).stdout.decode()
            self.assertEqual(out, want, option)
            check = subprocess.run([checker, "-c", "--strict", "-"], input=out.encode(),
                                   capture_output=True)
            self.assertEqual(check.returncode, 0, check.stdout + check.stderr)

    def test_names_after_double_dash_are_files_even_when_they_look_like_help(self):
        self.write("-h", b"hello\n")
        self.write("--help", b"hello\n")
        r = korvane("digest", "--sha256", "--", "-h", "--help", cwd=self.dir)
        self.assertEqual(r.returncode, 0, r.stderr)
        digest = "5891b5b522d5df086d0ff0b110fbd9d21bb4fc7163af34d08286a2e846f6be03"
        self.assertEqual(r.stdout.decode(), f"{digest}  -h\n{digest}  --help\n")

    def test_unreadable_files_are_reported_and_the_others_digested(self):
        good = self.write("good", b"hello\n")
        os.mkdir(self.path("adir"))
        r = self.fails(1, "No such file", "digest", "--sha256", self.path("missing"), good,
                       self.path("adir"))
        self.assertIn(b"is a directory", r.stderr)
        self.assertEqual(r.stdout.decode(),
                         "5891b5b522d5df086d0ff0b110fbd9d21bb4fc7163af34d08286a2e846f6be03  "
                         + good + "\n")


class Sort(Base):
    def test_natural_order_and_byte_ties(self):
        lines = ["file10.txt", "file2.txt", "file1.txt", "file01.txt", "b", "a", "file10b",
                 "01", "1a", "1b", "", "img99999999999999999999", "img9"]
        out = self.ok("sort", stdin=("\n".join(lines)).encode())
        self.assertEqual(out.split("\n")[:-1],
                         ["", "01", "1a", "1b", "a", "b", "file1.txt", "file01.txt", "file2.txt",
                          "file10b", "file10.txt", "img99999999999999999999", "img9"])
        self.assertTrue(out.endswith("\n"))

    def test_a_total_order_gives_one_output_for_every_input_order(self):
        rnd = random.Random(24)
        parts = ["0", "1", "9", "00", "a", "b", "-", "_", "é", "12", ".stp"]
        lines = ["".join(rnd.choice(parts) for _ in range(rnd.randrange(6))) for _ in range(3000)]
        first = self.ok("sort", stdin="\n".join(lines).encode() + b"\n")
        for _ in range(3):
            rnd.shuffle(lines)
            self.assertEqual(self.ok("sort", stdin="\n".join(lines).encode() + b"\n"), first)
        self.assertEqual(sorted(first.split("\n")[:-1]), sorted(lines))
        self.assertEqual(self.ok("sort", stdin=first.encode()), first)
        self.assertEqual(self.ok("sort", stdin=b""), "")


class Ini(Base):
    ORIGINAL = (b"top=\"orphan\"\n"       # before any header: joins the first section
                b"[Paths]\r\n"            # not a header (ends with CR): an ordinary line
                b"[General]\n"
                b"name=\"old\" \"second\"\n"
                b"name=\"later duplicate\"\n"
                b"   odd line without equals\n"
                b"\n"
                b"[Empty]\n"
                b"\n"
                b"[Tail]\n"
                b"k=\"v\"")              # no final line feed

    def set(self, *args):
        return self.ok("ini", "set", self.path("s.ini"), *args)

    def get(self, section, key):
        return self.ok("ini", "get", self.path("s.ini"), section, key).split("\n")[:-1]

    def test_set_replaces_adds_and_keeps_every_other_byte(self):
        cases = [
            (("General", "name", "new value"),
             self.ORIGINAL.replace(b"name=\"old\" \"second\"", b"name=\"new value\"")),
            (("General", "top", "t2"), self.ORIGINAL.replace(b"top=\"orphan\"", b"top=\"t2\"")),
            (("General", "added", "1"),
             self.ORIGINAL.replace(b"without equals\n", b"without equals\nadded=\"1\"\n")),
            (("Empty", "k", "e"), self.ORIGINAL.replace(b"[Empty]\n", b"[Empty]\nk=\"e\"\n")),
            (("Tail", "k2", "w"), self.ORIGINAL + b"\nk2=\"w\""),
            (("New", "x", "y"), self.ORIGINAL + b"\n[New]\nx=\"y\"\n"),
        ]
        for args, expected in cases:
            self.write("s.ini", self.ORIGINAL)
            os.chmod(self.path("s.ini"), 0o640)
            self.set(*args)
            self.assertEqual(self.read("s.ini"), expected, args)
            self.assertEqual(self.get(args[0], args[1]), [args[2]], args)
            self.assertEqual(stat.S_IMODE(os.stat(self.path("s.ini")).st_mode), 0o640)
            self.assertEqual(sorted(os.listdir(self.dir)), ["s.ini"], "no temporary file left")
        self.write("s.ini", self.ORIGINAL)
        self.assertEqual(self.get("General", "name"), ["old", " ", "second"], "the reader's runs")
        self.assertEqual(self.get("Tail", "k"), ["v"])

    def test_set_creates_a_missing_file_and_refuses_what_the_form_cannot_hold(self):
        self.set("S", "key", "value with blanks")
        self.assertEqual(self.read("s.ini"), b"[S]\nkey=\"value with blanks\"\n")
        for args, message in ((("S", "k", "a\"b"), "double quote"), (("S", "k", "a=b"), "\"=\""),
                              (("S", "k", ""), "is empty"), (("S", "k=", "v"), "\"=\""),
                              (("S]", "k", "v"), "\"]\""), (("S", "k", "a\nb"), "line feed")):
            self.fails(2, message, "ini", "set", self.path("s.ini"), *args)
        self.assertEqual(self.read("s.ini"), b"[S]\nkey=\"value with blanks\"\n")

    def test_get_of_what_is_not_there_and_unwritable_files(self):
        self.fails(1, "No such file", "ini", "get", self.path("none.ini"), "S", "k")
        self.write("s.ini", b"[S]\nk=\"v\"\n")
        self.fails(1, "no entry \"x\" in section \"S\"", "ini", "get", self.path("s.ini"), "S", "x")
        self.fails(1, "no entry", "ini", "get", self.path("s.ini"), "T", "k")
        self.fails(1, "not a regular file", "ini", "get", self.dir, "S", "k")
        self.fails(1, "cannot write", "ini", "set", self.path("no", "dir.ini"), "S", "k", "v")
        if os.geteuid() != 0:
            os.chmod(self.dir, 0o500)
            self.addCleanup(os.chmod, self.dir, 0o700)
            self.fails(1, "cannot write", "ini", "set", self.path("s.ini"), "S", "k", "w")
            self.assertEqual(self.read("s.ini"), b"[S]\nk=\"v\"\n")

    def test_set_through_a_link_edits_its_file(self):
        self.write("real.ini", b"[S]\nk=\"v\"\n")
        os.symlink("real.ini", self.path("s.ini"))
        self.set("S", "k", "w")
        self.assertTrue(os.path.islink(self.path("s.ini")))
        self.assertEqual(self.read("real.ini"), b"[S]\nk=\"w\"\n")


class XsltZip(Base):
    XML = b"<?xml version=\"1.0\"?><parts><part id=\"2\">bolt</part><part id=\"1\">nut</part></parts>"
    XSL = b"""<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="xml" indent="no"/>
  <xsl:template match="/parts"><list><xsl:for-each select="part"><xsl:sort select="@id"/>
    <item n="{@id}"><xsl:value-of select="."/></item></xsl:for-each></list></xsl:template>
</xsl:stylesheet>"""

    @staticmethod
    def canonical(data):
        import xml.dom.minidom
        text = re.sub(rb">\s+<", b"><", data.strip())
        return xml.dom.minidom.parseString(text).toxml()

    def test_xslt_equals_xsltproc(self):
        xml_in, xsl = self.write("in.xml", self.XML), self.write("t.xsl", self.XSL)
        self.ok("xslt", xml_in, xsl, self.path("out.xml"))
        want = subprocess.run(["xsltproc", xsl, xml_in], capture_output=True, check=True).stdout
        self.assertEqual(self.canonical(self.read("out.xml")), self.canonical(want))

    def test_xslt_failures_name_the_result_and_leave_no_output(self):
        xml_in, xsl = self.write("in.xml", self.XML), self.write("t.xsl", self.XSL)
        bad_xsl = self.write("bad.xsl", b"<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\"><xsl:template match=\"/\"><xsl:bogus/></xsl:template>")
        bad_xml = self.write("bad.xml", b"<parts><part>")
        self.fails(1, "E_UNEXPECTED", "xslt", xml_in, bad_xsl, self.path("o1.xml"))
        self.fails(1, "E_FAIL", "xslt", bad_xml, xsl, self.path("o2.xml"))
        self.fails(1, "not a readable file", "xslt", self.path("none.xml"), xsl, self.path("o3.xml"))
        for o in ("o1.xml", "o2.xml", "o3.xml"):
            self.assertFalse(os.path.exists(self.path(o)), o)

    def test_zip_listed_by_unzip_and_extracted_back(self):
        a = self.write("a.txt", b"alpha\n" * 1000)
        os.mkdir(self.path("sub"))
        b = self.write("sub/b.bin", bytes(range(256)))
        self.ok("zip", self.path("x.zip"), a, b)
        listing = subprocess.run(["unzip", "-l", self.path("x.zip")], capture_output=True,
                                 check=True).stdout.decode()
        self.assertRegex(listing, r"\s6000\s.*\sa\.txt\n")
        self.assertRegex(listing, r"\s256\s.*\sb\.bin\n")
        out = self.ok("unzip", self.path("x.zip"), self.path("out"))
        self.assertEqual(sorted(os.path.basename(l) for l in out.split()), ["a.txt", "b.bin"])
        self.assertEqual(self.read("out/a.txt"), b"alpha\n" * 1000)
        self.assertEqual(self.read("out/b.bin"), bytes(range(256)))
        self.ok("zip", "--level", "0", self.path("stored.zip"), a)
        with zipfile.ZipFile(self.path("stored.zip")) as z:
            self.assertEqual(z.infolist()[0].compress_type, zipfile.ZIP_STORED)

    def test_unzip_refuses_escaping_entries_and_bad_archives(self):
        with zipfile.ZipFile(self.path("evil.zip"), "w") as z:
            z.writestr("fine.txt", "ok")
            z.writestr("../escaped.txt", "bad")
        self.fails(1, "refused", "unzip", self.path("evil.zip"), self.path("out"))
        self.assertFalse(os.path.exists(self.path("escaped.txt")))
        self.assertFalse(os.path.exists(self.path("out")), "the directory it made is removed")
        self.write("junk.zip", b"PK\x03\x04 this is not an archive")
        self.fails(1, "E_FAIL", "unzip", self.path("junk.zip"), self.dir)
        self.fails(1, "not a readable file", "unzip", self.path("none.zip"), self.dir)
        self.fails(1, "not a readable file", "zip", self.path("y.zip"), self.path("none.txt"))
        self.assertFalse(os.path.exists(self.path("y.zip")))
        a = self.write("a.txt", b"a")
        os.mkdir(self.path("d"))
        self.write("d/a.txt", b"b")
        self.fails(1, "same name", "zip", self.path("z.zip"), a, self.path("d", "a.txt"))


class Summaries(Base):
    TYPES = {"<script>alert(1)</script>": counts(1, 2, 0, 0, 0, 0, 0, 0),
             "ADVANCED_FACE": counts(10, 1, 1, 2, 0, 0, 0, 0),
             "EDGE & \"CURVE\"": counts(5, 0, 0, 0, 3, 1, 2, 1)}

    def summaries(self, n=3):
        paths = []
        for i in range(n):
            s = summary({t: counts(*[v * (i + 1) for v in c.values()]) for t, c in self.TYPES.items()},
                        input_name=f"/data/model{i}.stp", report_path=f"/logs/model{i}.rpt",
                        statuses={"conversion": 0 if i == 1 else 1, "global": 1})
            paths.append(write_json(self.path(f"model{i}.rpt.json"), s))
        return paths

    def test_report_html_escapes_every_name_and_is_self_contained(self):
        s = summary(self.TYPES, input_name="/data/<b>bold</b>.stp",
                    errors=[{"property": "GVP", "measure": "areaError", "unit": "%",
                             "element": "<img src=x onerror=alert(2)>", "value": 1.5}])
        path = write_json(self.path("s.json"), s)
        self.ok("report", "html", path, "-o", self.path("s.html"))
        page = self.read("s.html").decode()
        self.assertIn("&lt;script&gt;alert(1)&lt;/script&gt;", page)
        self.assertIn("&lt;img src=x onerror=alert(2)&gt;", page)
        self.assertIn("EDGE &amp; &quot;CURVE&quot;", page)
        self.assertNotIn("<script>alert", page)
        self.assertNotIn("<img", page)
        self.assertEqual(page.count("<script>"), 1, "one inline script, the table sorting")
        self.assertNotRegex(page, r"(src|href)=\"?(https?:|//)")
        self.assertIn("Content-Security-Policy", page)
        self.assertEqual(self.ok("report", "html", path), page, "standard output without -o")

    def test_bad_summaries_give_a_message_and_no_output(self):
        good = json.dumps(summary(self.TYPES))
        newer = json.loads(good)
        newer["schemaVersion"] = 2
        cases = {
            "missing.json": (None, "No such file"),
            "truncated.json": (good[: len(good) // 2], "not a JSON document"),
            "foreign.json": ('{"name": "pkg", "version": "1.2.3"}', "not a run summary"),
            "newer.json": (json.dumps(newer), "schema version 2 is newer than version 1"),
            "wrong.json": (good.replace('"ok": 1', '"ok": "1"', 1), "is not an integer"),
        }
        for name, (text, message) in cases.items():
            if text is not None:
                self.write(name, text)
            self.fails(1, message, "report", "html", self.path(name), "-o", self.path(name + ".html"))
            self.assertFalse(os.path.exists(self.path(name + ".html")), name)
            self.fails(1, message, "batch", self.summaries(1)[0], self.path(name), "--csv", "-o",
                       self.path(name + ".csv"))
            self.assertFalse(os.path.exists(self.path(name + ".csv")), name)

    def test_batch_rows_and_totals_in_every_form(self):
        paths = self.summaries(3)
        per_run = []
        for p in paths:
            with open(p, encoding="utf-8") as f:
                per_run.append(columns(json.load(f)["totals"]))
        totals = [sum(v) for v in zip(*per_run)]

        rows = list(csv.reader(io.StringIO(self.ok("batch", *paths, "--csv"))))
        self.assertEqual(rows[0][:4], ["run", "summary", "input", "ok"])
        self.assertEqual([r[0] for r in rows[1:]], ["model0", "model1", "model2", "Total"])
        for r, want in zip(rows[1:], per_run + [totals]):
            self.assertEqual([int(v) for v in r[3:9]], want)
        self.assertEqual([r[9] for r in rows[1:]], ["OK", "KO", "OK", "KO"])

        j = json.loads(self.ok("batch", *paths, "--json"))
        self.assertEqual(j["format"], "korvane-batch")
        self.assertEqual([r["run"] for r in j["runs"]], ["model0", "model1", "model2"])
        self.assertEqual([j["total"][k] for k in ("ok", "failed", "unsupported", "outOfModelSize",
                                                  "degenerated", "invalid")], totals)

        text = self.ok("batch", *paths).splitlines()
        self.assertTrue(text[0].startswith("Run"))
        self.assertEqual(text[-1].split()[1:7], [str(v) for v in totals])

        self.ok("batch", *paths, "--html", "-o", self.path("batch.html"))
        page = self.read("batch.html").decode()
        self.assertEqual(page.count("<tr>"), 1 + 3 + 1)
        self.assertNotIn("<script>alert", page)

    def test_batch_totals_past_64_bits_fail_and_write_nothing(self):
        largest = 2 ** 53 - 1
        path = write_json(self.path("big.rpt.json"),
                          summary({"BIG": counts(largest, 0, 0, 0, 0, 0, 0, 0)}))
        self.ok("report", "html", path, "-o", self.path("big.html"))
        r = korvane("batch", *([path] * 1100), "--csv", "-o", self.path("big.csv"))
        self.assertEqual(r.returncode, 1, "1,100 runs of 2^53 - 1 elements")
        self.assertIn(b"exceed 64 bits", r.stderr)
        self.assertFalse(os.path.exists(self.path("big.csv")))

    def test_a_sample_run_summary_matches_its_schema_and_its_report_table(self):
        sample = os.path.join(BUILD, "examples", "SampleTranslator")
        if not os.access(sample, os.X_OK):
            self.skipTest("the sample translator is not built (KORVANE_BUILD_EXAMPLES=OFF)")
        env = dict(os.environ, VOVEZOZ_LOG_DIR=self.path("logs"), QENDXJsonSummary="1",
                   QENDXStats="1", QENMsgCatalogPath=os.path.join(SOURCE, "catalogs"))
        subprocess.run([sample, os.path.join(SOURCE, "examples", "data", "bracket.json")], env=env,
                       check=True, capture_output=True)
        with open(self.path("logs", "bracket.rpt.json"), encoding="utf-8") as f:
            s = json.load(f)
        if jsonschema is None:
            self.skipTest("python3-jsonschema is not installed")
        jsonschema.validate(s, load_schema())
        self.assertIsNotNone(s["statistics"])
        rpt = self.read("logs/bracket.rpt").decode()
        table = {}
        for line in rpt.splitlines():
            cells = [c.strip() for c in line.split("|")[1:-1]]
            if len(cells) == 7 and all(c.lstrip("-").isdigit() for c in cells[1:]):
                table[cells[0]] = [int(c) for c in cells[1:]]
        self.assertEqual(set(table), {t["type"] for t in s["types"]} | {"Total"})
        for t in s["types"]:
            self.assertEqual(columns(t["counts"]), table[t["type"]], t["type"])
        self.assertEqual(columns(s["totals"]), table["Total"])

    def test_schema_refuses_what_the_reader_refuses(self):
        if jsonschema is None:
            self.skipTest("python3-jsonschema is not installed")
        schema = load_schema()
        s = summary(self.TYPES)
        jsonschema.validate(s, schema)
        for change in ({"schemaVersion": 2}, {"format": "other"}, {"types": [{"type": 1}]},
                       {"statuses": {**s["statuses"], "GVP": 3}}):
            with self.assertRaises(jsonschema.ValidationError, msg=str(change)):
                jsonschema.validate({**s, **change}, schema)


if __name__ == "__main__":
    unittest.main()
