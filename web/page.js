'use strict';
// The page: a form that stands for a configuration, and the results of the
// module's runs. Packing and listing are done by the tools' own C++ in a
// worker; this script only writes configuration text from the form, hands
// files over and shows what comes back. Whatever the C++ decides (the key
// table, what a line can carry, the failure kinds) it asks the module.
(() => {
  const slot_names = ['A', 'B', 'L', 'R', 'START'];
  const config_name = 'QUENTARO.CFG';
  const image_name = 'QUENTARO.GBA';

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

  const number_format = new Intl.NumberFormat('en');
  const bytes_text = (n) => `${number_format.format(n)} ${n === 1 ? 'byte' : 'bytes'}`;
  const mib_text = (n) => `${(n / 1048576).toFixed(1)} MiB`;
  const text_of = (bytes) => new TextDecoder().decode(bytes);

  // The stored bytes of a name as text. A name cut inside a character loses
  // the cut character's bytes, which a stream decoder holds back.
  const stored_name = (bytes) => new TextDecoder().decode(bytes, { stream: true });

  // ---- The module ----------------------------------------------------------

  function hex_bytes(hex) {
    const bytes = new Uint8Array(hex.length >> 1);
    for (let i = 0; i < bytes.length; ++i) bytes[i] = parseInt(hex.substr(2 * i, 2), 16);
    return bytes;
  }

  const module_ready = WebAssembly.compile(hex_bytes($('module-hex').textContent.trim()));

  // What the page takes from the module: named numbers, the key table and
  // the line check, from an instance of its own on this thread.
  const facts = { failure: {}, role: {}, subject: {}, host: {}, fit: {}, limit: {}, keys: [] };
  let fit_value = null;
  let line_value = null;  // the bytes the reader takes as a line's value

  function load_facts(module) {
    const host = {};
    for (const { module: from, name } of WebAssembly.Module.imports(module)) {
      if (from === 'host') host[name] = () => 0;
    }
    let instance = null;
    const text = (ptr, length) => text_of(new Uint8Array(instance.exports.memory.buffer, ptr, length));
    host.constant = (group, group_length, name, name_length, value) => {
      (facts[text(group, group_length)] ||= {})[text(name, name_length)] = value;
    };
    host.key = (name, length, row, mask) => facts.keys.push({ name: text(name, length), row, mask });
    instance = new WebAssembly.Instance(module, { host });
    const exports = instance.exports;
    exports._initialize();
    exports.constants();
    exports.key_table();
    const put = (bytes) => {
      const ptr = exports.allocate(Math.max(bytes.length, 1));
      new Uint8Array(exports.memory.buffer, ptr, bytes.length).set(bytes);
      return ptr;
    };
    line_value = (bytes) => {
      const ptr = put(bytes);
      const into = exports.allocate(Math.max(bytes.length, 1));
      const length = exports.line_value(ptr, bytes.length, into);
      const value = new Uint8Array(exports.memory.buffer, into, length).slice();
      exports.release(into);
      exports.release(ptr);
      return value;
    };
    fit_value = (keyword, bytes, as_path = 0) => {
      const word = encoder.encode(`${keyword}\0`);
      const word_ptr = put(word);
      const value_ptr = put(bytes);
      const fit = exports.line_fit(word_ptr, value_ptr, bytes.length, as_path);
      exports.release(value_ptr);
      exports.release(word_ptr);
      return fit;
    };
  }

  const worker_url = URL.createObjectURL(
    new Blob([$('worker-source').textContent], { type: 'text/javascript' }));

  // Every run has a worker of its own, started ahead so that a run does not
  // wait for it: two are kept ready (a folder runs two at once), never used twice.
  const spares = [];
  function fresh_worker() {
    const worker = spares.shift() ?? new Worker(worker_url);
    setTimeout(() => { while (spares.length < 2) spares.push(new Worker(worker_url)); });
    return worker;
  }

  // One run at a time in each lane; a new run in a lane ends the one before,
  // so that nothing left running can stand in the way of the next.
  const lanes = new Map();

  // A job as the worker takes it: its files as one Blob of them all, back to
  // back, with each one's key and size.
  const joined = new WeakMap();  // the files of a folder, joined once for its two runs
  function handed_over(job) {
    if (!joined.has(job.files)) joined.set(job.files, new Blob(job.files.map((f) => f.blob)));
    return { ...job, host: facts.host, data: joined.get(job.files),
             files: job.files.map((f) => ({ key: f.key, size: f.blob.size })) };
  }

  async function run(lane, job, progress) {
    let module;
    try {
      module = await module_ready;
    } catch (error) {
      return { failed: `its WebAssembly module did not start (${error.message || error})` };
    }
    lanes.get(lane)?.stop();
    return new Promise((resolve) => {
      let worker;
      try {
        worker = fresh_worker();
      } catch (error) {
        resolve({ failed: `its worker did not start (${error.message || error})` });
        return;
      }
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
      worker.postMessage({ module, job: handed_over(job) });
    });
  }

  function progress_in(container, before) {
    const label = el('span', { id: `${container.id}-progress` });
    const bar = el('progress', { max: 1, value: 0, 'aria-labelledby': label.id });
    const box = el('div', { className: 'progress', hidden: true }, label, ' ', bar);
    before.before(box);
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

  const announce = (text) => { $('announce').textContent = text; };

  // ---- The form: a model, and a view that changes only what a click changes --

  // A file of the form: a picked File, a folder's file, or a path the
  // folder's configuration named that is not there (file null).
  const file_entry = (file, name, { fromImage = false, nested = false } = {}) =>
    ({ file, name, fromImage, nested });

  let next_id = 0;
  const form = { core: null, rom: null, titles: [] };
  let changed = false;

  const title_id = (title, what) => `t${title.id}-${what}`;
  const tape_id = (tape, what = '') => `tape${tape.id}${what && `-${what}`}`;
  const title_number = (title) => form.titles.indexOf(title) + 1;

  function edited() { changed = true; }

  function new_title(name = '', stored = null) {
    return { id: ++next_id, name, stored, tapes: [], buttons: slot_names.map(() => 'none'),
             picker: -1, view: null };
  }

  // What no line can carry, said by the name as it is typed.
  function name_warning(title) {
    const bytes = title.stored ?? encoder.encode(title.name);
    if (bytes.length === 0) return '';
    const fit = title_line_value(title).fit;
    if (fit === facts.fit.breaks_line) return 'A name cannot hold a line break.';
    if (fit === facts.fit.too_long) {
      return `The name is ${bytes_text(bytes.length)}, more than a line of ${config_name} holds: ` +
        'shorten it to build.';
    }
    const notes = [];
    if (fit === facts.fit.space_at_end) notes.push('Spaces at its start and end are dropped.');
    const kept = line_value(encoder.encode(title.name));
    const limit = facts.limit.name_bytes;
    if (!title.stored && kept.length > limit) {
      const whole = stored_name(kept.slice(0, limit));
      const cut = encoder.encode(whole).length < limit;
      notes.push(`The name is ${kept.length} bytes in UTF-8; only the first ${limit} are kept: ` +
        `"${text_of(kept.slice(0, limit))}"${cut ? ', its last character cut in two.' : '.'}`);
    }
    return notes.join(' ');
  }

  function file_text(entry) {
    if (!entry.file) return `${entry.name}: not in the folder`;
    return `${entry.name}, ${bytes_text(entry.file.size)}${entry.fromImage ? ' (taken from the image)' : ''}`;
  }

  function show_chosen(which) {
    const entry = form[which];
    const chosen = $(`${which === 'core' ? 'core' : 'iplrom'}-chosen`);
    chosen.textContent = entry ? file_text(entry) : 'Required: none chosen';
    chosen.classList.toggle('missing', !!entry && !entry.file);
  }

  let key_menu = null;  // one menu of every key, cloned for each button
  const menu_fills = new WeakMap();

  // A button's menu holds only its key until it is first used: a form of
  // 80 menus of 65 keys would otherwise take long to make and to lay out.
  function key_options(value) {
    const select = el('select', {}, el('option', { value: 'none' }, 'none'));
    if (value !== 'none') select.append(el('option', { value }, value));
    select.value = value;
    const uses = ['focus', 'pointerdown', 'mousedown', 'touchstart', 'keydown'];
    const fill = () => {
      if (!menu_fills.delete(select)) return;
      for (const use of uses) select.removeEventListener(use, fill, true);
      key_menu ??= el('select', {}, el('option', { value: 'none' }, 'none'),
        ...facts.keys.map((key) => el('option', { value: key.name }, key.name)));
      const chosen = select.value;
      select.replaceChildren(...key_menu.cloneNode(true).children);
      select.value = chosen;
    };
    for (const use of uses) select.addEventListener(use, fill, true);
    menu_fills.set(select, fill);
    return select;
  }

  function move_button(title, tape, by) {
    const label = by < 0 ? 'Move up' : 'Move down';
    const b = el('button', { type: 'button', id: tape_id(tape, by < 0 ? 'up' : 'down'),
                             'aria-describedby': tape_id(tape, 'name') }, label);
    b.onclick = () => {
      const i = title.tapes.indexOf(tape);
      const j = i + by;
      if (j < 0 || j >= title.tapes.length) return;
      [title.tapes[i], title.tapes[j]] = [title.tapes[j], title.tapes[i]];
      const list = title.view.list;
      if (by < 0) list.insertBefore(tape.view, title.tapes[i].view);
      else list.insertBefore(title.tapes[i].view, tape.view);
      tape_edges(title);
      edited();
      // At the end of the list, the same button is gone: the tape itself
      // keeps the focus rather than the button that undoes the move.
      if (b.disabled) tape.view.focus();
      else b.focus();
      announce(`${tape.entry.name} is now tape ${j + 1} of ${title.tapes.length}.`);
    };
    return b;
  }

  function tape_view(title, tape) {
    const name = el('span', { className: 'tape-name', id: tape_id(tape, 'name') }, file_text(tape.entry));
    const item = el('li', { id: tape_id(tape), tabIndex: -1, 'aria-labelledby': name.id }, name);
    const remove = el('button', { type: 'button', id: tape_id(tape, 'remove'),
                                  'aria-describedby': name.id }, 'Remove');
    remove.onclick = () => {
      const i = title.tapes.indexOf(tape);
      title.tapes.splice(i, 1);
      item.remove();
      tape_edges(title);
      edited();
      const next = title.tapes[Math.min(i, title.tapes.length - 1)];
      if (next) $(tape_id(next, 'remove')).focus();
      else $(title_id(title, 'tapes')).focus();
      announce(`Removed ${tape.entry.name}.`);
    };
    const problem = file_name_problem(tape.entry);
    item.append(move_button(title, tape, -1), ' ', move_button(title, tape, 1), ' ', remove);
    if (problem) item.append(el('p', { className: 'warn' }, problem));
    return item;
  }

  // Only the first and last places' buttons change as tapes come and go.
  function tape_edges(title) {
    title.tapes.forEach((tape, i) => {
      tape.view.querySelector(`#${tape_id(tape, 'up')}`).disabled = i === 0;
      tape.view.querySelector(`#${tape_id(tape, 'down')}`).disabled = i === title.tapes.length - 1;
    });
  }

  function add_tapes(title, entries) {
    const fresh = entries.map((entry) => ({ id: ++next_id, entry, view: null }));
    for (const tape of fresh) {
      tape.view = tape_view(title, tape);
      title.view.list.append(tape.view);
    }
    title.tapes.push(...fresh);
    tape_edges(title);
  }

  // Rows of the key picker, each named by the keys it holds.
  function key_rows() {
    const rows = [];
    for (const key of facts.keys) (rows[key.row] ||= []).push(key);
    return rows.filter(Boolean);
  }

  function close_picker(title, focus) {
    const slot = title.picker;
    if (slot < 0) return;
    title.picker = -1;
    title.view.picker_box.replaceChildren();
    $(title_id(title, `picker-${slot}`)).setAttribute('aria-expanded', 'false');
    if (focus) $(focus).focus();
  }

  function open_picker(title, slot) {
    close_picker(title);
    title.picker = slot;
    const toggle = $(title_id(title, `picker-${slot}`));
    toggle.setAttribute('aria-expanded', 'true');
    const heading_id = title_id(title, 'keys-heading');
    const heading = el('p', { className: 'keys-heading', id: heading_id },
      `Key for ${slot_names[slot]} of Title ${title_number(title)}`);
    const picker = el('div', { className: 'keys', role: 'group', id: title_id(title, 'keys'),
                               'aria-labelledby': heading_id }, heading);
    const grid = [];
    const key_button = (key, text) => {
      const b = el('button', { type: 'button', tabIndex: -1,
                               'aria-pressed': String(title.buttons[slot] === key) }, text);
      b.onclick = () => {
        title.buttons[slot] = key;
        const select = $(title_id(title, `button-${slot}`));
        menu_fills.get(select)?.();
        select.value = key;
        edited();
        close_picker(title, title_id(title, `button-${slot}`));
      };
      return b;
    };
    const none = key_button('none', 'none');
    picker.append(el('div', { className: 'key-row' }, none));
    grid.push([none]);
    for (const row of key_rows()) {
      const buttons = row.map((key) => key_button(key.name, key.name));
      picker.append(el('div', { className: 'key-row', role: 'group',
                                'aria-label': `${row[0].name} to ${row[row.length - 1].name}` },
        ...buttons));
      grid.push(buttons);
    }
    // One stop for Tab: the chosen key; the arrow keys move inside.
    const all = grid.flat();
    const chosen = all.find((b) => b.getAttribute('aria-pressed') === 'true') ?? none;
    chosen.tabIndex = 0;
    picker.onkeydown = (event) => {
      if (event.key === 'Escape') {
        close_picker(title, toggle.id);
        return;
      }
      const r = grid.findIndex((row) => row.includes(event.target));
      if (r < 0) return;
      const c = grid[r].indexOf(event.target);
      const at = (row, col) => grid[row][Math.min(col, grid[row].length - 1)];
      const moves = {
        ArrowLeft: () => grid[r][Math.max(c - 1, 0)],
        ArrowRight: () => grid[r][Math.min(c + 1, grid[r].length - 1)],
        ArrowUp: () => at(Math.max(r - 1, 0), c),
        ArrowDown: () => at(Math.min(r + 1, grid.length - 1), c),
        Home: () => grid[r][0],
        End: () => grid[r][grid[r].length - 1],
      };
      const target = moves[event.key]?.();
      if (!target) return;
      event.preventDefault();
      for (const b of all) b.tabIndex = -1;
      target.tabIndex = 0;
      target.focus();
    };
    title.view.picker_box.append(picker);
    chosen.focus();
  }

  function button_choice(title, slot) {
    const id = title_id(title, `button-${slot}`);
    const select = key_options(title.buttons[slot]);
    select.id = id;
    select.onchange = () => {
      title.buttons[slot] = select.value;
      edited();
      if (title.picker === slot) close_picker(title);
    };
    const toggle = el('button', { type: 'button', id: title_id(title, `picker-${slot}`),
                                  'aria-expanded': 'false',
                                  'aria-label': `Key picker for ${slot_names[slot]}` }, 'Keys');
    toggle.onclick = () => {
      if (title.picker === slot) close_picker(title, toggle.id);
      else open_picker(title, slot);
    };
    return el('div', { className: 'button-pick' },
      el('label', { htmlFor: id }, slot_names[slot]), el('div', {}, select, toggle));
  }

  function title_view(title) {
    const legend = el('legend', {});
    const set = el('fieldset', { className: 'title', id: title_id(title, 'group') }, legend);

    const name_id = title_id(title, 'name');
    const name = el('input', { type: 'text', id: name_id, value: title.name, autocomplete: 'off',
                               spellcheck: false });
    const warning = el('p', { className: 'warn', id: `${name_id}-warning` });
    name.setAttribute('aria-describedby', warning.id);
    name.oninput = () => {
      title.name = name.value;
      title.stored = null;  // edited: the text now stands for the name
      warning.textContent = name_warning(title);
      edited();
    };

    const tapes_id = title_id(title, 'tapes');
    const tapes = el('input', { type: 'file', id: tapes_id, multiple: true });
    tapes.onchange = () => {
      add_tapes(title, [...tapes.files].map((file) => file_entry(file, file.name)));
      tapes.value = '';
      edited();
    };
    const list = el('ol', { className: 'tapes' });
    const drop_hint = el('p', { className: 'drop-hint', hidden: true }, 'Drop the tapes here to add them');
    const drop_zone = el('div', { className: 'tape-drop', 'data-title': String(title.id) },
      el('div', { className: 'field' }, el('label', { htmlFor: tapes_id }, 'Tape images'),
        chooser(tapes, 'Choose files…')),
      drop_hint, list);

    const remove = el('button', { type: 'button', id: title_id(title, 'remove') }, 'Remove title');
    remove.onclick = () => {
      const k = form.titles.indexOf(title);
      form.titles.splice(k, 1);
      set.remove();
      number_titles(k);
      edited();
      const next = form.titles[Math.min(k, form.titles.length - 1)];
      $(next ? title_id(next, 'name') : 'add-title').focus();
      announce(`Removed title ${k + 1}.`);
    };

    const picker_box = el('div', {});
    set.append(
      el('div', { className: 'row' },
        el('div', { className: 'field' }, el('label', { htmlFor: name_id }, 'Name'), name)),
      warning, drop_zone,
      el('div', { className: 'buttons' }, ...slot_names.map((_, slot) => button_choice(title, slot))),
      picker_box,
      el('p', {}, remove));
    title.view = { set, legend, list, picker_box, warning, drop: drop_zone, drop_hint };
    add_tapes(title, title.tapes.splice(0).map((tape) => tape.entry));
    warning.textContent = name_warning(title);
    return set;
  }

  // Numbers and names that count titles, from title k on.
  function number_titles(k = 0) {
    for (let n = k; n < form.titles.length; ++n) {
      const { view } = form.titles[n];
      view.legend.textContent = `Title ${n + 1}`;
      view.list.setAttribute('aria-label', `Tapes of title ${n + 1}`);
      const heading = view.picker_box.querySelector('.keys-heading');
      if (heading) heading.textContent = heading.textContent.replace(/\d+$/, String(n + 1));
    }
    $('add-title').disabled = form.titles.length > facts.limit.titles;  // one past, to see the refusal
  }

  function add_title(title) {
    form.titles.push(title);
    $('titles').append(title_view(title));
    number_titles(form.titles.length - 1);
  }

  function replace_titles(titles) {
    form.titles = [];
    $('titles').replaceChildren();
    const fragment = document.createDocumentFragment();
    for (const title of titles) {
      form.titles.push(title);
      fragment.append(title_view(title));
    }
    $('titles').append(fragment);
    number_titles();
  }

  // ---- Configuration text from the form ---------------------------------

  // The bytes a title's line carries: its stored bytes until it is edited. A
  // stored name of full length that ends in whitespace gets one more byte,
  // which the reader cuts, so that the whitespace stays.
  function title_line_value(title) {
    if (!title.stored) {
      const bytes = encoder.encode(title.name);
      return { bytes, fit: fit_value('TITLE', bytes) };
    }
    let bytes = title.stored;
    let fit = fit_value('TITLE', bytes);
    if (fit === facts.fit.space_at_end && bytes.length === facts.limit.name_bytes &&
        fit_value('TITLE', bytes.subarray(0, 1)) === facts.fit.fits) {
      bytes = new Uint8Array([...bytes, 0x2e]);
      fit = fit_value('TITLE', bytes);
    }
    return { bytes, fit };
  }

  const path_kind = (entry) => (entry.nested ? 2 : 1);

  function file_name_problem(entry) {
    if (!entry.file) return '';
    const fit = fit_value('TAPEIMG', encoder.encode(entry.name), path_kind(entry));
    if (fit === facts.fit.fits) return '';
    return `No line of ${config_name} can name "${entry.name}" as it is: it gets another name there, ` +
      'given beside the download.';
  }

  // A name for a file that a line can carry: the characters a line cannot
  // hold become "_", and a name too long is shortened.
  function line_safe_name(name, fallback) {
    let safe = name.replace(/[\u0000-\u001f\\/]/g, '_').trim();
    while (safe && fit_value('TAPEIMG', encoder.encode(safe), 1) === facts.fit.too_long) {
      safe = safe.slice(0, -1).trim();
    }
    return safe && fit_value('TAPEIMG', encoder.encode(safe), 1) === facts.fit.fits ? safe : fallback;
  }

  function numbered(name, n) {
    const slash = name.lastIndexOf('/');
    const dot = name.lastIndexOf('.');
    const at = dot > slash + 1 ? dot : name.length;
    return `${name.slice(0, at)} (${n})${name.slice(at)}`;
  }

  // The name of each picked file in the configuration: its own, unless that
  // is taken by another file, by the configuration or the image (letter case
  // aside, as on Windows and macOS), or no line can carry it.
  function config_names(items) {
    const names = new Map();  // entry -> its name in the configuration
    const taken = new Set([config_name.toLowerCase(), image_name.toLowerCase()]);
    for (const { entry } of items) {
      if (names.has(entry)) continue;
      if (!entry.file) {  // not there: named as the folder named it
        names.set(entry, entry.name);
        continue;
      }
      let base = entry.name;
      if (fit_value('TAPEIMG', encoder.encode(base), path_kind(entry)) !== facts.fit.fits) {
        base = line_safe_name(base, 'file');
      }
      let name = base;
      for (let n = 2; taken.has(name.toLowerCase()); ++n) name = numbered(base, n);
      taken.add(name.toLowerCase());
      names.set(entry, name);
    }
    return names;
  }

  function picked_items() {
    const items = [];
    if (form.core) items.push({ entry: form.core, control: 'core', label: 'Emulator core' });
    if (form.rom) items.push({ entry: form.rom, control: 'iplrom', label: 'IPL ROM' });
    form.titles.forEach((title, k) => title.tapes.forEach((tape, i) => items.push({
      entry: tape.entry, control: tape_id(tape), label: `Title ${k + 1}, tape ${i + 1}`,
    })));
    return items;
  }

  // The configuration the form stands for, as bytes, with the control that
  // each line came from; or the first control whose value no line carries.
  function form_config() {
    const parts = [];
    const controls = [];
    const items = picked_items();
    const names = config_names(items);
    const add = (keyword, bytes, control, label) => {
      parts.push(encoder.encode(`${keyword}: `), bytes, encoder.encode('\n'));
      controls.push({ control, label });
    };
    const name_of = (entry) => encoder.encode(names.get(entry));
    if (form.core) add('CORE', name_of(form.core), 'core', 'Emulator core');
    if (form.rom) add('IPLROM', name_of(form.rom), 'iplrom', 'IPL ROM');
    for (const [k, title] of form.titles.entries()) {
      const value = title_line_value(title);
      const label = `Title ${k + 1}, Name`;
      if (value.fit === facts.fit.breaks_line || value.fit === facts.fit.too_long) {
        return { problem: { control: title_id(title, 'name'), text: `${label}: ${name_warning(title)}` } };
      }
      add('TITLE', value.bytes, title_id(title, 'name'), label);
      title.tapes.forEach((tape, i) => add('TAPEIMG', name_of(tape.entry), tape_id(tape),
        `Title ${k + 1}, tape ${i + 1} (${tape.entry.name})`));
      title.buttons.forEach((key, slot) => {
        if (key !== 'none') {
          add(slot_names[slot], encoder.encode(key), title_id(title, `button-${slot}`),
            `Title ${k + 1}, ${slot_names[slot]}`);
        }
      });
    }
    const config = new Blob(parts, { type: 'text/plain' });
    const files = [{ key: config_name, blob: config }];
    const handed = new Set();
    const renames = [];
    for (const item of items) {
      const name = names.get(item.entry);
      if (!item.entry.file || handed.has(name)) continue;
      handed.add(name);
      files.push({ key: name, blob: item.entry.file });
      if (name !== item.entry.name) renames.push({ ...item, name });
    }
    return { config, controls, items, files, renames };
  }

  // ---- Results -------------------------------------------------------------

  let urls = [];

  // The alert stands by the control it is about, and in the result otherwise.
  function place_alert(beside) {
    const alert = $('alert');
    if (beside) beside.after(alert);
    else $('status').after(alert);
  }

  function clear_result() {
    for (const url of urls) URL.revokeObjectURL(url);
    urls = [];
    for (const node of document.querySelectorAll('[aria-invalid]')) node.removeAttribute('aria-invalid');
    for (const node of document.querySelectorAll('.chooser.invalid')) node.classList.remove('invalid');
    place_alert(null);
    $('alert').hidden = true;
    $('alert').textContent = '';
    $('notes').replaceChildren();
    $('downloads').hidden = true;
    $('download-image').removeAttribute('href');
    $('download-config').removeAttribute('href');
    $('renames').replaceChildren();
    $('config-text').textContent = '';
    $('status').textContent = '';
    $('build-picture').replaceChildren();
    $('result').hidden = false;
    edit.cleared();
  }

  function show_notes(notes) {
    $('notes').replaceChildren(...notes.map((note) => el('li', {}, note)));
  }

  // The outcome brought into view and given the focus: the control a
  // refusal is about, with its alert beside it, or the result.
  function show_outcome(control) {
    const target = control && $(control);
    if (target) {
      target.setAttribute('aria-invalid', 'true');
      target.parentElement.classList.toggle('invalid', target.parentElement.classList.contains('chooser'));
      place_alert(target.closest('.pick, .field, li, .actions') ?? target);
      target.scrollIntoView({ block: 'center' });
      target.focus({ preventScroll: true });
      return;
    }
    const focus = $('alert').hidden ? $('status') : $('alert');
    $('result').scrollIntoView({ block: 'start' });
    focus.focus({ preventScroll: true });
  }

  function show_alert(text) {
    $('alert').textContent = text;
    $('alert').hidden = false;
  }

  const message_text = (message) => message.replace(/\n$/, '');

  async function offer_downloads(image, config) {
    const image_url = URL.createObjectURL(image);
    const config_url = URL.createObjectURL(config);
    urls.push(image_url, config_url);
    $('download-image').href = image_url;
    $('download-config').href = config_url;
    $('config-text').textContent = text_of(new Uint8Array(await config.arrayBuffer()));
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
      kind: `title-${k}`, label: `Title ${k + 1} "${text_of(title.name)}"`, size: title.size,
    }));
    return regions;
  }

  function picture(layout, titles) {
    const regions = region_list(layout, titles);
    const size = layout.image_size;
    const cartridge_space = facts.limit.cartridge_space;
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

  // The control of the form that a refusal's subject names.
  function subject_control(refused) {
    if (!refused) return null;
    const title = form.titles[refused.title];
    switch (refused.subject) {
      case facts.subject.core: return 'core';
      case facts.subject.ipl_rom: return 'iplrom';
      case facts.subject.titles: return 'add-title';
      case facts.subject.tapes: return title ? title_id(title, 'tapes') : null;
      case facts.subject.tape: {
        const tape = title?.tapes[refused.tape];
        return tape ? tape_id(tape) : null;
      }
      default: return null;
    }
  }

  // The name a message gives a control that no line of the configuration stands for.
  function control_label(control) {
    const fixed = { core: 'Emulator core', iplrom: 'IPL ROM', 'add-title': 'Titles' }[control];
    if (fixed) return fixed;
    const title = form.titles.find((t) => control === title_id(t, 'tapes'));
    return title ? `Title ${title_number(title)}, Tape images` : undefined;
  }

  // ---- Building -----------------------------------------------------------

  // A hand build's refusal: its control, and its message with the control's
  // name where the command line gives a line of a text the user never saw.
  function hand_refusal(result, config) {
    const by_line = result.line > 0 ? config.controls[result.line - 1] : null;
    const by_text = result.text ? config.items.find(({ entry }) => entry.name === result.text) ??
      config.renames.find(({ name }) => name === result.text) : null;
    const control = subject_control(result.refused) ?? by_line?.control ?? by_text?.control ?? null;
    const label = control_label(control) ?? config.controls.find((c) => c.control === control)?.label ??
      by_text?.label;
    let text = message_text(result.message);
    const prefix = `${result.line}: `;
    if (result.line > 0 && text.startsWith(prefix) && label) text = `${label}: ${text.slice(prefix.length)}`;
    return { control, text };
  }

  const build_progress = progress_in($('result'), $('status'));

  async function build_by_hand() {
    clear_result();
    const config = form_config();
    if (config.problem) {
      show_alert(config.problem.text);
      show_outcome(config.problem.control);
      return;
    }
    $('status').textContent = 'Building…';
    const result = await run('build', { type: 'pack', files: config.files }, build_progress);
    if (result.stopped) return;
    $('status').textContent = '';
    if (stopped_or_failed(result, show_alert)) {
      show_outcome(null);
      return;
    }
    if (result.kind !== facts.failure.none) {
      const refusal = hand_refusal(result, config);
      show_alert(refusal.text);
      show_outcome(refusal.control);
      return;
    }
    await offer_downloads(result.image, config.config);
    edit.offered(config.config, result.sources, config.files);
    $('renames').replaceChildren(...config.renames.map((item) => el('li', {},
      `Save the file picked as ${item.label} (${item.entry.name}, ${bytes_text(item.entry.file.size)}) ` +
      `as "${item.name}".`)));
    $('status').textContent = `Built ${image_name}, ${bytes_text(result.image.size)}.`;
    $('build-picture').append(picture(result.layout, result.titles));
    show_outcome(null);
  }

  // The form as the folder's configuration has it, up to where its run stopped.
  function fill_form(result, found, marks) {
    const entries = new Map();
    const entry_for = (source) => {
      if (!entries.has(source.key)) {
        entries.set(source.key, file_entry(found.get(source.key) ?? null, source.key,
          { fromImage: marks.get(source.key) ?? false, nested: true }));
      }
      return entries.get(source.key);
    };
    const role_entry = (role) => {
      const source = result.sources.find((s) => s.role === role);
      return source ? entry_for(source) : null;
    };
    form.core = role_entry(facts.role.core);
    form.rom = role_entry(facts.role.ipl_rom);
    const titles = result.titles.map((title, k) => {
      const t = new_title(stored_name(title.name), title.name);
      t.tapes = result.sources.filter((s) => s.role === facts.role.tape && s.title === k)
        .map((s) => ({ entry: entry_for(s) }));
      t.buttons = slot_names.map((_, slot) => title.buttons[slot] ?? 'none');
      return t;
    });
    // The pickers' own choices give way to the folder's files.
    $('core').value = '';
    $('iplrom').value = '';
    show_chosen('core');
    show_chosen('rom');
    replace_titles(titles);
    changed = false;
  }

  // Packs a folder's files, given by their paths inside it with '/', and
  // fills the form from its configuration. The folder picker, a dropped
  // folder and an image opened for editing all come this way.
  // `what` names them in the status: an image opened for editing is no folder.
  async function openFolderEntries(list, { what = 'the folder' } = {}) {
    clear_result();
    const files = list.map(({ path, file }) => ({ key: path, blob: file }));
    const marks = new Map(list.map(({ path, fromImage }) => [path, !!fromImage]));
    const found = new Map(files.map((f) => [f.key, f.blob]));
    $('status').textContent = `Packing ${what}…`;
    // The image is made while a second run, which reads no file's bytes,
    // gives the configuration for the form: the form is filled meanwhile.
    const packing = run('build', { type: 'pack', files }, build_progress);
    const checked = await run('check', { type: 'check', files });
    if (checked.stopped) return;
    if (stopped_or_failed(checked, show_alert)) {
      lanes.get('build')?.stop();
      $('status').textContent = '';
      show_outcome(null);
      return;
    }
    fill_form(checked, found, marks);
    const result = checked.kind === facts.failure.none ? await packing : checked;
    if (result !== checked) lanes.get('build')?.stop();
    if (result.stopped) return;
    $('status').textContent = '';
    if (stopped_or_failed(result, show_alert)) {
      show_outcome(null);
      return;
    }
    if (result.kind !== facts.failure.none) {
      show_alert(message_text(result.message));
      if (result.kind === facts.failure.cannot_find) {
        show_notes([`If "${result.text}" is in the folder, it may be a symbolic link or have a name ` +
          'that is not UTF-8: a browser gives a page neither.']);
      }
      show_outcome(subject_control(result.refused));
      return;
    }
    await offer_downloads(result.image, found.get(config_name));
    edit.offered(found.get(config_name), result.sources, files);
    $('status').textContent =
      `Packed ${what}: ${image_name}, ${bytes_text(result.image.size)}. Its titles are in the form.`;
    $('build-picture').append(picture(result.layout, result.titles));
    show_outcome(null);
  }

  // A folder's files by their paths inside it, the folder's own name left out.
  function folder_entries(list) {
    return list.map((file) => {
      const path = file.webkitRelativePath || file.name;
      const slash = path.indexOf('/');
      return { path: slash >= 0 ? path.slice(slash + 1) : path, file };
    });
  }

  // ---- Listing -------------------------------------------------------------

  function titles_table(titles) {
    const head = el('tr', {}, ...['Title', 'Name', 'Tape data', 'At', ...slot_names]
      .map((text) => el('th', { scope: 'col' }, text)));
    const rows = titles.map((title, k) => el('tr', {},
      el('td', { className: 'number' }, String(k + 1)),
      el('td', {}, text_of(title.name)),
      el('td', { className: 'number' }, bytes_text(title.size)),
      el('td', { className: 'number' }, String(title.at)),
      ...slot_names.map((_, slot) => el('td', {}, title.buttons[slot] ?? ''))));
    return el('table', { 'aria-labelledby': 'list-titles-caption' },
      el('caption', { id: 'list-titles-caption' }, 'Titles'), el('thead', {}, head),
      el('tbody', {}, ...rows));
  }

  const list_progress = progress_in($('list-section'), $('listing-heading'));

  function show_listing(text) {
    $('listing').textContent = text;
    $('listing-heading').hidden = false;
    $('listing').hidden = false;
    $('list-section').scrollIntoView({ block: 'start' });
    $('listing').focus({ preventScroll: true });
  }

  async function list_image(file) {
    edit.listed(null);
    $('listing').textContent = '';
    $('list-titles').replaceChildren();
    $('list-picture').replaceChildren();
    const job = { type: 'list', name: file.name, files: [{ key: file.name, blob: file }] };
    const result = await run('list', job, list_progress);
    if (result.stopped) return;
    if (stopped_or_failed(result, show_listing)) return;
    if (result.listed) {
      $('list-titles').append(titles_table(result.titles));
      $('list-picture').append(picture(result.layout, result.titles));
      edit.listed(file);
    }
    show_listing(result.listing);
  }

  // ---- Dropping files ------------------------------------------------------

  // A dropped folder's files, by their paths inside it.
  async function dropped_folder(directory) {
    const entries = [];
    const read_all = (reader) => new Promise((resolve, reject) => {
      const batch = [];
      const next = () => reader.readEntries((some) => {
        if (some.length === 0) resolve(batch);
        else { batch.push(...some); next(); }
      }, reject);
      next();
    });
    const walk = async (dir, prefix) => {
      for (const entry of await read_all(dir.createReader())) {
        const path = prefix + entry.name;
        if (entry.isDirectory) await walk(entry, `${path}/`);
        else entries.push({ path, file: await new Promise((ok, no) => entry.file(ok, no)) });
      }
    };
    await walk(directory, '');
    return entries;
  }

  async function drop_on_page(transfer) {
    const items = [...transfer.items].filter((item) => item.kind === 'file');
    const entries = items.map((item) => item.webkitGetAsEntry?.() ?? null);
    const files = [...transfer.files];
    if (entries.length === 1 && entries[0]?.isDirectory) {
      let list;
      try {
        list = await dropped_folder(entries[0]);
      } catch (error) {
        clear_result();
        show_alert(`The browser did not give the page the dropped folder's files (${error.message || error}): ` +
          'open it with "Choose a folder…" instead.');
        show_outcome(null);
        return;
      }
      openFolderEntries(list);
    } else if (files.length === 1) {
      list_image(files[0]);
    } else if (files.some((file) => file.name === config_name)) {
      // Files dropped together with their configuration: a folder's top.
      openFolderEntries(files.map((file) => ({ path: file.name, file })));
    } else if (files.length > 1) {
      clear_result();
      show_alert(`Drop one image to list it, a folder with ${config_name} to pack it, or tapes on a title.`);
      show_outcome(null);
    }
  }

  function drop_target(event) {
    const zone = event.target.closest?.('.tape-drop');
    return zone ? form.titles.find((t) => String(t.id) === zone.dataset.title) : null;
  }

  let drag_depth = 0;
  function show_drag(event) {
    const title = event && drop_target(event);
    $('drop-overlay').hidden = !event || !!title;
    for (const t of form.titles) {
      const here = t === title;
      t.view.drop.classList.toggle('drop-here', here);
      t.view.drop_hint.hidden = !here;
    }
  }

  const carries_files = (event) => [...(event.dataTransfer?.types ?? [])].includes('Files');
  document.addEventListener('dragenter', (event) => {
    if (!carries_files(event)) return;
    ++drag_depth;
    show_drag(event);
  });
  document.addEventListener('dragover', (event) => {
    if (!carries_files(event)) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = 'copy';
    show_drag(event);
  });
  document.addEventListener('dragleave', () => {
    if (--drag_depth <= 0) { drag_depth = 0; show_drag(null); }
  });
  document.addEventListener('drop', (event) => {
    if (!carries_files(event)) return;
    event.preventDefault();
    drag_depth = 0;
    show_drag(null);
    const title = drop_target(event);
    if (title) {
      add_tapes(title, [...event.dataTransfer.files].map((file) => file_entry(file, file.name)));
      edited();
      announce(`Added ${event.dataTransfer.files.length} to title ${title_number(title)}.`);
    } else {
      drop_on_page(event.dataTransfer);
    }
  });

  // ---- Wiring --------------------------------------------------------------

  // A file input behind a button of our own words; the input keeps its label.
  function chooser(input, text) {
    return el('span', { className: 'chooser' }, el('span', { className: 'chooser-face', 'aria-hidden': 'true' },
      text), input);
  }

  function wire() {
    const pick = (which, input) => {
      const file = input.files[0];
      form[which] = file ? file_entry(file, file.name) : null;
      show_chosen(which);
      edited();
    };
    $('core').onchange = () => pick('core', $('core'));
    $('iplrom').onchange = () => pick('rom', $('iplrom'));
    $('add-title').onclick = () => {
      add_title(new_title());
      edited();
      $(title_id(form.titles[form.titles.length - 1], 'name')).focus();
    };
    $('build').onclick = () => build_by_hand();
    $('folder').onchange = () => {
      const list = [...$('folder').files];
      $('folder').value = '';
      openFolderEntries(folder_entries(list));
    };
    $('open-image').onchange = () => {
      const file = $('open-image').files[0];
      $('open-image').value = '';
      if (file) list_image(file);
    };
    window.addEventListener('beforeunload', (event) => {
      if (!changed) return;
      event.preventDefault();
      event.returnValue = '';
    });
    show_chosen('core');
    show_chosen('rom');
    number_titles();
  }

  // For the page's other scripts: a folder of files in memory, opened as
  // "Open a folder" opens one.
  window.quentaro = { openFolderEntries };

  // Edit in the form, and the .zip of what came from an image: edit.js.
  const edit = quentaro_edit({ el, run, facts, config_name, openFolderEntries });

  module_ready.then(load_facts).then(() => {
    wire();
    document.body.dataset.ready = 'true';
  }).catch((error) => {
    $('result').hidden = false;
    show_alert(`The page could not start its WebAssembly module: ${error.message || error}. ` +
      'Open it in a current Firefox, Chrome, Edge or Safari.');
    for (const node of document.querySelectorAll('main input, main button')) node.disabled = true;
    document.body.dataset.ready = 'failed';
  });
})();
