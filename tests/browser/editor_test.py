"""The page's code editor in a real browser, used as a person uses an editor: the cursor and the
block by mouse and by keys, the popup on what is shown, typing, the tabs. Each test starts its
own idehost with the plug-in loaded and GreeterMain.pas open."""
import os
import shutil
import sys
import unittest

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

import pagecase
from pagecase import GREETER, PageCase

# GreeterMain.pas, lines 34 and 35: "  FName := Edit1.Text;" and "  Inc(FCount);".
EDIT1_TEXT = ((34, 12), (34, 22))
FCOUNT = (35, 9)


class EditorCase(PageCase):
    """What a person does in the editor, and what it then shows."""

    def drag(self, start, end):
        actions = ActionChains(self.browser)
        actions.w3c_actions.pointer_action.move_to_location(*self.point(*start))
        actions.w3c_actions.pointer_action.pointer_down()
        actions.w3c_actions.pointer_action.move_to_location(*self.point(*end))
        actions.w3c_actions.pointer_action.pointer_up()
        actions.perform()

    def mouse(self, kind, x, y, buttons):
        """A mouse event where WebDriver cannot put one: outside the window."""
        self.browser.execute_cdp_cmd('Input.dispatchMouseEvent', {
            'type': kind, 'x': x, 'y': y, 'button': 'left' if kind != 'mouseMoved' or buttons else 'none',
            'buttons': buttons, 'clickCount': 1})

    def press(self, *keys):
        ActionChains(self.browser).send_keys(*keys).perform()

    def chord(self, modifier, *keys):
        ActionChains(self.browser).key_down(modifier).send_keys(*keys).key_up(modifier).perform()

    def press_menu_key(self):
        for kind in ['rawKeyDown', 'keyUp']:
            self.browser.execute_cdp_cmd('Input.dispatchKeyEvent', {
                'type': kind, 'key': 'ContextMenu', 'code': 'ContextMenu', 'windowsVirtualKeyCode': 93})

    def settled(self):
        """The IDE's state once every action the page sent has its reply."""
        self.browser.execute_async_script('''
            const done = arguments[0];
            const settle = () => { const last = busy; last.then(() => busy === last ? done() : settle()); };
            settle();''')
        return self.state()

    def recorded(self):
        """The session's script as the IDE recorded it."""
        return self.served.request('/api/script')[1].splitlines()

    def line_text(self, line):
        return self.js('return document.querySelector(`#editor .line[data-line="${arguments[0]}"] .text`)?.textContent',
                       line)

    def click_at(self, line, col):
        self.pointer_at(line, col).click().perform()

    def breakpoint_expressions(self):
        self.wait_for(self.breakpoint_rows, 'the breakpoint')
        return [row[2] for row in self.breakpoint_rows()]

    def drawn(self):
        """The caret's line and column and the selected text as the page draws them."""
        return self.js('''
            const caret = document.querySelector('#editor .caret');
            if (!caret) return null;
            const row = caret.closest('.line');
            let col = 1;
            const walker = document.createTreeWalker(row.querySelector('.text'), NodeFilter.SHOW_TEXT);
            for (let node = walker.nextNode(); node; node = walker.nextNode()) {
              if (caret.compareDocumentPosition(node) & Node.DOCUMENT_POSITION_FOLLOWING) break;
              col += node.length;
            }
            const selected = [...document.querySelectorAll('#editor .selected')].map((s) => s.textContent).join('');
            return [Number(row.dataset.line), col, selected];''')


