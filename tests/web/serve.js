// Serves a browser build folder on 127.0.0.1 as the page needs it: isolated across origins (the
// game's threads need SharedArrayBuffer), the right types, compressed when the browser takes it.
// With a game server named, the page's own origin also reaches it, as a front does: "/varn/"
// goes to its web API and the WebSocket "/game" carries the bytes of its game port.
// node serve.js FOLDER [PORT [HTTP_PORT GAME_PORT]] serves until Ctrl-C; the tests start it on a
// free port.
'use strict';
const fs = require('fs');
const http = require('http');
const net = require('net');
const path = require('path');
const zlib = require('zlib');
const WebSocket = require('ws');

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
};

// The web API's answers, passed on as they come.
function proxyToWebApi(request, answer, httpPort) {
  const forward = http.request({ host: '127.0.0.1', port: httpPort, path: request.url, method: request.method,
                                 headers: request.headers }, (reply) => {
    answer.writeHead(reply.statusCode, reply.headers);
    reply.pipe(answer);
  });
  forward.on('error', () => answer.writeHead(502).end());
  request.pipe(forward);
}

// Each WebSocket on "/game" gets a TCP connection of its own to the game port; binary messages
// carry the stream both ways.
function relayGameSockets(server, gamePort) {
  const sockets = new WebSocket.Server({ noServer: true });
  server.on('upgrade', (request, socket, head) => {
    if (new URL(request.url, 'http://localhost').pathname !== '/game') {
      socket.destroy();
      return;
    }
    sockets.handleUpgrade(request, socket, head, (page) => {
      const game = net.connect(gamePort, '127.0.0.1');
      game.on('data', (bytes) => page.send(bytes));
      game.on('close', () => page.close());
      game.on('error', () => page.close());
      page.on('message', (bytes) => game.write(bytes));
      page.on('close', () => game.destroy());
    });
  });
}

function startServer(folder, port = 0, gameServer = null) {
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
    if (gameServer && request.url.startsWith('/varn/')) {
      proxyToWebApi(request, answer, gameServer.httpPort);
      return;
    }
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
  if (gameServer) relayGameSockets(server, gameServer.gamePort);
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

module.exports = { startServer };

if (require.main === module) {
  const [folder, port = '8000', httpPort, gamePort] = process.argv.slice(2);
  if (!folder) {
    console.error('usage: node serve.js FOLDER [PORT [HTTP_PORT GAME_PORT]]');
    process.exit(2);
  }
  const gameServer = httpPort && gamePort ? { httpPort: Number(httpPort), gamePort: Number(gamePort) } : null;
  startServer(folder, Number(port), gameServer).then((server) => {
    console.log(`norrik: serving ${folder} at http://127.0.0.1:${server.address().port}/norrik.html (Ctrl-C stops)`);
  }, (error) => {
    console.error(`norrik: cannot serve on port ${port}: ${error.message}`);
    process.exit(1);
  });
}
