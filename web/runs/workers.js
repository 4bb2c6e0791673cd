// The page's workers: each runs one job (or one share of a .zip's sums) and
// is ended after it, so that every run starts from nothing. A probe finds
// once whether a worker can read the page's Blobs, which chooses how every
// job's bytes get to its worker.
import { to_worker, from_worker } from '../module/worker_protocol.js';
import { words } from '../words/words.js';

// `worker_source`: the worker's script (worker.js, whose text the page
// carries); `started`: a promise of the page's module (module.js's
// page_module).
export function make_workers(started, worker_source) {
  const worker_url = URL.createObjectURL(new Blob([worker_source], { type: 'text/javascript' }));

  // Whether a worker can read the page's Blobs, found by trying a tiny one.
  const readable = new Promise((resolve) => {
    let probe;
    try {
      probe = new Worker(worker_url);
    } catch (error) {
      resolve(true);  // the run says why no worker starts
      return;
    }
    const answer = (value) => {
      probe.terminate();
      resolve(value);
    };
    probe.onmessage = ({ data }) => answer(data.type === from_worker.probed && data.readable);
    probe.onerror = (event) => {
      event.preventDefault();
      answer(true);
    };
    probe.postMessage({ type: to_worker.probe, blob: new Blob([new Uint8Array([0x51, 0x50])]) });
  });

  // Workers are started ahead so that a run does not wait for one: two are
  // kept ready (a folder runs two at once), never used twice, each given the
  // module as it starts, which it is slow to take with a job. A spare's
  // script may fail before any run listens to it: the error is kept for the
  // run that takes it (`broken`).
  const spares = [];
  function started_worker(module) {
    const worker = new Worker(worker_url);
    worker.started = new Promise((resolve) => {
      worker.onmessage = resolve;
      worker.onerror = (event) => {
        event.preventDefault();
        worker.broken = event.message || words.worker_stopped;
        resolve();
      };
    });
    if (module) worker.postMessage({ type: to_worker.module, module });
    return worker;
  }
  const keep_spares = (module) => { while (spares.length < 2) spares.push(started_worker(module)); };

  // The first two are ready before the first run is asked for; `settled`
  // resolves once they have started (or failed to).
  const settled = started.then((page_module) => readable.then(() => {
    keep_spares(page_module.module);
    return Promise.all(spares.map((worker) => worker.started));
  }), () => {});

  return {
    readable,
    settled,
    // A worker with the module, for one job: a spare, replaced.
    for_job(module) {
      const worker = spares.shift() ?? started_worker(module);
      setTimeout(() => keep_spares(module));
      return worker;
    },
    // A worker without the module, for a share of a .zip's sums.
    for_sums: () => started_worker(null),
  };
}