class EditorTest(EditorCase):
    def test_tracepin_takes_the_cursor_and_block_the_page_shows(self):
        # (what the user does after selecting Edit1.Text, where the right-click goes, what Tracepin names)
        cases = [('clicks FCount', FCOUNT, 'FCount'),
                 ('does nothing more', (37, 45), 'FCount'),
                 ('does nothing more', (34, 15), 'Edit1.Text')]
        for number, (then, right_click, named) in enumerate(cases):
            with self.subTest(then=then, right_click=right_click):
                self.drag(*EDIT1_TEXT)
                self.wait_for(lambda: self.drawn() == [34, 22, 'Edit1.Text'], 'the block drawn')
                if then == 'clicks FCount':
                    self.click_at(*FCOUNT)
                    self.assertEqual(self.drawn(), [*FCOUNT, ''], 'a click clears the block at once')
                self.choose_tracepin(*right_click)
                self.wait_for(lambda: len(self.breakpoint_rows()) == number + 1, 'the breakpoint')
                self.assertIn(f"CodeSite.Send('{named}', {named})", self.breakpoint_expressions()[-1])
                self.assertEqual(self.breakpoint_rows()[-1][1], str(right_click[0]))

    def test_a_second_tab_shows_what_the_first_typed_and_tracepin_there_names_it(self):
        first = self.browser.current_window_handle
        self.browser.switch_to.new_window('tab')
        self.browser.get(self.served.url)
        self.click_at(34, 3)
        self.press('QQ')
        self.settled()
        self.browser.switch_to.window(first)
        # The line count is the same: only the text's version tells the first tab its lines are old.
        self.wait_for(lambda: self.line_text(34) == '  QQFName := Edit1.Text;', 'the typing shown')
        self.choose_tracepin(34, 5)
        self.assertIn("CodeSite.Send('QQFName', QQFName)", self.breakpoint_expressions()[-1])

    def test_a_drag_ends_where_the_mouse_is_released_in_either_direction(self):
        self.drag((36, 5), (34, 3))
        self.wait_for(lambda: 'select 36 5 34 3' in self.script(), 'the upward drag recorded')
        state = self.settled()
        self.assertEqual(state['cursor'], {'line': 34, 'col': 3})
        self.assertEqual(state['block'], {'fromLine': 34, 'fromCol': 3, 'toLine': 36, 'toCol': 5})
        self.assertEqual(self.drawn()[:2], [34, 3])

        # Released above the window: the text scrolled up while the mouse was out, and the drag ended.
        x, y = self.point(12, 3)
        scrolled = self.js('return document.getElementById("editor").scrollTop')
        self.mouse('mousePressed', x, y, 1)
        self.mouse('mouseMoved', x, -40, 1)
        self.wait_for(lambda: self.js('return document.getElementById("editor").scrollTop') < scrolled,
                      'the editor scrolling up')
        self.mouse('mouseReleased', x, -40, 0)
        state = self.settled()
        self.assertEqual(state['block']['toLine'], 12)
        self.assertEqual(state['cursor']['line'], state['block']['fromLine'])
        self.assertLess(state['cursor']['line'], 12)
        self.mouse('mouseMoved', *self.point(30, 4), 0)
        self.assertEqual(self.settled()['block'], state['block'], 'a move after the release selects nothing')

    def test_shift_extends_and_a_double_click_selects_the_word(self):
        self.click_at(34, 3)
        shift_click = lambda: ActionChains(self.browser).key_down(Keys.SHIFT).perform() or \
            self.pointer_at(34, 8).click().key_up(Keys.SHIFT).perform()
        # (what is done, where the cursor is and what is selected after it)
        steps = [(shift_click, (34, 8), 'FName'),
                 (lambda: self.chord(Keys.SHIFT, Keys.ARROW_RIGHT), (34, 9), 'FName '),
                 (lambda: self.chord(Keys.SHIFT, Keys.ARROW_LEFT, Keys.ARROW_LEFT), (34, 7), 'FNam'),
                 (lambda: self.chord(Keys.SHIFT, Keys.ARROW_DOWN), (35, 7), 'FName := Edit1.Text;   Inc('),
                 (lambda: self.press(Keys.ARROW_DOWN), (36, 7), ''),
                 (lambda: self.pointer_at(34, 14).double_click().perform(), (34, 17), 'Edit1')]
        for step, (line, col), selected in steps:
            step()
            self.assertEqual(self.drawn(), [line, col, selected], 'drawn at once')
            state = self.settled()
            self.assertEqual(state['cursor'], {'line': line, 'col': col})
            self.assertEqual(bool(state.get('block')), bool(selected))

    def test_the_popup_by_key_opens_at_the_caret_and_moves_nothing(self):
        self.wait_for(lambda: 'Trace&pin' in self.served.request('/api/menu')[1], 'the Tracepin item')
        for name, open_popup in [('the menu key', self.press_menu_key),
                                 ('Shift+F10', lambda: self.chord(Keys.SHIFT, Keys.F10))]:
            with self.subTest(key=name):
                self.click_at(*FCOUNT)
                state = self.settled()
                recorded = len(self.recorded())
                open_popup()
                self.wait_for(lambda: self.js('return !document.getElementById("popup").hidden'), 'the popup')
                caret = self.browser.find_element(By.CSS_SELECTOR, '#editor .caret').rect
                popup = self.browser.find_element(By.ID, 'popup').rect
                self.assertLess(abs(popup['x'] - caret['x']), 4)
                self.assertLess(abs(popup['y'] - (caret['y'] + caret['height'])), 4)
                self.assertEqual(self.settled()['cursor'], state['cursor'])
                self.press(Keys.ESCAPE)
                self.assertTrue(self.js('return document.getElementById("popup").hidden'))
                open_popup()
                self.press('p', 'p', Keys.ENTER)  # &Paste and Trace&pin share their letter
                self.wait_for(lambda: 'click Trace&pin' in self.recorded()[recorded:], 'Tracepin chosen')
                self.assertIn("CodeSite.Send('FCount', FCount)", self.breakpoint_expressions()[-1])
                self.assertEqual([line for line in self.recorded()[recorded:] if not line.startswith('wait')],
                                 ['click Trace&pin'])

    def test_a_chosen_item_closes_the_popup_with_its_result(self):
        # The popup goes in the same drawing as the mark, and the keyboard stays in the editor.
        self.js('''
            window.closedWith = null;
            const popup = document.getElementById('popup');
            let shown = false;
            new MutationObserver(() => {
              shown ||= !popup.hidden;
              if (shown && popup.hidden && window.closedWith === null)
                window.closedWith = [!!document.querySelector('#editor .line[data-line="35"] .gutter.breakpoint'),
                                     document.activeElement.id];
            }).observe(popup, {attributes: true, attributeFilter: ['hidden']});''')
        self.choose_tracepin(*FCOUNT)
        self.wait_for(lambda: self.js('return window.closedWith'), 'the popup closed')
        self.assertEqual(self.js('return window.closedWith'), [True, 'editor'])

    def test_the_popup_walks_by_arrows_and_enter(self):
        self.wait_for(lambda: 'Trace&pin' in self.served.request('/api/menu')[1], 'the Tracepin item')
        self.click_at(34, 4)
        self.press_menu_key()
        captions = self.js('return state.menu.map((item) => item.caption)')
        self.press(*[Keys.ARROW_DOWN] * (captions.index('Trace&pin') + 1))
        chosen = self.browser.find_element(By.CSS_SELECTOR, '#popup .item.chosen').get_attribute('data-caption')
        self.assertEqual(chosen, 'Trace&pin')
        self.press(Keys.ENTER)
        self.assertIn("CodeSite.Send('FName', FName)", self.breakpoint_expressions()[-1])

    def test_caret_keys_move_the_cursor(self):
        # (where the cursor starts, the keys, where it ends); line 33 is "begin", 41 the file's last
        cases = [((34, 3), [Keys.ARROW_RIGHT], (34, 4)),
                 ((33, 6), [Keys.ARROW_RIGHT], (34, 1)),
                 ((34, 1), [Keys.ARROW_LEFT], (33, 6)),
                 ((34, 5), [Keys.ARROW_UP], (33, 5)),
                 ((34, 5), [Keys.END], (34, 23)),
                 ((34, 5), [Keys.HOME], (34, 1)),
                 ((34, 5), [Keys.CONTROL, Keys.HOME], (1, 1)),
                 ((34, 5), [Keys.CONTROL, Keys.END], (41, 1)),
                 ((5, 2), [Keys.PAGE_DOWN], None)]
        for start, keys, end in cases:
            with self.subTest(start=start, keys=keys):
                self.click_at(*start)
                self.settled()
                if keys[0] == Keys.CONTROL:
                    self.chord(*keys)
                else:
                    self.press(*keys)
                if end is None:  # a page down goes a view's lines less one
                    page = self.js('return Math.floor(document.getElementById("editor").clientHeight / 16) - 1')
                    end = (start[0] + page, start[1])
                self.assertEqual(self.settled()['cursor'], {'line': end[0], 'col': end[1]})
                visible = self.js('''const e = document.getElementById("editor");
                                     return [Math.floor(e.scrollTop / 16) + 1, Math.floor((e.scrollTop + e.clientHeight) / 16)]''')
                self.assertTrue(visible[0] <= end[0] <= visible[1], f'line {end[0]} in view {visible}')

    def test_typing_into_the_program_source_mends_the_finding(self):
        self.js('document.querySelector(\'#tabs .tab[title="examples/Greeter/Greeter.dpr"]\').click()')
        self.wait_for(lambda: self.top_file().endswith('Greeter.dpr'), 'the dpr on top')
        self.choose_tracepin(10, 5)
        self.wait_for(lambda: self.js('return document.querySelector("#messages tbody")?.textContent.includes('
                                      '"CodeSiteLogging NOT FOUND")'), 'the finding')
        self.click_at(4, 3)
        self.press('CodeSiteLogging,', Keys.ENTER, '  ')
        self.wait_for(lambda: self.js('return document.querySelector(\'#editor .line[data-line="4"] .text\')'
                                      '.textContent') == '  CodeSiteLogging,', 'the typing drawn')
        self.assertTrue(self.browser.find_elements(By.CSS_SELECTOR, '#tabs .tab.top.modified'))
        # Line 12 now (the first breakpoint's line went down to 11 with its text).
        self.choose_tracepin(12, 5)
        self.wait_for(lambda: len(self.breakpoint_rows()) == 2, 'the second breakpoint')
        messages = self.js('return [...document.querySelectorAll("#messages tbody tr")].map((tr) => tr.textContent)')
        self.assertEqual(sum('CodeSiteLogging NOT FOUND' in m for m in messages), 1, 'only the first click found it')
        self.assertTrue(any(line.startswith('type ') for line in self.script()), 'the typing recorded')


    def test_each_tab_keeps_its_scroll_position_and_cursor(self):
        scroll = lambda: self.js('return document.getElementById("editor").scrollTop')
        tab = lambda name: self.js('document.querySelector(`#tabs .tab[title="${arguments[0]}"]`).click()', name)
        self.click_at(30, 2)
        # The tab changes before this scroll's event has come (as a quick reply may): its
        # event is held back.
        self.js('''const editor = document.getElementById("editor");
                   editor.addEventListener("scroll", (event) => event.stopImmediatePropagation(),
                                           {capture: true, once: true});
                   editor.scrollTop = 160;''')
        self.wait_for(lambda: scroll() == 160, 'the scroll')
        tab('examples/Greeter/Greeter.dpr')
        self.wait_for(lambda: self.top_file().endswith('Greeter.dpr'), 'the dpr on top')
        self.assertEqual(scroll(), 0)
        self.click_at(5, 3)
        self.settled()
        for name, cursor, top in [(GREETER, (30, 2), 160), ('examples/Greeter/Greeter.dpr', (5, 3), 0)]:
            with self.subTest(tab=name):
                tab(name)
                self.wait_for(lambda: self.top_file() == name, 'the tab on top')
                self.settled()
                self.assertEqual(scroll(), top)
                self.assertEqual(self.drawn()[:2], list(cursor))


