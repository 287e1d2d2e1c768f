// What a browser cannot reach through lexweb: past the session limit the
// full page; a WebSocket from a foreign origin 403; a path outside the page
// 404; File / Directory out of the quiz folder refused. Behind a login proxy
// the name comes from its header, which no one else may send.
import {
  answer, check, compileQuizzes, launchBrowser, openQuiz, rawRequest, run, scratchFolder,
  screenText, startLexweb, waitScreen,
} from './browser.mjs';

const QUIZ = `N=
Limits
F=
SCORES.TXT
Q=
What is the capital of France?
A=
Paris
`;

function upgrade(port, origin, target = '/quiz/QUIZ') {
  return rawRequest(port, `GET ${target} HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nUpgrade: websocket\r\n` +
    'Connection: Upgrade\r\nSec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n' +
    `Origin: ${origin}\r\n\r\n`);
}

function get(port, target, extra = '') {
  return rawRequest(port, `GET ${target} HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n${extra}Connection: close\r\n\r\n`);
}

await run('browser.limits', async () => {
  const folder = scratchFolder('web-limits');
  compileQuizzes(folder, { QUIZ });
  const server = await startLexweb(folder, ['--max-sessions', '1']);
  const browser = await launchBrowser();

  // A foreign origin, and no origin at all, are refused; the page's own is not.
  for (const origin of ['http://evil.example', 'null', `http://127.0.0.1:${server.port}.evil.example`]) {
    const r = await upgrade(server.port, origin);
    check(r.status === 403, `origin ${origin}: ${r.status}`);
  }
  check((await upgrade(server.port, server.url, '/quiz/NOPE')).status === 404, 'socket to no quiz');

  // Paths outside the page: 404, and never a listing.
  for (const target of ['/web/../../etc/passwd', '/web/%2e%2e/%2e%2e/etc/passwd', '/web/..%2f..%2fetc%2fpasswd',
    '/web/', '/web', '/quiz/../web/lexweb.js', '/web/missing.js', '/etc/passwd', '/quiz/NOPE', '/QUIZ.LXD',
    '/web/lexweb.js/..']) {
    const r = await get(server.port, target);
    check(r.status === 404, `${target}: ${r.status}`);
    check(!r.data.includes('root:') && r.data.includes('Not found'), `${target} showed something`);
  }
  check((await get(server.port, '/web/lexweb.js')).status === 200, 'the page script');
  check((await rawRequest(server.port, `POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\nConnection: close\r\n\r\n`)).status === 405,
    'POST');

  // Directory to / under --folder: the quiz's error box.
  const page = await openQuiz(browser, server, 'QUIZ');
  await page.keyboard.press('Enter');
  await waitScreen(page, 'Please Enter Your Name');
  await answer(page, 'Ann');
  await waitScreen(page, 'What is the capital of France?');
  await page.keyboard.down('Alt');
  await page.keyboard.press('KeyF');
  await page.keyboard.up('Alt');
  await waitScreen(page, 'Directory');
  await page.keyboard.press('d');
  await page.keyboard.down('Control');
  await page.keyboard.press('End');
  await page.keyboard.press('End');
  await page.keyboard.up('Control');
  await answer(page, '/');
  await waitScreen(page, 'Access denied');

  // The limit: the next student gets the full page.
  const other = await browser.newPage();
  const res = await other.goto(server.url + '/quiz/QUIZ');
  check(res.status() === 503, 'status past the limit: ' + res.status());
  check((await other.content()).includes('The quiz server is full; try again in a minute'), 'the full page');
  await other.close();
  await page.close();

  // Behind a login proxy at 127.0.0.1: its header names the student.
  const proxied = scratchFolder('web-proxy');
  compileQuizzes(proxied, { QUIZ });
  const behind = await startLexweb(proxied, ['--user-header', 'X-Student', '--trusted-proxy', '127.0.0.1']);
  const student = await browser.newPage();
  await student.setExtraHTTPHeaders({ 'X-Student': 'Dee Ex' });
  await student.goto(behind.url + '/quiz/QUIZ');
  await waitScreen(student, 'Press Any Key To Continue');
  await student.keyboard.press('Enter');
  await waitScreen(student, 'What is the capital of France?');
  check(!(await screenText(student)).includes('Please Enter Your Name'), 'the name was asked');
  // The same header from another address, and a quiz without it, are refused.
  const fromElsewhere = await rawRequest(behind.port, `GET / HTTP/1.1\r\nHost: x\r\nX-Student: Mallory\r\nConnection: close\r\n\r\n`,
    '127.0.0.2');
  check(fromElsewhere.status === 403, 'the header from 127.0.0.2: ' + fromElsewhere.status);
  const anonymous = await get(behind.port, '/quiz/QUIZ');
  check(anonymous.status === 403, 'a quiz without the header: ' + anonymous.status);
  check((await get(behind.port, '/')).status === 200, 'the list without the header');
  await student.close();
});
