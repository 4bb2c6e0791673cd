'use strict';
// The page: a form that stands for a configuration, and the results of the
// module's runs. Packing and listing are done by the tools' own C++ in a
// worker; this script only writes configuration text from the form, hands
// files over and shows what comes back.
(() => {
  const slot_names = ['A', 'B', 'L', 'R', 'START'];
  const max_titles_shown = 17;  // one past the limit, so that the packer's refusal can be seen
  const name_bytes_kept = 16;
  const cartridge_space = 32 * 1024 * 1024;
  const config_name = 'QUENTARO.CFG';
  const config_line_bytes = 255;  // what the reader takes of a line at one time

  // failure_kind, in the order of its declaration.
  const failure = {
    none: 0, config_not_found: 1, cannot_read: 2, no_title: 3, no_tape_image: 4,
    core_not_found: 5, no_ipl_rom: 6, parameter_missing: 7, cannot_find: 8, too_many_titles: 9,
    title_first: 10, illegal_identifier: 11, too_many_tapes: 12, too_much_tape_data: 13,
    unknown_key: 14, cannot_create_output: 15, cannot_write_output: 16,
    changed_while_writing: 17, out_of_memory: 18,
  };

  const encoder = new TextEncoder();
  const $ = (id) => document.getElementById(id);

  function el(tag, props = {}, ...children) {
    const node = document.createElement(tag);
    for (const [name, value] of Object.entries(props)) {
      if (name in node && !name.startsWith('aria') && name !== 'role') node[name] = value;
      else node.setAttribute(name, value);
    }
    node.append(...children);
    return node;
  }

  const bytes_text = (n) => `${n.toLocaleString('en')} ${n === 1 ? 'byte' : 'bytes'}`;
  const mib_text = (n) => `${(n / 1048576).toFixed(1)} MiB`;

  // The stored bytes of a name as text. A name cut inside a character loses
  // the cut character's bytes, which a stream decoder holds back.
  function stored_name(bytes) {
    return new TextDecoder().decode(bytes, { stream: true });
  }

  // ---- Running the module ----------------------------------------------

  function hex_bytes(hex) {
    const bytes = new Uint8Array(hex.length >> 1);
    for (let i = 0; i < bytes.length; ++i) bytes[i] = parseInt(hex.substr(2 * i, 2), 16);
    return bytes;
  }

  const module_ready = WebAssembly.compile(hex_bytes($('module-hex').textContent.trim()));
  const worker_url = URL.createObjectURL(
    new Blob([$('worker-source').textContent], { type: 'text/javascript' }));

  // One run at a time in each lane; a new run in a lane ends the one before,
  // so that nothing left running can stand in the way of the next.
  const lanes = new Map();

  async function run(lane, job, progress) {
    const module = await module_ready;
    lanes.get(lane)?.stop();
    return new Promise((resolve) => {
      const worker = new Worker(worker_url);
      let finished = false;
      const finish = (result) => {
        if (finished) return;  // a message that was on its way when the run was stopped
        finished = true;
        worker.terminate();
        if (lanes.get(lane)?.worker === worker) lanes.delete(lane);
        progress?.hide();
        resolve(result);
      };
      lanes.set(lane, { worker, stop: () => finish({ stopped: true }) });
      worker.onmessage = ({ data }) => {
        if (data.type === 'progress') progress?.show(data);
        else if (data.type === 'done') finish(data.result);
        else finish({ failed: data.reason });
      };
      worker.onerror = (event) => {
        event.preventDefault();
        finish({ failed: event.message || 'the worker stopped' });
      };
      worker.postMessage({ module, job });
    });
  }

  function progress_in(container) {
    const label = el('span');
    const bar = el('progress', { max: 1, value: 0 });
    const box = el('div', { className: 'progress', hidden: true }, label, ' ', bar);
    label.id = `${container.id}-progress`;
    bar.setAttribute('aria-labelledby', label.id);
    container.querySelector('h2').after(box);
    return {
      show({ name, done, total }) {
        box.hidden = false;
        label.textContent = `Reading ${name}: ${mib_text(done)} of ${mib_text(total)}`;
        bar.max = total;
        bar.value = done;
      },
      hide() { box.hidden = true; },
    };
  }

  // ---- The form ----------------------------------------------------------

  let keys = [];  // the key name table, from the module
  const form = { core: null, rom: null, titles: [] };

  function new_title() {
    return { name: '', tapes: [], buttons: slot_names.map(() => 'none'), picker: -1 };
  }

  function name_warning(name) {
    const kept = name.replace(/^[ \t\n\v\f\r]+|[ \t\n\v\f\r]+$/g, '');
    const bytes = encoder.encode(kept);
    if (bytes.length <= name_bytes_kept) return '';
    const whole = stored_name(bytes.slice(0, name_bytes_kept));
    const cut = encoder.encode(whole).length < name_bytes_kept;
    return `The name is ${bytes.length} bytes in UTF-8; only the first ${name_bytes_kept} are kept: ` +
      `"${new TextDecoder().decode(bytes.slice(0, name_bytes_kept))}"` +
      (cut ? ', its last character cut in two.' : '.');
  }

  function show_chosen(which) {
    const file = form[which];
    const chosen = $(`${which === 'core' ? 'core' : 'iplrom'}-chosen`);
    if (file) chosen.textContent = `${file.name}, ${bytes_text(file.size)}`;
    else if (which === 'core') chosen.innerHTML = 'none: <code>QUENTARO.BIN</code> is used';
    else chosen.textContent = 'none';
  }

  function title_id(k, what) { return `title-${k}-${what}`; }

  function focus_after_render(target) {
    if (!target) return;
    const node = target.id ? $(target.id) : null;
    if (node && !node.disabled) node.focus();
    else if (target.fallback && $(target.fallback)) $(target.fallback).focus();
    else $('add-title').focus();
  }

  function render_titles(focus) {
    const box = $('titles');
    box.replaceChildren(...form.titles.map(build_title));
    $('add-title').disabled = form.titles.length >= max_titles_shown;
    focus_after_render(focus);
  }

  function tape_item(title, k, file, i) {
    const name_id = title_id(k, `tape-${i}-name`);
    const item = el('li', { id: title_id(k, `tape-${i}`), tabIndex: -1 },
      el('span', { className: 'tape-name', id: name_id }, `${file.name}, ${bytes_text(file.size)}`));
    const move = (by, label) => {
      const b = el('button', { type: 'button', id: title_id(k, `tape-${i}-${label}`) },
        label === 'up' ? 'Move up' : 'Move down');
      b.setAttribute('aria-describedby', name_id);
      b.disabled = i + by < 0 || i + by >= title.tapes.length;
      b.onclick = () => {
        const j = i + by;
        [title.tapes[i], title.tapes[j]] = [title.tapes[j], title.tapes[i]];
        render_titles({ id: title_id(k, `tape-${j}-${label}`),
                        fallback: title_id(k, `tape-${j}-${label === 'up' ? 'down' : 'up'}`) });
      };
      return b;
    };
    const remove = el('button', { type: 'button', id: title_id(k, `tape-${i}-remove`) }, 'Remove');
    remove.setAttribute('aria-describedby', name_id);
    remove.onclick = () => {
      title.tapes.splice(i, 1);
      const next = Math.min(i, title.tapes.length - 1);
      render_titles({ id: title_id(k, `tape-${next}-remove`), fallback: title_id(k, 'tapes') });
    };
    item.append(move(-1, 'up'), ' ', move(1, 'down'), ' ', remove);
    return item;
  }

  function key_picker(title, k, slot) {
    const name = slot_names[slot];
    const picker = el('div', { className: 'keys', role: 'group', id: title_id(k, `keys-${slot}`),
                                tabIndex: -1, 'aria-label': `Keys for ${name}` });
    const choose = (key) => {
      title.buttons[slot] = key;
      title.picker = -1;
      render_titles({ id: title_id(k, `button-${slot}`) });
    };
    const key_button = (key, text) => {
      const b = el('button', { type: 'button', 'aria-pressed': String(title.buttons[slot] === key) },
        text);
      b.onclick = () => choose(key);
      return b;
    };
    picker.append(el('div', { className: 'key-row' }, key_button('none', 'none')));
    for (let row = 0; row <= 9; ++row) {
      const group = el('div', { className: 'key-row', role: 'group', 'aria-label': `Row ${row}` },
        el('span', { 'aria-hidden': 'true' }, `Row ${row}`));
      for (const key of keys.filter((key) => key.row === row)) group.append(key_button(key.name, key.name));
      picker.append(group);
    }
    picker.onkeydown = (event) => {
      if (event.key !== 'Escape') return;
      title.picker = -1;
      render_titles({ id: title_id(k, `picker-${slot}`) });
    };
    return picker;
  }

  function button_choice(title, k, slot) {
    const id = title_id(k, `button-${slot}`);
    const select = el('select', { id });
    select.append(el('option', { value: 'none' }, 'none'),
      ...keys.map((key) => el('option', { value: key.name }, key.name)));
    select.value = title.buttons[slot];
    select.onchange = () => {
      title.buttons[slot] = select.value;
      if (title.picker === slot) render_titles({ id });
    };
    const open = title.picker === slot;
    const toggle = el('button', { type: 'button', id: title_id(k, `picker-${slot}`),
                                   'aria-expanded': String(open),
                                   'aria-label': `Key picker for ${slot_names[slot]}` }, 'Keys');
    toggle.onclick = () => {
      title.picker = open ? -1 : slot;
      render_titles({ id: open ? toggle.id : title_id(k, `keys-${slot}`) });
    };
    const part = el('div', { className: 'button-pick' },
      el('label', { htmlFor: id }, slot_names[slot]), el('div', {}, select, toggle));
    return { part, picker: open ? key_picker(title, k, slot) : null };
  }

  function build_title(title, k) {
    const set = el('fieldset', { className: 'title', id: title_id(k, 'group') },
      el('legend', {}, `Title ${k + 1}`));

    const name_id = title_id(k, 'name');
    const name = el('input', { type: 'text', id: name_id, value: title.name, autocomplete: 'off',
                               spellcheck: false });
    const warning = el('p', { className: 'warn', id: `${name_id}-warning` }, name_warning(title.name));
    name.setAttribute('aria-describedby', warning.id);
    name.oninput = () => {
      title.name = name.value;
      warning.textContent = name_warning(title.name);
    };

    const tapes_id = title_id(k, 'tapes');
    const tapes = el('input', { type: 'file', id: tapes_id, multiple: true });
    tapes.onchange = () => {
      title.tapes.push(...tapes.files);
      tapes.value = '';
      render_titles({ id: tapes_id });
    };

    const remove = el('button', { type: 'button', id: title_id(k, 'remove') }, 'Remove title');
    remove.onclick = () => {
      form.titles.splice(k, 1);
      const next = Math.min(k, form.titles.length - 1);
      render_titles({ id: next >= 0 ? title_id(next, 'name') : 'add-title' });
    };

    const choices = slot_names.map((_, slot) => button_choice(title, k, slot));
    set.append(
      el('div', { className: 'row' },
        el('div', { className: 'field' }, el('label', { htmlFor: name_id }, 'Name'), name),
        el('div', { className: 'field' }, el('label', { htmlFor: tapes_id }, 'Tape images'), tapes)),
      warning,
      el('ol', { className: 'tapes', 'aria-label': `Tapes of title ${k + 1}` },
        ...title.tapes.map((file, i) => tape_item(title, k, file, i))),
      el('div', { className: 'buttons' }, ...choices.map((c) => c.part)),
      ...choices.filter((c) => c.picker).map((c) => c.picker),
      el('p', {}, remove));
    return set;
  }

  // ---- Configuration text from the form ---------------------------------

  // The configuration the form stands for, and for each line the reader
  // will count, the control it came from.
  function form_config() {
    const lines = [];
    const controls = [];
    const add = (text, control) => {
      lines.push(`${text}\n`);
      const reads = Math.max(1, Math.ceil(encoder.encode(`${text}\n`).length / config_line_bytes));
      for (let n = 0; n < reads; ++n) controls.push(control);
    };
    if (form.core) add(`CORE: ${form.core.name}`, 'core');
    if (form.rom) add(`IPLROM: ${form.rom.name}`, 'iplrom');
    form.titles.forEach((title, k) => {
      add(`TITLE: ${title.name}`, title_id(k, 'name'));
      title.tapes.forEach((file, i) => add(`TAPEIMG: ${file.name}`, title_id(k, `tape-${i}`)));
      title.buttons.forEach((key, slot) => {
        if (key !== 'none') add(`${slot_names[slot]}: ${key}`, title_id(k, `button-${slot}`));
      });
    });
    return { text: lines.join(''), controls };
  }

  function picked_files() {
    const files = [];
    if (form.core) files.push({ file: form.core, control: 'core' });
    if (form.rom) files.push({ file: form.rom, control: 'iplrom' });
    form.titles.forEach((title, k) => title.tapes.forEach((file, i) =>
      files.push({ file, control: title_id(k, `tape-${i}`) })));
    return files;
  }

  const same_file = (a, b) => a.size === b.size && a.lastModified === b.lastModified;

  // The configuration names a file by its name alone: the first file of a
  // name is the one packed, and where another differs the page says so.
  function hand_files(config_text) {
    const by_name = new Map();
    const notes = [];
    for (const { file } of picked_files()) {
      const key = file.name.replaceAll('\\', '/');
      const first = by_name.get(key);
      if (file.name === config_name) {
        if (!notes.some((note) => note.includes(config_name))) {
          notes.push(`A picked file is named ${config_name}, the configuration's own name: ` +
            'rename it to pack it.');
        }
      } else if (first === undefined) {
        by_name.set(key, file);
      } else if (first !== file && !same_file(first, file)) {
        notes.push(`Two picked files share the name "${file.name}": ${config_name} names them alike, ` +
          'so the image holds the first one picked wherever the name stands.');
      }
    }
    const files = [{ key: config_name, blob: new Blob([config_text]) }];
    for (const [key, blob] of by_name) files.push({ key, blob });
    return { files, notes };
  }

  // ---- Results -------------------------------------------------------------

  let urls = [];

  function clear_result() {
    for (const url of urls) URL.revokeObjectURL(url);
    urls = [];
    for (const node of document.querySelectorAll('[aria-invalid]')) node.removeAttribute('aria-invalid');
    $('alert').hidden = true;
    $('alert').textContent = '';
    $('notes').replaceChildren();
    $('downloads').hidden = true;
    $('status').textContent = '';
    $('build-picture').replaceChildren();
    edit.cleared();
  }

  function show_alert(text) {
    $('alert').textContent = text;
    $('alert').hidden = false;
  }

  const message_text = (message) => message.replace(/\n$/, '');

  function offer_downloads(image, config) {
    const image_url = URL.createObjectURL(image);
    const config_url = URL.createObjectURL(config);
    urls.push(image_url, config_url);
    $('download-image').href = image_url;
    $('download-config').href = config_url;
    $('downloads').hidden = false;
  }

  function region_list(layout, titles) {
    const regions = [];
    if (layout.core_size >= 0) {
      regions.push({ kind: 'core', label: 'Emulator core', size: layout.core_size });
      regions.push({ kind: 'rom', label: 'IPL ROM', size: layout.ipl_rom_size });
    } else {
      regions.push({ kind: 'core-rom', label: 'Emulator core and IPL ROM', size: layout.directory_at });
    }
    regions.push({ kind: 'directory', label: 'Directory', size: layout.directory_size });
    titles.forEach((title, k) => regions.push({
      kind: `title-${k % 2}`, label: `Title ${k + 1} "${new TextDecoder().decode(title.name)}"`,
      size: title.size,
    }));
    return regions;
  }

  function picture(layout, titles) {
    const regions = region_list(layout, titles);
    const size = layout.image_size;
    const scale = Math.max(size, cartridge_space);
    const bar = el('div', { className: 'bar', role: 'img' });
    for (const region of regions) {
      const part = el('span', { className: `region-${region.kind}`,
                                title: `${region.label}: ${bytes_text(region.size)}` });
      part.style.width = `${(region.size / scale) * 100}%`;
      bar.append(part);
    }
    const too_large = size > cartridge_space;
    if (too_large) {
      const limit = el('span', { className: 'limit', title: "The console's 32 MiB" });
      limit.style.left = `${(cartridge_space / scale) * 100}%`;
      bar.append(limit);
    }
    const summary = too_large
      ? `Too large: the image is ${bytes_text(size)}, ${bytes_text(size - cartridge_space)} more ` +
        `than the console's 32 MiB (${bytes_text(cartridge_space)}) of cartridge space.`
      : `The image is ${bytes_text(size)}, ${((size / cartridge_space) * 100).toFixed(1)}% of the ` +
        `console's 32 MiB of cartridge space; ${bytes_text(cartridge_space - size)} are free.`;
    bar.setAttribute('aria-label', summary);
    const legend = el('ul', {}, ...regions.map((region) => el('li', {},
      el('span', { className: `swatch region-${region.kind}`, 'aria-hidden': 'true' }),
      `${region.label}: ${bytes_text(region.size)}`)));
    if (!too_large) {
      legend.append(el('li', {}, el('span', { className: 'swatch region-free', 'aria-hidden': 'true' }),
        `Free: ${bytes_text(cartridge_space - size)}`));
    }
    return el('figure', { className: 'picture' },
      el('figcaption', { className: too_large ? 'too-large' : '' }, summary), bar, legend);
  }

  function stopped_or_failed(result, show) {
    if (result.stopped) return true;
    if (result.failed === undefined) return false;
    show(`The page could not finish this run: ${result.failed}. Nothing was kept; you can run it again.`);
    return true;
  }

  // ---- Building -----------------------------------------------------------

  function control_for(result, controls) {
    switch (result.kind) {
      case failure.no_title:
        return 'add-title';
      case failure.no_tape_image: {
        const k = form.titles.findIndex((title) => title.tapes.length === 0);
        return k >= 0 ? title_id(k, 'tapes') : null;
      }
      case failure.core_not_found:
        return 'core';
      case failure.no_ipl_rom:
        return 'iplrom';
      case failure.too_many_titles:
        return form.titles.length > 16 ? title_id(16, 'name') : null;
      case failure.cannot_read:
      case failure.changed_while_writing:
      case failure.out_of_memory:
        return picked_files().find(({ file }) => file.name === result.text)?.control ?? null;
      default:
        return result.line > 0 ? controls[result.line - 1] ?? null : null;
    }
  }

  function mark(id) {
    const node = id && $(id);
    if (!node) return;
    node.setAttribute('aria-invalid', 'true');
    node.focus();
  }

  const build_progress = progress_in($('result'));

  async function build_by_hand() {
    clear_result();
    const config = form_config();
    const { files, notes } = hand_files(config.text);
    $('status').textContent = 'Building…';
    const result = await run('build', { type: 'pack', files }, build_progress);
    if (result.stopped) return;
    $('status').textContent = '';
    $('notes').replaceChildren(...notes.map((note) => el('li', {}, note)));
    if (stopped_or_failed(result, show_alert)) return;
    if (result.kind !== failure.none) {
      show_alert(message_text(result.message));
      mark(control_for(result, config.controls));
      return;
    }
    offer_downloads(result.image, new Blob([config.text], { type: 'text/plain' }));
    edit.offered(files[0].blob, result.sources, files);
    $('status').textContent = `Built QUENTARO.GBA, ${bytes_text(result.image.size)}.`;
    $('build-picture').append(picture(result.layout, result.titles));
  }

  function fill_form(result, found) {
    const role_file = (role) => found.get(result.sources.find((s) => s.role === role)?.key) ?? null;
    form.core = role_file(0);
    form.rom = role_file(1);
    form.titles = result.titles.map((title, k) => ({
      name: stored_name(title.name),
      tapes: result.sources.filter((s) => s.role === 2 && s.title === k).map((s) => found.get(s.key)),
      buttons: slot_names.map((_, slot) => title.buttons[slot] ?? 'none'),
      picker: -1,
    }));
    // The pickers' own choices give way to the folder's files.
    $('core').value = '';
    $('iplrom').value = '';
    show_chosen('core');
    show_chosen('rom');
    render_titles();
  }

  // A folder's files by their paths inside it, the folder's own name left out.
  function folder_files(list) {
    const files = [];
    for (const file of list) {
      const path = file.webkitRelativePath || file.name;
      const slash = path.indexOf('/');
      files.push({ key: slash >= 0 ? path.slice(slash + 1) : path, blob: file });
    }
    return files;
  }

  async function pack_folder(list) {
    await pack_files(folder_files(list));
  }

  // Opens files by their paths in a folder, [{ path, file, fromImage }], as
  // "Open a folder" opens a folder's files.
  const open_folder_entries = (entries) =>
    pack_files(entries.map(({ path, file }) => ({ key: path, blob: file })));

  async function pack_files(files) {
    clear_result();
    $('status').textContent = 'Packing the folder…';
    const result = await run('build', { type: 'pack', files }, build_progress);
    if (result.stopped) return;
    $('status').textContent = '';
    if (stopped_or_failed(result, show_alert)) return;
    if (result.kind !== failure.none) {
      show_alert(message_text(result.message));
      return;
    }
    const found = new Map(files.map((f) => [f.key, f.blob]));
    offer_downloads(result.image, found.get(config_name));
    edit.offered(found.get(config_name), result.sources, files);
    fill_form(result, found);
    $('status').textContent =
      `Packed the folder: QUENTARO.GBA, ${bytes_text(result.image.size)}. Its titles are in the form.`;
    $('build-picture').append(picture(result.layout, result.titles));
  }

  // ---- Listing -------------------------------------------------------------

  function titles_table(titles) {
    const head = el('tr', {}, ...['Title', 'Name', 'Tape data', 'At', ...slot_names]
      .map((text) => el('th', { scope: 'col' }, text)));
    const rows = titles.map((title, k) => el('tr', {},
      el('td', { className: 'number' }, String(k + 1)),
      el('td', {}, new TextDecoder().decode(title.name)),
      el('td', { className: 'number' }, bytes_text(title.size)),
      el('td', { className: 'number' }, String(title.at)),
      ...slot_names.map((_, slot) => el('td', {}, title.buttons[slot] ?? ''))));
    return el('table', { 'aria-labelledby': 'list-titles-caption' },
      el('caption', { id: 'list-titles-caption' }, 'Titles'), el('thead', {}, head),
      el('tbody', {}, ...rows));
  }

  const list_progress = progress_in($('list-section'));

  async function list_image(file) {
    edit.listed(null);
    $('listing').textContent = '';
    $('list-titles').replaceChildren();
    $('list-picture').replaceChildren();
    const job = { type: 'list', name: file.name, files: [{ key: file.name, blob: file }] };
    const result = await run('list', job, list_progress);
    if (stopped_or_failed(result, (text) => { $('listing').textContent = text; })) return;
    $('listing').textContent = result.listing;
    if (!result.listed) return;
    $('list-titles').append(titles_table(result.titles));
    $('list-picture').append(picture(result.layout, result.titles));
    edit.listed(file);
  }

  // ---- Wiring --------------------------------------------------------------

  const edit = quentaro_edit({ el, run, config_name, openFolderEntries: open_folder_entries });

  $('core').onchange = () => { form.core = $('core').files[0] ?? null; show_chosen('core'); };
  $('iplrom').onchange = () => { form.rom = $('iplrom').files[0] ?? null; show_chosen('rom'); };
  $('add-title').onclick = () => {
    form.titles.push(new_title());
    render_titles({ id: title_id(form.titles.length - 1, 'name') });
  };
  $('build').onclick = () => build_by_hand();
  $('folder').onchange = () => {
    const list = [...$('folder').files];
    $('folder').value = '';
    if (list.length) pack_folder(list);
  };
  $('open-image').onchange = () => {
    const file = $('open-image').files[0];
    $('open-image').value = '';
    if (file) list_image(file);
  };

  run('keys', { type: 'keys', files: [] }).then((result) => {
    keys = result.keys ?? [];
    render_titles();
    document.body.dataset.ready = 'true';
  });
})();
