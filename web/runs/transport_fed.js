// The way of a browser whose workers cannot read the page's Blobs (WebKit
// opened from file://): the page reads the bytes and hands them over. A
// pack's files are read through here, and the worker is given only the
// configuration's bytes, from what was kept; any other job is given its
// files up to `first_part` before it runs, and a run that reads bytes it was
// not given asks for them and runs again with them. The worker hands back
// the image's parts, which the page puts together.
import { built_job, handed_over, keep_of, read_ids, with_built } from './jobs.js';
import { make_read_through } from '../reading/read_through.js';
import { to_worker } from '../module/worker_protocol.js';

// The slices the page reads and hands over, and the first part of a job's
// files read before it is asked.
const slice_size = 4 << 20;
const first_part = 32 << 20;
const progress_interval_ms = 100;

// The job's files as one Blob of them all, back to back, joined once for a
// folder's two runs.
const joined = new WeakMap();
const joined_files = (files) => {
  if (!joined.has(files)) joined.set(files, new Blob(files.map((f) => f.blob)));
  return joined.get(files);
};

// Reads a pack's files through on the page: resolves as read_through.js's
// `settled` does.
function read_through(job, progress) {
  const keep = keep_of(job);
  const reading = make_read_through((id, done) => {
    const { key, blob } = job.files[id];
    progress?.show({ name: key, done, total: blob.size });
  }, { with_crc: !!job.with_crc });
  job.files.forEach((f, id) => reading.add(id, f.blob, keep[id]));
  reading.expect(job.files.length);
  return reading.settled;
}

export const page_feeds = {
  // Starts `job` in `worker`; `host`: the module's numbers for the host;
  // `progress` is shown the page's reads; `finished()` says when the run
  // has ended and nothing more is to be read for it.
  begin(worker, job, { host, progress, finished }) {
    let feed = null;
    let built = null;  // a pack's read through
    const post_job = (extra = {}) =>
      worker.postMessage({ type: to_worker.job, job: { ...handed_over(job, host, true, 0), ...extra } });
    if (job.type === 'pack') {
      read_through(job, progress).then(({ errors, built: made }) => {
        if (finished()) return;
        built = [...made];
        const kept = built_job(job, built);
        feed = feeder(worker, kept, joined_files(kept.files), progress, finished);
        post_job({ read_errors: [...errors] });
        feed.give_ahead([]);
      });
    } else {
      feed = feeder(worker, job, joined_files(job.files), progress, finished);
      post_job();
      // What the run will read is given before it is asked, where it is not large.
      const ids = read_ids(job);
      const size = ids.reduce((sum, id) => sum + job.files[id].blob.size, 0);
      feed.give_ahead(size <= first_part ? ids : []);
    }
    return {
      need: (at, length) => feed.give(at, length),
      complete: (result) => with_built(result, job, built),
    };
  },
};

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
        worker.postMessage({ type: to_worker.chunk, at, bytes }, [bytes]);
      } catch (error) {
        for (let k = file_at(at); k < starts.length && starts[k] < end; ++k) {
          const from = Math.max(at, starts[k]);
          const to = Math.min(end, starts[k] + job.files[k].blob.size);
          if (to <= from) continue;
          try {
            const bytes = await data.slice(from, to).arrayBuffer();
            worker.postMessage({ type: to_worker.chunk, at: from, bytes }, [bytes]);
          } catch (failed) {
            worker.postMessage({ type: to_worker.chunk, at: from, length: to - from,
                                 error: String(failed?.name || failed) });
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
      if (then_run && !finished()) worker.postMessage({ type: to_worker.fed });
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
