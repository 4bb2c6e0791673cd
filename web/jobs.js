// A job as a worker takes it, and its result as the page gets it back: what
// both of the ways a worker gets its bytes (transport_reading.js,
// transport_fed.js) share. A job is { type, files: [{ key, blob }], reads,
// ... }: `reads`, where given, the keys of the only files the run may read.
import { keep_plan, slice_size } from './read_through.js';
import { crc32_of_slices } from './zip.js';

// What each of a job's files keeps of its read through: a pack's as
// read_through.js plans, nothing for any other job, which keeps no image.
export const keep_of = (job) => (job.type === 'pack' ? keep_plan(job.files.map((f) => f.blob.size)) : []);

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

// The result's `built`: by id, { key, file, blob, crc }, `file` the Blob
// the job was given and `blob` the one the image was built from. What a
// download saves is `blob`; where `crc` is not null (a file too large to
// keep), the CRC-32 of the bytes the build read, which it is checked
// against first (saving.js) and which the .zip takes (files_zip.js).
export function built_files(job, built) {
  const made = new Map(built);
  return job.files.map((f, id) => {
    const { blob = f.blob, sums = null } = made.get(id) ?? {};
    return { key: f.key, file: f.blob, blob, crc: sums && crc32_of_slices(sums, blob.size, slice_size) };
  });
}

// A pack's result with what its read through made (`built`), or any
// other's as it came.
export function with_built(result, job, built) {
  if (built) result.built = built_files(job, built);
  return result;
}
