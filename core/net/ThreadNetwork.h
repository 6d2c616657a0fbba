#pragma once

class QNetworkAccessManager;

// The network access manager of the calling thread, made on first use and
// destroyed when the thread ends (the main thread's with the application).
// Requests of a thread share it, so that no request or run pays for a manager
// of its own: a manager's end waits for its HTTP thread, which a closing window
// or an interrupted command would otherwise wait for too. Both kinds go through
// the system's proxy (the desktop's settings, or http_proxy and no_proxy).
enum class NetworkUse {
    Pages, // rate pages: redirects never followed
    Feeds, // the fuel and link feeds: redirects as asked
};
QNetworkAccessManager &ThreadNetworkManager(NetworkUse use);

// A manager of the caller's own (the supporters window's) through the same proxies.
void UseSystemProxies(QNetworkAccessManager &manager);


// Reply bytes Qt's HTTP thread may hold ahead of the reader: the rest waits in
// the socket, so a server that never ends its body fills no memory of ours.
inline constexpr long long NetworkReadBufferBytes = 64 * 1024;
