'use strict';
// The code editor: a tab per open file, the lines in view with their marks, the cursor and the
// block, and the popup menu. What a click or a key does to the cursor and the block is drawn in
// the frame of the event and confirmed by the action's reply; an action only ever carries the
// cursor and block the user sees.
const LineHeight = 16;
const GutterWidth = 64;
const TextPadding = 4;
const HeldScreens = 2;  // lines held beyond the view each way, so a scroll has them at once
const MaxLinesAsked = 1000;
const TabColumns = 2;  // Tab inserts blanks up to the next multiple of the block indent
const DoubleClickMs = 500;

const NoLines = {file: null, version: null, from: 1, lines: []};
let held = NoLines;  // lines of the top file as last read
let drawn = null;     // {cursor, block} drawn ahead of the reply of the action that makes them
let drawnActions = 0;
let drag = null;      // {anchor, at, pointer} while the left button is down in the text
const scrolls = new Map();  // each file's scroll position while another is on top
let shownFile = null;

const editor = $('editor');
function topFile() { return state.top === null ? null : state.files[state.top]; }
function cursorShown() { return drawn ? drawn.cursor : state.cursor; }
function blockShown() { return drawn ? drawn.block : state.block; }
function holdsTopFile() { return held.file === topFile()?.name && held.version === topFile()?.version; }
function heldLine(line) { return holdsTopFile() ? held.lines[line - held.from] : undefined; }
const before = (a, b) => a.line < b.line || (a.line === b.line && a.col < b.col);
const samePosition = (a, b) => a.line === b.line && a.col === b.col;

function blockBetween(a, b) {
  if (samePosition(a, b)) return null;
  const [from, to] = before(a, b) ? [a, b] : [b, a];
  return {fromLine: from.line, fromCol: from.col, toLine: to.line, toCol: to.col};
}

function inBlock(at, block = blockShown()) {
  if (!block) return false;
  return !before(at, {line: block.fromLine, col: block.fromCol}) && before(at, {line: block.toLine, col: block.toCol});
}

// ---- what the reply of an action brings, and what is drawn

// The editor's scroll position and height as last laid out, kept from its scroll and resize
// events: drawing a reply reads no layout, so the browser never lays the page out in the middle.
const view = {top: 0, height: 0};
function viewHeight() { return view.height || (view.height = editor.clientHeight); }
function scrollEditorTo(top) {
  editor.scrollTop = top;
  view.top = editor.scrollTop;
}

function linesInView() {
  const first = Math.floor(view.top / LineHeight) + 1;
  return {first, count: Math.ceil(viewHeight() / LineHeight) + 1};
}

// The lines an action's reply should carry: the view and a margin each way.
function linesWanted(scrollTop = view.top) {
  const count = Math.ceil(viewHeight() / LineHeight) + 1;
  const first = Math.floor(scrollTop / LineHeight) + 1;
  const from = Math.max(1, first - HeldScreens * count);
  return {from, count: Math.min(MaxLinesAsked, first - from + (HeldScreens + 1) * count)};
}

// Draws the state just received; lines given by a reply replace the held ones.
function showEditor(lines = null) {
  const file = topFile();
  if (file?.name !== shownFile) switchFile(file);
  if (lines && file && lines.file === file.name) held = lines;
  // Another page may have edited the file: lines of an older text are read again, not drawn.
  if (held.file === file?.name && !holdsTopFile()) held = NoLines;
  if (!drag && drawnActions === 0) drawn = null;
  showTabs();
  drawEditor();
  revealCursorIfMoved();
  fetchLinesIfShort();
  readMenuPictures();
}

function switchFile(file) {
  // The keys go to the editor from the start, as they do in the IDE.
  if (shownFile === null && document.activeElement === document.body) editor.focus();
  // Read, not kept: the reply that changes the tab may come before the last scroll's event.
  if (shownFile !== null) scrolls.set(shownFile, {top: editor.scrollTop, left: editor.scrollLeft});
  shownFile = file ? file.name : null;
  const scroll = scrolls.get(shownFile) || {top: 0, left: 0};
  $('editor-space').style.height = file ? file.lines * LineHeight + 'px' : '0';
  scrollEditorTo(scroll.top);
  editor.scrollLeft = scroll.left;
  lastCursor = null;
}

