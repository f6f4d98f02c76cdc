/*
 * Sends one HTTP POST at a time through libcurl's multi interface and reports to a Listener. post
 * checks the address and sets up the handles; each update call then moves the transfer along
 * without waiting for it to end. During update, receive passes on the body of a 2xx reply, and
 * finish reports success or failure. Https goes to any host, plain http only to this machine.
 * release frees all handles and is the common end of failure, completion, cancelling and
 * destruction.
 */
#include "platform/HttpRequest.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <mutex>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace Rv::Platform {
namespace {

// libcurl's global set-up must come before its other use; call_once makes threads that arrive
// together wait for the one running it.
void initialiseCurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void copyText(char (&to)[256], const char* text) { std::snprintf(to, sizeof to, "%s", text ? text : ""); }

// A host name as the URL parser gives it: "localhost", an IPv4 address in
// 127.0.0.0/8 or the IPv6 loopback ("[::1]").
bool isLoopbackHost(const std::string& host) {
  if (strcasecmp(host.c_str(), "localhost") == 0) return true;
  in_addr v4{};
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    in6_addr v6{};
    // Strips the brackets, which inet_pton does not accept: "[::1]" becomes "::1".
    const std::string inner = host.substr(1, host.size() - 2);
    return inet_pton(AF_INET6, inner.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
  }
  return false;
}

bool isLoopbackAddress(const sockaddr* address) {
  if (address->sa_family == AF_INET)
    return (ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr) >> 24) == 127;
  if (address->sa_family == AF_INET6) return IN6_IS_ADDR_LOOPBACK(&reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr);
  return false;
}

// Plain http: a socket only for a loopback address, whatever the host name
// resolved to.
curl_socket_t openLoopbackSocket(void*, curlsocktype, curl_sockaddr* address) {
  // A bad socket makes libcurl treat the connection to this address as failed.
  if (!isLoopbackAddress(&address->addr)) return CURL_SOCKET_BAD;
  return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

// Returns a copy and frees libcurl's own string; a part the URL lacks comes back as "".
std::string urlPart(CURLU* url, CURLUPart part) {
  char* text = nullptr;
  std::string result;
  if (curl_url_get(url, part, &text, 0) == CURLUE_OK && text) result = text;
  curl_free(text);
  return result;
}

// Parses url and applies the transport rules. On success the parsed URL is
// returned (the caller frees it) and plainHttp tells whether it is plain
// http; otherwise null with the reason.
CURLU* parseAllowed(const char* text, bool& plainHttp, std::string& reason) {
  plainHttp = false;
  if (!text || !*text) {
    reason = "no address";
    return nullptr;
  }
  initialiseCurl();
  CURLU* url = curl_url();
  if (!url) {
    reason = "out of memory";
    return nullptr;
  }
  // With no flags set, libcurl does not guess a missing scheme, so "example.com" alone is
  // malformed.
  const CURLUcode parsed = curl_url_set(url, CURLUPART_URL, text, 0);
  if (parsed != CURLUE_OK) {
    reason = std::string("malformed address: ") + curl_url_strerror(parsed);
    curl_url_cleanup(url);
    return nullptr;
  }
  const std::string scheme = urlPart(url, CURLUPART_SCHEME);
  const std::string host = urlPart(url, CURLUPART_HOST);
  if (scheme == "https" && !host.empty()) return url;
  if (scheme == "http" && isLoopbackHost(host)) {
    plainHttp = true;
    return url;
  }
  if (scheme == "http")
    reason = "plain http is used only on this machine (a loopback host), not for " + host;
  else
    reason = "only https:// and http:// addresses are used, not " + (scheme.empty() ? std::string("this") : scheme);
  curl_url_cleanup(url);
  return nullptr;
}

}  // namespace

HttpRequest::HttpRequest() = default;

HttpRequest::~HttpRequest() { release(); }

bool HttpRequest::isAllowedAddress(const char* url, Rv::String* reason) {
  bool plainHttp = false;
  std::string why;
  CURLU* parsed = parseAllowed(url, plainHttp, why);
  if (!parsed) {
    if (reason) *reason = Rv::String(why.c_str(), s32(why.size()));
    return false;
  }
  curl_url_cleanup(parsed);
  return true;
}

