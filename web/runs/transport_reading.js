// The way of a browser whose workers can read the page's Blobs: the page
// hands the job's Blobs over and the worker reads them itself, a pack's
// read through as they come (read_through.js). A .zip's sums and a save's
// checked read go this way alone.
import { to_worker } from '../module/worker_protocol.js';
import { handed_over, keep_of, read_ids, reads_through, with_built } from './jobs.js';

// The Blobs of a job's files go to its worker this many at a time, so that
// it begins to read the first while the page hands over the rest: each
// costs the page a call to the browser.
const blobs_at_once = 16;

// Hands the worker the Blobs of the files `ids` (in order), in runs of
// consecutive ids; `read_through` where the worker reads them through as
// they come, each kept or not as `keep` says.
function hand_blobs(worker, job, ids, read_through, keep) {
  const with_crc = !!job.with_crc;
  for (let k = 0; k < ids.length;) {
    let end = k + 1;
    while (end < ids.length && end - k < blobs_at_once && ids[end] === ids[end - 1] + 1) ++end;
    const run = ids.slice(k, end);
    worker.postMessage({ type: to_worker.blobs, blobs: run.map((id) => job.files[id].blob), from: ids[k],
                         read_through, keep: run.map((id) => keep[id]), with_crc });
    k = end;
  }
}

export const worker_reads = {
  // Starts `job` in `worker`; `host`: the module's numbers for the host;
  // `keep_limit`: read_through.js's, for a job that reads through.
  begin(worker, job, { host, keep_limit }) {
    const ids = read_ids(job);
    const through = reads_through(job);
    const post_job = () => worker.postMessage({ type: to_worker.job, job: handed_over(job, host, false, ids.length) });
    // A pack's files first, for the worker to read through as they come: the
    // first handed over costs the page a call to the browser for each (its
    // size), and the worker reads them meanwhile.
    if (!through) post_job();
    hand_blobs(worker, job, ids, through, keep_of(job, keep_limit));
    if (through) post_job();
    return {
      need() {},  // never asked: the worker has every Blob
      // The result as the page takes it.
      complete: (result) => with_built(result, job, result.built),
    };
  },
};
