// A small DevTools-protocol client: starts a headless Chromium of its own (a fresh profile, no
// background traffic) and drives one page of it.
'use strict';
const { spawn, execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const WebSocket = require('ws');

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {
      // not this one
    }
  }
  throw new Error('no Chromium on PATH (set CHROMIUM to its path)');
}

class Page {
  constructor(socket, sessionId, browserContextId) {
    this.socket = socket;
    this.sessionId = sessionId;
    this.browserContextId = browserContextId;
    this.console = [];
    this.waiters = [];
  }

  send(method, params = {}) { return this.socket.call(method, params, this.sessionId); }

  onEvent(message) {
    if (message.method === 'Runtime.consoleAPICalled')
      this.console.push(message.params.args.map((arg) => arg.value ?? arg.description ?? '').join(' '));
    if (message.method === 'Runtime.exceptionThrown')
      this.console.push('exception: ' + message.params.exceptionDetails.text + ' ' +
                        (message.params.exceptionDetails.exception?.description ?? ''));
    for (const waiter of [...this.waiters]) waiter(message);
  }

  async goto(url) {
    const loaded = this.nextEvent('Page.loadEventFired');
    await this.send('Page.navigate', { url });
    await loaded;
  }

  async reload() {
    const loaded = this.nextEvent('Page.loadEventFired');
    await this.send('Page.reload', { ignoreCache: false });
    await loaded;
  }

  nextEvent(method) {
    return new Promise((resolve) => {
      const waiter = (message) => {
        if (message.method !== method) return;
        this.waiters.splice(this.waiters.indexOf(waiter), 1);
        resolve(message.params);
      };
      this.waiters.push(waiter);
    });
  }

  // The value of an expression in the page; promises are awaited.
  async evaluate(expression) {
    const answer = await this.send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
    if (answer.exceptionDetails)
      throw new Error(`${expression}: ${answer.exceptionDetails.exception?.description ?? answer.exceptionDetails.text}`);
    return answer.result.value;
  }

  // Polls an expression until it is true-ish; fails with what the page printed.
  async waitFor(expression, timeoutMs, what = expression) {
    const end = Date.now() + timeoutMs;
    for (;;) {
      const value = await this.evaluate(expression);
      if (value) return value;
      if (Date.now() > end)
        throw new Error(`timed out waiting for ${what}; the page said:\n${this.console.slice(-30).join('\n')}`);
      await sleep(50);
    }
  }

  // A PNG of the page as the player sees it, as a Buffer.
  async screenshot() {
    const shot = await this.send('Page.captureScreenshot', { format: 'png' });
    return Buffer.from(shot.data, 'base64');
  }

  async click(x, y) {
    const base = { x, y, button: 'left', clickCount: 1 };
    await this.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x, y });
    await this.send('Input.dispatchMouseEvent', { type: 'mousePressed', ...base });
    await sleep(60);
    await this.send('Input.dispatchMouseEvent', { type: 'mouseReleased', ...base });
  }

  // type: touchStart, touchMove, touchEnd; points: [{x, y, id}]
  touch(type, points) {
    return this.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  }

  async close() {
    await this.socket.call('Target.disposeBrowserContext', { browserContextId: this.browserContextId });
  }

  key(type, key, code, keyCode) {
    return this.send('Input.dispatchKeyEvent', { type, key, code, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode });
  }
}

// Connects to the browser's own endpoint and calls methods on it, or on a page's session.
class BrowserSocket {
  constructor(url) {
    this.ws = new WebSocket(url, { perMessageDeflate: false, maxPayload: 256 * 1024 * 1024 });
    this.nextId = 1;
    this.calls = new Map();
    this.pages = new Map();
    this.ws.on('message', (data) => {
      const message = JSON.parse(data);
      if (message.id && this.calls.has(message.id)) {
        const { resolve, reject, method } = this.calls.get(message.id);
        this.calls.delete(message.id);
        if (message.error) reject(new Error(`${method}: ${message.error.message}`));
        else resolve(message.result);
      } else if (message.sessionId && this.pages.has(message.sessionId)) {
        this.pages.get(message.sessionId).onEvent(message);
      }
    });
    this.opened = new Promise((resolve, reject) => {
      this.ws.once('open', resolve);
      this.ws.once('error', reject);
    });
  }

  call(method, params, sessionId) {
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.calls.set(id, { resolve, reject, method });
      this.ws.send(JSON.stringify({ id, method, params, ...(sessionId ? { sessionId } : {}) }));
    });
  }
}

class Chromium {
  // options: width, height (the window), touch (a phone-like page with touch input)
  static async launch({ width = 960, height = 640 } = {}) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'norrik-chromium-'));
    const flags = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--disable-quic', '--disable-default-apps',
      '--mute-audio', `--user-data-dir=${profile}`, `--window-size=${width},${height}`,
      '--remote-debugging-port=0', 'about:blank'];
    // Chromium refuses to start as root with its sandbox; the players of the game are not root.
    if (process.getuid?.() === 0) flags.unshift('--no-sandbox');
    const child = spawn(findChromium(), flags, { stdio: ['ignore', 'ignore', 'pipe'] });
    const endpoint = await new Promise((resolve, reject) => {
      let said = '';
      const timer = setTimeout(() => reject(new Error('Chromium did not start:\n' + said)), 30000);
      child.stderr.on('data', (chunk) => {
        said += chunk;
        const found = /DevTools listening on (ws:\/\/\S+)/.exec(said);
        if (found) {
          clearTimeout(timer);
          resolve(found[1]);
        }
      });
      child.once('exit', (code) => reject(new Error(`Chromium ended (${code}):\n${said}`)));
    });
    const socket = new BrowserSocket(endpoint);
    await socket.opened;
    return new Chromium(child, socket, profile);
  }

  constructor(child, socket, profile) {
    this.child = child;
    this.socket = socket;
    this.profile = profile;
  }

  // Each page has a browser context of its own: its storage starts empty and stays its own.
  async newPage({ width = 960, height = 640, touch = false } = {}) {
    const { browserContextId } = await this.socket.call('Target.createBrowserContext', {});
    const { targetId } = await this.socket.call('Target.createTarget', { url: 'about:blank', browserContextId });
    const { sessionId } = await this.socket.call('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this.socket, sessionId, browserContextId);
    this.socket.pages.set(sessionId, page);
    await page.send('Page.enable');
    await page.send('Runtime.enable');
    // A page that is not the browser's focused one is in the background to the game, which pauses.
    await page.send('Emulation.setFocusEmulationEnabled', { enabled: true });
    await page.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 1, mobile: touch });
    if (touch) await page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    return page;
  }

  async close() {
    const ended = new Promise((resolve) => {
      if (this.child.exitCode !== null || this.child.signalCode !== null) resolve();
      else this.child.once('exit', resolve);
    });
    try {
      await Promise.race([this.socket.call('Browser.close', {}), sleep(3000)]);
    } catch {
      // already going
    }
    this.socket.ws.close();
    const timer = setTimeout(() => this.child.kill('SIGKILL'), 5000);
    await ended;
    clearTimeout(timer);
    fs.rmSync(this.profile, { recursive: true, force: true, maxRetries: 5, retryDelay: 100 });
  }
}

function sleep(ms) { return new Promise((resolve) => setTimeout(resolve, ms)); }

module.exports = { Chromium, sleep };
