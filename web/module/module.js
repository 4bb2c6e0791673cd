// The boundary with the WebAssembly module: the one file that knows its
// exports, its host imports and what they carry. The page's thread keeps an
// instance of its own for what the C++ decides (named numbers, the key table,
// what a line can carry); a worker runs one job in a fresh instance through
// `run_module`, with its own way of reading files (worker.js).
import { byte_string, encoder, text_of } from './text.js';
import { job_kinds } from './worker_protocol.js';

function hex_bytes(hex) {
  const bytes = new Uint8Array(hex.length >> 1);
  for (let i = 0; i < bytes.length; ++i) bytes[i] = parseInt(hex.substr(2 * i, 2), 16);
  return bytes;
}

// The module, from the hex digits the page carries it in.
export const compile_module = (hex) => WebAssembly.compile(hex_bytes(hex));

// The host imports the module names, by the instance that gives them: the
// page's own (page_module) or a job's run (run_module). Each instance answers
// the other's with an error, which none of its calls reaches; an import that
// neither gives stops the page at its start, where it would otherwise be
// answered with nothing.
const host_imports = {
  page: ['constant', 'word', 'key', 'config_text'],
  run: ['find', 'size', 'read', 'folder_name', 'output_begin', 'output_write', 'output_join', 'output_commit',
    'output_discard', 'outcome', 'listing', 'layout', 'title', 'name_run', 'button', 'source', 'refusal', 'note',
    'unpacked_file',
    'unpacked_config'],
};

// The host of an instance of `module` on `side` ('page' or 'run'), which
// gives `given`.
function host_of(module, side, given) {
  const listed = host_imports[side];
  if (Object.keys(given).length !== listed.length || !listed.every((name) => name in given)) {
    throw new Error(`the ${side}'s host imports are not those listed`);
  }
  const host = { ...given };
  for (const { module: from, name } of WebAssembly.Module.imports(module)) {
    if (from !== 'host' || name in host) continue;
    if (!host_imports.page.includes(name) && !host_imports.run.includes(name)) {
      throw new Error(`the module asks for a host import the page does not give: ${name}`);
    }
    host[name] = () => {
      throw new Error(`the host import ${name} was called outside its instance`);
    };
  }
  return host;
}

// The page's own instance: its exports, and what its host imports were
// given (`facts`, and `written`, what config_text hands back).
const page_bytes = (page, ptr, length) => new Uint8Array(page.exports.memory.buffer, ptr, length);
const page_text = (page, ptr, length) => text_of(page_bytes(page, ptr, length));

// The host imports of the page's instance: the module's facts, each as it
// is told, and the configuration text its writer hands back.
function page_host(page) {
  const { facts } = page;
  const text = (ptr, length) => page_text(page, ptr, length);
  return {
    constant(group, group_length, name, name_length, value) {
      (facts[text(group, group_length)] ||= {})[text(name, name_length)] = value;
    },
    word(group, group_length, name, name_length, word, word_length) {
      (facts.word[text(group, group_length)] ||= {})[text(name, name_length)] = text(word, word_length);
    },
    key: (name, length, row, mask) => facts.keys.push({ name: text(name, length), row, mask }),
    config_text(ptr, length) { page.written = page_bytes(page, ptr, length).slice(); },
  };
}

// `bytes` copied into the page's instance: where they are, to be released.
function put(page, bytes) {
  const ptr = page.exports.allocate(Math.max(bytes.length, 1));
  page_bytes(page, ptr, bytes.length).set(bytes);
  return ptr;
}

function line_value(page, bytes) {
  const { exports } = page;
  const ptr = put(page, bytes);
  const into = exports.allocate(Math.max(bytes.length, 1));
  const length = exports.line_value(ptr, bytes.length, into);
  const value = page_bytes(page, into, length).slice();
  exports.release(into);
  exports.release(ptr);
  return value;
}

// `as_path`: 0 for a value that is no path, 1 for a file's own name, 2 for
// a path inside a folder.
function line_fit(page, keyword, bytes, as_path = 0) {
  const word_ptr = put(page, encoder.encode(`${page.facts.word.keyword[keyword]}\0`));
  const value_ptr = put(page, bytes);
  const fit = page.exports.line_fit(word_ptr, value_ptr, bytes.length, as_path);
  page.exports.release(value_ptr);
  page.exports.release(word_ptr);
  return fit;
}

