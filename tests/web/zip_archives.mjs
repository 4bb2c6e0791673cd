// .zip archives of a folder as people make them: by Python's zipfile and by
// Info-ZIP's zip (stored, deflated, ZIP64, streamed), with the folder itself
// in them or only its files; and the page's own writer's. Shared by the
// reader's tests and the page's.
import { spawnSync } from 'node:child_process';
import { readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { basename, dirname, join } from 'node:path';
import assert from 'node:assert/strict';

import { make } from '../../web/zip.js';

// Each of `files` (names in `dir`; all of it by default) in that order,
// under `top/` where a top folder is asked for, with its folder's entry.
const python_script = `
import os, sys, zipfile
src, out, method, top, force = sys.argv[1:6]
names = sys.argv[6:]
kind = {'stored': zipfile.ZIP_STORED, 'deflated': zipfile.ZIP_DEFLATED, 'bzip2': zipfile.ZIP_BZIP2}[method]
with zipfile.ZipFile(out, 'w', kind) as z:
    if top:
        z.writestr(top + '/', b'')
    for name in names or sorted(os.listdir(src)):
        path = (top + '/' if top else '') + name
        with open(os.path.join(src, name), 'rb') as f, z.open(path, 'w', force_zip64=force == '1') as w:
            w.write(f.read())
`;

function ran(what, run) {
  assert.ok(!run.error, `${what}: ${run.error} (python3 and zip are needed: apt-get install zip)`);
  assert.equal(run.status, 0, `${what}: ${run.stderr}`);
  return run.stdout;
}

// The .zip Python's zipfile makes of folder `dir`: `method` 'stored',
// 'deflated' or 'bzip2'; `top` the folder's own name or ''; `zip64` to
// give each file ZIP64 fields.
export function python_zip(dir, out, { method = 'deflated', top = '', zip64 = false, files = [] } = {}) {
  ran('python3', spawnSync('python3', ['-c', python_script, dir, out, method, top, zip64 ? '1' : '0', ...files]));
  return out;
}

// The .zip Info-ZIP's zip makes of folder `dir`, with `options` (-0 stored,
// -fz ZIP64, -P a password); `top` zips the folder itself; `streamed`
// writes it to a pipe, each file's sizes after its data.
export function info_zip(dir, out, { options = [], top = false, streamed = false, files = ['.'] } = {}) {
  const cwd = top ? dirname(dir) : dir;
  const what = top ? [basename(dir)] : files;
  const run = spawnSync('zip', ['-q', '-r', ...options, streamed ? '-' : out, ...what],
                        { cwd, maxBuffer: 1 << 26 });
  const bytes = ran('zip', run);
  if (streamed) writeFileSync(out, bytes);
  return out;
}

// The .zip the page's own writer makes of folder `dir`: stored, ZIP64
// fields from `zip64_from` bytes.
export async function page_zip(dir, out, { zip64_from } = {}) {
  const entries = readdirSync(dir).sort().map((name) => ({ name, blob: new Blob([readFileSync(join(dir, name))]) }));
  writeFileSync(out, Buffer.from(await (await make(entries, { zip64_from })).arrayBuffer()));
  return out;
}

// The archives of the demo's folder `dir` that must open as it, made in
// `out`: [{ name, path }], each name saying how it was made.
export async function folder_archives(dir, out) {
  const at = (name) => join(out, name);
  return [
    { name: 'python-stored.zip', path: python_zip(dir, at('python-stored.zip'), { method: 'stored' }) },
    { name: 'python-deflated-top.zip', path: python_zip(dir, at('python-deflated-top.zip'), { top: 'demo' }) },
    { name: 'python-zip64.zip', path: python_zip(dir, at('python-zip64.zip'), { zip64: true }) },
    { name: 'zip-deflated.zip', path: info_zip(dir, at('zip-deflated.zip')) },
    { name: 'zip-stored-top.zip', path: info_zip(dir, at('zip-stored-top.zip'), { options: ['-0'], top: true }) },
    { name: 'zip-zip64.zip', path: info_zip(dir, at('zip-zip64.zip'), { options: ['-fz'] }) },
    { name: 'zip-streamed-top.zip', path: info_zip(dir, at('zip-streamed-top.zip'), { top: true, streamed: true }) },
    { name: 'page-zip64.zip', path: await page_zip(dir, at('page-zip64.zip'), { zip64_from: 0 }) },
  ];
}

// Where the local header of the entry named `name` begins in `bytes`,
// where its data begins, and its packed size.
export function entry_data(bytes, name) {
  const wanted = Buffer.from(name);
  for (let at = bytes.indexOf('PK\x03\x04'); at >= 0; at = bytes.indexOf('PK\x03\x04', at + 4)) {
    const name_length = bytes.readUInt16LE(at + 26);
    if (!bytes.subarray(at + 30, at + 30 + name_length).equals(wanted)) continue;
    return { header: at, from: at + 30 + name_length + bytes.readUInt16LE(at + 28), size: bytes.readUInt32LE(at + 18) };
  }
  throw new Error(`no entry ${name}`);
}
