// The page around flyby.js: reads the URL's n, clock, keys and replay into
// the program's arguments, scales the canvas, turns the browser's keys,
// wheel, double clicks and the touch pad into the driver's calls, keeps the
// scenario files in the browser's own store (IndexedDB) with a download
// link for each, and plays and offers replay files.
'use strict';
(function () {
  const params = new URLSearchParams(location.search);
  const n = params.get('n');
  const keys = params.get('keys');
  let clock = params.get('clock');
  if (clock === null || !/^-?\d+$/.test(clock)) {
    clock = String(Math.floor(Date.now() / 1000));
  }
  // The window's --pace: steps a second or max; the window's default.
  const pace = params.get('pace');
  const taken = takereplay();
  const replay = taken && !taken.missing ? taken : null;
  const recordpath = '/rec/flyby.replay';
  const args = ['--pace', pace !== null ? pace : '10000', '--record', recordpath];
  if (replay) {
    args.push('--replay', '/replay/' + replay.name, '--');
  } else {
    args.push('--clock', clock);
    if (keys !== null) {
      args.push('--keys', keys);
    }
    args.push('--');
    if (n !== null) {
      args.push(n);
    }
  }

  // A replay file dropped or picked is played by the page loaded anew with
  // ?replay=NAME: the file waits in the tab's session store until then.
  function takereplay() {
    const name = params.get('replay');
    if (name === null) {
      return null;
    }
    const kept = sessionStorage.getItem('flyby-replay');
    const got = kept !== null ? JSON.parse(kept) : null;
    if (!got || got.name !== name) {
      return {missing: name};
    }
    return got;
  }

  const stage = document.getElementById('stage');
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d');
  const image = context.createImageData(640, 480);
  const messages = document.getElementById('messages');
  const fileslist = document.getElementById('files');
  const linkfield = document.getElementById('link');
  const storedir = '/flyby';
  let running = false;

  // A message over the picture for a few seconds (sticky ones stay): the
  // picture keeps its size, in full screen and out.
  const messageshown = 5000;
  function say(text, sticky) {
    const line = document.createElement('div');
    line.textContent = text;
    messages.appendChild(line);
    while (messages.childNodes.length > 3) {
      messages.removeChild(messages.firstChild);
    }
    if (!sticky) {
      setTimeout(function () {
        line.remove();
      }, messageshown);
    }
  }

  // The largest scale that fits the stage (the screen, in full screen):
  // whole where a whole one fits, else the fraction that shows all of it.
  function fit() {
    // The stage's own fractional size: clientWidth rounds, and a rounded up
    // height would push the picture's edge off the screen.
    const box = stage.getBoundingClientRect();
    const room = Math.min(box.width / 640, box.height / 480);
    const scale = room >= 1 ? Math.floor(room) : room;
    canvas.style.width = 640 * scale + 'px';
    canvas.style.height = 480 * scale + 'px';
  }
  new ResizeObserver(fit).observe(stage);
  document.addEventListener('fullscreenchange', fit);

  // When full screen last ended: the Escape that ends it is the browser's.
  let fullscreenleft = -Infinity;
  document.addEventListener('fullscreenchange', function () {
    if (!document.fullscreenElement) {
      fullscreenleft = performance.now();
    }
  });

  function togglefullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(function () {});
    } else {
      // With the pad shown it goes full screen too: a touch screen has no
      // other keys.
      const shown = document.getElementById('pad').hidden ? stage : document.getElementById('main');
      shown.requestFullscreen().catch(function (error) {
        say('full screen refused: ' + error.message);
      });
    }
  }

  // --- the file store ---------------------------------------------------
  const links = new Map(); // name -> {time, url, anchor}
  let syncs = Promise.resolve();

  function sync() {
    syncs = syncs.then(function () {
      return new Promise(function (resolve) {
        Module.FS.syncfs(false, function (error) {
          if (error) {
            say('the file store cannot be written: ' + error);
          }
          resolve();
        });
      });
    });
    return syncs;
  }

  // Finds new and changed files: each gets a download link, and the store
  // is written back to IndexedDB.
  function lookatstore() {
    let changed = false;
    for (const name of Module.FS.readdir(storedir)) {
      const path = storedir + '/' + name;
      const stat = Module.FS.stat(path);
      if (!Module.FS.isFile(stat.mode)) {
        continue;
      }
      const time = stat.mtime.getTime() + ':' + stat.size;
      const old = links.get(name);
      if (old && old.time === time) {
        continue;
      }
      changed = true;
      const blob = new Blob([Module.FS.readFile(path)], {type: 'application/octet-stream'});
      const anchor = old ? old.anchor : document.createElement('a');
      if (old) {
        URL.revokeObjectURL(old.url);
      }
      const url = URL.createObjectURL(blob);
      anchor.href = url;
      anchor.download = name;
      anchor.textContent = name;
      anchor.title = 'download ' + name;
      if (!old) {
        fileslist.appendChild(anchor);
      }
      links.set(name, {time: time, url: url, anchor: anchor});
    }
    return changed ? sync() : syncs;
  }

  function storefiles(list) {
    let replayed = false;
    const reads = Array.from(list).map(function (file) {
      return file.arrayBuffer().then(function (buffer) {
        const bytes = new Uint8Array(buffer);
        if (isreplay(bytes)) {
          if (!replayed) {
            replayed = true;
            playreplay(file.name, bytes);
          }
          return;
        }
        Module.FS.writeFile(storedir + '/' + file.name, bytes);
        say('stored ' + file.name + ': press L and type its name to load it');
      });
    });
    return Promise.all(reads).then(lookatstore, function (error) {
      say('a file cannot be read: ' + error);
    });
  }

  window.addEventListener('dragover', function (event) {
    event.preventDefault();
  });
  window.addEventListener('drop', function (event) {
    event.preventDefault();
    storefiles(event.dataTransfer.files);
  });
  const picker = document.getElementById('picker');
  document.getElementById('pick').addEventListener('click', function () {
    picker.click();
  });
  picker.addEventListener('change', function () {
    storefiles(picker.files);
    picker.value = '';
  });

  // --- flying on from a shared link -------------------------------------
  // Once a link's key script has played, the picture stays and the run
  // waits; fly on (or any key) puts the visitor's own store in place of the
  // link's and hands the run to the page's keyboard.
  const flyonbutton = document.getElementById('flyon');
  let waitingflyon = false;
  let flown = false;

  function replayed() {
    waitingflyon = true;
    flyonbutton.hidden = false;
    say('a shared flight was replayed: fly on (or press a key) to go on from here', true);
  }

  function flyon() {
    if (!waitingflyon) {
      return;
    }
    waitingflyon = false;
    flyonbutton.hidden = true;
    messages.textContent = '';
    syncs = syncs.then(function () {
      for (const old of links.values()) {
        URL.revokeObjectURL(old.url);
      }
      links.clear();
      fileslist.textContent = '';
      Module.FS.mount(Module.IDBFS, {}, storedir);
      return new Promise(function (resolve) {
        Module.FS.syncfs(true, function (error) {
          if (error) {
            say('the file store cannot be read: ' + error);
          }
          resolve();
        });
      });
    }).then(function () {
      flown = true;
      running = true;
      lookatstore();
      Module._flybyflyon();
      wake();
      canvas.focus();
    });
  }
  flyonbutton.addEventListener('click', flyon);

  // The keys of the run so far: a link's script and what was flown after it.
  // The link's keys: the shared flight's own, then what was flown after it,
  // packed a few characters a key.
  function linkkeys() {
    const live = Module.UTF8ToString(Module._flybypackedkeys());
    if (keys === null) {
      return live;
    }
    return flown && live !== 'pack:' ? keys + ' ' + live : keys;
  }

  // --- replay files -----------------------------------------------------
  function isreplay(bytes) {
    return new TextDecoder().decode(bytes.subarray(0, 13)) === 'flyby-replay ';
  }

  function playreplay(name, bytes) {
    const base = name.replace(/^.*[\\/]/, '') || 'flyby.replay';
    try {
      sessionStorage.setItem('flyby-replay',
                             JSON.stringify({name: base, text: new TextDecoder().decode(bytes)}));
    } catch (error) {
      say('the replay ' + base + ' is too large for this browser: ' + error.message);
      return;
    }
    const query = new URLSearchParams();
    query.set('replay', base);
    if (pace !== null) {
      query.set('pace', pace);
    }
    location.search = '?' + query.toString();
  }

  // The run so far as a replay file: the page records every run.
  function currentreplay() {
    for (const name of Module.FS.readdir('/rec')) {
      const path = '/rec/' + name;
      if (Module.FS.isFile(Module.FS.stat(path).mode)) {
        return Module.FS.readFile(path, {encoding: 'utf8'});
      }
    }
    return null;
  }

  document.getElementById('savereplay').addEventListener('click', function () {
    const text = currentreplay();
    if (text === null) {
      say('this run has no replay file');
      return;
    }
    const anchor = document.createElement('a');
    anchor.href = URL.createObjectURL(new Blob([text], {type: 'text/plain'}));
    anchor.download = 'flyby.replay';
    anchor.click();
    setTimeout(function () {
      URL.revokeObjectURL(anchor.href);
    }, 10000);
    canvas.focus();
  });

  // --- the replay link --------------------------------------------------
  // Servers and browsers refuse addresses much longer than this; the keys
  // are packed (a few characters a key), but a long enough session still
  // passes it. (A test lowers it to see the refusal.)
  window.flybyLongestLink = 16384;

  function replaylink() {
    const query = new URLSearchParams();
    if (n !== null) {
      query.set('n', n);
    }
    query.set('clock', clock);
    if (pace !== null) {
      query.set('pace', pace);
    }
    query.set('keys', linkkeys());
    return location.origin + location.pathname + '?' + query.toString();
  }
  document.getElementById('copylink').addEventListener('click', function () {
    if (replay) {
      say('a replay has no link: share it as a replay file');
      canvas.focus();
      return;
    }
    const link = replaylink();
    const longest = window.flybyLongestLink;
    if (link.length > longest) {
      linkfield.hidden = true;
      say('this session is too long for a link (' + link.length + ' characters, at most ' +
          longest + '): nothing was copied; "replay file" keeps all of it');
      canvas.focus();
      return;
    }
    linkfield.value = link;
    linkfield.hidden = false;
    linkfield.select();
    const shown = function () {
      say('the link is shown below: copy it from there');
    };
    if (navigator.clipboard) {
      navigator.clipboard.writeText(link).then(function () {
        say('copied');
      }, shown);
    } else {
      shown();
    }
    canvas.focus();
  });

  // --- keys, wheel, double click ----------------------------------------
  // Wakes a run that waits for a key, once the event handler is done.
  function wake() {
    const go = Module.flybyWake;
    if (go) {
      setTimeout(go, 0);
    }
  }

  // Calls the driver with strings on the C stack. Not ccall: while the run
  // is suspended, ccall takes every call for one that suspended it, answers
  // a promise in place of the result and frees its stack only when the run
  // ends.
  function withstrings(texts, call) {
    const stack = Module.stackSave();
    try {
      return call.apply(null, texts.map(function (text) {
        return Module.allocateUTF8OnStack(text);
      }));
    } finally {
      Module.stackRestore(stack);
    }
  }

  // Keys flyby reads that still do what the browser does with them.
  const browserkeys = new Set(['F5', 'F11', 'F12']);

  window.addEventListener('keydown', function (event) {
    if (event.target instanceof HTMLInputElement) {
      return; // the link shown, the new field's N
    }
    if (event.altKey && event.key === 'Enter') {
      event.preventDefault();
      if (!event.repeat) {
        togglefullscreen();
      }
      return;
    }
    if (waitingflyon && !event.repeat && !['Tab', 'Shift', 'Control', 'Alt', 'Meta', 'Escape']
                                                 .includes(event.key)) {
      event.preventDefault();
      flyon();
      return;
    }
    if (!running) {
      return;
    }
    // Tab and Shift+Tab move the focus among the page's controls; the
    // Escape that leaves full screen is the browser's too.
    if (event.key === 'Tab') {
      return;
    }
    if (event.key === 'Escape' &&
        (document.fullscreenElement || performance.now() - fullscreenleft < 500)) {
      if (document.fullscreenElement) {
        event.preventDefault();
        document.exitFullscreen().catch(function () {});
      }
      return;
    }
    const mods = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
                 (event.metaKey ? 8 : 0);
    if (keydown(event.key, event.code, mods, event.repeat)) {
      if (!browserkeys.has(event.key)) {
        event.preventDefault();
      }
    }
  });
  window.addEventListener('keyup', function (event) {
    keyup(event.code);
  });

  // A key to the run, as the keyboard gives it and the pad presses it: true
  // when flyby reads it. Held until keyup, the driver repeats it.
  function keydown(key, code, mods, repeat) {
    if (!running) {
      return false;
    }
    const read = withstrings([key, code], function (k, c) {
      return Module._flybykeydown(k, c, mods, repeat ? 1 : 0);
    });
    if (read) {
      wake();
    }
    return read;
  }
  function keyup(code) {
    if (running) {
      withstrings([code], Module._flybykeyup);
    }
  }
  function pacestep(towards) {
    if (running) {
      Module._flybywheel(towards);
      wake();
    }
  }
  stage.addEventListener('wheel', function (event) {
    event.preventDefault();
    if (event.deltaY !== 0) {
      pacestep(event.deltaY > 0 ? 1 : -1);
    }
  }, {passive: false});
  stage.addEventListener('dblclick', togglefullscreen);

  // --- the overlay's buttons: the help card, the probe marker, Pause ------
  for (const [id, call] of [['help', '_flybyhelp'], ['marker', '_flybymarker'],
                            ['pause', '_flybypause']]) {
    const button = document.getElementById(id);
    button.addEventListener('click', function () {
      if (running) {
        button.setAttribute('aria-pressed', Module[call]() ? 'true' : 'false');
        wake();
      }
      canvas.focus();
    });
  }
  // A key ends a pause: the button shows it.
  window.addEventListener('keyup', function () {
    if (running && !Module._flybypaused()) {
      document.getElementById('pause').setAttribute('aria-pressed', 'false');
    }
  });

  // --- the touch pad ------------------------------------------------------
  // Shown on a touch screen and behind the pad button anywhere. Each button
  // presses the key the keyboard would, held while the finger stays on it
  // (the driver's typematic repeats it); load lists the store's files, and a
  // tap types the name at the prompt.
  const pad = document.getElementById('pad');
  const loadlist = document.getElementById('loadlist');

  function showpad(shown) {
    pad.hidden = !shown;
    fit();
  }
  if (navigator.maxTouchPoints > 0 || matchMedia('(pointer: coarse)').matches) {
    document.body.classList.add('touch');
    showpad(true);
  }
  document.getElementById('padtoggle').addEventListener('click', function () {
    showpad(pad.hidden);
  });

  for (const button of pad.querySelectorAll('button[data-code]')) {
    const key = button.dataset.key, code = button.dataset.code;
    let down = false;
    const release = function () {
      if (down) {
        down = false;
        button.classList.remove('held');
        keyup(code);
      }
    };
    button.addEventListener('pointerdown', function (event) {
      event.preventDefault();
      if (waitingflyon) {
        flyon(); // as any key does
        return;
      }
      button.setPointerCapture?.(event.pointerId);
      down = true;
      button.classList.add('held');
      keydown(key, code, 0, false);
    });
    button.addEventListener('pointerup', release);
    button.addEventListener('pointercancel', release);
    button.addEventListener('lostpointercapture', release);
  }
  document.getElementById('slower').addEventListener('click', function () {
    pacestep(1);
  });
  document.getElementById('faster').addEventListener('click', function () {
    pacestep(-1);
  });

  // Types text and Enter, a key at a time, as the keyboard would.
  function typeline(text) {
    for (const c of text) {
      const code = /[0-9]/.test(c) ? 'Digit' + c : /[a-z]/i.test(c) ? 'Key' + c.toUpperCase() : '';
      keydown(c, code, 0, false);
      keyup(code);
    }
    keydown('Enter', 'Enter', 0, false);
    keyup('Enter');
  }

  function listfiles() {
    loadlist.textContent = '';
    for (const name of Array.from(links.keys()).sort()) {
      const row = document.createElement('div');
      const load = document.createElement('button');
      load.type = 'button';
      load.className = 'name';
      load.textContent = name;
      load.addEventListener('click', function () {
        loadlist.hidden = true;
        typeline(name);
      });
      const remove = document.createElement('button');
      remove.type = 'button';
      remove.textContent = 'delete';
      remove.title = 'delete ' + name;
      remove.addEventListener('click', function () {
        if (confirm('delete ' + name + ' from this browser?')) {
          deletefile(name);
          listfiles();
        }
      });
      row.append(load, remove);
      loadlist.appendChild(row);
    }
    const close = document.createElement('button');
    close.type = 'button';
    close.id = 'loadclose';
    close.textContent = links.size ? 'close the list' : 'no files here: close';
    close.addEventListener('click', function () {
      loadlist.hidden = true;
    });
    loadlist.appendChild(close);
    loadlist.hidden = false;
  }
  document.getElementById('padload').addEventListener('click', listfiles);

  function deletefile(name) {
    const old = links.get(name);
    if (!old) {
      return;
    }
    URL.revokeObjectURL(old.url);
    old.anchor.remove();
    links.delete(name);
    try {
      Module.FS.unlink(storedir + '/' + name);
    } catch (error) {
      say('cannot delete ' + name + ': ' + error);
    }
    sync();
  }

  // A new field of N planets: the page loaded anew with that n (a clean
  // start of the program), at the same pace.
  document.getElementById('newfieldgo').addEventListener('click', function () {
    const query = new URLSearchParams();
    query.set('n', document.getElementById('fieldn').value);
    if (pace !== null) {
      query.set('pace', pace);
    }
    location.search = '?' + query.toString();
  });

  // --- what tests and links read ----------------------------------------
  window.flybyRaster = function () {
    const pixels = Module._flybyraster();
    return Module.HEAPU8.slice(pixels, pixels + 640 * 480);
  };
  window.flybyLink = replaylink;
  // The keys so far in the plain tokens, as the link's pack token reads.
  window.flybyKeys = function () {
    return Module.UTF8ToString(Module._flybykeys());
  };
  window.flybyReplay = currentreplay;
  // The run's keys in the plain tokens, the link's before they are packed.
  window.flybyRunKeys = function () {
    const live = Module.UTF8ToString(Module._flybykeys());
    if (keys === null) {
      return live;
    }
    return flown && live !== '' ? keys + ' ' + live : keys;
  };
  window.flybyFrames = function () {
    return Module._flybyframes();
  };
  // Resolves when every file of the store is in IndexedDB.
  window.flybySynced = function () {
    return lookatstore();
  };

  let lastlook = 0;
  window.Module = {
    arguments: args,
    print: say,
    // What the run says on stderr reaches the page as a note as well (see
    // flybyPage.note); the console keeps the rest.
    printErr: function (text) {
      console.error(text);
    },
    onAbort: function (what) {
      say('flyby stopped: ' + what);
    },
    preRun: [function () {
      Module.FS.mkdir('/rec');
      if (replay) {
        Module.FS.mkdir('/replay');
        Module.FS.writeFile('/replay/' + replay.name, replay.text);
      } else if (taken) {
        say('the replay ' + taken.missing + ' is no longer here: drop or pick it again');
      }
      Module.FS.mkdir(storedir);
      Module.FS.chdir(storedir);
      // A link's key script plays against a store of its own that starts
      // empty and is dropped with the page: the visitor's own files are
      // never read, written or replaced by a link.
      if (keys !== null) {
        return;
      }
      Module.FS.mount(Module.IDBFS, {}, storedir);
      Module.addRunDependency('store');
      Module.FS.syncfs(true, function (error) {
        if (error) {
          say('the file store cannot be read: ' + error);
        }
        lookatstore();
        Module.removeRunDependency('store');
      });
    }],
    onRuntimeInitialized: function () {
      window.flybyStart = performance.now();
      running = true;
      canvas.focus();
    },
    flybyPage: {
      show: function (pixels) {
        image.data.set(pixels);
        context.putImageData(image, 0, 0);
        const now = performance.now();
        if (now - lastlook > 250) {
          lastlook = now;
          lookatstore();
        }
      },
      // A save, a failed save or load, an unusable parameter.
      note: function (text) {
        window.flybyNotes = (window.flybyNotes || 0) + 1;
        say(text);
      },
      title: function (text) {
        document.title = text;
        if (/done$/.test(text)) {
          window.flybyEnd = performance.now();
          running = false;
          lookatstore();
          if (waitingflyon) {
            return;
          }
          if (keys === null || flown) {
            say('the run has ended: reload the page to fly again', true);
          }
        }
      },
      replayed: replayed,
    },
  };

  // The page's files kept for use offline (served over http(s) only: a
  // page opened from a file has no worker).
  if ('serviceWorker' in navigator && location.protocol.startsWith('http')) {
    navigator.serviceWorker.register('sw.js').catch((error) => {
      console.warn('flyby: no offline copy:', error.message);
    });
  }
})();
