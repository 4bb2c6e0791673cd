'use strict';
// Runs the module for one job, off the page's thread: the page starts a
// worker for each job and ends it after, so every run starts from nothing and
// its memory goes back when it is done.
//
// Files are the page's Blobs and Files. Where all of them together are small
// enough to hold, they are read at once, concurrently, before the run; larger
// ones are read synchronously a slice at a time straight into the module's
// memory, so that no file is ever held whole outside the packer's own buffer.
// The image leaves the module write by write, in pieces of a size every
// browser can hold as a Blob.

const slice_size = 4 << 20;
const piece_size = 32 << 20;
const held_at_most = 256 << 20;
const progress_interval_ms = 100;

// The job's files come as one Blob of them all, back to back, which is
// quicker to hand over than many; each file starts where the one before ends.
// (A slice of a Blob costs a call to the browser, so slices are made only
// where a file is read a slice at a time.)
function file_starts(job) {
  let at = 0;
  return job.files.map((f) => {
    const start = at;
    at += f.size;
    return start;
  });
}

// Each file's bytes, or null for one that cannot be read; none at all when
// together they are more than the worker should hold. One read takes them
// all; only when it fails is each file read, to find which cannot be.
async function read_ahead(job, starts) {
  if (job.type !== 'pack') return null;  // the lister reads only the parts it looks at
  if (job.data.size > held_at_most) return null;
  try {
    const all = await job.data.arrayBuffer();
    return job.files.map((f, id) => new Uint8Array(all, starts[id], f.size));
  } catch (error) {
    return Promise.all(job.files.map((f, id) => job.data.slice(starts[id], starts[id] + f.size)
      .arrayBuffer().then((bytes) => new Uint8Array(bytes), () => null)));
  }
}

