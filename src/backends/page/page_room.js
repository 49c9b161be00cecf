// The page's place in a room on the server it came from. The browser's WebSocket only moves the
// room's frames to the program and back (page_room.cpp reads them), beside the data channels to
// the other pages (page_rtc.js); the help's online part hosts
// a room (or the key !), joins one by its code or watches it; the room's line stays under the
// screen while its game goes on. The page opened as /?room=CODE&key=KEY (the host's invite;
// the key may be left out, the code then counted as a guess) joins that room, with &watch
// watches it.
//
// A socket that breaks (closed without a close frame: the connection reset, the server gone),
// not closed by the page, is opened again: a seat rejoins with the token its welcome gave, a
// watcher watches again, for at most RejoinWithinMs from the loss, the tries after pauses that
// double from FirstRejoinPauseMs; the program is told at the loss, and the welcome that answers
// tells it the rest. A refusal, or no welcome in time, loses the room. The data channels stay
// open meanwhile. Included in orvan.js after page.js.
var OrvanRoom = (function () {
  'use strict';
  const texts = {
    cs: {
      title: 'Hra po siti', host: 'Zalozit mistnost (klavesa !)', code: 'kod mistnosti',
      quick: 'Hrat online hned', quickAsk: 'Hrou online skonci rozehrana hra. Hrat online: ' +
          'znovu tlacitko, hrat dal: jina klavesa.',
      join: 'Pripojit se', watch: 'Divat se', copy: 'Zkopirovat pozvanku',
      copied: 'Pozvanka je ve schrance.',
      selected: 'Pozvanka je vybrana v poli u tlacitka: zkopirujte ji (Ctrl+C).',
      stats: 'Sitove udaje (F3)',
    },
    en: {
      title: 'Online', host: 'Host a room (key !)', code: 'room code', join: 'Join',
      quick: 'Play online now', quickAsk: 'Playing online ends the game here. Play online: ' +
          'the button again, play on: any other key.',
      watch: 'Watch', copy: 'Copy the invite', copied: 'The invite is on the clipboard.',
      selected: 'The invite is selected in the field by the button: copy it (Ctrl+C).',
      stats: 'Network figures (F3)',
    },
  };
  const Ops = {host: 0, join: 1, watch: 2, quick: 3};  // as OrvanChooseRoom reads them
  // As OrvanRoomFrame reads them: a text frame, a binary one of the relay's, the room lost (its
  // reason), a binary one of a data channel's, the socket lost and being opened again.
  const FrameKind = {text: 0, relay: 1, closed: 2, channel: 3, interrupted: 4};
  const RejoinWithinMs = 3000;  // as the native members' (RejoinWithin, room_connection.h)
  const FirstRejoinPauseMs = 100;

  const canvas = document.getElementById('screen');
  const modifierKeys = ['Shift', 'Control', 'Alt', 'AltGraph', 'Meta'];  // ! wants Shift

  let socket = null;
  // The room the page is in, across its sockets: from the welcome its code, the seat's token
  // (none for a watcher) and whether it watches; while a lost socket is being opened again,
  // when it was lost, the tries so far and their timers.
  let room = null;
  let wakeRoom = null;
  let invite = '';
  let line = '';  // the room's line; '' in no room

  function hand(kind, bytes) {
    const at = _malloc(Math.max(1, bytes.length));
    HEAPU8.set(bytes, at);
    _OrvanRoomFrame(kind, at, bytes.length);
    _free(at);
    const resolve = wakeRoom;
    wakeRoom = null;
    if (resolve) resolve();
  }

  // A seat's token is kept for the tab's life, by room code (sessionStorage), so that a page
  // reloaded in a room, or its invite opened again in the same tab, takes its seat back with
  // the rejoin a lost socket uses; where the seat is no longer held, it joins as asked.
  const tokenKey = (code) => `orvan-seat-token-${code.toUpperCase()}`;
  function keptToken(code) {
    try {
      return sessionStorage.getItem(tokenKey(code)) ?? '';
    } catch (unavailable) {
      return '';
    }
  }
  function keepToken(code, token) {
    try {
      if (token === '') {
        sessionStorage.removeItem(tokenKey(code));
      } else {
        sessionStorage.setItem(tokenKey(code), token);
      }
    } catch (unavailable) {
      // Storage refused (a private window's limits): a reload then joins as new.
    }
  }

  function forget(joined) {
    clearTimeout(joined.pause);
    clearTimeout(joined.deadline);
    if (room === joined) room = null;
    OrvanRtc.reset();
  }

  function close() {
    const open = socket;
    socket = null;
    if (room) forget(room);
    if (open) open.close();
  }

  // The server's notices tell the data channels who is in the room, and a welcome what a lost
  // socket needs to take the page's place again; all of them are the program's to read too.
  function noticed(joined, text) {
    let notice;
    try {
      notice = JSON.parse(text);
    } catch (malformed) {
      return;
    }
    if (notice === null || typeof notice !== 'object') return;
    if (notice.op === 'welcome' && typeof notice.room === 'string') {
      joined.code = notice.room;
      joined.token = typeof notice.token === 'string' ? notice.token : '';
      joined.watching = notice.seat === 0;
      joined.instead = '';
      if (!joined.watching) keepToken(joined.code, joined.token);
      clearTimeout(joined.deadline);
      joined.lostAt = -1;
    } else if (notice.op === 'refused' && joined.instead !== '') {
      return false;  // the kept token's seat is gone: the page joins as asked instead
    } else if (notice.op === 'refused') {
      joined.refused = true;
    }
    OrvanRtc.notice(notice);
    return true;
  }

  // The request that takes the room's place again after a lost socket.
  function again(joined) {
    const watch = joined.key ? {op: 'watch', room: joined.code, key: joined.key} :
                               {op: 'watch', room: joined.code};
    return JSON.stringify(joined.watching ? watch :
                                            {op: 'rejoin', room: joined.code, token: joined.token});
  }

  // The room is lost for good: the program plays on alone, as it does without a server.
  function lose(joined, reason) {
    const open = socket;
    socket = null;
    forget(joined);
    if (open) open.close();
    hand(FrameKind.closed, new TextEncoder().encode(reason));
  }

  // The socket broke: open it again after a pause, while the time since the loss allows.
  function broken(joined, reason) {
    const mendable = joined.code !== '' && (joined.token !== '' || joined.watching) &&
                     !joined.refused;
    if (!mendable) {
      lose(joined, reason);
      return;
    }
    if (joined.lostAt < 0) {
      joined.lostAt = performance.now();
      joined.tries = 0;
      joined.deadline = setTimeout(() => lose(joined, reason), RejoinWithinMs);
      hand(FrameKind.interrupted, new Uint8Array(0));
    }
    const left = joined.lostAt + RejoinWithinMs - performance.now();
    const pause = FirstRejoinPauseMs * 2 ** joined.tries++;
    if (pause >= left) return;  // the deadline's timer loses the room
    joined.pause = setTimeout(() => connect(joined, again(joined)), pause);
  }

  function connect(joined, request) {
    const scheme = window.location.protocol === 'https:' ? 'wss://' : 'ws://';
    // The code in the address too, so a balancer in front of several servers routes by it; the
    // key only in the first message, never where a proxy's log keeps addresses.
    const code = JSON.parse(request).room;
    const query = code ? '?room=' + encodeURIComponent(code) : '';
    const opened = new WebSocket(scheme + window.location.host + '/rooms' + query);
    opened.binaryType = 'arraybuffer';
    opened.onopen = () => opened.send(request);
    opened.onmessage = (event) => {
      if (opened !== socket) return;
      if (typeof event.data === 'string') {
        if (noticed(joined, event.data)) {
          hand(FrameKind.text, new TextEncoder().encode(event.data));
          return;
        }
        const request = joined.instead;
        joined.instead = '';
        socket = null;
        opened.close();
        connect(joined, request);
        return;
      }
      const bytes = new Uint8Array(event.data);
      if (!OrvanRtc.signalled(bytes)) hand(FrameKind.relay, bytes);
    };
    opened.onclose = (event) => {
      if (opened !== socket) return;
      socket = null;
      // A close the server sent (a refusal, a member dropped as silent) is its last word.
      if (event.wasClean) {
        lose(joined, event.reason);
      } else {
        broken(joined, event.reason);
      }
    };
    socket = opened;
  }

  function open(request) {
    close();
    // instead: the join asked for, while the kept token's rejoin is tried first.
    const asked = JSON.parse(request);
    const joined = {code: '', token: '', key: asked.key ?? '', watching: false, refused: false,
                    lostAt: -1, tries: 0, pause: 0, deadline: 0, instead: ''};
    room = joined;
    const token = asked.op === 'join' ? keptToken(asked.room) : '';
    if (token !== '') {
      joined.instead = request;
      request = JSON.stringify({op: 'rejoin', room: asked.room.toUpperCase(), token: token});
    }
    OrvanRtc.start((bytes) => {
      if (room === joined && socket && socket.readyState === WebSocket.OPEN) socket.send(bytes);
    }, (stamped) => {
      if (room === joined) hand(FrameKind.channel, stamped);
    });
    connect(joined, request);
  }

  // The program's message, over the data channels and, where they do not reach, the relay
  // (while a lost socket is opened again, over the channels alone).
  function send(bytes) {
    if (!room) return;
    const carried = OrvanRtc.carry(bytes);
    if (!carried && socket && socket.readyState === WebSocket.OPEN) socket.send(bytes);
  }

  // Until `ms` have passed (never, for a negative), a key is typed or a frame comes in.
  function wait(ms) {
    const waits = [OrvanPage.nextInput(), new Promise((resolve) => { wakeRoom = resolve; })];
    if (ms >= 0) waits.push(OrvanPage.after(ms));
    return Promise.race(waits);
  }

  // Asks the program for a place: an op of Ops, and a room's code for joining or watching.
  // `text` in the program's memory, to be freed.
  function copied(text) {
    const size = lengthBytesUTF8(text) + 1;
    const at = _malloc(size);
    stringToUTF8(text, at, size);
    return at;
  }

  function choose(op, code, key = '') {
    OrvanPage.whenReady(() => {
      const at = copied(code);
      const keyAt = copied(key);
      const fault = UTF8ToString(_OrvanChooseRoom(op, at, keyAt));
      _free(at);
      _free(keyAt);
      OrvanPage.say(fault);
      if (fault === '') OrvanPage.wakeAll();
    });
  }

  // Hosting (or a quick match) throws away a game played here: a first ! (or the help's
  // button) in one asks, a second hosts, and any other key keeps the game.
  let hostAsked = null;

  function openRoom(op, question) {
    const inGame = OrvanPage.mode() === 'live' &&
                   ['running', 'waiting'].includes(canvas.dataset.state) && _OrvanAtMenu() === 0;
    if (inGame && hostAsked !== op) {
      hostAsked = op;
      OrvanPage.say(question);
      return;
    }
    hostAsked = null;
    choose(op, '');
  }

  function host() {
    openRoom(Ops.host, 'Zalozenim mistnosti skonci rozehrana hra. Zalozit: znovu !, hrat dal: ' +
                       'jina klavesa.');
  }

  // A seat in a public room that waits for players, or one of its own: its game begins by
  // itself within seconds, the computer in the seats nobody took.
  function quick() {
    openRoom(Ops.quick, texts[OrvanHelp.language()].quickAsk);
  }

  function button(id, label, action) {
    const made = document.createElement('button');
    made.type = 'button';
    made.id = id;
    made.textContent = label;
    made.addEventListener('click', (event) => {
      event.currentTarget.blur();  // Space and Enter go to the game, not to the button
      action();
    });
    return made;
  }

  function showInvite() {
    const stats = document.getElementById('room-stats');
    if (stats) stats.hidden = line === '';  // the figures are a room's
    const shown = document.getElementById('room-invite');
    if (!shown) return;
    shown.hidden = invite === '';
    shown.querySelector('a').textContent = invite;
    shown.querySelector('a').href = invite;
  }

  // The online part of the help, made again in the help's language whenever the help is.
  function addToHelp() {
    const text = texts[OrvanHelp.language()];
    const help = document.getElementById('help');
    const section = document.createElement('section');
    section.id = 'room';
    const title = document.createElement('h2');
    title.textContent = text.title;
    const code = document.createElement('input');
    code.id = 'room-code';
    code.placeholder = text.code;
    code.size = 8;
    code.maxLength = 16;
    code.autocomplete = 'off';
    const codeRow = document.createElement('p');
    codeRow.append(code, ' ', button('room-join', text.join, () => choose(Ops.join, code.value)),
                   ' ', button('room-watch', text.watch, () => choose(Ops.watch, code.value)));
    const inviteRow = document.createElement('p');
    inviteRow.id = 'room-invite';
    const copy = button('room-copy', text.copy,
                        () => OrvanPage.copyText(invite, copy, text.copied, text.selected));
    inviteRow.append(document.createElement('a'), ' ', copy);
    section.append(title, button('room-quick', text.quick, quick), ' ',
                   button('room-host', text.host, host), ' ',
                   button('room-stats', text.stats, () => _OrvanToggleStats()), codeRow,
                   inviteRow);
    help.append(section);
    showInvite();
    OrvanLayout.place();
  }

  // The room's own key, and the code's field, whose keys are its own and not the game's.
  window.addEventListener('keydown', (event) => {
    if (event.target.id === 'room-code') {
      event.stopImmediatePropagation();
      if (event.key === 'Enter') choose(Ops.join, event.target.value);
      return;
    }
    if (event.key !== '!' || event.ctrlKey || event.altKey || event.metaKey) {
      if (!modifierKeys.includes(event.key)) hostAsked = null;
      return;
    }
    event.preventDefault();
    event.stopImmediatePropagation();
    if (!event.repeat) host();
  }, true);
  document.addEventListener('orvanhelp', addToHelp);
  addToHelp();

  const asked = new URLSearchParams(window.location.search);
  if (asked.has('room')) {
    choose(asked.has('watch') ? Ops.watch : Ops.join, asked.get('room'), asked.get('key') ?? '');
  }

  return {
    open: open,
    close: close,
    send: send,
    wait: wait,
    // The room's line under the screen, and the host's invite link to copy ('' for none).
    showLine(shown, link) {
      line = shown;
      invite = link;
      showInvite();
      OrvanPage.setRoomLine(shown);
    },
    invite: () => invite,
  };
})();
