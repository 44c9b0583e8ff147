"""A browser at the web door's panel: Debian's chromium, headless, driven through chromium-driver.
It trusts the door's certificate by its key's pin (no certificate errors are ignored otherwise),
logs in, waits for the panel's pictures and keeps screenshots. Prints one line per step; exits
non-zero at the first step that fails.

    panel_browser.py desktop URL SPKI SHOTS USER PASSWORD [--probe]
        logs in at 1280x900; SHOTS/panel_login.png, SHOTS/panel_desktop.png and the canvas as the
        page drew it, SHOTS/panel_canvas.png. With --probe also the small station's checks: the
        button turns from blue to orange when clicked, the dialog's press shows a notice, the
        second tab shows its layer, and the logout goes back to the login.
    panel_browser.py phone URL SPKI SHOTS USER PASSWORD TAB X,Y [--probe]
        chromium's mobile emulation (390x844, touch): logs in with taps, taps the tab named TAB
        and the page at X,Y (page coordinates); SHOTS/panel_phone_login.png and
        SHOTS/panel_phone.png. With --probe, X,Y is the small station's button, which must change.
"""
import base64
import os
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_screenshot import read_png  # noqa: E402

BLUE = (30, 90, 200)
ORANGE = (255, 140, 0)
GREEN = (20, 160, 60)
BUTTON = (140, 100)
DIALOG = (400, 100)
# Waits end at this; the shell's own limit ends a run that hangs anyway.
WAIT_S = 120


def browser(spki, phone):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                     "--no-first-run", "--disable-background-networking", "--disable-extensions",
                     f"--ignore-certificate-errors-spki-list={spki}",
                     f"--user-data-dir={tempfile.mkdtemp(prefix='panel-chromium-')}"):
        options.add_argument(argument)
    if phone:
        options.add_experimental_option("mobileEmulation", {
            "deviceMetrics": {"width": 390, "height": 844, "pixelRatio": 3.0, "touch": True},
            "userAgent": "Mozilla/5.0 (Linux; Android 13; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) "
                         "Chrome/120.0 Mobile Safari/537.36",
        })
    else:
        options.add_argument("--window-size=1280,900")
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def wait(what, condition):
    end = time.monotonic() + WAIT_S
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    raise SystemExit(f"FAIL: {what}")


def shown(driver, element_id):
    return driver.execute_script(f"return !document.getElementById('{element_id}').hidden")


def pixel(driver, x, y):
    return tuple(driver.execute_script(
        "return Array.from(document.getElementById('canvas').getContext('2d').getImageData("
        "arguments[0], arguments[1], 1, 1).data.slice(0, 3))", x, y))


def near(colour, expected, within=8):
    return all(abs(a - b) <= within for a, b in zip(colour, expected))


def drawn(driver):
    return int(driver.execute_script("return Number(document.getElementById('canvas').dataset.drawn || 0)"))


def canvas_png(driver, path):
    url = driver.execute_script("return document.getElementById('canvas').toDataURL('image/png')")
    with open(path, "wb") as out:
        out.write(base64.b64decode(url.split(",", 1)[1]))
    width, height, _ = read_png(path)
    print(f"canvas: {width}x{height} -> {path}")


def page_point(driver, x, y):
    """The CSS point of the viewport where the page's point x,y is shown."""
    return driver.execute_script(
        "const c = document.getElementById('canvas'); const b = c.getBoundingClientRect();"
        "return [b.left + arguments[0] * b.width / c.width, b.top + arguments[1] * b.height / c.height]", x, y)


def tap(driver, x, y):
    point = [{"x": x, "y": y, "id": 1}]
    driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": point})
    driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})


def tap_element(driver, element):
    box = driver.execute_script("const b = arguments[0].getBoundingClientRect(); return [b.left + b.width / 2,"
                                "b.top + b.height / 2]", element)
    tap(driver, *box)


def click_page(driver, x, y):
    left, top = page_point(driver, x, y)
    driver.execute_cdp_cmd("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": left, "y": top})
    for kind in ("mousePressed", "mouseReleased"):
        driver.execute_cdp_cmd("Input.dispatchMouseEvent",
                               {"type": kind, "x": left, "y": top, "button": "left", "clickCount": 1})


def tab(driver, name):
    for button in driver.find_elements(By.CSS_SELECTOR, "#tabs button"):
        if button.text == name:
            return button
    raise SystemExit(f"FAIL: no tab {name!r} among {[b.text for b in driver.find_elements(By.CSS_SELECTOR, '#tabs button')]}")


