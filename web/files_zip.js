// The .zip beside an image built from files taken from an image: the
// configuration and every file it names, under the names it gives them (the
// user's own files too), so that the unzipped folder packs the same image
// with nothing added. Which Blobs were taken from an image is marked here as
// the edit dialog cuts them.
import { crc32s, make } from './zip.js';
import { config_name } from './config.js';
import { words } from './words.js';

const taken = new WeakSet();  // the Blobs that are slices of an image

export const mark_taken = (blob) => taken.add(blob);

// The sums the .zip will need, begun as soon as the files are known, so
// that they are read while the image is packed: the files of `files` ({ key,
// blob }) taken from an image, until `stopped()`.
export function sum_ahead(files, stopped) {
  const blobs = files.map((f) => f.blob).filter((blob) => taken.has(blob));
  if (blobs.length) crc32s(blobs, stopped).catch(() => {});  // a read that fails fails the .zip's own sums too
}

// After a build: `sources` are the files its configuration named, by their
// keys in `files` ({ key, blob }). When some of them came from an image,
// { archive, note } of the configuration and all of them, the note saying
// so; null when none came from an image or when `stopped()` turns true on
// the way.
export async function files_zip(config, sources, files, stopped) {
  const blobs = new Map(files.map(({ key, blob }) => [key, blob]));
  const entries = new Map();  // key -> its Blob, each once
  for (const { key } of sources) if (blobs.has(key)) entries.set(key, blobs.get(key));
  if (![...entries.values()].some((blob) => taken.has(blob))) return null;
  const archive = await make([{ name: config_name, blob: config },
    ...[...entries].map(([name, blob]) => ({ name, blob }))], { stopped });
  if (archive === null || stopped()) return null;
  return { archive, note: words.zip_holds_all(config_name) };
}
