// The Blobs the page made of bytes of its own (the files it unpacked),
// which no change to a file on disk can reach: a build keeps such a file as
// it is, however large, and a save needs no check of it (read_through.js).
const own = new WeakSet();

export const mark_own = (blob) => { own.add(blob); };
export const is_own = (blob) => own.has(blob);
