// A .zip of a cartridge folder, opened as the folder is: its files by their
// paths inside it, the one folder that holds them all left out, as "Open a
// folder" gives a folder's. Read from its central directory (ZIP64 too);
// a stored file is a slice of the .zip's Blob, with no copy, and a deflated
// one is unpacked by the browser's own DecompressionStream. Each file's size
// and CRC-32 are checked before anything is packed.
import { config_name } from './config.js';
import { words } from './words.js';
import { crc32s } from './zip.js';

const signature = { local: 0x04034b50, central: 0x02014b50, end: 0x06054b50, end64: 0x06064b50,
                    locator64: 0x07064b50 };
const max16 = 0xffff;
const max32 = 0xffffffff;
const end_size = 22;
const locator_size = 20;
const end64_size = 56;
const stored = 0;
const deflated = 8;
// What macOS's Finder adds beside a folder it zips: no file of the folder.
const finder_folder = '__MACOSX/';

// A refusal: its words in the language in use when it is shown.
const refusal = (word, ...args) => ({ refused: () => words[word](...args) });

// `file` seen as a .zip: by its name, or by the signature it begins with.
export async function looks_like_zip(file) {
  if (/\.zip$/i.test(file.name ?? '')) return true;
  try {
    const head = new DataView(await file.slice(0, 4).arrayBuffer());
    return head.byteLength === 4 && head.getUint32(0, true) === signature.local;
  } catch (error) {
    return false;
  }
}

// Little-endian fields of `bytes`, read in turn; a u64 past 2^53 reads as
// Infinity, which no bound passes.
function fields(bytes, at = 0) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  return {
    left: () => bytes.length - at,
    skip(n) { at += n; },
    u16() { at += 2; return view.getUint16(at - 2, true); },
    u32() { at += 4; return view.getUint32(at - 4, true); },
    u64() {
      const low = this.u32();
      const high = this.u32();
      return high >= 1 << 21 ? Infinity : high * 0x100000000 + low;
    },
    bytes(n) { at += n; return bytes.subarray(at - n, at); },
  };
}

// The bytes of `blob` from `from` to `to`: { bytes }, or a refusal where the
// browser will not read them.
async function read(blob, from, to, name) {
  try {
    return { bytes: new Uint8Array(await blob.slice(from, to).arrayBuffer()) };
  } catch (error) {
    const kind = String(error?.name || error);
    return kind === 'NotFoundError' ? refusal('read_gone', name) : refusal('read_refused', name, kind);
  }
}

// Where the central directory is and how many entries it holds, from the
// end record (and the ZIP64 end record where its locator stands before it).
async function directory_place(blob, name) {
  const tail_from = Math.max(0, blob.size - (end_size + max16 + locator_size));
  const tail = await read(blob, tail_from, blob.size, name);
  if (tail.refused) return tail;
  const { bytes } = tail;
  // The last end record whose comment reaches no further than the file.
  let end = -1;
  for (let at = bytes.length - end_size; at >= 0 && end < 0; --at) {
    const f = fields(bytes, at);
    if (f.u32() !== signature.end) continue;
    f.skip(16);
    if (at + end_size + f.u16() <= bytes.length) end = at;
  }
  if (end < 0) return refusal('zip_damaged', name);
  const f = fields(bytes, end + 4);
  const place = { disk: f.u16(), first_disk: f.u16() };
  f.skip(2);
  place.count = f.u16();
  place.size = f.u32();
  place.offset = f.u32();
  place.bound = tail_from + end;
  const locator = end - locator_size;
  if (locator >= 0 && fields(bytes, locator).u32() === signature.locator64) {
    const l = fields(bytes, locator + 4);
    const first_disk = l.u32();
    const at = l.u64();
    const disks = l.u32();
    if (first_disk !== 0 || disks > 1) return refusal('zip_split', name);
    if (!(at + end64_size <= tail_from + locator)) return refusal('zip_damaged', name);
    const record = await read(blob, at, at + end64_size, name);
    if (record.refused) return record;
    const r = fields(record.bytes);
    if (r.u32() !== signature.end64) return refusal('zip_damaged', name);
    r.skip(12);
    Object.assign(place, { disk: r.u32(), first_disk: r.u32() });
    r.skip(8);
    Object.assign(place, { count: r.u64(), size: r.u64(), offset: r.u64(), bound: at });
  }
  if (place.disk !== 0 || place.first_disk !== 0) return refusal('zip_split', name);
  if (!(place.offset + place.size <= place.bound)) return refusal('zip_damaged', name);
  return place;
}

