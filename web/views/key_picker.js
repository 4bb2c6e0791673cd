// A button's key: a menu of every key, and a picker of them laid out in the
// key table's rows, worked with the arrow keys.
import { el } from './dom.js';
import { no_key } from '../form/form.js';
import { words } from '../words/words.js';

// Listens for a menu's first use, on `menus`' behalf: one listener of the
// page's for each use, ahead of any of the menu's own.
function hear_uses(menus) {
  if (menus.heard) return;
  menus.heard = true;
  const fill = (event) => menus.fills.get(event.target)?.();
  for (const use of ['focus', 'pointerdown', 'mousedown', 'touchstart', 'keydown']) {
    document.addEventListener(use, fill, true);
  }
}

// A button's menu, with `value` chosen. It holds only its key until it is
// first used: a form of 80 menus of 65 keys would otherwise take long to
// make and to lay out.
function key_select(menus, value) {
  const no_key_option = () => el('option', { value: no_key }, words.no_key);
  const select = el('select', {}, no_key_option());
  if (value !== no_key) select.append(el('option', { value, selected: true }, value));
  menus.fills.set(select, () => {
    menus.fills.delete(select);
    menus.every_key ??= el('select', {}, ...menus.keys.map((key) => el('option', { value: key.name }, key.name)));
    const chosen = select.value;
    select.replaceChildren(no_key_option(), ...menus.every_key.cloneNode(true).children);
    select.value = chosen;
  });
  hear_uses(menus);
  return select;
}

// Chooses `key` in a menu made by key_select, filling it first if need be.
function choose_key(menus, select, key) {
  if (select.value === key) return;
  menus.fills.get(select)?.();
  select.value = key;
}

// The buttons' menus of a form, over `keys` (the module's): one menu of
// every key but none, made at the first use of any and cloned for each menu
// as it is first used.
export function make_key_menus(keys) {
  const menus = { keys, every_key: null, fills: new WeakMap(), heard: false };
  return {
    select: (value) => key_select(menus, value),
    choose: (select, key) => choose_key(menus, select, key),
  };
}

// Rows of the key picker, each named by the keys it holds.
function key_rows(keys) {
  const rows = [];
  for (const key of keys) (rows[key.row] ||= []).push(key);
  return rows.filter(Boolean);
}

// The picker's buttons, appended to `picker` row by row, and returned as a
// grid of rows: none first, then the key table's rows.
function key_grid(picker, keys, chosen, pick) {
  const key_button = (key, text) => {
    const b = el('button', { type: 'button', tabIndex: -1, 'aria-pressed': String(chosen === key) }, text);
    b.onclick = () => pick(key);
    return b;
  };
  const none = key_button(no_key, words.no_key);
  picker.append(el('div', { className: 'key-row' }, none));
  const grid = [[none]];
  for (const row of key_rows(keys)) {
    const buttons = row.map((key) => key_button(key.name, key.name));
    picker.append(el('div', { className: 'key-row', role: 'group',
                              'aria-label': words.key_row(row[0].name, row[row.length - 1].name) },
      ...buttons));
    grid.push(buttons);
  }
  return grid;
}

// The arrow keys, Home and End move the focus, and with it the one stop for
// Tab, inside the grid; Escape closes.
function on_picker_key(grid, close, event) {
  if (event.key === 'Escape') {
    close();
    return;
  }
  const r = grid.findIndex((row) => row.includes(event.target));
  if (r < 0) return;
  const c = grid[r].indexOf(event.target);
  const at = (row, col) => grid[row][Math.min(col, grid[row].length - 1)];
  const moves = {
    ArrowLeft: () => grid[r][Math.max(c - 1, 0)],
    ArrowRight: () => grid[r][Math.min(c + 1, grid[r].length - 1)],
    ArrowUp: () => at(Math.max(r - 1, 0), c),
    ArrowDown: () => at(Math.min(r + 1, grid.length - 1), c),
    Home: () => grid[r][0],
    End: () => grid[r][grid[r].length - 1],
  };
  const target = moves[event.key]?.();
  if (!target) return;
  event.preventDefault();
  for (const b of grid.flat()) b.tabIndex = -1;
  target.tabIndex = 0;
  target.focus();
}

// The picker for one button: a group named by `heading` (its id
// `heading_id`), with `chosen` pressed; `pick(key)` when a key is clicked,
// `close()` on Escape. Returns the group and the button to focus.
export function key_picker({ id, heading_id, heading, keys, chosen, pick, close }) {
  const title = el('p', { className: 'keys-heading', id: heading_id }, heading);
  const picker = el('div', { className: 'keys', role: 'group', id, 'aria-labelledby': heading_id }, title);
  const grid = key_grid(picker, keys, chosen, pick);
  // One stop for Tab: the chosen key; the arrow keys move inside.
  const focus = grid.flat().find((b) => b.getAttribute('aria-pressed') === 'true') ?? grid[0][0];
  focus.tabIndex = 0;
  picker.onkeydown = (event) => on_picker_key(grid, close, event);
  return { picker, heading: title, focus };
}
