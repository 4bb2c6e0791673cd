// The view of one title of the form, keyed by the title's id: its nodes are
// made once and `render` changes only those whose part of the title's state
// changed since they were last rendered. Its tapes are keyed the same way.
import { chooser, el, set_text } from './dom.js';
import {
  add_tapes, file_entry, move_tape, remove_tape, set_key, set_name, title_of,
} from '../form/form.js';
import { key_picker } from './key_picker.js';
import { words } from '../words/words.js';

export const file_text = (entry) => (entry.file ? words.file(entry.name, entry.file.size, entry.from_image)
  : entry.folder ? words.folder_not_file(entry.name) : words.not_in_folder(entry.name));

// Each function below takes the title's view, as make_title_view makes it.
const title = (view) => title_of(view.ctx.store.state.form, view.id);
const node_id = (view, what) => `t${view.id}-${what}`;

// ---- Keys ------------------------------------------------------------------

function close_picker(view, focus) {
  if (view.open_slot < 0) return;
  view.toggles[view.open_slot].setAttribute('aria-expanded', 'false');
  view.open_slot = -1;
  view.open_picker_heading = null;
  view.picker_box.replaceChildren();
  focus?.focus();
}

function open_picker(view, slot) {
  const { store, facts } = view.ctx;
  close_picker(view);
  view.open_slot = slot;
  view.toggles[slot].setAttribute('aria-expanded', 'true');
  const { picker, heading, focus } = key_picker({
    id: node_id(view, 'keys'),
    heading_id: node_id(view, 'keys-heading'),
    heading: words.key_for(facts.buttons[slot], view.shown.number),
    keys: facts.keys,
    chosen: title(view).buttons[slot],
    pick: (key) => {
      store.update('form', set_key, view.id, slot, key);
      close_picker(view, view.selects[slot]);
    },
    close: () => close_picker(view, view.toggles[slot]),
  });
  view.open_picker_heading = heading;
  view.picker_box.append(picker);
  focus.focus();
}

// A button's menu of keys and the toggle of its picker.
function button_choice(view, slot) {
  const { store, facts, key_menus } = view.ctx;
  const select = key_menus.select(title(view).buttons[slot]);
  select.id = node_id(view, `button-${slot}`);
  select.onchange = () => {
    store.update('form', set_key, view.id, slot, select.value);
    if (view.open_slot === slot) close_picker(view);
  };
  const toggle = el('button', { type: 'button', id: node_id(view, `picker-${slot}`), 'aria-expanded': 'false',
                                'aria-label': words.keys_for(facts.buttons[slot]) }, words.keys);
  toggle.onclick = () => {
    if (view.open_slot === slot) close_picker(view, toggle);
    else open_picker(view, slot);
  };
  view.selects[slot] = select;
  view.toggles[slot] = toggle;
  return el('div', { className: 'button-pick' },
    el('label', { htmlFor: select.id }, facts.buttons[slot]), el('div', {}, select, toggle));
}

// ---- Tapes -----------------------------------------------------------------

function on_move_tape(view, tape, item, button, by) {
  const change = view.ctx.store.update('form', move_tape, view.id, tape.id, by);
  if (!change) return;
  // At the end of the list, the same button is gone: the tape itself keeps
  // the focus rather than the button that undoes the move.
  if (button.disabled) item.focus();
  else button.focus();
  view.ctx.announce(words.moved(tape.entry.name, change.at + 1, title(view).tapes.length));
}

// The focus goes on to the next tape's Remove, or to the picker when none is left.
function on_remove_tape(view, tape) {
  const change = view.ctx.store.update('form', remove_tape, view.id, tape.id);
  if (!change) return;
  const rest = title(view).tapes;
  const next = rest[Math.min(change.at, rest.length - 1)];
  if (next) view.tape_views.get(next.id).remove.focus();
  else view.tapes_input.focus();
  view.ctx.announce(words.removed(tape.entry.name));
}

// A tape's row as make_tape_view fills it in, made once in each language
// and cloned: a form of 128 tapes is filled at once.
const tape_rows = new Map();  // the language -> the row
function tape_row() {
  if (!tape_rows.has(words.lang)) {
    const button = (text) => el('button', { type: 'button' }, text);
    tape_rows.set(words.lang, el('li', { tabIndex: -1 }, el('span', { className: 'tape-name' }),
      button(words.move_up), ' ', button(words.move_down), ' ', button(words.remove)));
  }
  return tape_rows.get(words.lang).cloneNode(true);
}

function make_tape_view(view, tape) {
  const tape_id = (what = '') => `tape${tape.id}${what && `-${what}`}`;
  const item = tape_row();
  const [label, up, down, remove] = item.children;
  item.id = tape_id();
  label.id = tape_id('name');
  label.textContent = file_text(tape.entry);
  item.setAttribute('aria-labelledby', label.id);
  for (const [button, what] of [[up, 'up'], [down, 'down'], [remove, 'remove']]) {
    button.id = tape_id(what);
    button.setAttribute('aria-describedby', label.id);
  }
  up.onclick = () => on_move_tape(view, tape, item, up, -1);
  down.onclick = () => on_move_tape(view, tape, item, down, 1);
  remove.onclick = () => on_remove_tape(view, tape);
  const problem = view.ctx.config.file_name_problem(tape.entry);
  if (problem) item.append(el('p', { className: 'warn' }, problem));
  return { item, up, down, remove };
}

