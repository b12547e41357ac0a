'use strict';
// The dialogs: the IDE's modal boxes, Tools > Options, Help > About, File > Open and the splash
// entries.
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
