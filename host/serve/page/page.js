'use strict';
// The IDE in the page: every action is posted as one script line to idehost, which runs it
// and records it; everything shown is read back from the IDE's state.
const token = new URLSearchParams(location.search).get('token');
const PollMs = 250;
let state = {files: [], top: null};
let breakpoints = [];
let busy = Promise.resolve();
let actionsSent = 0;
let stopped = false;
let finalSession = null;  // the script and transcript as the IDE shut down, kept by the page

const $ = (id) => document.getElementById(id);

async function read(path, as = 'json') {
  const response = await reach(path, {headers: {'X-Idehost-Token': token}});
  if (!response.ok) throw new Error((await response.json()).error);
  return as === 'json' ? response.json() : response.text();
}

// Actions run one after another. One action is one request: its reply carries the state after
// it (with the breakpoints and messages) and the lines the editor has in view, drawn as it
// arrives; a reply without them (a dialog opened, a refusal) is followed by a fresh look. What
// the line failed with is shown in an error box. Gives the reply, once the action is done.
function act(action, path = '/api/action') {
  busy = busy.then(async () => {
    if (stopped) return;
    action.sent = true;
    ++actionsSent;
    const response = await reach(path, {method: 'POST', body: JSON.stringify({view: linesWanted(), ...action}),
      headers: {'X-Idehost-Token': token, 'Content-Type': 'application/json'}});
    const reply = await response.json();
    const failures = reply.error ? [reply.error] : reply.errors || [];
    $('status').textContent = failures.length ? failures.join(' ') : (reply.line || '');
    $('status').className = failures.length ? 'error' : '';
    if (reply.script !== undefined) { shutDown(reply); return reply; }
    if (reply.state) await show(reply.state, true, reply.lines);
    else await refresh();
    if (reply.errors?.length && !state.modal) showErrors(reply.errors);
    return reply;
  }).catch((error) => { if (!(error instanceof ServerGone)) $('status').textContent = String(error); });
  return busy;
}

// A fresh look at the IDE, unless the state was just seen.
async function refresh(redrawDialogs = true, seen = null) {
  await show(seen || await read('/api/state'), redrawDialogs);
}

// Draws a state; the panes read apart (the session, the modules) draw when their reads come,
// after the frame that shows the editor, and hold up no action.
async function show(seen, redrawDialogs, lines = null) {
  const before = state;
  state = seen;
  breakpoints = state.breakpoints;
  showTitle();
  showEditor(lines);
  showBreakpoints();
  showMessages(state.messages);
  if (state.transcriptLength !== before.transcriptLength || !before.transcriptLength) afterNextFrame(showSession);
  // The modules change as files open (a project's among them): only then is the pane read again.
  const names = (files) => JSON.stringify((files || []).map((file) => file.name));
  if (names(state.files) !== names(before.files) || !before.transcriptLength) afterNextFrame(showModules);
  await showDialogs(redrawDialogs);
}

// Work that would hold up the frame showing what the user did waits for the frame after it.
function afterNextFrame(work) {
  requestAnimationFrame(() => setTimeout(work));
}

// A dialog is drawn anew after an action, not as time passes, so typing in it is not undone.
async function showDialogs(redrawDialogs) {
  const shown = $('dialog').dataset.kind;
  if (state.modal) { if (shown !== 'modal' || $('dialog').dataset.modal !== String(state.modal.id)) showModal(state.modal); }
  else if (state.question) {
    if (shown !== 'question' || $('dialog').dataset.question !== String(state.question.id)) showQuestion(state.question);
  } else if (state.options) { if (redrawDialogs || shown !== 'options') await showOptions(); }
  else if (['modal', 'options', 'question'].includes(shown)) closeDialog();
  settleQuestions();
}

// File > Shut down first asks, for each modified file, whether to save it: Cancel, or a save
// that fails, keeps the IDE running.
async function confirmShutDown() {
  await busy;
  const modified = state.files.filter((file) => file.modified).map((file) => file.name);
  for (const name of modified) {
    const choice = await askToSave(name);
    if (choice === 'cancel') return;
    if (choice === 'no') continue;
    if (state.files[state.top]?.name !== name) await act({command: 'open', arguments: [name]});
    const saved = await act({command: 'save'});
    if (!saved || saved.error || saved.errors?.length) return;
  }
  act({command: 'quit'});
}

