"""The browser side of the panel figures (bench/panel_cost.sh, bench/panel_latency.sh): one headless
chromium (through chromedriver and selenium) with a window per client, each with the pixel probe of
probe.js on the meter. Run in the clients' network namespace.

    browsers.py watch OUT KIND URLS CLIENTS WARM SECONDS [options]
        KIND: novnc (noVNC's page) or panel (the station's own page, logged in with --login USER PASSWORD);
        URLS: the pages, separated by commas, taken by the clients in turn; with 0 CLIENTS, no browser.
        Once every probe sees the meter and WARM seconds passed, measures SECONDS: the frames in which
        the meter changed at each client, the processor time of each --cpu LABEL=PID[,PID...] (the
        processes and all their descendants, utime+stime from /proc/PID/stat), and the bytes sent to
        the clients: on the wire (--net PID IFACE: the transmit counter of IFACE in PID's network
        namespace, headers, acknowledgements and the kernel's own packets included) and by the
        serving sockets (--sent PID PORT: the bytes_sent of the TCP connections of local PORT in PID's
        network namespace, what the process wrote to its clients, TLS included).
        Writes a JSON row to OUT.
    browsers.py latency OUT KIND URL SENT [options]
        One client; once its probe sees the meter it makes the file SENT.ready, waits until the console
        side's file SENT (console.py changes) is complete, then writes to OUT the delay from each
        change's sending to the first animation frame that showed it.
    browsers.py table ROWS...    the cost table of watch's JSON rows, with the bounds
    browsers.py delays ROWS...   the latency table of latency's JSON rows, with the bounds
"""
import json
import os
import re
import statistics
import subprocess
import sys
import time

# bench/panel/meter.pn: the marker's colour, and the meter's place from the marker's top left
# corner (2 pixels inside the meter's edges).
MARKER = (0xE0, 0x20, 0xA0)
METER = (2, 18, 236, 44)
TOLERANCE = 12
here = os.path.dirname(os.path.abspath(__file__))


def options(args):
    found = {"cpu": [], "net": None, "sent": None, "login": None}
    i = 0
    while i < len(args):
        if args[i] == "--cpu":
            label, pids = args[i + 1].split("=", 1)
            found["cpu"].append((label, [int(p) for p in pids.split(",") if p]))
            i += 2
        elif args[i] == "--net":
            found["net"] = (int(args[i + 1]), args[i + 2])
            i += 3
        elif args[i] == "--sent":
            found["sent"] = (int(args[i + 1]), args[i + 2])
            i += 3
        elif args[i] == "--login":
            found["login"] = (args[i + 1], args[i + 2])
            i += 3
        else:
            raise SystemExit(f"unknown option {args[i]}")
    return found


# ---- counters ---------------------------------------------------------------------------------

TICKS = os.sysconf("SC_CLK_TCK")


def stat_of(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[1]), (int(fields[11]) + int(fields[12])) / TICKS  # ppid, utime + stime


def tree_cpu(roots):
    """Processor seconds of the processes ROOTS and every descendant now alive, by pid."""
    parents, cpu = {}, {}
    for name in os.listdir("/proc"):
        if name.isdigit():
            try:
                parents[int(name)], cpu[int(name)] = stat_of(name)
            except (OSError, IndexError):
                pass
    inside = set(roots)
    grew = True
    while grew:
        more = {pid for pid, parent in parents.items() if parent in inside and pid not in inside}
        inside |= more
        grew = bool(more)
    return {pid: cpu[pid] for pid in inside if pid in cpu}


def sent_bytes(pid, iface):
    with open(f"/proc/{pid}/net/dev") as f:
        for line in f:
            name, _, counters = line.partition(":")
            if name.strip() == iface:
                return int(counters.split()[8])
    raise SystemExit(f"no interface {iface} in the namespace of {pid}")


def socket_bytes(pid, port):
    """The bytes sent by the established TCP connections of local PORT in PID's namespace."""
    lines = subprocess.run(["nsenter", "-t", str(pid), "-n", "ss", "-tinH", "state", "established",
                            f"sport = :{port}"], check=True, capture_output=True, text=True).stdout
    return sum(int(found) for found in re.findall(r"\bbytes_sent:(\d+)", lines))


