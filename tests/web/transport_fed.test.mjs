// The page's reads for a worker that cannot read the page's Blobs (WebKit
// from file://: transport_fed.js), in node, every read held until the test
// lets it go: a run that has ended, stopped by a later one, reads no more of
// its files and shows no more of their progress, a pack's read through and a
// run fed as it asks alike.
import { test } from './support.mjs';
import assert from 'node:assert/strict';

import { job_kind, to_worker } from '../../web/module/worker_protocol.js';
import { slice_size } from '../../web/reading/reads.js';
import { page_feeds } from '../../web/runs/transport_fed.js';

// Every read of a Blob waits in `held` until let go; the clock moves only
// when the test moves it, so that each progress shown is due.
const held = [];
const read_bytes = Blob.prototype.arrayBuffer;
Blob.prototype.arrayBuffer = function arrayBuffer() {
  return new Promise((resolve, reject) => held.push(() => read_bytes.call(this).then(resolve, reject)));
};
let now = 0;
Date.now = () => now;
const settle = () => new Promise(setImmediate);

// Lets go of every read held now, one clock step each.
async function let_go() {
  for (const read of held.splice(0)) {
    now += 1000;
    read();
  }
  await settle();
}

// A run of `job` begun in a worker of the test's own, stopped at `stop()`.
function begun(job) {
  const run = { posted: [], shown: [], ended: false };
  const worker = { postMessage: (message) => run.posted.push(message.type) };
  const progress = { show: ({ name }) => run.shown.push(name), hide() {} };
  run.session = page_feeds.begin(worker, job, { host: {}, keep_limit: Infinity, progress,
                                                finished: () => run.ended });
  return run;
}

const large = () => new Blob([new Uint8Array(16 * slice_size)]);

test('a stopped pack reads no more of its files through, and shows no more of their progress', async () => {
  const run = begun({ kind: job_kind.pack, files: [{ key: 'QUENTARO.CFG', blob: new Blob(['x']) },
                                                    { key: 'big.tape', blob: large() }] });
  await settle();
  const asked = held.length;
  assert.ok(asked > 1 && asked < 17, `${asked} reads under way`);
  await let_go();
  assert.ok(run.shown.includes('big.tape'), 'a large file shows its progress');
  const shown = run.shown.length;
  run.ended = true;  // a later run in its lane stopped it
  await let_go();
  assert.equal(held.length, 0, 'reads asked for after the run ended');
  assert.equal(run.shown.length, shown, 'progress shown after the run ended');
  assert.deepEqual(run.posted, [], 'no job for the worker of a run that ended');
});

test('a stopped run fed as it asks is handed no more bytes, and shows no more progress', async () => {
  const run = begun({ kind: job_kind.list, name: 'big.gba', files: [{ key: 'big.gba', blob: large() }] });
  await let_go();
  assert.deepEqual(run.posted, [to_worker.job, to_worker.fed], 'a large file is not given ahead');
  run.session.need(0, 8 * slice_size);
  await settle();
  await let_go();
  assert.deepEqual(run.posted.slice(2), [to_worker.chunk]);
  assert.deepEqual(run.shown, ['big.gba']);
  run.ended = true;
  await let_go();
  assert.equal(held.length, 0, 'reads asked for after the run ended');
  assert.deepEqual(run.posted.slice(2), [to_worker.chunk], 'bytes handed over after the run ended');
  assert.deepEqual(run.shown, ['big.gba'], 'progress shown after the run ended');
});
