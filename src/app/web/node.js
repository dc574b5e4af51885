// Under Node the game sees the settings of its environment that are its own (NORRIK_ASSET_DIR,
// NORRIK_WRITABLE_DIR, ...), as the desktop build does; Emscripten hands a program none by itself.
Module['preRun'] = [function () {
  for (var name in process.env) {
    if (name.indexOf('NORRIK_') === 0) ENV[name] = process.env[name];
  }
}];
