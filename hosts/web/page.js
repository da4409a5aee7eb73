// The page around the game: its options from the query string, the writable folder in the
// browser's IndexedDB, and the canvas's events handed to the game (web_main.cpp's skyhop_*).
//
//   index.html?seed=7&lang=ja          a seeded game in Japanese
//   index.html?autoplay=1&runs=2       the demo player plays two runs
//   index.html?script=taps.txt&speed=8 a touch script (fetched from the page's folder), 8 frames
//                                      per animation frame
//   index.html?speed=0                 fixed frames stepped only by skyhop.step(n) (tests)
// Every other key=value is passed on as --key value (a bare key=1 as --key), as the desktop
// program's options.
(function () {
  'use strict';
  var canvas = document.getElementById('canvas');
  var status = document.getElementById('status');
  var query = new URLSearchParams(location.search);

  // What the page shows of itself, for the player and for tests driving it.
  var skyhop = window.skyhop = {
    lines: [],              // what the game printed (summary lines, analytics)
    started: false,
    ended: null,            // the game's exit status once it ended
    storage: {persistent: false, reason: '', syncs: 0, failures: 0, pending: false},
    // The centre of the button showing picture, in the page's CSS pixels (null when not shown).
    findButton: function (picture) {
      if (!skyhop.started) return null;
      var name = allocateUTF8(picture);
      var at = where(function (xy) { return Module._skyhop_find_button(name, xy); });
      Module._free(name);
      return at;
    },
    // The middle of the open dialog's yes (or no) button, in CSS pixels (null without a dialog).
    dialogButton: function (yes) {
      if (!skyhop.started) return null;
      return where(function (xy) { return Module._skyhop_host_button(yes ? 1 : 0, xy); });
    },
    // The middle of the ad card's close button (null without a card).
    closeButton: function () {
      if (!skyhop.started) return null;
      return where(function (xy) { return Module._skyhop_host_button(2, xy); });
    },
    // With speed=0 the page steps only here: n fixed frames (false once the game has ended).
    step: function (n) { return skyhop.started && !!Module._skyhop_step(n); },
    redraw: function () { if (skyhop.started) Module._skyhop_redraw(); },
    // The game time the last frame stepped (seconds).
    frameTime: function () { return skyhop.started ? Module._skyhop_frame_time() : 0; },
  };

  // A point the game gives in the canvas's pixels, in the page's CSS pixels.
  function where(ask) {
    var xy = Module._malloc(8);
    var found = ask(xy);
    var x = Module.HEAPF32[xy >> 2], y = Module.HEAPF32[(xy >> 2) + 1];
    Module._free(xy);
    if (!found) return null;
    var r = canvas.getBoundingClientRect();
    return {x: r.left + x * r.width / canvas.width, y: r.top + y * r.height / canvas.height};
  }

  function say(text) { status.textContent = text; status.style.display = text ? '' : 'none'; }

  // --- options --------------------------------------------------------------------------------
  var args = [];
  var script = null;
  query.forEach(function (value, key) {
    if (key === 'script') { script = value; return; }
    args.push('--' + key);
    if (value !== '' && value !== '1' || /^(seed|runs|frames|speed)$/.test(key)) args.push(value);
  });
  var size = (query.get('size') || '640x1136').split('x');
  canvas.width = +size[0] || 640;
  canvas.height = +size[1] || 1136;

  // --- the portrait frame scaled to the window ------------------------------------------------
  function fit() {
    var scale = Math.min(window.innerWidth / canvas.width, window.innerHeight / canvas.height);
    canvas.style.width = Math.floor(canvas.width * scale) + 'px';
    canvas.style.height = Math.floor(canvas.height * scale) + 'px';
  }
  window.addEventListener('resize', fit);
  fit();

  // --- the writable folder: IndexedDB, synced after each save ---------------------------------
  var syncing = false;
  function syncOut() {
    if (!skyhop.storage.persistent) return;
    if (syncing) { skyhop.storage.pending = true; return; }
    syncing = true;
    skyhop.storage.pending = false;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) {
        skyhop.storage.failures++;
        console.warn('skyhop: the records could not be written to the browser storage: ' + reason(err));
      } else {
        skyhop.storage.syncs++;
      }
      if (skyhop.storage.pending) syncOut();
    });
  }
  function reason(err) {
    if (!err) return 'unknown';
    return err.name && err.message ? err.name + ': ' + err.message : String(err.message || err.name || err);
  }
  function refuse(why) {
    skyhop.storage.persistent = false;
    skyhop.storage.reason = why;
    console.warn('skyhop: the browser storage cannot be opened (' + why +
                 '); the game plays on its defaults and keeps nothing after this page');
  }
  // Opens a database of our own first: a browser that refuses storage (private windows, a full
  // quota, a blocked site) says why here, before the game's folder depends on it.
  function probeStorage(done) {
    var req;
    try {
      if (typeof indexedDB === 'undefined' || !indexedDB) throw new Error('this browser has no IndexedDB');
      req = indexedDB.open('skyhop-probe', 1);
    } catch (e) { done(reason(e)); return; }
    req.onsuccess = function () { try { req.result.close(); } catch (e) {} done(null); };
    req.onerror = function () { done(reason(req.error)); };
    req.onblocked = function () { done('blocked by another page'); };
  }
  function mountStorage() {
    FS.mkdir('/data');
    addRunDependency('skyhop-storage');
    probeStorage(function (why) {
      if (why) {
        refuse(why);
        removeRunDependency('skyhop-storage');
        return;
      }
      try {
        FS.mount(IDBFS, {}, '/data');
      } catch (e) {
        refuse(reason(e));
        removeRunDependency('skyhop-storage');
        return;
      }
      FS.syncfs(true, function (err) {
        if (err) {
          try { FS.unmount('/data'); } catch (e) {}
          refuse(reason(err));
        } else {
          skyhop.storage.persistent = true;
        }
        removeRunDependency('skyhop-storage');
      });
    });
    // Every save of the game is a whole file renamed into place (a temporary file, then the
    // rename): each rename into the folder is a save to keep.
    var rename = FS.rename;
    FS.rename = function (from, to) {
      var result = rename.apply(this, arguments);
      if (String(to).indexOf('/data/') === 0) syncOut();
      return result;
    };
  }

  // --- a touch script from the page's folder ---------------------------------------------------
  function fetchScript() {
    if (!script) return;
    addRunDependency('skyhop-script');
    fetch(script).then(function (r) {
      if (!r.ok) throw new Error(r.status + ' ' + r.statusText);
      return r.text();
    }).then(function (text) {
      FS.writeFile('/tmp/script.txt', text);
      args.push('--script', '/tmp/script.txt');
    }, function (e) {
      console.warn('skyhop: the script ' + script + ' cannot be read: ' + reason(e));
    }).then(function () { removeRunDependency('skyhop-script'); });
  }

  // --- input ------------------------------------------------------------------------------------
  // One finger, as the game is played: the first pointer down is the finger until it lifts.
  var finger = null;
  function pixels(e) {
    var r = canvas.getBoundingClientRect();
    return [(e.clientX - r.left) * canvas.width / r.width, (e.clientY - r.top) * canvas.height / r.height];
  }
  function gesture() {
    if (Module.skyhopAudio) Module.skyhopAudio.unlock();
  }
  function pointer(phase) {
    return function (e) {
      if (!skyhop.started) return;
      if (phase === 0) {
        gesture();
        if (finger !== null) return;
        finger = e.pointerId;
        try { canvas.setPointerCapture(e.pointerId); } catch (err) {}
        canvas.focus();
      } else if (e.pointerId !== finger) {
        return;
      }
      var p = pixels(e);
      Module._skyhop_touch(phase, p[0], p[1]);
      if (phase >= 2) finger = null;
      e.preventDefault();
    };
  }
  canvas.addEventListener('pointerdown', pointer(0));
  canvas.addEventListener('pointermove', pointer(1));
  canvas.addEventListener('pointerup', pointer(2));
  canvas.addEventListener('pointercancel', pointer(3));

  window.addEventListener('keydown', function (e) {
    if (!skyhop.started) return;
    gesture();
    if (e.key === 'Escape' || e.key === 'Backspace') {
      Module._skyhop_key(1);
    } else if (e.key === 'Enter') {
      Module._skyhop_key(2);
    } else if (e.key === 'F1') {
      Module._skyhop_key(3);
    } else {
      return;
    }
    e.preventDefault();
  });
  // The browser's back: the game's back key (it asks whether to leave); the page stays.
  function holdHistory() { history.pushState({skyhop: true}, ''); }
  window.addEventListener('popstate', function () {
    if (!skyhop.started || skyhop.ended !== null) return;
    holdHistory();
    Module._skyhop_key(1);
  });

  document.addEventListener('visibilitychange', function () {
    if (skyhop.started) Module._skyhop_visibility(document.hidden ? 0 : 1);
  });
  window.addEventListener('pagehide', syncOut);

  canvas.addEventListener('webglcontextlost', function (e) {
    e.preventDefault();  // so that the browser restores it
    if (skyhop.started) Module._skyhop_context_lost();
  });
  canvas.addEventListener('webglcontextrestored', function () {
    if (skyhop.started && !Module._skyhop_context_restored()) say('The picture could not be restored: reload the page.');
  });

  // --- the module -------------------------------------------------------------------------------
  window.Module = {
    canvas: canvas,
    arguments: args,
    preRun: [mountStorage, fetchScript],
    print: function (text) { skyhop.lines.push(text); console.log(text); },
    printErr: function (text) { console.warn(text); },
    onRuntimeInitialized: function () { skyhop.started = true; say(''); holdHistory(); },
    onGameEnded: function (status) {
      skyhop.ended = status;
      syncOut();
      say(status === 0 ? 'The game has ended. Reload the page to play again.'
                       : 'The game could not run (see the console).');
    },
    onAbort: function (what) { skyhop.ended = -1; say('The game stopped: ' + what); },
    setStatus: function (text) { if (!skyhop.started) say(text || 'Loading…'); },
  };
})();
