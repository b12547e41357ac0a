'use strict';
// The IDE in the page: every action is posted as one script line to idehost, which runs it
// and records it; everything shown is read back from the IDE's state.
const token = new URLSearchParams(location.search).get('token');
const LineHeight = 16;
const TickMs = 250;
let state = {files: [], top: null};
let breakpoints = [];
let shownLines = {from: 1, lines: []};
let busy = Promise.resolve();
let stopped = false;
let finalSession = null;  // the script and transcript as the IDE shut down, kept by the page

const $ = (id) => document.getElementById(id);

async function read(path, as = 'json') {
  const response = await fetch(path, {headers: {'X-Idehost-Token': token}});
  if (!response.ok) throw new Error((await response.json()).error);
  return as === 'json' ? response.json() : response.text();
}

// Actions run one after another, each followed by a fresh look at the IDE.
function act(action, path = '/api/action') {
  busy = busy.then(async () => {
    if (stopped) return;
    const response = await fetch(path, {method: 'POST', body: JSON.stringify(action),
      headers: {'X-Idehost-Token': token, 'Content-Type': 'application/json'}});
    const reply = await response.json();
    $('status').textContent = reply.error ? reply.error : (reply.line || '');
    $('status').className = reply.error ? 'error' : '';
    if (reply.script !== undefined) { shutDown(reply); return; }
    await refresh(action.command !== 'wait');
  }).catch((error) => { $('status').textContent = String(error); });
  return busy;
}

// A dialog is drawn anew after an action, not as time passes, so typing in it is not undone.
async function refresh(redrawDialogs = true) {
  state = await read('/api/state');
  breakpoints = await read('/api/breakpoints');
  await Promise.all([showTabs(), showLines(), showBreakpoints(), showMessages(), showModules(), showSession()]);
  const shown = $('dialog').dataset.kind;
  if (state.modal) { if (shown !== 'modal') showModal(state.modal); }
  else if (state.options) { if (redrawDialogs || shown !== 'options') await showOptions(); }
  else if ($('dialog').dataset.kind === 'modal' || $('dialog').dataset.kind === 'options') closeDialog();
}

function shutDown(session) {
  stopped = true;
  finalSession = session;
  showScript(session.script, session.transcript);
  closeDialog();
  $('status').textContent = 'The IDE has shut down.';
}

function topFile() { return state.top === null ? null : state.files[state.top]; }

function showTabs() {
  const tabs = $('tabs');
  tabs.replaceChildren(...state.files.map((file, index) => {
    const tab = document.createElement('div');
    tab.className = 'tab' + (index === state.top ? ' top' : '');
    tab.textContent = file.name;
    tab.onclick = () => act({command: 'open', path: file.name});
    return tab;
  }));
}

// Only the lines in view are fetched, so a unit of any size scrolls.
let linesAsked = 0;
async function showLines() {
  const file = topFile();
  const editor = $('editor');
  $('editor-space').style.height = file ? file.lines * LineHeight + 'px' : '0';
  if (!file) { $('editor-lines').replaceChildren(); return; }
  const first = Math.floor(editor.scrollTop / LineHeight) + 1;
  const count = Math.ceil(editor.clientHeight / LineHeight) + 1;
  const query = new URLSearchParams({file: file.name, from: first, count});
  const asked = ++linesAsked;
  const lines = await read('/api/lines?' + query);
  if (asked !== linesAsked) return;  // a later scroll or refresh asked for other lines
  shownLines = lines;
  drawLines(file);
}

function inBlock(line, col) {
  const b = state.block;
  if (!b) return false;
  const after = (l, c, l2, c2) => l > l2 || (l === l2 && c >= c2);
  return after(line, col, b.fromLine, b.fromCol) && !after(line, col, b.toLine, b.toCol);
}

