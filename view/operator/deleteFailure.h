// The message of a song's or a slide's delete that did not go through, for the song detail and the slide editor.
// What stops one is a service that holds it (the database keeps every service's items whole), so the message says
// which services, as the church knows them, and what to do. Loop thread only.
#pragma once

#include "data/service.h"

// "Failed to delete <what>." and, when services hold it, " It is used in the service "Sunday": remove it from that
// service first." Up to three names are given, the rest counted, so another account's services are never named.
ClsString DeleteFailedMessage(char const* what, ClsServiceUse const& use);
// The same for the record whose id the services' items name in itemColumn ("idSong" or "idSlide").
ClsString DeleteFailedMessage(char const* what, char const* itemColumn, long long id);
