// What a download saves is what the build made: the bytes its read through
// read (read_through.js), never the picked files read again. A file that
// was kept is a Blob of those bytes and needs no check; one too large to
// keep is saved from the file, so each download that holds it first reads
// it again and compares its sum with the build's, and is refused when they
// differ. Apart from that, where the page can tell that a picked file has
// changed since the build (its size or time of change, or its last byte no
// longer there), it says so.
import { crc32s } from './zip.js';

// `built`: the run's, [{ key, file, blob, crc }] (jobs.js); `sources`: the
// keys of the files the image is made of; `config_key`: the configuration's;
// `shown`: the names the form shows files under, by key, where they are not
// their keys. The downloads are 'image', 'config' and 'zip'.
export function make_save_check(built, sources, config_key, shown = new Map()) {
  const entries = built.map((entry) => ({ ...entry, size: entry.blob.size,
                                          modified: entry.file.lastModified }));
  const by_key = new Map(entries.map((entry) => [entry.key, entry]));
  const of_keys = (keys) => keys.map((key) => by_key.get(key)).filter((entry) => entry);
  const holds = {
    image: of_keys(sources),
    config: of_keys([config_key]),
    zip: of_keys([config_key, ...sources]),
  };
  const name = (entry) => shown.get(entry.key) ?? entry.key;

  async function has_changed(entry) {
    const { file, size, modified } = entry;
    if (file.size !== size || (file.lastModified ?? modified) !== modified) return true;
    if (size === 0) return false;
    try {
      return (await file.slice(size - 1, size).arrayBuffer()).byteLength !== 1;
    } catch (error) {
      return true;
    }
  }

  return {
    // Whether a download must be checked before it is saved.
    needs_check: (which) => holds[which].some((entry) => entry.crc !== null),
    // The files that the page can tell have changed, each once:
    // [{ name, kept }], `kept` where the downloads hold the build's copy.
    async changed() {
      const unique = [...new Set([...holds.zip])];
      const found = await Promise.all(unique.map(has_changed));
      return unique.filter((entry, k) => found[k]).map((entry) => ({ name: name(entry), kept: entry.crc === null }));
    },
    // The name of the first file of download `which` whose bytes are not
    // those the build read, or '' when every one is; null when `stopped()`.
    async check(which, stopped) {
      const checked = holds[which].filter((entry) => entry.crc !== null);
      let crcs;
      try {
        crcs = await crc32s(checked.map((entry) => entry.blob), stopped);
      } catch (error) {
        // Read one by one to name the file the browser will not read.
        for (const entry of checked) {
          try {
            await crc32s([entry.blob], stopped);
          } catch (failed) {
            return name(entry);
          }
        }
        return checked.length ? name(checked[0]) : '';
      }
      if (crcs === null) return null;
      const differs = checked.find((entry, k) => crcs[k] !== entry.crc);
      return differs ? name(differs) : '';
    },
  };
}
