// The plug-in side extension tables the wrapper answers with.
#pragma once

#include "ClapAbi.h"

namespace TarvelClap {

// The table for a CLAP extension id (including the draft ids of promoted
// extensions), or nullptr for extensions the wrapper does not offer.
const void* pluginExtension(const char* id);

// The gui extension; its own file, because the editor owns it.
const clap_plugin_gui_t* guiExtension();

class JuceClapWrapper;
// Main thread, before the processor goes: closes an open editor.
void releaseGui(JuceClapWrapper& wrapper);
// Main thread, as the process exits with the instance alive: closes an open
// editor without calling back into the host.
void releaseGuiAtExit(JuceClapWrapper& wrapper);
// posix-fd-support: the editor's event loop runs on the host's fds (nullptr off Linux).
const clap_plugin_posix_fd_support_t* guiPosixFdExtension();
// Main thread: a host timer that is not the wrapper's own may be the editor's.
void guiTimer(JuceClapWrapper& wrapper, clap_id timerId);

} // namespace TarvelClap
