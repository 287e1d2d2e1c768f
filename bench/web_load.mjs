// A class in the browser, without browsers: 300 WebSocket clients against
// one lexweb take a 20-question quiz each, at a student's pace (a pause to
// think, then the answer typed in a burst), all into one score file. Then
// 300 sessions wait at a question with their clocks running.
// Prints: reports whole (target 300 of 300), key-to-echo latency median and
// 99th percentile (targets under 5 ms and 50 ms), lexweb's peak memory
// (under 50 MB) and processor time, and the processor time of the 300 idle
// sessions, lexweb and quizzes together (under 2 % of one core).
// Usage: node web_load.mjs BUILD_DIR  (NODE_PATH: the build's node_modules)
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';

const buildDir = path.resolve(process.argv[2] || '.');
const modules = (process.env.NODE_PATH || path.join(buildDir, 'web', 'node_modules')).split(path.delimiter)[0];
const WebSocket = createRequire(path.join(path.resolve(modules), 'noop.js'))('ws');

const STUDENTS = Number(process.env.LEXORA_WEB_STUDENTS || 300);
const QUESTIONS = 20;
const IDLE_SECONDS = 10;
const TICK = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }));  // of /proc/PID/stat

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const between = (lo, hi) => lo + Math.random() * (hi - lo);

// Question i asks for a word of one letter repeated, a different letter each
// time, so every cell of the word changes on the screen from one question to
// the next and the client sees it drawn whole.
function token(i) {
  return String.fromCharCode(97 + i).repeat(6);
}

function definition() {
  let text = 'N=\nLoad\nF=\nSCORES.TXT\nT=\n1:00:00\nS=\n';
  for (let i = 0; i < QUESTIONS; i++) text += `Q=\nType the word ${token(i)}\nA=\n${token(i)}\n`;
  return text;
}

function cpuTicks(pid) {
  try {
    const f = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    const rest = f.slice(f.lastIndexOf(')') + 2).split(' ');
    return Number(rest[11]) + Number(rest[12]);
  } catch { return 0; }
}

function peakKb(pid) {
  const m = /VmHWM:\s+(\d+) kB/.exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'));
  return m ? Number(m[1]) : 0;
}

// One student's browser, as far as the server can tell.
class Student {
  constructor(url, origin, name) {
    this.name = name;
    this.seen = '';
    this.ended = false;
    this.waiting = null;
    this.echo = null;
    this.latencies = [];
    this.ws = new WebSocket(url, { headers: { Origin: origin } });
    this.ws.binaryType = 'nodebuffer';
    this.opened = new Promise((resolve, reject) => {
      this.ws.on('open', resolve);
      this.ws.on('error', reject);
    });
    this.closed = new Promise((resolve) => this.ws.on('close', resolve));
    this.ws.on('message', (data, isBinary) => {
      if (!isBinary) {
        if (String(data) === 'end') this.ended = true;
        return;
      }
      const text = data.toString('latin1');
      if (this.echo && text.includes(this.echo.ch)) {
        this.latencies.push(Number(process.hrtime.bigint() - this.echo.at) / 1e6);
        this.echo = null;
      }
      this.seen = (this.seen + text).slice(-8192);
      if (this.waiting && this.seen.includes(this.waiting.text)) {
        const w = this.waiting;
        this.waiting = null;
        w.resolve();
      }
    });
  }

  // Waits until the screen's bytes since the last key hold text: one word,
// since the quiz moves the cursor over blanks.
  until(text, timeout = 60000) {
    if (this.seen.includes(text)) return Promise.resolve();
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`${this.name}: "${text}" never came after ${JSON.stringify(this.seen.slice(-400))}`)), timeout);
      this.waiting = { text, resolve: () => { clearTimeout(timer); resolve(); } };
    });
  }

  key(bytes) {
    this.seen = '';
    this.ws.send(Buffer.from(bytes, 'utf8'));
  }

  // A key whose echo is timed.
  typed(ch) {
    this.seen = '';
    this.echo = { ch, at: process.hrtime.bigint() };
    this.ws.send(Buffer.from(ch, 'utf8'));
  }

  async typeBurst(text) {
    for (const ch of text) {
      this.typed(ch);
      await sleep(between(60, 140));
    }
  }

  async begin() {
    await this.opened;
    this.ws.send('hello');
    await this.until('Continue');
    this.key('\r');
    await this.until('Name');
    await this.typeBurst(this.name);
    this.key('\r');
  }

  async take() {
    await this.begin();
    for (let i = 0; i < QUESTIONS; i++) {
      await this.until(token(i));
      await sleep(between(1000, 3000));
      await this.typeBurst(token(i));
      this.key('\r');
    }
    await this.until('Elapsed');
    this.key('\r');
    await sleep(300);
    for (const k of ['/', 'f', 'x', '\r']) {
      this.key(k);
      await sleep(300);
    }
    await Promise.race([this.closed, sleep(10000)]);
    this.ws.close();
  }
}

