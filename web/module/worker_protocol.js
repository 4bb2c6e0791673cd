// What the page and its workers say to each other: every message, in both
// directions, is { type, ... } with a type of the two lists below.
//
// A probe first, once: the page posts `probe` (a Blob of a few bytes) to a
// worker of its own, which answers `probed`: whether a worker can read a
// Blob in this browser. Some cannot (WebKit opened from file://), and then
// the page reads the bytes for it (transport_fed.js); elsewhere the worker
// reads them itself (transport_reading.js).
//
// Every worker is given the compiled module as it starts (`module`), which it
// answers with `ready`.
//
// A run: the page posts `job`: its `kind`, each file's key and size (`files`), the
// module's numbers for the host (`host`) and how many of the files' Blobs it
// hands over (`handed`). Where a worker can read, the page posts those Blobs
// as `blobs`: consecutive files from the id `from`; a pack's come first and
// are read through as they come (`read_through`), each copied as it is
// read, only summed, or kept as it is (`keep`, one of read_through.js's
// `keeping` for each), with each file's CRC-32 where the job is for a .zip
// (`with_crc`). Where it cannot, the job says
// `fed` (a pack's with the files the page could not read through,
// `read_errors`: [id, error's name] pairs) and the page posts the bytes
// themselves as `chunk`s, then `fed` when the chunks the worker asked for
// are all there. The worker runs the job once it has what it asked for; a
// run that reads bytes it was not given stops and asks for them (`need`).
// It answers with `progress` messages, then one `done` or `failed`.
//
// Every job is one of `job_kinds` below, by its `kind`; a .zip's sums and a
// save's checked read are jobs too, run by the worker's own code in a worker
// without the module, and come and go the same way.
export const to_worker = {
  probe: 'probe',  // { type, blob }
  module: 'module',  // { type, module }: the compiled module, before any job
  job: 'job',  // { type, job }
  blobs: 'blobs',  // { type, blobs, from, read_through, keep, with_crc }
  // { type, at, bytes } (an ArrayBuffer, transferred) or { type, at, length,
  // error } for bytes the browser would not read; `at` counted from the
  // start of the first file, the job's files laid back to back.
  chunk: 'chunk',
  fed: 'fed',  // { type }: the chunks asked for are all there
};

export const from_worker = {
  probed: 'probed',  // { type, readable }
  ready: 'ready',  // { type }: the worker has its module
  need: 'need',  // { type, at, length }: bytes the run reads and the worker was not given
  progress: 'progress',  // { type, name, done, total }: a file being read
  // { type, result }: what the job's run reported (see job_kinds). A pack's
  // image is { parts }: the worker's own Blobs and the ids of the files
  // joined to it, which the page puts together (jobs.js's with_built). A
  // pack's result where the worker read its files through carries `built`:
  // [id, { blob, sums, crc }] pairs, what the read through made of each file
  // (read_through.js).
  done: 'done',
  // { type, reason }: the run ended in a trap, a refusal of memory, or a kind
  // of job no one runs.
  failed: 'failed',
};

// Every kind of job a worker runs, by the name a job gives as its `kind`:
// what runs it (`module`, the module's entry point, called by module.js's
// run_module; or `worker`, the worker's own function in worker.js), whether
// its files are read through and kept before it runs (`reads_through`,
// read_through.js), and the field of its result that holds what it gives
// (`result`), beside the module's outcome (kind, message, refusal, notes).
// A kind not here is refused, by the worker and the module alike: a run
// that could not finish, never one that ended well.
export const job_kinds = {
  // A folder's configuration and the files it names, packed: the image.
  pack: { module: 'pack_folder', reads_through: true, result: 'image' },
  // A folder's configuration read and its files measured, none read: the
  // files it names (`sources`), its titles.
  check: { module: 'check_folder', reads_through: false, result: 'sources' },
  // An image (`name`) listed: quentaro-list's text, its layout and titles.
  list: { module: 'list_file', reads_through: false, result: 'listing' },
  // An image (files[0]) split with the core or IPL ROM it was made with
  // (files[1], its role in `which`), its directory where the listing found
  // it (`at`; the image is searched again without it): its parts.
  unpack: { module: 'unpack_listed', reads_through: false, result: 'unpacked' },
  // The CRC-32 of each file, for a .zip (zip.js's sums_here).
  sums: { worker: 'crc32s', reads_through: false, result: 'crcs' },
  // Each file read once and checked against the SHA-256 of its slices (the
  // job's `sums`, a list for each file), with each slice's CRC-32 where
  // `with_crc`: what slice_sums.js's checked_read found of each.
  checked_read: { worker: 'checked_reads', reads_through: false, result: 'checked' },
};

// The kinds by their names, for a job to say which it is: { kind: job_kind.pack, ... }.
export const job_kind = Object.fromEntries(Object.keys(job_kinds).map((name) => [name, name]));

// Where each file starts among a job's files laid back to back, as a
// `chunk`'s `at` counts, of the files' `sizes`.
export function file_starts(sizes) {
  let at = 0;
  return sizes.map((size) => {
    const start = at;
    at += size;
    return start;
  });
}
