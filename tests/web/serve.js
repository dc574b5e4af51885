// Serves a browser build folder on 127.0.0.1 as the page needs it: isolated across origins (the
// game's threads need SharedArrayBuffer), the right types, compressed when the browser takes it.
// node serve.js FOLDER [PORT] serves until Ctrl-C; the tests start it on a free port.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
};

function startServer(folder, port = 0) {
  const root = path.resolve(folder);
  const compressed = new Map(); // file -> {mtime, bytes}

  function gzipped(file, stat) {
    const kept = compressed.get(file);
    if (kept && kept.mtime === stat.mtimeMs) return kept.bytes;
    const bytes = zlib.gzipSync(fs.readFileSync(file), { level: 9 });
    compressed.set(file, { mtime: stat.mtimeMs, bytes });
    return bytes;
  }

  const server = http.createServer((request, answer) => {
    const headers = {
      'Cross-Origin-Opener-Policy': 'same-origin',
      'Cross-Origin-Embedder-Policy': 'require-corp',
      'Cross-Origin-Resource-Policy': 'same-origin',
      'Cache-Control': 'no-cache',
    };
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      answer.writeHead(405, headers).end();
      return;
    }
    const name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    const file = path.join(root, path.normalize(name === '/' ? '/norrik.html' : name));
    const type = kTypes[path.extname(file)];
    let stat;
    try {
      stat = fs.statSync(file);
    } catch {
      stat = null;
    }
    if (!file.startsWith(root + path.sep) || !type || !stat || !stat.isFile()) {
      answer.writeHead(404, headers).end();
      return;
    }
    headers['Content-Type'] = type;
    let body;
    if (/\bgzip\b/.test(request.headers['accept-encoding'] || '')) {
      body = gzipped(file, stat);
      headers['Content-Encoding'] = 'gzip';
    } else {
      body = fs.readFileSync(file);
    }
    headers['Content-Length'] = body.length;
    answer.writeHead(200, headers);
    answer.end(request.method === 'HEAD' ? undefined : body);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

module.exports = { startServer };

if (require.main === module) {
  const [folder, port = '8000'] = process.argv.slice(2);
  if (!folder) {
    console.error('usage: node serve.js FOLDER [PORT]');
    process.exit(2);
  }
  startServer(folder, Number(port)).then((server) => {
    console.log(`norrik: serving ${folder} at http://127.0.0.1:${server.address().port}/norrik.html (Ctrl-C stops)`);
  }, (error) => {
    console.error(`norrik: cannot serve on port ${port}: ${error.message}`);
    process.exit(1);
  });
}
