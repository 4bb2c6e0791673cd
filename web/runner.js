// The page's side of a run: every job runs in a worker of its own
// (worker.js, whose text the page carries), which is ended after it, so that
// every run starts from nothing. Runs go in lanes, one at a time in each: a
// new run in a lane ends the one before, so that nothing left running can
// stand in the way of the next.
import { message } from './worker_protocol.js';
import { words } from './words.js';

// `started`: a promise of the page's module (module.js's page_module);
// `worker_source`: the worker's script. A run resolves to the module's
// result, or to { stopped: true } when a later run in its lane ended it, or
// to { failed: reason } when the run could not finish.
export function make_runner(started, worker_source) {
  const worker_url = URL.createObjectURL(new Blob([worker_source], { type: 'text/javascript' }));

  // Workers are started ahead so that a run does not wait for one: two are
  // kept ready (a folder runs two at once), never used twice.
  const spares = [];
  function fresh_worker() {
    const worker = spares.shift() ?? new Worker(worker_url);
    setTimeout(() => { while (spares.length < 2) spares.push(new Worker(worker_url)); });
    return worker;
  }

  const lanes = new Map();

  // A job as the worker takes it: its files as one Blob of them all, back to
  // back, with each one's key and size.
  const joined = new WeakMap();  // the files of a folder, joined once for its two runs
  function handed_over(job, host) {
    if (!joined.has(job.files)) joined.set(job.files, new Blob(job.files.map((f) => f.blob)));
    return { ...job, host, data: joined.get(job.files),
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
      worker.onmessage = ({ data }) => {
        if (data.type === message.progress) progress?.show(data);
        else if (data.type === message.done) finish(data.result);
        else finish({ failed: data.reason });
      };
      worker.onerror = (event) => {
        event.preventDefault();
        finish({ failed: event.message || words.worker_stopped });
      };
      worker.postMessage({ module: page_module.module, job: handed_over(job, page_module.facts.host) });
    });
  }

  // Ends the run in `lane`, if there is one.
  const stop = (lane) => lanes.get(lane)?.stop();

  return { run, stop };
}
