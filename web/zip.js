'use strict';
// A .zip of stored files: our own few lines, no compression. The files'
// Blobs become parts of the archive's Blob, so nothing is copied; only the
// CRC-32 reads them, a chunk at a time, so that the page never freezes.
// ZIP64 fields are written only for a file whose size or place needs them.
const quentaro_zip = (() => {
  const chunk_size = 1 << 20;
  const max32 = 0xffffffff;
  const max16 = 0xffff;
  // Made on Unix, a plain file of mode 0644: unzip then takes a name flagged
  // UTF-8 as UTF-8 and not as a DOS code page.
  const made_by_unix = 3 << 8;
  const file_mode = 0o100644 * 0x10000;

  const crc_table = new Uint32Array(256);
  for (let n = 0; n < 256; ++n) {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    crc_table[n] = c >>> 0;
  }

  // A Blob's bytes never change, so each one's CRC-32 is read once only:
  // a form built again and again offers its .zip again at once.
  const known = new WeakMap();

  async function crc32(blob, stopped) {
    if (known.has(blob)) return known.get(blob);
    let crc = max32;
    for (let at = 0; at < blob.size; at += chunk_size) {
      const bytes = new Uint8Array(await blob.slice(at, at + chunk_size).arrayBuffer());
      if (stopped()) return null;
      for (let i = 0; i < bytes.length; ++i) crc = crc_table[(crc ^ bytes[i]) & 0xff] ^ (crc >>> 8);
    }
    crc = (crc ^ max32) >>> 0;
    known.set(blob, crc);
    return crc;
  }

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

  // The archive of `entries`, [{ name, blob }], in that order; null when
  // `stopped()` turns true on the way. `zip64_from` is the size from which a
  // field takes its ZIP64 form: 2^32 - 1 but in tests.
  async function make(entries, { stopped = () => false, zip64_from = max32, now = new Date() } = {}) {
    const encoder = new TextEncoder();
    const { time, date } = dos_time(now);
    const parts = [];
    const central = [];
    let offset = 0;
    for (const { name, blob } of entries) {
      const crc = await crc32(blob, stopped);
      if (crc === null) return null;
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

  return { make, crc32 };
})();

// The page's modules import this file (as a CommonJS module, which the
// bundler wraps); its test reads it as a plain script.
if (typeof module === 'object') module.exports = quentaro_zip;