function run_job(module, job, starts, held) {
  const encoder = new TextEncoder();
  const decoder = new TextDecoder();
  const strict_decoder = new TextDecoder('utf-8', { fatal: true });
  const reader = new FileReaderSync();
  const ids = new Map(job.files.map((f, i) => [f.key, i]));
  const folders = new Set();
  for (const f of job.files) {
    const parts = f.key.split('/');
    for (let n = 1; n < parts.length; ++n) folders.add(parts.slice(0, n).join('/'));
  }

  const result = {
    kind: 0, line: 0, text: '', message: '', listed: false, listing: '',
    layout: null, titles: [], sources: [], image: null, refused: null,
  };
  let instance = null;
  let image_parts = null;
  let staging = null;  // the image's next piece, gathered from the writes
  let staged = 0;
  let last_progress = 0;
  const read_so_far = new Map();

  const memory = () => new Uint8Array(instance.exports.memory.buffer);
  const bytes_at = (ptr, length) => memory().slice(ptr, ptr + length);
  const text_at = (ptr, length) => decoder.decode(bytes_at(ptr, length));

  function report_progress(id, count) {
    const file = job.files[id];
    const done = (read_so_far.get(id) || 0) + count;
    read_so_far.set(id, done);
    const now = Date.now();
    if (file.size < slice_size || now - last_progress < progress_interval_ms) return;
    last_progress = now;
    postMessage({ type: 'progress', name: file.key, done: Math.min(done, file.size), total: file.size });
  }

  function flush_piece() {
    if (staged === 0) return;
    image_parts.push(new Blob([staging.subarray(0, staged)]));
    staged = 0;
  }

  const host = {
    find(ptr, length) {
      // A path that is not UTF-8 names no picked file: their names are text.
      let key;
      try {
        key = strict_decoder.decode(bytes_at(ptr, length));
      } catch (error) {
        return job.host.no_file;
      }
      if (ids.has(key)) return ids.get(key);
      return folders.has(key) ? job.host.folder : job.host.no_file;
    },
    size: (id) => job.files[id].size,
    read(id, offset, ptr, count) {
      if (held) {
        const bytes = held[id];
        if (!bytes || offset + count > bytes.length) return false;
        memory().set(bytes.subarray(offset, offset + count), ptr);
        return true;
      }
      const start = starts[id] + offset;
      try {
        for (let done = 0; done < count;) {
          const n = Math.min(slice_size, count - done);
          const bytes = reader.readAsArrayBuffer(job.data.slice(start + done, start + done + n));
          if (bytes.byteLength !== n) return false;
          memory().set(new Uint8Array(bytes), ptr + done);
          done += n;
          report_progress(id, n);
        }
        return true;
      } catch (error) {
        return false;  // gone, changed or unreadable since it was picked
      }
    },
    output_begin() {
      image_parts = [];
      staged = 0;
    },
    // Each piece becomes one Blob: a Blob for every write would cost more
    // than the copy into the piece.
    output_write(ptr, size) {
      try {
        for (let done = 0; done < size;) {
          staging ||= new Uint8Array(piece_size);
          const n = Math.min(piece_size - staged, size - done);
          staging.set(new Uint8Array(instance.exports.memory.buffer, ptr + done, n), staged);
          staged += n;
          done += n;
          if (staged === piece_size) flush_piece();
        }
        return true;
      } catch (error) {
        return false;
      }
    },
    output_commit() {
      try {
        flush_piece();
        result.image = new Blob(image_parts, { type: 'application/octet-stream' });
        return true;
      } catch (error) {
        return false;
      } finally {
        image_parts = null;
        staging = null;
      }
    },
    output_discard() {
      image_parts = null;
      staging = null;
    },
    outcome(kind, line, text_ptr, text_length, message_ptr, message_length) {
      result.kind = kind;
      result.line = line;
      result.text = text_at(text_ptr, text_length);
      result.message = text_at(message_ptr, message_length);
    },
    listing(listed, ptr, length) {
      result.listed = listed !== 0;
      result.listing = text_at(ptr, length);
    },
    layout(core_size, ipl_rom_size, directory_at, directory_size, image_size) {
      result.layout = { core_size, ipl_rom_size, directory_at, directory_size, image_size };
    },
    title(index, name_ptr, name_length, at, size) {
      result.titles[index] = { name: bytes_at(name_ptr, name_length), at, size, buttons: {} };
    },
    button(title, slot, key_ptr, key_length) {
      result.titles[title].buttons[slot] = text_at(key_ptr, key_length);
    },
    source(role, title, key_ptr, key_length, size) {
      result.sources.push({ role, title, key: text_at(key_ptr, key_length), size });
    },
    refused(subject, title, tape) { result.refused = { subject, title, tape }; },
    unpacked_file(role, title, name_ptr, name_length, offset, size) {
      (result.unpacked ||= { files: [], config: null }).files.push(
        { role, title, name: text_at(name_ptr, name_length), offset, size });
    },
    unpacked_config(ptr, length) {
      // Bytes, not text: a stored name need not be UTF-8.
      result.unpacked.config = bytes_at(ptr, length);
    },
  };
  for (const { module: from, name } of WebAssembly.Module.imports(module)) {
    if (from === 'host' && !(name in host)) host[name] = () => 0;  // what only the page's own instance uses
  }

  instance = new WebAssembly.Instance(module, { host });
  instance.exports._initialize();
  const exports = instance.exports;
  if (job.type === 'pack') {
    exports.pack_folder();
  } else if (job.type === 'check') {
    exports.check_folder();
  } else if (job.type === 'list') {
    const name = encoder.encode(job.name);
    const ptr = exports.allocate(Math.max(name.length, 1));
    memory().set(name, ptr);
    exports.list_file(ptr, name.length);
    exports.release(ptr);
  } else if (job.type === 'unpack') {
    // files[0] is the image, files[1] the core or IPL ROM it was made with.
    const image_name = encoder.encode(job.files[0].key);
    const given_name = encoder.encode(job.files[1].key);
    const ptr = exports.allocate(Math.max(image_name.length + given_name.length, 1));
    memory().set(image_name, ptr);
    memory().set(given_name, ptr + image_name.length);
    exports.unpack_listed(0, 1, job.which, ptr, image_name.length,
                          given_name.length);
    exports.release(ptr);
  }
  return result;
}

onmessage = async (event) => {
  const { module, job } = event.data;
  try {
    const starts = file_starts(job);
    const held = await read_ahead(job, starts);
    postMessage({ type: 'done', result: run_job(module, job, starts, held) });
  } catch (error) {
    // A trap: the module ran out of memory for its own tables, or the
    // browser refused it memory.
    postMessage({ type: 'failed', reason: String(error && error.message || error) });
  }
};
