// The page around the game: the loading bar, the game's arguments from the address, the log, and
// what is shown when the game ends or cannot start. Set up before index.js loads.
(function () {
  'use strict';
  var loading = document.getElementById('loading');
  var fill = document.getElementById('loading-fill');
  var statusText = document.getElementById('loading-status');
  var canvas = document.getElementById('canvas');
  var started = performance.now();

  // ?lang=zh, ?seed=3, ?scene=maze&level=2: the same options as the desktop's command line.
  var query = new URLSearchParams(window.location.search);
  // The browser has no log file: its console is the game's log, so every line goes there.
  var args = ['--data-dir', '/userdata', '--verbose'];
  ['lang', 'seed', 'scene', 'level'].forEach(function (name) {
    var value = query.get(name);
    if (value !== null && /^[A-Za-z0-9_.-]{1,32}$/.test(value)) args.push('--' + name, value);
  });
  // A script of the page itself (a test) may add arguments before the game starts.
  if (Array.isArray(window.hopExtraArguments)) {
    window.hopExtraArguments.forEach(function (arg) { if (typeof arg === 'string') args.push(arg); });
  }

  function showMessage(text, buttonText) {
    loading.hidden = true;
    document.getElementById('message-text').textContent = text;
    document.getElementById('message-button').textContent = buttonText;
    document.getElementById('message').hidden = false;
  }
  document.getElementById('message-button').addEventListener('click', function () {
    window.location.reload();
  });

  // Every log line of the game, for the console and for tests (window.hopLog).
  window.hopLog = [];
  function logLine(text) {
    window.hopLog.push(text);
    console.log(text);
  }

  canvas.addEventListener('contextmenu', function (event) { event.preventDefault(); });
  canvas.addEventListener('webglcontextlost', function (event) {
    event.preventDefault();
    showMessage('The graphics stopped working.', 'Reload');
  });

  window.Module = {
    canvas: canvas,
    arguments: args,
    print: logLine,
    printErr: logLine,
    // Emscripten reports the download as "Downloading data... (done/total)".
    setStatus: function (text) {
      var match = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || '');
      if (match && Number(match[2]) > 0) {
        var percent = Math.round(100 * Number(match[1]) / Number(match[2]));
        fill.style.width = percent + '%';
        loading.setAttribute('aria-valuenow', String(percent));
        statusText.textContent = 'Loading… ' + percent + '%';
      } else if (text) {
        statusText.textContent = text.replace(/\s*\(.*\)$/, '');
      }
    },
    onGameFirstFrame: function () {
      window.hopFirstFrameMs = performance.now() - started;
      loading.hidden = true;
      canvas.focus();
    },
    onGameExit: function (status) {
      window.hopExitStatus = status;
      showMessage('Hopstone has closed.', 'Play again');
    },
    onAbort: function (what) {
      showMessage('Hopstone could not start in this browser (' + what + ').', 'Try again');
    }
  };
  window.addEventListener('error', function (event) {
    if (loading.hidden) return;
    statusText.textContent = 'Hopstone could not load: ' + (event.message || 'unknown error');
  });
})();
