'use strict';
// The IDE in the page: every action is posted as one script line to idehost, which runs it
// and records it; everything shown is read back from the IDE's state.
const token = new URLSearchParams(location.search).get('token');
const TickMs = 250;
let state = {files: [], top: null};
let breakpoints = [];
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
  if (state.modal) { if (shown !== 'modal' || $('dialog').dataset.modal !== String(state.modal.id)) showModal(state.modal); }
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

async function saveScript() {
  const text = finalSession ? finalSession.script : await read('/api/script', 'text');
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([text], {type: 'text/plain'}));
  link.download = 'session.script';
  link.click();
  URL.revokeObjectURL(link.href);
}

// The other scripts of the page define what the menus open and a refresh draws: start once
// they all have.
window.addEventListener('load', () => {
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
});
