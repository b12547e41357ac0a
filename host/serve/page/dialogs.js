'use strict';
// The dialogs: the IDE's modal boxes, Tools > Options, Help > About, File > Open and the splash
// entries.
// A button is [caption, onclick, roles]: roles holds "default" (Enter) and "cancel" (Escape).
// Without them the first button is the default and the last the cancel one, as a lone OK is both.
function openDialog(kind, title, body, buttons, icon = null) {
  const dialog = $('dialog');
  if (!dialogOpen()) focusBeforeDialog = document.activeElement;
  const refocus = dialog.dataset.kind === kind ? focusedIndex(dialog) : -1;
  dialog.dataset.kind = kind;
  const heading = document.createElement('div');
  heading.className = 'title';
  heading.textContent = title;
  const row = document.createElement('div');
  row.className = 'buttons';
  buttons.forEach(([caption, onclick, roles = ''], index) => {
    const button = document.createElement('button');
    button.append(captionWithAccelerator(caption));
    button.onclick = onclick;
    const isDefault = roles.includes('default') || (!buttons.some((b) => (b[2] || '').includes('default')) && index === 0);
    const isCancel = roles.includes('cancel') || (!buttons.some((b) => (b[2] || '').includes('cancel')) && index === buttons.length - 1);
    if (isDefault) button.classList.add('default');
    if (isCancel) button.classList.add('cancel');
    row.append(button);
  });
  body.classList.add('body');
  const content = document.createElement('div');
  content.className = 'content';
  if (icon) content.append(icon);
  content.append(body);
  dialog.replaceChildren(heading, content, row);
  $('overlay').hidden = false;
  const focusable = focusables(dialog);
  const first = refocus >= 0 ? focusable[refocus] : body.querySelector('input, select, textarea') || row.querySelector('.default');
  (first || focusable[0] || dialog).focus();
}

// The keyboard goes back where it was before the dialog took it, else to the editor.
let focusBeforeDialog = null;
function closeDialog() {
  const wasOpen = dialogOpen();
  $('overlay').hidden = true;
  $('dialog').dataset.kind = $('dialog').dataset.modal = $('dialog').dataset.question = '';
  $('dialog').replaceChildren();
  const back = focusBeforeDialog && focusBeforeDialog !== document.body && document.contains(focusBeforeDialog);
  if (wasOpen) (back ? focusBeforeDialog : $('editor')).focus();
  focusBeforeDialog = null;
}

const dialogOpen = () => !$('overlay').hidden;

function focusables(root) {
  return [...root.querySelectorAll('button, input, select, textarea, [tabindex]')]
    .filter((e) => !e.disabled && e.tabIndex >= 0 && e.offsetParent !== null);
}

// A dialog drawn anew keeps the focus where it was.
function focusedIndex(root) {
  return focusables(root).indexOf(document.activeElement);
}

// While a dialog is open the keyboard stays in it: Tab walks its controls round, Enter
// presses its default button (a focused button presses itself), Escape its cancel button, and
// a button's "&" letter presses it (with Alt while the focus is in an edit).
document.addEventListener('keydown', (event) => {
  if (!dialogOpen()) return;
  const dialog = $('dialog');
  if (event.key.length === 1 && !event.ctrlKey && !event.metaKey && (event.altKey || !typingInDialog())) {
    const letter = event.key.toLowerCase();
    const button = [...dialog.querySelectorAll('.buttons button')].find((b) => acceleratorOf(b) === letter);
    if (button) { event.preventDefault(); button.click(); }
  } else if (event.key === 'Tab') {
    event.preventDefault();
    const controls = focusables(dialog);
    if (!controls.length) return;
    const at = controls.indexOf(document.activeElement);
    const next = at < 0 ? 0 : (at + (event.shiftKey ? controls.length - 1 : 1)) % controls.length;
    controls[next].focus();
  } else if (event.key === 'Enter' || event.key === 'Escape') {
    const focused = document.activeElement;
    if (event.key === 'Enter' && focused?.tagName === 'BUTTON' && dialog.contains(focused)) return;
    // A control that says what its own Enter and Escape do takes them.
    if (focused?.dataset.ownKeys !== undefined && dialog.contains(focused)) return;
    event.preventDefault();
    // An edit's change is taken before the button that follows it.
    if (focused && dialog.contains(focused)) focused.blur();
    dialog.querySelector(event.key === 'Enter' ? '.buttons .default' : '.buttons .cancel')?.click();
  }
}, true);
document.addEventListener('focusin', (event) => {
  if (dialogOpen() && !$('dialog').contains(event.target)) (focusables($('dialog'))[0] || $('dialog')).focus();
});