def active_tab(driver):
    return driver.execute_script("const b = document.querySelector('#tabs button.active'); return b && b.textContent")


def log_in(driver, url, user, password, shots, login_shot, by_touch):
    driver.get(url)
    wait("the login page", lambda: shown(driver, "login"))
    driver.save_screenshot(os.path.join(shots, login_shot))
    print(f"login page -> {os.path.join(shots, login_shot)}")
    driver.find_element(By.ID, "user").send_keys(user)
    driver.find_element(By.ID, "password").send_keys(password)
    if by_touch:
        tap_element(driver, driver.find_element(By.ID, "login-button"))
    else:
        driver.find_element(By.ID, "login-button").click()
    message = lambda: driver.find_element(By.ID, "login-message").text  # noqa: E731
    wait("the panel after the login", lambda: shown(driver, "panel") or message())
    if not shown(driver, "panel"):
        raise SystemExit(f"FAIL: the login: {message()!r}")
    wait("the first picture", lambda: drawn(driver) > 0)
    print(f"logged in as {user}: tabs {[b.text for b in driver.find_elements(By.CSS_SELECTOR, '#tabs button')]}, "
          f"active {active_tab(driver)!r}")


def desktop(url, spki, shots, user, password, probe):
    driver = browser(spki, phone=False)
    try:
        log_in(driver, url, user, password, shots, "panel_login.png", by_touch=False)
        if probe:
            wait("the button drawn blue", lambda: near(pixel(driver, *BUTTON), BLUE))
        time.sleep(0.5)  # the screenshot after the last pictures settled
        driver.save_screenshot(os.path.join(shots, "panel_desktop.png"))
        print(f"panel -> {os.path.join(shots, 'panel_desktop.png')}")
        canvas_png(driver, os.path.join(shots, "panel_canvas.png"))
        if not probe:
            return 0
        started = time.monotonic()
        click_page(driver, *BUTTON)
        wait("the button turned orange", lambda: near(pixel(driver, *BUTTON), ORANGE))
        print(f"click: the button turned orange in {1000 * (time.monotonic() - started):.0f} ms")
        click_page(driver, *DIALOG)
        wait("a notice", lambda: shown(driver, "notice"))
        print(f"notice: {driver.find_element(By.ID, 'notice').text!r}")
        tab(driver, "Second").click()
        wait("the second layer", lambda: active_tab(driver) == "Second" and near(pixel(driver, 300, 250), GREEN))
        print("tab: the second layer is shown")
        driver.find_element(By.ID, "logout").click()
        wait("the login after the logout", lambda: shown(driver, "login"))
        print(f"logout: {driver.find_element(By.ID, 'login-message').text!r}")
        return 0
    finally:
        driver.quit()


def phone(url, spki, shots, user, password, tab_name, point, probe):
    driver = browser(spki, phone=True)
    try:
        log_in(driver, url, user, password, shots, "panel_phone_login.png", by_touch=True)
        width, height, touch = driver.execute_script(
            "return [window.innerWidth, window.innerHeight, navigator.maxTouchPoints]")
        print(f"phone: a viewport of {width}x{height} CSS pixels, {touch} touch points")
        names = [b.text for b in driver.find_elements(By.CSS_SELECTOR, "#tabs button")]
        for name in [n for n in names if n != tab_name][:1] + [tab_name]:
            tap_element(driver, tab(driver, name))
            wait(f"the tab {name!r}", lambda: active_tab(driver) == name)
            print(f"tap: tab {name!r} active")
        x, y = point
        wait("the tab's pictures", lambda: drawn(driver) > 0)
        before = drawn(driver)
        colour = pixel(driver, x, y)
        tap(driver, *page_point(driver, x, y))
        if probe:
            wait("the tapped control changed", lambda: pixel(driver, x, y) != colour)
            print(f"tap: the control at {x},{y} changed from {colour} to {pixel(driver, x, y)}")
        else:
            print(f"tap: the page at {x},{y} (pictures drawn before: {before})")
        time.sleep(0.5)
        driver.save_screenshot(os.path.join(shots, "panel_phone.png"))
        print(f"phone panel -> {os.path.join(shots, 'panel_phone.png')}")
        return 0
    finally:
        driver.quit()


def main(argv):
    probe = "--probe" in argv
    args = [a for a in argv[1:] if a != "--probe"]
    if len(args) == 6 and args[0] == "desktop":
        return desktop(*args[1:], probe)
    if len(args) == 8 and args[0] == "phone":
        x, y = (int(v) for v in args[7].split(","))
        return phone(*args[1:7], (x, y), probe)
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
