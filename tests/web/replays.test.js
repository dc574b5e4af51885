// The browser build's code plays every replay of tests/platformer/replays/ under Node exactly as
// the native build does: the digest of its whole trace is the one kept beside the replay.
'use strict';
const assert = require('assert');
const crypto = require('crypto');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { test } = require('node:test');
const { runNode, paths } = require('./support');

const replays = fs.readdirSync(paths.replays).filter((name) => name.endsWith('.txt')).sort();
// The longest rounds take a good player two and a half minutes; the replays get well over three.
const kFrameLimit = String(60 * 200);

const kConcurrency = Math.max(1, Math.min(8, os.cpus().length));

test('every replay plays under Node to the native trace digest', { concurrency: kConcurrency }, async (t) => {
  assert.ok(replays.length > 0, 'no replays found');
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'norrik-web-replays-'));
  t.after(() => fs.rmSync(scratch, { recursive: true, force: true }));
  await Promise.all(replays.map((name) => t.test(name, async () => {
    const level = name.slice(0, name.indexOf('.'));
    const trace = path.join(scratch, name + '.jsonl');
    const run = await runNode(['--level', level, '--input', path.join(paths.replays, name), '--frames', kFrameLimit,
                               '--trace', trace], { NORRIK_WRITABLE_DIR: fs.mkdtempSync(path.join(scratch, 'w-')) });
    assert.strictEqual(run.code, 0, run.stderr.slice(-800));
    // The digest is the file's first word; checkpoints for finding a drift follow it.
    const expected = fs.readFileSync(path.join(paths.replays, name.replace(/\.txt$/, '.hash')), 'utf8').split(/\s+/)[0];
    const digest = crypto.createHash('md5').update(fs.readFileSync(trace)).digest('hex');
    assert.strictEqual(digest, expected, `${name} plays otherwise than the native build`);
  })));
});
