// The page's one state, in parts (the form, the result of a build, the
// listing), each changed only by its own operations. An operation is a plain
// function of its part that returns what it changed (null for nothing); the
// store tells the views, which refresh only that.
export function make_store(state) {
  const listeners = [];
  return {
    state,
    // Applies `operation(state[part], ...args)` and tells each listener of
    // that part what changed; returns it.
    update(part, operation, ...args) {
      const change = operation(state[part], ...args);
      if (change) for (const listener of listeners) if (listener.part === part) listener.heard(change);
      return change;
    },
    listen(part, heard) {
      listeners.push({ part, heard });
    },
  };
}