let lastCursor = null;
// A cursor moved by a key, a message or an open is scrolled into view; one a click put is there.
function revealCursorIfMoved() {
  const cursor = cursorShown();
  if (!cursor || (lastCursor && samePosition(cursor, lastCursor))) { lastCursor = cursor; return; }
  const moved = lastCursor !== null;
  lastCursor = cursor;
  if (moved) revealLine(cursor.line);
}

// Scrolls the cursor's line into view when it is not, a third down, as the IDE does after a jump.
function revealCursor() {
  const cursor = cursorShown();
  if (!cursor) return;
  const top = (cursor.line - 1) * LineHeight;
  if (top < view.top || top + LineHeight > view.top + viewHeight())
    scrollEditorTo(Math.max(0, top - Math.floor(viewHeight() / 3)));
}

function revealLine(line) {
  const top = (line - 1) * LineHeight;
  if (top < view.top) scrollEditorTo(top);
  else if (top + LineHeight > view.top + viewHeight()) scrollEditorTo(top + LineHeight - viewHeight());
}

let linesAsked = 0;
// The held lines cover the view with a screen to spare, else they are read again around it;
// what is drawn stays until they come.
async function fetchLinesIfShort() {
  const file = topFile();
  if (!file) return;
  const view = linesInView();
  const last = Math.min(file.lines, view.first + view.count - 1);
  const spare = view.count;
  const coversFrom = holdsTopFile() && held.from <= Math.max(1, view.first - spare);
  const coversTo = holdsTopFile() && held.from + held.lines.length - 1 >= Math.min(file.lines, last + spare);
  if (coversFrom && coversTo) return;
  const wanted = linesWanted();
  const asked = ++linesAsked;
  const lines = await read('/api/lines?' + new URLSearchParams({file: file.name, from: wanted.from, count: wanted.count}));
  if (asked !== linesAsked || topFile()?.name !== file.name) return;  // a later scroll or file asked for others
  held = {file: file.name, ...lines};
  drawEditor();
}

function drawEditor() {
  const file = topFile();
  const rows = $('editor-lines');
  $('editor-space').style.height = file ? file.lines * LineHeight + 'px' : '0';
  if (!file) { rows.replaceChildren(); return; }
  if (!holdsTopFile()) return;  // its lines are on their way: what is drawn stays
  const view = linesInView();
  const from = Math.max(view.first - 1, held.from);
  const to = Math.min(view.first + view.count, held.from + held.lines.length - 1);
  // A line's mark: 'on' for an enabled breakpoint, 'off' for a disabled one.
  const marks = new Map(breakpoints.filter((b) => b.file === file.name).map((b) => [b.line, b.enabled ? 'on' : 'off']));
  const shapes = [];
  for (let line = from; line <= to; ++line) shapes.push(rowShape(line, heldLine(line) ?? '', marks.get(line) || null));
  if (!shapes.length) return;  // the lines for this place are on their way: what is drawn stays
  // Only the rows that changed are made anew, so a click costs its one or two rows.
  const keys = shapes.map((shape) => JSON.stringify(shape));
  if (drawnRows.file === file.name && drawnRows.from === from && drawnRows.keys.length === keys.length) {
    keys.forEach((key, i) => { if (key !== drawnRows.keys[i]) rows.children[i].replaceWith(row(shapes[i])); });
  } else {
    rows.style.top = (from - 1) * LineHeight + 'px';
    rows.replaceChildren(...shapes.map(row));
  }
  drawnRows = {file: file.name, from, keys};
}
let drawnRows = {file: null, from: 0, keys: []};

