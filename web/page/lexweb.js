// The quiz page: xterm.js shows the quiz's 80 x 25 screen, and the keys go to
// lexweb over a WebSocket. The first message names the session this tab had
// (its key is kept for the tab alone, never in the address), so a reload or
// a dropped connection comes back to the same quiz.
'use strict';

(function () {
  const quiz = document.body.dataset.quiz;
  const state = document.getElementById('state');
  const storeName = 'lexweb.key.' + quiz;

  // The PC's colours in xterm's ANSI order: colour 3 is brown, not yellow.
  const theme = {
    foreground: '#AAAAAA', background: '#000000', cursor: '#AAAAAA', cursorAccent: '#000000',
    black: '#000000', red: '#AA0000', green: '#00AA00', yellow: '#AA5500',
    blue: '#0000AA', magenta: '#AA00AA', cyan: '#00AAAA', white: '#AAAAAA',
    brightBlack: '#555555', brightRed: '#FF5555', brightGreen: '#55FF55', brightYellow: '#FFFF55',
    brightBlue: '#5555FF', brightMagenta: '#FF55FF', brightCyan: '#55FFFF', brightWhite: '#FFFFFF',
  };

  // What the buttons send: F1, the menu key, Esc.
  const buttonKeys = { help: '\x1bOP', menu: '/', esc: '\x1b' };

  let term = null;
  let socket = null;
  let retry = 0;
  let finished = false;

  function say(text) {
    state.textContent = text;
  }

  function key() {
    try { return sessionStorage.getItem(storeName) || ''; } catch (e) { return ''; }
  }

  function keepKey(k) {
    try {
      if (k) sessionStorage.setItem(storeName, k); else sessionStorage.removeItem(storeName);
    } catch (e) { /* a page without storage starts afresh on reload */ }
  }

  function send(text) {
    if (socket && socket.readyState === WebSocket.OPEN) socket.send(new TextEncoder().encode(text));
  }

  // Words from the server, as text messages.
  function control(word) {
    if (word.startsWith('key ')) {
      keepKey(word.slice(4));
      retry = 0;
      say('');
      return;
    }
    finished = true;
    if (word === 'end') {
      keepKey('');
      say('The quiz has ended. Reload the page to take it again.');
    } else if (word === 'taken') {
      say('This quiz goes on in another window.');
    } else if (word === 'full') {
      say('The quiz server is full; try again in a minute');
    } else {
      say('The quiz could not be started.');
    }
  }

  function connect() {
    const scheme = location.protocol === 'https:' ? 'wss://' : 'ws://';
    const ws = new WebSocket(scheme + location.host + '/quiz/' + encodeURIComponent(quiz));
    ws.binaryType = 'arraybuffer';
    socket = ws;
    ws.onopen = function () {
      ws.send(key() ? 'hello ' + key() : 'hello');
    };
    ws.onmessage = function (ev) {
      if (typeof ev.data === 'string') control(ev.data);
      else term.write(new Uint8Array(ev.data));
    };
    ws.onclose = function () {
      if (socket !== ws) return;
      socket = null;
      if (finished) return;
      // Back off: 0.5 s, 1 s, 2 s ... at most 10 s between tries.
      const wait = Math.min(10000, 500 * Math.pow(2, retry));
      retry += 1;
      say('Connection lost; trying again\u2026');
      setTimeout(connect, wait);
    };
  }

  // Keys the browser would take for itself go to the quiz: F-keys, Alt plus
  // a letter, Esc, the arrows, the page and line keys, Tab.
  const quizKeys = new Set(['Escape', 'Tab', 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight',
    'PageUp', 'PageDown', 'Home', 'End', 'Insert', 'Delete', 'Backspace']);
  function takesKey(ev) {
    if (/^F([1-9]|1[0-2])$/.test(ev.key) || quizKeys.has(ev.key)) return true;
    return ev.altKey && /^Key[A-Z]$/.test(ev.code);
  }

  function start() {
    term = new Terminal({
      cols: 80, rows: 25, theme: theme, fontFamily: 'LexoraMono, monospace', fontSize: 20,
      lineHeight: 1, letterSpacing: 0, cursorBlink: true, cursorStyle: 'underline',
      scrollback: 0, allowProposedApi: false, customGlyphs: true, drawBoldTextInBrightColors: false,
    });
    term.open(document.getElementById('screen'));
    term.onData(send);
    term.attachCustomKeyEventHandler(function (ev) {
      if (ev.type === 'keydown' && takesKey(ev)) ev.preventDefault();
      return true;
    });
    window.addEventListener('keydown', function (ev) {
      if (takesKey(ev)) ev.preventDefault();
    }, true);
    for (const button of document.querySelectorAll('#keys button')) {
      button.addEventListener('click', function () {
        send(buttonKeys[button.dataset.key]);
        term.focus();
      });
    }
    window.lexwebTerminal = term;
    term.focus();
    connect();
  }

  // The font first, so that xterm.js measures its cells in it.
  document.fonts.load('20px LexoraMono').then(start, start);
})();
