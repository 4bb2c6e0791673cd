// A name nearly the one a refused line asks for, as the page's module finds
// it (the tools' rule, in C++), without a browser: what a person mistypes is
// near, what merely looks alike is not.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';

import { page_module, run_module } from '../../web/module/module.js';
import { job_kind } from '../../web/module/worker_protocol.js';

const page = readFileSync(process.env.QUENTARO_PAGE, 'utf8');
const hex = page.match(/<script type="text\/plain" id="module-hex">([0-9a-fA-F\s]*)<\/script>/)[1].trim();
const module = new WebAssembly.Module(Buffer.from(hex, 'hex'));
const { facts } = page_module(module);

// The name the module finds nearly `asked` (a path's text or bytes), when a
// folder of the files `names` is checked with a TAPEIMG line naming it; null
// for none.
function near_to(asked, names) {
  const config = Buffer.concat([Buffer.from('CORE: core.bin\nTITLE: T\nTAPEIMG: '), Buffer.from(asked),
    Buffer.from('\n')]);
  const bytes = new Map([...names.map((name) => [name, Buffer.from('data')]), ['QUENTARO.CFG', config]]);
  const files = [...bytes.keys()].map((key) => ({ key, size: bytes.get(key).length }));
  const io = {
    read(id, offset, into) {
      into.set(bytes.get(files[id].key).subarray(offset, offset + into.length));
      return true;
    },
  };
  const run = run_module(module, { kind: job_kind.check, files, host: facts.host }, io);
  return run.notes.find((note) => note.kind === facts.note.near_name)?.args[1] ?? null;
}

test('a name nearly the one asked for, or none', () => {
  const names = ['maze.tape', 'tapes/run.tape', 'QUENTARO.CFG', 'core.bin', 'ab.tape'];
  const cases = [
    ['maze2.tape', 'maze.tape'],  // a letter added
    ['Maze.TAPE', 'maze.tape'],  // its case
    ['mzae.tape', 'maze.tape'],  // two swapped
    ['mae.tape', 'maze.tape'],  // a letter dropped
    ['tapes/ran.tape', 'tapes/run.tape'],  // a letter changed, in a folder
    ['maze22.tape', 'maze.tape'],  // two letters off a long name
    ['ax.tape', 'ab.tape'],  // one off a short name
    ['xy.tape', null],  // two off a short one: too many to be a slip
    ['other.tape', null],
    ['maze.tape', null],  // the name itself is not "nearly"
    [Buffer.from([0xff, 0x80, ...Buffer.from('.tape')]), null],  // not UTF-8: its bytes went wrong, not a letter
  ];
  for (const [asked, near] of cases) assert.equal(near_to(asked, names), near, String(asked));
});
