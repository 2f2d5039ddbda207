// sendFileForEmail: the diagnostics upload. It packs one file of the support folder (the log, the database,
// a crash dump) into a ZIP archive beside it, posts the archive to the web host's "/emailFile" on a blocking
// HTTPS connection, so that it reaches the support staff, and removes the archive again. The settings screen
// sends the log and the database with it, the operator window's root the crash dump.
//
// It blocks the calling thread (the loop thread) from the compression until the reply's headers have come or
// a step failed; the blocking sockets' send and receive time-outs (ClsSocket::SetBlockingTimeout) bound the
// wait on a server that stops answering.
#pragma once

#include "core/base/string2.h"

// directory ends in "/" and is joined to the names as it is; description only goes into error texts. True when
// the server answered 200-299. Otherwise false with error set to one text saying which step failed, or to the
// reply's reason phrase; error is left alone on success. The archive (file + ".zip") is gone when it returns,
// once it was written. Offline (no web host configured) it fails at the connection without opening a socket.
bool sendFileForEmail(
    ClsString const& directory, ClsString const& file, ClsString const& description, ClsString& error);
