// Settings of the page build, run before the program starts (emcc --pre-js).
//  - The program runs the game in the page's canvas (--window); ?stage=N opens stage N.
//  - The assets are in the data package at /assets.
//  - The stored preferences and progress live under $HOME/.local/share, kept in IndexedDB: read
//    back before main() runs, and written back after every save (the engine saves by writing a
//    temporary file and renaming it into place, so each rename into the store is a finished save).
//  - Every line the program prints is also kept in Module.logLines (the browser test reads it).
(function() {
  var args = ['--window'];
  var stage = new URLSearchParams(location.search).get('stage');
  if (stage) args.push('--stage', stage);
  Module.arguments = Module.arguments || args;
  Module.logLines = [];
  var keep = function(line) {
    Module.logLines.push(line);
    if (Module.logLines.length > 2000) Module.logLines.shift();
  };
  Module.print = function(text) {
    keep(text);
    console.log(text);
  };
  Module.printErr = function(text) {
    keep(text);
    console.error(text);
  };

  var store = '/home/web_user/.local/share';
  var syncing = false, again = false;
  Module.syncStore = function(done) {
    if (syncing) {
      again = true;
      return;
    }
    syncing = true;
    FS.syncfs(false, function(err) {
      syncing = false;
      if (err) console.error('the stored data could not be written to the browser: ' + err);
      Module.storeSyncs = (Module.storeSyncs || 0) + 1;
      if (again) {
        again = false;
        Module.syncStore();
      }
      if (done) done(err);
    });
  };
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function() {
    ENV.QUORVEL_ASSETS = '/assets';
    FS.mkdirTree(store);
    FS.mount(IDBFS, {}, store);
    addRunDependency('stored-data');
    FS.syncfs(true, function(err) {
      if (err) console.error('the stored data could not be read from the browser: ' + err);
      removeRunDependency('stored-data');
    });
    var rename = FS.rename;
    FS.rename = function(from, to) {
      var r = rename.apply(FS, arguments);
      if (String(to).indexOf(store + '/') === 0) Module.syncStore();
      return r;
    };
  });
})();
