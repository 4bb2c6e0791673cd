// A .zip of a cartridge folder, opened as the folder is: its files by their
// paths inside it, the one folder that holds them all left out, as "Open a
// folder" gives a folder's, read as unzip and then quentaro-pack in the
// unzipped folder would read them. Read from its central directory (ZIP64
// too), which must be what its end records say it is; no two entries may
// share their bytes, nor two files a name that a folder holds as one; a
// symbolic link is the file it names inside the .zip. Nothing is unpacked
// here: each file is a zipped_file (zip_unpack.js), unpacked when a run
// reads it.
import { config_name } from '../module/default_names.js';
import { byte_string } from '../module/text.js';
import { entry_text, stored_parts } from './zip_names.js';
import { backslash_hosts, max16, max32, record_size, signature, unix_hosts, zip64_field } from './zip_format.js';
import { fields, read, refusal, unpack, zipped_file } from './zip_unpack.js';

const { end: end_size, locator64: locator_size, end64: end64_size, central: central_size, local: local_size } =
  record_size;
// What macOS's Finder adds beside a folder it zips: no file of the folder.
const finder_folder = '__MACOSX';
// A directory read in slices of this size, its progress shown, where it is larger.
const directory_slice = 1 << 20;
const mode_type = 0o170000;
const mode_link = 0o120000;
const mode_folder = 0o040000;
// The longest link target a system keeps, and the most links it follows in one path.
const link_target_max = 4095;
const link_hops_max = 40;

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

// The last end record of `bytes` (the .zip's tail) whose comment reaches
// no further than the file, or -1.
function end_record_at(bytes) {
  for (let at = bytes.length - end_size; at >= 0; --at) {
    const f = fields(bytes, at);
    if (f.u32() !== signature.end) continue;
    f.skip(16);
    if (at + end_size + f.u16() <= bytes.length) return at;
  }
  return -1;
}

// The ZIP64 end record the locator before the end record points to, merged
// into `place`: each field the end record holds in full must be the same
// in both. A refusal where it is not there, or they differ.
async function zip64_place(blob, place, locator, name) {
  const l = fields(locator, 4);
  const first_disk = l.u32();
  const at = l.u64();
  const disks = l.u32();
  if (first_disk !== 0 || disks > 1) return refusal('zip_split', name);
  if (!(at + end64_size <= place.bound - locator_size)) return refusal('zip_damaged', name);
  const record = await read(blob, at, at + end64_size, name);
  if (record.refused) return record;
  const r = fields(record.bytes);
  if (r.u32() !== signature.end64) return refusal('zip_damaged', name);
  r.skip(12);
  const wide = { disk: r.u32(), first_disk: r.u32() };
  r.skip(8);
  Object.assign(wide, { count: r.u64(), size: r.u64(), offset: r.u64() });
  const full = { disk: max16, first_disk: max16, count: max16, size: max32, offset: max32 };
  if (Object.keys(full).some((key) => place[key] !== full[key] && place[key] !== wide[key])) {
    return refusal('zip_damaged', name);
  }
  return { ...wide, bound: at };
}

// Where the central directory is and how many entries it holds, from the
// end record (and the ZIP64 end record where its locator stands before it):
// the directory ends where the record after it begins.
async function directory_place(blob, name) {
  const tail_from = Math.max(0, blob.size - (end_size + max16 + locator_size));
  const tail = await read(blob, tail_from, blob.size, name);
  if (tail.refused) return tail;
  const { bytes } = tail;
  const end = end_record_at(bytes);
  if (end < 0) return refusal('zip_damaged', name);
  const f = fields(bytes, end + 4);
  let place = { disk: f.u16(), first_disk: f.u16() };
  f.skip(2);
  Object.assign(place, { count: f.u16(), size: f.u32(), offset: f.u32(), bound: tail_from + end });
  const locator = end - locator_size;
  if (locator >= 0 && fields(bytes, locator).u32() === signature.locator64) {
    place = await zip64_place(blob, place, bytes.subarray(locator, end), name);
    if (place.refused) return place;
  }
  if (place.disk !== 0 || place.first_disk !== 0) return refusal('zip_split', name);
  if (place.offset + place.size !== place.bound) return refusal('zip_damaged', name);
  return place;
}

