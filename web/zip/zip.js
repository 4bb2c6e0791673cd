// A .zip of stored files: our own few lines, no compression. The files'
// Blobs become parts of the archive's Blob, so nothing is copied; only the
// CRC-32 reads them, a slice at a time with the next slice's read under way
// while one is summed, so that the page never freezes and the sum keeps
// pace with the reads. ZIP64 fields are written only for a file whose size
// or place needs them.
import { crc32_start, crc32_update, crc32_value } from '../reading/crc32.js';

const slice_size = 8 << 20;
const max32 = 0xffffffff;
const max16 = 0xffff;
// Made on Unix, a plain file of mode 0644: unzip then takes a name flagged
// UTF-8 as UTF-8 and not as a DOS code page.
const made_by_unix = 3 << 8;
const file_mode = 0o100644 * 0x10000;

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
  const ahead = 2 * slice_size;
  const pieces = [];  // [blob's index, from, to]
  blobs.forEach((blob, k) => {
    for (let at = 0; at < blob.size; at += slice_size) pieces.push([k, at, Math.min(blob.size, at + slice_size)]);
  });
  const crcs = blobs.map(() => crc32_start);
  const reads = [];
  let asked = 0;
  let pending = 0;  // bytes asked for and not yet summed
  const ask = () => {
    while (asked < pieces.length && (pending === 0 || pending + slice_size <= ahead)) {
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

// The archive of `entries`, [{ name, blob, crc }], in that order (`crc`,
// where given, the sum the blob's bytes were read with; the others are read); null when
// `stopped()` turns true on the way. `zip64_from` is the size from which a
// field takes its ZIP64 form: 2^32 - 1 but in tests.
export async function make(entries, { stopped = () => false, zip64_from = max32, now = new Date() } = {}) {
  const encoder = new TextEncoder();
  const { time, date } = dos_time(now);
  const parts = [];
  const central = [];
  let offset = 0;
  const unsummed = entries.filter((entry) => entry.crc === undefined).map((entry) => entry.blob);
  const summed = await crc32s(unsummed, stopped);
  if (summed === null) return null;
  const read_sums = new Map(unsummed.map((blob, k) => [blob, summed[k]]));
  const crcs = entries.map((entry) => entry.crc ?? read_sums.get(entry.blob));
  for (const [k, { name, blob }] of entries.entries()) {
    const crc = crcs[k];
    const name_bytes = encoder.encode(name);
    // Bit 11: the name is UTF-8.
    const flags = name_bytes.some((b) => b >= 0x80) ? 0x0800 : 0;
    const size = blob.size;
    const big_size = size >= zip64_from;
    const big_offset = offset >= zip64_from;
    const version = big_size || big_offset ? 45 : 20;

    const local_extra = big_size ? new fields(20).u16(1).u16(16).u64(size).u64(size).buffer : null;
    const local = new fields(30 + name_bytes.length + (local_extra ? 20 : 0))
      .u32(0x04034b50).u16(version).u16(flags).u16(0).u16(time).u16(date).u32(crc)
      .u32(big_size ? max32 : size).u32(big_size ? max32 : size)
      .u16(name_bytes.length).u16(local_extra ? 20 : 0).bytes(name_bytes);
    if (local_extra) local.bytes(new Uint8Array(local_extra));
    parts.push(local.buffer, blob);

    const wide = [...(big_size ? [size, size] : []), ...(big_offset ? [offset] : [])];
    const extra = new fields(wide.length ? 4 + 8 * wide.length : 0);
    if (wide.length) {
      extra.u16(1).u16(8 * wide.length);
      for (const v of wide) extra.u64(v);
    }
    central.push(new fields(46 + name_bytes.length + extra.at)
      .u32(0x02014b50).u16(made_by_unix | version).u16(version).u16(flags).u16(0).u16(time).u16(date).u32(crc)
      .u32(big_size ? max32 : size).u32(big_size ? max32 : size)
      .u16(name_bytes.length).u16(extra.at).u16(0).u16(0).u16(0).u32(file_mode)
      .u32(big_offset ? max32 : offset).bytes(name_bytes).bytes(new Uint8Array(extra.buffer))
      .buffer);
    offset += local.at + size;
  }

  const central_size = central.reduce((sum, b) => sum + b.byteLength, 0);
  const count = entries.length;
  const big_end = count >= max16 || central_size >= zip64_from || offset >= zip64_from;
  const tail = [];
  if (big_end) {
    const end64_at = offset + central_size;
    tail.push(new fields(56).u32(0x06064b50).u64(44).u16(45).u16(45).u32(0).u32(0)
      .u64(count).u64(count).u64(central_size).u64(offset).buffer);
    tail.push(new fields(20).u32(0x07064b50).u32(0).u64(end64_at).u32(1).buffer);
  }
  tail.push(new fields(22).u32(0x06054b50).u16(0).u16(0)
    .u16(big_end ? max16 : count).u16(big_end ? max16 : count)
    .u32(big_end ? max32 : central_size).u32(big_end ? max32 : offset).u16(0).buffer);
  return new Blob([...parts, ...central, ...tail], { type: 'application/zip' });
}
