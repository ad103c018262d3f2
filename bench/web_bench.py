#!/usr/bin/python3
"""Figures for the browser pages: the size of their files compressed, the
time from a local load to a calculator that answers, in headless Chromium
(a first visit, with nothing cached, and a later one), and a generated
chain of a million rows solved in the page against tavrix-chain on one
thread.

usage: bench/web_bench.py SITE TAVRIX_CHAIN [ROWS] [RUNS]
  SITE: build-web/web/site of cmake --preset web; TAVRIX_CHAIN: a native
  Release build's tavrix-chain
"""
import gzip
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from browser_test import start_browser, start_server  # noqa: E402


def page_size(site):
    raw = packed = 0
    for name in sorted(os.listdir(site)):
        with open(os.path.join(site, name), "rb") as f:
            data = f.read()
        raw += len(data)
        packed += len(gzip.compress(data, 9))
    print("page files: %d KB, %d KB compressed (gzip -9)" % (raw // 1000, packed // 1000))


def ready_time(driver, url):
    driver.get(url)
    for _ in range(200):
        t = driver.execute_script(
            "const m = performance.getEntriesByName('tavrix-calculator-ready'); return m.length ? m[0].startTime : null")
        if t is not None:
            return t
        time.sleep(0.02)
    raise RuntimeError("the calculator never became ready")


def main():
    site, native = sys.argv[1], os.path.abspath(sys.argv[2])
    rows = int(sys.argv[3]) if len(sys.argv) > 3 else 1000000
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 3
    page_size(site)
    server = start_server(site)
    origin = "http://127.0.0.1:%d" % server.server_address[1]
    work = tempfile.mkdtemp(prefix="tavrix-web-bench-")
    driver = start_browser(work)
    try:
        # A first visit: no cache, no service worker yet.
        cold = []
        for _ in range(5):
            driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
            driver.execute_cdp_cmd("Storage.clearDataForOrigin", {"origin": origin, "storageTypes": "all"})
            cold.append(ready_time(driver, origin + "/"))
        driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": False})
        ready_time(driver, origin + "/")
        warm = [ready_time(driver, origin + "/") for _ in range(5)]
        print("calculator usable after: %.0f ms on a first visit, %.0f ms on a later one (median of 5, from navigation start)"
              % (statistics.median(cold), statistics.median(warm)))

        chain = os.path.join(work, "chain.csv")
        with open(chain, "wb") as f:
            subprocess.run([sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)), "make_chain.py"),
                            str(rows)], stdout=f, check=True)
        size = os.path.getsize(chain)
        native_times = []
        for _ in range(runs):
            start = time.perf_counter()
            subprocess.run([native, "-q", "-j", "1", chain], stdout=subprocess.DEVNULL, check=True)
            native_times.append(time.perf_counter() - start)
        driver.get(origin + "/chain.html")
        page_times = []
        for _ in range(runs):
            driver.execute_script("document.body.dataset.state = ''; document.getElementById('file-input').value = ''")
            driver.find_element("id", "file-input").send_keys(chain)
            for _ in range(6000):
                if driver.execute_script("return document.body.dataset.state") in ("done", "failed"):
                    break
                time.sleep(0.05)
            assert driver.execute_script("return document.body.dataset.state") == "done"
            page_times.append(float(driver.execute_script("return document.body.dataset.seconds")))
        n, p = statistics.median(native_times), statistics.median(page_times)
        print("%d rows (%d MiB): tavrix-chain -j 1 %.2f s, the page %.2f s (%.2f x), median of %d"
              % (rows, size >> 20, n, p, p / n, runs))
        print("  the page's runs: %s s; tavrix-chain's: %s s" % (", ".join("%.2f" % t for t in page_times),
                                                               ", ".join("%.2f" % t for t in native_times)))
    finally:
        driver.quit()
        server.shutdown()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