// What a row shows: its text, its mark, the caret's column (0 for none) and the selected columns.
function rowShape(line, text, marked) {
  const cursor = cursorShown();
  const caretCol = cursor && cursor.line === line ? cursor.col : 0;
  // Past the line's end the cursor stands in blanks, as the editor's does.
  const shown = caretCol > text.length ? text + ' '.repeat(caretCol - 1 - text.length) : text;
  const block = blockShown();
  let selectedFrom = shown.length + 1, selectedTo = selectedFrom;
  if (block && line >= block.fromLine && line <= block.toLine) {
    selectedFrom = line === block.fromLine ? block.fromCol : 1;
    selectedTo = line === block.toLine ? block.toCol : shown.length + 2;
  }
  return {line, shown, marked, caretCol, selectedFrom, selectedTo};
}

function row({line, shown, marked, caretCol, selectedFrom, selectedTo}) {
  const element = document.createElement('div');
  element.className = 'line';
  element.dataset.line = line;
  const gutter = document.createElement('span');
  gutter.className = 'gutter' + (marked ? ' breakpoint' : '') + (marked === 'off' ? ' disabled' : '');
  gutter.textContent = line;
  const body = document.createElement('span');
  body.className = 'text';
  const cuts = [...new Set([1, selectedFrom, selectedTo, caretCol || 1, shown.length + 1])]
    .filter((c) => c >= 1 && c <= shown.length + 1).sort((a, b) => a - b);
  for (let i = 0; i < cuts.length; ++i) {
    if (cuts[i] === caretCol) body.append(caret());
    const end = i + 1 < cuts.length ? cuts[i + 1] : shown.length + 1;
    if (end <= cuts[i]) continue;
    const span = document.createElement('span');
    if (cuts[i] >= selectedFrom && cuts[i] < selectedTo) span.className = 'selected';
    span.textContent = shown.slice(cuts[i] - 1, end - 1);
    body.append(span);
  }
  // A block reaching past the line's end shows its line break selected.
  if (selectedTo > shown.length + 1 && selectedFrom <= shown.length + 1) {
    const lineBreak = document.createElement('span');
    lineBreak.className = 'selected';
    lineBreak.textContent = ' ';
    body.append(lineBreak);
  }
  element.append(gutter, body);
  return element;
}

function caret() {
  const span = document.createElement('span');
  span.className = 'caret';
  return span;
}

let charWidth = 0;
function characterWidth() {
  if (!charWidth) {
    const probe = document.createElement('span');
    probe.className = 'text';
    probe.style.cssText = 'position:absolute;visibility:hidden;padding:0';
    probe.textContent = 'M'.repeat(100);
    editor.append(probe);
    charWidth = probe.getBoundingClientRect().width / 100;
    probe.remove();
  }
  return charWidth;
}

// The editor position under a point, from the lines' geometry: above or below the editor it is
// the line at that height, so a drag outside still reaches a line; null in the gutter.
function positionAt(x, y, clampToView = false) {
  const file = topFile();
  if (!file) return null;
  const space = $('editor-space').getBoundingClientRect();
  let offsetY = y - space.top;
  if (clampToView) {
    const box = editor.getBoundingClientRect();
    offsetY = Math.min(Math.max(y, box.top), box.top + editor.clientHeight - 1) - space.top;
  }
  const line = Math.min(Math.max(Math.floor(offsetY / LineHeight) + 1, 1), file.lines);
  let col = drawnColumn(line, x) ??
            Math.max(Math.round((x - space.left - GutterWidth - TextPadding) / characterWidth()) + 1, 1);
  const text = heldLine(line);
  if (text !== undefined) col = Math.min(col, text.length + 1);
  return {line, col};
}

