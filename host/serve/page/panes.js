'use strict';
// The panes around the editor: breakpoints, messages and the project's modules. A pane's rows
// are chosen by a click or the arrows; Enter or a double-click acts on the chosen one.
const chosenRows = {};

function paneRows(table, rows, onActivate, clickActivates = false) {
  const body = $(table).querySelector('tbody');
  const chosen = Math.min(chosenRows[table] ?? -1, rows.length - 1);
  chosenRows[table] = chosen;
  // Rows the pane already shows stay as they are, so a row under the mouse is not replaced
  // between the press and the release of a click.
  const shown = JSON.stringify(rows.map(({values}) => values));
  if (body.dataset.shown !== shown) body.replaceChildren(...rows.map(({values}, index) => {
    const tr = document.createElement('tr');
    if (index === chosen) tr.className = 'chosen';
    for (const value of values) {
      const td = document.createElement('td');
      td.textContent = value;
      td.title = value;  // the whole text where the cell cuts it
      tr.append(td);
    }
    tr.onclick = () => { choosePaneRow(table, index); if (clickActivates) onActivate(index); };
    tr.ondblclick = () => onActivate(index);
    return tr;
  }));
  body.dataset.shown = shown;
  $(table).onkeydown = (event) => {
    const at = chosenRows[table];
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      if (rows.length) choosePaneRow(table, Math.max(0, Math.min(rows.length - 1, at + (event.key === 'ArrowDown' ? 1 : -1))));
    } else if (event.key === 'Enter' && at >= 0) {
      onActivate(at);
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
}

const onOff = (value) => value ? 'on' : 'off';

// Opens File and puts the cursor at Line, Col, then scrolls the editor to it.
function goTo(file, line, col) {
  act({command: 'open', path: file});
  act({command: 'cursor', line: Math.max(line, 1), col: Math.max(col, 1)}).then(revealCursor);
}

function showBreakpoints() {
  paneRows('breakpoints', breakpoints.map((b) => ({values: [b.file, b.line, b.expression, onOff(b.logResult), onOff(b.break)]})),
           (index) => goTo(breakpoints[index].file, breakpoints[index].line, 1));
}

let messages = [];
// The messages an action's reply carries, else read.
async function showMessages(given = null) {
  messages = given || await read('/api/messages');
  $('clear-messages').disabled = !messages.length;
  paneRows('messages', messages.map((m) => ({values: [m.prefix, m.text, m.file ? `${m.file}:${m.line}:${m.column}` : '']})),
           goToMessage, true);
}

function goToMessage(index) {
  const message = messages[index];
  if (message?.file) goTo(message.file, message.line, message.column);
}

// A project's units are shown by their file's name under the project, whole on hover.
async function showModules() {
  const modules = await read('/api/modules');
  $('modules').replaceChildren(...modules.map((module) => {
    const li = document.createElement('li');
    li.className = module.kind;
    li.textContent = module.name.split('/').pop();
    li.title = module.name;
    li.tabIndex = 0;
    const open = () => { if (module.opens) act({command: 'open', path: module.opens}); };
    li.ondblclick = open;
    li.onkeydown = (event) => {
      if (event.key === 'Enter') open();
      else if (event.key === 'ArrowDown' || event.key === 'ArrowUp')
        (event.key === 'ArrowDown' ? li.nextElementSibling : li.previousElementSibling)?.focus();
      else return;
      event.preventDefault();
    };
    return li;
  }));
}

window.addEventListener('load', () => {
  $('clear-messages').onclick = () => act({command: 'clear-messages'});
});
