// A job as a worker takes it, and its result as the page gets it back: what
// both of the ways a worker gets its bytes (transport_reading.js,
// transport_fed.js) share. A job is { kind, files: [{ key, blob }], reads,
// ... }, its kind one of worker_protocol.js's job_kinds: `reads`, where
// given, the keys of the only files the run may read.
import { error_text } from '../module/text.js';
import { job_kinds } from '../module/worker_protocol.js';
import { keep_plan } from '../reading/read_through.js';
import { is_own } from '../reading/own_blobs.js';

// Whether the job's files are read through before it runs (a pack's).
export const reads_through = (job) => !!job_kinds[job.kind]?.reads_through;

// What each of a job's files keeps of its read through, as read_through.js
// plans by `keep_limit`; nothing for a job that reads none through.
export const keep_of = (job, keep_limit) => (reads_through(job)
  ? keep_plan(job.files.map((f) => ({ size: f.blob.size, own: is_own(f.blob) })), keep_limit) : []);

// The ids of the files whose bytes the run may read.
export const read_ids = (job) => job.files.map((f, id) => id)
  .filter((id) => !job.reads || job.reads.includes(job.files[id].key));

// The job as it is posted: each file's key and size, the module's numbers
// for the host, whether the page feeds it (`fed`), and how many Blobs follow.
export function handed_over(job, host, fed, handed) {
  const { files, reads, ...rest } = job;
  return { ...rest, host, fed, handed, files: files.map((f) => ({ key: f.key, size: f.blob.size })) };
}

// The job with each file's Blob as a pack's read through made it (`built`:
// [id, { blob, sums }] pairs).
export function built_job(job, built) {
  const made = new Map(built);
  return { ...job, files: job.files.map((f, id) => ({ ...f, blob: made.get(id)?.blob ?? f.blob })) };
}

// The result's `built`: by id, { key, file, blob, sums, ends, crc }, `file`
// the Blob the job was given and `blob` the one the image was built from.
// What a download saves is `blob`, but where `sums` is not null (a file too
// large to keep), the bytes a read of the file finds to have those sums
// (saving.js), and `ends` the bytes the build read at its two ends. `crc`:
// the CRC-32 of the bytes the build read, where the job asked for it
// (`with_crc`, for a .zip), or null.
export function built_files(job, built) {
  const made = new Map(built);
  return job.files.map((f, id) => {
    const { blob = f.blob, sums = null, ends = null, crc = null } = made.get(id) ?? {};
    return { key: f.key, file: f.blob, blob, sums, ends, crc };
  });
}

// The image of a pack's result made whole from its parts: the worker's own
// Blobs and the ids of the files joined to it, each as `built` has it
// (built_files). The parts stay with the result (`image_parts`), for a
// save to put the image together again from bytes it has checked.
function put_together(result, built) {
  const parts = result.image?.parts;
  if (!parts) return result;
  try {
    result.image_parts = parts;
    result.image = new Blob(parts.map((p) => (typeof p === 'number' ? built[p].blob : p)),
      { type: 'application/octet-stream' });
  } catch (error) {
    return { failed: error_text(error) };
  }
  return result;
}

// A pack's result with what its read through made (`built`: [id, { blob,
// sums, crc }] pairs) and its image put together, or any other's as it came.
export function with_built(result, job, built) {
  if (!built) return put_together(result, job.files.map((f) => ({ blob: f.blob })));
  result.built = built_files(job, built);
  return put_together(result, result.built);
}