// Each line as config_description.h has it: its keyword's number (one
// byte), its value's length (four bytes, the least significant first) and
// the value's bytes.
const line_head = 5;

function config_text(page, lines) {
  const size = lines.reduce((sum, line) => sum + line_head + line.value.length, 0);
  const description = new Uint8Array(size);
  const view = new DataView(description.buffer);
  let at = 0;
  for (const { keyword, value } of lines) {
    description[at] = keyword;
    view.setUint32(at + 1, value.length, true);
    description.set(value, at + line_head);
    at += line_head + value.length;
  }
  const ptr = put(page, description);
  page.written = null;
  const status = page.exports.config_text(ptr, size);
  page.exports.release(ptr);
  if (status !== 0) throw new Error('the configuration was described wrongly');
  return page.written;
}

// The title goes to room as large as the bytes: a header holds its title.
function console_header(page, bytes) {
  const { exports } = page;
  const ptr = put(page, bytes);
  const into = exports.allocate(Math.max(bytes.length, 1));
  const length = exports.console_header(ptr, bytes.length, into);
  const title = length < 0 ? '' : page_text(page, into, length);
  exports.release(into);
  exports.release(ptr);
  return { passes: length >= 0, title };
}

// What the page takes from the module on its own thread:
//   `facts`: named numbers by group (failure kinds, subjects, keywords, roles,
//     fits, limits), named texts by group in `facts.word` (a keyword's word,
//     a button's name by its slot), the buttons' names in slot order
//     (`facts.buttons`) and the key table (`facts.keys`);
//   `line_value(bytes)`: the bytes the reader takes as a line's value;
//   `line_fit(keyword, bytes, as_path)`: whether a line of that keyword (its
//     name in `facts.keyword`) can carry a value, as `facts.fit` names it;
//   `config_text(lines)`: the configuration text of lines [{ keyword, value }]
//     (a keyword's number, the value's bytes), as the module's writer writes it;
//   `console_header(bytes)`: of a file's first `console_header_size` bytes,
//     whether they are a console's cartridge header that passes its check
//     (`passes`), and its `title` as text ('' where it fails).
export function page_module(module) {
  const page = { exports: null, written: null,
                 facts: { failure: {}, role: {}, subject: {}, keyword: {}, host: {}, fit: {}, limit: {}, word: {},
                          buttons: [], keys: [] } };
  const instance = new WebAssembly.Instance(module, { host: host_of(module, 'page', page_host(page)) });
  const { exports } = instance;
  page.exports = exports;
  exports._initialize();
  exports.constants();
  exports.key_table();
  const { facts } = page;
  for (let slot = 0; slot < facts.limit.buttons; ++slot) facts.buttons.push(facts.word.button[slot]);
  return {
    module, facts,
    line_value: (bytes) => line_value(page, bytes),
    line_fit: (keyword, bytes, as_path) => line_fit(page, keyword, bytes, as_path),
    config_text: (lines) => config_text(page, lines),
    console_header_size: exports.console_header_size(),
    console_header: (bytes) => console_header(page, bytes),
  };
}

// A job's run (run_module) and its instance: the job, its `io`, the
// result so far, and how the module's paths name the job's files.
function new_run(job, io) {
  const folders = new Set();
  for (const f of job.files) {
    const parts = f.key.split('/');
    for (let n = 1; n < parts.length; ++n) folders.add(parts.slice(0, n).join('/'));
  }
  return {
    job, io, exports: null, folders, folder_names: null,
    ids: new Map(job.files.map((f, i) => [f.key, i])),
    // A .zip's names read in code page 932 are named also by their stored
    // bytes (`job.byte_names`: [bytes, key] pairs, and `job.byte_folders`,
    // each bytes as a string of one character a byte), as a configuration
    // in that code page names them.
    byte_keys: new Map(job.byte_names ?? []),
    byte_folders: new Set(job.byte_folders ?? []),
    result: {
      kind: 0, line: 0, text: '', text_bytes: new Uint8Array(0), message: '', listed: false, listing: '',
      layout: null, titles: [], sources: [], image: null, refusal: null, notes: [],
    },
  };
}

