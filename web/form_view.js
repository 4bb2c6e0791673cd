// The form's view: the core's and the IPL ROM's pickers and the titles, each
// title a view of its own keyed by its id (title_view.js). It listens to the
// store and refreshes only what a change names: one title, the list of
// titles (and the numbers of those after a change), or one picked file.
// Beside each picker, what the console's header of its file says of it.
import { console_header_of, picked_note } from './console_header.js';
import { by_id, set_text } from './dom.js';
import { add_title, file_entry, remove_title, set_file } from './form.js';
import { make_title_view, file_text } from './title_view.js';
import { words } from './words.js';

// `ctx`: { store, facts, module, config, announce }.
export function make_form_view(ctx) {
  const { store, facts, module, announce } = ctx;
  const form = () => store.state.form;
  const container = by_id('titles');
  const add_button = by_id('add-title');
  const full_note = by_id('titles-full');
  const pickers = { core: by_id('core'), rom: by_id('iplrom') };
  const chosen = { core: by_id('core-chosen'), rom: by_id('iplrom-chosen') };
  const header_notes = { core: by_id('core-header'), rom: by_id('iplrom-header') };
  // Each picker's file whose header was asked for last, and its note (null for none).
  const noted = { core: { entry: null, note: null }, rom: { entry: null, note: null } };
  const views = new Map();  // title id -> its view

  function show_header_note(which) {
    const { note } = noted[which];
    set_text(header_notes[which], note ? note() : '');
    header_notes[which].hidden = !note;
  }

  // The note for the file picked now, once its first bytes are read: an
  // answer for a file since replaced is dropped.
  async function look_at_header(which) {
    const entry = form()[which];
    if (noted[which].entry === entry) return;
    noted[which] = { entry, note: null };
    show_header_note(which);
    if (!entry?.file) return;
    const note = picked_note(which, await console_header_of(module, entry.file));
    if (noted[which].entry !== entry) return;
    noted[which].note = note;
    show_header_note(which);
  }

  function show_chosen(which) {
    const entry = form()[which];
    set_text(chosen[which], entry ? file_text(entry) : words.none_chosen);
    chosen[which].classList.toggle('missing', !!entry && !entry.file);
    look_at_header(which);
  }

  function remove_title_here(id) {
    const change = store.update('form', remove_title, id);
    const titles = form().titles;
    const next = titles[Math.min(change.at, titles.length - 1)];
    if (next) views.get(next.id).focus_name();
    else add_button.focus();
    announce(words.removed_title(change.at + 1));
  }

  const title_ctx = { ...ctx, remove_title: remove_title_here };

  // The titles' views in the order of the state: new ones made, gone ones
  // dropped, and each title renumbered only when its number changed.
  function render_titles() {
    const titles = form().titles;
    for (const [id, view] of views) {
      if (!titles.some((t) => t.id === id)) {
        view.node.remove();
        views.delete(id);
      }
    }
    const fresh = document.createDocumentFragment();
    let cursor = container.firstElementChild;
    titles.forEach((title, k) => {
      let view = views.get(title.id);
      if (!view) {
        view = make_title_view(title.id, title_ctx);
        views.set(title.id, view);
        view.render(k + 1);
        fresh.append(view.node);
        return;
      }
      if (fresh.firstChild) container.insertBefore(fresh, cursor);
      if (view.node === cursor) cursor = cursor.nextElementSibling;
      else container.insertBefore(view.node, cursor);
      view.render(k + 1);
    });
    container.insertBefore(fresh, cursor);
    // As many titles as an image holds: no more are added, and the note says why.
    const full = titles.length >= facts.limit.titles;
    add_button.disabled = full;
    full_note.hidden = !full;
    set_text(full_note, full ? words.titles_full(facts.limit.titles) : '');
  }

  store.listen('form', (change) => {
    if (change.file) show_chosen(change.file);
    if (change.filled) {
      // The pickers' own choices give way to the folder's files.
      pickers.core.value = '';
      pickers.rom.value = '';
      show_chosen('core');
      show_chosen('rom');
    }
    if (change.titles) render_titles();
    else if (change.title !== undefined) views.get(change.title).render(form().titles.findIndex((t) =>
      t.id === change.title) + 1);
  });

  for (const which of ['core', 'rom']) {
    const input = pickers[which];
    input.onchange = () => {
      const file = input.files[0];
      store.update('form', set_file, which, file ? file_entry(file, file.name) : null);
    };
  }
  add_button.onclick = () => {
    const change = store.update('form', add_title);
    views.get(change.added).focus_name();
  };
  show_chosen('core');
  show_chosen('rom');
  render_titles();

  return {
    // In another language: the pickers' texts shown again and every title's
    // view made anew.
    relabel() {
      for (const view of views.values()) view.node.remove();
      views.clear();
      render_titles();
      show_chosen('core');
      show_chosen('rom');
      show_header_note('core');
      show_header_note('rom');
    },
    // The node of a control of the form (form.js's `control`), or null.
    node_of(which) {
      if (!which) return null;
      if (which.kind === 'core') return pickers.core;
      if (which.kind === 'rom') return pickers.rom;
      if (which.kind === 'titles') return add_button;
      return views.get(which.title)?.node_of(which) ?? null;
    },
    // The title whose tapes a drag over `target` would drop on, or null.
    drop_title(target) {
      const zone = target.closest?.('.tape-drop');
      const id = zone ? Number(zone.dataset.title) : NaN;
      return form().titles.some((t) => t.id === id) ? id : null;
    },
    show_drop(title_id) {
      for (const [id, view] of views) view.show_drop(id === title_id);
    },
  };
}
