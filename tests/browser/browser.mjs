// What the browser tests share: Debian's Chromium, headless, driven by
// puppeteer-core from the build folder's node_modules; a lexweb of the test's
// own on a free port; the quiz's screen and files read back; and a test
// runner that ends every process it started, pass or fail.
//
// A test is tests/browser/NAME.mjs, run as
//   node tests/browser/NAME.mjs BUILD_DIR SOURCE_DIR
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';

export const buildDir = path.resolve(process.argv[2] || 'build');
export const sourceDir = path.resolve(process.argv[3] || '.');

// puppeteer-core lives in the build folder (npm ci of web/package-lock.json),
// which NODE_PATH names too; an ES module does not read NODE_PATH itself.
const modules = process.env.NODE_PATH
  ? process.env.NODE_PATH.split(path.delimiter)[0]
  : path.join(buildDir, 'web', 'node_modules');
export const requireBuilt = createRequire(path.join(path.resolve(modules), 'noop.js'));

const cleanups = [];
// Runs fn when the test ends, last registered first.
export function atEnd(fn) {
  cleanups.push(fn);
}

let failures = 0;
export function check(ok, what) {
  if (!ok) {
    failures += 1;
    console.log('FAIL: ' + what);
  }
  return ok;
}

export function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

// The Chromium to drive: $CHROMIUM, else chromium (or chromium-browser) on PATH.
export function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const p = path.join(dir, name);
      try {
        fs.accessSync(p, fs.constants.X_OK);
        return p;
      } catch { /* not here */ }
    }
  }
  return '';
}

// A headless Chromium; --no-sandbox only where the sandbox cannot run (root).
export async function launchBrowser() {
  const puppeteer = requireBuilt('puppeteer-core');
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--disable-dev-shm-usage'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: chromiumPath(), headless: true, args,
    userDataDir: fs.mkdtempSync(path.join(os.tmpdir(), 'lexora-chromium-')),
  });
  atEnd(async () => {
    const proc = browser.process();
    await Promise.race([browser.close().catch(() => {}), sleep(5000)]);
    if (proc && proc.exitCode === null && proc.signalCode === null) proc.kill('SIGKILL');
  });
  return browser;
}

// A scratch folder, removed at the end.
export function scratchFolder(stem) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'lexora-' + stem + '-'));
  atEnd(() => fs.rmSync(dir, { recursive: true, force: true }));
  return dir;
}

// Compiles definitions ({NAME: text}) into databases of folder.
export function compileQuizzes(folder, definitions) {
  for (const [name, text] of Object.entries(definitions)) {
    fs.writeFileSync(path.join(folder, name + '.DEF'), text);
    execFileSync(path.join(buildDir, 'lexcomp'), [name], { cwd: folder, stdio: 'ignore' });
  }
}

// Starts lexweb on a free port of 127.0.0.1 serving folder; resolves once it
// listens. The server is stopped at the end of the test in any case.
export async function startLexweb(folder, options = []) {
  const proc = spawn(path.join(buildDir, 'lexweb'), ['--listen', '127.0.0.1:0', ...options, folder],
    { stdio: ['ignore', 'ignore', 'pipe'] });
  const server = { proc, log: '', port: 0, exited: null };
  proc.stderr.on('data', (d) => { server.log += d; });
  server.ended = new Promise((resolve) => proc.on('exit', (code, signal) => {
    server.exited = { code, signal };
    resolve(server.exited);
  }));
  // Stops it with SIGTERM; its exit, or null when it had to be killed.
  server.stop = async () => {
    if (server.exited) return server.exited;
    proc.kill('SIGTERM');
    const done = await Promise.race([server.ended, sleep(20000).then(() => null)]);
    if (!done) proc.kill('SIGKILL');
    return done;
  };
  atEnd(server.stop);
  // Waits until the log has a line matching re.
  server.waitLog = async (re, what, timeout = 10000) => {
    for (let t = 0; t < timeout && !re.test(server.log); t += 100) await sleep(100);
    return check(re.test(server.log), what + ' not in the log:\n' + server.log);
  };
  for (let i = 0; i < 100 && !server.port && !server.exited; i++) {
    const m = /serving .* on 127\.0\.0\.1:(\d+)/.exec(server.log);
    if (m) server.port = Number(m[1]);
    else await sleep(100);
  }
  if (!server.port) throw new Error('lexweb did not start:\n' + server.log);
  server.url = 'http://127.0.0.1:' + server.port;
  return server;
}

