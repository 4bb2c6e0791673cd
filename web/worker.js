// Runs the module for one job, off the page's thread: the page starts a
// worker for each job and ends it after, so every run starts from nothing and
// its memory goes back when it is done. This file is how the worker reads
// the job's files and keeps the image; what the module is asked and tells is
// module.js.
//
// Where a worker can read the page's Blobs and Files, it reads them itself:
// where all of them together are small enough to hold, at once,
// concurrently, before the run; larger ones synchronously a slice at a time
// straight into the module's memory, so that no file is ever held whole
// outside the packer's own buffer. Where it cannot (the page found out by a
// probe), the page reads for it and hands the bytes over; a run that reads
// bytes it was not given stops, asks for them, and runs again from the
// start with them, since the module cannot wait for the page in the middle
// of a run. The image leaves the module write by write, in pieces of a size
// every browser can hold as a Blob.
import { run_module } from './module.js';
import { message } from './worker_protocol.js';

const slice_size = 4 << 20;
// Small writes are gathered into pieces of this size; a write at least
// `own_piece` long becomes a piece of its own, copied once, straight from
// the module's memory.
const piece_size = 4 << 20;
const own_piece = 1 << 20;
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

const error_name = (error) => String(error?.name || error);

// Each file's bytes, or the error that its read gave; none at all when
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
      .arrayBuffer().then((bytes) => new Uint8Array(bytes), (failed) => ({ error: error_name(failed) }))));
  }
}

// A read of bytes the page has not given yet: it ends the run.
class missing {
  constructor(at, length) {
    this.at = at;
    this.length = length;
  }
}

// The bytes the page gave, as chunks that do not overlap, sorted by where
// they begin.
function given_bytes() {
  const chunks = [];
  const index_after = (at) => {  // the first chunk that begins after `at`
    let low = 0;
    let high = chunks.length;
    while (low < high) {
      const mid = (low + high) >> 1;
      if (chunks[mid].at <= at) low = mid + 1;
      else high = mid;
    }
    return low;
  };
  return {
    add(chunk) {
      const length = chunk.bytes ? chunk.bytes.byteLength : chunk.length;
      chunks.splice(index_after(chunk.at), 0, { at: chunk.at, end: chunk.at + length,
        bytes: chunk.bytes ? new Uint8Array(chunk.bytes) : null, error: chunk.error });
    },
    // Fills `into` with the bytes from `at`: null when it did, the error
    // when the browser would not read some of them.
    copy(at, into) {
      let done = 0;
      let k = index_after(at) - 1;
      while (done < into.length) {
        const chunk = chunks[k];
        const here = at + done;
        if (!chunk || chunk.end <= here) {
          const next = chunks[k + 1];
          const end = next ? Math.min(next.at, at + into.length) : at + into.length;
          throw new missing(here, end - here);
        }
        if (!chunk.bytes) return chunk.error;
        const n = Math.min(chunk.end - here, into.length - done);
        into.set(chunk.bytes.subarray(here - chunk.at, here - chunk.at + n), done);
        done += n;
        ++k;
      }
      return null;
    },
  };
}

// The module's reads and writes for this job (see run_module). `held`: the
// files read ahead; `given`: the bytes the page gave, where the worker
// cannot read. A read that fails records why in `unread` ({ key, error }).
function job_io(job, starts, { held, given }) {
  const reader = given ? null : new FileReaderSync();
  const read_so_far = new Map();
  const unread = [];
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

  function refused(id, error) {
    unread.push({ key: job.files[id].key, error });
    return false;
  }

  return {
    unread,
    read(id, offset, into) {
      const count = into.length;
      if (offset + count > job.files[id].size) return false;
      if (given) {
        const error = given.copy(starts[id] + offset, into);  // or it throws `missing`
        return error ? refused(id, error) : true;
      }
      if (held) {
        const bytes = held[id];
        if (bytes.error) return refused(id, bytes.error);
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
        return refused(id, error_name(error));  // gone, changed or unreadable since it was picked
      }
    },
    begin() {
      image_parts = [];
      staged = 0;
    },
    // Each piece becomes one Blob: a Blob for every small write would cost
    // more than the copy into the piece.
    write(bytes) {
      try {
        if (bytes.length >= own_piece) {
          flush_piece();
          image_parts.push(new Blob([bytes]));
          return true;
        }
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

// Whether this worker can read a Blob the page made: both ways it reads.
async function can_read(blob) {
  try {
    const sync = new FileReaderSync().readAsArrayBuffer(blob);
    const bytes = await blob.arrayBuffer();
    return sync.byteLength === blob.size && bytes.byteLength === blob.size;
  } catch (error) {
    return false;
  }
}

let current = null;  // the job: { module, job, starts, given }

// One run of the job with what the worker has; a trap (the module ran out of
// memory for its own tables, or the browser refused it memory) ends it.
function run(sources) {
  const { module, job, starts } = current;
  try {
    const io = job_io(job, starts, sources);
    const result = run_module(module, job, io);
    result.unread = io.unread;
    postMessage({ type: message.done, result });
  } catch (error) {
    if (error instanceof missing) postMessage({ type: message.need, at: error.at, length: error.length });
    else postMessage({ type: message.failed, reason: String(error && error.message || error) });
  }
}

onmessage = async ({ data }) => {
  if (data.probe) {
    postMessage({ type: message.probed, readable: await can_read(data.probe) });
  } else if (data.chunk) {
    current.given.add(data.chunk);
  } else if (data.fed) {
    run({ given: current.given });
  } else {
    const { module, job } = data;
    current = { module, job, starts: file_starts(job), given: job.fed ? given_bytes() : null };
    if (job.fed) return;  // the page's chunks come next
    try {
      run({ held: await read_ahead(job, current.starts) });
    } catch (error) {
      postMessage({ type: message.failed, reason: String(error && error.message || error) });
    }
  }
};