class ScrollTest(EditorCase):
    """A long unit scrolls a screen at a time with every line of each frame drawn."""

    def unit_on_top(self):
        unit = os.path.join(self.work, 'Long.pas')
        with open(unit, 'w', newline='') as f:
            f.writelines(f'  Step{line}; // line {line}\r\n' for line in range(1, 5001))
        return unit

    def test_a_scroll_draws_its_lines_in_its_first_frame(self):
        for screen in range(12):
            # Once the lines asked after the last scroll are in, a screen on is held already.
            self.wait_for(lambda: self.js('return held.from + held.lines.length > Math.floor(('
                                          'document.getElementById("editor").scrollTop + '
                                          '2 * document.getElementById("editor").clientHeight) / 16)'), 'the margin')
            missing = self.browser.execute_async_script('''
                const done = arguments[0], editor = document.getElementById('editor');
                editor.scrollTop += editor.clientHeight;
                requestAnimationFrame(() => {
                  const first = Math.floor(editor.scrollTop / 16) + 1;
                  const last = Math.floor((editor.scrollTop + editor.clientHeight - 1) / 16) + 1;
                  const missing = [];
                  for (let line = first; line <= last; ++line)
                    if (!document.querySelector(`#editor .line[data-line="${line}"] .text`)?.textContent.endsWith(`line ${line}`))
                      missing.push(line);
                  done(missing);
                });''')
            self.assertEqual(missing, [], f'screen {screen + 1}')


