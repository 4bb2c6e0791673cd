// The page's side of a run: every job runs in a worker of its own
// (workers.js), which is ended after it. Runs go in lanes, one at a time in
// each: a new run in a lane ends the one before, so that nothing left
// running can stand in the way of the next. How the job's bytes get to the
// worker is one of two ways, chosen once by the probe: the worker reads the
// page's Blobs itself (transport_reading.js), or the page reads them and
// hands the bytes over (transport_fed.js). Either way a job goes in and one
// result comes out, through `run_in`: a folder's, an image's, a .zip's sums
// and a save's checked read alike.
import { error_text } from '../module/text.js';
import { from_worker, job_kind, job_kinds } from '../module/worker_protocol.js';
import { keep_limit } from '../reading/read_through.js';
import { checked_read } from '../reading/slice_sums.js';
import { words } from '../words/words.js';
import { page_feeds } from './transport_fed.js';
import { worker_reads } from './transport_reading.js';
import { make_workers } from './workers.js';

// A .zip's sums, and a save's checked reads, are shared among at most this
// many workers.
const sum_workers = 4;
const bytes_per_sum_worker = 16 << 20;

// One run's end: the worker ended, the progress hidden, the result given.
function finish(run, result) {
  if (run.finished) return;  // a message that was on its way when the run was stopped
  run.finished = true;
  run.worker.terminate();
  run.progress?.hide();
  run.resolve(result);
}

// A message of the run's worker (worker_protocol.js's from_worker).
function heard(run, data) {
  switch (data.type) {
    case from_worker.ready: return;  // a spare's answer, come late
    case from_worker.progress: run.progress?.show(data); return;
    case from_worker.need: run.session.need(data.at, data.length); return;
    case from_worker.done: finish(run, run.session.complete(data.result)); return;
    default: finish(run, { failed: data.reason });
  }
}

// Runs one job in `worker` through `transport`, until it ends: `given`,
// what the transport is given of the module ({ host, keep_limit });
// `progress`, if given, is shown each file's reading ({ name, done, total })
// and hidden when the run ends. Resolves to the result; { failed: reason }
// when the run could not finish, and { stopped: true } once `stop()`
// (returned at once in `run.stop`) ended it.
function run_in(worker, job, { transport, given, progress }) {
  let stop = null;
  const ended = new Promise((resolve) => {
    const run = { worker, progress, resolve, finished: false, session: null };
    stop = () => finish(run, { stopped: true });
    worker.onmessage = ({ data }) => heard(run, data);
    worker.onerror = (event) => {
      event.preventDefault();
      finish(run, { failed: event.message || words.worker_stopped });
    };
    if (worker.broken) finish(run, { failed: worker.broken });
    else run.session = transport.begin(worker, job, { ...given, progress, finished: () => run.finished });
  });
  return { ended, stop };
}

// The page's module ({ module, given }: what the transports are given of
// it), or { failed } where it did not start.
async function started_module(runner) {
  try {
    const { module, facts } = await runner.started;
    return { module, given: { host: facts.host, keep_limit: keep_limit(facts) } };
  } catch (error) {
    return { failed: words.module_did_not_start(error_text(error)) };
  }
}

// Each of `items` handed to workers of their own (`workers.for_sums`), up
// to `sum_workers` of them, one for each `bytes_per_sum_worker` (a worker
// more costs memory of its own, which a few files do not repay), the
// largest first to the least loaded: its shares, [{ ids, bytes }].
function shares_of(items, size_of) {
  const total = items.reduce((sum, item) => sum + size_of(item), 0);
  const count = Math.max(1, Math.min(sum_workers, items.length, Math.ceil(total / bytes_per_sum_worker),
    (navigator.hardwareConcurrency || 2) - 1));
  const shares = Array.from({ length: count }, () => ({ ids: [], bytes: 0 }));
  [...items.keys()].sort((a, b) => size_of(items[b]) - size_of(items[a])).forEach((id) => {
    const least = shares.reduce((a, b) => (b.bytes < a.bytes ? b : a));
    least.ids.push(id);
    least.bytes += size_of(items[id]);
  });
  return shares.filter((share) => share.ids.length);
}