// The central directory's bytes, read a slice at a time where it is large,
// with its progress shown; null once `stopped()`.
async function directory_bytes(blob, place, name, { stopped, progress }) {
  if (place.size < directory_slice) return read(blob, place.offset, place.offset + place.size, name);
  const bytes = new Uint8Array(place.size);
  for (let done = 0; done < place.size;) {
    progress?.show({ name, done, total: place.size });
    const to = Math.min(place.size, done + directory_slice);
    const got = await read(blob, place.offset + done, place.offset + to, name);
    if (got.refused) return got;
    if (stopped()) return null;
    bytes.set(got.bytes, done);
    done = to;
  }
  progress?.show({ name, done: place.size, total: place.size });
  return { bytes };
}

// An entry's extra fields, [{ id, bytes }], as far as they are whole.
function extra_fields(bytes) {
  const found = [];
  const f = fields(bytes);
  while (f.left() >= 4) {
    const id = f.u16();
    const length = f.u16();
    if (length > f.left()) break;
    found.push({ id, bytes: f.bytes(length) });
  }
  return found;
}

// The ZIP64 field holds, in this order, those of the four that are full.
function take_zip64(record, extras, disk) {
  const field = extras.find(({ id }) => id === zip64_field);
  if (!field) return disk;
  const f = fields(field.bytes);
  for (const key of ['size', 'packed', 'offset']) {
    if (record[key] === max32 && f.left() >= 8) record[key] = f.u64();
  }
  return disk === max16 && f.left() >= 4 ? f.u32() : disk;
}

// One central directory entry, read from `f`: its record, or a refusal.
function central_entry(f, name) {
  if (f.left() < central_size || f.u32() !== signature.central) return refusal('zip_damaged', name);
  const record = { host: f.u16() >> 8 };
  f.skip(2);
  Object.assign(record, { flags: f.u16(), method: f.u16() });
  f.skip(4);
  Object.assign(record, { crc: f.u32(), packed: f.u32(), size: f.u32() });
  const lengths = [f.u16(), f.u16(), f.u16()];
  const disk = f.u16();
  f.skip(2);
  record.mode = f.u32() >>> 16;
  record.offset = f.u32();
  if (f.left() < lengths[0] + lengths[1] + lengths[2]) return refusal('zip_damaged', name);
  record.raw = f.bytes(lengths[0]);
  record.extras = extra_fields(f.bytes(lengths[1]));
  f.skip(lengths[2]);
  if (take_zip64(record, record.extras, disk) !== 0) return refusal('zip_split', name);
  return record;
}

// The central directory's entries: as many as the end record says, filling
// it to its end, each lying before it.
function directory_entries(bytes, place, name) {
  const records = [];
  const f = fields(bytes);
  for (let k = 0; k < place.count; ++k) {
    const record = central_entry(f, name);
    if (record.refused) return record;
    if (!(record.offset + local_size + record.packed <= place.offset)) return refusal('zip_damaged', name);
    records.push(record);
  }
  return f.left() === 0 ? records : refusal('zip_damaged', name);
}

// Each entry's bytes end before the next entry begins: a .zip whose entries
// share their bytes (a "zip bomb" that unpacks to far more than it holds)
// is refused, naming two of them. Each record's `bound` is where the next
// begins.
function overlap(records, place, name) {
  const sorted = [...records].sort((a, b) => a.offset - b.offset);
  for (let k = 0; k < sorted.length; ++k) {
    const record = sorted[k];
    record.bound = k + 1 < sorted.length ? sorted[k + 1].offset : place.offset;
    if (record.offset + local_size + record.raw.length + record.packed <= record.bound) continue;
    return k + 1 < sorted.length ? refusal('zip_overlap', name, record.shown, sorted[k + 1].shown)
      : refusal('zip_damaged', name);
  }
  return null;
}

// The parts of a path as a folder walk takes them: no empty part and no ".".
const steps_of = (path) => path.split('/').filter((part) => part !== '' && part !== '.');

// The folders that hold the last of `parts`, each as the path of its parts.
const folders_of = (parts) => parts.slice(0, -1).map((part, n) => parts.slice(0, n + 1).join('/'));

// The parts of an entry's path (steps_of); null for one that leads out of
// its folder.
function path_parts(record) {
  const parts = steps_of(backslash_hosts.includes(record.host) ? record.shown.replace(/\\/g, '/') : record.shown);
  return parts.includes('..') ? null : parts;
}

