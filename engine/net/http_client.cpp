/*
 * Sends HTTP requests through one libcurl multi handle that the caller advances by polling. A
 * request is built by the factory functions and setters, then Send wraps it in a transfer record,
 * copies its settings onto an easy handle and adds that to the multi handle. Poll drives libcurl,
 * whose callbacks write headers, body and progress straight into the request, and then collects
 * the finished transfers. Each of those is given an outcome, taken out of libcurl and dropped from
 * the map before the request's completion fires. A request's impl_ pointer is set only while its
 * transfer is in that map, which is how a second send is refused and an abort finds its transfer.
 */
#include "engine/net/http_client.h"

#include <curl/curl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/error.h"
#include "engine/files/files.h"

namespace engine {
namespace {

// The static local makes libcurl's global set-up run once, on the first call. A failure is
// remembered too, so every later call throws the same error instead of trying again.
void GlobalInit() {
  static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (result != CURLE_OK) throw Error(std::string("libcurl failed to initialise: ") + curl_easy_strerror(result));
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Changes ASCII letters only, so header names compare the same whatever the locale.
std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::string Trim(std::string_view text) {
  auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return std::string(text);
}

// Percent-encodes one form name or value: "a b&c" becomes "a%20b%26c". For empty text the length
// passed is 0, which makes libcurl measure the string itself, and the result is empty as well. The
// returned buffer belongs to libcurl and has to go back through curl_free.
std::string Escape(const std::string& text) {
  // The handle argument has been ignored since libcurl 7.82.
  char* escaped = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
  if (!escaped) throw Error("cannot URL-encode a form field");
  std::string out = escaped;
  curl_free(escaped);
  return out;
}

}  // namespace

const char* ToString(HttpOutcome outcome) {
  switch (outcome) {
    case HttpOutcome::InProgress: return "InProgress";
    case HttpOutcome::Success: return "Success";
    case HttpOutcome::ConnectionError: return "ConnectionError";
    case HttpOutcome::ProtocolError: return "ProtocolError";
    case HttpOutcome::DataProcessingError: return "DataProcessingError";
  }
  return "Unknown";
}

std::shared_ptr<HttpRequest> HttpRequest::Get(std::string url) {
  std::shared_ptr<HttpRequest> request(new HttpRequest());
  request->url_ = std::move(url);
  return request;
}

std::shared_ptr<HttpRequest> HttpRequest::Head(std::string url) {
  auto request = Get(std::move(url));
  request->method_ = "HEAD";
  request->noBody_ = true;
  return request;
}

std::shared_ptr<HttpRequest> HttpRequest::Post(std::string url, std::string body, std::string contentType) {
  auto request = Get(std::move(url));
  request->method_ = "POST";
  request->requestBody_ = std::move(body);
  // Marks the request as a POST even when the body is empty; Configure looks at this flag, not at
  // the body's size.
  request->hasBody_ = true;
  request->SetHeader("Content-Type", std::move(contentType));
  return request;
}

std::shared_ptr<HttpRequest> HttpRequest::PostForm(std::string url,
                                                   const std::vector<std::pair<std::string, std::string>>& fields) {
  // Escape calls libcurl, and a form may be built before any HttpClient exists to have initialised
  // it.
  GlobalInit();
  std::string body;
  for (const auto& [name, value] : fields) {
    // An empty body can only mean the first field, since each field adds at least its "=". The
    // fields a=1 and b="x y" give "a=1&b=x%20y".
    if (!body.empty()) body += '&';
    body += Escape(name);
    body += '=';
    body += Escape(value);
  }
  return Post(std::move(url), std::move(body), "application/x-www-form-urlencoded");
}

// Letters only, because the text goes into the request line as it is, where a space or line break
// would change its meaning. The no-body flag is worked out afresh each time, so changing from HEAD
// to another method lets a response body through again.
void HttpRequest::SetMethod(std::string method) {
  if (method.empty() || !std::all_of(method.begin(), method.end(), IsAsciiLetter)) {
    throw Error("invalid HTTP method \"" + method + "\"");
  }
  noBody_ = method == "HEAD";
  method_ = std::move(method);
}

void HttpRequest::SetHeader(std::string name, std::string value) {
  // A line break would let a value smuggle in headers of its own.
  bool bad = name.empty() || name.find_first_of(":\r\n") != std::string::npos ||
             value.find_first_of("\r\n") != std::string::npos;
  if (bad) throw Error("invalid HTTP header \"" + name + "\"");
  // Names match without regard to case, so setting "content-type" after Post replaces the value
  // Post gave and leaves the first spelling in place. One name therefore never appears twice in
  // the list.
  for (auto& [existing, existingValue] : headers_) {
    if (Lower(existing) == Lower(name)) {
      existingValue = std::move(value);
      return;
    }
  }
  headers_.emplace_back(std::move(name), std::move(value));
}

// Negative values and NaN both fail the comparison and become 0, meaning no limit.
void HttpRequest::SetTimeout(double seconds) { timeout_ = seconds > 0 ? seconds : 0; }

void HttpRequest::DownloadToFile(std::string path, bool flush) {
  downloadPath_ = std::move(path);
  flushDownload_ = flush;
}

// Reaches 1 on Success even if the length was never known. Otherwise it is the share received, so
// 50 of 200 bytes gives 0.25, capped at 1 in case more arrives than was announced.
double HttpRequest::DownloadProgress() const {
  if (outcome_ == HttpOutcome::Success) return 1.0;
  if (expected_ == 0) return 0.0;
  return std::min(1.0, static_cast<double>(downloaded_) / static_cast<double>(expected_));
}

// Owns the multi handle and the live transfers. The callbacks are static because libcurl takes
// plain function pointers; each gets its Transfer back through the user pointer set in Configure.
struct HttpClient::Impl {
  struct Transfer {
    std::shared_ptr<HttpRequest> request;  // keeps a request whose caller let go alive until it ends
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    FILE* file = nullptr;
    // Not empty exactly while a temporary file is on disk that Release must remove.
    std::string tempPath;
    std::string statusLine;
    std::string writeError;  // why the body could not be stored, when it could not
    char errorBuffer[CURL_ERROR_SIZE] = {};
  };

