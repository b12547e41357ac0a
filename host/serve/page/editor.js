'use strict';
// The code editor: a tab per open file, the lines in view with their marks, the cursor and the
// block, and the popup menu.
const LineHeight = 16;
let shownLines = {from: 1, lines: []};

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

// Scrolls the cursor's line into view when it is not, as the IDE does after a jump.
function revealCursor() {
  if (!state.cursor) return;
  const editor = $('editor');
  const top = (state.cursor.line - 1) * LineHeight;
  if (top < editor.scrollTop || top + LineHeight > editor.scrollTop + editor.clientHeight)
    editor.scrollTop = Math.max(0, top - Math.floor(editor.clientHeight / 3));
}
