// Where the builds are, and how to run the browser build's code under Node.
'use strict';
const { spawn } = require('child_process');
const path = require('path');

const root = path.resolve(__dirname, '..', '..');
const build = path.resolve(process.env.BUILD_DIR || path.join(root, 'build'));
const webBuild = path.resolve(process.env.WEB_BUILD_DIR || path.join(root, 'build-web'));
const paths = {
  root,
  build,
  webBuild,
  assets: path.join(build, 'assets'),
  replays: path.join(root, 'tests', 'platformer', 'replays'),
};

// Runs a program to its end, with extra environment; resolves to {code, stdout, stderr}.
function run(program, args, extraEnv = {}) {
  return new Promise((resolve, reject) => {
    const child = spawn(program, args, { env: { ...process.env, ...extraEnv }, stdio: ['ignore', 'pipe', 'pipe'] });
    let stdout = '';
    let stderr = '';
    child.stdout.on('data', (chunk) => { stdout += chunk; });
    child.stderr.on('data', (chunk) => { stderr += chunk; });
    child.on('error', reject);
    child.on('close', (code) => resolve({ code, stdout, stderr }));
  });
}

// The game as built for Node, reading the native build's assets.
function runNode(args, extraEnv = {}) {
  return run(process.execPath, ['--no-experimental-fetch', path.join(webBuild, 'norrik-node.js'), ...args],
             { NORRIK_ASSET_DIR: paths.assets, ...extraEnv });
}

module.exports = { paths, run, runNode };