// The column nearest x on a drawn row, from where the browser drew its characters: they differ
// in width (a CJK character takes two cells of the editor's font, a control character none).
// Undefined where the row is not drawn.
function drawnColumn(line, x) {
  const text = $('editor-lines').querySelector(`.line[data-line="${line}"] .text`);
  if (!text) return undefined;
  const box = text.getBoundingClientRect(), shown = editor.getBoundingClientRect();
  const inside = Math.min(Math.max(x, box.left, shown.left), shown.left + editor.clientWidth - 1);
  const at = document.caretPositionFromPoint(inside, box.top + box.height / 2);
  if (!at || !text.contains(at.offsetNode)) return undefined;
  const before = document.createRange();
  before.setStart(text, 0);
  before.setEnd(at.offsetNode, at.offset);
  return before.toString().length + 1;
}

function inGutter(x) { return x < $('editor-space').getBoundingClientRect().left + GutterWidth; }

// ---- actions on what is drawn

// Draws the cursor and block an action will make, then sends it; its reply confirms them.
function actDrawn(action, cursor, block) {
  drawn = {cursor, block};
  ++drawnActions;
  drawEditor();
  revealCursorIfMoved();
  return act(action).finally(() => {
    if (--drawnActions === 0 && !drag) { drawn = null; drawEditor(); }
  });
}

// The cursor put at a place clears the block, as a click does.
function moveCursor(at) {
  return actDrawn({command: 'cursor', arguments: [at.line, at.col]}, at, null);
}

function selectTo(anchor, at) {
  if (samePosition(anchor, at)) return moveCursor(at);
  return actDrawn({command: 'select', arguments: [anchor.line, anchor.col, at.line, at.col]},
                  at, blockBetween(anchor, at));
}

// Where a block extended by shift stays put: the end away from the cursor.
function anchorShown() {
  const block = blockShown(), cursor = cursorShown();
  if (!block) return cursor;
  const from = {line: block.fromLine, col: block.fromCol}, to = {line: block.toLine, col: block.toCol};
  return samePosition(cursor, from) ? to : from;
}

const WordCharacter = /[\p{L}\p{N}_]/u;
function selectWord(at) {
  const text = heldLine(at.line);
  if (text === undefined) return;
  let from = at.col - 1, to = at.col - 1;
  if (!WordCharacter.test(text[from] ?? '')) return;
  while (from > 0 && WordCharacter.test(text[from - 1])) --from;
  while (to < text.length && WordCharacter.test(text[to])) ++to;
  selectTo({line: at.line, col: from + 1}, {line: at.line, col: to + 1});
}

// ---- the mouse

let lastDown = {time: -Infinity, line: 0, col: 0};
editor.addEventListener('pointerdown', (event) => {
  if (event.button !== 0 || !topFile()) return;
  hidePopup();
  const at = positionAt(event.clientX, event.clientY);
  if (!at) return;
  if (inGutter(event.clientX)) { act({command: 'toggle-breakpoint', arguments: [at.line]}); return; }
  const second = event.timeStamp - lastDown.time < DoubleClickMs && samePosition(at, lastDown);
  lastDown = {time: second ? -Infinity : event.timeStamp, ...at};
  if (second) { selectWord(at); return; }
  const anchor = event.shiftKey && cursorShown() ? anchorShown() : at;
  drag = {anchor, at, pointer: event.pointerId};
  editor.setPointerCapture(event.pointerId);
  drawn = {cursor: at, block: blockBetween(anchor, at)};
  drawEditor();
});

editor.addEventListener('pointermove', (event) => {
  if (!drag) return;
  if (event.buttons === 0) { endDrag(); return; }  // released where no event reached the page
  dragTo(event.clientX, event.clientY);
  followOutside(event.clientY);
});

function dragTo(x, y) {
  const at = positionAt(x, y, true);
  if (!at || samePosition(at, drag.at)) return;
  drag.at = at;
  drag.x = x; drag.y = y;
  drawn = {cursor: at, block: blockBetween(drag.anchor, at)};
  drawEditor();
}

