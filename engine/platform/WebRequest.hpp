#pragma once
// Downloads over libcurl's multi interface: the engine's async phase polls the transfers, so
// nothing waits on the main thread. Accepted addresses: file://, http:// and https://
// (redirects only to http and https).
//
//   auto req = WebRequest::Get("https://example.org/a.png");
//   co_await req->SendWebRequest();
//   if (req->result() == WebRequest::Result::Success) Use(req->data());
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/EngineSystem.hpp"
#include "engine/core/Scene.hpp"

namespace eng {

class WebRequestSystem;

class WebRequest : public std::enable_shared_from_this<WebRequest> {
public:
  enum class Result { InProgress, Success, ConnectionError, ProtocolError, Aborted };

  static std::shared_ptr<WebRequest> Get(std::string url);
  ~WebRequest();
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  // Starts the transfer (once); the operation completes in the async phase of a later frame,
  // with the request's error text when it failed.
  AsyncOperationPtr SendWebRequest();
  // Stops a running transfer; it completes as Aborted.
  void Abort();

  const std::string& url() const { return url_; }
  bool isDone() const { return result_ != Result::InProgress; }
  Result result() const { return result_; }
  // Empty on success; otherwise what went wrong, naming the address.
  const std::string& error() const { return error_; }
  long responseCode() const { return responseCode_; }
  const std::vector<uint8_t>& data() const { return data_; }
  // Seconds without progress before a transfer fails; 0 for no limit. Default 30.
  long timeoutSeconds = 30;

private:
  friend class WebRequestSystem;
  explicit WebRequest(std::string url) : url_(std::move(url)) {}
  void Finish(Result r, std::string error);
  bool HasScheme(std::string_view scheme) const; // the address starts so, in any case

  std::string url_;
  void* easy_ = nullptr; // CURL*
  char errorBuffer_[256] = {};
  Result result_ = Result::InProgress;
  std::string error_;
  long responseCode_ = 0;
  std::vector<uint8_t> data_;
  AsyncOperationPtr op_;
  WebRequestSystem* system_ = nullptr;
};

// The engine system that owns the transfers in flight.
class WebRequestSystem : public EngineSystem {
public:
  WebRequestSystem();
  ~WebRequestSystem() override;
  void PollAsync() override;
  void Shutdown() override;
  size_t inFlight() const { return active_.size(); }

private:
  friend class WebRequest;
  void Start(const std::shared_ptr<WebRequest>& r);
  void Remove(WebRequest& r);
  void* multi_ = nullptr; // CURLM*
  std::vector<std::shared_ptr<WebRequest>> active_;
};

} // namespace eng
