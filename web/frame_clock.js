// frame_clock.js -- the page's side of the game's frame wait.
//
// The game hands over each frame's wait as the moment its 32 ms slot ends
// (Module.waitForFrameSlot). A timer wakes it a little early and the last
// milliseconds are spent here, so it presents on time; but a browser timer
// can fire late (busy page, throttling, clamping), so every display refresh
// (requestAnimationFrame) also looks at the waiting frame and lets it go at
// once when it is due. A late timer therefore costs at most the rest of one
// refresh, and the frame still lands on the refresh that shows it.
// A wait too short for a timer (the browser stretches a timer set from
// within a timer's task to at least 4 ms) is polled with messages instead.
// Module.yieldToPage gives the browser a turn without any timer at all.
(function () {
  var earlyMs = 3;       // the timer's head start, spent spinning to the slot's end
  var waiting = null;    // { until, resolve }
  var timer = 0;
  var refreshing = false;
  var channel = new MessageChannel();
  var yielded = [];
  var polls = new MessageChannel();
  var polling = false;
  // How each wait ended: on its timer, by polling, on a display refresh, or at once; and the latest wake-up.
  Module.frameClockFigures = { timer: 0, poll: 0, refresh: 0, atOnce: 0, latestMs: 0 };

  function release() {
    var frame = waiting;
    waiting = null;
    if (timer) clearTimeout(timer);
    timer = 0;
    if (frame) frame.resolve();
  }

  // Lets the frame go when its slot ends within `earlyMs`: spins out the rest.
  function letGoIfDue(how) {
    if (!waiting) return true;
    var now = performance.now();
    if (waiting.until - now > earlyMs) return false;
    var figures = Module.frameClockFigures;
    figures[how] += 1;
    figures.latestMs = Math.max(figures.latestMs, now - waiting.until);
    while (performance.now() < waiting.until) {
    }
    release();
    return true;
  }

  // Wakes the waiting frame `earlyMs` before its slot ends: on a timer, or by polling when that is too near.
  function arm() {
    var delay = waiting.until - performance.now() - earlyMs;
    if (delay >= 4) {
      if (!timer) timer = setTimeout(onTimer, delay);
    } else if (!polling) {
      polling = true;
      polls.port2.postMessage(0);
    }
  }

  function onTimer() {
    timer = 0;
    if (!letGoIfDue('timer')) arm();
  }

  polls.port1.onmessage = function () {
    polling = false;
    if (!letGoIfDue('poll')) arm();
  };

  function onRefresh() {
    if (!waiting) {
      refreshing = false;
      return;
    }
    letGoIfDue('refresh');
    requestAnimationFrame(onRefresh);
  }

  Module.waitForFrameSlot = function (until) {
    return new Promise(function (resolve) {
      waiting = { until: until, resolve: resolve };
      if (letGoIfDue('atOnce')) return;
      arm();
      if (!refreshing) {
        refreshing = true;
        requestAnimationFrame(onRefresh);
      }
    });
  };

  channel.port1.onmessage = function () {
    var resolve = yielded.shift();
    if (resolve) resolve();
  };
  Module.yieldToPage = function () {
    return new Promise(function (resolve) {
      yielded.push(resolve);
      channel.port2.postMessage(0);
    });
  };
})();
