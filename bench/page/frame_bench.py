"""How long the page takes, in Chromium itself, from a user's input event to the frame that shows
its result: a click (the caret at its place), a right-click (the popup shown) and the popup's
Tracepin item (the breakpoint's mark in the gutter), on the example project's unit and on a
20 MiB unit. The time is the event's own timestamp to the animation frame in which the change
is first in the page, which the browser paints next (one 60 Hz frame is 16.7 ms), and, beside
it, to the change itself.

    frame_bench.py --idehost PATH --plugin PATH --source DIR [--smoke]

--smoke takes a few samples and fails only when a result is never drawn, never on a time."""
import argparse
import os
import shutil
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tests', 'browser'))
import pagecase  # noqa: E402  (the browser tests' served IDE and chromium)
from pagecase import GREETER, Served, chromium  # noqa: E402

FRAME_MS = 1000 / 60
LARGE_LINE = 'procedure TLarge.Step; begin FCount := FCount + 1; end; // ' + 'x' * 4 + '\r\n'
FCOUNT_COL = 30  # in LARGE_LINE
# GreeterMain.pas: lines with an identifier at the column, each taking a breakpoint of its own.
GREETER_PLACES = [(34, 4), (35, 8), (36, 4), (37, 4), (29, 4), (15, 6), (16, 6), (10, 6), (11, 6), (12, 6),
                  (13, 16), (17, 14), (21, 4), (27, 20), (32, 20), (1, 7)]

# Waits for the change an input makes and gives, in an animation frame once it is in the page,
# the time since the input event.
INSTRUMENT = '''
window.frameSample = (eventType, changed) => new Promise((resolve) => {
  let start = null;
  document.addEventListener(eventType, (event) => { start = event.timeStamp; }, {capture: true, once: true});
  const check = () => {
    if (start === null || !changed()) return false;
    observer.disconnect();
    const changedAt = performance.now() - start;
    requestAnimationFrame(() => resolve([changedAt, performance.now() - start]));
    return true;
  };
  const observer = new MutationObserver(check);
  observer.observe(document.body, {subtree: true, childList: true, attributes: true, characterData: true});
  setTimeout(() => { observer.disconnect(); resolve(null); }, 10000);
});
window.caretAt = (line, col) => {
  const row = document.querySelector(`#editor .line[data-line="${line}"]`);
  const caret = row && row.querySelector('.caret');
  if (!caret) return false;
  let at = 1;
  const walker = document.createTreeWalker(row.querySelector('.text'), NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (caret.compareDocumentPosition(node) & Node.DOCUMENT_POSITION_FOLLOWING) break;
    at += node.length;
  }
  return at === col;
};
'''

CHANGES = {
    'click': "() => caretAt(arguments[0], arguments[1])",
    'right-click': "() => !document.getElementById('popup').hidden && document.querySelector('#popup .item')",
    'Tracepin': "() => document.querySelector(`#editor .line[data-line=\"${arguments[0]}\"] .gutter.breakpoint`)",
}


class Page:
    def __init__(self, browser):
        self.browser = browser

    def js(self, script, *args):
        return self.browser.execute_script(script, *args)

    def point(self, line, col):
        self.js('document.getElementById("editor").scrollTop = Math.max(arguments[0] - 8, 0) * 16', line)
        for _ in range(200):
            point = self.js('''
                const text = document.querySelector(`#editor .line[data-line="${arguments[0]}"] .text`);
                if (!text) return null;
                const box = text.getBoundingClientRect();
                const width = document.querySelector('#editor .text span')?.getBoundingClientRect().width /
                              Math.max(1, document.querySelector('#editor .text span').textContent.length);
                return [Math.floor(box.left + 4 + (arguments[1] - 1) * width + 2), Math.round(box.top + 8)];''', line, col)
            if point:
                return point
            self.js('return new Promise((r) => setTimeout(r, 20))')
        raise RuntimeError(f'line {line} is never drawn')

    def mouse(self, kind, x, y, button='left'):
        self.browser.execute_cdp_cmd('Input.dispatchMouseEvent', {
            'type': kind, 'x': x, 'y': y, 'button': 'none' if kind == 'mouseMoved' else button,
            'buttons': {'left': 1, 'right': 2}[button] if kind == 'mousePressed' else 0, 'clickCount': 1})

    def press(self, x, y, button='left'):
        """A click as a hand makes it: the pointer comes to rest on its place, the page draws what
        the pointing shows (a hovered item), and the button goes down and up a while later."""
        self.mouse('mouseMoved', x, y)
        self.js('return new Promise((r) => setTimeout(r, 100))')
        return lambda: (self.mouse('mousePressed', x, y, button), self.mouse('mouseReleased', x, y, button))

    def sample(self, kind, event_type, args, act):
        """Milliseconds from the input to the frame showing its change, or None when it never shows."""
        self.js(f'window.pending = frameSample("{event_type}", {CHANGES[kind]});', *args)
        act()
        return self.browser.execute_async_script('pending.then(arguments[arguments.length - 1])')

    def settle(self):
        self.browser.execute_async_script('''
            const done = arguments[0];
            const settle = () => { const last = busy; last.then(() => busy === last ? done() : settle()); };
            settle();''')


