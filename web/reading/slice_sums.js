// The sums the page keeps in place of a file's bytes, and the read that
// checks a file against them. A file too large to keep is summed a slice at
// a time as the build reads it, with SHA-256 (the browser's own), which no
// change can be made to keep as a CRC-32 can; a save reads it once more,
// checks each slice as it comes, and keeps what it read and found unchanged,
// which is then what goes out: the browser never reads the file itself.
import { crc32_of } from './crc32.js';
import { error_name, slice_size, under_way } from './reads.js';

const hex = (buffer) => Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');

// The SHA-256 of `bytes`, as hex. The digest takes its own copy of the
// bytes at the call, so `bytes` may be let go at once.
export const slice_sum = (bytes) => crypto.subtle.digest('SHA-256', bytes).then(hex);

// An ArrayBuffer's memory given back now rather than at the next
// collection, where the browser lets it (Chromium frees a buffer it made
// only once that is collected): a read's bytes, once copied where they are
// kept. Not for bytes that were summed: Chromium's digest keeps a copy of
// its input until the collector runs, and the collector runs when read
// buffers pile up, so that buffers let go at once would leave every copy in
// place (1 GiB of renderer for a 1 GiB check).
export function let_go(bytes) {
  try {
    bytes.buffer.transfer?.(0);
  } catch (error) {
    // not ours to detach (a view of memory that is kept): left to the collector
  }
}

// Reads `blob` (a file's first `sums.length` slices) and checks each slice
// against `sums`, keeping what it read as a Blob of the slices. Resolves to
// { blob, crcs } (`crcs`, each slice's CRC-32, where `with_crc`), to
// { changed: true } when a slice differs or is short, { unread: name of the
// error } when the browser will not read it, or null once `stopped()`. Up to
// `ahead` bytes are read while a slice is summed; `on_read(done)` is told
// the bytes checked so far after each slice.
export async function checked_read(blob, sums, { with_crc = false, stopped = () => false, ahead = under_way,
                                                 on_read = () => {} } = {}) {
  const reads = [];
  let done = 0;
  const ask = () => {
    while (reads.length < sums.length && (reads.length - done) * slice_size < ahead) {
      const from = reads.length * slice_size;
      const read = blob.slice(from, Math.min(blob.size, from + slice_size)).arrayBuffer();
      read.catch(() => {});  // awaited in turn, or given up on
      reads.push(read);
    }
  };
  ask();
  const kept = [];
  const crcs = [];
  for (; done < sums.length; ++done) {
    let bytes;
    try {
      bytes = new Uint8Array(await reads[done]);
    } catch (error) {
      return { unread: error_name(error) };
    }
    reads[done] = null;
    if (stopped()) return null;
    ask();
    const expected = Math.min(slice_size, blob.size - done * slice_size);
    if (bytes.length !== expected || await slice_sum(bytes) !== sums[done]) return { changed: true };
    if (with_crc) crcs.push(crc32_of(bytes));
    kept.push(new Blob([bytes]));
    on_read(Math.min(blob.size, (done + 1) * slice_size));
  }
  return stopped() ? null : { blob: new Blob(kept), crcs };
}
