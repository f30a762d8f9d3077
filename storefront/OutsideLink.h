#pragma once

#include <string>

// Whether a link from the catalogue (an update, an app's download page) may
// be handed to the desktop's opener: only an absolute http or https address
// with a host, and nothing the opener refuses (spaces, control characters,
// a leading "-").
bool isOpenableWebLink(const std::string& link);
