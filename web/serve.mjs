// Serves the browser build (the page and the game's files only, nothing else of the folder) on
// 127.0.0.1, or on every address of the machine with --lan so a phone on the same network can
// play. Files go out gzipped to browsers that take it.
//   node web/serve.mjs [--dir DIR] [--port N] [--lan]
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

const files = {
  '/index.html': 'text/html; charset=utf-8',
  '/page.js': 'text/javascript; charset=utf-8',
  '/page.css': 'text/css; charset=utf-8',
  '/index.js': 'text/javascript; charset=utf-8',
  '/index.wasm': 'application/wasm',
  '/index.data': 'application/octet-stream',
};

function usage(message) {
  if (message) console.error(`serve: ${message}`);
  console.error('usage: node web/serve.mjs [--dir DIR] [--port N] [--lan]');
  process.exit(64);
}

export function parseServeArguments(argv) {
  const options = { dir: path.join(path.dirname(new URL(import.meta.url).pathname), '..', 'build', 'web'), port: 8080, lan: false };
  for (let i = 0; i < argv.length; ++i) {
    const arg = argv[i];
    if (arg === '--lan') options.lan = true;
    else if (arg === '--port' && i + 1 < argv.length) options.port = Number(argv[++i]);
    else if (arg === '--dir' && i + 1 < argv.length) options.dir = argv[++i];
    else return { error: `unknown argument ${arg}` };
  }
  if (!Number.isInteger(options.port) || options.port < 0 || options.port > 65535) return { error: 'the port is a number from 0 to 65535' };
  return options;
}

// Loads every file once (a build changes them only between runs) with its gzipped copy.
function loadFiles(dir) {
  const loaded = new Map();
  for (const [name, type] of Object.entries(files)) {
    const full = path.join(dir, name);
    let body;
    try {
      body = fs.readFileSync(full);
    } catch (error) {
      throw new Error(`cannot read ${full} (${error.code || error.message}): build it with scripts/web-build.sh`);
    }
    loaded.set(name, { type, body, gzipped: zlib.gzipSync(body, { level: 6 }) });
  }
  return loaded;
}

export async function startServer({ dir, port, lan }) {
  const loaded = loadFiles(dir);
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://localhost');
    const name = url.pathname === '/' ? '/index.html' : url.pathname;
    const file = loaded.get(name);
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      response.writeHead(405, { Allow: 'GET, HEAD' });
      response.end();
      return;
    }
    if (!file) {
      response.writeHead(404, { 'Content-Type': 'text/plain; charset=utf-8' });
      response.end('not found\n');
      return;
    }
    const gzip = /\bgzip\b/.test(request.headers['accept-encoding'] || '');
    const body = gzip ? file.gzipped : file.body;
    const headers = { 'Content-Type': file.type, 'Content-Length': body.length, 'Cache-Control': 'no-cache', Vary: 'Accept-Encoding' };
    if (gzip) headers['Content-Encoding'] = 'gzip';
    response.writeHead(200, headers);
    response.end(request.method === 'HEAD' ? undefined : body);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, lan ? '0.0.0.0' : '127.0.0.1', () => resolve(server));
  });
}

function lanAddresses() {
  const out = [];
  for (const list of Object.values(os.networkInterfaces())) {
    for (const entry of list || []) if (entry.family === 'IPv4' && !entry.internal) out.push(entry.address);
  }
  return out;
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const options = parseServeArguments(process.argv.slice(2));
  if (options.error) usage(options.error);
  startServer(options).then((server) => {
    const port = server.address().port;
    console.log(`Hopstone: play at http://127.0.0.1:${port}/ (Ctrl+C stops the server)`);
    if (options.lan) {
      for (const address of lanAddresses()) console.log(`Hopstone: on a phone on this network, open http://${address}:${port}/`);
    }
  }, (error) => {
    console.error(`serve: ${error.message}`);
    process.exit(1);
  });
}