  CURLM* multi = nullptr;
  // Held by pointer so that a Transfer keeps its address: libcurl's callback data, the error
  // buffer and the request's impl_ all point into it.
  std::map<CURL*, std::unique_ptr<Transfer>> transfers;

  Impl() {
    GlobalInit();
    multi = curl_multi_init();
    if (!multi) throw Error("libcurl: cannot create the transfer set");
  }

  ~Impl() {
    // Only at exit: the transfers are dropped without waking anyone.
    for (auto& [easy, transfer] : transfers) {
      transfer->request->impl_ = nullptr;
      Detach(*transfer);
    }
    transfers.clear();
    curl_multi_cleanup(multi);
  }

  // Called by libcurl once per header line, status lines included. "Content-Length: 12" is stored
  // as "content-length" with value "12"; a line without a colon, such as the blank one ending the
  // headers, is passed over. Returning the full length tells libcurl to carry on.
  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    std::size_t length = size * count;
    std::string_view line(data, length);
    // Each response of a redirect chain or an interim 1xx starts afresh.
    if (line.starts_with("HTTP/")) {
      t.statusLine = Trim(line);
      t.request->responseHeaders_.clear();
      return length;
    }
    auto colon = line.find(':');
    if (colon == std::string_view::npos) return length;
    std::string name = Lower(Trim(line.substr(0, colon)));
    std::string value = Trim(line.substr(colon + 1));
    auto& headers = t.request->responseHeaders_;
    auto [it, added] = headers.emplace(name, value);
    if (!added) it->second += ", " + value;
    return length;
  }

