// A worker's life without a browser: a stand-in worker, a core that loads or not,
// and the clock under the test's hand.
import assert from 'node:assert/strict';
import { beforeEach, mock, test } from 'node:test';

import { FAILED_IN_RUN, FAILED_TO_START, READY, STARTING, STOPPED, startCoreWorker } from '../worker_life.js';

// A stand-in for Worker: what the page sent it, whether it was ended, and a way
// to make it say something or break.
function fakeWorker() {
  const w = {
    sent: [],
    terminated: 0,
    postMessage: (message) => w.sent.push(message),
    terminate: () => ++w.terminated,
    say: (data) => w.onmessage({ data }),
    fail: (message) => w.onerror({ message, preventDefault: () => {} }),
  };
  return w;
}

// A core whose promise the test settles.
function pendingCore() {
  const core = {};
  core.promise = new Promise((resolve, reject) => Object.assign(core, { resolve, reject }));
  return core;
}

const settled = () => new Promise((later) => setImmediate(later));

// A worker started afresh, with what it reports; the clock reset.
function begin({ startTimeoutMs = 1000, core = pendingCore() } = {}) {
  const t = { worker: fakeWorker(), core, failures: [], messages: [] };
  t.life = startCoreWorker({
    spawn: () => t.worker,
    core: () => t.core.promise,
    onMessage: (data) => t.messages.push(data),
    onFailure: (state, why) => t.failures.push([state, why]),
    startTimeoutMs,
  });
  return t;
}

beforeEach(() => {
  mock.timers.reset();
  mock.timers.enable({ apis: ['setTimeout'] });
});

test('starts, is handed the core, becomes ready and passes on what the worker says', async () => {
  const { worker, core, life, messages, failures } = begin();
  assert.equal(life.state, STARTING);
  assert.throws(() => life.post({ kind: 'run' }), /starting takes no request/);
  worker.say({ kind: 'alive' });
  core.resolve('the module');
  await settled();
  assert.deepEqual(worker.sent, [{ kind: 'load', module: 'the module' }]);
  worker.say({ kind: 'ready' });
  assert.equal(life.state, READY);
  assert.equal(await life.ready, true);
  life.post({ kind: 'run', a: '1' });
  worker.say({ kind: 'boxes', boxes: {} });
  assert.deepEqual(worker.sent.at(-1), { kind: 'run', a: '1' });
  assert.deepEqual(messages, [{ kind: 'boxes', boxes: {} }]);
  // Ready stays ready, however long the runs take.
  mock.timers.tick(10_000);
  assert.equal(life.state, READY);
  assert.deepEqual(failures, []);
});

test('each way of failing before ready: one report, the worker ended, nothing started again', async () => {
  let worker;
  let core;
  let life;
  let failures;
  const ways = {
    'the core does not load': async () => {
      core.reject(new Error('reihe.wasm: 500'));
      await settled();
    },
    'a script does not load': () => worker.fail('importScripts failed'),
    'a script hangs': () => mock.timers.tick(1000),
    'the core arrives, the worker never says it is ready': async () => {
      worker.say({ kind: 'alive' });
      mock.timers.tick(900); // its scripts in time: the clock starts again for the core
      core.resolve('the module');
      await settled();
      mock.timers.tick(999);
      assert.equal(life.state, STARTING);
      mock.timers.tick(1);
    },
    'the instantiation fails': async () => {
      core.resolve('the module');
      await settled();
      worker.say({ kind: 'failed', text: 'LinkError' });
    },
  };
  for (const [way, happen] of Object.entries(ways)) {
    mock.timers.reset();
    mock.timers.enable({ apis: ['setTimeout'] });
    ({ worker, core, life, failures } = begin());
    await happen();
    assert.equal(life.state, FAILED_TO_START, way);
    assert.equal(await life.ready, false, way);
    // Whatever follows changes nothing: a second error, a late core, a late message.
    worker.fail('again');
    worker.say({ kind: 'ready' });
    worker.say({ kind: 'boxes' });
    core.resolve('late');
    await settled();
    mock.timers.tick(5000);
    assert.equal(life.state, FAILED_TO_START, way);
    assert.equal(failures.length, 1, `${way}: ${JSON.stringify(failures)}`);
    assert.equal(failures[0][0], FAILED_TO_START, way);
    assert.equal(worker.terminated, 1, way);
    assert.equal(worker.sent.filter((m) => m.kind === 'load').length <= 1, true, way);
  }
});

test('a failure after it was ready is one failed in a run', async () => {
  const { worker, core, life, failures } = begin();
  core.resolve('the module');
  await settled();
  worker.say({ kind: 'ready' });
  life.post({ kind: 'run', a: '40' });
  worker.say({ kind: 'failed', text: 'RuntimeError: unreachable' });
  worker.fail('and an error event');
  assert.equal(life.state, FAILED_IN_RUN);
  assert.deepEqual(failures, [[FAILED_IN_RUN, 'RuntimeError: unreachable']]);
  assert.equal(worker.terminated, 1);
  assert.throws(() => life.post({ kind: 'run' }));
});

test('stopped, while starting or ready: ended, no failure reported, later messages dropped', async () => {
  let { worker, core, life, failures, messages } = begin();
  life.stop();
  assert.equal(life.state, STOPPED);
  assert.equal(await life.ready, false);
  core.resolve('the module');
  await settled();
  assert.deepEqual(worker.sent, [], 'no core handed to a stopped worker');
  mock.timers.tick(5000);
  worker.fail('ended');
  worker.say({ kind: 'boxes' });
  assert.deepEqual(failures, []);
  assert.deepEqual(messages, []);
  assert.equal(worker.terminated, 1);

  ({ worker, core, life, failures, messages } = begin());
  core.resolve('the module');
  await settled();
  worker.say({ kind: 'ready' });
  life.stop();
  life.stop();
  worker.say({ kind: 'done' });
  assert.deepEqual(messages, []);
  assert.equal(worker.terminated, 1);
  assert.deepEqual(failures, []);
});

test('a failure it cannot see itself (a helper of its run): its own failure, once; none once ended', async () => {
  const { worker, core, life, failures } = begin();
  core.resolve('the module');
  await settled();
  worker.say({ kind: 'ready' });
  life.fail('a helper failed in a run: RuntimeError');
  life.fail('a second helper');
  worker.say({ kind: 'failed', text: 'the run itself, late' });
  assert.equal(life.state, FAILED_IN_RUN);
  assert.deepEqual(failures, [[FAILED_IN_RUN, 'a helper failed in a run: RuntimeError']]);
  assert.equal(worker.terminated, 1);

  const stopped = begin();
  stopped.life.stop();
  stopped.life.fail('a helper, after the stop');
  assert.equal(stopped.life.state, STOPPED);
  assert.deepEqual(stopped.failures, []);
});