def measure(page, places, rounds):
    times = {kind: [] for kind in CHANGES}
    for line, col in places[:rounds]:
        x, y = page.point(line, col)
        page.settle()
        times['click'].append(page.sample('click', 'pointerdown', [line, col], page.press(x, y)))
        page.settle()
        times['right-click'].append(page.sample('right-click', 'pointerdown', [], page.press(x, y, 'right')))
        page.settle()
        item = page.js('''const item = [...document.querySelectorAll('#popup .item')]
                              .find((i) => i.dataset.caption === 'Trace&pin').getBoundingClientRect();
                          return [Math.round(item.left + item.width / 2), Math.round(item.top + item.height / 2)]''')
        times['Tracepin'].append(page.sample('Tracepin', 'pointerup', [line], page.press(*item)))
        page.settle()
    return times


def run_unit(args, name, unit, places, rounds):
    work = tempfile.mkdtemp(prefix='idehost-frame-bench-')
    served = browser = None
    try:
        if unit is None:
            unit = os.path.join(work, 'Large.pas')
            with open(unit, 'w', newline='') as f:
                f.write(LARGE_LINE * (20 * 1024 * 1024 // len(LARGE_LINE)) + 'end.')
        served = Served(work, unit)
        browser = chromium(work)
        browser.get(served.url)
        page = Page(browser)
        page.js(INSTRUMENT)
        for _ in range(500):
            if page.js("return (state.menu || []).some((item) => item.caption === 'Trace&pin')"):
                break
            page.js('return new Promise((r) => setTimeout(r, 20))')
        return measure(page, places, rounds)
    finally:
        if browser:
            browser.quit()
        if served and served.process.poll() is None:
            served.process.terminate()
            served.process.communicate(timeout=20)
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    for option in ['idehost', 'plugin', 'source']:
        parser.add_argument('--' + option, required=True)
    parser.add_argument('--smoke', action='store_true')
    args = parser.parse_args()
    pagecase.ARGS = argparse.Namespace(idehost=args.idehost, plugin=args.plugin, source=args.source, screenshots=None)
    rounds = 3 if args.smoke else len(GREETER_PLACES)
    large_places = [(1000 + 7 * i, FCOUNT_COL) for i in range(rounds)]
    failed = False
    print(f'{"input to its frame, ms":32} {"median":>8} {"worst":>8}  within {FRAME_MS:.1f} ms  '
          f'{"to the change: median":>22} {"worst":>6}')
    for name, unit, places in [('example unit', GREETER, GREETER_PLACES), ('20 MiB unit', None, large_places)]:
        times = run_unit(args, name, unit, places, rounds)
        for kind, samples in times.items():
            drawn = [t for t in samples if t is not None]
            if len(drawn) < len(samples):
                print(f'frame_bench: {kind} on the {name}: {len(samples) - len(drawn)} results never drawn',
                      file=sys.stderr)
                failed = True
            if drawn:
                frames = [frame for _, frame in drawn]
                changes = [change for change, _ in drawn]
                print(f'{kind + " on the " + name:32} {statistics.median(frames):8.1f} {max(frames):8.1f}  '
                      f'{"yes" if max(frames) <= FRAME_MS else "no":15}  '
                      f'{statistics.median(changes):22.1f} {max(changes):6.1f}')
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
