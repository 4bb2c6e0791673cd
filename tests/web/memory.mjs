// The memory of the browser a test file started, from /proc (Linux): the
// resident sets of every process below this one, and their peaks. The
// page's benchmark reads its processes the same way.
import { readFileSync, readdirSync, writeFileSync } from 'node:fs';

export function status_kib(pid, field) {
  try {
    const line = readFileSync(`/proc/${pid}/status`, 'utf8').split('\n').find((l) => l.startsWith(`${field}:`));
    return line ? Number(line.split(/\s+/)[1]) : 0;
  } catch (error) {
    return 0;  // gone
  }
}

// Every process below `root`, and `root`: [{ pid, cmdline }].
export function process_tree(root) {
  const parent = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      parent.set(Number(name), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch (error) { /* gone */ }
  }
  const tree = [root];
  for (let k = 0; k < tree.length; ++k) {
    for (const [pid, ppid] of parent) if (ppid === tree[k]) tree.push(pid);
  }
  return tree.map((pid) => {
    let cmdline = '';
    try { cmdline = readFileSync(`/proc/${pid}/cmdline`, 'utf8').replace(/\0/g, ' '); } catch (error) { /* gone */ }
    return { pid, cmdline };
  });
}

// From now on, the growth of the browser's processes at their peak, in
// bytes, at each `peak()`: each one's resident set now, its peak reset, and
// the sum of their peaks since, which bounds the peak of their sum.
export function memory_watch() {
  // Each test file runs in a process of its own: the browser is below it.
  const processes = process_tree(process.pid).slice(1).map((p) => p.pid);
  const before = new Map(processes.map((pid) => [pid, status_kib(pid, 'VmRSS')]));
  for (const pid of processes) {
    try { writeFileSync(`/proc/${pid}/clear_refs`, '5'); } catch (error) { /* not ours to reset */ }
  }
  return {
    peak: () => 1024 * processes.reduce((sum, pid) => sum + Math.max(0, status_kib(pid, 'VmHWM') - before.get(pid)), 0),
  };
}
