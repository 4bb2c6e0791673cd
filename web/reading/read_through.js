// Reads a pack's files through once, before the module runs: what the
// browser will not read is "Cannot read", and what it reads is what the
// image is made of. A file is kept as it is read (a Blob of the bytes read,
// not of the file), so that what is saved later is what was built, whatever
// happens to the file on disk meanwhile. Where a copy would cost too much
// (see `keep_plan`), only the sums of the bytes read are kept, one for each
// slice (slice_sums.js), and the save checks the file against them. Where
// the build is for a .zip, the CRC-32 of each file is made here too, from
// the bytes in hand. What was read is let go as soon as it is kept.
//
// At most `window_size` bytes are under way at once, and a large file is
// read a slice at a time, so that its progress can be shown.
import { crc32_of, crc32_of_slices } from './crc32.js';
import { let_go, slice_size, slice_sum } from './slice_sums.js';

const window_size = 16 << 20;
const reads_at_once = 16;
const progress_interval_ms = 100;

// What is kept of a pack's files: all of them while they add up to at most
// `keep_limit` (eight times what the console holds), so that the image costs
// the page about its own size; past it, each file of at most `keep_small`
// (its configuration among them), and of every larger file its sums only.
export const keep_limit = 256 << 20;
const keep_small = 1 << 20;

// Whether each file of `sizes` is kept.
export function keep_plan(sizes) {
  const total = sizes.reduce((sum, size) => sum + size, 0);
  return sizes.map((size) => total <= keep_limit || size <= keep_small);
}

const error_name = (error) => String(error?.name || error);

// What a slice of a file keeps of the bytes read: a Blob of them, or their
// sum; and its CRC-32 where asked. Each slice, a small file's whole too, is
// read at once (a BYOB stream's buffers used again would leave less
// garbage, but in Chromium such a read now and then never settles, and the
// build with it). A kept slice's buffer is let go at once; a summed one is
// left to the collector (slice_sums.js's let_go says why).
async function keep_slice(file, slice, bytes, with_crc) {
  if (with_crc) file.crcs[slice] = crc32_of(bytes);
  if (file.keep) {
    file.slices[slice] = new Blob([bytes]);
    let_go(bytes);
  } else {
    file.slices[slice] = await slice_sum(bytes);
  }
}

// `on_piece(id, done)`: after a slice of a large file, its bytes read so
// far, at most every `progress_interval_ms`. Files are added as they come
// (add(id, blob, keep)) until `expect(count)` has said how many there are in
// all; `settled` then resolves to { errors, built }: `errors` a Map of the
// files that could not be read, each to its error's name; `built` a Map of
// the others, each to { blob, sums, crc }: a kept file's Blob of the bytes
// read (sums null), or for one not kept the file's first `size` bytes as a
// slice of the file, and the SHA-256 of each `slice_size` of them (its
// check); `crc` the file's CRC-32 where `with_crc`, or null.
export function make_read_through(on_piece = () => {}, { with_crc = false } = {}) {
  const pieces = [];  // { id, blob, from, to, whole, slice }
  const files = new Map();  // id -> { blob, keep, slices: [Blob or sum], crcs }
  const errors = new Map();
  const read_so_far = new Map();
  let next = 0;
  let under_way = 0;
  let running = 0;
  let added = 0;
  let expected = -1;
  let last_progress = 0;
  let settle;
  const settled = new Promise((resolve) => { settle = resolve; });

  function built() {
    const made = new Map();
    for (const [id, file] of files) {
      if (errors.has(id)) continue;
      const crc = with_crc ? crc32_of_slices(file.crcs, file.blob.size, slice_size) : null;
      made.set(id, file.keep
        ? { blob: file.slices.length === 1 ? file.slices[0] : new Blob(file.slices), sums: null, crc }
        : { blob: file.blob.slice(0, file.blob.size), sums: file.slices, crc });
    }
    return made;
  }

  const check_settled = () => {
    if (added === expected && next === pieces.length && running === 0) settle({ errors, built: built() });
  };

  async function read_piece(piece) {
    const file = files.get(piece.id);
    const blob = piece.whole ? piece.blob : piece.blob.slice(piece.from, piece.to);
    const bytes = new Uint8Array(await blob.arrayBuffer());
    const count = bytes.byteLength;
    if (count === piece.to - piece.from) await keep_slice(file, piece.slice, bytes, with_crc);
    return count;
  }

  function pump() {
    while (next < pieces.length) {
      const piece = pieces[next];
      const size = piece.to - piece.from;
      if (running > 0 && (under_way + size > window_size || running >= reads_at_once)) break;
      ++next;
      if (errors.has(piece.id)) continue;  // an earlier slice of it failed
      ++running;
      under_way += size;
      read_piece(piece).then((count) => {
        if (count !== size) errors.set(piece.id, 'NotReadableError');
        if (!piece.whole) {
          const done = (read_so_far.get(piece.id) || 0) + size;
          read_so_far.set(piece.id, done);
          const now = Date.now();
          if (now - last_progress >= progress_interval_ms) {
            last_progress = now;
            on_piece(piece.id, done);
          }
        }
      }, (error) => {
        if (!errors.has(piece.id)) errors.set(piece.id, error_name(error));
      }).finally(() => {
        --running;
        under_way -= size;
        pump();
      });
    }
    check_settled();
  }

  return {
    add(id, blob, keep = true) {
      ++added;
      files.set(id, { blob, keep, slices: [], crcs: [] });
      if (blob.size <= slice_size) {
        pieces.push({ id, blob, from: 0, to: blob.size, whole: true, slice: 0 });
      } else {
        for (let at = 0, k = 0; at < blob.size; at += slice_size, ++k) {
          pieces.push({ id, blob, from: at, to: Math.min(blob.size, at + slice_size), whole: false, slice: k });
        }
      }
      pump();
    },
    expect(count) {
      expected = count;
      check_settled();
    },
    settled,
  };
}