// While the mouse is above or below the editor the text scrolls towards it, a line a frame.
let following = 0;
function followOutside(y) {
  if (drag) drag.y = y;
  if (following) return;
  const step = () => {
    following = 0;
    if (!drag) return;
    const box = editor.getBoundingClientRect();
    const direction = drag.y < box.top ? -1 : drag.y >= box.top + editor.clientHeight ? 1 : 0;
    if (!direction) return;
    scrollEditorTo(view.top + direction * LineHeight);
    drag.at = {line: -1, col: -1};
    dragTo(drag.x, drag.y);
    following = requestAnimationFrame(step);
  };
  following = requestAnimationFrame(step);
}

function endDrag() {
  if (!drag) return;
  const {anchor, at} = drag;
  drag = null;
  cancelAnimationFrame(following);
  following = 0;
  selectTo(anchor, at);
}
editor.addEventListener('pointerup', (event) => {
  if (drag && event.pointerId === drag.pointer) { dragTo(event.clientX, event.clientY); endDrag(); }
});
editor.addEventListener('lostpointercapture', endDrag);
window.addEventListener('blur', endDrag);

editor.addEventListener('scroll', () => {
  view.top = editor.scrollTop;
  drawEditor();
  fetchLinesIfShort();
});
new ResizeObserver(() => {
  view.height = editor.clientHeight;
  drawEditor();
  fetchLinesIfShort();
}).observe(editor);

// ---- the popup menu

let menuKeyAt = -Infinity;
editor.addEventListener('contextmenu', (event) => {
  event.preventDefault();
  // The menu key and Shift+F10 open the popup at the caret themselves.
  if (event.timeStamp - menuKeyAt < 1000 || event.button !== 2) return;
  const at = positionAt(event.clientX, event.clientY);
  if (!at) return;
  // Right-clicked outside the block, the cursor goes there and the block goes away first.
  if (!inBlock(at)) moveCursor(at);
  showPopup(event.clientX, event.clientY);
});

function caretPoint() {
  const caretElement = editor.querySelector('.caret');
  const box = (caretElement || editor).getBoundingClientRect();
  return caretElement ? [box.left, box.bottom] : [box.left + GutterWidth, box.top];
}

let menuPictures = {key: null, images: []};
// The pictures of the popup's items, read again when the items change.
async function readMenuPictures() {
  const key = JSON.stringify(state.menu || []);
  if (menuPictures.key === key) return;
  menuPictures.key = key;
  const menu = await read('/api/menu');
  menuPictures.images = menu.images;
  // An open popup keeps its items, only their pictures are drawn.
  [...$('popup').children].forEach((element, index) => {
    const image = menuPictures.images[state.menu?.[index]?.image];
    if (!image || element.querySelector('canvas')) return;
    const icon = pictureCanvas(image);
    icon.classList.add('icon');
    element.firstChild.replaceWith(icon);
  });
}

let popupChoice = -1;
let popupsShown = 0;
let popupItemChosen = false;
// The popup as the last reply described it, drawn at once.
function showPopup(x, y) {
  popupChoice = -1;
  ++popupsShown;
  popupItemChosen = false;
  fillPopup();
  const popup = $('popup');
  popup.hidden = false;
  const box = popup.getBoundingClientRect();
  popup.style.left = Math.max(0, Math.min(x, innerWidth - box.width)) + 'px';
  popup.style.top = Math.max(0, Math.min(y, innerHeight - box.height)) + 'px';
  readMenuPictures();
}

function fillPopup() {
  const popup = $('popup');
  popup.replaceChildren(...(state.menu || []).map((item, index) => {
    const element = document.createElement('div');
    element.className = 'item' + (index === popupChoice ? ' chosen' : '');
    element.dataset.caption = item.caption;
    const image = menuPictures.images[item.image];
    const icon = item.image >= 0 && image ? pictureCanvas(image) : document.createElement('span');
    icon.classList.add('icon');
    element.append(icon, captionWithAccelerator(item.caption));
    element.onclick = () => choosePopupItem(item);
    element.onmouseenter = () => { if (!popupItemChosen) { popupChoice = index; markChoice(); } };
    return element;
  }));
}

