// Reads a pack's files through once, to learn which of them the browser
// will read: each file's bytes are read and dropped. The image is made of
// the files themselves (the module joins them to it), so this read is the
// only one before the image is saved, and what it finds is what the module
// is told. At most `window_size` bytes are under way at once, and a large
// file is read a slice at a time, so that its progress can be shown.
const window_size = 16 << 20;
const reads_at_once = 16;
export const slice_size = 4 << 20;
const progress_interval_ms = 100;

const error_name = (error) => String(error?.name || error);

// How many bytes a small Blob holds, read into buffers used again and again
// where the browser's streams fill a buffer they are given (BYOB): a
// folder's many small files leave no garbage their size behind, which a
// worker would hold until its memory is collected. (A large file is read in
// slices, each at once: read so, a stream takes far longer, and its garbage
// is collected as it grows.) Elsewhere, the Blob's bytes at once.
const buffer_size = 256 << 10;
const spare_buffers = [];
async function read_into(blob) {
  let reader;
  try {
    reader = blob.stream().getReader({ mode: 'byob' });
  } catch (error) {
    return (await blob.arrayBuffer()).byteLength;
  }
  let buffer = spare_buffers.pop() || new ArrayBuffer(buffer_size);
  let total = 0;
  try {
    for (;;) {
      const { done, value } = await reader.read(new Uint8Array(buffer));
      if (value) buffer = value.buffer;  // the same memory, handed back
      if (done) return total;
      total += value.byteLength;
    }
  } finally {
    if (buffer.byteLength) spare_buffers.push(buffer);
  }
}

// `on_piece(id, done)`: after a slice of a large file, its bytes read so
// far, at most every `progress_interval_ms`. Files are added as they come (add(id, blob)) until `expect(count)`
// has said how many there are in all; `settled` then resolves to a Map of
// the files that could not be read, each to its error's name.
export function make_read_through(on_piece = () => {}) {
  const pieces = [];  // { id, blob, from, to, whole }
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

  const check_settled = () => {
    if (added === expected && next === pieces.length && running === 0) settle(errors);
  };

  function pump() {
    while (next < pieces.length) {
      const piece = pieces[next];
      const size = piece.to - piece.from;
      if (running > 0 && (under_way + size > window_size || running >= reads_at_once)) break;
      ++next;
      if (errors.has(piece.id)) continue;  // an earlier slice of it failed
      ++running;
      under_way += size;
      const read = piece.whole ? read_into(piece.blob)
        : piece.blob.slice(piece.from, piece.to).arrayBuffer().then((bytes) => bytes.byteLength);
      read.then((count) => {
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
    add(id, blob) {
      ++added;
      if (blob.size <= slice_size) {
        pieces.push({ id, blob, from: 0, to: blob.size, whole: true });
      } else {
        for (let at = 0; at < blob.size; at += slice_size) {
          pieces.push({ id, blob, from: at, to: Math.min(blob.size, at + slice_size), whole: false });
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
