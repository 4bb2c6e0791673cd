// The page's workers: each runs one job (or one share of a .zip's sums or a
// save's checked read) and is ended after it, so that every run starts from
// nothing. A probe finds once whether a worker can read the page's Blobs,
// which chooses how every job's bytes get to its worker.
import { from_worker, to_worker } from '../module/worker_protocol.js';
import { words } from '../words/words.js';

// Whether a worker of `worker_url` can read the page's Blobs, found by
// trying a tiny one.
function probe_readable(worker_url) {
  return new Promise((resolve) => {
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
}

// A worker started, given `module` where one is given, which it is slow to
// take with a job. Its script may fail before any run listens to it: the
// error is kept for the run that takes it (`broken`); `started` resolves
// once it has answered or failed.
function started_worker(worker_url, module) {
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

// Workers are started ahead so that a run does not wait for one: two are
// kept ready (a folder runs two at once), never used twice.
function keep_spares(workers, module) {
  while (workers.spares.length < 2) workers.spares.push(started_worker(workers.worker_url, module));
}

// `worker_source`: the worker's script (worker.js, whose text the page
// carries); `started`: a promise of the page's module (module.js's
// page_module).
export function make_workers(started, worker_source) {
  const worker_url = URL.createObjectURL(new Blob([worker_source], { type: 'text/javascript' }));
  const workers = { worker_url, spares: [] };
  const readable = probe_readable(worker_url);
  return {
    readable,
    // The first two are ready before the first run is asked for: resolves
    // once they have started (or failed to).
    settled: started.then((page_module) => readable.then(() => {
      keep_spares(workers, page_module.module);
      return Promise.all(workers.spares.map((worker) => worker.started));
    }), () => {}),
    // A worker with the module, for one job: a spare, replaced.
    for_job(module) {
      const worker = workers.spares.shift() ?? started_worker(worker_url, module);
      setTimeout(() => keep_spares(workers, module));
      return worker;
    },
    // A worker without the module, for a share of a .zip's sums or a save's checked read.
    for_sums: () => started_worker(worker_url, null),
  };
}
