// A session's life when its browser goes away: a closed tab with no grace is
// an ABORTED report at once; a reload within the grace comes back to the
// same question with the clock further on; a second browser with the key
// takes the session over, a wrong key gets a fresh one; a cut connection
// comes back by itself; past the grace the
// quiz is ABORTED; SIGTERM ends the server once every quiz wrote its report.
import net from 'node:net';
import path from 'node:path';
import {
  answer, atEnd, check, compileQuizzes, launchBrowser, openQuiz, run, scratchFolder, screenText, sleep,
  startLexweb, waitFile, waitScreen,
} from './browser.mjs';

const QUIZ = `N=
Sessions
F=
SCORES.TXT
T=
10:00
Q=
What is the capital of France?
A=
Paris
Q=
How much is 2 + 2?
A=
4
`;

// The quiz's clock on the status line, in seconds left.
async function timeLeft(page) {
  const m = /(\d\d):(\d\d):(\d\d)  Sequential/.exec(await screenText(page));
  return m ? (Number(m[1]) * 60 + Number(m[2])) * 60 + Number(m[3]) : -1;
}

async function startAs(browser, server, name) {
  const page = await openQuiz(browser, server, 'QUIZ');
  await page.keyboard.press('Enter');
  await waitScreen(page, 'Please Enter Your Name');
  await answer(page, name);
  await waitScreen(page, 'What is the capital of France?');
  return page;
}

// A TCP relay to the server whose connections the test can cut, as a
// school's Wi-Fi does.
async function relay(port) {
  const open = new Set();
  const server = net.createServer((client) => {
    const upstream = net.connect(port, '127.0.0.1');
    // A side that ends or breaks ends the other, as a proxy would.
    for (const [s, other] of [[client, upstream], [upstream, client]]) {
      open.add(s);
      s.on('close', () => {
        open.delete(s);
        other.destroy();
      });
      s.on('error', () => {});
    }
    client.pipe(upstream).pipe(client);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  atEnd(() => {
    for (const s of open) s.destroy();
    server.close();
  });
  return { url: 'http://127.0.0.1:' + server.address().port, cut: () => { for (const s of open) s.destroy(); } };
}

// Reports of a score file by student, each its termination.
function reports(text) {
  const out = {};
  for (const block of text.split('Student Name:').slice(1)) {
    const who = block.split('\r\n')[0].trim();
    const how = (/Termination: +(\S+)/.exec(block) || [])[1];
    out[who] = how;
  }
  return out;
}

await run('browser.sessions', async () => {
  const browser = await launchBrowser();

  // No grace: the closed tab ends the attempt.
  const quick = scratchFolder('web-close');
  compileQuizzes(quick, { QUIZ });
  const server0 = await startLexweb(quick, ['--grace', '0']);
  const closing = await startAs(browser, server0, 'Ann');
  const shut = Date.now();
  await closing.close();
  const scores0 = await waitFile(path.join(quick, 'SCORES.TXT'), 'Termination:');
  check(reports(scores0).Ann === 'ABORTED', 'closed tab: ' + JSON.stringify(reports(scores0)));
  check(Date.now() - shut < 3000, `the ABORTED report took ${Date.now() - shut} ms`);
  await server0.waitLog(/end client=127\.0\.0\.1 quiz=QUIZ pid=\d+ how=dropped status=129/, 'the closed tab');

  // A grace of 4 s.
  const folder = scratchFolder('web-grace');
  compileQuizzes(folder, { QUIZ });
  const server = await startLexweb(folder, ['--grace', '4']);
  const first = await startAs(browser, server, 'Bea');
  await sleep(1200);
  const before = await timeLeft(first);
  await first.reload();
  await waitScreen(first, 'What is the capital of France?');
  let after = await timeLeft(first);
  for (let t = 0; t < 5000 && !(after > 0 && after < before); t += 100) {
    await sleep(100);
    after = await timeLeft(first);
  }
  check(before > 0 && after > 0 && after < before, `clock after the reload: ${before} then ${after}`);
  check((await screenText(first)).includes('Sessions'), 'the whole screen did not come back');
  await server.waitLog(/resume client=127\.0\.0\.1 quiz=QUIZ/, 'the resumed session');

  // A cut connection: the page comes back by itself to the same quiz.
  const wifi = await relay(server.port);
  const roaming = await startAs(browser, { url: wifi.url }, 'Eve');
  await answer(roaming, 'paris');
  await waitScreen(roaming, 'How much is 2 + 2?');
  const roamingKey = await roaming.evaluate(() => sessionStorage.getItem('lexweb.key.QUIZ'));
  wifi.cut();
  await roaming.waitForFunction(() => document.getElementById('state').textContent.includes('Connection lost'),
    { polling: 100, timeout: 10000 });
  await roaming.waitForFunction(() => document.getElementById('state').textContent === '',
    { polling: 100, timeout: 15000 });
  await waitScreen(roaming, 'How much is 2 + 2?');
  check(await roaming.evaluate(() => sessionStorage.getItem('lexweb.key.QUIZ')) === roamingKey,
    'the page came back with another session');
  await roaming.close();
  const eve = reports(await waitFile(path.join(folder, 'SCORES.TXT'), 'Eve', 15000));
  check(eve.Eve === 'ABORTED', 'the roaming student: ' + JSON.stringify(eve));

  // Another browser with the key takes over; the first is told and stays away.
  const key = await first.evaluate(() => sessionStorage.getItem('lexweb.key.QUIZ'));
  check(/^[0-9a-f]{32}$/.test(key || ''), 'session key: ' + key);
  const context = await browser.createBrowserContext();
  const second = await context.newPage();
  await second.evaluateOnNewDocument((k) => sessionStorage.setItem('lexweb.key.QUIZ', k), key);
  await second.goto(server.url + '/quiz/QUIZ');
  await waitScreen(second, 'What is the capital of France?');
  await first.waitForFunction(() => document.getElementById('state').textContent.includes('another window'),
    { polling: 100, timeout: 10000 });

  // A wrong key: a fresh session of its own, never another's.
  const third = await context.newPage();
  await third.evaluateOnNewDocument(() => sessionStorage.setItem('lexweb.key.QUIZ', '0123456789abcdef0123456789abcdef'));
  await third.goto(server.url + '/quiz/QUIZ');
  await waitScreen(third, 'Press Any Key To Continue');
  const fresh = await third.evaluate(() => sessionStorage.getItem('lexweb.key.QUIZ'));
  check(fresh !== key && fresh !== '0123456789abcdef0123456789abcdef', 'the wrong key was kept: ' + fresh);

  // Past the grace: ABORTED.
  await first.close();
  await second.close();
  const lost = Date.now();
  const scores = await waitFile(path.join(folder, 'SCORES.TXT'), 'Bea', 15000);
  check(reports(scores).Bea === 'ABORTED', 'after the grace: ' + JSON.stringify(reports(scores)));
  check(Date.now() - lost > 3000, `the quiz ended ${Date.now() - lost} ms after the drop, within the grace`);

  // SIGTERM: every running quiz writes its report before lexweb exits.
  await answer(third, '');
  await waitScreen(third, 'Please Enter Your Name');
  await answer(third, 'Cy');
  await waitScreen(third, 'What is the capital of France?');
  const exit = await server.stop();
  check(exit && exit.code === 0, 'lexweb exit on SIGTERM: ' + JSON.stringify(exit));
  const last = reports(await waitFile(path.join(folder, 'SCORES.TXT'), 'Cy'));
  check(last.Cy === 'ABORTED', 'stopped server: ' + JSON.stringify(last));
  await server.waitLog(/how=server-stopped/, 'the stopped server');
});
