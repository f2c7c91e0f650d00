// Error mapping for OnLoadError.

#include "src/browser/load_error.h"

#include <gio/gio.h>
#include <webkit2/webkit2.h>

namespace cefcompat {

// Maps a GLib error to a Chromium net error number, and that number to its name. The error's
// domain is compared first, because code numbers mean something only within their domain. Each
// recognised domain returns from its own block, so the message text is searched only for errors of
// other domains. Navigation reporting passes the number to ErrorName and hands both to
// OnLoadError; neither function keeps state.
cef_errorcode_t ErrorCodeFor(const GError* error) {
  if (!error) {
    // Returning here lets everything below read the error's fields without a null check.
    return ERR_FAILED;
  }
  if (error->domain == WEBKIT_NETWORK_ERROR) {
    switch (error->code) {
      case WEBKIT_NETWORK_ERROR_CANCELLED:
        return ERR_ABORTED;
      case WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST:
        return ERR_FILE_NOT_FOUND;
      case WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL:
        return ERR_UNKNOWN_URL_SCHEME;
      case WEBKIT_NETWORK_ERROR_TRANSPORT:
        return ERR_CONNECTION_FAILED;
      default:
        return ERR_FAILED;
    }
  }
  if (error->domain == WEBKIT_POLICY_ERROR) {
    // Tested before the general policy result, or a blocked port would count as aborted, and
    // OnResourceFailed drops aborted loads.
    if (error->code == WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT) {
      return ERR_UNSAFE_PORT;
    }
    // Navigations stopped by a policy decision (a cancelled navigation,
    // a download) end as aborted, as in Chromium.
    return ERR_ABORTED;
  }
  if (error->domain == G_RESOLVER_ERROR) {
    return ERR_NAME_NOT_RESOLVED;
  }
  if (error->domain == G_TLS_ERROR) {
    return ERR_SSL_PROTOCOL_ERROR;
  }
  if (error->domain == G_IO_ERROR) {
    switch (error->code) {
      case G_IO_ERROR_CANCELLED:
        return ERR_ABORTED;
      case G_IO_ERROR_NOT_FOUND:
        return ERR_FILE_NOT_FOUND;
      case G_IO_ERROR_CONNECTION_REFUSED:
        return ERR_CONNECTION_REFUSED;
      case G_IO_ERROR_TIMED_OUT:
        return ERR_TIMED_OUT;
      case G_IO_ERROR_HOST_NOT_FOUND:
        return ERR_NAME_NOT_RESOLVED;
      case G_IO_ERROR_HOST_UNREACHABLE:
      case G_IO_ERROR_NETWORK_UNREACHABLE:
        return ERR_ADDRESS_UNREACHABLE;
      case G_IO_ERROR_CONNECTION_CLOSED:
        return ERR_CONNECTION_CLOSED;
      case G_IO_ERROR_PERMISSION_DENIED:
        return ERR_ACCESS_DENIED;
      default:
        return ERR_FAILED;
    }
  }
  // libsoup reports unresolvable hosts in its own words.
  if (error->message && g_strrstr(error->message, "resolve")) {
    // The search is a case-sensitive substring match: "Cannot resolve hostname" matches, "Resolve
    // failed" does not.
    return ERR_NAME_NOT_RESOLVED;
  }
  return ERR_FAILED;
}

// Returns string literals, which callers must not free. A code newly returned by ErrorCodeFor
// needs a case here too, or its number would be reported with the name "ERR_FAILED".
const char* ErrorName(cef_errorcode_t code) {
  switch (code) {
    case ERR_ABORTED:
      return "ERR_ABORTED";
    case ERR_FILE_NOT_FOUND:
      return "ERR_FILE_NOT_FOUND";
    case ERR_TIMED_OUT:
      return "ERR_TIMED_OUT";
    case ERR_ACCESS_DENIED:
      return "ERR_ACCESS_DENIED";
    case ERR_CONNECTION_CLOSED:
      return "ERR_CONNECTION_CLOSED";
    case ERR_CONNECTION_REFUSED:
      return "ERR_CONNECTION_REFUSED";
    case ERR_CONNECTION_FAILED:
      return "ERR_CONNECTION_FAILED";
    case ERR_NAME_NOT_RESOLVED:
      return "ERR_NAME_NOT_RESOLVED";
    case ERR_ADDRESS_UNREACHABLE:
      return "ERR_ADDRESS_UNREACHABLE";
    case ERR_SSL_PROTOCOL_ERROR:
      return "ERR_SSL_PROTOCOL_ERROR";
    // ErrorCodeFor yields none of the certificate codes; OnTlsFailed picks them from the
    // certificate flags.
    case ERR_CERT_COMMON_NAME_INVALID:
      return "ERR_CERT_COMMON_NAME_INVALID";
    case ERR_CERT_DATE_INVALID:
      return "ERR_CERT_DATE_INVALID";
    case ERR_CERT_AUTHORITY_INVALID:
      return "ERR_CERT_AUTHORITY_INVALID";
    case ERR_CERT_INVALID:
      return "ERR_CERT_INVALID";
    case ERR_UNKNOWN_URL_SCHEME:
      return "ERR_UNKNOWN_URL_SCHEME";
    case ERR_UNSAFE_PORT:
      return "ERR_UNSAFE_PORT";
    case ERR_INVALID_RESPONSE:
      return "ERR_INVALID_RESPONSE";
    // Covers ERR_FAILED itself as well as codes without a case.
    default:
      return "ERR_FAILED";
  }
}

}  // namespace cefcompat