const decoder = new TextDecoder();
const strict_decoder = new TextDecoder('utf-8', { fatal: true });
const view = (run, ptr, length) => new Uint8Array(run.exports.memory.buffer, ptr, length);
const bytes_at = (run, ptr, length) => view(run, ptr, length).slice();
const text_at = (run, ptr, length) => decoder.decode(bytes_at(run, ptr, length));

// The names of the files in `folder` (its key, '' for the top), made when
// a note first asks.
function names_in(run, folder) {
  if (!run.folder_names) {
    run.folder_names = new Map();
    for (const { key } of run.job.files) {
      const slash = key.lastIndexOf('/');
      const at = slash < 0 ? '' : key.slice(0, slash);
      if (!run.folder_names.has(at)) run.folder_names.set(at, []);
      run.folder_names.get(at).push(encoder.encode(key.slice(slash + 1)));
    }
  }
  return run.folder_names.get(folder) ?? [];
}

// The key that the bytes of a path name: its text where it is UTF-8; a
// name's key by its stored bytes; otherwise the bytes themselves, for a
// folder of those, or null.
function key_of(run, bytes) {
  try {
    return strict_decoder.decode(bytes);
  } catch (error) {
    const text = byte_string(bytes);
    return run.byte_keys.get(text) ?? (run.byte_folders.has(text) ? { folder: text } : null);
  }
}

// The host imports by which the module finds and reads the job's files.
function file_imports(run) {
  const { job, io } = run;
  return {
    find(ptr, length) {
      // A path that is not UTF-8 names no picked file, but by the bytes of
      // a .zip's name: their names are text.
      const key = key_of(run, bytes_at(run, ptr, length));
      if (key?.folder !== undefined) return job.host.folder;
      if (run.ids.has(key)) return run.ids.get(key);
      return run.folders.has(key) ? job.host.folder : job.host.no_file;
    },
    size: (id) => job.files[id].size,
    read: (id, offset, ptr, count) => io.read(id, offset, view(run, ptr, count)),
    folder_name(ptr, length, index, into, capacity) {
      const name = names_in(run, text_at(run, ptr, length))[index];
      if (name && name.length <= capacity) view(run, into, name.length).set(name);
      return name ? name.length : 0;
    },
  };
}

// The host imports by which the module writes the image.
function output_imports(run) {
  const { io, result } = run;
  return {
    output_begin: () => io.begin(),
    output_write: (ptr, size) => io.write(view(run, ptr, size)),
    output_join: (id) => io.join(id),
    output_commit() {
      result.image = io.commit();
      return result.image !== null;
    },
    output_discard: () => io.discard(),
  };
}

// The host imports by which the module reports how the run ended.
function outcome_imports(run) {
  const { result } = run;
  return {
    outcome(kind, line, text_ptr, text_length, message_ptr, message_length) {
      result.kind = kind;
      result.line = line;
      result.text = text_at(run, text_ptr, text_length);
      result.text_bytes = bytes_at(run, text_ptr, text_length);  // a path need not be UTF-8
      result.message = text_at(run, message_ptr, message_length);
    },
    // After the outcome of a refusal: what it is about (a subject of
    // `facts.subject`, with its title, tape and key slot, -1 where it has
    // none), its line (0 for a message without one) and its message without
    // that line's number.
    refusal(subject, title, tape, slot, line, reason_ptr, reason_length) {
      result.refusal = { subject, title, tape, slot, line, reason: text_at(run, reason_ptr, reason_length) };
    },
    // A note on the run's end: its kind (a number of `facts.note`) and its
    // arguments, as texts.
    note(kind, ptr, length) {
      const bytes = bytes_at(run, ptr, length);
      const args = [];
      for (let at = 0, end = bytes.indexOf(0); end >= 0; at = end + 1, end = bytes.indexOf(0, at)) {
        args.push(decoder.decode(bytes.subarray(at, end)));
      }
      result.notes.push({ kind, args });
    },
  };
}

