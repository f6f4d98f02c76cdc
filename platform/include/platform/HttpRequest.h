#pragma once
// One HTTP POST through libcurl's multi interface, advanced only by the
// caller's update (curl_multi_perform; nothing here blocks or waits), so a
// transfer can run from a frame loop.
//
//   HttpRequest request;
//   if (!request.post(url, body, size, "application/octet-stream", {}, &listener))
//     log(request.error());         // refused: no connection was made
//   ...
//   request.update();               // every frame, until a final callback
//
// The listener gets the reply's body in order (httpData), then exactly one
// of httpFinished (the transfer ended and the server answered 2xx) or
// httpFailed (anything else: no connection, a time-out, a cut transfer, a
// certificate that does not check, a status other than 2xx, whose body is
// not handed over). Callbacks come only from inside update(). A listener
// may cancel() from inside httpData; it must not destroy the request there.
//
// Transport rules, checked before any connection is made:
//  - https:// with the peer's certificate and host name verified (against
//    the CA file of the settings, else the system's store);
//  - http:// only to a loopback host (127.0.0.0/8, ::1, "localhost"), and
//    a connection only to a loopback address;
//  - no other scheme, no redirect followed, no proxy for a loopback host;
//  - a transfer (connecting included) that makes no progress for
//    stallSeconds ends as failed.
#include "rv/String.h"
#include "rv/Types.h"

namespace Rv::Platform {

struct HttpSettings {
  // A PEM file of the certificate authorities to trust; empty: the system's.
  Rv::String caFile;
  // Seconds without progress after which a transfer is given up (libcurl's
  // connect time-out and low-speed limit; as libcurl measures the speed
  // over the last five seconds, a stall is noticed up to five seconds
  // later).
  s32 stallSeconds = 60;
};

class HttpRequest {
 public:
  class Listener {
   public:
    virtual ~Listener() = default;
    virtual void httpData(const u8* data, s32 size) = 0;
    virtual void httpFinished(s32 status) = 0;
    // The reason as text; the HTTP status when the server sent one, else 0.
    virtual void httpFailed(const char* reason, s32 status) = 0;
  };

  HttpRequest();
  ~HttpRequest();  // cancels a running transfer
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;

  // Starts the POST of size body bytes (copied) with the Content-Type
  // given. False, with error() set and no callback to come, when the
  // address breaks the transport rules or libcurl cannot set it up; a
  // transfer still running is cancelled first.
  bool post(const char* url, const void* body, s32 size, const char* contentType, const HttpSettings& settings,
            Listener* listener);
  // Advances the transfer once and delivers what it produced.
  void update();
  // Ends the transfer at once; no further callback.
  void cancel();

  // A transfer was started and has not ended or been cancelled.
  bool isActive() const { return m_easy != nullptr && !m_cancelled; }
  // The HTTP status of the last transfer's reply (0: none yet).
  s32 status() const { return m_status; }
  // Why the last post was refused or the last transfer failed.
  const char* error() const { return m_error; }

  // Whether url passes the transport rules; reason (optional) says why not.
  static bool isAllowedAddress(const char* url, Rv::String* reason = nullptr);

 private:
  static size_t receive(char* data, size_t size, size_t count, void* self);
  void finish(int result);
  void release();
  void setError(const char* text);

  void* m_multi = nullptr;
  void* m_easy = nullptr;
  void* m_headers = nullptr;
  void* m_url = nullptr;
  Listener* m_listener = nullptr;
  s32 m_status = 0;
  bool m_performing = false;  // inside curl_multi_perform
  bool m_cancelled = false;   // cancel() called inside a callback
  bool m_refusedStatus = false;
  char m_error[256] = {};
  char m_curlError[256] = {};
};

}  // namespace Rv::Platform
