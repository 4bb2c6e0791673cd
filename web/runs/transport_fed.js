// The way of a browser whose workers cannot read the page's Blobs (WebKit
// opened from file://): the page reads the bytes and hands them over. A
// pack's files are read through here, and the worker is given only the
// configuration's bytes, from what was kept; any other job is given its
// files up to `first_part` before it runs, and a run that reads bytes it was
// not given asks for them and runs again with them. The worker hands back
// the image's parts, which the page puts together. Once a run has ended,
// stopped or not, the page reads nothing more for it and shows no more of
// its progress.
import { file_starts, to_worker } from '../module/worker_protocol.js';
import { make_read_through } from '../reading/read_through.js';
import { error_name, progress_pace, read_in_slices, slice_size } from '../reading/reads.js';
import { built_job, handed_over, keep_of, read_ids, reads_through, with_built } from './jobs.js';

// The first part of a job's files read before it is asked.
const first_part = 32 << 20;

// The job's files as one Blob of them all, back to back, joined once for a
// folder's two runs.
const joined = new WeakMap();
const joined_files = (files) => {
  if (!joined.has(files)) joined.set(files, new Blob(files.map((f) => f.blob)));
  return joined.get(files);
};

// Reads a pack's files through on the page: resolves as read_through.js's
// `settled` does, or to null once `finished()`.
function read_through(job, { keep_limit, progress, finished }) {
  const keep = keep_of(job, keep_limit);
  const reading = make_read_through((id, done) => {
    const { key, blob } = job.files[id];
    progress?.show({ name: key, done, total: blob.size });
  }, { with_crc: !!job.with_crc, stopped: finished });
  job.files.forEach((f, id) => reading.add(id, f.blob, keep[id]));
  reading.expect(job.files.length);
  return reading.settled;
}

// The page's reads for a worker that cannot read: the bytes of `data` (the
// job's files, back to back) a slice at a time, each slice's ArrayBuffer
// transferred to the worker as it is read, so that the page holds none of
// them. `given`: the ranges [start, end) given so far, sorted; `queue`: the
// reads, one after another.
function new_feed(worker, job, data, { progress, finished }) {
  return { worker, job, data, progress, finished, given: [], given_total: 0, queue: Promise.resolve(),
           progress_due: progress_pace(), starts: file_starts(job.files.map((f) => f.blob.size)) };
}

// The file that holds the byte at `at`, by its index.
function file_at({ starts }, at) {
  let k = 0;
  while (k + 1 < starts.length && starts[k + 1] <= at) ++k;
  return k;
}

function show_progress(feed, end) {
  const k = file_at(feed, end - 1);
  const { key, blob } = feed.job.files[k];
  if (!feed.progress || !read_in_slices(blob.size) || !feed.progress_due()) return;
  feed.progress.show({ name: key, done: end - feed.starts[k], total: blob.size });
}

// When a run asks for bytes it was not given, the part read for it is as
// large as all that it was given before, so that a run that reads a large
// file a part at a time is run again only a few times; each part is taken
// from the asked bytes on, and back from them where the bytes after are
// given already (the lister reads back from an image's end). A pack reads
// only its configuration: no more than is asked.
function span(feed, at, length) {
  const { given } = feed;
  const want = Math.max(length, feed.given_total, reads_through(feed.job) ? 0 : first_part);
  let low = at;
  let high = at + length;
  const after = given.find(([start]) => start >= high);
  const before = [...given].reverse().find(([, end]) => end <= low);
  high = Math.min(Math.max(high, low + want), after ? after[0] : feed.data.size);
  low = Math.max(Math.min(low, high - want), before ? before[1] : 0);
  return [low, high];
}

