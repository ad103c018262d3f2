#!/usr/bin/env python3
"""The pages in a real browser: Debian's headless Chromium driven through
chromium-driver, with the site served from 127.0.0.1 as tools/web.sh serves
it. The calculator as its window behaves, the chain page against
tavrix-chain's own bytes and messages, bad files, nothing fetched from
anywhere else, and the pages working offline once loaded.

  browser_test.py --site DIR --tavrix-chain PROGRAM --example CHAIN.csv [--screenshots DIR]
"""

import argparse
import functools
import http.server
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

SKIPPED = 77

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.support.ui import Select, WebDriverWait
except ImportError:
    print("python3-selenium is not installed")
    sys.exit(SKIPPED)

ARGS = None
HOME_PAGE = "https://www.brennox.example"
FEEDS_PAGE = "https://feeds.brennox.example"
BROKER_OPTIONS = ["--column", "type=Call/Put", "--column", "expiry=Expiration", "--quote", "bid,mid,ask",
                  "--spot", "263.95", "--rate", "4.1", "--dividend", "0.6", "--as-of", "2026-12-18"]
SPOT, STRIKE, RESULT, RATE, DAYS, TYPE, PRICE = 1000, 1001, 1002, 1003, 1004, 1007, 1009
CALCULATE, HOME, FEEDS = 1005, 1006, 1011


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".webmanifest": "application/manifest+json",
                      ".js": "text/javascript"}

    def log_message(self, *args):
        pass


def start_server(site):
    handler = functools.partial(QuietHandler, directory=site)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def start_browser(downloads):
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium")
    options.add_argument("--headless=new")
    options.add_argument("--window-size=1100,900")
    options.add_argument("--disable-gpu")
    # No requests of Chromium's own to the outside (updates, sync, field
    # trials): the machine may have no network, and the page makes none.
    for flag in ("--no-first-run", "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--disable-quic"):
        options.add_argument(flag)
    # A container's /dev/shm is often too small for the renderer.
    options.add_argument("--disable-dev-shm-usage")
    # Chromium's sandbox needs user namespaces, which root in a container
    # does not have.
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.set_capability("goog:loggingPrefs", {"performance": "ALL"})
    options.add_experimental_option("prefs", {"download.default_directory": downloads,
                                              "download.prompt_for_download": False})
    return webdriver.Chrome(service=Service(shutil.which("chromedriver")), options=options)


