// Copy and clear of the settings structures' strings.

#include "include/internal/cef_types_wrappers.h"

namespace {

// Goes through cef_string_set, which first releases whatever |dst| owns through its dtor, so |dst|
// must be either blank or a string set earlier. With |copy| false, |dst| only points at the
// characters of |src| and gets no dtor; they must then outlive |dst|.
void CopyString(const cef_string_t& src, cef_string_t& dst, bool copy) {
  cef_string_set(src.str, src.length, &dst, copy);
}

}  // namespace

// Releases the strings only; numbers and flags keep their values. Each string field has to be
// named here, in the blanking list of set() and in its copy list: one left out here is never freed
// when the structure is cleared.
void CefSettingsTraits::clear(struct_type* s) {
  cef_string_clear(&s->browser_subprocess_path);
  cef_string_clear(&s->framework_dir_path);
  cef_string_clear(&s->main_bundle_path);
  cef_string_clear(&s->cache_path);
  cef_string_clear(&s->root_cache_path);
  cef_string_clear(&s->user_agent);
  cef_string_clear(&s->user_agent_product);
  cef_string_clear(&s->locale);
  cef_string_clear(&s->log_file);
  cef_string_clear(&s->javascript_flags);
  cef_string_clear(&s->resources_dir_path);
  cef_string_clear(&s->locales_dir_path);
  cef_string_clear(&s->accept_language_list);
  cef_string_clear(&s->cookieable_schemes_list);
  cef_string_clear(&s->chrome_policy_id);
}

// |target| must already be initialised, since clear() reads its dtor pointers. |src| and |target|
// must be different objects: the strings of |target| are released before those of |src| are read.
void CefSettingsTraits::set(const struct_type* src,
                            struct_type* target,
                            bool copy) {
  // Has to come before the assignment of |plain|, which overwrites the string pointers and dtors
  // and would leak what they own.
  clear(target);
  // A shallow copy takes over the fields that are not strings without naming them. It also brings
  // the string pointers and dtors of |src|; if they reached |target|, the first step of CopyString
  // would free the strings |src| still owns.
  cef_settings_t plain = *src;
  // Strings are set one by one below; start the target's from empty.
  plain.browser_subprocess_path = plain.framework_dir_path =
      plain.main_bundle_path = plain.cache_path = plain.root_cache_path =
          plain.user_agent = plain.user_agent_product = plain.locale =
              plain.log_file = plain.javascript_flags =
                  plain.resources_dir_path = plain.locales_dir_path =
                      plain.accept_language_list =
                          plain.cookieable_schemes_list =
                              plain.chrome_policy_id = cef_string_t{};
  *target = plain;
  // Reads from |src|, not from |plain|, whose strings are blank by now.
  CopyString(src->browser_subprocess_path, target->browser_subprocess_path,
             copy);
  CopyString(src->framework_dir_path, target->framework_dir_path, copy);
  CopyString(src->main_bundle_path, target->main_bundle_path, copy);
  CopyString(src->cache_path, target->cache_path, copy);
  CopyString(src->root_cache_path, target->root_cache_path, copy);
  CopyString(src->user_agent, target->user_agent, copy);
  CopyString(src->user_agent_product, target->user_agent_product, copy);
  CopyString(src->locale, target->locale, copy);
  CopyString(src->log_file, target->log_file, copy);
  CopyString(src->javascript_flags, target->javascript_flags, copy);
  CopyString(src->resources_dir_path, target->resources_dir_path, copy);
  CopyString(src->locales_dir_path, target->locales_dir_path, copy);
  CopyString(src->accept_language_list, target->accept_language_list, copy);
  CopyString(src->cookieable_schemes_list, target->cookieable_schemes_list,
             copy);
  CopyString(src->chrome_policy_id, target->chrome_policy_id, copy);
}

// The same contract as the clear() above: the font families and the encoding are released, the
// other fields stay as they are.
void CefBrowserSettingsTraits::clear(struct_type* s) {
  cef_string_clear(&s->standard_font_family);
  cef_string_clear(&s->fixed_font_family);
  cef_string_clear(&s->serif_font_family);
  cef_string_clear(&s->sans_serif_font_family);
  cef_string_clear(&s->cursive_font_family);
  cef_string_clear(&s->fantasy_font_family);
  cef_string_clear(&s->default_encoding);
}

// Works in the same order as CefSettingsTraits::set: release, shallow copy with blank strings,
// then one CopyString for each string.
void CefBrowserSettingsTraits::set(const struct_type* src,
                                   struct_type* target,
                                   bool copy) {
  clear(target);
  cef_browser_settings_t plain = *src;
  // Without this, |target| would hold the same pointers and dtors as |src|, and both would free
  // them.
  plain.standard_font_family = plain.fixed_font_family =
      plain.serif_font_family = plain.sans_serif_font_family =
          plain.cursive_font_family = plain.fantasy_font_family =
              plain.default_encoding = cef_string_t{};
  *target = plain;
  CopyString(src->standard_font_family, target->standard_font_family, copy);
  CopyString(src->fixed_font_family, target->fixed_font_family, copy);
  CopyString(src->serif_font_family, target->serif_font_family, copy);
  CopyString(src->sans_serif_font_family, target->sans_serif_font_family, copy);
  CopyString(src->cursive_font_family, target->cursive_font_family, copy);
  CopyString(src->fantasy_font_family, target->fantasy_font_family, copy);
  CopyString(src->default_encoding, target->default_encoding, copy);
}
