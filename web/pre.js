// Runs inside the game's script before main(): the saves folder lives on IndexedDB (IDBFS),
// loaded before the game starts and copied back after each commit of the store, when the tab is
// hidden and when the page goes away (a write just before closing the tab would be lost otherwise).
var hopSavesFolder = '/userdata';

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir(hopSavesFolder);
  FS.mount(IDBFS, {}, hopSavesFolder);
  addRunDependency('hop-saves');
  FS.syncfs(true, function (error) {
    // A browser without storage (private mode, storage turned off) still plays, without saves.
    if (error) console.warn('Hopstone: the saved game could not be read from the browser (' + error + '); playing without it');
    removeRunDependency('hop-saves');
  });
});

var hopStoreSync = { timer: null, running: false, again: false };

function hopSyncStoreNow() {
  if (hopStoreSync.timer) {
    clearTimeout(hopStoreSync.timer);
    hopStoreSync.timer = null;
  }
  if (hopStoreSync.running) {
    hopStoreSync.again = true;  // one more copy when this one is done: it may predate a commit
    return;
  }
  hopStoreSync.running = true;
  FS.syncfs(false, function (error) {
    hopStoreSync.running = false;
    if (error) console.warn('Hopstone: the game could not be saved in the browser (' + error + ')');
    if (Module['onStoreSynced']) Module['onStoreSynced'](error || null);
    if (hopStoreSync.again) {
      hopStoreSync.again = false;
      hopSyncStoreNow();
    }
  });
}

// Called by the game at each commit: one copy a quarter second after the first commit, whatever
// follows in between.
Module['hopScheduleStoreSync'] = function () {
  if (!hopStoreSync.timer) hopStoreSync.timer = setTimeout(hopSyncStoreNow, 250);
};
Module['hopSyncStoreNow'] = hopSyncStoreNow;

document.addEventListener('visibilitychange', function () {
  if (document.visibilityState === 'hidden') hopSyncStoreNow();
});
window.addEventListener('pagehide', hopSyncStoreNow);
