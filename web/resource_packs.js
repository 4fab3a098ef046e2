// resource_packs.js -- fetches the resources the game does not need to start.
//
// Module.resourcePacks (written by make_packs.py) lists the packs in the order
// they are wanted; Module.fetchResourcePacks() (page.js calls it once the game
// shows its first frame) fetches them, two at a time, checks each against its
// size and SHA-256, and writes its files into the game's file system. A pack
// the game waits for (Module.resourceArrival) jumps the queue. A failed fetch
// is tried again, sooner or later; a pack from another build of the page is
// refused (Module.onStalePage). Module.onPacksProgress(arrived, count, waitingFor)
// tells the page how far it is.
(function () {
  var packs = Module.resourcePacks || [];
  var coming = {};   // path under / -> its pack, until the pack has arrived
  var queue = packs.slice();
  var running = 0;
  var started = false;
  var arrivedCount = 0;

  packs.forEach(function (pack) {
    pack.waiters = [];
    pack.files.forEach(function (file) { coming[file[0]] = pack; });
  });

  // The pack holding `path`: the file itself, or the archive named after one of its folders.
  function packFor(path) {
    path = path.replace(/^(\.?\/)+/, '');
    if (coming[path]) return coming[path];
    var parts = path.split('/');
    for (var i = parts.length - 1; i > 0; --i) {
      var archive = parts.slice(0, i).join('/') + '.am';
      if (coming[archive]) return coming[archive];
    }
    return null;
  }

  function tell(waitingFor) {
    if (Module.onPacksProgress) Module.onPacksProgress(arrivedCount, packs.length, waitingFor || null);
  }

  function checksum(bytes) {
    if (typeof crypto === 'undefined' || !crypto.subtle) return Promise.resolve(null);
    return crypto.subtle.digest('SHA-256', bytes).then(function (digest) {
      return Array.from(new Uint8Array(digest)).map(function (b) { return (b + 256).toString(16).slice(1); }).join('');
    });
  }

  function arrive(pack, bytes) {
    pack.files.forEach(function (file) {
      var path = '/' + file[0];
      FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
      FS.writeFile(path, bytes.subarray(file[1], file[1] + file[2]));
      delete coming[file[0]];
    });
    pack.arrived = true;
    ++arrivedCount;
    pack.waiters.forEach(function (resolve) { resolve(); });
    pack.waiters = [];
    tell();
  }

  function fetchPack(pack, tries) {
    ++running;
    fetch(pack.file).then(function (reply) {
      if (!reply.ok) throw new Error(pack.file + ': ' + reply.status);
      return reply.arrayBuffer();
    }).then(function (buffer) {
      return checksum(buffer).then(function (sum) {
        if (buffer.byteLength !== pack.size || (sum && sum !== pack.sha256)) {
          if (Module.onStalePage) Module.onStalePage(pack.file);
          return;
        }
        arrive(pack, new Uint8Array(buffer));
      });
    }).catch(function () {
      // Offline, or the server is away: again in a while, and the next pack meanwhile.
      pack.fetching = false;
      setTimeout(function () { queue.unshift(pack); next(); }, Math.min(30000, 1000 * Math.pow(2, tries)));
      pack.tries = tries + 1;
      if (Module.onPacksFailing) Module.onPacksFailing(pack.file);
    }).then(function () {
      --running;
      next();
    });
  }

  function next() {
    while (started && running < 2 && queue.length) {
      var pack = queue.shift();
      if (pack.arrived || pack.fetching) continue;
      pack.fetching = true;
      fetchPack(pack, pack.tries || 0);
    }
  }

  Module.fetchResourcePacks = function () {
    if (started) return;
    started = true;
    tell();
    next();
  };

  Module.resourceStillComing = function (path) {
    return packFor(path) ? 1 : 0;
  };

  Module.resourceArrival = function (path) {
    var pack = packFor(path);
    if (!pack) return Promise.resolve();
    tell(pack.name);
    queue = [pack].concat(queue.filter(function (p) { return p !== pack; }));
    started = true;
    next();
    return new Promise(function (resolve) { pack.waiters.push(resolve); });
  };
})();
