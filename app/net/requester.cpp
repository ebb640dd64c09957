/*
 * Creates HTTP requests, sends them and gives their answers back as text. Send and GetData differ
 * in how they set a request up and then share Complete, which waits and turns an unsuccessful
 * outcome into an exception. CheckHead sends by itself because failure is an ordinary result
 * there, and WithCancellation ties a request someone else has sent to a cancellation token.
 */
#include "app/net/requester.h"

#include "app/app_settings.h"
#include "app/content/base_urls.h"
#include "engine/core/error.h"

namespace app {
namespace {

// Holds its own shared pointer, so the request outlives the wait whatever the caller does with its
// copy.
engine::Task<std::string> Complete(std::shared_ptr<engine::HttpRequest> request) {
  engine::HttpClient::Instance().Send(request);
  co_await engine::AwaitCompletion(request->Done());
  if (request->Outcome() != engine::HttpOutcome::Success) {
    throw engine::Error("Request error to url " + request->Url() + ": " + request->Body());
  }
  co_return request->Body();
}

void SetHeaders(engine::HttpRequest& request, RequestHeaders headers) {
  for (auto& [name, value] : headers) request.SetHeader(std::move(name), std::move(value));
}

}  // namespace

// A variable that is read each time an address is built, so a new value affects later addresses
// but not requests already made.
std::string Requester::apiProdBaseUrl = settings::ServerUrl;

engine::Task<std::string> Requester::Send(std::string url, std::string json, std::string method,
                                          RequestHeaders headers) {
  auto request = engine::HttpRequest::Post(std::move(url), std::move(json), "application/json");
  // The factory call sets up the body first; this then puts the caller's method on the same
  // request, so "PUT" can carry a body too.
  request->SetMethod(std::move(method));
  request->SetHeader("Token", BaseUrls::apiToken);
  SetHeaders(*request, std::move(headers));
  co_return co_await Complete(request);
}

engine::Task<std::string> Requester::Send(std::string url, FormData formData, std::string method,
                                          RequestHeaders headers) {
  auto request = engine::HttpRequest::PostForm(std::move(url), formData);
  request->SetMethod(std::move(method));
  request->SetHeader("Token", BaseUrls::apiToken);
  request->SetHeader("App-Request", "1");
  SetHeaders(*request, std::move(headers));
  co_return co_await Complete(request);
}

engine::Task<std::string> Requester::GetData(std::string url, RequestHeaders headers, engine::StallLimits limits) {
  auto request = engine::HttpRequest::Get(std::move(url));
  request->SetStallLimits(limits);
  SetHeaders(*request, std::move(headers));
  co_return co_await Complete(request);
}

engine::Task<bool> Requester::CheckHead(std::string url) {
  auto request = engine::HttpRequest::Head(std::move(url));
  request->SetTimeout(HeadTimeoutSeconds);
  engine::HttpClient::Instance().Send(request);
  co_await engine::AwaitCompletion(request->Done());
  // An unsuccessful outcome, a time-out included, comes back as false and does not throw.
  co_return request->Outcome() == engine::HttpOutcome::Success;
}

engine::Task<std::shared_ptr<engine::HttpRequest>> WebRequestExtensions::WithCancellation(
    std::shared_ptr<engine::HttpRequest> operation, engine::CancellationToken cancellationToken) {
  // With a token already cancelled the request is aborted and the wait is skipped altogether.
  if (cancellationToken.IsCancellationRequested()) {
    operation->Abort();
    throw engine::OperationCanceledError(cancellationToken);
  }
  // The callback captures the shared pointer by value, so the request still exists whenever the
  // cancellation arrives.
  auto registration = cancellationToken.Register([operation] { operation->Abort(); });
  co_await engine::AwaitCompletion(operation->Done());
  // Drops the callback once the request is done, so that a later cancellation does not abort a
  // finished request.
  registration.Release();
  // An aborted request must not pass for an ordinary completion. A cancellation that arrives just
  // as the answer does also wins over the answer.
  if (cancellationToken.IsCancellationRequested()) throw engine::OperationCanceledError(cancellationToken);
  // The outcome is not examined here; the caller has to check it.
  co_return operation;
}

}  // namespace app