function markChoice() {
  [...$('popup').children].forEach((element, index) => element.classList.toggle('chosen', index === popupChoice));
}

// A chosen item closes the popup in the frame that shows what it did, as the IDE's popup goes
// with its command's result: closed at once, chromium would hold the reply back until it had
// drawn the closing, a frame later. A slower reply lets it close first, so the click is seen.
const PopupWaitsMs = 50;
function choosePopupItem(item) {
  if (popupItemChosen) return;
  popupItemChosen = true;
  editor.focus();
  const shown = popupsShown;
  const close = () => { if (popupsShown === shown) hidePopup(); };
  const late = setTimeout(close, PopupWaitsMs);
  act({command: 'click', arguments: [item.caption]}).finally(() => { clearTimeout(late); close(); });
}

function hidePopup() { $('popup').hidden = true; }
document.addEventListener('pointerdown', (event) => { if (!$('popup').contains(event.target)) hidePopup(); }, true);
// A press on the popup leaves the keyboard in the editor.
$('popup').addEventListener('mousedown', (event) => event.preventDefault());

function acceleratorLetter(caption) {
  const match = caption.replace(/&&/g, '').match(/&(.)/);
  return match ? match[1].toLowerCase() : null;
}

function popupKey(event) {
  if (popupItemChosen) return true;  // the chosen item's reply closes it
  const items = state.menu || [];
  const step = {ArrowDown: 1, ArrowUp: -1}[event.key];
  if (step) popupChoice = (popupChoice + step + items.length + (popupChoice < 0 && step < 0 ? 1 : 0)) % items.length;
  else if (event.key === 'Home') popupChoice = 0;
  else if (event.key === 'End') popupChoice = items.length - 1;
  else if (event.key === 'Escape') hidePopup();
  else if (event.key === 'Enter') { if (items[popupChoice]) choosePopupItem(items[popupChoice]); }
  else if (event.key.length === 1) {
    // A letter that one item has chooses it; one that several share walks them.
    const having = items.map((item, index) => index)
      .filter((index) => acceleratorLetter(items[index].caption) === event.key.toLowerCase());
    if (having.length === 1) { choosePopupItem(items[having[0]]); return true; }
    if (having.length) popupChoice = having.find((index) => index > popupChoice) ?? having[0];
  } else return false;
  markChoice();
  return true;
}

// ---- the keyboard

function lineLength(line) { return heldLine(line)?.length ?? 0; }

// Where a caret key takes the cursor, or null for a key that is no caret key.
function caretTarget(event) {
  const file = topFile();
  const cursor = cursorShown();
  const page = Math.max(1, Math.floor(viewHeight() / LineHeight) - 1);
  const at = (line, col) => ({line: Math.min(Math.max(line, 1), file.lines), col: Math.max(col, 1)});
  switch (event.key) {
    case 'ArrowLeft':
      return cursor.col > 1 ? at(cursor.line, cursor.col - 1)
                            : cursor.line > 1 ? at(cursor.line - 1, lineLength(cursor.line - 1) + 1) : cursor;
    case 'ArrowRight':
      return cursor.col <= lineLength(cursor.line) || cursor.line === file.lines ? at(cursor.line, cursor.col + 1)
                                                                                : at(cursor.line + 1, 1);
    case 'ArrowUp': return at(cursor.line - 1, cursor.col);
    case 'ArrowDown': return at(cursor.line + 1, cursor.col);
    case 'PageUp': scrollEditorTo(view.top - page * LineHeight); return at(cursor.line - page, cursor.col);
    case 'PageDown': scrollEditorTo(view.top + page * LineHeight); return at(cursor.line + page, cursor.col);
    case 'Home': return event.ctrlKey ? at(1, 1) : at(cursor.line, 1);
    case 'End': return event.ctrlKey ? 'last' : at(cursor.line, lineLength(cursor.line) + 1);
    default: return null;
  }
}