// The host imports by which the module reports what the image holds: its
// listing, layout and titles, the files a configuration names, an
// unpacked image's parts.
function image_imports(run) {
  const { result } = run;
  return {
    listing(listed, ptr, length) {
      result.listed = listed !== 0;
      result.listing = text_at(run, ptr, length);
    },
    layout(core_size, ipl_rom_size, directory_at, directory_size, tape_size, image_size) {
      result.layout = { core_size, ipl_rom_size, directory_at, directory_size, tape_size, image_size };
    },
    // A title's `name` is its stored bytes, `runs` how they read: [{ text,
    // at, length }], text or bytes that are not.
    title(index, name_ptr, name_length, at, size) {
      result.titles[index] = { name: bytes_at(run, name_ptr, name_length), runs: [], at, size, buttons: {} };
    },
    name_run(title, text, at, length) { result.titles[title].runs.push({ text: text !== 0, at, length }); },
    button(title, slot, key_ptr, key_length) {
      result.titles[title].buttons[slot] = text_at(run, key_ptr, key_length);
    },
    source(role, title, key_ptr, key_length, size) {
      const key = key_of(run, bytes_at(run, key_ptr, key_length));
      result.sources.push({ role, title, key: typeof key === 'string' ? key : text_at(run, key_ptr, key_length),
                            size });
    },
    unpacked_file(role, title, name_ptr, name_length, offset, size) {
      (result.unpacked ||= { files: [], config: null }).files.push(
        { role, title, name: text_at(run, name_ptr, name_length), offset, size });
    },
    // Bytes, not text: a stored name need not be UTF-8.
    unpacked_config(ptr, length) { result.unpacked.config = bytes_at(run, ptr, length); },
  };
}

// The names of a job's files, back to back in the module's memory, for
// `call(ptr, ...each name's length)`.
function with_names(run, names, call) {
  const bytes = names.map((name) => encoder.encode(name));
  const length = bytes.reduce((sum, b) => sum + b.length, 0);
  const ptr = run.exports.allocate(Math.max(length, 1));
  let at = ptr;
  for (const b of bytes) {
    view(run, at, b.length).set(b);
    at += b.length;
  }
  call(ptr, ...bytes.map((b) => b.length));
  run.exports.release(ptr);
}

// How each entry point that runs a job (job_kinds' `module`) is called.
const entry_calls = {
  pack_folder: (run) => run.exports.pack_folder(),
  check_folder: (run) => run.exports.check_folder(),
  list_file: (run) => with_names(run, [run.job.name], (ptr, length) => run.exports.list_file(ptr, length)),
  unpack_listed: (run) => with_names(run, [run.job.files[0].key, run.job.files[1].key],
    (ptr, image_length, given_length) => run.exports.unpack_listed(0, 1, run.job.which, run.job.at ?? -1, ptr,
                                                                   image_length, given_length)),
};

// The call that runs a job of `kind` in the module; a kind it does not run
// is an error, a run that could not finish.
function entry_call(kind) {
  const call = Object.hasOwn(job_kinds, kind) ? entry_calls[job_kinds[kind].module] : undefined;
  if (!call) throw new Error(`the module runs no job of the kind '${kind}'`);
  return call;
}

// One job's run in a fresh instance, by its kind's entry point (see
// worker_protocol.js's job_kinds). `job.files` are { key, size }, found by
// their keys; `io` reads them and keeps the image the module writes:
//   read(id, offset, into) fills the Uint8Array `into` from that file, or says false;
//   begin(), write(bytes) (false when it fails), join(id) (the whole file
//   put on the image's end as itself: one of job.host's joined,
//   join_unread and join_unwritten), commit() (the image as io makes it, or null
//   when it fails), discard().
// The result is what the module reported, as plain values.
export function run_module(module, job, io) {
  const call = entry_call(job.kind);
  const run = new_run(job, io);
  const given = { ...file_imports(run), ...output_imports(run), ...outcome_imports(run), ...image_imports(run) };
  const instance = new WebAssembly.Instance(module, { host: host_of(module, 'run', given) });
  run.exports = instance.exports;
  run.exports._initialize();
  call(run);
  return run.result;
}