function drawLines(file) {
  const marks = new Set(breakpoints.filter((b) => b.file === file.name).map((b) => b.line));
  const rows = shownLines.lines.map((text, i) => {
    const number = shownLines.from + i;
    const row = document.createElement('div');
    row.className = 'line';
    row.dataset.line = number;
    const gutter = document.createElement('span');
    gutter.className = 'gutter' + (marks.has(number) ? ' breakpoint' : '');
    gutter.textContent = number;
    const body = document.createElement('span');
    body.className = 'text';
    let run = '', runSelected = null;
    const flush = () => {
      if (!run) return;
      const span = document.createElement('span');
      if (runSelected) span.className = 'selected';
      span.textContent = run;
      body.append(span);
      run = '';
    };
    for (let col = 1; col <= text.length; ++col) {
      const selected = inBlock(number, col);
      if (selected !== runSelected) { flush(); runSelected = selected; }
      if (state.cursor && state.cursor.line === number && state.cursor.col === col) {
        flush();
        body.append(caret());
      }
      run += text[col - 1];
    }
    flush();
    if (state.cursor && state.cursor.line === number && state.cursor.col > text.length) body.append(caret());
    row.append(gutter, body);
    return row;
  });
  const lines = $('editor-lines');
  lines.style.top = (shownLines.from - 1) * LineHeight + 'px';
  lines.replaceChildren(...rows);
}

function caret() {
  const span = document.createElement('span');
  span.className = 'caret';
  return span;
}

// The editor position under a point: line from the row, column from the character hit.
function positionAt(x, y) {
  const row = document.elementFromPoint(x, y)?.closest('.line');
  if (!row) return null;
  const line = Number(row.dataset.line);
  const text = shownLines.lines[line - shownLines.from] ?? '';
  const range = document.caretRangeFromPoint(x, y);
  let col = text.length + 1;
  if (range && row.querySelector('.text').contains(range.startContainer)) {
    let offset = 0;
    const walker = document.createTreeWalker(row.querySelector('.text'), NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      if (node === range.startContainer) { col = offset + range.startOffset + 1; break; }
      offset += node.length;
    }
  }
  return {line, col};
}

let dragFrom = null;
$('editor').addEventListener('mousedown', (event) => {
  if (event.button !== 0) return;
  hidePopup();
  dragFrom = positionAt(event.clientX, event.clientY);
});
$('editor').addEventListener('mouseup', (event) => {
  if (event.button !== 0 || !dragFrom) return;
  const to = positionAt(event.clientX, event.clientY) || dragFrom;
  const from = dragFrom;
  dragFrom = null;
  if (from.line === to.line && from.col === to.col) {
    act({command: 'cursor', line: from.line, col: from.col});
    return;
  }
  const [a, b] = (to.line < from.line || (to.line === from.line && to.col < from.col)) ? [to, from] : [from, to];
  act({command: 'select', fromLine: a.line, fromCol: a.col, toLine: b.line, toCol: b.col});
});
$('editor').addEventListener('scroll', () => { if (topFile()) showLines(); });
$('editor').addEventListener('contextmenu', async (event) => {
  event.preventDefault();
  hidePopup();
  const at = positionAt(event.clientX, event.clientY);
  if (at && !inBlock(at.line, at.col)) await act({command: 'cursor', line: at.line, col: at.col});
  await busy;
  showPopup(event.clientX, event.clientY);
});

function pictureCanvas(picture) {
  const canvas = document.createElement('canvas');
  canvas.className = 'picture';
  if (!picture) return canvas;
  canvas.width = picture.width;
  canvas.height = picture.height;
  const g = canvas.getContext('2d');
  picture.pixels.forEach((colour, i) => {
    if (!colour) return;
    g.fillStyle = colour;
    g.fillRect(i % picture.width, Math.floor(i / picture.width), 1, 1);
  });
  return canvas;
}

// "&" marks the accelerator, "&&" is an ampersand.
function captionWithAccelerator(caption) {
  const span = document.createElement('span');
  for (let i = 0; i < caption.length; ++i) {
    if (caption[i] === '&' && i + 1 < caption.length && caption[i + 1] !== '&') {
      const u = document.createElement('u');
      u.textContent = caption[++i];
      span.append(u);
    } else {
      span.append(caption[i] === '&' ? (++i, '&') : caption[i]);
    }
  }
  return span;
}

let popupsAsked = 0;
// Only the popup of the last right-click is shown.
async function showPopup(x, y) {
  const asked = ++popupsAsked;
  const menu = await read('/api/menu');
  if (asked !== popupsAsked) return;
  const popup = $('popup');
  popup.replaceChildren(...menu.items.map((item) => {
    const row = document.createElement('div');
    row.className = 'item';
    row.dataset.caption = item.caption;
    const icon = item.image >= 0 && menu.images[item.image] ? pictureCanvas(menu.images[item.image])
                                                              : document.createElement('span');
    icon.classList.add('icon');
    row.append(icon, captionWithAccelerator(item.caption));
    row.onclick = () => { hidePopup(); act({command: 'click', caption: item.caption}); };
    return row;
  }));
  popup.style.left = x + 'px';
  popup.style.top = y + 'px';
  popup.hidden = false;
}