async function lastLineEnd() {
  const file = topFile();
  if (heldLine(file.lines) !== undefined) return {line: file.lines, col: heldLine(file.lines).length + 1};
  const lines = await read('/api/lines?' + new URLSearchParams({file: file.name, from: file.lines, count: 1}));
  return {line: file.lines, col: (lines.lines[0] ?? '').length + 1};
}

// Keys typed while the last typing waits to be sent join it: one line for a burst of typing.
let lastTyped = null;
function typed(text) {
  if (lastTyped && !lastTyped.sent) { lastTyped.arguments[0] += text; return; }
  lastTyped = {command: 'type', arguments: [text]};
  act(lastTyped);
}

const CtrlKeys = {z: 'undo', y: 'redo', s: 'save', x: 'cut', c: 'copy'};
editor.addEventListener('keydown', (event) => {
  if (!$('popup').hidden) { if (popupKey(event)) event.preventDefault(); return; }
  if (!topFile() || !cursorShown() || event.altKey || event.metaKey) return;
  if (event.key === 'ContextMenu' || (event.key === 'F10' && event.shiftKey)) {
    event.preventDefault();
    menuKeyAt = event.timeStamp;
    revealLine(cursorShown().line);
    drawEditor();
    showPopup(...caretPoint());
    return;
  }
  const target = caretTarget(event);
  if (target) {
    event.preventDefault();
    const anchor = anchorShown(), extend = event.shiftKey;
    const move = (to) => { if (extend) selectTo(anchor, to); else moveCursor(to); };
    // The last line's end is read first, in turn with the actions, so later keys follow it.
    if (target === 'last') busy = busy.then(lastLineEnd).then(move);
    else move(target);
    return;
  }
  const cursor = cursorShown();
  if (event.ctrlKey) {
    const key = event.key.toLowerCase();
    if (key === 'z' && event.shiftKey) { event.preventDefault(); act({command: 'redo'}); return; }
    // Ctrl+V leaves the browser to paste what its clipboard holds, below.
    if (CtrlKeys[key] && key !== 'x' && key !== 'c') { event.preventDefault(); act({command: CtrlKeys[key]}); }
    return;
  }
  const edits = {Backspace: {command: 'backspace'}, Delete: {command: 'delete'},
                 F5: {command: 'toggle-breakpoint', arguments: [cursor.line]}};
  if (edits[event.key]) { event.preventDefault(); act(edits[event.key]); return; }
  if (event.key === 'Enter') { event.preventDefault(); typed(topFile().lineBreak); return; }
  if (event.key === 'Tab') { event.preventDefault(); typed(' '.repeat(TabColumns - (cursor.col - 1) % TabColumns)); return; }
  if (event.key.length === 1) { event.preventDefault(); typed(event.key); }
});

// The browser's clipboard when it gives its text, else the IDE's own.
editor.addEventListener('paste', (event) => {
  event.preventDefault();
  const text = event.clipboardData?.getData('text/plain');
  // As the IDE's paste does, the text takes the file's own line break.
  if (text) typed(text.replace(/\r\n|\r|\n/g, topFile().lineBreak)); else act({command: 'paste'});
});
for (const [kind, command] of [['copy', 'copy'], ['cut', 'cut']]) {
  editor.addEventListener(kind, (event) => {
    event.preventDefault();
    const text = blockText();
    if (text !== null) event.clipboardData?.setData('text/plain', text);
    act({command});
  });
}

// The block's text when its lines are held.
function blockText() {
  const block = blockShown();
  if (!block) return null;
  const parts = [];
  for (let line = block.fromLine; line <= block.toLine; ++line) {
    const text = heldLine(line);
    if (text === undefined) return null;
    parts.push(text.slice(line === block.fromLine ? block.fromCol - 1 : 0, line === block.toLine ? block.toCol - 1 : text.length));
  }
  return parts.join(topFile().lineBreak);
}

// ---- the tabs

