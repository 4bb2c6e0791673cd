// The page's side of a run: every job runs in a worker of its own
// (worker.js, whose text the page carries), which is ended after it, so that
// every run starts from nothing. Runs go in lanes, one at a time in each: a
// new run in a lane ends the one before, so that nothing left running can
// stand in the way of the next.
import { message } from './worker_protocol.js';
import { words } from './words.js';

// Where the page reads for its worker (see feeder): the slices it reads
// and hands over, all of a pack's files at once up to this much, and the
// first part of any other job's files read before it is asked.
const slice_size = 4 << 20;
const pack_ahead = 256 << 20;
const first_part = 32 << 20;
const progress_interval_ms = 100;

// `started`: a promise of the page's module (module.js's page_module);
// `worker_source`: the worker's script. A run resolves to the module's
// result, or to { stopped: true } when a later run in its lane ended it, or
// to { failed: reason } when the run could not finish.
export function make_runner(started, worker_source) {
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
    probe.onmessage = ({ data }) => answer(data.type === message.probed && data.readable);
    probe.onerror = (event) => {
      event.preventDefault();
      answer(true);
    };
    probe.postMessage({ probe: new Blob([new Uint8Array([0x51, 0x50])]) });
  });

  // Workers are started ahead so that a run does not wait for one: two are
  // kept ready (a folder runs two at once), never used twice.
  const spares = [];
  function fresh_worker() {
    const worker = spares.shift() ?? new Worker(worker_url);
    setTimeout(() => { while (spares.length < 2) spares.push(new Worker(worker_url)); });
    return worker;
  }

  const lanes = new Map();

  // A job as the worker takes it: each file's key and size, and where the
  // worker reads, its files as one Blob of them all, back to back.
  const joined = new WeakMap();  // the files of a folder, joined once for its two runs
  function handed_over(job, host, fed) {
    if (!joined.has(job.files)) joined.set(job.files, new Blob(job.files.map((f) => f.blob)));
    return { ...job, host, fed, data: fed ? undefined : joined.get(job.files),
             files: job.files.map((f) => ({ key: f.key, size: f.blob.size })) };
  }

  // Runs `job` ({ type, files: [{ key, blob }], ... }) in `lane`; `progress`,
  // if given, is shown each file's reading ({ name, done, total }) and hidden
  // when the run ends.
  async function run(lane, job, progress) {
    let page_module;
    try {
      page_module = await started;
    } catch (error) {
      return { failed: words.module_did_not_start(error.message || error) };
    }
    const fed = !(await readable);
    lanes.get(lane)?.stop();
    return new Promise((resolve) => {
      let worker;
      try {
        worker = fresh_worker();
      } catch (error) {
        resolve({ failed: words.worker_did_not_start(error.message || error) });
        return;
      }
      let finished = false;
      const finish = (result) => {
        if (finished) return;  // a message that was on its way when the run was stopped
        finished = true;
        worker.terminate();
        if (lanes.get(lane)?.worker === worker) lanes.delete(lane);
        progress?.hide();
        resolve(result);
      };
      lanes.set(lane, { worker, stop: () => finish({ stopped: true }) });
      const handed = handed_over(job, page_module.facts.host, fed);
      const feed = fed ? feeder(worker, job, joined.get(job.files), progress, () => finished) : null;
      worker.onmessage = ({ data }) => {
        if (data.type === message.progress) progress?.show(data);
        else if (data.type === message.need) feed.give(data.at, data.length);
        else if (data.type === message.done) finish(data.result);
        else finish({ failed: data.reason });
      };
      worker.onerror = (event) => {
        event.preventDefault();
        finish({ failed: event.message || words.worker_stopped });
      };
      worker.postMessage({ module: page_module.module, job: handed });
      // What the run will read is given before it is asked: all of a pack's
      // files, and all of any other job's that are not large.
      const size = joined.get(job.files).size;
      feed?.give_ahead(size <= (job.type === 'pack' ? pack_ahead : first_part) ? size : 0);
    });
  }

  // Ends the run in `lane`, if there is one.
  const stop = (lane) => lanes.get(lane)?.stop();

  return { run, stop };
}

// The page's reads for a worker that cannot read: the bytes of `data` (the
// job's files, back to back) a slice at a time, each slice's ArrayBuffer
// transferred to the worker as it is read, so that the page holds none of
// them. When a run asks for bytes it was not given, the part read for it
// is as large as all that it was given before, so that a run that reads a
// large file a part at a time is run again only a few times; each part is
// taken from the asked bytes on, and back from them where the bytes after
// are given already (the lister reads back from an image's end).
function feeder(worker, job, data, progress, finished) {
  const given = [];  // [start, end) ranges given, sorted
  let given_total = 0;
  let queue = Promise.resolve();
  let last_progress = 0;
  const starts = [];
  for (let at = 0, k = 0; k < job.files.length; at += job.files[k].blob.size, ++k) starts.push(at);

  // The file that holds the byte at `at`, by its index.
  const file_at = (at) => {
    let k = 0;
    while (k + 1 < starts.length && starts[k + 1] <= at) ++k;
    return k;
  };

  function show_progress(end) {
    const k = file_at(end - 1);
    const { key, blob } = job.files[k];
    const now = Date.now();
    if (!progress || blob.size < slice_size || now - last_progress < progress_interval_ms) return;
    last_progress = now;
    progress.show({ name: key, done: end - starts[k], total: blob.size });
  }

  // The range to read for the bytes [at, at + length): outside what was given.
  function span(at, length) {
    const want = Math.max(length, given_total, first_part);
    let low = at;
    let high = at + length;
    const after = given.find(([start]) => start >= high);
    const before = [...given].reverse().find(([, end]) => end <= low);
    high = Math.min(Math.max(high, low + want), after ? after[0] : data.size);
    low = Math.max(Math.min(low, high - want), before ? before[1] : 0);
    return [low, high];
  }

  // Hands the worker [low, high), then says so; what the browser will not
  // read is said by file, so that the worker knows which file it is.
  async function read(low, high) {
    for (let at = low; at < high && !finished();) {
      const end = Math.min(high, at + slice_size);
      try {
        const bytes = await data.slice(at, end).arrayBuffer();
        worker.postMessage({ chunk: { at, bytes } }, [bytes]);
      } catch (error) {
        for (let k = file_at(at); k < starts.length && starts[k] < end; ++k) {
          const from = Math.max(at, starts[k]);
          const to = Math.min(end, starts[k] + job.files[k].blob.size);
          if (to <= from) continue;
          try {
            const bytes = await data.slice(from, to).arrayBuffer();
            worker.postMessage({ chunk: { at: from, bytes } }, [bytes]);
          } catch (failed) {
            worker.postMessage({ chunk: { at: from, length: to - from, error: String(failed?.name || failed) } });
          }
        }
      }
      show_progress(end);
      at = end;
    }
  }

  function give_range(low, high) {
    if (high > low) {
      given.push([low, high]);
      given.sort((a, b) => a[0] - b[0]);
      given_total += high - low;
    }
    queue = queue.then(() => read(low, high)).then(() => {
      if (!finished()) worker.postMessage({ fed: true });
    });
  }

  return {
    give: (at, length) => give_range(...span(at, length)),
    give_ahead: (length) => give_range(0, length),
  };
}
