// The page driver's side in the browser: drawing a frame on the canvas and
// the waits that suspend the run (ASYNCIFY) until the browser has drawn or
// an event has come. The page (web/page/page.js) owns the canvas and the
// event handlers; it sets Module.flybyPage.
mergeInto(LibraryManager.library, {
  // pixels: 640x480 RGBA.
  flybyshow: function (pixels) {
    Module.flybyPage.show(HEAPU8.subarray(pixels, pixels + 640 * 480 * 4));
  },
  // Until the next animation frame; a page out of sight gets none, so a
  // timer wakes the run too.
  flybyyield: function () {
    return Asyncify.handleSleep(function (wakeUp) {
      var done = false;
      var go = function () {
        if (!done) {
          done = true;
          wakeUp();
        }
      };
      requestAnimationFrame(go);
      setTimeout(go, 100);
    });
  },
  // Until a key or the mouse wheel comes, or milliseconds have passed.
  flybywaitevent: function (milliseconds) {
    return Asyncify.handleSleep(function (wakeUp) {
      var timer = 0;
      var go = function () {
        if (Module.flybyWake === go) {
          Module.flybyWake = null;
          clearTimeout(timer);
          wakeUp();
        }
      };
      Module.flybyWake = go;
      timer = setTimeout(go, milliseconds);
    });
  },
  flybytitle: function (title) {
    Module.flybyPage.title(UTF8ToString(title));
  },
  // The key script has played; the run waits for the page to fly on.
  flybyreplayed: function () {
    Module.flybyPage.replayed();
  },
  // A save, a failed save or load, an unusable parameter.
  flybynote: function (text) {
    Module.flybyPage.note(UTF8ToString(text));
  },
  // The run's other notes (the pace, the marker, a pause).
  flybysay: function (text) {
    Module.flybyPage.say(UTF8ToString(text));
  },
  // The run has ended; the page may start another.
  flybyended: function () {
    Module.flybyPage.ended();
  },
});
