// The configuration text the form stands for, and what no line of it can
// carry: the one place in the script that knows how a file's name becomes a
// line's value. The keywords, what a line can carry and the text itself it
// asks the module (`facts`, `line_fit`, `line_value`, `config_text`).
import { control, no_key } from './form.js';
import { config_name, image_name } from '../module/default_names.js';
import { encoder, text_of, stored_name } from '../module/text.js';
import { same_bytes } from '../reading/reads.js';
import { words } from '../words/words.js';

// Each function below takes the page's module (module.js's page_module),
// whose facts, line_fit, line_value and config_text it asks.

// The bytes a title's line carries: its stored bytes until it is edited. A
// stored name of full length that ends in whitespace gets one more byte,
// which the reader cuts, so that the whitespace stays.
function title_line_value({ facts, line_fit }, title) {
  if (!title.stored) {
    const bytes = encoder.encode(title.name);
    return { bytes, fit: line_fit('title', bytes) };
  }
  let bytes = title.stored;
  let fit = line_fit('title', bytes);
  if (fit === facts.fit.space_at_end && bytes.length === facts.limit.name_bytes &&
      line_fit('title', bytes.subarray(0, 1)) === facts.fit.fits) {
    bytes = new Uint8Array([...bytes, 0x2e]);
    fit = line_fit('title', bytes);
  }
  return { bytes, fit };
}

// What no line can carry, said by the name as it is typed.
function name_warning(module, title) {
  const { facts, line_value } = module;
  const bytes = title.stored ?? encoder.encode(title.name);
  if (bytes.length === 0) return '';
  const fit = title_line_value(module, title).fit;
  if (fit === facts.fit.breaks_line) return words.name_breaks_line;
  if (fit === facts.fit.too_long) return words.name_too_long(bytes.length, config_name);
  const notes = [];
  if (fit === facts.fit.space_at_end) notes.push(words.name_spaces_dropped);
  const kept = line_value(encoder.encode(title.name));
  const limit = facts.limit.name_bytes;
  if (!title.stored && kept.length > limit) {
    const whole = stored_name(kept.slice(0, limit));
    const cut = encoder.encode(whole).length < limit;
    notes.push(words.name_cut(kept.length, limit, text_of(kept.slice(0, limit)), cut));
  }
  return notes.join(' ');
}

const path_kind = (entry) => (entry.nested ? 2 : 1);

// What a picked file's name is told: a name no line can carry as it is.
function file_name_problem({ facts, line_fit }, entry) {
  if (!entry.file) return '';
  const fit = line_fit('tape', encoder.encode(entry.name), path_kind(entry));
  if (fit === facts.fit.fits) return '';
  return words.file_name_renamed(entry.name, config_name);
}

// A name for a file that a line can carry: the characters a line cannot
// hold become "_", and a name too long is shortened.
function line_safe_name({ facts, line_fit }, name, fallback) {
  let safe = name.replace(/[\u0000-\u001f\\/]/g, '_').trim();
  while (safe && line_fit('tape', encoder.encode(safe), 1) === facts.fit.too_long) {
    safe = safe.slice(0, -1).trim();
  }
  return safe && line_fit('tape', encoder.encode(safe), 1) === facts.fit.fits ? safe : fallback;
}

function numbered(name, n) {
  const slash = name.lastIndexOf('/');
  const dot = name.lastIndexOf('.');
  const at = dot > slash + 1 ? dot : name.length;
  return `${name.slice(0, at)} (${n})${name.slice(at)}`;
}

// The name of each picked file in the configuration: its own, unless that
// is taken by another file, by the configuration or the image (letter case
// aside, as on Windows and macOS), or no line can carry it. A file picked
// again (`same`: see same_files) is named as it was first.
function config_names(module, items, same) {
  const { facts, line_fit } = module;
  const names = new Map();  // entry -> its name in the configuration
  const taken = new Set([config_name.toLowerCase(), image_name.toLowerCase()]);
  for (const { entry } of items) {
    if (names.has(entry) || same.has(entry)) continue;
    if (!entry.file) {  // not there: named as the folder named it
      names.set(entry, entry.name);
      continue;
    }
    let base = entry.name;
    if (line_fit('tape', encoder.encode(base), path_kind(entry)) !== facts.fit.fits) {
      base = line_safe_name(module, base, 'file');
    }
    let name = base;
    for (let n = 2; taken.has(name.toLowerCase()); ++n) name = numbered(base, n);
    taken.add(name.toLowerCase());
    names.set(entry, name);
  }
  for (const [entry, first] of same) names.set(entry, names.get(first));
  return names;
}

