#pragma once

class QGuiApplication;

/// Application-wide answers to the system.
class AppDelegate {
public:
    /// Closing the last window quits the application.
    static bool shouldTerminateAfterLastWindowClosed() { return true; }
    /// Window state may be restored by the system's secure mechanism.
    static bool supportsSecureRestorableState() { return true; }

    /// Applies the answers to the running application.
    static void apply(QGuiApplication& app);

private:
    /// Gives the system the answers the toolkit's delegate does not take from
    /// the application object (on macOS, secure restorable state).
    static void connectToSystem();
};
