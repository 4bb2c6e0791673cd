// The page's side of a run: every job runs in a worker of its own
// (worker.js, whose text the page carries), which is ended after it, so that
// every run starts from nothing. Runs go in lanes, one at a time in each: a
// new run in a lane ends the one before, so that nothing left running can
// stand in the way of the next.
import { keep_plan, make_read_through } from './read_through.js';
import { message } from './worker_protocol.js';
import { words } from './words.js';

// Where the page reads for its worker (see feeder): the slices it reads
// and hands over, and the first part of a job's files read before it is
// asked.
const slice_size = 4 << 20;
const first_part = 32 << 20;
const progress_interval_ms = 100;
// The Blobs of a job's files go to its worker this many at a time, so that
// it begins to read the first while the page hands over the rest: each
// costs the page a call to the browser.
const blobs_at_once = 16;
// A .zip's sums are shared among at most this many workers.
const sum_workers = 4;
const bytes_per_sum_worker = 16 << 20;

// Hands the worker the Blobs of the files `ids` (in order), in runs of
// consecutive ids; `read_through` where the worker reads them through as
// they come, each kept or not as `keep` says.
function hand_blobs(worker, job, ids, read_through, keep = []) {
  for (let k = 0; k < ids.length;) {
    let end = k + 1;
    while (end < ids.length && end - k < blobs_at_once && ids[end] === ids[end - 1] + 1) ++end;
    const slice = ids.slice(k, end);
    worker.postMessage({ blobs: slice.map((id) => job.files[id].blob), from: ids[k], read_through,
                         keep: slice.map((id) => keep[id]) });
    k = end;
  }
}

// The module's result, with its image made whole: where the worker holds
// no Blobs, it hands back the image's parts, its own Blobs and the ids of
// the files joined to it.
function put_together(result, job) {
  const parts = result.image?.parts;
  if (parts) {
    try {
      result.image = new Blob(parts.map((p) => (typeof p === 'number' ? job.files[p].blob : p)),
        { type: 'application/octet-stream' });
    } catch (error) {
      return { failed: String(error?.message || error) };
    }
  }
  return result;
}

// Reads a pack's files through on the page, for a worker that cannot:
// resolves as read_through.js's `settled` does.
function read_through_for(job, keep, progress) {
  const reading = make_read_through((id, done) => {
    const { key, blob } = job.files[id];
    progress?.show({ name: key, done, total: blob.size });
  });
  job.files.forEach((f, id) => reading.add(id, f.blob, keep[id]));
  reading.expect(job.files.length);
  return reading.settled;
}

