// Web requests in the browser (and under node): the Fetch API through Emscripten's fetch. The
// transfer runs in the browser; its callbacks only mark the request, and the engine's async phase
// completes it, as the desktop's libcurl poll does. file:// addresses read the virtual file system.
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/core/Engine.hpp"
#include "engine/core/Errors.hpp"
#include "engine/platform/WebRequest.hpp"

namespace eng {

namespace {
// What a finished fetch left for the poll: its status and body, taken from the fetch's callback.
struct FetchState {
  bool done = false;
  bool ok = false;
  unsigned short status = 0;
  std::string statusText;
  std::vector<uint8_t> body;
};

void OnFetchDone(emscripten_fetch_t* f) {
  auto* st = static_cast<FetchState*>(f->userData);
  st->done = true;
  st->status = f->status;
  st->statusText = f->statusText;
  st->ok = f->status >= 200 && f->status < 300;
  if (f->data && f->numBytes > 0)
    st->body.assign(reinterpret_cast<const uint8_t*>(f->data), reinterpret_cast<const uint8_t*>(f->data) + f->numBytes);
}
} // namespace

WebRequest::~WebRequest() = default;

AsyncOperationPtr WebRequest::SendWebRequest() {
  if (op_) throw InvalidOperationError("web request " + url_ + ": already sent");
  op_ = std::make_shared<AsyncOperation>();
  if (HasScheme("file://")) {
    std::ifstream in(url_.substr(7), std::ios::binary);
    if (!in) {
      Finish(Result::ConnectionError, url_ + ": cannot open the file");
      return op_;
    }
    data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    Finish(Result::Success, {});
    return op_;
  }
  if (!HasScheme("http://") && !HasScheme("https://")) {
    Finish(Result::ConnectionError, url_ + ": unsupported address (file://, http:// or https:// expected)");
    return op_;
  }
  Engine::Get().System<WebRequestSystem>().Start(shared_from_this());
  return op_;
}

WebRequestSystem::WebRequestSystem() = default;
WebRequestSystem::~WebRequestSystem() { Shutdown(); }

void WebRequestSystem::Start(const std::shared_ptr<WebRequest>& r) {
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strcpy(attr.requestMethod, "GET");
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.timeoutMSecs = r->timeoutSeconds > 0 ? static_cast<unsigned>(r->timeoutSeconds * 1000) : 0;
  attr.onsuccess = &OnFetchDone;
  attr.onerror = &OnFetchDone;
  auto* st = new FetchState();
  attr.userData = st;
  emscripten_fetch_t* f = emscripten_fetch(&attr, r->url_.c_str());
  if (!f) {
    delete st;
    r->Finish(WebRequest::Result::ConnectionError, r->url_ + ": could not start a transfer");
    return;
  }
  r->easy_ = f;
  r->system_ = this;
  active_.push_back(r);
}

void WebRequestSystem::Remove(WebRequest& r) {
  if (auto* f = static_cast<emscripten_fetch_t*>(r.easy_)) {
    auto* st = static_cast<FetchState*>(f->userData);
    // A fetch still running is cancelled; its state goes with it (no callback comes after close).
    emscripten_fetch_close(f);
    delete st;
    r.easy_ = nullptr;
  }
  r.system_ = nullptr;
  auto it = std::find_if(active_.begin(), active_.end(), [&](auto& p) { return p.get() == &r; });
  if (it != active_.end()) active_.erase(it);
}

void WebRequestSystem::PollAsync() {
  for (size_t i = 0; i < active_.size();) {
    std::shared_ptr<WebRequest> r = active_[i];
    auto* st = static_cast<FetchState*>(static_cast<emscripten_fetch_t*>(r->easy_)->userData);
    if (!st->done) {
      ++i;
      continue;
    }
    FetchState result = std::move(*st);
    Remove(*r);
    r->responseCode_ = result.status;
    if (result.ok) {
      r->data_ = std::move(result.body);
      r->Finish(WebRequest::Result::Success, {});
    } else if (result.status >= 400) {
      r->Finish(WebRequest::Result::ProtocolError, r->url_ + ": the server answered " + std::to_string(result.status) +
                                                       (result.statusText.empty() ? "" : " " + result.statusText));
    } else {
      r->Finish(WebRequest::Result::ConnectionError, r->url_ + ": the request failed (network, timeout or blocked)");
    }
  }
}

void WebRequestSystem::Shutdown() {
  auto pending = active_;
  for (auto& r : pending) {
    Remove(*r);
    r->Finish(WebRequest::Result::Aborted, r->url_ + ": request aborted (the engine shut down)");
  }
}

} // namespace eng
