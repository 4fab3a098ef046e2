// storage.js -- keeps the game's saves and settings in the browser's IndexedDB.
//
// Before the game starts, its save folder and settings folder (the desktop's
// ~/.local/share/zorvatto and ~/.config/zorvatto) are mounted from IndexedDB
// and read in; after every finished save the game calls persistSavedFiles,
// which writes them back, one copy at a time. Where the browser refuses
// storage (a private window, blocked site data) the page is told once and
// the game plays on with saves that last as long as the page.
var gameFolders = ['/home/web_user/.local/share/zorvatto', '/home/web_user/.config/zorvatto'];

function reportStorageFailure(error) {
  if (Module.onStorageFailed) Module.onStorageFailed(error);
}

Module.preRun = Module.preRun || [];
if (typeof Module.preRun === 'function') Module.preRun = [Module.preRun];
Module.preRun.push(function () {
  gameFolders.forEach(function (folder) {
    FS.mkdirTree(folder);
    FS.mount(IDBFS, {}, folder);
  });
  addRunDependency('saved-files');
  try {
    FS.syncfs(true, function (error) {
      if (error) reportStorageFailure(error);
      removeRunDependency('saved-files');
    });
  } catch (error) {
    reportStorageFailure(error);
    removeRunDependency('saved-files');
  }
});

(function () {
  var busy = false;
  var again = false;
  Module.persistSavedFiles = function () {
    if (busy) {
      again = true;
      return;
    }
    busy = true;
    var done = function (error) {
      busy = false;
      if (error) reportStorageFailure(error);
      else if (Module.onSavedFilesPersisted) Module.onSavedFilesPersisted();
      if (again) {
        again = false;
        Module.persistSavedFiles();
      }
    };
    try {
      FS.syncfs(false, done);
    } catch (error) {
      done(error);
    }
  };
})();
