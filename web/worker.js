// Runs the module for one job, off the page's thread: the page starts a
// worker for each job and ends it after, so every run starts from nothing and
// its memory goes back when it is done. This file is how the worker reads
// the job's files and keeps the image; what the module is asked and tells is
// module.js.
//
// Files are the page's Blobs and Files. Where all of them together are small
// enough to hold, they are read at once, concurrently, before the run; larger
// ones are read synchronously a slice at a time straight into the module's
// memory, so that no file is ever held whole outside the packer's own buffer.
// The image leaves the module write by write, in pieces of a size every
// browser can hold as a Blob.
import { run_module } from './module.js';
import { message } from './worker_protocol.js';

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

// The module's reads and writes for this job (see run_module).
function job_io(job, starts, held) {
  const reader = new FileReaderSync();
  const read_so_far = new Map();
  let last_progress = 0;
  let image_parts = null;
  let staging = null;  // the image's next piece, gathered from the writes
  let staged = 0;

  function report_progress(id, count) {
    const file = job.files[id];
    const done = (read_so_far.get(id) || 0) + count;
    read_so_far.set(id, done);
    const now = Date.now();
    if (file.size < slice_size || now - last_progress < progress_interval_ms) return;
    last_progress = now;
    postMessage({ type: message.progress, name: file.key, done: Math.min(done, file.size), total: file.size });
  }

  function flush_piece() {
    if (staged === 0) return;
    image_parts.push(new Blob([staging.subarray(0, staged)]));
    staged = 0;
  }

  return {
    read(id, offset, into) {
      const count = into.length;
      if (held) {
        const bytes = held[id];
        if (!bytes || offset + count > bytes.length) return false;
        into.set(bytes.subarray(offset, offset + count));
        return true;
      }
      const start = starts[id] + offset;
      try {
        for (let done = 0; done < count;) {
          const n = Math.min(slice_size, count - done);
          const bytes = reader.readAsArrayBuffer(job.data.slice(start + done, start + done + n));
          if (bytes.byteLength !== n) return false;
          into.set(new Uint8Array(bytes), done);
          done += n;
          report_progress(id, n);
        }
        return true;
      } catch (error) {
        return false;  // gone, changed or unreadable since it was picked
      }
    },
    begin() {
      image_parts = [];
      staged = 0;
    },
    // Each piece becomes one Blob: a Blob for every write would cost more
    // than the copy into the piece.
    write(bytes) {
      try {
        for (let done = 0; done < bytes.length;) {
          staging ||= new Uint8Array(piece_size);
          const n = Math.min(piece_size - staged, bytes.length - done);
          staging.set(bytes.subarray(done, done + n), staged);
          staged += n;
          done += n;
          if (staged === piece_size) flush_piece();
        }
        return true;
      } catch (error) {
        return false;
      }
    },
    commit() {
      try {
        flush_piece();
        return new Blob(image_parts, { type: 'application/octet-stream' });
      } catch (error) {
        return null;
      } finally {
        image_parts = null;
        staging = null;
      }
    },
    discard() {
      image_parts = null;
      staging = null;
    },
  };
}

onmessage = async (event) => {
  const { module, job } = event.data;
  try {
    const starts = file_starts(job);
    const held = await read_ahead(job, starts);
    postMessage({ type: message.done, result: run_module(module, job, job_io(job, starts, held)) });
  } catch (error) {
    // A trap: the module ran out of memory for its own tables, or the
    // browser refused it memory.
    postMessage({ type: message.failed, reason: String(error && error.message || error) });
  }
};