// After File > Shut down nothing but Save script is left to do.
function shutDown(session) {
  stopped = true;
  finalSession = session;
  showScript(session.script, session.transcript);
  closeDialog();
  hidePopup();
  $('status').textContent = 'The IDE has shut down.';
  document.body.classList.add('shut-down');
  showConnection('The IDE has shut down. Save script saves this session.', 'ended');
}

// A request that got no answer at all: idehost is gone.
class ServerGone extends Error {}

async function reach(path, init) {
  try {
    const response = await fetch(path, init);
    if (serverGone) reconnected();
    return response;
  } catch (error) {
    if (error.name === 'AbortError') throw error;
    lostServer();
    throw new ServerGone(String(error));
  }
}

function showConnection(text, kind) {
  $('connection').textContent = text;
  $('connection').className = kind;
  $('connection').hidden = !text;
}

// While idehost does not answer, the page asks again less and less often and does nothing else.
const FirstRetryMs = 500, LastRetryMs = 30000;
let serverGone = false, retryMs = FirstRetryMs;
function lostServer() {
  if (serverGone || stopped) return;
  serverGone = true;
  retryMs = FirstRetryMs;
  closeDialog();
  hidePopup();
  document.body.classList.add('server-gone');
  showConnection('idehost does not answer: it has stopped or cannot be reached. Save script saves the session as it last was.', 'lost');
}

function reconnected() {
  serverGone = false;
  document.body.classList.remove('server-gone');
  showConnection('', '');
}

// Every tab looks at the IDE's state a few times a second and draws anew once it changed, so
// what is done in one tab shows in all of them.
async function poll() {
  if (stopped) return;
  let seen = null;
  const sentBefore = actionsSent;
  try {
    const response = await reach('/api/state', {headers: {'X-Idehost-Token': token}});
    if (response.ok) seen = await response.json();
  } catch (error) {
    $('connection').textContent = $('connection').textContent.replace(/ Trying again.*$/, '') +
      ` Trying again every ${Math.round(retryMs / 1000)} s.`;
    retryMs = Math.min(retryMs * 2, LastRetryMs);
  }
  if (seen?.shutDown) {
    stopped = true;
    document.body.classList.add('shut-down');
    showConnection('The IDE has shut down. Save script saves this session.', 'ended');
    return;
  }
  if (seen && JSON.stringify(seen) !== JSON.stringify(state)) {
    // Time passing on the IDE's clock changes the transcript alone: no dialog is drawn anew
    // for it, so one being used stays as it is. A state seen before an action that has run
    // since is old: it is read again.
    const timeOnly = JSON.stringify({...seen, transcriptLength: 0}) === JSON.stringify({...state, transcriptLength: 0});
    busy = busy.then(() => refresh(!typingInDialog() && !timeOnly, actionsSent === sentBefore ? seen : null))
      .catch(() => {});
    await busy;
  }
  setTimeout(poll, serverGone ? retryMs : PollMs);
}

const typingInDialog = () => $('dialog').contains(document.activeElement) && document.activeElement.tagName === 'INPUT' &&
                             document.activeElement.type !== 'checkbox';

function showTitle() {
  if (!state.title || document.title === state.title) return;
  document.title = state.title;
  $('ide-title').textContent = $('ide-title').title = state.title;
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

let lastScript = '';
function showScript(script, transcript) {
  lastScript = script;
  $('script').replaceChildren(...script.split('\n').filter((l) => l).map((line) => {
    const li = document.createElement('li');
    li.textContent = line;
    return li;
  }));
  $('transcript').textContent = transcript;
  // Both follow their newest line.
  const scriptPane = $('script').parentElement;
  scriptPane.scrollTop = scriptPane.scrollHeight;
  $('transcript').scrollTop = $('transcript').scrollHeight;
}

async function saveScript() {
  const text = finalSession ? finalSession.script : await read('/api/script', 'text').catch(() => lastScript);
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
  $('menu-shutdown').onclick = confirmShutDown;
  $('menu-options').onclick = () => act({command: 'options'});
  $('menu-about').onclick = showAbout;
  $('save-script').onclick = saveScript;
  refresh().then(showSplash).finally(poll);
});