// The central directory's entries: [{ name, flags, method, crc, packed,
// size, offset }], each bound to lie before the directory.
function directory_entries(bytes, place, name) {
  const decoder = new TextDecoder();
  const entries = [];
  const f = fields(bytes);
  for (let k = 0; k < place.count; ++k) {
    if (f.left() < 46 || f.u32() !== signature.central) return refusal('zip_damaged', name);
    f.skip(4);
    const entry = { flags: f.u16(), method: f.u16() };
    f.skip(4);
    Object.assign(entry, { crc: f.u32(), packed: f.u32(), size: f.u32() });
    const name_length = f.u16();
    const extra_length = f.u16();
    const comment_length = f.u16();
    let disk = f.u16();
    f.skip(6);
    entry.offset = f.u32();
    if (f.left() < name_length + extra_length + comment_length) return refusal('zip_damaged', name);
    entry.name = decoder.decode(f.bytes(name_length));
    // The ZIP64 field holds, in this order, those of the four that are full.
    const extra = fields(f.bytes(extra_length));
    while (extra.left() >= 4) {
      const id = extra.u16();
      const length = extra.u16();
      if (length > extra.left()) break;
      const field = fields(extra.bytes(length));
      if (id !== 1) continue;
      for (const key of ['size', 'packed', 'offset']) {
        if (entry[key] === max32 && field.left() >= 8) entry[key] = field.u64();
      }
      if (disk === max16 && field.left() >= 4) disk = field.u32();
    }
    f.skip(comment_length);
    if (disk !== 0) return refusal('zip_split', name);
    if (!(entry.offset + 30 + entry.packed <= place.offset)) return refusal('zip_damaged', name);
    entries.push(entry);
  }
  return entries;
}

// The paths the folder's files have: the one folder that holds every file
// left out, where the configuration is not at the top already.
function folder_paths(names) {
  if (names.includes(config_name)) return names;
  const top = names[0]?.slice(0, names[0].indexOf('/') + 1);
  if (!top || !names.every((path) => path.startsWith(top))) return names;
  return names.map((path) => path.slice(top.length));
}

// The bytes `packed` unpacked, as a Blob of `size` bytes; null where they
// are no deflated stream of that size.
async function inflated(packed, size) {
  const chunks = [];
  let got = 0;
  try {
    const reader = new Blob([packed]).stream().pipeThrough(new DecompressionStream('deflate-raw')).getReader();
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      got += value.length;
      if (got > size) {
        reader.cancel().catch(() => {});
        return null;
      }
      chunks.push(value);
    }
  } catch (error) {
    return null;
  }
  return got === size ? new Blob(chunks) : null;
}

// An entry's file, as a Blob: a slice of the .zip where it is stored.
async function entry_file(blob, entry, name) {
  const head = await read(blob, entry.offset, entry.offset + 30, name);
  if (head.refused) return head;
  const h = fields(head.bytes);
  if (head.bytes.length < 30 || h.u32() !== signature.local) return refusal('zip_damaged', name);
  h.skip(22);
  const from = entry.offset + 30 + h.u16() + h.u16();
  const to = from + entry.packed;
  if (!(to <= blob.size)) return refusal('zip_damaged', name);
  if (entry.method === stored) {
    return entry.packed === entry.size ? { file: blob.slice(from, to) } : refusal('zip_entry_damaged', name,
      entry.name);
  }
  const packed = await read(blob, from, to, name);
  if (packed.refused) return packed;
  const file = await inflated(packed.bytes, entry.size);
  return file ? { file } : refusal('zip_entry_damaged', name, entry.name);
}

// The files of the cartridge folder in .zip `blob` (a File, whose name the
// refusals give): { entries } as "Open a folder" gives them, [{ path, file
// }], or { refused } when it is none or is damaged; null when `stopped()`
// turns true on the way.
export async function zip_folder_entries(blob, stopped = () => false) {
  const name = blob.name;
  const place = await directory_place(blob, name);
  if (place.refused) return place;
  const directory = await read(blob, place.offset, place.offset + place.size, name);
  if (directory.refused) return directory;
  const all = directory_entries(directory.bytes, place, name);
  if (all.refused) return all;
  const entries = all.filter((entry) => !entry.name.endsWith('/') && !entry.name.startsWith(finder_folder));
  const paths = folder_paths(entries.map((entry) => entry.name));
  if (!paths.includes(config_name)) return refusal('zip_not_cartridge', name, config_name);
  for (const entry of entries) {
    if (entry.flags & 1) return refusal('zip_encrypted', name, entry.name);
    if (entry.method !== stored && entry.method !== deflated) return refusal('zip_method', name, entry.name);
  }
  if (entries.some((entry) => entry.method === deflated) && typeof DecompressionStream === 'undefined') {
    return refusal('zip_no_inflate', name);
  }
  const files = [];
  for (const entry of entries) {
    const got = await entry_file(blob, entry, name);
    if (got.refused) return got;
    if (stopped()) return null;
    files.push(got.file);
  }
  let crcs;
  try {
    crcs = await crc32s(files, stopped);
  } catch (error) {
    return refusal('read_refused', name, String(error?.name || error));
  }
  if (crcs === null || stopped()) return null;
  const bad = entries.findIndex((entry, k) => crcs[k] !== entry.crc);
  if (bad >= 0) return refusal('zip_entry_damaged', name, entries[bad].name);
  return { entries: paths.map((path, k) => ({ path, file: files[k] })) };
}

// Opens a .zip as a folder: `open_entries(entries)` as "Open a folder"
// does, or `refuse(text)` with the words of its refusal. A .zip opened
// while another is still read stops that one.
export function make_zip_opener({ open_entries, refuse }) {
  let latest = 0;
  return async (file) => {
    const mine = ++latest;
    const got = await zip_folder_entries(file, () => latest !== mine);
    if (got === null || latest !== mine) return;
    if (got.refused) refuse(got.refused);
    else open_entries(got.entries);
  };
}