// `items` shared among workers (shares_of): `job_of(share)` is the job of
// a share of them, of a kind whose result holds an answer for each item of
// the share, in order. Resolves to the answers in the order of `items`, or
// null once `stopped()`; throws where a worker failed.
async function shared(runner, items, size_of, job_of, stopped, progress) {
  const { given, failed } = await started_module(runner);
  if (failed) throw new Error(failed);
  const runs = shares_of(items, size_of).map((share) => {
    const job = job_of(share.ids.map((id) => items[id]));
    const running = run_in(runner.workers.for_sums(), job, { transport: worker_reads, given, progress });
    return { share, running, answer: job_kinds[job.kind].result };
  });
  try {
    const answers = new Array(items.length);
    for (const { share, running, answer } of runs) {
      const result = await running.ended;
      if (result[answer] === undefined) throw new Error(result.failed);
      share.ids.forEach((id, k) => { answers[id] = result[answer][k]; });
    }
    return stopped() ? null : answers;
  } finally {
    for (const { running } of runs) running.stop();
  }
}

// Runs `job` ({ kind, files: [{ key, blob }], reads, ... }) in `lane`.
async function run(runner, lane, job, progress) {
  const { module, given, failed } = await started_module(runner);
  if (failed) return { failed };
  const transport = await runner.transport;
  runner.lanes.get(lane)?.stop();
  let worker;
  try {
    worker = runner.workers.for_job(module);
  } catch (error) {
    return { failed: words.worker_did_not_start(error_text(error)) };
  }
  const running = run_in(worker, job, { transport, given, progress });
  runner.lanes.set(lane, running);
  const result = await running.ended;
  if (runner.lanes.get(lane) === running) runner.lanes.delete(lane);
  return result;
}

// The CRC-32s of `blobs` (zip.js's summer); undefined where a worker
// cannot read the page's Blobs.
async function sums(runner, blobs, stopped) {
  if ((await runner.transport) !== worker_reads) return undefined;
  return shared(runner, blobs, (blob) => blob.size, (share) => ({ kind: job_kind.sums,
    files: share.map((blob, k) => ({ key: String(k), blob })) }), stopped);
}

// Each of `files` ({ blob, sums, name }) read once and checked against
// its sums, as slice_sums.js's checked_read does, with each slice's CRC-32
// where `with_crc`: in workers where they can read the page's Blobs, on
// the page's thread where not; `progress` is shown each file's reading.
async function check(runner, files, with_crc, stopped, progress) {
  if (!files.length) return [];
  if ((await runner.transport) !== worker_reads) {
    const found = [];
    for (const { blob, sums: of, name } of files) {
      const on_read = (done) => progress?.show({ name, done, total: blob.size });
      found.push(await checked_read(blob, of, { with_crc, stopped, on_read }));
    }
    progress?.hide();
    return found.includes(null) || stopped() ? null : found;
  }
  return shared(runner, files, (file) => file.blob.size, (share) => ({ kind: job_kind.checked_read,
    files: share.map(({ blob, name }) => ({ key: name, blob })), sums: share.map((file) => file.sums), with_crc }),
  stopped, progress);
}

// `started`: a promise of the page's module (module.js's page_module);
// `worker_source`: the worker's script. A run resolves to the module's
// result, or to { stopped: true } when a later run in its lane ended it, or
// to { failed: reason } when the run could not finish.
export function make_runner(started, worker_source) {
  const workers = make_workers(started, worker_source);
  const runner = { started, workers, lanes: new Map(),
                   transport: workers.readable.then((readable) => (readable ? worker_reads : page_feeds)) };
  return {
    run: (lane, job, progress) => run(runner, lane, job, progress),
    // Ends the run in `lane`, if there is one.
    stop: (lane) => runner.lanes.get(lane)?.stop(),
    sums: (blobs, stopped) => sums(runner, blobs, stopped),
    check: (files, with_crc, stopped, progress) => check(runner, files, with_crc, stopped, progress),
    settled: workers.settled,
  };
}