class EditingTest(EditorCase):
    """Keys that change the text, on a copy of GreeterMain.pas, which they save."""

    def unit_on_top(self):
        self.copy = os.path.join(self.work, 'GreeterMain.pas')
        shutil.copy(os.path.join(pagecase.ARGS.source, GREETER), self.copy)
        return self.copy

    def test_keys_edit_undo_and_save(self):
        self.click_at(34, 3)
        # (keys, lines 34 and 35 as then drawn, the cursor)
        steps = [(['X'], '  XFName := Edit1.Text;', '  Inc(FCount);', (34, 4)),
                 ([Keys.BACKSPACE], '  FName := Edit1.Text;', '  Inc(FCount);', (34, 3)),
                 ([Keys.DELETE], '  Name := Edit1.Text;', '  Inc(FCount);', (34, 3)),
                 ([(Keys.CONTROL, 'z')], '  FName := Edit1.Text;', '  Inc(FCount);', (34, 3)),
                 ([(Keys.CONTROL, 'y')], '  Name := Edit1.Text;', '  Inc(FCount);', (34, 3)),
                 ([Keys.ENTER], '  ', 'Name := Edit1.Text;', (35, 1)),
                 ([Keys.TAB], '  ', '  Name := Edit1.Text;', (35, 3))]
        for keys, line34, line35, cursor in steps:
            with self.subTest(keys=keys):
                for key in keys:
                    if isinstance(key, tuple):
                        self.chord(*key)
                    else:
                        self.press(key)
                state = self.settled()
                self.assertEqual([self.line_text(34), self.line_text(35)], [line34, line35])
                self.assertEqual(state['cursor'], {'line': cursor[0], 'col': cursor[1]})
        self.assertTrue(self.browser.find_elements(By.CSS_SELECTOR, '#tabs .tab.top.modified'))
        # However short the tab, its name is cut and the unsaved marker stays in view.
        self.assertEqual(self.js('''const tab = document.querySelector("#tabs .tab.top");
                                    tab.style.maxWidth = "60px";
                                    const name = tab.querySelector(".name");
                                    return [name.scrollWidth > name.clientWidth, tab.scrollWidth <= tab.clientWidth,
                                            getComputedStyle(tab, "::after").content.includes("*")]'''), [True, True, True])
        self.chord(Keys.CONTROL, 's')
        self.settled()
        self.wait_for(lambda: not self.browser.find_elements(By.CSS_SELECTOR, '#tabs .tab.modified'), 'the mark gone')
        with open(self.copy, newline='') as saved:
            text = saved.read()
        # The copy's lines end in LF alone: Enter breaks the line as they do.
        self.assertIn('\n  \n  Name := Edit1.Text;\n', text)
        self.assertNotIn('\r', text)

    def test_f5_and_the_gutter_toggle_a_breakpoint_and_a_paste_types(self):
        self.click_at(35, 4)
        marked = lambda line: bool(self.browser.find_elements(
            By.CSS_SELECTOR, f'#editor .line[data-line="{line}"] .gutter.breakpoint'))
        gutter = lambda line: self.browser.find_element(By.CSS_SELECTOR, f'#editor .line[data-line="{line}"] .gutter')
        for toggle, line in [(lambda: self.press(Keys.F5), 35), (lambda: gutter(30).click(), 30)]:
            for on in [True, False]:
                toggle()
                self.settled()
                self.assertEqual(marked(line), on, f'line {line}')
        self.js('const data = new DataTransfer();'
                'data.setData("text/plain", "Pasted\\r\\nhere");'
                'document.getElementById("editor").dispatchEvent(new ClipboardEvent("paste", {clipboardData: data}));')
        self.settled()
        self.assertEqual([self.line_text(35), self.line_text(36)], ['  IPasted', 'herenc(FCount);'])
        # The pasted break is the file's own: this one breaks its lines with LF alone.
        self.chord(Keys.CONTROL, 's')
        self.wait_for(lambda: not self.settled()['files'][0]['modified'], 'the save')
        with open(self.copy, 'rb') as saved:
            text = saved.read()
        self.assertIn(b'  IPasted\nherenc(FCount);', text)
        self.assertNotIn(b'\r', text)


    def test_shut_down_asks_to_save_a_modified_file(self):
        self.click_at(34, 3)
        self.press('X')
        self.settled()
        message = lambda: self.js('return document.querySelector("#dialog .message")?.textContent')
        # Cancel stops the shut-down and changes nothing; Yes saves the file, then shuts down.
        self.menu('menu-shutdown')
        self.wait_for(lambda: self.dialog_button('Cancel'), 'the question')
        self.assertEqual(message(), f'Save changes to {self.top_file()}?')
        self.press(Keys.ESCAPE)
        self.dialog_closed()
        state = self.settled()
        self.assertFalse(state['shutDown'])
        self.assertTrue(state['files'][state['top']]['modified'])
        self.assertNotIn('quit', self.recorded())
        # The question shows in every tab, and an answer in any closes it in all.
        first = self.browser.current_window_handle
        self.browser.switch_to.new_window('tab')
        self.browser.get(self.served.url)
        second = self.browser.current_window_handle
        self.browser.switch_to.window(first)
        self.menu('menu-shutdown')
        self.wait_for(lambda: self.dialog_button('Yes'), 'the question again')
        self.browser.switch_to.window(second)
        self.wait_for(lambda: message() == f'Save changes to {self.top_file()}?', 'the question in the other tab')
        self.press(Keys.ENTER)
        self.dialog_closed()
        self.browser.switch_to.window(first)
        self.wait_for(lambda: 'shut down' in self.browser.find_element(By.ID, 'status').text, 'the shut-down')
        # The IDE's clock may record a wait between them on a slow machine.
        self.assertEqual([line for line in self.script() if not line.startswith('wait ')][-2:], ['save', 'quit'])
        with open(self.copy, newline='') as saved:
            self.assertIn('  XFName := Edit1.Text;', saved.read())
        status, _ = self.served.stop()
        self.assertEqual(status, 0)


    def test_a_boxs_letters_press_its_buttons(self):
        self.click_at(34, 3)
        self.press('X')
        self.settled()
        # No, by its underlined letter: the file is left as it was and the IDE shuts down.
        self.menu('menu-shutdown')
        self.wait_for(lambda: self.dialog_button('Yes'), 'the question')
        self.press('n')
        self.wait_for(lambda: 'shut down' in self.browser.find_element(By.ID, 'status').text, 'the shut-down')
        self.assertNotIn('save', self.script())
        with open(self.copy, newline='') as saved:
            self.assertNotIn('XFName', saved.read())


