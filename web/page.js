// page.js -- the page around the browser build: the game loaded while the
// cover shows and started on a click, the rest of its resources fetched in the
// background, offline play (zorvatto-sw.js), the canvas fitted to the window
// at 4:3, full screen, replays in and out, notices, and the page's own figures
// (window.zorvattoStats()).
'use strict';

var saveFolder = '/home/web_user/.local/share/zorvatto';
var watchKey = 'zorvatto-watch';
var canvas = document.getElementById('canvas');
var cover = document.getElementById('cover');
var statusLine = document.getElementById('status');
var notice = document.getElementById('notice');
var replayList = document.getElementById('replays');
var started = false;

// Figures: load to first frame, the bytes fetched before it and in all, and
// the intervals between presented frames.
var figures = { firstFrameMs: null, startClickMs: null, bytesBeforeFirstFrame: null, packsDoneMs: null,
                frames: [] };
// Bytes that came over the network (compressed as sent) for this page so far.
function bytesFetched() {
  var entries = performance.getEntriesByType('navigation').concat(performance.getEntriesByType('resource'));
  return entries.reduce(function (sum, entry) { return sum + (entry.encodedBodySize || 0); }, 0);
}
window.zorvattoStats = function (seconds) {
  var since = performance.now() - (seconds || 60) * 1000;
  var times = figures.frames.filter(function (t) { return t >= since; });
  var within = 0;
  var longest = 0;
  for (var i = 1; i < times.length; ++i) {
    var gap = times[i] - times[i - 1];
    if (gap >= 31 && gap <= 33) ++within;
    longest = Math.max(longest, gap);
  }
  return {
    firstFrameMs: figures.firstFrameMs,
    startClickMs: figures.startClickMs,
    bytesBeforeFirstFrame: figures.bytesBeforeFirstFrame,
    packsDoneMs: figures.packsDoneMs,
    bytesInAll: figures.packsDoneMs === null ? null : bytesFetched(),
    intervals: Math.max(0, times.length - 1),
    shareWithin31to33: times.length > 1 ? within / (times.length - 1) : 0,
    longestIntervalMs: longest,
    offlineReady: offlineReady
  };
};

function fitCanvas() {
  var area = document.getElementById('stage').getBoundingClientRect();
  var scale = Math.min(area.width / 640, area.height / 480);
  // Whole multiples keep the pixels square and sharp where they fit.
  if (scale >= 1) scale = Math.max(1, Math.floor(scale * 4) / 4);
  canvas.style.width = Math.floor(640 * scale) + 'px';
  canvas.style.height = Math.floor(480 * scale) + 'px';
}
window.addEventListener('resize', fitCanvas);
document.addEventListener('fullscreenchange', fitCanvas);
fitCanvas();

// One line at the foot of the page, in place of the status.
function showNotice(text) {
  notice.textContent = text;
  notice.title = text;
  statusLine.style.display = text ? 'none' : '';
}

function toggleFullScreen() {
  if (document.fullscreenElement) document.exitFullscreen();
  else if (document.documentElement.requestFullscreen) document.documentElement.requestFullscreen().catch(function () {});
}
document.getElementById('full').addEventListener('click', function () {
  toggleFullScreen();
  canvas.focus();
});

function stampText(name) {
  var m = /^r(\d{4})_(\d\d)_(\d\d)_(\d\d)_(\d\d)_(\d\d)\.am$/.exec(name);
  return m ? m[1] + '-' + m[2] + '-' + m[3] + ' ' + m[4] + ':' + m[5] + ':' + m[6] : name;
}

function refreshReplays() {
  if (!started || typeof FS === 'undefined') return;
  var names = [];
  try {
    names = FS.readdir(saveFolder).filter(function (n) { return /^r.+\.am$/.test(n); }).sort().reverse();
  } catch (e) {
    return;
  }
  var chosen = replayList.value;
  replayList.length = 1;
  names.forEach(function (name) {
    var option = document.createElement('option');
    option.value = name;
    option.textContent = stampText(name);
    replayList.appendChild(option);
  });
  replayList.value = names.indexOf(chosen) >= 0 ? chosen : '';
}
replayList.addEventListener('focus', refreshReplays);

document.getElementById('download').addEventListener('click', function () {
  var name = replayList.value;
  canvas.focus();
  if (!name) {
    showNotice(started ? 'Choose a replay first.' : 'Start the game first.');
    return;
  }
  var bytes = FS.readFile(saveFolder + '/' + name);
  var link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(function () { URL.revokeObjectURL(link.href); }, 10000);
});