const BoxTitles = {'warning': 'Warning', 'error-box': 'Error', 'information': 'Information', 'confirmation': 'Confirm'};
const BoxButtons = {yes: '&Yes', no: '&No', ok: 'OK', cancel: 'Cancel', abort: '&Abort', retry: '&Retry',
                    ignore: '&Ignore', all: '&All'};
// The buttons that close a box as Cancel does; every other one closes it as OK.
const CancelButtons = ['cancel', 'no', 'abort'];

// The box's icon: a warning triangle, an error cross, an information i, a confirmation mark.
function boxIcon(kind) {
  const shapes = {
    'warning': '<path d="M16 2 L31 29 H1 Z" fill="#f5c400" stroke="#8a6d00"/><text x="16" y="26" text-anchor="middle" font-size="20" font-weight="bold">!</text>',
    'error-box': '<circle cx="16" cy="16" r="14" fill="#d42020"/><path d="M10 10 L22 22 M22 10 L10 22" stroke="#fff" stroke-width="4"/>',
    'information': '<circle cx="16" cy="16" r="14" fill="#1c6fd1"/><text x="16" y="24" text-anchor="middle" font-size="20" font-weight="bold" fill="#fff">i</text>',
    'confirmation': '<circle cx="16" cy="16" r="14" fill="#1c6fd1"/><text x="16" y="24" text-anchor="middle" font-size="20" font-weight="bold" fill="#fff">?</text>',
  };
  if (!shapes[kind]) return null;
  const icon = document.createElementNS('http://www.w3.org/2000/svg', 'svg');
  icon.setAttribute('viewBox', '0 0 32 32');
  icon.setAttribute('class', 'box-icon ' + kind);
  icon.innerHTML = shapes[kind];
  return icon;
}

// The default button is OK, else Yes, else the first; the cancel one Cancel, else No, else OK.
function boxButtons(names, answer) {
  const first = (choices) => choices.find((name) => names.includes(name)) || null;
  const byDefault = first(['ok', 'yes']) || names[0];
  const byCancel = first(['cancel', 'no', 'ok']) || (names.length === 1 ? names[0] : null);
  return names.map((name) => [BoxButtons[name] || name, answer({ok: !CancelButtons.includes(name)}),
                              (name === byDefault ? 'default ' : '') + (name === byCancel ? 'cancel' : '')]);
}

function breakpointFields(modal) {
  const body = document.createElement('div');
  body.innerHTML = '<table class="fields"><tr><th>File</th><td class="file"></td></tr><tr><th>Line</th><td class="line"></td></tr>' +
    '<tr><th><label for="bp-expression">Expression</label></th><td><input id="bp-expression" name="expression"></td></tr>' +
    '<tr><th><label for="bp-log">Log result</label></th><td><input id="bp-log" name="logResult" type="checkbox"></td></tr>' +
    '<tr><th><label for="bp-break">Break</label></th><td><input id="bp-break" name="break" type="checkbox"></td></tr></table>';
  body.querySelector('.file').textContent = modal.file;
  body.querySelector('.line').textContent = modal.line;
  body.querySelector('[name=expression]').value = modal.expression;
  body.querySelector('[name=logResult]').checked = modal.logResult;
  body.querySelector('[name=break]').checked = modal.break;
  return body;
}

// The box the line being run waits in; its id tells one box from the next.
function showModal(modal) {
  $('dialog').dataset.modal = modal.id;
  const answer = (fields) => () => { closeDialog(); act({...fields, id: modal.id}, '/api/answer'); };
  if (modal.kind === 'breakpoint') {
    const body = breakpointFields(modal);
    const edited = () => ({ok: true, expression: body.querySelector('[name=expression]').value,
                           logResult: body.querySelector('[name=logResult]').checked,
                           break: body.querySelector('[name=break]').checked});
    openDialog('modal', 'Source Breakpoint Properties', body,
               [['OK', () => answer(edited())(), 'default'], ['Cancel', answer({ok: false}), 'cancel']]);
    return;
  }
  const body = document.createElement('div');
  body.className = 'message';
  body.textContent = modal.text;
  openDialog('modal', BoxTitles[modal.kind] || state.title || 'Message', body,
             boxButtons(modal.buttons || ['ok'], answer), boxIcon(modal.kind));
}

