// The files of a .zip opened as a folder, unpacked only when a run is to
// read them: until then each is a `zipped_file`, its size the one the .zip
// declares. Unpacked, a file is a Blob of the bytes read and checked here:
// a stored one read a slice at a time, a deflated one streamed from the
// .zip through the browser's DecompressionStream, each slice kept as a Blob
// as it comes, so that no copy of the whole is ever held at once. A file is
// bounded by the size it declares (more is damage) and must end at it with
// the CRC-32 the .zip recorded.
import { crc32_start, crc32_update, crc32_value } from '../reading/crc32.js';
import { mark_own } from '../reading/own_blobs.js';
import { error_name, progress_pace, read_in_slices, slice_size, still_held } from '../reading/reads.js';
import { words } from '../words/words.js';
import { encrypted_flag, method, record_size, signature } from './zip_format.js';

const local_size = record_size.local;
const { stored, deflated } = method;
// Every so many slices kept, one is read back: a browser that holds no more
// of what a page makes says so only when it is read (Chromium, past about
// 500 MiB in all).
const slices_between_looks = 16;
// The packed bytes go to the browser's unpacking this many at a time.
const inflate_piece = 16 << 10;

// A refusal: its words in the language in use when it is shown.
export const refusal = (word, ...args) => ({ refused: () => words[word](...args) });

// Little-endian fields of `bytes`, read in turn; a u64 past 2^53 reads as
// Infinity, which no bound passes.
export function fields(bytes, at = 0) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  return {
    left: () => bytes.length - at,
    skip(n) { at += n; },
    u16() { at += 2; return view.getUint16(at - 2, true); },
    u32() { at += 4; return view.getUint32(at - 4, true); },
    u64() {
      const low = this.u32();
      const high = this.u32();
      return high >= 1 << 21 ? Infinity : high * 0x100000000 + low;
    },
    bytes(n) { at += n; return bytes.subarray(at - n, at); },
  };
}

// What the browser's refusal to read the .zip `name` is called.
function read_error(error, name) {
  const kind = error_name(error);
  return kind === 'NotFoundError' ? refusal('read_gone', name) : refusal('read_refused', name, kind);
}

// The bytes of `blob` from `from` to `to`: { bytes }, or a refusal where the
// browser will not read them.
export async function read(blob, from, to, name) {
  try {
    return { bytes: new Uint8Array(await blob.slice(from, to).arrayBuffer()) };
  } catch (error) {
    return read_error(error, name);
  }
}

// A file of `archive` (the .zip's File) not yet unpacked: `record` its
// entry in the central directory, `shown` its name as the .zip holds it.
export class zipped_file {
  constructor(archive, record, shown) {
    Object.assign(this, { archive, record, shown, size: record.size, type: '' });
    this.name = shown.slice(shown.lastIndexOf('/') + 1);
  }
}

export const is_zipped = (file) => file instanceof zipped_file;

// What each file unpacked once became, for a later run that names it again.
const unpacked_before = new WeakMap();

// Where the file's bytes lie in the .zip, past its local header, which must
// end before the next entry begins (`record.bound`).
async function data_place(file) {
  const { archive, record } = file;
  const head = await read(archive, record.offset, record.offset + local_size, archive.name);
  if (head.refused) return head;
  const h = fields(head.bytes);
  if (head.bytes.length < local_size || h.u32() !== signature.local) return refusal('zip_damaged', archive.name);
  h.skip(22);
  const from = record.offset + local_size + h.u16() + h.u16();
  const to = from + record.packed;
  return to <= record.bound ? { from, to } : refusal('zip_damaged', archive.name);
}

// A moment for the page's events between two slices: a stream that has its
// next chunk ready gives it without one, and the page would not answer a
// click until the file is unpacked.
const pause = () => new Promise((resolve) => setTimeout(resolve));

// A report of a file's unpacking for `progress` (progress.js's), as often as
// reads.js's progress_pace says, for a file large enough to take a while;
// none once `stopped()`.
function reporter(file, progress, stopped) {
  const due = progress_pace();
  return (done) => {
    if (!progress || !read_in_slices(file.size) || stopped() || !due()) return;
    progress.show({ name: file.shown, done, total: file.size, word: 'unpacking' });
  };
}

// The slices of a file as they come, each kept as a Blob once full, and
// read back now and then; `add(bytes)` copies them in.
function slices(size) {
  const kept = [];
  let buffer = null;
  let filled = 0;
  return {
    async add(bytes) {
      for (let at = 0; at < bytes.length;) {
        buffer ||= new Uint8Array(Math.min(slice_size, size - kept.length * slice_size));
        const n = Math.min(buffer.length - filled, bytes.length - at);
        buffer.set(bytes.subarray(at, at + n), filled);
        filled += n;
        at += n;
        if (filled < buffer.length) continue;
        kept.push(new Blob([buffer]));
        buffer = null;
        filled = 0;
        if (kept.length % slices_between_looks === 0 && !await still_held(kept.at(-1))) return false;
        await pause();
      }
      return true;
    },
    // The whole as one Blob, or null where the browser holds it no longer.
    async whole() {
      const blob = kept.length === 1 ? kept[0] : new Blob(kept);
      if (kept.length > 0 && !await still_held(kept.at(-1))) return null;
      mark_own(blob);
      return blob;
    },
  };
}