class Counters:
    def __init__(self, found):
        self.found = found

    def take(self):
        return {"time": time.monotonic(),
                "cpu": {label: tree_cpu(pids) for label, pids in self.found["cpu"]},
                "net": sent_bytes(*self.found["net"]) if self.found["net"] else 0,
                "sent": socket_bytes(*self.found["sent"]) if self.found["sent"] else 0}

    @staticmethod
    def rates(first, last):
        seconds = last["time"] - first["time"]
        # A process that came or went inside the window counts from what it had at the other end.
        cpu = {label: sum(last["cpu"][label].get(pid, 0) - first["cpu"][label].get(pid, 0)
                          for pid in set(first["cpu"][label]) | set(last["cpu"][label])
                          if pid in last["cpu"][label]) / seconds
               for label in first["cpu"]}
        return seconds, cpu, (last["net"] - first["net"]) / seconds, (last["sent"] - first["sent"]) / seconds


# ---- the browser ------------------------------------------------------------------------------

def chromium():
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    o = webdriver.ChromeOptions()
    o.binary_location = "/usr/bin/chromium"
    for flag in ("--headless=new", "--no-sandbox", "--disable-gpu", "--ignore-certificate-errors",
                 "--window-size=1280,1024", "--disable-background-timer-throttling",
                 "--disable-renderer-backgrounding", "--disable-backgrounding-occluded-windows",
                 "--disable-extensions", "--no-first-run", "--user-data-dir=" + os.environ["BROWSER_PROFILE"]):
        o.add_argument(flag)
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=o)


def probe_source():
    with open(os.path.join(here, "probe.js")) as f:
        return f.read()


def open_client(driver, kind, url, login):
    if kind == "panel":
        with open(os.path.join(here, "frames.js")) as f:
            driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": f.read()})
    driver.get(url)
    if kind == "panel":
        log_in(driver, *login)
    driver.execute_script(probe_source(), list(MARKER), TOLERANCE, list(METER))


def log_in(driver, user, password):
    """The station's login page: the user's name and password, then the panel's canvas."""
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import WebDriverWait
    wait = WebDriverWait(driver, 60)
    field = wait.until(lambda d: d.find_element(By.CSS_SELECTOR, "input[type=password]"))
    wait.until(lambda d: field.is_displayed())
    name = driver.find_element(By.CSS_SELECTOR, "form input:not([type=password]):not([type=hidden])")
    name.clear()
    name.send_keys(user)
    field.send_keys(password)
    driver.find_element(By.CSS_SELECTOR, "form button[type=submit]").click()
    wait.until(lambda d: d.execute_script(
        "return Math.max(0, ...Array.from(document.querySelectorAll('canvas'), c => c.width)) > 1"))


def probes(driver, handles):
    states = []
    for handle in handles:
        driver.switch_to.window(handle)
        states.append(driver.execute_script(
            "const p = window.__meterProbe; return p && {located: p.located, changes: p.changes,"
            " frames: p.frames, error: p.error, at: performance.now(), panel: window.__panelFrames};"))
    return states


def open_clients(kind, urls, count, login):
    driver = chromium()
    handles = []
    for i in range(count):
        if i:
            driver.switch_to.new_window("window")
        open_client(driver, kind, urls.split(",")[i % len(urls.split(","))], login)
        handles.append(driver.current_window_handle)
    while True:
        states = probes(driver, handles)
        errors = [s["error"] for s in states if s and s["error"]]
        if errors:
            raise SystemExit(f"a probe failed: {errors[0]}")
        if all(s and s["located"] for s in states):
            return driver, handles
        time.sleep(0.5)


class NoBrowser:
    """No clients at all: the counters alone, for the station's own share."""
    def quit(self):
        pass


