// A .zip of stored files: our own few lines, no compression. The files'
// Blobs become parts of the archive's Blob, so nothing is copied; only the
// CRC-32 reads them, a slice at a time with the next slice's read under way
// while one is summed, so that the page never freezes and the sum keeps
// pace with the reads. ZIP64 fields are written only for a file whose size
// or place needs them.
import { encoder } from '../module/text.js';
import { crc32_start, crc32_update, crc32_value } from '../reading/crc32.js';
import { under_way } from '../reading/reads.js';
import { max16, max32, method, record_size, signature, unix_hosts, utf8_flag, zip64_field } from './zip_format.js';

// The summer reads slices of this size, the next under way while one is
// summed: two of them are `under_way`.
const sum_slice = 8 << 20;
// Made on Unix, a plain file of mode 0644: unzip then takes a name flagged
// UTF-8 as UTF-8 and not as a DOS code page.
const made_by_unix = unix_hosts[0] << 8;
const file_mode = 0o100644 * 0x10000;
// The version needed to extract an entry: 2.0, or 4.5 for ZIP64 fields.
const version = (zip64) => (zip64 ? 45 : 20);

// Where the sums are made: where a summer is set (the page sets one that
// shares them among workers), it is asked first; it gives undefined where it
// cannot, and the sums are made here.
let summer = null;
export const sum_with = (make_sums) => { summer = make_sums; };

async function sums_of(blobs, stopped) {
  const elsewhere = summer ? await summer(blobs, stopped) : undefined;
  return elsewhere !== undefined ? elsewhere : sums_here(blobs, stopped);
}

// The CRC-32s of `blobs`, read in slices in their order, with reads of up
// to `ahead` bytes under way while a slice is summed; null when `stopped()`
// turns true on the way.
export async function sums_here(blobs, stopped = () => false) {
  const ahead = under_way;
  const pieces = [];  // [blob's index, from, to]
  blobs.forEach((blob, k) => {
    for (let at = 0; at < blob.size; at += sum_slice) pieces.push([k, at, Math.min(blob.size, at + sum_slice)]);
  });
  const crcs = blobs.map(() => crc32_start);
  const reads = [];
  let asked = 0;
  let pending = 0;  // bytes asked for and not yet summed
  const ask = () => {
    while (asked < pieces.length && (pending === 0 || pending + sum_slice <= ahead)) {
      const [k, from, to] = pieces[asked++];
      const bytes = blobs[k].slice(from, to).arrayBuffer();
      bytes.catch(() => {});  // awaited in turn, or given up on when stopped
      reads.push(bytes);
      pending += to - from;
    }
  };
  ask();
  for (let p = 0; p < pieces.length; ++p) {
    const bytes = new Uint8Array(await reads[p]);
    reads[p] = null;
    if (stopped()) return null;
    pending -= bytes.length;
    ask();
    crcs[pieces[p][0]] = crc32_update(crcs[pieces[p][0]], bytes);
  }
  return crcs.map(crc32_value);
}

// The CRC-32 of each of `blobs`, in order, each read once however often it
// is named; null when `stopped()` turns true on the way. No sum outlives the
// call: a picked file's Blob reads what the file holds at the time.
export async function crc32s(blobs, stopped = () => false) {
  const unique = [...new Set(blobs)];
  const crcs = await sums_of(unique, stopped);
  if (crcs === null || stopped()) return null;
  const of = new Map(unique.map((blob, k) => [blob, crcs[k]]));
  return blobs.map((blob) => of.get(blob));
}

export const crc32 = async (blob, stopped) => (await crc32s([blob], stopped))?.[0] ?? null;

// Little-endian fields; sizes and offsets past 2^32 are written as two halves.
class fields {
  constructor(length) {
    this.view = new DataView(new ArrayBuffer(length));
    this.at = 0;
  }
  u16(v) { this.view.setUint16(this.at, v, true); this.at += 2; return this; }
  u32(v) { this.view.setUint32(this.at, v >>> 0, true); this.at += 4; return this; }
  u64(v) { return this.u32(v % 0x100000000).u32(Math.floor(v / 0x100000000)); }
  bytes(b) { new Uint8Array(this.view.buffer).set(b, this.at); this.at += b.length; return this; }
  get buffer() { return this.view.buffer; }
}

function dos_time(date) {
  return {
    time: (date.getHours() << 11) | (date.getMinutes() << 5) | (date.getSeconds() >> 1),
    date: ((Math.max(date.getFullYear(), 1980) - 1980) << 9) | ((date.getMonth() + 1) << 5) |
      date.getDate(),
  };
}