class RefusedSaveTest(EditorCase):
    """A unit whose opening put '?' for characters the code page lacks: saving it is refused."""

    def unit_on_top(self):
        copy = os.path.join(self.work, 'Kanji.pas')
        shutil.copy(os.path.join(pagecase.ARGS.source, 'tests/data/Encoded/Kanji.pas'), copy)
        return copy

    def test_a_refused_save_shows_its_error(self):
        self.click_at(1, 1)
        self.chord(Keys.CONTROL, 's')
        self.wait_for(lambda: self.dialog_button('OK'), 'the error box')
        self.assertIn('Cannot save', self.js('return document.querySelector("#dialog .message").textContent'))
        self.assertTrue(self.browser.find_elements(By.CSS_SELECTOR, '#dialog .box-icon.error-box'))
        status = self.browser.find_element(By.ID, 'status')
        self.assertEqual((status.get_attribute('class'), 'Cannot save' in status.text), ('error', True))
        self.press(Keys.ENTER)
        self.dialog_closed()
        self.assertEqual(self.js('return document.activeElement.id'), 'editor')


class DrawnWidthTest(EditorCase):
    """A line whose characters are not all one cell wide (form feeds and a soft hyphen draw
    none, as a CJK character draws two): the mouse lands on the character it points at."""

    def unit_on_top(self):
        unit = os.path.join(self.work, 'Widths.pas')
        with open(unit, 'wb') as f:
            f.write(b'unit Widths;\r\ninterface\r\nimplementation\r\n{\x0c\x0c\xad}  FCount := 1;\r\nend.\r\n')
        return unit

    def test_clicks_and_drags_land_on_the_drawn_characters(self):
        # Line 4: '{', two form feeds, a soft hyphen, '}', two blanks, then "FCount := 1;" from column 8.
        self.click_at(4, 8)
        self.wait_for(lambda: self.drawn() == [4, 8, ''], 'the caret before FCount')
        self.drag((4, 19), (4, 8))
        self.wait_for(lambda: self.drawn() == [4, 8, 'FCount := 1'], 'the block')
        self.assertEqual(self.settled()['block'], {'fromLine': 4, 'fromCol': 8, 'toLine': 4, 'toCol': 19})


