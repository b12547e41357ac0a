"""What the browser tests share: idehost --serve started as a person would from the README, with
the plug-in loaded, in the source folder; Debian's chromium, headless, driven by chromedriver;
and the page open in it with the steps a test takes there."""
import argparse
import json
import os
import shutil
import subprocess
import tempfile
import unittest
import urllib.error
import urllib.request

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

ARGS = None
GREETER = 'examples/Greeter/GreeterMain.pas'
TIMEOUT = 20


class Served:
    """idehost --serve with a start-up script; stop() gives its exit status and transcript."""

    def __init__(self, work, unit=GREETER, opened=()):
        self.registry = os.path.join(work, 'registry.reg')
        script = os.path.join(work, 'start.script')
        with open(script, 'w') as f:
            f.writelines(f'open {name}\n' for name in [*opened, unit])
        self.command = [ARGS.idehost, '--expert', ARGS.plugin, '--registry', self.registry,
                        '--project', 'examples/Greeter/Greeter.dproj', '--title', 'Greeter IDE']
        self.process = subprocess.Popen(self.command + ['--serve', '0', script], cwd=ARGS.source,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        line = self.process.stderr.readline()
        self.url = line.split(' at ', 1)[1].strip()
        self.base = self.url.split('/?')[0]
        self.token = self.url.split('token=')[1]
        self.host = self.base.split('//')[1]

    def request(self, path, body=None, headers=None):
        """(status, body) of a request; the token rides in its header unless headers say otherwise."""
        sent = {'X-Idehost-Token': self.token} if headers is None else headers
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self.base + path, data=data, headers=sent)
        try:
            with urllib.request.urlopen(request, timeout=TIMEOUT) as response:
                return response.status, response.read().decode()
        except urllib.error.HTTPError as error:
            return error.code, error.read().decode()

    def stop(self):
        out, _ = self.process.communicate(timeout=TIMEOUT)
        return self.process.returncode, out


def chromium(downloads):
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which('chromium')
    for flag in ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                 '--disable-background-networking', '--disable-component-update', '--disable-sync',
                 '--window-size=1280,860', '--user-data-dir=' + tempfile.mkdtemp(dir=downloads)]:
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument('--no-sandbox')
    options.add_experimental_option('prefs', {'download.default_directory': downloads,
                                              'download.prompt_for_download': False})
    return webdriver.Chrome(service=Service(shutil.which('chromedriver')), options=options)


class PageCase(unittest.TestCase):
    """The page open in chromium on idehost --serve with GreeterMain.pas, and what a test does on it."""

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix='idehost-page-')
        self.served = Served(self.work, self.unit_on_top(), opened=self.opened_first())
        self.browser = chromium(self.work)
        self.browser.get(self.served.url)
        self.wait_for(lambda: self.browser.find_elements(By.CSS_SELECTOR, '#editor .line[data-line="1"]'))

    def unit_on_top(self):
        return GREETER

    def opened_first(self):
        """Files the start-up script opens before GreeterMain.pas, which is on top."""
        return ()

    def tearDown(self):
        self.browser.quit()
        if self.served.process.poll() is None:
            self.served.process.terminate()
            self.served.process.communicate(timeout=TIMEOUT)
        shutil.rmtree(self.work, ignore_errors=True)

    def wait_for(self, condition, what='the page'):
        return WebDriverWait(self.browser, TIMEOUT).until(lambda _: condition(), f'waiting for {what}')

    def js(self, script, *args):
        return self.browser.execute_script(script, *args)

    def state(self):
        return json.loads(self.served.request('/api/state')[1])

    def top_file(self):
        """The name of the file on top, from one look at the state."""
        state = self.state()
        return state['files'][state['top']]['name']

    def point(self, line, col):
        """Where the character at LINE, COL is drawn, in the window's coordinates."""
        # The page draws only the lines in view: scroll the line into it first.
        self.js('document.getElementById("editor").scrollTop = Math.max(arguments[0] - 8, 0) * 16', line)
        # The lines are drawn anew as time passes: found and measured in one step.
        return self.wait_for(lambda: self.js('''
            const text = document.querySelector(`#editor .line[data-line="${arguments[0]}"] .text`);
            if (!text) return null;
            const walker = document.createTreeWalker(text, NodeFilter.SHOW_TEXT);
            let left = arguments[1] - 1;
            for (let node = walker.nextNode(); node; node = walker.nextNode()) {
              if (left < node.length) {
                const range = document.createRange();
                range.setStart(node, left);
                range.setEnd(node, left + 1);
                const box = range.getBoundingClientRect();
                // Just inside its left edge: the caret goes before it, not after.
                return [Math.floor(box.left + Math.min(2, box.width / 4)), Math.round(box.top + box.height / 2)];
              }
              left -= node.length;
            }
            const box = text.getBoundingClientRect();
            return [Math.round(box.right - 2), Math.round(box.top + box.height / 2)];''', line, col),
            f'line {line} drawn')

    def pointer_at(self, line, col):
        actions = ActionChains(self.browser)
        actions.w3c_actions.pointer_action.move_to_location(*self.point(line, col))
        return actions

    def right_click(self, line, col):
        self.pointer_at(line, col).context_click().perform()
        return self.wait_for(lambda: self.browser.find_elements(By.CSS_SELECTOR, '#popup:not([hidden]) .item'),
                             'the popup menu')

    def tracepin_item(self):
        items = [i for i in self.browser.find_elements(By.CSS_SELECTOR, '#popup .item')
                 if i.get_attribute('data-caption') == 'Trace&pin']
        return items[0] if items else None

    def choose_tracepin(self, line, col):
        """Right-clicks LINE, COL once the plug-in's timer has put its item in the popup, and chooses it."""
        self.wait_for(lambda: 'Trace&pin' in self.served.request('/api/menu')[1], 'the Tracepin item')
        self.right_click(line, col)
        self.wait_for(self.tracepin_item, 'the Tracepin item in the popup').click()

    # The panes are drawn anew as time passes: they are read in one step in the page.
    def script(self):
        return self.js('return [...document.querySelectorAll("#script li")].map((li) => li.textContent)')

    def breakpoint_rows(self):
        return self.js('''return [...document.querySelectorAll("#breakpoints tbody tr")].map(
                              (tr) => [...tr.querySelectorAll("td")].slice(1).map((td) => td.textContent))''')

    def menu(self, button):
        self.js('document.getElementById(arguments[0]).click()', button)

    def dialog_button(self, caption):
        buttons = [b for b in self.browser.find_elements(By.CSS_SELECTOR, '#dialog .buttons button')
                   if b.text == caption]
        return buttons[0] if buttons else None

    def dialog_closed(self):
        self.wait_for(lambda: self.js('return document.getElementById("overlay").hidden'), 'the dialog closed')

    def shot(self, name):
        self.browser.save_screenshot(os.path.join(ARGS.screenshots, name))


def parse_arguments():
    """The paths ctest gives; what is left goes to unittest."""
    global ARGS
    parser = argparse.ArgumentParser()
    for name in ['idehost', 'plugin', 'source', 'screenshots']:
        parser.add_argument('--' + name, required=True)
    ARGS, rest = parser.parse_known_args()
    os.makedirs(ARGS.screenshots, exist_ok=True)
    return ARGS, rest