// The tapes' nodes in the order of the state, each moved only if it is out
// of place; only the first and last places' buttons change.
function render_tapes(view, tapes) {
  const { shown, tape_views, list } = view;
  if (tapes.length === shown.tapes.length && tapes.every((tape, i) => tape === shown.tapes[i])) return;
  for (const [tape_id, tape_view] of tape_views) {
    if (!tapes.some((tape) => tape.id === tape_id)) {
      tape_view.item.remove();
      tape_views.delete(tape_id);
    }
  }
  let cursor = list.firstElementChild;
  for (const tape of tapes) {
    let tape_view = tape_views.get(tape.id);
    if (!tape_view) {
      tape_view = make_tape_view(view, tape);
      tape_views.set(tape.id, tape_view);
    }
    if (tape_view.item === cursor) {
      cursor = cursor.nextElementSibling;
      continue;
    }
    if (cursor) list.insertBefore(tape_view.item, cursor);
    else list.append(tape_view.item);
  }
  tapes.forEach((tape, i) => {
    const tape_view = tape_views.get(tape.id);
    tape_view.up.disabled = i === 0;
    tape_view.down.disabled = i === tapes.length - 1;
  });
  if (tapes.length !== shown.tapes.length) view.set.style.setProperty('--tapes', String(tapes.length));
  shown.tapes = [...tapes];
}

// ---- The whole title -------------------------------------------------------

// The title's nodes as its state and its number (from 1) now say.
function render_title(view, number) {
  const { shown } = view;
  const state = title(view);
  if (number !== shown.number) {
    shown.number = number;
    view.legend.textContent = words.title(number);
    view.list.setAttribute('aria-label', words.tapes_of_title(number));
    if (view.open_picker_heading) {
      view.open_picker_heading.textContent = words.key_for(view.ctx.facts.buttons[view.open_slot], number);
    }
  }
  if (state.name !== shown.name || state.stored !== shown.stored) {
    shown.name = state.name;
    shown.stored = state.stored;
    if (view.name.value !== state.name) view.name.value = state.name;
    set_text(view.warning, view.ctx.config.name_warning(state));
  }
  render_tapes(view, state.tapes);
  state.buttons.forEach((key, slot) => {
    if (shown.buttons[slot] === key) return;
    shown.buttons[slot] = key;
    view.ctx.key_menus.choose(view.selects[slot], key);
  });
}

// The node of a control of this title.
function node_of(view, which) {
  switch (which.kind) {
    case 'name': return view.name;
    case 'tapes': return view.tapes_input;
    case 'tape': return view.tape_views.get(which.tape)?.item ?? null;
    case 'key': return view.selects[which.slot];
    default: return null;
  }
}

// Whether files dragged over the page would be dropped on these tapes.
function show_drop(view, here) {
  if (here === view.shown.drop) return;
  view.shown.drop = here;
  view.drop_zone.classList.toggle('drop-here', here);
  view.drop_hint.hidden = !here;
}

// The title's group, its name, its tapes' picker and list, and the place a drag drops them on.
function title_nodes(view) {
  const legend = el('legend', {});
  const set = el('fieldset', { className: 'title', id: node_id(view, 'group') }, legend);
  const name = el('input', { type: 'text', id: node_id(view, 'name'), autocomplete: 'off', spellcheck: false });
  const warning = el('p', { className: 'warn', id: `${name.id}-warning` });
  name.setAttribute('aria-describedby', warning.id);
  const tapes_input = el('input', { type: 'file', id: node_id(view, 'tapes'), multiple: true });
  const list = el('ol', { className: 'tapes' });
  const drop_hint = el('p', { className: 'drop-hint', hidden: true }, words.drop_tapes_here);
  const drop_zone = el('div', { className: 'tape-drop', 'data-title': String(view.id) },
    el('div', { className: 'field' }, el('label', { htmlFor: tapes_input.id }, words.tape_images),
      chooser(tapes_input, words.choose_files)),
    drop_hint, list);
  return { legend, set, name, warning, tapes_input, list, drop_hint, drop_zone, picker_box: el('div', {}) };
}

// `ctx`: { store, facts, config, announce, remove_title(id), key_menus (make_key_menus) }.
export function make_title_view(id, ctx) {
  const { store } = ctx;
  // The title's nodes, its buttons' menus and pickers (the open one's slot
  // and heading), its tapes' views by tape id, and what it shows.
  const view = { id, ctx, open_slot: -1, open_picker_heading: null, selects: [], toggles: [],
                 tape_views: new Map(),
                 shown: { number: 0, name: null, stored: null, tapes: [], buttons: [], drop: false } };
  Object.assign(view, title_nodes(view));
  const { name, tapes_input } = view;
  name.oninput = () => store.update('form', set_name, id, name.value);
  tapes_input.onchange = () => {
    const entries = [...tapes_input.files].map((file) => file_entry(file, file.name));
    tapes_input.value = '';
    store.update('form', add_tapes, id, entries);
  };
  const remove = el('button', { type: 'button', id: node_id(view, 'remove') }, words.remove_title);
  remove.onclick = () => ctx.remove_title(id);
  view.set.append(
    el('div', { className: 'row' },
      el('div', { className: 'field' }, el('label', { htmlFor: name.id }, words.name), name)),
    view.warning, view.drop_zone,
    el('div', { className: 'buttons' }, ...ctx.facts.buttons.map((_, slot) => button_choice(view, slot))),
    view.picker_box,
    el('p', {}, remove));
  return {
    node: view.set,
    render: (number) => render_title(view, number),
    node_of: (which) => node_of(view, which),
    show_drop: (here) => show_drop(view, here),
    focus_name: () => name.focus(),
  };
}