  // Takes each piece of the body as it arrives. It goes to the temporary file only when a download
  // path is set and the status is below 400; an error answer is kept in memory, so its text can be
  // read and no file is made for it. Returning 0 for a non-empty piece makes libcurl stop with
  // CURLE_WRITE_ERROR, and writeError then holds the actual reason.
  static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    HttpRequest& r = *t.request;
    std::size_t length = size * count;
    r.downloaded_ += length;
    curl_off_t expected = -1;
    if (curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected) == CURLE_OK && expected > 0) {
      r.expected_ = static_cast<std::uint64_t>(expected);
    }
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    if (r.downloadPath_.empty() || status >= 400) {
      r.body_.append(data, length);
      return length;
    }
    if (!t.file && !OpenTemporary(t)) return 0;
    if (std::fwrite(data, 1, length, t.file) != length) {
      t.writeError = "cannot write " + r.downloadPath_ + ": " + std::strerror(errno);
      return 0;
    }
    return length;
  }

  // The total stays 0 while the length is unknown, so it is ignored until positive. Any return
  // value but 0 would abort the transfer.
  static int OnProgress(void* user, curl_off_t downloadTotal, curl_off_t, curl_off_t, curl_off_t) {
    auto& t = *static_cast<Transfer*>(user);
    if (downloadTotal > 0) t.request->expected_ = static_cast<std::uint64_t>(downloadTotal);
    return 0;
  }

  // Errors are turned into writeError and false, since an exception must not travel through
  // libcurl's C code when this is called from OnBody.
  static bool OpenTemporary(Transfer& t) {
    try {
      TemporaryFile tmp = CreateTemporaryFileBeside(t.request->downloadPath_);
      // Recorded before fdopen, so that Release removes the file even if fdopen fails.
      t.tempPath = tmp.path;
      t.file = fdopen(tmp.fd, "wb");
      if (!t.file) {
        t.writeError = "cannot write " + t.request->downloadPath_ + ": " + std::strerror(errno);
        ::close(tmp.fd);
        return false;
      }
      return true;
    } catch (const Error& e) {
      t.writeError = e.what();
      return false;
    }
  }

  // Flushes the downloaded file to disk (unless asked not to) and renames it over the target.
  static bool CommitFile(Transfer& t) {
    const std::string& target = t.request->downloadPath_;
    // No body arrived, so no file was opened yet: an empty answer still produces an empty target
    // file.
    if (!t.file && !OpenTemporary(t)) return false;
    int err = 0;
    if (std::fflush(t.file) != 0 || (t.request->flushDownload_ && ::fsync(fileno(t.file)) != 0)) err = errno;
    // Closed even after a failed flush, keeping the first error. The rename runs only if nothing
    // has failed so far, so a partly written file never replaces the target.
    if (std::fclose(t.file) != 0 && err == 0) err = errno;
    t.file = nullptr;
    if (err == 0 && std::rename(t.tempPath.c_str(), target.c_str()) != 0) err = errno;
    if (err != 0) {
      t.writeError = "cannot write " + target + ": " + std::strerror(err);
      return false;
    }
    // After the rename nothing is left under the temporary name. On failure the path stays set,
    // and Release deletes the file.
    t.tempPath.clear();
    return true;
  }

  // Clears each field as it frees it, so a second call does nothing. The header list must outlive
  // the easy handle that uses it, so call this only after curl_easy_cleanup.
  static void Release(Transfer& t) {
    if (t.file) std::fclose(t.file);
    t.file = nullptr;
    if (!t.tempPath.empty()) ::unlink(t.tempPath.c_str());
    t.tempPath.clear();
    curl_slist_free_all(t.headers);
    t.headers = nullptr;
  }

  // A request aborted before it was sent is already done and is skipped quietly, while one still
  // in flight throws. Failures to set up the transfer are not thrown: they end the request as a
  // ConnectionError and fire its completion before Send returns.
  void Start(const std::shared_ptr<HttpRequest>& request) {
    if (request->impl_) throw Error("request already sent: " + request->url_);
    if (request->IsDone()) return;
    auto transfer = std::make_unique<Transfer>();
    transfer->request = request;
    CURL* easy = curl_easy_init();
    if (!easy) {
      End(*transfer, HttpOutcome::ConnectionError, 0, "cannot create a transfer");
      return;
    }
    transfer->easy = easy;
    Configure(*transfer);
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
      curl_easy_cleanup(easy);
      Release(*transfer);
      End(*transfer, HttpOutcome::ConnectionError, 0, "cannot start the transfer");
      return;
    }
    // Set only once libcurl has accepted the handle, so that Abort never looks for a transfer that
    // did not start.
    request->impl_ = transfer.get();
    transfers.emplace(easy, std::move(transfer));
  }

  // libcurl keeps pointers to the request body, the error buffer and the header list instead of
  // copying them. The Transfer and the request it holds must therefore stay in place until the
  // easy handle is cleaned up.
  void Configure(Transfer& t) {
    HttpRequest& r = *t.request;
    CURL* easy = t.easy;
    curl_easy_setopt(easy, CURLOPT_URL, r.url_.c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &t);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
    // A server must not be able to redirect us onto the local disk.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t.errorBuffer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Impl::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Impl::OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);

    // The method libcurl would send by itself for these options. Only a different one needs
    // overriding: a Post changed to PUT has "POST" here and sets "PUT" below.
    const char* natural = "GET";
    if (r.noBody_) {
      curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
      natural = "HEAD";
    } else if (r.hasBody_) {
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.requestBody_.size()));
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, r.requestBody_.data());
      natural = "POST";
      // Waiting for "100 Continue" only adds a round trip with the servers we talk to.
      t.headers = curl_slist_append(t.headers, "Expect:");
    }
    // Set after the body so that e.g. PUT keeps the body and its content type.
    if (r.method_ != natural) curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, r.method_.c_str());

    for (const auto& [name, value] : r.headers_) {
      // "Name;" is libcurl's spelling of a header sent with an empty value.
      std::string line = value.empty() ? name + ";" : name + ": " + value;
      t.headers = curl_slist_append(t.headers, line.c_str());
    }
    if (t.headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t.headers);
    if (r.timeout_ > 0) {
      // At least 1 ms, because libcurl reads 0 as no time-out: 0.0004 s would round to 0, while
      // 1.5 s gives 1500.
      long ms = std::max(1L, std::lround(r.timeout_ * 1000.0));
      curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, ms);
    }
    if (r.stallLimits_.connectSeconds > 0) {
      curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                       std::max(1L, std::lround(r.stallLimits_.connectSeconds * 1000)));
    }
    if (r.stallLimits_.stallSeconds > 0) {
      // Below one byte a second for that long: nothing arrived at all.
      curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
      // libcurl counts this in whole seconds, so fractions round up: 2.3 becomes 3.
      curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, std::max(1L, std::lround(std::ceil(r.stallLimits_.stallSeconds))));
    }
  }

  // Decides the outcome, most specific cause first. A storage error comes before the libcurl
  // result because it is what made libcurl stop, and the status is checked before CommitFile so
  // that a 404 never replaces the target file. The file must be committed before Detach, whose
  // Release would delete the temporary one.
  void Finish(Transfer& t, CURLcode result) {
    HttpRequest& r = *t.request;
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    HttpOutcome outcome = HttpOutcome::Success;
    std::string error;
    if (!t.writeError.empty() || result == CURLE_WRITE_ERROR || result == CURLE_BAD_CONTENT_ENCODING) {
      outcome = HttpOutcome::DataProcessingError;
      error = !t.writeError.empty() ? t.writeError : CurlError(t, result);
    } else if (result != CURLE_OK) {
      outcome = HttpOutcome::ConnectionError;
      error = CurlError(t, result);
    } else if (status >= 400) {
      outcome = HttpOutcome::ProtocolError;
      error = t.statusLine.empty() ? "HTTP status " + std::to_string(status) : t.statusLine;
    } else if (!r.downloadPath_.empty() && !CommitFile(t)) {
      outcome = HttpOutcome::DataProcessingError;
      error = t.writeError;
    }
    Detach(t);
    End(t, outcome, status, std::move(error));
  }

  static std::string CurlError(const Transfer& t, CURLcode result) {
    return t.errorBuffer[0] ? std::string(t.errorBuffer) : std::string(curl_easy_strerror(result));
  }

  // Takes the transfer out of libcurl and frees everything but the record itself.
  void Detach(Transfer& t) {
    curl_multi_remove_handle(multi, t.easy);
    curl_easy_cleanup(t.easy);
    Release(t);
  }

  // Records the outcome, lets go of the request and wakes whoever awaits it.
  void End(Transfer& t, HttpOutcome outcome, long status, std::string error) {
    // Moved to a local first: erasing the record may drop the last other reference, and the
    // request is still needed after that.
    std::shared_ptr<HttpRequest> request = std::move(t.request);
    request->outcome_ = outcome;
    request->status_ = status;
    request->error_ = std::move(error);
    request->impl_ = nullptr;
    CURL* easy = t.easy;
    transfers.erase(easy);  // t is gone from here on
    // Last, so that whoever is woken finds the outcome recorded and the transfer gone.
    request->done_.Complete();
  }

  // Keeps whatever status has arrived, so a request aborted in the middle of a 200 answer ends as
  // a ConnectionError with status 200. The status has to be read before Detach frees the handle.
  void Abort(HttpRequest& r) {
    auto* t = static_cast<Transfer*>(r.impl_);
    long status = 0;
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
    Detach(*t);
    End(*t, HttpOutcome::ConnectionError, status, "Request aborted");
  }

  // Empties libcurl's queue of messages. The map lookup passes over a handle whose transfer is no
  // longer there.
  void HandleFinished() {
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
      if (message->msg != CURLMSG_DONE) continue;
      // The message does not outlive removing its handle, so copy what is needed first.
      CURL* easy = message->easy_handle;
      CURLcode result = message->data.result;
      auto it = transfers.find(easy);
      if (it != transfers.end()) Finish(*it->second, result);
    }
  }
};

