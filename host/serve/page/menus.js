'use strict';
// The menu bar as the IDE's: a click opens a menu, Alt makes the bar active, the arrows walk
// it, Enter chooses, Escape steps back, and an item's "&" letter chooses it.
let focusBeforeMenus = null;

const menuTitles = () => [...document.querySelectorAll('#menubar .menu > .title')];
const openMenu = () => document.querySelector('#menubar .menu.open');
const menuItems = (menu) => [...menu.querySelectorAll('.items button')].filter((b) => !b.disabled);
const menuBarActive = () => $('menubar').contains(document.activeElement);

function acceleratorOf(button) {
  return button.querySelector('u')?.textContent.toLowerCase() || null;
}

function enterMenuBar(title = menuTitles()[0]) {
  if (!menuBarActive()) focusBeforeMenus = document.activeElement;
  closeMenus();
  title.focus();
}

function leaveMenuBar() {
  closeMenus();
  if (menuBarActive()) (focusBeforeMenus && document.contains(focusBeforeMenus) ? focusBeforeMenus : $('editor')).focus();
  focusBeforeMenus = null;
}

function showMenu(title, focusFirstItem = true) {
  if (!menuBarActive()) focusBeforeMenus = document.activeElement;
  closeMenus();
  const menu = title.parentElement;
  menu.classList.add('open');
  title.setAttribute('aria-expanded', 'true');
  (focusFirstItem ? menuItems(menu)[0] || title : title).focus();
}

function closeMenus() {
  for (const menu of document.querySelectorAll('#menubar .menu.open')) {
    menu.classList.remove('open');
    menu.querySelector('.title').setAttribute('aria-expanded', 'false');
  }
}

function chooseMenuItem(item) {
  leaveMenuBar();
  item.click();
}

// The neighbour of Element in List, round.
function neighbour(list, element, by) {
  return list[(list.indexOf(element) + by + list.length) % list.length];
}

function menuBarKey(event) {
  const titles = menuTitles();
  const menu = openMenu();
  const title = menu ? menu.querySelector('.title') : titles.find((t) => t === document.activeElement);
  const key = event.key;
  if (key === 'Escape') {
    if (menu) { closeMenus(); title.focus(); } else leaveMenuBar();
  } else if (key === 'ArrowLeft' || key === 'ArrowRight') {
    const next = neighbour(titles, title, key === 'ArrowLeft' ? -1 : 1);
    if (menu) showMenu(next); else next.focus();
  } else if (!menu && (key === 'ArrowDown' || key === 'Enter' || key === ' ')) {
    showMenu(title);
  } else if (menu && (key === 'ArrowDown' || key === 'ArrowUp')) {
    const items = menuItems(menu);
    const at = items.includes(document.activeElement) ? document.activeElement : null;
    (at ? neighbour(items, at, key === 'ArrowUp' ? -1 : 1) : items[key === 'ArrowUp' ? items.length - 1 : 0])?.focus();
  } else if (menu && key === 'Enter' && menuItems(menu).includes(document.activeElement)) {
    chooseMenuItem(document.activeElement);
  } else if (key.length === 1 && !event.ctrlKey && !event.metaKey) {
    const letter = key.toLowerCase();
    if (menu) {
      const item = menuItems(menu).find((b) => acceleratorOf(b) === letter);
      if (item) chooseMenuItem(item);
    } else {
      const found = titles.find((t) => acceleratorOf(t) === letter);
      if (found) showMenu(found);
    }
  } else if (key !== 'Tab') {
    return;
  }
  event.preventDefault();
}

function menusUsable() {
  return !dialogOpen() && !stopped;
}

// Alt alone makes the bar active; Alt with a menu's letter opens that menu.
let altAlone = false;
document.addEventListener('keydown', (event) => {
  if (!menusUsable()) return;
  if (event.key === 'Alt') { altAlone = !event.repeat; event.preventDefault(); return; }
  altAlone = false;
  if (event.altKey && event.key.length === 1) {
    const found = menuTitles().find((t) => acceleratorOf(t) === event.key.toLowerCase());
    if (found) { event.preventDefault(); showMenu(found); }
    return;
  }
  if (menuBarActive()) menuBarKey(event);
});
document.addEventListener('keyup', (event) => {
  if (event.key !== 'Alt' || !altAlone || !menusUsable()) return;
  altAlone = false;
  event.preventDefault();
  if (menuBarActive()) leaveMenuBar(); else enterMenuBar();
});

window.addEventListener('load', () => {
  for (const button of document.querySelectorAll('#menubar [data-caption]'))
    button.replaceChildren(captionWithAccelerator(button.dataset.caption));
  for (const title of menuTitles()) {
    title.setAttribute('aria-haspopup', 'true');
    title.setAttribute('aria-expanded', 'false');
    title.addEventListener('click', () => {
      if (!menusUsable()) return;
      if (title.parentElement.classList.contains('open')) leaveMenuBar(); else showMenu(title, false);
    });
    // Once a menu is open, pointing at another title opens that one instead.
    title.addEventListener('mouseenter', () => { if (openMenu() && openMenu() !== title.parentElement) showMenu(title, false); });
  }
  for (const item of document.querySelectorAll('#menubar .items button'))
    item.addEventListener('click', () => leaveMenuBar());
  document.addEventListener('mousedown', (event) => {
    if (!$('menubar').contains(event.target)) closeMenus();
  });
});