// A pack's job with each file's Blob as its read through made it, and the
// result's `built`: by id, { key, blob, sums } (read_through.js), with
// `file`, the Blob the job was given. What a download saves is `blob`; where
// `sums` is not null, it is checked against them first.
function built_job(job, built) {
  const made = new Map(built);
  const files = job.files.map((f, id) => ({ ...f, blob: made.get(id)?.blob ?? f.blob }));
  return { ...job, files };
}
function built_files(job, built) {
  const made = new Map(built);
  return job.files.map((f, id) => ({ key: f.key, file: f.blob, blob: made.get(id)?.blob ?? f.blob,
                                    sums: made.get(id)?.sums ?? null }));
}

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
  // kept ready (a folder runs two at once), never used twice, each given the
  // module as it starts, which it is slow to take with a job.
  const spares = [];
  // A spare's script may fail before any run listens to it: the error is
  // kept for the run that takes it.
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
    worker.postMessage({ module });
    return worker;
  }
  const keep_spares = (module) => { while (spares.length < 2) spares.push(started_worker(module)); };
  function fresh_worker(module) {
    const worker = spares.shift() ?? started_worker(module);
    setTimeout(() => keep_spares(module));
    return worker;
  }
  // The first two are ready before the first run is asked for; `settled`
  // resolves once they have started (or failed to).
  const settled = started.then((page_module) => readable.then(() => {
    keep_spares(page_module.module);
    return Promise.all(spares.map((worker) => worker.started));
  }), () => {});

  const lanes = new Map();

  // A job as the worker takes it: each file's key and size, and how many of
  // their Blobs follow (where the worker reads). Where the page reads for
  // it, the files as one Blob of them all, back to back, joined once for a
  // folder's two runs.
  const joined = new WeakMap();
  const joined_files = (files) => {
    if (!joined.has(files)) joined.set(files, new Blob(files.map((f) => f.blob)));
    return joined.get(files);
  };
  function handed_over(job, host, fed, handed) {
    const { files, reads, ...rest } = job;
    return { ...rest, host, fed, handed: handed.length, files: files.map((f) => ({ key: f.key, size: f.blob.size })) };
  }

  // The ids of the files whose bytes the run may read: those of
  // `job.reads` (keys) where it says, otherwise all.
  const read_ids = (job) => job.files.map((f, id) => id)
    .filter((id) => !job.reads || job.reads.includes(job.files[id].key));

  // Runs `job` ({ type, files: [{ key, blob }], reads, ... }) in `lane`;
  // `progress`, if given, is shown each file's reading ({ name, done,
  // total }) and hidden when the run ends.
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
        worker = fresh_worker(page_module.module);
      } catch (error) {
        resolve({ failed: words.worker_did_not_start(error.message || error) });
        return;
      }
      let finished = false;
      let feed = null;
      let built = null;  // a pack's read through, where the page made it
      const finish = (result) => {
        if (finished) return;  // a message that was on its way when the run was stopped
        finished = true;
        worker.terminate();
        if (lanes.get(lane)?.worker === worker) lanes.delete(lane);
        progress?.hide();
        resolve(result);
      };
      const done = (result) => {
        const made = built ?? result.built;
        if (!made) return finish(put_together(result, job));
        const whole = put_together(result, built_job(job, made));
        if (whole.failed === undefined) whole.built = built_files(job, made);
        return finish(whole);
      };
      lanes.set(lane, { worker, stop: () => finish({ stopped: true }) });
      const ids = read_ids(job);
      const keep = job.type === 'pack' ? keep_plan(job.files.map((f) => f.blob.size)) : [];
      worker.onmessage = ({ data }) => {
        if (data.type === message.ready) return;  // a spare's answer, come late
        if (data.type === message.progress) progress?.show(data);
        else if (data.type === message.need) feed.give(data.at, data.length);
        else if (data.type === message.done) done(data.result);
        else finish({ failed: data.reason });
      };
      worker.onerror = (event) => {
        event.preventDefault();
        finish({ failed: event.message || words.worker_stopped });
      };
      if (worker.broken) {
        finish({ failed: worker.broken });
        return;
      }
      if (!fed && job.type === 'pack') {
        // A pack's files first, for the worker to read through as they come:
        // the first handed over costs the page a call to the browser for
        // each (its size), and the worker reads them meanwhile.
        hand_blobs(worker, job, ids, true, keep);
        worker.postMessage({ job: handed_over(job, page_module.facts.host, fed, ids) });
      } else if (!fed) {
        worker.postMessage({ job: handed_over(job, page_module.facts.host, fed, ids) });
        hand_blobs(worker, job, ids, false);
      } else if (job.type === 'pack') {
        // The page reads a pack's files through for the worker, which reads
        // only the configuration, from what was kept.
        read_through_for(job, keep, progress).then(({ errors, built: made }) => {
          if (finished) return;
          built = [...made];
          const kept = built_job(job, built);
          feed = feeder(worker, kept, joined_files(kept.files), progress, () => finished);
          worker.postMessage({ job: { ...handed_over(job, page_module.facts.host, fed, []), read_errors: [...errors] } });
          feed.give_ahead([]);
        });
      } else {
        feed = feeder(worker, job, joined_files(job.files), progress, () => finished);
        worker.postMessage({ job: handed_over(job, page_module.facts.host, fed, []) });
        // What the run will read is given before it is asked, where it is not large.
        const size = ids.reduce((sum, id) => sum + job.files[id].blob.size, 0);
        feed.give_ahead(size <= first_part ? ids : []);
      }
    });
  }

  // Ends the run in `lane`, if there is one.
  const stop = (lane) => lanes.get(lane)?.stop();

  // The CRC-32s of `blobs` (zip.js's summer), shared among workers of their
  // own, each reading its share, the largest files first to the least
  // loaded; undefined where a worker cannot read the page's Blobs.
  async function sums(blobs, stopped) {
    if (!(await readable)) return undefined;
    // A worker for each `bytes_per_sum_worker` of the files: a worker more
    // costs memory of its own, which a few files do not repay.
    const total = blobs.reduce((sum, blob) => sum + blob.size, 0);
    const count = Math.max(1, Math.min(sum_workers, blobs.length, Math.ceil(total / bytes_per_sum_worker),
      (navigator.hardwareConcurrency || 2) - 1));
    const shares = Array.from({ length: count }, () => ({ ids: [], bytes: 0 }));
    [...blobs.keys()].sort((a, b) => blobs[b].size - blobs[a].size).forEach((id) => {
      const least = shares.reduce((a, b) => (b.bytes < a.bytes ? b : a));
      least.ids.push(id);
      least.bytes += blobs[id].size;
    });
    const workers = [];
    try {
      const crcs = new Array(blobs.length);
      await Promise.all(shares.filter((share) => share.ids.length).map((share) => new Promise((resolve, reject) => {
        const worker = new Worker(worker_url);
        workers.push(worker);
        worker.onmessage = ({ data }) => {
          if (data.type === message.ready) return;
          if (data.type !== message.sums) {
            reject(new Error(data.reason));
            return;
          }
          share.ids.forEach((id, k) => { crcs[id] = data.crcs[k]; });
          resolve();
        };
        worker.onerror = (event) => {
          event.preventDefault();
          reject(new Error(event.message || words.worker_stopped));
        };
        worker.postMessage({ sum: share.ids.map((id) => blobs[id]) });
      })));
      return stopped() ? null : crcs;
    } finally {
      for (const worker of workers) worker.terminate();
    }
  }

  return { run, stop, sums, settled };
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

  // The range to read for the bytes [at, at + length): outside what was
  // given. A pack reads only its configuration: no more than is asked.
  function span(at, length) {
    const want = Math.max(length, given_total, job.type === 'pack' ? 0 : first_part);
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

  // Reads [low, high) for the worker, and then, unless `then_run` is
  // false, says that it has all it asked for.
  function give_range(low, high, then_run = true) {
    if (high > low) {
      given.push([low, high]);
      given.sort((a, b) => a[0] - b[0]);
      given_total += high - low;
    }
    queue = queue.then(() => read(low, high)).then(() => {
      if (then_run && !finished()) worker.postMessage({ fed: true });
    });
  }

  return {
    give: (at, length) => give_range(...span(at, length)),
    // The files `ids`, before they are asked for; then says so.
    give_ahead(ids) {
      for (const id of ids) give_range(starts[id], starts[id] + job.files[id].blob.size, false);
      give_range(0, 0);
    },
  };
}
