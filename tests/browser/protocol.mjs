// lexweb's limits on the wire, without a browser: a request head that does
// not arrive in 10 s is dropped; a WebSocket message over 4 KB closes the
// socket; a socket must say hello before it sends keys; a socket's quiz
// starts with a key of 128 bits that a second socket can resume.
import net from 'node:net';
import {
  check, compileQuizzes, requireBuilt, run, scratchFolder, sleep, startLexweb,
} from './browser.mjs';

const WebSocket = requireBuilt('ws');

const QUIZ = `N=
Protocol
F=
SCORES.TXT
Q=
Yes?
A=
yes
`;

// A WebSocket of the page's origin; its text messages and how it closed.
function socket(server) {
  const ws = new WebSocket(`ws://127.0.0.1:${server.port}/quiz/QUIZ`, { headers: { Origin: server.url } });
  const s = { ws, texts: [], bytes: 0, closed: null };
  ws.on('message', (data, binary) => {
    if (binary) s.bytes += data.length;
    else s.texts.push(String(data));
  });
  s.done = new Promise((resolve) => ws.on('close', (code) => {
    s.closed = code;
    resolve(code);
  }));
  s.open = new Promise((resolve, reject) => {
    ws.on('open', resolve);
    ws.on('error', reject);
  });
  return s;
}

async function until(fn, timeout = 10000) {
  for (let t = 0; t < timeout && !fn(); t += 50) await sleep(50);
  return fn();
}

await run('browser.protocol', async () => {
  const folder = scratchFolder('web-protocol');
  compileQuizzes(folder, { QUIZ });
  const server = await startLexweb(folder);

  // The slow client, measured while the rest goes on.
  const slow = new Promise((resolve) => {
    const started = Date.now();
    const sock = net.connect(server.port, '127.0.0.1', () => sock.write('GET / HTTP/1.1\r\nHost: x\r\n'));
    sock.on('data', () => {});
    sock.on('error', () => {});
    sock.on('close', () => resolve(Date.now() - started));
  });

  const a = socket(server);
  await a.open;
  a.ws.send('hello');
  check(await until(() => a.texts.length > 0), 'no key came');
  const key = (a.texts[0] || '').replace(/^key /, '');
  check(/^[0-9a-f]{32}$/.test(key), 'the first word: ' + a.texts[0]);
  check(await until(() => a.bytes > 0), 'no screen came');
  a.ws.send(Buffer.alloc(4096, 0x20));
  await sleep(300);
  check(a.closed === null, 'a message of 4 KB closed the socket: ' + a.closed);

  // Resumed by another socket with the key; the first is told and closed.
  const b = socket(server);
  await b.open;
  b.ws.send('hello ' + key);
  check(await until(() => b.texts.includes('key ' + key)), 'the key did not resume: ' + b.texts);
  check(await until(() => a.texts.includes('taken') && a.closed !== null), 'the first socket stayed: ' + a.texts);

  // Over 4 KB: closed, "message too big".
  b.ws.send(Buffer.alloc(4097, 0x20));
  check(await b.done === 1009, 'a message over 4 KB closed with ' + b.closed);

  // Keys before hello: refused.
  const c = socket(server);
  await c.open;
  c.ws.send(Buffer.from('x'));
  await c.done;
  check(c.texts.join() === 'error', 'keys before hello: ' + c.texts);

  const waited = await slow;
  check(waited > 9000 && waited < 13000, `a request head that never came was dropped after ${waited} ms`);
});
