'use strict';
// "Edit in the form": a listed image, split by the module with the core or
// IPL ROM the user gives, opened in the form as a folder of its files would
// be; and, beside each image built from such a form, a .zip of the
// configuration and the files it names that were taken from the image.
// The splitting and its checks are the unpacker's C++; this script only
// hands the files over and turns the spans it reports into slices.
const quentaro_edit = (page) => {
  const { el, run, facts, config_name } = page;
  const taken = new WeakSet();  // the Blobs that are slices of an image
  let image = null;  // the listed image
  let zip_run = 0;  // the current zip's number: a newer build drops an older zip

  // ---- The dialog that asks for the core or the IPL ROM --------------------

  const pick = (id, label) => {
    const input = el('input', { type: 'file', id });
    const face = el('span', { className: 'chooser-face', 'aria-hidden': 'true' }, 'Choose a file…');
    return { input, part: el('div', { className: 'pick' }, el('label', { htmlFor: id }, label),
                            el('span', { className: 'chooser' }, face, input)) };
  };
  const core = pick('edit-core', 'Emulator core');
  const rom = pick('edit-iplrom', 'IPL ROM');
  const alert = el('p', { id: 'edit-alert', role: 'alert', hidden: true });
  const status = el('p', { id: 'edit-status', role: 'status' });
  const cancel = el('button', { type: 'button' }, 'Cancel');
  // Its content stands in the page only while it is open: its labels are
  // the form's own.
  const dialog = el('dialog', { id: 'edit-dialog', 'aria-labelledby': 'edit-heading',
                                'aria-describedby': 'edit-about' });
  const content = [
    el('h2', { id: 'edit-heading' }, 'Edit in the form'),
    el('p', { id: 'edit-about' },
      'The image does not record where the emulator core ends and the IPL ROM begins, nor where one ' +
      'tape of a title ends and the next begins. Give the emulator core or the IPL ROM this image was ' +
      'made with: the other is taken from the image, and so is each title\'s tape data, as one tape ' +
      'per title, which packs to the same bytes.'),
    el('div', { className: 'files' }, core.part, rom.part), status, alert,
    el('p', { className: 'actions' }, cancel)];
  document.body.append(dialog);

  const open_button = el('button', { type: 'button', id: 'edit-image', hidden: true }, 'Edit in the form');
  const list_titles = document.getElementById('list-titles');
  list_titles.after(el('p', {}, open_button));

  let asked = 0;  // the current request's number: a cancelled one's answer is dropped
  let to_form = false;  // closed because the form now holds the image

  function reset_dialog() {
    core.input.value = '';
    rom.input.value = '';
    alert.hidden = true;
    alert.textContent = '';
    status.textContent = '';
  }

  open_button.onclick = () => {
    reset_dialog();
    to_form = false;
    dialog.replaceChildren(...content);
    dialog.showModal();
  };
  cancel.onclick = () => {
    ++asked;
    dialog.close();
  };
  // Closed by Cancel, by Escape or because the form took the image: the
  // focus goes back to the button, or on to what the form shows.
  dialog.addEventListener('close', () => {
    ++asked;
    dialog.replaceChildren();
    if (!to_form) open_button.focus();
  });

  async function split(given, which, input) {
    const request = ++asked;
    const listed = image;
    alert.hidden = true;
    status.textContent = 'Splitting the image…';
    const given_role = which === 'core' ? facts.role.core : facts.role.ipl_rom;
    const job = { type: 'unpack', which: given_role,
                  files: [{ key: listed.name, blob: listed }, { key: given.name, blob: given }] };
    const mib = (n) => `${(n / 1048576).toFixed(1)} MiB`;
    const progress = {
      show({ name, done, total }) {
        if (request !== asked) return;
        status.textContent = `Splitting the image… reading ${name}: ${mib(done)} of ${mib(total)}`;
      },
      hide() {},
    };
    const result = await run('edit', job, progress);
    if (request !== asked || result.stopped) return;
    status.textContent = '';
    input.value = '';
    const refusal = result.failed !== undefined
      ? `The page could not finish this run: ${result.failed}. Nothing was kept; you can run it again.`
      : result.kind !== facts.failure.none ? result.message.replace(/\n$/, '') : '';
    if (refusal) {
      alert.textContent = refusal;
      alert.hidden = false;
      return;
    }
    to_form = true;
    dialog.close();
    const entries = [{ path: config_name, file: new Blob([result.unpacked.config], { type: 'text/plain' }),
                       fromImage: false }];
    for (const f of result.unpacked.files) {
      if (f.role === given_role) {
        entries.push({ path: f.name, file: given, fromImage: false });
        continue;
      }
      const file = listed.slice(f.offset, f.offset + f.size);
      taken.add(file);
      entries.push({ path: f.name, file, fromImage: true });
    }
    await page.openFolderEntries(entries, { what: "the image's parts" });
  }

  core.input.onchange = () => {
    if (core.input.files[0]) split(core.input.files[0], 'core', core.input);
  };
  rom.input.onchange = () => {
    if (rom.input.files[0]) split(rom.input.files[0], 'ipl_rom', rom.input);
  };

  // ---- The zip beside a built image ----------------------------------------

  const zip_link = el('a', { id: 'download-files', download: 'QUENTARO-files.zip', hidden: true },
    'Download the files taken from the image (.zip)');
  const zip_note = el('p', { id: 'files-note', className: 'note', hidden: true });
  const links = document.querySelector('#downloads .downloads');
  links.append(' ', zip_link);
  links.after(zip_note);
  let zip_url = null;

  function drop_zip() {
    ++zip_run;
    if (zip_url) URL.revokeObjectURL(zip_url);
    zip_url = null;
    zip_link.removeAttribute('href');
    zip_link.hidden = true;
    zip_note.hidden = true;
    zip_note.textContent = '';
  }

  // After a build: `sources` are the files its configuration named, by their
  // keys in `files` ({ key, blob }). When some of them came from an image,
  // the configuration and those files are offered as one .zip.
  async function offered(config, sources, files) {
    drop_zip();
    const run_number = zip_run;
    const blobs = new Map(files.map(({ key, blob }) => [key, blob]));
    const entries = [];
    const own = [];
    for (const { key } of sources) {
      const blob = blobs.get(key);
      if (entries.some((e) => e.name === key) || own.some((o) => o.key === key)) continue;
      if (taken.has(blob)) entries.push({ name: key, blob });
      else own.push({ key, blob });
    }
    if (entries.length === 0) return;
    const archive = await quentaro_zip.make([{ name: config_name, blob: config }, ...entries],
      { stopped: () => run_number !== zip_run });
    if (archive === null || run_number !== zip_run) return;
    zip_url = URL.createObjectURL(archive);
    zip_link.href = zip_url;
    zip_link.hidden = false;
    // A file of the user's own that the configuration names otherwise.
    const renamed = own.filter(({ key, blob }) => blob instanceof File && blob.name !== key);
    if (renamed.length) {
      zip_note.textContent = `${config_name} names ` + renamed.map(({ key, blob }) =>
        `your "${blob.name}" as "${key}"`).join(' and ') +
        ': put it beside the files of the .zip under that name to pack this image from them.';
      zip_note.hidden = false;
    }
  }

  return {
    // After each listing: the image that was listed, or null when none was.
    listed(file) {
      image = file;
      open_button.hidden = file === null;
    },
    offered,
    cleared: drop_zip,
  };
};