class Pages(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = start_server(ARGS.site)
        cls.origin = "http://127.0.0.1:%d" % cls.server.server_address[1]
        cls.work = tempfile.mkdtemp(prefix="tavrix-browser-")
        cls.downloads = os.path.join(cls.work, "downloads")
        os.mkdir(cls.downloads)
        cls.driver = start_browser(cls.downloads)
        cls.driver.set_script_timeout(60)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.shutdown()
        shutil.rmtree(cls.work, ignore_errors=True)

    # ---- helpers ----------------------------------------------------------

    def wait(self, condition, timeout=30):
        return WebDriverWait(self.driver, timeout).until(lambda d: condition())

    def open_calculator(self):
        self.driver.get(self.origin + "/")
        self.wait(lambda: self.driver.execute_script("return document.body.dataset.ready === 'true'"))

    def box(self, control_id):
        return self.driver.find_element(By.ID, "control-%d" % control_id)

    def value(self, control_id):
        return self.box(control_id).get_property("value")

    def type_into(self, control_id, text):
        box = self.box(control_id)
        box.click()
        box.send_keys(Keys.CONTROL, "a")
        box.send_keys(Keys.DELETE)
        if text:
            box.send_keys(text)

    def active_id(self):
        return self.driver.execute_script("return document.activeElement.id")

    def message(self):
        """The text of the open message box, waited for."""
        self.wait(lambda: self.driver.execute_script("return document.getElementById('message-box').open"))
        return self.driver.find_element(By.ID, "message-text").text

    def dismiss_message(self):
        # The box's one button holds the focus, as a desktop message box's.
        self.driver.switch_to.active_element.send_keys(Keys.ENTER)
        self.wait(lambda: not self.driver.execute_script("return document.getElementById('message-box').open"))

    def open_chain(self):
        self.driver.get(self.origin + "/chain.html")
        self.wait(lambda: self.driver.execute_script("return document.body.dataset.ready === 'true'"))

    def solve(self, path, options=()):
        """Opens a file on the chain page with these options; the state it ends in."""
        field = self.driver.find_element(By.ID, "more-options")
        field.clear()
        if options:
            field.send_keys(" ".join("'%s'" % o if " " in o or "/" in o else o for o in options))
        # As a click on the file box does before a file is chosen, so that
        # the same file chosen again is run again.
        self.driver.execute_script("document.body.dataset.state = ''; document.getElementById('file-input').value = ''")
        self.driver.find_element(By.ID, "file-input").send_keys(path)
        self.wait(lambda: self.driver.execute_script("return document.body.dataset.state") in ("done", "failed"), 120)
        return self.driver.execute_script("return document.body.dataset.state")

    def native(self, path, options=()):
        directory, name = os.path.split(path)
        return subprocess.run([ARGS.tavrix_chain, *options, name], cwd=directory, capture_output=True, check=False)

    def write(self, name, data):
        path = os.path.join(self.work, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    # ---- the calculator ---------------------------------------------------

    def test_calculator_opens_with_the_defaults_and_the_focus_on_the_option_type(self):
        self.open_calculator()
        self.assertEqual(self.driver.title, "Quorvane - www.brennox.example")
        self.assertEqual(Select(self.box(TYPE)).first_selected_option.text, "Call")
        self.assertEqual([o.text for o in Select(self.box(TYPE)).options], ["Call", "Put"])
        self.assertEqual([self.value(i) for i in (PRICE, SPOT, STRIKE, RATE, DAYS, RESULT)],
                         ["17.54", "263.95", "250", "0.34", "17", ""])
        self.assertEqual(self.active_id(), "control-%d" % TYPE)
        # Each box is named by its label, as a screen reader reads it.
        label = self.driver.find_element(By.CSS_SELECTOR, "label[for='control-%d']" % SPOT)
        self.assertEqual(label.text, "Spot Price:")

    def test_calculate_finds_the_call_and_the_put(self):
        self.open_calculator()
        self.box(CALCULATE).click()
        self.assertEqual(self.value(RESULT), "39.98%")
        Select(self.box(TYPE)).select_by_visible_text("Put")
        self.box(CALCULATE).click()
        self.assertEqual(self.value(RESULT), "108.24%")

    def test_a_bad_box_gets_its_message_and_is_selected_after_it(self):
        cases = [
            (SPOT, "", "Please enter a number."),
            (PRICE, "", "Please enter a number."),
            (STRIKE, "100001", "Please enter a number between 0 and 100000."),
            (RATE, "100.5", "Please enter a number between 0 and 100."),
            (DAYS, "-1", "Please enter a number between 0 and 5000."),
        ]
        for control, text, expected in cases:
            with self.subTest(control=control, text=text):
                self.open_calculator()
                self.type_into(control, text)
                self.box(CALCULATE).click()
                self.assertEqual(self.message(), expected)
                dialog = self.driver.find_element(By.ID, "message-box")
                self.assertEqual(dialog.get_attribute("role"), "alertdialog")
                self.assertEqual(self.driver.find_element(By.ID, "message-caption").text, "Tavrix")
                self.dismiss_message()
                self.assertEqual(self.active_id(), "control-%d" % control)
                selection = self.driver.execute_script(
                    "const e = document.activeElement; return [e.selectionStart, e.selectionEnd, e.value.length]")
                self.assertEqual(selection, [0, len(text), len(text)])
                # Nothing was calculated.
                self.assertEqual(self.value(RESULT), "")

    def test_calculate_writes_back_what_it_read(self):
        self.open_calculator()
        self.type_into(STRIKE, "250.000")
        self.type_into(PRICE, "0.00001")
        self.type_into(SPOT, "263.95abc")
        self.box(CALCULATE).click()
        self.assertEqual([self.value(STRIKE), self.value(PRICE), self.value(SPOT)], ["250", "1e-005", "263.95"])
        self.assertTrue(self.value(RESULT).endswith("%"))

    def test_keyboard_tab_order_access_keys_enter_and_f1(self):
        self.open_calculator()
        order = []
        for _ in range(9):
            self.driver.switch_to.active_element.send_keys(Keys.TAB)
            order.append(self.active_id())
        self.assertEqual(order, ["control-%d" % i for i in (PRICE, SPOT, STRIKE, RATE, DAYS, CALCULATE, HOME, FEEDS,
                                                            RESULT)])
        # Alt and the underlined letter presses the button.
        self.driver.switch_to.active_element.send_keys(Keys.ALT, "c")
        self.wait(lambda: self.value(RESULT) == "39.98%")
        # Enter on a focused button presses it.
        self.open_calculator()
        self.box(CALCULATE).send_keys(Keys.ENTER)
        self.wait(lambda: self.value(RESULT) == "39.98%")
        # Enter in a box is OK: it reads the form, with the message and the
        # selection of a bad box, and calculates nothing.
        self.open_calculator()
        self.type_into(SPOT, "")
        self.box(SPOT).send_keys(Keys.ENTER)
        self.assertEqual(self.message(), "Please enter a number.")
        self.dismiss_message()
        self.assertEqual(self.active_id(), "control-%d" % SPOT)
        self.assertEqual(self.value(RESULT), "")
        # There is no help file.
        self.box(SPOT).send_keys(Keys.F1)
        self.assertEqual(self.message(), "Failed to launch help.")
        self.dismiss_message()

    def test_window_menu_opens_the_about_box(self):
        self.open_calculator()
        self.driver.find_element(By.ID, "system-menu-button").click()
        items = self.driver.find_elements(By.CSS_SELECTOR, "#system-menu > li")
        self.assertEqual([i.get_attribute("role") for i in items], ["separator", "menuitem"])
        self.assertEqual(items[1].text, "About Tavrix...")
        items[1].click()
        about = self.driver.find_element(By.ID, "about-box")
        self.wait(lambda: about.get_property("open"))
        self.assertEqual(self.driver.find_element(By.ID, "about-caption").text, "About Tavrix")
        lines = [e.text for e in about.find_elements(By.CSS_SELECTOR, ".static")]
        self.assertEqual(lines, ["Quorvane Ver 1.0", "Copyright © 2026 Brennox", HOME_PAGE])
        # Its OK button is the default and holds the focus; Enter closes it.
        self.assertEqual(self.driver.switch_to.active_element.text, "OK")
        self.driver.switch_to.active_element.send_keys(Keys.ENTER)
        self.wait(lambda: not about.get_property("open"))

    def test_maker_buttons_open_the_makers_pages(self):
        self.open_calculator()
        self.driver.execute_script("window.opened = []; window.open = (url) => { window.opened.push(url); return null; }")
        self.box(HOME).click()
        self.box(FEEDS).click()
        self.assertEqual(self.driver.execute_script("return window.opened"), [HOME_PAGE, FEEDS_PAGE])

    # ---- the chain page ---------------------------------------------------

    def test_a_broker_file_gives_tavrix_chains_bytes_its_table_and_smile(self):
        self.open_chain()
        self.assertEqual(self.solve(ARGS.example, BROKER_OPTIONS), "done")
        header = [th.text for th in self.driver.find_elements(By.CSS_SELECTOR, "#preview thead th")]
        self.assertEqual(header[-9:], ["iv_bid", "iv_text_bid", "status_bid", "iv_mid", "iv_text_mid", "status_mid",
                                       "iv_ask", "iv_text_ask", "status_ask"])
        statuses = {td.text for td in self.driver.find_elements(By.CSS_SELECTOR, "#preview td[class^=status]")}
        self.assertIn("ok", statuses)
        self.assertTrue(statuses <= {"ok", "below_range", "above_range"}, statuses)
        # The smile: a curve and a bid-ask band for each of the four expiries.
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, "#smile g.expiry")), 4)
        self.assertGreater(len(self.driver.find_elements(By.CSS_SELECTOR, "#smile path.curve")), 3)
        self.assertGreater(len(self.driver.find_elements(By.CSS_SELECTOR, "#smile path.band")), 3)
        if ARGS.screenshots:
            self.driver.set_window_size(1100, 1500)
            self.driver.save_screenshot(os.path.join(ARGS.screenshots, "web-chain.png"))
            self.driver.set_window_size(1100, 900)
        # The download is tavrix-chain's output, byte for byte.
        self.driver.find_element(By.ID, "download").click()
        target = os.path.join(self.downloads, "brnx_chain-iv.csv")
        self.wait(lambda: os.path.exists(target) and not os.path.exists(target + ".crdownload"))
        with open(target, "rb") as f:
            downloaded = f.read()
        native = self.native(ARGS.example, BROKER_OPTIONS)
        self.assertEqual(native.returncode, 0)
        self.assertEqual(downloaded, native.stdout)

    def test_bad_files_get_tavrix_chains_message_and_the_page_stays_usable(self):
        good = self.write("good.csv", b"type,strike,spot,days,rate,price\nc,250,263.95,17,0.34,17.54\n")
        with open(os.path.join(ARGS.site, "tavrix-48.png"), "rb") as f:
            picture = f.read()
        cases = [
            ("picture.png", picture, "failed"),
            ("utf16.csv", b"\xff\xfe" + "type,strike,spot,days,rate,price\n".encode("utf-16-le"), "failed"),
            ("empty.csv", b"", "failed"),
            ("long row.csv", b"type,strike,spot,days,rate,price\nc,250,263.95,17,0.34,17.54\n"
                             b"c,250,263.95,17,0.34," + b"1" * (2 << 20) + b"\np,250,263.95,17,0.34,17.54\n", "done"),
        ]
        self.open_chain()
        for name, data, state in cases:
            with self.subTest(name=name):
                path = self.write(name, data)
                self.assertEqual(self.solve(path), state)
                native = self.native(path)
                said = native.stderr.decode("utf-8", "replace").replace("tavrix-chain: ", "").strip().split("\n")
                if state == "failed":
                    self.assertEqual(self.driver.find_element(By.ID, "problem").text, said[0])
                    self.assertTrue(self.driver.find_element(By.ID, "download").get_attribute("hidden"))
                else:
                    self.assertEqual(self.driver.find_element(By.ID, "row-messages").text, said[0])
                    self.assertIn("error: the row runs on for 2.0 MiB",
                                  self.driver.find_element(By.ID, "preview").text)
                # A good file right after works.
                self.assertEqual(self.solve(good), "done")
                self.assertEqual(self.driver.find_element(By.ID, "problem").text, "")

    # ---- nothing leaves the machine, and offline --------------------------

    def test_nothing_is_fetched_from_any_other_origin(self):
        self.driver.get_log("performance")  # what earlier tests fetched
        self.open_calculator()
        self.box(CALCULATE).click()
        self.driver.find_element(By.ID, "system-menu-button").click()
        self.open_chain()
        self.solve(ARGS.example, BROKER_OPTIONS)
        urls = []
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent":
                urls.append(message["params"]["request"]["url"])
        self.assertTrue(any(u.endswith("/tavrix.wasm") for u in urls), urls)
        # data: addresses are made inside the browser (the date box's icon),
        # blob: ones are the page's own output.
        local = (self.origin + "/", "blob:" + self.origin + "/", "data:")
        elsewhere = [u for u in urls if not u.startswith(local)]
        self.assertEqual(elsewhere, [])

    def test_pages_work_offline_once_loaded(self):
        self.open_calculator()
        self.driver.execute_async_script(
            "const done = arguments[0]; navigator.serviceWorker.ready.then(() => done(true))")
        self.driver.set_network_conditions(offline=True, latency=0, download_throughput=0, upload_throughput=0)
        try:
            self.open_calculator()
            self.box(CALCULATE).click()
            self.assertEqual(self.value(RESULT), "39.98%")
            if ARGS.screenshots:
                self.driver.find_element(By.ID, "calculator").screenshot(
                    os.path.join(ARGS.screenshots, "web-calculator.png"))
            self.open_chain()
            self.assertEqual(self.solve(ARGS.example, BROKER_OPTIONS), "done")
        finally:
            self.driver.delete_network_conditions()


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--tavrix-chain", required=True)
    parser.add_argument("--example", required=True)
    parser.add_argument("--screenshots")
    ARGS, rest = parser.parse_known_args()
    for program in ("chromium", "chromedriver"):
        if not shutil.which(program):
            print("%s is not installed" % program)
            return SKIPPED
    if not os.access(ARGS.tavrix_chain, os.X_OK):
        print("No native tavrix-chain to compare with at %s: build it first." % ARGS.tavrix_chain)
        return SKIPPED
    ARGS.example = os.path.abspath(ARGS.example)
    ARGS.tavrix_chain = os.path.abspath(ARGS.tavrix_chain)
    result = unittest.main(argv=[sys.argv[0], *rest], exit=False, verbosity=2).result
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
