#ifndef CEF_INCLUDE_BASE_CEF_CALLBACK_FORWARD_H_
#define CEF_INCLUDE_BASE_CEF_CALLBACK_FORWARD_H_
#pragma once

#include "include/base/cef_callback.h"

#endif  // CEF_INCLUDE_BASE_CEF_CALLBACK_FORWARD_H_
