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
// A job is of a kind of worker_protocol.js's job_kinds: run by the module
// (run_module), or by the worker's own code (a .zip's sums, a save's
// checked read), each from the same messages.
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
import { error_text } from './module/text.js';
import { file_starts, from_worker, job_kinds, to_worker } from './module/worker_protocol.js';
import { make_read_through } from './reading/read_through.js';
import { error_name, progress_pace, read_in_slices, slice_size } from './reading/reads.js';
import { checked_read } from './reading/slice_sums.js';
import { sums_here } from './zip/zip.js';

// Small writes are gathered into pieces of this size; a write at least
// `own_piece` long becomes a piece of its own, copied once, straight from
// the module's memory.
const piece_size = 4 << 20;
const own_piece = 1 << 20;

// A read of bytes the page has not given yet: it ends the run.
class missing {
  constructor(at, length) {
    this.at = at;
    this.length = length;
  }
}

// The bytes the page gave: { chunks }, chunks that do not overlap, sorted by
// where they begin, each { at, end, bytes } or, for bytes the browser would
// not read, { at, end, error }.
const given_bytes = () => ({ chunks: [] });

// The index of the first chunk that begins after `at`.
function chunk_after({ chunks }, at) {
  let low = 0;
  let high = chunks.length;
  while (low < high) {
    const mid = (low + high) >> 1;
    if (chunks[mid].at <= at) low = mid + 1;
    else high = mid;
  }
  return low;
}

function add_chunk(given, chunk) {
  const length = chunk.bytes ? chunk.bytes.byteLength : chunk.length;
  given.chunks.splice(chunk_after(given, chunk.at), 0, { at: chunk.at, end: chunk.at + length,
    bytes: chunk.bytes ? new Uint8Array(chunk.bytes) : null, error: chunk.error });
}

// Fills `into` with the bytes from `at`: null when it did, the error when
// the browser would not read some of them; throws `missing` for bytes not
// given.
function copy_given(given, at, into) {
  const { chunks } = given;
  let done = 0;
  for (let k = chunk_after(given, at) - 1; done < into.length; ++k) {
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
  }
  return null;
}

// The module's reads and writes for one run: `blobs`, the job's files,
// where the worker reads them; `given`, the bytes the page gave, where it
// cannot. `read_errors`: the files of a pack that could not be read
// through, each to its error's name. A read that fails records why in
// `unread` ({ key, error }).
function new_io(job, starts, { blobs, given, read_errors }) {
  return {
    job, starts, blobs, given, read_errors, reader: given ? null : new FileReaderSync(),
    read_so_far: new Map(), unread: [], progress_due: progress_pace(),
    image_parts: null,  // Blobs of the worker's, and the ids of the files joined
    staging: null,  // the image's next piece, gathered from the writes
    staged: 0,
  };
}

function refused(io, id, error) {
  io.unread.push({ key: io.job.files[id].key, error });
  return false;
}

function report_progress(io, id, done) {
  const file = io.job.files[id];
  if (!read_in_slices(file.size) || !io.progress_due()) return;
  postMessage({ type: from_worker.progress, name: file.key, done: Math.min(done, file.size), total: file.size });
}

// A read of the file's Blob, a slice at a time, straight into the module's memory.
function read_blob(io, id, offset, into) {
  try {
    for (let done = 0; done < into.length;) {
      const n = Math.min(slice_size, into.length - done);
      const bytes = io.reader.readAsArrayBuffer(io.blobs[id].slice(offset + done, offset + done + n));
      if (bytes.byteLength !== n) return false;
      into.set(new Uint8Array(bytes), done);
      done += n;
      io.read_so_far.set(id, (io.read_so_far.get(id) || 0) + n);
      report_progress(io, id, io.read_so_far.get(id));
    }
    return true;
  } catch (error) {
    return refused(io, id, error_name(error));  // gone, changed or unreadable since it was picked
  }
}

function read_file(io, id, offset, into) {
  if (offset + into.length > io.job.files[id].size) return false;
  if (!io.given) return read_blob(io, id, offset, into);
  const error = copy_given(io.given, io.starts[id] + offset, into);  // or it throws `missing`
  return error ? refused(io, id, error) : true;
}

function flush_piece(io) {
  if (io.staged === 0) return;
  io.image_parts.push(new Blob([io.staging.subarray(0, io.staged)]));
  io.staged = 0;
}