// Waits until fn (run in the page, polled every 100 ms) returns a true value.
export async function pageWait(page, fn, what, timeout = 10000, ...args) {
  try {
    return await (await page.waitForFunction(fn, { polling: 100, timeout }, ...args)).jsonValue();
  } catch (e) {
    check(false, what + ' never came; the screen:\n' + await screenText(page).catch(() => '?'));
    throw new Error('gave up waiting');
  }
}

// The quiz's screen as 25 lines of text, from the terminal's buffer.
export function screenText(page) {
  return page.evaluate(() => {
    const term = window.lexwebTerminal;
    if (!term) return '';
    const lines = [];
    for (let y = 0; y < term.rows; y++) lines.push(term.buffer.active.getLine(y).translateToString(true));
    return lines.join('\n');
  });
}

// Waits until the screen shows text, or with gone set, until it does not.
export function waitScreen(page, text, timeout = 10000, gone = false) {
  return pageWait(page, (t, g) => {
    const term = window.lexwebTerminal;
    if (!term) return false;
    let all = '';
    for (let y = 0; y < term.rows; y++) all += term.buffer.active.getLine(y).translateToString(true) + '\n';
    return all.includes(t) !== g;
  }, (gone ? 'the end of ' : '') + `"${text}"`, timeout, text, gone);
}

// Waits until a file holds text; its content.
export async function waitFile(file, text, timeout = 10000) {
  for (let t = 0; t < timeout; t += 100) {
    const body = fs.existsSync(file) ? fs.readFileSync(file, 'latin1') : '';
    if (body.includes(text)) return body;
    await sleep(100);
  }
  check(false, `${path.basename(file)} never held "${text}"`);
  return fs.existsSync(file) ? fs.readFileSync(file, 'latin1') : '';
}

// Opens the quiz page of name and waits for the quiz's opening screen.
export async function openQuiz(browser, server, name) {
  const page = await browser.newPage();
  await page.goto(server.url + '/quiz/' + name);
  await waitScreen(page, 'Press Any Key To Continue');
  return page;
}

// Types text and Enter into the quiz.
export async function answer(page, text) {
  await page.keyboard.type(text);
  await page.keyboard.press('Enter');
}

// A plain HTTP exchange as raw bytes, so that no client tidies the path,
// from localAddress when given: the status and the whole response.
export function rawRequest(port, head, localAddress) {
  return new Promise((resolve, reject) => {
    import('node:net').then(({ default: net }) => {
      const sock = net.connect({ port, host: '127.0.0.1', localAddress }, () => sock.write(head));
      let data = '';
      sock.setTimeout(10000, () => sock.destroy(new Error('no answer')));
      sock.on('data', (d) => { data += d; });
      sock.on('end', () => resolve({ status: Number((/^HTTP\/1\.1 (\d+)/.exec(data) || [])[1]), data }));
      sock.on('error', reject);
    });
  });
}

// Runs the test body, then every clean-up; prints the verdict and exits.
export async function run(name, body) {
  let status = 0;
  try {
    await body();
  } catch (e) {
    if (e.message !== 'gave up waiting') console.log('FAIL: ' + (e.stack || e));
    failures += 1;
  }
  for (const fn of cleanups.reverse()) {
    try { await fn(); } catch (e) { console.log('clean-up: ' + e); }
  }
  if (failures) {
    console.log(`${name}: ${failures} failures`);
    status = 1;
  } else {
    console.log(`${name}: passed`);
  }
  process.exit(status);
}
