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
// A run: the page posts `job`: each file's key and size (`files`), the
// module's numbers for the host (`host`) and how many of the files' Blobs it
// hands over (`handed`). Where a worker can read, the page posts those Blobs
// as `blobs`: consecutive files from the id `from`; a pack's come first and
// are read through as they come (`read_through`), each kept as it is read
// or only summed (`keep`, a boolean for each), with each file's CRC-32 where
// the job is for a .zip (`with_crc`). Where it cannot, the job says
// `fed` (a pack's with the files the page could not read through,
// `read_errors`: [id, error's name] pairs) and the page posts the bytes
// themselves as `chunk`s, then `fed` when the chunks the worker asked for
// are all there. The worker runs the job once it has what it asked for; a
// run that reads bytes it was not given stops and asks for them (`need`).
// It answers with `progress` messages, then one `done` or `failed`.
//
// A .zip's sums: the page posts `sum` to a worker of their own, which
// answers `sums` or `failed`. A save's check: the page posts `verify` (files
// too large to keep, each { blob, sums, name }, and whether to make each
// slice's CRC-32) to a worker of their own, which answers `progress`
// messages, then `verified` (for each file what slice_sums.js's
// checked_read found) or `failed`.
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
  sum: 'sum',  // { type, blobs }
  verify: 'verify',  // { type, files: [{ blob, sums, name }], with_crc }
};

export const from_worker = {
  probed: 'probed',  // { type, readable }
  ready: 'ready',  // { type }: the worker has its module
  need: 'need',  // { type, at, length }: bytes the run reads and the worker was not given
  progress: 'progress',  // { type, name, done, total }: a file being read
  // { type, result }: what the module reported. Its image is { parts }: the
  // worker's own Blobs and the ids of the files joined to it, which the page
  // puts together (jobs.js's with_built). A pack's result
  // where the worker read its files through carries `built`: [id, { blob,
  // sums, crc }] pairs, what the read through made of each file (read_through.js).
  done: 'done',
  sums: 'sums',  // { type, crcs }: the CRC-32s of a `sum` message's Blobs, in order
  verified: 'verified',  // { type, checked }: what a `verify` found of each of its files, in order
  failed: 'failed',  // { type, reason }: the run ended in a trap or a refusal of memory
};
