// The program as its own server, for a local account and catalogue to run the desktop program against:
//     psalmlantern --serve <folder> [--listen <address>:<port>]   answers the program's requests over HTTPS
//     psalmlantern --serve <folder> --set <key> <value>           stores one setting, then exits
// The process works in <folder>: "server.db", "server.log", the field cipher's key "field.key", the TLS files
// "fullchain.pem" and "privkey.pem", the uploads, and the payment services' logs "stripe2.log" and
// "paddle_api.log". It runs on one thread, the socket poll loop, which also drives the mail queue, until SIGTERM
// or SIGINT. platform/main.cpp hands the arguments over before anything of the desktop program starts.
#pragma once

// The arguments from "--serve" on. Returns the process's exit status: 0 after a stop by signal or a stored
// setting, 1 when the folder, key, database or port cannot be used, 2 for arguments it does not understand.
int RunServerCommand(int argc, char** argv);
