// What a download saves is what the build made: the bytes its read through
// read (read_through.js), never the picked files read again by the browser.
// A file that was kept is a Blob of those bytes and needs no check. One too
// large to keep is read once more at the click, each slice checked against
// the sums the build took of it, and the download is made of the slices so
// read and found unchanged (slice_sums.js); where one differs, or cannot be
// read, it is refused. Apart from that, where the page can tell that a
// picked file has changed since the build (its size or time of change, or
// the bytes at its ends), it says so.
import { error_text } from '../module/text.js';
import { crc32_of_slices } from '../reading/crc32.js';
import { same_bytes, slice_size, still_held } from '../reading/reads.js';
import { end_size } from '../reading/read_through.js';

// A save's state: the build's files, by key too, the files each download
// holds, and how each download is made (see make_save_check).
function new_save({ built, image_parts, sources, config_key, shown, zip_of, check, progress }) {
  const entries = built.map((entry) => ({ ...entry, size: entry.blob.size, modified: entry.file.lastModified }));
  const by_key = new Map(entries.map((entry) => [entry.key, entry]));
  const of_keys = (keys) => keys.map((key) => by_key.get(key)).filter((entry) => entry);
  return {
    built, image_parts, config_key, shown, zip_of, check, progress, by_key,
    holds: { image: of_keys(sources), config: of_keys([config_key]), zip: of_keys([config_key, ...sources]) },
  };
}

const shown_name = (save, entry) => save.shown.get(entry.key) ?? entry.key;

// The files of download `which` that the build did not keep.
const unkept = (save, which) => [...new Set(save.holds[which].filter((entry) => entry.sums !== null))];

// The download of `which` with the files of `read` (key -> { blob, crc })
// in place of those the build did not keep.
const made = {
  image: async ({ image_parts, built }, read) => new Blob(image_parts.map((p) => (typeof p === 'number'
    ? read.get(built[p].key)?.blob ?? built[p].blob : p)), { type: 'application/octet-stream' }),
  config: async ({ config_key, by_key }, read) => read.get(config_key)?.blob ?? by_key.get(config_key).blob,
  zip: ({ built, zip_of }, read) => zip_of(built.map((entry) => ({ ...entry, ...read.get(entry.key) }))),
};

// Whether each end of the file of `entry` still holds what the build read
// there: the first and last `end_size` bytes of a kept file against its
// kept bytes, of one not kept against those the build kept of its ends.
// Firefox keeps a picked file's size and time as they were when it was
// picked and reads what the file holds now, so there a file rewritten in
// place shows by its bytes alone.
async function same_ends({ file, blob, size, sums, ends }) {
  const tail = Math.max(0, size - end_size);
  const kept = sums === null ? [blob.slice(0, end_size), blob.slice(tail)] : ends ?? [];
  if (kept.length < 2) return true;  // nothing of its ends to look at
  const now = [file.slice(0, Math.min(size, end_size)), file.slice(sums === null ? tail : Math.max(tail,
    (sums.length - 1) * slice_size))];
  for (let k = 0; k < 2; ++k) if (!await same_bytes(now[k], kept[k])) return false;
  return true;
}

// Whether the page can tell that the file of `entry` has changed since the
// build: its size or time of change, or the bytes at its ends, read again
// (a browser that will not read a file changed since it was picked refuses
// the read, which tells as much).
async function has_changed(entry) {
  const { file, size, modified } = entry;
  if (file.size !== size || (file.lastModified ?? modified) !== modified) return true;
  if (size === 0) return false;
  try {
    return !(await same_ends(entry));
  } catch (error) {
    return true;
  }
}

// Files looked at at once: the look runs beside the browser's write of the
// download just clicked, and each file's look is four small reads, which go
// through the browser as the download's do. All 131 files of a full
// cartridge at once held its save back to 3.7x the browser's read of the
// files; two at a time, 1.4x.
const looks_at_once = 2;

// Whether each of `entries` has changed, `looks_at_once` at a time.
async function each_changed(entries) {
  const found = [];
  let next = 0;
  const look_on = async () => {
    while (next < entries.length) {
      const k = next++;
      found[k] = await has_changed(entries[k]);
    }
  };
  await Promise.all(Array.from({ length: looks_at_once }, look_on));
  return found;
}

async function changed(save) {
  const unique = [...new Set([...save.holds.zip])];
  const found = await each_changed(unique);
  return unique.filter((entry, k) => found[k]).map((entry) => ({ name: shown_name(save, entry),
                                                                  kept: entry.sums === null }));
}

async function saved(save, which, stopped) {
  const checked = unkept(save, which);
  const with_crc = which === 'zip';
  const files = checked.map((entry) => ({ blob: entry.blob, sums: entry.sums, name: shown_name(save, entry) }));
  let found;
  try {
    found = await save.check(files, with_crc, stopped, save.progress);
  } catch (error) {
    return { failed: error_text(error) };
  }
  if (found === null || stopped()) return null;
  const differs = checked.findIndex((entry, k) => !found[k]?.blob);
  if (differs >= 0) return { refused: shown_name(save, checked[differs]) };
  const read = new Map(checked.map((entry, k) => [entry.key, { blob: found[k].blob,
    crc: with_crc ? crc32_of_slices(found[k].crcs, entry.size, slice_size) : entry.crc }]));
  const blob = await made[which](save, read);
  if (!blob || stopped()) return null;
  return await still_held(blob) ? { blob } : { unheld: true };
}

// `built`: the run's, by id [{ key, file, blob, sums, crc }] (jobs.js);
// `image_parts`: the image's parts, Blobs and ids of `built`; `sources`: the
// keys of the files the image is made of; `config_key`: the configuration's;
// `shown`: the names the form shows files under, by key, where they are not
// their keys; `zip_of(built)`: the .zip of files as `built` has them, or
// null; `check(files, with_crc, stopped, progress)`: each of `files` ({ blob,
// sums, name }) read and checked (runner.js's check), `progress` shown the
// reads. The downloads are 'image', 'config' and 'zip'.
export function make_save_check({ shown = new Map(), ...given }) {
  const save = new_save({ shown, ...given });
  return {
    // Whether a download must be checked before it is saved.
    needs_check: (which) => unkept(save, which).length > 0,
    // The files that the page can tell have changed, each once:
    // [{ name, kept }], `kept` where the downloads hold the build's copy.
    changed: () => changed(save),
    // Download `which` as the build made it, of the bytes one read of each
    // file not kept found unchanged: { blob }, or { refused: the name of the
    // first file that has changed or cannot be read }, or { unheld: true }
    // where the browser did not keep what the check read, or { failed: why }
    // where the check could not finish; null when `stopped()` or no .zip
    // could be made.
    saved: (which, stopped) => saved(save, which, stopped),
  };
}
