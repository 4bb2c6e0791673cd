// The boundary with the WebAssembly module: the one file that knows its
// exports, its host imports and what they carry. The page's thread keeps an
// instance of its own for what the C++ decides (named numbers, the key table,
// what a line can carry); a worker runs one job in a fresh instance through
// `run_module`, with its own way of reading files (worker.js).
import { encoder, text_of } from './text.js';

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
  const facts = { failure: {}, role: {}, subject: {}, keyword: {}, host: {}, fit: {}, limit: {}, word: {},
                  buttons: [], keys: [] };
  let instance = null;
  let written = null;  // what config_text hands back
  const bytes_at = (ptr, length) => new Uint8Array(instance.exports.memory.buffer, ptr, length);
  const text = (ptr, length) => text_of(bytes_at(ptr, length));
  const given = {
    constant(group, group_length, name, name_length, value) {
      (facts[text(group, group_length)] ||= {})[text(name, name_length)] = value;
    },
    word(group, group_length, name, name_length, word, word_length) {
      (facts.word[text(group, group_length)] ||= {})[text(name, name_length)] = text(word, word_length);
    },
    key: (name, length, row, mask) => facts.keys.push({ name: text(name, length), row, mask }),
    config_text(ptr, length) { written = bytes_at(ptr, length).slice(); },
  };
  instance = new WebAssembly.Instance(module, { host: host_of(module, 'page', given) });
  const exports = instance.exports;
  exports._initialize();
  exports.constants();
  exports.key_table();
  for (let slot = 0; slot < facts.limit.buttons; ++slot) facts.buttons.push(facts.word.button[slot]);
  const put = (bytes) => {
    const ptr = exports.allocate(Math.max(bytes.length, 1));
    new Uint8Array(exports.memory.buffer, ptr, bytes.length).set(bytes);
    return ptr;
  };
  const line_value = (bytes) => {
    const ptr = put(bytes);
    const into = exports.allocate(Math.max(bytes.length, 1));
    const length = exports.line_value(ptr, bytes.length, into);
    const value = new Uint8Array(exports.memory.buffer, into, length).slice();
    exports.release(into);
    exports.release(ptr);
    return value;
  };
  // `as_path`: 0 for a value that is no path, 1 for a file's own name, 2 for
  // a path inside a folder.
  const line_fit = (keyword, bytes, as_path = 0) => {
    const word = encoder.encode(`${facts.word.keyword[keyword]}\0`);
    const word_ptr = put(word);
    const value_ptr = put(bytes);
    const fit = exports.line_fit(word_ptr, value_ptr, bytes.length, as_path);
    exports.release(value_ptr);
    exports.release(word_ptr);
    return fit;
  };
  // The lines as config_description.h has them: each its keyword's number
  // (one byte), its value's length (four bytes, the least significant
  // first) and the value's bytes.
  const config_text = (lines) => {
    const size = lines.reduce((sum, line) => sum + 5 + line.value.length, 0);
    const description = new Uint8Array(size);
    const view = new DataView(description.buffer);
    let at = 0;
    for (const { keyword, value } of lines) {
      description[at] = keyword;
      view.setUint32(at + 1, value.length, true);
      description.set(value, at + 5);
      at += 5 + value.length;
    }
    const ptr = put(description);
    written = null;
    const status = exports.config_text(ptr, size);
    exports.release(ptr);
    if (status !== 0) throw new Error('the configuration was described wrongly');
    return written;
  };
  const console_header_size = exports.console_header_size();
  // The title goes to room as large as the bytes: a header holds its title.
  const console_header = (bytes) => {
    const ptr = put(bytes);
    const into = exports.allocate(Math.max(bytes.length, 1));
    const length = exports.console_header(ptr, bytes.length, into);
    const title = length < 0 ? '' : text_of(bytes_at(into, length));
    exports.release(into);
    exports.release(ptr);
    return { passes: length >= 0, title };
  };
  return { module, facts, line_value, line_fit, config_text, console_header_size, console_header };
}

