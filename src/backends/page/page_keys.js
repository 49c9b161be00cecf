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

  function load(name, text) {
    OrvanPage.whenReady(() => {
      const fault = bind(name, text);
      if (fault !== '') {
        OrvanPage.say(fault);
        return;
      }
      loaded = text === '' ? '' : name;
      store(name, text);
      OrvanPage.say('');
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

  // The keys kept from an earlier visit.
  try {
    const text = localStorage.getItem(StoredText);
    if (text) load(localStorage.getItem(StoredName) || 'keys', text);
  } catch (refused) {
    // No storage: the default keys.
  }
  return {load: load, loaded: () => loaded};
})();
