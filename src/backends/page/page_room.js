// The page's place in a room on the server it came from. The browser's WebSocket only moves the
// room's frames to the program and back (page_room.cpp reads them), beside the data channels to
// the other pages (page_rtc.js); the help's online part hosts
// a room (or the key !), joins one by its code or watches it; the room's line stays under the
// screen while its game goes on. The page opened as /?room=CODE joins that room, as
// /?room=CODE&watch watches it. Included in orvan.js after page.js.
var OrvanRoom = (function () {
  'use strict';
  const texts = {
    cs: {
      title: 'Hra po siti', host: 'Zalozit mistnost (klavesa !)', code: 'kod mistnosti',
      join: 'Pripojit se', watch: 'Divat se', copy: 'Zkopirovat pozvanku',
      copied: 'Pozvanka je ve schrance.',
    },
    en: {
      title: 'Online', host: 'Host a room (key !)', code: 'room code', join: 'Join',
      watch: 'Watch', copy: 'Copy the invite', copied: 'The invite is on the clipboard.',
    },
  };
  const Ops = {host: 0, join: 1, watch: 2};  // as OrvanChooseRoom reads them

  let socket = null;
  let wakeRoom = null;
  let invite = '';

  // Hands a frame to the program: 0 text, 1 binary, 2 the socket closed (its reason).
  function hand(kind, bytes) {
    const at = _malloc(Math.max(1, bytes.length));
    HEAPU8.set(bytes, at);
    _OrvanRoomFrame(kind, at, bytes.length);
    _free(at);
    const resolve = wakeRoom;
    wakeRoom = null;
    if (resolve) resolve();
  }

  function close() {
    const open = socket;
    socket = null;
    OrvanRtc.reset();
    if (open) open.close();
  }

  // The server's notices tell the data channels who is in the room; anything else in them is
  // the program's to read.
  function noticed(text) {
    let notice;
    try {
      notice = JSON.parse(text);
    } catch (malformed) {
      return;
    }
    if (notice !== null && typeof notice === 'object') OrvanRtc.notice(notice);
  }

  function open(request) {
    close();
    const scheme = window.location.protocol === 'https:' ? 'wss://' : 'ws://';
    const opened = new WebSocket(scheme + window.location.host + '/rooms');
    opened.binaryType = 'arraybuffer';
    opened.onopen = () => opened.send(request);
    opened.onmessage = (event) => {
      if (opened !== socket) return;
      if (typeof event.data === 'string') {
        noticed(event.data);
        hand(0, new TextEncoder().encode(event.data));
        return;
      }
      const bytes = new Uint8Array(event.data);
      if (!OrvanRtc.signalled(bytes)) hand(1, bytes);
    };
    opened.onclose = (event) => {
      if (opened !== socket) return;
      socket = null;
      OrvanRtc.reset();
      hand(2, new TextEncoder().encode(event.reason));
    };
    socket = opened;
    OrvanRtc.start((bytes) => {
      if (opened === socket && opened.readyState === WebSocket.OPEN) opened.send(bytes);
    }, (stamped) => {
      if (opened === socket) hand(1, stamped);
    });
  }

  // The program's message, over the data channels and, where they do not reach, the relay.
  function send(bytes) {
    if (!socket || socket.readyState !== WebSocket.OPEN) return;
    if (!OrvanRtc.carry(bytes)) socket.send(bytes);
  }

  // Until `ms` have passed (never, for a negative), a key is typed or a frame comes in.
  function wait(ms) {
    const waits = [OrvanPage.nextInput(), new Promise((resolve) => { wakeRoom = resolve; })];
    if (ms >= 0) waits.push(OrvanPage.after(ms));
    return Promise.race(waits);
  }

  // Asks the program for a place: an op of Ops, and a room's code for joining or watching.
  function choose(op, code) {
    OrvanPage.whenReady(() => {
      const size = lengthBytesUTF8(code) + 1;
      const at = _malloc(size);
      stringToUTF8(code, at, size);
      const fault = UTF8ToString(_OrvanChooseRoom(op, at));
      _free(at);
      OrvanPage.say(fault);
      if (fault === '') OrvanPage.wakeAll();
    });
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
    inviteRow.append(document.createElement('a'), ' ', button('room-copy', text.copy, () => {
      navigator.clipboard.writeText(invite).then(() => OrvanPage.say(text.copied), () => {});
    }));
    section.append(title, button('room-host', text.host, () => choose(Ops.host, '')), codeRow,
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
    if (event.key !== '!' || event.ctrlKey || event.altKey || event.metaKey) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    if (!event.repeat) choose(Ops.host, '');
  }, true);
  document.addEventListener('orvanhelp', addToHelp);
  addToHelp();

  const asked = new URLSearchParams(window.location.search);
  if (asked.has('room')) choose(asked.has('watch') ? Ops.watch : Ops.join, asked.get('room'));

  return {
    open: open,
    close: close,
    send: send,
    wait: wait,
    // The room's line under the screen, and the host's invite link to copy ('' for none).
    showLine(line, link) {
      invite = link;
      showInvite();
      OrvanPage.setRoomLine(line);
    },
    invite: () => invite,
  };
})();
