"""The page of idehost --serve in a real browser: Debian's chromium, headless, driven by
chromedriver. Each test starts its own idehost on a free port with the plug-in loaded and
GreeterMain.pas open, in the source folder, as a person would from the README."""
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

import pagecase
from pagecase import GREETER, TIMEOUT, PageCase, Served, chromium

BREAK_ROW = 'Break at the CodeSite breakpoint'


def slashed(path):
    """A file's name as Linux writes it: the Windows build names files with backslashes."""
    return path.replace('\\', '/')


class PageTest(PageCase):
    def open_options(self):
        self.dialog_closed()
        self.menu('menu-options')
        self.wait_for(lambda: self.browser.find_elements(By.CSS_SELECTOR, '#dialog .options .list .row'),
                      'the options page')

    def break_row_box(self):
        return self.js('''for (const row of document.querySelectorAll("#dialog .list .row"))
                            if (row.textContent === arguments[0]) return row.querySelector("input");
                          return null;''', BREAK_ROW)

    def break_ticked(self):
        return self.js(
            '''for (const row of document.querySelectorAll("#dialog .list .row"))
                 if (row.textContent === arguments[0]) return row.querySelector("input").checked;
               return null;''', BREAK_ROW)

    def untick_break(self):
        self.break_row_box().click()
        self.wait_for(lambda: self.break_ticked() is False, 'the box unticked')

    def test_tracepin_on_an_identifier_sets_the_breakpoint(self):
        self.wait_for(lambda: 'Trace&pin' in self.served.request('/api/menu')[1], 'the Tracepin item')
        self.right_click(34, 4)
        self.wait_for(self.tracepin_item, 'the Tracepin item in the popup')
        icon = self.tracepin_item().find_element(By.TAG_NAME, 'canvas')
        self.assertEqual(icon.get_attribute('width'), '16')
        self.assertEqual(self.tracepin_item().find_element(By.TAG_NAME, 'u').text, 'p')
        self.shot('main-window-popup.png')
        self.tracepin_item().click()
        self.wait_for(self.breakpoint_rows, 'the breakpoint')
        row = self.breakpoint_rows()[0]
        self.assertEqual([slashed(row[0]), row[1]], [GREETER, '34'])
        self.assertEqual(self.breakpoint_rows()[0][3:], ['on', 'on'])
        self.assertIn("CodeSite.Send('FName', FName)", self.breakpoint_rows()[0][2])
        self.assertTrue(self.browser.find_elements(By.CSS_SELECTOR, '.line[data-line="34"] .gutter.breakpoint'))
        self.wait_for(lambda: 'click Trace&pin' in self.script(), 'the click recorded')
        self.assertIn('cursor 34 4', self.script())

    def line_in_view(self, line):
        return self.js('''const row = document.querySelector(`#editor .line[data-line="${arguments[0]}"]`);
                          if (!row) return false;
                          const box = row.getBoundingClientRect(), view = document.getElementById("editor").getBoundingClientRect();
                          return box.top >= view.top && box.bottom <= view.bottom;''', line)

    def top_file(self):
        state = self.state()
        return slashed(state['files'][state['top']]['name'])

    def test_choosing_a_message_opens_its_file_at_its_line(self):
        self.choose_tracepin(34, 4)
        self.wait_for(lambda: self.browser.find_elements(By.CSS_SELECTOR, '#messages tbody tr'), 'the messages')
        # The Project pane: the project and its units only, each named whole on hover.
        project = self.browser.find_element(By.CSS_SELECTOR, '#modules li.project')
        self.assertEqual((project.text, project.get_attribute('title')), ('Greeter.dproj', 'examples/Greeter/Greeter.dproj'))
        units = self.js('return [...document.querySelectorAll("#modules li")].slice(1).map((li) => li.title)')
        self.assertEqual(units, ['examples/Greeter/GreeterMain.pas'])
        # Elsewhere: the project's main source by a double-click, at its top.
        ActionChains(self.browser).double_click(project).perform()
        self.wait_for(lambda: self.top_file() == 'examples/Greeter/Greeter.dpr', 'the main source on top')
        self.js('document.getElementById("editor").scrollTop = 0')
        self.assertLess(self.js('return document.getElementById("editor").clientHeight'), 34 * 16)
        place = self.js('return document.querySelector("#messages tbody tr td:last-child").textContent')
        self.assertEqual(slashed(place), GREETER + ':34:4')
        self.browser.find_element(By.CSS_SELECTOR, '#messages tbody tr').click()
        self.wait_for(lambda: self.top_file() == GREETER and self.state()['cursor'] == {'line': 34, 'col': 4},
                      'the editor at the message')
        self.wait_for(lambda: self.line_in_view(34), 'the line of the message in view')
        self.browser.find_element(By.ID, 'clear-messages').click()
        self.wait_for(lambda: not self.browser.find_elements(By.CSS_SELECTOR, '#messages tbody tr'), 'the messages cleared')
        # The session pane is drawn after the frame that shows what the action changed.
        self.wait_for(lambda: 'clear-messages' in self.script(), 'the clear recorded')

    def test_file_open_filters_and_opens_by_keyboard(self):
        listing = json.loads(self.served.request('/api/files')[1])
        self.assertEqual(listing['files'][:2], ['examples/Greeter/Greeter.dpr', GREETER])  # the project's first
        programs = [name for name in listing['files'] if '.dpr' in name.lower()]
        self.assertGreater(len(programs), 1)
        shown = 'return [...document.querySelectorAll("#dialog .files li:not([hidden])")].map((li) => li.textContent)'
        for key, opened in [(Keys.ESCAPE, None), (Keys.ENTER, programs[1])]:
            self.menu('menu-open')
            self.wait_for(lambda: self.js(shown), 'the units listed')
            self.assertTrue(self.js('return document.activeElement.classList.contains("filter")'))
            ActionChains(self.browser).send_keys('.DPR').perform()
            self.wait_for(lambda: self.js(shown) == programs, 'the list narrowed')
            ActionChains(self.browser).send_keys(Keys.ARROW_DOWN, Keys.ARROW_DOWN, Keys.ARROW_UP, key).perform()
            self.dialog_closed()
            if opened:
                self.wait_for(lambda: self.top_file() == opened, 'the unit open')
        self.assertEqual(self.served.request('/api/script')[1].splitlines().count('open ' + programs[1]), 1)
        # A filter that matches nothing says so, and Enter then does nothing.
        no_match = lambda: self.browser.find_element(By.CSS_SELECTOR, '#dialog .no-match').is_displayed()
        self.menu('menu-open')
        self.wait_for(lambda: self.js(shown), 'the units listed')
        self.assertFalse(no_match())
        ActionChains(self.browser).send_keys('no such unit').perform()
        self.wait_for(lambda: self.js(shown) == [], 'the list empty')
        self.assertTrue(no_match())
        self.press(Keys.ENTER)
        self.assertEqual(self.dialog_kind(), 'open')
        self.press(Keys.ESCAPE)
        self.dialog_closed()

    def test_file_open_by_mouse_chooses_then_opens(self):
        listed = lambda name: [li for li in self.browser.find_elements(By.CSS_SELECTOR, '#dialog .files li')
                               if li.text == name][0]
        chosen = lambda: self.js('return document.querySelector("#dialog .files li.chosen")?.textContent')
        unit = 'examples/Greeter/Greeter.dpr'
        # A click chooses and opens nothing; Open, or a double-click, opens the one chosen.
        for opens in [lambda: self.dialog_button('Open').click(),
                      lambda: ActionChains(self.browser).double_click(listed(unit)).perform()]:
            self.open_unit(GREETER)
            self.menu('menu-open')
            self.wait_for(lambda: self.dialog_button('Open'), 'the open dialog')
            listed(unit).click()
            self.assertEqual([self.dialog_kind(), chosen()], ['open', unit])
            self.assertEqual(self.top_file(), GREETER)
            opens()
            self.dialog_closed()
            self.wait_for(lambda: self.top_file() == unit, 'the unit chosen open')

    def open_unit(self, name):
        self.served.request('/api/action', {'command': 'open', 'arguments': [name]})
        self.wait_for(lambda: self.top_file() == name, f'{name} on top')

    def test_the_breakpoints_pane_acts_on_the_chosen_breakpoint(self):
        self.choose_tracepin(34, 4)
        self.wait_for(self.breakpoint_rows, 'the breakpoint')
        served = lambda: json.loads(self.served.request('/api/breakpoints')[1])
        mark = lambda: self.js('const g = document.querySelector(\'#editor .line[data-line="34"] .gutter.breakpoint\');'
                               'return g && getComputedStyle(g, "::before").background')
        enabled_mark = self.wait_for(mark, 'the mark in the gutter')
        # Its box disables it; the gutter marks it otherwise.
        self.browser.find_element(By.CSS_SELECTOR, '#breakpoints tbody tr input').click()
        self.wait_for(lambda: served()[0]['enabled'] is False, 'the breakpoint disabled')
        self.assertIs(self.state()['breakpoints'][0]['enabled'], False)
        self.wait_for(lambda: self.browser.find_elements(By.CSS_SELECTOR, '#breakpoints tbody tr.disabled'), 'it drawn disabled')
        self.wait_for(lambda: mark() not in (None, enabled_mark), 'its mark drawn disabled')
        # Properties: its dialog, whose OK applies the fields as changed.
        self.browser.find_element(By.CSS_SELECTOR, '#breakpoints tbody tr td:nth-child(4)').click()
        self.browser.find_element(By.ID, 'breakpoint-edit').click()
        self.wait_for(lambda: self.js('return !!document.querySelector("#dialog [name=expression]")'), 'the breakpoint dialog')
        expression = self.browser.find_element(By.CSS_SELECTOR, '#dialog [name=expression]')
        expression.clear()
        expression.send_keys("Log('FName')")
        self.browser.find_element(By.CSS_SELECTOR, '#dialog [name=break]').click()
        self.shot('breakpoint-dialog.png')
        expression.send_keys(Keys.ENTER)
        self.dialog_closed()
        self.wait_for(lambda: self.breakpoint_rows()[0][2:] == ["Log('FName')", 'on', 'off'], 'the fields applied')
        self.wait_for(lambda: {'edit-breakpoint 1', "answer ok Log('FName') on off"} <= set(self.script()), 'the edit recorded')
        # Enter goes to its line, Delete deletes it.
        self.pointer_at(30, 2).click().perform()
        self.wait_for(lambda: self.state()['cursor'] == {'line': 30, 'col': 2}, 'the cursor moved away')
        self.browser.find_element(By.CSS_SELECTOR, '#breakpoints tbody tr td:nth-child(4)').click()
        self.press(Keys.ENTER)
        self.wait_for(lambda: self.state()['cursor'] == {'line': 34, 'col': 1}, 'the editor at the breakpoint')
        self.js('document.getElementById("breakpoints").focus()')
        self.press(Keys.DELETE)
        self.wait_for(lambda: served() == [], 'the breakpoint deleted')
        self.wait_for(lambda: 'delete-breakpoint 1' in self.script(), 'the deletion recorded')

    def test_the_panes_buttons_leave_the_keyboard_in_their_list(self):
        self.choose_tracepin(34, 4)
        self.served.request('/api/action', {'command': 'toggle-breakpoint', 'arguments': [35]})
        self.wait_for(lambda: len(self.breakpoint_rows()) == 2, 'the two breakpoints')
        focused = lambda: self.js('return document.activeElement.id')
        click = lambda button: self.browser.find_element(By.ID, button).click()
        self.browser.find_element(By.CSS_SELECTOR, '#breakpoints tbody tr').click()
        # Disable, then Space on the list enables it again.
        click('breakpoint-enable')
        self.wait_for(lambda: self.browser.find_elements(By.CSS_SELECTOR, '#breakpoints tbody tr.disabled'), 'it drawn disabled')
        self.assertEqual(focused(), 'breakpoints')
        self.press(' ')
        self.wait_for(lambda: self.state()['breakpoints'][0]['enabled'] is True, 'Space on the list')
        # Properties: its dialog gives the keyboard back to the list.
        click('breakpoint-edit')
        self.wait_for(lambda: self.dialog_button('Cancel'), 'the breakpoint dialog')
        self.press(Keys.ESCAPE)
        self.dialog_closed()
        self.assertEqual(focused(), 'breakpoints')
        # Delete, then the Delete key deletes the next one.
        click('breakpoint-delete')
        self.wait_for(lambda: len(self.breakpoint_rows()) == 1, 'one deleted')
        self.assertEqual(focused(), 'breakpoints')
        self.press(Keys.DELETE)
        self.wait_for(lambda: self.state()['breakpoints'] == [], 'the Delete key on the list')
        click('clear-messages')
        self.wait_for(lambda: self.state()['messages'] == [], 'the messages cleared')
        self.assertEqual(focused(), 'messages')

    def test_view_gives_a_pane_the_keyboard_and_enter_or_escape_gives_it_back(self):
        self.choose_tracepin(34, 4)
        self.wait_for(self.breakpoint_rows, 'the breakpoint')
        self.pointer_at(30, 2).click().perform()
        focused = lambda: self.js('return document.activeElement.closest("[id]").id')
        chord = lambda *keys: (lambda: ActionChains(self.browser).key_down(Keys.CONTROL).key_down(Keys.ALT)
                                      .send_keys(*keys).key_up(Keys.ALT).key_up(Keys.CONTROL).perform())
        by_menu = lambda letter: (lambda: (ActionChains(self.browser).key_down(Keys.ALT).key_up(Keys.ALT).perform(),
                                           self.press('v', letter)))
        by_mouse = lambda item: (lambda: (self.browser.find_element(By.CSS_SELECTOR, '#menubar [data-menu="view"] .title').click(),
                                          self.browser.find_element(By.ID, item).click()))
        for reach, pane in [(chord('b'), 'breakpoints'), (chord(Keys.F11), 'modules'),
                            (by_menu('m'), 'messages'), (by_mouse('menu-project'), 'modules')]:
            with self.subTest(pane=pane):
                reach()
                self.wait_for(lambda: focused() == pane, f'the keyboard in {pane}')
                self.press(Keys.ESCAPE)
                self.assertEqual(focused(), 'editor')
        # Enter on the chosen breakpoint goes to its line, with the keyboard in the editor.
        chord('b')()
        self.press(Keys.ENTER)
        self.wait_for(lambda: self.state()['cursor'] == {'line': 34, 'col': 1}, 'the editor at the breakpoint')
        self.assertEqual(focused(), 'editor')

    def test_a_menu_item_shows_its_shortcut_on_its_line(self):
        self.browser.find_element(By.CSS_SELECTOR, '#menubar [data-menu="view"] .title').click()
        heights = self.js('return [...document.querySelectorAll("#menubar [data-menu=view] .items button")]'
                          '.map((item) => item.getBoundingClientRect().height)')
        self.assertEqual(len(set(heights)), 1, heights)

    def test_a_panes_headings_show_whole(self):
        # Each heading's text against the room its cell gives it.
        cut = """return [...document.querySelectorAll('.pane thead th')].filter((th) => {
                   const range = document.createRange();
                   range.selectNodeContents(th);
                   const style = getComputedStyle(th);
                   return range.getBoundingClientRect().width >
                          th.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight) + 0.5;
                 }).map((th) => th.textContent)"""
        for width, height in [(800, 600), (1280, 800)]:
            with self.subTest(size=f'{width}x{height}'):
                self.browser.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                                             {'width': width, 'height': height, 'deviceScaleFactor': 1, 'mobile': False})
                self.wait_for(lambda: self.js('return innerWidth') == width, 'the new size')
                self.assertEqual(self.js(cut), [])

    def test_a_drag_selects_across_lines(self):
        start = self.point(34, 3)
        end = self.point(36, 5)
        actions = ActionChains(self.browser)
        actions.w3c_actions.pointer_action.move_to_location(*start)
        actions.w3c_actions.pointer_action.pointer_down()
        actions.w3c_actions.pointer_action.move_to_location(*end)
        actions.w3c_actions.pointer_action.pointer_up()
        actions.perform()
        self.wait_for(lambda: 'select 34 3 36 5' in self.script(), 'the selection recorded')
        self.assertEqual(self.state()['block'], {'fromLine': 34, 'fromCol': 3, 'toLine': 36, 'toCol': 5})
        self.wait_for(lambda: self.browser.find_elements(By.CSS_SELECTOR, '.line[data-line="35"] .selected'),
                      'the selection drawn')

    def press(self, *keys):
        ActionChains(self.browser).send_keys(*keys).perform()

    def focus_in_dialog(self):
        return self.js('return document.getElementById("dialog").contains(document.activeElement)')

    def dialog_buttons(self):
        return self.js('return [...document.querySelectorAll("#dialog .buttons button")].map((b) => b.textContent)')

    def open_warning(self):
        self.dialog_closed()
        self.choose_tracepin(35, 1)
        self.wait_for(lambda: self.dialog_button('OK'), 'the warning box')

    def open_breakpoint_dialog(self):
        """Turns on the edit dialog after Tracepin in the options, then chooses Tracepin."""
        self.open_options()
        if not self.js('return document.querySelectorAll("#dialog .list .row input")[5].checked'):
            self.js('document.querySelectorAll("#dialog .list .row input")[5].click()')
            self.wait_for(lambda: 'check 5 on' in self.script(), 'the edit dialog turned on')
        self.dialog_button('OK').click()
        self.dialog_closed()
        self.choose_tracepin(36, 3)
        self.wait_for(lambda: self.js('return !!document.querySelector("#dialog [name=expression]")'),
                      'the breakpoint dialog')

    def open_about(self):
        self.dialog_closed()
        self.menu('menu-about')
        self.wait_for(lambda: self.browser.find_elements(By.CSS_SELECTOR, '#dialog .about .entry'), 'the About box')

    def test_each_dialog_takes_the_keyboard(self):
        # (dialog, how it opens, key, the line the key records or None)
        cases = [('warning box', self.open_warning, Keys.ENTER, 'answer ok'),
                 ('warning box', self.open_warning, Keys.ESCAPE, 'answer ok'),
                 ('options', self.open_options, Keys.ENTER, 'ok'),
                 ('options', self.open_options, Keys.ESCAPE, 'cancel'),
                 ('breakpoint dialog', self.open_breakpoint_dialog, Keys.ENTER, 'answer ok'),
                 ('breakpoint dialog', self.open_breakpoint_dialog, Keys.ESCAPE, 'answer cancel'),
                 ('about box', self.open_about, Keys.ENTER, None),
                 ('about box', self.open_about, Keys.ESCAPE, None)]
        for name, open_dialog, key, line in cases:
            with self.subTest(dialog=name, key=repr(key)):
                self.js('document.getElementById("editor").focus()')
                open_dialog()
                self.assertTrue(self.focus_in_dialog(), 'the dialog has the focus')
                controls = self.js('return focusables(document.getElementById("dialog")).length')
                reached_pages = False
                for _ in range(controls + 1):
                    self.press(Keys.TAB)
                    self.assertTrue(self.focus_in_dialog(), 'Tab stays in the dialog')
                    reached_pages |= self.js('return !!document.activeElement.closest("#dialog .pages")')
                self.assertEqual(reached_pages, name == 'options', 'Tab reaches the list of pages')
                self.press(Keys.SHIFT, Keys.TAB)
                self.assertTrue(self.focus_in_dialog(), 'Shift+Tab stays in the dialog')
                # Enter on a focused button presses that button: the keys are tried from an edit or the dialog.
                self.js('const d = document.getElementById("dialog");'
                        '(d.querySelector("input:not([type=checkbox])") || d).focus()')
                recorded = self.script().count(line) if line else 0
                self.press(key)
                self.dialog_closed()
                self.assertEqual(self.js('return document.activeElement.id'), 'editor', 'the focus back in the editor')
                if line:
                    self.wait_for(lambda: self.script().count(line) == recorded + 1, f'{line} recorded')

    def dialog_kind(self):
        return self.js('return document.getElementById("overlay").hidden ? null : document.getElementById("dialog").dataset.kind')

    def test_the_menus_work_by_mouse_and_keyboard(self):
        alt = lambda: ActionChains(self.browser).send_keys(Keys.ALT)
        alt_with = lambda letter: ActionChains(self.browser).key_down(Keys.ALT).send_keys(letter).key_up(Keys.ALT)
        keys = lambda *k: ActionChains(self.browser).send_keys(*k)
        # (how, the steps, the dialog they open)
        cases = [('Alt, arrows, Enter', [alt(), keys(Keys.ARROW_RIGHT, Keys.ARROW_RIGHT, Keys.ARROW_DOWN, Keys.ENTER)], 'options'),
                 ('Alt round to the left', [alt(), keys(Keys.ARROW_LEFT, Keys.ENTER, Keys.ENTER)], 'about'),
                 ('Alt+letter, then a letter', [alt_with('h'), keys('a')], 'about'),
                 ('letters in the active bar', [alt(), keys('f', 'o')], 'open'),
                 ('up from the bottom', [alt(), keys(Keys.ENTER, Keys.ARROW_UP, Keys.ARROW_UP, Keys.ENTER)], 'open')]
        for name, steps, kind in cases:
            with self.subTest(how=name):
                self.js('document.getElementById("editor").focus()')
                for chain in steps:
                    chain.perform()
                self.wait_for(lambda: self.dialog_kind() == kind, f'the {kind} dialog')
                self.press(Keys.ESCAPE)
                self.dialog_closed()
        # A click opens a menu and leaves it open; Escape closes it, a second one leaves the bar.
        self.browser.find_element(By.CSS_SELECTOR, '#menubar [data-menu="tools"] .title').click()
        options = self.browser.find_element(By.ID, 'menu-options')
        self.assertTrue(options.is_displayed())
        self.press(Keys.ESCAPE)
        self.assertFalse(options.is_displayed())
        self.press(Keys.ESCAPE)
        self.assertEqual(self.js('return document.activeElement.id'), 'editor')
        self.browser.find_element(By.CSS_SELECTOR, '#menubar [data-menu="tools"] .title').click()
        options.click()
        self.wait_for(lambda: self.dialog_kind() == 'options', 'the options dialog')
        self.assertFalse(options.is_displayed())

    def test_a_dialog_shows_in_every_tab_and_closes_in_all(self):
        first = self.browser.current_window_handle
        self.browser.switch_to.new_window('tab')
        self.browser.get(self.served.url)
        second = self.browser.current_window_handle
        self.wait_for(lambda: self.browser.find_elements(By.CSS_SELECTOR, '#editor .line[data-line="1"]'))
        self.browser.switch_to.window(first)
        self.open_warning()
        self.browser.switch_to.window(second)
        self.wait_for(lambda: self.dialog_kind() == 'modal', 'the warning box in the other tab')
        self.assertIn('no identifier', self.browser.find_element(By.CSS_SELECTOR, '#dialog .message').text)
        self.press(Keys.ENTER)
        self.dialog_closed()
        self.choose_tracepin(34, 4)
        self.browser.switch_to.window(first)
        self.dialog_closed()
        self.wait_for(lambda: [row[:2] for row in self.breakpoint_rows()] == [[GREETER, '34']], 'the breakpoint in the first tab')
        self.wait_for(lambda: self.script().count('answer ok') == 1, 'the one answer recorded')

    def test_a_stopped_server_is_told_plainly(self):
        self.wait_for(lambda: 'open ' + GREETER in self.script(), 'the session')
        self.served.process.terminate()
        self.served.stop()
        connection = self.browser.find_element(By.ID, 'connection')
        self.wait_for(connection.is_displayed, 'the lost server told')
        self.assertIn('does not answer', connection.text)
        self.assertNotIn('Failed', self.browser.find_element(By.ID, 'status').text)
        # It asks less and less often, and sends nothing else.
        self.wait_for(lambda: self.js('return retryMs') >= 4000, 'the page backing off')
        self.browser.find_element(By.ID, 'save-script').click()
        saved = os.path.join(self.work, 'session.script')
        self.wait_for(lambda: os.path.exists(saved), 'the download')
        with open(saved) as f:
            self.assertEqual(f.read().split('\n')[0], 'open ' + GREETER)

    def test_the_layout_holds_at_every_window_size(self):
        self.choose_tracepin(34, 4)
        self.wait_for(self.breakpoint_rows, 'the breakpoint')
        self.assertEqual(self.browser.title, self.state()['title'])
        self.assertEqual(self.browser.find_element(By.ID, 'ide-title').text, 'Greeter IDE')
        panes = ['#menubar', '#project-pane', '#editor-pane', '#session-pane', '#breakpoints-pane', '#messages-pane']
        for width, height in [(800, 600), (1280, 800), (1920, 1080)]:
            with self.subTest(size=f'{width}x{height}'):
                self.browser.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                                             {'width': width, 'height': height, 'deviceScaleFactor': 1, 'mobile': False})
                self.wait_for(lambda: self.js('return innerWidth') == width, 'the new size')
                boxes = self.js('return arguments[0].map((s) => { const b = document.querySelector(s).getBoundingClientRect();'
                                '  return [b.left, b.top, b.right, b.bottom]; })', panes)
                for i, a in enumerate(boxes):
                    self.assertTrue(a[0] >= 0 and a[1] >= 0 and a[2] <= width and a[3] <= height, f'{panes[i]} in the window')
                    for j, b in enumerate(boxes[:i]):
                        overlap = min(a[2], b[2]) - max(a[0], b[0]) > 1 and min(a[3], b[3]) - max(a[1], b[1]) > 1
                        self.assertFalse(overlap, f'{panes[i]} overlaps {panes[j]}')
                self.assertEqual(self.js('return [document.documentElement.scrollWidth, document.documentElement.scrollHeight]'),
                                 [width, height], 'the page itself does not scroll')
                # A long name is cut in its cell and whole on hover; the transcript scrolls in its pane.
                cell = self.js('const td = document.querySelector("#breakpoints tbody td:nth-child(2)");'
                               'return [td.scrollWidth > td.clientWidth, getComputedStyle(td).textOverflow, td.title]')
                if width < 1920:
                    self.assertEqual(cell, [True, 'ellipsis', GREETER])
                widths = self.js('return [...document.querySelectorAll("#breakpoints thead th")].map((th) => th.offsetWidth)')
                self.assertGreater(widths[3], 1.5 * widths[1], 'the expression has the room')
                transcript = self.js('const t = document.getElementById("transcript");'
                                     'return [t.scrollHeight > t.clientHeight, getComputedStyle(t).overflowY]')
                if transcript[0]:
                    self.assertEqual(transcript[1], 'auto')
                self.shot(f'layout-{width}x{height}.png')

    def test_the_session_follows_its_newest_line(self):
        self.browser.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                                     {'width': 800, 'height': 600, 'deviceScaleFactor': 1, 'mobile': False})
        self.wait_for(lambda: self.js('return innerWidth') == 800, 'the new size')
        pane = 'document.getElementById("script").parentElement'
        for clicks in range(1, 40):
            self.pointer_at(34, clicks % 2 + 2).click().perform()
            self.wait_for(lambda: sum(line.startswith('cursor') for line in self.script()) == clicks, 'the line shown')
            if self.js(f'return {pane}.scrollHeight > 2 * {pane}.clientHeight'):
                break
        self.assertEqual(self.js(f'const p = {pane}; return [p.scrollTop + p.clientHeight >= p.scrollHeight - 1,'
                                 '                       p.scrollWidth <= p.clientWidth]'), [True, True])

    def test_tracepin_on_a_blank_warns(self):
        self.open_warning()
        self.assertEqual(self.dialog_buttons(), ['OK'])
        self.assertEqual(self.browser.find_element(By.CSS_SELECTOR, '#dialog .title').text, 'Warning')
        self.assertTrue(self.browser.find_elements(By.CSS_SELECTOR, '#dialog .box-icon.warning'))
        self.shot('warning-box.png')
        self.dialog_button('OK').click()
        self.wait_for(lambda: 'answer ok' in self.script(), 'the answer recorded')
        lines = self.script()
        self.assertEqual(lines[lines.index('answer ok') + 1], 'click Trace&pin')
        self.assertEqual(self.breakpoint_rows(), [])

    def test_unticking_break_in_the_options_turns_break_off(self):
        self.open_options()
        self.shot('options-dialog.png')
        self.untick_break()
        self.dialog_button('OK').click()
        self.dialog_closed()
        self.assertFalse(self.state()['options'])
        self.choose_tracepin(34, 4)
        self.wait_for(self.breakpoint_rows, 'the breakpoint')
        self.assertEqual(self.breakpoint_rows()[0][4], 'off')
        self.assertIn('check 4 off', self.script())

    def test_the_options_list_is_walked_by_the_arrows(self):
        self.open_options()
        self.js('document.querySelector("#dialog .list .row input").focus()')
        focused_row = lambda: self.js('return [...document.querySelectorAll("#dialog .list .row")]'
                                      '.findIndex((row) => row.contains(document.activeElement))')
        self.press(Keys.ARROW_DOWN, Keys.ARROW_DOWN)
        self.wait_for(lambda: 'select-row 2' in self.script(), 'the row selected')
        self.press(Keys.ARROW_UP, Keys.ARROW_DOWN, Keys.ARROW_DOWN, Keys.ARROW_DOWN)
        self.wait_for(lambda: self.script().count('select-row 4') == 1 and focused_row() == 4, 'the fifth row')
        self.press(' ')
        self.wait_for(lambda: 'check 4 off' in self.script(), 'Space ticks the row walked to')
        self.assertEqual(focused_row(), 4)

    def test_a_cancelled_change_changes_nothing(self):
        self.open_options()
        self.untick_break()
        self.dialog_button('Cancel').click()
        self.dialog_closed()
        self.assertFalse(self.state()['options'])
        self.choose_tracepin(34, 4)
        self.wait_for(self.breakpoint_rows, 'the breakpoint')
        self.assertEqual(self.breakpoint_rows()[0][4], 'on')
        self.open_options()
        self.assertTrue(self.break_ticked())

    def test_the_about_box_shows_the_entry_with_its_picture(self):
        self.menu('menu-about')
        self.wait_for(lambda: self.browser.find_elements(By.CSS_SELECTOR, '#dialog .about .entry'), 'the About box')
        entry = self.browser.find_element(By.CSS_SELECTOR, '#dialog .about .entry')
        self.assertIn('Tracepin', entry.text)
        self.assertNotEqual(entry.find_element(By.TAG_NAME, 'canvas').get_attribute('width'), '0')
        self.shot('about-box.png')

    def test_a_saved_session_replays_to_its_transcript(self):
        self.choose_tracepin(34, 4)
        self.wait_for(self.breakpoint_rows, 'the breakpoint')
        self.open_warning()
        self.press(Keys.ESCAPE)
        self.wait_for(lambda: 'answer ok' in self.script(), 'the answer recorded')
        self.menu('menu-shutdown')
        self.wait_for(lambda: 'shut down' in self.browser.find_element(By.ID, 'status').text, 'the shut-down')
        self.assertIn('has shut down', self.browser.find_element(By.ID, 'connection').text)
        # Only Save script is left: the menus no longer open.
        ActionChains(self.browser).send_keys(Keys.ALT, Keys.ARROW_DOWN).perform()
        self.assertFalse(self.js('return !!document.querySelector("#menubar .menu.open") || '
                                 'document.getElementById("menubar").contains(document.activeElement)'))
        shown = self.js('return document.getElementById("transcript").textContent')
        self.browser.find_element(By.ID, 'save-script').click()
        saved = os.path.join(self.work, 'session.script')
        def downloaded():
            if not os.path.exists(saved):
                return False
            with open(saved) as f:
                return f.read().endswith('quit\n')
        self.wait_for(downloaded, 'the download')
        status, printed = self.served.stop()
        self.assertEqual(status, 0)
        self.assertEqual(printed, shown)
        os.remove(self.served.registry)
        replay = subprocess.run(self.served.command + [saved], cwd=pagecase.ARGS.source, capture_output=True, text=True,
                                timeout=TIMEOUT)
        self.assertEqual(replay.returncode, 0, replay.stdout + replay.stderr)
        self.assertEqual(replay.stdout, shown)

    def test_the_safety_rules_refuse(self):
        served = self.served
        self.assertEqual(served.request('/api/state', headers={})[0], 403)
        self.assertEqual(served.request('/api/state', headers={'X-Idehost-Token': served.token,
                                                               'Host': 'rebound.example:' + served.host.split(':')[1]})[0], 403)
        self.assertEqual(served.request('/api/action', {'command': 'wait', 'arguments': [1]},
                                        headers={'Content-Type': 'application/json'})[0], 403)
        status, body = served.request('/api/action', {'command': 'open', 'arguments': ['/etc/passwd']})
        self.assertEqual(status, 400, body)
        self.assertEqual(served.request('/api/action', {'command': 'open', 'arguments': ['../' * 12 + 'etc/passwd']})[0], 400)
        # The page itself cannot read it either, and a page opened without the token gets nothing.
        self.assertNotIn('open /etc/passwd', self.script())
        self.browser.get(served.base + '/')
        self.assertIn('token', self.browser.page_source)
        self.assertNotIn('editor-pane', self.browser.page_source)