// Every file the form holds, with its control and what a message calls it.
function picked_items(form) {
  const items = [];
  if (form.core) items.push({ entry: form.core, control: control.core(), label: words.emulator_core });
  if (form.rom) items.push({ entry: form.rom, control: control.rom(), label: words.ipl_rom });
  form.titles.forEach((title, k) => title.tapes.forEach((tape, i) => items.push({
    entry: tape.entry, control: control.tape(title.id, tape.id), label: words.title_tape(k + 1, i + 1),
  })));
  return items;
}

// The entry among `earlier` whose file is that of `entry` (itself, if it is
// there), or null.
async function first_same(earlier, entry) {
  for (const other of earlier) {
    if (other === entry || other.file === entry.file || await same_bytes(other.file, entry.file)) return other;
  }
  return null;
}

// The files of the form that were picked more than once: each picked
// entry whose file is that of another entry, with that entry (a folder's
// file first, then the one picked first). The browser gives a file picked
// again as another File: the same name, size and time of change, and the
// same bytes, make it the same. A folder's files keep their own paths.
async function same_files(form) {
  const same = new Map();
  const seen = new Map();  // a file's name, size and time -> the entries of those
  const items = picked_items(form);
  const firsts = [...items.filter(({ entry }) => entry.nested), ...items.filter(({ entry }) => !entry.nested)];
  for (const { entry } of firsts) {
    if (!(entry.file instanceof File) || same.has(entry)) continue;
    const key = `${entry.file.name}\0${entry.file.size}\0${entry.file.lastModified}`;
    const earlier = seen.get(key) ?? [];
    seen.set(key, earlier);
    if (entry.nested) {
      if (!earlier.includes(entry)) earlier.push(entry);
      continue;
    }
    const first = await first_same(earlier, entry);
    if (first === null) earlier.push(entry);
    else if (first !== entry) same.set(entry, first);
  }
  return same;
}

// The lines of the form's configuration, each with its control and what a
// message calls it; or, as `problem`, the first title whose name no line
// carries and what is said of it.
function config_lines(module, form, names) {
  const { facts } = module;
  const keyword = facts.keyword;
  const lines = [];
  const controls = [];
  const add = (id, value, line_control, label) => {
    lines.push({ keyword: id, value });
    controls.push({ control: line_control, label });
  };
  const name_of = (entry) => encoder.encode(names.get(entry));
  if (form.core) add(keyword.core, name_of(form.core), control.core(), words.emulator_core);
  if (form.rom) add(keyword.ipl_rom, name_of(form.rom), control.rom(), words.ipl_rom);
  for (const [k, title] of form.titles.entries()) {
    const value = title_line_value(module, title);
    const label = words.title_name(k + 1);
    if (value.fit === facts.fit.breaks_line || value.fit === facts.fit.too_long) {
      return { problem: { control: control.name(title.id), text: words.labelled(label, name_warning(module, title)) } };
    }
    add(keyword.title, value.bytes, control.name(title.id), label);
    title.tapes.forEach((tape, i) => add(keyword.tape, name_of(tape.entry), control.tape(title.id, tape.id),
      words.title_tape_named(k + 1, i + 1, tape.entry.name)));
    title.buttons.forEach((key, slot) => {
      if (key !== no_key) {
        add(keyword.a + slot, encoder.encode(key), control.key(title.id, slot),
          words.title_key(k + 1, facts.buttons[slot]));
      }
    });
  }
  return { lines, controls };
}

// The configuration the form stands for, as bytes (`config`), with the
// control that each line came from (`controls`), the files to hand the
// packer by their names in it (`files`) and the picked files it names
// otherwise (`renames`); or, as `problem`, the first control whose value
// no line carries and what is said of it. `same`: what same_files found.
function form_config(module, form, same = new Map()) {
  const items = picked_items(form);
  const names = config_names(module, items, same);
  const { lines, controls, problem } = config_lines(module, form, names);
  if (problem) return { problem };
  const config = new Blob([module.config_text(lines)], { type: 'text/plain' });
  const files = [{ key: config_name, blob: config }];
  const handed = new Set();
  const renames = [];
  for (const item of items) {
    const name = names.get(item.entry);
    if (!item.entry.file || same.has(item.entry) || handed.has(name)) continue;
    handed.add(name);
    files.push({ key: name, blob: item.entry.file });
    if (name !== item.entry.name) renames.push({ ...item, name });
  }
  return { config, controls, items, files, renames };
}

// `module`: the page's module (module.js's page_module).
export function make_config(module) {
  return {
    form_config: (form, same) => form_config(module, form, same),
    same_files,
    name_warning: (title) => name_warning(module, title),
    file_name_problem: (entry) => file_name_problem(module, entry),
  };
}
