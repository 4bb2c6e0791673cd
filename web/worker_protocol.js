// What the page and its worker say to each other. The page posts one
// message, { module, job }: the compiled module and the job, its files as
// one Blob of them all (`data`), back to back, with each one's key and size
// (`files`), and the module's numbers for the host (`host`). The worker
// answers with progress messages, then one done or failed.
export const message = {
  progress: 'progress',  // { type, name, done, total }: a file being read
  done: 'done',  // { type, result }: what the module reported
  failed: 'failed',  // { type, reason }: the run ended in a trap or a refusal of memory
};
