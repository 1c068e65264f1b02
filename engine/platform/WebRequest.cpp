/*
 * Runs downloads through one libcurl multi handle per system, created when the first transfer
 * starts. SendWebRequest checks the address and hands the request to Start, which configures an
 * easy handle and lists the request as active; PollAsync then moves the data along and completes
 * what has ended. While a transfer runs, libcurl holds raw pointers into the request, so the
 * active list must keep it alive until its handle has left the multi handle.
 */
#include "engine/platform/WebRequest.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

#include "engine/core/Engine.hpp"
#include "engine/core/Errors.hpp"

namespace eng {

namespace {
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Called once per chunk, so it appends. Returning anything but the full byte count would make
// libcurl fail the transfer.
size_t WriteBody(char* ptr, size_t size, size_t n, void* user) {
  auto* out = static_cast<std::vector<uint8_t>*>(user);
  out->insert(out->end(), reinterpret_cast<uint8_t*>(ptr), reinterpret_cast<uint8_t*>(ptr) + size * n);
  return size * n;
}
} // namespace

WebRequest::~WebRequest() {
  // A transfer in flight is owned by its system, so only finished or never-started requests end here.
  if (easy_) curl_easy_cleanup(static_cast<CURL*>(easy_));
}

AsyncOperationPtr WebRequest::SendWebRequest() {
  if (op_) throw InvalidOperationError("web request " + url_ + ": already sent");
  // Created before anything can fail, because Finish reports through it. A rejected address
  // therefore returns an operation that is already complete, and the request still counts as sent.
  op_ = std::make_shared<AsyncOperation>();
  if (!HasScheme("file://") && !HasScheme("http://") && !HasScheme("https://")) {
    Finish(Result::ConnectionError, url_ + ": unsupported address (file://, http:// or https:// expected)");
    return op_;
  }
  Engine& e = Engine::Get();
  e.System<WebRequestSystem>().Start(shared_from_this());
  return op_;
}

// libcurl is started with the first request: an engine that sends none asks nothing of it.
WebRequestSystem::WebRequestSystem() = default;

WebRequestSystem::~WebRequestSystem() {
  // The easy handles have to leave the multi handle before it is cleaned up.
  Shutdown();
  if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

void WebRequestSystem::Start(const std::shared_ptr<WebRequest>& r) {
  if (!multi_) {
    GlobalInit();
    multi_ = curl_multi_init();
  }
  CURL* easy = multi_ ? curl_easy_init() : nullptr;
  if (!easy) {
    r->Finish(WebRequest::Result::ConnectionError, r->url_ + ": could not start a transfer");
    return;
  }
  r->easy_ = easy;
  curl_easy_setopt(easy, CURLOPT_URL, r->url_.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "file,http,https");
  // Leaves out file, so a server's redirect cannot lead to a local file.
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
  // Turns HTTP statuses of 400 and above into CURLE_HTTP_RETURNED_ERROR, which PollAsync reports
  // as ProtocolError.
  curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 30L);
  if (r->timeoutSeconds > 0) {
    // No total limit (big files are fine); a transfer that stalls for this long fails.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, r->timeoutSeconds);
  }
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &r->data_);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, r->errorBuffer_);
  curl_easy_setopt(easy, CURLOPT_PRIVATE, r.get());
  if (curl_multi_add_handle(static_cast<CURLM*>(multi_), easy) != CURLM_OK) {
    r->Finish(WebRequest::Result::ConnectionError, r->url_ + ": could not start a transfer");
    return;
  }
  r->system_ = this;
  active_.push_back(r);
}

void WebRequestSystem::Remove(WebRequest& r) {
  // Detaches the easy handle without freeing it; easy_ stays set until the request's destructor
  // cleans it up.
  if (r.easy_) curl_multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(r.easy_));
  r.system_ = nullptr;
  auto it = std::find_if(active_.begin(), active_.end(), [&](auto& p) { return p.get() == &r; });
  if (it != active_.end()) active_.erase(it);
}

void WebRequestSystem::PollAsync() {
  // Also covers a multi_ that is still null, since a request is listed only after the handle
  // exists.
  if (active_.empty()) return;
  auto* multi = static_cast<CURLM*>(multi_);
  int running = 0;
  curl_multi_perform(multi, &running);
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    CURL* easy = msg->easy_handle;
    CURLcode code = msg->data.result;
    WebRequest* raw = nullptr;
    curl_easy_getinfo(easy, CURLINFO_PRIVATE, &raw);
    if (!raw) continue;
    // Remove erases the list's reference, which may be the last one, so this one keeps the request
    // alive through Finish.
    std::shared_ptr<WebRequest> r = raw->shared_from_this();
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &r->responseCode_);
    // Removing the handle invalidates msg, so its result had to be copied out first.
    Remove(*r);
    if (code == CURLE_OK) {
      r->Finish(WebRequest::Result::Success, {});
    } else {
      std::string detail = r->errorBuffer_[0] ? r->errorBuffer_ : curl_easy_strerror(code);
      bool http = code == CURLE_HTTP_RETURNED_ERROR;
      // Part of a body may have arrived before the failure; a failed request exposes none of it.
      r->data_.clear();
      r->Finish(http ? WebRequest::Result::ProtocolError : WebRequest::Result::ConnectionError,
                r->url_ + ": " + detail);
    }
  }
}

void WebRequestSystem::Shutdown() {
  // The loop walks its own list, so completions cannot disturb it. A second call, such as the
  // destructor's, finds nothing pending.
  auto pending = std::move(active_);
  active_.clear();
  for (auto& r : pending) {
    if (r->easy_) curl_multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(r->easy_));
    r->system_ = nullptr;
    r->Finish(WebRequest::Result::Aborted, r->url_ + ": request aborted (the engine shut down)");
  }
}

} // namespace eng