def watch(out, kind, urls, clients, warm, seconds, *rest):
    found = options(rest)
    driver, handles = open_clients(kind, urls, int(clients), found["login"]) if int(clients) else (NoBrowser(), [])
    try:
        time.sleep(float(warm))
        counters = Counters(found)
        # Each client's figures over its own time between the two looks, which hold the counters' window.
        first_counts = probes(driver, handles)
        first = counters.take()
        time.sleep(float(seconds))
        last = counters.take()
        last_counts = probes(driver, handles)
        window, cpu, net, sent = Counters.rates(first, last)
        rate = lambda key: [(b[key] - a[key]) * 1000 / (b["at"] - a["at"])  # noqa: E731
                            for a, b in zip(first_counts, last_counts)] or [0.0]
        changed, drawn = rate("changes"), rate("frames")
    finally:
        driver.quit()
    row = {"kind": kind, "clients": len(handles), "seconds": window, "cpu": cpu, "bytes": net, "sent": sent,
           "changed": changed, "animation": statistics.mean(drawn)}
    if kind == "panel":
        row["received"] = received(first_counts, last_counts)
    with open(out, "w") as f:
        json.dump(row, f)
    print(f"{kind}: {len(handles)} clients over {window:.1f} s: meter frames/s at the clients mean "
          f"{statistics.mean(changed):.2f} (min {min(changed):.2f}, max {max(changed):.2f}), animation frames/s "
          f"{row['animation']:.1f}; bytes/s on the wire {net:.0f}, by the sockets {sent:.0f}; cpu " +
          ", ".join(f"{label} {value:.4f}" for label, value in cpu.items()))


def received(first, last):
    """What the panel clients took in over the window, summed: the frames' messages, their bytes,
    tiles and pixels, and the encoded bytes by format."""
    keys = ("messages", "bytes", "tiles", "pixels")
    sums = {key: sum(b["panel"][key] - a["panel"][key] for a, b in zip(first, last)) for key in keys}
    formats = {}
    for a, b in zip(first, last):
        for name, value in b["panel"]["formats"].items():
            formats[name] = formats.get(name, 0) + value - a["panel"]["formats"].get(name, 0)
    sums["formats"] = formats
    return sums


def latency(out, kind, url, sent, *rest):
    found = options(rest)
    driver, handles = open_clients(kind, url, 1, found["login"])
    try:
        open(sent + ".ready", "w").close()
        while not os.path.exists(sent + ".done"):
            time.sleep(0.5)
        time.sleep(1)
        seen = driver.execute_script("return window.__meterProbe.seen;")
    finally:
        driver.quit()
    with open(sent) as f:
        sent_at = [float(line) for line in f]
    # A change shows in the first frame that differs after it was sent and before the next was.
    delays, missed = [], 0
    for at, next_at in zip(sent_at, sent_at[1:] + [float("inf")]):
        shown = [t for t in seen if at <= t < next_at]
        if shown:
            delays.append(shown[0] - at)
        else:
            missed += 1
    delays.sort()
    row = {"kind": kind, "sent": len(sent_at), "missed": missed, "delays": delays}
    with open(out, "w") as f:
        json.dump(row, f)
    print(f"{kind}: {len(sent_at)} changes sent, {missed} not shown before the next" +
          (f"; median {statistics.median(delays):.1f} ms, p99 {percentile(delays, 0.99):.1f} ms, "
           f"max {delays[-1]:.1f} ms" if delays else ""))


SERVING = {"novnc": "x11vnc+websockify", "panel": "station", "none": "station"}


