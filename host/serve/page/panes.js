'use strict';
// The panes around the editor: breakpoints, messages and the project's modules.
function cells(tbody, rows) {
  $(tbody).querySelector('tbody').replaceChildren(...rows.map(({values, onclick}) => {
    const tr = document.createElement('tr');
    for (const value of values) {
      const td = document.createElement('td');
      td.textContent = value;
      tr.append(td);
    }
    if (onclick) tr.onclick = onclick;
    return tr;
  }));
}

const onOff = (value) => value ? 'on' : 'off';

function showBreakpoints() {
  cells('breakpoints', breakpoints.map((b) => ({values: [b.file, b.line, b.expression, onOff(b.logResult), onOff(b.break)]})));
}

async function showMessages() {
  const messages = await read('/api/messages');
  cells('messages', messages.map((m) => ({
    values: [m.prefix, m.text, m.file ? `${m.file}:${m.line}:${m.column}` : ''],
    onclick: m.file ? () => { act({command: 'open', path: m.file}); act({command: 'cursor', line: Math.max(m.line, 1), col: Math.max(m.column, 1)}); } : null,
  })));
}

async function showModules() {
  const modules = await read('/api/modules');
  $('modules').replaceChildren(...modules.map((name) => {
    const li = document.createElement('li');
    li.textContent = name;
    return li;
  }));
}
