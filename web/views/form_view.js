// The form's view: the core's and the IPL ROM's pickers and the titles, each
// title a view of its own keyed by its id (title_view.js). It listens to the
// store and refreshes only what a change names: one title, the list of
// titles (and the numbers of those after a change), or one picked file.
// Beside each picker, what the console's header of its file says of it.
import { console_header_of, picked_note } from './console_header.js';
import { by_id, set_text } from './dom.js';
import { add_title, file_entry, remove_title, set_file } from '../form/form.js';
import { make_key_menus } from './key_picker.js';
import { make_title_view, file_text } from './title_view.js';
import { words } from '../words/words.js';

// Each function below takes the form's view, as make_form_view makes it.
const form = (view) => view.store.state.form;

function show_header_note(view, which) {
  const { note } = view.noted[which];
  set_text(view.header_notes[which], note ? note() : '');
  view.header_notes[which].hidden = !note;
}

// The note for the file picked now, once its first bytes are read: an
// answer for a file since replaced is dropped.
async function look_at_header(view, which) {
  const { noted } = view;
  const entry = form(view)[which];
  if (noted[which].entry === entry) return;
  noted[which] = { entry, note: null };
  show_header_note(view, which);
  if (!entry?.file) return;
  const note = picked_note(which, await console_header_of(view.module, entry.file));
  if (noted[which].entry !== entry) return;
  noted[which].note = note;
  show_header_note(view, which);
}

function show_chosen(view, which) {
  const entry = form(view)[which];
  set_text(view.chosen[which], entry ? file_text(entry) : words.none_chosen);
  view.chosen[which].classList.toggle('missing', !!entry && !entry.file);
  look_at_header(view, which);
}

// The focus goes on to the next title's name, or to Add title when none is left.
function remove_title_here(view, id) {
  const change = view.store.update('form', remove_title, id);
  const titles = form(view).titles;
  const next = titles[Math.min(change.at, titles.length - 1)];
  if (next) view.views.get(next.id).focus_name();
  else view.add_button.focus();
  view.announce(words.removed_title(change.at + 1));
}

// The titles' views in the order of the state: new ones made, gone ones
// dropped, and each title renumbered only when its number changed.
function render_titles(view) {
  const { container, views } = view;
  const titles = form(view).titles;
  for (const [id, title_view] of views) {
    if (!titles.some((t) => t.id === id)) {
      title_view.node.remove();
      views.delete(id);
    }
  }
  const fresh = document.createDocumentFragment();
  let cursor = container.firstElementChild;
  titles.forEach((title, k) => {
    let title_view = views.get(title.id);
    if (!title_view) {
      title_view = make_title_view(title.id, view.title_ctx);
      views.set(title.id, title_view);
      title_view.render(k + 1);
      fresh.append(title_view.node);
      return;
    }
    if (fresh.firstChild) container.insertBefore(fresh, cursor);
    if (title_view.node === cursor) cursor = cursor.nextElementSibling;
    else container.insertBefore(title_view.node, cursor);
    title_view.render(k + 1);
  });
  container.insertBefore(fresh, cursor);
  show_full(view, titles.length);
}

// As many titles as an image holds: no more are added, and the note says why.
function show_full(view, count) {
  const { limit } = view.facts;
  const full = count >= limit.titles;
  view.add_button.disabled = full;
  view.full_note.hidden = !full;
  set_text(view.full_note, full ? words.titles_full(limit.titles) : '');
}

function on_form_change(view, change) {
  if (change.file) show_chosen(view, change.file);
  if (change.filled) {
    // The pickers' own choices give way to the folder's files.
    view.pickers.core.value = '';
    view.pickers.rom.value = '';
    show_chosen(view, 'core');
    show_chosen(view, 'rom');
  }
  if (change.titles) render_titles(view);
  else if (change.title !== undefined) view.views.get(change.title).render(form(view).titles.findIndex((t) =>
    t.id === change.title) + 1);
}

// In another language: the pickers' texts shown again and every title's
// view made anew.
function relabel(view) {
  for (const title_view of view.views.values()) title_view.node.remove();
  view.views.clear();
  render_titles(view);
  show_chosen(view, 'core');
  show_chosen(view, 'rom');
  show_header_note(view, 'core');
  show_header_note(view, 'rom');
}

// The node of a control of the form (form.js's `control`), or null.
function node_of(view, which) {
  if (!which) return null;
  if (which.kind === 'core') return view.pickers.core;
  if (which.kind === 'rom') return view.pickers.rom;
  if (which.kind === 'titles') return view.add_button;
  return view.views.get(which.title)?.node_of(which) ?? null;
}

// The title whose tapes a drag over `target` would drop on, or null.
function drop_title(view, target) {
  const zone = target.closest?.('.tape-drop');
  const id = zone ? Number(zone.dataset.title) : NaN;
  return form(view).titles.some((t) => t.id === id) ? id : null;
}

// `ctx`: { store, facts, module, config, announce }.
export function make_form_view(ctx) {
  const { store, facts, module, announce } = ctx;
  const view = {
    store, facts, module, announce,
    container: by_id('titles'),
    add_button: by_id('add-title'),
    full_note: by_id('titles-full'),
    pickers: { core: by_id('core'), rom: by_id('iplrom') },
    chosen: { core: by_id('core-chosen'), rom: by_id('iplrom-chosen') },
    header_notes: { core: by_id('core-header'), rom: by_id('iplrom-header') },
    // Each picker's file whose header was asked for last, and its note (null for none).
    noted: { core: { entry: null, note: null }, rom: { entry: null, note: null } },
    views: new Map(),  // title id -> its view
    title_ctx: null,
  };
  view.title_ctx = { ...ctx, remove_title: (id) => remove_title_here(view, id), key_menus: make_key_menus(facts.keys) };
  store.listen('form', (change) => on_form_change(view, change));
  for (const which of ['core', 'rom']) {
    const input = view.pickers[which];
    input.onchange = () => {
      const file = input.files[0];
      store.update('form', set_file, which, file ? file_entry(file, file.name) : null);
    };
  }
  view.add_button.onclick = () => {
    const change = store.update('form', add_title);
    view.views.get(change.added).focus_name();
  };
  show_chosen(view, 'core');
  show_chosen(view, 'rom');
  render_titles(view);
  return {
    relabel: () => relabel(view),
    node_of: (which) => node_of(view, which),
    drop_title: (target) => drop_title(view, target),
    show_drop(title_id) {
      for (const [id, title_view] of view.views) title_view.show_drop(id === title_id);
    },
  };
}
