// The module as the page takes it, without a browser: the module of the
// built page, instantiated with a host of this test's own. Every failure
// kind the C++ lists reaches the page by its name; a refusal comes with its
// subject and its words apart; the form's configuration text is the
// writer's; the edit takes the directory where the listing found it.
import { test } from './support.mjs';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

function setting(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set: run these tests through ctest`);
  return value;
}

const page = readFileSync(setting('QUENTARO_PAGE'), 'utf8');
const source_dir = setting('QUENTARO_SOURCE_DIR');
const hex = page.match(/<script type="text\/plain" id="module-hex">([0-9a-fA-F\s]*)<\/script>/)[1].trim();
const module = new WebAssembly.Module(Buffer.from(hex, 'hex'));
const encoder = new TextEncoder();
const decoder = new TextDecoder();

// An instance whose host holds `files` (key to bytes) and records what the
// module reports.
function instance_with(files = {}) {
  const keys = Object.keys(files);
  const seen = { constants: {}, words: {}, refusals: [], outcomes: [], config_text: null };
  let exports = null;
  const bytes = (ptr, length) => new Uint8Array(exports.memory.buffer, ptr, length).slice();
  const text = (ptr, length) => decoder.decode(bytes(ptr, length));
  const host = {};
  for (const { module: from, name } of WebAssembly.Module.imports(module)) {
    if (from === 'host') host[name] = () => 0;
  }
  Object.assign(host, {
    constant(group, group_length, name, name_length, value) {
      (seen.constants[text(group, group_length)] ||= {})[text(name, name_length)] = value;
    },
    word(group, group_length, name, name_length, word, word_length) {
      (seen.words[text(group, group_length)] ||= {})[text(name, name_length)] = text(word, word_length);
    },
    find(ptr, length) {
      const at = keys.indexOf(text(ptr, length));
      return at >= 0 ? at : -1;
    },
    size: (id) => files[keys[id]].length,
    read(id, offset, ptr, count) {
      const file = files[keys[id]];
      if (offset + count > file.length) return false;
      new Uint8Array(exports.memory.buffer, ptr, count).set(file.subarray(offset, offset + count));
      return true;
    },
    outcome(kind, line, text_ptr, text_length, message_ptr, message_length) {
      seen.outcomes.push({ kind, line, message: text(message_ptr, message_length) });
    },
    refusal(subject, title, tape, slot, line, ptr, length) {
      seen.refusals.push({ subject, title, tape, slot, line, reason: text(ptr, length) });
    },
    config_text(ptr, length) { seen.config_text = bytes(ptr, length); },
  });
  exports = new WebAssembly.Instance(module, { host }).exports;
  exports._initialize();
  return { exports, seen };
}

// The kinds as src/common/failure.h lists them, one X(name, ...) a line.
function listed_kinds() {
  const header = readFileSync(join(source_dir, 'src/common/failure.h'), 'utf8');
  const list = header.slice(header.indexOf('#define QUENTARO_FAILURE_KINDS'),
                            header.indexOf('#define QUENTARO_FAILURE_SUBJECTS'));
  return [...list.matchAll(/^\s*X\((\w+),/gm)].map((m) => m[1]);
}

test('every failure kind reaches the page by its name', () => {
  const { exports, seen } = instance_with();
  exports.constants();
  const kinds = listed_kinds();
  assert.ok(kinds.length > 40, `${kinds.length} kinds read from failure.h`);
  assert.deepEqual(Object.keys(seen.constants.failure).sort(), [...kinds].sort());
  assert.deepEqual(kinds.map((name) => seen.constants.failure[name]), kinds.map((_, k) => k));
  assert.deepEqual(seen.words.button, { 0: 'A', 1: 'B', 2: 'L', 3: 'R', 4: 'START' });
  assert.equal(seen.words.keyword.tape, 'TAPEIMG');
});

test('every failure kind has its words in each of the page\'s catalogues, and only those', async () => {
  const { catalogues } = await import(pathToFileURL(join(source_dir, 'web/words/words.js')).href);
  const kinds = listed_kinds().sort();
  for (const [lang, words] of Object.entries(catalogues)) {
    assert.deepEqual(Object.keys(words.refusals).sort(), kinds, lang);
    for (const kind of kinds) assert.equal(typeof words.refusals[kind], 'function', `${lang}: ${kind}`);
  }
});

test('a refusal comes with its subject and its words without the line number', () => {
  const cases = [
    { config: 'CORE: core\nIPLROM: rom\nTITLE: T\nTAPEIMG: a\nTAPEIMG: gone\n', message: "5: Cannot find 'gone'\n",
      refusal: { subject: 'tape', title: 0, tape: 1, slot: -1, line: 5, reason: "Cannot find 'gone'" } },
    { config: 'CORE: core\nIPLROM: rom\nTITLE: T\nTAPEIMG: a\nstart: nokey\n',
      message: "5: Unknown key identifier: 'nokey'\n",
      refusal: { subject: 'button', title: 0, tape: -1, slot: 4, line: 5, reason: "Unknown key identifier: 'nokey'" } },
    { config: 'IPLROM: rom\nTITLE: T\nTAPEIMG: a\n', message: "Emulator core file 'QUENTARO.BIN' was not found\n",
      refusal: { subject: 'core', title: -1, tape: -1, slot: -1, line: 0,
                 reason: "Emulator core file 'QUENTARO.BIN' was not found" } },
  ];
  for (const c of cases) {
    const files = { 'QUENTARO.CFG': encoder.encode(c.config), core: new Uint8Array(300), rom: new Uint8Array(100),
                    a: new Uint8Array(10) };
    const { exports, seen } = instance_with(files);
    exports.constants();
    assert.equal(exports.check_folder(), -1);
    assert.equal(seen.outcomes[0].message, c.message);
    const subject = Object.keys(seen.constants.subject).find((name) => seen.constants.subject[name] ===
                                                                      seen.refusals[0].subject);
    assert.deepEqual({ ...seen.refusals[0], subject }, c.refusal);
  }
});

test('the form\'s configuration text, written by the module', () => {
  const { exports, seen } = instance_with();
  exports.constants();
  const keyword = seen.constants.keyword;
  const lines = [[keyword.core, 'core.bin'], [keyword.ipl_rom, 'ipl.rom'], [keyword.title, 'Démo'],
                 [keyword.tape, 'a b.tape'], [keyword.a, 'SPACE'], [keyword.start, 'F1']];
  const parts = lines.flatMap(([id, value]) => {
    const bytes = encoder.encode(value);
    const head = new Uint8Array(5);
    head[0] = id;
    new DataView(head.buffer).setUint32(1, bytes.length, true);
    return [head, bytes];
  });
  const description = new Uint8Array(Buffer.concat(parts));
  const ptr = exports.allocate(description.length);
  new Uint8Array(exports.memory.buffer, ptr, description.length).set(description);
  assert.equal(exports.config_text(ptr, description.length), 0);
  assert.equal(decoder.decode(seen.config_text),
               'CORE: core.bin\nIPLROM: ipl.rom\nTITLE: Démo\nTAPEIMG: a b.tape\nA: SPACE\nSTART: F1\n');
  assert.equal(exports.config_text(ptr, description.length - 1), -1);
  exports.release(ptr);
});

test('the edit reads the directory where the listing found it, and no tape data', async (t) => {
  const { page_module, run_module } = await import(pathToFileURL(join(source_dir, 'web/module/module.js')).href);
  const { job_kind } = await import(pathToFileURL(join(source_dir, 'web/module/worker_protocol.js')).href);
  const { facts } = page_module(module);
  const dir = mkdtempSync(join(tmpdir(), 'quentaro-module-'));
  t.after(() => rmSync(dir, { recursive: true, force: true }));
  // Tapes of bytes that are never zero, so that a search tests each position.
  const tape = new Uint8Array(200000).map((_, i) => 1 + (i * 31 + (i >> 9)) % 251);
  const core = new Uint8Array(4096).fill(0x43);
  writeFileSync(join(dir, 'core.bin'), core);
  writeFileSync(join(dir, 'ipl.rom'), new Uint8Array(512).fill(0x52));
  writeFileSync(join(dir, 'a.tape'), tape);
  writeFileSync(join(dir, 'b.tape'), tape.subarray(1000));
  writeFileSync(join(dir, 'QUENTARO.CFG'),
                'CORE: core.bin\nIPLROM: ipl.rom\nTITLE: A\nTAPEIMG: a.tape\nTITLE: B\nTAPEIMG: b.tape\n');
  const packed = spawnSync(setting('QUENTARO_PACK'), [], { cwd: dir });
  assert.equal(packed.status, 0, String(packed.stderr));
  const files = { 'QUENTARO.GBA': new Uint8Array(readFileSync(join(dir, 'QUENTARO.GBA'))), 'core.bin': core };
  const keys = Object.keys(files);
  const run = (job) => {
    const reads = [];
    const io = {
      read(id, offset, into) {
        reads.push({ key: keys[id], offset, end: offset + into.length });
        into.set(files[keys[id]].subarray(offset, offset + into.length));
        return true;
      },
    };
    const result = run_module(module, { ...job, host: facts.host,
      files: keys.map((key) => ({ key, size: files[key].length })) }, io);
    return { result, image_reads: reads.filter((r) => r.key === 'QUENTARO.GBA') };
  };
  const listed = run({ kind: job_kind.list, name: 'QUENTARO.GBA' });
  assert.equal(listed.result.listed, true, listed.result.listing);
  const { directory_at, directory_size } = listed.result.layout;
  const directory_end = directory_at + directory_size;
  const edit = { kind: job_kind.unpack, which: facts.role.core };
  const found = run({ ...edit, at: directory_at });
  assert.equal(found.result.kind, facts.failure.none, found.result.message);
  assert.deepEqual(found.result.unpacked.files.map((f) => [f.name, f.offset, f.size]),
                   [['core.bin', 0, core.length], ['ipl.rom', core.length, 512],
                    ['title01.tape', directory_end, tape.length],
                    ['title02.tape', directory_end + tape.length, tape.length - 1000]]);
  // The front and the directory (read as the longest one can be) only:
  // nothing of the last title's tape, where a search from the end begins.
  const last_tape = directory_end + tape.length;
  assert.ok(found.image_reads.every((r) => r.end <= last_tape), JSON.stringify(found.image_reads));
  // Searched again, the same edit reads the image from its end.
  const searched = run(edit);
  assert.deepEqual(searched.result.unpacked, found.result.unpacked);
  assert.ok(searched.image_reads.some((r) => r.end > last_tape));
});

// A module that asks for a host import the page does not give: the page
// stops at its start rather than answer it with nothing.
test('a host import the page does not give stops the page at its start', async () => {
  const { page_module } = await import(pathToFileURL(join(source_dir, 'web/module/module.js')).href);
  const name = (text) => [text.length, ...encoder.encode(text)];
  const asking = (field) => new WebAssembly.Module(new Uint8Array([
    0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00,  // magic, version
    0x01, 0x04, 0x01, 0x60, 0x00, 0x00,  // one type: () -> ()
    0x02, 9 + field.length, 0x01, ...name('host'), ...name(field), 0x00, 0x00,  // one import of it
  ]));
  assert.throws(() => page_module(asking('output_flush')),
    { message: 'the module asks for a host import the page does not give: output_flush' });
  // One the run gives passes the page's check (and stops at the next step,
  // this module having no exports).
  assert.throws(() => page_module(asking('read')), (error) => !/does not give/.test(error.message));
});

// The kinds of job are one table (worker_protocol.js's job_kinds): each kind
// the module runs names one of its exports, and a kind the table does not
// hold, or one the worker's own code runs, is no run of the module's. A
// planted kind goes through the worker's script as the page's would, and
// ends as a run that could not finish, never as one that ended well.
test('a job of a kind no one runs is refused, by the module and by the worker', async () => {
  const load = (path) => import(pathToFileURL(join(source_dir, 'web', path)).href);
  const { page_module, run_module } = await load('module/module.js');
  const { job_kinds, to_worker, from_worker } = await load('module/worker_protocol.js');
  const { run_end } = await load('refusals/refusal.js');
  const { facts } = page_module(module);
  const exported = WebAssembly.Module.exports(module).map(({ name }) => name);
  const entries = Object.values(job_kinds).filter((kind) => kind.module).map((kind) => kind.module);
  assert.deepEqual(entries.filter((entry) => !exported.includes(entry)), [], 'entry points the module lacks');
  assert.ok(entries.length >= 4, entries.join());
  const io = { read: () => false };
  for (const kind of ['repack', 'sums', 'checked_read', 'toString', undefined]) {
    assert.throws(() => run_module(module, { kind, files: [], host: facts.host }, io),
                  { message: `the module runs no job of the kind '${kind}'` });
  }

  // The worker's script in node, with what a worker has of the browser.
  const posted = [];
  Object.assign(globalThis, { onmessage: null, postMessage: (data) => posted.push(data), FileReaderSync: class {} });
  await load('worker.js');
  const hear = (data) => globalThis.onmessage({ data });
  hear({ type: to_worker.module, module });
  hear({ type: to_worker.job, job: { kind: 'repack', files: [], host: facts.host, fed: false, handed: 0 } });
  await new Promise(setImmediate);
  assert.deepEqual(posted, [{ type: from_worker.ready },
                            { type: from_worker.failed, reason: "the module runs no job of the kind 'repack'" }]);
  const end = run_end({ failed: posted[1].reason }, facts, { lead: () => 'refused' });
  assert.equal(end.done, undefined);
  assert.match(end.refusal.text(), /repack/);
});