function percentile(sorted, p) {
  return sorted.length ? sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))] : NaN;
}

async function main() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'lexora-webload-'));
  fs.writeFileSync(path.join(folder, 'LOAD.DEF'), definition());
  execFileSync(path.join(buildDir, 'lexcomp'), ['LOAD'], { cwd: folder, stdio: 'ignore' });
  const server = spawn(path.join(buildDir, 'lexweb'), ['--listen', '127.0.0.1:0', '--grace', '0',
    '--max-sessions', String(STUDENTS), folder], { stdio: ['ignore', 'ignore', 'pipe'] });
  let log = '';
  server.stderr.on('data', (d) => { log += d; });
  let port = 0;
  for (let i = 0; i < 100 && !port; i++) {
    const m = /serving .* on 127\.0\.0\.1:(\d+)/.exec(log);
    if (m) port = Number(m[1]); else await sleep(100);
  }
  let status = 0;
  try {
    if (!port) throw new Error('lexweb did not start:\n' + log);
    const origin = `http://127.0.0.1:${port}`;
    const url = `ws://127.0.0.1:${port}/quiz/LOAD`;
    const names = Array.from({ length: STUDENTS }, (_, i) => `Student ${String(i + 1).padStart(3, '0')}`);

    // The load: every student starts within the first 10 seconds.
    const cpu0 = cpuTicks(server.pid);
    const t0 = Date.now();
    const students = names.map((n) => new Student(url, origin, n));
    const results = await Promise.allSettled(students.map(async (s) => {
      await sleep(between(0, 10000));
      try {
        await s.take();
      } finally {
        s.ws.close();
      }
    }));
    const seconds = (Date.now() - t0) / 1000;
    const loadCpu = (cpuTicks(server.pid) - cpu0) / TICK;
    for (const r of results) if (r.status === 'rejected') console.log('  ' + r.reason.message);

    const scores = fs.existsSync(path.join(folder, 'SCORES.TXT')) ? fs.readFileSync(path.join(folder, 'SCORES.TXT'), 'latin1') : '';
    const reports = scores.split('Student Name:').slice(1);
    const whole = new Set();
    for (const r of reports) {
      const who = r.split('\r\n')[0].trim();
      if (/Termination: +Completed\r\n/.test(r) && /Final Score: +100\.00%\r\n/.test(r) && names.includes(who)) whole.add(who);
    }
    const lat = students.flatMap((s) => s.latencies).sort((a, b) => a - b);
    console.log(`reports whole: ${whole.size} of ${STUDENTS} (${reports.length} in the score file; target ${STUDENTS} of ${STUDENTS})`);
    console.log(`key to echo: median ${percentile(lat, 0.5).toFixed(2)} ms, 99th percentile ${percentile(lat, 0.99).toFixed(2)} ms over ${lat.length} keys (targets under 5 ms and 50 ms)`);
    console.log(`lexweb: ${loadCpu.toFixed(2)} s of processor time in ${seconds.toFixed(0)} s of load (${(100 * loadCpu / seconds).toFixed(1)} % of one core)`);
    if (whole.size !== STUDENTS || !(percentile(lat, 0.5) < 5) || !(percentile(lat, 0.99) < 50)) status = 1;

    // Idle: every student at the first question, the clocks running, once
    // the quizzes of the load have ended.
    for (let t = 0; t < 300 && (log.match(/ end client=/g) || []).length < STUDENTS; t++) await sleep(100);
    const idle = names.map((n) => new Student(url, origin, n));
    await Promise.all(idle.map(async (s) => {
      await s.begin();
      await s.until(token(0));
    }));
    await sleep(1500);
    const pids = [...log.matchAll(/start client=\S+ quiz=LOAD pid=(\d+)/g)].map((m) => Number(m[1])).slice(-STUDENTS);
    const all = [server.pid, ...pids];
    const before = all.reduce((sum, p) => sum + cpuTicks(p), 0);
    await sleep(IDLE_SECONDS * 1000);
    const used = (all.reduce((sum, p) => sum + cpuTicks(p), 0) - before) / TICK;
    const share = 100 * used / IDLE_SECONDS;
    console.log(`${STUDENTS} idle sessions: ${share.toFixed(2)} % of one core, lexweb and quizzes together (target under 2 %)`);
    const peak = peakKb(server.pid) / 1024;
    console.log(`lexweb peak memory: ${peak.toFixed(1)} MB (target under 50 MB)`);
    if (share >= 2 || peak >= 50) status = 1;
    for (const s of idle) s.ws.close();
  } catch (e) {
    console.log('web_load: ' + e.message);
    status = 1;
  } finally {
    server.kill('SIGTERM');
    await Promise.race([new Promise((r) => server.on('exit', r)), sleep(20000)]);
    if (server.exitCode === null) server.kill('SIGKILL');
    fs.rmSync(folder, { recursive: true, force: true });
  }
  process.exit(status);
}

main();
