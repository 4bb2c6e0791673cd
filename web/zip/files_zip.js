// The .zip beside an image built from files taken from an image: the
// configuration and every file it names, under the names it gives them (the
// user's own files too), so that the unzipped folder packs the same image
// with nothing added. Which Blobs were taken from an image is marked here as
// the edit dialog cuts them. The .zip holds what the build read: each file
// as its read through kept it, with the CRC-32 the build made of the bytes
// it read, or where it was too large to keep, the file (a save makes the
// .zip again of the bytes its check reads, saving.js).
import { make } from './zip.js';
import { config_name, image_name } from '../module/default_names.js';
import { words } from '../words/words.js';

const taken = new WeakMap();  // the Blobs that are slices of an image, each to that image's name

// `blob` was cut from the image named `image`.
export const mark_taken = (blob, image) => taken.set(blob, image);
export const taken_from_image = (blob) => taken.has(blob);

// The one folder the .zip's files are in: the image's name without its extension.
const folder_of = (image) => image.replace(/\.[^./]*$/, '') || image_name.replace(/\.[^.]*$/, '');

// After a build: `sources` are the files its configuration named, by their
// keys in `built` (jobs.js's: { key, file, blob, sums, crc }). When some of
// them came from an image, { archive, note } of the configuration and all of
// them, in one folder named after that image (and the .zip after it too,
// `name`), the note saying so; null when
// none came from an image or when `stopped()` turns true on the way.
export async function files_zip(config, sources, built, stopped) {
  const by_key = new Map(built.map((entry) => [entry.key, entry]));
  const entries = new Map();  // key -> its entry, each once
  for (const { key } of sources) if (by_key.has(key)) entries.set(key, by_key.get(key));
  const from_image = [...entries.values()].find((entry) => taken.has(entry.file));
  if (!from_image) return null;
  const folder = folder_of(taken.get(from_image.file));
  const files = [...entries].map(([name, { blob, crc }]) => ({ name: `${folder}/${name}`, blob,
    crc: crc ?? undefined }));
  // The configuration as the build read it, where it did, with its sum.
  const read_config = by_key.get(config_name) ?? { blob: config, crc: null };
  const archive = await make([{ name: `${folder}/${config_name}`, blob: read_config.blob,
                                crc: read_config.crc ?? undefined }, ...files], { stopped });
  if (archive === null || stopped()) return null;
  return { archive, name: `${folder}.zip`, note: words.zip_holds_all(config_name, folder) };
}