def table(*paths):
    rows = {}
    for path in paths:
        with open(path) as f:
            rows[os.path.basename(path).removesuffix(".json")] = json.load(f)
    print("| run | serving processes | their CPU s/s | station CPU s/s | Xvfb CPU s/s | bytes/s sent by the "
          "serving sockets | bytes/s on the wire to the clients | meter frames/s at the clients (mean, min, max) |")
    print("|---|---|---:|---:|---:|---:|---:|---:|")
    for name, row in rows.items():
        serving = SERVING[row["kind"]]
        changed = row["changed"]
        print(f"| {name} | {serving} | {row['cpu'][serving]:.4f} | {row['cpu']['station']:.4f} | "
              f"{row['cpu']['Xvfb']:.4f} | {row['sent']:.0f} | {row['bytes']:.0f} | "
              f"{statistics.mean(changed):.2f}, {min(changed):.2f}, {max(changed):.2f} |")
    for name, row in rows.items():
        got = row.get("received")
        if got and got["messages"]:
            names = {"1": "PNG", "2": "JPEG", "3": "WebP"}
            print(f"\n{name}: the clients took {got['messages']} frame messages, {got['bytes'] / got['messages']:.0f} "
                  f"bytes each, {got['tiles'] / got['messages']:.1f} tiles each of {got['pixels'] / got['tiles']:.0f} "
                  f"pixels on average; encoded bytes by format: " +
                  ", ".join(f"{names.get(k, k)} {v}" for k, v in got["formats"].items()))
    print()
    verdict = lambda met: "met" if met else "MISSED"  # noqa: E731
    reference, panel = rows.get("reference-moving"), rows.get("panel-moving")
    if not (reference and panel):
        print("bounds: not judged, the station's panel was not measured")
        return
    cpu = lambda row: row["cpu"][SERVING[row["kind"]]]  # noqa: E731
    print(f"processor time, the whole station process: panel {cpu(panel):.4f} s/s, reference "
          f"{cpu(reference):.4f} s/s, ratio {cpu(panel) / cpu(reference):.2f} (bound 1.00): "
          f"{verdict(cpu(panel) <= cpu(reference))}")
    increment = panel["cpu"]["station"] - reference["cpu"]["station"]
    print(f"processor time, the panel's share: the station {reference['cpu']['station']:.4f} s/s in the "
          f"reference run (its own screen and console, the same meter), {increment:.4f} s/s more with the "
          f"panel, ratio {increment / cpu(reference):.2f} (bound 1.00): {verdict(increment <= cpu(reference))}")
    for key, what in (("sent", "sent by the serving sockets"), ("bytes", "on the wire")):
        print(f"bytes {what}: panel {panel[key]:.0f} B/s, reference {reference[key]:.0f} B/s, ratio "
              f"{panel[key] / reference[key]:.2f} (bound 0.50): {verdict(panel[key] <= reference[key] / 2)}")
    for row in (reference, panel):
        mean = statistics.mean(row["changed"])
        print(f"meter frames at the {row['kind']} clients: {mean:.2f}/s (10 expected): "
              f"{verdict(abs(mean - 10) <= 0.5)}")
    still, idle = rows.get("panel-still"), rows.get("station-alone")
    if still and idle:
        increment = still["cpu"]["station"] - idle["cpu"]["station"]
        print(f"still page, {still['clients']} panel sessions: {still['sent']:.0f} B/s sent by the door's sockets "
              f"(bound 0): {verdict(still['sent'] == 0)} ({still['bytes']:.0f} B/s on the wire, "
              f"{idle['bytes']:.0f} B/s without any client); station {still['cpu']['station']:.4f} s/s, of which "
              f"{idle['cpu']['station']:.4f} s/s its own without any client (station-alone), the sessions' "
              f"{increment:.4f} s/s (bound 0.01): {verdict(increment <= 0.01)}; the whole process under "
              f"0.01: {verdict(still['cpu']['station'] <= 0.01)}")


def percentile(values, share):
    return values[min(len(values) - 1, int(len(values) * share))]


def delays(*paths):
    print("| run | changes sent | not shown before the next | median ms | p99 ms | max ms | bounds 100 / 300 ms |")
    print("|---|---:|---:|---:|---:|---:|---|")
    for path in paths:
        with open(path) as f:
            row = json.load(f)
        times = row["delays"] or [float("inf")]
        median, p99 = statistics.median(times), percentile(times, 0.99)
        met = median <= 100 and p99 <= 300 and row["missed"] == 0
        judged = ("met" if met else "MISSED") if row["kind"] == "panel" else "(the reference)"
        print(f"| {os.path.basename(path).removesuffix('.json')} | {row['sent']} | {row['missed']} | {median:.1f} | {p99:.1f} | {times[-1]:.1f} | "
              f"{judged} |")


if __name__ == "__main__":
    globals()[sys.argv[1]](*sys.argv[2:])
