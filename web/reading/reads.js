// How the page reads files: a slice at a time, a few slices under way at
// once, the progress of a large file shown now and then, and a read the
// browser refuses named as the browser names it.

// The bytes read at once, and summed as one where a file is not kept
// (slice_sums.js); a file larger than this is read in slices, its progress
// shown.
export const slice_size = 4 << 20;
export const read_in_slices = (size) => size > slice_size;

// The most bytes asked for and not yet kept or summed.
export const under_way = 16 << 20;

// A read's progress is shown at most this often.
const progress_interval_ms = 100;

// Whether a read's progress is due: a function that says so at most every
// `progress_interval_ms`, at once the first time.
export function progress_pace() {
  let last = 0;
  return () => {
    const now = Date.now();
    if (now - last < progress_interval_ms) return false;
    last = now;
    return true;
  };
}

// Whether two Blobs hold the same bytes, read a slice at a time; false for
// one that cannot be read. The bytes read are counted too: Firefox gives a
// picked file the size it had when picked, and reads what it holds now.
export async function same_bytes(a, b) {
  if (a.size !== b.size) return false;
  try {
    for (let at = 0; at < a.size; at += slice_size) {
      const [x, y] = await Promise.all([a, b].map(async (blob) =>
        new Uint8Array(await blob.slice(at, at + slice_size).arrayBuffer())));
      if (x.length !== y.length) return false;
      for (let i = 0; i < x.length; ++i) if (x[i] !== y[i]) return false;
    }
    return true;
  } catch (error) {
    return false;
  }
}

// Whether the browser still holds the bytes of `blob`, which it made of
// bytes the page gave it: Chromium, its storage for a page's Blobs full,
// keeps such a Blob but fails its reads, and a download made of it.
export async function still_held(blob) {
  if (blob.size === 0) return true;
  try {
    await blob.slice(blob.size - 1).arrayBuffer();
    return true;
  } catch (error) {
    return false;
  }
}

// The name of the browser's refusal to read (a DOMException's: NotFoundError,
// NotReadableError, ...), or the refusal itself as text.
export const error_name = (error) => String(error?.name || error);
