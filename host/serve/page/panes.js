'use strict';
// The panes around the editor: breakpoints, messages and the project's modules. A pane's rows
// are chosen by a click or the arrows; Enter or a double-click acts on the chosen one.
const chosenRows = {};

// The items each pane last drew, each as its JSON: a row is drawn anew only when its item
// changed, so that a click is never lost on a row replaced under the mouse, and a breakpoint
// set costs its one row.
const paneItemsDrawn = {};

// Draws Items as rows, each by toRow; keys maps a key to what it does to the chosen row
// beside Enter.
function paneRows(table, items, toRow, onActivate, {clickActivates = false, keys = {}} = {}) {
  const body = $(table).querySelector('tbody');
  const chosen = Math.min(chosenRows[table] ?? -1, items.length - 1);
  chosenRows[table] = chosen;
  $(table).dispatchEvent(new Event('chosen'));
  const itemKeys = items.map((item) => JSON.stringify(item));
  const before = paneItemsDrawn[table] || [];
  if (itemKeys.length === before.length && itemKeys.every((key, i) => key === before[i])) return;
  paneItemsDrawn[table] = itemKeys;
  const drawRow = (index) => {
    const {values, className = ''} = toRow(items[index], index);
    const tr = document.createElement('tr');
    tr.className = className + (index === chosen ? ' chosen' : '');
    for (const value of values) {
      const td = document.createElement('td');
      if (value instanceof Node) {
        td.append(value);
      } else {
        td.textContent = value;
        td.title = value;  // the whole text where the cell cuts it
      }
      tr.append(td);
    }
    tr.onclick = () => { choosePaneRow(table, index); if (clickActivates) onActivate(index); };
    tr.ondblclick = () => { onActivate(index); $('editor').focus(); };
    return tr;
  };
  itemKeys.forEach((key, index) => {
    if (key === before[index]) body.children[index].classList.toggle('chosen', index === chosen);
    else if (body.children[index]) body.children[index].replaceWith(drawRow(index));
    else body.append(drawRow(index));
  });
  while (body.children.length > itemKeys.length) body.lastElementChild.remove();
  $(table).onkeydown = (event) => {
    const at = chosenRows[table];
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      if (items.length) choosePaneRow(table, Math.max(0, Math.min(items.length - 1, at + (event.key === 'ArrowDown' ? 1 : -1))));
    } else if (event.key === 'Enter' && at >= 0) {
      onActivate(at);
      $('editor').focus();
    } else if (event.key === 'Escape') {
      $('editor').focus();
    } else if (keys[event.key] && at >= 0) {
      keys[event.key](at);
    } else {
      return;
    }
    event.preventDefault();
  };
}

function choosePaneRow(table, index) {
  chosenRows[table] = index;
  const rows = $(table).querySelectorAll('tbody tr');
  rows.forEach((tr, i) => tr.classList.toggle('chosen', i === index));
  rows[index]?.scrollIntoView({block: 'nearest'});
  $(table).focus();
  $(table).dispatchEvent(new Event('chosen'));
}

const onOff = (value) => value ? 'on' : 'off';

// Opens File and puts the cursor at Line, Col, then scrolls the editor to it.
function goTo(file, line, col) {
  act({command: 'open', arguments: [file]});
  act({command: 'cursor', arguments: [Math.max(line, 1), Math.max(col, 1)]}).then(revealCursor);
}

// The breakpoint list's actions on breakpoint N, numbered from 1 as the IDE's list is.
const breakpointActions = {
  delete: (index) => act({command: 'delete-breakpoint', arguments: [index + 1]}),
  enable: (index) => act({command: 'enable-breakpoint', arguments: [index + 1, !breakpoints[index].enabled]}),
  edit: (index) => act({command: 'edit-breakpoint', arguments: [index + 1]}),
};

function showBreakpoints() {
  paneRows('breakpoints', breakpoints, (b, index) => {
    const enabled = document.createElement('input');
    enabled.type = 'checkbox';
    enabled.checked = b.enabled;
    enabled.title = b.enabled ? 'Enabled: untick to disable' : 'Disabled: tick to enable';
    enabled.tabIndex = -1;
    enabled.onclick = (event) => { event.preventDefault(); event.stopPropagation(); breakpointActions.enable(index); };
    return {values: [enabled, b.file, b.line, b.expression, onOff(b.logResult), onOff(b.break)],
            className: b.enabled ? '' : 'disabled'};
  }, (index) => goTo(breakpoints[index].file, breakpoints[index].line, 1),
  {keys: {'Delete': breakpointActions.delete, ' ': breakpointActions.enable}});
}

