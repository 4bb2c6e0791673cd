// Reads a pack's files through once, before the module runs: what the
// browser will not read is "Cannot read", and what it reads is what the
// image is made of. A file is kept as it is read (a Blob of the bytes read,
// not of the file), so that what is saved later is what was built, whatever
// happens to the file on disk meanwhile. Where a copy would cost too much
// (see `keep_plan`), only the sums of the bytes read are kept, one for each
// slice (slice_sums.js), and the save checks the file against them. A Blob
// of the page's own bytes (a file it unpacked), which nothing on disk can
// change, is neither copied nor summed: it is what the build read. Where
// the build is for a .zip, the CRC-32 of each file is made here too, from
// the bytes in hand. What was read is let go as soon as it is kept.
//
// At most `under_way` bytes are asked for at once, and a large file is read
// a slice at a time, so that its progress can be shown.
import { crc32_of, crc32_of_slices } from './crc32.js';
import { error_name, progress_pace, read_in_slices, slice_size, under_way } from './reads.js';
import { let_go, slice_sum } from './slice_sums.js';

const reads_at_once = 16;

// How much of each end of a file not kept is kept all the same, for a
// quick look at whether it has changed since (saving.js).
export const end_size = 4096;

// What is kept of a pack's files: all of them while they add up to at most
// `keep_limit`, eight times what the console holds (the module's cartridge
// space, facts.limit), so that the image costs the page about its own size;
// past it, each file of at most `keep_small` (its configuration among
// them), and of every larger file its sums only.
export const keep_limit = (facts) => 8 * facts.limit.cartridge_space;
const keep_small = 1 << 20;

// How a file is kept: a copy of the bytes read, their sums, or the file
// itself, where it is the page's own.
export const keeping = { copy: 'copy', sums: 'sums', itself: 'itself' };

// How each of `files` ({ size, own }) is kept, by the `limit` of keep_limit.
// The page's own count for nothing: nothing of them is copied.
export function keep_plan(files, limit) {
  const total = files.reduce((sum, file) => sum + (file.own ? 0 : file.size), 0);
  return files.map(({ size, own }) => {
    if (own) return keeping.itself;
    return total <= limit || size <= keep_small ? keeping.copy : keeping.sums;
  });
}

// What a slice of a file keeps of the bytes read: a Blob of them, or their
// sum; and its CRC-32 where asked. Each slice, a small file's whole too, is
// read at once (a BYOB stream's buffers used again would leave less
// garbage, but in Chromium such a read now and then never settles, and the
// build with it). A kept slice's buffer is let go at once; a summed one is
// left to the collector (slice_sums.js's let_go says why).
async function keep_slice(file, slice, bytes, with_crc) {
  if (with_crc) file.crcs[slice] = crc32_of(bytes);
  if (file.keep === keeping.itself) return;
  if (file.keep === keeping.copy) {
    file.slices[slice] = new Blob([bytes]);
    let_go(bytes);
  } else {
    keep_ends(file, slice, bytes);
    file.slices[slice] = await slice_sum(bytes);
  }
}

// The first bytes of a file not kept, of its first slice, and the last, of
// its last slice.
function keep_ends(file, slice, bytes) {
  if (slice === 0) file.ends[0] = new Blob([bytes.subarray(0, end_size)]);
  if ((slice + 1) * slice_size >= file.blob.size) {
    file.ends[1] = new Blob([bytes.subarray(Math.max(0, bytes.length - end_size))]);
  }
}

// A read through's state: its files (id -> { blob, keep, slices: [Blob or
// sum], crcs, ends }), the pieces to read ({ id, blob, from, to, whole, slice }),
// the next to ask for, the bytes asked for (`asked`), and the errors so far.
function new_reading(on_piece, with_crc, stopped) {
  const reading = { on_piece, with_crc, stopped, pieces: [], files: new Map(), errors: new Map(),
                    read_so_far: new Map(), next: 0, asked: 0, running: 0, added: 0, expected: -1,
                    progress_due: progress_pace(), settle: null, settled: null };
  reading.settled = new Promise((resolve) => { reading.settle = resolve; });
  return reading;
}