// The jobs a worker runs, each through its entry point: `pack` and `check`
// a folder of files (`check` reads no file's bytes), `list` one image, and
// `unpack` an image (files[0]) with the core or IPL ROM it was made with
// (files[1], its role in `which`), its directory where the listing found it
// (`at`; the image is searched again without it).
//
// One job's run in a fresh instance. `job.files` are { key, size }, found by
// their keys; `io` reads them and keeps the image the module writes:
//   read(id, offset, into) fills the Uint8Array `into` from that file, or says false;
//   begin(), write(bytes) (false when it fails), join(id) (the whole file
//   put on the image's end as itself: one of job.host's joined,
//   join_unread and join_unwritten), commit() (the image as io makes it, or null
//   when it fails), discard().
// The result is what the module reported, as plain values.
export function run_module(module, job, io) {
  const decoder = new TextDecoder();
  const strict_decoder = new TextDecoder('utf-8', { fatal: true });
  const ids = new Map(job.files.map((f, i) => [f.key, i]));
  const folders = new Set();
  for (const f of job.files) {
    const parts = f.key.split('/');
    for (let n = 1; n < parts.length; ++n) folders.add(parts.slice(0, n).join('/'));
  }
  // The names of each folder's files, by the folder's key ('' for the top),
  // made when a note first asks.
  let folder_names = null;
  const names_in = (folder) => {
    if (!folder_names) {
      folder_names = new Map();
      for (const { key } of job.files) {
        const slash = key.lastIndexOf('/');
        const at = slash < 0 ? '' : key.slice(0, slash);
        if (!folder_names.has(at)) folder_names.set(at, []);
        folder_names.get(at).push(encoder.encode(key.slice(slash + 1)));
      }
    }
    return folder_names.get(folder) ?? [];
  };
  // A .zip's names read in code page 932 are named also by their stored
  // bytes (`job.byte_names`: [bytes, key] pairs, and `job.byte_folders`,
  // each bytes as a string of one character a byte), as a configuration
  // in that code page names them.
  const byte_keys = new Map(job.byte_names ?? []);
  const byte_folders = new Set(job.byte_folders ?? []);
  // The key that the bytes of a path name: its text where it is UTF-8; a
  // name's key by its stored bytes; otherwise the bytes themselves, for a
  // folder of those, or null.
  const key_of = (bytes) => {
    try {
      return strict_decoder.decode(bytes);
    } catch (error) {
      let text = '';
      for (const b of bytes) text += String.fromCharCode(b);
      return byte_keys.get(text) ?? (byte_folders.has(text) ? { folder: text } : null);
    }
  };

  const result = {
    kind: 0, line: 0, text: '', text_bytes: new Uint8Array(0), message: '', listed: false, listing: '',
    layout: null, titles: [], sources: [], image: null, refusal: null, notes: [],
  };
  let instance = null;
  const memory = () => new Uint8Array(instance.exports.memory.buffer);
  const view = (ptr, length) => new Uint8Array(instance.exports.memory.buffer, ptr, length);
  const bytes_at = (ptr, length) => memory().slice(ptr, ptr + length);
  const text_at = (ptr, length) => decoder.decode(bytes_at(ptr, length));

  const given = {
    find(ptr, length) {
      // A path that is not UTF-8 names no picked file, but by the bytes of
      // a .zip's name: their names are text.
      const key = key_of(bytes_at(ptr, length));
      if (key?.folder !== undefined) return job.host.folder;
      if (ids.has(key)) return ids.get(key);
      return folders.has(key) ? job.host.folder : job.host.no_file;
    },
    size: (id) => job.files[id].size,
    read: (id, offset, ptr, count) => io.read(id, offset, view(ptr, count)),
    folder_name(ptr, length, index, into, capacity) {
      const name = names_in(text_at(ptr, length))[index];
      if (name && name.length <= capacity) view(into, name.length).set(name);
      return name ? name.length : 0;
    },
    output_begin: () => io.begin(),
    output_write: (ptr, size) => io.write(view(ptr, size)),
    output_join: (id) => io.join(id),
    output_commit() {
      result.image = io.commit();
      return result.image !== null;
    },
    output_discard: () => io.discard(),
    outcome(kind, line, text_ptr, text_length, message_ptr, message_length) {
      result.kind = kind;
      result.line = line;
      result.text = text_at(text_ptr, text_length);
      result.text_bytes = bytes_at(text_ptr, text_length);  // a path need not be UTF-8
      result.message = text_at(message_ptr, message_length);
    },
    listing(listed, ptr, length) {
      result.listed = listed !== 0;
      result.listing = text_at(ptr, length);
    },
    layout(core_size, ipl_rom_size, directory_at, directory_size, tape_size, image_size) {
      result.layout = { core_size, ipl_rom_size, directory_at, directory_size, tape_size, image_size };
    },
    // A title's `name` is its stored bytes, `runs` how they read: [{ text,
    // at, length }], text or bytes that are not.
    title(index, name_ptr, name_length, at, size) {
      result.titles[index] = { name: bytes_at(name_ptr, name_length), runs: [], at, size, buttons: {} };
    },
    name_run(title, text, at, length) {
      result.titles[title].runs.push({ text: text !== 0, at, length });
    },
    button(title, slot, key_ptr, key_length) {
      result.titles[title].buttons[slot] = text_at(key_ptr, key_length);
    },
    source(role, title, key_ptr, key_length, size) {
      const key = key_of(bytes_at(key_ptr, key_length));
      result.sources.push({ role, title, key: typeof key === 'string' ? key : text_at(key_ptr, key_length), size });
    },
    // After the outcome of a refusal: what it is about (a subject of
    // `facts.subject`, with its title, tape and key slot, -1 where it has
    // none), its line (0 for a message without one) and its message without
    // that line's number.
    refusal(subject, title, tape, slot, line, reason_ptr, reason_length) {
      result.refusal = { subject, title, tape, slot, line, reason: text_at(reason_ptr, reason_length) };
    },
    // A note on the run's end: its kind (a number of `facts.note`) and its
    // arguments, as texts.
    note(kind, ptr, length) {
      const bytes = bytes_at(ptr, length);
      const args = [];
      for (let at = 0, end = bytes.indexOf(0); end >= 0; at = end + 1, end = bytes.indexOf(0, at)) {
        args.push(decoder.decode(bytes.subarray(at, end)));
      }
      result.notes.push({ kind, args });
    },
    unpacked_file(role, title, name_ptr, name_length, offset, size) {
      (result.unpacked ||= { files: [], config: null }).files.push(
        { role, title, name: text_at(name_ptr, name_length), offset, size });
    },
    unpacked_config(ptr, length) {
      // Bytes, not text: a stored name need not be UTF-8.
      result.unpacked.config = bytes_at(ptr, length);
    },
  };
  instance = new WebAssembly.Instance(module, { host: host_of(module, 'run', given) });
  instance.exports._initialize();
  const exports = instance.exports;
  // The names of a job's files, back to back in the module's memory.
  const with_names = (names, call) => {
    const bytes = names.map((name) => encoder.encode(name));
    const length = bytes.reduce((sum, b) => sum + b.length, 0);
    const ptr = exports.allocate(Math.max(length, 1));
    let at = ptr;
    for (const b of bytes) {
      memory().set(b, at);
      at += b.length;
    }
    call(ptr, ...bytes.map((b) => b.length));
    exports.release(ptr);
  };
  if (job.type === 'pack') {
    exports.pack_folder();
  } else if (job.type === 'check') {
    exports.check_folder();
  } else if (job.type === 'list') {
    with_names([job.name], (ptr, length) => exports.list_file(ptr, length));
  } else if (job.type === 'unpack') {
    with_names([job.files[0].key, job.files[1].key], (ptr, image_length, given_length) =>
      exports.unpack_listed(0, 1, job.which, job.at ?? -1, ptr, image_length, given_length));
  }
  return result;
}
