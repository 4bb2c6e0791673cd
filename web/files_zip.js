// The .zip beside an image built from files taken from an image: the
// configuration and those files, so that they can be packed again. Which
// Blobs were taken from an image is marked here as the edit dialog cuts them.
import quentaro_zip from './zip.js';
import { config_name } from './config.js';
import { words } from './words.js';

const taken = new WeakSet();  // the Blobs that are slices of an image

export const mark_taken = (blob) => taken.add(blob);

// After a build: `sources` are the files its configuration named, by their
// keys in `files` ({ key, blob }). When some of them came from an image,
// { archive, note } of the configuration and those files, the note saying
// which of the user's own files the configuration names otherwise; null
// when none came from an image or when `stopped()` turns true on the way.
export async function files_zip(config, sources, files, stopped) {
  const blobs = new Map(files.map(({ key, blob }) => [key, blob]));
  const entries = [];
  const own = [];
  for (const { key } of sources) {
    const blob = blobs.get(key);
    if (entries.some((e) => e.name === key) || own.some((o) => o.key === key)) continue;
    if (taken.has(blob)) entries.push({ name: key, blob });
    else own.push({ key, blob });
  }
  if (entries.length === 0) return null;
  const archive = await quentaro_zip.make([{ name: config_name, blob: config }, ...entries], { stopped });
  if (archive === null || stopped()) return null;
  // A file of the user's own that the configuration names otherwise.
  const renamed = own.filter(({ key, blob }) => blob instanceof File && blob.name !== key);
  const note = renamed.length
    ? words.zip_renamed(config_name, renamed.map(({ key, blob }) => ({ picked: blob.name, named: key }))) : '';
  return { archive, note };
}