// Hands the worker [from, to), unless the run has ended meanwhile: its
// bytes, or that the browser would not read them.
async function hand_over(feed, from, to) {
  let chunk;
  try {
    const bytes = await feed.data.slice(from, to).arrayBuffer();
    chunk = { type: to_worker.chunk, at: from, bytes };
  } catch (error) {
    chunk = { type: to_worker.chunk, at: from, length: to - from, error: error_name(error) };
  }
  if (feed.finished()) return;
  feed.worker.postMessage(chunk, chunk.bytes ? [chunk.bytes] : []);
}

// Hands the worker a slice [at, end); where the browser will not read it,
// each file's part of it on its own, so that the worker knows which file
// it is.
async function hand_slice(feed, at, end) {
  try {
    const bytes = await feed.data.slice(at, end).arrayBuffer();
    if (feed.finished()) return;
    feed.worker.postMessage({ type: to_worker.chunk, at, bytes }, [bytes]);
  } catch (error) {
    for (let k = file_at(feed, at); k < feed.starts.length && feed.starts[k] < end; ++k) {
      const from = Math.max(at, feed.starts[k]);
      const to = Math.min(end, feed.starts[k] + feed.job.files[k].blob.size);
      if (to > from) await hand_over(feed, from, to);
    }
  }
}

// Hands the worker [low, high), a slice at a time, until the run ends.
async function read(feed, low, high) {
  for (let at = low; at < high && !feed.finished();) {
    const end = Math.min(high, at + slice_size);
    await hand_slice(feed, at, end);
    if (feed.finished()) return;
    show_progress(feed, end);
    at = end;
  }
}

// Reads [low, high) for the worker, and then, unless `then_run` is false,
// says that it has all it asked for.
function give_range(feed, low, high, then_run = true) {
  if (high > low) {
    feed.given.push([low, high]);
    feed.given.sort((a, b) => a[0] - b[0]);
    feed.given_total += high - low;
  }
  feed.queue = feed.queue.then(() => read(feed, low, high)).then(() => {
    if (then_run && !feed.finished()) feed.worker.postMessage({ type: to_worker.fed });
  });
}

// The files `ids`, before they are asked for; then says so.
function give_ahead(feed, ids) {
  for (const id of ids) give_range(feed, feed.starts[id], feed.starts[id] + feed.job.files[id].blob.size, false);
  give_range(feed, 0, 0);
}

const post_job = (worker, job, host, extra = {}) =>
  worker.postMessage({ type: to_worker.job, job: { ...handed_over(job, host, true, 0), ...extra } });

// A pack: its files read through, then the job, with the files that could
// not be read, on what was kept; `fed.built` what the read made of each.
async function feed_read_through(fed) {
  const { worker, job, how } = fed;
  const read = await read_through(job, how);
  if (read === null || how.finished()) return;
  fed.built = [...read.built];
  const kept = built_job(job, fed.built);
  fed.feed = new_feed(worker, kept, joined_files(kept.files), how);
  post_job(worker, job, how.host, { read_errors: [...read.errors] });
  give_ahead(fed.feed, []);
}

// Any other job: posted at once, and what the run will read given before it
// is asked, where it is not large.
function feed_ahead(fed) {
  const { worker, job, how } = fed;
  fed.feed = new_feed(worker, job, joined_files(job.files), how);
  post_job(worker, job, how.host);
  const ids = read_ids(job);
  const size = ids.reduce((sum, id) => sum + job.files[id].blob.size, 0);
  give_ahead(fed.feed, size <= first_part ? ids : []);
}

export const page_feeds = {
  // Starts `job` in `worker` (`how`): `host`, the module's numbers for the
  // host; `keep_limit`, read_through.js's; `progress`, shown the page's
  // reads; `finished()`, whether the run has ended, after which nothing
  // more is read for it or shown.
  begin(worker, job, how) {
    const fed = { worker, job, how, feed: null, built: null };
    if (reads_through(job)) feed_read_through(fed);
    else feed_ahead(fed);
    return {
      need: (at, length) => give_range(fed.feed, ...span(fed.feed, at, length)),
      complete: (result) => with_built(result, job, fed.built),
    };
  },
};
