// The view of one title of the form, keyed by the title's id: its nodes are
// made once and `render` changes only those whose part of the title's state
// changed since they were last rendered. Its tapes are keyed the same way.
import { chooser, el, set_text } from './dom.js';
import {
  add_tapes, file_entry, move_tape, remove_tape, set_key, set_name, title_of,
} from './form.js';
import { choose_key, key_picker, key_select } from './key_picker.js';
import { words } from './words.js';

export const file_text = (entry) => (entry.file ? words.file(entry.name, entry.file.size, entry.from_image)
  : entry.folder ? words.folder_not_file(entry.name) : words.not_in_folder(entry.name));

// `ctx`: { store, facts, config, announce, remove_title(id) }.
export function make_title_view(id, ctx) {
  const { store, config, announce } = ctx;
  const form = () => store.state.form;
  const title = () => title_of(form(), id);
  const node_id = (what) => `t${id}-${what}`;
  const shown = { number: 0, name: null, stored: null, tapes: [], buttons: [], drop: false };

  const legend = el('legend', {});
  const set = el('fieldset', { className: 'title', id: node_id('group') }, legend);

  const name = el('input', { type: 'text', id: node_id('name'), autocomplete: 'off', spellcheck: false });
  const warning = el('p', { className: 'warn', id: `${name.id}-warning` });
  name.setAttribute('aria-describedby', warning.id);
  name.oninput = () => store.update('form', set_name, id, name.value);

  const tapes_input = el('input', { type: 'file', id: node_id('tapes'), multiple: true });
  tapes_input.onchange = () => {
    const entries = [...tapes_input.files].map((file) => file_entry(file, file.name));
    tapes_input.value = '';
    store.update('form', add_tapes, id, entries);
  };
  const list = el('ol', { className: 'tapes' });
  const drop_hint = el('p', { className: 'drop-hint', hidden: true }, words.drop_tapes_here);
  const drop_zone = el('div', { className: 'tape-drop', 'data-title': String(id) },
    el('div', { className: 'field' }, el('label', { htmlFor: tapes_input.id }, words.tape_images),
      chooser(tapes_input, words.choose_files)),
    drop_hint, list);

  // ---- Keys ----------------------------------------------------------------

  let open_slot = -1;  // the button whose picker is open
  let open_picker_heading = null;
  const picker_box = el('div', {});
  const selects = [];
  const toggles = [];

  function close_picker(focus) {
    if (open_slot < 0) return;
    toggles[open_slot].setAttribute('aria-expanded', 'false');
    open_slot = -1;
    open_picker_heading = null;
    picker_box.replaceChildren();
    focus?.focus();
  }

  function open_picker(slot) {
    close_picker();
    open_slot = slot;
    toggles[slot].setAttribute('aria-expanded', 'true');
    const { picker, heading, focus } = key_picker({
      id: node_id('keys'),
      heading_id: node_id('keys-heading'),
      heading: words.key_for(ctx.facts.buttons[slot], shown.number),
      keys: ctx.facts.keys,
      chosen: title().buttons[slot],
      pick: (key) => {
        store.update('form', set_key, id, slot, key);
        close_picker(selects[slot]);
      },
      close: () => close_picker(toggles[slot]),
    });
    open_picker_heading = heading;
    picker_box.append(picker);
    focus.focus();
  }

  function button_choice(slot) {
    const select = key_select(title().buttons[slot], ctx.facts.keys);
    select.id = node_id(`button-${slot}`);
    select.onchange = () => {
      store.update('form', set_key, id, slot, select.value);
      if (open_slot === slot) close_picker();
    };
    const toggle = el('button', { type: 'button', id: node_id(`picker-${slot}`), 'aria-expanded': 'false',
                                  'aria-label': words.keys_for(ctx.facts.buttons[slot]) }, words.keys);
    toggle.onclick = () => {
      if (open_slot === slot) close_picker(toggle);
      else open_picker(slot);
    };
    selects[slot] = select;
    toggles[slot] = toggle;
    return el('div', { className: 'button-pick' },
      el('label', { htmlFor: select.id }, ctx.facts.buttons[slot]), el('div', {}, select, toggle));
  }

  // ---- Tapes ---------------------------------------------------------------

  const tape_views = new Map();  // tape id -> its view

  function make_tape_view(tape) {
    const tape_id = (what = '') => `tape${tape.id}${what && `-${what}`}`;
    const label = el('span', { className: 'tape-name', id: tape_id('name') }, file_text(tape.entry));
    const item = el('li', { id: tape_id(), tabIndex: -1, 'aria-labelledby': label.id }, label);
    const move_button = (by) => {
      const b = el('button', { type: 'button', id: tape_id(by < 0 ? 'up' : 'down'),
                               'aria-describedby': label.id }, by < 0 ? words.move_up : words.move_down);
      b.onclick = () => {
        const change = store.update('form', move_tape, id, tape.id, by);
        if (!change) return;
        // At the end of the list, the same button is gone: the tape itself
        // keeps the focus rather than the button that undoes the move.
        if (b.disabled) item.focus();
        else b.focus();
        announce(words.moved(tape.entry.name, change.at + 1, title().tapes.length));
      };
      return b;
    };
    const up = move_button(-1);
    const down = move_button(1);
    const remove = el('button', { type: 'button', id: tape_id('remove'), 'aria-describedby': label.id },
      words.remove);
    remove.onclick = () => {
      const change = store.update('form', remove_tape, id, tape.id);
      if (!change) return;
      const rest = title().tapes;
      const next = rest[Math.min(change.at, rest.length - 1)];
      if (next) tape_views.get(next.id).remove.focus();
      else tapes_input.focus();
      announce(words.removed(tape.entry.name));
    };
    item.append(up, ' ', down, ' ', remove);
    const problem = config.file_name_problem(tape.entry);
    if (problem) item.append(el('p', { className: 'warn' }, problem));
    return { item, up, down, remove };
  }

  // The tapes' nodes in the order of the state, each moved only if it is
  // out of place; only the first and last places' buttons change.
  function render_tapes(tapes) {
    if (tapes.length === shown.tapes.length && tapes.every((tape, i) => tape === shown.tapes[i])) return;
    for (const [tape_id, view] of tape_views) {
      if (!tapes.some((tape) => tape.id === tape_id)) {
        view.item.remove();
        tape_views.delete(tape_id);
      }
    }
    let cursor = list.firstElementChild;
    for (const tape of tapes) {
      let view = tape_views.get(tape.id);
      if (!view) {
        view = make_tape_view(tape);
        tape_views.set(tape.id, view);
      }
      if (view.item === cursor) {
        cursor = cursor.nextElementSibling;
        continue;
      }
      if (cursor) list.insertBefore(view.item, cursor);
      else list.append(view.item);
    }
    tapes.forEach((tape, i) => {
      const view = tape_views.get(tape.id);
      view.up.disabled = i === 0;
      view.down.disabled = i === tapes.length - 1;
    });
    shown.tapes = [...tapes];
  }

  // ---- The whole title -----------------------------------------------------

  const remove = el('button', { type: 'button', id: node_id('remove') }, words.remove_title);
  remove.onclick = () => ctx.remove_title(id);

  set.append(
    el('div', { className: 'row' },
      el('div', { className: 'field' }, el('label', { htmlFor: name.id }, words.name), name)),
    warning, drop_zone,
    el('div', { className: 'buttons' }, ...ctx.facts.buttons.map((_, slot) => button_choice(slot))),
    picker_box,
    el('p', {}, remove));

  // The title's nodes as its state and its number (from 1) now say.
  function render(number) {
    const state = title();
    if (number !== shown.number) {
      shown.number = number;
      legend.textContent = words.title(number);
      list.setAttribute('aria-label', words.tapes_of_title(number));
      if (open_picker_heading) open_picker_heading.textContent = words.key_for(ctx.facts.buttons[open_slot], number);
    }
    if (state.name !== shown.name || state.stored !== shown.stored) {
      shown.name = state.name;
      shown.stored = state.stored;
      if (name.value !== state.name) name.value = state.name;
      set_text(warning, config.name_warning(state));
    }
    render_tapes(state.tapes);
    state.buttons.forEach((key, slot) => {
      if (shown.buttons[slot] === key) return;
      shown.buttons[slot] = key;
      choose_key(selects[slot], key);
    });
  }

  // The node of a control of this title.
  function node_of(which) {
    switch (which.kind) {
      case 'name': return name;
      case 'tapes': return tapes_input;
      case 'tape': return tape_views.get(which.tape)?.item ?? null;
      case 'key': return selects[which.slot];
      default: return null;
    }
  }

  // Whether files dragged over the page would be dropped on these tapes.
  function show_drop(here) {
    if (here === shown.drop) return;
    shown.drop = here;
    drop_zone.classList.toggle('drop-here', here);
    drop_hint.hidden = !here;
  }

  return { node: set, render, node_of, show_drop, focus_name: () => name.focus() };
}
