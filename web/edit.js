// "Edit in the form": a listed image, split by the module with the core or
// IPL ROM the user gives, opened in the form as a folder of its files would
// be. The splitting and its checks are the unpacker's C++; this dialog only
// hands the files over and turns the spans it reports into slices, which it
// marks as taken from the image for the .zip (files_zip.js).
import { el, say } from './dom.js';
import { config_name, image_name } from './config.js';
import { show_console_title } from './console_header.js';
import { mark_taken } from './files_zip.js';
import { refusal_words, run_end, with_notes } from './refusal.js';
import { words } from './words.js';

// `runner`: runner.js's; `facts`: the module's; `open_entries(entries,
// options)`: opens a folder's files in the form, as actions.js does.
// Returns { open(image, opener, at, console_title) }: the dialog for
// `image`, whose directory the listing found at `at` (the module takes it
// from there and does not search the image again) and whose core's console
// title the listing read (null for none), the focus going back to `opener`
// when it is closed without opening the image.
export function make_edit_dialog({ runner, facts, open_entries }) {
  // The dialog's words, set each time it opens, in the page's language then.
  const texts = [];
  const worded = (node, name) => {
    texts.push(() => { node.textContent = words[name]; });
    return node;
  };
  const pick = (id, label) => {
    const input = el('input', { type: 'file', id });
    const face = worded(el('span', { className: 'chooser-face', 'aria-hidden': 'true' }), 'choose_file');
    return { input, part: el('div', { className: 'pick' }, worded(el('label', { htmlFor: id }), label),
                            el('span', { className: 'chooser' }, face, input)) };
  };
  const core = pick('edit-core', 'emulator_core');
  const rom = pick('edit-iplrom', 'ipl_rom');
  const alert = el('p', { id: 'edit-alert', role: 'alert', hidden: true });
  const status = el('p', { id: 'edit-status', role: 'status' });
  const title_line = el('p', { id: 'edit-console-title', hidden: true });
  const cancel = worded(el('button', { type: 'button' }), 'cancel');
  // Its content stands in the page only while it is open: its labels are
  // the form's own.
  const dialog = el('dialog', { id: 'edit-dialog', 'aria-labelledby': 'edit-heading',
                                'aria-describedby': 'edit-about' });
  const content = [
    worded(el('h2', { id: 'edit-heading' }), 'edit_in_form'),
    worded(el('p', { id: 'edit-about' }), 'edit_about'), title_line,
    el('div', { className: 'files' }, core.part, rom.part), status, alert,
    el('p', { className: 'actions' }, cancel)];
  document.body.append(dialog);

  let image = null;  // the image being edited
  let image_at = -1;  // where its listing found its directory
  let opener = null;
  let asked = 0;  // the current request's number: a cancelled one's answer is dropped
  let to_form = false;  // closed because the form now holds the image
  let shown = false;  // open, its content in the page

  function reset() {
    core.input.value = '';
    rom.input.value = '';
    alert.hidden = true;
    alert.textContent = '';
    status.textContent = '';
  }

  // Every way of closing ends here, and the content is gone at once: a
  // browser may dispatch the dialog's `close` event a task later, while the
  // page already goes on. Closed by Cancel, by Escape or because the form
  // took the image: the focus goes back to the button, or on to what the
  // form shows.
  function close_dialog() {
    if (!shown) return;
    shown = false;
    ++asked;
    dialog.replaceChildren();
    if (dialog.open) dialog.close();
    if (!to_form) opener?.focus();
  }

  cancel.onclick = close_dialog;
  dialog.addEventListener('cancel', (event) => {
    event.preventDefault();
    close_dialog();
  });
  // Closed some other way (a browser that skips `cancel` on a second
  // Escape); a late event of a dialog opened again since is not one.
  dialog.addEventListener('close', () => {
    if (!dialog.open) close_dialog();
  });

  async function split(given, which, input) {
    const request = ++asked;
    const listed = image;
    alert.hidden = true;
    status.textContent = words.splitting;
    const given_role = which === 'core' ? facts.role.core : facts.role.ipl_rom;
    const job = { type: 'unpack', which: given_role, at: image_at,
                  files: [{ key: listed.name, blob: listed }, { key: given.name, blob: given }] };
    const progress = {
      show({ name, done, total }) {
        if (request !== asked) return;
        status.textContent = words.splitting_reading(name, done, total);
      },
      hide() {},
    };
    const result = await runner.run('edit', job, progress);
    if (request !== asked) return;
    const end = run_end(result, facts,
      { lead: refusal_words(result, facts, { where: 'edit', config: config_name, image: image_name }) });
    if (!end) return;
    status.textContent = '';
    input.value = '';
    if (end.refusal) {
      say(alert, with_notes(end.refusal));
      alert.hidden = false;
      return;
    }
    to_form = true;
    close_dialog();
    const entries = [{ path: config_name, file: new Blob([result.unpacked.config], { type: 'text/plain' }),
                       from_image: false }];
    for (const f of result.unpacked.files) {
      if (f.role === given_role) {
        entries.push({ path: f.name, file: given, from_image: false, picked_as: given.name });
        continue;
      }
      const file = listed.slice(f.offset, f.offset + f.size);
      mark_taken(file, listed.name);
      entries.push({ path: f.name, file, from_image: true });
    }
    await open_entries(entries, { what: 'the_image_parts' });
  }

  core.input.onchange = () => {
    if (core.input.files[0]) split(core.input.files[0], 'core', core.input);
  };
  rom.input.onchange = () => {
    if (rom.input.files[0]) split(rom.input.files[0], 'ipl_rom', rom.input);
  };

  return {
    open(listed, from, at, console_title) {
      image = listed;
      image_at = at;
      opener = from;
      reset();
      for (const text of texts) text();
      show_console_title(title_line, console_title ?? null);
      to_form = false;
      dialog.replaceChildren(...content);
      dialog.showModal();
      shown = true;
    },
  };
}
