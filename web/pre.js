// Runs before the game: keeps saved progress in the browser's persistent storage (IndexedDB through
// emscripten's IDBFS), resumes the frames' pause when the tab is hidden, and lets a test know when
// every completed frame is stored.
var plumbrookDirty = false;
var plumbrookSyncing = false;
var plumbrookAgain = false;

Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  // The game starts on what the store holds: nothing runs before it is read back.
  addRunDependency('plumbrook-saves');
  FS.syncfs(true, function (error) {
    if (error) console.warn('plumbrook: the saved progress could not be read: ' + error);
    removeRunDependency('plumbrook-saves');
  });
  // Any change under the data folder marks it for copying to the store after the frame: the file
  // system's own calls are wrapped, so every write, rename and removal is seen.
  var mark = function (path) { if (String(path).indexOf('/data') === 0) plumbrookDirty = true; };
  var wrap = function (name, pathOf) {
    var call = FS[name];
    FS[name] = function () {
      mark(pathOf.apply(null, arguments));
      return call.apply(this, arguments);
    };
  };
  wrap('write', function (stream) { return stream.path; });
  wrap('rename', function (from) { return from; });
  wrap('unlink', function (path) { return path; });
  wrap('rmdir', function (path) { return path; });
  wrap('mkdir', function (path) { return path; });
});

// Called after every frame: the frame-end flush has written its commit to the data folder, and this
// copies it to the store. One copy at a time; changes made during one are copied by the next.
Module.plumbrookPersist = function () {
  if (!plumbrookDirty) return;
  if (plumbrookSyncing) { plumbrookAgain = true; return; }
  plumbrookDirty = false;
  plumbrookSyncing = true;
  FS.syncfs(false, function (error) {
    plumbrookSyncing = false;
    if (error) {
      console.warn('plumbrook: the progress could not be stored in the browser: ' + error);
      plumbrookDirty = true;
    }
    if (plumbrookAgain) { plumbrookAgain = false; Module.plumbrookPersist(); }
  });
};

// True while a change is not yet in the store.
Module.plumbrookStoring = function () { return plumbrookDirty || plumbrookSyncing || plumbrookAgain; };

// A hidden tab gets no more frames, so the game is stepped once at once: it sees its window hidden,
// pauses and writes what is saved, and the store gets it. The frames go on when the tab is shown.
document.addEventListener('visibilitychange', function () {
  if (document.visibilityState === 'hidden' && Module.calledRun)
    setTimeout(function () { Module._plumbrook_frame_now(); }, 0);
});