// The .zip's bytes from `from` to `to` fed to `writer` (a
// DecompressionStream's) in pieces of `inflate_piece`, each once the one
// before is taken: the browser unpacks each piece it is given at once, into
// one chunk (WebKit), which a small piece keeps small.
async function feed(writer, archive, from, to) {
  const source = archive.slice(from, to).stream().getReader();
  try {
    for (;;) {
      const { done, value } = await source.read();
      if (done) break;
      for (let at = 0; at < value.length; at += inflate_piece) {
        await writer.ready;
        writer.write(value.subarray(at, at + inflate_piece)).catch(() => {});
      }
    }
    await writer.close();
  } catch (error) {
    writer.abort(error).catch(() => {});
    source.cancel().catch(() => {});
  }
}

// A deflated file, streamed from the .zip and unpacked.
async function inflated(file, { from, to }, { stopped, report }) {
  const { archive, record } = file;
  const damaged = refusal('zip_entry_damaged', archive.name, file.shown);
  const too_large = refusal('zip_too_large', archive.name, file.shown, record.size);
  const kept = slices(record.size);
  const stream = new DecompressionStream('deflate-raw');
  const writer = stream.writable.getWriter();
  const reader = stream.readable.getReader();
  feed(writer, archive, from, to);
  let got = 0;
  let crc = crc32_start;
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      if (stopped()) return null;
      got += value.length;
      if (got > record.size) return damaged;
      crc = crc32_update(crc, value);
      if (!await kept.add(value)) return too_large;
      report(got);
    }
  } catch (error) {
    const kind = error_name(error);
    return kind === 'NotFoundError' || kind === 'NotReadableError' ? read_error(error, archive.name) : damaged;
  } finally {
    reader.cancel().catch(() => {});
  }
  if (got !== record.size || crc32_value(crc) !== record.crc) return damaged;
  const blob = await kept.whole();
  return blob ? { file: blob } : too_large;
}

// A stored file: read a slice at a time and kept as the bytes read, or
// where `copy` is false (the files to unpack are too large to keep), a
// slice of the .zip whose sum is checked.
async function stored_file(file, { from, to }, { copy, stopped, report }) {
  const { archive, record } = file;
  const too_large = refusal('zip_too_large', archive.name, file.shown, record.size);
  if (record.packed !== record.size) return refusal('zip_entry_damaged', archive.name, file.shown);
  const kept = slices(record.size);
  let crc = crc32_start;
  for (let at = from; at < to; at += slice_size) {
    const got = await read(archive, at, Math.min(to, at + slice_size), archive.name);
    if (got.refused) return got;
    if (stopped()) return null;
    crc = crc32_update(crc, got.bytes);
    if (copy && !await kept.add(got.bytes)) return too_large;
    report(at + got.bytes.length - from);
  }
  if (crc32_value(crc) !== record.crc) return refusal('zip_entry_damaged', archive.name, file.shown);
  if (!copy) return { file: archive.slice(from, to) };
  const blob = await kept.whole();
  return blob ? { file: blob } : too_large;
}

// One file unpacked: { file } (a Blob), a refusal, or null once `stopped()`.
async function unpack_one(file, options) {
  const { archive, record } = file;
  if (record.flags & encrypted_flag) return refusal('zip_encrypted', archive.name, file.shown);
  if (record.method !== stored && record.method !== deflated) return refusal('zip_method', archive.name, file.shown);
  if (record.method === deflated && typeof DecompressionStream === 'undefined') {
    return refusal('zip_no_inflate', archive.name);
  }
  const place = await data_place(file);
  if (place.refused) return place;
  const how = { ...options, report: reporter(file, options.progress, options.stopped) };
  return record.method === stored ? stored_file(file, place, how) : inflated(file, place, how);
}

// The files `files` (zipped_file each, each once) unpacked, in order: {
// unpacked: Map of each to its Blob } or the first refusal; null once
// `stopped()`. `progress`: progress.js's, shown a large file's unpacking.
// Each is kept as the bytes read while they add up to at most `keep_limit`
// (read_through.js's, as a build keeps them; a link's target is kept
// whatever its size, which is small).
export async function unpack(files, { stopped = () => false, progress = null, keep_limit = Infinity } = {}) {
  const copy = files.reduce((sum, file) => sum + file.size, 0) <= keep_limit;
  const unpacked = new Map();
  try {
    for (const file of files) {
      const got = unpacked_before.has(file) ? { file: unpacked_before.get(file) }
        : await unpack_one(file, { copy, stopped, progress });
      if (got === null || stopped()) return null;
      if (got.refused) return got;
      unpacked.set(file, got.file);
      unpacked_before.set(file, got.file);
    }
  } finally {
    if (!stopped()) progress?.hide();  // a later run's, once stopped
  }
  return { unpacked };
}
