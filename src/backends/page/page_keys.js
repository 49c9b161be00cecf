// The players' own keys in the page: a key file, in the window's format, chosen with a picker
// in the help, read by the program's own parser (page_keys.cpp) and kept in the browser's
// storage for the next visit. A file refused is said in one line under the screen, naming the
// file and the line, and the keys stay as they were. Included in orvan.js after page.js.
var OrvanKeys = (function () {
  'use strict';
  // Far beyond any key file; a larger one is not read.
  const MaxKeyFileBytes = 1 << 20;
  const StoredText = 'orvan-keys';
  const StoredName = 'orvan-keys-name';

  const picker = document.createElement('input');
  picker.type = 'file';
  picker.id = 'keys-picker';
  picker.hidden = true;
  document.body.append(picker);

  function store(name, text) {
    try {
      if (text === '') {
        localStorage.removeItem(StoredText);
        localStorage.removeItem(StoredName);
      } else {
        localStorage.setItem(StoredText, text);
        localStorage.setItem(StoredName, name);
      }
    } catch (refused) {
      // No storage (a private window): the keys last until the page is left.
    }
  }

  // Hands the file's name and text to the program; returns its refusal, empty when the keys
  // are bound.
  function bind(name, text) {
    const named = new TextEncoder().encode(name);
    const bytes = new TextEncoder().encode(text);
    const at = _malloc(Math.max(1, named.length + bytes.length));
    HEAPU8.set(named, at);
    HEAPU8.set(bytes, at + named.length);
    const fault = UTF8ToString(_OrvanLoadKeys(at, named.length, bytes.length));
    _free(at);
    return fault;
  }

  let loaded = '';  // the name of the key file bound now, '' for the default keys
  let loadedText = '';

  // Under the help's key file buttons: which keys are in force, and a bound file's bindings as
  // it wrote them (its lines without comments; the program's parser has taken them).
  function showInHelp() {
    const defaults = document.getElementById('default-keys');
    if (!defaults) return;
    const old = document.getElementById('keys-in-force');
    if (old) old.remove();
    const shown = document.createElement('div');
    shown.id = 'keys-in-force';
    const says = document.createElement('p');
    says.textContent = loaded === '' ? OrvanHelp.text('defaultsInForce') :
                                       OrvanHelp.text('keysInForce').replace('NAME', loaded);
    shown.append(says);
    if (loaded !== '') {
      const list = document.createElement('dl');
      for (const line of loadedText.split('\n')) {
        const [action, key] = line.replace(/#.*/, '').trim().split(/\s+/);
        if (!action || !key) continue;
        const term = document.createElement('dt');
        term.textContent = key;
        const meaning = document.createElement('dd');
        meaning.textContent = action;
        list.append(term, meaning);
      }
      shown.append(list);
    }
    defaults.closest('ul').after(shown);
    OrvanLayout.place();
  }

  // Binds the keys and says in the line under the screen which are in force now.
  function load(name, text) {
    OrvanPage.whenReady(() => {
      const fault = bind(name, text);
      if (fault !== '') {
        OrvanPage.say(fault);
        return;
      }
      loaded = text === '' ? '' : name;
      loadedText = text;
      store(name, text);
      showInHelp();
      if (loaded === '') {
        OrvanPage.say(OrvanHelp.text('defaultsInForce'));
      } else {
        OrvanPage.say(OrvanHelp.text('keysLoaded').replace('NAME', loaded));
      }
    });
  }

  function loadFile(file) {
    if (file.size > MaxKeyFileBytes) {
      OrvanPage.say(`'${file.name}': longer than ${MaxKeyFileBytes} bytes`);
      return;
    }
    file.text().then((text) => load(file.name, text),
                     () => OrvanPage.say(`'${file.name}': cannot be read`));
  }

  document.addEventListener('click', (event) => {
    if (event.target.id === 'load-keys') picker.click();
    if (event.target.id === 'default-keys') load('', '');
  });
  picker.addEventListener('change', () => {
    if (picker.files.length > 0) loadFile(picker.files[0]);
    picker.value = '';
  });

  document.addEventListener('orvanhelp', showInHelp);
  showInHelp();

  // The keys kept from an earlier visit, said as a file chosen now is: they change what keys do.
  try {
    const text = localStorage.getItem(StoredText);
    if (text) load(localStorage.getItem(StoredName) || 'keys', text);
  } catch (refused) {
    // No storage: the default keys.
  }
  return {load: load, loaded: () => loaded};
})();
