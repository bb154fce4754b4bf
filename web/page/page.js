// The page around flyby.js: reads the URL's n, clock, keys, replay, gallery
// and watch into the program's arguments, scales the canvas, turns the
// browser's keys, wheel, double clicks, gamepads and the touch pad into the
// driver's calls, keeps the scenario files in the browser's own store
// (IndexedDB) with a download link for each, plays and offers replay files,
// shows the gallery, and starts the next run once one has ended.
'use strict';
(function () {
  const params = new URLSearchParams(location.search);
  // The window's --pace: steps a second or max; the window's default.
  const pace = params.get('pace');
  const recordpath = '/rec/flyby.replay';
  const storedir = '/flyby';
  // A thumbnail of a gallery entry, for the page that shows the gallery:
  // the entry played in a frame of its own, with no store and no worker.
  const thumb = params.has('thumb') && window.parent !== window;
  const watchasked = params.has('watch');

  // The run on screen: its planet count, clock and key script (a link's), or
  // the replay it plays, and whether it uses the visitor's own store.
  let n = params.get('n');
  let keys = params.get('keys');
  let clock = params.get('clock');
  if (clock === null || !/^-?\d+$/.test(clock)) {
    clock = nowclock();
  }
  const taken = takereplay();
  let replay = taken && taken.text !== undefined ? taken : null;
  let galleryname = null; // the gallery entry the run plays, if any
  let flown = false; // flown on from a link's script or a gallery entry

  function nowclock() {
    return String(Math.floor(Date.now() / 1000));
  }

  // The program's arguments (the program's name first) for a run.
  function commandline(run) {
    const line = ['flyby', '--pace', pace !== null ? pace : '10000', '--record', recordpath];
    if (run.replay) {
      line.push('--replay', '/replay/' + run.replay.name, '--');
      return line;
    }
    line.push('--clock', run.clock);
    if (run.keys !== null) {
      line.push('--keys', run.keys);
    }
    line.push('--');
    if (run.n !== null) {
      line.push(run.n);
    }
    return line;
  }
  const args = commandline({n, clock, keys, replay}).slice(1);

  // A file name the page's own stores can hold: no folder, nothing empty.
  function plainname(name) {
    return typeof name === 'string' && name !== '' && name !== '.' && name !== '..' &&
           !/[/\\\0]/.test(name) && name.length <= 255;
  }

  // A replay file dropped or picked is played by the page loaded anew with
  // ?replay=NAME: the file waits in the tab's session store until then. What
  // the store holds is read as any input is: anything but a replay kept by
  // this page is refused, and the page starts clean.
  function takereplay() {
    const name = params.get('replay');
    if (name === null) {
      return null;
    }
    let kept = null;
    try {
      kept = sessionStorage.getItem('flyby-replay');
    } catch (error) {
      return {broken: 'the tab\'s store cannot be read (' + error.message + ')'};
    }
    if (kept === null) {
      return {missing: name};
    }
    let got = null;
    try {
      got = JSON.parse(kept);
    } catch (error) {
      got = undefined;
    }
    let why = null;
    if (got === undefined) {
      why = 'it is not JSON';
    } else if (!got || typeof got !== 'object' || typeof got.text !== 'string') {
      why = 'it holds no replay text';
    } else if (!plainname(got.name)) {
      why = 'its name ' + JSON.stringify(got.name) + ' is no file name';
    }
    if (why !== null) {
      try {
        sessionStorage.removeItem('flyby-replay');
      } catch (error) {
        // refused all the same
      }
      return {broken: why};
    }
    if (got.name !== name) {
      return {missing: name};
    }
    return {name: got.name, text: got.text};
  }

  // The planet count a replay's run had: its last argument.
  function replaycount(text) {
    const found = text.split('\n').filter((line) => line.startsWith('arg ')).pop();
    return found === undefined ? null : found.slice(4);
  }

  const main = document.getElementById('main');
  const stage = document.getElementById('stage');
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d');
  const image = context.createImageData(640, 480);
  const messages = document.getElementById('messages');
  const card = document.getElementById('card');
  const fileslist = document.getElementById('files');
  const linkfield = document.getElementById('link');
  const pausebutton = document.getElementById('pause');
  const againbutton = document.getElementById('again');
  // What the run does: starting, flying, waiting to fly on, or ended.
  let running = false;
  let ended = false;
  let ready = false; // the program is running and takes calls

  // --- notes --------------------------------------------------------------
  // One place for every note: along the picture's foot, drawn on the canvas
  // where the picture is shown large enough to read its text, else as the
  // page's own text over the picture. Each goes after a few seconds (sticky
  // ones when the next comes); the list keeps the latest few for screen
  // readers either way.
  const messageshown = 4000;
  let canvastext = true;
  const pending = []; // said before the program could draw them

  function addline(text, sticky) {
    for (const old of messages.querySelectorAll('.sticky')) {
      old.remove();
    }
    const line = document.createElement('div');
    line.textContent = text;
    if (sticky) {
      line.className = 'sticky';
    }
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

  function say(text, sticky) {
    addline(text, sticky);
    if (!ready) {
      pending.push([text, sticky]);
      return;
    }
    withstrings([text], function (t) {
      Module._flybycanvasnote(t, sticky ? 1 : 0);
    });
  }

  // The largest scale that fits the stage (the screen, in full screen):
  // whole where a whole one fits, else the fraction that shows all of it.
  // Below 1 the canvas's own text would be too small to read.
  function fit() {
    // The stage's own fractional size: clientWidth rounds, and a rounded up
    // height would push the picture's edge off the screen.
    const box = stage.getBoundingClientRect();
    const room = Math.min(box.width / 640, box.height / 480);
    const scale = room >= 1 ? Math.floor(room) : room;
    canvas.style.width = 640 * scale + 'px';
    canvas.style.height = 480 * scale + 'px';
    const large = scale >= 0.95 || box.width === 0;
    if (large !== canvastext) {
      canvastext = large;
      document.body.classList.toggle('smalltext', !large);
      if (ready) {
        Module._flybycanvastext(large ? 1 : 0);
      }
      showcard();
    }
  }
  new ResizeObserver(fit).observe(stage);
  document.addEventListener('fullscreenchange', fit);

  // The help card as the page's own text, where the canvas draws none.
  function showcard() {
    const shown = ready && !canvastext && Module._flybyhelpshown() !== 0;
    card.hidden = !shown;
    if (shown) {
      card.textContent = Module.UTF8ToString(Module._flybyhelptext());
    }
  }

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
      const shown = document.getElementById('pad').hidden ? stage : main;
      shown.requestFullscreen().catch(function (error) {
        say('full screen refused: ' + error.message);
      });
    }
  }

  // --- the file store ---------------------------------------------------
  // The visitor's own store is IndexedDB behind /flyby; a link's key script
  // and a gallery entry play against a store of their own there, which
  // starts empty and is dropped when the visitor flies on.
  const links = new Map(); // name -> {time, url, anchor}
  let syncs = Promise.resolve();
  let ownstore = false;

  function syncstore(populate) {
    return new Promise(function (resolve) {
      Module.FS.syncfs(populate, function (error) {
        if (error) {
          say('the file store cannot be ' + (populate ? 'read: ' : 'written: ') + error);
        }
        resolve();
      });
    });
  }

  function sync() {
    if (ownstore) {
      syncs = syncs.then(function () {
        return syncstore(false);
      });
    }
    return syncs;
  }

  function forgetlinks() {
    for (const old of links.values()) {
      URL.revokeObjectURL(old.url);
    }
    links.clear();
    fileslist.textContent = '';
  }

  // Puts the visitor's own store (own) or an empty one of the run's own at
  // /flyby, once every earlier write is done.
  function usestore(own) {
    syncs = syncs.then(function () {
      if (own === ownstore) {
        return own ? null : clearprivate();
      }
      forgetlinks();
      if (own) {
        Module.FS.mount(Module.IDBFS, {}, storedir);
        ownstore = true;
        return syncstore(true);
      }
      return syncstore(false).then(function () {
        Module.FS.unmount(storedir);
        ownstore = false;
        clearprivate();
      });
    }).then(function () {
      lookatstore();
    });
    return syncs;
  }

  function clearprivate() {
    forgetlinks();
    for (const name of Module.FS.readdir(storedir)) {
      const path = storedir + '/' + name;
      if (Module.FS.isFile(Module.FS.stat(path).mode)) {
        Module.FS.unlink(path);
      }
    }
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

  // Whether anything at all has the name in the store.
  function held(name) {
    try {
      Module.FS.lstat(storedir + '/' + name);
      return true;
    } catch (error) {
      return false;
    }
  }

  // An added file never replaces anything: a name already held goes on to
  // NAME-2, NAME-3, ... and the note says which name it got.
  function freename(name) {
    if (!held(name)) {
      return name;
    }
    for (let i = 2; ; ++i) {
      const other = name + '-' + i;
      if (!held(other)) {
        return other;
      }
    }
  }

  // The same bounds as every replay the run reads.
  const longestreplay = 64 * 1024 * 1024;

  function storefiles(list) {
    let replayed = false;
    const reads = Array.from(list).map(function (file) {
      if (file.size > longestreplay) {
        say(file.name + ' is larger than 64 MiB: not taken');
        return null;
      }
      return file.arrayBuffer().then(function (buffer) {
        const bytes = new Uint8Array(buffer);
        if (isreplay(bytes)) {
          if (!replayed) {
            replayed = true;
            playreplay(file.name, bytes);
          }
          return;
        }
        const base = file.name.replace(/^.*[\\/]/, '');
        if (!plainname(base)) {
          say('a file called ' + JSON.stringify(file.name) + ' cannot be stored');
          return;
        }
        const name = freename(base);
        Module.FS.writeFile(storedir + '/' + name, bytes);
        say(name === base ? 'stored ' + name + ': press L and type its name to load it'
                          : 'stored ' + base + ' as ' + name + ', since ' + base +
                                ' is here already: press L and type ' + name + ' to load it');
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

  // --- flying on from a shared link or a gallery entry --------------------
  // Once a link's key script (or an entry) has played, the picture stays and
  // the run waits; fly on (or any key) puts the visitor's own store in place
  // of the run's own and hands the run to the page's keyboard.
  const flyonbutton = document.getElementById('flyon');
  let waitingflyon = false;

  function replayed() {
    if (watching || thumb) {
      return; // watch mode moves on by itself
    }
    waitingflyon = true;
    flyonbutton.hidden = false;
    say((galleryname !== null ? 'the gallery\'s ' + galleryname + ' has played'
                              : 'a shared flight was replayed') +
        ': fly on (or press a key) to go on from here', true);
    awake();
  }

  function flyon() {
    if (!waitingflyon) {
      return;
    }
    waitingflyon = false;
    flyonbutton.hidden = true;
    messages.textContent = '';
    usestore(true).then(function () {
      flown = true;
      running = true;
      Module._flybyflyon();
      wake();
      awake();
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

  // --- the next run -------------------------------------------------------
  // Once a run has ended the picture stays; again (or a tap on the picture)
  // starts a new one without a reload: a new clock, the same planet count,
  // the visitor's own store. A gallery entry and watch mode start runs the
  // same way, ending the one on screen first.
  let nextrun = null;

  function startrun(run) {
    nextrun = run;
    againbutton.hidden = true;
    flyonbutton.hidden = true;
    waitingflyon = false;
    if (!ended) {
      running = false;
      Module._flybystop();
      wake();
      return; // on once it has ended
    }
    launch();
  }

  function launch() {
    const run = nextrun;
    if (run.replay) {
      Module.FS.writeFile('/replay/' + run.replay.name, run.replay.text);
    }
    usestore(run.own).then(function () {
      if (nextrun !== run) {
        return; // another was asked for meanwhile
      }
      nextrun = null;
      n = run.n;
      keys = run.keys;
      clock = run.clock;
      replay = run.replay || null;
      galleryname = run.gallery || null;
      flown = false;
      ended = false;
      running = true;
      messages.textContent = '';
      Module._flybyholdflyon(galleryname !== null ? 1 : 0);
      withstrings([commandline(run).join('\n')], Module._flybyrestart);
      if (watching) {
        window.flybyWatched += 1;
      }
      pausebutton.setAttribute('aria-pressed', 'false');
      wake();
      awake();
      canvas.focus();
    });
  }

  function again() {
    if (!ended || nextrun) {
      return;
    }
    startrun({n: replay ? replaycount(replay.text) : n, clock: nowclock(), keys: null,
              replay: null, own: true});
  }
  againbutton.addEventListener('click', again);
  canvas.addEventListener('click', function () {
    if (ended && !watching && performance.now() - leftwatch > 500) {
      again();
    }
  });

  function runended() {
    running = false;
    ended = true;
    window.flybyEnd = performance.now();
    lookatstore();
    awake();
    if (nextrun) {
      launch();
      return;
    }
    if (watching) {
      watchnext();
      return;
    }
    againbutton.hidden = false;
    say('the run has ended: again (or a tap on the picture) starts a new one', true);
  }

  // --- replay files -----------------------------------------------------
  function isreplay(bytes) {
    return new TextDecoder().decode(bytes.subarray(0, 13)) === 'flyby-replay ';
  }

  function playreplay(name, bytes) {
    const base = name.replace(/^.*[\\/]/, '');
    const kept = plainname(base) ? base : 'flyby.replay';
    try {
      sessionStorage.setItem('flyby-replay',
                             JSON.stringify({name: kept, text: new TextDecoder().decode(bytes)}));
    } catch (error) {
      say('the replay ' + kept + ' is too large for this browser: ' + error.message);
      return;
    }
    const query = new URLSearchParams();
    query.set('replay', kept);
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

  function download(blob, name) {
    const anchor = document.createElement('a');
    anchor.href = URL.createObjectURL(blob);
    anchor.download = name;
    anchor.click();
    setTimeout(function () {
      URL.revokeObjectURL(anchor.href);
    }, 10000);
  }

  document.getElementById('savereplay').addEventListener('click', function () {
    const text = currentreplay();
    if (text === null) {
      say('this run has no replay file');
      return;
    }
    download(new Blob([text], {type: 'text/plain'}), 'flyby.replay');
    canvas.focus();
  });

  // --- the picture as a PNG -----------------------------------------------
  // The page has no Print Screen: this button saves the raster (never the
  // overlay) as the same bytes flyby-headless --png writes at that step: a
  // 4-bit palette image, unfiltered rows, zlib's default compression in
  // chunks of 8192 bytes, no other chunk.
  const palette = [0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
                   0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff];
  const crctable = (function () {
    const table = new Uint32Array(256);
    for (let i = 0; i < 256; ++i) {
      let c = i;
      for (let k = 0; k < 8; ++k) {
        c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
      }
      table[i] = c >>> 0;
    }
    return table;
  })();

  function pngchunk(type, body) {
    const out = new Uint8Array(12 + body.length);
    const view = new DataView(out.buffer);
    view.setUint32(0, body.length);
    for (let i = 0; i < 4; ++i) {
      out[4 + i] = type.charCodeAt(i);
    }
    out.set(body, 8);
    let crc = 0xffffffff;
    for (let i = 4; i < 8 + body.length; ++i) {
      crc = crctable[(crc ^ out[i]) & 255] ^ (crc >>> 8);
    }
    view.setUint32(8 + body.length, (crc ^ 0xffffffff) >>> 0);
    return out;
  }

  function rasterpng(pixels) {
    const rows = new Uint8Array(480 * 321);
    for (let y = 0; y < 480; ++y) {
      for (let x = 0; x < 640; x += 2) {
        rows[y * 321 + 1 + x / 2] = pixels[y * 640 + x] << 4 | pixels[y * 640 + x + 1];
      }
    }
    const header = new Uint8Array(13);
    new DataView(header.buffer).setUint32(0, 640);
    new DataView(header.buffer).setUint32(4, 480);
    header.set([4, 3, 0, 0, 0], 8);
    const colours = new Uint8Array(48);
    palette.forEach(function (c, i) {
      colours.set([c >> 16, (c >> 8) & 255, c & 255], 3 * i);
    });
    const data = pako.deflate(rows, {level: 6});
    const parts = [new Uint8Array([137, 80, 78, 71, 13, 10, 26, 10]), pngchunk('IHDR', header),
                   pngchunk('PLTE', colours)];
    for (let at = 0; at < data.length; at += 8192) {
      parts.push(pngchunk('IDAT', data.subarray(at, at + 8192)));
    }
    parts.push(pngchunk('IEND', new Uint8Array(0)));
    return new Blob(parts, {type: 'image/png'});
  }

  document.getElementById('png').addEventListener('click', function () {
    if (!ready) {
      return;
    }
    download(rasterpng(window.flybyRaster()), 'flyby.png');
    say('the picture is saved as flyby.png');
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

  // Web Share where the browser has it (a phone's share sheet), else the
  // clipboard, else the link shown to copy by hand.
  if (navigator.share) {
    document.getElementById('copylink').textContent = 'share link';
  }
  document.getElementById('copylink').addEventListener('click', function () {
    if (replay || galleryname !== null) {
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
    const copy = function () {
      if (navigator.clipboard) {
        navigator.clipboard.writeText(link).then(function () {
          say('copied');
        }, shown);
      } else {
        shown();
      }
    };
    if (navigator.share) {
      navigator.share({title: 'flyby', url: link}).then(function () {
        say('shared');
      }, function (error) {
        if (error.name !== 'AbortError') {
          copy(); // no share here after all
        }
      });
    } else {
      copy();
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
  const onlymodifiers = ['Tab', 'Shift', 'Control', 'Alt', 'Meta', 'Escape'];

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
    if (watching) {
      if (!['Shift', 'Control', 'Alt', 'Meta'].includes(event.key)) {
        event.preventDefault();
        leavewatch();
      }
      return;
    }
    if (waitingflyon && !event.repeat && !onlymodifiers.includes(event.key)) {
      event.preventDefault();
      flyon();
      return;
    }
    // The Pause key pauses, as in the window; it is no key of the run's.
    if (event.key === 'Pause') {
      event.preventDefault();
      if (!event.repeat) {
        togglepause();
      }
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
  // The pause button shows the run's own state at every frame: a key, a
  // pad button or a gamepad ends a pause alike.
  function showpaused() {
    const paused = ready && Module._flybypaused() !== 0;
    pausebutton.setAttribute('aria-pressed', paused ? 'true' : 'false');
    document.body.classList.toggle('paused', paused);
    return paused;
  }

  function togglepause() {
    if (running) {
      Module._flybypause();
      wake();
      showpaused();
      awake();
    }
  }

  for (const [id, call] of [['help', '_flybyhelp'], ['marker', '_flybymarker']]) {
    const button = document.getElementById(id);
    button.addEventListener('click', function () {
      if (running) {
        button.setAttribute('aria-pressed', Module[call]() ? 'true' : 'false');
        wake();
        showcard();
      }
      canvas.focus();
    });
  }
  pausebutton.addEventListener('click', function () {
    togglepause();
    canvas.focus();
  });

  // --- the touch pad ------------------------------------------------------
  // Shown on a touch screen and behind the pad button anywhere. Each button
  // presses the key the keyboard would, held while the finger stays on it
  // (the driver's typematic repeats it); load lists the store's files, and a
  // tap types the name at the prompt.
  const pad = document.getElementById('pad');
  const loadlist = document.getElementById('loadlist');
  const touch = navigator.maxTouchPoints > 0 || matchMedia('(pointer: coarse)').matches;

  function showpad(shown) {
    pad.hidden = !shown;
    fit();
  }
  if (touch) {
    document.body.classList.add('touch');
    showpad(true);
  }
  document.getElementById('padtoggle').addEventListener('click', function () {
    showpad(pad.hidden);
  });
  // The N box shows the planet count the run was asked for.
  if (n !== null && /^-?\d+$/.test(n) && Number(n) >= -1 && Number(n) <= 20) {
    document.getElementById('fieldn').value = n;
  }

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

  // The load button's list. With files here, a tap on one loads it (and
  // closing the list leaves the prompt to the keyboard); with none, the
  // list says so and closing it answers the prompt with no name, so the
  // flight goes on.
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
    const empty = links.size === 0;
    if (empty) {
      const said = document.createElement('p');
      said.textContent = 'No files in this browser yet: save one (S), or add files from the bar.';
      loadlist.appendChild(said);
    }
    const close = document.createElement('button');
    close.type = 'button';
    close.id = 'loadclose';
    close.textContent = empty ? 'no files here: close' : 'close the list';
    close.addEventListener('click', function () {
      loadlist.hidden = true;
      if (empty) {
        typeline('');
      }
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

  // --- gamepads -----------------------------------------------------------
  // The standard mapping, as the window reads a game controller: the d-pad
  // and the left stick kick the eight ways (one kick a push, repeated while
  // held on the keyboard's timing), the face buttons are 5, space and
  // Enter, Start pauses, the shoulders pace. They press the keys they stand
  // for, so a run records and replays them as keys.
  // South (A) stops, east (B) relaunches, west (X) is Enter.
  const facebuttons = [[0, '5', 'Digit5'], [1, ' ', 'Space'], [2, 'Enter', 'Enter']];
  const compass = {'-1,-1': '7', '0,-1': '8', '1,-1': '9', '-1,0': '4', '1,0': '6',
                   '-1,1': '1', '0,1': '2', '1,1': '3'};
  const padstate = new Map(); // gamepad index -> {pressed, kick}
  let padpolling = false;

  function pressedon(pad, i) {
    return pad.buttons[i] !== undefined && pad.buttons[i].pressed;
  }

  function padkick(pad) {
    let x = 0, y = 0;
    const stick = 0.5;
    if (pressedon(pad, 14) || pad.axes[0] < -stick) x = -1;
    if (pressedon(pad, 15) || pad.axes[0] > stick) x = 1;
    if (pressedon(pad, 12) || pad.axes[1] < -stick) y = -1;
    if (pressedon(pad, 13) || pad.axes[1] > stick) y = 1;
    return compass[x + ',' + y] || null;
  }

  // Anything pressed that was not: what a key would do at that moment.
  function padpress(what) {
    if (watching) {
      leavewatch();
    } else if (waitingflyon) {
      flyon();
    } else if (ended) {
      again();
    } else if (what) {
      what();
    }
  }

  function pollpads() {
    const pads = navigator.getGamepads ? Array.from(navigator.getGamepads()) : [];
    let any = false;
    for (const gamepad of pads) {
      if (!gamepad || !gamepad.connected) {
        continue;
      }
      any = true;
      const was = padstate.get(gamepad.index) || {pressed: new Set(), kick: null};
      const now = new Set();
      gamepad.buttons.forEach(function (button, i) {
        if (button.pressed) {
          now.add(i);
        }
      });
      const went = (i) => now.has(i) && !was.pressed.has(i);
      const kick = padkick(gamepad);
      if (kick !== was.kick) {
        if (was.kick) {
          keyup('Digit' + was.kick);
        }
        if (kick) {
          padpress(function () {
            keydown(kick, 'Digit' + kick, 0, false);
          });
        }
      }
      for (const [i, key, code] of facebuttons) {
        if (went(i)) {
          padpress(function () {
            keydown(key, code, 0, false);
          });
        } else if (!now.has(i) && was.pressed.has(i)) {
          keyup(code);
        }
      }
      if (went(9)) {
        padpress(togglepause);
      }
      if (went(4)) {
        padpress(function () {
          pacestep(1);
        });
      }
      if (went(5)) {
        padpress(function () {
          pacestep(-1);
        });
      }
      padstate.set(gamepad.index, {pressed: now, kick: kick});
    }
    padpolling = any;
    if (any) {
      requestAnimationFrame(pollpads);
    }
  }

  window.addEventListener('gamepadconnected', function (event) {
    say('gamepad ' + event.gamepad.id + ' connected: the d-pad or left stick kicks, ' +
        'the face buttons are 5, space and Enter, Start pauses, the shoulders pace');
    if (!padpolling) {
      padpolling = true;
      requestAnimationFrame(pollpads);
    }
  });
  window.addEventListener('gamepaddisconnected', function (event) {
    padstate.delete(event.gamepad.index);
    say('gamepad ' + event.gamepad.id + ' disconnected');
  });

  // --- the screen kept on -------------------------------------------------
  // While a flight is on screen the page holds a wake lock, so that a phone
  // does not dim during a long orbit; it lets go when the page is hidden,
  // paused, or the run has ended (the browser drops it when hidden anyway).
  let wakelock = null;
  let asking = false;

  function wanted() {
    return (running || watching) && !ended && !waitingflyon && !showpaused() &&
           document.visibilityState === 'visible';
  }

  function awake() {
    if (!navigator.wakeLock) {
      return;
    }
    if (wanted() && !wakelock && !asking) {
      asking = true;
      navigator.wakeLock.request('screen').then(function (lock) {
        asking = false;
        wakelock = lock;
        lock.addEventListener('release', function () {
          if (wakelock === lock) {
            wakelock = null;
          }
        });
        if (!wanted()) {
          awake();
        }
      }, function () {
        asking = false; // refused (no permission, a battery saver): the screen may dim
      });
    } else if (!wanted() && wakelock) {
      const lock = wakelock;
      wakelock = null;
      lock.release().catch(function () {});
    }
  }
  document.addEventListener('visibilitychange', awake);

  // --- the gallery ----------------------------------------------------------
  // gallery/gallery.txt lists the entries (NAME caption words, # comments),
  // each gallery/NAME.replay. The panel shows a thumbnail of each, made by
  // playing it in a hidden frame of its own; a tap plays it here against a
  // store of its own, as a link does, with fly on at its end.
  const gallerypanel = document.getElementById('gallery');
  const gallerylist = document.getElementById('gallerylist');
  let gallery = null; // promise of [{name, caption}]

  function readgallery() {
    if (!gallery) {
      gallery = fetch('gallery/gallery.txt').then(function (response) {
        if (!response.ok) {
          throw new Error('the gallery is not here (' + response.status + ')');
        }
        return response.text();
      }).then(function (text) {
        const entries = [];
        for (const line of text.split('\n')) {
          const found = /^([A-Za-z0-9][A-Za-z0-9._-]*)(?: (.*))?$/.exec(line.trimEnd());
          if (line.startsWith('#') || !found) {
            continue;
          }
          entries.push({name: found[1], caption: found[2] || ''});
        }
        return entries;
      });
      gallery.catch(function () {
        gallery = null; // asked again next time
      });
    }
    return gallery;
  }

  function entryreplay(name) {
    return fetch('gallery/' + encodeURIComponent(name) + '.replay').then(function (response) {
      if (!response.ok) {
        throw new Error('the gallery has no ' + name + ' (' + response.status + ')');
      }
      return response.text();
    }).then(function (text) {
      return {name: name + '.replay', text: text};
    });
  }

  function playentry(name) {
    return entryreplay(name).then(function (entry) {
      startrun({n: replaycount(entry.text), clock: nowclock(), keys: null, replay: entry,
                own: false, gallery: name});
    }, function (error) {
      say(error.message);
      throw error;
    });
  }

  // Thumbnails, one at a time: each frame plays its entry unpaced.
  const thumbs = [];
  let thumbing = false;

  function nextthumb() {
    if (thumbing || thumbs.length === 0) {
      return;
    }
    thumbing = true;
    const [name, target] = thumbs.shift();
    const frame = document.createElement('iframe');
    frame.className = 'thumbframe';
    frame.setAttribute('aria-hidden', 'true');
    frame.tabIndex = -1;
    const done = function (pixels) {
      window.removeEventListener('message', listen);
      frame.remove();
      if (pixels) {
        drawthumb(target, pixels);
      }
      thumbing = false;
      nextthumb();
    };
    const listen = function (event) {
      if (event.source === frame.contentWindow && event.data && event.data.thumb === name) {
        done(event.data.pixels);
      }
    };
    window.addEventListener('message', listen);
    setTimeout(function () {
      if (frame.isConnected) {
        done(null);
      }
    }, 60000);
    frame.src = 'index.html?' + new URLSearchParams({gallery: name, pace: 'max', thumb: '1'});
    document.body.appendChild(frame);
  }

  // A quarter of the size: a block shows the brightest colour in it, so
  // a one-pixel trail stays in sight.
  const brightness = [0, 1, 2, 3, 1, 2, 2, 5, 4, 6, 7, 8, 6, 7, 9, 10];
  function drawthumb(target, pixels) {
    const small = target.getContext('2d');
    const out = small.createImageData(160, 120);
    for (let y = 0; y < 120; ++y) {
      for (let x = 0; x < 160; ++x) {
        let best = 0;
        for (let dy = 0; dy < 4; ++dy) {
          for (let dx = 0; dx < 4; ++dx) {
            const c = pixels[(4 * y + dy) * 640 + 4 * x + dx] & 15;
            if (brightness[c] > brightness[best]) {
              best = c;
            }
          }
        }
        const rgb = palette[best], at = 4 * (y * 160 + x);
        out.data.set([rgb >> 16, (rgb >> 8) & 255, rgb & 255, 255], at);
      }
    }
    small.putImageData(out, 0, 0);
  }

  function showgallery() {
    gallerypanel.hidden = !gallerypanel.hidden;
    document.getElementById('gallerybutton')
        .setAttribute('aria-pressed', gallerypanel.hidden ? 'false' : 'true');
    if (gallerypanel.hidden || gallerylist.childElementCount > 0) {
      return;
    }
    readgallery().then(function (entries) {
      if (entries.length === 0) {
        gallerylist.textContent = 'The gallery is empty.';
        return;
      }
      for (const entry of entries) {
        const button = document.createElement('button');
        button.type = 'button';
        button.className = 'entry';
        button.dataset.name = entry.name;
        button.title = 'play ' + entry.name;
        const picture = document.createElement('canvas');
        picture.width = 160;
        picture.height = 120;
        const label = document.createElement('span');
        label.textContent = entry.name + (entry.caption ? ': ' + entry.caption : '');
        button.append(picture, label);
        button.addEventListener('click', function () {
          playentry(entry.name).catch(function () {});
        });
        gallerylist.appendChild(button);
        thumbs.push([entry.name, picture]);
      }
      nextthumb();
    }, function (error) {
      gallerylist.textContent = error.message;
    });
  }
  document.getElementById('gallerybutton').addEventListener('click', showgallery);

  // --- watch mode -----------------------------------------------------------
  // The gallery's entries and fresh fields, one after another, full screen
  // (the whole window where full screen needs a tap first), with the screen
  // kept on; any key, tap or gamepad button leaves it.
  let watching = false;
  let leftwatch = -Infinity; // when: the tap that left is no tap on the picture
  let watchat = 0; // the next gallery entry
  let watchtimer = 0;
  let fresh = true; // the flight shown is a fresh field (the first is an entry)
  // Seconds a fresh field flies, and a gallery entry stays once played.
  // (Tests shorten them.)
  window.flybyWatchTimes = window.flybyWatchTimes || {field: 60, entry: 8};

  function watchnext() {
    clearTimeout(watchtimer);
    if (!watching) {
      return;
    }
    readgallery().then(function (entries) {
      return entries;
    }, function () {
      return [];
    }).then(function (entries) {
      if (!watching) {
        return;
      }
      // Entries and fresh fields in turn.
      fresh = !fresh || entries.length === 0;
      if (fresh) {
        const counts = [3, 4, 5, 6, 7, 9];
        startrun({n: String(counts[Math.floor(Math.random() * counts.length)]),
                  clock: nowclock(), keys: null, replay: null, own: false});
        watchtimer = setTimeout(watchnext, 1000 * window.flybyWatchTimes.field);
        return;
      }
      const entry = entries[watchat++ % entries.length];
      playentry(entry.name).then(watchplayed, watchnext);
    });
  }

  // An entry stays on screen a while once it has played.
  function watchplayed() {
    const look = function () {
      if (!watching) {
        return;
      }
      if (ready && !ended && Module._flybyreplaying() !== 0) {
        watchtimer = setTimeout(look, 250);
        return;
      }
      watchtimer = setTimeout(watchnext, 1000 * window.flybyWatchTimes.entry);
    };
    watchtimer = setTimeout(look, 250);
  }

  function startwatch() {
    if (watching) {
      return;
    }
    watching = true;
    window.flybyWatched = 0;
    document.body.classList.add('watching');
    if (!document.fullscreenElement && navigator.userActivation?.isActive) {
      stage.requestFullscreen().catch(function () {});
    }
    fit();
    watchnext();
  }

  function leavewatch() {
    if (!watching) {
      return;
    }
    watching = false;
    clearTimeout(watchtimer);
    document.body.classList.remove('watching');
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(function () {});
    }
    fit();
    awake();
    leftwatch = performance.now();
    say('watch mode left: again (or a tap on the picture) starts a flight of your own');
    if (ended) {
      againbutton.hidden = false;
    } else if (!nextrun) {
      // The flight on screen ends; the picture stays.
      running = false;
      Module._flybystop();
      wake();
    } else {
      nextrun = null; // the next flight of watch mode is not started
    }
  }
  document.getElementById('watch').addEventListener('click', function (event) {
    event.stopPropagation();
    startwatch();
  });
  // A tap or click anywhere leaves watch mode (and is nothing else).
  window.addEventListener('pointerdown', function (event) {
    if (watching) {
      event.preventDefault();
      event.stopPropagation();
      leavewatch();
    }
  }, true);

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
  window.flybyPng = function () {
    return rasterpng(window.flybyRaster()).arrayBuffer();
  };
  window.flybyClock = function () {
    return clock;
  };

  // A thumbnail frame tells the gallery's page its picture once the entry
  // has played.
  function sendthumb() {
    if (Module._flybyreplaying() !== 0 && !ended) {
      setTimeout(sendthumb, 50);
      return;
    }
    window.parent.postMessage({thumb: galleryname, pixels: window.flybyRaster()},
                              location.origin);
  }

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
      Module.FS.mkdir('/replay');
      Module.FS.mkdir(storedir);
      Module.FS.chdir(storedir);
      if (replay) {
        Module.FS.writeFile('/replay/' + replay.name, replay.text);
      } else if (taken && taken.missing !== undefined) {
        say('the replay ' + taken.missing + ' is no longer here: drop or pick it again');
      } else if (taken) {
        say('the replay kept for this tab was refused (' + taken.broken +
            '): the page starts clean');
      }
      // A gallery entry from the address plays as one from the panel,
      // against a store of its own.
      const entry = params.get('gallery');
      if (entry !== null) {
        Module.addRunDependency('gallery');
        entryreplay(entry).then(function (got) {
          Module.FS.writeFile('/replay/' + got.name, got.text);
          replay = got;
          galleryname = entry;
          args.splice(0, args.length, ...commandline({replay: got}).slice(1));
        }, function (error) {
          say(error.message + ': a fresh field flies instead');
          if (thumb) {
            window.parent.postMessage({thumb: entry, pixels: null}, location.origin);
          }
        }).then(function () {
          Module.removeRunDependency('gallery');
        });
        return;
      }
      // A link's key script plays against a store of its own that starts
      // empty and is dropped with the page: the visitor's own files are
      // never read, written or replaced by a link.
      if (keys !== null || watchasked) {
        return;
      }
      Module.FS.mount(Module.IDBFS, {}, storedir);
      ownstore = true;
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
      ready = true;
      running = true;
      Module._flybytouch(touch ? 1 : 0);
      Module._flybyholdflyon(galleryname !== null ? 1 : 0);
      Module._flybycanvastext(canvastext ? 1 : 0);
      for (const [text, sticky] of pending.splice(0)) {
        withstrings([text], function (t) {
          Module._flybycanvasnote(t, sticky ? 1 : 0);
        });
      }
      canvas.focus();
      if (thumb) {
        setTimeout(sendthumb, 50);
        return;
      }
      awake();
      if (watchasked) {
        startwatch();
      }
    },
    flybyPage: {
      show: function (pixels) {
        image.data.set(pixels);
        context.putImageData(image, 0, 0);
        showpaused();
        const now = performance.now();
        if (now - lastlook > 250) {
          lastlook = now;
          if (!thumb) {
            lookatstore();
            awake();
          }
        }
      },
      // A save, a failed save or load, an unusable parameter.
      note: function (text) {
        window.flybyNotes = (window.flybyNotes || 0) + 1;
        addline(text, false);
      },
      // The run's other notes, on the canvas already where it draws text.
      say: function (text) {
        addline(text, false);
      },
      title: function (text) {
        document.title = text;
        if (/done$/.test(text)) {
          window.flybyEnd = performance.now();
        }
      },
      ended: runended,
      replayed: replayed,
    },
  };

  // The page's files kept for use offline (served over http(s) only: a
  // page opened from a file has no worker).
  if (!thumb && 'serviceWorker' in navigator && location.protocol.startsWith('http')) {
    navigator.serviceWorker.register('sw.js').catch((error) => {
      console.warn('flyby: no offline copy:', error.message);
    });
  }
})();
