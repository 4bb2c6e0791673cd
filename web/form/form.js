// The form's state and its operations: plain values and plain functions, no
// DOM. The form stands for a configuration: a core, an IPL ROM and titles,
// each with its tapes and a key for each button. Every operation changes the
// form in place and returns what it changed, for the views:
//   { file: 'core' | 'rom' }           a picked file
//   { title: id, ... }                 one title (its name, tapes or keys)
//   { titles: true, ... }              the list of titles
// or null when it changed nothing.
import { stored_name } from '../module/text.js';

// A file of the form: a picked File, a folder's file, or a path the
// folder's configuration named that is not there (file null), which may
// be a folder's.
export const file_entry = (file, name, { from_image = false, nested = false, folder = false } = {}) =>
  ({ file, name, from_image, nested, folder });

// Whether `name` is a folder among the files of `keys` (paths with '/'): a
// folder has no file of its own, only files under it.
const is_folder = (name, keys) => [...keys].some((key) => key.startsWith(`${name}/`));

// `button_count`: the buttons a title gives a key to (the module's
// `facts.limit.buttons`), each by its slot. `changed`: edited since it was
// last filled from a folder.
export const new_form = (button_count) => ({ core: null, rom: null, titles: [], button_count, changed: false,
                                             next_id: 0 });

// A button left without a key: no key of the key table has this name.
export const no_key = 'none';

// `buttons`: the keys by slot, `no_key` for a slot left out.
function new_title(form, { name = '', stored = null, tapes = [], buttons = {} } = {}) {
  return { id: ++form.next_id, name, stored, tapes: tapes.map((entry) => new_tape(form, entry)),
           buttons: Array.from({ length: form.button_count }, (_, slot) => buttons[slot] ?? no_key) };
}

const new_tape = (form, entry) => ({ id: ++form.next_id, entry });

export const title_of = (form, id) => form.titles.find((t) => t.id === id) ?? null;
// A title's number as the page shows it, from 1.
export const title_number = (form, id) => form.titles.findIndex((t) => t.id === id) + 1;

// The control of the form that a message is about: the core's or the IPL
// ROM's picker, the titles as a whole (Add title), a title's name, its tapes
// (their picker), one tape, or one of its keys.
export const control = {
  core: () => ({ kind: 'core' }),
  rom: () => ({ kind: 'rom' }),
  titles: () => ({ kind: 'titles' }),
  name: (title) => ({ kind: 'name', title }),
  tapes: (title) => ({ kind: 'tapes', title }),
  tape: (title, tape) => ({ kind: 'tape', title, tape }),
  key: (title, slot) => ({ kind: 'key', title, slot }),
};
export const same_control = (a, b) => !!a && !!b && a.kind === b.kind && a.title === b.title &&
  a.tape === b.tape && a.slot === b.slot;

// `which`: 'core' or 'rom'; `entry` null for none.
export function set_file(form, which, entry) {
  form[which] = entry;
  form.changed = true;
  return { file: which };
}

export function add_title(form) {
  const title = new_title(form);
  form.titles.push(title);
  form.changed = true;
  return { titles: true, added: title.id };
}

export function remove_title(form, id) {
  const at = form.titles.findIndex((t) => t.id === id);
  if (at < 0) return null;
  form.titles.splice(at, 1);
  form.changed = true;
  return { titles: true, removed: id, at };
}

// The typed name: the text now stands for the name, not the bytes it was
// filled with.
export function set_name(form, id, name) {
  const title = title_of(form, id);
  title.name = name;
  title.stored = null;
  form.changed = true;
  return { title: id };
}

export function add_tapes(form, id, entries) {
  const title = title_of(form, id);
  title.tapes.push(...entries.map((entry) => new_tape(form, entry)));
  form.changed = true;
  return { title: id };
}

export function remove_tape(form, id, tape_id) {
  const title = title_of(form, id);
  const at = title.tapes.findIndex((t) => t.id === tape_id);
  if (at < 0) return null;
  title.tapes.splice(at, 1);
  form.changed = true;
  return { title: id, removed: tape_id, at };
}

// Moves a tape `by` places (-1 up, 1 down); nothing past either end.
export function move_tape(form, id, tape_id, by) {
  const tapes = title_of(form, id).tapes;
  const i = tapes.findIndex((t) => t.id === tape_id);
  const j = i + by;
  if (i < 0 || j < 0 || j >= tapes.length) return null;
  [tapes[i], tapes[j]] = [tapes[j], tapes[i]];
  form.changed = true;
  return { title: id, moved: tape_id, at: j };
}

// A button's key by its name, or `no_key`.
export function set_key(form, id, slot, key) {
  title_of(form, id).buttons[slot] = key;
  form.changed = true;
  return { title: id };
}

// The form as a folder's configuration has it: { core, rom, titles: [{ name,
// stored, tapes: [entry], buttons: { slot: key } }] }. The form is then unchanged.
export function fill_form(form, { core, rom, titles }) {
  form.core = core;
  form.rom = rom;
  form.titles = titles.map((title) => new_title(form, title));
  form.changed = false;
  return { titles: true, filled: true };
}

// What fill_form takes from a folder's run: its files found by their keys
// (`found`), those taken from an image (`marks`), and the sources and titles
// the run reported, up to where it stopped. `roles`: the module's names for
// a source's role. `picked`: the folder's files that the user picked, by
// their keys, with the names they were picked under, which the form keeps.
export function folder_form(result, found, marks, roles, picked = new Map()) {
  const entries = new Map();
  const entry_for = (source) => {
    if (!entries.has(source.key)) {
      const file = found.get(source.key) ?? null;
      entries.set(source.key, picked.has(source.key) && file ? file_entry(file, picked.get(source.key))
        : file_entry(file, source.key, { from_image: marks.get(source.key) ?? false, nested: true,
                                         folder: !file && is_folder(source.key, found.keys()) }));
    }
    return entries.get(source.key);
  };
  const role_entry = (role) => {
    const source = result.sources.find((s) => s.role === role);
    return source ? entry_for(source) : null;
  };
  const core = role_entry(roles.core);
  const rom = role_entry(roles.ipl_rom);
  const titles = result.titles.map((title, k) => ({
    name: stored_name(title.name),
    stored: title.name,
    tapes: result.sources.filter((s) => s.role === roles.tape && s.title === k).map(entry_for),
    buttons: title.buttons,
  }));
  return { core, rom, titles };
}