void HttpRequest::Abort() {
  if (IsDone()) return;
  if (impl_) {
    HttpClient::Instance().impl_->Abort(*this);
    return;
  }
  // Never sent, so there is no transfer to take down: the request is completed here, and a later
  // Send ignores it.
  outcome_ = HttpOutcome::ConnectionError;
  error_ = "Request aborted";
  done_.Complete();
}

HttpClient& HttpClient::Instance() {
  static HttpClient client;
  return client;
}

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {}

HttpClient::~HttpClient() = default;

void HttpClient::Send(const std::shared_ptr<HttpRequest>& request) {
  if (!request) throw Error("HttpClient::Send: no request");
  impl_->Start(request);
}

// The first pass runs without waiting and may finish everything, so the map is checked again
// before the wait. That matters because curl_multi_poll sleeps for the whole time even with no
// transfers to watch. The second pass handles whatever the wait brought in, so its results are
// seen in this call and not the next.
void HttpClient::Poll(int maxWaitMs) {
  int running = 0;
  curl_multi_perform(impl_->multi, &running);
  impl_->HandleFinished();
  if (maxWaitMs <= 0 || impl_->transfers.empty()) return;
  curl_multi_poll(impl_->multi, nullptr, 0, maxWaitMs, nullptr);
  curl_multi_perform(impl_->multi, &running);
  impl_->HandleFinished();
}

// Counts a transfer until its outcome has been recorded, including one libcurl has finished but
// Poll has not yet collected.
std::size_t HttpClient::InFlight() const { return impl_->transfers.size(); }

}  // namespace engine
