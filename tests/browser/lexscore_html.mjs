// lexscore's HTML page in a real browser: the class's score file and its
// database made into a page, opened from the disk, shows the figures of the
// terminal table, one histogram bar per tenth with its count, the hostile
// names as text, runs nothing, loads nothing else and prints on A4.
// Usage: node lexscore_html.mjs BUILD_DIR SOURCE_DIR
import { execFileSync } from 'node:child_process';
import { copyFileSync } from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import assert from 'node:assert/strict';

import { buildDir, launchBrowser, run, scratchFolder, sourceDir } from './browser.mjs';

// The terminal's figures: the rows' names and scores, the completed reports'
// mean and median, the tenths' counts, and each question's facility.
function terminalFigures(text) {
  const lines = text.split('\n');
  const heading = lines.findIndex((l) => l.startsWith('Student '));
  const rows = [];
  for (let i = heading + 1; lines[i] !== ''; i++)
    rows.push([lines[i].slice(0, 40).trimEnd(), lines[i].slice(40).trim().split(/\s+/)[0]]);
  const completed = text.match(/Completed: mean (\S+), median (\S+), lowest (\S+), highest (\S+)\n/);
  const tenths = [...text.matchAll(/^ +\S+%  +(\d+)( .*)?$/gm)].map((m) => m[1]);
  const facility = [...text.matchAll(/^ +Q(\d+) +\d+ +\d+ +(\S+%)/gm)].map((m) => m[2]);
  return { rows, mean: completed[1], median: completed[2], tenths, facility };
}

run('lexscore_html', async () => {
  const lexscore = path.join(buildDir, 'lexscore');
  const dir = scratchFolder('lexscore-html');
  for (const name of ['SCORES.TXT', 'CLASS.LXD'])
    copyFileSync(path.join(sourceDir, 'tests/scores/class', name), path.join(dir, name));
  const scores = path.join(dir, 'SCORES.TXT');
  const file = path.join(dir, 'class.html');
  const want = terminalFigures(execFileSync(lexscore, [scores], { encoding: 'utf8' }));
  execFileSync(lexscore, ['--html', '-o', file, scores]);
  assert.equal(want.rows.length, 12);
  assert.equal(want.tenths.length, 10);

  const browser = await launchBrowser();
  const page = await browser.newPage();
  const errors = [], dialogs = [], requests = [];
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('dialog', (d) => { dialogs.push(d.message()); d.dismiss(); });
  page.on('request', (r) => requests.push(r.url()));
  const url = pathToFileURL(file).href;
  await page.goto(url);

  const shown = await page.evaluate(() => {
    const text = (el) => el.textContent.trim();
    const section = document.querySelector('section.database');
    return {
      title: text(section.querySelector('h2')),
      rows: [...section.querySelectorAll('table.class tbody tr')].map((tr) => [text(tr.cells[0]), text(tr.cells[1])]),
      mean: text(section.querySelector('.mean')),
      median: text(section.querySelector('.median')),
      bars: [...section.querySelectorAll('svg.histogram g.tenth')].map((g) => ({
        count: text(g.querySelector('text.count')),
        height: g.querySelector('rect.bar').getBBox().height,
        drawn: g.querySelector('rect.bar').getBoundingClientRect().height,
      })),
      facility: [...section.querySelectorAll('table.items tbody tr')].map((tr) =>
        text(tr.querySelector('td.facility'))),
      negative: [...section.querySelectorAll('table.items tbody tr.negative')].map((tr) => text(tr.cells[0])),
      question: text(section.querySelector('table.items tbody tr:nth-child(4) td.text')),
      scripts: document.querySelectorAll('script').length,
      elements: document.querySelectorAll('b, img, iframe, object, embed, link').length,
    };
  });

  assert.equal(shown.title, 'Sums & <Signs>');
  assert.deepEqual(shown.rows, want.rows.map(([name, score]) => [name, score]));
  assert.ok(shown.rows.some(([name]) => name === '<script>alert(1)</script>'));
  assert.ok(shown.rows.some(([name]) => name === '=HYPERLINK("http://x","y")'));
  assert.equal(shown.mean, want.mean);
  assert.equal(shown.median, want.median);
  assert.deepEqual(shown.bars.map((b) => b.count), want.tenths);
  // Each bar as tall as its count makes it: the largest the tallest, an
  // empty tenth none.
  const largest = Math.max(...want.tenths.map(Number));
  for (const b of shown.bars) {
    assert.ok(Math.abs(b.height - (150 * Number(b.count)) / largest) <= 1, JSON.stringify(b));
    assert.equal(b.drawn > 0, Number(b.count) > 0, JSON.stringify(b));
  }
  assert.deepEqual(shown.facility, want.facility);
  assert.deepEqual(shown.negative, ['Q3', 'Q4']);
  assert.equal(shown.question, '<b>Bold</b> & "quoted": which tag?');
  assert.equal(shown.scripts, 0);
  assert.equal(shown.elements, 0);
  assert.deepEqual(dialogs, []);
  assert.deepEqual(errors, []);
  assert.ok(requests.length > 0 ? requests.every((r) => r === url) : true, JSON.stringify(requests));

  const pdf = Buffer.from(await page.pdf({ format: 'A4', printBackground: true }));
  assert.equal(pdf.subarray(0, 5).toString('latin1'), '%PDF-');
});
