#pragma once

#include <QString>

class ProviderContainer;

/// What the sign-in screens need from the app that shows them: its objects and
/// its navigation. The app implements it; the screens know nothing else of it.
class SignInHost {
public:
    virtual ~SignInHost() = default;
    /// The app's dependency container, which holds the sign-in state.
    virtual ProviderContainer& container() = 0;
    /// Goes to a location of the app.
    virtual void go(const QString& location) = 0;
};