void HttpRequest::setError(const char* text) { copyText(m_error, text); }

bool HttpRequest::post(const char* url, const void* body, s32 size, const char* contentType,
                       const HttpSettings& settings, Listener* listener) {
  // A transfer still in progress is dropped without a word to its listener.
  release();
  m_status = 0;
  m_cancelled = false;
  m_refusedStatus = false;
  m_error[0] = 0;
  m_curlError[0] = 0;
  bool plainHttp = false;
  std::string reason;
  CURLU* parsed = parseAllowed(url, plainHttp, reason);
  if (!parsed) {
    setError(reason.c_str());
    return false;
  }
  // From here release() owns the clean-up, so each handle is stored in its member before the next
  // failure exit.
  m_url = parsed;
  CURL* easy = curl_easy_init();
  CURLM* multi = curl_multi_init();
  m_easy = easy;
  m_multi = multi;
  if (!easy || !multi || size < 0) {
    setError("cannot set up the transfer");
    release();
    return false;
  }
  std::string type = std::string("Content-Type: ") + (contentType ? contentType : "application/octet-stream");
  curl_slist* headers = curl_slist_append(nullptr, type.c_str());
  // A small body needs no "100 continue" round trip.
  if (headers) headers = curl_slist_append(static_cast<curl_slist*>(headers), "Expect:");
  m_headers = headers;
  const std::string hostPart = urlPart(parsed, CURLUPART_HOST);
  const bool loopbackHost = plainHttp || isLoopbackHost(hostPart);
  // Zero would mean libcurl's default connect timeout and no low-speed check at all, so the least
  // is one second.
  const long stall = settings.stallSeconds > 0 ? settings.stallSeconds : 1;
  // After the first failure && skips the remaining options, and the single check below handles
  // them all.
  bool ok = headers != nullptr;
  // Hands over the URL already parsed, so the address checked is the one used. The handle must
  // live as long as the transfer.
  ok = ok && curl_easy_setopt(easy, CURLOPT_CURLU, parsed) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
  // A redirect could lead to an address parseAllowed has not seen. A 3xx reply is therefore
  // reported as a failed status.
  ok = ok && curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
  if (!settings.caFile.isEmpty()) {
    const std::string caFile(settings.caFile.data(), size_t(settings.caFile.length()));
    // The file replaces the system's store (its folder of certificates too).
    ok = ok && curl_easy_setopt(easy, CURLOPT_CAINFO, caFile.c_str()) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_CAPATH, static_cast<char*>(nullptr)) == CURLE_OK;
  }
  // "*" turns off proxies for every host, including ones set in the environment; a proxy would
  // take "localhost" to mean itself.
  if (loopbackHost) ok = ok && curl_easy_setopt(easy, CURLOPT_NOPROXY, "*") == CURLE_OK;
  if (plainHttp) {
    // The host name was checked as text only; this checks the address it resolved to.
    ok = ok && curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &openLoopbackSocket) == CURLE_OK;
  }
  // Keeps libcurl from using signals for timeouts, which would disturb a program with several
  // threads.
  ok = ok && curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, stall) == CURLE_OK;
  // Together with the next option this ends a transfer that averages under 1 byte a second for
  // stall seconds; a slow but moving one may take as long as it needs.
  ok = ok && curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, stall) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_POST, 1L) == CURLE_OK;
  // The size must be set before COPYPOSTFIELDS, which copies that many bytes and would otherwise
  // measure the body as a string. Because of the copy, the caller may free the body once post
  // returns.
  ok = ok && curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, long(size)) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, size > 0 ? body : "") == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpRequest::receive) == CURLE_OK;
  // libcurl keeps this pointer and the error buffer below, so the object must stay at its address
  // while the transfer runs.
  ok = ok && curl_easy_setopt(easy, CURLOPT_WRITEDATA, this) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, m_curlError) == CURLE_OK;
  ok = ok && curl_multi_add_handle(multi, easy) == CURLM_OK;
  if (!ok) {
    setError("cannot set up the transfer");
    release();
    return false;
  }
  // Set last, so a post that returns false makes no listener call.
  m_listener = listener;
  return true;
}