// The box a failed line shows, as the IDE shows an error: its message (without the class an
// error record names) and one OK.
function showErrors(records) {
  const body = document.createElement('div');
  body.className = 'message';
  body.textContent = records.map((record) => record.replace(/^error \S+: /, '')).join('\n');
  openDialog('error', BoxTitles['error-box'], body, [['OK', closeDialog]], boxIcon('error-box'));
}

// Asks whether to save a modified file before the IDE shuts down: gives 'yes', 'no' or
// 'cancel'. idehost holds the question, so every tab shows it and whichever answers closes it
// in all; this tab is told the answer by the state.
async function askToSave(name) {
  const asked = await act({save: name}, '/api/question');
  if (!asked?.asked) return 'cancel';
  return new Promise((resolve) => { questionsAsked.set(asked.asked, resolve); settleQuestions(); });
}
const questionsAsked = new Map();  // the id of each question this tab asked, and who awaits its answer

// Gives each question this tab asked its answer, once the state has it.
function settleQuestions() {
  for (const [id, resolve] of questionsAsked) {
    const choice = state.answered?.id === id ? state.answered.choice : state.question?.id === id ? null : 'cancel';
    if (choice) { questionsAsked.delete(id); resolve(choice); }
  }
}

function showQuestion(question) {
  $('dialog').dataset.question = question.id;
  const body = document.createElement('div');
  body.className = 'message';
  body.textContent = question.text;
  const answer = (choice) => () => { closeDialog(); act({id: question.id, choice}, '/api/question'); };
  openDialog('question', BoxTitles.confirmation, body,
             question.buttons.map((name) => [BoxButtons[name] || name, answer(name),
                                             name === 'yes' ? 'default' : name === 'cancel' ? 'cancel' : '']),
             boxIcon('confirmation'));
}

function drawControl(control) {
  const element = document.createElement('div');
  element.className = `control ${control.kind}` + (control.bold ? ' bold' : '');
  element.dataset.name = control.name;
  Object.assign(element.style, {left: control.left + 'px', top: control.top + 'px',
                                width: control.width + 'px', height: control.height + 'px'});
  if (!control.visible) element.style.display = 'none';
  if (control.kind === 'label') element.textContent = control.text;
  if (control.kind === 'edit') {
    const input = document.createElement('input');
    input.value = control.text;
    input.onchange = () => act({command: 'template', arguments: [input.value]});
    element.append(input);
  }
  if (control.kind === 'list') {
    const header = document.createElement('div');
    header.className = 'header';
    for (const column of control.columns) {
      const span = document.createElement('span');
      span.style.width = column.width + 'px';
      span.textContent = column.caption;
      header.append(span);
    }
    if (control.columns.length) element.append(header);
    control.rows.forEach((row, index) => {
      const div = document.createElement('div');
      div.className = 'row' + (row.selected ? ' selected' : '');
      if (control.checkboxes) {
        const box = document.createElement('input');
        box.type = 'checkbox';
        box.checked = row.checked;
        box.onclick = (event) => { event.preventDefault(); act({command: 'check', arguments: [index, !row.checked]}); };
        div.append(box);
      }
      const caption = document.createElement('span');
      caption.textContent = row.caption;
      caption.onclick = () => act({command: 'select-row', arguments: [index]});
      div.append(caption);
      element.append(div);
    });
    // As in the IDE's list, the arrows walk its rows, selecting each, and Space ticks it.
    element.onkeydown = (event) => {
      if (event.key !== 'ArrowDown' && event.key !== 'ArrowUp') return;
      event.preventDefault();
      const boxes = [...element.querySelectorAll('.row input')];
      const at = boxes.indexOf(document.activeElement);
      const next = at + (event.key === 'ArrowDown' ? 1 : -1);
      if (at < 0 || next < 0 || next >= boxes.length) return;
      boxes[next].focus();
      act({command: 'select-row', arguments: [next]});
    };
  }
  for (const child of control.controls || []) element.append(drawControl(child));
  return element;
}

