#pragma once
// The web door's context, owned by the main frame, and its start and stop: closed unless the
// settings give it a port. Its certificate is loaded (or made) at each start and named by its
// fingerprint; the door then runs on a thread of its own (WebDoorThread) until the stop.

#include "WebCertificate.h"
#include "WebDoorThread.h"
#include "WebSettings.h"

#include <memory>
#include <string>

struct WebContext {
    WebSettings settings;             // port 0: closed
    std::string address = "0.0.0.0";  // ListenAddress, "0.0.0.0" for every address
    WebKeyPair ftpPair;               // FTP's certificate and key as set, the door's when its own is not
    std::string programFolder;        // where the station's own pair is made
    // Makes the routes behind the door, on the door's thread; null: every request is answered 503.
    WebDoorThread::MakeRoutes makeRoutes;

    WebCertificate certificate;       // the start's certificate
    std::string failure;              // why the last start did not open the door
    std::unique_ptr<WebDoorThread> door;
};

// On the user-interface thread. True when the door listens now; false when it is closed or did
// not start (`failure` says why).
bool WebServerStart(WebContext* context);
// On the user-interface thread: closes every connection and the listener, and joins the thread.
void WebServerStop(WebContext* context);
// The port the door listens on, 0 while it does not.
uint16_t WebServerPort(const WebContext* context);
// The start's line for the log pane and the standard error: where the door listens and its
// certificate's fingerprint, or why it is closed; empty when no WebPort is set.
std::string WebServerReport(const WebContext* context);