class LargeUnitTest(unittest.TestCase):
    """A 64 MiB unit opens and scrolls: the page fetches only the lines in view."""

    def test_a_64_mib_unit_scrolls_to_its_last_line(self):
        work = tempfile.mkdtemp(prefix='idehost-large-')
        try:
            line = 'procedure TLarge.Step; begin FCount := FCount + 1; end; // ' + 'x' * 4 + '\r\n'
            count = 64 * 1024 * 1024 // len(line)
            # The start-up script opens it where it is, as a script may.
            unit = os.path.join(work, 'Large.pas')
            with open(unit, 'w', newline='') as f:
                f.write(line * (count - 1) + 'end.')
            served = Served(work, unit)
            browser = chromium(work)
            try:
                browser.get(served.url)
                WebDriverWait(browser, TIMEOUT).until(
                    lambda _: browser.find_elements(By.CSS_SELECTOR, '#editor .line[data-line="1"]'))
                browser.execute_script('const e = document.getElementById("editor"); e.scrollTop = e.scrollHeight')
                # The lines are drawn anew as time passes: read in one step in the page.
                last = WebDriverWait(browser, TIMEOUT).until(lambda _: browser.execute_script(
                    'const row = document.querySelector(`#editor .line[data-line="${arguments[0]}"]`);'
                    'return row && [row.querySelector(".text").textContent,'
                    '               document.querySelectorAll("#editor .line").length];', count))
                self.assertEqual(last[0], 'end.')
                self.assertLess(last[1], 200)
            finally:
                browser.quit()
                served.process.terminate()
                served.process.communicate(timeout=TIMEOUT)
        finally:
            shutil.rmtree(work, ignore_errors=True)


class ServeSignalTest(unittest.TestCase):
    def test_sigterm_shuts_the_plugin_down_and_saves_the_hive(self):
        work = tempfile.mkdtemp(prefix='idehost-signal-')
        try:
            served = Served(work)
            self.assertEqual(served.request('/api/action', {'command': 'type', 'arguments': ['X']})[0], 200)
            self.assertEqual(served.request('/api/action', {'command': 'wait', 'arguments': [1000]})[0], 200)
            served.process.send_signal(signal.SIGTERM)
            printed, errors = served.process.communicate(timeout=TIMEOUT)
            self.assertEqual(served.process.returncode, 0)
            # Nobody could be asked: the edit it drops is named.
            self.assertRegex(errors, r'the unsaved changes to examples.Greeter.GreeterMain\.pas are lost\n')
            # The wait sent, merged with the time the server let pass on the IDE's clock.
            self.assertRegex(printed, r'> wait \d{4,}\n$')
            with open(served.registry) as hive:
                self.assertIn('Tracepin', hive.read())
        finally:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    _, rest = pagecase.parse_arguments()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