let tabsKey = null;
function showTabs() {
  const key = JSON.stringify([state.files, state.top]);
  if (key === tabsKey) return;
  tabsKey = key;
  const strip = tabStrip();
  strip.replaceChildren(...state.files.map((file, index) => {
    const tab = document.createElement('div');
    tab.className = 'tab' + (index === state.top ? ' top' : '') + (file.modified ? ' modified' : '');
    // The name is cut in a span of its own, so the unsaved marker after it stays in view.
    const name = document.createElement('span');
    name.className = 'name';
    name.textContent = file.name.split('/').pop();
    tab.append(name);
    tab.title = file.name;
    tab.dataset.file = file.name;
    tab.onclick = () => openTab(file.name);
    return tab;
  }));
  const top = strip.children[state.top ?? -1];
  if (top) {
    if (top.offsetLeft < strip.scrollLeft) strip.scrollLeft = top.offsetLeft;
    else if (top.offsetLeft + top.offsetWidth > strip.scrollLeft + strip.clientWidth)
      strip.scrollLeft = top.offsetLeft + top.offsetWidth - strip.clientWidth;
  }
}

function openTab(name) {
  editor.focus();
  if (name === topFile()?.name) return;
  // The reply carries the lines where that file was left.
  const scroll = scrolls.get(name);
  act({command: 'open', arguments: [name], view: linesWanted(scroll ? scroll.top : 0)});
}

// The strip of tabs scrolls inside the pane; the button beside it lists every open file.
function tabStrip() {
  let strip = $('tab-strip');
  if (strip) return strip;
  strip = document.createElement('div');
  strip.id = 'tab-strip';
  strip.addEventListener('wheel', (event) => {
    if (!event.deltaY) return;
    strip.scrollLeft += event.deltaY;
    event.preventDefault();
  }, {passive: false});
  const list = document.createElement('button');
  list.id = 'open-files';
  list.title = 'Open files';
  list.textContent = '\u25be';
  list.onclick = showOpenFiles;
  $('tabs').replaceChildren(strip, list);
  return strip;
}

// The list of open files takes the keyboard while open: the arrows choose, Enter opens the
// chosen file and Escape closes; either way the keyboard goes back to the editor.
function showOpenFiles() {
  $('open-file-list')?.remove();
  const listing = document.createElement('div');
  listing.id = 'open-file-list';
  listing.tabIndex = -1;
  const entries = state.files.map((file) => {
    const entry = document.createElement('div');
    entry.className = 'entry' + (file.name === topFile()?.name ? ' top' : '');
    entry.textContent = file.name + (file.modified ? ' *' : '');
    entry.dataset.file = file.name;
    entry.onclick = () => { close(); openTab(file.name); };
    return entry;
  });
  listing.append(...entries);
  let chosen = Math.max(0, state.top ?? 0);
  const choose = (index) => {
    chosen = (index + entries.length) % entries.length;
    entries.forEach((entry, i) => entry.classList.toggle('chosen', i === chosen));
    entries[chosen]?.scrollIntoView({block: 'nearest'});
  };
  const close = () => {
    listing.remove();
    document.removeEventListener('pointerdown', closeOutside, true);
    editor.focus();
  };
  const closeOutside = (event) => { if (!listing.contains(event.target)) close(); };
  listing.onkeydown = (event) => {
    const keys = {ArrowDown: () => choose(chosen + 1), ArrowUp: () => choose(chosen - 1),
                  Home: () => choose(0), End: () => choose(entries.length - 1), Escape: close,
                  Enter: () => { const name = entries[chosen]?.dataset.file; close(); if (name) openTab(name); }};
    event.preventDefault();
    event.stopPropagation();
    keys[event.key]?.();
  };
  const box = $('open-files').getBoundingClientRect();
  listing.style.top = box.bottom + 'px';
  listing.style.right = Math.max(0, innerWidth - box.right) + 'px';
  document.body.append(listing);
  document.addEventListener('pointerdown', closeOutside, true);
  choose(chosen);
  listing.focus();
}