class FocusTest(EditorCase):
    """What is chosen with the mouse, or in the list of open files, gives the keyboard back to the editor."""

    def opened_first(self):
        return ('examples/Greeter/Greeter.dpr',)

    def open_files_list(self):
        self.browser.find_element(By.ID, 'open-files').click()
        return self.wait_for(lambda: self.browser.find_elements(By.CSS_SELECTOR, '#open-file-list .entry'), 'the list')

    def test_the_keyboard_goes_back_to_the_editor(self):
        program, unit = 'examples/Greeter/Greeter.dpr', GREETER
        tab = lambda name: self.browser.find_element(By.CSS_SELECTOR, f'#tabs .tab[data-file="{name}"]')
        entry = lambda name: next(e for e in self.open_files_list() if e.text == name)
        # (what is done, the file then on top); each step starts from the one before.
        steps = [('a popup item clicked', lambda: self.choose_tracepin(34, 4), unit),
                 ('a tab clicked', lambda: tab(program).click(), program),
                 ('an open file clicked', lambda: entry(unit).click(), unit),
                 ('the list by arrows and Enter', lambda: (self.open_files_list(), self.press(Keys.ARROW_UP, Keys.ENTER)),
                  program),
                 ('the list closed by Escape', lambda: (self.open_files_list(), self.press(Keys.ARROW_DOWN, Keys.ESCAPE)),
                  program)]
        for name, step, top in steps:
            with self.subTest(step=name):
                step()
                self.wait_for(lambda: self.top_file() == top, f'{top} on top')
                self.assertFalse(self.browser.find_elements(By.ID, 'open-file-list'))
                self.assertEqual(self.js('return document.activeElement.id'), 'editor')
        # The list's keys reached no file; the editor's keys work again.
        state = self.settled()
        self.assertFalse(any(file['modified'] for file in state['files']))
        self.chord(Keys.CONTROL, Keys.END)
        self.press('X')
        self.wait_for(lambda: self.state()['files'][self.state()['top']]['modified'], 'the key typed')


