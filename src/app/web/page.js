// The page's side of the game, run before main(): where the game's files live, its command line,
// and keeping the saves in the browser's storage.
// The threads' workers run this file too, and have no page.
if (typeof window !== 'undefined') (function () {
  // The page address's query is the command line: norrik.html?args=--stats prints the frame figures.
  // The screens are laid out for the shape of the browser window the game opens in.
  Module['arguments'] = (function () {
    var given = new URLSearchParams(location.search).get('args');
    var args = given ? given.split(/\s+/).filter(Boolean) : [];
    if (args.indexOf('--size') < 0) {
      var ratio = window.devicePixelRatio || 1;
      args.push('--size', Math.round(innerWidth * ratio) + 'x' + Math.round(innerHeight * ratio));
    }
    return args;
  })();

  // The saves live in IndexedDB under /save, read in before main() starts.
  var kSaveFolder = '/save';

  // Every finished save ends with a rename over the old file (or a close of a file written in
  // place): the save folder is copied to IndexedDB right after, one copy at a time. A copy reads
  // the folder while IndexedDB answers, so a save made meanwhile can pull a file from under it:
  // such a copy is made again before a failure is told to the player, whose progress would be
  // gone with the next reload.
  var saveSync = { running: false, again: false, tries: 0 };
  function showStorageNotice(text) {
    var notice = document.getElementById('notice');
    if (!notice) return;
    notice.textContent = text;
    notice.style.display = text ? 'block' : 'none';
  }
  function persistSaves() {
    if (saveSync.running) {
      saveSync.again = true;
      return;
    }
    saveSync.running = true;
    // After the save that asked for it has finished its steps.
    setTimeout(function () {
      FS.syncfs(false, function (error) {
        saveSync.running = false;
        if (error && saveSync.tries < 2) {
          ++saveSync.tries;
          saveSync.again = true;
        } else if (error) {
          saveSync.tries = 0;
          console.warn('norrik: the save could not be kept in this browser: ' + error + ' (' + error.errno + ')');
          showStorageNotice('Your progress could not be saved in this browser (' + error +
                            '). Check that the site may store data, then play on.');
        } else {
          saveSync.tries = 0;
          showStorageNotice('');
          Module['savesKept'] = (Module['savesKept'] || 0) + 1;
        }
        if (saveSync.again) {
          saveSync.again = false;
          persistSaves();
        }
      });
    }, 0);
  }
  function isSavePath(path) { return typeof path === 'string' && path.indexOf(kSaveFolder + '/') === 0; }

  Module['preRun'] = (Module['preRun'] || []).concat([function () {
    ENV['NORRIK_WRITABLE_DIR'] = kSaveFolder;
    ENV['NORRIK_ASSET_DIR'] = '/assets';
    // The server that serves the page is the game server: its web API and account service are
    // reached on the page's own origin, as the browser allows without further ado.
    ENV['NORRIK_GAME_SERVER_BASE_URL'] = location.origin;
    ENV['NORRIK_ACCOUNT_SERVICE_BASE_URL'] = location.origin + '/api/1/';
    FS.mkdir(kSaveFolder);
    FS.mount(IDBFS, {}, kSaveFolder);
    addRunDependency('norrik-saves');
    FS.syncfs(true, function (error) {
      if (error) {
        console.warn('norrik: the saved progress could not be read: ' + error);
        showStorageNotice('Your saved progress could not be read from this browser (' + error + ').');
      }
      removeRunDependency('norrik-saves');
    });

    var rename = FS.rename;
    FS.rename = function (from, to) {
      rename.apply(FS, arguments);
      if (isSavePath(to)) persistSaves();
    };
    var close = FS.close;
    FS.close = function (stream) {
      var written = (stream.flags & 3) !== 0 && isSavePath(stream.path);
      close.apply(FS, arguments);
      if (written) persistSaves();
    };
  }]);

  // The loading page goes once the game has drawn its first frame.
  Module['postRun'] = (Module['postRun'] || []).concat([function () {
    requestAnimationFrame(function () {
      requestAnimationFrame(function () {
        Module['shownAt'] = performance.now();
        if (Module['onGameShown']) Module['onGameShown']();
      });
    });
  }]);
})();
