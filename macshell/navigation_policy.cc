/*
 * Sorts navigations by plain string comparison on the URL and the frame it would load into.
 * Nothing here opens or cancels anything; the caller carries out the returned decision.
 */
#include "macshell/navigation_policy.h"

#include <string>

#include "macshell/app_url.h"

namespace macshell {

bool CanOpenOutside(std::string_view url) {
  size_t colon = url.find(':');
  // No colon means no scheme, so a relative address is refused.
  if (colon == std::string_view::npos) {
    return false;
  }
  std::string scheme(url.substr(0, colon));
  for (char& c : scheme) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return scheme == "http" || scheme == "https" || scheme == "mailto";
}

NavigationDecision DecideNavigation(TargetFrame target, std::string_view url) {
  switch (target) {
    case TargetFrame::kNone:
      return CanOpenOutside(url) ? NavigationDecision::kOpenOutsideAndCancel
                                 : NavigationDecision::kCancel;
    case TargetFrame::kMainFrame: {
      const std::string base = AppBaseUrl();
      // substr stops at the end of a short URL, so one shorter than the base compares unequal.
      return url.substr(0, base.size()) == base ? NavigationDecision::kAllow
                                                : NavigationDecision::kCancel;
    }
    case TargetFrame::kOtherFrame:
      return NavigationDecision::kAllow;
  }
  return NavigationDecision::kCancel;
}

}  // namespace macshell
