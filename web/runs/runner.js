// The page's side of a run: every job runs in a worker of its own
// (workers.js), which is ended after it. Runs go in lanes, one at a time in
// each: a new run in a lane ends the one before, so that nothing left
// running can stand in the way of the next. How the job's bytes get to the
// worker is one of two ways, chosen once by the probe: the worker reads the
// page's Blobs itself (transport_reading.js), or the page reads them and
// hands the bytes over (transport_fed.js). Either way a job goes in and one
// result comes out, through `run_in`.
import { checked_read } from '../reading/slice_sums.js';
import { page_feeds } from './transport_fed.js';
import { worker_reads } from './transport_reading.js';
import { make_workers } from './workers.js';
import { from_worker, to_worker } from '../module/worker_protocol.js';
import { words } from '../words/words.js';

// A .zip's sums are shared among at most this many workers.
const sum_workers = 4;
const bytes_per_sum_worker = 16 << 20;

// Runs one job in `worker` through `transport` (a .zip's share of sums
// where `job.type` is 'sum', with its `blobs`, or a save's share of checks
// where it is 'verify', with its `files`), until it ends; `progress`,
// if given, is shown each file's reading ({ name, done, total }) and hidden
// when the run ends. Resolves to the result; { failed: reason } when the run
// could not finish, and { stopped: true } once `stop()` (returned at once
// in `run.stop`) ended it.
function run_in(worker, job, { transport, host, progress }) {
  let stop = null;
  const ended = new Promise((resolve) => {
    let finished = false;
    const finish = (result) => {
      if (finished) return;  // a message that was on its way when the run was stopped
      finished = true;
      worker.terminate();
      progress?.hide();
      resolve(result);
    };
    stop = () => finish({ stopped: true });
    let session = null;
    worker.onmessage = ({ data }) => {
      switch (data.type) {
        case from_worker.ready: return;  // a spare's answer, come late
        case from_worker.progress: progress?.show(data); return;
        case from_worker.need: session.need(data.at, data.length); return;
        case from_worker.done: finish(session.complete(data.result)); return;
        case from_worker.sums: finish({ crcs: data.crcs }); return;
        case from_worker.verified: finish({ checked: data.checked }); return;
        default: finish({ failed: data.reason });
      }
    };
    worker.onerror = (event) => {
      event.preventDefault();
      finish({ failed: event.message || words.worker_stopped });
    };
    if (worker.broken) {
      finish({ failed: worker.broken });
    } else if (job.type === 'sum') {
      worker.postMessage({ type: to_worker.sum, blobs: job.blobs });
    } else if (job.type === 'verify') {
      worker.postMessage({ type: to_worker.verify, files: job.files, with_crc: job.with_crc });
    } else {
      session = transport.begin(worker, job, { host, progress, finished: () => finished });
    }
  });
  return { ended, stop };
}

// Each of `items` handed to workers of their own (`workers.for_sums`), up to `sum_workers` of
// them, one for each `bytes_per_sum_worker` (a worker more costs memory of
// its own, which a few files do not repay), the largest first to the least
// loaded: `job_of(share)` is the job of a share of them, and `answer(result)`
// what its worker's result gives for them, in order (undefined when the
// worker failed). Resolves to the answers in the order of `items`, or null
// once `stopped()`.
async function shared(workers, items, size_of, job_of, answer, stopped, progress) {
  const total = items.reduce((sum, item) => sum + size_of(item), 0);
  const count = Math.max(1, Math.min(sum_workers, items.length, Math.ceil(total / bytes_per_sum_worker),
    (navigator.hardwareConcurrency || 2) - 1));
  const shares = Array.from({ length: count }, () => ({ ids: [], bytes: 0 }));
  [...items.keys()].sort((a, b) => size_of(items[b]) - size_of(items[a])).forEach((id) => {
    const least = shares.reduce((a, b) => (b.bytes < a.bytes ? b : a));
    least.ids.push(id);
    least.bytes += size_of(items[id]);
  });
  const runs = shares.filter((share) => share.ids.length).map((share) => ({ share,
    running: run_in(workers.for_sums(), job_of(share.ids.map((id) => items[id])), { progress }) }));
  try {
    const answers = new Array(items.length);
    for (const { share, running } of runs) {
      const result = await running.ended;
      const given = answer(result);
      if (given === undefined) throw new Error(result.failed);
      share.ids.forEach((id, k) => { answers[id] = given[k]; });
    }
    return stopped() ? null : answers;
  } finally {
    for (const { running } of runs) running.stop();
  }
}

// `started`: a promise of the page's module (module.js's page_module);
// `worker_source`: the worker's script. A run resolves to the module's
// result, or to { stopped: true } when a later run in its lane ended it, or
// to { failed: reason } when the run could not finish.
export function make_runner(started, worker_source) {
  const workers = make_workers(started, worker_source);
  const transport = workers.readable.then((readable) => (readable ? worker_reads : page_feeds));
  const lanes = new Map();

  // Runs `job` ({ type, files: [{ key, blob }], reads, ... }) in `lane`.
  async function run(lane, job, progress) {
    let page_module;
    try {
      page_module = await started;
    } catch (error) {
      return { failed: words.module_did_not_start(error.message || error) };
    }
    const way = await transport;
    lanes.get(lane)?.stop();
    let worker;
    try {
      worker = workers.for_job(page_module.module);
    } catch (error) {
      return { failed: words.worker_did_not_start(error.message || error) };
    }
    const running = run_in(worker, job, { transport: way, host: page_module.facts.host, progress });
    lanes.set(lane, running);
    const result = await running.ended;
    if (lanes.get(lane) === running) lanes.delete(lane);
    return result;
  }

  // Ends the run in `lane`, if there is one.
  const stop = (lane) => lanes.get(lane)?.stop();

  // The CRC-32s of `blobs` (zip.js's summer); undefined where a worker
  // cannot read the page's Blobs.
  async function sums(blobs, stopped) {
    if ((await transport) !== worker_reads) return undefined;
    return shared(workers, blobs, (blob) => blob.size, (share) => ({ type: 'sum', blobs: share }),
      (result) => result.crcs, stopped);
  }

  // Each of `files` ({ blob, sums, name }) read once and checked against
  // its sums, as slice_sums.js's checked_read does, with each slice's CRC-32
  // where `with_crc`: in workers where they can read the page's Blobs, on
  // the page's thread where not; `progress` is shown each file's reading.
  async function check(files, with_crc, stopped, progress) {
    if (!files.length) return [];
    if ((await transport) !== worker_reads) {
      const found = [];
      for (const { blob, sums: of, name } of files) {
        const on_read = (done) => progress?.show({ name, done, total: blob.size });
        found.push(await checked_read(blob, of, { with_crc, stopped, on_read }));
      }
      progress?.hide();
      return found.includes(null) || stopped() ? null : found;
    }
    return shared(workers, files, (file) => file.blob.size, (share) => ({ type: 'verify', files: share, with_crc }),
      (result) => result.checked, stopped, progress);
  }

  return { run, stop, sums, check, settled: workers.settled };
}
