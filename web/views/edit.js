// "Edit in the form": a listed image, split by the module with the core or
// IPL ROM the user gives, opened in the form as a folder of its files would
// be. The splitting and its checks are the unpacker's C++; this dialog only
// hands the files over and turns the spans it reports into slices, which it
// marks as taken from the image for the .zip (files_zip.js).
import { el, say } from './dom.js';
import { config_name, image_name } from '../module/default_names.js';
import { job_kind } from '../module/worker_protocol.js';
import { show_console_title } from './console_header.js';
import { mark_taken } from '../zip/files_zip.js';
import { refusal_words, run_end, with_notes } from '../refusals/refusal.js';
import { words } from '../words/words.js';

// Each function below takes the dialog's state, as make_edit_dialog makes it.

// The dialog's words are set each time it opens, in the page's language then.
function worded(edit, node, name) {
  edit.texts.push(() => { node.textContent = words[name]; });
  return node;
}

function pick(edit, id, label) {
  const input = el('input', { type: 'file', id });
  const face = worded(edit, el('span', { className: 'chooser-face', 'aria-hidden': 'true' }), 'choose_file');
  return { input, part: el('div', { className: 'pick' }, worded(edit, el('label', { htmlFor: id }), label),
                          el('span', { className: 'chooser' }, face, input)) };
}

// The dialog's nodes; its content stands in the page only while it is open:
// its labels are the form's own.
function dialog_nodes(edit) {
  const core = pick(edit, 'edit-core', 'emulator_core');
  const rom = pick(edit, 'edit-iplrom', 'ipl_rom');
  const alert = el('p', { id: 'edit-alert', role: 'alert', hidden: true });
  const status = el('p', { id: 'edit-status', role: 'status' });
  const title_line = el('p', { id: 'edit-console-title', hidden: true });
  const cancel = worded(edit, el('button', { type: 'button' }), 'cancel');
  const dialog = el('dialog', { id: 'edit-dialog', 'aria-labelledby': 'edit-heading',
                                'aria-describedby': 'edit-about' });
  const content = [
    worded(edit, el('h2', { id: 'edit-heading' }), 'edit_in_form'),
    worded(edit, el('p', { id: 'edit-about' }), 'edit_about'), title_line,
    el('div', { className: 'files' }, core.part, rom.part), status, alert,
    el('p', { className: 'actions' }, cancel)];
  return { core, rom, alert, status, title_line, cancel, dialog, content };
}

function reset(edit) {
  edit.core.input.value = '';
  edit.rom.input.value = '';
  edit.alert.hidden = true;
  edit.alert.textContent = '';
  edit.status.textContent = '';
}

// Every way of closing ends here, and the content is gone at once: a
// browser may dispatch the dialog's `close` event a task later, while the
// page already goes on. Closed by Cancel, by Escape or because the form
// took the image: the focus goes back to the button, or on to what the
// form shows.
function close_dialog(edit) {
  if (!edit.shown) return;
  edit.shown = false;
  ++edit.asked;
  edit.dialog.replaceChildren();
  if (edit.dialog.open) edit.dialog.close();
  if (!edit.to_form) edit.opener?.focus();
}

// The image's parts as a folder's files, for the form: the configuration,
// the file given as it was picked, and each other part a slice of the image.
function image_parts(unpacked, listed, given, given_role) {
  const entries = [{ path: config_name, file: new Blob([unpacked.config], { type: 'text/plain' }),
                     from_image: false }];
  for (const f of unpacked.files) {
    if (f.role === given_role) {
      entries.push({ path: f.name, file: given, from_image: false, picked_as: given.name });
      continue;
    }
    const file = listed.slice(f.offset, f.offset + f.size);
    mark_taken(file, listed.name);
    entries.push({ path: f.name, file, from_image: true });
  }
  return entries;
}

// The image split with the core or IPL ROM `given` (`which`), picked in
// `input`; an answer to a request since cancelled or replaced is dropped.
async function split(edit, given, which, input) {
  const { facts } = edit;
  const request = ++edit.asked;
  const listed = edit.image;
  edit.alert.hidden = true;
  edit.status.textContent = words.splitting;
  const given_role = which === 'core' ? facts.role.core : facts.role.ipl_rom;
  const job = { kind: job_kind.unpack, which: given_role, at: edit.image_at,
                files: [{ key: listed.name, blob: listed }, { key: given.name, blob: given }] };
  const progress = {
    show({ name, done, total }) {
      if (request !== edit.asked) return;
      edit.status.textContent = words.splitting_reading(name, done, total);
    },
    hide() {},
  };
  const result = await edit.runner.run('edit', job, progress);
  if (request !== edit.asked) return;
  const end = run_end(result, facts,
    { lead: refusal_words(result, facts, { where: 'edit', config: config_name, image: image_name }) });
  if (!end) return;
  edit.status.textContent = '';
  input.value = '';
  if (end.refusal) {
    say(edit.alert, with_notes(end.refusal));
    edit.alert.hidden = false;
    return;
  }
  edit.to_form = true;
  close_dialog(edit);
  await edit.open_entries(image_parts(result.unpacked, listed, given, given_role), { what: 'the_image_parts' });
}

function open_dialog(edit, image, opener, at, console_title) {
  edit.image = image;
  edit.image_at = at;
  edit.opener = opener;
  reset(edit);
  for (const text of edit.texts) text();
  show_console_title(edit.title_line, console_title ?? null);
  edit.to_form = false;
  edit.dialog.replaceChildren(...edit.content);
  edit.dialog.showModal();
  edit.shown = true;
}

// `runner`: runner.js's; `facts`: the module's; `open_entries(entries,
// options)`: opens a folder's files in the form, as actions.js does.
// Returns { open(image, opener, at, console_title) }: the dialog for
// `image`, whose directory the listing found at `at` (the module takes it
// from there and does not search the image again) and whose core's console
// title the listing read (null for none), the focus going back to `opener`
// when it is closed without opening the image.
export function make_edit_dialog({ runner, facts, open_entries }) {
  const edit = {
    runner, facts, open_entries,
    texts: [],  // each sets a node's words
    image: null,  // the image being edited
    image_at: -1,  // where its listing found its directory
    opener: null,
    asked: 0,  // the current request's number: a cancelled one's answer is dropped
    to_form: false,  // closed because the form now holds the image
    shown: false,  // open, its content in the page
  };
  Object.assign(edit, dialog_nodes(edit));
  const { dialog, core, rom } = edit;
  document.body.append(dialog);
  edit.cancel.onclick = () => close_dialog(edit);
  dialog.addEventListener('cancel', (event) => {
    event.preventDefault();
    close_dialog(edit);
  });
  // Closed some other way (a browser that skips `cancel` on a second
  // Escape); a late event of a dialog opened again since is not one.
  dialog.addEventListener('close', () => {
    if (!dialog.open) close_dialog(edit);
  });
  core.input.onchange = () => {
    if (core.input.files[0]) split(edit, core.input.files[0], 'core', core.input);
  };
  rom.input.onchange = () => {
    if (rom.input.files[0]) split(edit, rom.input.files[0], 'ipl_rom', rom.input);
  };
  return { open: (image, opener, at, console_title) => open_dialog(edit, image, opener, at, console_title) };
}