// What an entry is: 'file', 'folder' or 'link'.
function kind_of(record) {
  const type = unix_hosts.includes(record.host) ? record.mode & mode_type : 0;
  if (type === mode_folder || record.shown.endsWith('/') || (record.shown.endsWith('\\') &&
      backslash_hosts.includes(record.host))) return 'folder';
  return type === mode_link ? 'link' : 'file';
}

// Every entry named as the system that wrote it reads its name, and placed
// in the folder: { path, parts, kind, record }, the Finder's own left out.
function placed_entries(records, name) {
  const entries = [];
  for (const record of records) {
    const { text, code_page } = entry_text(record.raw, record.flags, record.extras);
    record.shown = text;
    record.code_page = code_page;
    const parts = path_parts(record);
    if (parts === null) return refusal('zip_path_outside', name, text);
    if (parts.length === 0 || parts[0] === finder_folder) continue;
    entries.push({ path: parts.join('/'), parts, kind: kind_of(record), record });
  }
  return entries;
}

// The name a folder holds a path under, as Windows and macOS compare them:
// letter case aside, in one Unicode form.
const folded = (path) => path.normalize('NFC').toLowerCase();

// Two files of names one folder holds as one, or a file and a folder of
// one name: refused, naming both, as unzip would ask which to keep.
function duplicates(entries, name) {
  const files = new Map();  // folded path -> record
  const folders = new Map();
  const twice = (first, second) => refusal('zip_duplicate', name, first.shown, second.shown);
  for (const { path, parts, kind, record } of entries) {
    for (const folder of folders_of(parts).map(folded)) if (!folders.has(folder)) folders.set(folder, record);
    const key = folded(path);
    if (kind === 'folder') {
      if (!folders.has(key)) folders.set(key, record);
    } else if (files.has(key)) {
      return twice(files.get(key), record);
    } else {
      files.set(key, record);
    }
  }
  for (const [key, record] of files) if (folders.has(key)) return twice(folders.get(key), record);
  return null;
}

// Where the link at `path` leads in `tree` ({ files, links, folders }: the
// paths of each kind, and each link's target): { path } of a file, or {
// why } it leads to none: 'outside' the .zip, to a 'folder', in a 'loop', or
// to what the .zip does not hold, 'missing'. Resolved as the system resolves
// it, from the link's folder, part by part.
function link_end(path, tree) {
  for (let hops = 0; hops <= link_hops_max; ++hops) {
    const target = tree.links.get(path);
    if (target.startsWith('/')) return { why: 'outside' };
    const parts = path.split('/').slice(0, -1);
    const steps = steps_of(target);
    for (const [k, step] of steps.entries()) {
      if (step === '..') {
        if (parts.length === 0) return { why: 'outside' };
        parts.pop();
        continue;
      }
      parts.push(step);
      const here = parts.join('/');
      if (k + 1 < steps.length && tree.links.has(here)) return { why: 'folder' };
      if (k + 1 < steps.length && !tree.folders.has(here)) return { why: 'missing' };
    }
    path = parts.join('/');
    if (tree.files.has(path)) return { path };
    if (parts.length === 0 || tree.folders.has(path)) return { why: 'folder' };
    if (!tree.links.has(path)) return { why: 'missing' };
  }
  return { why: 'loop' };
}

// The target each link names, read from its bytes (no link is larger than
// a system lets a target be): a Map of each link's path to it.
async function link_targets(links, archive, name) {
  const files = links.map(({ record }) => new zipped_file(archive, record, record.shown));
  const large = files.find((file) => file.size > link_target_max);
  if (large) return refusal('zip_entry_damaged', name, large.shown);
  const got = await unpack(files);
  if (got.refused) return got;
  const targets = new Map();
  for (const [k, { path, record }] of links.entries()) {
    const bytes = new Uint8Array(await got.unpacked.get(files[k]).arrayBuffer());
    targets.set(path, entry_text(bytes, record.flags, []).text);
  }
  return { targets };
}

// The paths of each kind of entry: { files, folders, links }, every
// folder that holds an entry among the folders.
function tree_of(entries, targets) {
  const tree = { files: new Set(), folders: new Set(), links: targets };
  for (const { path, parts, kind } of entries) {
    for (const folder of folders_of(parts)) tree.folders.add(folder);
    if (kind === 'file') tree.files.add(path);
    else if (kind === 'folder') tree.folders.add(path);
  }
  return tree;
}

