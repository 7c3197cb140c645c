"""The page of `korvane report html` in headless Chromium (Debian's chromium, chromium-driver and
python3-selenium): the table's rows and totals read through the DOM, a column sorted by a click,
a type name holding <script> shown as text, no console errors, and a screenshot in the build
directory. The summary it shows is first validated against the JSON Schema (python3-jsonschema).

Exits 77 (a skip for ctest) only when the browser cannot start; set KORVANE_REQUIRE_BROWSER=1 to
make that a failure instead. KORVANE_SCREENSHOT=FILE also saves the screenshot there."""
import json
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from korvane_testlib import BUILD, columns, counts, korvane, load_schema, summary, write_json  # noqa: E402

SKIP = 77
DRIVER = None
SCRIPT_TYPE = "<script>document.title='owned'</script>"


def start_browser():
    """A headless Chromium session, or the reason why none starts."""
    try:
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
    except ImportError as e:
        return None, f"python3-selenium is not installed ({e})"
    binary = shutil.which("chromium") or "/usr/bin/chromium"
    driver_path = shutil.which("chromedriver") or "/usr/bin/chromedriver"
    if not (os.access(binary, os.X_OK) and os.access(driver_path, os.X_OK)):
        return None, "chromium or chromedriver is not installed (scripts/deps installs them)"
    options = webdriver.ChromeOptions()
    options.binary_location = binary
    for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                "--window-size=1280,900", "--no-first-run", "--disable-extensions",
                "--disable-background-networking"):
        options.add_argument(arg)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    try:
        return webdriver.Chrome(service=Service(driver_path), options=options), None
    except Exception as e:  # the browser itself cannot start here
        return None, f"headless Chromium does not start: {str(e).splitlines()[0]}"


class ReportPage(unittest.TestCase):
    TYPES = {
        "ADVANCED_FACE": counts(120, 3, 1, 4, 0, 0, 0, 0),
        SCRIPT_TYPE: counts(2, 0, 0, 0, 1, 0, 0, 0),
        "B_SPLINE_CURVE": counts(45, 0, 0, 0, 0, 0, 2, 1),
        "item10": counts(7, 0, 0, 0, 0, 0, 0, 0),
        "item9": counts(9, 1, 0, 0, 0, 0, 0, 0),
    }

    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="korvane-html-")
        cls.summary = summary(cls.TYPES, input_name="/data/bracket <v2>.stp", join={"ok": 3, "ko": 1},
                              statuses={"conversion": 0, "global": 0, "GVP": 0, "AVP": 1},
                              errors=[{"property": "GVP", "measure": "centroidDistance", "unit": "mm",
                                       "element": "#12 <Body>", "value": 0.25}])
        import jsonschema
        jsonschema.validate(cls.summary, load_schema())
        cls.page = os.path.join(cls.dir, "report.html")
        path = write_json(os.path.join(cls.dir, "report.rpt.json"), cls.summary)
        r = korvane("report", "html", path, "-o", cls.page)
        assert r.returncode == 0, r.stderr
        DRIVER.get("file://" + cls.page)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def rows(self):
        from selenium.webdriver.common.by import By
        return [[td.text for td in tr.find_elements(By.TAG_NAME, "td")]
                for tr in DRIVER.find_elements(By.CSS_SELECTOR, "#types tbody tr")]

    def test_1_rows_and_totals(self):
        from selenium.webdriver.common.by import By
        rows = self.rows()
        self.assertEqual([r[0] for r in rows], list(self.TYPES))
        for r in rows:
            self.assertEqual([int(v) for v in r[1:7]], columns(self.TYPES[r[0]]), r[0])
        total = [td.text for td in DRIVER.find_elements(By.CSS_SELECTOR, "#types tfoot td")]
        self.assertEqual(total[0], "Total")
        self.assertEqual([int(v) for v in total[1:7]], columns(self.summary["totals"]))
        self.assertEqual(len(DRIVER.find_elements(By.CSS_SELECTOR, "#types tbody svg.bar")),
                         len(self.TYPES))
        badges = {b.text for b in DRIVER.find_elements(By.CSS_SELECTOR, "#statuses .badge")}
        self.assertIn("GVP KO", badges)
        self.assertIn("AVP OK", badges)
        self.assertIn("TVP N/A", badges)

    def test_2_script_in_a_name_is_text(self):
        from selenium.webdriver.common.by import By
        self.assertIn(SCRIPT_TYPE, [r[0] for r in self.rows()])
        self.assertNotEqual(DRIVER.title, "owned")
        self.assertEqual(len(DRIVER.find_elements(By.TAG_NAME, "script")), 1)
        self.assertIn("<v2>", DRIVER.find_element(By.TAG_NAME, "h1").text)
        self.assertIn("#12 <Body>", DRIVER.find_element(By.ID, "errors").text)

    def test_3_sorting_by_a_click(self):
        from selenium.webdriver.common.by import By
        heads = DRIVER.find_elements(By.CSS_SELECTOR, "#types thead th")
        ok = heads[1]
        ok.click()
        self.assertEqual(ok.get_attribute("aria-sort"), "ascending")
        values = [int(r[1]) for r in self.rows()]
        self.assertEqual(values, sorted(values))
        ok.click()
        self.assertEqual(ok.get_attribute("aria-sort"), "descending")
        self.assertEqual([int(r[1]) for r in self.rows()], sorted(values, reverse=True))
        heads[0].click()  # names: digit runs by value
        names = [r[0] for r in self.rows()]
        self.assertLess(names.index("item9"), names.index("item10"))
        total = [td.text for td in DRIVER.find_elements(By.CSS_SELECTOR, "#types tfoot td")]
        self.assertEqual(total[0], "Total", "the total row stays below the sorted rows")

    def test_4_no_console_errors_and_a_screenshot(self):
        for arg in (DRIVER.get_log("browser") or []):
            self.assertNotEqual(arg.get("level"), "SEVERE", arg)
        DRIVER.find_elements("css selector", "#types thead th")[1].click()  # OK descending again
        shot = os.path.join(BUILD or self.dir, "korvane-report.png")
        self.assertTrue(DRIVER.save_screenshot(shot))
        self.assertGreater(os.path.getsize(shot), 1000)
        extra = os.environ.get("KORVANE_SCREENSHOT")
        if extra:
            shutil.copyfile(shot, extra)
        print(f"\nscreenshot: {shot}", file=sys.stderr)


if __name__ == "__main__":
    DRIVER, reason = start_browser()
    if DRIVER is None:
        if os.environ.get("KORVANE_REQUIRE_BROWSER") == "1":
            print(f"korvane_html_browser: {reason}", file=sys.stderr)
            sys.exit(1)
        print(f"korvane_html_browser: skipped: {reason}", file=sys.stderr)
        sys.exit(SKIP)
    try:
        result = unittest.main(exit=False).result
    finally:
        DRIVER.quit()
    sys.exit(0 if result.wasSuccessful() else 1)
