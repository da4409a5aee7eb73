// What the game's WebAssembly calls in the page (linked with --js-library): sound through the Web
// Audio API, the page's language, and the end of the game. Sounds are files of the page's file
// system, decoded by the browser; the browser keeps an audio context suspended until the player's
// first gesture (page.js resumes it then), so effects asked for before it do not sound.
mergeInto(LibraryManager.library, {
  $SkyhopAudio__postset: 'SkyhopAudio.init();',
  $SkyhopAudio: {
    context: null,
    buffers: {},       // path -> AudioBuffer, or a Promise while it decodes
    playing: {},       // id -> {source, gain}
    nextId: 1,
    effectsVolume: 1,
    musicVolume: 1,
    music: null,       // {path, loop, source, gain, paused, offset, startedAt}
    // What reached the browser, for the page's tests and the console.
    stats: {decoded: 0, played: 0, refused: 0, musicStarted: 0, failures: 0},
    init: function() {
      var AC = (typeof AudioContext !== 'undefined') ? AudioContext :
               (typeof webkitAudioContext !== 'undefined' ? webkitAudioContext : null);
      if (!AC) return;
      try { SkyhopAudio.context = new AC(); } catch (e) { console.warn('skyhop: no Web Audio: ' + e); }
      Module['skyhopAudio'] = SkyhopAudio;
    },
    gestured: false,   // the player's first gesture came: the context is running or resuming
    // Whether sounds may start: a context the gesture resumes plays them as soon as it runs.
    running: function() {
      var ctx = SkyhopAudio.context;
      return !!ctx && ctx.state !== 'closed' && (ctx.state === 'running' || SkyhopAudio.gestured);
    },
    // The first gesture: the context may sound now, and the music asked for starts.
    unlock: function() {
      var ctx = SkyhopAudio.context;
      if (!ctx) return Promise.resolve();
      var first = !SkyhopAudio.gestured;
      SkyhopAudio.gestured = true;
      var m = SkyhopAudio.music;
      if (first && m && !m.source && !m.paused) SkyhopAudio.startMusic();
      return ctx.resume().catch(function(e) { console.warn('skyhop: the sound cannot start: ' + e); });
    },
    decode: function(path) {
      var ctx = SkyhopAudio.context;
      if (!ctx) return null;
      var have = SkyhopAudio.buffers[path];
      if (have) return have;
      var bytes;
      try { bytes = FS.readFile(path); } catch (e) {
        console.warn('skyhop: sound ' + path + ' cannot be read');
        SkyhopAudio.stats.failures++;
        return null;
      }
      var copy = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
      var p = ctx.decodeAudioData(copy).then(function(buffer) {
        SkyhopAudio.buffers[path] = buffer;
        SkyhopAudio.stats.decoded++;
        return buffer;
      }, function(err) {
        delete SkyhopAudio.buffers[path];
        SkyhopAudio.stats.failures++;
        console.warn('skyhop: sound ' + path + ' cannot be decoded: ' + err);
        return null;
      });
      SkyhopAudio.buffers[path] = p;
      return p;
    },
    source: function(buffer, volume, loop) {
      var ctx = SkyhopAudio.context;
      var gain = ctx.createGain();
      gain.gain.value = volume;
      gain.connect(ctx.destination);
      var source = ctx.createBufferSource();
      source.buffer = buffer;
      source.loop = !!loop;
      source.connect(gain);
      return {source: source, gain: gain};
    },
    startMusic: function() {
      var m = SkyhopAudio.music;
      var got = SkyhopAudio.decode(m.path);
      if (!got) return;
      var begin = function(buffer) {
        if (!buffer || SkyhopAudio.music !== m || m.source || m.paused || !SkyhopAudio.running()) return;
        var n = SkyhopAudio.source(buffer, SkyhopAudio.musicVolume, m.loop);
        m.source = n.source;
        m.gain = n.gain;
        m.startedAt = SkyhopAudio.context.currentTime - m.offset;
        n.source.onended = function() { if (m.source === n.source && !m.loop) { m.source = null; m.done = true; } };
        n.source.start(0, m.offset % buffer.duration);
        SkyhopAudio.stats.musicStarted++;
      };
      if (got instanceof Promise) got.then(begin); else begin(got);
    },
    stopMusicSource: function() {
      var m = SkyhopAudio.music;
      if (!m || !m.source) return;
      try { m.source.stop(); } catch (e) {}
      m.source.disconnect();
      m.source = null;
    },
  },

  skyhop_audio_preload__deps: ['$SkyhopAudio'],
  skyhop_audio_preload: function(path) {
    SkyhopAudio.decode(UTF8ToString(path));
  },

  skyhop_audio_play__deps: ['$SkyhopAudio'],
  skyhop_audio_play: function(pathPtr, loop) {
    var path = UTF8ToString(pathPtr);
    if (!SkyhopAudio.running()) {
      // Before the first gesture nothing may sound: decode it for later, play nothing.
      SkyhopAudio.decode(path);
      SkyhopAudio.stats.refused++;
      return 0;
    }
    var got = SkyhopAudio.decode(path);
    if (!got) return 0;
    var id = SkyhopAudio.nextId++;
    var entry = {source: null, gain: null, stopped: false};
    SkyhopAudio.playing[id] = entry;
    var begin = function(buffer) {
      if (!buffer || entry.stopped) { delete SkyhopAudio.playing[id]; return; }
      var n = SkyhopAudio.source(buffer, SkyhopAudio.effectsVolume, loop);
      entry.source = n.source;
      entry.gain = n.gain;
      n.source.onended = function() { delete SkyhopAudio.playing[id]; n.gain.disconnect(); };
      n.source.start();
      SkyhopAudio.stats.played++;
    };
    if (got instanceof Promise) got.then(begin); else begin(got);
    return id;
  },

  skyhop_audio_stop__deps: ['$SkyhopAudio'],
  skyhop_audio_stop: function(id) {
    var entry = SkyhopAudio.playing[id];
    if (!entry) return;
    entry.stopped = true;
    if (entry.source) { try { entry.source.stop(); } catch (e) {} }
    delete SkyhopAudio.playing[id];
  },

  skyhop_audio_stop_all__deps: ['skyhop_audio_stop'],
  skyhop_audio_stop_all: function() {
    Object.keys(SkyhopAudio.playing).forEach(function(id) { _skyhop_audio_stop(+id); });
  },

  skyhop_audio_unload__deps: ['$SkyhopAudio'],
  skyhop_audio_unload: function(pathPtr) {
    delete SkyhopAudio.buffers[UTF8ToString(pathPtr)];
  },

  skyhop_audio_effects_volume__deps: ['$SkyhopAudio'],
  skyhop_audio_effects_volume: function(volume) {
    SkyhopAudio.effectsVolume = volume;
    Object.keys(SkyhopAudio.playing).forEach(function(id) {
      var e = SkyhopAudio.playing[id];
      if (e.gain) e.gain.gain.value = volume;
    });
  },

  skyhop_audio_is_playing__deps: ['$SkyhopAudio'],
  skyhop_audio_is_playing: function(id) {
    return SkyhopAudio.playing[id] ? 1 : 0;
  },

  skyhop_music_play__deps: ['$SkyhopAudio'],
  skyhop_music_play: function(pathPtr, loop) {
    SkyhopAudio.stopMusicSource();
    SkyhopAudio.music = {path: UTF8ToString(pathPtr), loop: !!loop, source: null, gain: null,
                         paused: false, offset: 0, startedAt: 0, done: false};
    // Without a gesture yet it waits; unlock() starts it.
    if (SkyhopAudio.running()) SkyhopAudio.startMusic();
  },

  skyhop_music_stop__deps: ['$SkyhopAudio'],
  skyhop_music_stop: function() {
    SkyhopAudio.stopMusicSource();
    SkyhopAudio.music = null;
  },

  skyhop_music_pause__deps: ['$SkyhopAudio'],
  skyhop_music_pause: function() {
    var m = SkyhopAudio.music;
    if (!m || m.paused) return;
    if (m.source) m.offset = SkyhopAudio.context.currentTime - m.startedAt;
    SkyhopAudio.stopMusicSource();
    m.paused = true;
  },

  skyhop_music_resume__deps: ['$SkyhopAudio'],
  skyhop_music_resume: function() {
    var m = SkyhopAudio.music;
    if (!m || !m.paused) return;
    m.paused = false;
    if (SkyhopAudio.running()) SkyhopAudio.startMusic();
  },

  skyhop_music_is_playing__deps: ['$SkyhopAudio'],
  skyhop_music_is_playing: function() {
    var m = SkyhopAudio.music;
    return m && m.source && !m.paused ? 1 : 0;
  },

  skyhop_music_volume__deps: ['$SkyhopAudio'],
  skyhop_music_volume: function(volume) {
    SkyhopAudio.musicVolume = volume;
    var m = SkyhopAudio.music;
    if (m && m.gain) m.gain.gain.value = volume;
  },

  // The browser's language ("ja-JP" and the like), for the game's texts.
  skyhop_page_language: function(out, size) {
    var lang = (typeof navigator !== 'undefined' && navigator.language) ? navigator.language : 'en';
    stringToUTF8(lang, out, size);
    return lengthBytesUTF8(lang);
  },

  // The game is over (the player left, or a scripted session ended): the page says so.
  skyhop_page_ended: function(status) {
    if (Module['onGameEnded']) Module['onGameEnded'](status);
  },
});