// libcurl calls this from curl_multi_perform. Returning fewer bytes than offered makes it abort
// with a write error, which is how cancelling and refused replies stop the transfer.
size_t HttpRequest::receive(char* data, size_t size, size_t count, void* context) {
  auto* self = static_cast<HttpRequest*>(context);
  const size_t bytes = size * count;
  if (self->m_cancelled) return 0;
  // post sets the status to 0, so this runs on the first piece of the body.
  if (self->m_status == 0) {
    long code = 0;
    curl_easy_getinfo(static_cast<CURL*>(self->m_easy), CURLINFO_RESPONSE_CODE, &code);
    self->m_status = s32(code);
    // The body of an error reply is not the caller's data.
    if (code < 200 || code > 299) self->m_refusedStatus = true;
  }
  if (self->m_refusedStatus) return 0;
  // libcurl hands at most CURL_MAX_WRITE_SIZE bytes at a time.
  if (self->m_listener && bytes > 0) self->m_listener->httpData(reinterpret_cast<const u8*>(data), s32(bytes));
  // httpData may itself have called cancel, so the flag is read again.
  return self->m_cancelled ? 0 : bytes;
}

void HttpRequest::update() {
  if (!m_multi) return;
  int running = 0;
  m_performing = true;
  curl_multi_perform(static_cast<CURLM*>(m_multi), &running);
  m_performing = false;
  // A cancel during the perform call left the handles for this point; the listener hears nothing.
  if (m_cancelled) {
    release();
    return;
  }
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(static_cast<CURLM*>(m_multi), &left)) {
    if (message->msg == CURLMSG_DONE && message->easy_handle == m_easy) {
      finish(message->data.result);
      // finish has released the multi handle and may have let the listener start a new request, so
      // the loop must not go on.
      return;
    }
  }
}

void HttpRequest::finish(int result) {
  long code = 0;
  // The status has to be read before release() frees the easy handle; it is 0 if no reply came.
  curl_easy_getinfo(static_cast<CURL*>(m_easy), CURLINFO_RESPONSE_CODE, &code);
  m_status = s32(code);
  // Kept in a local because release() clears m_listener.
  Listener* listener = m_listener;
  const CURLcode outcome = CURLcode(result);
  char reason[256];
  const bool statusOk = code >= 200 && code <= 299;
  if (outcome == CURLE_OK && statusOk) {
    reason[0] = 0;
  } else if (m_refusedStatus || (outcome == CURLE_OK && !statusOk)) {
    // Covers two cases: receive refused the body, which libcurl reports as a write error, or a
    // reply such as 404 had no body and the transfer itself went well. The status says more than
    // either result.
    std::snprintf(reason, sizeof reason, "the server answered with status %ld", code);
  } else {
    std::snprintf(reason, sizeof reason, "%s", m_curlError[0] ? m_curlError : curl_easy_strerror(outcome));
  }
  // Everything is freed before the listener is called, so it can start the next post from its
  // callback.
  release();
  if (reason[0]) {
    setError(reason);
    if (listener) listener->httpFailed(m_error, m_status);
  } else if (listener) {
    listener->httpFinished(m_status);
  }
}

void HttpRequest::cancel() {
  // Inside a callback of curl_multi_perform the handles stay until it
  // returns; update() releases them then.
  if (m_performing) {
    m_cancelled = true;
    // Cleared at once, so that nothing more reaches the listener before update() releases the
    // handles.
    m_listener = nullptr;
  } else {
    release();
  }
}

void HttpRequest::release() {
  // The order matters: the easy handle leaves the multi handle before either is freed, and the
  // headers and URL it refers to go last. Null checks and the resets below make repeated calls
  // harmless, also after a post that failed half-way.
  if (m_multi && m_easy) curl_multi_remove_handle(static_cast<CURLM*>(m_multi), static_cast<CURL*>(m_easy));
  if (m_easy) curl_easy_cleanup(static_cast<CURL*>(m_easy));
  if (m_multi) curl_multi_cleanup(static_cast<CURLM*>(m_multi));
  if (m_headers) curl_slist_free_all(static_cast<curl_slist*>(m_headers));
  if (m_url) curl_url_cleanup(static_cast<CURLU*>(m_url));
  m_easy = nullptr;
  m_multi = nullptr;
  m_headers = nullptr;
  m_url = nullptr;
  m_listener = nullptr;
}

}  // namespace Rv::Platform