function hidePopup() { $('popup').hidden = true; }
document.addEventListener('mousedown', (event) => { if (!$('popup').contains(event.target)) hidePopup(); });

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

async function showSession() {
  showScript(await read('/api/script', 'text'), await read('/api/transcript', 'text'));
}

function showScript(script, transcript) {
  $('script').replaceChildren(...script.split('\n').filter((l) => l).map((line) => {
    const li = document.createElement('li');
    li.textContent = line;
    return li;
  }));
  $('transcript').textContent = transcript;
  $('transcript').scrollTop = $('transcript').scrollHeight;
}

function openDialog(kind, title, body, buttons) {
  const dialog = $('dialog');
  dialog.dataset.kind = kind;
  const heading = document.createElement('div');
  heading.className = 'title';
  heading.textContent = title;
  const row = document.createElement('div');
  row.className = 'buttons';
  for (const [caption, onclick] of buttons) {
    const button = document.createElement('button');
    button.textContent = caption;
    button.onclick = onclick;
    row.append(button);
  }
  body.classList.add('body');
  dialog.replaceChildren(heading, body, row);
  $('overlay').hidden = false;
}

function closeDialog() {
  $('overlay').hidden = true;
  $('dialog').dataset.kind = '';
  $('dialog').replaceChildren();
}

function showModal(modal) {
  const body = document.createElement('div');
  if (modal.kind === 'breakpoint') {
    body.innerHTML = '<table><tr><th>File</th><td></td></tr><tr><th>Line</th><td></td></tr>' +
      '<tr><th>Expression</th><td></td></tr><tr><th>Log result</th><td></td></tr><tr><th>Break</th><td></td></tr></table>';
    const values = [modal.file, modal.line, modal.expression, onOff(modal.logResult), onOff(modal.break)];
    body.querySelectorAll('td').forEach((td, i) => { td.textContent = values[i]; });
  } else {
    body.textContent = modal.text;
  }
  const title = modal.kind === 'breakpoint' ? 'Source Breakpoint Properties' : modal.kind[0].toUpperCase() + modal.kind.slice(1);
  const answer = (ok) => () => { closeDialog(); act({ok}, '/api/answer'); };
  openDialog('modal', title, body, [['OK', answer(true)], ['Cancel', answer(false)]]);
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
    input.onchange = () => act({command: 'template', text: input.value});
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
        box.onclick = (event) => { event.preventDefault(); act({command: 'check', row: index, on: !row.checked}); };
        div.append(box);
      }
      const caption = document.createElement('span');
      caption.textContent = row.caption;
      caption.onclick = () => act({command: 'select-row', row: index});
      div.append(caption);
      element.append(div);
    });
  }
  for (const child of control.controls || []) element.append(drawControl(child));
  return element;
}

async function showOptions() {
  const options = await read('/api/options');
  if (!options.open) return;
  const body = document.createElement('div');
  body.className = 'options';
  const pages = document.createElement('ul');
  pages.className = 'pages';
  for (const caption of options.pages) {
    const li = document.createElement('li');
    li.textContent = caption;
    if (caption === options.page) li.className = 'open';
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

async function showOpen() {
  const files = await read('/api/files');
  const list = document.createElement('ul');
  list.className = 'files';
  for (const name of files) {
    const li = document.createElement('li');
    li.textContent = name;
    li.onclick = () => { closeDialog(); act({command: 'open', path: name}); };
    list.append(li);
  }
  const body = document.createElement('div');
  body.append(list);
  openDialog('open', 'Open', body, [['Cancel', closeDialog]]);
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

async function saveScript() {
  const text = finalSession ? finalSession.script : await read('/api/script', 'text');
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([text], {type: 'text/plain'}));
  link.download = 'session.script';
  link.click();
  URL.revokeObjectURL(link.href);
}

$('menu-open').onclick = showOpen;
$('menu-shutdown').onclick = () => act({command: 'shutdown'});
$('menu-options').onclick = () => act({command: 'options'});
$('menu-about').onclick = showAbout;
$('save-script').onclick = saveScript;

// Time passes on the IDE's clock while the page is open, so its timers fire.
setInterval(() => {
  if (!stopped && !state.modal) act({command: 'wait', ms: TickMs});
}, TickMs);

refresh().then(showSplash);
