// Device features in a browser: vibration through navigator.vibrate (phones; desktops have none),
// the clipboard through navigator.clipboard, the share sheet through navigator.share.
#include <emscripten/emscripten.h>

#include <algorithm>

#include "engine/platform/Device.hpp"
#include "engine/platform/DeviceCounters.hpp"

namespace eng {

namespace {
EM_JS(int, BrowserVibrate, (int milliseconds), {
  if (typeof navigator === 'undefined' || typeof navigator.vibrate !== 'function') return 0;
  try {
    return navigator.vibrate(milliseconds) ? 1 : 0;
  } catch (e) {
    return 0;
  }
});

EM_JS(int, BrowserClipboard, (const char* text), {
  if (typeof navigator === 'undefined' || !navigator.clipboard) return 0;
  navigator.clipboard.writeText(UTF8ToString(text)).catch(function() {});
  return 1;
});
// navigator.share with the picture as a file where the browser can share files, else the text.
EM_JS(int, BrowserShare, (const char* text, const char* imagePath), {
  if (typeof navigator === 'undefined' || typeof navigator.share !== 'function') return 0;
  var data = {text: UTF8ToString(text)};
  var path = UTF8ToString(imagePath);
  if (path) {
    try {
      var bytes = FS.readFile(path);
      var name = path.split('/').pop() || 'picture.png';
      var file = new File([bytes], name, {type: 'image/png'});
      if (navigator.canShare && navigator.canShare({files: [file]})) data.files = [file];
    } catch (e) {
      console.log('Share: cannot read ' + path + ': ' + e);
    }
  }
  navigator.share(data).catch(function(e) { console.log('Share: ' + e); });
  return 1;
});
} // namespace

bool Handheld::Rumble(float /*strength*/, int milliseconds) {
  ++DeviceCountsOfEngine().vibrations;
  return BrowserVibrate(std::max(milliseconds, 0)) != 0;
}

bool Clipboard::SetText(const std::string& text) {
  DeviceCountsOfEngine().lastClipboard = text;
  return BrowserClipboard(text.c_str()) != 0;
}

bool ShareSheet::Offer(const std::string& text, const std::string& imagePath) {
  return BrowserShare(text.c_str(), imagePath.c_str()) != 0;
}

} // namespace eng
