// Callbacks of a panel.
#ifndef CEF_INCLUDE_VIEWS_CEF_PANEL_DELEGATE_H_
#define CEF_INCLUDE_VIEWS_CEF_PANEL_DELEGATE_H_
#pragma once

#include "include/views/cef_view_delegate.h"

// Adds no callbacks of its own; CefWindowDelegate inherits the view callbacks through it.
class CefPanelDelegate : public CefViewDelegate {};

#endif  // CEF_INCLUDE_VIEWS_CEF_PANEL_DELEGATE_H_
