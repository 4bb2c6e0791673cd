// Runs the module for one job, off the page's thread: the page starts a
// worker for each job and ends it after, so every run starts from nothing and
// its memory goes back when it is done. This file is how the worker reads
// the job's files and keeps the image; what the module is asked and tells is
// module.js.
//
// Before a pack runs, each of its files is read through once
// (read_through.js): what the browser will not read is "Cannot read", and
// what it reads is kept, as a Blob of the bytes read. The module then reads
// and joins the kept Blobs, not the files, so that the image is made of the
// bytes the build read and checked; only what the module writes (the
// directory) is bytes of the worker's own. The image goes back as its parts:
// those Blobs of the worker's and the ids of the files joined, which the
// page puts together from what the read through kept of each. A file too
// large to keep is joined as a slice of the file, and the sums taken as it
// was read go back with the result, for a save to check it against.
//
// Where a worker can read the page's Blobs and Files, the page hands them
// over, and it reads them itself: a pack's as they come, anything else's a
// slice at a time, synchronously, straight into the module's memory. Where
// it cannot (the page found out by a probe), the page reads for it and hands
// the bytes over; a run that reads bytes it was not given stops, asks for
// them, and runs again from the start with them, since the module cannot
// wait for the page in the middle of a run. The bytes the module writes
// leave it in pieces of a size every browser can hold as a Blob.
import { run_module } from './module/module.js';
import { make_read_through } from './reading/read_through.js';
import { checked_read, slice_size } from './reading/slice_sums.js';
import { from_worker, to_worker } from './module/worker_protocol.js';
import { sums_here } from './zip/zip.js';

// Small writes are gathered into pieces of this size; a write at least
// `own_piece` long becomes a piece of its own, copied once, straight from
// the module's memory.
const piece_size = 4 << 20;
const own_piece = 1 << 20;
const progress_interval_ms = 100;

// Where each file starts among the job's files laid back to back, as the
// page counts the bytes it gives.
function file_starts(job) {
  let at = 0;
  return job.files.map((f) => {
    const start = at;
    at += f.size;
    return start;
  });
}

const error_name = (error) => String(error?.name || error);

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

