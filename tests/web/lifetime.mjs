// The browsers and drivers a test file starts end with the file, on every
// way out of it: its end, an error, a signal (node's test runner ends a file
// that outlives its limit with SIGTERM, and ctest kills the test), and node
// killed outright. Each is a process group of its own, killed whole, so that
// what it started (a driver's browsers, their web processes) goes with it.
// A watchdog, which reads the groups from a pipe, kills those still there
// when the pipe closes: node has ended, however it ended. Their scratch
// folders go with them, where node ends by its own hand.
import { spawn } from 'node:child_process';
import { rmSync } from 'node:fs';

const groups = new Set();
const folders = new Set();
let watchdog = null;

const watchdog_script = `
const groups = new Set();
let rest = '';
process.stdin.on('data', (data) => {
  const lines = (rest + data).split('\\n');
  rest = lines.pop();
  for (const line of lines) (line[0] === '+' ? groups.add(line.slice(1)) : groups.delete(line.slice(1)));
});
process.stdin.on('end', () => {
  for (const group of groups) try { process.kill(-group, 'SIGKILL'); } catch {}
});`;

function tell_watchdog(line) {
  if (!watchdog) {
    watchdog = spawn(process.execPath, ['-e', watchdog_script],
      { detached: true, stdio: ['pipe', 'ignore', 'ignore'] });
    watchdog.unref();
    watchdog.stdin.on('error', () => {});
    watchdog.stdin.unref();
  }
  watchdog.stdin.write(`${line}\n`);
}

function kill_group(group) {
  try {
    process.kill(-group, 'SIGKILL');
  } catch {
    // gone already
  }
}

// Kills the group `group` (a process's id, where it leads its own group)
// now, and forgets it.
export function end_group(group) {
  if (!groups.delete(group)) return;
  kill_group(group);
  tell_watchdog(`-${group}`);
}

// The group `group` is ended with this process, if nothing ended it before.
export function own_group(group) {
  groups.add(group);
  tell_watchdog(`+${group}`);
}

// The folder `path` is removed as this process ends, if not before.
export function own_folder(path) {
  folders.add(path);
  return path;
}

export function end_folder(path) {
  folders.delete(path);
  rmSync(path, { recursive: true, force: true });
}

function end_all() {
  for (const group of groups) kill_group(group);
  groups.clear();
  for (const path of folders) end_folder(path);
}

process.on('exit', end_all);
for (const [signal, number] of [['SIGINT', 2], ['SIGTERM', 15], ['SIGHUP', 1]]) {
  process.on(signal, () => {
    end_all();
    process.exit(128 + number);
  });
}
