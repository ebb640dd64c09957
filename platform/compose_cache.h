#pragma once

namespace platform {

// The X input method reads the locale's whole table of compose sequences (half
// a megabyte for UTF-8) as the window opens, on every run, unless a folder for
// its compiled copy is named: where the user has none, ours in the cache folder
// ($XDG_CACHE_HOME/orvessa/compose) is, so that runs after the first map it
// instead. Not for root, whose runs the X library keeps from any user's cache.
// Changes the environment: call before other threads start.
void KeepComposeTableCached(bool root);

}  // namespace platform