// The CRC-32 of each entry: its own where given, else read from its Blob;
// null once `stopped()`.
async function entry_crcs(entries, stopped) {
  const unsummed = entries.filter((entry) => entry.crc === undefined).map((entry) => entry.blob);
  const summed = await crc32s(unsummed, stopped);
  if (summed === null) return null;
  const read_sums = new Map(unsummed.map((blob, k) => [blob, summed[k]]));
  return entries.map((entry) => entry.crc ?? read_sums.get(entry.blob));
}

// An entry as the records write it: its name's bytes and flags, its size
// and where it begins, and whether each needs its ZIP64 form.
function entry_fields({ name, blob }, crc, offset, { zip64_from, when }) {
  const name_bytes = encoder.encode(name);
  const flags = name_bytes.some((b) => b >= 0x80) ? utf8_flag : 0;
  const size = blob.size;
  return { name_bytes, flags, crc, size, offset, ...when, big_size: size >= zip64_from,
           big_offset: offset >= zip64_from };
}

// The local header before an entry's bytes.
function local_record({ name_bytes, flags, crc, size, time, date, big_size, big_offset }) {
  const zip64 = big_size ? new fields(20).u16(zip64_field).u16(16).u64(size).u64(size).buffer : null;
  const local = new fields(record_size.local + name_bytes.length + (zip64 ? 20 : 0))
    .u32(signature.local).u16(version(big_size || big_offset)).u16(flags).u16(method.stored).u16(time).u16(date)
    .u32(crc).u32(big_size ? max32 : size).u32(big_size ? max32 : size)
    .u16(name_bytes.length).u16(zip64 ? 20 : 0).bytes(name_bytes);
  if (zip64) local.bytes(new Uint8Array(zip64));
  return local;
}

// An entry's record in the central directory.
function central_record({ name_bytes, flags, crc, size, offset, time, date, big_size, big_offset }) {
  const wide = [...(big_size ? [size, size] : []), ...(big_offset ? [offset] : [])];
  const extra = new fields(wide.length ? 4 + 8 * wide.length : 0);
  if (wide.length) {
    extra.u16(zip64_field).u16(8 * wide.length);
    for (const v of wide) extra.u64(v);
  }
  const needed = version(big_size || big_offset);
  return new fields(record_size.central + name_bytes.length + extra.at)
    .u32(signature.central).u16(made_by_unix | needed).u16(needed).u16(flags).u16(method.stored).u16(time)
    .u16(date).u32(crc).u32(big_size ? max32 : size).u32(big_size ? max32 : size)
    .u16(name_bytes.length).u16(extra.at).u16(0).u16(0).u16(0).u32(file_mode)
    .u32(big_offset ? max32 : offset).bytes(name_bytes).bytes(new Uint8Array(extra.buffer))
    .buffer;
}

// The end records after a central directory of `count` entries and
// `central_size` bytes at `offset`: the ZIP64 ones too where a field needs them.
function end_records(count, central_size, offset, zip64_from) {
  const big_end = count >= max16 || central_size >= zip64_from || offset >= zip64_from;
  const tail = [];
  if (big_end) {
    const end64_at = offset + central_size;
    tail.push(new fields(record_size.end64).u32(signature.end64).u64(record_size.end64 - 12)
      .u16(version(true)).u16(version(true)).u32(0).u32(0)
      .u64(count).u64(count).u64(central_size).u64(offset).buffer);
    tail.push(new fields(record_size.locator64).u32(signature.locator64).u32(0).u64(end64_at).u32(1).buffer);
  }
  tail.push(new fields(record_size.end).u32(signature.end).u16(0).u16(0)
    .u16(big_end ? max16 : count).u16(big_end ? max16 : count)
    .u32(big_end ? max32 : central_size).u32(big_end ? max32 : offset).u16(0).buffer);
  return tail;
}

// The archive of `entries`, [{ name, blob, crc }], in that order (`crc`,
// where given, the sum the blob's bytes were read with; the others are
// read); null when `stopped()` turns true on the way. `zip64_from` is the
// size from which a field takes its ZIP64 form: 2^32 - 1 but in tests.
export async function make(entries, { stopped = () => false, zip64_from = max32, now = new Date() } = {}) {
  const how = { zip64_from, when: dos_time(now) };
  const crcs = await entry_crcs(entries, stopped);
  if (crcs === null) return null;
  const parts = [];
  const central = [];
  let offset = 0;
  for (const [k, entry] of entries.entries()) {
    const fields_of = entry_fields(entry, crcs[k], offset, how);
    const local = local_record(fields_of);
    parts.push(local.buffer, entry.blob);
    central.push(central_record(fields_of));
    offset += local.at + fields_of.size;
  }
  const central_size = central.reduce((sum, b) => sum + b.byteLength, 0);
  const tail = end_records(entries.length, central_size, offset, zip64_from);
  return new Blob([...parts, ...central, ...tail], { type: 'application/zip' });
}
