// The CRC-32 (that of zip, PNG and Ethernet): a running sum over bytes as
// they come, the whole sum of two runs from the sum of each, and the sum of
// a file from its slices' sums. The .zip's entries carry it, and a build
// for a .zip makes it as it reads.
const max32 = 0xffffffff;

// The running sum before any byte, and its value once the bytes are done.
export const crc32_start = max32;
export const crc32_value = (crc) => (crc ^ max32) >>> 0;

// Slicing by 16: table k holds the sum of a byte followed by k zero bytes,
// so that 16 bytes take 16 lookups with no wait from one byte to the next.
const crc_tables = new Uint32Array(16 * 256);
for (let n = 0; n < 256; ++n) {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  crc_tables[n] = c >>> 0;
}
for (let k = 1; k < 16; ++k) {
  for (let n = 0; n < 256; ++n) {
    const before = crc_tables[(k - 1) * 256 + n];
    crc_tables[k * 256 + n] = (before >>> 8) ^ crc_tables[before & 0xff];
  }
}

// The running CRC-32 `crc` (not yet inverted) over `bytes` more: a plain
// function, apart from the reads' async one, which the engines optimise less.
export function crc32_update(crc, bytes) {
  const t = crc_tables;
  let i = 0;
  // Byte by byte to a 4-byte boundary, then 16 bytes at a time as four
  // words, in the little-endian order of typed arrays on every machine a
  // browser runs on here.
  const head = (4 - (bytes.byteOffset & 3)) & 3;
  if (bytes.length < head + 16) {
    for (; i < bytes.length; ++i) crc = t[(crc ^ bytes[i]) & 0xff] ^ (crc >>> 8);
    return crc;
  }
  for (; i < head; ++i) crc = t[(crc ^ bytes[i]) & 0xff] ^ (crc >>> 8);
  const words = new Int32Array(bytes.buffer, bytes.byteOffset + i, (bytes.length - i) >> 2);
  let w = 0;
  for (const last = words.length - 3; w < last; w += 4) {
    const a = crc ^ words[w];
    const b = words[w + 1];
    const c = words[w + 2];
    const d = words[w + 3];
    crc = t[0xf00 | (a & 0xff)] ^ t[0xe00 | ((a >>> 8) & 0xff)] ^ t[0xd00 | ((a >>> 16) & 0xff)] ^
      t[0xc00 | (a >>> 24)] ^ t[0xb00 | (b & 0xff)] ^ t[0xa00 | ((b >>> 8) & 0xff)] ^
      t[0x900 | ((b >>> 16) & 0xff)] ^ t[0x800 | (b >>> 24)] ^ t[0x700 | (c & 0xff)] ^
      t[0x600 | ((c >>> 8) & 0xff)] ^ t[0x500 | ((c >>> 16) & 0xff)] ^ t[0x400 | (c >>> 24)] ^
      t[0x300 | (d & 0xff)] ^ t[0x200 | ((d >>> 8) & 0xff)] ^ t[0x100 | ((d >>> 16) & 0xff)] ^ t[d >>> 24];
  }
  for (i += 4 * w; i < bytes.length; ++i) crc = t[(crc ^ bytes[i]) & 0xff] ^ (crc >>> 8);
  return crc;
}

// The CRC-32 of two runs of bytes one after the other, from the CRC-32 of
// each and the length of the second: by the square-and-multiply of the
// sum's matrix over GF(2), as zlib's crc32_combine does. A file whose sums
// were taken a slice at a time has its whole sum so, with no read.
function gf2_times(matrix, vector) {
  let sum = 0;
  for (let k = 0; vector !== 0; vector >>>= 1, ++k) if (vector & 1) sum ^= matrix[k];
  return sum >>> 0;
}
function gf2_square(square, matrix) {
  for (let k = 0; k < 32; ++k) square[k] = gf2_times(matrix, matrix[k]);
}
export function crc32_combine(first, second, second_length) {
  if (second_length <= 0) return first >>> 0;
  const even = new Uint32Array(32);
  const odd = new Uint32Array(32);
  odd[0] = 0xedb88320;  // the operator for one zero bit
  for (let k = 1, row = 1; k < 32; ++k, row <<= 1) odd[k] = row;
  gf2_square(even, odd);  // two zero bits
  gf2_square(odd, even);  // four
  let crc = first >>> 0;
  let length = second_length;  // in bytes: the first square below makes eight bits
  for (;;) {
    gf2_square(even, odd);
    if (length % 2) crc = gf2_times(even, crc);
    length = Math.floor(length / 2);
    if (length === 0) break;
    gf2_square(odd, even);
    if (length % 2) crc = gf2_times(odd, crc);
    length = Math.floor(length / 2);
    if (length === 0) break;
  }
  return (crc ^ second) >>> 0;
}

// The whole sum of a file from the sums of its `slice`-byte slices, in order.
export function crc32_of_slices(sums, size, slice) {
  let crc = 0;
  sums.forEach((sum, k) => { crc = crc32_combine(crc, sum, Math.min(slice, size - k * slice)); });
  return crc;
}

// The CRC-32 of `bytes`, whole.
export const crc32_of = (bytes) => crc32_value(crc32_update(crc32_start, bytes));