// The options as last drawn: drawn again only when they changed, so that a click on a control
// is not lost on one replaced under the mouse.
let drawnOptions = null;
async function showOptions() {
  const options = await read('/api/options');
  if (!options.open) return;
  const drawn = JSON.stringify(options);
  if ($('dialog').dataset.kind === 'options' && drawnOptions === drawn) return;
  drawnOptions = drawn;
  const body = document.createElement('div');
  body.className = 'options';
  const pages = document.createElement('ul');
  pages.className = 'pages';
  for (const caption of options.pages) {
    const li = document.createElement('li');
    li.textContent = caption;
    // The open page is where Tab stops in the list.
    if (caption === options.page) { li.className = 'open'; li.tabIndex = 0; }
    pages.append(li);
  }
  const frame = options.frame ? drawControl(options.frame) : document.createElement('div');
  frame.classList.add('frame');
  frame.style.position = 'relative';
  frame.style.left = frame.style.top = '0';
  body.append(pages, frame);
  openDialog('options', options.caption || 'Options', body,
             [['OK', () => act({command: 'ok'})], ['Cancel', () => act({command: 'cancel'})]]);
}

async function showAbout() {
  const entries = await read('/api/about');
  const body = document.createElement('div');
  body.className = 'about';
  for (const entry of entries) {
    const div = document.createElement('div');
    div.className = 'entry';
    const text = document.createElement('div');
    text.innerHTML = '<b></b><div></div><div></div>';
    text.children[0].textContent = entry.title;
    text.children[1].textContent = entry.description;
    text.children[2].textContent = [entry.licence, entry.sku].filter((s) => s).join(' - ');
    div.append(pictureCanvas(entry.picture), text);
    body.append(div);
  }
  openDialog('about', 'About', body, [['OK', closeDialog]]);
}

// The units that would open, the project's first; the filter narrows them as it is typed,
// the arrows or a click choose one, Enter, Open or a double-click open it and Escape closes.
async function showOpen() {
  const listing = await read('/api/files');
  const filter = document.createElement('input');
  filter.className = 'filter';
  filter.placeholder = 'Filter';
  filter.dataset.ownKeys = '';
  const list = document.createElement('ul');
  list.className = 'files';
  const items = listing.files.map((name) => {
    const li = document.createElement('li');
    li.textContent = name;
    li.title = name;
    li.onclick = () => choose(shown().indexOf(li));
    li.ondblclick = () => open(name);
    return li;
  });
  let chosen = 0;
  const shown = () => items.filter((li) => !li.hidden);
  const choose = (index) => {
    const visible = shown();
    chosen = Math.max(0, Math.min(index, visible.length - 1));
    items.forEach((li) => li.classList.remove('chosen'));
    if (visible[chosen]) {
      visible[chosen].classList.add('chosen');
      visible[chosen].scrollIntoView({block: 'nearest'});
    }
  };
  const open = (name) => { closeDialog(); act({command: 'open', arguments: [name]}); };
  const openChosen = () => { const li = shown()[chosen]; if (li) open(li.textContent); };
  filter.oninput = () => {
    const text = filter.value.toLowerCase();
    for (const li of items) li.hidden = !li.textContent.toLowerCase().includes(text);
    noMatch.hidden = shown().length > 0;
    choose(0);
  };
  filter.onkeydown = (event) => {
    const keys = {ArrowDown: () => choose(chosen + 1), ArrowUp: () => choose(chosen - 1),
                  Enter: openChosen,
                  Escape: closeDialog};
    if (!keys[event.key]) return;
    event.preventDefault();
    event.stopPropagation();
    keys[event.key]();
  };
  list.append(...items);
  const noMatch = document.createElement('div');
  noMatch.className = 'no-match';
  noMatch.textContent = 'No unit matches the filter.';
  noMatch.hidden = items.length > 0;
  const body = document.createElement('div');
  body.append(filter, list, noMatch);
  if (listing.truncated) {
    const note = document.createElement('div');
    note.className = 'truncated';
    note.textContent = `The search stopped at its limit after ${listing.files.length} units: not every unit is listed.`;
    body.append(note);
  }
  openDialog('open', 'Open', body, [['&Open', openChosen, 'default'], ['Cancel', closeDialog, 'cancel']]);
  choose(0);
  filter.focus();
}

async function showSplash() {
  const entries = await read('/api/splash');
  if (!entries.length) return;
  const splash = $('splash');
  for (const entry of entries) {
    const div = document.createElement('div');
    div.append(pictureCanvas(entry.picture), ' ' + entry.title);
    splash.append(div);
  }
  splash.hidden = false;
  setTimeout(() => { splash.hidden = true; }, 2000);
}