// The one folder that holds every file, with its '/', where the
// configuration is not at the top already; '' for none.
function top_folder(paths) {
  if (paths.includes(config_name)) return '';
  const top = paths[0]?.slice(0, paths[0].indexOf('/') + 1);
  return top && paths.every((path) => path.startsWith(top)) ? top : '';
}

// The names by which a configuration in code page 932 names a file read
// in it: its stored bytes split as the page splits a path, at every '/'
// and '\' ({ file: [bytes, path], folders: [bytes] }, each a byte_string);
// null for a name that no such path names.
function byte_names(entry, top) {
  const parts = stored_parts(entry.record.raw, backslash_hosts.includes(entry.record.host)).slice(top ? 1 : 0);
  const split = [];
  for (const part of parts) {
    for (const piece of byte_string(part).split('\\')) if (piece !== '' && piece !== '.') split.push(piece);
  }
  if (split.includes('..')) return null;
  return { file: [split.join('/'), entry.path.slice(top.length)], folders: folders_of(split) };
}

// Each link resolved: { good: [{ path, to }] of the links to a file
// (`to` that file's entry), bad: [{ path, target, why }] }.
function resolved_links(entries, targets) {
  const tree = tree_of(entries, targets);
  const by_path = new Map(entries.filter(({ kind }) => kind === 'file').map((entry) => [entry.path, entry]));
  const good = [];
  const bad = [];
  for (const { path } of entries.filter(({ kind }) => kind === 'link')) {
    const end = link_end(path, tree);
    if (end.path !== undefined) good.push({ path, to: by_path.get(end.path) });
    else bad.push({ path, target: targets.get(path), why: end.why });
  }
  return { good, bad };
}

// The .zip's entries read and checked, its links resolved: { entries,
// links } or a refusal; null once `stopped()`.
async function checked_entries(blob, name, how) {
  const place = await directory_place(blob, name);
  if (place.refused) return place;
  const directory = await directory_bytes(blob, place, name, how);
  if (directory === null || directory.refused) return directory;
  const records = directory_entries(directory.bytes, place, name);
  if (records.refused) return records;
  const entries = placed_entries(records, name);
  if (entries.refused) return entries;
  const refused = overlap(records, place, name) ?? duplicates(entries, name);
  if (refused) return refused;
  const linked = await link_targets(entries.filter(({ kind }) => kind === 'link'), blob, name);
  if (linked.refused) return linked;
  return how.stopped() ? null : { entries, links: resolved_links(entries, linked.targets) };
}

// The files of the cartridge folder in .zip `blob` (a File, whose name the
// refusals give), each a zipped_file: { entries } as "Open a folder" gives
// them, [{ path, file }]; `links`, the links that name no file of the .zip
// ([{ path, target, why }]); `byte_names` and `byte_folders`, the names by
// which a configuration in code page 932 names those read in it (see
// byte_names). { refused } when it is none or is damaged; null when
// `stopped()` turns true on the way. `progress` (progress.js's) is shown
// the reading of a large directory.
export async function zip_folder_entries(blob, { stopped = () => false, progress = null } = {}) {
  const name = blob.name;
  const checked = await checked_entries(blob, name, { stopped, progress });
  if (!stopped()) progress?.hide();  // a later run's, once stopped
  if (checked === null || checked.refused) return checked;
  const { entries, links } = checked;
  const files = entries.filter(({ kind }) => kind === 'file');
  const paths = [...files, ...links.good, ...links.bad].map(({ path }) => path);
  const top = top_folder(paths);
  if (!paths.includes(top + config_name)) return refusal('zip_not_cartridge', name, config_name);
  const zipped = new Map(files.map((entry) => [entry, new zipped_file(blob, entry.record, entry.record.shown)]));
  const named = [...files.map((entry) => ({ path: entry.path, to: entry })), ...links.good];
  const found = { entries: [], links: [], byte_names: [], byte_folders: new Set() };
  for (const { path, to } of named) {
    found.entries.push({ path: path.slice(top.length), file: zipped.get(to) });
    const bytes = to.record.code_page === 'shift_jis' && path === to.path ? byte_names(to, top) : null;
    if (bytes === null) continue;
    found.byte_names.push(bytes.file);
    for (const folder of bytes.folders) found.byte_folders.add(folder);
  }
  found.links = links.bad.map((link) => ({ ...link, path: link.path.slice(top.length) }));
  found.byte_folders = [...found.byte_folders];
  return found;
}
