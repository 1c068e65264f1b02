// What the desktop (libcurl) and web (fetch) request backends share: making a request, reading
// its address, aborting and finishing it.
#include <cctype>

#include "engine/platform/WebRequest.hpp"

namespace eng {

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
  return std::shared_ptr<WebRequest>(new WebRequest(std::move(url)));
}

bool WebRequest::HasScheme(std::string_view scheme) const {
  if (url_.size() < scheme.size()) return false;
  for (size_t i = 0; i < scheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(url_[i])) != scheme[i]) return false;
  return true;
}

void WebRequest::Abort() {
  if (isDone()) return;
  std::shared_ptr<WebRequest> self = shared_from_this(); // the system may hold the last reference
  if (system_) system_->Remove(*this);
  Finish(Result::Aborted, url_ + ": request aborted");
}

void WebRequest::Finish(Result r, std::string error) {
  result_ = r;
  error_ = std::move(error);
  if (op_ && !op_->isDone()) op_->Complete(r == Result::Success ? std::string() : error_);
}

} // namespace eng