// Each piece becomes one Blob: a Blob for every small write would cost
// more than the copy into the piece.
function write_image(io, bytes) {
  try {
    if (bytes.length >= own_piece) {
      flush_piece(io);
      io.image_parts.push(new Blob([bytes]));
      return true;
    }
    for (let done = 0; done < bytes.length;) {
      io.staging ||= new Uint8Array(piece_size);
      const n = Math.min(piece_size - io.staged, bytes.length - done);
      io.staging.set(bytes.subarray(done, done + n), io.staged);
      io.staged += n;
      done += n;
      if (io.staged === piece_size) flush_piece(io);
    }
    return true;
  } catch (error) {
    return false;
  }
}

function join_file(io, id) {
  const { host } = io.job;
  const error = io.read_errors?.get(id);
  if (error !== undefined) {
    refused(io, id, error);
    return host.join_unread;
  }
  try {
    flush_piece(io);
    io.image_parts.push(id);
    return host.joined;
  } catch (error) {
    return host.join_unwritten;
  }
}

// The image as its parts, for the page to put together ({ parts }: Blobs
// and the ids of files).
function commit_image(io) {
  try {
    flush_piece(io);
    return { parts: io.image_parts };
  } catch (error) {
    return null;
  } finally {
    discard_image(io);
  }
}

function discard_image(io) {
  io.image_parts = null;
  io.staging = null;
}

// The module's reads and writes for this job, as run_module takes them.
function job_io(job, starts, sources) {
  const io = new_io(job, starts, sources);
  return {
    unread: io.unread,
    read: (id, offset, into) => read_file(io, id, offset, into),
    begin() {
      io.image_parts = [];
      io.staged = 0;
    },
    write: (bytes) => write_image(io, bytes),
    join: (id) => join_file(io, id),
    commit: () => commit_image(io),
    discard: () => discard_image(io),
  };
}

// Each of the job's files read once and checked against its slices' sums
// (the job's `sums`), its progress shown.
async function checked_reads(job, blobs) {
  const checked = [];
  const due = progress_pace();
  for (const [id, { key }] of job.files.entries()) {
    const blob = blobs[id];
    const on_read = (done) => {
      if (due()) postMessage({ type: from_worker.progress, name: key, done, total: blob.size });
    };
    checked.push(await checked_read(blob, job.sums[id], { with_crc: job.with_crc, on_read }));
  }
  return { checked };
}

// The jobs the worker runs with its own code (job_kinds' `worker`), each
// given the job and its files' Blobs: what their results hold.
const worker_jobs = {
  crc32s: async (job, blobs) => ({ crcs: await sums_here(blobs) }),
  checked_reads,
};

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

// A run of the job in the module, on what the worker has.
function module_run(sources, built) {
  const { job, starts } = current;
  const io = job_io(job, starts, sources);
  const result = run_module(prepared, job, io);
  result.unread = io.unread;
  if (built) result.built = [...built];
  return result;
}

// One run of the job with what the worker has, by its kind; a trap (the
// module ran out of memory for its own tables, or the browser refused it
// memory) or a kind no one runs ends it. `built`: what a pack's read
// through made of its files (read_through.js), handed back with the result.
async function run(sources, built = null) {
  const { job } = current;
  try {
    const own = Object.hasOwn(job_kinds, job.kind) ? worker_jobs[job_kinds[job.kind].worker] : undefined;
    const result = own ? await own(job, sources.blobs) : module_run(sources, built);
    postMessage({ type: from_worker.done, result });
  } catch (error) {
    if (error instanceof missing) postMessage({ type: from_worker.need, at: error.at, length: error.length });
    else postMessage({ type: from_worker.failed, reason: error_text(error) });
  }
}

// Once the job and all its Blobs have come (`job.handed` of them, by id): a
// job that reads through runs once they are read through, on what was kept
// of them, anything else at once.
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
  [to_worker.module]({ module }) {
    prepared = module;
    postMessage({ type: from_worker.ready });
  },
  [to_worker.chunk](chunk) {
    add_chunk(current.given, chunk);
  },
  [to_worker.fed]() {
    run({ given: current.given, read_errors: current.read_errors });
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
    Object.assign(begun(), { job, starts: file_starts(job.files.map((f) => f.size)),
                             given: job.fed ? given_bytes() : null,
                             read_errors: job.fed ? new Map(job.read_errors) : null });
    if (job.fed) return;  // the page's chunks come next
    if (job_kinds[job.kind]?.reads_through) current.reading ||= read_through_job(job.with_crc);
    run_when_handed();
  },
};

onmessage = ({ data }) => heard[data.type](data);