// A replay file to watch: kept for the next page load, which plays it alone.
document.getElementById('watch-file').addEventListener('change', function (event) {
  var file = event.target.files[0];
  if (!file) return;
  file.arrayBuffer().then(function (buffer) {
    var bytes = new Uint8Array(buffer);
    var text = '';
    for (var i = 0; i < bytes.length; ++i) text += String.fromCharCode(bytes[i]);
    try {
      sessionStorage.setItem(watchKey, JSON.stringify({ name: file.name, data: btoa(text) }));
    } catch (e) {
      showNotice('This browser window cannot hold the file to watch.');
      return;
    }
    location.search = '?watch=' + encodeURIComponent(file.name);
  });
});

function watchedReplay() {
  var wanted = new URLSearchParams(location.search).get('watch');
  if (!wanted) return null;
  try {
    var held = JSON.parse(sessionStorage.getItem(watchKey) || 'null');
    if (held && held.name === wanted) return held;
  } catch (e) {}
  return null;
}

// A leaderboard's run to watch (?run=ID, the board's Watch link): the page is
// served by zorvatto-board under /play/, and fetches the run's replay from it.
var runWanted = (function () {
  var id = new URLSearchParams(location.search).get('run');
  return id && /^[0-9]{1,15}$/.test(id) ? id : null;
})();

// The game's exit unwinds its stack by throwing emscripten's ExitStatus;
// when the exit comes from within a frame's wait (a promise), it reaches the
// page as an unhandled rejection, which is no error.
window.addEventListener('unhandledrejection', function (event) {
  if (event.reason && event.reason.name === 'ExitStatus') event.preventDefault();
});
window.addEventListener('error', function (event) {
  if (event.error && event.error.name === 'ExitStatus') event.preventDefault();
});

var storageFailed = false;
var offlineReady = false;
var packsNote = '';

var Module = {
  canvas: canvas,
  arguments: ['--window', '--scale', '1'],
  preRun: [],
  print: function (text) { console.log(text); },
  printErr: function (text) { console.warn(text); },
  setStatus: function (text) { if (text) statusLine.textContent = text; },
  onStorageFailed: function () {
    if (storageFailed) return;
    storageFailed = true;
    showNotice('Storage refused (a private window?): the game plays, but scores, replays and ' +
               'settings last only until the page closes.');
  },
  onSavedFilesPersisted: refreshReplays,
  onFramePresented: function () {
    var now = performance.now();
    if (figures.firstFrameMs === null) {
      figures.firstFrameMs = now;
      figures.bytesBeforeFirstFrame = bytesFetched();
      statusLine.textContent = 'Video export: desktop version only.';
      refreshReplays();
      fetchTheRest();
    }
    figures.frames.push(now);
    if (figures.frames.length > 4000) figures.frames.splice(0, 2000);
  },
  onPacksProgress: function (arrived, count, waitingFor) {
    if (notice.textContent.indexOf('No network') === 0) showNotice('');
    if (arrived === count) {
      if (figures.packsDoneMs === null) figures.packsDoneMs = performance.now();
      packsNote = '';
    } else {
      packsNote = waitingFor ? 'Loading ' + (waitingFor.indexOf('music') === 0 ? 'music' : 'the ' + waitingFor) + '…'
                             : 'Fetching music and pictures: ' + arrived + ' of ' + count + '…';
    }
    statusLine.textContent = packsNote || 'Video export: desktop version only.';
  },
  onPacksFailing: function () {
    showNotice('No network: the rest of the game comes when it is back.');
  },
  onStalePage: function () {
    showNotice('A newer version is on the server: reload the page to play it.');
  },
  setFullScreen: function (on) {
    if (on !== Boolean(document.fullscreenElement)) toggleFullScreen();
  },
  onExit: function (status) {
    var watching = watchedReplay() !== null || runWanted !== null;
    cover.style.display = 'flex';
    cover.onclick = function () { location.search = ''; };
    document.getElementById('start-text').textContent =
      watching ? 'The replay has ended: click to play' : (status ? 'The game stopped: click to start again'
                                                                  : 'Thanks for playing: click to start again');
  }
};

var gameReady = new Promise(function (resolve) { Module.onRuntimeInitialized = resolve; });

var watched = watchedReplay();
if (watched) {
  document.getElementById('start-text').textContent = 'Click to watch ' + watched.name;
  Module.preRun.push(function () {
    var text = atob(watched.data);
    var bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    FS.mkdirTree('/watch');
    FS.writeFile('/watch/' + watched.name, bytes);
  });
  Module.arguments = Module.arguments.concat(['--replay', '/watch/' + watched.name]);
} else if (runWanted) {
  document.getElementById('start-text').textContent = 'Click to watch run ' + runWanted;
  Module.arguments = Module.arguments.concat(['--replay', '/watch/run-' + runWanted + '.am']);
}