// The module's reads and writes for this job (see run_module). `blobs`:
// the job's files, where the worker reads them; `given`: the bytes the page
// gave, where it cannot. `read_errors`: the files of a pack that could not
// be read through, each to its error's name. A read that fails records why
// in `unread` ({ key, error }).
function job_io(job, starts, { blobs, given, read_errors }) {
  const reader = given ? null : new FileReaderSync();
  const read_so_far = new Map();
  const unread = [];
  let last_progress = 0;
  let image_parts = null;  // Blobs of the worker's, and the ids of the files joined
  let staging = null;  // the image's next piece, gathered from the writes
  let staged = 0;

  function report_progress(id, done) {
    const file = job.files[id];
    const now = Date.now();
    if (file.size < slice_size || now - last_progress < progress_interval_ms) return;
    last_progress = now;
    postMessage({ type: from_worker.progress, name: file.key, done: Math.min(done, file.size), total: file.size });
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
      try {
        for (let done = 0; done < count;) {
          const n = Math.min(slice_size, count - done);
          const bytes = reader.readAsArrayBuffer(blobs[id].slice(offset + done, offset + done + n));
          if (bytes.byteLength !== n) return false;
          into.set(new Uint8Array(bytes), done);
          done += n;
          read_so_far.set(id, (read_so_far.get(id) || 0) + n);
          report_progress(id, read_so_far.get(id));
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
    join(id) {
      const error = read_errors?.get(id);
      if (error !== undefined) {
        refused(id, error);
        return job.host.join_unread;
      }
      try {
        flush_piece();
        image_parts.push(id);
        return job.host.joined;
      } catch (error) {
        return job.host.join_unwritten;
      }
    },
    // The image as its parts, for the page to put together ({ parts }:
    // Blobs and the ids of files).
    commit() {
      try {
        flush_piece();
        return { parts: image_parts };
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

// The module, given ahead of any job; and the job, made as its first
// message comes: { job, starts, given, read_errors, blobs, arrived, reading }.
let prepared = null;
let current = null;
const begun = () => (current ||= { job: null, blobs: [], arrived: 0, reading: null });

// One run of the job with what the worker has; a trap (the module ran out of
// memory for its own tables, or the browser refused it memory) ends it.
// `built`: what a pack's read through made of its files (read_through.js),
// handed back with the result.
function run(sources, built = null) {
  const { job, starts } = current;
  try {
    const io = job_io(job, starts, sources);
    const result = run_module(prepared, job, io);
    result.unread = io.unread;
    if (built) result.built = [...built];
    postMessage({ type: from_worker.done, result });
  } catch (error) {
    if (error instanceof missing) postMessage({ type: from_worker.need, at: error.at, length: error.length });
    else postMessage({ type: from_worker.failed, reason: String(error && error.message || error) });
  }
}

// Once the job and all its Blobs have come (`job.handed` of them, by id): a
// pack runs once they are read through, on what was kept of them, anything
// else at once.
async function run_when_handed() {
  const { job, blobs, arrived, reading } = current;
  if (!job || arrived !== job.handed) return;
  if (!reading) {
    run({ blobs });
    return;
  }
  reading.expect(job.handed);
  const { errors, built } = await reading.settled;
  for (const [id, made] of built) blobs[id] = made.blob;
  run({ blobs, read_errors: errors }, built);
}

// A pack's files are read through as they come, which may be before the job.
function read_through_job(with_crc) {
  return make_read_through((id, done) => {
    const file = current.job?.files[id];
    if (file) postMessage({ type: from_worker.progress, name: file.key, done, total: file.size });
  }, { with_crc });
}

// What the worker does with each message of the page's (worker_protocol.js).
const heard = {
  async [to_worker.probe]({ blob }) {
    postMessage({ type: from_worker.probed, readable: await can_read(blob) });
  },
  // The CRC-32s of a .zip's files, or of its share of them.
  [to_worker.sum]({ blobs }) {
    sums_here(blobs).then((crcs) => postMessage({ type: from_worker.sums, crcs }),
      (error) => postMessage({ type: from_worker.failed, reason: error_name(error) }));
  },
  [to_worker.module]({ module }) {
    prepared = module;
    postMessage({ type: from_worker.ready });
  },
  [to_worker.chunk](chunk) {
    current.given.add(chunk);
  },
  [to_worker.fed]() {
    run({ given: current.given, read_errors: current.read_errors });
  },
  // Files too large to keep, each read once and checked against its sums,
  // and what was read handed back (slice_sums.js).
  async [to_worker.verify]({ files, with_crc }) {
    try {
      const checked = [];
      let last_progress = 0;
      for (const { blob, sums, name } of files) {
        const on_read = (done) => {
          const now = Date.now();
          if (now - last_progress < progress_interval_ms) return;
          last_progress = now;
          postMessage({ type: from_worker.progress, name, done, total: blob.size });
        };
        checked.push(await checked_read(blob, sums, { with_crc, on_read }));
      }
      postMessage({ type: from_worker.verified, checked });
    } catch (error) {
      postMessage({ type: from_worker.failed, reason: error_name(error) });
    }
  },
  [to_worker.blobs]({ blobs, from, read_through, keep, with_crc }) {
    const state = begun();
    if (read_through) state.reading ||= read_through_job(with_crc);
    blobs.forEach((blob, k) => {
      state.blobs[from + k] = blob;
      state.reading?.add(from + k, blob, keep[k]);
    });
    state.arrived += blobs.length;
    run_when_handed();
  },
  [to_worker.job]({ job }) {
    Object.assign(begun(), { job, starts: file_starts(job), given: job.fed ? given_bytes() : null,
                             read_errors: job.fed ? new Map(job.read_errors) : null });
    if (job.fed) return;  // the page's chunks come next
    if (job.type === 'pack') current.reading ||= read_through_job(job.with_crc);
    run_when_handed();
  },
};

onmessage = ({ data }) => heard[data.type](data);
