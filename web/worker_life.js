// One worker of the core, as the page sees it through its life: it starts (its
// scripts load, the compiled core is handed over and instantiated), is ready for
// requests, and ends in one of three ways: it failed before it was ready, it
// failed after (in a run), or the page stopped it. A worker that ended stays
// ended: its messages are dropped, a failure is reported once, and no worker is
// started again from here (the page decides when to try anew).
//
// The worker says {kind: 'alive'} once its scripts have loaded and {kind: 'ready'}
// once the core is instantiated; {kind: 'failed'} and an error event are failures.
// While the page waits for either of the first two, a clock runs: a script or a
// start that hangs counts as failed. The core's download has a clock of its own.
export const STARTING = 'starting';
export const READY = 'ready';
export const FAILED_TO_START = 'failed before ready';
export const FAILED_IN_RUN = 'failed in a run';
export const STOPPED = 'stopped';

const transitions = {
  [STARTING]: { ready: READY, failed: FAILED_TO_START, stop: STOPPED },
  [READY]: { failed: FAILED_IN_RUN, stop: STOPPED },
};

// spawn()             makes the Worker (or a stand-in: postMessage, terminate,
//                     onmessage, onerror)
// core()              a promise of the compiled core (rejects when it cannot load)
// onMessage(data)     every other message, while the worker lives
// onFailure(state, why)  once, with FAILED_TO_START or FAILED_IN_RUN
// startTimeoutMs      how long the scripts and the instantiation each may take
export function startCoreWorker({
  spawn,
  core,
  onMessage,
  onFailure,
  startTimeoutMs = 6000,
  timers = globalThis,
}) {
  let settle;
  let clock = null;
  let alive = false;
  let loadSent = false;
  const life = {
    state: STARTING,
    // true once ready; false if it ended before.
    ready: new Promise((resolve) => {
      settle = resolve;
    }),
    // A request to a ready worker (a run, the pace, what the numbers mean), with
    // the objects it takes over (MessagePorts).
    post(message, transfer = []) {
      if (life.state !== READY) throw new Error(`a worker ${life.state} takes no request`);
      worker.postMessage(message, transfer);
    },
    stop: () => move('stop'),
    // A failure the worker cannot see itself (one of its helpers failed): as its own.
    fail: (why) => move('failed', why),
  };

  const stopClock = () => {
    timers.clearTimeout(clock);
    clock = null;
  };
  const startClock = (what) => {
    stopClock();
    clock = timers.setTimeout(() => move('failed', `${what}: no answer in ${startTimeoutMs} ms`), startTimeoutMs);
  };

  function move(event, why = '') {
    const to = transitions[life.state]?.[event];
    if (to === undefined) return; // ended already
    life.state = to;
    stopClock();
    if (to === READY) {
      settle(true);
      return;
    }
    worker.terminate();
    settle(false);
    if (to !== STOPPED) onFailure(to, why);
  }

  const worker = spawn();
  worker.onmessage = ({ data }) => {
    if (life.state !== STARTING && life.state !== READY) return;
    if (data.kind === 'alive') {
      alive = true;
      if (loadSent) startClock('the core instantiated');
      else stopClock();
    } else if (data.kind === 'ready') {
      move('ready');
    } else if (data.kind === 'failed') {
      move('failed', data.text);
    } else {
      onMessage(data);
    }
  };
  worker.onerror = (event) => {
    event?.preventDefault?.();
    move('failed', event?.message ?? 'an error in the worker');
  };
  startClock("the worker's scripts");
  core().then(
    (module) => {
      if (life.state !== STARTING) return;
      worker.postMessage({ kind: 'load', module });
      loadSent = true;
      if (alive) startClock('the core instantiated');
    },
    (error) => move('failed', String(error)),
  );
  return life;
}