class ManyTabsTest(PageCase):
    """A real project opens every unit: 50 tabs stay inside the editor's pane, each one reachable."""

    def opened_first(self):
        names = []
        for index in range(48):
            name = os.path.join(self.work, f'LongUnitNameNumber{index:02}.pas')
            with open(name, 'w') as f:
                f.write(f'unit LongUnitNameNumber{index:02};\r\n\r\ninterface\r\n\r\nimplementation\r\n\r\nend.\r\n')
            names.append(name)
        return names

    def test_fifty_tabs_stay_in_the_pane_and_each_can_be_reached(self):
        self.wait_for(lambda: len(self.browser.find_elements(By.CSS_SELECTOR, '#tabs .tab')) == 50, 'the tabs')
        boxes = self.js('''const box = (s) => document.querySelector(s).getBoundingClientRect().toJSON();
                           return {pane: box('#editor-pane'), editor: box('#editor'), tabs: box('#tabs'),
                                   session: box('#session-pane'), project: box('#project-pane')}''')
        self.assertLessEqual(boxes['pane']['right'], boxes['session']['left'] + 0.5)
        self.assertGreaterEqual(boxes['pane']['left'], boxes['project']['right'] - 0.5)
        for part in ['editor', 'tabs']:
            self.assertLessEqual(boxes[part]['right'], boxes['pane']['right'] + 0.5, part)
        self.browser.find_element(By.ID, 'open-files').click()
        entries = self.browser.find_elements(By.CSS_SELECTOR, '#open-file-list .entry')
        self.assertEqual(len(entries), 50)
        next(entry for entry in entries if entry.text.endswith('Number00.pas')).click()
        self.wait_for(lambda: self.top_file().endswith('Number00.pas'), 'the first on top')
        self.wait_for(lambda: self.js('''const tab = document.querySelector("#tabs .tab.top");
                                         const strip = document.getElementById("tab-strip").getBoundingClientRect();
                                         const box = tab && tab.getBoundingClientRect();
                                         return tab && box.left >= strip.left - 0.5 && box.right <= strip.right + 0.5'''),
                      'the top tab scrolled into view')


if __name__ == '__main__':
    _, rest = pagecase.parse_arguments()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
