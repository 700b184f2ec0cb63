// The page's server: its options, and that it hands out the page's files and nothing else.
//   node --test tests/web/serve_test.mjs
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import test from 'node:test';
import zlib from 'node:zlib';
import { parseServeArguments, startServer } from '../../web/serve.mjs';

function get(port, pathname, headers = {}) {
  return new Promise((resolve, reject) => {
    // The raw path goes out as written (no URL normalising here), as a hostile client would send it.
    const request = http.request({ host: '127.0.0.1', port, path: pathname, headers }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
    });
    request.on('error', reject);
    request.end();
  });
}

function makeSite() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'hop-serve-'));
  for (const name of ['index.html', 'page.js', 'page.css', 'index.js', 'index.wasm', 'index.data']) {
    fs.writeFileSync(path.join(dir, name), `contents of ${name}\n`.repeat(50));
  }
  fs.writeFileSync(path.join(dir, 'CMakeCache.txt'), 'not for the network\n');
  return dir;
}

test('the options: port, LAN off by default, bad values refused', () => {
  const defaults = parseServeArguments([]);
  assert.equal(defaults.port, 8080);
  assert.equal(defaults.lan, false);
  assert.deepEqual(parseServeArguments(['--port', '9000', '--lan', '--dir', '/x']), { dir: '/x', port: 9000, lan: true });
  for (const bad of [['--port', 'eighty'], ['--port', '70000'], ['--port', '-1'], ['--port'], ['--open']]) {
    assert.ok(parseServeArguments(bad).error, `refused: ${bad.join(' ')}`);
  }
});

test('serves the page files on 127.0.0.1 only, gzipped on request, and nothing else', async () => {
  const dir = makeSite();
  const server = await startServer({ dir, port: 0, lan: false });
  try {
    assert.equal(server.address().address, '127.0.0.1');
    const port = server.address().port;
    const page = await get(port, '/');
    assert.equal(page.status, 200);
    assert.match(page.headers['content-type'], /^text\/html/);
    assert.equal(page.body.toString(), fs.readFileSync(path.join(dir, 'index.html'), 'utf8'));
    const wasm = await get(port, '/index.wasm', { 'Accept-Encoding': 'gzip, deflate' });
    assert.equal(wasm.headers['content-type'], 'application/wasm');
    assert.equal(wasm.headers['content-encoding'], 'gzip');
    assert.equal(zlib.gunzipSync(wasm.body).toString(), fs.readFileSync(path.join(dir, 'index.wasm'), 'utf8'));
    for (const other of ['/CMakeCache.txt', '/../CMakeCache.txt', '/%2e%2e/etc/passwd', '/index.html/', '/web']) {
      assert.equal((await get(port, other)).status, 404, other);
    }
  } finally {
    server.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('a build that is not there is reported, not served half', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'hop-serve-empty-'));
  try {
    await assert.rejects(startServer({ dir, port: 0, lan: false }), /cannot read .*index\.html.*web-build\.sh/);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