// The game is loaded while the cover shows, and started by the click.
function loadGame() {
  var script = document.createElement('script');
  script.src = 'zorvatto.js';
  script.onerror = function () { statusLine.textContent = 'zorvatto.js could not be loaded.'; };
  document.body.appendChild(script);
}

// The run's replay from the board, written where the game will play it from.
function fetchRun() {
  return fetch(new URL('../api/v1/runs/' + runWanted + '/replay', location.href)).then(function (reply) {
    if (!reply.ok) throw new Error('the board has no replay for run ' + runWanted);
    return reply.arrayBuffer();
  }).then(function (buffer) {
    return gameReady.then(function () {
      FS.mkdirTree('/watch');
      FS.writeFile('/watch/run-' + runWanted + '.am', new Uint8Array(buffer));
    });
  });
}

// After the first frame: the offline cache set up (not sooner, so that it
// takes no bandwidth from the start) and the rest of the resources, through
// that cache once it is in place (so each is fetched once), or straight away
// without one.
function fetchTheRest() {
  setUpOffline();
  var settled = offlineSetUp && navigator.serviceWorker.controller === null
    ? Promise.race([offlineSetUp, new Promise(function (resolve) { setTimeout(resolve, 3000); })])
    : Promise.resolve();
  settled.then(function () { Module.fetchResourcePacks(); });
}

// Offline play: the service worker keeps this build's files. A newer build
// installs beside it; the notice lets the player switch to it.
var offlineSetUp = null;
function setUpOffline() {
  if (!('serviceWorker' in navigator) || location.protocol === 'file:') return;
  offlineSetUp = navigator.serviceWorker.register('zorvatto-sw.js').then(function (registration) {
    var offerNewer = function (worker) {
      showNotice('A new version is ready: click here to play it.');
      notice.onclick = function () { worker.postMessage('take over'); };
    };
    // A newer build found by this visit's navigation may be installing already, or installed.
    var follow = function (worker) {
      if (!worker) return;
      if (worker.state === 'installed' && navigator.serviceWorker.controller) offerNewer(worker);
      worker.addEventListener('statechange', function () {
        if (worker.state === 'installed' && navigator.serviceWorker.controller) offerNewer(worker);
      });
    };
    follow(registration.waiting);
    follow(registration.installing);
    registration.addEventListener('updatefound', function () { follow(registration.installing); });
    // A newer build on the server, if any, is looked for at every visit.
    if (navigator.serviceWorker.controller) registration.update().catch(function () {});
    return navigator.serviceWorker.ready;
  }).then(function () {
    offlineReady = true;
    // The page is in the worker's hands once it has claimed it.
    if (!navigator.serviceWorker.controller) {
      return new Promise(function (resolve) {
        navigator.serviceWorker.addEventListener('controllerchange', resolve, { once: true });
        setTimeout(resolve, 2000);
      });
    }
  }).catch(function (error) {
    console.warn('zorvatto: no offline play: ' + error);
  });
  var reloading = false;
  navigator.serviceWorker.addEventListener('controllerchange', function () {
    if (offlineReady && !reloading && navigator.serviceWorker.controller && notice.onclick) {
      reloading = true;
      location.reload();
    }
  });
}

// Made while the cover shows (it takes a while), held back by the browser
// until the click, which starts it: browsers start sound only from a player's action.
function makeAudioContext() {
  if (typeof AudioContext === 'undefined') return;
  try {
    Module.audioContext = new AudioContext({ sampleRate: 44100, latencyHint: 'interactive' });
  } catch (e) {
    try {
      Module.audioContext = new AudioContext();
    } catch (e2) {}
  }
}

function start() {
  if (started) return;
  started = true;
  if (Module.audioContext && Module.audioContext.state === 'suspended') Module.audioContext.resume();
  figures.startClickMs = performance.now();
  cover.style.display = 'none';
  statusLine.textContent = 'Loading…';
  canvas.focus();
  Promise.all([gameReady, runWanted ? fetchRun() : null]).then(function () {
    Module.callMain(Module.arguments);
  }).catch(function (error) {
    statusLine.textContent = '';
    showNotice('Cannot watch run ' + runWanted + ': ' + error.message + '.');
    cover.style.display = 'flex';
    cover.onclick = function () { location.search = ''; };
    document.getElementById('start-text').textContent = 'Click to play';
  });
}
loadGame();
makeAudioContext();
cover.addEventListener('click', start);
if (new URLSearchParams(location.search).has('autostart')) start();

// Clicks on the page keep the keyboard with the game.
document.addEventListener('mouseup', function (event) {
  if (started && event.target.tagName !== 'SELECT' && event.target.tagName !== 'INPUT') canvas.focus();
});