// What each file read made: a kept file's Blob of the bytes read, or one
// not kept as a slice of the file and its slices' sums; its CRC-32 where
// asked.
function built(reading) {
  const made = new Map();
  for (const [id, file] of reading.files) {
    if (reading.errors.has(id)) continue;
    const crc = reading.with_crc ? crc32_of_slices(file.crcs, file.blob.size, slice_size) : null;
    made.set(id, {
      [keeping.itself]: () => ({ blob: file.blob, sums: null, crc }),
      [keeping.copy]: () => ({ blob: file.slices.length === 1 ? file.slices[0] : new Blob(file.slices), sums: null,
                               crc }),
      [keeping.sums]: () => ({ blob: file.blob.slice(0, file.blob.size), sums: file.slices, ends: file.ends, crc }),
    }[file.keep]());
  }
  return made;
}

// Settled once every file has come and been read, or, once stopped, as
// soon as nothing is under way (to null: nothing of it is to be used).
function check_settled(reading) {
  if (reading.running > 0) return;
  if (reading.stopped()) reading.settle(null);
  else if (reading.added === reading.expected && reading.next === reading.pieces.length) {
    reading.settle({ errors: reading.errors, built: built(reading) });
  }
}

async function read_piece(reading, piece) {
  const file = reading.files.get(piece.id);
  const blob = piece.whole ? piece.blob : piece.blob.slice(piece.from, piece.to);
  const bytes = new Uint8Array(await blob.arrayBuffer());
  const count = bytes.byteLength;
  if (count === piece.to - piece.from) await keep_slice(file, piece.slice, bytes, reading.with_crc);
  return count;
}

// A piece read, `count` of its bytes: a short read is an error; a slice of
// a large file is progress.
function piece_read(reading, piece, count) {
  if (count !== piece.to - piece.from) reading.errors.set(piece.id, 'NotReadableError');
  if (piece.whole || reading.stopped()) return;
  const done = (reading.read_so_far.get(piece.id) || 0) + piece.to - piece.from;
  reading.read_so_far.set(piece.id, done);
  if (reading.progress_due()) reading.on_piece(piece.id, done);
}

// Asks for the next pieces while the window has room, none once stopped.
function pump(reading) {
  while (reading.next < reading.pieces.length && !reading.stopped()) {
    const piece = reading.pieces[reading.next];
    const size = piece.to - piece.from;
    if (reading.running > 0 && (reading.asked + size > under_way || reading.running >= reads_at_once)) break;
    ++reading.next;
    if (reading.errors.has(piece.id)) continue;  // an earlier slice of it failed
    ++reading.running;
    reading.asked += size;
    read_piece(reading, piece).then((count) => piece_read(reading, piece, count), (error) => {
      if (!reading.errors.has(piece.id)) reading.errors.set(piece.id, error_name(error));
    }).finally(() => {
      --reading.running;
      reading.asked -= size;
      pump(reading);
    });
  }
  check_settled(reading);
}

function add_file(reading, id, blob, keep) {
  ++reading.added;
  reading.files.set(id, { blob, keep, slices: [], crcs: [], ends: [] });
  if (!read_in_slices(blob.size)) {
    reading.pieces.push({ id, blob, from: 0, to: blob.size, whole: true, slice: 0 });
  } else {
    for (let at = 0, k = 0; at < blob.size; at += slice_size, ++k) {
      reading.pieces.push({ id, blob, from: at, to: Math.min(blob.size, at + slice_size), whole: false, slice: k });
    }
  }
  pump(reading);
}

// `on_piece(id, done)`: after a slice of a large file, its bytes read so
// far, at most as often as reads.js's progress_pace says. Files are added
// as they come (add(id, blob, keep), `keep` one of `keeping`) until `expect(count)` has said how
// many there are in all; `settled` then resolves to { errors, built }:
// `errors` a Map of the files that could not be read, each to its error's
// name; `built` a Map of the others, each to { blob, sums, ends, crc }: a
// copied file's Blob of the bytes read (sums null), the file itself where
// kept as it is (sums null), or for one summed the
// file's first `size` bytes as a slice of the file, the SHA-256 of each
// `slice_size` of them (its check) and Blobs of the first and the last
// `end_size` bytes read; `crc` the file's CRC-32 where
// `with_crc`, or null. Once `stopped()`, nothing more is read or told, and
// `settled` resolves to null when the reads under way are done.
export function make_read_through(on_piece = () => {}, { with_crc = false, stopped = () => false } = {}) {
  const reading = new_reading(on_piece, with_crc, stopped);
  return {
    add: (id, blob, keep = keeping.copy) => add_file(reading, id, blob, keep),
    expect(count) {
      reading.expected = count;
      check_settled(reading);
    },
    settled: reading.settled,
  };
}