// Each state drawn asks these again: only what changed is written, so that nothing is laid out anew.
function breakpointButtons() {
  const at = chosenRows.breakpoints ?? -1;
  for (const name of ['delete', 'enable', 'edit']) setDisabled($(`breakpoint-${name}`), at < 0);
  const caption = at >= 0 && !breakpoints[at].enabled ? 'Enable' : 'Disable';
  if ($('breakpoint-enable').textContent !== caption) $('breakpoint-enable').textContent = caption;
}

function setDisabled(button, disabled) {
  if (button.disabled !== disabled) button.disabled = disabled;
}

let messages = [];
// The messages an action's reply carries, else read.
async function showMessages(given = null) {
  messages = given || await read('/api/messages');
  setDisabled($('clear-messages'), !messages.length);
  paneRows('messages', messages, (m) => ({values: [m.prefix, m.text, m.file ? `${m.file}:${m.line}:${m.column}` : '']}),
           goToMessage, {clickActivates: true});
}

function goToMessage(index) {
  const message = messages[index];
  if (message?.file) goTo(message.file, message.line, message.column);
}

// A project's units are shown by their file's name under the project, whole on hover.
async function showModules() {
  const modules = await read('/api/modules');
  const drawn = JSON.stringify(modules);
  if (paneItemsDrawn.modules === drawn) return;
  paneItemsDrawn.modules = drawn;
  $('modules').replaceChildren(...modules.map((module) => {
    const li = document.createElement('li');
    li.className = module.kind;
    li.textContent = module.name.split('/').pop();
    li.title = module.name;
    li.tabIndex = 0;
    const open = () => { if (module.opens) { act({command: 'open', arguments: [module.opens]}); $('editor').focus(); } };
    li.ondblclick = open;
    li.onkeydown = (event) => {
      if (event.key === 'Enter') open();
      else if (event.key === 'Escape') $('editor').focus();
      else if (event.key === 'ArrowDown' || event.key === 'ArrowUp')
        (event.key === 'ArrowDown' ? li.nextElementSibling : li.previousElementSibling)?.focus();
      else return;
      event.preventDefault();
    };
    return li;
  }));
}

// View's items, and their keys as the IDE's, give the keyboard to a pane: Enter there goes to
// what its row names in the editor, Escape back to the editor.
const paneViews = {
  'menu-project': () => ($('modules').querySelector('li:focus') || $('modules').firstElementChild)?.focus(),
  'menu-breakpoints': () => viewPane('breakpoints'),
  'menu-messages': () => viewPane('messages'),
};
const paneKeys = {'F11': 'menu-project', 'b': 'menu-breakpoints'};

function viewPane(table) {
  if ((chosenRows[table] ?? -1) < 0 && $(table).querySelector('tbody tr')) choosePaneRow(table, 0);
  else $(table).focus();
}

document.addEventListener('keydown', (event) => {
  const view = event.ctrlKey && event.altKey && !event.shiftKey && paneKeys[event.key.length === 1 ? event.key.toLowerCase() : event.key];
  if (!view || dialogOpen() || stopped) return;
  event.preventDefault();
  paneViews[view]();
}, true);

// A pane's buttons are its toolbar's, as the IDE's are: they leave the keyboard in the pane's
// list, also when one disables itself or opens a dialog.
function paneButton(name, table, onclick) {
  $(name).onclick = () => { $(table).focus(); onclick(); };
}

window.addEventListener('load', () => {
  for (const [item, view] of Object.entries(paneViews)) $(item).onclick = () => { leaveMenuBar(); view(); };
  paneButton('clear-messages', 'messages', () => act({command: 'clear-messages'}));
  $('breakpoints').addEventListener('chosen', breakpointButtons);
  for (const name of Object.keys(breakpointActions))
    paneButton(`breakpoint-${name}`, 'breakpoints', () => { if (chosenRows.breakpoints >= 0) breakpointActions[name](chosenRows.breakpoints); });
});
