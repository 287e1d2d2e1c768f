// A quiz taken in the browser from the list to its report: the list shows
// the titles (escaped; a damaged database left out), a link starts the
// quiz, F1 shows its help, Alt+F its File menu, a right, a wrong and an
// accented answer are judged as in the terminal, a cell has the PC's
// colours, and the final screen and the score report follow.
import fs from 'node:fs';
import path from 'node:path';
import {
  answer, check, compileQuizzes, launchBrowser, pageWait, run, scratchFolder, screenText, sleep,
  startLexweb, waitFile, waitScreen,
} from './browser.mjs';

const QUIZ = `N=
Cafe <b>&</b> "quotes"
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
Q=
Where does one drink an espresso?
A=
café
`;

await run('browser.quiz', async () => {
  const folder = scratchFolder('web-quiz');
  compileQuizzes(folder, { CAFE: QUIZ });
  fs.writeFileSync(path.join(folder, 'BROKEN.LXD'), Buffer.from([0x10, 0x00, 1, 2, 3]));
  const server = await startLexweb(folder);
  const browser = await launchBrowser();
  const page = await browser.newPage();

  await page.goto(server.url + '/');
  const links = await page.$$eval('a', (as) => as.map((a) => [a.getAttribute('href'), a.textContent]));
  check(JSON.stringify(links) === JSON.stringify([['/quiz/CAFE', 'Cafe <b>&</b> "quotes"']]),
    'the list: ' + JSON.stringify(links));
  check(!(await page.content()).includes('<b>&amp;</b>') && (await page.$('main b')) === null,
    'a title reached the page as HTML');

  await Promise.all([page.waitForNavigation(), page.click('a[href="/quiz/CAFE"]')]);
  await waitScreen(page, 'Press Any Key To Continue');
  await page.keyboard.press('Enter');
  await waitScreen(page, 'Please Enter Your Name');
  await answer(page, 'Ann');
  await waitScreen(page, 'What is the capital of France?');

  // F1: the quiz's help, not the browser's; Esc closes it.
  await page.keyboard.press('F1');
  await waitScreen(page, 'Answering a Question');
  await page.keyboard.press('Escape');
  await waitScreen(page, 'Answering a Question', 10000, true);

  // Alt+F: the File menu at once.
  await page.keyboard.down('Alt');
  await page.keyboard.press('KeyF');
  await page.keyboard.up('Alt');
  await waitScreen(page, 'Select Database');
  await page.keyboard.press('Escape');
  await waitScreen(page, 'Select Database', 10000, true);

  // A cell's colours are the PC's: the status window's text as the browser
  // paints it, against the palette entry the terminal holds for it.
  const colours = await page.evaluate(() => {
    const term = window.lexwebTerminal;
    const pc = ['#000000', '#AA0000', '#00AA00', '#AA5500', '#0000AA', '#AA00AA', '#00AAAA', '#AAAAAA',
      '#555555', '#FF5555', '#55FF55', '#FFFF55', '#5555FF', '#FF55FF', '#55FFFF', '#FFFFFF'];
    const rgb = (hex) => `rgb(${parseInt(hex.slice(1, 3), 16)}, ${parseInt(hex.slice(3, 5), 16)}, ${parseInt(hex.slice(5, 7), 16)})`;
    const rows = document.querySelectorAll('.xterm-rows > div');
    const seen = [];
    for (let y = 0; y < term.rows; y++) {
      const line = term.buffer.active.getLine(y);
      for (let x = 0; x < term.cols; x++) {
        const cell = line.getCell(x);
        if (!cell.isFgPalette() || !cell.isBgPalette() || cell.getChars().trim() === '') continue;
        const fg = cell.getFgColor(), bg = cell.getBgColor();
        // Find the span that shows this cell in the DOM renderer.
        let col = 0;
        for (const span of rows[y].children) {
          const n = span.textContent.length;
          if (x < col + n) {
            const style = getComputedStyle(span);
            seen.push({ fg, bg, color: style.color, background: style.backgroundColor,
              wantColor: rgb(pc[fg]), wantBackground: rgb(pc[bg]) });
            break;
          }
          col += n;
        }
        break;
      }
    }
    return seen;
  });
  check(colours.length > 5, 'few coloured cells: ' + JSON.stringify(colours));
  for (const c of colours) {
    check(c.color === c.wantColor, `colour ${c.fg} painted ${c.color}, not ${c.wantColor}`);
    if (c.bg !== 0) check(c.background === c.wantBackground, `background ${c.bg} painted ${c.background}`);
  }

  await answer(page, 'paris');
  await waitScreen(page, 'How much is 2 + 2?');
  await answer(page, 'five');
  await waitScreen(page, 'Incorrect. The correct answer is');
  await page.keyboard.press('Enter');
  await waitScreen(page, 'Where does one drink an espresso?');
  await answer(page, 'café');
  await waitScreen(page, 'Your final score is 66.67%');

  const report = await waitFile(path.join(folder, 'SCORES.TXT'), 'Termination:');
  check(/Student Name: +Ann\r\n/.test(report), 'report: the name');
  check(/Final Score: +66\.67%\r\n/.test(report), 'report: the score');
  check(/Termination: +Completed\r\n/.test(report), 'report: the termination');

  check(/start client=127\.0\.0\.1 quiz=CAFE pid=\d+/.test(server.log), 'no start line in the log:\n' + server.log);
});
