// The help around the screen, in Czech or English by the browser's language and switchable: what
// the game is, each player's keys, the menu's symbols and what each waiting screen wants. The
// game's own screens stay as they are. Included at the top of orvan.js, before page_layout.js.
var OrvanHelp = (function () {
  'use strict';
  const texts = {
    cs: {
      label: 'Kolvar Orvan: herni obrazovka 640 x 480',
      fallback: 'Kolvar Orvan potrebuje prohlizec s platnem (canvas) a WebAssembly.',
      switchTo: 'English',
      about: 'Kazdy hrac ridi cerva, ktery za sebou nechava stopu. Kdo narazi do okraje ' +
          'nebo do jakekoli stopy, konci; vyhrava ten, kdo vydrzi nejdele.',
      keysTitle: 'Klavesy (podle polohy, jako na americke klavesnici)',
      players: ['Hrac 1', 'Hrac 2', 'Hrac 3'],
      turn: 'smer', colour: 'barva',
      computer: 'hraje', person: 'clovek',
      computerNote: 'Za hrace muze hrat pocitac (easy, normal, hard): vyber spusti novou hru ' +
          'v menu; pocet hracu je v menu. Odkaz muze volbu nest: ?bot=2,3 nebo ?bot=2:easy,3. ' +
          'V mistnosti hraje neobsazena mista pocitac (hard); hostitel muze v odkazu zvolit ' +
          '?empty=easy, normal nebo none (hra jen s obsazenymi misty).',
      turnNote: 'Jeden stisk zatoci; o 180 stupnu se otocit nelze. Hrac 1 muze ridit i ' +
          'cislicemi nad pismeny, a numericka klavesnice ridi i bez Num Lock.',
      menuTitle: 'Menu',
      menu: [
        ['S', 'zacit hru'], ['Q', 'konec programu'], ['+ -', 'pocet hracu'],
        ['* /', 'rychlost: znak rychlosti je ve stupnici vpravo tim rychlejsi'],
      ],
      screensTitle: 'Behem hry',
      screens: [
        ['libovolna klavesa', 'obrazovka s barvami hracu spusti hru'],
        ['Esc', 'prerusi hru'], ['Enter', 'po vysledku zpet do menu'],
      ],
      pageTitle: 'Stranka',
      page: [
        ['Alt+Enter', 'cela obrazovka (nebo dvojklik)'], ['Print Screen', 'snimek obrazovky (PNG)'],
        ['?', 'tato napoveda'], ['F3', 'v mistnosti sitove udaje pod obrazovkou'],
      ],
      recordingsTitle: 'Zaznamy',
      recording: 'Stahnout zaznam posledni hry',
      link: 'Zkopirovat odkaz na posledni hru',
      open: 'Otevrit zaznam (nebo soubor pretahnout na stranku)',
      replayKeys: [
        ['mezernik', 'pozastavit prehravani'], ['R', 'prehrat znovu od zacatku'],
        ['1 2 4', 'rychlost'], ['Esc', 'hrat sam'],
      ],
      replayOver: 'Zaznam prehran. Znovu: R. Hrat: libovolna klavesa nebo kliknuti.',
      cutOff: 'Zaznam byl useknut bez sveho konce; konci poslednim celym stiskem (MS ms). ',
      refused: 'Zaznam odmitnut: ',
      noRecording: 'Zatim neni zadna hra k ulozeni.',
      linkCopied: 'Odkaz na posledni hru je ve schrance.',
      linkSelected: 'Odkaz na posledni hru je vybrany v poli u tlacitka: zkopirujte ho (Ctrl+C).',
      pause: 'Pauza', resume: 'Pokracovat', again: 'Znovu', live: 'Hrat',
      ownKeysTitle: 'Vlastni klavesy',
      ownKeys: 'Radek na akci, napr. "player1-up KeyW", jako soubor klaves okna.',
      loadKeys: 'Nacist soubor klaves', defaultKeys: 'Vychozi klavesy',
      keysInForce: 'Plati klavesy ze souboru NAME (ostatni jsou vychozi):',
      defaultsInForce: 'Plati vychozi klavesy.',
      keysLoaded: 'Plati klavesy ze souboru NAME; napoveda je vypisuje. Zpet: Vychozi klavesy.',
    },
    en: {
      label: 'Kolvar Orvan: the 640 x 480 game screen',
      fallback: 'Kolvar Orvan needs a browser with canvas and WebAssembly.',
      switchTo: 'Cesky',
      about: 'Each player steers a worm that leaves a trail behind it. Whoever runs into the ' +
          'edge or any trail is out; the one who lasts longest wins.',
      keysTitle: 'Keys (by position, as on a US keyboard)',
      players: ['Player 1', 'Player 2', 'Player 3'],
      computer: 'played by', person: 'a person',
      computerNote: 'The computer can play any player (easy, normal, hard): a choice starts a ' +
          'fresh game in the menu; the number of players is set there. An address can carry ' +
          'the choice: ?bot=2,3 or ?bot=2:easy,3. In a room the computer plays the seats ' +
          'nobody holds (hard); the host\'s address may choose ?empty=easy, normal or none ' +
          '(a game of only the seats held).',
      turn: 'turn', colour: 'colour',
      turnNote: 'One press turns; a worm cannot turn straight back. Player 1 may steer with ' +
          'the digit row too, and the keypad steers with Num Lock off as well.',
      menuTitle: 'Menu (Czech)',
      menu: [
        ['S', 'start a game'], ['Q', 'quit'], ['+ -', 'number of players'],
        ['* /', 'speed: the further right its character in the chart, the faster'],
      ],
      screensTitle: 'In a game',
      screens: [
        ['any key', 'the players\' colours screen starts the game'], ['Esc', 'stops the game'],
        ['Enter', 'after the result, back to the menu'],
      ],
      pageTitle: 'The page',
      page: [
        ['Alt+Enter', 'full screen (or double-click)'], ['Print Screen', 'screenshot (PNG)'],
        ['?', 'this help'], ['F3', 'in a room, the network figures under the screen'],
      ],
      recordingsTitle: 'Recordings',
      recording: 'Download the last game\'s recording',
      link: 'Copy a link to the last game',
      open: 'Open a recording (or drop its file on the page)',
      replayKeys: [
        ['Space', 'hold the replay still'], ['R', 'replay from the start'], ['1 2 4', 'speed'],
        ['Esc', 'play yourself'],
      ],
      replayOver: 'Replay over. Again: R. Play: any key or a click.',
      cutOff: 'The recording was cut off without its end line; it stops at its last whole key ' +
          '(MS ms). ',
      refused: 'Recording refused: ',
      noRecording: 'No game to save yet.',
      linkCopied: 'The link to the last game is on the clipboard.',
      linkSelected: 'The link to the last game is selected in the field by the button: copy it ' +
          '(Ctrl+C).',
      pause: 'Pause', resume: 'Resume', again: 'Again', live: 'Play',
      ownKeysTitle: 'Own keys',
      ownKeys: 'One action a line, as "player1-up KeyW", as in the window\'s key file.',
      loadKeys: 'Load a key file', defaultKeys: 'Default keys',
      keysInForce: 'The keys of NAME are in force (the others are the defaults):',
      defaultsInForce: 'The default keys are in force.',
      keysLoaded: 'The keys of NAME are in force; the help lists them. Back: Default keys.',
    },
  };
  // Each player's keys as the menu draws them: the eight headings around the middle, colour.
  const playerKeys = [
    {turn: ['7 8 9', '4 \u00a0 6', '1 2 3'], colour: '+ -'},
    {turn: ['Q W E', 'A \u00a0 D', 'Z X C'], colour: 'T R'},
    {turn: ['U I O', 'J \u00a0 L', 'N M ,'], colour: '[ P'},
  ];
  const StoredLanguage = 'orvan-language';
  const BotLevels = ['easy', 'normal', 'hard'];

  // Each player's level in a choice such as "2:easy,3" (hard unless named), '' for a person.
  function botLevels(choice) {
    const levels = ['', '', ''];
    for (const part of choice.split(',')) {
      const [player, level = 'hard'] = part.split(':');
      if (/^[1-3]$/.test(player) && BotLevels.includes(level)) levels[player - 1] = level;
    }
    return levels;
  }

  function currentBotChoice() {
    if (typeof OrvanPage !== 'undefined') return OrvanPage.botChoice();
    return new URLSearchParams(window.location.search).get('bot') ?? '';
  }

  const canvas = document.getElementById('screen');
  const help = document.getElementById('help');
  let language = 'en';

  function element(tag, text, className) {
    const made = document.createElement(tag);
    if (text !== undefined) made.textContent = text;
    if (className) made.className = className;
    return made;
  }

  function keyList(rows) {
    const list = element('dl');
    for (const row of rows) list.append(element('dt', row[0]), element('dd', row[1]));
    return list;
  }

  function playersTable(text) {
    const table = element('table', undefined, 'players');
    const head = table.insertRow();
    head.append(element('td'));  // the corner: no header of its own
    for (const name of text.players) head.append(element('th', name));
    const turns = table.insertRow();
    turns.append(element('th', text.turn));
    for (const keys of playerKeys) {
      const cell = element('td', undefined, 'keys');
      for (const row of keys.turn) cell.append(element('div', row));
      turns.append(cell);
    }
    const colours = table.insertRow();
    colours.append(element('th', text.colour));
    for (const keys of playerKeys) colours.append(element('td', keys.colour, 'keys'));
    const computers = table.insertRow();
    computers.append(element('th', text.computer));
    const levels = botLevels(currentBotChoice());
    const selects = levels.map((level, index) => {
      const select = element('select');
      select.id = `bot-${index + 1}`;
      for (const value of ['', ...BotLevels]) {
        const option = element('option', value === '' ? text.person : value);
        option.value = value;
        select.append(option);
      }
      select.value = level;
      const cell = element('td');
      cell.append(select);
      computers.append(cell);
      return select;
    });
    for (const select of selects) {
      select.addEventListener('change', () => {
        const choice = selects.map((each, index) => (each.value === '' ? '' : `${index + 1}:${each.value}`))
            .filter((part) => part !== '').join(',');
        OrvanPage.chooseBots(choice);
      });
    }
    return table;
  }

  // A list of buttons, each [id, label].
  function buttonList(buttons) {
    const list = element('ul', undefined, 'recordings');
    for (const [id, label] of buttons) {
      const action = element('button', label);
      action.type = 'button';
      action.id = id;
      const item = element('li');
      item.append(action);
      list.append(item);
    }
    return list;
  }

  function show(chosen) {
    language = chosen;
    const text = texts[language];
    document.documentElement.lang = language;
    canvas.setAttribute('aria-label', text.label);
    canvas.textContent = text.fallback;
    const switcher = element('button', text.switchTo, 'language');
    switcher.type = 'button';
    switcher.lang = language === 'cs' ? 'en' : 'cs';
    switcher.addEventListener('click', () => {
      const other = language === 'cs' ? 'en' : 'cs';
      try {
        localStorage.setItem(StoredLanguage, other);
      } catch (refused) {
        // Storage refused (a private window): the choice lasts until the page is left.
      }
      show(other);
    });
    const actions = buttonList([['download-recording', text.recording],
                                ['link-recording', text.link], ['open-recording', text.open]]);
    const keyActions = buttonList([['load-keys', text.loadKeys],
                                   ['default-keys', text.defaultKeys]]);
    help.replaceChildren(
        switcher, element('h1', 'Kolvar Orvan'), element('p', text.about),
        element('h2', text.keysTitle), playersTable(text), element('p', text.turnNote),
        element('p', text.computerNote),
        element('h2', text.menuTitle), keyList(text.menu), element('h2', text.screensTitle),
        keyList(text.screens), element('h2', text.pageTitle), keyList(text.page),
        element('h2', text.recordingsTitle), actions, keyList(text.replayKeys),
        element('h2', text.ownKeysTitle), element('p', text.ownKeys), keyActions);
    help.dataset.language = language;
    if (typeof OrvanLayout !== 'undefined') OrvanLayout.place();
    document.dispatchEvent(new Event('orvanhelp'));
  }

  function initialLanguage() {
    let stored = null;
    try {
      stored = localStorage.getItem(StoredLanguage);
    } catch (refused) {
      // No storage: the browser's language decides.
    }
    if (stored === 'cs' || stored === 'en') return stored;
    const wanted = navigator.languages && navigator.languages.length ? navigator.languages :
                                                                       [navigator.language || ''];
    const first = wanted.find((name) => /^(cs|sk|en)\b/i.test(name)) || 'en';
    return /^(cs|sk)/i.test(first) ? 'cs' : 'en';
  }

  show(initialLanguage());
  return {
    language: () => language,
    show: show,
    // A text of the page's in the language shown.
    text: (key) => texts[language][key],
  };
})();
